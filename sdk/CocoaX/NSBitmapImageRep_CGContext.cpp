/*
 * Connects bitmap contexts and image representations in both directions. One way, a context's
 * memory, or a malloc'ed copy of it, is described as a 32-bit representation; the other way, a
 * context is built over pixels that a representation already has, so drawing needs no copying
 * back. Ownership differs: the copying class frees its block itself, while the context class only
 * keeps a shared reference to the representation that has the pixels.
 */
#include "CocoaX/NSBitmapImageRep_CGContext.h"

#include "CocoaX/CocoaXVerify.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

using CoreGraphics::BitmapContext;

NSBitmapImageRep* initWithBitmapContext(NSBitmapImageRep& self, BitmapContext* context,
                                        void* bitmapData)
{
    if (!CoreVerify(context) || !CoreVerify(context->IsConstructed()) || !CoreVerify(bitmapData))
        return nullptr;
    const std::uint32_t rowBytes = context->RowBytes();
    const std::uint32_t height = context->Height();
    // The stride is unsigned here but passed on as NSInteger, so a larger value would change in
    // the cast.
    if (!CoreVerify(rowBytes <= std::uint32_t(std::numeric_limits<NSInteger>::max())))
        return nullptr;
    // Describe first, so that nothing is copied for a context the description cannot cover.
    unsigned char* planes[1] = {static_cast<unsigned char*>(bitmapData)};
    // One interleaved plane of four 8-bit samples: a width of 100 needs at least 400 row bytes, so
    // an 8-bit context with 100 is refused.
    const bool described = self.initWithBitmapDataPlanes(
        planes, NSInteger(context->Width()), NSInteger(height), 8, 4, true, false,
        NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, NSInteger(rowBytes), 32);
    if (!CoreVerify(described))
        return nullptr;
    // Equal pointers mean the pixels are shared, and memcpy must not be given overlapping blocks.
    // Other memory must hold the full product, for example 400 x 50 = 20000 bytes, row padding
    // included.
    if (bitmapData != context->Bytes())
        std::memcpy(bitmapData, context->Bytes(), std::size_t(rowBytes) * height);
    return &self;
}

NSBitmapImageRep* initWithBitmapContext(NSBitmapImageRep& self, BitmapContext* context)
{
    // The test only avoids dereferencing a null context; the three-argument form then reports it.
    return initWithBitmapContext(self, context, context != nullptr ? context->Bytes() : nullptr);
}

bool constructContext(const std::shared_ptr<NSBitmapImageRep>& self,
                      NSBitmapImageRepContext* context)
{
    if (!CoreVerify(context))
        return false;
    return context->Construct(self);
}

NSBitmapImageRepFreeData::~NSBitmapImageRepFreeData()
{
    // The block must come from malloc, as it does in bitmapWithContext; the base leaves memory it
    // was given alone.
    std::free(bitmapData());
}

std::shared_ptr<NSBitmapImageRepFreeData>
NSBitmapImageRepFreeData::bitmapWithContext(BitmapContext* context)
{
    if (!CoreVerify(context) || !CoreVerify(context->IsConstructed()))
        return nullptr;
    const std::size_t size = std::size_t(context->RowBytes()) * context->Height();
    void* newImageData = std::malloc(size);
    if (!CoreVerify(newImageData))
        return nullptr;
    auto rep = std::make_shared<NSBitmapImageRepFreeData>();
    if (initWithBitmapContext(*rep, context, newImageData) == nullptr) {
        std::free(newImageData); // the representation never took it
        return nullptr;
    }
    return rep;
}

std::shared_ptr<NSBitmapImageRepFreeData> NSBitmapImageRepFreeData::copyWithZone()
{
    // Needs an object already owned by a shared_ptr, which bitmapWithContext provides. Sharing one
    // object also means the block is freed once.
    return std::static_pointer_cast<NSBitmapImageRepFreeData>(shared_from_this());
}

