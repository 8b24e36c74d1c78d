/*
 * Checks the PixMap routines: resizing, point sampling, fills, tints, blends, format copies and
 * geometry queries. Most tests wrap plain memory in a Map, pass its handle to the routine under
 * test, then read pixels back with Word or Row. Guard bytes after each row reveal writes past the
 * picture's width, and the exact size of the allocation lets a sanitizer catch access beyond the
 * last row. Where a routine refuses its input, a LogCapture made before the call collects the
 * report that is searched afterwards.
 */
#include "QClasses/QPixMap.h"
#include "CoreX/CoreException.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// A PixMap over memory of exactly rows × rowBytes bytes (so that the sanitizer sees any read past
// it), each row followed by `guard` bytes that must stay 0xCD.
class Map {
public:
    // A bytesPerPixel of 0 takes the size from the format. For 32-bit pixels, width 5 and guard 12
    // give rows of 5 * 4 + 12 = 32 bytes, and three rows allocate 96. Pixels start out as 0xCD
    // too, so a test that needs known contents has to fill them first.
    Map(OSType format, int width, int height, int guard = 0, int bytesPerPixel = 0) : mGuard(guard)
    {
        const int bpp = bytesPerPixel != 0 ? bytesPerPixel : QTGetPixelSize(format) / 8;
        mPixMap.rowBytes = width * bpp + guard;
        mBytes.assign(static_cast<std::size_t>(mPixMap.rowBytes) * height, 0xCD);
        mPixMap.baseAddr = reinterpret_cast<Ptr>(mBytes.data());
        // Rect is ordered top, left, bottom, right, which puts the height before the width.
        mPixMap.bounds = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        mPixMap.pixelSize = QTGetPixelSize(format);
        mPixMap.pixelFormat = format;
        mWidthBytes = width * bpp;
    }
    // mPointer and baseAddr point into this very object, so a copy would still refer to the
    // original's PixMap and bytes.
    Map(const Map&) = delete;

    // A handle is a pointer to a pointer, hence the address of mPointer. It is valid only while
    // this Map lives.
    PixMapHandle H() { return &mPointer; }
    unsigned char* Row(int r) { return mBytes.data() + r * mPixMap.rowBytes; }
    std::uint32_t Word(int x, int y) { return PixelARGB::LoadAt(Row(y), x); }
    void SetWord(int x, int y, std::uint32_t w) { PixelARGB::StoreAt(Row(y), x, w); }
    void Fill(std::uint32_t w)
    {
        for (int y = 0; y < mPixMap.bounds.bottom; ++y)
            for (int x = 0; x < mPixMap.bounds.right; ++x)
                SetWord(x, y, w);
    }
    // Looks only at the bytes between the end of the pixels and the next row, the last row's tail
    // included. With a guard of 0 it is trivially true.
    bool GuardsIntact()
    {
        for (int y = 0; y < mPixMap.bounds.bottom; ++y)
            for (int i = 0; i < mGuard; ++i)
                if (Row(y)[mWidthBytes + i] != 0xCD)
                    return false;
        return true;
    }

private:
    std::vector<unsigned char> mBytes;
    PixMap mPixMap{};
    PixMap* mPointer = &mPixMap;
    int mGuard;
    // Offset in a row at which its guard bytes begin.
    int mWidthBytes = 0;
};

// Takes plain ints so that tests can write arithmetic without casts; each value must lie in 0 to
// 255 to stay within its channel.
constexpr std::uint32_t Channels(int a, int r, int g, int b)
{
    return PixelARGB::Make(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(r),
                           static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(b));
}

// ---- Bilinear resample -----------------------------------------------------------------------

