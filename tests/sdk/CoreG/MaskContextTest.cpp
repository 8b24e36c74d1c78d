// Mask contexts: construction and sizing, fills, images, the screen kinds through
// MakeMaskScreen (with both drawing orientations), the shape kinds, merging and the clip-art
// list found through the main bundle.
#include "CoreG/MaskContext.h"

#include "MaskTestSupport.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace CoreGraphics;
using MaskTest::AllBytes;
using MaskTest::ByteAt;
using MaskTest::EveryByte;

// Sets every byte to a pattern.
void Scribble(const MaskContext& mask)
{
    const auto plane = mask.MaskBytes();
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x)
            plane.Row(y)[x] = static_cast<std::uint8_t>(31 * x + 7 * y + 3);
    }
}

bool Near(int actual, int expected, int tolerance = 1)
{
    return std::abs(actual - expected) <= tolerance;
}

std::string PathOf(CFURLRef url)
{
    char path[PATH_MAX] = {};
    if (url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return "";
    return path;
}

TEST(MaskContextSizing, NewMasksAreZeroAndSizesTruncate)
{
    MaskContext mask;
    EXPECT_TRUE(mask.MaskBytes().IsEmpty());
    ASSERT_TRUE(mask.Construct(CGSizeMake(10.9f, 5.2f)));
    const auto plane = mask.MaskBytes();
    EXPECT_EQ(plane.width, 10);
    EXPECT_EQ(plane.height, 5);
    EXPECT_GE(plane.rowBytes, 10);
    EXPECT_TRUE(AllBytes(mask, 0));
}

TEST(MaskContextSizing, SetMaskDimensions)
{
    MaskContext mask;
    ASSERT_TRUE(mask.SetMaskDimensions(CGSizeMake(8, 4)));
    Scribble(mask);
    const std::uint8_t before = ByteAt(mask, 3, 2);
    // The present size: false, bytes kept.
    EXPECT_FALSE(mask.SetMaskDimensions(CGSizeMake(8, 4)));
    EXPECT_EQ(ByteAt(mask, 3, 2), before);
    // Another size: rebuilt, all 0.
    EXPECT_TRUE(mask.SetMaskDimensions(CGSizeMake(6, 9)));
    EXPECT_EQ(mask.MaskBytes().width, 6);
    EXPECT_EQ(mask.MaskBytes().height, 9);
    EXPECT_TRUE(AllBytes(mask, 0));
}

TEST(MaskContextFills, OpaqueTransparentAndLevels)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(7, 3));
    const struct {
        float opacity;
        int byte;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0},
                 {2.0f, 255}, {-1.0f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        Scribble(mask);
        EXPECT_TRUE(mask.MakeOpaque(c.opacity));
        EXPECT_TRUE(AllBytes(mask, c.byte)) << c.opacity;
    }
    EXPECT_TRUE(mask.MakeOpaque());
    EXPECT_TRUE(AllBytes(mask, 255));
    EXPECT_TRUE(mask.MakeTransparent());
    EXPECT_TRUE(AllBytes(mask, 0));

    std::uint16_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint16_t>(0x100 + 255 - i);
    EXPECT_TRUE(mask.RemapGreyValues(table));
    EXPECT_TRUE(AllBytes(mask, 255));
}

TEST(MaskContextFills, UnconstructedMaskIsReportedAndLeftAlone)
{
    MaskContext mask;
    MaskTest::LogText log;
    EXPECT_FALSE(mask.MakeOpaque());
    EXPECT_FALSE(mask.MakeTransparent());
    EXPECT_TRUE(log.Contains(" code : IsConstructed()"));
    EXPECT_TRUE(log.Contains("namespace_CoreGraphics_MaskContext"));

    MaskTest::LogText quiet;
    mask.MakeMaskScreen(MaskScreen_OpArtSpiral, MaskParams());
    mask.MakeMaskShape(MaskShape_Circle, MaskParams());
    EXPECT_TRUE(quiet.Empty());
}

TEST(MaskContextImages, ImageMaskSharesTheBytes)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(12, 5));
    CGImageRef image = mask.ConstructCGImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(CGImageIsMask(image));
    EXPECT_EQ(CGImageGetWidth(image), 12u);
    EXPECT_EQ(CGImageGetHeight(image), 5u);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), 8u);
    EXPECT_EQ(CGImageGetBytesPerRow(image), static_cast<std::size_t>(mask.MaskBytes().rowBytes));
    EXPECT_EQ(CGDataProviderGetBytePointer(CGImageGetDataProvider(image)), mask.MaskBytes().base);
    CGImageRelease(image);

    CGImageRef grey = mask.AsNewGreyCGImage();
    ASSERT_NE(grey, nullptr);
    EXPECT_FALSE(CGImageIsMask(grey));
    CGImageRelease(grey);
}

