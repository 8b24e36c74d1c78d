/*
 * Draws still pictures into fresh ARGB bitmap contexts and wraps the pixels as image
 * representations. Both drawing paths check the size with PixelSize, construct a context, clear it
 * and draw the source's best representation. Rotation then builds a new image around the bitmap,
 * while drawBitmapImageInSelf adds it to an image the caller supplies. bitmapImageWithImage calls
 * the latter on an empty result image, with a rectangle that may overhang the canvas so that the
 * excess is cut off.
 */
#include "CocoaX/NSImage_ImportAspectRatio.h"

#include "CocoaX/NSBitmapImageRep_CGContext.h"
#include "CocoaX/NSImage_CocoaX.h"
#include "CoreX/CoreMachDebug.h"
#include "QuickTime/SaturatingCast.h"

#include <cmath>
#include <cstdint>

namespace {

// A whole-pixel size for a bitmap, or false when the size has none or is too large.
bool PixelSize(NSSize size, std::uint32_t& width, std::uint32_t& height)
{
    const std::int32_t w = SaturatingCast<std::int32_t>(size.width);
    const std::int32_t h = SaturatingCast<std::int32_t>(size.height);
    // Tested before the unsigned casts below, which would turn a negative size into a huge one. A
    // side of 32767 passes, 32768 is refused, and on refusal the outputs stay untouched.
    if (w <= 0 || h <= 0 || w > INT16_MAX || h > INT16_MAX)
        return false;
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    return true;
}

std::shared_ptr<NSImage> ImageOfContext(CoreGraphics::BitmapContext& context, NSSize size)
{
    auto bitmap = NSBitmapImageRepFreeData::bitmapWithContext(&context);
    if (bitmap == nullptr)
        return nullptr;
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(std::move(bitmap));
    image->setSize(size);
    return image;
}

// Infinity equals its own floor, so the bound is what keeps it out; NaN fails the first test. 450
// degrees is 5 turns and passes, 45 is 0.5 and does not.
bool IsQuarterTurns(float degrees)
{
    const double turns = static_cast<double>(degrees) / 90.0;
    return turns == std::floor(turns) && std::fabs(turns) < 1e9;
}

// The rotation by `degrees`, exact at multiples of 90 so that a quarter turn moves whole
// pixels.
CGAffineTransform Rotation(float degrees)
{
    const double turns = static_cast<double>(degrees) / 90.0;
    if (IsQuarterTurns(degrees)) {
        // fmod keeps the sign, hence the added 4: -90 degrees is -1 turn, becomes 3 and picks
        // cosine 0 and sine -1, while 450 is 5 turns and becomes 1. Reducing first also keeps the
        // value within int.
        const int quarter = static_cast<int>(std::fmod(turns, 4.0) + 4.0) % 4;
        static constexpr CGFloat kCos[4] = {1, 0, -1, 0};
        static constexpr CGFloat kSin[4] = {0, 1, 0, -1};
        return CGAffineTransformMake(kCos[quarter], kSin[quarter], -kSin[quarter], kCos[quarter], 0,
                                     0);
    }
    return CGAffineTransformMakeRotation(
        static_cast<CGFloat>(static_cast<double>(degrees) * M_PI / 180.0));
}

} // namespace

bool isBitmapImageInPortraitOrientation(const NSImage* self)
{
    if (!CoreVerifyNil(self))
        return false;
    const NSSize size = self->size();
    // Guards the division below against a zero height.
    if (!CoreVerify(size.height > 0))
        return false;
    return size.width / size.height <= 1;
}

