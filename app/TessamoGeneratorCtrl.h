// The inspector's pop-up box of views: the repetition panel and the modulation panel of the
// shape generator, and whatever other member panels the inspector adds (every
// NSUIMultiViewHolder that names this box joins it at its awakeFromNib). Its reset does
// nothing itself: the reset button goes to the target (the inspector), which resets the sets.
//
// Main thread only.
#pragma once

#include "app/NSUIShapeRepeatsCtrl.h"
#include "CocoaX/NSUIMultiViewBox.h"

#include <QPointer>

class TSModulatorSplitPanel;
class TessamoGeneratorModulator;

class TessamoGeneratorCtrl : public NSUIMultiViewPopUpBox {
    Q_OBJECT
public:
    using NSUIMultiViewPopUpBox::NSUIMultiViewPopUpBox;

    Q_INVOKABLE NSUIMultiViewHolder* repetitionPanel() const { return _repetitionPanel.data(); }
    Q_INVOKABLE NSUIMultiViewHolder* modulationPanel() const { return _modulationPanel.data(); }
    // Does nothing.
    Q_INVOKABLE void resetAllControls(QObject* sender);

    // What the builder placed in the panels (null when built otherwise): the repetition box and
    // the modulation view.
    NSUIShapeRepeatsCtrl* shapeRepeatsBox() const { return mShapeRepeatsBox.data(); }
    void setShapeRepeatsBox(NSUIShapeRepeatsCtrl* box);
    TessamoGeneratorModulator* modulator() const;

    // Outlets (not retained).
    QPointer<NSUIMultiViewHolder> _repetitionPanel;
    QPointer<NSUIMultiViewHolder> _modulationPanel;

private:
    QPointer<NSUIShapeRepeatsCtrl> mShapeRepeatsBox;
};

// The box at `frame` in `parent` (when given), reporting to `target` (the inspector), whose
// reset button sends it resetBoxControls: with the box. Top to bottom: the box's buttons and
// title, the pop-up of panels, then the panels' place:
// - "Repetition" (shown first): the repetition box (NSUIShapeRepeatsCtrl_Build) at the bottom
//   left of the panel, the room above it left free for the generator box, which the inspector
//   adds with addSubview (repetitionPanel()).
// - "Modulation": TSModulatorSplitPanel_Build.
// Both report to `target` with generatorControlsChanged:. Every awakeFromNib has run; the
// inspector may add further member holders (they join the box at their awakeFromNib).
TessamoGeneratorCtrl* TessamoGeneratorCtrl_Build(NSRect frame, QObject* target,
                                                 QWidget* parent = nullptr);
