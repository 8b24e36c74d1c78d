// A mask controller of the toolkit (the camera mask's NSUIMaskReference, the picture mask's
// NSUIMaskInstance) as the camera view's mask outlet. The controller is held weakly: once it is
// destroyed the outlet answers as a controller without masks and does nothing. Main thread only.
#pragma once

#include "app/TessamoCamViewOutlets.h"

#include "CocoaX/NSUIMaskController.h"

#include <QPointer>

class TessamoCamViewMask final : public TSMaskControllerOutlet {
public:
    explicit TessamoCamViewMask(NSUIMaskController* controller = nullptr) : mController(controller)
    {
    }

    NSUIMaskController* controller() const { return mController.data(); }
    void setController(NSUIMaskController* controller) { mController = controller; }

    bool hasEitherMaskEnabled() const override;
    const CoreGraphics::CompositeMask* compositeMask() const override;
    void setMaskDimensions(CGSize size) override;
    void resetAllControls() override;
    void maskControlsReset() override;
    bool updateMaskContext() override;
    void setQuickDrawMaskDefaults() override;
    // True for a reference controller (the camera mask), which then edits `mask`.
    bool setCompositeMask(CoreGraphics::CompositeMask* mask) override;
    const QObject* controllerObject() const override { return mController.data(); }
    // The settings tables' names of the controller's sliders ("screenTypeSlider",
    // "shapeParam1Slider", "combineOperatorSlider", ...).
    QObject* paramControl(const char* outletName) const override;
    void addControlParamsForPrefix(const ParamMapping& mapping, QVariantMap& settings,
                                   const QString& namePrefix, bool includeAll) override;

private:
    QPointer<NSUIMaskController> mController;
};
