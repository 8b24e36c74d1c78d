// Still pictures made ready for the camera picture: the portrait test, quarter turns (where a
// marked corner lands), and the fill of a size that keeps the aspect ratio or stretches when
// the ratios agree to two decimals.
#include "CocoaX/NSImage_CocoaX.h"
#include "CocoaX/NSImage_ImportAspectRatio.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

using PixelARGB::Make;

constexpr std::uint32_t kRed = Make(255, 255, 0, 0);
constexpr std::uint32_t kGreen = Make(255, 0, 255, 0);
constexpr std::uint32_t kBlue = Make(255, 0, 0, 255);
constexpr std::uint32_t kYellow = Make(255, 255, 255, 0);

// An image of one premultiplied ARGB bitmap whose pixel at (x, y), row 0 at the top, is
// colour(x, y).
std::shared_ptr<NSImage> MakeImage(int width, int height,
                                   const std::function<std::uint32_t(int, int)>& colour)
{
    auto rep = std::make_shared<NSBitmapImageRep>();
    if (!rep->initWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false,
                                       NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 0))
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PixelARGB::StoreAt(rep->bitmapData() + y * rep->bytesPerRow(), x, colour(x, y));
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(rep);
    return image;
}

std::uint32_t PixelAt(const NSImage& image, int x, int y)
{
    auto rep = firstBitmapImageRep(&image);
    if (rep == nullptr || x < 0 || y < 0 || x >= rep->pixelsWide() || y >= rep->pixelsHigh())
        return 0xDEADBEEF;
    return PixelARGB::LoadAt(rep->bitmapData() + y * rep->bytesPerRow(), x);
}

