/*
 * Checks the geometry generators by turning what they produce into something easy to compare: a
 * letter string for path elements, a list of end points, or a string of vertex indices. The tests
 * are mostly tables of cases, whose expected values come from formulas restated here in double
 * precision and compared with a small tolerance. Paths returned by the generators go into a
 * CGPathOwner and are read through ShapeOf, EndPointsOf or a bounding box. Input with too few
 * points is checked in two ways at once, by the null path and by the text that LogOf sees arrive
 * in the debug log.
 */
#include "CoreG/BezierVertices.h"
#include "CoreG/HexagonVertices.h"
#include "CoreG/PathVertices.h"
#include "CoreG/RndRectPath.h"
#include "CoreX/CoreMachDebug.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace CoreGeometry;
using CoreGraphics::HexagonVertices;
using CoreGraphics::RndRectPath;

constexpr double kPi = std::numbers::pi;

// One letter per path element: M move, L line, Q quadratic, C cubic, Z close.
std::string ShapeOf(CGPathRef path)
{
    std::string s;
    // The lambda captures nothing, so that it converts to the C callback, and reaches the string
    // through the info pointer. The element type indexes the letters directly, which relies on the
    // order move, line, quadratic, cubic, close.
    CGPathApply(path, &s, [](void* info, const CGPathElement* e) {
        *static_cast<std::string*>(info) += "MLQCZ"[e->type];
    });
    return s;
}

// Closing elements add no entry, so an index into the result matches the letter index of ShapeOf
// up to the first Z.
std::vector<CGPoint> EndPointsOf(CGPathRef path)
{
    std::vector<CGPoint> points;
    CGPathApply(path, &points, [](void* info, const CGPathElement* e) {
        // Index of the end point within an element's points: the control points come first, so a
        // quadratic ends at 1 and a cubic at 2. A close has no points, and -1 keeps e->points from
        // being read for it.
        static const int kLast[] = {0, 0, 1, 2, -1};
        if (kLast[e->type] >= 0)
            static_cast<std::vector<CGPoint>*>(info)->push_back(e->points[kLast[e->type]]);
    });
    return points;
}

// The text the debug log gained while `action` ran.
template <typename Action>
std::string LogOf(Action action)
{
    CoreMachDebugLogClassInitialize();
    const std::string path = CoreMachDebugLogFilePath();
    // The size before the action marks where its text begins. This relies on the log growing at
    // its end: if the file became shorter, substr would throw std::out_of_range.
    const size_t before = TessamoTest::ReadFile(path).size();
    action();
    return TessamoTest::ReadFile(path).substr(before);
}

// Index j of the vertex (cos(j·step)·rx, sin(j·step)·ry) that p is, or "C" for the centre.
std::string NameOf(const point_2D& p, int count, float rx, float ry)
{
    // The centre is compared exactly and before the loop, because it lies on no angle. The
    // vertices on the ellipse are computed values and need the tolerance below.
    if (p.x == 0 && p.y == 0)
        return "C";
    for (int j = 0; j < count; ++j) {
        // For 6 vertices the step is 60 degrees, so with radii 50 and 25 index 1 is near (25,
        // 21.65). The tolerance of 1e-3 absorbs float rounding and is far smaller than the gap
        // between neighbouring vertices.
        const double a = j * (2 * kPi / count);
        if (std::fabs(p.x - std::cos(a) * rx) < 1e-3 && std::fabs(p.y - std::sin(a) * ry) < 1e-3)
            return std::to_string(j);
    }
    // A point that matches nothing still yields a name, so a wrong vertex shows up as a readable
    // difference in the order string.
    return "?";
}

// Numbers the vertices by the generator's own effective count and not by the requested one: a
// pinwheel asked for 7 vertices is named in steps of 60 degrees, as for 6.
std::string OrderOf(const EquilateralVertices& v, float rx, float ry)
{
    std::string order;
    for (const point_2D& p : v.Vertices())
        order += (order.empty() ? "" : " ") + NameOf(p, v.VertexCount(), rx, ry);
    return order;
}

