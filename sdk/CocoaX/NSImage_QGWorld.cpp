/*
 * Converts Cocoa bitmap representations into 32-bit ARGB worlds, and wraps world pixels as
 * representations. The image overloads pick the first bitmap and pass it to the representation
 * overloads. There the same-size copy is the base: it classifies the source with LayoutOf and
 * converts it row by row with CopyRow. constructNewWorldWithImageContents prepares a matching
 * world and then runs that copy; the copy to any size uses it to fill a temporary world, which is
 * then scaled into the destination. In the other direction, bitmapWithGWorldData describes
 * existing memory without copying it.
 */
#include "CocoaX/NSImage_QGWorld.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSBitmapImageRep_QGWorld.h"
#include "CocoaX/NSImage_CocoaX.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// How a representation's pixels become ARGB words; kRefused for layouts the copy cannot read.
enum class SourceLayout { kRefused, kGrey, kRGB24, kXRGB32, kRGBX32, kARGB32, kRGBA32 };

// Sample count and bits per pixel must both match, because CopyRow steps through the source by
// fixed byte counts. Three samples in 32 bits without alpha mean a padding byte, whose place the
// alpha-first flag tells; two samples with alpha match nothing and are refused.
SourceLayout LayoutOf(const NSBitmapImageRep& rep)
{
    if (rep.bitsPerSample() != 8 || rep.isPlanar() ||
        (rep.bitmapFormat() & NSFloatingPointSamplesBitmapFormat) != 0)
        return SourceLayout::kRefused;
    const bool alphaFirst = (rep.bitmapFormat() & NSAlphaFirstBitmapFormat) != 0;
    const NSInteger samples = rep.samplesPerPixel();
    const NSInteger bitsPerPixel = rep.bitsPerPixel();
    if (!rep.hasAlpha()) {
        if (samples == 1 && bitsPerPixel == 8)
            return SourceLayout::kGrey;
        if (samples == 3 && bitsPerPixel == 24)
            return SourceLayout::kRGB24;
        if (samples == 3 && bitsPerPixel == 32)
            return alphaFirst ? SourceLayout::kXRGB32 : SourceLayout::kRGBX32;
        return SourceLayout::kRefused;
    }
    if (samples == 4 && bitsPerPixel == 32)
        return alphaFirst ? SourceLayout::kARGB32 : SourceLayout::kRGBA32;
    return SourceLayout::kRefused;
}

// One row of `width` source pixels into ARGB words. The caller has checked that the source row
// holds width pixels of the layout and the destination row width words.
void CopyRow(SourceLayout layout, const unsigned char* src, unsigned char* dst, std::int32_t width)
{
    using namespace PixelARGB;
    // Samples are moved as they are: no case multiplies or divides colour by alpha. Layouts
    // without alpha get 255, which makes the pixel opaque.
    switch (layout) {
    case SourceLayout::kGrey:
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t g = src[x];
            StoreAt(dst, x, Make(255, g, g, g));
        }
        break;
    // Three-byte pixels do not line up with 32-bit words, so the source pointer advances by 3 and
    // the bytes are read singly.
    case SourceLayout::kRGB24:
        for (std::int32_t x = 0; x < width; ++x, src += 3)
            StoreAt(dst, x, Make(255, src[0], src[1], src[2]));
        break;
    // The colours already sit in their places; just the padding byte is replaced, since its
    // content is not an alpha value.
    case SourceLayout::kXRGB32:
        for (std::int32_t x = 0; x < width; ++x)
            StoreAt(dst, x, WithAlpha(LoadAt(src, x), 255));
        break;
    case SourceLayout::kRGBX32:
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t p = LoadAt(src, x);
            StoreAt(dst, x, Make(255, Get(p, 0), Get(p, 1), Get(p, 2)));
        }
        break;
    case SourceLayout::kARGB32:
        std::memcpy(dst, src, static_cast<std::size_t>(width) * 4);
        break;
    // Alpha moves from last to first: bytes 10, 20, 30, 255 become A 255, R 10, G 20, B 30.
    case SourceLayout::kRGBA32:
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t p = LoadAt(src, x);
            StoreAt(dst, x, Make(Get(p, 3), Get(p, 0), Get(p, 1), Get(p, 2)));
        }
        break;
    // Writes nothing; copyToWorldWithSameDimensions turns this layout away before it reaches the
    // row loop.
    case SourceLayout::kRefused:
        break;
    }
}