TEST(MaskScreens, ClearedKeptAndUnknownKinds)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(9, 6));
    for (int screen : {0, 20, 23, 30, -4}) {
        Scribble(mask);
        mask.MakeMaskScreen(screen, MaskParams());
        EXPECT_TRUE(AllBytes(mask, 0)) << "screen " << screen;
    }
    Scribble(mask);
    const std::uint8_t before = ByteAt(mask, 4, 5);
    mask.MakeMaskScreen(MaskScreen_Reserved, MaskParams());
    EXPECT_EQ(ByteAt(mask, 4, 5), before);
}

// The band screens through the mask: the middle column of an 8 × 8 mask (see the kernel tests
// for the formulas' constants).
TEST(MaskScreens, OpArtBandsThroughTheMask)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(8, 8));
    mask.MakeMaskScreen(MaskScreen_OpArtSpiral, MaskParams(1.0f, 0.5f, 1.0f, 180));
    EXPECT_EQ(ByteAt(mask, 4, 4), 0);
    EXPECT_EQ(ByteAt(mask, 4, 6), 0);
    mask.MakeMaskScreen(MaskScreen_OpArtSpiral, MaskParams(1.0f, 0.5f, 1.0f, 0));
    EXPECT_EQ(ByteAt(mask, 4, 4), 255);
    EXPECT_EQ(ByteAt(mask, 4, 2), 0);
    mask.MakeMaskScreen(MaskScreen_OpArtParabola, MaskParams(0.5f, 0.5f, 1.0f));
    EXPECT_EQ(ByteAt(mask, 4, 1), 255);
    EXPECT_EQ(ByteAt(mask, 4, 2), 0);
}

// Function rows and columns with p2 = 0.45 (type 3, sine), p1 = 0.5 (amplitude 1): the byte of
// a row at a fraction f of the height is the QuickDraw byte of (sin(frequency × 2π f) + 1) / 2.
TEST(MaskScreens, FunctionRowsAndColumns)
{
    MaskContext rows;
    ASSERT_TRUE(rows.Construct(5, 8));
    rows.MakeMaskScreen(MaskScreen_HorizontalFunction1D, MaskParams(1.0f, 0.5f, 0.45f));
    const int expectedRow[8] = {128, 218, 255, 218, 128, 37, 0, 37};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_TRUE(Near(ByteAt(rows, x, y), expectedRow[y], 0))
                << "row " << y << ": " << int(ByteAt(rows, x, y));
    }

    // Columns of an 8 × 4 mask with p0 = 0: the frequency comes from the height, 4 × 0.25 + 1
    // = 2, so column 1 (an eighth of a turn) is at the crest.
    MaskContext columns;
    ASSERT_TRUE(columns.Construct(8, 4));
    columns.MakeMaskScreen(MaskScreen_VerticalFunction1D, MaskParams(0.0f, 0.5f, 0.45f));
    const int expectedColumn[8] = {128, 255, 128, 0, 128, 255, 128, 0};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 4; ++y)
            EXPECT_TRUE(Near(ByteAt(columns, x, y), expectedColumn[x], 1))
                << "column " << x << ": " << int(ByteAt(columns, x, y));
    }
}

TEST(MaskScreens, RadialScreensAreSymmetricAndDefinedAtTheCentre)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(16, 16));
    for (int screen = MaskScreen_RadialFunction1D; screen <= MaskScreen_RadialFunction1D + 3;
         ++screen) {
        Scribble(mask);
        mask.MakeMaskScreen(screen, MaskParams(0.5f, 0.5f, 0.45f, 30));
        // A sine of amplitude 1 maps to the whole range; the pattern is symmetric left-right
        // of the centre column on the middle row for the distance types.
        if (screen < MaskScreen_RadialFunction1D + 3) {
            EXPECT_EQ(ByteAt(mask, 6, 8), ByteAt(mask, 10, 8)) << screen;
        }
    }
    // Angle type at the centre of an even square: sample 0, value (sin(phase) + 1) / 2 with the
    // phase of 90°, so fully on and stored as its complement 0.
    mask.MakeMaskScreen(MaskScreen_RadialFunction1D + 3, MaskParams(1.0f, 0.5f, 0.45f, 90));
    EXPECT_EQ(ByteAt(mask, 8, 8), 0);
}

