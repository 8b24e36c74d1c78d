// The paths every shape kind builds: vertex counts and strides, petals, arcs, corners, caps.
#include "CoreG/ShapeKinds.h"

#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

using namespace CoreGraphics;
using CoreGeometry::size_2D;
using ShapeTest::CountOf;
using ShapeTest::ElementsOf;
using ShapeTest::EndPointsOf;
using ShapeTest::MakeShape;
using ShapeTest::PathOf;

constexpr double kPi = std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Index j of the polygon vertex (cos(j·2π/n)·r, sin(j·2π/n)·r) that p is, or -1.
int VertexIndex(const CGPoint& p, int n, double r)
{
    for (int j = 0; j < n; ++j) {
        const double a = j * 2 * kPi / n;
        if (std::fabs(p.x - r * std::cos(a)) < 1e-3 && std::fabs(p.y - r * std::sin(a)) < 1e-3)
            return j;
    }
    return -1;
}

TEST(ShapePolygon, VertexCountsAndStridesFollowTheTables)
{
    const struct {
        int type;
        float p0;
        int vertices; // outline points (polygon and star)
        int stride;   // vertex index of the second point
    } cases[] = {
        {ShapeType_Equilateral_Polygon, 0, 3, 1},
        {ShapeType_Equilateral_Polygon, 0.5f, 8, 1}, // index 4
        {ShapeType_Equilateral_Polygon, 0.999f, 12, 1},
        {ShapeType_Equilateral_Polygon, 1, 12, 1}, // index 9 limited to 8
        {ShapeType_Equilateral_Polygon, -3, 3, 1},
        {ShapeType_Equilateral_Polygon, kNaN, 3, 1},
        {ShapeType_Equilateral_Star, 0, 3, 1},
        {ShapeType_Equilateral_Star, 0.1f, 5, 2},
        {ShapeType_Equilateral_Star, 0.2f, 8, 3},
        {ShapeType_Equilateral_Star, 0.8f, 25, 12}, // 25 itself
        {ShapeType_Equilateral_Star, 1, 25, 12},    // 29, limited to 25 by the generator
        {ShapeType_Equilateral_Star, 1e30f, 25, 12},
    };
    const double r = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " p0=" + std::to_string(c.p0));
        const auto shape = MakeShape(c.type, size_2D(100, 100), c.p0);
        ASSERT_TRUE(shape->IsConstructed());
        const std::string elements = ElementsOf(PathOf(shape.get()));
        EXPECT_EQ(elements, "M" + std::string(c.vertices - 1, 'L') + "Z");
        const auto points = EndPointsOf(PathOf(shape.get()));
        EXPECT_EQ(VertexIndex(points[0], c.vertices, r), 0);
        EXPECT_EQ(VertexIndex(points[1], c.vertices, r), c.stride);
    }
}

TEST(ShapePolygon, PinwheelsDiamondStarsAndFlowersHaveOneBladePerVertexPair)
{
    const struct {
        int type;
        float p0;
        int blades;
    } cases[] = {
        {ShapeType_Equilateral_Pinwheel, 0, 2},
        {ShapeType_Equilateral_Pinwheel, 0.5f, 8}, // 16 vertices
        {ShapeType_Equilateral_Pinwheel, 1, 13},   // 26 vertices (index limited to 11)
        {ShapeType_Equilateral_DiamondStar, 0.5f, 8},
        {ShapeType_Equilateral_DiamondStar, kNaN, 2},
        {ShapeType_Equilateral_Flower, 0.5f, 8},
        {ShapeType_Equilateral_Flower, 1, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " p0=" + std::to_string(c.p0));
        const auto shape = MakeShape(c.type, size_2D(100, 100), c.p0);
        ASSERT_TRUE(shape->IsConstructed());
        CGPathRef path = PathOf(shape.get());
        const std::string elements = ElementsOf(path);
        if (c.type == ShapeType_Equilateral_Pinwheel) {
            // Outer vertices are every point off the centre.
            int outer = 0;
            for (const CGPoint& p : EndPointsOf(path))
                outer += (p.x != 0 || p.y != 0) ? 1 : 0;
            EXPECT_EQ(outer, 2 * c.blades);
            EXPECT_EQ(elements.back(), 'Z');
        } else if (c.type == ShapeType_Equilateral_DiamondStar) {
            EXPECT_EQ(elements, "M" + std::string(4 * c.blades, 'L') + "Z");
        } else {
            EXPECT_EQ(CountOf(elements, 'M'), static_cast<size_t>(c.blades)); // one per petal
        }
    }
}

