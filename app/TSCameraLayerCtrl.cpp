/*
 * Turns the camera box's controls into the settings for the camera layer and for the processing of
 * its picture. The reading methods keep no copies: each looks at its control when called, limits
 * whole-number choices to their range and falls back to a fixed value when the control is missing.
 * getLayerUI gathers opacity, placement and smoothing into a layer, while tint, posterising and
 * holds are asked for one by one. The tone controls belong to the base class, but the builder
 * creates them here and paramControl finds them through lumaControl.
 */
#include "app/TSCameraLayerCtrl.h"

#include "app/LayerCtrlBoxLayout.h"
#include "app/TessamoBaseControls.h"

#include "CocoaX/CocoaXVerify.h"
#include "designs/NSUIParamMapping.h"
#include "engine/LayerPixMap.h"

#include <utility>

TSCameraLayerCtrl::TSCameraLayerCtrl(QWidget* parent) : NSUICameraController(parent)
{
    setTitle(QStringLiteral("Camera"));
}

void TSCameraLayerCtrl::awakeFromNib()
{
    NSUICameraController::awakeFromNib();
    // The opacity, placement and hold sliders are not among these checks. getLayerUI logs a
    // missing opacity slider itself, and a missing hold slider silently reads as 0.
    CocoaXVerifyText(mVideoPosterizeAlphaSlider, " code : mVideoPosterizeAlphaSlider");
    CocoaXVerifyText(mVideoEnabledButton, " code : mVideoEnabledButton");
    CocoaXVerifyText(mVideoTintColorWell, " code : mVideoTintColorWell");
    CocoaXVerifyText(mVideoPosterizeBinsSlider, " code : mVideoPosterizeBinsSlider");
    CocoaXVerifyText(mVideoResolutionSlider, " code : mVideoResolutionSlider");
}

// Any nonzero value counts as on; a box without the button has its layer off.
bool TSCameraLayerCtrl::layerEnabled() const
{
    return mVideoEnabledButton && mVideoEnabledButton->intValue() != 0;
}

bool TSCameraLayerCtrl::getLayerUI(LayerCamera& layer, bool cameraLive) const
{
    // Level 0 is the full size and level 2 the quarter size. Levels 2 to 4 turn smoothing off
    // below; for 0 and 1 this method leaves the layer's interpolation quality alone.
    const int resolution = currentVideoResolution();
    // Stays 1 unless both the tint well and the opacity slider exist: with the slider at 0.3 but
    // no well, the layer is drawn at full opacity.
    float opacity = 1.0f;
    if (CocoaXVerifyText(mVideoTintColorWell && mVideoLayerOpacitySlider,
                         " code : mVideoTintColorWell && mVideoLayerOpacitySlider"))
        opacity = mVideoLayerOpacitySlider->floatValue();
    // Set before the placement is read, so the layer has its opacity even when the placement fails
    // and the result is NO.
    layer.SetOpacity(opacity);
    const bool placed = LayerBase_GetUIParameters(
        layer, cameraLive ? 1 : 0, mHalftoneLayerAngleSlider, mHalftoneLayerScaleSlider, -1.0f);
    // The quarter-size and smaller levels are blocky on purpose: smoothing would blur them.
    if (placed && resolution > 1)
        layer.SetInterpolationQualityHigh(false);
    return placed;
}

int TSCameraLayerCtrl::currentVideoResolution() const
{
    // Without the slider the picture stays at full resolution.
    if (!CocoaXVerifyText(mVideoResolutionSlider, " code : mVideoResolutionSlider"))
        return 0;
    // Clamped here as well as by the slider's range, so the result stays within the levels even if
    // a slider is given another range. A value of 6 gives 4.
    return ClampControlValue(mVideoResolutionSlider->intValue(), 0, kMaxVideoResolution);
}

int TSCameraLayerCtrl::currentVideoPosterizeBinCount() const
{
    if (!CocoaXVerifyText(mVideoPosterizeBinsSlider, " code : mVideoPosterizeBinsSlider"))
        return 0;
    // Slider 1 gives 8 bins, 3 gives 6 and 8 gives 1; 9 gives 0, off again. A value of 12 becomes
    // -3 and is clamped to 0. The test for more than 0 keeps off as off: without it 0 would turn
    // into 9 and be clamped to 8 bins.
    int bins = mVideoPosterizeBinsSlider->intValue();
    // The slider runs from off through fine to coarse: more slider, fewer bins.
    if (bins > 0)
        bins = 9 - bins;
    return ClampControlValue(bins, 0, kMaxPosterizeBins);
}

int TSCameraLayerCtrl::currentVideoAlphaPosterizeBinValue() const
{
    if (!CocoaXVerifyText(mVideoPosterizeAlphaSlider, " code : mVideoPosterizeAlphaSlider"))
        return 0;
    // Not turned round like the bins above: slider 3 gives 3.
    return ClampControlValue(mVideoPosterizeAlphaSlider->intValue(), 0, kMaxPosterizeBins);
}

