/*
 * Turns the divider layer's controls into the values of a LayerDivider, and builds the box that
 * holds them. The builder creates the controls, fills the outlets and wires the actions before it
 * calls awakeFromNib, which checks the outlets and sets the alpha of both colour wells. A slider's
 * action comes to this box first, which switches the layer on and then attaches the slider;
 * getLayerUI reads the controls back into a layer. The outlets are the only state used here. They
 * are QPointers, which turn null when their control is destroyed, so a null outlet has to be
 * expected at any time.
 */
#include "app/TSDividerLayerCtrl.h"

#include "app/LayerCtrlBoxLayout.h"
#include "app/TessamoBaseControls.h"

#include "CocoaX/CocoaXVerify.h"
#include "engine/LayerDivider.h"

#include <utility>

TSDividerLayerCtrl::TSDividerLayerCtrl(QWidget* parent) : NSUILayerCtrlBase(parent)
{
    setTitle(QStringLiteral("Divider"));
}

void TSDividerLayerCtrl::awakeFromNib()
{
    NSUILayerCtrlBase::awakeFromNib();
    CocoaXVerifyText(mDividerLayerEnabledButton, " code : mDividerLayerEnabledButton");
    CocoaXVerifyText(mDividerLayerDrawUnderButton, " code : mDividerLayerDrawUnderButton");
    CocoaXVerifyText(mDividerLayerOpacitySlider, " code : mDividerLayerOpacitySlider");
    CocoaXVerifyText(mDividerLayerAngleSlider, " code : mDividerLayerAngleSlider");
    CocoaXVerifyText(mDividerLayerScaleSlider, " code : mDividerLayerScaleSlider");
    CocoaXVerifyText(mDividerPositionSlider, " code : mDividerPositionSlider");
    // The alpha is set only when the well exists. The builder gives its colours the same alphas,
    // 0.8 and 0.2, but this runs after it and wins, so change both places together.
    if (CocoaXVerifyText(mDividerLColorWell, " code : mDividerLColorWell"))
        (void)setColorAlpha(mDividerLColorWell, 0.8f);
    if (CocoaXVerifyText(mDividerRColorWell, " code : mDividerRColorWell"))
        (void)setColorAlpha(mDividerRColorWell, 0.2f);
}

bool TSDividerLayerCtrl::layerEnabled() const
{
    // A missing button reads as off, and any non-zero value counts as on.
    return mDividerLayerEnabledButton && mDividerLayerEnabledButton->intValue() != 0;
}

bool TSDividerLayerCtrl::layerDrawUnderneath() const
{
    return mDividerLayerDrawUnderButton && mDividerLayerDrawUnderButton->intValue() != 0;
}

float TSDividerLayerCtrl::layerOpacity() const
{
    // Without the slider the layer counts as fully opaque, so a lost outlet is logged but does not
    // make the layer vanish.
    if (!CocoaXVerifyText(mDividerLayerOpacitySlider, " code : mDividerLayerOpacitySlider"))
        return 1;
    return mDividerLayerOpacitySlider->floatValue();
}

void TSDividerLayerCtrl::layerShowIfNecessary()
{
    // Writes only when the button is off, so the repeated calls of a slider drag leave a layer
    // that is already on alone.
    if (mDividerLayerEnabledButton && mDividerLayerEnabledButton->intValue() == 0)
        mDividerLayerEnabledButton->setIntValue(1);
}

bool TSDividerLayerCtrl::getLayerUI(LayerDivider& layer, bool cameraLive) const
{
    if (!LayerBase_GetUIParameters(layer, cameraLive ? 1 : 0, mDividerLayerAngleSlider,
                                   mDividerLayerScaleSlider, -1.0f)) {
        CocoaXVerifyText(false, " code : LayerBase_GetUIParameters(layer)");
        return false;
    }
    // A missing opacity slider does not fail the fill: layerOpacity() then gives 1.
    layer.SetOpacity(layerOpacity());
    // The || stops at the first failure, so without the left well mRightColor is not written
    // either. Placement and opacity are already in the layer by then, so after false a caller
    // holds a partly filled layer.
    if (!ColorFromWell(mDividerLColorWell, layer.mLeftColor) ||
        !ColorFromWell(mDividerRColorWell, layer.mRightColor))
        return false;
    if (!CocoaXVerifyText(mDividerPositionSlider, " code : mDividerPositionSlider"))
        return false;
    layer.mPosition = mDividerPositionSlider->floatValue();
    return true;
}

void TSDividerLayerCtrl::setDefaultLayerValues()
{
    if (mDividerLayerEnabledButton)
        mDividerLayerEnabledButton->setIntValue(0);
    // These repeat the values the builder starts with (0.5, 0, 1 and 0.5), so keep the two in
    // step. Missing sliders are skipped without a log.
    const std::pair<NSSlider*, float> sliders[] = {
        {mDividerLayerOpacitySlider, 0.5f},
        {mDividerLayerAngleSlider, 0.0f},
        {mDividerLayerScaleSlider, 1.0f},
        {mDividerPositionSlider, 0.5f},
    };
    for (const auto& [slider, value] : sliders)
        if (slider != nullptr)
            slider->setFloatValue(value);
}

