/*
 * Ten sliders drive the repetition record: one for the number of echoes and nine for the factors.
 * The sliders hold the only copy of the values. A slider's action reaches one of three handlers,
 * which reports through reportChange with the box as the argument, and getShapeRepeats reads the
 * sliders afresh whenever it is called. A reset works through the factor sliders' own reset
 * action, so it comes back through the same handlers. The builder has to fill the outlets and set
 * the target before it calls awakeFromNib, which logs whatever is missing.
 */
#include "app/NSUIShapeRepeatsCtrl.h"

#include "app/LayerCtrlBoxLayout.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIBigControlsView.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "designs/ParamValueText.h"
#include "engine/ShapeRepeats.h"

NS_REGISTER_CLASS(NSUIShapeRepeatsCtrl);

namespace {

// A factor slider's value clamped to 0..1; a missing slider logs and gives 0.
template <class Slider>
float FactorOf(const QPointer<Slider>& slider, const char* name)
{
    if (!CocoaXVerifyText(slider != nullptr, name))
        return 0.0f;
    // A reading of 1.3 gives 1 and one of -0.2 gives 0. The builder's sliders already run from 0
    // to 1, so the clamp matters for a slider that was given a wider range.
    return static_cast<float>(ParamValueText::SaturatingClamp(slider->floatValue(), 0.0, 1.0));
}

} // namespace

NSUIShapeRepeatsCtrl::NSUIShapeRepeatsCtrl(QWidget* parent) : NSUIResetLockBox(parent) {}

NSUIShapeRepeatsCtrl::~NSUIShapeRepeatsCtrl() = default;

void NSUIShapeRepeatsCtrl::getShapeRepeats(ShapeRepeats& repeats) const
{
    // Checked before the first write, so that this early return cannot leave a half-filled record.
    // The factors have no such return: each missing slider costs only its own field.
    if (!CocoaXVerifyText(mOpGenShapeRepeatsCountSlider != nullptr,
                          " code : mOpGenShapeRepeatsCountSlider"))
        return;
    // Taken as it is, without the clamp the factors get. Widening the slider's range therefore
    // widens what the generator is asked to draw.
    repeats.mRepeatCount = mOpGenShapeRepeatsCountSlider->intValue();
    // Read in this order; the record keeps stroke width before stroke opacity.
    repeats.mOpacity =
        FactorOf(mOpGenShapeRepeatsOpacitySlider, " code : mOpGenShapeRepeatsOpacitySlider");
    repeats.mScale =
        FactorOf(mOpGenShapeRepeatsScaleSlider, " code : mOpGenShapeRepeatsScaleSlider");
    repeats.mAngle =
        FactorOf(mOpGenShapeRepeatsAngleSlider, " code : mOpGenShapeRepeatsAngleSlider");
    repeats.mOffsetX =
        FactorOf(mOpGenShapeRepeatsOffsetXSlider, " code : mOpGenShapeRepeatsOffsetXSlider");
    repeats.mOffsetY =
        FactorOf(mOpGenShapeRepeatsOffsetYSlider, " code : mOpGenShapeRepeatsOffsetYSlider");
    repeats.mOffsetTheta = FactorOf(mOpGenShapeRepeatsOffsetThetaSlider,
                                    " code : mOpGenShapeRepeatsOffsetThetaSlider");
    repeats.mOffsetRadius = FactorOf(mOpGenShapeRepeatsOffsetRadiusSlider,
                                     " code : mOpGenShapeRepeatsOffsetRadiusSlider");
    repeats.mStrokeOpacity = FactorOf(mOpGenShapeRepeatsStrokeOpacitySlider,
                                      " code : mOpGenShapeRepeatsStrokeOpacitySlider");
    repeats.mStrokeWidth = FactorOf(mOpGenShapeRepeatsStrokeWidthSlider,
                                    " code : mOpGenShapeRepeatsStrokeWidthSlider");
}

// Sends the box's action with the box itself as the object, not the slider that moved. A receiver
// learns that something changed and has to read all the values back.
void NSUIShapeRepeatsCtrl::reportChange()
{
    performTargetActionWithObject(NSObjectToVariant(this));
}

// The count has no large control to attach, so its handler only reports.
void NSUIShapeRepeatsCtrl::shapeRepeatCountChanged(QObject*)
{
    reportChange();
}

// Serves seven of the nine factor sliders; Angle and Direction go to the handler below.
void NSUIShapeRepeatsCtrl::shapeRepeatDeltaSliderChanged(QObject* sender)
{
    NSUIBigLinearSliderPanel::attachSlider(sender);
    reportChange();
}

