/*
 * Draws PixMaps into small bitmap contexts whose memory the test owns, so the result can be read
 * directly as pixel words once the draw call returns.
 */
#include "QClasses/QPixMapCoreGraphics.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "QuickTime/PixelARGB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 2x2 PixMap over caller memory drawn into a 2x2 context at its full size lands pixel for
// pixel: the PixMap's first row stays the first memory row (pictures are drawn upright).
TEST(QPixMapDrawCGContext, DrawsUprightAndHonoursTheAlphaFlag)
{
    // The last pixel is white with alpha 0, the one value on which the two useAlpha cases
    // disagree: honoured, it leaves the cleared context at 0; ignored, it is drawn as opaque
    // white.
    std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00FFFFFFu};
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 2, 2};
    // The world uses the array itself as its pixels, with 8 bytes per row for two 4-byte pixels,
    // so the array must outlive the world.
    ASSERT_EQ(
        QTNewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, pixels, 8),
        noErr);
    PixMapHandle pm = GetGWorldPixMap(world);

    struct Case {
        bool useAlpha;
        std::uint32_t lastPixel;
    };
    for (const Case c : {Case{true, 0x00000000u}, Case{false, 0xFFFFFFFFu}}) {
        // A fresh zeroed buffer per case keeps the first case's pixels from showing through the
        // transparent one.
        std::vector<std::uint32_t> out(4, 0);
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef ctx =
            CGBitmapContextCreate(out.data(), 2, 2, 8, 8, rgb, kCGImageAlphaPremultipliedFirst);
        // The context keeps its own reference to the colour space, so this one can be dropped at
        // once.
        CGColorSpaceRelease(rgb);
        ASSERT_NE(ctx, nullptr);
        EXPECT_TRUE(QPixMap_DrawCGContext(pm, ctx, CGRectMake(0, 0, 2, 2), c.useAlpha));
        CGContextRelease(ctx);
        EXPECT_EQ(out[0], 0xFFFF0000u);
        EXPECT_EQ(out[1], 0xFF00FF00u);
        EXPECT_EQ(out[2], 0xFF0000FFu);
        EXPECT_EQ(out[3], c.lastPixel) << "useAlpha " << c.useAlpha;
    }
    DisposeGWorld(world);
}

TEST(QPixMapDrawCGContext, NullHandleIsReportedAndFalse)
{
    std::uint32_t out = 0;
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef ctx =
        CGBitmapContextCreate(&out, 1, 1, 8, 4, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    EXPECT_FALSE(QPixMap_DrawCGContext(nullptr, ctx, CGRectMake(0, 0, 1, 1), true));
    CGContextRelease(ctx);
    EXPECT_EQ(out, 0u);
}

} // namespace
