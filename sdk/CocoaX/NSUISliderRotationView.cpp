/*
 * Shows an attached slider as a round dial and turns it with the mouse. A mouse point becomes a
 * polar angle, then a fraction of a turn from the top, which is queued to the dial's target in
 * degrees and written to the slider, whose own action then fires. Drawing goes the other way, from
 * the slider's value back to an angle. A slider may have an offset in degrees, added when reading
 * and subtracted when writing. A recursion counter keeps the slider's action from re-entering the
 * write.
 */
#include "CocoaX/NSUISliderRotationView.h"

#include "AppKit/NSGraphicsContext.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSControl_NormalValue.h"
#include "CocoaX/NSUIRecursionGuard.h"
#include "CoreG/CoreGeometry.h"
#include "CoreG/CoreGraphicsContext.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Pairs one save with one restore; a copy would restore the same state twice, so copying is
// barred.
class SavedState {
public:
    explicit SavedState(CGContextRef context) : mContext(context) { CGContextSaveGState(context); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
    ~SavedState() { CGContextRestoreGState(mContext); }

private:
    CGContextRef mContext;
};

bool AnswersNormalValue(QObject* object)
{
    // Sliders pass by type, so a plain NSSlider need not answer the selector; other objects must
    // answer it by name.
    return qobject_cast<NSSlider*>(object) != nullptr ||
           respondsToSelector(object, SEL("normalValue"));
}

// The slider's angle offset in degrees; false when it has none.
bool RadialOffset(QObject* slider, double& offset)
{
    if (!respondsToSelector(slider, SEL("radialSliderOffsetDegrees")))
        return false;
    offset = performSelector(slider, SEL("radialSliderOffsetDegrees")).toDouble();
    return true;
}

} // namespace

namespace CoreGraphics {

double CGPolarAngleDegreesFromPoint(CGPoint point)
{
    const double x = point.x;
    const double y = point.y;
    // atan gives -90 to 90, so points left of the centre are moved down by 180 and the result runs
    // from -270 to 90: (1,0) gives 0, (-1,0) gives -180 and (-1,1) gives -225. A zero x with a
    // non-zero y divides to an infinity, which atan turns into 90 or -90; (0,0) gives NaN, which
    // the caller must test for.
    double degrees = std::atan(y / x) * 180.0 / std::numbers::pi;
    if (x < 0)
        degrees -= 180.0;
    return degrees;
}

} // namespace CoreGraphics

void NSUISliderRotationLarge_DrawSliderArc(CGContextRef context, CGRect rect, float angle)
{
    if (context == nullptr)
        return;
    // Both holders restore the state when they go, also on the way out of a throw; the centred
    // context centres a rect at the origin, so the rect's own origin is taken first.
    const SavedState saved(context);
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y);
    const CoreGraphics::ContextCentered centred(CGRectMake(0, 0, rect.size.width, rect.size.height),
                                                context);
    // A 180 by 200 rect gives a diameter of 162 and a radius of 81. The strokes are centred on
    // that radius, so the 64-wide track covers 32 on each side of it.
    const double diameter = std::min(0.9 * rect.size.width, 0.9 * rect.size.height);
    const double radius = diameter / 2;

    CGContextSetGrayStrokeColor(context, 0.25, 0.25);
    CGContextSetLineWidth(context, 64);
    CGContextSetLineCap(context, kCGLineCapButt);
    CGContextBeginPath(context);
    CGContextAddArc(context, 0, 0, radius, 0, 2 * std::numbers::pi, 0);
    CGContextStrokePath(context);

    CGContextSetGrayStrokeColor(context, 0, 1);
    CGContextSetLineWidth(context, 48);
    for (int k = 0; k < 16; ++k) {
        // Each tick is a quarter-degree arc whose 48-wide stroke makes it a radial bar; for k = 1
        // it runs from 22.75 down to 22.5. The final 1 selects the decreasing direction; the other
        // one would stroke nearly the whole circle.
        const double start = 22.5 * k + 0.25;
        const double end = 22.5 * k;
        CGContextBeginPath(context);
        CGContextAddArc(context, 0, 0, radius, start * kRadiansPerDegree, end * kRadiansPerDegree,
                        1);
        CGContextStrokePath(context);
    }

    const float wrapped = CoreGeometry::clamp_angle_degrees(angle);
    CGContextSetLineWidth(context, 3);
    CGContextBeginPath(context);
    // Subtracting from 90 puts zero at the top and makes the dial angle grow clockwise: 90 ends
    // the arc at 0, on the right. The line to the centre then forms the pointer.
    CGContextAddArc(context, 0, 0, radius, 90 * kRadiansPerDegree,
                    (90.0 - wrapped) * kRadiansPerDegree, 1);
    CGContextAddLineToPoint(context, 0, 0);
    CGContextStrokePath(context);
}