// A world without a pixel map counts as not 32-bit, so callers need no separate null test.
bool Is32BitWorld(const QGWorld& world)
{
    PixMapHandle hPixMap = world.GetPixMapHandle();
    return hPixMap != nullptr && QPixMap_GetPixelSize(hPixMap) == 32;
}

} // namespace

unsigned char* getStartOfScanLine(const NSBitmapImageRep& rep, int row)
{
    // The row is widened before the multiplication, so the offset of a far row in a large bitmap
    // is not computed in int.
    return rep.bitmapData() + static_cast<std::ptrdiff_t>(row) * rep.bytesPerRow();
}

// A null representation or an unconstructed world simply differs: the answer is false, with no
// report from here.
bool sameDimensions(const NSBitmapImageRep* rep, const QGWorld& theWorld)
{
    if (rep == nullptr || !theWorld.IsConstructed())
        return false;
    const QClasses::QSize size = theWorld.SizePixels();
    return size.width == rep->pixelsWide() && size.height == rep->pixelsHigh();
}

bool copyToWorldWithSameDimensions(const NSBitmapImageRep* rep, QGWorld& theWorld)
{
    if (!CoreVerify(rep))
        return false;
    PixMapHandle hPixMap = theWorld.GetPixMapHandle();
    if (!CoreVerify(hPixMap))
        return false;

    // Everything is checked before the first byte is written.
    const SourceLayout layout = LayoutOf(*rep);
    if (!CoreVerify(layout != SourceLayout::kRefused))
        return false;
    if (!CoreVerify(QPixMap_GetPixelSize(hPixMap) == 32) ||
        !CoreVerify(sameDimensions(rep, theWorld)))
        return false;
    const unsigned char* source = rep->bitmapData();
    const std::int32_t width = rep->pixelsWide();
    const std::int32_t height = rep->pixelsHigh();
    const std::int64_t sourceRowBytes = rep->bytesPerRow();
    // A row may be longer than its pixels but not shorter: 100 pixels at 24 bits need 300 bytes,
    // so 304 passes and 296 is refused. LayoutOf has already limited the bytes per pixel to 1, 3
    // or 4.
    if (!CoreVerify(source) ||
        !CoreVerify(sourceRowBytes >= static_cast<std::int64_t>(width) * (rep->bitsPerPixel() / 8)))
        return false;

    // From here to UnlockPixels there must be no early return, or the pixels would stay locked.
    // That is why the checks come first.
    if (!CoreVerify(LockPixels(hPixMap)))
        return false;
    // Both row addresses are computed afresh for each row, because source and world may pad their
    // rows differently.
    for (std::int32_t row = 0; row < height; ++row)
        CopyRow(layout, source + row * sourceRowBytes, QPixMap_GetStartOfScanLine(hPixMap, row),
                width);
    UnlockPixels(hPixMap);
    return true;
}

bool constructNewWorldWithImageContents(const NSBitmapImageRep* rep, QGWorld& theWorld)
{
    if (!CoreVerify(rep))
        return false;
    const std::int32_t width = rep->pixelsWide();
    const std::int32_t height = rep->pixelsHigh();
    // A world measures itself in 16-bit values.
    if (!CoreVerify(width > 0 && height > 0 && width <= INT16_MAX && height <= INT16_MAX))
        return false;
    // The range check above makes these narrowing casts exact; a width of 40000 would not fit in
    // SInt16.
    const QClasses::QSize imageSize(static_cast<SInt16>(width), static_cast<SInt16>(height));
    // A world that already has the right size and depth is reused, which spares a rebuild when
    // pictures of one size follow each other.
    if (!sameDimensions(rep, theWorld) || !Is32BitWorld(theWorld)) {
        if (theWorld.IsConstructed())
            theWorld.Destruct();
        CocoaXVerifyText(
            theWorld.Construct(imageSize, k32ARGBPixelFormat),
            " code : theWorld.Construct(QClasses::QPoint(imageSize.width,imageSize.height))");
    }
    // The verify around Construct only reports; this test is what stops the copy when no world
    // came out of it.
    if (!CoreVerify(theWorld.IsConstructed()))
        return false;
    const bool result = copyToWorldWithSameDimensions(rep, theWorld);
    return CocoaXVerifyText(result,
                            " code : result = [self copyToWorldWithSameDimensions:theWorld]");
}

