/*
 * Checks rectangle and affine transform arithmetic against small results worked out by hand. The
 * rectangle tests cover negative sizes, the null rectangle, the empty rectangle and shared edges,
 * where the functions follow different rules. The transform tests fix the order in which combined
 * steps reach a point, then check inversion and the mapping of rectangles and sizes. Whole-number
 * cases are compared exactly, while those involving rotation allow a small tolerance.
 */
#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Compares the stored origin and size as they are, without standardising first, so a negative
// width fails against its positive equivalent. The default tolerance of 0 makes EXPECT_NEAR demand
// exact equality.
void ExpectRect(CGRect actual, CGFloat x, CGFloat y, CGFloat w, CGFloat h, CGFloat tolerance = 0)
{
    EXPECT_NEAR(actual.origin.x, x, tolerance);
    EXPECT_NEAR(actual.origin.y, y, tolerance);
    EXPECT_NEAR(actual.size.width, w, tolerance);
    EXPECT_NEAR(actual.size.height, h, tolerance);
}

TEST(CGGeometry, NegativeSizesAreReadAsTheirStandardisedRectangle)
{
    // The negative width runs left from 10 to 6 and the negative height runs from 20 to 14, so the
    // middle x is 8.
    const CGRect flipped = CGRectMake(10, 20, -4, -6);
    ExpectRect(CGRectStandardize(flipped), 6, 14, 4, 6);
    EXPECT_EQ(CGRectGetMinX(flipped), 6);
    EXPECT_EQ(CGRectGetMaxY(flipped), 20);
    EXPECT_EQ(CGRectGetMidX(flipped), 8);
    EXPECT_EQ(CGRectGetWidth(flipped), 4);
    EXPECT_TRUE(CGRectEqualToRect(flipped, CGRectMake(6, 14, 4, 6)));
}

TEST(CGGeometry, InsetShrinksOrGrowsAboutTheCentreAndCollapsesToNull)
{
    // The inset is taken from both sides: 10 - 2 * 2 = 6 wide and 8 - 2 * 1 = 6 high.
    ExpectRect(CGRectInset(CGRectMake(0, 0, 10, 8), 2, 1), 2, 1, 6, 6);
    ExpectRect(CGRectInset(CGRectMake(0, 0, 10, 8), -1, -2), -1, -2, 12, 12);
    // Taking 6 from each side of a width of 10 would leave -2, which must give null and not a
    // flipped rectangle.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 10, 8), 6, 0)));
    // Exactly used up is an empty rectangle, not null.
    EXPECT_FALSE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 10, 8), 5, 0)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectInset(CGRectMake(0, 0, 10, 8), 5, 0)));
}

TEST(CGGeometry, UnionAndIntersectionTreatNullAsNoRectangle)
{
    const CGRect a = CGRectMake(0, 0, 10, 10);
    // Together they span x from 0 to 15 and y from -5 to 10.
    ExpectRect(CGRectUnion(a, CGRectMake(5, -5, 10, 10)), 0, -5, 15, 15);
    ExpectRect(CGRectUnion(CGRectNull, a), 0, 0, 10, 10);
    ExpectRect(CGRectUnion(a, CGRectNull), 0, 0, 10, 10);
    EXPECT_TRUE(CGRectIsNull(CGRectUnion(CGRectNull, CGRectNull)));

    ExpectRect(CGRectIntersection(a, CGRectMake(5, 5, 10, 10)), 5, 5, 5, 5);
    // Touching edges: a zero-width common part, and no overlap.
    ExpectRect(CGRectIntersection(a, CGRectMake(10, 0, 5, 5)), 10, 0, 0, 5);
    EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(10, 0, 5, 5)));
    // A gap of 1 leaves no common part, so this is null, unlike the touching case above.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(11, 0, 5, 5))));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectNull)));
    EXPECT_TRUE(CGRectIntersectsRect(a, CGRectMake(9, 9, 5, 5)));
}

TEST(CGGeometry, ContainmentIncludesMinimumEdgesOnly)
{
    // Points on the maximum edges are outside, so neighbouring rectangles never both claim a point
    // on their shared edge.
    const CGRect r = CGRectMake(0, 0, 10, 10);
    struct Case {
        CGPoint point;
        bool inside;
    } const cases[] = {
        {{0, 0}, true},   {{9.99f, 9.99f}, true}, {{10, 5}, false},
        {{5, 10}, false}, {{-0.01f, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGRectContainsPoint(r, c.point), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, CGPointZero));

    // Rectangles may share the maximum edge: 2 + 8 = 10 still fits, 2 + 9 = 11 does not.
    EXPECT_TRUE(CGRectContainsRect(r, r));
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(2, 2, 8, 8)));
    EXPECT_FALSE(CGRectContainsRect(r, CGRectMake(2, 2, 9, 8)));
    EXPECT_FALSE(CGRectContainsRect(r, CGRectNull));
}

