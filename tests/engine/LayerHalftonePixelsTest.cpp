// The rectangular halftone marks drawn into real pixels, one table row per kind: a single
// 80 x 80 dot box in the lower left of a 160 x 120 canvas, over a picture of one colour, with a
// red fill and a blue stroke. The bounds and the amount of red, blue and overall ink tell the
// marks apart (full box or centred box, filled or stroked, faded, in the picture's colour), so a
// change in the drawing kernel that alters a mark shows here.
#include "engine/LayerHalftoneImage.h"

#include "LayerTestSupport.h"
#include "PngWriterForTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <cstdint>
#include <string>

namespace {

using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// What a drawing left on the canvas: the box of touched pixels (memory rows, row 0 at the top,
// right and bottom exclusive) and the ink, summed per channel in pixels of full coverage.
struct Ink {
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    double alpha = 0, red = 0, green = 0, blue = 0;
};

Ink Measure(const LayerTest::Canvas& canvas)
{
    Ink ink;
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t pixel = canvas.At(x, row);
            if (pixel == 0)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, row);
            ink.bottom = std::max(ink.bottom, row + 1);
            ink.alpha += (pixel >> 24) / 255.0;
            ink.red += ((pixel >> 16) & 0xFF) / 255.0;
            ink.green += ((pixel >> 8) & 0xFF) / 255.0;
            ink.blue += (pixel & 0xFF) / 255.0;
        }
    }
    return ink;
}

// Saves the canvas for a person to look at when TESSAMO_TEST_PICTURES names a folder.
void SaveForLooking(const LayerTest::Canvas& canvas, const std::string& name)
{
    const char* folder = std::getenv("TESSAMO_TEST_PICTURES");
    if (folder == nullptr)
        return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    EXPECT_TRUE(WriteArgbPngForTest(path,
                                    reinterpret_cast<const std::uint8_t*>(canvas.Pixels().data()),
                                    kWidth, kHeight, kWidth * 4));
}

TEST(LayerHalftonePixels, EveryRectangularKindDrawsItsMark)
{
    // lum = (64 + 128 + 192) / 255 x 0.333 = 0.5015, dark = 0.4985.
    constexpr std::uint32_t kBlueGrey = 0xFF4080C0u;
    // Kinds 7 and 8 stroke the round rect in oval units (20 pixels each): their widths are kept
    // to about 1.5 ovals by a nearly white (dark 0.0285) and a nearly black (lum 0.0313) picture.
    constexpr std::uint32_t kNearlyWhite = 0xFFF8F8F8u;
    constexpr std::uint32_t kNearlyBlack = 0xFF080808u;
    struct Case {
        int kind;
        std::uint32_t picture;
        Ink expected;
        const char* mark;
    };
    // Measured once, then checked against the pictures and the geometry: the dot box is rows
    // 40..120, columns 0..80; the centred box of kinds 0 and 14 is 39.9 wide, so its stroke of
    // 4 spans 18..62 (the square ring is 43.9^2 - 35.9^2 = 639, the round one 501, its exact
    // area); kind 9 strokes in oval units (4 x 20 pixels) and so covers 120 x 120 in
    // half-alpha blue over a half-alpha red round rect of 6057 pixels; kinds 17 and 18 start
    // their hexagon at the dot's corner, so its left point is cut off by the canvas; the lines
    // of 19 and 20 are 40 high with a round cap reaching 20 beyond the box.
    const Case cases[] = {
        {0, kBlueGrey, {18, 58, 62, 102, 501, 0, 0, 501}, "stroked ellipse, centred box x dark"},
        {5, kBlueGrey, {18, 58, 62, 102, 501, 0, 0, 501}, "as kind 0"},
        {-3, kBlueGrey, {18, 58, 62, 102, 501, 0, 0, 501}, "as kind 0"},
        {6,
         kBlueGrey,
         {0, 38, 82, 120, 471, 0, 0, 471},
         "stroked ellipse, full box, faded by luma"},
        {7,
         kNearlyWhite,
         {25, 0, 135, 95, 7268, 0, 0, 7268},
         "round rect from the centre, stroked dark x dotH x 0.66"},
        {8, kNearlyBlack, {23, 0, 137, 97, 7975, 0, 0, 7975}, "as 7 with luma"},
        {9,
         kBlueGrey,
         {0, 0, 120, 120, 8250, 1518, 0, 6732},
         "round rect filled and stroked, faded by luma"},
        {10,
         kBlueGrey,
         {0, 40, 80, 120, 6049, 1518, 3036, 4554},
         "round rect filled in the picture's colour"},
        {14, kBlueGrey, {18, 58, 62, 102, 639, 0, 0, 639}, "stroked rectangle, centred box x dark"},
        {15,
         kBlueGrey,
         {0, 38, 82, 120, 476, 0, 0, 476},
         "stroked rectangle, full box, faded by luma"},
        {16,
         kBlueGrey,
         {18, 9, 102, 81, 4400, 3921, 0, 479},
         "hexagon from the centre, stroke dark x stroke size"},
        {17,
         kBlueGrey,
         {0, 48, 63, 120, 1940, 1659, 0, 281},
         "hexagon filled and stroked, faded by luma"},
        {18, kBlueGrey, {0, 48, 63, 120, 3708, 931, 1861, 2792}, "hexagon in the picture's colour"},
        {19,
         kBlueGrey,
         {0, 60, 100, 100, 3811, 0, 0, 3811},
         "line across the box, width dark x dotH"},
        {20, kBlueGrey, {0, 60, 100, 100, 1905, 0, 0, 1905}, "line of half the box, faded by dark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ": " << c.mark);
        LayerTest::Picture picture(32, 24, c.picture);
        LayerTest::Canvas canvas(kWidth, kHeight);
        LayerHalftoneImage layer(picture.Handle());
        layer.mObjectType = c.kind;
        layer.mObjectCount = 1;
        layer.mObjectSize = 50; // dot box 80 x 80 in a cell of 160 x 120
        layer.mStrokeSize = 4;
        layer.mFillColor = color_4D(1, 0, 0, 1);
        layer.mStrokeColor = color_4D(0, 0, 1, 1);
        ASSERT_TRUE(layer.DrawWithExtentsSelf(canvas.Context(), rect_2D(0, 0, kWidth, kHeight)));
        SaveForLooking(canvas, "halftone-kind-" + std::to_string(c.kind));
        const Ink ink = Measure(canvas);
        const Ink& e = c.expected;
        EXPECT_NEAR(ink.left, e.left, 1);
        EXPECT_NEAR(ink.top, e.top, 1);
        EXPECT_NEAR(ink.right, e.right, 1);
        EXPECT_NEAR(ink.bottom, e.bottom, 1);
        // Anti-aliasing may move an edge by a fraction of a pixel: 2 % of the area, plus 8
        // pixels for thin marks.
        for (const auto& [actual, expected, channel] :
             {std::tuple{ink.alpha, e.alpha, "alpha"}, std::tuple{ink.red, e.red, "red"},
              std::tuple{ink.green, e.green, "green"}, std::tuple{ink.blue, e.blue, "blue"}})
            EXPECT_NEAR(actual, expected, expected * 0.02 + 8) << channel;
    }
}

} // namespace