bool copyToWorldWithAnyDimensions(const NSBitmapImageRep* rep, QGWorld& theWorld)
{
    if (!CoreVerify(rep) || !CoreVerify(theWorld.IsConstructed()))
        return false;
    // Returns ahead of the 32-bit check below because the same-size copy makes that check itself.
    if (sameDimensions(rep, theWorld)) {
        const bool result = copyToWorldWithSameDimensions(rep, theWorld);
        return CocoaXVerifyText(result,
                                " code : result=[self copyToWorldWithSameDimensions:theWorld]");
    }
    // The scaled picture is written as 32-bit words: refuse any other world before touching it.
    if (!CoreVerify(Is32BitWorld(theWorld)))
        return false;

    // The scaler takes pixel maps, so the representation is first converted to ARGB at its own
    // size. This happens before the destination is cleared, so a layout that cannot be read leaves
    // the old picture in place.
    QGWorld tempWorld;
    if (!CocoaXVerifyText(constructNewWorldWithImageContents(rep, tempWorld),
                          " code : [self constructNewWorldWithImageContents:tempWorld]"))
        return false;
    if (!CoreVerify(theWorld.FillTransparentBlack()))
        return false;

    const QClasses::QRect bounds = theWorld.Bounds();
    const std::int32_t W = bounds.Width();
    const std::int32_t H = bounds.Height();
    const float sourceRatio =
        static_cast<float>(rep->pixelsWide()) / static_cast<float>(rep->pixelsHigh());
    const float destinationRatio = static_cast<float>(W) / static_cast<float>(H);
    // Ratios that agree to two decimals count as equal: the picture is stretched a little.
    const std::int32_t S = SaturatingCast<std::int32_t>(sourceRatio * 100.0f);
    // Scaled by 100 and cut to integers, 400 x 300 gives 133 and so does a 401 x 300 world, which
    // is therefore filled whole; a 16:9 world gives 177 and gets bars.
    const std::int32_t D = SaturatingCast<std::int32_t>(destinationRatio * 100.0f);

    PixMapHandle hTemp = tempWorld.GetPixMapHandle();
    if (S == D) {
        QPixMap_Resize_ARGB32_Bilinear(theWorld.GetPixMapHandle(), hTemp);
        return true;
    }

    QClasses::QRect rect = bounds;
    // A 100 x 100 picture in a 200 x 100 world gets width 100 and inset 50, so columns 50 to 150
    // are filled.
    if (destinationRatio > sourceRatio) {
        // Full height; bars left and right. A sliver of a picture keeps at least one column.
        const std::int32_t width =
            std::max(1, SaturatingCast<std::int32_t>(static_cast<float>(H) * sourceRatio));
        // Limiting the width to W keeps the inset from going negative and the rectangle inside the
        // world. Halving drops an odd remainder: width 1 in W = 100 gives inset 49 and a rectangle
        // from 49 to 51, two columns wide.
        const std::int32_t inset = (W - std::min(width, W)) / 2;
        rect.left = static_cast<SInt16>(rect.left + inset);
        rect.right = static_cast<SInt16>(rect.right - inset);
    } else {
        // Full width; bars above and below.
        const std::int32_t height =
            std::max(1, SaturatingCast<std::int32_t>(static_cast<float>(W) * (1.0f / sourceRatio)));
        // A 200 x 100 picture in a 100 x 100 world gets height 50 and inset 25, so rows 25 to 75
        // are filled.
        const std::int32_t inset = (H - std::min(height, H)) / 2;
        rect.top = static_cast<SInt16>(rect.top + inset);
        rect.bottom = static_cast<SInt16>(rect.bottom - inset);
    }

    // The alias shares theWorld's pixels, so scaling into it writes straight into the destination,
    // and what lies outside the rectangle keeps the transparent black from the clearing above.
    QGWorld constrainedSubImage;
    // Without the alias the picture is stretched over the whole world instead; the failure is
    // logged and the answer is still true.
    if (CocoaXVerifyText(constrainedSubImage.ConstructAliasOverRect(theWorld, rect),
                         " code : constrainedSubImage.ConstructAliasOverRect(theWorld, rect)"))
        QPixMap_Resize_ARGB32_Bilinear(constrainedSubImage.GetPixMapHandle(), hTemp);
    else
        QPixMap_Resize_ARGB32_Bilinear(theWorld.GetPixMapHandle(), hTemp);
    return true;
}

