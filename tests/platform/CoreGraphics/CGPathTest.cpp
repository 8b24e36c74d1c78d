/*
 * Checks the CGPath functions by building small paths and comparing the recorded elements, the
 * current point and the bounding boxes with values worked out by hand. ElementsOf flattens a path
 * into a vector, Shape turns that vector into a string such as "MLC", and EndOf and CubicAt read
 * coordinates back out of it. The tests compare the shape first and index into the elements
 * afterwards, so a path with too few elements stops the test before an out-of-range access. Arc
 * cases are tabled, with one fresh path per row.
 */
#include "CoreGraphics/CGPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Element {
    CGPathElementType type;
    std::vector<CGPoint> points;
};

// Walks the path with CGPathApply and copies each element's points, so the tests can index them
// freely once the walk is over.
std::vector<Element> ElementsOf(CGPathRef path)
{
    std::vector<Element> out;
    // The lambda captures nothing, which lets it convert to the plain function pointer a C
    // callback needs; the output vector travels through the info argument instead.
    CGPathApply(path, &out, [](void* info, const CGPathElement* element) {
        // Points carried by each element type, indexed by the enum value: one for a move or line,
        // two for a quadratic, three for a cubic, none for a close. The order must match
        // CGPathElementType.
        static const int kCounts[] = {1, 1, 2, 3, 0};
        Element e{element->type, {}};
        for (int i = 0; i < kCounts[element->type]; ++i)
            e.points.push_back(element->points[i]);
        static_cast<std::vector<Element>*>(info)->push_back(e);
    });
    return out;
}

// One letter per element: M move, L line, Q quadratic, C cubic, Z close.
std::string Shape(const std::vector<Element>& elements)
{
    std::string s;
    // The letters are indexed by the same enum values as kCounts in ElementsOf, so the two tables
    // must keep the same order.
    for (const Element& e : elements)
        s += "MLQCZ"[e.type];
    return s;
}

// The end point is stored last, after the control points. A close element carries no points, so it
// must not be passed here.
CGPoint EndOf(const Element& e)
{
    return e.points.back();
}

// Evaluates the cubic Bezier polynomial at t in 0 to 1. An element holds only its two control
// points and its end, so the caller supplies p0, the end of the preceding element.
CGPoint CubicAt(CGPoint p0, const Element& curve, double t)
{
    const double u = 1 - t;
    const CGPoint c1 = curve.points[0], c2 = curve.points[1], p3 = curve.points[2];
    return CGPoint{static_cast<CGFloat>(u * u * u * p0.x + 3 * u * u * t * c1.x +
                                        3 * u * t * t * c2.x + t * t * t * p3.x),
                   static_cast<CGFloat>(u * u * u * p0.y + 3 * u * u * t * c1.y +
                                        3 * u * t * t * c2.y + t * t * t * p3.y)};
}

// Evaluates the point expression once and checks both coordinates. The do/while wrapper makes it a
// single statement, so it can be the body of an unbraced for loop.
#define EXPECT_POINT_NEAR(actual, ex, ey, tolerance)                                               \
    do {                                                                                           \
        const CGPoint _p = (actual);                                                               \
        EXPECT_NEAR(_p.x, (ex), (tolerance));                                                      \
        EXPECT_NEAR(_p.y, (ey), (tolerance));                                                      \
    } while (0)