TEST(EquilateralVertices, CountsAndVisitingOrders)
{
    using S = EquilateralVertices;
    // The star orders advance by 2 for 5 and 6 vertices and by 3 for 7 and 8, modulo the count.
    // With 6 the step shares a factor with the count, so 0 2 4 is walked twice and the odd
    // vertices are not reached. A pinwheel works on pairs, so an odd count drops by one: 3 becomes
    // 2 and 7 becomes 6.
    struct Case {
        int count;
        S::SubType subType;
        float start, end;
        int effectiveCount;
        const char* order;
    } const cases[] = {
        {0, S::SubType_Equilateral, 0, 360, 3, "0 1 2"},
        {2, S::SubType_Equilateral, 0, 360, 3, "0 1 2"},
        {4, S::SubType_Equilateral, 0, 360, 4, "0 1 2 3"},
        {5, S::SubType_Star, 0, 360, 5, "0 2 4 1 3"},
        {6, S::SubType_Star, 0, 360, 6, "0 2 4 0 2 4"},
        {7, S::SubType_Star, 0, 360, 7, "0 3 6 2 5 1 4"},
        {8, S::SubType_Star, 0, 360, 8, "0 3 6 1 4 7 2 5"},
        {3, S::SubType_Pinwheel, 0, 360, 2, "C 0 1 C C"},
        {6, S::SubType_Pinwheel, 0, 360, 6, "C 0 1 C 2 3 C 4 5 C C"},
        {7, S::SubType_Pinwheel, 0, 360, 6, "C 0 1 C 2 3 C 4 5 C C"},
        // Blade vertices outside 30..200 degrees go; every centre point stays.
        {6, S::SubType_Pinwheel, 30, 200, 6, "C 1 C 2 3 C C C"},
        // The vertex lying exactly on the end angle is kept.
        {8, S::SubType_Pinwheel, 0, 90, 8, "C 0 1 C 2 C C C C"},
        {12, S::SubType_Pinwheel, 0, 90, 12, "C 0 1 C 2 3 C C C C C C"},
    };
    // Unequal radii make a mix-up of the two axes visible.
    const float rx = 50, ry = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of sub-type " + std::to_string(c.subType));
        // The generator takes the full box, hence twice the radii. The angle limits are in
        // degrees, whereas AngleStep below is in radians.
        const EquilateralVertices v(size_2D(2 * rx, 2 * ry), c.count, c.subType, c.start, c.end);
        EXPECT_EQ(v.VertexCount(), c.effectiveCount);
        EXPECT_FLOAT_EQ(v.AngleStep(), static_cast<float>(2 * kPi / c.effectiveCount));
        EXPECT_EQ(OrderOf(v, rx, ry), c.order);
    }
}

TEST(EquilateralVertices, CountLimitsOfEachSubType)
{
    using S = EquilateralVertices;
    // Both 40 and 29 lie above the limit of 25 for these two sub-types, and the star repeats no
    // vertex beyond its count.
    EXPECT_EQ(S(size_2D(10, 10), 40, S::SubType_Equilateral).Vertices().size(), 25u);
    EXPECT_EQ(S(size_2D(10, 10), 29, S::SubType_Star).Vertices().size(), 25u);
    // The pinwheel has no upper limit: 41 becomes 40, that is 40 blade vertices.
    const S pinwheel(size_2D(10, 10), 41, S::SubType_Pinwheel);
    EXPECT_EQ(pinwheel.VertexCount(), 40);
    // The list also holds centre points, such as five of them beside the six blade vertices in the
    // table above, so its size would not give the number of blade vertices.
    size_t blades = 0;
    for (const point_2D& p : pinwheel.Vertices())
        blades += (p.x != 0 || p.y != 0) ? 1 : 0;
    EXPECT_EQ(blades, 40u);
}