void NSUIShapeRepeatsCtrl::shapeRepeatAngleSliderChanged(QObject* sender)
{
    // The dial follows a slider the user turned. A reset performs the slider's action on the
    // box's behalf (the box is the sender): there is no slider to attach then, only the report.
    if (qobject_cast<NSSlider*>(sender) != nullptr)
        NSUIBigControlsView::attachRadial(sender);
    reportChange();
}

// Setting the count sends no action, so the new count travels with the reports that the factor
// resets raise. It is set first, so a receiver reading during the first of those reports already
// finds 0 echoes, though the later factors still hold their old values.
void NSUIShapeRepeatsCtrl::resetAllControls(QObject*)
{
    if (mOpGenShapeRepeatsCountSlider != nullptr)
        mOpGenShapeRepeatsCountSlider->setIntValue(0);
    // The order here is the order of the reports. While Scale reports, Opacity and the rest are
    // not yet reset; only the last report, from the stroke width, sees every factor at its
    // default.
    const QObject* sliders[] = {
        mOpGenShapeRepeatsScaleSlider.data(),        mOpGenShapeRepeatsOpacitySlider.data(),
        mOpGenShapeRepeatsAngleSlider.data(),        mOpGenShapeRepeatsOffsetXSlider.data(),
        mOpGenShapeRepeatsOffsetYSlider.data(),      mOpGenShapeRepeatsOffsetThetaSlider.data(),
        mOpGenShapeRepeatsOffsetRadiusSlider.data(), mOpGenShapeRepeatsStrokeOpacitySlider.data(),
        mOpGenShapeRepeatsStrokeWidthSlider.data(),
    };
    // The box goes along as the argument, which is why a handler can receive a sender that is not
    // a slider. The const_cast is needed because the array holds const pointers, while resetting
    // changes the slider.
    for (const QObject* slider : sliders)
        NSInvokeSelector(const_cast<QObject*>(slider), SEL("resetDefaultValue:"), {NSArg(this)});
}

void NSUIShapeRepeatsCtrl::awakeFromNib()
{
    // The base box awakens first; what follows only logs, and a missing outlet does not stop the
    // box from being used.
    NSUIResetLockBox::awakeFromNib();
    // In pairs: only the first missing one of each pair is logged.
    const struct {
        const QObject* first;
        const char* firstName;
        const QObject* second;
        const char* secondName;
    } pairs[] = {
        {mOpGenShapeRepeatsCountSlider.data(), " code : mOpGenShapeRepeatsCountSlider",
         mOpGenShapeRepeatsScaleSlider.data(), " code : mOpGenShapeRepeatsScaleSlider"},
        {mOpGenShapeRepeatsOpacitySlider.data(), " code : mOpGenShapeRepeatsOpacitySlider",
         mOpGenShapeRepeatsAngleSlider.data(), " code : mOpGenShapeRepeatsAngleSlider"},
        {mOpGenShapeRepeatsOffsetXSlider.data(), " code : mOpGenShapeRepeatsOffsetXSlider",
         mOpGenShapeRepeatsOffsetYSlider.data(), " code : mOpGenShapeRepeatsOffsetYSlider"},
        {mOpGenShapeRepeatsOffsetThetaSlider.data(), " code : mOpGenShapeRepeatsOffsetThetaSlider",
         mOpGenShapeRepeatsOffsetRadiusSlider.data(),
         " code : mOpGenShapeRepeatsOffsetRadiusSlider"},
        {mOpGenShapeRepeatsStrokeOpacitySlider.data(),
         " code : mOpGenShapeRepeatsStrokeOpacitySlider",
         mOpGenShapeRepeatsStrokeWidthSlider.data(), " code : mOpGenShapeRepeatsStrokeWidthSlider"},
    };
    // With both Count and Scale missing, only Count is logged; Scale shows up once Count is there.
    // The pairs do not affect one another, so a missing Opacity is logged in the same run.
    for (const auto& pair : pairs) {
        if (CocoaXVerifyText(pair.first != nullptr, pair.firstName))
            CocoaXVerifyText(pair.second != nullptr, pair.secondName);
    }
    // The target has to be set before awakening, or this logs even when the caller supplies one
    // later.
    CocoaXVerifyText(target() != nullptr, "[self target]");
}

// ---- Builder ----

