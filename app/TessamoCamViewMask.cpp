/*
 * Forwards the camera view's mask requests to a toolkit mask controller, converting argument types
 * where the two interfaces differ. Each call tests the weak pointer first, so a missing or
 * destroyed controller yields false, null or no action. Changing the edited mask also depends on
 * the controller's class, and slider lookup goes through a table of names.
 */
#include "app/TessamoCamViewMask.h"

#include <cstring>

bool TessamoCamViewMask::hasEitherMaskEnabled() const
{
    return mController != nullptr && mController->hasEitherMaskEnabled();
}

const CoreGraphics::CompositeMask* TessamoCamViewMask::compositeMask() const
{
    // Gives the address of the object the controller refers to, not a copy, so callers must not
    // keep it past that object's life.
    return mController != nullptr ? &mController->compositeMask() : nullptr;
}

void TessamoCamViewMask::setMaskDimensions(CGSize size)
{
    if (mController != nullptr)
        (void)mController->setMaskDimensions(NSSize{size.width, size.height});
}

void TessamoCamViewMask::resetAllControls()
{
    if (mController != nullptr)
        mController->resetAllControls(mController);
}

void TessamoCamViewMask::maskControlsReset()
{
    if (mController != nullptr)
        mController->maskControlsReset(mController);
}

bool TessamoCamViewMask::updateMaskContext()
{
    return mController != nullptr && mController->updateMaskContext();
}

void TessamoCamViewMask::setQuickDrawMaskDefaults()
{
    if (mController != nullptr)
        mController->setQuickDrawMaskDefaults();
}

bool TessamoCamViewMask::setCompositeMask(CoreGraphics::CompositeMask* mask)
{
    // The cast gives null both for a null controller and for one of another class, so either case
    // answers false and leaves `mask` unused.
    auto* reference = qobject_cast<NSUIMaskReference*>(mController.data());
    if (reference == nullptr)
        return false;
    reference->setCompositeMask(mask);
    return true;
}

QObject* TessamoCamViewMask::paramControl(const char* outletName) const
{
    if (mController == nullptr || outletName == nullptr)
        return nullptr;
    const NSUIMaskController& c = *mController;
    // Built on each call because the rows hold this controller's current slider pointers.
    const struct {
        const char* name;
        QObject* control;
    } sliders[] = {
        {"screenTypeSlider", c._MaskScreenTypeSlider},
        {"screenOpacitySlider", c._MaskScreenOpacitySlider},
        {"screenAngleSlider", c._MaskScreenAngleSlider},
        {"screenParam0Slider", c._MaskScreenParam0Slider},
        {"screenParam1Slider", c._MaskScreenParam1Slider},
        {"screenParam2Slider", c._MaskScreenParam2Slider},
        {"shapeTypeSlider", c._MaskShapeTypeSlider},
        {"shapeOpacitySlider", c._MaskShapeOpacitySlider},
        {"shapeAngleSlider", c._MaskShapeAngleSlider},
        {"shapeParam0Slider", c._MaskShapeParam0Slider},
        {"shapeParam1Slider", c._MaskShapeParam1Slider},
        {"combineOperatorSlider", c._MaskCombineOperatorSlider},
    };
    // The match is exact and case-sensitive: "shapeParam1Slider" stops at the eleventh row, while
    // "shapeParam2Slider" has no row and gives null.
    for (const auto& slider : sliders)
        if (std::strcmp(slider.name, outletName) == 0)
            return slider.control;
    return nullptr;
}

void TessamoCamViewMask::addControlParamsForPrefix(const ParamMapping& mapping,
                                                   QVariantMap& settings, const QString& namePrefix,
                                                   bool includeAll)
{
    if (mController != nullptr)
        mController->addControlParamsForPrefix(&mapping, &settings, namePrefix, includeAll);
}
