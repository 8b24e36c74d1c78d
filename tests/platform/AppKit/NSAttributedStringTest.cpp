// Attributed strings (runs of attributes, edits, ranges past the end) and text drawing: upright
// in y-up and flipped contexts, first line at the top, alignment and tail truncation.
#include "AppKit/NSAttributedString.h"
#include "AppKit/NSStringDrawing.h"
#include "DrawingCanvas.h"

#include <gtest/gtest.h>

using AppKitTest::DrawingCanvas;

namespace {

NSAttributeDictionary Red()
{
    return {{NSForegroundColorAttributeName, QVariant::fromValue(NSColor::redColor())}};
}

NSAttributeDictionary Big(CGFloat size = 40)
{
    return {{NSFontAttributeName, QVariant::fromValue(NSFont::boldSystemFontOfSize(size))}};
}

// The y-up bounds of the pixels darker than mid grey, as (left, bottom, right, top); all -1 when
// there are none.
struct Ink {
    int left = -1, bottom = -1, right = -1, top = -1;
};
Ink InkOf(const DrawingCanvas& canvas)
{
    Ink ink;
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x) {
            if (canvas.at(x, y).lightness() > 128)
                continue;
            if (ink.left < 0 || x < ink.left)
                ink.left = x;
            if (ink.right < 0 || x > ink.right)
                ink.right = x;
            if (ink.bottom < 0 || y < ink.bottom)
                ink.bottom = y;
            if (ink.top < 0 || y > ink.top)
                ink.top = y;
        }
    return ink;
}

// Dark pixels in the y-up row.
int DarkInRow(const DrawingCanvas& canvas, int y)
{
    int dark = 0;
    for (int x = 0; x < canvas.image.width(); ++x)
        dark += canvas.at(x, y).lightness() <= 128 ? 1 : 0;
    return dark;
}

} // namespace

TEST(NSAttributedString, RunsFollowEdits)
{
    NSMutableAttributedString text(QStringLiteral("hello world"), Big(12));
    text.addAttributes(Red(), NSMakeRange(6, 5));
    NSRange range;
    NSAttributeDictionary at = text.attributesAtIndex(7, &range);
    EXPECT_EQ(range, NSMakeRange(6, 5));
    EXPECT_EQ(NSColorFromVariant(at.value(NSForegroundColorAttributeName)), NSColor::redColor());
    EXPECT_TRUE(NSFontFromVariant(at.value(NSFontAttributeName))); // added, not replaced
    // The font alone runs over the whole string.
    text.attributeAtIndex(NSFontAttributeName, 2, &range);
    EXPECT_EQ(range, NSMakeRange(0, 11));

    // Replacing takes the first replaced character's attributes; equal runs merge.
    text.replaceCharactersInRange(NSMakeRange(6, 5), QStringLiteral("there!"));
    EXPECT_EQ(text.string(), QStringLiteral("hello there!"));
    text.attributesAtIndex(11, &range);
    EXPECT_EQ(range, NSMakeRange(6, 6));
    text.setAttributes(Big(12), NSMakeRange(6, 6));
    text.attributesAtIndex(0, &range);
    EXPECT_EQ(range, NSMakeRange(0, 12));

    text.removeAttribute(NSFontAttributeName, NSMakeRange(0, 5));
    EXPECT_TRUE(text.attributesAtIndex(0, &range).isEmpty());
    EXPECT_EQ(range, NSMakeRange(0, 5));

    text.appendAttributedString(NSAttributedString(QStringLiteral("!"), Red()));
    EXPECT_EQ(text.length(), 13u);
    const NSAttributedString tail = text.attributedSubstringFromRange(NSMakeRange(11, 2));
    EXPECT_EQ(tail.string(), QStringLiteral("!!"));
    tail.attributesAtIndex(1, &range);
    EXPECT_EQ(range, NSMakeRange(1, 1));
    EXPECT_TRUE(text.attributesAtIndex(99, &range).isEmpty());
    EXPECT_EQ(range, NSMakeRange(99, 0));
}

TEST(NSAttributedString, RangesPastTheEndChangeNothing)
{
    NSMutableAttributedString text(QStringLiteral("abc"));
    const NSMutableAttributedString before = text;
    text.addAttributes(Red(), NSMakeRange(2, 2));
    text.setAttributes(Red(), NSMakeRange(4, 0));
    text.replaceCharactersInRange(NSMakeRange(0xFFFFFFFFu, 2), QStringLiteral("x"));
    text.removeAttribute(NSFontAttributeName, NSMakeRange(1, 0xFFFFFFFFu));
    EXPECT_EQ(text, before);
    EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(1, 3)).length(), 0u);
    // Inserting into an empty string and at the end.
    NSMutableAttributedString empty;
    empty.replaceCharactersInRange(NSMakeRange(0, 0), QStringLiteral("x"));
    empty.replaceCharactersInRange(NSMakeRange(1, 0), QStringLiteral("y"));
    EXPECT_EQ(empty.string(), QStringLiteral("xy"));
}

