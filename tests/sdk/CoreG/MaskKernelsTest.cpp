// The mask kernels that write bytes directly or through QuickDraw rectangles: band table and
// op-art bands, radial samples, grid and line layouts, QuickDraw colours, merge operators.
#include "CoreG/MaskContextKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace CoreGraphics;
using namespace CoreGraphics::MaskKernels;

// A grey plane with a guard row after it, and a QuickDraw world over the same bytes.
class TestPlane {
public:
    TestPlane(int width, int height, std::uint8_t fill = 0x5A)
        : mBytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height + 1), fill)
    {
        mPlane = Plane{mBytes.data(), width, width, height};
        const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        if (QTNewGWorldFromPtr(&mWorld, k8IndexedGrayPixelFormat, &bounds, nullptr, nullptr, 0,
                               mBytes.data(), width) != noErr)
            mWorld = nullptr;
        for (int x = 0; x < width; ++x)
            mBytes[static_cast<std::size_t>(height * width + x)] = kGuard;
    }
    ~TestPlane()
    {
        if (mWorld != nullptr)
            DisposeGWorld(mWorld);
    }
    TestPlane(const TestPlane&) = delete;
    TestPlane& operator=(const TestPlane&) = delete;

    const Plane& plane() const { return mPlane; }
    GWorldPtr world() const { return mWorld; }
    std::uint8_t at(int x, int y) const { return mPlane.Row(y)[x]; }
    bool GuardIntact() const
    {
        for (int x = 0; x < mPlane.width; ++x) {
            if (mBytes[static_cast<std::size_t>(mPlane.height * mPlane.width + x)] != kGuard)
                return false;
        }
        return true;
    }

    static constexpr std::uint8_t kGuard = 0xA7;

private:
    std::vector<std::uint8_t> mBytes;
    Plane mPlane;
    GWorldPtr mWorld = nullptr;
};

// NormalizedValueFromNormalizedValue as the identity, to see the samples themselves.
struct Identity {
    double NormalizedValueFromNormalizedValue(double x) const { return x; }
};

