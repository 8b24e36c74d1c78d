// The split view: panes (its subviews, in order) side by side or stacked, with a divider between
// each two that the user drags.
//
// Positions. A divider's position is its distance from the split view's top edge (stacked panes,
// the default) or left edge (side-by-side panes), as the platform measures it: for the first
// divider of a stacked view it is the height of the top pane. Panes fill the view between the
// dividers; the last pane takes any change of the view's size.
//
// Delegate (not retained; a destroyed delegate reads as nil). While a divider is dragged the
// view asks it, when it answers them, for the limits of the position:
//   splitView:constrainMinCoordinate:ofSubviewAt: (split view, proposed minimum, divider index)
//   splitView:constrainMaxCoordinate:ofSubviewAt: (split view, proposed maximum, divider index)
// answering a double; the position is then kept inside them. After every change of the panes'
// sizes it hears splitViewDidResizeSubviews: with the split view.
//
// Main thread only.
#pragma once

#include "AppKit/NSView.h"

#include <QPointer>
#include <QVector>

class NSSplitView : public NSView {
    Q_OBJECT
public:
    explicit NSSplitView(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSSplitView() override;

    // NO (the default): panes stacked top to bottom, dividers horizontal.
    Q_INVOKABLE bool isVertical() const { return mVertical; }
    Q_INVOKABLE void setVertical(bool vertical);
    Q_INVOKABLE double dividerThickness() const { return 9; }

    QObject* delegate() const { return mDelegate.data(); }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    // Lays the panes out again from the dividers' positions (panes added since get an even share
    // of the room left). Send it after adding or removing panes.
    Q_INVOKABLE void adjustSubviews();
    // The position of divider `index` (see above); 0 for a divider that does not exist.
    double positionOfDividerAtIndex(int index) const;
    // Moves the divider, kept between its neighbours, and lays the panes out. Not limited by the
    // delegate (as on the platform: that is the drag's business).
    void setPosition_ofDividerAtIndex(double position, int index);
    // The divider's rect in the view's bounds (y up).
    NSRect dividerRect(int index) const;

    void drawRect(NSRect dirtyRect) override;
    // A press on a divider drags it; elsewhere the view's normal handling.
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

protected:
    void resizeSubviewsWithOldSize(NSSize oldSize) override;

private:
    // The view's extent along the panes' axis.
    double length() const;
    // Distance from the top (or left) edge of a point in bounds coordinates.
    double coordinateOf(NSPoint point) const;
    void layOutPanes();
    // Makes the positions list match the panes: one divider fewer than panes.
    void syncDividers();
    double dragLimit(const char* selector, double proposed, int index) const;
    void announceResize();

    bool mVertical = false;
    QPointer<QObject> mDelegate;
    QVector<double> mPositions;
    int mDragging = -1;
    double mGrabOffset = 0;
    bool mLayingOut = false;
};