QObject* TSDividerLayerCtrl::paramControl(const char* outletName) const
{
    // The strings have to follow the member names by hand, as the compiler does not tie them
    // together. The table is made anew on each call, so it holds the outlets' current pointers.
    const std::pair<const char*, QObject*> outlets[] = {
        {"mDividerLayerEnabledButton", mDividerLayerEnabledButton},
        {"mDividerLayerDrawUnderButton", mDividerLayerDrawUnderButton},
        {"mDividerLayerOpacitySlider", mDividerLayerOpacitySlider},
        {"mDividerLayerAngleSlider", mDividerLayerAngleSlider},
        {"mDividerLayerScaleSlider", mDividerLayerScaleSlider},
        {"mDividerLColorWell", mDividerLColorWell},
        {"mDividerPositionSlider", mDividerPositionSlider},
        {"mDividerRColorWell", mDividerRColorWell},
    };
    return LayerCtrlOutletNamed(outlets, outletName);
}

void TSDividerLayerCtrl::dividerSliderChanged(QObject* sender)
{
    // The layer goes on before the slider is attached, because attaching reports the change and a
    // receiver that then asks layerEnabled() must get true.
    layerShowIfNecessary();
    layerAttachLinearSlider(sender);
}

void TSDividerLayerCtrl::dividerRotationChanged(QObject* sender)
{
    layerShowIfNecessary();
    layerAttachRadialSlider(sender);
}

NS_REGISTER_CLASS(TSDividerLayerCtrl);

TSDividerLayerCtrl* TSDividerLayerCtrl_Build(QObject* target, QWidget* parent)
{
    auto* box = new TSDividerLayerCtrl(parent);
    LayerCtrlBoxLayout layout(box);
    // The switches must not take a slider route: both slider methods call layerShowIfNecessary(),
    // which would set the On button back to 1 as soon as it was clicked off.
    const SEL changed("layerControlsChanged:");
    const SEL show("layerControlChangedShowIfNecessary:");
    const SEL linear("dividerSliderChanged:");
    const SEL radial("dividerRotationChanged:");

    box->mDividerLayerEnabledButton = MakeLayerSwitch(box, QStringLiteral("On"));
    box->mDividerLayerDrawUnderButton = MakeLayerSwitch(box, QStringLiteral("Under"));
    WireLayerControl(box->mDividerLayerEnabledButton, box, changed);
    WireLayerControl(box->mDividerLayerDrawUnderButton, box, changed);
    layout.cells({box->mDividerLayerEnabledButton, box->mDividerLayerDrawUnderButton});

    auto* opacity = new TessamoOpacitySlider(box);
    SetUpLayerSlider(opacity, 0, 1, 0.5);
    WireLayerControl(opacity, box, linear);
    box->mDividerLayerOpacitySlider = opacity;
    layout.row(QStringLiteral("Opacity"), opacity);

    auto* angle = new TessamoAngleSlider(box);
    SetUpLayerSlider(angle, 0, 360, 0);
    WireLayerControl(angle, box, radial);
    box->mDividerLayerAngleSlider = angle;
    layout.row(QStringLiteral("Rotation"), angle);

    // Unlike the other sliders, this one does not go through SetUpLayerSlider: only its value and
    // continuous sending are set here, not a range.
    auto* scale = new TessamoScaleSlider(box);
    scale->setDoubleValue(1);
    scale->setContinuous(true);
    WireLayerControl(scale, box, linear);
    box->mDividerLayerScaleSlider = scale;
    layout.row(QStringLiteral("Scale"), scale);

    // The QPointer outlets do not own the wells; the box is passed to them as their parent.
    box->mDividerLColorWell = new NSColorWellWithAlpha(box);
    box->mDividerRColorWell = new NSColorWellWithAlpha(box);
    setColor4D(box->mDividerLColorWell, CoreGeometry::color_4D(0, 0, 0, 0.8f));
    setColor4D(box->mDividerRColorWell, CoreGeometry::color_4D(1, 1, 1, 0.2f));
    WireLayerControl(box->mDividerLColorWell, box, show);
    WireLayerControl(box->mDividerRColorWell, box, show);
    layout.labelledCells({{QStringLiteral("Left"), box->mDividerLColorWell.data()},
                          {QStringLiteral("Right"), box->mDividerRColorWell.data()}},
                         44);

    auto* position = new TessamoNormalOneHalfSlider(box);
    SetUpLayerSlider(position, 0, 1, 0.5);
    WireLayerControl(position, box, linear);
    box->mDividerPositionSlider = position;
    layout.row(QStringLiteral("Position"), position);
    layout.finish();

    box->setTarget(target);
    box->setAction(SEL("dividerLayerChanged:"));
    // Must stay after the last outlet is filled, or the checks would log controls as missing that
    // are merely not made yet.
    box->awakeFromNib();
    return box;
}
