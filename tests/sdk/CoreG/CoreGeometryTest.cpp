/*
 * Checks the CoreGeometry value types: angles wrapped into one turn, numbers clamped to 0 to 1,
 * and the arithmetic of rects and sizes. Most tests run a table of inputs through the code, with a
 * trace that names the failing row. NaN and infinity are ordinary table rows, because the wrapping
 * and clamping must give a finite result for them too.
 */
#include "CoreG/CoreGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace CoreGeometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Negative angles count back from a full turn: -400 becomes 320. The result can be 360 itself,
// since -360 gives 360 while 360 gives 0. The whole-degree flavour does not drop every fraction:
// 45.25 and -0.5 keep theirs, but 359.5 becomes 359.
TEST(CoreGeometryAngles, WrapsIntoOneTurnInBothFlavours)
{
    struct Case {
        double x;
        float wholeDegrees;  // T_clamped_angle_degrees<float>::clamp
        double withFraction; // clamp_angle_degrees<double> (and its float instance)
    } const cases[] = {
        {-400, 320, 320},   {-400.25, 320, 319.75}, {-360, 360, 360}, {-359.5, 1, 0.5},
        {-359, 1, 1},       {-0.5, 359.5f, 359.5},  {0, 0, 0},        {45.25, 45.25f, 45.25},
        {359, 359, 359},    {359.5, 359, 359.5},    {360, 0, 0},      {725.5, 5, 5.5},
        {1080.75, 0, 0.75}, {1e9, 280, 280},        {kNaN, 0, 0},     {kInf, 0, 0},
        {-kInf, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(T_clamped_angle_degrees<float>::clamp(static_cast<float>(c.x)),
                        c.wholeDegrees);
        EXPECT_DOUBLE_EQ(clamp_angle_degrees<double>(c.x), c.withFraction);
        // A comparison with NaN is false, so the second condition is what keeps the NaN row in the
        // float check. The 1e9 row is left out, as neighbouring floats there lie 64 apart.
        if (std::fabs(c.x) < 1e6 || !std::isfinite(c.x)) {
            EXPECT_FLOAT_EQ(clamp_angle_degrees<float>(static_cast<float>(c.x)),
                            static_cast<float>(c.withFraction));
        }
    }
    // The wrapper stores the wrapped angle.
    EXPECT_EQ(T_normal_value<T_clamped_angle_degrees<float>>(-400.0f).m_value, 320.0f);
}

TEST(CoreGeometryValues, ClampedValuesStayWithinZeroAndOne)
{
    struct Case {
        double x;
        float clamped;
    } const cases[] = {
        {-0.5, 0}, {0, 0}, {0.25, 0.25f}, {1, 1}, {7, 1}, {kNaN, 0}, {kInf, 1}, {-kInf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(T_normal_value<T_clamped_value<float>>(static_cast<float>(c.x)).m_value,
                  c.clamped);
        // A float expectation can be compared exactly with a double because 0, 0.25 and 1 have
        // exact binary forms.
        EXPECT_EQ(T_normal_value<T_clamped_value<double>>(c.x).m_value, c.clamped);
    }
    EXPECT_EQ(T_normal_value<T_clamped_value<float>>().m_value, 0.0f);
}

TEST(CoreGeometryValues, RectOperationsKeepTheCentre)
{
    const rect_2D r(10, 20, 40, 10);
    const point_2D centre = r.CenterOf();
    EXPECT_EQ(centre.x, 30);
    EXPECT_EQ(centre.y, 25);

    // Scaling gives 40 * 0.5 = 20 by 10 * 2 = 20, placed around (30, 25) from (20, 15). Inflating
    // adds its amount to the whole side, not to each edge: 4 makes the width 44 and moves x by 2,
    // from 10 to 8.
    struct Case {
        const char* name;
        rect_2D result;
        rect_2D expected;
    } const cases[] = {
        {"scaled", r.ScaledBy(size_2D(0.5f, 2)), rect_2D(20, 15, 20, 20)},
        {"inflated by a size", r.InflateBy(size_2D(4, -2)), rect_2D(8, 21, 44, 8)},
        {"inflated by a value", r.InflateBy(4), rect_2D(8, 18, 44, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.origin.x, c.expected.origin.x);
        EXPECT_EQ(c.result.origin.y, c.expected.origin.y);
        EXPECT_EQ(c.result.size.width, c.expected.size.width);
        EXPECT_EQ(c.result.size.height, c.expected.size.height);
        EXPECT_EQ(c.result.CenterOf().x, 30);
        EXPECT_EQ(c.result.CenterOf().y, 25);
    }
    // The receiver is unchanged.
    EXPECT_EQ(r.size.width, 40);

    const size_2D ratio = size_2D(40, 10).Ratio(size_2D(20, 4));
    EXPECT_EQ(ratio.width, 2);
    EXPECT_EQ(ratio.height, 2.5f);
}

TEST(CoreGeometryValues, RectConvertsToAndFromCGRectBitForBit)
{
    const CGRect cg = CGRectMake(0.1f, -3.3f, 1e-7f, 12345.678f);
    const rect_2D r(cg);
    // Comparing raw bytes requires rect_2D to have the field order and float type of CGRect, and
    // the conversion must not round.
    EXPECT_EQ(std::memcmp(&r, &cg, sizeof cg), 0);
    const CGRect back = r.AsCGRect();
    EXPECT_EQ(std::memcmp(&back, &cg, sizeof cg), 0);
}

} // namespace
