/*
 * Groups the modulator boxes and three mask controllers of the shape generator and answers, for a
 * modulation type, which operator, amount and mask apply. One constant table ties each type to its
 * outlet and title; lookups, the reset and the builder all go through it. A change in a control is
 * passed on to the view's target with the sender attached. The builder fills the modulator outlets
 * only, so the mask controllers must be assigned separately, before awakeFromNib gives them their
 * defaults.
 */
#include "app/TessamoGeneratorModulator.h"

#include "CocoaX/CocoaXVerify.h"

#include <algorithm>

NS_REGISTER_CLASS(TessamoGeneratorModulator);

namespace {

// Each modulation type (the generator's slot number), its outlet and its box title.
struct ModulatorSlot {
    int type;
    // A pointer to member names the outlet without naming an object, so one constant table serves
    // every instance; `this->*` applies it to the view at hand.
    QPointer<NSUIModControl> TessamoGeneratorModulator::*outlet;
    const char* title;
};

// Rows must stay in type order without gaps, because SlotOfType finds them by position and does
// not compare the type field. A row left out at the end would still compile, but would hold a null
// outlet and title.
constexpr std::array<ModulatorSlot, TessamoGeneratorModulator::kModulatorCount> kSlots = {{
    {1, &TessamoGeneratorModulator::_sizeXModulator, "Size X"},
    {2, &TessamoGeneratorModulator::_sizeYModulator, "Size Y"},
    {3, &TessamoGeneratorModulator::_sizeXYModulator, "Size X & Y"},
    {4, &TessamoGeneratorModulator::_polarThetaModulator, "Polar Angle"},
    {5, &TessamoGeneratorModulator::_polarRadiusModulator, "Polar Radius"},
    {6, &TessamoGeneratorModulator::_positionXModulator, "Position X"},
    {7, &TessamoGeneratorModulator::_positionYModulator, "Position Y"},
    {8, &TessamoGeneratorModulator::_positionXYModulator, "Position X & Y"},
    {9, &TessamoGeneratorModulator::_fillOpacityModulator, "Fill Opacity"},
    {10, &TessamoGeneratorModulator::_fillBrightnessModulator, "Fill Brightness"},
    {11, &TessamoGeneratorModulator::_strokeWidthModulator, "Stroke Width"},
    {12, &TessamoGeneratorModulator::_strokeOpacityModulator, "Stroke Opacity"},
    {13, &TessamoGeneratorModulator::_strokeBrightnessModulator, "Stroke Brightness"},
    {14, &TessamoGeneratorModulator::_rotationModulator, "Rotation"},
    {15, &TessamoGeneratorModulator::_stencilDrawModulator, "Stencil Draw"},
    {16, &TessamoGeneratorModulator::_stencilEchoModulator, "Stencil Echo"},
    {17, &TessamoGeneratorModulator::_stencilModModulator, "Stencil Modulation"},
}};

// The reset order, which is also the order of the boxes in the list: stencils, polar, position,
// size, rotation, fill, stroke.
constexpr std::array<int, TessamoGeneratorModulator::kModulatorCount> kResetOrder = {
    15, 16, 17, 4, 5, 8, 6, 7, 3, 1, 2, 14, 9, 10, 11, 12, 13};

const ModulatorSlot* SlotOfType(int type)
{
    // Types count from 1 and rows from 0: type 3 reads row 2, while type 0 or a negative type
    // gives null.
    if (type < 1 || type > TessamoGeneratorModulator::kModulatorCount)
        return nullptr;
    return &kSlots[static_cast<std::size_t>(type - 1)];
}

} // namespace

TessamoGeneratorModulator::TessamoGeneratorModulator(QWidget* parent) : NSUITargetActionView(parent)
{
}

TessamoGeneratorModulator::~TessamoGeneratorModulator() = default;

NSUIModControl* TessamoGeneratorModulator::modulatorOfType(int modulationType) const
{
    // Null has two meanings here: the type is unknown, or its outlet is empty, for instance
    // because the box has been destroyed.
    const ModulatorSlot* slot = SlotOfType(modulationType);
    return slot != nullptr ? (this->*(slot->outlet)).data() : nullptr;
}

QPointer<NSUIModControl>* TessamoGeneratorModulator::modulatorOutletOfType(int modulationType)
{
    // Gives the outlet itself so that the builder can assign it. An empty outlet still has an
    // address, so null means only that the type is unknown.
    const ModulatorSlot* slot = SlotOfType(modulationType);
    return slot != nullptr ? &(this->*(slot->outlet)) : nullptr;
}

QString TessamoGeneratorModulator::modulatorTitleOfType(int modulationType)
{
    const ModulatorSlot* slot = SlotOfType(modulationType);
    return slot != nullptr ? QString::fromLatin1(slot->title) : QString();
}

NSUIMaskInstance* TessamoGeneratorModulator::maskControllerForSource(int maskSource) const
{
    switch (maskSource) {
    case 1:
        return _maskControllerB.data();
    case 2:
        return _maskControllerC.data();
    // Source 0 and any value other than 1 or 2 fall back to controller A.
    default:
        return _maskControllerA.data();
    }
}