TEST(QPixMapResize, TwoByTwoToFourByFour)
{
    Map src(k32ARGBPixelFormat, 2, 2), dst(k32ARGBPixelFormat, 4, 4);
    // Red holds the values to follow; green has odd sums to show truncation.
    src.SetWord(0, 0, Channels(255, 0, 10, 1));
    src.SetWord(1, 0, Channels(255, 100, 21, 2));
    src.SetWord(0, 1, Channels(255, 200, 30, 3));
    src.SetWord(1, 1, Channels(255, 40, 40, 4));
    QPixMap_Resize_ARGB32_Bilinear(dst.H(), src.H());
    // Steps are 0.5: columns 2 and 3 (and rows 2 and 3) sit on or past the last source pixel, whose
    // neighbour is itself.
    const int red[4][4] = {
        {0, 50, 100, 100}, {100, 85, 70, 70}, {200, 120, 40, 40}, {200, 120, 40, 40}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Column 1 of row 1 sits halfway in both directions: (0 + 100 + 200 + 40) / 4 = 85.
            EXPECT_EQ(PixelARGB::Red(dst.Word(x, y)), static_cast<std::uint32_t>(red[y][x]))
                << x << "," << y;
            EXPECT_EQ(PixelARGB::Alpha(dst.Word(x, y)), 255u);
        }
    // Position (0, 0) falls exactly on a source pixel, so the whole word comes through unblended.
    EXPECT_EQ(dst.Word(0, 0), src.Word(0, 0));
    EXPECT_EQ(PixelARGB::Green(dst.Word(1, 0)), 15u); // 15.5
    EXPECT_EQ(PixelARGB::Green(dst.Word(1, 1)), 25u); // 25.25
    EXPECT_EQ(PixelARGB::Blue(dst.Word(1, 1)), 2u);   // 2.5
}

TEST(QPixMapResize, PositionsAreSinglePrecisionRunningSums)
{
    // 9 to 15 columns: the step is 0.6f and ten steps sum to 5.9999995, not 6. Column 10 thus
    // reads column 5 with a weight just below 1 for column 6, and 254.9999 truncates to 254.
    Map src(k32ARGBPixelFormat, 9, 1), dst(k32ARGBPixelFormat, 15, 1);
    // Red jumps from 0 to 255 between columns 5 and 6. A position computed as 10 * 0.6f would
    // round to exactly 6 and give 255, so the 254 expected below tells a running sum from a
    // multiplication.
    for (int x = 0; x < 9; ++x)
        src.SetWord(x, 0, Channels(255, x <= 5 ? 0 : 255, 0, 0));
    QPixMap_Resize_ARGB32_Bilinear(dst.H(), src.H());
    EXPECT_EQ(PixelARGB::Red(dst.Word(10, 0)), 254u);
    EXPECT_EQ(PixelARGB::Red(dst.Word(0, 0)), 0u);
    // Column 14 lies near 8.4, past the last source column 8, and takes that column's value.
    EXPECT_EQ(PixelARGB::Red(dst.Word(14, 0)), 255u);
}

TEST(QPixMapResize, InvariantsOfSizeAndConstantPictures)
{
    Map src(k32ARGBPixelFormat, 640, 480);
    // The odd multiplier gives each pixel of a row a different word, so a result shifted by one
    // column cannot pass.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            src.SetWord(x, y, static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u));
    Map same(k32ARGBPixelFormat, 640, 480);
    QPixMap_Resize_ARGB32_Bilinear(same.H(), src.H());
    // Neither map has guard bytes, so their rows are contiguous and one comparison covers the
    // picture.
    EXPECT_EQ(std::memcmp(same.Row(0), src.Row(0), 640 * 480 * 4), 0);

    // Halving lands every position on a whole source pixel.
    Map half(k32ARGBPixelFormat, 320, 240);
    QPixMap_Resize_ARGB32_Bilinear(half.H(), src.H());
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 5)
            ASSERT_EQ(half.Word(x, y), src.Word(2 * x, 2 * y));

    // 13 columns to 100 and 7 rows to 3 give fractional weights. Because results are truncated,
    // weights that summed to slightly less than 1 would lower a channel by one, for example 0x80
    // to 0x7F.
    Map flat(k32ARGBPixelFormat, 13, 7), stretched(k32ARGBPixelFormat, 100, 3);
    flat.Fill(0x80402010);
    QPixMap_Resize_ARGB32_Bilinear(stretched.H(), flat.H());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(stretched.Word(x, y), 0x80402010u);
}

