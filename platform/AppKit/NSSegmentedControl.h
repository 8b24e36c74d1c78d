// The segmented control: a row of labelled segments of which at most one is selected. Its face
// is a row of native checkable tool buttons in one exclusive group, laid edge to edge across the
// control; a click selects the segment and sends the action with the control as the sender.
// The selection is the control's value: intValue is the selected segment (-1 for none).
//
// Takes no keyboard focus, like every toolkit control. Main thread only.
#pragma once

#include "AppKit/NSControl.h"

#include <QList>
#include <QPointer>

class QButtonGroup;
class QToolButton;

class NSSegmentedControl : public NSControl {
    Q_OBJECT
public:
    explicit NSSegmentedControl(QWidget* parent = nullptr);
    ~NSSegmentedControl() override;

    Q_INVOKABLE int segmentCount() const { return static_cast<int>(mSegments.size()); }
    // Adds or removes segments at the end (a count below 0 is 0); a removed selected segment
    // leaves nothing selected.
    Q_INVOKABLE void setSegmentCount(int count);
    Q_INVOKABLE void setLabel_forSegment(const QString& label, int segment);
    Q_INVOKABLE QString labelForSegment(int segment) const;

    // -1 when no segment is selected.
    Q_INVOKABLE int selectedSegment() const { return mSelected; }
    // Selects the segment; -1, or a segment the control does not have, selects none.
    Q_INVOKABLE void setSelectedSegment(int segment);

    Q_INVOKABLE int controlTint() const { return cell()->controlTint(); }
    Q_INVOKABLE void setControlTint(int tint);

    int intValue() const override { return mSelected; }
    void setIntValue(int value) override { setSelectedSegment(value); }

    // The native face of a segment (for tests that click it); null for a segment it lacks.
    QToolButton* segmentButton(int segment) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutSegments();
    void segmentClicked(int segment);

    QButtonGroup* mGroup;
    QList<QPointer<QToolButton>> mSegments;
    int mSelected = -1;
};
