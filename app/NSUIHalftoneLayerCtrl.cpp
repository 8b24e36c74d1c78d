/*
 * Turns the halftone box's controls into the settings of a halftone layer.
 * NSUIHalftoneLayerCtrl_Build makes the box, has the shared builder fill its outlets, and then
 * checks them in awakeFromNib. When a control changes, the base's slots switch the layer on where
 * needed and report to the target; getLayerUI() then copies the controls' current values into a
 * layer on request. The outlets are the box's only state here, so each answer is read from the
 * controls afresh.
 */
#include "app/NSUIHalftoneLayerCtrl.h"

#include "app/LayerCtrlBoxLayout.h"
#include "app/TessamoBaseControls.h"

#include "CocoaX/CocoaXVerify.h"
#include "engine/LayerHalftoneImage.h"

#include <utility>

NSUIHalftoneLayerCtrl::NSUIHalftoneLayerCtrl(QWidget* parent) : NSUILayerCtrlBase(parent)
{
    setTitle(QStringLiteral("Halftone"));
}

// Runs after the outlets are filled, or each would be logged. The alphas match the ones the
// builder gives the wells, so for a built box they change nothing; they matter for wells that come
// with other alphas.
void NSUIHalftoneLayerCtrl::awakeFromNib()
{
    NSUILayerCtrlBase::awakeFromNib();
    CocoaXVerifyText(mHalftoneEnabledButton, " code : mHalftoneEnabledButton");
    CocoaXVerifyText(mHalftoneMaskedButton, " code : mHalftoneMaskedButton");
    CocoaXVerifyText(mHalftoneDrawUnderButton, " code : mHalftoneDrawUnderButton");
    CocoaXVerifyText(mHalftoneLayerOpacitySlider, " code : mHalftoneLayerOpacitySlider");
    CocoaXVerifyText(mHalftoneLayerAngleSlider, " code : mHalftoneLayerAngleSlider");
    CocoaXVerifyText(mHalftoneLayerScaleSlider, " code : mHalftoneLayerScaleSlider");
    CocoaXVerifyText(mHalftoneKindSlider, " code : mHalftoneKindSlider");
    CocoaXVerifyText(mHalftoneDensitySlider, " code : mHalftoneDensitySlider");
    CocoaXVerifyText(mHalftoneSizeSlider, " code : mHalftoneSizeSlider");
    CocoaXVerifyText(mHalftoneStrokeSizeSlider, " code : mHalftoneStrokeSizeSlider");
    CocoaXVerifyText(mHalftoneObjectAngleSlider, " code : mHalftoneObjectAngleSlider");
    if (CocoaXVerifyText(mHalftoneFillColorWell, " code : mHalftoneFillColorWell"))
        (void)setColorAlpha(mHalftoneFillColorWell, 0.8f);
    if (CocoaXVerifyText(mHalftoneStrokeColorWell, " code : mHalftoneStrokeColorWell"))
        (void)setColorAlpha(mHalftoneStrokeColorWell, 0.5f);
}

// Kind 0 overrules the button: a box that is switched on but has no screen chosen answers false.
// The kind is asked first, so an absent kind slider is logged even while the button is off.
bool NSUIHalftoneLayerCtrl::layerEnabled() const
{
    return currentHalftoneScreenType() != 0 && mHalftoneEnabledButton &&
           mHalftoneEnabledButton->intValue() != 0;
}

bool NSUIHalftoneLayerCtrl::layerDrawMasked() const
{
    return mHalftoneMaskedButton && mHalftoneMaskedButton->intValue() != 0;
}

bool NSUIHalftoneLayerCtrl::layerDrawUnderneath() const
{
    return mHalftoneDrawUnderButton && mHalftoneDrawUnderButton->intValue() != 0;
}

float NSUIHalftoneLayerCtrl::layerOpacity() const
{
    if (!CocoaXVerifyText(mHalftoneLayerOpacitySlider, " code : mHalftoneLayerOpacitySlider"))
        return 1;
    return mHalftoneLayerOpacitySlider->floatValue();
}

float NSUIHalftoneLayerCtrl::layerAngleDegrees() const
{
    if (!CocoaXVerifyText(mHalftoneLayerAngleSlider, " code : mHalftoneLayerAngleSlider"))
        return 0;
    return mHalftoneLayerAngleSlider->floatValue();
}