TEST(QPixMapResize, RefusesMapsItCannotRead)
{
    Map grey(k8IndexedGrayPixelFormat, 4, 4), dst(k32ARGBPixelFormat, 4, 4);
    dst.Fill(0x11111111);
    // The guard gives this map 4 bytes per row although its width is 0, so it has memory but no
    // pixels. The refusal has to come from the size, not from a missing address.
    Map noWidth(k32ARGBPixelFormat, 0, 4, 4);
    LogCapture log;
    QPixMap_Resize_ARGB32_Bilinear(dst.H(), grey.H());
    QPixMap_Resize_ARGB32_Bilinear(dst.H(), noWidth.H());
    QPixMap_Resize_ARGB32_Bilinear(nullptr, dst.H());
    QPixMap_Resize_ARGB32_Bilinear(dst.H(), nullptr);
    // Four refused calls must leave the destination's fill value alone.
    EXPECT_EQ(dst.Word(3, 3), 0x11111111u);
    const std::string text = log.Text();
    EXPECT_NE(text.find(" code : hDest in"), std::string::npos);
    EXPECT_NE(text.find(" code : hPixMap in"), std::string::npos);
    EXPECT_NE(text.find("Is32(hDest) && Is32(hPixMap)"), std::string::npos);
    EXPECT_NE(text.find("!src.Empty()"), std::string::npos);
}

// ---- Point samplers --------------------------------------------------------------------------

TEST(QPixMapSample, ThirtyTwoBitSamplesClampAtTheEdges)
{
    Map map(k32ARGBPixelFormat, 2, 2);
    map.SetWord(0, 0, Channels(0xA0, 0x10, 0x20, 0x30));
    map.SetWord(1, 0, Channels(0xA0, 0x30, 0x40, 0x50));
    map.SetWord(0, 1, Channels(0xA0, 0x50, 0x60, 0x70));
    map.SetWord(1, 1, Channels(0xA0, 0x70, 0x80, 0x90));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        std::uint32_t packed; // A, B, G, R from the high byte
    };
    // Positions are clamped before blending: (1, 7) reads row 1, and NaN counts as 0. At (0.5,
    // 0.5) red is (0x10 + 0x30 + 0x50 + 0x70) / 4 = 0x40, which lands in the low byte of
    // 0xA0605040.
    const Case cases[] = {
        {0, 0, 0xA0302010},          {1, 0, 0xA0504030},    {0.5, 0, 0xA0403020},
        {0.5, 0.5, 0xA0605040},      {5, 0, 0xA0504030},    {1, 7, 0xA0908070},
        {-3, -3, 0xA0302010},        {-0.5, 0, 0xA0302010}, {nan, nan, 0xA0302010},
        {1e300, -1e300, 0xA0504030},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QPixMap_SafeGetPixel_BilinearInterpolatedSample32(map.H(), c.x, c.y), c.packed)
            << c.x << "," << c.y;
}

// Each channel is the double-precision bilinear blend of its four bytes, truncated, whatever way
// the channels are worked out together: random words (some all-ones, the top of every channel)
// at random and extreme weights, on a 2 x 2 picture where (x, y) in 0..1 are the weights.
TEST(QPixMapSample, EveryChannelIsItsOwnBlendTruncated)
{
    Map map(k32ARGBPixelFormat, 2, 2);
    // The fixed seed repeats the same words and weights on each run, so a failure can be
    // reproduced.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(0, 1);
    // The fourth value is the largest double below 1. With 1e-300 the opposite weight 1 - f rounds
    // to exactly 1. Both sit where a shortcut in the arithmetic would most easily tip a truncated
    // result.
    const double extremes[] = {0, 1, 0.5, 0x1.fffffffffffffp-1, 1e-300, 0.1};
    // Three draws in four pick one of the extremes, the rest a uniform value.
    const auto weight = [&] { return random() % 8 < 6 ? extremes[random() % 6] : unit(random); };
    for (int n = 0; n < 20000; ++n) {
        std::uint32_t words[4];
        for (std::uint32_t& w : words)
            w = random() % 8 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random());
        map.SetWord(0, 0, words[0]);
        map.SetWord(1, 0, words[1]);
        map.SetWord(0, 1, words[2]);
        map.SetWord(1, 1, words[3]);
        const double fx = weight(), fy = weight();
        const double gx = 1.0 - fx, gy = 1.0 - fy;
        std::uint32_t expected = 0;
        for (unsigned i = 0; i < 4; ++i) {
            using PixelARGB::Get;
            // Blends along x first and then along y. The order matters: another grouping can round
            // differently in the last bit, and truncation may turn that into a difference of one
            // level.
            const double v = (Get(words[0], i) * gx + Get(words[1], i) * fx) * gy +
                             (Get(words[2], i) * gx + Get(words[3], i) * fx) * fy;
            const auto byte = static_cast<std::uint32_t>(std::min(v, 255.0));
            // Red and blue trade places in the packed sample.
            const unsigned shift[] = {24, 0, 8, 16};
            expected |= byte << shift[i];
        }
        ASSERT_EQ(QPixMap_SafeGetPixel_BilinearInterpolatedSample32(map.H(), fx, fy), expected)
            << std::hex << words[0] << " " << words[1] << " " << words[2] << " " << words[3]
            << std::dec << " at " << fx << "," << fy;
    }
}

