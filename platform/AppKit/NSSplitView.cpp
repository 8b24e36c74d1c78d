/*
 * Lays out subviews in a row or a stack with draggable dividers between them. mPositions holds the
 * near edge of each divider, measured from the left when vertical and from the top otherwise, and
 * the pane frames are derived from it. Changes go through syncDividers, which matches the number
 * of dividers to the panes, and then layOutPanes, which sets the frames and tells the delegate. A
 * drag asks the delegate for limits and then moves the divider through
 * setPosition_ofDividerAtIndex.
 */
#include "AppKit/NSSplitView.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGContext.h"

#include <algorithm>

NSSplitView::NSSplitView(NSRect frame, QWidget* parent) : NSView(frame, parent) {}

NSSplitView::~NSSplitView() = default;

void NSSplitView::setVertical(bool vertical)
{
    if (vertical == mVertical)
        return;
    mVertical = vertical;
    // Distances along the old axis mean nothing on the new one, so the dividers are dropped and
    // adjustSubviews spreads them evenly again.
    mPositions.clear();
    adjustSubviews();
}

double NSSplitView::length() const
{
    const NSRect b = bounds();
    return mVertical ? b.size.width : b.size.height;
}

double NSSplitView::coordinateOf(NSPoint point) const
{
    const NSRect b = bounds();
    // The view's y runs upward but positions count down from the top: in bounds 200 high starting
    // at 0, y = 150 is position 50.
    return mVertical ? point.x - b.origin.x : b.origin.y + b.size.height - point.y;
}

void NSSplitView::syncDividers()
{
    const int dividers = std::max<double>(static_cast<int>(subviews().size()) - 1, 0);
    // Dividers are dropped from the end, whichever pane was removed.
    if (mPositions.size() > dividers) {
        mPositions.resize(dividers);
        return;
    }
    // New dividers share the room after the last one evenly.
    const double thickness = dividerThickness();
    const double start = mPositions.isEmpty() ? 0 : mPositions.last() + thickness;
    const int added = dividers - static_cast<int>(mPositions.size());
    const double room = std::max<double>(length() - start - added * thickness, 0.0);
    // With a length of 320, a thickness of 10 and two new dividers, the room is 300 and the share
    // 100. The dividers land at 100 and 210, leaving three panes of 100.
    const double share = room / (added + 1);
    double at = start;
    for (int i = 0; i < added; ++i) {
        at += share;
        mPositions.append(at);
        at += thickness;
    }
}

void NSSplitView::adjustSubviews()
{
    syncDividers();
    layOutPanes();
}

double NSSplitView::positionOfDividerAtIndex(int index) const
{
    return index >= 0 && index < mPositions.size() ? mPositions[index] : 0;
}

void NSSplitView::setPosition_ofDividerAtIndex(double position, int index)
{
    // Gives a pane added since the last layout its divider before the index is checked.
    syncDividers();
    if (index < 0 || index >= mPositions.size())
        return;
    const double thickness = dividerThickness();
    const double low = index > 0 ? mPositions[index - 1] + thickness : 0.0;
    const double high =
        index + 1 < mPositions.size() ? mPositions[index + 1] - thickness : length() - thickness;
    // The divider stops at its neighbours and does not push them: between dividers at 100 and 300,
    // with a thickness of 10, it can go from 110 to 290. If there is no room, the low limit wins,
    // as std::clamp needs ordered bounds.
    mPositions[index] = std::clamp<double>(position, low, std::max<double>(low, high));
    layOutPanes();
}

NSRect NSSplitView::dividerRect(int index) const
{
    const NSRect b = bounds();
    const double at = positionOfDividerAtIndex(index);
    const double thickness = dividerThickness();
    if (mVertical)
        return NSMakeRect(b.origin.x + at, b.origin.y, thickness, b.size.height);
    // The rect starts at its lower edge, so the thickness is taken off too: a divider at 50 in a
    // height of 200, 10 thick, has y = 140.
    return NSMakeRect(b.origin.x, b.origin.y + b.size.height - at - thickness, b.size.width,
                      thickness);
}

void NSSplitView::layOutPanes()
{
    const QList<NSView*> panes = subviews();
    if (panes.isEmpty())
        return;
    // Setting the frames may lead back to resizeSubviewsWithOldSize, which returns at once while
    // this is set.
    mLayingOut = true;
    const NSRect b = bounds();
    const double thickness = dividerThickness();
    double start = 0;
    for (int i = 0; i < panes.size(); ++i) {
        const double end = i < mPositions.size() ? mPositions[i] : length();
        const double extent = std::max<double>(end - start, 0.0);
        if (mVertical)
            panes[i]->setFrame(NSMakeRect(b.origin.x + start, b.origin.y, extent, b.size.height));
        else
            panes[i]->setFrame(
                NSMakeRect(b.origin.x, b.origin.y + b.size.height - end, b.size.width, extent));
        start = end + thickness;
    }
    mLayingOut = false;
    setNeedsDisplay(true);
    // A delegate that moves a divider from this message comes back through layOutPanes and is told
    // again, so it must stop once the position is right.
    announceResize();
}