// The base calls this before it reports, so that moving a slider of a hidden layer brings the
// layer up. It does not report by itself, and it leaves the kind alone: with kind 0 layerEnabled()
// stays false.
void NSUIHalftoneLayerCtrl::layerShowIfNecessary()
{
    if (mHalftoneEnabledButton && mHalftoneEnabledButton->intValue() == 0)
        mHalftoneEnabledButton->setIntValue(1);
}

int NSUIHalftoneLayerCtrl::currentHalftoneScreenType() const
{
    if (!CocoaXVerifyText(mHalftoneKindSlider, " code : mHalftoneKindSlider"))
        return 0;
    // The slider's own range may differ from the builder's, so the limit is applied here as well:
    // 30 would come out as 23, -1 as 0.
    return ClampControlValue(mHalftoneKindSlider->intValue(), 0, kMaxHalftoneScreenType);
}

// The order matters: placement first, as it can refuse, then opacity and colours, then the mask
// treatment that works on them. An absent well or screen slider leaves that field of the layer as
// the caller passed it, so the layer should come in with usable values.
bool NSUIHalftoneLayerCtrl::getLayerUI(LayerHalftoneImage& layer, bool cameraLive,
                                       bool asMask) const
{
    // The factor -1 reverses the turn: a slider at 30 sets the layer's angle to -30. A live camera
    // switches high quality rendering off.
    if (!LayerBase_GetUIParameters(layer, cameraLive ? 1 : 0, mHalftoneLayerAngleSlider,
                                   mHalftoneLayerScaleSlider, -1.0f)) {
        CocoaXVerifyText(false, " code : LayerBase_GetUIParameters(layer)");
        return false;
    }
    layer.SetOpacity(layerOpacity());
    layer.mObjectType = currentHalftoneScreenType();
    (void)ColorFromWell(mHalftoneStrokeColorWell, layer.mStrokeColor);
    (void)ColorFromWell(mHalftoneFillColorWell, layer.mFillColor);
    // Has to follow the opacity and colours above: done earlier, its changes would be overwritten
    // by the values from the controls.
    if (asMask)
        ApplyLayerMaskedFilling(layer);
    if (CocoaXVerifyText(mHalftoneSizeSlider, " code : mHalftoneSizeSlider"))
        layer.mObjectSize = mHalftoneSizeSlider->floatValue();
    if (CocoaXVerifyText(mHalftoneDensitySlider, " code : mHalftoneDensitySlider"))
        layer.mObjectCount = mHalftoneDensitySlider->intValue();
    if (CocoaXVerifyText(mHalftoneStrokeSizeSlider, " code : mHalftoneStrokeSizeSlider"))
        layer.mStrokeSize = mHalftoneStrokeSizeSlider->floatValue();
    if (CocoaXVerifyText(mHalftoneObjectAngleSlider, " code : mHalftoneObjectAngleSlider"))
        layer.mObjectAngle = mHalftoneObjectAngleSlider->floatValue();
    // The placement once more, from the same sliders: the answer is whether they are all there.
    if (!LayerBase_GetUIParameters(layer, cameraLive ? 1 : 0, mHalftoneLayerAngleSlider,
                                   mHalftoneLayerScaleSlider, -1.0f)) {
        CocoaXVerifyText(false, " code : LayerBase_GetUIParameters(layer)");
        return false;
    }
    return true;
}

