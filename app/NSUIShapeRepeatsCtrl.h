// The repetition box: how many echoes the shape generator draws of each cell, and the nine
// factors that step each echo's opacity, size, rotation, position and stroke (0.5 changes
// nothing).
//
// The count slider is the count's only bound (designs reach the count through it): its range,
// 0..kRepeatCountMax, keeps the generator at frame rate. Each echo costs another pass over the
// grid; at 20 columns, four times the generator box's default, eight echoes draw a 640 x 480
// frame in about 25 ms and sixteen take twice the 33 ms of a 30 fps frame
// (bench/app/ShapeRepeatsCountBench). The factors are read clamped to 0..1.
//
// Reports go to the box's target with its action, waiting (the inspector:
// generatorControlsChanged:). Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "app/LayerCtrlBoxLayout.h"
#include "app/TessamoBaseControls.h"
#include "app/TessamoCamViewOutlets.h"
#include "CocoaX/NSUIRetroBox.h"

#include <QPointer>

class NSUIShapeRepeatsCtrl : public NSUIResetLockBox, public TSShapeRepeatsCtrlOutlet {
    Q_OBJECT
public:
    static constexpr int kRepeatCountMax = 8;

    explicit NSUIShapeRepeatsCtrl(QWidget* parent = nullptr);
    ~NSUIShapeRepeatsCtrl() override;

    // Fills the count (the count slider's integer value) and the nine factors; the stop flag is
    // left alone. Without the count slider the record is left untouched (logged); a missing
    // factor slider gives 0 (logged).
    void getShapeRepeats(ShapeRepeats& repeats) const override;

    Q_INVOKABLE void shapeRepeatCountChanged(QObject* sender);
    // Attaches the sender to the big linear slider panel, then reports.
    Q_INVOKABLE void shapeRepeatDeltaSliderChanged(QObject* sender);
    // Attaches the sender to the big rotation dial, then reports.
    Q_INVOKABLE void shapeRepeatAngleSliderChanged(QObject* sender);
    // The count to 0, then each factor slider to its default (each reporting through its own
    // action).
    Q_INVOKABLE void resetAllControls(QObject* sender);

    // The lock box's awakening, then logs of missing sliders and of a missing target.
    void awakeFromNib() override;

    // Outlets (not retained), in the interface's order.
    QPointer<NSSlider> mOpGenShapeRepeatsCountSlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsScaleSlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsOpacitySlider;
    QPointer<TessamoAngleDeltaSlider> mOpGenShapeRepeatsAngleSlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsOffsetXSlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsOffsetYSlider;
    QPointer<TessamoAngleDeltaSlider> mOpGenShapeRepeatsOffsetThetaSlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsOffsetRadiusSlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsStrokeOpacitySlider;
    QPointer<TessamoDefaultSlider> mOpGenShapeRepeatsStrokeWidthSlider;

private:
    void reportChange();
};

// The box with its title, a labelled row for the count slider on top and one for each of the
// nine factor sliders below it, each reporting to the box; the box reports to `target` with
// `action`. Sized NSUIShapeRepeatsCtrl_Size at the origin of `parent` (a view, when given).
// awakeFromNib has run for the box. The count starts at 0 and every factor at its default.
inline constexpr NSSize NSUIShapeRepeatsCtrl_Size{
    LayerCtrlBoxLayout::kBoxWidth,
    LayerCtrlBoxLayout::kTopRoom +
        10 * (LayerCtrlBoxLayout::kRowHeight + LayerCtrlBoxLayout::kRowGap) +
        LayerCtrlBoxLayout::kMargin - LayerCtrlBoxLayout::kRowGap};
NSUIShapeRepeatsCtrl*
NSUIShapeRepeatsCtrl_Build(QObject* target, const SEL& action = SEL("generatorControlsChanged:"),
                           QWidget* parent = nullptr);

bool import_NSUIShapeRepeatsCtrl();
