// Pixel sizes of representations and images, and an image's first bitmap representation.
// Main thread only.
#pragma once

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSImage.h"

#include <memory>

// (pixelsWide, pixelsHigh); (0, 0) for a null representation.
NSSize sizePixels(const NSBitmapImageRep* rep);

// The first representation that is a bitmap, else null. A null image, which has no
// representation list, is reported.
std::shared_ptr<NSBitmapImageRep> firstBitmapImageRep(const NSImage* image);

// The pixel size of the image's first bitmap representation. An image without one gets one,
// made from its TIFF representation and added to it; when even that fails the size is (0, 0)
// and the failure is reported.
NSSize sizePixels(NSImage* image);

// A debugging aid: walks the representations and asks each for its size. Shows nothing.
void dumpImageRepresentations(const NSImage* image);

// Link-in function; true.
bool import_NSImage_CocoaX();
