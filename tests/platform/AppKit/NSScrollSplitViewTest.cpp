// Split views and scroll views. Split views: panes stacked between dividers, the last pane taking a
// size change, and real drags of a divider kept between its neighbours and inside the delegate's
// limits. Scroll views: the document's top shown first, scrolling by scroller and wheel, a
// document that changes size kept in step.
#include "AppKit/NSScrollView.h"
#include "AppKit/NSSplitView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Limits the first divider to 100..300 and counts the resize notifications.
class Limits : public QObject {
    Q_OBJECT
public:
    int resized = 0;
    Q_INVOKABLE double splitView_constrainMinCoordinate_ofSubviewAt(QObject*, double proposed, int)
    {
        return std::max(proposed, 100.0);
    }
    Q_INVOKABLE double splitView_constrainMaxCoordinate_ofSubviewAt(QObject*, double proposed, int)
    {
        return std::min(proposed, 300.0);
    }
    Q_INVOKABLE void splitViewDidResizeSubviews(QObject*) { ++resized; }
};

void Drag(NSSplitView& split, int fromRow, int toRow)
{
    const int x = split.width() / 2;
    QTest::mousePress(&split, Qt::LeftButton, Qt::NoModifier, QPoint(x, fromRow));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, toRow),
                     QPointF(split.mapToGlobal(QPoint(x, toRow))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&split, &move);
    QTest::mouseRelease(&split, Qt::LeftButton, Qt::NoModifier, QPoint(x, toRow));
}

} // namespace

TEST(NSSplitViewTest, StackedPanesFillTheViewAndTheLastTakesASizeChange)
{
    NSSplitView split(NSMakeRect(0, 0, 200, 409));
    auto* top = new NSView(NSMakeRect(0, 0, 10, 10), &split);
    auto* bottom = new NSView(NSMakeRect(0, 0, 10, 10), &split);
    split.adjustSubviews();
    // Two panes share 400 points evenly around one 9-point divider.
    EXPECT_DOUBLE_EQ(split.positionOfDividerAtIndex(0), 200);
    EXPECT_DOUBLE_EQ(top->frame().origin.y, 209);
    EXPECT_DOUBLE_EQ(top->frame().size.height, 200);
    EXPECT_DOUBLE_EQ(bottom->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(bottom->frame().size.height, 200);
    EXPECT_DOUBLE_EQ(top->frame().size.width, 200);

    split.setPosition_ofDividerAtIndex(120, 0);
    EXPECT_DOUBLE_EQ(top->frame().size.height, 120);
    EXPECT_DOUBLE_EQ(bottom->frame().size.height, 280);
    split.setFrameSize(NSMakeSize(200, 509));
    EXPECT_DOUBLE_EQ(split.positionOfDividerAtIndex(0), 120);
    EXPECT_DOUBLE_EQ(top->frame().size.height, 120);
    EXPECT_DOUBLE_EQ(bottom->frame().size.height, 380);
    // Never past the view's end.
    split.setPosition_ofDividerAtIndex(5000, 0);
    EXPECT_DOUBLE_EQ(split.positionOfDividerAtIndex(0), 500);
    EXPECT_DOUBLE_EQ(bottom->frame().size.height, 0);
}

TEST(NSSplitViewTest, DraggedDividerStaysInsideTheDelegatesLimits)
{
    Limits limits;
    NSSplitView split(NSMakeRect(0, 0, 200, 409));
    new NSView(NSMakeRect(0, 0, 10, 10), &split);
    new NSView(NSMakeRect(0, 0, 10, 10), &split);
    split.setDelegate(&limits);
    split.adjustSubviews();
    split.resize(200, 409);
    split.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
    const struct {
        int to;
        double expected;
    } drags[] = {{250, 250}, {20, 100}, {380, 300}, {150, 150}};
    for (const auto& d : drags) {
        const double from = split.positionOfDividerAtIndex(0);
        Drag(split, int(from) + 4, d.to + 4);
        EXPECT_DOUBLE_EQ(split.positionOfDividerAtIndex(0), d.expected) << d.to;
    }
    EXPECT_GT(limits.resized, 0);
    // A press away from the divider moves nothing.
    Drag(split, 50, 10);
    EXPECT_DOUBLE_EQ(split.positionOfDividerAtIndex(0), 150);
}

TEST(NSScrollViewTest, DocumentShowsItsTopAndScrollsByScrollerAndWheel)
{
    NSScrollView scroll(NSMakeRect(0, 0, 115, 100));
    auto* document = new NSView(NSMakeRect(0, 0, 100, 400));
    scroll.setDocumentView(document);
    EXPECT_EQ(document->superview(), scroll.contentView());
    EXPECT_DOUBLE_EQ(scroll.contentView()->frame().size.width, 100);
    // The top of the document meets the top of the clip area.
    EXPECT_DOUBLE_EQ(document->frame().origin.y, -300);
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->knobProportion(), 0.25);

    scroll.scrollToOffset(120);
    EXPECT_DOUBLE_EQ(document->frame().origin.y, -180);
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->doubleValue(), 0.4);
    scroll.scrollToOffset(1e9);
    EXPECT_DOUBLE_EQ(scroll.scrollOffset(), 300);

    // The scroller's face moves the document.
    scroll.verticalScroller()->face()->setValue(scroll.verticalScroller()->face()->maximum() / 2);
    EXPECT_NEAR(scroll.scrollOffset(), 150, 0.1);

    // One wheel notch down scrolls 40 points.
    scroll.scrollToOffset(0);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&scroll, &wheel);
    EXPECT_DOUBLE_EQ(scroll.scrollOffset(), 40);

    // On screen, a document grown or shrunk keeps its top in place; a short one is pinned to
    // the top.
    scroll.resize(115, 100);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    document->setFrameSize(NSMakeSize(100, 60));
    EXPECT_DOUBLE_EQ(scroll.scrollOffset(), 0);
    EXPECT_DOUBLE_EQ(document->frame().origin.y, 40);
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->knobProportion(), 1.0);
    EXPECT_FALSE(scroll.verticalScroller()->face()->isEnabled());

    scroll.verticalScroller()->setControlTint(NSGraphiteControlTint);
    EXPECT_EQ(scroll.verticalScroller()->controlTint(), NSGraphiteControlTint);
}

#include "NSScrollSplitViewTest.moc"
