// The shape generator's box: whether the generator layer is drawn and how (directly, as a
// stencil, underneath the camera picture), its placement, its shape kind (0 none, 1..28) and
// colours, and the shape settings: count across, size, stroke size, shape angle and three shape
// parameters (0..1).
//
// Main thread only.
#pragma once

#include "app/NSUILayerCtrlBase.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"

#include <QPointer>

class NSUIShapeGeneratorCtrl : public NSUILayerCtrlBase, public TSShapeGeneratorCtrlOutlet {
    Q_OBJECT
public:
    static constexpr int kMaxGeneratorShape = 28;

    explicit NSUIShapeGeneratorCtrl(QWidget* parent = nullptr);

    // ---- Outlets ----
    QPointer<NSButton> mOpGenEnabledButton;
    QPointer<NSButton> mOpGenMaskedButton;
    QPointer<NSButton> mOpGenDrawUnderButton;
    QPointer<NSSlider> mOpGenLayerOpacitySlider;
    QPointer<NSSlider> mOpGenLayerAngleSlider; // degrees
    QPointer<NSSlider> mOpGenLayerScaleSlider;
    QPointer<NSSlider> mOpGenTypeSlider;
    QPointer<NSColorWellWithAlpha> mOpGenFillColorWell;
    QPointer<NSColorWellWithAlpha> mOpGenStrokeColorWell;
    QPointer<NSSlider> mOpGenDensitySlider;
    QPointer<NSSlider> mOpGenSizeSlider;
    QPointer<NSSlider> mOpGenStrokeSizeSlider;
    QPointer<NSSlider> mOpGenObjectAngleSlider;
    QPointer<NSSlider> mOpGenObjectParam0Slider;
    QPointer<NSSlider> mOpGenObjectParam1Slider;
    QPointer<NSSlider> mOpGenObjectParam2Slider;

    // Checks the outlets (each missing one is logged); the kind slider gets its 29 steps, the
    // fill well alpha 0.8 and the stroke well alpha 0.5.
    void awakeFromNib() override;

    // ---- Layer questions ----
    // A kind other than 0 and the enabled button on.
    bool layerEnabled() const override;
    bool layerDrawMasked() const override;
    bool layerDrawUnderneath() const override;
    float layerOpacity() const override;
    float layerAngleDegrees() const override { return NSUILayerCtrlBase::layerAngleDegrees(); }
    // Sets the enabled button when it differs.
    void setLayerEnabled(bool enabled) override;
    void layerShowIfNecessary() override;
    // The kind slider's integer value clamped to 0..28 (0, logged, without the slider).
    int currentGeneratorShape() const override;

    // Fills the layer: placement (turning with the angle slider) and opacity, the kind, the
    // colours, the shape settings. Drawn masked, the colours keep only their alphas and the
    // opacity is 1: the layer draws coverage alone. A missing placement slider or colour well is
    // logged and the rest is still filled. YES.
    bool getLayerUI(LayerGenOpArt& layer, bool cameraLive) const override;

    // Off, not masked, not underneath; opacity 1, angle 0, scale 1, kind 0; fill alpha 0.8 and
    // stroke alpha 0.5 (colours kept); count 5, size 50, stroke size 0.1, shape angle 0. The
    // three shape parameters keep their values.
    void setDefaultLayerValues() override;
    using NSUILayerCtrlBase::resetAllControls;
    void resetAllControls() override { NSUILayerCtrlBase::resetAllControls(this); }
    QObject* paramControl(const char* outletName) const override;

    // Does nothing.
    Q_INVOKABLE void setShowControls(bool show) { (void)show; }
};

// Builds the box with its controls laid out (the box sizes itself; place it with
// setFrameOrigin), reporting to `target` with generatorLayerChanged:, then awakeFromNib.
NSUIShapeGeneratorCtrl* NSUIShapeGeneratorCtrl_Build(QObject* target, QWidget* parent = nullptr);
