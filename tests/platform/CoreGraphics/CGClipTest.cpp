// Clipping: rects, paths and soft masks applied to each draw on its own.
#include "CGTestSupport.h"

#include <gtest/gtest.h>

using namespace CGTest;

namespace {

// An 8-bit grey image of `bytes` (rows of `width`), as a mask.
CGImageRef GreyImage(std::vector<std::uint8_t>& bytes, std::size_t width, bool imageMask)
{
    const std::size_t height = bytes.size() / width;
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
    CGImageRef image = nullptr;
    if (imageMask) {
        image = CGImageMaskCreate(width, height, 8, 8, width, provider, nullptr, false);
    } else {
        CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
        image = CGImageCreate(width, height, 8, 8, width, grey, kCGImageAlphaNone, provider,
                              nullptr, false, kCGRenderingIntentDefault);
        CGColorSpaceRelease(grey);
    }
    CGDataProviderRelease(provider);
    return image;
}

} // namespace

TEST(CGClip, SoftMaskAppliesToEachDrawOnItsOwn)
{
    // Two overlapping half-alpha fills under a 50% mask: each draw covers 0.25, so the second
    // gives 0.25 + 0.75 * 0.25 = 0.4375 (112). Masking the pair as one group would give 96.
    for (bool imageMask : {true, false}) {
        std::vector<std::uint8_t> mask(16, 128);
        CGImageRef image = GreyImage(mask, 4, imageMask);
        ASSERT_NE(image, nullptr);
        Pixels pixels(8 * 4, 8);
        CGContextRef context = MakeARGB(pixels, 8);
        CGContextSaveGState(context);
        CGContextClipToMask(context, CGRectMake(0, 0, 8, 8), image);
        CGContextSetRGBFillColor(context, 1, 0, 0, 0.5f);
        CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
        EXPECT_NEAR(A(pixels.word(4, 4)), 64, 2);
        CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
        EXPECT_NEAR(A(pixels.word(4, 4)), 112, 2);
        // The mask lasts until the state is restored.
        CGContextRestoreGState(context);
        CGContextSetRGBFillColor(context, 0, 1, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
        EXPECT_EQ(pixels.word(4, 4), 0xFF00FF00u);
        CGContextRelease(context);
        CGImageRelease(image);
    }
}

TEST(CGClip, SoftMaskIsPlacedUprightInItsRectAndHidesEverythingOutside)
{
    // Mask rows: top row shows, bottom row hides; placed in the left 4 x 4 of an 8 x 4 context.
    std::vector<std::uint8_t> mask = {255, 255, 0, 0};
    CGImageRef image = GreyImage(mask, 2, true);
    Pixels pixels(8 * 4, 4);
    CGContextRef context = MakeARGB(pixels, 8);
    CGContextSetInterpolationQuality(context, kCGInterpolationNone);
    CGContextClipToMask(context, CGRectMake(0, 0, 4, 4), image);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 8, 4));
    CGContextRelease(context);
    CGImageRelease(image);
    EXPECT_EQ(pixels.word(0, 1), 0xFF0000FFu); // top row in memory is the top of user space
    EXPECT_EQ(pixels.word(3, 1), 0u);
    EXPECT_EQ(pixels.word(0, 6), 0u); // outside the mask's rect
}

TEST(CGClip, NestedSoftMasksMultiply)
{
    std::vector<std::uint8_t> mask(4, 128);
    CGImageRef image = GreyImage(mask, 2, true);
    Pixels pixels(4 * 4, 4);
    CGContextRef context = MakeARGB(pixels, 4);
    CGContextClipToMask(context, CGRectMake(0, 0, 4, 4), image);
    CGContextClipToMask(context, CGRectMake(0, 0, 4, 4), image);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    CGContextRelease(context);
    CGImageRelease(image);
    EXPECT_NEAR(A(pixels.word(2, 2)), 64, 2);
}

TEST(CGClip, SoftMaskAlsoShapesStrokesImagesAndClears)
{
    std::vector<std::uint8_t> mask = {255, 0};
    CGImageRef image = GreyImage(mask, 2, true);
    Pixels pixels(10 * 4, 10);
    CGContextRef context = MakeARGB(pixels, 10);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    CGContextSaveGState(context);
    CGContextSetInterpolationQuality(context, kCGInterpolationNone);
    CGContextClipToMask(context, CGRectMake(0, 0, 10, 10), image);
    CGContextClearRect(context, CGRectMake(0, 0, 10, 10)); // clears only the left half
    CGContextSetRGBStrokeColor(context, 0, 1, 0, 1);
    CGContextSetLineWidth(context, 2);
    CGContextMoveToPoint(context, 0, 5);
    CGContextAddLineToPoint(context, 10, 5);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
    CGContextRelease(context);
    CGImageRelease(image);
    EXPECT_EQ(pixels.word(1, 2), 0u);
    EXPECT_EQ(pixels.word(1, 7), 0xFFFF0000u);
    EXPECT_EQ(pixels.word(4, 2), 0xFF00FF00u); // the stroke shows on the left
    EXPECT_EQ(pixels.word(4, 7), 0xFFFF0000u); // and not on the right
}

TEST(CGClip, RectAndPathClipsIntersectUntilRestored)
{
    Pixels pixels(10 * 4, 10);
    CGContextRef context = MakeARGB(pixels, 10);
    CGContextSaveGState(context);
    CGContextClipToRect(context, CGRectMake(0, 0, 6, 10));
    CGContextAddRect(context, CGRectMake(4, 0, 6, 10));
    CGContextAddRect(context, CGRectMake(4, 0, 1, 10));
    CGContextEOClip(context); // x 5..10 of the second path, cut to x < 6
    const CGRect box = CGContextGetClipBoundingBox(context);
    // The box bounds the clip (x 5..6) and stays inside the rect clip.
    EXPECT_LE(box.origin.x, 5);
    EXPECT_GE(box.origin.x, 0);
    EXPECT_GE(box.origin.x + box.size.width, 6);
    EXPECT_LE(box.origin.x + box.size.width, 6.001f);
    CGContextSetGrayFillColor(context, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    CGContextRestoreGState(context);
    CGContextRelease(context);
    for (std::size_t x = 0; x < 10; ++x)
        EXPECT_EQ(A(pixels.word(5, x)), x == 5 ? 255 : 0) << x;
}