TEST(CGPath, ArcToPointFindsTangentPointsOrFallsBackToALine)
{
    // The tangent points lie radius * tan(turn / 2) from the corner p1. A right-angle turn with
    // radius 2 gives 2, hence (8, 0) and (10, 2). The obtuse corner turns by 45 degrees with
    // radius 1, giving tan(22.5°) = 0.41421356 back along x, and 0.41421356 * 0.70710678 =
    // 0.29289322 on each axis going out.
    struct Case {
        const char* name;
        CGPoint current, p1, p2;
        CGFloat radius;
        const char* shape; // elements added after the opening move
        CGPoint lineEnd;   // end of the first added line (when there is one)
        CGPoint arcEnd;    // the new current point
        CGPoint centre;    // of the arc (when there is one)
    } const cases[] = {
        {"left turn", {0, 0}, {10, 0}, {10, 10}, 2, "LC", {8, 0}, {10, 2}, {8, 2}},
        {"right turn", {0, 0}, {10, 0}, {10, -10}, 2, "LC", {8, 0}, {10, -2}, {8, -2}},
        // The tangent point lies on the infinite line, behind the current point.
        {"tangent behind the start", {9, 0}, {10, 0}, {10, 10}, 2, "LC", {8, 0}, {10, 2}, {8, 2}},
        {"start on the tangent point", {8, 0}, {10, 0}, {10, 10}, 2, "C", {}, {10, 2}, {8, 2}},
        {"obtuse corner",
         {0, 0},
         {10, 0},
         {20, 10},
         1,
         "LC",
         {10 - 0.41421356f, 0},
         {10 + 0.29289322f, 0.29289322f},
         {10 - 0.41421356f, 1}},
        {"collinear onward", {0, 0}, {5, 0}, {10, 0}, 2, "L", {5, 0}, {5, 0}, {}},
        {"collinear reversal", {0, 0}, {10, 0}, {5, 0}, 2, "L", {10, 0}, {10, 0}, {}},
        {"current point on the corner", {10, 0}, {10, 0}, {10, 10}, 2, "L", {10, 0}, {10, 0}, {}},
        {"corner on the end point", {0, 0}, {10, 0}, {10, 0}, 2, "L", {10, 0}, {10, 0}, {}},
        {"radius 0", {0, 0}, {10, 0}, {10, 10}, 0, "L", {10, 0}, {10, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGMutablePathOwner path(CGPathCreateMutable());
        CGPathMoveToPoint(path.get(), nullptr, c.current.x, c.current.y);
        CGPathAddArcToPoint(path.get(), nullptr, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.radius);
        const std::vector<Element> elements = ElementsOf(path.get());
        // Fatal on purpose: the indexing below relies on this shape. A mismatch also ends the
        // test, so later rows are not run.
        ASSERT_EQ(Shape(elements), std::string("M") + c.shape);
        size_t next = 1;
        // The line is absent when the current point already is the tangent point; next then still
        // indexes the curve.
        if (elements[next].type == kCGPathElementAddLineToPoint) {
            EXPECT_POINT_NEAR(EndOf(elements[next]), c.lineEnd.x, c.lineEnd.y, 1e-5);
            ++next;
        }
        EXPECT_POINT_NEAR(CGPathGetCurrentPoint(path.get()), c.arcEnd.x, c.arcEnd.y, 1e-5);
        // False for the rows that fall back to a line alone, where next has already reached the
        // end and no centre is given.
        if (next < elements.size()) {
            // The curve stays on the circle of the given radius around the expected centre.
            const CGPoint start = EndOf(elements[next - 1]);
            // The end points are checked above, so only inner points are sampled. A cubic merely
            // approximates a circle; for a quarter turn the error is below 0.03% of the radius,
            // well inside the 0.1% allowed.
            for (double t : {0.25, 0.5, 0.75}) {
                const CGPoint q = CubicAt(start, elements[next], t);
                EXPECT_NEAR(std::hypot(q.x - c.centre.x, q.y - c.centre.y), c.radius,
                            c.radius * 1e-3);
            }
        }
    }
}

TEST(CGPath, ArcToPointNeedsACurrentPointAndHonoursTheTransform)
{
    CGMutablePathOwner empty(CGPathCreateMutable());
    // With no current point there is no incoming tangent, so the call must leave the path empty.
    CGPathAddArcToPoint(empty.get(), nullptr, 10, 0, 10, 10, 2);
    EXPECT_TRUE(CGPathIsEmpty(empty.get()));

    // Built in the caller's space and then transformed: a 2x horizontal scale.
    const CGAffineTransform stretch = CGAffineTransformMakeScale(2, 1);
    CGMutablePathOwner path(CGPathCreateMutable());
    CGPathMoveToPoint(path.get(), &stretch, 0, 0);
    CGPathAddArcToPoint(path.get(), &stretch, 10, 0, 10, 10, 2);
    const std::vector<Element> elements = ElementsOf(path.get());
    ASSERT_EQ(Shape(elements), "MLC");
    // Untransformed, the tangent points are (8, 0) and (10, 2); doubling x gives (16, 0) and (20,
    // 2). Fitting a radius 2 arc to the already stretched corner at (20, 0) would end the line at
    // (18, 0) instead.
    EXPECT_POINT_NEAR(EndOf(elements[1]), 16, 0, 1e-5);
    EXPECT_POINT_NEAR(EndOf(elements[2]), 20, 2, 1e-5);
}

TEST(CGPath, ArcSweepsInTheDirectionOfTheClockwiseFlag)
{
    struct Case {
        const char* name;
        double start, end;
        bool clockwise;
        double finish; // angle of the new current point
        // One cubic per quarter turn: from 0 to 90 degrees counter-clockwise takes 1, while the
        // clockwise way round covers 270 degrees and takes 3. A sweep of nothing leaves only the
        // opening move.
        int curves;
        CGRect box; // tight box of the arc on the unit circle
    } const cases[] = {
        {"quarter, counter-clockwise", 0, kPi / 2, false, kPi / 2, 1, {{0, 0}, {1, 1}}},
        {"quarter, clockwise the long way", 0, kPi / 2, true, kPi / 2, 3, {{-1, -1}, {2, 2}}},
        {"270 to 360 clockwise", 3 * kPi / 2, 2 * kPi, true, 0, 3, {{-1, -1}, {2, 2}}},
        {"270 to 360 counter-clockwise", 3 * kPi / 2, 2 * kPi, false, 0, 1, {{0, -1}, {1, 1}}},
        {"full turn counter-clockwise", 0, 2 * kPi, false, 0, 4, {{-1, -1}, {2, 2}}},
        {"full turn clockwise meets itself", 0, 2 * kPi, true, 0, 0, {{1, 0}, {0, 0}}},
        {"equal angles", 1, 1, false, 1, 0, {{0.5403023f, 0.84147098f}, {0, 0}}},
        // Beyond a whole turn the circle is drawn once and ends where it began.
        {"more than a turn clockwise", 3 * kPi, 0, true, kPi, 4, {{-1, -1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGMutablePathOwner path(CGPathCreateMutable());
        // On an empty path the arc opens with a move to its start point, not a line.
        CGPathAddArc(path.get(), nullptr, 0, 0, 1, static_cast<CGFloat>(c.start),
                     static_cast<CGFloat>(c.end), c.clockwise);
        const std::vector<Element> elements = ElementsOf(path.get());
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements[0].type, kCGPathElementMoveToPoint);
        // The opening move is not a curve, hence the minus one.
        EXPECT_EQ(static_cast<int>(elements.size()) - 1, c.curves);
        EXPECT_POINT_NEAR(elements[0].points[0], std::cos(c.start), std::sin(c.start), 1e-6);
        // Compared with finish rather than end, because the two can differ: from 3π clockwise to 0
        // is one and a half turns, yet the arc stops after a whole one, back at angle π.
        EXPECT_POINT_NEAR(CGPathGetCurrentPoint(path.get()), std::cos(c.finish), std::sin(c.finish),
                          1e-6);
        const CGRect box = CGPathGetPathBoundingBox(path.get());
        EXPECT_NEAR(box.origin.x, c.box.origin.x, 1e-3);
        EXPECT_NEAR(box.origin.y, c.box.origin.y, 1e-3);
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3);
    }
}

TEST(CGPath, ArcJoinsTheCurrentPointWithALine)
{
    CGMutablePathOwner path(CGPathCreateMutable());
    CGPathMoveToPoint(path.get(), nullptr, -5, 0);
    CGPathAddArc(path.get(), nullptr, 0, 0, 1, 0, static_cast<CGFloat>(kPi / 2), false);
    const std::vector<Element> elements = ElementsOf(path.get());
    ASSERT_EQ(Shape(elements), "MLC");
    // The line runs from (-5, 0) to the arc's start at angle 0, which is (1, 0).
    EXPECT_POINT_NEAR(EndOf(elements[1]), 1, 0, 1e-6);

    // An angle that is not a number gives no curve rather than garbage pieces.
    CGMutablePathOwner broken(CGPathCreateMutable());
    CGPathAddArc(broken.get(), nullptr, 0, 0, 1, 0, NAN, false);
    // The opening move is still recorded; only the curve is dropped.
    EXPECT_EQ(Shape(ElementsOf(broken.get())), "M");
}

TEST(CGPath, BoundingBoxesWithAndWithoutControlPoints)
{
    CGMutablePathOwner path(CGPathCreateMutable());
    // An empty path yields the null rectangle, which is distinct from a zero-sized one at the
    // origin.
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(path.get())));
    EXPECT_TRUE(CGRectIsNull(CGPathGetPathBoundingBox(path.get())));

    CGPathMoveToPoint(path.get(), nullptr, 0, 0);
    CGPathAddCurveToPoint(path.get(), nullptr, 0, 10, 10, 10, 10, 0);
    const CGRect withControls = CGPathGetBoundingBox(path.get());
    EXPECT_TRUE(CGRectEqualToRect(withControls, CGRectMake(0, 0, 10, 10)));
    const CGRect tight = CGPathGetPathBoundingBox(path.get());
    // The control points reach y = 10 but the curve does not: at t = 0.5 both middle terms give 3
    // * 0.125 * 10 = 3.75, so it peaks at 7.5.
    EXPECT_NEAR(tight.size.height, 7.5, 1e-5);
    EXPECT_NEAR(tight.size.width, 10, 1e-5);

    // A quadratic curve peaks halfway to its control point.
    CGMutablePathOwner quad(CGPathCreateMutable());
    CGPathMoveToPoint(quad.get(), nullptr, 0, 0);
    CGPathAddQuadCurveToPoint(quad.get(), nullptr, 5, -10, 10, 0);
    EXPECT_NEAR(CGPathGetPathBoundingBox(quad.get()).origin.y, -5, 1e-5);
    EXPECT_NEAR(CGPathGetBoundingBox(quad.get()).origin.y, -10, 1e-5);

    CGMutablePathOwner ellipse(CGPathCreateMutable());
    CGPathAddEllipseInRect(ellipse.get(), nullptr, CGRectMake(10, 20, 30, 40));
    const CGRect e = CGPathGetPathBoundingBox(ellipse.get());
    EXPECT_NEAR(e.origin.x, 10, 1e-4);
    EXPECT_NEAR(e.origin.y, 20, 1e-4);
    EXPECT_NEAR(e.size.width, 30, 1e-4);
    EXPECT_NEAR(e.size.height, 40, 1e-4);
    EXPECT_EQ(Shape(ElementsOf(ellipse.get())), "MCCCCZ");
    // The ellipse starts at the middle of its right side: x = 10 + 30 and y = 20 + 40 / 2. The
    // zero tolerance demands the exact values.
    EXPECT_POINT_NEAR(ElementsOf(ellipse.get())[0].points[0], 40, 40, 0);
}

TEST(CGPath, RectAndCloseTrackTheCurrentPoint)
{
    CGMutablePathOwner path(CGPathCreateMutable());
    CGPathAddRect(path.get(), nullptr, CGRectMake(1, 2, 3, 4));
    std::vector<Element> elements = ElementsOf(path.get());
    ASSERT_EQ(Shape(elements), "MLLLZ");
    const CGPoint corners[] = {{1, 2}, {4, 2}, {4, 6}, {1, 6}};
    // Stops at four because the fifth element is the close, which has no points for EndOf to
    // return.
    for (int i = 0; i < 4; ++i)
        EXPECT_POINT_NEAR(EndOf(elements[static_cast<size_t>(i)]), corners[i].x, corners[i].y, 0);
    // Closing moves the current point back to the subpath's start, not to the last corner at (1,
    // 6).
    EXPECT_POINT_NEAR(CGPathGetCurrentPoint(path.get()), 1, 2, 0);

    // A segment after a close opens a new subpath at the closed one's start.
    CGPathAddLineToPoint(path.get(), nullptr, 9, 9);
    CGPathCloseSubpath(path.get());
    // The second close in a row must add nothing, so the shape below ends in a single Z.
    CGPathCloseSubpath(path.get());
    elements = ElementsOf(path.get());
    ASSERT_EQ(Shape(elements), "MLLLZMLZ");
    // Element 5 is the move inserted by the line after the close; it repeats the rectangle's
    // origin.
    EXPECT_POINT_NEAR(elements[5].points[0], 1, 2, 0);

    // Segments and closes on an empty path are ignored.
    CGMutablePathOwner empty(CGPathCreateMutable());
    CGPathAddLineToPoint(empty.get(), nullptr, 1, 1);
    CGPathAddCurveToPoint(empty.get(), nullptr, 1, 1, 2, 2, 3, 3);
    CGPathCloseSubpath(empty.get());
    EXPECT_TRUE(CGPathIsEmpty(empty.get()));
    EXPECT_POINT_NEAR(CGPathGetCurrentPoint(empty.get()), 0, 0, 0);
}

TEST(CGPath, CopiesAreIndependentAndReferencesCounted)
{
    // Raw references are used here because the retain and release calls are themselves under test,
    // so each count must be balanced by hand.
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 0, 0);
    CGPathAddLineToPoint(path, nullptr, 5, 5);
    CGPathRef copy = CGPathCreateCopy(path);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, path);
    EXPECT_TRUE(CGPathEqualToPath(copy, path));

    CGPathAddLineToPoint(path, nullptr, 7, 0);
    EXPECT_FALSE(CGPathEqualToPath(copy, path));
    EXPECT_POINT_NEAR(CGPathGetCurrentPoint(copy), 5, 5, 0);
    // The original goes first, so everything checked on the copy from here on shows that it does
    // not depend on the original.
    CGPathRelease(path);

    EXPECT_EQ(CGPathRetain(copy), copy);
    CGPathRelease(copy);
    EXPECT_EQ(Shape(ElementsOf(copy)), "ML"); // still alive after one of two releases
    CGPathRelease(copy);

    // A null path is accepted: releasing it does nothing, copying it gives null, and it counts as
    // empty.
    CGPathRelease(nullptr);
    EXPECT_EQ(CGPathCreateCopy(nullptr), nullptr);
    EXPECT_TRUE(CGPathIsEmpty(nullptr));
}

TEST(CGPath, AddPathAppendsTransformedElements)
{
    CGMutablePathOwner square(CGPathCreateMutable());
    CGPathAddRect(square.get(), nullptr, CGRectMake(0, 0, 1, 1));
    const CGAffineTransform move = CGAffineTransformMakeTranslation(10, 0);
    CGMutablePathOwner both(CGPathCreateMutable());
    CGPathAddPath(both.get(), nullptr, square.get());
    CGPathAddPath(both.get(), &move, square.get());
    EXPECT_EQ(Shape(ElementsOf(both.get())), "MLLLZMLLLZ");
    // The squares cover x from 0 to 1 and from 10 to 11, so their union is 11 wide. The transform
    // moves only the appended elements, not those already there.
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(both.get()), CGRectMake(0, 0, 11, 1)));

    // Adding a path to itself doubles it.
    CGPathAddPath(square.get(), nullptr, square.get());
    // Source and destination are the same object here, so the append must stop after the original
    // five elements instead of following the growing path.
    EXPECT_EQ(Shape(ElementsOf(square.get())), "MLLLZMLLLZ");
}

} // namespace
