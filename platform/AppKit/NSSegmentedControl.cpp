/*
 * Builds a row of checkable tool buttons that acts as one control with at most one segment
 * selected. A segment's index is both its place in the list and its id in the button group, so a
 * click arrives as an index. Clicks and changes of count both go through setSelectedSegment, which
 * brings the buttons' checked states in line with the selection. A selection of -1 means none.
 */
#include "AppKit/NSSegmentedControl.h"

#include <QButtonGroup>
#include <QPalette>
#include <QToolButton>

#include <algorithm>

NSSegmentedControl::NSSegmentedControl(QWidget* parent)
    : NSControl(parent), mGroup(new QButtonGroup(this))
{
    // Exclusivity is kept by the control itself, so that "none selected" stays possible.
    mGroup->setExclusive(false);
    connect(mGroup, &QButtonGroup::idClicked, this, &NSSegmentedControl::segmentClicked);
}

NSSegmentedControl::~NSSegmentedControl() = default;

void NSSegmentedControl::setSegmentCount(int count)
{
    count = std::max(count, 0);
    while (segmentCount() > count) {
        // Removing from the end leaves the remaining ids equal to their indexes.
        QToolButton* last = mSegments.takeLast();
        mGroup->removeButton(last);
        delete last;
    }
    while (segmentCount() < count) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The id is taken before the append, when the count is still the new button's index.
        mGroup->addButton(button, segmentCount());
        mSegments.append(button);
        // Qt keeps a child hidden if it is added after its parent was shown, so it is shown
        // explicitly.
        button->show();
    }
    // Shrinking from 5 segments to 3 clears a selection of 4 but keeps a selection of 1.
    if (mSelected >= count)
        mSelected = -1;
    setSelectedSegment(mSelected);
    layOutSegments();
}

void NSSegmentedControl::setLabel_forSegment(const QString& label, int segment)
{
    if (QToolButton* button = segmentButton(segment))
        button->setText(label);
}

QString NSSegmentedControl::labelForSegment(int segment) const
{
    const QToolButton* button = segmentButton(segment);
    return button != nullptr ? button->text() : QString();
}

void NSSegmentedControl::setSelectedSegment(int segment)
{
    // An index out of range deselects every segment. setChecked does not emit idClicked, so this
    // cannot come back as a click.
    mSelected = segment >= 0 && segment < segmentCount() ? segment : -1;
    for (int i = 0; i < segmentCount(); ++i)
        if (mSegments[i])
            mSegments[i]->setChecked(i == mSelected);
    valueChanged();
}

void NSSegmentedControl::setControlTint(int tint)
{
    cell()->setControlTint(tint);
    // The selected segment shows the tint as the native face's highlight.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, NSColorForControlTint(tint));
    for (const QPointer<QToolButton>& button : mSegments)
        if (button)
            button->setPalette(tinted);
    setNeedsDisplay(true);
}

QToolButton* NSSegmentedControl::segmentButton(int segment) const
{
    // Null for an index out of range, which the label methods test for.
    return segment >= 0 && segment < segmentCount() ? mSegments[segment].data() : nullptr;
}

void NSSegmentedControl::resizeEvent(QResizeEvent* event)
{
    NSControl::resizeEvent(event);
    layOutSegments();
}

void NSSegmentedControl::layOutSegments()
{
    const int count = segmentCount();
    if (count == 0)
        return;
    // Equal widths; the last segment takes what the division leaves.
    const int width = QWidget::width();
    // A width of 100 over 3 segments gives 33, 33 and 34, so no gap is left at the right edge.
    const int step = width / count;
    for (int i = 0; i < count; ++i) {
        const int x = i * step;
        const int w = i == count - 1 ? width - x : step;
        if (mSegments[i])
            mSegments[i]->setGeometry(x, 0, w, QWidget::height());
    }
}

void NSSegmentedControl::segmentClicked(int segment)
{
    if (!isEnabled())
        return;
    // The click has already toggled the button, so clicking the selected segment would uncheck it;
    // this checks it again. It runs before the action so that the target reads the new selection.
    setSelectedSegment(segment);
    (void)sendAction(action(), target());
}