TEST(EquilateralVertices, PinwheelDiamondAndFlowerForms)
{
    using S = EquilateralVertices;
    const S pinwheel(size_2D(100, 100), 6, S::SubType_Pinwheel);

    // The offset (5, 0) is added to the points of the path, which is why the centre appears at x =
    // 5 in the expected values.
    CGPathOwner diamond(pinwheel.AsDiamondCGPathRef(0, point_2D(5, 0)));
    ASSERT_NE(diamond, nullptr);
    // Each of the three blades adds four lines: to the three edge midpoints and back to the
    // centre, 3 × 4 = 12.
    EXPECT_EQ(ShapeOf(diamond.get()), "M" + std::string(12, 'L') + "Z");
    // The first blade (centre, vertex 0, vertex 1) becomes its edge midpoints and the centre.
    const std::vector<CGPoint> ends = EndPointsOf(diamond.get());
    // Vertex 1 lies at 60 degrees, near (25, 43.30). With the offset, the midpoints are (30, 0),
    // then about (42.5, 21.65) between vertices 0 and 1, then (17.5, 21.65) between vertex 1 and
    // the centre.
    const double v1x = 50 * std::cos(kPi / 3), v1y = 50 * std::sin(kPi / 3);
    const double expected[][2] = {
        {5, 0}, {30, 0}, {5 + (50 + v1x) / 2, v1y / 2}, {5 + v1x / 2, v1y / 2}, {5, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(ends[i].x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(ends[i].y, expected[i][1], 1e-4) << i;
    }

    CGPathOwner flower(pinwheel.AsFlowerCGPathRef(0, point_2D(0, 0)));
    ASSERT_NE(flower, nullptr);
    const std::string shape = ShapeOf(flower.get());
    EXPECT_EQ(std::count(shape.begin(), shape.end(), 'M'), 3); // one petal per blade
    EXPECT_EQ(shape.back(), 'Z');
    // Rounded petals stay inside the pinwheel's circle.
    const CGRect box = CGPathGetPathBoundingBox(flower.get());
    // The path bounding box encloses the curves themselves and leaves out control points, which
    // may lie outside the circle. The extra 0.001 allows for rounding.
    EXPECT_GE(CGRectGetMinX(box), -50.001);
    EXPECT_LE(CGRectGetMaxX(box), 50.001);
    EXPECT_GE(CGRectGetMinY(box), -50.001);
    EXPECT_LE(CGRectGetMaxY(box), 50.001);

    // A three-vertex polygon is too short for both forms.
    const S triangle(size_2D(10, 10), 3, S::SubType_Equilateral);
    // Both forms need more than three points, so three is the largest count they refuse. The
    // refusal is a null result plus a report in the log, not an exception.
    const std::string log = LogOf([&] {
        EXPECT_EQ(triangle.AsDiamondCGPathRef(), nullptr);
        EXPECT_EQ(triangle.AsFlowerCGPathRef(), nullptr);
    });
    EXPECT_NE(log.find("VERIFY FAILED:  code : mPoint.size()>3 in ShapePolygon:"),
              std::string::npos)
        << log;
}

TEST(FlowerVertices, PetalLimitsStepsAndAmplitude)
{
    // The petal count is held between 3 and 17, as 2 and 20 show. The list holds the centre plus
    // the curve with both of its ends: 182 = 1 + 181 for the smooth form, and 3602 = 1 + 3601 for
    // the other. The reach is 0.5 plus the amount, so 0.5 gives 1.0 and 1 gives 1.5.
    struct Case {
        int petals;
        bool smooth;
        float amount;
        int effectivePetals;
        size_t vertices;
        double reach; // largest distance from the centre, in half-box units
    } const cases[] = {
        {2, true, 0, 3, 182, 0.5},   {3, true, 0.5f, 3, 182, 1.0},  {16, true, 0, 16, 182, 0.5},
        {17, true, 0, 17, 182, 0.5}, {20, false, 1, 17, 3602, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.petals);
        // The constructor takes the smooth flag before the petal count, the reverse of the order
        // in the table.
        const FlowerVertices flower(size_2D(200, 100), c.smooth, c.petals, c.amount);
        EXPECT_EQ(flower.Petals(), c.effectivePetals);
        ASSERT_EQ(flower.Vertices().size(), c.vertices);
        double reach = 0;
        // Dividing by half the box, 100 and 50, turns the ellipse into a circle, so one reach
        // value serves both axes.
        for (const point_2D& p : flower.Vertices())
            reach = std::max(reach, std::hypot(p.x / 100.0, p.y / 50.0));
        EXPECT_NEAR(reach, c.reach, 1e-3);
        // The centre, then the curve starting at angle 0 (radius 0) and ending at 360°.
        EXPECT_EQ(flower.Vertices()[0].x, 0);
        EXPECT_NEAR(flower.Vertices()[1].x, 0, 1e-5);
        EXPECT_NEAR(flower.Vertices().back().x, 0, 1e-3);
        EXPECT_NEAR(flower.Vertices().back().y, 0, 1e-3);
    }
}

TEST(SpiralVertices, StepsAndPointCounts)
{
    // The fine form steps by 0.5 whatever a is, and the other by 1 + a: 0.5708 gives 1.5708 and 1
    // gives 2. A NaN for b yields the same 4 points as b = 0, and a huge b stops at kMaxSteps
    // steps, one point more than that with the start included.
    struct Case {
        bool fine;
        float a, b;
        size_t points;
        double step;
    } const cases[] = {
        {false, 0.5708f, 0, 4, 1.5708},
        {true, 0, 0, 4, 0.5},
        {true, 0, 0.5f, 31, 0.5},
        {false, 0.5708f, 0.5f, 16, 1.5708},
        {false, 1, 0.99f, 30, 2},
        {true, 0, std::numeric_limits<float>::quiet_NaN(), 4, 0.5},
        {true, 0, 1e30f, SpiralVertices::kMaxSteps + 1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fine) + " " + std::to_string(c.b));
        const SpiralVertices spiral(size_2D(100, 200), c.fine, c.a, c.b);
        // The shortest spiral here has 4 points, so index 3 below exists in each case. The
        // assertion stops before the read if a list came out shorter.
        ASSERT_EQ(spiral.Vertices().size(), c.points);
        // kx = 5, ky = 10: point i lies at t = i × step on (5 t cos t, 10 t sin t).
        const size_t i = 3;
        // With step 0.5, t is 1.5 and the point is near (0.531, 14.962). The factors 5 and 10 are
        // a twentieth of the box's width and height.
        const double t = i * c.step;
        EXPECT_NEAR(spiral.Vertices()[i].x, 5 * t * std::cos(t), 1e-3);
        EXPECT_NEAR(spiral.Vertices()[i].y, 10 * t * std::sin(t), 1e-3);
        EXPECT_EQ(spiral.Vertices()[0].x, 0);
    }
}

TEST(PathVertices, StraightFormHonoursOffsetAndClose)
{
    // A vertical line spans the height about the origin, -20 to 20. The offset (3, 4) moves it to
    // x = 3 and y from -16 to 24.
    const LineVertices vertical(size_2D(10, 40), true);
    CGPathOwner open(vertical.AsCGPathRef(point_2D(3, 4), false));
    EXPECT_EQ(ShapeOf(open.get()), "ML");
    const std::vector<CGPoint> ends = EndPointsOf(open.get());
    EXPECT_EQ(ends[0].x, 3);
    EXPECT_EQ(ends[0].y, -16);
    EXPECT_EQ(ends[1].y, 24);

    // The line runs along the width, and the third argument leaves its extent alone: still -5 to 5
    // at height 0.
    const LineVertices horizontal(size_2D(10, 40), false, 123.0f);
    CGPathOwner closed(horizontal.AsCGPathRef(point_2D(), true));
    EXPECT_EQ(ShapeOf(closed.get()), "MLZ");
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(closed.get()), CGRectMake(-5, 0, 10, 0)));
}

