// The divider layer's box: whether the two-colour divider is drawn (over everything, or
// underneath), its placement and opacity, its left and right colours and where the square is
// divided (0..1 from the left).
//
// Main thread only.
#pragma once

#include "app/NSUILayerCtrlBase.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"

#include <QPointer>

class TSDividerLayerCtrl : public NSUILayerCtrlBase, public TSDividerLayerCtrlOutlet {
    Q_OBJECT
public:
    explicit TSDividerLayerCtrl(QWidget* parent = nullptr);

    // ---- Outlets ----
    QPointer<NSButton> mDividerLayerEnabledButton;
    QPointer<NSButton> mDividerLayerDrawUnderButton;
    QPointer<NSSlider> mDividerLayerOpacitySlider;
    QPointer<NSSlider> mDividerLayerAngleSlider; // degrees
    QPointer<NSSlider> mDividerLayerScaleSlider;
    QPointer<NSColorWellWithAlpha> mDividerLColorWell;
    QPointer<NSSlider> mDividerPositionSlider;
    QPointer<NSColorWellWithAlpha> mDividerRColorWell;

    // Checks the outlets (each missing one is logged); left alpha 0.8, right alpha 0.2.
    void awakeFromNib() override;

    // ---- Layer questions ----
    bool layerEnabled() const override;
    bool layerDrawMasked() const override { return NSUILayerCtrlBase::layerDrawMasked(); }
    bool layerDrawUnderneath() const override;
    float layerOpacity() const override;
    float layerAngleDegrees() const override { return NSUILayerCtrlBase::layerAngleDegrees(); }
    void setLayerEnabled(bool enabled) override { (void)enabled; }
    void layerShowIfNecessary() override;

    // Fills the layer: placement (turning against the angle slider), opacity, the two colours
    // and the position. NO, logged, when a placement slider or a colour well is missing (the
    // fill stops there).
    bool getLayerUI(LayerDivider& layer, bool cameraLive) const override;

    // Off; opacity 0.5, angle 0, scale 1, position 0.5. The under button and both colours keep
    // their values.
    void setDefaultLayerValues() override;
    using NSUILayerCtrlBase::resetAllControls;
    void resetAllControls() override { NSUILayerCtrlBase::resetAllControls(this); }
    QObject* paramControl(const char* outletName) const override;

    // The position slider's and the rotation's actions: show the layer, then attach the slider
    // to the big linear slider or the rotation dial (which reports).
    Q_INVOKABLE void dividerSliderChanged(QObject* sender);
    Q_INVOKABLE void dividerRotationChanged(QObject* sender);
};

// Builds the box with its controls laid out (the box sizes itself; place it with
// setFrameOrigin), reporting to `target` with dividerLayerChanged:, then awakeFromNib.
TSDividerLayerCtrl* TSDividerLayerCtrl_Build(QObject* target, QWidget* parent = nullptr);
