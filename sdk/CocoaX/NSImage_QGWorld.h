// Copies of bitmap representations and images into 32-bit ARGB pixel worlds, and
// representations and images over a world's pixels.
//
// Every copy checks the world's and the representation's sizes and pixel layouts before it
// writes anything, and reads only inside the representation's rows. A refused copy is reported
// through the verify log, answers false and leaves the world as it was. Main thread only.
#pragma once

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSImage.h"
#include "QClasses/QGWorld.h"

#include <memory>

class NSBitmapImageRepGWorld;

// The first byte of `row` of the representation's pixels (no bounds check).
unsigned char* getStartOfScanLine(const NSBitmapImageRep& rep, int row);

// True when the world exists and has the representation's pixel width and height.
bool sameDimensions(const NSBitmapImageRep* rep, const QGWorld& theWorld);

// Copies the pixels into a 32-bit world of the same pixel size. Each destination pixel becomes,
// by the representation's layout (8-bit samples):
//   grey (1 sample, 8 bits per pixel)                  A 255, R = G = B = the grey byte
//   RGB (3 samples, 24 or 32 bits per pixel)           A 255 and the three colour samples
//   RGBA (4 samples with alpha, 32 bits per pixel)     the word unchanged when alpha comes first,
//                                                      else the samples r, g, b, a as A, R, G, B
// Any other layout (grey with alpha, other counts, 16-bit or floating-point samples, planar),
// another size or a world that is not 32-bit is refused.
[[nodiscard]] bool copyToWorldWithSameDimensions(const NSBitmapImageRep* rep, QGWorld& theWorld);

// Makes `theWorld` an owned 32-bit world of the representation's pixel size (rebuilding it when
// its size or format differs) and copies the pixels into it.
[[nodiscard]] bool constructNewWorldWithImageContents(const NSBitmapImageRep* rep,
                                                      QGWorld& theWorld);

// Copies the picture into an existing 32-bit world of any size. At the same size the pixels are
// copied as they are. Otherwise the world is cleared to transparent black and the picture is
// scaled bilinearly into it: over the whole world when the two aspect ratios agree to two
// decimals (the integer parts of 100 x width / height match), else at full height (wider world)
// or full width (taller world), centred, with transparent bars on the two other sides.
[[nodiscard]] bool copyToWorldWithAnyDimensions(const NSBitmapImageRep* rep, QGWorld& theWorld);

// Destructs `theWorld` when it holds a world, then makes it an alias over the representation.
bool constructNewWorldForImageContents(const std::shared_ptr<NSBitmapImageRep>& rep,
                                       NSBitmapImageRepGWorld& theWorld);

// A representation over the described 32-bit ARGB pixels (alpha first, premultiplied), which
// are not copied and must outlive it. Null, reported, for a missing record, another pixel
// format, a missing base address, or a size or row length that does not describe pixels.
std::shared_ptr<NSBitmapImageRep> bitmapWithGWorldData(const tagQGWorldData* bitmapData);
// An image holding that representation; null, reported, when there is none.
std::shared_ptr<NSImage> imageWithGWorldData(const tagQGWorldData* bitmapData);

// The same copies from an image's first bitmap representation. An image without one, and a
// failed copy, are reported and answer false.
[[nodiscard]] bool copyToWorldWithAnyDimensions(const NSImage* image, QGWorld& theWorld);
[[nodiscard]] bool copyToWorldWithSameDimensions(const NSImage* image, QGWorld& theWorld);
[[nodiscard]] bool constructNewWorldWithImageContents(const NSImage* image, QGWorld& theWorld);

// Link-in function; true.
bool import_NSImage_QGWorld();