TEST(CGGeometry, IntegralCoversTheRectangleWithWholeNumbers)
{
    // x spans 0.5 to 2.5 and widens to 0 to 3; y spans -0.5 to 0.75 and widens to -1 to 1.
    // Rounding origin and size separately could lose part of the area.
    ExpectRect(CGRectIntegral(CGRectMake(0.5f, -0.5f, 2, 1.25f)), 0, -1, 3, 2);
    ExpectRect(CGRectOffset(CGRectMake(1, 2, 3, 4), 10, -2), 11, 0, 3, 4);
}

TEST(CGAffineTransform, ConcatAppliesTheFirstTransformFirst)
{
    const CGAffineTransform scale = CGAffineTransformMakeScale(2, 3);
    const CGAffineTransform move = CGAffineTransformMakeTranslation(10, 20);
    const CGPoint p = CGPointMake(1, 1);

    // (1, 1) scales to (2, 3), then moves to (12, 23). In the other order it moves to (11, 21),
    // then scales to (22, 63).
    const CGPoint scaledThenMoved =
        CGPointApplyAffineTransform(p, CGAffineTransformConcat(scale, move));
    EXPECT_EQ(scaledThenMoved.x, 12);
    EXPECT_EQ(scaledThenMoved.y, 23);
    const CGPoint movedThenScaled =
        CGPointApplyAffineTransform(p, CGAffineTransformConcat(move, scale));
    EXPECT_EQ(movedThenScaled.x, 22);
    EXPECT_EQ(movedThenScaled.y, 63);

    // Translate, Scale and Rotate put their step before the given transform, as a drawing
    // context does with its current transform.
    const CGPoint viaTranslate =
        CGPointApplyAffineTransform(p, CGAffineTransformTranslate(scale, 10, 20));
    EXPECT_EQ(viaTranslate.x, 22);
    EXPECT_EQ(viaTranslate.y, 63);
    const CGPoint viaScale = CGPointApplyAffineTransform(p, CGAffineTransformScale(move, 2, 3));
    EXPECT_EQ(viaScale.x, 12);
    EXPECT_EQ(viaScale.y, 23);
}

TEST(CGAffineTransform, RotationTurnsTowardsPositiveY)
{
    const CGPoint p = CGPointApplyAffineTransform(
        CGPointMake(1, 0),
        CGAffineTransformMakeRotation(static_cast<CGFloat>(std::numbers::pi / 2)));
    // The tolerance is needed because pi / 2 has no exact floating-point value, so its cosine is
    // not quite zero.
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    // The half turn acts first: (1, 0) becomes (-1, 0), then moves to (4, 0). Moving first would
    // end at (-6, 0).
    const CGAffineTransform turned = CGAffineTransformRotate(
        CGAffineTransformMakeTranslation(5, 0), static_cast<CGFloat>(std::numbers::pi));
    const CGPoint q = CGPointApplyAffineTransform(CGPointMake(1, 0), turned);
    EXPECT_NEAR(q.x, 4, 1e-6);
    EXPECT_NEAR(q.y, 0, 1e-6);
}

TEST(CGAffineTransform, InvertUndoesAndLeavesSingularTransformsAlone)
{
    const CGAffineTransform t = CGAffineTransformRotate(
        CGAffineTransformScale(CGAffineTransformMakeTranslation(3, -7), 2, 0.5f), 0.7f);
    const CGPoint p = CGPointMake(4, 9);
    const CGPoint back =
        CGPointApplyAffineTransform(CGPointApplyAffineTransform(p, t), CGAffineTransformInvert(t));
    EXPECT_NEAR(back.x, 4, 1e-5);
    EXPECT_NEAR(back.y, 9, 1e-5);

    // A zero x scale makes the determinant 0 * 2 = 0, so no inverse exists and the input comes
    // back unchanged.
    const CGAffineTransform flat = CGAffineTransformMakeScale(0, 2);
    EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(flat), flat));
    // These factors are powers of two, so their products are exactly 1 and the identity check
    // needs no tolerance.
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformConcat(
        CGAffineTransformMakeScale(2, 4), CGAffineTransformMakeScale(0.5f, 0.25f))));
}

TEST(CGAffineTransform, RectsAndSizesMapThroughTheTransform)
{
    const CGAffineTransform quarterTurn =
        CGAffineTransformMakeRotation(static_cast<CGFloat>(std::numbers::pi / 2));
    // A quarter turn sends (x, y) to (-y, x), so x from 1 to 4 and y from 2 to 6 become x from -6
    // to -2 and y from 1 to 4.
    ExpectRect(CGRectApplyAffineTransform(CGRectMake(1, 2, 3, 4), quarterTurn), -6, 1, 4, 3, 1e-5f);
    EXPECT_TRUE(CGRectIsNull(CGRectApplyAffineTransform(CGRectNull, quarterTurn)));

    // A size has no position, so the translation is ignored; the sign of the scale is kept, giving
    // 4 * -1 = -4.
    const CGSize s = CGSizeApplyAffineTransform(
        CGSizeMake(3, 4), CGAffineTransformTranslate(CGAffineTransformMakeScale(2, -1), 100, 100));
    EXPECT_EQ(s.width, 6);
    EXPECT_EQ(s.height, -4);
}

} // namespace