std::shared_ptr<NSImage> newBitmapImageRotatedByMultipleof90Degrees(const NSImage* self,
                                                                    float degrees)
{
    if (self == nullptr)
        return nullptr;
    const NSSize size = self->size();
    const CGFloat w = size.width;
    const CGFloat h = size.height;
    std::uint32_t newWidth = 0;
    std::uint32_t newHeight = 0;
    CoreGraphics::BitmapContext context;
    if (!PixelSize(NSMakeSize(h, w), newWidth, newHeight) ||
        !context.Construct(newWidth, newHeight, CoreGraphics::BitmapType_Device_ARGB))
        return nullptr;

    // A cleared bitmap takes the picture as a copy would: source-over onto nothing.
    CGContextRef cg = context.GetCGContext();
    CGContextClearRect(cg, CGRectMake(0, 0, h, w));
    CGContextSaveGState(cg);
    // The origin moves to the centre of the new canvas, then the axes turn, so a rectangle centred
    // on the origin stays centred. For a 40 x 20 picture at 90 degrees the canvas is 20 x 40:
    // corner (-20, -10) turns to (10, -20) and lands on (20, 0), a canvas corner.
    CGContextTranslateCTM(cg, h / 2, w / 2);
    CGContextConcatCTM(cg, Rotation(degrees));
    // Whole pixels onto whole pixels: sampling the nearest keeps them unblended.
    if (IsQuarterTurns(degrees))
        CGContextSetInterpolationQuality(cg, kCGInterpolationNone);
    self->drawRepresentation(self->bestRepresentationForDevice(nullptr),
                             NSMakeRect(-w / 2, -h / 2, w, h), cg);
    CGContextRestoreGState(cg);
    return ImageOfContext(context, NSMakeSize(h, w));
}

NSImage* drawBitmapImageInSelf(NSImage* self, const NSImage* image, NSRect resultBounds)
{
    if (!CoreVerifyNil(self) || !CoreVerifyNil(image))
        return nullptr;
    const NSSize size = self->size();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    CoreGraphics::BitmapContext context;
    const bool bitmapContext =
        PixelSize(size, width, height) &&
        context.Construct(width, height, CoreGraphics::BitmapType_Device_ARGB);
    if (!CoreVerify(bitmapContext))
        return nullptr;
    CGContextRef cg = context.GetCGContext();
    CGContextClearRect(cg, CGRectMake(0, 0, size.width, size.height));
    image->drawRepresentation(image->bestRepresentationForDevice(nullptr), resultBounds, cg);
    auto bitmap = NSBitmapImageRepFreeData::bitmapWithContext(&context);
    if (!CoreVerify(bitmap))
        return nullptr;
    // The bitmap joins whatever representations are already there, and the receiver changes only
    // after the drawing has succeeded.
    self->addRepresentation(std::move(bitmap));
    return self;
}

std::shared_ptr<NSImage> bitmapImageWithImage(NSImage* image, NSSize sizePixels)
{
    if (!CoreVerifyNil(image))
        return nullptr;
    const CGFloat W = sizePixels.width;
    const CGFloat H = sizePixels.height;
    // The qualifier reaches the function, which the parameter of the same name hides. The call may
    // add a bitmap representation to the source image.
    const NSSize source = ::sizePixels(image);
    const CGFloat w = source.width;
    const CGFloat h = source.height;
    // Empty sizes have no aspect ratio to keep.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const bool sizes = w >= 1 && h >= 1 && PixelSize(sizePixels, width, height);
    if (!CoreVerify(sizes))
        return nullptr;

    auto result = std::make_shared<NSImage>();
    // Set before drawing, because drawBitmapImageInSelf takes the bitmap's dimensions from the
    // receiver's size.
    result->setSize(NSMakeSize(static_cast<CGFloat>(width), static_cast<CGFloat>(height)));

    const double sourceRatio = static_cast<double>(w) / static_cast<double>(h);
    const long T = static_cast<long>(static_cast<double>(W) / static_cast<double>(H) * 100.0);
    const long S = static_cast<long>(sourceRatio * 100.0);
    NSRect bounds = NSMakeRect(0, 0, W, H);
    // A 400 x 300 picture for a 100 x 100 result has S = 133 and T = 100: it is drawn 133.3 wide
    // from x = -16.7, so both sides are cut. At 300 x 400, S is 75 and the same overhang falls
    // above and below.
    if (S > T) {
        const CGFloat drawnWidth = static_cast<CGFloat>(static_cast<double>(H) * sourceRatio);
        bounds = NSMakeRect((W - drawnWidth) / 2, 0, drawnWidth, H);
    } else if (S < T) {
        const CGFloat drawnHeight = static_cast<CGFloat>(static_cast<double>(W) / sourceRatio);
        bounds = NSMakeRect(0, (H - drawnHeight) / 2, W, drawnHeight);
    }
    if (!CoreVerify(drawBitmapImageInSelf(result.get(), image, bounds)))
        return nullptr;
    return result;
}

bool import_NSImageImportAspectRatio()
{
    return import_NSImage_CocoaX();
}