TEST(MaskBandTable, RampsAndPlateaus)
{
    const auto& table = OpLookup();
    const struct {
        int index;
        int value;
    } cases[] = {{0, 0},     {111, 0},   {112, 15},  {113, 31},  {126, 239}, {127, 255},
                 {128, 255}, {200, 255}, {239, 255}, {240, 240}, {241, 224}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(table[static_cast<std::size_t>(c.index)], c.value) << "index " << c.index;
}

TEST(MaskBandTable, IndexOfGrowingValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int index;
    } cases[] = {{-5.0f, 0}, {-inf, 0},   {nan, 0},   {0.99f, 0},        {300.7f, 44},
                 {8256, 64}, {5e9f, 255}, {inf, 255}, {4294967040.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OpBandIndex(c.value), c.index) << "value " << c.value;
}

TEST(MaskOpArtBands, DensitiesFromFirstParameter)
{
    EXPECT_EQ(SpiralDensity(0.0f), 32512);
    EXPECT_EQ(SpiralDensity(0.5f), 16256);
    EXPECT_EQ(SpiralDensity(1.0f), 256);
    EXPECT_EQ(ParabolaDensity(0.0f), 2048);
    EXPECT_EQ(ParabolaDensity(0.5f), 1088);
    EXPECT_EQ(ParabolaDensity(1.0f), 128);
}

// On the middle column of an 8 × 8 spiral (u = 0) the value is (θ + φ)/π × 128 + |v| × k + 128,
// θ = 0 below the centre row and π above it.
TEST(MaskOpArtBands, SpiralMiddleColumn)
{
    const struct {
        float p0, p2, angle;
        int y;
        int byte;
    } cases[] = {
        {1.0f, 1.0f, 0, 4, 255},  // centre: 128
        {1.0f, 0.5f, 0, 4, 127},  // trunc(255 × 0.5)
        {1.0f, 1.0f, 90, 4, 255}, // 128 + 64 = 192
        {1.0f, 1.0f, 180, 4, 0},  // 128 + 128 = 256 wraps to 0
        {1.0f, 1.0f, 0, 6, 255},  // 0.25 × 256 + 128 = 192
        {0.0f, 1.0f, 0, 6, 0},    // 0.25 × 32512 + 128 = 8256, index 64
        {1.0f, 1.0f, 0, 2, 0},    // 128 + 64 + 128 = 320, index 64
        {1.0f, 0.0f, 0, 4, 0},    // p2 = 0
    };
    for (const auto& c : cases) {
        TestPlane t(8, 8);
        OpArtSpiral(t.plane(), MaskParams(c.p0, 0.5f, c.p2, c.angle));
        EXPECT_EQ(t.at(4, c.y), c.byte)
            << "p0 " << c.p0 << " p2 " << c.p2 << " a " << c.angle << " y " << c.y;
        EXPECT_TRUE(t.GuardIntact());
    }
}

// The spiral places most pixels from an estimate and works out only doubtful ones in full: every
// byte must be the one the full float computation gives. Sizes cover odd and even sides, a plane
// wider than the kernel's column chunk and the screen sizes; the settings cover the densest and
// sparsest bands, soft edges (p2 between 0 and 1) and the turns.
TEST(MaskOpArtBands, SpiralMatchesTheFloatComputationOnEveryByte)
{
    const struct {
        int width, height;
    } sizes[] = {{640, 480}, {1280, 720}, {301, 77}, {9, 9}, {1, 1}};
    const struct {
        float p0, p1, p2, angle;
    } settings[] = {
        {0.4f, 0.6f, 0.8f, 30},    {0.0f, 1.0f, 1.0f, 359.5f}, {1.0f, 0.0f, 0.5f, 0},
        {0.73f, 0.21f, 0.37f, 90}, {0.05f, 0.5f, 0.9f, 180},   {0.99f, 0.87f, 0.13f, 271},
    };
    for (const auto& z : sizes) {
        TestPlane fast(z.width, z.height), reference(z.width, z.height);
        for (const auto& c : settings) {
            const MaskParams params(c.p0, c.p1, c.p2, c.angle);
            OpArtSpiral(fast.plane(), params);
            OpArtSpiralReference(reference.plane(), params);
            int differing = 0;
            for (int y = 0; y < z.height; ++y)
                for (int x = 0; x < z.width; ++x)
                    differing += fast.at(x, y) != reference.at(x, y);
            EXPECT_EQ(differing, 0) << z.width << "x" << z.height << " p0 " << c.p0 << " p1 "
                                    << c.p1 << " p2 " << c.p2 << " angle " << c.angle;
            EXPECT_TRUE(fast.GuardIntact());
        }
    }
}

// The parabola runs four pixels at a time from a table of bytes per band index: every byte must
// be the one the float computation, pixel by pixel, gives. Widths that are not whole groups of
// four, and the densest and sparsest bands with soft and hard edges.
TEST(MaskOpArtBands, ParabolaMatchesTheFloatComputationOnEveryByte)
{
    const struct {
        int width, height;
    } sizes[] = {{640, 480}, {1280, 720}, {301, 77}, {7, 3}, {1, 1}};
    const struct {
        float p0, p1, p2;
    } settings[] = {
        {0.4f, 0.6f, 0.8f},    {0.0f, 1.0f, 1.0f},  {1.0f, 0.0f, 0.5f},
        {0.73f, 0.21f, 0.37f}, {0.05f, 0.5f, 0.9f}, {0.99f, 0.87f, 0.13f},
    };
    for (const auto& z : sizes) {
        TestPlane fast(z.width, z.height), reference(z.width, z.height);
        for (const auto& c : settings) {
            const MaskParams params(c.p0, c.p1, c.p2);
            OpArtParabola(fast.plane(), params);
            OpArtParabolaReference(reference.plane(), params);
            int differing = 0;
            for (int y = 0; y < z.height; ++y)
                for (int x = 0; x < z.width; ++x)
                    differing += fast.at(x, y) != reference.at(x, y);
            EXPECT_EQ(differing, 0)
                << z.width << "x" << z.height << " p0 " << c.p0 << " p1 " << c.p1 << " p2 " << c.p2;
            EXPECT_TRUE(fast.GuardIntact());
        }
    }
}

// The graph's columns written run by run down each pixel column must give the bytes of the
// columns blended one after another: columns ending inside the plane, past its edges, on
// fractional rows (partial rows at both ends), of no length, left out; pixel columns split
// between the two roads.
TEST(MaskGraphColumns, RunsMatchTheColumnByColumnBlend)
{
    const struct {
        int width, height;
        double from;
    } planes[] = {{37, 23, 11.5}, {64, 48, 24.0}, {9, 5, 0.25}, {1, 1, 0.5}, {50, 30, 31.0}};
    std::uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (const auto& z : planes) {
        const int count = 4 * z.width;
        std::vector<double> ends(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> drawn(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> split(static_cast<std::size_t>(z.width));
        for (int i = 0; i < count; ++i) {
            const double r = next();
            // Whole rows mostly, as the screen's ends are; some fractional, some off the plane,
            // some of no length.
            ends[i] = r < 0.1   ? z.from
                      : r < 0.3 ? next() * (z.height + 8) - 4
                                : std::floor(z.height * (0.5 + 0.45 * std::sin(i * 0.3)));
            drawn[i] = next() < 0.9;
        }
        for (int c = 0; c < z.width; ++c)
            split[c] = next() < 0.3;
        TestPlane strokes(z.width, z.height, 255), runs(z.width, z.height, 255),
            both(z.width, z.height, 255);
        GraphColumnStrokes(strokes.plane(), ends.data(), drawn.data(), 0, count, z.from, nullptr);
        GraphColumnRuns(runs.plane(), ends.data(), drawn.data(), count, z.from, nullptr, 255);
        GraphColumnStrokes(both.plane(), ends.data(), drawn.data(), 0, count, z.from, split.data());
        GraphColumnRuns(both.plane(), ends.data(), drawn.data(), count, z.from, split.data(), 255);
        int differing = 0, splitDiffering = 0, blended = 0;
        for (int y = 0; y < z.height; ++y) {
            for (int x = 0; x < z.width; ++x) {
                differing += runs.at(x, y) != strokes.at(x, y);
                splitDiffering += both.at(x, y) != strokes.at(x, y);
                blended += strokes.at(x, y) != 255;
            }
        }
        EXPECT_EQ(differing, 0) << z.width << "x" << z.height;
        EXPECT_EQ(splitDiffering, 0) << z.width << "x" << z.height;
        EXPECT_GT(blended, 0) << z.width << "x" << z.height;
        EXPECT_TRUE(runs.GuardIntact());
        EXPECT_TRUE(both.GuardIntact());
    }
}

// On the middle column of an 8 × 8 parabola (u = 0) the value is 1.25 × y × d, and the byte is
// p2 × (255 − band).
TEST(MaskOpArtBands, ParabolaMiddleColumn)
{
    const struct {
        float p0, p2;
        int y;
        int byte;
    } cases[] = {
        {0.5f, 1.0f, 0, 255}, // value 0
        {0.5f, 1.0f, 1, 255}, // 1360, index 80, band 0
        {0.5f, 1.0f, 2, 0},   // 2720, index 160, band 255
        {0.5f, 0.5f, 1, 127}, // 0.5 × 255
        {1.0f, 1.0f, 1, 0},   // 160: band 255
        {0.0f, 1.0f, 3, 255}, // 7680: index 0
        {0.5f, 0.0f, 1, 0},   // p2 = 0
    };
    for (const auto& c : cases) {
        TestPlane t(8, 8);
        OpArtParabola(t.plane(), MaskParams(c.p0, 0.5f, c.p2));
        EXPECT_EQ(t.at(4, c.y), c.byte) << "p0 " << c.p0 << " p2 " << c.p2 << " y " << c.y;
        EXPECT_TRUE(t.GuardIntact());
    }
}

// Where the band is fully on, p2 × 255 + (1 − p2) × 255 may round a hair above 255: the byte
// must stay 0 and never wrap to a bright value.
TEST(MaskOpArtBands, ParabolaFullBandStaysDarkForEveryOpacity)
{
    TestPlane t(8, 8);
    for (int i = 0; i <= 1000; ++i) {
        const float p2 = static_cast<float>(i) / 1000.0f;
        OpArtParabola(t.plane(), MaskParams(1.0f, 0.5f, p2));
        ASSERT_EQ(t.at(4, 1), 0) << "p2 " << p2;
    }
}

TEST(MaskOpArtBands, ZeroThirdParameterClearsEveryByte)
{
    TestPlane spiral(17, 9), parabola(17, 9);
    OpArtSpiral(spiral.plane(), MaskParams(0.3f, 0.7f, 0.0f, 45));
    OpArtParabola(parabola.plane(), MaskParams(0.3f, 0.7f, 0.0f));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) {
            ASSERT_EQ(spiral.at(x, y), 0);
            ASSERT_EQ(parabola.at(x, y), 0);
        }
    }
}

TEST(MaskRadialFunction, SamplesByType)
{
    const double r2 = std::numbers::sqrt2;
    EXPECT_DOUBLE_EQ(RadialSample(RadialType_Distance, 0.3, 0.4, 9), 0.5 / r2);
    EXPECT_DOUBLE_EQ(RadialSample(RadialType_DistanceSquared, 0.3, 0.4, 9), 0.25 / r2);
    EXPECT_NEAR(RadialSample(RadialType_DistanceSine, 0.0, 0.0, std::numbers::pi / 2), 1.0, 1e-12);
    EXPECT_NEAR(RadialSample(RadialType_Angle, 0.25, 0.25, 0), 0.125, 1e-7);
    EXPECT_NEAR(RadialSample(RadialType_Angle, 0.0, 0.25, 0), 0.25, 1e-7);
    // The centre has no direction; its sample is defined rather than 0/0.
    EXPECT_EQ(RadialSample(RadialType_Angle, 0.0, 0.0, 0), 0.0);
}

TEST(MaskRadialFunction, ComplementBytesCentredOnTheLargerSide)
{
    // 8 × 4: M = 8, rows offset by -2, so row 0 is t = -0.25 and the centre is (4, 2).
    TestPlane t(8, 4);
    RadialFunction(t.plane(), Identity{}, RadialType_Distance, 0.0);
    EXPECT_EQ(t.at(4, 2), 255);                                                // r = 0
    EXPECT_EQ(t.at(4, 0), 209);                                                // r = 0.25
    EXPECT_EQ(t.at(0, 2), static_cast<int>((1 - 0.5 / std::sqrt(2.0)) * 255)); // r = 0.5
    EXPECT_TRUE(t.GuardIntact());

    TestPlane angle(8, 8);
    RadialFunction(angle.plane(), Identity{}, RadialType_Angle, 0.0);
    EXPECT_EQ(angle.at(4, 4), 255);
}

// The radial screens place most pixels from estimates of the library's sines, and copy pixels
// whose offsets mirror or trade places with others': every byte must be the one the full
// computation gives, for every function (the estimated ones and those always worked out in
// full), every sample, landscape, portrait, very wide (past the angle screen's block of columns)
// and tiny planes, and settings from the flattest to the densest rings with amplitudes that
// clip.
TEST(MaskRadialFunction, ScreenMatchesTheFullComputationOnEveryByte)
{
    using CoreGeometry::Function1D::Evaluate;
    using CoreGeometry::Function1D::Type;
    const struct {
        int width, height;
    } sizes[] = {{320, 240}, {333, 101}, {101, 333}, {2100, 3}, {7, 4}, {1, 1}};
    const struct {
        double frequency, amplitude, phase;
    } settings[] = {
        {44.2, 1.2, 0.5235988}, {181.0, 2.0, 6.2657}, {1.0, 0.0, 0.0},
        {12.7, 0.35, 3.3},      {1000.5, 1.9, 1.0},   {-9.5, -0.9, 2.0},
    };
    for (const auto& z : sizes) {
        TestPlane fast(z.width, z.height), reference(z.width, z.height);
        for (int type = 0; type <= 7; ++type) {
            for (const auto& c : settings) {
                const Evaluate f(static_cast<Type>(type), c.frequency, c.amplitude, c.phase);
                for (int radial = RadialType_Distance; radial <= RadialType_Angle; ++radial) {
                    RadialFunctionScreen(fast.plane(), f, radial);
                    RadialFunction(reference.plane(), f, radial, f.phase);
                    int differing = 0;
                    for (int y = 0; y < z.height; ++y)
                        for (int x = 0; x < z.width; ++x)
                            differing += fast.at(x, y) != reference.at(x, y);
                    EXPECT_EQ(differing, 0)
                        << z.width << "x" << z.height << " function " << type << " frequency "
                        << c.frequency << " amplitude " << c.amplitude << " sample " << radial;
                    EXPECT_TRUE(fast.GuardIntact());
                }
            }
        }
    }
}

// On frame-sized planes the angle sample of the sine, cosine and rectified functions is read
// from a table over the pixel's direction, its nodes spaced by the frequency: every byte must
// still be the full computation's, at the frame sizes the screens are drawn at, with the densest
// rings a frame gives, negative frequencies and amplitudes, and a portrait plane.
TEST(MaskRadialFunction, AngleScreenMatchesTheFullComputationAtFrameSizes)
{
    using namespace CoreGeometry::Function1D;
    const struct {
        int width, height;
        Type type;
        double frequency, amplitude, phase;
    } cases[] = {
        {1280, 720, Function1D_AbsSine, 65.8, 1.2, 0.5235988},
        {640, 480, Function1D_Sine, -120.25, 2.0, 4.0},
        {480, 640, Function1D_Cosine, 30.0, -0.8, 0.0},
        {640, 480, Function1D_AbsCosine, 1.0, 1.0, -6.2},
    };
    for (const auto& c : cases) {
        TestPlane fast(c.width, c.height), reference(c.width, c.height);
        const Evaluate f(c.type, c.frequency, c.amplitude, c.phase);
        RadialFunctionScreen(fast.plane(), f, RadialType_Angle);
        RadialFunction(reference.plane(), f, RadialType_Angle, f.phase);
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                differing += fast.at(x, y) != reference.at(x, y);
        EXPECT_EQ(differing, 0) << c.width << "x" << c.height << " function " << c.type
                                << " frequency " << c.frequency;
        EXPECT_TRUE(fast.GuardIntact());
    }
}

TEST(MaskGridLayout, CellsGapsAndOffsets)
{
    const struct {
        int w, h;
        float p0, p1;
        int minGap;
        int block, gap, pitch, rows, columns, yOffset, xOffset;
    } cases[] = {
        {320, 240, 0, 0, 0, 2, 0, 2, 121, 161, -1, -1},
        {320, 240, 0, 0, 1, 2, 1, 3, 81, 107, -1, 0},
        {640, 480, 1, 1, 0, 213, 20, 233, 3, 3, -109, -29},
        {640, 480, 0.5f, 0.5f, 0, 54, 5, 59, 9, 11, -25, -4},
        // A mask a few pixels across still gets a pitch of at least 1.
        {1, 1, 1, 1, 0, 1, 0, 1, 2, 2, 0, 0},
    };
    for (const auto& c : cases) {
        const GridLayout g = LayoutGrid(c.w, c.h, c.p0, c.p1, c.minGap, 2);
        EXPECT_EQ(g.block, c.block) << c.w << "x" << c.h << " p " << c.p0;
        EXPECT_EQ(g.gap, c.gap) << c.w << "x" << c.h << " p " << c.p0;
        EXPECT_EQ(g.pitch, c.pitch);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.yOffset, c.yOffset);
        EXPECT_EQ(g.xOffset, c.xOffset);
    }
}