double NSUISliderRotationLarge_AngleFromPoint(CGContextRef, CGRect rect, CGPoint point)
{
    // Only half the size is subtracted, so the point must be relative to the rect's corner.
    return CoreGraphics::CGPolarAngleDegreesFromPoint(
        CGPointMake(point.x - rect.size.width / 2, point.y - rect.size.height / 2));
}

NSUISliderRotationView::NSUISliderRotationView(QWidget* parent) : NSUITargetActionView(parent) {}

NSUISliderRotationView::~NSUISliderRotationView() = default;

void NSUISliderRotationView::awakeFromNib()
{
    _recursion = 0;
}

bool NSUISliderRotationView::acceptsFirstMouse(NSEvent*)
{
    return true;
}

void NSUISliderRotationView::attachSlider(QObject* object)
{
    auto* slider = qobject_cast<NSSlider*>(object);
    // Attaching the same slider again only reports its present angle. The initial value is kept,
    // so a later restore still returns to the first attachment.
    if (slider != nullptr && slider == mSynchronizedSlider) {
        updateTargetWithNormalValue(radialSliderNormalValue(slider));
    } else {
        // The previous slider keeps its turned value. An object that is not an NSSlider arrives
        // here as null and just detaches.
        detachSliderControl(false);
        mSynchronizedSlider = slider;
        if (slider != nullptr)
            mSynchronizedSliderInitialValue = NSControl_normalValue(slider);
    }
    setNeedsDisplay(true);
}

void NSUISliderRotationView::detachSliderControl(bool restore)
{
    const QPointer<NSSlider> slider = mSynchronizedSlider;
    if (restore && slider != nullptr) {
        NSControl_setNormalValue(slider, mSynchronizedSliderInitialValue);
        // The setting must follow the slider it shows: the slider's target hears the value
        // put back, as it heard every turn.
        slider->performClick(this);
    }
    // Cleared after the click, so the slider's action still finds it attached.
    mSynchronizedSlider = nullptr;
    mSynchronizedSliderInitialValue = 0;
    setNeedsDisplay(true);
}

double NSUISliderRotationView::objectNormalValue(QObject* object)
{
    if (AnswersNormalValue(object))
        return NSControl_normalValue(object);
    if (!CocoaXVerifyText(
            object != nullptr &&
                instancesRespondToSelector(NSObjectClass(object), SEL("floatValue")),
            " code : [[object class]instancesRespondToSelector:@selector(floatValue)]"))
        return 0;
    // This fallback reads degrees, not a normal value: 90 gives 0.25.
    const float degrees = performSelector(object, SEL("floatValue")).toFloat();
    return CoreGeometry::clamp_angle_degrees(degrees) / 360.0;
}

double NSUISliderRotationView::radialSliderNormalValue(QObject* slider)
{
    const double value = objectNormalValue(slider);
    double offset = 0;
    if (!RadialOffset(slider, offset))
        return value;
    // A value of 0.125 with an offset of 45 puts the dial at 90 degrees, which gives 0.25.
    return CoreGeometry::clamp_angle_degrees(offset + 360.0 * value) / 360.0;
}

