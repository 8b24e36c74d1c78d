// Images over provider bytes, never copied when made: an image reads its provider's bytes each
// time it is drawn.
//
// Pixel layouts (8 bits per component throughout):
// - 8 bits per pixel, device grey, kCGImageAlphaNone: one grey byte per pixel.
// - 32 bits per pixel, device RGB, alpha or skip FIRST: the native-endian word 0xAARRGGBB
//   (kCGImageAlphaPremultipliedFirst, kCGImageAlphaFirst, kCGImageAlphaNoneSkipFirst, where the
//   skipped byte is the word's top byte and is ignored).
// - 32 bits per pixel, alpha or skip LAST: the bytes R, G, B, A (or X) in memory order.
// - 24 bits per pixel, device RGB, kCGImageAlphaNone: the bytes R, G, B.
// - Image masks (CGImageMaskCreate): one byte per pixel; 255 shows fully, 0 hides.
#pragma once

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGGeometry.h"

#include <cstdint>

struct CGImage;
using CGImageRef = CGImage*;

enum CGImageAlphaInfo : std::uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};

using CGBitmapInfo = std::uint32_t;
constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;

enum CGColorRenderingIntent {
    kCGRenderingIntentDefault = 0,
};

// Null (nothing logged) for a layout outside the table above, a null provider or colour space,
// a zero size, or a provider too short for height rows of rowBytes.
CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                         std::size_t bitsPerPixel, std::size_t bytesPerRow, CGColorSpaceRef space,
                         CGBitmapInfo bitmapInfo, CGDataProviderRef provider, const CGFloat* decode,
                         bool shouldInterpolate, CGColorRenderingIntent intent);

// An 8-bit image mask (255 shows). Other depths are refused (null).
CGImageRef CGImageMaskCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                             std::size_t bitsPerPixel, std::size_t bytesPerRow,
                             CGDataProviderRef provider, const CGFloat* decode,
                             bool shouldInterpolate);

// A sub-image that shares the bytes of `image`. The rect is in pixels, measured from the
// image's first row; it is intersected with the image (null when nothing is left).
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);

CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);

std::size_t CGImageGetWidth(CGImageRef image);
std::size_t CGImageGetHeight(CGImageRef image);
std::size_t CGImageGetBitsPerComponent(CGImageRef image);
std::size_t CGImageGetBitsPerPixel(CGImageRef image);
std::size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);     // not retained; null for masks
CGDataProviderRef CGImageGetDataProvider(CGImageRef image); // not retained
bool CGImageIsMask(CGImageRef image);
bool CGImageGetShouldInterpolate(CGImageRef image);
