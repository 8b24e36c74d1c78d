// The big controls: the content view of the transparent overlay above the camera window. It
// shows one tool at a time: either the rotary dial for an angle slider, with a field for an
// exact angle, a button that applies it and six one-click angle buttons (the radial controls),
// or a big vertical or horizontal slider that mirrors a small slider of a control box (the
// linear controls).
//
// One view per process (the one whose awakeFromNib ran last); the class messages find it.
// Neither the dial's slider nor the mirrored slider is retained: a destroyed slider reads as nil.
// Outlets are set by the builder before awakeFromNib; a missing one is a logged check and the
// call that needs it does nothing.
//
// Main thread only.
#pragma once

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSTextField.h"
#include "CocoaX/NSUISliderRotationView.h"
#include "CocoaX/NSUITransparentWindow.h"

#include <QPointer>

class NSUIBigControlsView : public NSUITransparentWindowView {
    Q_OBJECT
public:
    explicit NSUIBigControlsView(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSUIBigControlsView() override;

    // Outlets.
    QPointer<NSUISliderRotationView> mSliderView;
    QPointer<NSTextField> mExactAngleTextView;
    QPointer<NSSlider> mVerticalSlider;
    QPointer<NSSlider> mHorizontalSlider;
    QPointer<NSButton> mAngleButtonSet;
    QPointer<NSButton> mAngleButton_90;
    QPointer<NSButton> mAngleButton_45;
    QPointer<NSButton> mAngleButton0;
    QPointer<NSButton> mAngleButton45;
    QPointer<NSButton> mAngleButton90;
    QPointer<NSButton> mAngleButton180;

    // The overlay view's own awake, then: becomes the shared view; logs each missing outlet;
    // mirrors nothing.
    Q_INVOKABLE void awakeFromNib() override;
    // The shared view, or nil (logged as "sSingleton").
    static NSUIBigControlsView* sharedBigControlsView();
    // Shows the overlay and turns the dial for `sender`, an NSSlider (anything else is logged
    // as "sender"). NO in every case, also without a shared view.
    static bool attachRadial(QObject* sender);

    bool acceptsFirstMouse(NSEvent* event) override;

    Q_INVOKABLE void showRadialControls(bool show);
    Q_INVOKABLE void showLinearControls(bool show);
    // Shows that big slider and hides the other; any other argument hides both.
    Q_INVOKABLE void showLinearControl(QObject* bigSlider);

    // The dial for `sender` (an NSSlider; anything else detaches the dial, keeping the value),
    // with the radial controls shown and the linear ones hidden.
    Q_INVOKABLE void attachRadialSlider(QObject* sender);
    // Hides the radial controls; the dial lets its slider go, keeping its value.
    Q_INVOKABLE void detachRadialSlider(QObject* sender);
    // Keep the dialled value, or put back the value from before the attach.
    Q_INVOKABLE void applyRadialAttach(QObject* sender);
    Q_INVOKABLE void cancelRadialAttach(QObject* sender);
    // The dial takes the typed angle (degrees, wrapped to 0..360).
    Q_INVOKABLE void onExactAngleClick(QObject* sender);
    // Targets for the builder's connections; they do nothing.
    Q_INVOKABLE void radialSliderValueChanged(QObject* sender);
    Q_INVOKABLE void radialSliderViewChanged(QObject* sender);

    // Mirrors `sender` (an NSSlider) on the vertical big slider when it is narrower than tall,
    // else on the horizontal one; the dial is put away first. Anything else stops mirroring.
    Q_INVOKABLE void attachLinearSlider(QObject* sender);
    // Mirrors `small` on `big`: a new small slider copies its tick marks, tick-values-only,
    // minimum and maximum onto the big one and shows it; then the big slider takes the small
    // one's value.
    void attachLinearSliderControl_syncLinearSlider(NSSlider* small, NSSlider* big);
    Q_INVOKABLE void takeLinearSliderValueFromAttached();
    // The big slider's action: the small slider takes its value (a tick-values-only slider:
    // both go to the closest tick) and sends its own action to its own target.
    Q_INVOKABLE void linearSliderValueChanged(QObject* sender);
    // Forgets both sliders and hides the linear controls.
    Q_INVOKABLE void detachLinearSlider();

    NSSlider* attachedLinearSlider() const { return mAttachedLinearSlider.data(); }
    NSSlider* syncLinearSlider() const { return mSyncLinearSlider.data(); }

private:
    QList<QWidget*> radialControls() const;

    QPointer<NSSlider> mAttachedLinearSlider;
    QPointer<NSSlider> mSyncLinearSlider;
};

// Builds the overlay's content: a view of `frame` holding the dial, the exact-angle field and
// its button, the six angle buttons (value buttons titled with their angles) and the two big
// sliders, with their targets and actions set, then runs awakeFromNib on the dial and the view.
// Both tools start hidden.
NSUIBigControlsView* NSUIBigControlsView_Build(NSRect frame, QWidget* parent = nullptr);

bool import_NSUIBigControlsView();
