/*
 * Presents two inner sliders as one value: the gross slider gives a fraction of the range, the
 * fine slider a small offset about its centre, and each read adds the two and clamps the sum. The
 * value itself is not stored, so the slider positions and the two bounds are the whole state.
 * Writing a value centres the fine slider and puts everything on the gross one. The inner sliders'
 * actions end in one report to the control's target, which then reads the combined value.
 */
#include "CocoaX/NSUIFineSlider.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSControl_NormalValue.h"
#include "CoreG/CoreGeometry.h"

namespace {

using NormalValue = CoreGeometry::T_normal_value<CoreGeometry::T_clamped_value<float>>;

// An inner slider's raw value as a fraction: narrowed to a float and clamped to 0..1.
float Fraction(const NSSlider* slider)
{
    return slider != nullptr ? NormalValue(static_cast<float>(slider->doubleValue())).Value()
                             : 0.0f;
}

void Centre(NSSlider* slider)
{
    if (slider != nullptr)
        slider->setDoubleValue(0.5);
}

// Leaves value untouched and returns false when the sender does not answer the selector, so the
// callers then keep the control as it is.
bool AskDouble(QObject* sender, const char* selector, double& value)
{
    if (!respondsToSelector(sender, SEL(selector)))
        return false;
    value = performSelector(sender, SEL(selector)).toDouble();
    return true;
}

} // namespace

NSUIFineSlider::NSUIFineSlider(QWidget* parent) : NSUITargetActionView(parent) {}

NSUIFineSlider::~NSUIFineSlider() = default;

void NSUIFineSlider::awakeFromNib()
{
    CocoaXVerifyText(import_NSUITargetActionView(), " code : import_NSUITargetActionView()");
    resetRangeValue();
}

// Ends with the control disabled, so an owner sets its range and enables it after this call, not
// before.
void NSUIFineSlider::resetRangeValue()
{
    _minValue = 0;
    _maxValue = 1;
    Centre(_Fine);
    Centre(_Gross);
    setEnabled(false);
}

double NSUIFineSlider::clampedDoubleValue(double value) const
{
    // The minimum is applied last and wins over an inverted range: with bounds 5 and 3, a value of
    // 4 becomes 3 and then 5.
    value = std::min(value, _maxValue);
    return std::max(value, _minValue);
}

double NSUIFineSlider::fineDoubleValue() const
{
    // Over a range of 0..100 a fine slider at 1 gives 0.5 / 200 x 100 = 0.25, and at its centre 0.
    return (Fraction(_Fine) - 0.5) / 200.0 * rangeDoubleValue();
}

double NSUIFineSlider::doubleValue() const
{
    // The final clamp matters at the ends: over 0..100, gross 0.5 with fine 1 gives 50.25, but
    // gross 1 with fine 1 gives 100, not 100.25.
    return clampedDoubleValue(Fraction(_Gross) * rangeDoubleValue() + _minValue +
                              fineDoubleValue());
}

void NSUIFineSlider::setDoubleValue(double value)
{
    // An offset left on the fine slider would be added to the new value at the next read.
    Centre(_Fine);
    const double clamped = clampedDoubleValue(value);
    // An empty range gives 0 / 0: the normal value takes NaN as 0.
    const NormalValue normal(static_cast<float>((clamped - _minValue) / rangeDoubleValue()));
    if (_Gross != nullptr)
        NSSlider_SetNormalValue(_Gross, normal.Value());
}

void NSUIFineSlider::takeFloatValueFrom(QObject* sender)
{
    double value = 0;
    if (AskDouble(sender, "floatValue", value))
        setDoubleValue(static_cast<float>(value));
}

void NSUIFineSlider::takeDoubleValueFrom(QObject* sender)
{
    double value = 0;
    if (AskDouble(sender, "doubleValue", value))
        setDoubleValue(value);
}

double NSUIFineSlider::normalValue() const
{
    const double range = rangeDoubleValue();
    // The negated test also catches a NaN range, along with empty and inverted ones.
    if (!(range > 0))
        return 0.0;
    return (doubleValue() - _minValue) / range;
}

void NSUIFineSlider::setNormalValue(double value)
{
    Centre(_Fine);
    if (_Gross != nullptr)
        NSSlider_SetNormalValue(_Gross, NormalValue(static_cast<float>(value)).Value());
}

void NSUIFineSlider::takeNormalValueFrom(QObject* sender)
{
    setNormalValue(NSControl_normalValue(sender));
}

void NSUIFineSlider::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (_Fine != nullptr)
        _Fine->setEnabled(enabled);
    if (_Gross != nullptr)
        _Gross->setEnabled(enabled);
}

void NSUIFineSlider::fineSliderChanged(QObject*)
{
    performTargetActionWithObject(NSObjectToVariant(this));
}

void NSUIFineSlider::grossSliderChanged(QObject*)
{
    // Recentring comes before the report, so the target reads the gross position without an old
    // fine offset.
    Centre(_Fine);
    performTargetActionWithObject(NSObjectToVariant(this));
}

NSUIFineSlider* NSUIFineSlider_Build(NSRect frame, QWidget* parent)
{
    auto* control = new NSUIFineSlider(parent);
    control->setFrame(frame);
    const double width = frame.size.width;
    const double half = frame.size.height / 2;
    auto* gross = new NSSlider(control);
    gross->setFrame(NSMakeRect(0, half, width, half));
    gross->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    gross->setAction(SEL("grossSliderChanged:"));
    auto* fine = new NSSlider(control);
    // In a 200 x 40 frame the gross slider is 200 x 20 at (0, 20) and the fine one 100 x 20 at
    // (50, 0).
    fine->setFrame(NSMakeRect(width / 4, 0, width / 2, half));
    fine->setAutoresizingMask(NSViewMinXMargin | NSViewMaxXMargin | NSViewMaxYMargin);
    fine->setAction(SEL("fineSliderChanged:"));
    for (NSSlider* inner : {gross, fine}) {
        inner->setMinValue(0);
        inner->setMaxValue(1);
        inner->setContinuous(true);
        inner->setTarget(control);
    }
    control->_Gross = gross;
    control->_Fine = fine;
    // This comes last because it centres and disables the inner sliders through _Gross and _Fine,
    // which must be set by then.
    control->awakeFromNib();
    return control;
}

NS_REGISTER_CLASS(NSUIFineSlider);

bool import_NSUIFineSlider()
{
    return import_NSUITargetActionView();
}
