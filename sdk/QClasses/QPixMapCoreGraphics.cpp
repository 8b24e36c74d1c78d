/*
 * Draws a PixMap by wrapping its own memory in a short-lived CoreGraphics provider and image, then
 * releasing both once the draw call returns.
 */
#include "QClasses/QPixMapCoreGraphics.h"

#include "CoreGraphics/CGImage.h"
#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"

bool QPixMap_DrawCGContext(PixMapHandle hPixMap, CGContextRef context, const CGRect& rect,
                           bool useAlpha)
{
    if (!CoreVerify(hPixMap != nullptr && *hPixMap != nullptr))
        return false;
    // If the width, height, row bytes or base is unusable, no provider is made. The verify below
    // then reports it, and the function still releases the colour space before returning false.
    const SInt32 width = QPixMap_Width(hPixMap);
    const SInt32 height = QPixMap_Height(hPixMap);
    const SInt32 rowBytes = QPixMap_GetRowBytes(hPixMap);
    const SInt16 pixelSize = QPixMap_GetPixelSize(hPixMap);
    const void* base = QPixMap_GetStartOfScanLine(hPixMap, 0);

    CGColorSpaceRef cs = CGColorSpaceCreateDeviceRGB();
    if (!CoreVerify(cs))
        return false;
    // No release callback: the PixMap keeps owning its memory.
    CGDataProviderRef provider =
        (width > 0 && height > 0 && rowBytes > 0 && base != nullptr)
            ? CGDataProviderCreateWithData(
                  nullptr, base,
                  static_cast<std::size_t>(height) * static_cast<std::size_t>(rowBytes), nullptr)
            : nullptr;
    bool ok = false;
    if (CoreVerify(provider)) {
        // Components are 8 bits wide in both layouts, so a 24-bit pixel is filled by its three
        // colours and has no spare byte to skip, whatever `useAlpha` says.
        const CGBitmapInfo info =
            (pixelSize == 32 && useAlpha)
                ? kCGImageAlphaFirst
                : (pixelSize == 32 ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaNone);
        CGImageRef image =
            CGImageCreate(static_cast<std::size_t>(width), static_cast<std::size_t>(height), 8,
                          static_cast<std::size_t>(pixelSize), static_cast<std::size_t>(rowBytes),
                          cs, info, provider, nullptr, false, kCGRenderingIntentDefault);
        if (CoreVerify(image)) {
            CGContextDrawImage(context, rect, image);
            CGImageRelease(image);
            ok = true;
        }
        // Each object is released inside the branch that proved it exists, so a failed image still
        // frees the provider.
        CGDataProviderRelease(provider);
    }
    CGColorSpaceRelease(cs);
    return ok;
}
