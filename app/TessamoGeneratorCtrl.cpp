/*
 * Lays out the generator's pop-up box and connects its two panels. Changes in the repetition and
 * modulation controls are reported to the target given to the builder, while the pop-up's own
 * action goes to the box to switch panels.
 */
#include "app/TessamoGeneratorCtrl.h"

#include "app/NSUIShapeRepeatsCtrl.h"
#include "app/TSModulatorSplitPanel.h"
#include "app/TessamoGeneratorModulator.h"

NS_REGISTER_CLASS(TessamoGeneratorCtrl);

void TessamoGeneratorCtrl::resetAllControls(QObject*) {}

void TessamoGeneratorCtrl::setShapeRepeatsBox(NSUIShapeRepeatsCtrl* box)
{
    mShapeRepeatsBox = box;
}

TessamoGeneratorModulator* TessamoGeneratorCtrl::modulator() const
{
    // Null while the panel outlet is empty, and also when it holds another kind of view holder.
    const auto* panel = qobject_cast<const TSModulatorSplitPanel*>(_modulationPanel.data());
    return panel != nullptr ? panel->modulator() : nullptr;
}

TessamoGeneratorCtrl* TessamoGeneratorCtrl_Build(NSRect frame, QObject* target, QWidget* parent)
{
    auto* box = new TessamoGeneratorCtrl(parent);
    box->setFrame(frame);
    box->setTitle(QStringLiteral("Generator"));
    box->setTarget(target);
    const double width = frame.size.width;
    const double height = frame.size.height;
    constexpr double kInset = 4;
    const SEL changed("generatorControlsChanged:");

    auto* popUp = new NSPopUpButton(NSMakeRect(kInset, height - 46, width - 2 * kInset, 24), box);
    popUp->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    popUp->setTarget(box);
    popUp->setAction(SEL("selectedViewChanged:"));
    box->setPopupButton(popUp);

    // The top edge comes to height - 50, which is 4 below the pop-up. At height 400 the pop-up
    // spans 354 to 378 and this place 4 to 350.
    const NSRect place = NSMakeRect(kInset, kInset, width - 2 * kInset, height - 50 - kInset);
    auto* placeholder = new NSUIViewPlaceholder(place, box);
    placeholder->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    box->setViewPlaceholder(placeholder);

    const NSRect panelFrame = NSMakeRect(0, 0, place.size.width, place.size.height);
    auto* repetition = new NSUIMultiViewHolder(panelFrame);
    repetition->setToolTip(QStringLiteral("Repetition"));
    repetition->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    NSUIShapeRepeatsCtrl* repeats = NSUIShapeRepeatsCtrl_Build(target, changed, repetition);
    repeats->setAutoresizingMask(NSViewMaxYMargin);
    box->_repetitionPanel = repetition;
    box->setShapeRepeatsBox(repeats);
    placeholder->setInstallThisView(repetition);

    // The interface's awake order: the box, the placeholder (installs the first panel), then
    // the panels, which join the box.
    box->awakeFromNib();
    placeholder->awakeFromNib();
    // The holder joins its box in awakeFromNib, so the box has to be named first.
    repetition->setMultiViewBox(box);
    repetition->awakeFromNib();
    box->_modulationPanel = TSModulatorSplitPanel_Build(panelFrame, target, changed, box);
    // Selected again once both panels exist, so that the repetition panel is the one showing.
    box->selectView(repetition);
    return box;
}