TEST(MaskLineLayout, WidthsAndPitch)
{
    const struct {
        int w, h;
        float p0, p1;
        int width, gap, pitch;
    } cases[] = {
        {640, 480, 0, 0, 1, 1, 2},
        {640, 480, 1, 0.5f, 161, 41, 202},
        {16, 16, 1, 0, 5, 1, 6},
        {2, 2, 1, 1, 1, 1, 2},
    };
    for (const auto& c : cases) {
        const LineLayout l = LayoutLines(c.w, c.h, c.p0, c.p1);
        EXPECT_EQ(l.lineWidth, c.width);
        EXPECT_EQ(l.gap, c.gap);
        EXPECT_EQ(l.pitch, c.pitch);
    }
}

TEST(MaskQuickDraw, ColourOfMaskValue)
{
    const struct {
        float v;
        int channel;
    } cases[] = {{0.0f, 65535},  {1.0f, 0}, {0.5f, 32767},
                 {-1.0f, 65535}, {2.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 65535}};
    for (const auto& c : cases) {
        const RGBColor color = QDColorFromNormalizedValue(c.v);
        EXPECT_EQ(color.red, c.channel) << c.v;
        EXPECT_EQ(color.green, c.channel);
        EXPECT_EQ(color.blue, c.channel);
    }
}

