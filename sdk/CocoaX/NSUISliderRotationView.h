// The rotary dial: a big round control that turns an angle slider.
//
// Dial values are fractions of a full turn, 0..1, measured clockwise from the top (12 o'clock).
// The dial drives one synchronized slider (not retained: a destroyed slider reads as nil) by
// its normal value, shifted by the slider's radialSliderOffsetDegrees when it answers it, and
// reports every turn to its own target in degrees (360 x the fraction, an NSNumber holding a
// float) through the queued send, so the target hears of a drag from the event loop, between
// mouse events. The slider's own action runs at once, through its performClick:.
//
// A mouse-down follows the mouse in the modal tracking of NSView(ModalMouse): the press, each
// drag, the release and the end turn the dial to the mouse. With Shift held at the press the
// dial only moves at the press and at the release. A point at the exact centre of the dial
// has no direction and is ignored.
//
// Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "CocoaX/NSUITargetActionView.h"
#include "CocoaX/NSView_ModalMouse.h"
#include "CoreGraphics/CGContext.h"

#include <QPointer>

namespace CoreGraphics {

// The arc tangent of y / x in degrees, minus 180 when x is negative: -270..90, with 0 to the
// right and 90 straight up. NaN for the origin itself, which has no direction.
double CGPolarAngleDegreesFromPoint(CGPoint point);

} // namespace CoreGraphics

// Draws the dial centred in `rect`: a translucent ring, sixteen thin radial ticks and the hand,
// an arc clockwise from the top through `angle` degrees (wrapped to 0..360) and a line back to
// the centre. The context's state is restored afterwards.
void NSUISliderRotationLarge_DrawSliderArc(CGContextRef context, CGRect rect, float angle);
// The polar angle of `point` taken about the centre of a rect of `rect`'s size placed at the
// origin; the context is not used.
double NSUISliderRotationLarge_AngleFromPoint(CGContextRef context, CGRect rect, CGPoint point);

class NSUISliderRotationView : public NSUITargetActionView, public NSView_ModalMouse {
    Q_OBJECT
public:
    explicit NSUISliderRotationView(QWidget* parent = nullptr);
    ~NSUISliderRotationView() override;

    Q_INVOKABLE void awakeFromNib();
    bool acceptsFirstMouse(NSEvent* event) override;

    // Attaching a slider already attached tells the target its angle again; another slider is
    // attached in place of the previous one (which keeps its value), remembering its normal
    // value for a later restore.
    Q_INVOKABLE void attachSlider(QObject* slider);
    // With `restore`, the synchronized slider goes back to its normal value at attach time and
    // performs its click, so the setting follows what the slider shows; then the dial forgets
    // it.
    Q_INVOKABLE void detachSliderControl(bool restore);
    NSSlider* synchronizedSlider() const { return mSynchronizedSlider.data(); }
    double synchronizedSliderInitialValue() const { return mSynchronizedSliderInitialValue; }

    // An object's value as a dial fraction: a slider's normal value; an object answering
    // floatValue gives that angle in degrees wrapped to 0..360 and divided by 360; anything
    // else is a logged check and 0.
    Q_INVOKABLE double objectNormalValue(QObject* object);
    // The dial fraction a slider shows: its normal value, turned by its angle offset.
    Q_INVOKABLE double radialSliderNormalValue(QObject* slider);
    // Queues the target's action with 360 x `value` degrees.
    Q_INVOKABLE void updateTargetWithNormalValue(double value);
    // Turns the dial to `value`: tells the target, sets the synchronized slider (less its angle
    // offset) and performs its click. A call made while the dial is writing is ignored.
    Q_INVOKABLE void setSynchronizedSliderNormalValue(double value);
    // Turns the dial toward a point of its bounds (y upward), when a slider is synchronized.
    void synchronizeSliderFromPoint(NSPoint point);
    // Sets the dial to the sender's value as objectNormalValue: reads it (a typed angle, an
    // angle button). The dial itself and nil are refused with a logged check.
    void takeFloatValueFrom(QObject* sender) override;

    void mouseDown(NSEvent* event) override;
    void modalMouseBegin(NSViewModalMouse* m) override;
    void modalMouseMove(NSViewModalMouse* m) override;
    void modalMouseUp(NSViewModalMouse* m) override;
    void modalMouseEnd(NSViewModalMouse* m) override;

    void drawRect(NSRect dirtyRect) override;

private:
    QPointer<NSSlider> mSynchronizedSlider;
    double mSynchronizedSliderInitialValue = 0;
    int _recursion = 0;
};

bool import_NSUISliderRotationView();