TEST(MaskScreens, LineScreensThroughTheMask)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(16, 16));
    auto on = [](int i) { return i % 6 < 5; };
    const MaskParams params(1.0f, 0.0f, 1.0f);
    const struct {
        int screen;
        bool byRow, byColumn;
    } cases[] = {{MaskScreen_HorizontalLines, true, false},
                 {MaskScreen_VerticalLines, false, true},
                 {MaskScreen_GridLines, true, true}};
    for (const auto& c : cases) {
        Scribble(mask);
        mask.MakeMaskScreen(c.screen, params);
        EXPECT_TRUE(EveryByte(mask,
                              [&](int x, int y, std::uint8_t b) {
                                  return b ==
                                         (((c.byRow && on(y)) || (c.byColumn && on(x))) ? 255 : 0);
                              }))
            << "screen " << c.screen;
    }
    mask.MakeMaskScreen(MaskScreen_Blocks, MaskParams(0.0f, 0.0f, 0.0f));
    // 16 × 16: block 2, gap 1, pitch 3, 6 × 6 cells from offset -1.
    EXPECT_TRUE(EveryByte(mask, [](int x, int y, std::uint8_t b) {
        return b == ((x + 1) % 3 == 2 || (y + 1) % 3 == 2 ? 255 : 0);
    }));
}

// A 64 × 32 grid with p0 = 0, p1 = 1: block 2, gap 2, pitch 4, offsets -2. With p2 = 0 the
// noise has no amplitude: QuickDraw bars get value 0 and CoreGraphics cells black at alpha 1.
// QuickDraw bars start at the first row in memory; CoreGraphics cells count from the last.
TEST(MaskScreens, PerlinGridRowsLandByOrientation)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(64, 32));
    const MaskParams params(0.0f, 1.0f, 0.0f);

    mask.MakeMaskScreen(MaskScreen_PerlinNoiseRows, params);
    EXPECT_TRUE(
        EveryByte(mask, [](int, int y, std::uint8_t b) { return b == (y % 4 < 2 ? 0 : 255); }));
    mask.MakeMaskScreen(MaskScreen_PerlinNoiseColumns, params);
    EXPECT_TRUE(
        EveryByte(mask, [](int x, int, std::uint8_t b) { return b == (x % 4 < 2 ? 0 : 255); }));

    mask.MakeMaskScreen(MaskScreen_PerlinNoiseBlocks, params);
    // Cells cover CoreGraphics rows and columns 2, 3 of every 4 (from y = 0 at the bottom).
    EXPECT_TRUE(EveryByte(mask, [](int x, int y, std::uint8_t b) {
        const int up = 31 - y;
        const bool cell = up % 4 >= 2 && x % 4 >= 2;
        return Near(b, cell ? 0 : 255);
    }));
}

TEST(MaskScreens, PerlinScreensStayInTheMask)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(40, 30));
    for (int screen :
         {MaskScreen_PerlinNoiseBlocks, MaskScreen_PerlinNoiseDots, MaskScreen_PerlinNoiseRows,
          MaskScreen_PerlinNoiseColumns, MaskScreen_PerlinNoiseBlobs, MaskScreen_GraphFunction1D}) {
        // Something was drawn and some of the opaque prefill shows; nothing of what the mask
        // held before shows through.
        mask.MakeTransparent();
        mask.MakeMaskScreen(screen, MaskParams(0.3f, 0.6f, 1.0f, 45));
        std::vector<std::uint8_t> fromClear;
        EveryByte(mask, [&](int, int, std::uint8_t b) {
            fromClear.push_back(b);
            return true;
        });
        Scribble(mask);
        mask.MakeMaskScreen(screen, MaskParams(0.3f, 0.6f, 1.0f, 45));
        EXPECT_FALSE(AllBytes(mask, 255)) << screen;
        std::size_t i = 0;
        EXPECT_TRUE(EveryByte(mask, [&](int, int, std::uint8_t b) { return b == fromClear[i++]; }))
            << screen;
    }
}

