// The picture-to-camera conversion against the BT.601 video-range formulas in double.
#include "Tessamo320/ARGBToYUYV.h"

#include "QuickTime/PixelARGB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Tessamo320::ConvertARGBToYUYV;
using Tessamo320::ConvertRowARGBToYUYV;

// Kept in double so that the reference carries no rounding of its own; the tolerance in the
// comparisons is then left entirely to the converter.
struct YUV {
    double y, u, v;
};

// Takes components from 0 to 255. The luma factors add up to 219, so white gives 16 + 219 = 235.
// The factors of each chroma row add up to 0, so any grey gives 128.
YUV Reference(double r, double g, double b)
{
    return {16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0,
            128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0,
            128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0};
}

TEST(ARGBToYUYV, KnownColoursGiveTheirVideoRangeValues)
{
    // These are the exact bytes the converter must give, not the rounded formulas. Red is 16 +
    // 65.481 = 81.48 by formula, but 82 here, still within the one step allowed below.
    struct Case {
        std::uint32_t pixel;
        int y, u, v;
    };
    // Alpha plays no part: a premultiplied pixel already is the picture over black.
    const Case cases[] = {
        {0xFF000000, 16, 128, 128},  {0xFFFFFFFF, 235, 128, 128}, {0x00000000, 16, 128, 128},
        {0xFFFF0000, 82, 90, 240},   {0xFF00FF00, 144, 54, 34},   {0xFF0000FF, 41, 240, 110},
        {0xFF808080, 126, 128, 128},
    };
    for (const Case& c : cases) {
        // Two equal pixels, because a pair shares its chroma: the mean is then the colour itself.
        // The output order is Y, U, Y, V.
        const std::uint32_t pixels[2] = {c.pixel, c.pixel};
        std::uint8_t out[4] = {};
        ConvertRowARGBToYUYV(reinterpret_cast<const std::uint8_t*>(pixels), out, 2);
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        EXPECT_EQ(out[0], c.y);
        EXPECT_EQ(out[2], c.y);
        EXPECT_EQ(out[1], c.u);
        EXPECT_EQ(out[3], c.v);
    }
}

// Fixed-point rounding stays within one step of the formulas; chroma is that of the pair's mean.
TEST(ARGBToYUYV, RandomPixelsStayWithinOneStepOfTheFormulas)
{
    // The fixed seed gives the same pixels on each run, so a failure can be repeated. Alpha is
    // random too and must have no influence.
    std::mt19937 random(7);
    std::vector<std::uint32_t> row(640);
    for (std::uint32_t& p : row)
        p = random();
    std::vector<std::uint8_t> out(2 * row.size());
    ConvertRowARGBToYUYV(reinterpret_cast<const std::uint8_t*>(row.data()), out.data(), 640);
    // x counts pixels and moves a pair at a time, and a pair fills the four bytes from 2 * x:
    // pixels 2 and 3 go to bytes 4 to 7.
    for (std::size_t x = 0; x < row.size(); x += 2) {
        const std::uint32_t p0 = row[x];
        const std::uint32_t p1 = row[x + 1];
        const YUV y0 = Reference(PixelARGB::Red(p0), PixelARGB::Green(p0), PixelARGB::Blue(p0));
        const YUV y1 = Reference(PixelARGB::Red(p1), PixelARGB::Green(p1), PixelARGB::Blue(p1));
        // Dividing by 2.0 keeps the half when the sum is odd; integer division would shift the
        // reference.
        const YUV mean = Reference((PixelARGB::Red(p0) + PixelARGB::Red(p1)) / 2.0,
                                   (PixelARGB::Green(p0) + PixelARGB::Green(p1)) / 2.0,
                                   (PixelARGB::Blue(p0) + PixelARGB::Blue(p1)) / 2.0);
        ASSERT_NEAR(out[2 * x], y0.y, 1.0) << x;
        ASSERT_NEAR(out[2 * x + 1], mean.u, 1.0) << x;
        ASSERT_NEAR(out[2 * x + 2], y1.y, 1.0) << x;
        ASSERT_NEAR(out[2 * x + 3], mean.v, 1.0) << x;
    }
}

// Every width writes exactly its pairs (an odd last pixel pairs with itself) and nothing after.
TEST(ARGBToYUYV, RowsOfEveryWidthStayInsideTheirBytes)
{
    constexpr std::uint8_t kGuard = 0xA5;
    const std::uint32_t grey = 0xFF808080;
    for (int width = 1; width <= 255; ++width) {
        const std::vector<std::uint32_t> row(static_cast<std::size_t>(width), grey);
        // Rounds up to whole pairs: width 5 makes 3 pairs, so 12 bytes.
        const std::size_t bytes = 4 * static_cast<std::size_t>((width + 1) / 2);
        // The 16 bytes behind the row hold a value that grey never produces, so a write past the
        // end becomes visible.
        std::vector<std::uint8_t> out(bytes + 16, kGuard);
        ConvertRowARGBToYUYV(reinterpret_cast<const std::uint8_t*>(row.data()), out.data(), width);
        for (std::size_t i = 0; i < bytes; i += 2) {
            ASSERT_EQ(out[i], 126) << width;
            ASSERT_EQ(out[i + 1], 128) << width;
        }
        for (std::size_t i = bytes; i < out.size(); ++i)
            ASSERT_EQ(out[i], kGuard) << "width " << width << " wrote past its row";
    }
}

TEST(ARGBToYUYV, PicturesFollowBothStrides)
{
    // Three rows of two pixels, padded on both sides; the padding is never read or written.
    const std::uint32_t in[3][4] = {{0xFFFFFFFF, 0xFFFFFFFF, 0xDEADBEEF, 0xDEADBEEF},
                                    {0xFF000000, 0xFF000000, 0xDEADBEEF, 0xDEADBEEF},
                                    {0xFF808080, 0xFF808080, 0xDEADBEEF, 0xDEADBEEF}};
    // Each output row is 4 bytes of picture and 2 of padding. Both strides are passed in bytes, 16
    // for the input and 6 for the output; a row started at the wrong place would show a wrong luma
    // or a changed 0xEE.
    std::uint8_t out[3][6];
    std::memset(out, 0xEE, sizeof out);
    ConvertARGBToYUYV(reinterpret_cast<const std::uint8_t*>(in), sizeof in[0], &out[0][0],
                      sizeof out[0], 2, 3);
    const std::uint8_t lumas[3] = {235, 16, 126};
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(out[y][0], lumas[y]);
        EXPECT_EQ(out[y][2], lumas[y]);
        EXPECT_EQ(out[y][4], 0xEE);
        EXPECT_EQ(out[y][5], 0xEE);
    }
}

} // namespace