NSBitmapImageRepContext::~NSBitmapImageRepContext()
{
    // While this class's DeleteImageData can still run: the base would free the pixels.
    Destruct();
}

bool NSBitmapImageRepContext::Construct(std::shared_ptr<NSBitmapImageRep> inBitmapImageRep)
{
    if (!CoreVerify(inBitmapImageRep))
        return false;
    // The parameter is a reference of its own, so this cannot destroy the incoming representation
    // even when it is the one already held.
    Destruct();
    mBitmapImageRep = std::move(inBitmapImageRep);

    // The point size, but never past the pixels the representation has.
    const NSSize points = mBitmapImageRep->size();
    // For 200 pixels across, 100.5 points give 100 and 300 points give 200.
    const std::int32_t width =
        std::min(SaturatingCast<std::int32_t>(points.width), mBitmapImageRep->pixelsWide());
    const std::int32_t height =
        std::min(SaturatingCast<std::int32_t>(points.height), mBitmapImageRep->pixelsHigh());
    // A negative stride becomes 0 and is refused below, instead of turning into a huge unsigned
    // number.
    const std::uint32_t rowBytesStride = std::uint32_t(std::max(0, mBitmapImageRep->bytesPerRow()));
    const int bitmapType = BitmapTypeFromBitmapImageRep(mBitmapImageRep.get());
    if (!CocoaXVerifyText(bitmapType != CoreGraphics::BitmapType_None,
                          " code : bitmapType!=BitmapType_None") ||
        !CoreVerify(rowBytesStride) || !CoreVerify(width > 0 && height > 0))
        return false;
    const bool fOk = BitmapContext::Construct(std::uint32_t(width), std::uint32_t(height),
                                              bitmapType, rowBytesStride);
    return CocoaXVerifyText(fOk, " code : fOk=superclass_t::Construct(size.width, size.height, "
                                 "bitmapType, rowBytesStride)");
}

void NSBitmapImageRepContext::Destruct()
{
    // The base goes first because its pixels belong to the representation, which may be destroyed
    // by the reset.
    BitmapContext::Destruct();
    mBitmapImageRep.reset();
}

int NSBitmapImageRepContext::BitmapTypeFromBitmapImageRep(const NSBitmapImageRep* inBitmapImageRep)
{
    if (!CoreVerify(inBitmapImageRep))
        return CoreGraphics::BitmapType_None;
    if (inBitmapImageRep->bitsPerSample() != 8)
        return CoreGraphics::BitmapType_None;
    const NSInteger bitsPerPixel = inBitmapImageRep->bitsPerPixel();
    const NSInteger samples = inBitmapImageRep->samplesPerPixel();
    // Depth and sample count must both match: 32 bits with 3 samples has an unused byte instead of
    // alpha, and 24 bits with 3 samples has no type here.
    if (bitsPerPixel == 8 && samples == 1)
        return CoreGraphics::BitmapType_Device_Greyscale;
    if (bitsPerPixel == 32 && samples == 4)
        return CoreGraphics::BitmapType_Device_ARGB;
    if (bitsPerPixel == 32 && samples == 3)
        return CoreGraphics::BitmapType_Device_XRGB;
    return CoreGraphics::BitmapType_None;
}

void* NSBitmapImageRepContext::CreateImageData(std::uint32_t)
{
    if (!CoreVerify(mBitmapImageRep))
        return nullptr;
    void* bytes = mBitmapImageRep->bitmapData();
    CocoaXVerifyText(bytes, " code : [mBitmapImageRep bitmapData]");
    return bytes;
}

void NSBitmapImageRepContext::DeleteImageData(void*) {}

void (*NSBitmapImageRepContext::OrphanedImageDataReleaser() const)(void*)
{
    // There is no releaser to give, since the pixels go away with the representation.
    return nullptr;
}

bool import_NSBitmapImageRep_CGContext()
{
    return true;
}
