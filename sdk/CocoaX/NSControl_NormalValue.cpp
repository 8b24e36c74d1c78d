/*
 * Maps a control's value to a normal value, where 0 is the minimum and 1 the maximum, and back. A
 * control that answers normalValue or setNormalValue: handles it itself; any other is treated as a
 * slider and scaled by its limits. The inverse and param functions are thin layers over that pair.
 */
#include "CocoaX/NSControl_NormalValue.h"

#include "CocoaX/CocoaXVerify.h"
#include "CoreG/CoreGeometry.h"

namespace {

NSSlider* SliderOrReport(QObject* object)
{
    auto* slider = qobject_cast<NSSlider*>(object);
    CocoaXVerifyText(slider != nullptr, "slider");
    return slider;
}

// A failed conversion still overwrites the value, so callers use it only after a true answer.
bool Asks(QObject* object, const char* selector, double& value)
{
    if (!respondsToSelector(object, SEL(selector)))
        return false;
    bool ok = false;
    value = performSelector(object, SEL(selector)).toDouble(&ok);
    return ok;
}

} // namespace

double NSSlider_GetSliderRange(const NSSlider* slider)
{
    return slider->maxValue() - slider->minValue();
}

double NSSlider_GetNormalValueForDoubleValue(const NSSlider* slider, double value)
{
    const double range = NSSlider_GetSliderRange(slider);
    // Written as a negation so that a NaN range is caught along with zero and reversed ones,
    // before the division.
    if (!(range > 0))
        return 0.0;
    // On a slider from -10 to 30, the value 0 gives 10 / 40 = 0.25. Nothing is clamped here, so 50
    // gives 1.5.
    return (value - slider->minValue()) / range;
}

double NSSlider_GetNormalValue(QObject* object)
{
    NSSlider* slider = SliderOrReport(object);
    if (slider == nullptr)
        return 0.5;
    return NSSlider_GetNormalValueForDoubleValue(slider, slider->doubleValue());
}

void NSSlider_SetNormalValue(QObject* object, double normal)
{
    NSSlider* slider = SliderOrReport(object);
    if (slider == nullptr)
        return;
    const CoreGeometry::T_normal_value<CoreGeometry::T_clamped_value<float>> clamped(
        static_cast<float>(normal));
    // The reverse mapping: 0.25 on a slider from -10 to 30 gives -10 + 0.25 * 40 = 0.
    slider->setDoubleValue(slider->minValue() + clamped.Value() * NSSlider_GetSliderRange(slider));
}

void NSSlider_TakeNormalValueFrom(QObject* slider, QObject* sender)
{
    double value = 0;
    // The first selector that yields a number wins. A doubleValue or floatValue is taken as a
    // normal value already, without scaling by the sender's limits; a sender with none of the
    // three changes nothing.
    if (Asks(sender, "normalValue", value) || Asks(sender, "doubleValue", value) ||
        Asks(sender, "floatValue", value))
        NSControl_setNormalValue(slider, value);
}

double NSControl_normalValue(QObject* control)
{
    double value = 0;
    if (Asks(control, "normalValue", value))
        return value;
    return NSSlider_GetNormalValue(control);
}

void NSControl_setNormalValue(QObject* control, double value)
{
    if (respondsToSelector(control, SEL("setNormalValue:")))
        NSInvokeSelector(control, SEL("setNormalValue:"), {QVariant(value)});
    else
        NSSlider_SetNormalValue(control, value);
}

double NSControl_inverseNormalValue(QObject* control)
{
    return 1.0 - NSControl_normalValue(control);
}

void NSControl_setInverseNormalValue(QObject* control, double value)
{
    NSControl_setNormalValue(control, 1.0 - value);
}

QVariant NSControl_normalParam(QObject* control)
{
    return QVariant(static_cast<float>(NSControl_normalValue(control)));
}

void NSControl_setNormalParam(QObject* control, const QVariant& object)
{
    // An invalid variant counts as 0, which takes a slider to its minimum.
    NSControl_setNormalValue(control, object.isValid() ? object.toFloat() : 0.0f);
}

double NSControl_radialSliderOffsetDegrees(QObject*)
{
    return 0.0;
}

bool import_NSControl_NormalValue()
{
    return true;
}