const CoreGraphics::CompositeMask*
TessamoGeneratorModulator::maskForModulator(const NSUIModControl* modulator) const
{
    // A null modulator counts as source 0 and so gets controller A's mask.
    NSUIMaskInstance* controller =
        maskControllerForSource(modulator != nullptr ? modulator->maskSource() : 0);
    // The mask is not copied: the pointer refers to what the controller exposes, so it must not be
    // kept beyond the controller's life.
    return controller != nullptr ? &controller->compositeMask() : nullptr;
}

bool TessamoGeneratorModulator::modulatorForType(int modulationType, Modulation& modulation) const
{
    const NSUIModControl* modulator = modulatorOfType(modulationType);
    // On false the caller's modulation is left untouched. On true its mask may still be null, when
    // the chosen controller is not set.
    if (modulator == nullptr)
        return false;
    modulation.operatorType = modulator->operatorType();
    modulation.modulationAmount = modulator->modulationAmount();
    modulation.mask = maskForModulator(modulator);
    return true;
}

void TessamoGeneratorModulator::updateMaskContext()
{
    for (NSUIMaskInstance* controller :
         {_maskControllerA.data(), _maskControllerB.data(), _maskControllerC.data()}) {
        if (controller != nullptr)
            controller->updateMaskContext();
    }
}

void TessamoGeneratorModulator::maskControllerAChanged(QObject* sender)
{
    // The three mask handlers and changedBoxControls all send the same action, so the target can
    // tell the source only by the object passed along.
    performTargetActionWithObject(NSObjectToVariant(sender));
}

void TessamoGeneratorModulator::maskControllerBChanged(QObject* sender)
{
    performTargetActionWithObject(NSObjectToVariant(sender));
}

void TessamoGeneratorModulator::maskControllerCChanged(QObject* sender)
{
    performTargetActionWithObject(NSObjectToVariant(sender));
}

void TessamoGeneratorModulator::changedBoxControls(QObject* sender)
{
    performTargetActionWithObject(NSObjectToVariant(sender));
}

void TessamoGeneratorModulator::resetAllControls(QObject* sender)
{
    for (NSUIMaskInstance* controller :
         {_maskControllerA.data(), _maskControllerB.data(), _maskControllerC.data()}) {
        if (controller != nullptr)
            controller->resetAllControls(sender);
    }
    // Empty outlets are skipped, so a partly filled view can be reset too.
    for (const int type : kResetOrder) {
        if (NSUIModControl* modulator = modulatorOfType(type))
            modulator->resetAllControls(sender);
    }
    // Sent after the last reset, so at this call the target reads masks and modulators that are
    // all back at their defaults.
    performTargetActionWithObject(NSObjectToVariant(sender));
}

void TessamoGeneratorModulator::awakeFromNib()
{
    const struct {
        NSUIMaskInstance* controller;
        const char* name;
    } controllers[] = {{_maskControllerA.data(), " code : _maskControllerA"},
                       {_maskControllerB.data(), " code : _maskControllerB"},
                       {_maskControllerC.data(), " code : _maskControllerC"}};
    for (const auto& entry : controllers) {
        // A missing controller is reported by name but does not stop the others from getting their
        // defaults.
        CocoaXVerifyText(entry.controller != nullptr, entry.name);
        if (entry.controller != nullptr)
            entry.controller->setQuickDrawMaskDefaults();
    }
}

// ---- Builder ----

TessamoGeneratorModulator* TessamoGeneratorModulator_Build(QObject* target, const SEL& action,
                                                           QWidget* parent)
{
    auto* view = new TessamoGeneratorModulator(parent);
    constexpr double kGap = 2;
    const double step = NSUIModControl_Size.height + kGap;
    // One step per box plus a final gap. With a box height of 100 the step is 102 and the 17 boxes
    // need 17 * 102 + 2 = 1736.
    const double height = step * TessamoGeneratorModulator::kModulatorCount + kGap;
    view->setFrame(NSMakeRect(0, 0, NSUIModControl_Size.width, height));
    view->setTarget(target);
    view->setAction(action);

    // Top to bottom in the reset order; y runs up, so the first box sits highest.
    double top = height - kGap;
    // kResetOrder names each type from 1 to 17 once. That keeps the outlet pointer below from
    // being null, and no box replaces another.
    for (const int type : kResetOrder) {
        NSUIModControl* box =
            NSUIModControl_Build(TessamoGeneratorModulator::modulatorTitleOfType(type), view, view);
        // An origin is a lower left corner, hence the box height taken off. In the example of
        // height 100 the first box sits at 1634 and the last at 2, which leaves the gap at the
        // bottom.
        box->setFrameOrigin(NSMakePoint(0, top - NSUIModControl_Size.height));
        // The flexible margin is the one below, so boxes keep their distance from the top edge
        // when the view grows taller.
        box->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
        *view->modulatorOutletOfType(type) = box;
        top -= step;
    }
    return view;
}

bool import_TessamoGeneratorModulator()
{
    // Carries no information; the call exists for the reference that it makes to this object file.
    return true;
}