TEST(PathVertices, SmoothFormRoundsEachCornerWithTangentArcs)
{
    PathVertices corner;
    corner.AddVertex(point_2D(0, 0));
    corner.AddVertex(point_2D(10, 0));
    corner.AddVertex(point_2D(10, 10));
    CGPathOwner path(corner.AsSmoothCGPathRef(point_2D(), false));
    // The first arc-to-point starts on its own corner: only a line to it. The second rounds
    // the corner (10, 0) with radius 3.14 × 0.5 × 10 = 15.7, whose first tangent point lies
    // behind the start, on the infinite line.
    EXPECT_EQ(ShapeOf(path.get()), "MLLC");
    // The edges meet at a right angle, so the tangent points lie one radius from the corner: (10 -
    // 15.7, 0) = (-5.7, 0) and (10, 15.7). The quarter circle between them is a single cubic, and
    // the path ends beyond the last vertex (10, 10).
    const std::vector<CGPoint> ends = EndPointsOf(path.get());
    EXPECT_NEAR(ends[1].x, 0, 1e-6);
    EXPECT_NEAR(ends[2].x, 10 - 15.7, 1e-4);
    EXPECT_NEAR(ends.back().x, 10, 1e-4);
    EXPECT_NEAR(ends.back().y, 15.7, 1e-4);

    CGPathOwner closed(corner.AsSmoothCGPathRef(point_2D(), true));
    EXPECT_EQ(ShapeOf(closed.get()).back(), 'Z');
}

