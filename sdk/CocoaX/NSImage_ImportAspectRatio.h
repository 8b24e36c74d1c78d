// Still pictures prepared for use as the camera picture: a portrait test, quarter turns, and a
// copy at a pixel size that the picture fills while keeping its aspect ratio. The new images
// hold one premultiplied 32-bit ARGB bitmap. Main thread only.
#pragma once

#include "AppKit/NSImage.h"

#include <memory>

// True when the image's width divided by its height is at most 1 (a square is portrait); false
// for a null image or one without height (reported).
bool isBitmapImageInPortraitOrientation(const NSImage* self);

// A new image of the receiver's height x width holding the receiver turned by `degrees`
// (counter-clockwise as seen, y up) about its centre. Made for multiples of 90 degrees, which
// it turns exactly. Null for a null or empty receiver, or one too large for a bitmap.
std::shared_ptr<NSImage> newBitmapImageRotatedByMultipleof90Degrees(const NSImage* self,
                                                                    float degrees);

// Clears a bitmap of the receiver's size (in whole points) to transparent, draws the whole of
// `image` into `resultBounds` (y up, source-over), adds the bitmap to the receiver and answers
// the receiver. Null (reported) for a null receiver or image, or a receiver without size.
NSImage* drawBitmapImageInSelf(NSImage* self, const NSImage* image, NSRect resultBounds);

// A new image of `sizePixels` that `image` fills, centred, keeping its aspect ratio: a wider
// picture loses its left and right edges equally, a taller one its top and bottom. Ratios that
// agree to two decimals (the integer parts of 100 x width / height match) are stretched to the
// whole size instead. Null (reported) for a null image and for an empty picture or size.
std::shared_ptr<NSImage> bitmapImageWithImage(NSImage* image, NSSize sizePixels);

// Link-in function; answers import_NSImage_CocoaX().
bool import_NSImageImportAspectRatio();