// Unlike getLayerUI(), this passes over absent controls without logging. The slider values equal
// the ones the box is built with (cells 50, size 50, line width 3), so a reset box matches a new
// one; a changed start value in the builder or in the look needs changing here too. Nothing is
// reported from here: resetAllControls() does that afterwards.
void NSUIHalftoneLayerCtrl::setDefaultLayerValues()
{
    for (NSButton* button : {mHalftoneEnabledButton.data(), mHalftoneMaskedButton.data(),
                             mHalftoneDrawUnderButton.data()})
        if (button != nullptr)
            button->setIntValue(0);
    const std::pair<NSSlider*, float> sliders[] = {
        {mHalftoneLayerOpacitySlider, 1.0f}, {mHalftoneLayerAngleSlider, 0.0f},
        {mHalftoneLayerScaleSlider, 1.0f},   {mHalftoneKindSlider, 0.0f},
        {mHalftoneDensitySlider, 50.0f},     {mHalftoneSizeSlider, 50.0f},
        {mHalftoneStrokeSizeSlider, 3.0f},   {mHalftoneObjectAngleSlider, 0.0f},
    };
    for (const auto& [slider, value] : sliders)
        if (slider != nullptr)
            slider->setFloatValue(value);
    // The wells are given just their alphas here; no new fill or stroke colour is chosen.
    if (mHalftoneFillColorWell)
        (void)setColorAlpha(mHalftoneFillColorWell, 0.8f);
    if (mHalftoneStrokeColorWell)
        (void)setColorAlpha(mHalftoneStrokeColorWell, 0.5f);
}

// The strings are the outlets' member names, so renaming a member also means renaming its string
// and the name that callers ask for. Absent controls stay in the list as null.
QObject* NSUIHalftoneLayerCtrl::paramControl(const char* outletName) const
{
    const std::pair<const char*, QObject*> outlets[] = {
        {"mHalftoneEnabledButton", mHalftoneEnabledButton},
        {"mHalftoneMaskedButton", mHalftoneMaskedButton},
        {"mHalftoneDrawUnderButton", mHalftoneDrawUnderButton},
        {"mHalftoneLayerOpacitySlider", mHalftoneLayerOpacitySlider},
        {"mHalftoneLayerAngleSlider", mHalftoneLayerAngleSlider},
        {"mHalftoneLayerScaleSlider", mHalftoneLayerScaleSlider},
        {"mHalftoneKindSlider", mHalftoneKindSlider},
        {"mHalftoneFillColorWell", mHalftoneFillColorWell},
        {"mHalftoneStrokeColorWell", mHalftoneStrokeColorWell},
        {"mHalftoneDensitySlider", mHalftoneDensitySlider},
        {"mHalftoneSizeSlider", mHalftoneSizeSlider},
        {"mHalftoneStrokeSizeSlider", mHalftoneStrokeSizeSlider},
        {"mHalftoneObjectAngleSlider", mHalftoneObjectAngleSlider},
    };
    return LayerCtrlOutletNamed(outlets, outletName);
}

NS_REGISTER_CLASS(NSUIHalftoneLayerCtrl);

NSUIHalftoneLayerCtrl* NSUIHalftoneLayerCtrl_Build(QObject* target, QWidget* parent)
{
    auto* box = new NSUIHalftoneLayerCtrl(parent);
    LayerCtrlBoxLayout layout(box);
    // Both structs are filled by position. Many neighbours have the same type, so two swapped
    // outlets or numbers would still compile; keep to the order of the declarations. The numbers
    // here are 2 to 120 cells starting at 50, and a line width up to 20 starting at 3. The outlets
    // are references into the box, so the builder's assignments land in its members.
    BuildMarkLayerControls(
        box, layout,
        MarkLayerOutlets{box->mHalftoneEnabledButton, box->mHalftoneMaskedButton,
                         box->mHalftoneDrawUnderButton, box->mHalftoneKindSlider,
                         box->mHalftoneLayerOpacitySlider, box->mHalftoneLayerAngleSlider,
                         box->mHalftoneLayerScaleSlider, box->mHalftoneFillColorWell,
                         box->mHalftoneStrokeColorWell, box->mHalftoneDensitySlider,
                         box->mHalftoneSizeSlider, box->mHalftoneStrokeSizeSlider,
                         box->mHalftoneObjectAngleSlider},
        // Cells across and down.
        MarkLayerLook{QStringLiteral("Screen"), NSUIHalftoneLayerCtrl::kMaxHalftoneScreenType,
                      CoreGeometry::color_4D(0, 0, 0, 0.8f), QStringLiteral("Cells"), 2, 120, 50,
                      QStringLiteral("Line"), 20, 3});
    // Comes after the last row, since the height depends on all of them; with these ten rows the
    // box is 256 by 233.
    layout.finish();

    box->setTarget(target);
    box->setAction(SEL("halftoneLayerChanged:"));
    // Called by hand because the box is made in code, and last, when the outlets it checks exist.
    box->awakeFromNib();
    return box;
}