TEST(PathVertices, TooShortListsGiveNoPathAndAReport)
{
    // One vertex and one segment are each just under the minimum of two that the conditions in the
    // log ask for.
    PathVertices single;
    single.AddVertex(point_2D(1, 1));
    BezierVertices oneSegment;
    oneSegment.AddSegment(point_2D(0, 0), point_2D(1, 0), point_2D(0, 1), point_2D(1, 1),
                          size_2D(1, 1));
    const std::string log = LogOf([&] {
        EXPECT_EQ(single.AsCGPathRef(), nullptr);
        EXPECT_EQ(single.AsSmoothCGPathRef(), nullptr);
        EXPECT_EQ(oneSegment.AsCGPathRef(), nullptr);
    });
    EXPECT_NE(log.find("VERIFY FAILED:  code : mPoint.size()>1 in "
                       "namespace_CoreGeometry_PathVertices:"),
              std::string::npos)
        << log;
    // The straight and smooth forms report the same condition, so the method name in the entry is
    // what proves that the smooth form reported too.
    EXPECT_NE(log.find("(AsSmoothCGPathRef)"), std::string::npos) << log;
    EXPECT_NE(log.find("VERIFY FAILED:  code : mSegment.size()>1 in "
                       "namespace_CoreGeometry_BezierVertices:"),
              std::string::npos)
        << log;
}

TEST(HeartVertices, TwoMirroredSegmentsInOneSubpath)
{
    const HeartVertices heart(size_2D(100, 200));
    const std::vector<segment_t>& segments = heart.Bezier().Segments();
    // The scale is one and a half times the box, so start.y is 52.5, end.y is -97.5 and the
    // control points of the first half lie at x = -30 and -75. The second half runs back up, so
    // its first control point mirrors the second one of the first half: +75.
    ASSERT_EQ(segments.size(), 2u);
    // Unit points scaled by (150, 300).
    EXPECT_FLOAT_EQ(segments[0].start.y, 0.175f * 300);
    EXPECT_FLOAT_EQ(segments[0].end.y, -0.325f * 300);
    EXPECT_FLOAT_EQ(segments[0].control1.x, -0.2f * 150);
    EXPECT_FLOAT_EQ(segments[0].control2.x, -0.5f * 150);
    EXPECT_FLOAT_EQ(segments[1].control1.x, 0.5f * 150);

    CGPathOwner path(heart.AsCGPathRef(point_2D(10, 0)));
    // The second segment starts where the first ends: no second move.
    EXPECT_EQ(ShapeOf(path.get()), "MCCZ");
    const CGRect box = CGPathGetPathBoundingBox(path.get());
    // The offset moves the axis of symmetry from 0 to 10. The lowest point is the tip where the
    // halves meet, at y = -97.5.
    EXPECT_NEAR(CGRectGetMidX(box), 10, 1e-3); // symmetric about the offset
    EXPECT_NEAR(CGRectGetMinY(box), -0.325 * 300, 1e-3);

    // Segments that do not join start a new subpath.
    BezierVertices apart;
    apart.AddSegment(point_2D(0, 0), point_2D(1, 0), point_2D(0, 1), point_2D(1, 1), size_2D(1, 1));
    apart.AddSegment(point_2D(5, 0), point_2D(6, 0), point_2D(5, 1), point_2D(6, 1), size_2D(1, 1));
    CGPathOwner twoParts(apart.AsCGPathRef());
    // The two segments have no point in common, hence the second M. The single Z closes just the
    // last subpath.
    EXPECT_EQ(ShapeOf(twoParts.get()), "MCMCZ");
}