void NSSplitView::announceResize()
{
    const SEL didResize("splitViewDidResizeSubviews:");
    if (respondsToSelector(mDelegate.data(), didResize))
        NSInvokeSelector(mDelegate.data(), didResize, {NSArg(this)});
}

void NSSplitView::resizeSubviewsWithOldSize(NSSize)
{
    // The dividers keep their distance from the top (left) edge; the last pane takes the change.
    if (mLayingOut)
        return;
    const double thickness = dividerThickness();
    // Goes from the last divider to the first because each limit depends on the next one's new
    // position. With a length of 160 and a thickness of 10, dividers at 150 and 250 become 140 and
    // 150.
    for (int i = static_cast<int>(mPositions.size()) - 1; i >= 0; --i) {
        const double high = (i + 1 < mPositions.size() ? mPositions[i + 1] : length()) - thickness;
        mPositions[i] = std::max<double>(std::min(mPositions[i], high), 0.0);
    }
    adjustSubviews();
}

double NSSplitView::dragLimit(const char* selector, double proposed, int index) const
{
    const SEL limit(selector);
    QObject* delegate = mDelegate.data();
    // With no delegate method, or when the call fails, the neighbour's limit stands.
    if (!respondsToSelector(delegate, limit))
        return proposed;
    QVariant answer;
    if (!NSInvokeSelector(delegate, limit,
                          {NSArg(const_cast<NSSplitView*>(this)), NSArg(QVariant(proposed)),
                           NSArg(QVariant(index))},
                          &answer))
        return proposed;
    return answer.toDouble();
}

void NSSplitView::drawRect(NSRect)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    for (int i = 0; i < mPositions.size(); ++i) {
        const NSRect r = dividerRect(i);
        CGContextSetRGBFillColor(context, 0.78, 0.78, 0.78, 1);
        CGContextFillRect(context, r);
        // The dimple in the middle shows where to grab.
        const double cx = r.origin.x + r.size.width / 2;
        const double cy = r.origin.y + r.size.height / 2;
        CGContextSetRGBFillColor(context, 0.45, 0.45, 0.45, 1);
        CGContextFillEllipseInRect(context, CGRectMake(cx - 3, cy - 3, 6, 6));
    }
}

void NSSplitView::mouseDown(NSEvent* event)
{
    const NSPoint at = convertPoint_fromView(event->locationInWindow(), nullptr);
    for (int i = 0; i < mPositions.size(); ++i) {
        if (NSMouseInRect(at, dividerRect(i), false)) {
            mDragging = i;
            // Remembers where in the divider the press fell, so it does not jump to the mouse:
            // pressed at 104 with the divider at 100, a drag to 154 puts it at 150.
            mGrabOffset = coordinateOf(at) - mPositions[i];
            return;
        }
    }
    NSView::mouseDown(event);
}

void NSSplitView::mouseDragged(NSEvent* event)
{
    if (mDragging < 0) {
        NSView::mouseDragged(event);
        return;
    }
    const int i = mDragging;
    const NSPoint at = convertPoint_fromView(event->locationInWindow(), nullptr);
    const double thickness = dividerThickness();
    const double low = i > 0 ? mPositions[i - 1] + thickness : 0.0;
    const double high = (i + 1 < mPositions.size() ? mPositions[i + 1] : length()) - thickness;
    const double minimum = dragLimit("splitView:constrainMinCoordinate:ofSubviewAt:", low, i);
    const double maximum = dragLimit("splitView:constrainMaxCoordinate:ofSubviewAt:", high, i);
    const double wanted = coordinateOf(at) - mGrabOffset;
    // The minimum wins if the delegate's limits cross. The setter clamps again to the neighbours,
    // so an answer beyond them cannot make dividers overlap when there is room.
    setPosition_ofDividerAtIndex(
        std::clamp<double>(wanted, minimum, std::max<double>(minimum, maximum)), i);
}

void NSSplitView::mouseUp(NSEvent* event)
{
    if (mDragging < 0) {
        NSView::mouseUp(event);
        return;
    }
    mDragging = -1;
}

NS_REGISTER_CLASS(NSSplitView);
