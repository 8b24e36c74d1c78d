/*
 * Answers the camera picture's tone settings straight from the controls and puts them back to
 * their standard values. Nothing is cached, so each getter reflects the control at the moment of
 * the call. The same standard values appear twice, as the getters' fallbacks and in
 * setDefaultLayerValues(), and have to stay equal if a box without a slider is to answer like a
 * freshly reset one.
 */
#include "app/NSUICameraController.h"

#include "CocoaX/CocoaXVerify.h"

#include <utility>

namespace {

float SliderValueOr(const NSSlider* slider, float standard)
{
    return slider != nullptr ? slider->floatValue() : standard;
}

} // namespace

NSUICameraController::NSUICameraController(QWidget* parent) : NSUILayerCtrlBase(parent) {}

void NSUICameraController::awakeFromNib()
{
    NSUILayerCtrlBase::awakeFromNib();
    CocoaXVerifyText(mVideoGammaSlider, " code : mVideoGammaSlider");
    CocoaXVerifyText(mVideoBrightnessSlider, " code : mVideoBrightnessSlider");
    CocoaXVerifyText(mVideoContrastSlider, " code : mVideoContrastSlider");
    CocoaXVerifyText(mVideoInvertButton, " code : mVideoInvertButton");
}

float NSUICameraController::imageGamma() const
{
    return SliderValueOr(mVideoGammaSlider, 1.0f);
}

float NSUICameraController::imageBrightness() const
{
    return SliderValueOr(mVideoBrightnessSlider, 1.0f);
}

float NSUICameraController::imageContrast() const
{
    return SliderValueOr(mVideoContrastSlider, 1.0f);
}

// The camera view reads 1 - value, so the standard 0.5 here gives a black level of 0.5, and the
// white level's 0 gives 1.
float NSUICameraController::imageBlackLevelNormal() const
{
    return SliderValueOr(mVideoBlackLevelSlider, 0.5f);
}

float NSUICameraController::imageWhiteLevelNormal() const
{
    return SliderValueOr(mVideoWhiteLevelSlider, 0.0f);
}

bool NSUICameraController::imageInvertPixels() const
{
    return mVideoInvertButton && mVideoInvertButton->intValue() != 0;
}

bool NSUICameraController::imageEqualize() const
{
    return mVideoEqualizeButton && mVideoEqualizeButton->intValue() != 0;
}

// Writes the controls without reporting; the base's resetAllControls() reports once after this
// returns. Absent controls are passed over.
void NSUICameraController::setDefaultLayerValues()
{
    const std::pair<NSSlider*, float> sliders[] = {
        {mVideoGammaSlider, 1.0f},      {mVideoBrightnessSlider, 1.0f},
        {mVideoContrastSlider, 1.0f},   {mVideoBlackLevelSlider, 0.5f},
        {mVideoWhiteLevelSlider, 0.0f},
    };
    for (const auto& [slider, value] : sliders)
        if (slider != nullptr)
            slider->setFloatValue(value);
    if (mVideoEqualizeButton)
        mVideoEqualizeButton->setIntValue(0);
    if (mVideoInvertButton)
        mVideoInvertButton->setIntValue(0);
}

QObject* NSUICameraController::lumaControl(const char* outletName) const
{
    // The pairs are made anew on each call, so a control destroyed since the last one is seen as
    // null through its QPointer. The strings repeat the member names and must change along with
    // them.
    const std::pair<const char*, QObject*> outlets[] = {
        {"mVideoGammaSlider", mVideoGammaSlider},
        {"mVideoBrightnessSlider", mVideoBrightnessSlider},
        {"mVideoContrastSlider", mVideoContrastSlider},
        {"mVideoBlackLevelSlider", mVideoBlackLevelSlider},
        {"mVideoWhiteLevelSlider", mVideoWhiteLevelSlider},
        {"mVideoInvertButton", mVideoInvertButton},
        {"mVideoEqualizeButton", mVideoEqualizeButton},
    };
    return LayerCtrlOutletNamed(outlets, outletName);
}

NS_REGISTER_CLASS(NSUICameraController);