// The sampler a loop keeps over one picture must give the single sample's bits everywhere: inside,
// on the last row and column, outside on every side, at NaN, and on pictures one pixel wide or
// high, where the neighbour is the pixel itself. Row bytes with a tail check that rows are
// addressed by row bytes, not by width.
TEST(QPixMapSample, TheKeptSamplerEqualsTheSingleSample)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For the 5 x 4 picture, 3 is the last row and 4.5 lies past the last column; for the 1 x 1
    // picture any position above 0 is already outside.
    const double coordinates[] = {-7, -0.5, 0, 0.25, 0.5, 1, 1.7, 2.999, 3, 4.5, 9, 1e300, nan};
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{5, 4}, Size{1, 3}, Size{4, 1}, Size{1, 1}}) {
        Map map(k32ARGBPixelFormat, size.width, size.height, 12);
        std::uint32_t seed = 7;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                map.SetWord(x, y, seed = seed * 1664525u + 1013904223u);
        const QPixMapBilinearSampler32 sampler(map.H());
        for (const double y : coordinates) {
            // The row pair holds what depends on y alone, so one pair serves all thirteen x
            // positions of the inner loop.
            const QPixMapBilinearSampler32::RowPair rows = sampler.RowsAt(y);
            for (const double x : coordinates)
                ASSERT_EQ(sampler.SampleAt(rows, x),
                          QPixMap_SafeGetPixel_BilinearInterpolatedSample32(map.H(), x, y))
                    << size.width << "x" << size.height << " at " << x << "," << y;
        }
    }

    // A picture it cannot read is reported once, when the sampler is made, and samples as 0.
    LogCapture log;
    Map grey(k8IndexedGrayPixelFormat, 2, 2), empty(k32ARGBPixelFormat, 0, 0);
    // Wrong format, no pixels and no map at all: the sampler can still be built from each, and
    // both of its methods stay callable.
    for (PixMapHandle h : {grey.H(), empty.H(), PixMapHandle{nullptr}}) {
        const QPixMapBilinearSampler32 sampler(h);
        EXPECT_EQ(sampler.SampleAt(sampler.RowsAt(0.5), 0.5), 0u);
    }
    const std::string text = log.Text();
    EXPECT_NE(text.find("Is32(hPixMap)"), std::string::npos);
    EXPECT_NE(text.find("!rows.Empty()"), std::string::npos);
    EXPECT_NE(text.find("hPixMap"), std::string::npos);
}

