/*
 * Checks packing, reading and changing 32-bit ARGB pixel words, and separately the conversion of
 * floating-point values to integers that clamps to the target range instead of overflowing.
 */
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SaturatingCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(PixelARGB, ChannelsAreTheBytesOfTheNativeWordFromTheHighEnd)
{
    const std::uint32_t p = PixelARGB::Make(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(p, 0x11223344u);
    EXPECT_EQ(PixelARGB::Alpha(p), 0x11u);
    EXPECT_EQ(PixelARGB::Red(p), 0x22u);
    EXPECT_EQ(PixelARGB::Green(p), 0x33u);
    EXPECT_EQ(PixelARGB::Blue(p), 0x44u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(PixelARGB::Get(p, i), 0x11u * (i + 1));
    EXPECT_EQ(PixelARGB::Set(p, PixelARGB::kGreen, 0xAB), 0x1122AB44u);
    EXPECT_EQ(PixelARGB::WithAlpha(p, 0xFF), 0xFF223344u);

    unsigned char row[9] = {};
    // Index 1 counts pixels, not bytes, so the word lands in row[5] to row[8] and ends exactly at
    // the array's end.
    PixelARGB::StoreAt(row + 1, 1, p); // unaligned
    EXPECT_EQ(PixelARGB::LoadAt(row + 1, 1), p);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0);
}

TEST(SaturatingCast, NaNInfinityAndOutOfRangeSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int asByte;
        long long asInt32;
    };
    const Case cases[] = {
        {nan, 0, 0},
        {inf, 255, INT32_MAX},
        {-inf, 0, INT32_MIN},
        {-0.9, 0, 0},
        {254.99, 254, 254},
        {255.0, 255, 255},
        {1e12, 255, INT32_MAX},
        {-1e12, 0, INT32_MIN},
        {-3.7, 0, -3},
        {2147483647.0, 255, INT32_MAX},
    };
    // Fractions are cut toward zero rather than rounded: 254.99 gives 254 and -3.7 gives -3. NaN
    // gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SaturatingCast<std::uint8_t>(c.in), c.asByte);
        EXPECT_EQ(SaturatingCast<std::int32_t>(c.in), c.asInt32);
    }
    // INT32_MAX has no exact float and rounds up to 2147483648, so a plain comparison with the
    // converted limit would let this value through. The next input, 2147483520, is the largest
    // float below it and must pass unchanged.
    EXPECT_EQ(SaturatingCast<std::int32_t>(2147483648.0f), INT32_MAX);
    EXPECT_EQ(SaturatingCast<std::int32_t>(2147483520.0f), 2147483520);
    EXPECT_EQ(SaturatingCastClamped<int>(300.5, 0, 255), 255);
    // With explicit limits NaN becomes the lower one, since 0 would fall outside 10 to 20.
    EXPECT_EQ(SaturatingCastClamped<int>(nan, 10, 20), 10);
}

} // namespace
