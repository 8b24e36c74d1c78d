/*
 * Fits a window to the size of the video frame it shows and brings it back to its laid-out size.
 * The work sits in a mix-in shared by a window class and a panel class; each of these keeps its
 * own defaults record and passes it in. The defaults must be recorded before a restore or a fit,
 * which awakeFromNib does; without them those calls report and change nothing. A fit first goes
 * back to the recorded sizes and only then applies the new one, so repeated fits do not add up.
 */
#include "CocoaX/NSUIVideoFrameWindow.h"

#include "CocoaX/CocoaXVerify.h"

#include <algorithm>

namespace {

// Compares exactly, without a tolerance: frames that differ by a fraction of a point count as
// different and are set again.
bool SameRect(NSRect a, NSRect b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

} // namespace

NS_REGISTER_CLASS(NSUIVideoFrameWindow);
NS_REGISTER_CLASS(NSUIVideoFramePanel);

// The mix-in does not derive from NSWindow, so this casts across to the other base of the complete
// object. The result is null when that object is not a window, which is why callers check it.
NSWindow* category_NSUIVideoFrameWindowPrivate::videoWindow()
{
    return dynamic_cast<NSWindow*>(this);
}

const NSWindow* category_NSUIVideoFrameWindowPrivate::videoWindow() const
{
    return dynamic_cast<const NSWindow*>(this);
}

void category_NSUIVideoFrameWindowPrivate::recordDefaultFrameViewSize(
    tagNSUIVideoFrameWindowSelf* record)
{
    NSWindow* window = videoWindow();
    // A record already marked is left alone, so a frame changed by a fit cannot replace the
    // laid-out one.
    if (record == nullptr || window == nullptr || record->mDefaultRecorded)
        return;
    record->mDefaultFrameBounds = window->frame();
    NSView* view = videoFrameView();
    if (CocoaXVerifyText(view != nullptr, " code : [self videoFrameView]"))
        record->mDefaultVideoFrame = view->frame();
    // Marked even when there was no view. The video frame then keeps the value it had in the
    // record, which is zero after awakeFromNib.
    record->mDefaultRecorded = true;
}

void category_NSUIVideoFrameWindowPrivate::restoreDefaultFrameSize(
    tagNSUIVideoFrameWindowSelf* record)
{
    restoreDefaultFrameSize_withAnimation(record, false);
}

void category_NSUIVideoFrameWindowPrivate::restoreDefaultFrameSize_withAnimation(
    tagNSUIVideoFrameWindowSelf* record, bool animate)
{
    NSWindow* window = videoWindow();
    if (record == nullptr || window == nullptr ||
        !CocoaXVerifyText(record->mDefaultRecorded, " code : vSelf.mDefaultRecorded"))
        return;
    if (SameRect(window->frame(), record->mDefaultFrameBounds))
        return;
    // The flag serves as both the display and the animate argument.
    window->setFrame_display_animate(record->mDefaultFrameBounds, animate, animate);
}

void category_NSUIVideoFrameWindowPrivate::restoreDefaultViewSize(
    tagNSUIVideoFrameWindowSelf* record)
{
    if (record == nullptr ||
        !CocoaXVerifyText(record->mDefaultRecorded, " code : vSelf.mDefaultRecorded"))
        return;
    NSView* view = videoFrameView();
    if (view == nullptr || SameRect(view->frame(), record->mDefaultVideoFrame))
        return;
    view->setFrameSize(record->mDefaultVideoFrame.size);
    view->setFrameOrigin(record->mDefaultVideoFrame.origin);
}

void category_NSUIVideoFrameWindowPrivate::restoreDefaultFrameViewSize(
    tagNSUIVideoFrameWindowSelf* record)
{
    // The window goes first: resizing it can also resize the view through its autoresizing mask,
    // and the view's recorded frame must be the last one set.
    restoreDefaultFrameSize(record);
    restoreDefaultViewSize(record);
}

void category_NSUIVideoFrameWindowPrivate::restoreDefaultSizeKeepingTopLeft(
    tagNSUIVideoFrameWindowSelf* record)
{
    NSWindow* window = videoWindow();
    if (record == nullptr || window == nullptr ||
        !CocoaXVerifyText(record->mDefaultRecorded, " code : vSelf.mDefaultRecorded"))
        return;
    const NSRect now = window->frame();
    const NSSize size = record->mDefaultFrameBounds.size;
    // With y upward the origin is the bottom-left corner, so the top edge is origin.y + height. A
    // window at y 100 and 500 high, with a recorded height of 400, gets y = 100 + 500 - 400 = 200,
    // and its top stays at 600.
    const NSRect wanted{{now.origin.x, now.origin.y + now.size.height - size.height}, size};
    if (!SameRect(now, wanted))
        window->setFrame_display_animate(wanted, false, false);
}

void category_NSUIVideoFrameWindowPrivate::resizeWindowBySizeDelta_withAnimation(NSSize delta,
                                                                                 bool animate)
{
    NSWindow* window = videoWindow();
    if (window == nullptr)
        return;
    // Only the size changes here, so the top edge moves by delta.height;
    // resizeWindowKeepingTopLeft is the variant that holds the top edge.
    NSRect frame = window->frame();
    frame.size.width += delta.width;
    frame.size.height += delta.height;
    window->setFrame_display_animate(frame, true, animate);
}

void category_NSUIVideoFrameWindowPrivate::resizeWindowKeepingTopLeft(NSSize delta)
{
    NSWindow* window = videoWindow();
    if (window == nullptr)
        return;
    NSRect frame = window->frame();
    frame.size.width += delta.width;
    frame.size.height += delta.height;
    // The bottom edge drops by as much as the height grows. With a delta of 80, y 200 and height
    // 400 become 120 and 480, and the top stays at 600. A negative delta raises the bottom edge
    // instead.
    frame.origin.y -= delta.height;
    window->setFrame_display_animate(frame, true, false);
}

void category_NSUIVideoFrameWindowPrivate::resizeVideoFrameViewCenteredIn_useVideoFrameViewSize(
    NSRect area, NSSize size)
{
    NSView* view = videoFrameView();
    if (view == nullptr)
        return;
    // Half the spare width goes on each side: an area at x 10 and 640 wide puts a 480 wide view at
    // 10 + 80 = 90. A view wider than the area gets a negative offset and overhangs both sides
    // equally.
    const CGFloat x = size.width != area.size.width
                          ? area.origin.x + (area.size.width - size.width) * CGFloat(0.5)
                          : area.origin.x;
    const CGFloat y = size.height != area.size.height
                          ? area.origin.y + (area.size.height - size.height) * CGFloat(0.5)
                          : area.origin.y;
    view->setFrameSize(size);
    view->setFrameOrigin(NSPoint{x, y});
    // The whole content view is marked, not just the video view, because a moved or smaller view
    // uncovers parts of what lies around it.
    if (NSWindow* window = videoWindow(); window != nullptr && window->contentView() != nullptr)
        window->contentView()->setNeedsDisplay(true);
}

void category_NSUIVideoFrameWindowPrivate::
    resizeVideoFrameViewCenteredInDefault_useVideoFrameViewSize(tagNSUIVideoFrameWindowSelf* record,
                                                                NSSize size)
{
    if (record == nullptr)
        return;
    resizeVideoFrameViewCenteredIn_useVideoFrameViewSize(record->mDefaultVideoFrame, size);
}

NSSize category_NSUIVideoFrameWindowPrivate::videoWindowFrameSizeDifference(
    const tagNSUIVideoFrameWindowSelf* record) const
{
    if (record == nullptr)
        return NSSize{0, 0};
    // Taken from the recorded frames, not the current ones, so a fit does not change the answer. A
    // 680x520 window with a 640x480 view gives 40x40.
    return NSSize{record->mDefaultFrameBounds.size.width - record->mDefaultVideoFrame.size.width,
                  record->mDefaultFrameBounds.size.height - record->mDefaultVideoFrame.size.height};
}

bool category_NSUIVideoFrameWindowPrivate::resizeWindowForVideoFrameSize_useVideoFrameViewSize(
    tagNSUIVideoFrameWindowSelf* record, NSSize size)
{
    NSWindow* window = videoWindow();
    if (record == nullptr || window == nullptr ||
        !CocoaXVerifyText(record->mDefaultRecorded, " code : vSelf.mDefaultRecorded"))
        return false;
    // Hidden while the window passes through the recorded layout on its way to the new one, so the
    // steps between do not show. Every branch below runs on to the matching setHidden(false).
    NSView* view = videoFrameView();
    if (view != nullptr)
        view->setHidden(true);

    // Back to the recorded layout, but where the window is now: a fit changes the window's
    // size, never its place.
    restoreDefaultSizeKeepingTopLeft(record);
    // Comes after the window's restore, which may have resized the view through its autoresizing
    // mask.
    restoreDefaultViewSize(record);
    // Read after the restore, since the window deltas below are measured from this size. Without a
    // view the recorded size stands in.
    const NSSize current = view != nullptr ? view->frame().size : record->mDefaultVideoFrame.size;
    const NSRect recorded = record->mDefaultVideoFrame;
    const CGFloat w = size.width;
    const CGFloat h = size.height;
    const CGFloat dw = recorded.size.width;
    const CGFloat dh = recorded.size.height;

    bool resized = true;
    if (current.width == w && current.height == h) {
        resized = false;
    } else if (w < dw && h < dh) {
        // With a recorded view of 640x480, a 320x240 frame leaves the window alone and sits 160 in
        // from the left and 120 up from the bottom of the recorded area.
        resizeVideoFrameViewCenteredInDefault_useVideoFrameViewSize(record, size);
    } else if (w < dw && h >= dh) {
        // A square area as wide as the frame's larger side, so that a frame a little narrower
        // than the recorded view but wider than tall is never clipped.
        const CGFloat side = std::max(w, h);
        // With a recorded view of 640x480, a 480x640 frame gives side 640 and grow 0x160; the area
        // becomes 640x640 and the view sits 80 in from its left. A 600x500 frame gives side 600
        // and grow -40x20, so the window gets narrower and the area fits the frame exactly.
        const NSSize grow{side - current.width, h - current.height};
        resizeWindowKeepingTopLeft(grow);
        resizeVideoFrameViewCenteredIn_useVideoFrameViewSize(
            NSRect{recorded.origin, {grow.width + dw, grow.height + dh}}, size);
    } else if (w == dw && h == dh) {
        // Already the recorded layout.
    } else {
        // Each axis changes by its own difference: for a recorded 640x480, an 800x400 frame makes
        // the window 160 wider and 80 lower. Nothing sets the view's frame here, so the view
        // depends on its autoresizing mask to reach the new size.
        resizeWindowKeepingTopLeft(NSSize{w - current.width, h - current.height});
    }

    if (view != nullptr)
        view->setHidden(false);
    return resized;
}

// ---- The two classes ----

NSUIVideoFrameWindow::~NSUIVideoFrameWindow() = default;

void NSUIVideoFrameWindow::awakeFromNib()
{
    CocoaXVerifyText(videoFrameView() != nullptr, " code : videoFrameView");
    // Clears the recorded mark, so waking again records the present frames despite the once-only
    // check.
    mVSelf = tagNSUIVideoFrameWindowSelf{};
    recordDefaultFrameViewSize(&mVSelf);
}

void NSUIVideoFrameWindow::restoreDefaultFrameSize()
{
    // The overloads in this class hide the mix-in's restoreDefaultFrameSize, and a record pointer
    // passed to that name would convert to the bool overload and animate. The longer name avoids
    // this.
    restoreDefaultFrameSize_withAnimation(&mVSelf, false);
}

void NSUIVideoFrameWindow::restoreDefaultFrameSize(bool animate)
{
    restoreDefaultFrameSize_withAnimation(&mVSelf, animate);
}

bool NSUIVideoFrameWindow::resizeWindowForVideoFrameSize(NSSize size)
{
    return resizeWindowForVideoFrameSize_useVideoFrameViewSize(&mVSelf, size);
}

NSSize NSUIVideoFrameWindow::videoWindowFrameSizeDifference() const
{
    // The qualified name is needed because this member hides the mix-in's function of the same
    // name.
    return category_NSUIVideoFrameWindowPrivate::videoWindowFrameSizeDifference(&mVSelf);
}

NSUIVideoFramePanel::~NSUIVideoFramePanel() = default;

// The panel repeats the window class's members over its own record, so a change to one class
// usually belongs in the other too.
void NSUIVideoFramePanel::awakeFromNib()
{
    CocoaXVerifyText(videoFrameView() != nullptr, " code : videoFrameView");
    mVSelf = tagNSUIVideoFrameWindowSelf{};
    recordDefaultFrameViewSize(&mVSelf);
}

void NSUIVideoFramePanel::restoreDefaultFrameSize()
{
    restoreDefaultFrameSize_withAnimation(&mVSelf, false);
}

void NSUIVideoFramePanel::restoreDefaultFrameSize(bool animate)
{
    restoreDefaultFrameSize_withAnimation(&mVSelf, animate);
}

bool NSUIVideoFramePanel::resizeWindowForVideoFrameSize(NSSize size)
{
    return resizeWindowForVideoFrameSize_useVideoFrameViewSize(&mVSelf, size);
}

NSSize NSUIVideoFramePanel::videoWindowFrameSizeDifference() const
{
    return category_NSUIVideoFrameWindowPrivate::videoWindowFrameSizeDifference(&mVSelf);
}

bool import_NSUIVideoFrameWindow()
{
    return true;
}
