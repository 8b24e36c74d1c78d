/*
 * Turns the settings of one box of controls into the fields of a LayerGenOpArt. The builder
 * creates the controls, stores them in the outlets, connects the box to its target and then runs
 * awakeFromNib, which sets the kind slider's steps and the starting alphas. From then on the
 * controls are the only state: the layer questions read them directly and getLayerUI copies them
 * into the layer. The setters and the defaults write to the controls without reporting, so the
 * base class's actions do that afterwards.
 */
#include "app/NSUIShapeGeneratorCtrl.h"

#include "app/LayerCtrlBoxLayout.h"
#include "app/TessamoBaseControls.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSControl_NormalValue.h"
#include "engine/LayerGenOpArt.h"

#include <utility>

NSUIShapeGeneratorCtrl::NSUIShapeGeneratorCtrl(QWidget* parent) : NSUILayerCtrlBase(parent)
{
    setTitle(QStringLiteral("Generator"));
}

void NSUIShapeGeneratorCtrl::awakeFromNib()
{
    NSUILayerCtrlBase::awakeFromNib();
    CocoaXVerifyText(mOpGenEnabledButton, " code : mOpGenEnabledButton");
    CocoaXVerifyText(mOpGenMaskedButton, " code : mOpGenMaskedButton");
    CocoaXVerifyText(mOpGenDrawUnderButton, " code : mOpGenDrawUnderButton");
    CocoaXVerifyText(mOpGenLayerOpacitySlider, " code : mOpGenLayerOpacitySlider");
    CocoaXVerifyText(mOpGenLayerAngleSlider, " code : mOpGenLayerAngleSlider");
    CocoaXVerifyText(mOpGenLayerScaleSlider, " code : mOpGenLayerScaleSlider");
    CocoaXVerifyText(mOpGenFillColorWell, " code : mOpGenFillColorWell");
    CocoaXVerifyText(mOpGenStrokeColorWell, " code : mOpGenStrokeColorWell");
    CocoaXVerifyText(mOpGenDensitySlider, " code : mOpGenDensitySlider");
    CocoaXVerifyText(mOpGenSizeSlider, " code : mOpGenSizeSlider");
    CocoaXVerifyText(mOpGenStrokeSizeSlider, " code : mOpGenStrokeSizeSlider");
    CocoaXVerifyText(mOpGenObjectAngleSlider, " code : mOpGenObjectAngleSlider");
    CocoaXVerifyText(mOpGenObjectParam0Slider, " code : mOpGenObjectParam0Slider");
    CocoaXVerifyText(mOpGenObjectParam1Slider, " code : mOpGenObjectParam1Slider");
    CocoaXVerifyText(mOpGenObjectParam2Slider, " code : mOpGenObjectParam2Slider");
    // Kinds run from 0 to 28, so the slider needs 28 + 1 = 29 ticks for a maximum of 28.
    if (CocoaXVerifyText(mOpGenTypeSlider, " code : mOpGenTypeSlider")) {
        mOpGenTypeSlider->setNumberOfTickMarks(kMaxGeneratorShape + 1);
        mOpGenTypeSlider->setMaxValue(kMaxGeneratorShape);
    }
    // These two alphas appear again in setDefaultLayerValues; change them together, or a new box
    // and a reset box will differ.
    if (mOpGenFillColorWell)
        (void)setColorAlpha(mOpGenFillColorWell, 0.8f);
    if (mOpGenStrokeColorWell)
        (void)setColorAlpha(mOpGenStrokeColorWell, 0.5f);
}

// Both conditions count: with the button on but the kind at 0 the layer is still off. A missing
// kind slider reads as kind 0 and so switches the layer off too.
bool NSUIShapeGeneratorCtrl::layerEnabled() const
{
    return currentGeneratorShape() != 0 && mOpGenEnabledButton &&
           mOpGenEnabledButton->intValue() != 0;
}

bool NSUIShapeGeneratorCtrl::layerDrawMasked() const
{
    return mOpGenMaskedButton && mOpGenMaskedButton->intValue() != 0;
}

bool NSUIShapeGeneratorCtrl::layerDrawUnderneath() const
{
    return mOpGenDrawUnderButton && mOpGenDrawUnderButton->intValue() != 0;
}

// Falls back to 1, the base box's answer, so a missing slider leaves the layer fully opaque
// instead of hiding it.
float NSUIShapeGeneratorCtrl::layerOpacity() const
{
    if (!CocoaXVerifyText(mOpGenLayerOpacitySlider, " code : mOpGenLayerOpacitySlider"))
        return 1;
    return mOpGenLayerOpacitySlider->floatValue();
}