TEST(HexagonVertices, FlatAndPointyHexagonsFitTheBox)
{
    // Half the distance between opposite sides of a hexagon with side 50, about 43.30.
    const double R = 50 * std::cos(kPi / 6);
    struct Case {
        bool pointy;
        float width, height;
        // The pointy form is measured from the lower edge of its box: y starts at -60, then adds
        // 25, 50 and 25 to reach -35, 15 and 40. The height of 120 neither stretches it nor
        // changes s.
        double vertices[6][2];
    } const cases[] = {
        {false, 100, 100, {{-25, -R}, {25, -R}, {50, 0}, {25, R}, {-25, R}, {-50, 0}}},
        {true, 100, 120, {{0, -60}, {R, -35}, {R, 15}, {0, 40}, {-R, 15}, {-R, -35}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointy ? "pointy" : "flat");
        const HexagonVertices hexagon(size_2D(c.width, c.height), c.pointy);
        EXPECT_FLOAT_EQ(hexagon.s, 50);
        EXPECT_FLOAT_EQ(hexagon.H, 25);
        EXPECT_FLOAT_EQ(hexagon.R, static_cast<float>(R));
        CGPathOwner path(hexagon.AsCGPathRef(point_2D(1, 2)));
        EXPECT_EQ(ShapeOf(path.get()), "MLLLLLLZ");
        const std::vector<CGPoint> ends = EndPointsOf(path.get());
        // The move and six lines give seven end points. The last line returns to the first vertex,
        // hence the index modulo 6.
        for (int i = 0; i < 7; ++i) {
            EXPECT_NEAR(ends[static_cast<size_t>(i)].x, c.vertices[i % 6][0] + 1, 1e-4) << i;
            EXPECT_NEAR(ends[static_cast<size_t>(i)].y, c.vertices[i % 6][1] + 2, 1e-4) << i;
        }
    }
}

TEST(RndRectPath, CornersOfAmountTimesTheShorterSide)
{
    struct Case {
        float amount;
        const char* shape;
    } const cases[] = {
        {0.1f, "MLCLCLCLCZ"},
        {0, "MLLLLLLZ"}, // radius 0: every arc-to-point is a line to its corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const RndRectPath rounded(size_2D(100, 50), c.amount);
        EXPECT_EQ(rounded.Rect().origin.x, -50);
        EXPECT_EQ(rounded.Rect().origin.y, -25);
        // The offset has no effect on this form: the box checked below still starts at (-50, -25).
        CGPathOwner path(rounded.AsCGPathRef(point_2D(1000, 1000)));
        EXPECT_EQ(ShapeOf(path.get()), c.shape);
        const CGRect box = CGPathGetPathBoundingBox(path.get());
        EXPECT_NEAR(box.origin.x, -50, 1e-4);
        EXPECT_NEAR(box.origin.y, -25, 1e-4);
        EXPECT_NEAR(box.size.width, 100, 1e-4);
        EXPECT_NEAR(box.size.height, 50, 1e-4);
    }

    // 100 × 50 at 0.1: radius 5, so the bottom edge runs from -45 to 45 and the first corner's
    // arc ends 5 above the bottom.
    const RndRectPath rounded(size_2D(100, 50), 0.1f);
    CGPathOwner path(rounded.AsCGPathRef());
    // The first three elements are M, L and C, so entry 2 is the end of the first corner's arc, at
    // y = -25 + 5 = -20.
    const std::vector<CGPoint> ends = EndPointsOf(path.get());
    EXPECT_NEAR(ends[0].x, -45, 1e-5);
    EXPECT_NEAR(ends[1].x, 45, 1e-5);
    EXPECT_NEAR(ends[2].x, 50, 1e-5);
    EXPECT_NEAR(ends[2].y, -20, 1e-5);
}

} // namespace