void NSUISliderRotationView::updateTargetWithNormalValue(double value)
{
    queueTargetActionWithObject(QVariant(static_cast<float>(360.0 * value)));
}

void NSUISliderRotationView::setSynchronizedSliderNormalValue(double value)
{
    // The click below can lead the slider's action back here through takeFloatValueFrom; the
    // nested call must do nothing, or dial and slider would drive each other endlessly.
    if (_recursion != 0)
        return;
    const NSUIRecursionGuard guard(_recursion);
    updateTargetWithNormalValue(value);
    // Held for the write: the slider's action may detach it from the dial.
    const QPointer<NSSlider> slider = mSynchronizedSlider;
    if (slider != nullptr) {
        double normal = value;
        double offset = 0;
        // Undoes radialSliderNormalValue: a dial value of 0.25 with an offset of 45 writes 0.125.
        if (RadialOffset(slider, offset))
            normal = CoreGeometry::clamp_angle_degrees(360.0 * value - offset) / 360.0;
        NSControl_setNormalValue(slider, normal);
        // Tested again because the pointer turns null if the write destroyed the slider.
        if (slider != nullptr)
            slider->performClick(this);
    }
    setNeedsDisplay(true);
}

void NSUISliderRotationView::synchronizeSliderFromPoint(NSPoint point)
{
    if (mSynchronizedSlider == nullptr)
        return;
    const NSRect area = bounds();
    const CGPoint centre =
        CGPointMake(area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2);
    const double angle = CoreGraphics::CGPolarAngleDegreesFromPoint(
        CGPointMake(point.x - centre.x, point.y - centre.y));
    // The exact centre has no direction: the dial stays where it is.
    if (std::isnan(angle))
        return;
    // Converts to a turn from the top: 90 gives 0, 0 gives 0.25, -90 gives 0.5 and -180 gives
    // 0.75.
    setSynchronizedSliderNormalValue(std::fabs((90.0 - angle) / 360.0));
}

void NSUISliderRotationView::takeFloatValueFrom(QObject* sender)
{
    if (!CocoaXVerifyText(sender != this, " code : sender!=self"))
        return;
    if (!CocoaXVerifyText(sender != nullptr, "sender"))
        return;
    // Unlike the mouse path, this needs no attached slider: the dial's target is still told.
    setSynchronizedSliderNormalValue(objectNormalValue(sender));
}

void NSUISliderRotationView::mouseDown(NSEvent* event)
{
    // The record lives in this call's frame, so the modal hooks must not keep its pointer.
    NSViewModalMouse m;
    mouseDown_withEvent(&m, event);
}

void NSUISliderRotationView::modalMouseBegin(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUISliderRotationView::modalMouseMove(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUISliderRotationView::modalMouseUp(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUISliderRotationView::modalMouseEnd(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUISliderRotationView::drawRect(NSRect)
{
    NSSlider* slider = mSynchronizedSlider.data();
    if (slider == nullptr)
        return;
    const float angle = static_cast<float>(360.0 * radialSliderNormalValue(slider));
    // The whole dial, whatever part is being redrawn.
    const NSRect area = bounds();
    // Leaves a margin of 5 percent on each side: a width of 200 gives 10, then 180 for the dial.
    const CGRect dial =
        CGRectMake(area.origin.x + area.size.width * 0.05, area.origin.y + area.size.height * 0.05,
                   area.size.width * 0.9, area.size.height * 0.9);
    NSUISliderRotationLarge_DrawSliderArc(NSGraphicsContext::currentGraphicsPort(), dial, angle);
}

NS_REGISTER_CLASS(NSUISliderRotationView);

bool import_NSUISliderRotationView()
{
    // A failed import is logged but does not change the result.
    CocoaXVerifyText(import_NSControl_NormalValue(), " code : import_NSControl_NormalValue()");
    CocoaXVerifyText(import_NSView_ModalMouse(), " code : import_NSView_ModalMouse()");
    return true;
}