// Centre rays with p0 = 1: three blades (0–60°, 120–180°, 240–300°) in value p2, measured in
// CoreGraphics space (y up); corner rays fan out from the bottom-left corner at angle 0.
TEST(MaskScreens, OpArtRays)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(64, 64));
    mask.MakeMaskScreen(MaskScreen_OpArtCenterRays, MaskParams(1.0f, 0.5f, 1.0f));
    auto atPolar = [&](float cx, float cy, float degrees, float r) {
        const float t = degrees * 3.14159265f / 180.0f;
        const int x = static_cast<int>(cx + r * std::cos(t));
        const int up = static_cast<int>(cy + r * std::sin(t));
        return static_cast<int>(ByteAt(mask, x, 63 - up));
    };
    EXPECT_TRUE(Near(atPolar(32, 32, 30, 16), 255));
    EXPECT_TRUE(Near(atPolar(32, 32, 90, 16), 0));
    EXPECT_TRUE(Near(atPolar(32, 32, 270, 16), 255));
    EXPECT_TRUE(Near(atPolar(32, 32, 210, 16), 0));

    mask.MakeMaskScreen(MaskScreen_OpArtCenterRays, MaskParams(1.0f, 0.5f, 0.5f, 60));
    EXPECT_TRUE(Near(atPolar(32, 32, 30, 16), 0));
    EXPECT_TRUE(Near(atPolar(32, 32, 90, 16), 127));

    mask.MakeMaskScreen(MaskScreen_OpArtCornerRays, MaskParams(1.0f, 0.5f, 1.0f));
    EXPECT_TRUE(Near(atPolar(0, 0, 7.5f, 32), 255));
    EXPECT_TRUE(Near(atPolar(0, 0, 22.5f, 32), 0));
}

// Shapes of a 64 × 32 mask. p0 = 0.9 / 1.1 gives the scale 1, so the box is the whole mask.
TEST(MaskShapes, HolesInAnOpaqueMask)
{
    const float whole = 0.9f / 1.1f;
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(64, 32));
    const struct {
        int shape;
        float p0, p1;
        int x, y, byte;
    } cases[] = {
        {MaskShape_Square, 1.0f, 0.5f, 32, 16, 0}, // square of side 38.4
        {MaskShape_Square, 1.0f, 0.5f, 8, 16, 255},
        {MaskShape_Circle, whole, 0.5f, 32, 16, 0},
        {MaskShape_Circle, whole, 0.5f, 8, 16, 255}, // outside the circle
        {MaskShape_Circle, whole, 0.5f, 17, 16, 0},
        {MaskShape_Ellipse, whole, 0.5f, 4, 16, 0}, // the ellipse fills the width
        {MaskShape_Ellipse, whole, 0.5f, 1, 1, 255},
        {MaskShape_Rectangle, whole, 0.75f, 32, 16, 0}, // L = 1.5: height halved (8 .. 24)
        {MaskShape_Rectangle, whole, 0.75f, 32, 4, 255},
        {MaskShape_Rectangle, whole, 0.75f, 2, 12, 0},
        {MaskShape_Rectangle, whole, 0.25f, 32, 2, 0}, // L = 0.5: width halved (16 .. 48)
        {MaskShape_Rectangle, whole, 0.25f, 8, 16, 255},
        {MaskShape_RoundedSquare, whole, 0.5f, 32, 16, 0},
        {MaskShape_RoundRect, whole, 0.5f, 32, 16, 0},
        {MaskShape_RoundRect, whole, 0.5f, 0, 0, 255}, // the corner is rounded off
        {MaskShape_Polygon, whole, 1.0f, 32, 16, 0},
        {MaskShape_Star, whole, 1.0f, 32, 16, 0},
        {MaskShape_Heart, 0.5f, 0.5f, 32, 16, 0},
        {MaskShape_Flower, whole, 0.5f, 43, 14, 0}, // ten petals, the first at 9°
        {MaskShape_Flower, whole, 0.5f, 0, 0, 255},
        {MaskShape_Radial, 0.0f, 0.5f, 32, 16, 0}, // transparent centre
        {MaskShape_Radial, 0.0f, 0.5f, 0, 0, 255}, // opaque corners
    };
    for (const auto& c : cases) {
        mask.MakeMaskShape(c.shape, MaskParams(c.p0, c.p1, 0.5f));
        EXPECT_TRUE(Near(ByteAt(mask, c.x, c.y), c.byte))
            << "shape " << c.shape << " p1 " << c.p1 << " at " << c.x << "," << c.y << ": "
            << int(ByteAt(mask, c.x, c.y));
    }
}

TEST(MaskShapes, ClearedAndConcentric)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(32, 32));
    for (int shape : {0, 16, 99, -1}) {
        Scribble(mask);
        mask.MakeMaskShape(shape, MaskParams());
        EXPECT_TRUE(AllBytes(mask, 0)) << shape;
    }
    // Rings from twice the box (grey 2 × p1, clamped) down to a quarter (grey 0.25 × p1).
    mask.MakeMaskShape(MaskShape_ConcentricCircles, MaskParams(0.9f / 1.1f, 1.0f, 0.5f));
    EXPECT_TRUE(Near(ByteAt(mask, 16, 16), 64));
    EXPECT_TRUE(Near(ByteAt(mask, 0, 16), 255));
    mask.MakeMaskShape(MaskShape_ConcentricEllipses, MaskParams(0.9f / 1.1f, 0.5f, 0.5f));
    EXPECT_TRUE(Near(ByteAt(mask, 16, 16), 32));
}