// A QuickDraw rectangle lands on the rows it names, counted from the first row in memory, as the
// mask byte of the value.
TEST(MaskQuickDraw, PaintedRectLandsOnItsRowsAsTheMaskByte)
{
    const struct {
        float v;
        int byte;
    } cases[] = {{1.0f, 255}, {0.0f, 0}, {0.5f, 128}, {0.25f, 64}};
    for (const auto& c : cases) {
        TestPlane t(6, 5, 9);
        ASSERT_NE(t.world(), nullptr);
        QDPaintRect(t.world(), Rect{0, 1, 2, 3}, c.v);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool inside = y < 2 && x >= 1 && x < 3;
                EXPECT_EQ(t.at(x, y), inside ? c.byte : 9) << x << "," << y << " v " << c.v;
            }
        }
        EXPECT_TRUE(t.GuardIntact());
    }
}

TEST(MaskQuickDraw, LineScreensBands)
{
    // 16 × 16 with p0 = 1, p1 = 0: bands of 5 every 6; the last band is cut at the edge.
    auto on = [](int i) { return i % 6 < 5; };
    TestPlane h(16, 16, 0), v(16, 16, 0), grid(16, 16, 0);
    const MaskParams params(1.0f, 0.0f, 1.0f);
    HorizontalLines(h.world(), 16, 16, params);
    VerticalLines(v.world(), 16, 16, params);
    VerticalLines(grid.world(), 16, 16, params);
    HorizontalLines(grid.world(), 16, 16, params);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(h.at(x, y), on(y) ? 255 : 0) << x << "," << y;
            EXPECT_EQ(v.at(x, y), on(x) ? 255 : 0) << x << "," << y;
            EXPECT_EQ(grid.at(x, y), on(x) || on(y) ? 255 : 0) << x << "," << y;
        }
    }
    EXPECT_TRUE(h.GuardIntact());
    EXPECT_TRUE(grid.GuardIntact());

    // p0 = p1 = 0: one-pixel lines every two pixels, in value p2.
    TestPlane thin(7, 5, 0);
    HorizontalLines(thin.world(), 7, 5, MaskParams(0.0f, 0.0f, 0.5f));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(thin.at(3, y), y % 2 == 0 ? 128 : 0) << y;
}

