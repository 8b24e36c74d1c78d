/*
 * Checks rectangle arithmetic on small integers: sizes, centring and placement by code. Expected
 * edges are written out in full, in the order top, left, bottom, right, and halves are always cut
 * toward the smaller distance. What the cases pin down is which edges are derived from the size
 * and which from the outer rectangle.
 */
#include "QClasses/QRect.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const QClasses::QRect& r, int top, int left, int bottom, int right)
{
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

TEST(QRect, DimensionsSizeAndPoints)
{
    const QClasses::QRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Dimensions(), (Point{20, 40}));
    EXPECT_TRUE(r.IsSameSize(QClasses::QRect(0, 0, 20, 40)));
    EXPECT_FALSE(r.IsSameSize(QClasses::QRect(0, 0, 40, 20)));
    // QSize takes the width first, while Point and QPoint store the height as v ahead of h.
    const QClasses::QPoint fromSize(QClasses::QSize(640, 480));
    EXPECT_EQ(fromSize.v, 480);
    EXPECT_EQ(fromSize.h, 640);
}

TEST(QRect, CenteringTruncatesHalves)
{
    struct Case {
        QClasses::QRect outer;
        SInt16 width, height;
        int top, left, bottom, right;
    };
    // The truncated half difference is applied from both sides: (101 - 50) / 2 gives 25, so the
    // edges are 25 and 101 - 25 = 76.
    const Case cases[] = {
        {QClasses::QRect(0, 0, 101, 100), 50, 50, 25, 25, 76,
         75}, // odd height difference: one taller
        {QClasses::QRect(10, 10, 20, 20), 4, 6, 12, 13, 18, 17},
        {QClasses::QRect(0, 0, 10, 10), 20, 20, -5, -5, 15, 15}, // larger than the outer rectangle
    };
    for (const Case& c : cases) {
        QClasses::QRect r;
        r.CenterIn(c.outer, c.width, c.height);
        ExpectRect(r, c.top, c.left, c.bottom, c.right);
    }
    const QClasses::QRect frame(100, 200, 201, 401);
    // Unlike CenterIn, this keeps the given size: the top is 100 + 25 = 125 and the bottom 125 +
    // 50 = 175, though the height difference of 51 is odd.
    ExpectRect(frame.GetCenteredRectWithin(QClasses::QRect(0, 0, 50, 50)), 125, 275, 175, 325);
    ExpectRect(frame.GetCenteredRectWithin(QClasses::QRect(0, 0, 51, 51)), 125, 275, 176, 326);
    // 0.5 × 101 = 50.5 and 0.5 × 201 = 100.5, both truncated.
    ExpectRect(frame.GetCenteredRectScaled(0.5f), 125, 250, 175, 350);
}

TEST(QRect, RelativePlacementByCode)
{
    const QClasses::QSize size(10, 6);
    struct Case {
        int code;
        int top, left; // of a 10 × 6 rectangle in (20, 30, 120, 230) with inset 2
    };
    // Centred in (20, 30, 120, 230): top 20 + 47 = 67, left 30 + 95 = 125.
    const Case cases[] = {
        {0, 22, 32}, {1, 22, 218}, {2, 112, 32}, {3, 112, 218}, {4, 2, 125},
        {5, 67, 2},  {6, 67, 188}, {7, 92, 125}, {99, 2, 2},
    };
    const QClasses::QRect within(20, 30, 120, 230);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QClasses::QRect r = within.GetRelativeRectWithin(
            size, static_cast<QClasses::QRect::RelativePosition>(c.code), 2);
        ExpectRect(r, c.top, c.left, c.top + 6, c.left + 10);
    }
    // The rectangle form uses only the other rectangle's size.
    ExpectRect(within.GetRelativeRectWithin(QClasses::QRect(500, 500, 506, 510),
                                            QClasses::QRect::kBottomRight, 0),
               114, 220, 120, 230);
}

} // namespace