// The concentric shapes leave out their outer rings while these are white over the opaque mask:
// that rests on a white fill leaving an all-255 mask as it was, at every coverage, on the direct
// road and the QPainter one, turned or not, and for greys past white (clamped).
TEST(MaskShapes, WhiteFillsLeaveAnOpaqueMaskAsItWas)
{
    for (const bool throughQPainter : {false, true}) {
        for (const float angle : {0.0f, 0.5f, 2.0f}) {
            MaskContext mask;
            ASSERT_TRUE(mask.Construct(61, 43));
            ASSERT_TRUE(mask.MakeOpaque());
            CGContextRef context = mask.GetCGContext();
            CGContextSetFillsThroughQPainter(context, throughQPainter);
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, 30.3f, 21.7f);
            CGContextRotateCTM(context, angle);
            for (const float grey : {1.0f, 1.7f}) {
                CGContextSetGrayFillColor(context, grey, 1.0f);
                CGContextFillEllipseInRect(context, CGRectMake(-40.2f, -12.6f, 80.4f, 25.3f));
                CGContextFillEllipseInRect(context, CGRectMake(-3.3f, -2.1f, 6.7f, 4.9f));
            }
            CGContextRestoreGState(context);
            EXPECT_TRUE(AllBytes(mask, 255))
                << "QPainter " << throughQPainter << " angle " << angle;
        }
    }
}

TEST(MaskShapes, TurnedByTheAngle)
{
    // A 64 × 64 rectangle of half height, turned a quarter turn, becomes one of half width.
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(64, 64));
    mask.MakeMaskShape(MaskShape_Rectangle, MaskParams(0.9f / 1.1f, 0.75f, 0.5f, 90));
    EXPECT_TRUE(Near(ByteAt(mask, 32, 4), 0));
    EXPECT_TRUE(Near(ByteAt(mask, 4, 32), 255));
}

TEST(MaskClipArt, ListAndBundleLookup)
{
    EXPECT_EQ(MaskContext::PDFList_Count(), 4);
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "MaskLipsInc"},  {1, "MaskPeaceSign"},  {2, "MaskButterfly"},
                 {3, "MaskMaleSign"}, {4, "MaskFemaleSign"}, {9, "MaskFemaleSign"},
                 {-3, "MaskLipsInc"}};
    for (const auto& c : cases) {
        CFURLRef url = MaskContext::PDFList_GetURL(c.index);
        ASSERT_NE(url, nullptr) << c.name;
        const std::string path = PathOf(url);
        EXPECT_NE(path.find(std::string("/share/tessamo/") + c.name + ".pdf"), std::string::npos)
            << path;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        CFRelease(url);
    }
}

// The artwork maps 1:1 onto a 640 × 480 mask at scale 1: lips for p1 = 0, the female sign (a
// ring high on the page with a cross below) for p1 = 1.
TEST(MaskClipArt, ChosenByTheSecondParameter)
{
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(640, 480));
    const float whole = 0.9f / 1.1f;
    const struct {
        float p1;
        int x, y, byte;
    } cases[] = {
        {0.0f, 200, 300, 0},   // lower lip
        {0.0f, 320, 60, 255},  // above the lips
        {0.0f, 30, 30, 255},   // page corner
        {1.0f, 320, 60, 0},    // top of the ring
        {1.0f, 320, 170, 255}, // inside the ring
        {1.0f, 200, 300, 255}, // beside the cross
        {1.0f, 320, 420, 0},   // the cross's stem
    };
    for (const auto& c : cases) {
        mask.MakeMaskShape(MaskShape_ClipArt, MaskParams(whole, c.p1, 0.5f));
        EXPECT_TRUE(Near(ByteAt(mask, c.x, c.y), c.byte, 2))
            << "p1 " << c.p1 << " at " << c.x << "," << c.y << ": " << int(ByteAt(mask, c.x, c.y));
    }
}