TEST(ShapePolygon, TheFlowerIsBuiltOnTwiceTheSizeAndStaysNearItsBox)
{
    // The petals of blades built on the doubled box come out about the size of the box itself.
    const auto flower = MakeShape(ShapeType_Equilateral_Flower, size_2D(100, 100), 0.5f);
    const CGRect box = CGPathGetPathBoundingBox(PathOf(flower.get()));
    EXPECT_GT(box.size.width, 80);
    EXPECT_LT(box.size.width, 200);
}

TEST(ShapeRectBounds, BoxesCirclesAndEllipses)
{
    const struct {
        int type;
        float w, h; // the path's box for a 20 × 10 shape
        const char* elements;
    } cases[] = {
        {ShapeType_Square, 10, 10, "MLLLZ"},
        {ShapeType_Rectangle, 20, 10, "MLLLZ"},
        {ShapeType_Circle, 10, 10, "MCCCCZ"},
        {ShapeType_Ellipse, 20, 10, "MCCCCZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto shape = MakeShape(c.type, size_2D(20, 10));
        CGPathRef path = PathOf(shape.get());
        EXPECT_EQ(ElementsOf(path), c.elements);
        const CGRect box = CGPathGetPathBoundingBox(path);
        EXPECT_NEAR(CGRectGetMidX(box), 0, 1e-4);
        EXPECT_NEAR(CGRectGetMidY(box), 0, 1e-4);
        EXPECT_NEAR(box.size.width, c.w, 1e-3);
        EXPECT_NEAR(box.size.height, c.h, 1e-3);
    }
}

TEST(ShapeRectBounds, ArcsSweepClockwiseFromTheBottomAndNothingAtWholeTurns)
{
    // s = 10, radius 5; the arc starts at the bottom (0, -5) and runs clockwise (y upward).
    const struct {
        float p0;
        double endX, endY;             // the arc's last point
        double minX, maxX, minY, maxY; // its tight box
    } cases[] = {
        {0.25f, 5, 0, -5, 5, -5, 5},  // 270°: bottom, left, top, to the right
        {0.5f, 0, 5, -5, 0, -5, 5},   // 180°: the left half
        {0.75f, -5, 0, -5, 0, -5, 0}, // 90°: the lower left quarter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p0);
        const auto arc = MakeShape(ShapeType_Arc, size_2D(20, 10), c.p0);
        CGPathRef path = PathOf(arc.get());
        const std::string elements = ElementsOf(path);
        EXPECT_EQ(elements.front(), 'M');
        EXPECT_EQ(elements.find('Z'), std::string::npos); // open
        const auto points = EndPointsOf(path);
        EXPECT_NEAR(points.front().x, 0, 1e-4);
        EXPECT_NEAR(points.front().y, -5, 1e-4);
        EXPECT_NEAR(points.back().x, c.endX, 1e-3);
        EXPECT_NEAR(points.back().y, c.endY, 1e-3);
        const CGRect box = CGPathGetPathBoundingBox(path);
        EXPECT_NEAR(CGRectGetMinX(box), c.minX, 1e-3);
        EXPECT_NEAR(CGRectGetMaxX(box), c.maxX, 1e-3);
        EXPECT_NEAR(CGRectGetMinY(box), c.minY, 1e-3);
        EXPECT_NEAR(CGRectGetMaxY(box), c.maxY, 1e-3);
    }
    // Where the start and end angles meet there is no sweep: one point at the bottom. This
    // holds for p0 = 1 as for p0 = 0, and for a parameter that is not a number.
    for (float p0 : {0.0f, 1.0f, 2.0f, kNaN}) {
        SCOPED_TRACE(p0);
        const auto arc = MakeShape(ShapeType_Arc, size_2D(20, 10), p0);
        ASSERT_TRUE(arc->IsConstructed());
        EXPECT_EQ(ElementsOf(PathOf(arc.get())), "M");
        const CGPoint only = EndPointsOf(PathOf(arc.get()))[0];
        EXPECT_NEAR(only.x, 0, 1e-4);
        EXPECT_NEAR(only.y, -5, 1e-4);
    }
    // Just short of a whole turn the sweep is a sliver, not a full circle.
    const auto sliver = MakeShape(ShapeType_Arc, size_2D(20, 10), 0.999f);
    EXPECT_LT(CGPathGetPathBoundingBox(PathOf(sliver.get())).size.width, 0.2);
}

TEST(ShapeRoundRect, CornerRadiusAndTheSquareKind)
{
    // 100 × 50 with p0 = 0: corners of 0.1 × 50 = 5; the path starts where the bottom edge
    // leaves the lower left corner.
    const auto rectangle = MakeShape(ShapeType_RoundRectangle, size_2D(100, 50), 0);
    CGRect box = CGPathGetPathBoundingBox(PathOf(rectangle.get()));
    EXPECT_NEAR(box.size.width, 100, 1e-3);
    EXPECT_NEAR(box.size.height, 50, 1e-3);
    const CGPoint start = EndPointsOf(PathOf(rectangle.get()))[0];
    EXPECT_NEAR(start.x, -45, 1e-4);
    EXPECT_NEAR(start.y, -25, 1e-4);

    // p0 = 1: radius 0.4 × 50 = 20.
    const auto rounder = MakeShape(ShapeType_RoundRectangle, size_2D(100, 50), 1);
    EXPECT_NEAR(EndPointsOf(PathOf(rounder.get()))[0].x, -30, 1e-4);

    const auto square = MakeShape(ShapeType_RoundSquare, size_2D(100, 50), 0);
    box = CGPathGetPathBoundingBox(PathOf(square.get()));
    EXPECT_NEAR(box.size.width, 50, 1e-3);
    EXPECT_NEAR(box.size.height, 50, 1e-3);
}

TEST(ShapeHexagon, FlatAndPointy)
{
    const double r = 20 * std::cos(kPi / 6); // half height of the flat hexagon of side 20
    const auto flat = MakeShape(ShapeType_Hexagon_Flat, size_2D(40, 40));
    const auto pointy = MakeShape(ShapeType_Hexagon_Pointy, size_2D(40, 40));
    EXPECT_EQ(ElementsOf(PathOf(flat.get())), "MLLLLLLZ");
    const CGRect flatBox = CGPathGetPathBoundingBox(PathOf(flat.get()));
    EXPECT_NEAR(flatBox.size.width, 40, 1e-3);
    EXPECT_NEAR(flatBox.size.height, 2 * r, 1e-3);
    const CGRect pointyBox = CGPathGetPathBoundingBox(PathOf(pointy.get()));
    EXPECT_NEAR(pointyBox.size.width, 2 * r, 1e-3);
    EXPECT_NEAR(pointyBox.size.height, 40, 1e-3);
}

TEST(ShapeLine, OpenLinesAndTheCapChosenByP1)
{
    const struct {
        float p1;
        CGLineCap cap;
    } cases[] = {
        {0, kCGLineCapButt},      {0.3f, kCGLineCapButt}, {0.4f, kCGLineCapRound},
        {0.7f, kCGLineCapSquare}, {1, kCGLineCapSquare},  {-1, kCGLineCapButt},
        {kNaN, kCGLineCapButt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p1);
        const auto line = MakeShape(ShapeType_LineHorizontal, size_2D(30, 10), 0, c.p1);
        EXPECT_EQ(static_cast<const ShapeLine*>(line.get())->GetLineCap(), c.cap);
    }
    const auto horizontal = MakeShape(ShapeType_LineHorizontal, size_2D(30, 10));
    const auto vertical = MakeShape(ShapeType_LineVertical, size_2D(30, 10));
    EXPECT_EQ(ElementsOf(PathOf(horizontal.get())), "ML");
    const auto h = EndPointsOf(PathOf(horizontal.get()));
    EXPECT_EQ(h[0].x, -15);
    EXPECT_EQ(h[1].x, 15);
    EXPECT_EQ(h[1].y, 0);
    const auto v = EndPointsOf(PathOf(vertical.get()));
    EXPECT_EQ(v[0].y, -5);
    EXPECT_EQ(v[1].y, 5);
    EXPECT_EQ(v[1].x, 0);
}

TEST(ShapeBezier, PetalCountsAndTheirShape)
{
    const struct {
        float p0;
        int petals;
    } cases[] = {{0, 2}, {0.5f, 10}, {0.99f, 17}, {1, 17}, {-1, 2}, {kNaN, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p0);
        const auto flower = MakeShape(ShapeType_Flower, size_2D(40, 20), c.p0, 0.2f, 0.5f);
        const std::string elements = ElementsOf(PathOf(flower.get()));
        EXPECT_EQ(elements, "M" + std::string(c.petals, 'C') + "Z");
    }
    // The first petal points up: it rises to 0.75 × r (r = p2 + 0.1) of the height, and every
    // petal starts and ends at the centre.
    const auto flower = MakeShape(ShapeType_Flower, size_2D(40, 20), 0, 0.2f, 0.5f);
    for (const CGPoint& p : EndPointsOf(PathOf(flower.get()))) {
        EXPECT_NEAR(p.x, 0, 1e-4);
        EXPECT_NEAR(p.y, 0, 1e-4);
    }
    const CGRect box = CGPathGetPathBoundingBox(PathOf(flower.get()));
    EXPECT_NEAR(CGRectGetMaxY(box), 0.75 * 0.6 * 20, 1e-3);
    EXPECT_NEAR(CGRectGetMinY(box), -0.75 * 0.6 * 20, 1e-3);
}

TEST(ShapeBezier, HeartsAreTurnedHalfATurn)
{
    const auto heart = MakeShape(ShapeType_Heart, size_2D(20, 20));
    const auto flower = MakeShape(ShapeType_Flower, size_2D(20, 20));
    EXPECT_EQ(static_cast<const ShapeBase*>(heart.get())->GetAngleOffset(), 180);
    EXPECT_EQ(static_cast<const ShapeBase*>(flower.get())->GetAngleOffset(), 0);
    EXPECT_EQ(ElementsOf(PathOf(heart.get())), "MCCZ");
}

TEST(ShapeSpiral, SquiralAndSpiralPaths)
{
    // The squiral: steps of p0 + 1 radians, trunc(30 × p1) steps but at least 3 (4 points).
    const struct {
        float p1;
        int points;
    } cases[] = {{0, 4}, {0.1f, 4}, {0.5f, 16}, {1, 31}, {kNaN, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p1);
        const auto squiral = MakeShape(ShapeType_Squiral, size_2D(40, 40), 0.5f, c.p1);
        ASSERT_TRUE(squiral->IsConstructed());
        EXPECT_EQ(ElementsOf(PathOf(squiral.get())), "M" + std::string(c.points - 1, 'L'));
    }
    // The spiral is smooth (arcs between its points) and open.
    const auto spiral = MakeShape(ShapeType_Spiral, size_2D(40, 40), 0.5f, 0.5f);
    const std::string elements = ElementsOf(PathOf(spiral.get()));
    EXPECT_NE(elements.find('C'), std::string::npos);
    EXPECT_EQ(elements.find('Z'), std::string::npos);
}

} // namespace
