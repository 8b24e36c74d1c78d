// The segmented control: segments and labels, the selection (none, out of range, a removed
// segment), and a real click selecting a segment and sending the action once.
#include "AppKit/NSSegmentedControl.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Stands in for the object that receives the control's action. Q_INVOKABLE makes the method
// callable by name through Qt's meta-object, and the list of senders shows both how often the
// action came and from whom.
class Hearer : public QObject {
    Q_OBJECT
public:
    QList<QObject*> senders;
    Q_INVOKABLE void segmentChosen(QObject* sender) { senders.append(sender); }
};

TEST(NSSegmentedControlTest, SelectionStaysWithinTheSegments)
{
    NSSegmentedControl control;
    EXPECT_EQ(control.selectedSegment(), -1);
    control.setSegmentCount(3);
    control.setLabel_forSegment("A", 0);
    control.setLabel_forSegment("C", 2);
    // There is no segment 7 among three, so the label is dropped and reading it back gives an
    // empty string.
    control.setLabel_forSegment("X", 7);
    EXPECT_EQ(control.labelForSegment(2), "C");
    EXPECT_EQ(control.labelForSegment(7), "");

    control.setSelectedSegment(2);
    EXPECT_EQ(control.selectedSegment(), 2);
    EXPECT_EQ(control.intValue(), 2);
    EXPECT_TRUE(control.segmentButton(2)->isChecked());
    control.setSelectedSegment(1);
    EXPECT_FALSE(control.segmentButton(2)->isChecked());
    // With three segments the valid indexes are 0 to 2. Asking for 3 clears the selection; it
    // neither keeps 1 nor clamps to 2.
    control.setSelectedSegment(3);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_FALSE(control.segmentButton(1)->isChecked());

    control.setSelectedSegment(2);
    // Shrinking to two removes the selected segment 2. The selection becomes -1 instead of moving
    // to a neighbour, and the removed segment's button is null.
    control.setSegmentCount(2);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(control.segmentButton(2), nullptr);
}

TEST(NSSegmentedControlTest, AClickSelectsAndSendsTheActionOnce)
{
    Hearer hearer;
    NSSegmentedControl control;
    control.setFrame(NSMakeRect(0, 0, 150, 22));
    control.setSegmentCount(3);
    control.setTarget(&hearer);
    control.setAction(SEL("segmentChosen:"));
    control.show();
    // Equal widths across the control.
    EXPECT_EQ(control.segmentButton(1)->geometry(), QRect(50, 0, 50, 22));

    QToolButton* last = control.segmentButton(2);
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    EXPECT_EQ(control.selectedSegment(), 2);
    // Stops the test here when nothing was sent, because the next line reads the first entry.
    ASSERT_EQ(hearer.senders.size(), 1);
    EXPECT_EQ(hearer.senders[0], &control);

    // Clicking the selected segment keeps it selected.
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    EXPECT_EQ(control.selectedSegment(), 2);
    EXPECT_TRUE(last->isChecked());

    // A click on segment 0 of the disabled control must leave segment 2 selected.
    control.setEnabled(false);
    QToolButton* first = control.segmentButton(0);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_EQ(control.selectedSegment(), 2);
}

} // namespace

#include "NSSegmentedControlTest.moc"