NSUIShapeRepeatsCtrl* NSUIShapeRepeatsCtrl_Build(QObject* target, const SEL& action,
                                                 QWidget* parent)
{
    auto* box = new NSUIShapeRepeatsCtrl(parent);
    // The height allows for ten rows, the count and nine factors, with nine gaps between them: the
    // constant adds ten gaps and takes one back. Another slider needs the 10 in the header raised
    // as well.
    box->setFrame(
        NSMakeRect(0, 0, NSUIShapeRepeatsCtrl_Size.width, NSUIShapeRepeatsCtrl_Size.height));
    box->setTitle(QStringLiteral("Repetition"));
    box->setTarget(target);
    box->setAction(action);
    // Laid out as the layer boxes are, so that it reads as one with the generator box above it.
    LayerCtrlBoxLayout layout(box, NSUIShapeRepeatsCtrl_Size.width);

    // The count: whole echoes only, one tick per count.
    auto* count = new NSUIGraphiteSlider(box);
    count->setMinValue(0);
    count->setMaxValue(NSUIShapeRepeatsCtrl::kRepeatCountMax);
    // Nine marks over 0..8 fall exactly on the whole numbers. With eight marks the spacing would
    // be 8/7, about 1.14, and the next line would snap the slider to fractions.
    count->setNumberOfTickMarks(NSUIShapeRepeatsCtrl::kRepeatCountMax + 1);
    count->setAllowsTickMarkValuesOnly(true);
    count->setTickMarkPosition(NSTickMarkAbove);
    count->setIntValue(0);
    count->setTarget(box);
    count->setAction(SEL("shapeRepeatCountChanged:"));
    // The outlet is a QPointer: it does not own the slider and turns null when the slider is
    // destroyed, which is what the null checks above test for.
    box->mOpGenShapeRepeatsCountSlider = count;
    layout.row(QStringLiteral("Echoes"), count);

    // Sets up, wires and lays out one factor slider. It is generic so that it returns the slider's
    // own type, which the angle outlets need. The order of the calls below is the order of the
    // rows.
    const auto place = [&](auto* slider, const char* label, const char* sliderAction) {
        slider->setMinValue(0);
        slider->setMaxValue(1);
        // Continuous sliders send their action while being dragged, so a single drag raises many
        // reports.
        slider->setContinuous(true);
        slider->setTarget(box);
        slider->setAction(SEL(sliderAction));
        // Every factor's default is the middle, which changes nothing (set quietly: a reset
        // would report).
        slider->setDoubleValue(0.5);
        layout.row(QString::fromLatin1(label), slider);
        return slider;
    };
    // These names have to match the invokable handlers in the header, colon included; they are
    // plain strings, so the compiler does not catch a misspelling.
    constexpr const char* kDelta = "shapeRepeatDeltaSliderChanged:";
    constexpr const char* kAngle = "shapeRepeatAngleSliderChanged:";
    box->mOpGenShapeRepeatsScaleSlider = place(new TessamoDeltaSlider(box), "Scale", kDelta);
    box->mOpGenShapeRepeatsOpacitySlider = place(new TessamoDeltaSlider(box), "Opacity", kDelta);
    box->mOpGenShapeRepeatsAngleSlider = place(new TessamoAngleDeltaSlider(box), "Angle", kAngle);
    box->mOpGenShapeRepeatsOffsetXSlider = place(new TessamoDeltaSlider(box), "Shift X", kDelta);
    box->mOpGenShapeRepeatsOffsetYSlider = place(new TessamoDeltaSlider(box), "Shift Y", kDelta);
    // Direction is an angle too, so it takes the angle slider and the handler that attaches the
    // dial, while Distance below is an ordinary factor.
    box->mOpGenShapeRepeatsOffsetThetaSlider =
        place(new TessamoAngleDeltaSlider(box), "Direction", kAngle);
    box->mOpGenShapeRepeatsOffsetRadiusSlider =
        place(new TessamoDeltaSlider(box), "Distance", kDelta);
    box->mOpGenShapeRepeatsStrokeOpacitySlider =
        place(new TessamoDeltaSlider(box), "Line Alpha", kDelta);
    box->mOpGenShapeRepeatsStrokeWidthSlider =
        place(new TessamoDeltaSlider(box), "Line Width", kDelta);
    layout.finish();

    // Comes last because the checks look at the outlets and the target; any earlier, and sliders
    // not yet made would be logged as missing.
    box->awakeFromNib();
    return box;
}

// A failed panel import is only logged; the result is that of the base box's import alone.
bool import_NSUIShapeRepeatsCtrl()
{
    CocoaXVerifyText(import_NSUIBigLinearSliderPanel(),
                     " code : import_NSUIBigLinearSliderPanel()");
    return import_NSUIResetLockBox();
}
