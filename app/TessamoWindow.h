// The camera window: the video-frame panel that shows the camera view, with the big-dial
// overlay laid over the view and the timed-snapshot progress meter along its bottom edge.
//
// The window stays visible while the application is in the background (hidesOnDeactivate NO).
// Keys go to the window delegate first (the application turns some into snapshots), then along
// the responder chain. Main thread only.
#pragma once

#include "app/TessamoCamOverlay.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSProgressIndicator.h"
#include "CocoaX/NSUIVideoFrameWindow.h"

#include <QPointer>

class TessamoCamView;

class TessamoWindow : public NSUIVideoFramePanel, public TSCamWindowOutlet {
    Q_OBJECT
public:
    explicit TessamoWindow(NSRect contentRect = NSRect{{0, 0}, {0, 0}});
    ~TessamoWindow() override;

    // Outlets.
    QPointer<TessamoCamOverlay> mUIOverlayWindow;
    QPointer<NSProgressIndicator> mProgressMeter;

    // In order: links in the modules it uses (failures logged); the base's awakening (records
    // the default window and view frames); the normal window level; the overlay over the camera
    // view; the overlay shown with its dial hidden; the meter's blue tint.
    Q_INVOKABLE void awakeFromNib() override;

    // The video-frame view; logged (as "videoFrameView") when missing or not a camera view, and
    // answered all the same.
    NSView* cameraView() const;

    // delegatedKeyDown: first; a key the delegate does not take goes on to the base's keyDown:
    // (inside delegatedKeyDown, so it is passed on once).
    void keyDown(NSEvent* event) override;
    // The Edit menu's Copy: copyDesignToClipboard: with the sender to the camera view.
    Q_INVOKABLE void copy(QObject* sender);

    // The meter's value (0..100), shown.
    void showProgressMeter(double percent) override;
    // Hidden, back at 0.
    void hideProgressMeter() override;

    // The base's fit to the frame size, then the overlay takes the window's new frame and the
    // camera view's new bounds. Answers the base's result.
    bool resizeWindowForVideoFrameSize(NSSize size) override;

    Q_INVOKABLE bool hidesOnDeactivate() const { return false; }
};

// The camera window around `cameraView` (its frame size becomes the window's content size):
// the view filling the window, the overlay (TessamoCamOverlay_Build) over it, the progress meter
// (hidden) along the bottom; the outlets, then awakeFromNib. A camera view of the application
// also gets the window as its progress-meter outlet and the overlay's big controls view. The window
// is hidden; the caller places and shows it. A `topBar` (the menu bar) goes above the view, across
// the window at its own height, and the window is that much taller.
TessamoWindow* TessamoWindow_Build(NSView* cameraView, NSView* topBar = nullptr);

bool import_TessamoWindow();