TEST(NSAttributedString, SizesGrowWithFontAndLines)
{
    const NSSize small = sizeWithAttributes(QStringLiteral("Tessamo"), Big(12));
    const NSSize big = sizeWithAttributes(QStringLiteral("Tessamo"), Big(24));
    const NSSize twoLines = sizeWithAttributes(QStringLiteral("Tessamo\nTessamo"), Big(12));
    EXPECT_GT(small.width, 20);
    EXPECT_GT(small.height, 10);
    EXPECT_NEAR(big.width, 2 * small.width, small.width * 0.2);
    EXPECT_NEAR(twoLines.height, 2 * small.height, 1);
    EXPECT_FLOAT_EQ(twoLines.width, small.width);
    EXPECT_EQ(sizeWithAttributes(QString(), Big()).width, 0);
    // With no attributes: the 12-point user font.
    EXPECT_GT(sizeWithAttributes(QStringLiteral("x"), {}).height, 10);
}

TEST(NSStringDrawing, TextIsUprightAtTheTopOfItsRect)
{
    // An L: its foot (the widest dark row) must be its lowest row, in a y-up context and in one
    // whose transform flips y; and the text starts at the top of the rect.
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "y-up");
        DrawingCanvas canvas(100, 120);
        if (flipped) {
            CGContextTranslateCTM(canvas.context, 0, 120);
            CGContextScaleCTM(canvas.context, 1, -1);
        }
        // In the flipped user space the same rect lies at the bottom of the picture.
        drawInRect(QStringLiteral("L"), NSMakeRect(10, 10, 80, 100), Big(60));
        const Ink ink = InkOf(canvas);
        ASSERT_GE(ink.left, 0);
        EXPECT_GT(DarkInRow(canvas, ink.bottom + 1), 2 * DarkInRow(canvas, ink.top - 1));
        if (!flipped)
            EXPECT_GT(ink.top, 110 - 25); // first line at the top of the rect
        else
            EXPECT_GT(ink.top, 120 - 10 - 25);
        if (!flipped)
            AppKitTest::SavePicture(canvas.image, "text-upright");
    }
}

TEST(NSStringDrawing, AlignmentAndTailTruncation)
{
    const auto styled = [](NSTextAlignment alignment, NSLineBreakMode mode) {
        NSMutableParagraphStyle style = NSParagraphStyle::defaultParagraphStyle().mutableCopy();
        style.setAlignment(alignment);
        style.setLineBreakMode(mode);
        NSAttributeDictionary attributes = Big(20);
        attributes.insert(NSParagraphStyleAttributeName, QVariant::fromValue(style));
        return attributes;
    };
    const struct {
        NSTextAlignment alignment;
        int minLeft, maxRight;
    } cases[] = {{NSLeftTextAlignment, 0, 100},
                 {NSRightTextAlignment, 100, 200},
                 {NSCenterTextAlignment, 50, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        DrawingCanvas canvas(200, 40);
        drawInRect(QStringLiteral("II"), NSMakeRect(0, 0, 200, 40),
                   styled(c.alignment, NSLineBreakByWordWrapping));
        const Ink ink = InkOf(canvas);
        EXPECT_GE(ink.left, c.minLeft);
        EXPECT_LE(ink.right, c.maxRight);
    }

    // Too long for its rect: one line, cut with an ellipsis, nothing past the rect.
    const QString longTitle = QStringLiteral("A title far too long to fit in its box at all");
    DrawingCanvas canvas(200, 60);
    drawInRect(longTitle, NSMakeRect(10, 10, 120, 40),
               styled(NSLeftTextAlignment, NSLineBreakByTruncatingTail));
    const Ink ink = InkOf(canvas);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 130);
    EXPECT_GE(ink.bottom, 10);
    AppKitTest::SavePicture(canvas.image, "text-truncated");
    // Clipped instead, nothing shows past the rect either.
    DrawingCanvas clipped(200, 60);
    drawInRect(longTitle, NSMakeRect(10, 10, 120, 40),
               styled(NSLeftTextAlignment, NSLineBreakByClipping));
    EXPECT_LE(InkOf(clipped).right, 130);
    EXPECT_GT(InkOf(clipped).right, 120);
    // Wrapped instead, the same text takes more than one line.
    DrawingCanvas wrapped(200, 200);
    drawInRect(longTitle, NSMakeRect(10, 10, 120, 180),
               styled(NSLeftTextAlignment, NSLineBreakByWordWrapping));
    const Ink lines = InkOf(wrapped);
    EXPECT_LE(lines.right, 130);
    EXPECT_GT(lines.top - lines.bottom, 40);
}

TEST(NSStringDrawing, DrawAtPointPutsTheBoxBottomLeftThereInColour)
{
    DrawingCanvas canvas(200, 100);
    NSAttributeDictionary attributes = Big(30);
    attributes.insert(NSForegroundColorAttributeName, QVariant::fromValue(NSColor::redColor()));
    const NSSize size = sizeWithAttributes(QStringLiteral("H"), attributes);
    drawAtPoint(QStringLiteral("H"), NSMakePoint(20, 30), attributes);
    const Ink ink = InkOf(canvas); // red is dark enough to count
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.bottom, 30);
    EXPECT_LE(ink.top, 30 + size.height);
    EXPECT_LE(ink.right, 20 + size.width + 1);
    const QColor middle = canvas.at((ink.left + ink.right) / 2, (ink.bottom + ink.top) / 2);
    EXPECT_EQ(middle, QColor(255, 0, 0));
    // Without a current context nothing is drawn and nothing fails.
    NSGraphicsContextScope none(nullptr);
    drawAtPoint(QStringLiteral("HH"), NSMakePoint(0, 0), attributes);
}
