// The halftone layer's box: whether the halftone screen is drawn and how (directly, as a
// stencil, underneath the camera picture), its placement, its screen kind (0 none, 1..23), its
// colours and the screen settings: cells across, mark size, line width and mark angle.
//
// Main thread only.
#pragma once

#include "app/NSUILayerCtrlBase.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"

#include <QPointer>

class NSUIHalftoneLayerCtrl : public NSUILayerCtrlBase, public TSHalftoneLayerCtrlOutlet {
    Q_OBJECT
public:
    static constexpr int kMaxHalftoneScreenType = 23;

    explicit NSUIHalftoneLayerCtrl(QWidget* parent = nullptr);

    // ---- Outlets ----
    QPointer<NSButton> mHalftoneEnabledButton;
    QPointer<NSButton> mHalftoneMaskedButton;
    QPointer<NSButton> mHalftoneDrawUnderButton;
    QPointer<NSSlider> mHalftoneLayerOpacitySlider;
    QPointer<NSSlider> mHalftoneLayerAngleSlider; // degrees
    QPointer<NSSlider> mHalftoneLayerScaleSlider;
    QPointer<NSSlider> mHalftoneKindSlider;
    QPointer<NSColorWellWithAlpha> mHalftoneFillColorWell;
    QPointer<NSColorWellWithAlpha> mHalftoneStrokeColorWell;
    QPointer<NSSlider> mHalftoneDensitySlider;
    QPointer<NSSlider> mHalftoneSizeSlider;
    QPointer<NSSlider> mHalftoneStrokeSizeSlider;
    QPointer<NSSlider> mHalftoneObjectAngleSlider;

    // Checks the outlets (each missing one is logged); fill alpha 0.8, stroke alpha 0.5. The
    // kind slider keeps the range it was built with.
    void awakeFromNib() override;

    // ---- Layer questions ----
    // A screen kind other than 0 and the enabled button on.
    bool layerEnabled() const override;
    bool layerDrawMasked() const override;
    bool layerDrawUnderneath() const override;
    float layerOpacity() const override;
    // The angle slider's value as it stands (the generator's picture tiles turn with it).
    float layerAngleDegrees() const override;
    void setLayerEnabled(bool enabled) override { (void)enabled; }
    void layerShowIfNecessary() override;
    // The kind slider's integer value clamped to 0..23 (0, logged, without the slider).
    int currentHalftoneScreenType() const override;

    // Fills the layer: placement (turning against the angle slider), opacity, kind, colours and
    // the screen settings; as a mask, the colours keep only their alphas and the opacity is 1
    // (the masked button is not read: the caller decides). NO, logged, when a placement
    // slider is missing; nothing else is filled then.
    bool getLayerUI(LayerHalftoneImage& layer, bool cameraLive, bool asMask) const override;

    // Off, not masked, not underneath; opacity 1, angle 0, scale 1, kind 0; fill alpha 0.8,
    // stroke alpha 0.5; cells 50, size 50, line width 3, mark angle 0.
    void setDefaultLayerValues() override;
    using NSUILayerCtrlBase::resetAllControls;
    void resetAllControls() override { NSUILayerCtrlBase::resetAllControls(this); }
    QObject* paramControl(const char* outletName) const override;
};

// Builds the box with its controls laid out (the box sizes itself; place it with
// setFrameOrigin), reporting to `target` with halftoneLayerChanged:, then awakeFromNib.
NSUIHalftoneLayerCtrl* NSUIHalftoneLayerCtrl_Build(QObject* target, QWidget* parent = nullptr);
