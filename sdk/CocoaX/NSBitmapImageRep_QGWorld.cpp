/*
 * Builds a graphics world as an alias over an image representation's pixels, so drawing in it
 * changes the representation directly. Construct takes a shared reference, derives format, size
 * and stride from it, and passes them to ConstructAlias. The reference is kept until Destruct or
 * the next Construct, even when a later step fails, so the pixels stay alive under the alias.
 */
#include "CocoaX/NSBitmapImageRep_QGWorld.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSImage_CocoaX.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cstdint>

NSBitmapImageRepGWorld::~NSBitmapImageRepGWorld()
{
    Destruct();
}

bool NSBitmapImageRepGWorld::Construct(std::shared_ptr<NSBitmapImageRep> inBitmapImageRep)
{
    // A null argument also tears down the previous world and lets go of its representation.
    if (!CoreVerify(inBitmapImageRep)) {
        Destruct();
        return false;
    }
    // The old alias must go before the assignment below, which may release the last reference to
    // the pixels it points into.
    QGWorld::Destruct();
    mBitmapImageRep = std::move(inBitmapImageRep);

    const OSType pixelFormat = PixelFormatFromBitmapImageRep(mBitmapImageRep.get());
    char* pixelBaseAddress = reinterpret_cast<char*>(mBitmapImageRep->bitmapData());
    if (!CoreVerify(pixelBaseAddress) || !CoreVerify(pixelFormat))
        return false;

    // The point size, but never past the pixels the representation has.
    const NSSize points = mBitmapImageRep->size();
    const std::int32_t width =
        std::min(SaturatingCast<std::int32_t>(points.width), mBitmapImageRep->pixelsWide());
    const std::int32_t height =
        std::min(SaturatingCast<std::int32_t>(points.height), mBitmapImageRep->pixelsHigh());
    // Point holds 16-bit coordinates: a width of 40000 would wrap to -25536, so it is refused.
    if (!CoreVerify(width > 0 && height > 0 && width <= INT16_MAX && height <= INT16_MAX))
        return false;
    const Point surfaceSize{static_cast<SInt16>(height), static_cast<SInt16>(width)};
    const SInt32 rowBytes = mBitmapImageRep->bytesPerRow();
    const bool fOk = ConstructAlias(pixelBaseAddress, rowBytes, surfaceSize, pixelFormat);
    return CocoaXVerifyText(fOk, " code : fOk = superclass_t::ConstructAlias(pixelBaseAddress, "
                                 "rowBytes, surfaceSize, pixelFormat )");
}

void NSBitmapImageRepGWorld::Destruct()
{
    QGWorld::Destruct();
    mBitmapImageRep.reset();
}

OSType
NSBitmapImageRepGWorld::PixelFormatFromBitmapImageRep(const NSBitmapImageRep* inBitmapImageRep)
{
    if (!CoreVerify(inBitmapImageRep))
        return 0;
    if (inBitmapImageRep->bitsPerSample() != 8)
        return 0;
    const NSInteger bitsPerPixel = inBitmapImageRep->bitsPerPixel();
    const NSInteger samples = inBitmapImageRep->samplesPerPixel();
    if (bitsPerPixel == 8 && samples == 1)
        return k8IndexedGrayPixelFormat;
    if (bitsPerPixel == 24 && samples == 3)
        return k24RGBPixelFormat;
    if (bitsPerPixel == 32 && samples == 4) {
        const NSBitmapFormat bitmapFormat = inBitmapImageRep->bitmapFormat();
        CocoaXVerifyText(bitmapFormat == NSAlphaFirstBitmapFormat,
                         " code : bitmapFormat==NSAlphaFirstBitmapFormat");
        return k32ARGBPixelFormat;
    }
    return 0;
}

bool import_NSBitmapImageRep_QGWorld()
{
    // Calling on into the image module links that in too, and its result is passed back.
    return import_NSImage_CocoaX();
}
