// Bitmap contexts over caller memory (or memory of their own). The context paints straight
// into the bytes: no copy, no deferred drawing. Supported layouts, 8 bits per component:
// - device grey, 8 bits per pixel, kCGImageAlphaNone (grey composites as grey);
// - device RGB, 32 bits per pixel, kCGImageAlphaPremultipliedFirst: the native word 0xAARRGGBB,
//   premultiplied;
// - device RGB, 32 bits per pixel, kCGImageAlphaNoneSkipFirst: the word 0xFFRRGGBB (the top
//   byte is written as 255);
// - device RGB, 32 bits per pixel, kCGImageAlphaNoneSkipLast: the bytes R, G, B, X.
// The origin of user space is the bottom-left pixel, which is the LAST row in memory.
#pragma once

#include "CoreGraphics/CGContext.h"

// Null for an unsupported layout, a zero size, or rows shorter than width pixels (0 row bytes
// means rows of exactly width pixels). With null `data` the context allocates (and owns) zeroed
// memory of its own.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height,
                                   std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                   CGColorSpaceRef space, CGBitmapInfo bitmapInfo);

// 0 or null for a context that is not a bitmap context.
void* CGBitmapContextGetData(CGContextRef context);
std::size_t CGBitmapContextGetWidth(CGContextRef context);
std::size_t CGBitmapContextGetHeight(CGContextRef context);
std::size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
std::size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
std::size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context); // not retained

// An image of a COPY of the context's pixels as they are now.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