TEST(QPixMapSample, GreySamplesClampAndTruncate)
{
    Map map(k8IndexedGrayPixelFormat, 3, 1);
    map.Row(0)[0] = 10;
    map.Row(0)[1] = 21;
    map.Row(0)[2] = 255;
    struct Case {
        double x, y;
        std::uint32_t value;
    };
    // 0.5 gives (10 + 21) / 2 = 15.5, cut to 15, and 1.5 gives (21 + 255) / 2 = 138. The picture
    // has a single row, so a y of 0.7 blends that row with itself.
    const Case cases[] = {{0, 0, 10},  {0.5, 0, 15}, {1.5, 0.7, 138}, {2, 0, 255},
                          {9, 9, 255}, {-4, 0, 10},  {-0.25, -5, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(QPixMap_SafeGetPixel_BilinearInterpolatedSampleGrey(map.H(), c.x, c.y), c.value)
            << c.x;
    LogCapture log;
    Map argb(k32ARGBPixelFormat, 2, 2), empty(k8IndexedGrayPixelFormat, 0, 0);
    // Each sampler accepts only its own pixel format; a mismatch, an empty picture or a null
    // handle yields 0.
    EXPECT_EQ(QPixMap_SafeGetPixel_BilinearInterpolatedSampleGrey(argb.H(), 0, 0), 0u);
    EXPECT_EQ(QPixMap_SafeGetPixel_BilinearInterpolatedSampleGrey(empty.H(), 0, 0), 0u);
    EXPECT_EQ(QPixMap_SafeGetPixel_BilinearInterpolatedSample32(nullptr, 0, 0), 0u);
    EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos);
}

// ---- Fills -----------------------------------------------------------------------------------

TEST(QPixMapFill, TheWordsHighByteIsAlpha)
{
    // Rows are 3 * 4 + 8 = 20 bytes, so a fill that ran over the whole row instead of the width
    // would hit the guards.
    Map map(k32ARGBPixelFormat, 3, 2, 8);
    ASSERT_TRUE(QPixMap_FillPixelARGB32(map.H(), 0xFF000000u));
    EXPECT_EQ(PixelARGB::Alpha(map.Word(2, 1)), 255u);
    EXPECT_EQ(PixelARGB::Red(map.Word(2, 1)), 0u);
    ASSERT_TRUE(QPixMap_FillPixelARGB32(map.H(), 0x80FF4020u));
    EXPECT_EQ(PixelARGB::Alpha(map.Word(0, 0)), 0x80u);
    EXPECT_EQ(PixelARGB::Red(map.Word(0, 0)), 0xFFu);
    EXPECT_EQ(PixelARGB::Blue(map.Word(0, 0)), 0x20u);
    QPixMap_FillColor32(map.H(), 0x01020304u);
    EXPECT_EQ(map.Word(1, 1), 0x01020304u);
    EXPECT_TRUE(map.GuardsIntact());

    Map rgb(k24RGBPixelFormat, 2, 1, 3);
    // The word's low byte goes first in memory: 0x00332211 is stored as 0x11, 0x22, 0x33 for each
    // pixel.
    QPixMap_FillColor_RGB_24(rgb.H(), 0x00332211u);
    const unsigned char expected[6] = {0x11, 0x22, 0x33, 0x11, 0x22, 0x33};
    EXPECT_EQ(std::memcmp(rgb.Row(0), expected, 6), 0);
    EXPECT_TRUE(rgb.GuardsIntact());

    LogCapture log;
    Map grey(k8IndexedGrayPixelFormat, 4, 1, 4);
    // A one-byte format is refused before anything is written, so even the pixels still hold 0xCD.
    EXPECT_FALSE(QPixMap_FillPixelARGB32(grey.H(), 0));
    QPixMap_FillColor32(grey.H(), 0);
    EXPECT_EQ(grey.Row(0)[0], 0xCD);
    EXPECT_TRUE(grey.GuardsIntact());
    EXPECT_FALSE(QPixMap_FillPixelARGB32(nullptr, 0));
    EXPECT_NE(log.Text().find(" code : hPixMap in"), std::string::npos);
}

// ---- Library routines ------------------------------------------------------------------------

TEST(QPixMapLibrary, TintsBrightnessGreyAndTransparency)
{
    Map map(k32ARGBPixelFormat, 3, 1);
    map.SetWord(0, 0, Channels(7, 100, 100, 100));
    map.SetWord(1, 0, Channels(9, 255, 255, 234)); // R + G + B = 744: left alone
    map.SetWord(2, 0, Channels(9, 0, 0, 0));
    // The tint carries red in its low byte, unlike the pixel words, where red is the second byte
    // from the top. Alpha passes through unchanged.
    QPixMap_DuoTone32(map.H(), 0x000000FF); // red
    EXPECT_EQ(map.Word(0, 0), Channels(7, 255, 23, 23));
    EXPECT_EQ(map.Word(1, 0), Channels(9, 255, 255, 234));

    map.SetWord(0, 0, Channels(200, 100, 200, 10));
    // Doubling gives 200, 400 and 20; the middle one is held at 255, and alpha is not scaled.
    QPixMap_Brightness32(map.H(), 2.0);
    EXPECT_EQ(map.Word(0, 0), Channels(200, 200, 255, 20));
    map.SetWord(0, 0, Channels(200, 255, 0, 0));
    QPixMap_Grayscale32(map.H());
    // Pure red becomes 54, so the channels are weighted; a plain average would give 85.
    EXPECT_EQ(map.Word(0, 0), Channels(200, 54, 54, 54));

    // The table maps a channel value to its scaled one: 255 * 0.5 = 127.5 is cut to 127. A NaN
    // factor yields 0.
    const QPixMapBrightness dim(0.5), nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(dim.table[255], 127);
    EXPECT_EQ(nan.table[255], 0);

    Map opaque(k32ARGBPixelFormat, 2, 2);
    opaque.Fill(0xFF000000);
    EXPECT_FALSE(QPixMap_IsPartiallyTransparent32(opaque.H()));
    // One pixel at alpha 254 is enough to change the answer.
    opaque.SetWord(1, 1, 0xFE000000);
    EXPECT_TRUE(QPixMap_IsPartiallyTransparent32(opaque.H()));
    Map rgb(k24RGBPixelFormat, 2, 2);
    // A format without alpha counts as opaque.
    EXPECT_FALSE(QPixMap_IsPartiallyTransparent32(rgb.H()));
}

TEST(QPixMapLibrary, CopiesAndPoints)
{
    Map map(k32ARGBPixelFormat, 2, 2, 4);
    const unsigned char rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The source is packed, 3 bytes per pixel with no row padding, so pixel (1, 1) is the fourth
    // triple. Its alpha becomes 0.
    QPixMap_Copy32x24(map.H(), rgb);
    EXPECT_EQ(map.Word(1, 1), Channels(0, 10, 11, 12));
    EXPECT_TRUE(map.GuardsIntact());

    // The source must hold row bytes times height, here 2 * 12 = 24 bytes, because padding is
    // copied along with the pixels.
    std::vector<unsigned char> raw(2 * 12, 0x42);
    QPixMap_Copy32x32(map.H(), raw.data()); // whole rows, padding included
    EXPECT_EQ(map.Word(1, 1), 0x42424242u);
    EXPECT_EQ(map.Row(0)[8], 0x42);
    // The whole-row copy has overwritten the guards; they are restored so that the check at the
    // end tests only the pixel writes that follow.
    std::memset(map.Row(0) + 8, 0xCD, 4);
    std::memset(map.Row(1) + 8, 0xCD, 4);

    // The point's first value is the row. Clamping (-5, 100) gives row 0, column 1, and (9, -9)
    // below gives row 1, column 0.
    QPixMap_SafeSetPixel32(map.H(), QClasses::QPoint(-5, 100), 0xDEADBEEF);
    EXPECT_EQ(map.Word(1, 0), 0xDEADBEEFu);
    QPixMap_SafeSetPixel32(map.H(), QClasses::QPoint(9, -9), 0xFEEDFACE);
    EXPECT_EQ(map.Word(0, 1), 0xFEEDFACEu);
    EXPECT_TRUE(map.GuardsIntact());
}

TEST(QPixMapLibrary, BlendsSaturateAndStayInsideEveryMap)
{
    Map a(k32ARGBPixelFormat, 2, 2), b(k32ARGBPixelFormat, 1, 1), dest(k32ARGBPixelFormat, 3, 3);
    a.Fill(Channels(200, 200, 100, 10));
    b.Fill(Channels(200, 200, 100, 10));
    dest.Fill(0x11111111);
    // Both pictures are weighted and added: 100 * 0.7 + 100 * 0.7 = 140. Only the area common to
    // the three maps is written.
    QPixMap_AlphaBlend32(a.H(), 0.7, b.H(), 0.7, dest.H());
    EXPECT_EQ(dest.Word(0, 0), Channels(255, 255, 140, 14)); // 280 saturates instead of wrapping
    EXPECT_EQ(dest.Word(1, 0), 0x11111111u);                 // b has no second column

    Map under(k32ARGBPixelFormat, 2, 2), over(k32ARGBPixelFormat, 3, 3);
    under.Fill(Channels(0, 0, 0, 0));
    over.Fill(Channels(255, 255, 255, 255));
    over.SetWord(1, 1, Channels(0, 255, 255, 255));
    // Shifted up and left by one, the overlay's pixel (1, 1) falls on (0, 0) and its pixel (2, 2)
    // on (1, 1), where 255 * 0.5 is cut to 127.
    QPM_4(under.H(), Point{-1, -1}, over.H(), 0.5f);   // hangs over the top-left
    EXPECT_EQ(under.Word(0, 0), Channels(0, 0, 0, 0)); // source alpha 0
    EXPECT_EQ(under.Word(1, 1), Channels(127, 127, 127, 127));

    Map rgb(k24RGBPixelFormat, 2, 1, 3);
    std::memset(rgb.Row(0), 100, 6);
    // Only the overlay's first column and first row fall inside this 2 x 1 map, so byte 0 keeps
    // its 100 and byte 3, the start of the second pixel, becomes 255.
    QPM_4(rgb.H(), Point{0, 1}, over.H(), 1.0f); // hangs over the right edge
    EXPECT_EQ(rgb.Row(0)[0], 100);
    EXPECT_EQ(rgb.Row(0)[3], 255);
    EXPECT_TRUE(rgb.GuardsIntact());

    Map dst(k32ARGBPixelFormat, 1, 1);
    dst.Fill(0);
    QPM_AC32(dst.H(), over.H());
    EXPECT_EQ(dst.Word(0, 0), 0xFFFFFFFFu);
    LogCapture log;
    // The source supplies the alpha, so a 24-bit one is refused.
    QPM_4(dst.H(), Point{0, 0}, rgb.H(), 1.0f);
    EXPECT_NE(log.Text().find("QPixMap_GetPixelFormat(hAlphaPixMap)"), std::string::npos);
}

TEST(QPixMapLibrary, TwoVuyToR408)
{
    Map src(k2vuyPixelFormat, 2, 1), dst(k4444YpCbCrA8RPixelFormat, 2, 1);
    const unsigned char pair[4] = {128, 10, 128, 200};
    std::memcpy(src.Row(0), pair, 4);
    // Output pixels are ordered alpha, luma, Cb, Cr. Luma drops by 16 and stops at 0: 10 becomes 0
    // and 200 becomes 184. Both pixels receive the chroma of their shared pair.
    ASSERT_EQ(QPixMap_Copy_2vuy_to_r408(dst.H(), src.H()), noErr);
    const unsigned char expected[8] = {255, 0, 128, 128, 255, 184, 128, 128};
    EXPECT_EQ(std::memcmp(dst.Row(0), expected, 8), 0);

    LogCapture log;
    // The maps must agree in size, and each must have its own expected format.
    Map wrongSize(k4444YpCbCrA8RPixelFormat, 4, 1), wrongFormat(k32ARGBPixelFormat, 2, 1);
    EXPECT_EQ(QPixMap_Copy_2vuy_to_r408(wrongSize.H(), src.H()), paramErr);
    EXPECT_EQ(QPixMap_Copy_2vuy_to_r408(wrongFormat.H(), src.H()), paramErr);
    EXPECT_EQ(QPixMap_Copy_2vuy_to_r408(dst.H(), wrongFormat.H()), paramErr);
    EXPECT_NE(log.Text().find("QPixMap_GetPixelFormat(hDestPixMap)"), std::string::npos);
}

// Every row kernel over widths 1 to 255: no byte after a row's last pixel is written, and no
// byte past a source is read (the maps' memory ends exactly at their last row).
TEST(QPixMapLibrary, RowKernelsStayInsideTheirRows)
{
    Map source(k32ARGBPixelFormat, 7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            source.SetWord(x, y, Channels(255, 30 * x, 80 * y, 5));
    // At 300 columns and 3 rows the overlay exceeds each map below, so it has to be clipped at the
    // right and at the bottom.
    Map overlay(k32ARGBPixelFormat, 300, 3);
    overlay.Fill(Channels(128, 1, 2, 3));
    for (int width = 1; width <= 255; ++width) {
        SCOPED_TRACE(width);
        Map map(k32ARGBPixelFormat, width, 2, 16);
        ASSERT_TRUE(QPixMap_FillPixelARGB32(map.H(), 0x80808080u));
        QPixMap_Resize_ARGB32_Bilinear(map.H(), source.H());
        QPixMap_DuoTone32(map.H(), 0x00406080);
        QPixMap_Grayscale32(map.H());
        QPixMap_Brightness32(map.H(), 1.5);
        // Starts at row 1, the map's last row, so the overlay's other two rows hang below it.
        QPM_44(map.H(), Point{1, 0}, overlay.H(), 0.5f);
        Map smaller(k32ARGBPixelFormat, (width + 1) / 2, 1);
        smaller.Fill(0);
        // The map is both an input and the destination, so the blend also has to work in place.
        // The other input covers only half the width, rounded up, and one row.
        QPixMap_AlphaBlend32(map.H(), 0.5, smaller.H(), 0.5, map.H());
        ASSERT_TRUE(map.GuardsIntact());

        // '2vuy' rows of exactly 2 × width bytes: an odd width ends in half a pair.
        Map yuv(k2vuyPixelFormat, width, 2, 0, 2);
        // Odd bytes are luma and even ones chroma. With chroma at 128 throughout, the expected
        // output chroma is 128 even where an odd width leaves the last pixel without a Cr byte.
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 2 * width; ++i)
                yuv.Row(y)[i] = static_cast<unsigned char>(i % 4 == 1 || i % 4 == 3 ? 116 : 128);
        yuv.Row(1)[2 * width - 1] = 216; // the last pixel's luma
        Map r408(k4444YpCbCrA8RPixelFormat, width, 2, 16);
        ASSERT_EQ(QPixMap_Copy_2vuy_to_r408(r408.H(), yuv.H()), noErr);
        ASSERT_TRUE(r408.GuardsIntact());
        // The last pixel is the one a kernel working in pairs or larger blocks could miss; its
        // luma is 216 - 16 = 200, unlike the 100 of the others.
        const unsigned char* last = r408.Row(1) + 4 * (width - 1);
        EXPECT_EQ(last[0], 255);
        EXPECT_EQ(last[1], 200);
        EXPECT_EQ(last[2], 128);
        EXPECT_EQ(last[3], 128);
    }
}

TEST(QPixMapGeometry, RowsSizesAndViews)
{
    Map map(k32ARGBPixelFormat, 5, 3, 12);
    EXPECT_EQ(QPixMap_GetStartOfScanLine(map.H(), 2), map.Row(2));
    EXPECT_EQ(QPixMap_Dimensions(map.H()), (Point{3, 5}));
    // The size counts padding: 3 rows of 5 * 4 + 12 = 32 bytes.
    EXPECT_EQ(QPixMap_PixelDataSizeBytes(map.H()), 3 * 32);
    const QPixMapSurface32 surface(map.H());
    EXPECT_EQ(surface.rowBytes, 32);
    EXPECT_EQ(surface.width, 5);
    const QPixMapInfo info(map.H());
    EXPECT_EQ(info.pixelSize, 32);
    EXPECT_EQ(info.height, 3);

    struct Case {
        OSType format;
        SInt32 rowBytes;
    };
    // Row bytes for ten pixels. The 24-bit format gives 40, not the packed 30 that Map would use
    // for its rows.
    const Case cases[] = {{FOUR_CHAR_CODE("2vuy"), 20}, {FOUR_CHAR_CODE("b48r"), 60},
                          {FOUR_CHAR_CODE("b64a"), 80}, {FOUR_CHAR_CODE("cmyk"), 10},
                          {k32ARGBPixelFormat, 40},     {k24RGBPixelFormat, 40}};
    for (const Case& c : cases)
        EXPECT_EQ(QPixMap_RowBytesFromFormatWidth(c.format, 10), c.rowBytes) << c.format;

    Map grey(k8IndexedGrayPixelFormat, 2, 2);
    // These views throw when the map does not suit them, where the drawing routines above log and
    // return.
    EXPECT_THROW(QPixMapSurface32{grey.H()}, CoreException);
    EXPECT_THROW(QPixMapInfo{nullptr}, CoreException);
}

} // namespace