// Channels within `tolerance` (edges of scaled drawing are filtered).
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 8)
{
    for (unsigned i = 0; i < 4; ++i) {
        const int a = static_cast<int>(PixelARGB::Get(actual, i));
        const int e = static_cast<int>(PixelARGB::Get(expected, i));
        if (a - e > tolerance || e - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " vs " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Four bands of equal size across (or down) the picture: red, green, blue, yellow.
std::uint32_t Band(int at, int length)
{
    const std::uint32_t bands[4] = {kRed, kGreen, kBlue, kYellow};
    return bands[at * 4 / length];
}

TEST(ImportAspectRatio, FillKeepsTheRatioAndCutsEdgesEqually)
{
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    struct Case {
        const char* what;
        int w, h, W, H;
        bool across; // bands run across (vertical stripes) or down
        std::vector<Probe> probes;
    };
    // 400 x 300 into 100 x 100 is drawn 133.3 wide at x = -16.7: the bands' edges land at
    // 16.7, 50 and 83.3. The portrait twin is drawn 133.3 high at y = -16.7.
    const Case cases[] = {
        {"wider",
         400,
         300,
         100,
         100,
         true,
         {{5, 50, kRed}, {30, 50, kGreen}, {65, 50, kBlue}, {95, 50, kYellow}, {0, 0, kRed}}},
        {"taller",
         300,
         400,
         100,
         100,
         false,
         {{50, 5, kRed}, {50, 30, kGreen}, {50, 65, kBlue}, {50, 95, kYellow}, {99, 99, kYellow}}},
        // 1.3393 and 1.3333 agree to two decimals: stretched, so all four bands show whole.
        {"stretched",
         75,
         56,
         40,
         30,
         true,
         {{1, 15, kRed}, {14, 15, kGreen}, {24, 15, kBlue}, {38, 15, kYellow}, {39, 0, kYellow}}},
        {"same ratio",
         80,
         40,
         40,
         20,
         true,
         {{0, 0, kRed}, {12, 19, kGreen}, {25, 10, kBlue}, {39, 19, kYellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = MakeImage(
            c.w, c.h, [&](int x, int y) { return c.across ? Band(x, c.w) : Band(y, c.h); });
        auto result = bitmapImageWithImage(source.get(), NSMakeSize(c.W, c.H));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->size().width, c.W);
        EXPECT_EQ(result->size().height, c.H);
        const NSSize pixels = sizePixels(result.get());
        EXPECT_EQ(pixels.width, c.W);
        EXPECT_EQ(pixels.height, c.H);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(PixelAt(*result, p.x, p.y), p.colour)) << p.x << "," << p.y;
        // A fill leaves no bars: every corner is covered.
        for (auto [x, y] : {std::pair{0, 0}, {c.W - 1, 0}, {0, c.H - 1}, {c.W - 1, c.H - 1}})
            EXPECT_EQ(PixelARGB::Alpha(PixelAt(*result, x, y)), 255u) << x << "," << y;
    }
}

TEST(ImportAspectRatio, EmptySizesGiveNil)
{
    LogCapture log;
    auto source = MakeImage(10, 10, [](int, int) { return kRed; });
    EXPECT_EQ(bitmapImageWithImage(source.get(), NSMakeSize(0, 10)), nullptr);
    EXPECT_EQ(bitmapImageWithImage(source.get(), NSMakeSize(10, 0)), nullptr);
    EXPECT_EQ(bitmapImageWithImage(source.get(), NSMakeSize(-5, 10)), nullptr);
    auto empty = std::make_shared<NSImage>();
    EXPECT_EQ(bitmapImageWithImage(empty.get(), NSMakeSize(10, 10)), nullptr);
    EXPECT_EQ(bitmapImageWithImage(nullptr, NSMakeSize(10, 10)), nullptr);
    EXPECT_EQ(newBitmapImageRotatedByMultipleof90Degrees(empty.get(), 90), nullptr);
    EXPECT_EQ(newBitmapImageRotatedByMultipleof90Degrees(nullptr, 90), nullptr);
    EXPECT_FALSE(isBitmapImageInPortraitOrientation(empty.get()));
    EXPECT_NE(log.Text().find(" code : sizes"), std::string::npos);
    EXPECT_TRUE(import_NSImageImportAspectRatio());
}

TEST(ImportAspectRatio, PortraitTest)
{
    const std::pair<int, int> portrait[] = {{300, 300}, {200, 300}, {1, 1000}};
    const std::pair<int, int> landscape[] = {{300, 200}, {301, 300}};
    for (auto [w, h] : portrait)
        EXPECT_TRUE(isBitmapImageInPortraitOrientation(
            MakeImage(w, h, [](int, int) { return kRed; }).get()))
            << w << "x" << h;
    for (auto [w, h] : landscape)
        EXPECT_FALSE(isBitmapImageInPortraitOrientation(
            MakeImage(w, h, [](int, int) { return kRed; }).get()))
            << w << "x" << h;
}

TEST(ImportAspectRatio, QuarterTurnsMoveTheMarkedCorner)
{
    // 6 x 4, green, with the top-left pixel red and the top-right pixel blue.
    auto source = MakeImage(6, 4, [](int x, int y) {
        if (y == 0 && x == 0)
            return kRed;
        if (y == 0 && x == 5)
            return kBlue;
        return kGreen;
    });
    struct Case {
        float degrees;
        int redX, redY, blueX, blueY;
    };
    // y is up: -90 turns clockwise as seen (the camera view's portrait turn), so the top-left
    // corner goes to the top-right and the top-right corner to the bottom-right.
    const Case cases[] = {
        {-90, 3, 0, 3, 5},
        {90, 0, 5, 0, 0},
        {270, 3, 0, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto turned = newBitmapImageRotatedByMultipleof90Degrees(source.get(), c.degrees);
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->size().width, 4);
        EXPECT_EQ(turned->size().height, 6);
        EXPECT_EQ(PixelAt(*turned, c.redX, c.redY), kRed);
        EXPECT_EQ(PixelAt(*turned, c.blueX, c.blueY), kBlue);
        int green = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x)
                green += PixelAt(*turned, x, y) == kGreen;
        EXPECT_EQ(green, 22); // whole pixels moved, none blended
    }

    // Four quarter turns give the picture back, pixel for pixel.
    std::shared_ptr<NSImage> image = source;
    for (int i = 0; i < 4; ++i) {
        image = newBitmapImageRotatedByMultipleof90Degrees(image.get(), -90);
        ASSERT_NE(image, nullptr);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(*image, x, y), PixelAt(*source, x, y)) << x << "," << y;
}

} // namespace