// With its artwork gone, shape 15 reports the missing resource and leaves the mask opaque.
TEST(MaskClipArt, MissingArtworkLeavesTheMaskOpaque)
{
    CFURLRef url = MaskContext::PDFList_GetURL(2);
    ASSERT_NE(url, nullptr);
    const std::string path = PathOf(url);
    CFRelease(url);
    const std::string aside = path + ".aside";
    ASSERT_EQ(std::rename(path.c_str(), aside.c_str()), 0);
    struct Restore {
        std::string from, to;
        ~Restore() { std::rename(from.c_str(), to.c_str()); }
    } restore{aside, path};

    MaskContext mask;
    ASSERT_TRUE(mask.Construct(64, 48));
    MaskTest::LogText log;
    mask.MakeMaskShape(MaskShape_ClipArt, MaskParams(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(AllBytes(mask, 255));
    EXPECT_TRUE(log.Contains("imageURL"));
}

TEST(MaskMerge, SizesMustMatch)
{
    MaskContext receiver, same, other;
    ASSERT_TRUE(receiver.Construct(160, 120));
    ASSERT_TRUE(same.Construct(160, 120));
    ASSERT_TRUE(other.Construct(320, 240));
    receiver.MakeOpaque(0.5f);
    same.MakeOpaque();
    other.MakeOpaque();

    MaskTest::LogText quiet;
    EXPECT_FALSE(receiver.Merge(other, 1.0f, same, 1.0f, MaskOperator_Max));
    EXPECT_TRUE(quiet.Empty());
    EXPECT_TRUE(AllBytes(receiver, 127));

    MaskTest::LogText log;
    EXPECT_FALSE(receiver.Merge(same, 1.0f, other, 1.0f, MaskOperator_Max));
    EXPECT_TRUE(log.Contains(" code : SameDimensions(inMask2)"));
    EXPECT_TRUE(AllBytes(receiver, 127));
    // Operators that read only one mask still check both.
    EXPECT_FALSE(receiver.Merge(same, 1.0f, other, 1.0f, MaskOperator_A));
    EXPECT_FALSE(receiver.Merge(other, 1.0f, same, 1.0f, MaskOperator_B));
    EXPECT_TRUE(AllBytes(receiver, 127));
}

TEST(MaskMerge, OperatorsOpacitiesAndUnknownOperators)
{
    MaskContext receiver, a, b;
    for (MaskContext* m : {&receiver, &a, &b})
        ASSERT_TRUE(m->Construct(5, 3));
    MaskKernels::Fill(a.MaskBytes(), 200);
    MaskKernels::Fill(b.MaskBytes(), 100);
    const struct {
        int op;
        float oa, ob;
        int byte;
    } cases[] = {
        {MaskOperator_Max, 1, 1, 200},
        {MaskOperator_Add, 1, 1, 255},
        {MaskOperator_Intersect, 1, 1, 45},
        {MaskOperator_IntersectToo, 1, 1, 45},
        {MaskOperator_SubtractAFromB, 1, 1, 0},
        {MaskOperator_SubtractBFromA, 1, 1, 100},
        {MaskOperator_InverseDifferenceBA, 1, 1, 155},
        {MaskOperator_A, 0.5f, 1, 100},
        {MaskOperator_B, 1, 0.335f, 33}, // 33.5 truncated
        {MaskOperator_InverseB, 1, 0.5f, 205},
        {13, 1, 1, 0},
        {-2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(receiver.Merge(a, c.oa, b, c.ob, c.op));
        EXPECT_TRUE(AllBytes(receiver, c.byte)) << "op " << c.op;
    }
    EXPECT_TRUE(receiver.Merge(a, b));
    EXPECT_TRUE(AllBytes(receiver, 200));
}

TEST(MaskParamsRecord, ClampsAndCompares)
{
    const MaskParams defaults;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(defaults.Param[i].Value(), 0.5f);
        EXPECT_EQ(defaults.AngleDegrees[i].Value(), 0.0f);
    }
    const MaskParams clamped(-1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), -90.0f);
    EXPECT_EQ(clamped.Param[0].Value(), 0.0f);
    EXPECT_EQ(clamped.Param[1].Value(), 1.0f);
    EXPECT_EQ(clamped.Param[2].Value(), 0.0f);
    EXPECT_EQ(clamped.AngleDegrees[0].Value(), 270.0f);
    EXPECT_EQ(MaskParams(0, 0, 0, 725.5f).AngleDegrees[0].Value(), 5.0f);

    MaskParams a(0.1f, 0.2f, 0.3f, 10), b(0.1f, 0.2f, 0.3f, 10);
    b.AngleDegrees[1] = MaskParams::NormalAngle(45.0f);
    b.AngleDegrees[2] = MaskParams::NormalAngle(90.0f);
    EXPECT_TRUE(a.EqualParams(b, 3, 1));
    EXPECT_FALSE(a.EqualParams(b, 3, 2));
    b.Param[2] = MaskParams::NormalParam(0.4f);
    EXPECT_TRUE(a.EqualParams(b, 2, 1));
    EXPECT_FALSE(a.EqualParams(b, 3, 1));
    // Counts beyond the record are limited to it.
    EXPECT_FALSE(a.EqualParams(b, 99, 99));
    EXPECT_TRUE(a.EqualParams(b, -5, -5));
    a.MakeDefault();
    EXPECT_TRUE(a.EqualParams(defaults, 3, 3));
}

} // namespace
namespace {

// Polygon, star and pinwheel holes of a 48 x 32 mask (the square box is 32 x 32 around (24, 16)),
// probed away from the centre, where a wrong vertex count, start angle or blade order shows:
// the pentagon points right and is flat on the left (x 11), the five-pointed star has a tip at
// the right and hollows between its tips, and the pinwheel of 6 (3 blades) or 12 vertices
// (6 blades) alternates blade and gap every 60 or 30 degrees from 0. The areas are the bytes
// below 128, counted once and checked against the dumped masks.
TEST(MaskShapes, PolygonStarAndPinwheelOffCentre)
{
    const float whole = 0.9f / 1.1f;
    struct Probe {
        int x, y, byte;
    };
    const struct {
        int shape;
        float p1;
        int area;
        std::vector<Probe> probes;
    } cases[] = {
        // A pentagon of radius 16: 2.5 x 16^2 x sin 72 = 609.
        {MaskShape_Polygon,
         0.0f,
         609,
         {{36, 16, 0}, {13, 16, 0}, {26, 27, 0}, {36, 4, 255}, {13, 3, 255}, {9, 16, 255}}},
        {MaskShape_Star,
         0.0f,
         284,
         {{35, 15, 0}, {27, 4, 0}, {14, 8, 0}, {20, 4, 255}, {33, 8, 255}, {14, 16, 255}}},
        // Blades of two radii 60 degrees apart: 3 x 111; then 6 x 64.
        {MaskShape_Pinwheel,
         0.1f,
         336,
         {{31, 10, 0}, {16, 10, 0}, {24, 25, 0}, {24, 8, 255}, {8, 22, 255}, {38, 25, 255}}},
        {MaskShape_Pinwheel, 0.25f, 382, {{34, 13, 0}, {34, 6, 255}, {13, 14, 255}, {11, 20, 0}}},
    };
    MaskContext mask;
    ASSERT_TRUE(mask.Construct(48, 32));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " p1 " << c.p1);
        mask.MakeMaskShape(c.shape, MaskParams(whole, c.p1, 0.5f));
        int area = 0;
        EveryByte(mask, [&area](int, int, std::uint8_t b) {
            area += b < 128 ? 1 : 0;
            return true;
        });
        EXPECT_NEAR(area, c.area, c.area / 50 + 2);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(ByteAt(mask, p.x, p.y), p.byte))
                << "at " << p.x << "," << p.y << ": " << int(ByteAt(mask, p.x, p.y));
    }
}

} // namespace

