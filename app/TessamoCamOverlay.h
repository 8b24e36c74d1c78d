// The big-dial overlay of the camera window. Its content view is the big controls view (the
// rotary dial for angle sliders with its angle buttons, and the big linear sliders), hidden until
// a slider is attached.
//
// The overlay shows the camera picture through it. A translucent top-level window paints black
// where no compositor runs, so the overlay's content view does not stay in the overlay window:
// the camera window lays it over the camera view as that view's front-most subview, filling it
// and resizing with it (placeOverView). The overlay window itself is never shown; it keeps the
// camera window's frame (syncUnderlayWindowSizePosition:) and carries the OK and Cancel actions.
//
// The overlay does not follow an underlay window's notifications: the camera window keeps it in
// place. Main thread only.
#pragma once

#include "CocoaX/NSUIBigControlsView.h"
#include "CocoaX/NSUITransparentWindow.h"

class TessamoCamOverlay : public NSUITransparentWindow {
    Q_OBJECT
public:
    // A window of `parent`'s (deleted with it), never shown.
    explicit TessamoCamOverlay(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                               QWidget* parent = nullptr);
    ~TessamoCamOverlay() override;

    // Links in the transparent window and the text-field forwarder (failures logged). The
    // base's awakening is not run: the overlay binds to no underlay window.
    Q_INVOKABLE void awakeFromNib() override;

    // The content view; logged (as "mUIOverlayView") when it is not a big controls view, and
    // answered all the same (nil then).
    NSUIBigControlsView* bigControlsView() const;

    // Lays the content view over `view`: its front-most subview, filling its bounds and
    // resizing with it. Nil is logged and changes nothing.
    void placeOverView(NSView* view);
    // The overlay takes the frame of `sender` (a window) and its content view the bounds of the
    // view it lies over.
    Q_INVOKABLE void syncUnderlayWindowSizePosition(QObject* sender);

    // Hide the dial, then keep its value.
    Q_INVOKABLE void buttonOK(QObject* sender);
    // Hide the dial, then put back the slider's value from before the attachment.
    Q_INVOKABLE void buttonCancel(QObject* sender);
};

// The overlay with its big controls content (NSUIBigControlsView_Build) of `frame`'s size, with
// Cancel and OK in its top-left corner, the content view set as the overlay view, then
// awakeFromNib. Hidden until placed and shown by the
// camera window.
TessamoCamOverlay* TessamoCamOverlay_Build(NSRect frame, QWidget* parent = nullptr);

bool import_TessamoCamOverlay();
