// The camera box: the camera layer (on, opacity, placement) and the rest of the camera picture's
// processing besides the tone controls of its base: tint, posterising, pyramid level, vertical
// and horizontal hold.
//
// Main thread only.
#pragma once

#include "app/NSUICameraController.h"
#include "app/TessamoCamViewOutlets.h"

#include "CocoaX/NSColorWell_AlphaHandling.h"

class TSCameraLayerCtrl : public NSUICameraController, public TSCameraLayerCtrlOutlet {
    Q_OBJECT
public:
    static constexpr int kMaxVideoResolution = 4;
    static constexpr int kMaxPosterizeBins = 8;

    explicit TSCameraLayerCtrl(QWidget* parent = nullptr);

    // ---- Outlets ----
    QPointer<NSButton> mVideoEnabledButton;
    QPointer<NSSlider> mVideoLayerOpacitySlider;
    QPointer<NSColorWellWithoutAlpha> mVideoTintColorWell;
    QPointer<NSButton> mVideoTintResetButton;
    QPointer<NSSlider> mVideoPosterizeAlphaSlider;
    QPointer<NSSlider> mVideoPosterizeBinsSlider;
    QPointer<NSSlider> mVideoResolutionSlider;
    QPointer<NSSlider> mVideoVerticalHoldSlider;
    QPointer<NSSlider> mVideoHorizontalHoldSlider;
    // The camera layer's own angle (degrees) and scale.
    QPointer<NSSlider> mHalftoneLayerAngleSlider;
    QPointer<NSSlider> mHalftoneLayerScaleSlider;

    // The tone controls' checks, then the alpha posterise slider, the enabled button, the tint
    // well, the bins slider and the resolution slider.
    void awakeFromNib() override;

    // ---- Layer questions ----
    bool layerEnabled() const override;
    bool layerDrawMasked() const override { return NSUILayerCtrlBase::layerDrawMasked(); }
    bool layerDrawUnderneath() const override { return NSUILayerCtrlBase::layerDrawUnderneath(); }
    float layerOpacity() const override { return NSUILayerCtrlBase::layerOpacity(); }
    float layerAngleDegrees() const override { return NSUILayerCtrlBase::layerAngleDegrees(); }
    void setLayerEnabled(bool enabled) override { (void)enabled; }
    void layerShowIfNecessary() override {}

    // Fills the layer: the opacity slider's value (1, logged, without it or the tint well),
    // then the placement (turning against the angle slider); from the quarter-size level down
    // (resolution above 1) the picture is drawn without smoothing. NO, logged, when a placement
    // slider is missing.
    bool getLayerUI(LayerCamera& layer, bool cameraLive) const override;

    // The resolution slider's integer value clamped to 0..4.
    int currentVideoResolution() const override;
    // The bins slider's n: 0 stays 0 (off), 1..8 become 9 - n, the rest 0.
    int currentVideoPosterizeBinCount() const override;
    // The alpha posterise slider's integer value clamped to 0..8.
    int currentVideoAlphaPosterizeBinValue() const override;
    // The tint well's red, green and blue (alpha 1). Without a well, logged, black: no tint.
    CoreGeometry::color_4D imageTintColor() const override;
    void setImageTintColor(const CoreGeometry::color_4D& color) override;
    bool imageInvertPixels() const override { return NSUICameraController::imageInvertPixels(); }
    float imageBrightness() const override { return NSUICameraController::imageBrightness(); }
    float imageContrast() const override { return NSUICameraController::imageContrast(); }
    float imageGamma() const override { return NSUICameraController::imageGamma(); }
    bool imageEqualize() const override { return NSUICameraController::imageEqualize(); }
    float imageBlackLevelNormal() const override
    {
        return NSUICameraController::imageBlackLevelNormal();
    }
    float imageWhiteLevelNormal() const override
    {
        return NSUICameraController::imageWhiteLevelNormal();
    }
    Q_INVOKABLE float imageVerticalHoldNormal() const override;
    Q_INVOKABLE float imageHorizontalHoldNormal() const override;
    // Always NO.
    bool layerControlsLocked() const override { return false; }

    // The tint reset button's action: the tint back to black, then a change report.
    Q_INVOKABLE void imageTintColorReset(QObject* sender);
    // Does nothing.
    Q_INVOKABLE void showLayerControls(bool show) { (void)show; }

    // The tone defaults, then tint black ("rgb(0.0,0.0,0.0)", kept while colours are locked),
    // layer on, opacity 1, both holds 0, posterising off, full resolution. The layer angle and
    // scale keep their values.
    void setDefaultLayerValues() override;
    using NSUILayerCtrlBase::resetAllControls;
    void resetAllControls() override { NSUILayerCtrlBase::resetAllControls(this); }
    QObject* paramControl(const char* outletName) const override;
};

// Builds the box with its controls laid out (the box sizes itself; place it with
// setFrameOrigin), reporting to `target` with halftoneCameraLayerChanged: (the halftone samples
// the processed camera picture too), then awakeFromNib.
TSCameraLayerCtrl* TSCameraLayerCtrl_Build(QObject* target, QWidget* parent = nullptr);