// Writes only when the on/off state really differs; any nonzero button value counts as on and is
// left as it is. The kind is not touched, so enabling a box at kind 0 does not make layerEnabled
// true.
void NSUIShapeGeneratorCtrl::setLayerEnabled(bool enabled)
{
    if (mOpGenEnabledButton && (mOpGenEnabledButton->intValue() != 0) != enabled)
        mOpGenEnabledButton->setIntValue(enabled ? 1 : 0);
}

// Switches on, never off, and leaves the kind alone. The base class calls for this before it
// reports a control's change.
void NSUIShapeGeneratorCtrl::layerShowIfNecessary()
{
    if (mOpGenEnabledButton && mOpGenEnabledButton->intValue() == 0)
        mOpGenEnabledButton->setIntValue(1);
}

int NSUIShapeGeneratorCtrl::currentGeneratorShape() const
{
    if (!CocoaXVerifyText(mOpGenTypeSlider, " code : mOpGenTypeSlider"))
        return 0;
    // A slider value of 40 gives 28 and -3 gives 0, so the layer never receives a kind outside the
    // known range.
    return ClampControlValue(mOpGenTypeSlider->intValue(), 0, kMaxGeneratorShape);
}

bool NSUIShapeGeneratorCtrl::getLayerUI(LayerGenOpArt& layer, bool cameraLive) const
{
    const bool masked = layerDrawMasked();
    if (LayerBase_GetUIParameters(layer, cameraLive ? 1 : 0, mOpGenLayerAngleSlider,
                                  mOpGenLayerScaleSlider, +1.0f)) {
        // Opacity is copied only when the placement succeeded. If the angle or scale slider is
        // missing, the layer keeps the opacity it came with, unless the masked filling below sets
        // it to 1.
        if (CocoaXVerifyText(mOpGenLayerOpacitySlider, " code : mOpGenLayerOpacitySlider"))
            layer.SetOpacity(mOpGenLayerOpacitySlider->floatValue());
    } else {
        CocoaXVerifyText(false, " code : LayerBase_GetUIParameters(layer)");
    }
    layer.mGenShapeType = currentGeneratorShape();
    (void)ColorFromWell(mOpGenStrokeColorWell, layer.mStrokeColor);
    (void)ColorFromWell(mOpGenFillColorWell, layer.mFillColor);
    // Has to follow the opacity and both colours, because it replaces the opacity with 1 and keeps
    // the alphas just read. A fill of (0.2, 0.6, 1, 0.8) becomes (0, 0, 0, 0.8); run earlier, the
    // wells would put the colours back.
    if (masked)
        ApplyLayerMaskedFilling(layer);
    if (CocoaXVerifyText(mOpGenSizeSlider, " code : mOpGenSizeSlider"))
        layer.mSize = mOpGenSizeSlider->floatValue();
    if (CocoaXVerifyText(mOpGenDensitySlider, " code : mOpGenDensitySlider"))
        layer.mCount = mOpGenDensitySlider->intValue();
    if (CocoaXVerifyText(mOpGenStrokeSizeSlider, " code : mOpGenStrokeSizeSlider"))
        layer.mStrokeSize = static_cast<float>(NSSlider_GetNormalValue(mOpGenStrokeSizeSlider));
    if (CocoaXVerifyText(mOpGenObjectAngleSlider, " code : mOpGenObjectAngleSlider"))
        layer.mObjectAngle = mOpGenObjectAngleSlider->floatValue();
    const NSSlider* params[3] = {mOpGenObjectParam0Slider, mOpGenObjectParam1Slider,
                                 mOpGenObjectParam2Slider};
    // A missing slider leaves that parameter of the layer unchanged. The log text is the same for
    // the three, so look at the messages from awakeFromNib to see which outlet is nil. Values are
    // held to 0..1, with NaN read as 0: 1.4 becomes 1.
    for (int i = 0; i < 3; ++i)
        if (CocoaXVerifyText(params[i] != nullptr, " code : mOpGenObjectParamSlider"))
            layer.mObjectParam.mParam[i] = ClampControlValue(params[i]->floatValue(), 0.0f, 1.0f);
    return true;
}

// Sends no report itself; resetAllControls does so after the defaults are in. Missing controls are
// skipped without a log.
void NSUIShapeGeneratorCtrl::setDefaultLayerValues()
{
    for (NSButton* button :
         {mOpGenEnabledButton.data(), mOpGenMaskedButton.data(), mOpGenDrawUnderButton.data()})
        if (button != nullptr)
            button->setIntValue(0);
    // The kind and the count are written as floats but read back as integers, so keep their
    // defaults whole. Kind 0 means that after a reset the enabled button alone does not bring the
    // layer back; a shape has to be chosen as well.
    const std::pair<NSSlider*, float> sliders[] = {
        {mOpGenLayerOpacitySlider, 1.0f}, {mOpGenLayerAngleSlider, 0.0f},
        {mOpGenLayerScaleSlider, 1.0f},   {mOpGenTypeSlider, 0.0f},
        {mOpGenDensitySlider, 5.0f},      {mOpGenSizeSlider, 50.0f},
        {mOpGenStrokeSizeSlider, 0.1f},   {mOpGenObjectAngleSlider, 0.0f},
    };
    for (const auto& [slider, value] : sliders)
        if (slider != nullptr)
            slider->setFloatValue(value);
    if (mOpGenFillColorWell)
        (void)setColorAlpha(mOpGenFillColorWell, 0.8f);
    if (mOpGenStrokeColorWell)
        (void)setColorAlpha(mOpGenStrokeColorWell, 0.5f);
}