// Screens and shapes drawn with paths fill straight into the mask; the QPainter road they
// replaced is kept as the reference. Both are area coverage: straight edges (the rays, blocks,
// the graph's columns, polygons) differ by rounding, at most 4 levels; curved ones by at most 48,
// since QPainter flattens curves to within about a quarter pixel where the direct fill keeps to
// 0.05. Beyond one level of rounding on at most a sixth of the mask (dots are nearly all edge).
TEST(MaskScreens, DirectFillsMatchTheQPainterReference)
{
    struct Kind {
        bool screen;
        int kind;
        int levels;
    };
    const Kind kinds[] = {
        {true, MaskScreen_OpArtCenterRays, 4},
        {true, MaskScreen_OpArtCornerRays, 4},
        {true, MaskScreen_PerlinNoiseBlocks, 4},
        {true, MaskScreen_PerlinNoiseDots, 48},
        {true, MaskScreen_GraphFunction1D, 4},
        {false, MaskShape_Circle, 48},
        {false, MaskShape_ConcentricEllipses, 48},
        {false, MaskShape_Square, 4},
        {false, MaskShape_RoundRect, 48},
        {false, MaskShape_Polygon, 4},
        {false, MaskShape_Heart, 48},
        {false, MaskShape_Star, 4},
        {false, MaskShape_Flower, 48},
        {false, MaskShape_Pinwheel, 4},
    };
    for (const MaskParams& params :
         {MaskParams(0.4f, 0.6f, 0.8f, 30.0f), MaskParams(0.9f, 0.2f, 0.5f, 200.0f)}) {
        for (const Kind& k : kinds) {
            MaskContext fast, reference;
            ASSERT_TRUE(fast.Construct(161, 97));
            ASSERT_TRUE(reference.Construct(161, 97));
            CGContextSetFillsThroughQPainter(reference.GetCGContext(), true);
            if (k.screen) {
                fast.MakeMaskScreen(k.kind, params);
                reference.MakeMaskScreen(k.kind, params);
            } else {
                fast.MakeMaskShape(k.kind, params);
                reference.MakeMaskShape(k.kind, params);
            }
            int worst = 0, beyondRounding = 0, total = 0;
            EveryByte(fast, [&](int x, int y, std::uint8_t b) {
                const int d = std::abs(int(b) - int(ByteAt(reference, x, y)));
                worst = std::max(worst, d);
                beyondRounding += d > 1;
                ++total;
                return true;
            });
            SCOPED_TRACE((k.screen ? "screen " : "shape ") + std::to_string(k.kind));
            EXPECT_LE(worst, k.levels);
            EXPECT_LE(beyondRounding, total / 6) << "worst " << worst;
        }
    }
}

