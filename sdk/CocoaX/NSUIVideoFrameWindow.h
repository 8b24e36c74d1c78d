// Video-frame windows: a window whose video view is sized to the frame size being shown.
//
// The window records its frame and the video view's frame once, as laid out by its builder
// (awakeFromNib), and every fit to a frame size starts from that recorded layout:
//
// - a frame smaller both ways than the recorded view is centred in the recorded view's area,
//   the window keeping its recorded size;
// - a frame narrower than the recorded view but at least as tall (a portrait frame) gets a
//   square area as wide as the frame's larger side is long, the window growing by what that
//   area adds, with the frame centred in it;
// - any other frame size grows or shrinks the window by the difference, the video view
//   following the window by its autoresizing mask.
//
// A fit keeps the window where it is on the screen: its top-left corner stays put and only its
// size changes, so frame-size and orientation changes never move the window back to where the
// layout put it. restoreDefaultFrameSize: on its own returns the window to its recorded frame,
// position included.
//
// Sizes are in points, frames y-up. Main thread only.
#pragma once

#include "AppKit/NSPanel.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

#include <QPointer>

// The defaults record of a video-frame window.
struct tagNSUIVideoFrameWindowSelf {
    bool mDefaultRecorded = false;
    // The window's frame as laid out.
    NSRect mDefaultFrameBounds{{0, 0}, {0, 0}};
    // The video view's frame as laid out.
    NSRect mDefaultVideoFrame{{0, 0}, {0, 0}};
};

// The work of both window classes, on the window and its video view.
class category_NSUIVideoFrameWindowPrivate {
public:
    virtual ~category_NSUIVideoFrameWindowPrivate() = default;

    virtual NSView* videoFrameView() const = 0;

    // Once only: records the window's frame and the video view's frame (without a view, only
    // the window's frame, reported), then marks the record.
    void recordDefaultFrameViewSize(tagNSUIVideoFrameWindowSelf* record);
    void restoreDefaultFrameSize(tagNSUIVideoFrameWindowSelf* record);
    // The recorded frame, position included; nothing when the window is there already.
    void restoreDefaultFrameSize_withAnimation(tagNSUIVideoFrameWindowSelf* record, bool animate);
    // The recorded view frame; nothing when the view is there already.
    void restoreDefaultViewSize(tagNSUIVideoFrameWindowSelf* record);
    void restoreDefaultFrameViewSize(tagNSUIVideoFrameWindowSelf* record);
    // Adds the delta to the window's size, its origin (bottom-left) unchanged.
    void resizeWindowBySizeDelta_withAnimation(NSSize delta, bool animate);
    // Gives the view `size`, centred in `area` on each axis where the sizes differ.
    void resizeVideoFrameViewCenteredIn_useVideoFrameViewSize(NSRect area, NSSize size);
    void
    resizeVideoFrameViewCenteredInDefault_useVideoFrameViewSize(tagNSUIVideoFrameWindowSelf* record,
                                                                NSSize size);
    NSSize videoWindowFrameSizeDifference(const tagNSUIVideoFrameWindowSelf* record) const;
    // Fits the window to a frame of `size` (see above). NO when the recorded view already has
    // that size (the window only returns to its recorded size), YES otherwise.
    bool resizeWindowForVideoFrameSize_useVideoFrameViewSize(tagNSUIVideoFrameWindowSelf* record,
                                                             NSSize size);

private:
    NSWindow* videoWindow();
    const NSWindow* videoWindow() const;
    // The recorded size with the window's top-left corner where it is now.
    void restoreDefaultSizeKeepingTopLeft(tagNSUIVideoFrameWindowSelf* record);
    void resizeWindowKeepingTopLeft(NSSize delta);
};

class NSUIVideoFrameWindow : public NSWindow, public category_NSUIVideoFrameWindowPrivate {
    Q_OBJECT
public:
    using NSWindow::NSWindow;
    ~NSUIVideoFrameWindow() override;

    // Reports a missing video view; records the defaults.
    Q_INVOKABLE virtual void awakeFromNib();
    NSView* videoFrameView() const override { return mVideoFrameView.data(); }
    void setVideoFrameView(NSView* view) { mVideoFrameView = view; }
    Q_INVOKABLE void restoreDefaultFrameSize();
    Q_INVOKABLE void restoreDefaultFrameSize(bool animate);
    virtual bool resizeWindowForVideoFrameSize(NSSize size);
    NSSize videoWindowFrameSizeDifference() const;
    const tagNSUIVideoFrameWindowSelf& vSelf() const { return mVSelf; }

private:
    QPointer<NSView> mVideoFrameView;
    tagNSUIVideoFrameWindowSelf mVSelf;
};

class NSUIVideoFramePanel : public NSPanel, public category_NSUIVideoFrameWindowPrivate {
    Q_OBJECT
public:
    using NSPanel::NSPanel;
    ~NSUIVideoFramePanel() override;

    Q_INVOKABLE virtual void awakeFromNib();
    NSView* videoFrameView() const override { return mVideoFrameView.data(); }
    void setVideoFrameView(NSView* view) { mVideoFrameView = view; }
    Q_INVOKABLE void restoreDefaultFrameSize();
    Q_INVOKABLE void restoreDefaultFrameSize(bool animate);
    virtual bool resizeWindowForVideoFrameSize(NSSize size);
    NSSize videoWindowFrameSizeDifference() const;
    const tagNSUIVideoFrameWindowSelf& vSelf() const { return mVSelf; }

private:
    QPointer<NSView> mVideoFrameView;
    tagNSUIVideoFrameWindowSelf mVSelf;
};

// Link-in function; true.
bool import_NSUIVideoFrameWindow();