bool constructNewWorldForImageContents(const std::shared_ptr<NSBitmapImageRep>& rep,
                                       NSBitmapImageRepGWorld& theWorld)
{
    // The previous world is given up before Construct is tried, so a false answer does not bring
    // it back.
    if (theWorld.IsConstructed())
        theWorld.Destruct();
    return theWorld.Construct(rep);
}

std::shared_ptr<NSBitmapImageRep> bitmapWithGWorldData(const tagQGWorldData* bitmapData)
{
    // The order matters: the null test must come first, since the later ones read the record. The
    // last one keeps the row length within the signed range for the cast below.
    if (!CoreVerify(bitmapData) ||
        !CocoaXVerifyText(bitmapData->pixelFormat == k32ARGBPixelFormat,
                          " code : bitmapData->pixelFormat==k32ARGBPixelFormat") ||
        !CoreVerify(bitmapData->baseAddr) ||
        !CoreVerify(bitmapData->rowBytes <= static_cast<UInt32>(INT32_MAX)))
        return nullptr;
    auto bitmapRep = std::make_shared<NSBitmapImageRep>();
    // One plane is enough because the four samples are interleaved. With alpha first and 32 bits
    // per pixel, this is the layout LayoutOf names kARGB32, so such a representation can be copied
    // back by plain memcpy.
    unsigned char* planes[1] = {static_cast<unsigned char*>(bitmapData->baseAddr)};
    // The record's size and row bytes are checked here: a row shorter than its pixels, or no
    // pixels at all, is refused.
    const bool described = bitmapRep->initWithBitmapDataPlanes(
        planes, bitmapData->width, bitmapData->height, 8, 4, true, false, NSCalibratedRGBColorSpace,
        NSAlphaFirstBitmapFormat, static_cast<NSInteger>(bitmapData->rowBytes), 32);
    if (!CoreVerify(described))
        return nullptr;
    return bitmapRep;
}

std::shared_ptr<NSImage> imageWithGWorldData(const tagQGWorldData* bitmapData)
{
    std::shared_ptr<NSBitmapImageRep> bitmapRep = bitmapWithGWorldData(bitmapData);
    if (!CoreVerify(bitmapRep))
        return nullptr;
    // The image holds the wrapper, not a copy, so the described pixels must outlive the image too.
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(std::move(bitmapRep));
    return image;
}

bool copyToWorldWithAnyDimensions(const NSImage* image, QGWorld& theWorld)
{
    // No bitmap is made here from TIFF data, unlike in sizePixels for an image. A picture with
    // drawn representations alone fails unless a bitmap was added to it earlier.
    const std::shared_ptr<NSBitmapImageRep> bitmapRep = firstBitmapImageRep(image);
    if (!CoreVerify(bitmapRep))
        return false;
    const bool result = copyToWorldWithAnyDimensions(bitmapRep.get(), theWorld);
    return CocoaXVerifyText(result,
                            " code : result = [bitmapRep copyToWorldWithAnyDimensions:theWorld]");
}

bool copyToWorldWithSameDimensions(const NSImage* image, QGWorld& theWorld)
{
    const std::shared_ptr<NSBitmapImageRep> bitmapRep = firstBitmapImageRep(image);
    if (!CoreVerify(bitmapRep))
        return false;
    const bool result = copyToWorldWithSameDimensions(bitmapRep.get(), theWorld);
    return CocoaXVerifyText(result,
                            " code : result = [bitmapRep copyToWorldWithSameDimensions:theWorld]");
}

bool constructNewWorldWithImageContents(const NSImage* image, QGWorld& theWorld)
{
    const std::shared_ptr<NSBitmapImageRep> bitmapRep = firstBitmapImageRep(image);
    if (!CoreVerify(bitmapRep))
        return false;
    const bool result = constructNewWorldWithImageContents(bitmapRep.get(), theWorld);
    return CocoaXVerifyText(
        result, " code : result = [bitmapRep constructNewWorldWithImageContents:theWorld]");
}

bool import_NSImage_QGWorld()
{
    return true;
}