CoreGeometry::color_4D TSCameraLayerCtrl::imageTintColor() const
{
    // Black is no tint: a box without a well leaves the picture's colours as they are.
    CoreGeometry::color_4D tint(0, 0, 0, 1);
    // Only a colour actually read from the well has its alpha set here; when the read fails, the
    // opaque black from above stands.
    if (ColorFromWell(mVideoTintColorWell, tint))
        tint.alpha = 1;
    return tint;
}

// Sends no report, so whoever sets the tint has to report it, as imageTintColorReset does. Without
// a well the colour is dropped.
void TSCameraLayerCtrl::setImageTintColor(const CoreGeometry::color_4D& color)
{
    if (CocoaXVerifyText(mVideoTintColorWell, " code : mVideoTintColorWell"))
        setColor4D(mVideoTintColorWell, color);
}

// A missing slider reads as 0, the value a reset gives too, and is not logged. The value is passed
// on unclamped; the builder's slider runs from 0 to 1. The horizontal hold below works the same
// way.
float TSCameraLayerCtrl::imageVerticalHoldNormal() const
{
    return mVideoVerticalHoldSlider ? mVideoVerticalHoldSlider->floatValue() : 0.0f;
}

float TSCameraLayerCtrl::imageHorizontalHoldNormal() const
{
    return mVideoHorizontalHoldSlider ? mVideoHorizontalHoldSlider->floatValue() : 0.0f;
}

void TSCameraLayerCtrl::imageTintColorReset(QObject*)
{
    setImageTintColor(CoreGeometry::color_4D(0, 0, 0, 1));
    // Sent even when the well is missing and no colour was changed.
    reportChange();
}

void TSCameraLayerCtrl::setDefaultLayerValues()
{
    NSUICameraController::setDefaultLayerValues();
    // Goes through the parameter text rather than setColor4D because this path respects the colour
    // lock.
    if (mVideoTintColorWell)
        NSColorWell_setColor3DParam(mVideoTintColorWell, QStringLiteral("rgb(0.0,0.0,0.0)"));
    if (mVideoEnabledButton)
        mVideoEnabledButton->setIntValue(1);
    // Opacity is the one slider here whose default is 1. Posterising 0 is off and resolution 0 is
    // full size, so 0 suits the rest. A new slider that should take part in a reset needs an
    // entry.
    const std::pair<NSSlider*, float> sliders[] = {
        {mVideoLayerOpacitySlider, 1.0f},   {mVideoVerticalHoldSlider, 0.0f},
        {mVideoHorizontalHoldSlider, 0.0f}, {mVideoPosterizeAlphaSlider, 0.0f},
        {mVideoPosterizeBinsSlider, 0.0f},  {mVideoResolutionSlider, 0.0f},
    };
    // Missing sliders are skipped without a log, so a box with only some of its controls can still
    // be reset.
    for (const auto& [slider, value] : sliders)
        if (slider != nullptr)
            slider->setFloatValue(value);
}

QObject* TSCameraLayerCtrl::paramControl(const char* outletName) const
{
    // The base class's tone controls are tried first; a name it does not know falls through to the
    // table below.
    if (QObject* luma = lumaControl(outletName))
        return luma;
    // The keys are the members' names as text, so a renamed or added outlet needs its entry
    // changed here as well.
    const std::pair<const char*, QObject*> outlets[] = {
        {"mVideoEnabledButton", mVideoEnabledButton},
        {"mVideoLayerOpacitySlider", mVideoLayerOpacitySlider},
        {"mVideoTintColorWell", mVideoTintColorWell},
        {"mVideoTintResetButton", mVideoTintResetButton},
        {"mVideoPosterizeAlphaSlider", mVideoPosterizeAlphaSlider},
        {"mVideoPosterizeBinsSlider", mVideoPosterizeBinsSlider},
        {"mVideoResolutionSlider", mVideoResolutionSlider},
        {"mVideoVerticalHoldSlider", mVideoVerticalHoldSlider},
        {"mVideoHorizontalHoldSlider", mVideoHorizontalHoldSlider},
        {"mHalftoneLayerAngleSlider", mHalftoneLayerAngleSlider},
        {"mHalftoneLayerScaleSlider", mHalftoneLayerScaleSlider},
    };
    return LayerCtrlOutletNamed(outlets, outletName);
}

NS_REGISTER_CLASS(TSCameraLayerCtrl);