QObject* NSUIShapeGeneratorCtrl::paramControl(const char* outletName) const
{
    // The table is built anew on each call, so it holds the current pointers and a destroyed
    // control comes back as null, just like an unknown name. Names are compared exactly, case
    // included; a new outlet needs its own row here to be found.
    const std::pair<const char*, QObject*> outlets[] = {
        {"mOpGenEnabledButton", mOpGenEnabledButton},
        {"mOpGenMaskedButton", mOpGenMaskedButton},
        {"mOpGenDrawUnderButton", mOpGenDrawUnderButton},
        {"mOpGenLayerOpacitySlider", mOpGenLayerOpacitySlider},
        {"mOpGenLayerAngleSlider", mOpGenLayerAngleSlider},
        {"mOpGenLayerScaleSlider", mOpGenLayerScaleSlider},
        {"mOpGenTypeSlider", mOpGenTypeSlider},
        {"mOpGenFillColorWell", mOpGenFillColorWell},
        {"mOpGenStrokeColorWell", mOpGenStrokeColorWell},
        {"mOpGenDensitySlider", mOpGenDensitySlider},
        {"mOpGenSizeSlider", mOpGenSizeSlider},
        {"mOpGenStrokeSizeSlider", mOpGenStrokeSizeSlider},
        {"mOpGenObjectAngleSlider", mOpGenObjectAngleSlider},
        {"mOpGenObjectParam0Slider", mOpGenObjectParam0Slider},
        {"mOpGenObjectParam1Slider", mOpGenObjectParam1Slider},
        {"mOpGenObjectParam2Slider", mOpGenObjectParam2Slider},
    };
    return LayerCtrlOutletNamed(outlets, outletName);
}

NS_REGISTER_CLASS(NSUIShapeGeneratorCtrl);

NSUIShapeGeneratorCtrl* NSUIShapeGeneratorCtrl_Build(QObject* target, QWidget* parent)
{
    auto* box = new NSUIShapeGeneratorCtrl(parent);
    LayerCtrlBoxLayout layout(box);
    // Supplies the controls shared with other mark layers. Its outlets must be filled before
    // awakeFromNib below, which checks them and sets up the kind slider and the wells.
    BuildMarkLayerControls(
        box, layout,
        MarkLayerOutlets{
            box->mOpGenEnabledButton, box->mOpGenMaskedButton, box->mOpGenDrawUnderButton,
            box->mOpGenTypeSlider, box->mOpGenLayerOpacitySlider, box->mOpGenLayerAngleSlider,
            box->mOpGenLayerScaleSlider, box->mOpGenFillColorWell, box->mOpGenStrokeColorWell,
            box->mOpGenDensitySlider, box->mOpGenSizeSlider, box->mOpGenStrokeSizeSlider,
            box->mOpGenObjectAngleSlider},
        // Columns of shapes across the layer.
        MarkLayerLook{QStringLiteral("Shape"), NSUIShapeGeneratorCtrl::kMaxGeneratorShape,
                      CoreGeometry::color_4D(1, 1, 1, 0.8f), QStringLiteral("Count"), 1, 64, 5,
                      QStringLiteral("Stroke"), 1, 0.1});

    // Holds the addresses of the box's outlets, so the assignment in the loop sets the members
    // themselves and not copies.
    QPointer<NSSlider>* params[3] = {&box->mOpGenObjectParam0Slider, &box->mOpGenObjectParam1Slider,
                                     &box->mOpGenObjectParam2Slider};
    for (int i = 0; i < 3; ++i) {
        auto* param = new TessamoNormalSlider(box);
        // Range 0..1, starting at 0.5. This is the only place that gives the parameters a value,
        // since setDefaultLayerValues leaves them out.
        SetUpLayerSlider(param, 0, 1, 0.5);
        // Through this action, moving a parameter also switches on a layer that is off, then
        // attaches the slider to the big panel and reports.
        WireLayerControl(param, box, SEL("layerLinearSliderChanged:"));
        *params[i] = param;
        layout.row(QStringLiteral("Param %1").arg(i), param);
    }
    layout.finish();

    // The target and action are what reportChange uses to pass a change on; every control's report
    // goes out through this one pair.
    box->setTarget(target);
    box->setAction(SEL("generatorLayerChanged:"));
    box->awakeFromNib();
    return box;
}