// The graph's columns are written straight into the mask bytes by the screen itself; against the
// QPainter reference they keep the straight-edge tolerance (rounding, at most 4 levels, beyond one
// level on at most a sixth of the mask) on even heights too, where a column can end exactly on
// the middle row and is left to the context's own stroke.
TEST(MaskScreens, GraphColumnsMatchTheQPainterReference)
{
    for (const auto& [width, height] : {std::pair{160, 96}, std::pair{640, 480}}) {
        for (float p2 : {0.0f, 0.3f, 0.6f, 0.95f}) {
            const MaskParams params(0.5f, 0.3f, p2, 90.0f);
            MaskContext fast, reference;
            ASSERT_TRUE(fast.Construct(width, height));
            ASSERT_TRUE(reference.Construct(width, height));
            CGContextSetFillsThroughQPainter(reference.GetCGContext(), true);
            fast.MakeMaskScreen(MaskScreen_GraphFunction1D, params);
            reference.MakeMaskScreen(MaskScreen_GraphFunction1D, params);
            int worst = 0, beyondRounding = 0, drawn = 0;
            EveryByte(fast, [&](int x, int y, std::uint8_t b) {
                const int d = std::abs(int(b) - int(ByteAt(reference, x, y)));
                worst = std::max(worst, d);
                beyondRounding += d > 1;
                drawn += b != 255;
                return true;
            });
            SCOPED_TRACE(std::to_string(width) + " p2 " + std::to_string(p2));
            EXPECT_GT(drawn, width * height / 20); // the graph is there at all
            EXPECT_LE(worst, 4);
            EXPECT_LE(beyondRounding, width * height / 6);
        }
    }
}

namespace {

// The clip art keeps its proportion of the mask at every frame size: its box, as fractions of
// the mask's width and height, is the same from 320 × 240 to 960 × 720 and on a 16:9 mask
// (the art was once shrunk a second time below 640 × 480: 53 % of the width at 480, 35 % at 320
// against 72 % at 640).
TEST(MaskClipArt, KeepsItsProportionAtEveryMaskSize)
{
    struct Box {
        double left, top, right, bottom;
    };
    const auto artBox = [](int width, int height, float p0) {
        MaskContext mask;
        EXPECT_TRUE(mask.Construct(width, height));
        mask.MakeMaskShape(MaskShape_ClipArt, MaskParams(p0, 0.0f, 0.5f));
        int left = width, top = height, right = 0, bottom = 0;
        EveryByte(mask, [&](int x, int y, std::uint8_t b) {
            if (b < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
            return true;
        });
        return Box{double(left) / width, double(top) / height, double(right) / width,
                   double(bottom) / height};
    };
    for (const float p0 : {0.9f / 1.1f, 0.5f}) {
        const Box reference = artBox(640, 480, p0);
        SCOPED_TRACE(testing::Message() << "p0 " << p0 << ": at 640 x 480 the art spans "
                                        << reference.right - reference.left << " of the width");
        EXPECT_GT(reference.right - reference.left, 0.2);
        for (const auto& [width, height] :
             {std::pair{320, 240}, std::pair{480, 360}, std::pair{960, 720}, std::pair{640, 360}}) {
            const Box box = artBox(width, height, p0);
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            // A pixel or two of rounding at the smallest size.
            const double tolerance = 2.5 / width + 0.005;
            EXPECT_NEAR(box.left, reference.left, tolerance);
            EXPECT_NEAR(box.right, reference.right, tolerance);
            EXPECT_NEAR(box.top, reference.top, 2.5 / height + 0.005);
            EXPECT_NEAR(box.bottom, reference.bottom, 2.5 / height + 0.005);
        }
    }
}

} // namespace