TSCameraLayerCtrl* TSCameraLayerCtrl_Build(QObject* target, QWidget* parent)
{
    auto* box = new TSCameraLayerCtrl(parent);
    LayerCtrlBoxLayout layout(box);
    // The handlers differ by kind of control: switches, the tint well and the stepped sliders use
    // the first, straight sliders the second and the rotation the third.
    const SEL changed("layerControlsChanged:");
    const SEL linear("layerLinearSliderChanged:");
    const SEL radial("layerRadialSliderChanged:");
    // Gives a slider its range, start value, action and row in one step. The order of the calls is
    // the order of the rows, so moving a call moves its row in the box.
    const auto slider = [&](NSSlider* made, const QString& label, double lo, double hi,
                            double value, const SEL& action) {
        SetUpLayerSlider(made, lo, hi, value);
        WireLayerControl(made, box, action);
        layout.row(label, made);
        return made;
    };
    // The stepped sliders all start at 0, the same value setDefaultLayerValues gives them.
    const auto kind = [&](const QString& label, int hi) {
        auto* made = new TessamoKindSlider(box);
        SetUpKindSlider(made, 0, hi, 0);
        WireLayerControl(made, box, changed);
        layout.row(label, made);
        return made;
    };

    box->mVideoEnabledButton = MakeLayerSwitch(box, QStringLiteral("On"));
    // Set on to match the default; Invert and Equalise are left as they were made.
    box->mVideoEnabledButton->setState(NSOnState);
    box->mVideoInvertButton = MakeLayerSwitch(box, QStringLiteral("Invert"));
    box->mVideoEqualizeButton = MakeLayerSwitch(box, QStringLiteral("Equalise"));
    for (NSButton* button : {box->mVideoEnabledButton.data(), box->mVideoInvertButton.data(),
                             box->mVideoEqualizeButton.data()})
        WireLayerControl(button, box, changed);
    layout.cells({box->mVideoEnabledButton, box->mVideoInvertButton, box->mVideoEqualizeButton});

    box->mVideoLayerOpacitySlider =
        slider(new TessamoOpacitySlider(box), QStringLiteral("Opacity"), 0, 1, 1, linear);
    box->mHalftoneLayerAngleSlider =
        slider(new TessamoAngleSlider(box), QStringLiteral("Rotation"), 0, 360, 0, radial);
    // Built by hand because the helper above would impose a range; this slider keeps the one it
    // comes with. The start value, continuous sending, wiring and row that the helper covers
    // therefore have to be spelled out.
    auto* scale = new TessamoScaleSlider(box);
    scale->setDoubleValue(1);
    scale->setContinuous(true);
    WireLayerControl(scale, box, linear);
    box->mHalftoneLayerScaleSlider = scale;
    layout.row(QStringLiteral("Scale"), scale);

    box->mVideoTintColorWell = new NSColorWellWithoutAlpha(box);
    // Black stands for no tint, so a new box leaves the camera's colours alone.
    setColor4D(box->mVideoTintColorWell, CoreGeometry::color_4D(0, 0, 0, 1));
    WireLayerControl(box->mVideoTintColorWell, box, changed);
    auto* tintReset = new NSButton(box);
    tintReset->setTitle(QStringLiteral("No tint"));
    tintReset->setTarget(box);
    tintReset->setAction(SEL("imageTintColorReset:"));
    box->mVideoTintResetButton = tintReset;
    layout.labelledCells(
        {{QStringLiteral("Tint"), box->mVideoTintColorWell.data()}, {QString(), tintReset}}, 64);

    // Gamma, brightness and contrast start at 1. For the latter two that is the middle of 0..2,
    // while gamma runs from 0.1 to 3 and so cannot reach 0 on this slider.
    box->mVideoGammaSlider =
        slider(new TessamoDefaultOneSlider(box), QStringLiteral("Gamma"), 0.1, 3, 1, linear);
    box->mVideoBrightnessSlider =
        slider(new TessamoDefaultOneSlider(box), QStringLiteral("Brightness"), 0, 2, 1, linear);
    box->mVideoContrastSlider =
        slider(new TessamoDefaultOneSlider(box), QStringLiteral("Contrast"), 0, 2, 1, linear);
    box->mVideoBlackLevelSlider =
        slider(new TessamoNormalSlider(box), QStringLiteral("Black"), 0, 1, 0.5, linear);
    box->mVideoWhiteLevelSlider =
        slider(new TessamoNormalZeroSlider(box), QStringLiteral("White"), 0, 1, 0, linear);
    // Posterising: 0 off, then from fine (1: 8 bins) to coarse (8: 1 bin); 9 is off again.
    box->mVideoPosterizeBinsSlider = kind(QStringLiteral("Posterise"), 9);
    // Ends at the same constant its reader clamps to, so no part of the slider's travel is wasted;
    // the resolution slider below does likewise. The bins slider above goes one step past it, to
    // 9, for its second off position.
    box->mVideoPosterizeAlphaSlider =
        kind(QStringLiteral("Punch"), TSCameraLayerCtrl::kMaxPosterizeBins);
    box->mVideoResolutionSlider =
        kind(QStringLiteral("Resolution"), TSCameraLayerCtrl::kMaxVideoResolution);
    box->mVideoVerticalHoldSlider =
        slider(new TessamoNormalZeroSlider(box), QStringLiteral("V hold"), 0, 1, 0, linear);
    box->mVideoHorizontalHoldSlider =
        slider(new TessamoNormalZeroSlider(box), QStringLiteral("H hold"), 0, 1, 0, linear);
    layout.finish();

    box->setTarget(target);
    box->setAction(SEL("halftoneCameraLayerChanged:"));
    // Every checked outlet has been made by now, so a box built here logs none of them as missing.
    box->awakeFromNib();
    return box;
}