TEST(MaskQuickDraw, BlocksScreenCells)
{
    // 8 × 8, p0 = p1 = 0: block 2, gap 1, pitch 3, offsets 0; the gaps keep the prefill.
    TestPlane t(8, 8, 255);
    QuickDrawBlocks(t.world(), 8, 8, MaskParams(0.0f, 0.0f, 0.0f));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(t.at(x, y), x % 3 == 2 || y % 3 == 2 ? 255 : 0) << x << "," << y;
    }
    EXPECT_TRUE(t.GuardIntact());
}

TEST(MaskMergeOperators, Table)
{
    const struct {
        int op, a, b, result;
    } cases[] = {
        {0, 10, 200, 200},  {0, 200, 10, 200}, {1, 100, 50, 150}, {1, 200, 100, 255},
        {2, 50, 100, 50},   {2, 100, 50, 0},   {3, 100, 50, 50},  {3, 50, 100, 0},
        {4, 200, 100, 45},  {5, 200, 100, 45}, {4, 100, 100, 0},  {5, 100, 100, 0},
        {6, 200, 100, 255}, {6, 50, 100, 205}, {7, 50, 100, 255}, {7, 100, 50, 205},
        {8, 77, 1, 77},     {9, 77, 1, 178},   {10, 1, 77, 77},   {11, 1, 77, 178},
        {12, 200, 200, 0},  {13, 5, 6, 0},     {-1, 200, 200, 0}, {1000, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeOperator(c.op, c.a, c.b), c.result) << "op " << c.op;
}

TEST(MaskMergeOperators, OpacityTruncatesTheOperand)
{
    EXPECT_EQ(ScaledOperand(255, 0.5f), 127);
    EXPECT_EQ(ScaledOperand(3, 0.5f), 1);
    EXPECT_EQ(ScaledOperand(255, 1.0f), 255);
    EXPECT_EQ(ScaledOperand(200, 0.0f), 0);
    EXPECT_EQ(ScaledOperand(200, -1.0f), 0);
    EXPECT_EQ(ScaledOperand(200, std::numeric_limits<float>::quiet_NaN()), 0);
}

// The row kernel gives, for every operator, what the table gives byte by byte, over every width
// up to 40 and with the rows' padding left alone.
TEST(MaskMergeOperators, RowKernelMatchesTheTable)
{
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (int width = 1; width <= 40; ++width) {
        const int height = 3, rowBytes = width + 5;
        std::vector<std::uint8_t> a(static_cast<std::size_t>(rowBytes * height)), b(a.size()),
            out(a.size());
        for (auto& v : a)
            v = next();
        for (auto& v : b)
            v = next();
        const Plane pa{a.data(), rowBytes, width, height}, pb{b.data(), rowBytes, width, height},
            po{out.data(), rowBytes, width, height};
        for (int op = -1; op <= 13; ++op) {
            std::fill(out.begin(), out.end(), 0xEE);
            Merge(po, pa, 0.75f, pb, 0.4f, op);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < rowBytes; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * rowBytes + x);
                    const int expected = x < width ? MergeOperator(op, ScaledOperand(a[i], 0.75f),
                                                                   ScaledOperand(b[i], 0.4f))
                                                   : 0xEE;
                    ASSERT_EQ(out[i], expected) << "op " << op << " width " << width;
                }
            }
        }
    }
}

} // namespace
