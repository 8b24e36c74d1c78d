// The generator's modulation view: 17 modulators, each varying one property of the generated
// shapes by one of three masks, and the three mask controllers A, B and C that own those masks.
//
// The camera view asks for each modulator by modulation type (1..17, see the table in the .cpp)
// and gets the operator, the amount and the mask the modulator chooses: mask source 1 is B, 2 is
// C, anything else A, so a modulator always names one of the three masks.
//
// Reports: a modulator's change (changedBoxControls:) and a mask's change
// (maskControllerAChanged: ...) each perform the view's own action on its target (the inspector)
// with the sender, waiting. Outlets are not retained. Main thread only.
#pragma once

#include "app/NSUIModControl.h"
#include "app/TessamoCamViewOutlets.h"
#include "CocoaX/NSUIMaskController.h"
#include "CocoaX/NSUITargetActionView.h"

#include <QPointer>

#include <array>

class TessamoGeneratorModulator : public NSUITargetActionView, public TSGeneratorModulatorOutlet {
    Q_OBJECT
public:
    static constexpr int kModulatorCount = 17;

    explicit TessamoGeneratorModulator(QWidget* parent = nullptr);
    ~TessamoGeneratorModulator() override;

    // The member of a modulation type (1..17); null for any other type or a missing outlet.
    NSUIModControl* modulatorOfType(int modulationType) const;
    // The outlet member of a modulation type, for builders; null outside 1..17.
    QPointer<NSUIModControl>* modulatorOutletOfType(int modulationType);
    // The settings-name title of a modulation type's box ("size x"...); empty outside 1..17.
    static QString modulatorTitleOfType(int modulationType);

    // The modulator of each property and the mask it chooses (null without the modulator).
    Q_INVOKABLE NSUIModControl* sizeXModulator() const { return _sizeXModulator.data(); }
    Q_INVOKABLE NSUIModControl* sizeYModulator() const { return _sizeYModulator.data(); }
    Q_INVOKABLE NSUIModControl* sizeXYModulator() const { return _sizeXYModulator.data(); }
    Q_INVOKABLE NSUIModControl* polarThetaModulator() const { return _polarThetaModulator.data(); }
    Q_INVOKABLE NSUIModControl* polarRadiusModulator() const
    {
        return _polarRadiusModulator.data();
    }
    Q_INVOKABLE NSUIModControl* positionXModulator() const { return _positionXModulator.data(); }
    Q_INVOKABLE NSUIModControl* positionYModulator() const { return _positionYModulator.data(); }
    Q_INVOKABLE NSUIModControl* positionXYModulator() const { return _positionXYModulator.data(); }
    Q_INVOKABLE NSUIModControl* fillOpacityModulator() const
    {
        return _fillOpacityModulator.data();
    }
    Q_INVOKABLE NSUIModControl* fillBrightnessModulator() const
    {
        return _fillBrightnessModulator.data();
    }
    Q_INVOKABLE NSUIModControl* strokeWidthModulator() const
    {
        return _strokeWidthModulator.data();
    }
    Q_INVOKABLE NSUIModControl* strokeOpacityModulator() const
    {
        return _strokeOpacityModulator.data();
    }
    Q_INVOKABLE NSUIModControl* strokeBrightnessModulator() const
    {
        return _strokeBrightnessModulator.data();
    }
    Q_INVOKABLE NSUIModControl* rotationModulator() const { return _rotationModulator.data(); }
    Q_INVOKABLE NSUIModControl* stencilDrawModulator() const
    {
        return _stencilDrawModulator.data();
    }
    Q_INVOKABLE NSUIModControl* stencilEchoModulator() const
    {
        return _stencilEchoModulator.data();
    }
    Q_INVOKABLE NSUIModControl* stencilModModulator() const { return _stencilModModulator.data(); }

    const CoreGraphics::CompositeMask* sizeXMask() const
    {
        return maskForModulator(sizeXModulator());
    }
    const CoreGraphics::CompositeMask* sizeYMask() const
    {
        return maskForModulator(sizeYModulator());
    }
    const CoreGraphics::CompositeMask* sizeXYMask() const
    {
        return maskForModulator(sizeXYModulator());
    }
    const CoreGraphics::CompositeMask* polarThetaMask() const
    {
        return maskForModulator(polarThetaModulator());
    }
    const CoreGraphics::CompositeMask* polarRadiusMask() const
    {
        return maskForModulator(polarRadiusModulator());
    }
    const CoreGraphics::CompositeMask* positionXMask() const
    {
        return maskForModulator(positionXModulator());
    }
    const CoreGraphics::CompositeMask* positionYMask() const
    {
        return maskForModulator(positionYModulator());
    }
    const CoreGraphics::CompositeMask* positionXYMask() const
    {
        return maskForModulator(positionXYModulator());
    }
    const CoreGraphics::CompositeMask* fillOpacityMask() const
    {
        return maskForModulator(fillOpacityModulator());
    }
    const CoreGraphics::CompositeMask* fillBrightnessMask() const
    {
        return maskForModulator(fillBrightnessModulator());
    }
    const CoreGraphics::CompositeMask* strokeWidthMask() const
    {
        return maskForModulator(strokeWidthModulator());
    }
    const CoreGraphics::CompositeMask* strokeOpacityMask() const
    {
        return maskForModulator(strokeOpacityModulator());
    }
    const CoreGraphics::CompositeMask* strokeBrightnessMask() const
    {
        return maskForModulator(strokeBrightnessModulator());
    }
    const CoreGraphics::CompositeMask* rotationMask() const
    {
        return maskForModulator(rotationModulator());
    }
    const CoreGraphics::CompositeMask* stencilDrawMask() const
    {
        return maskForModulator(stencilDrawModulator());
    }
    const CoreGraphics::CompositeMask* stencilEchoMask() const
    {
        return maskForModulator(stencilEchoModulator());
    }
    const CoreGraphics::CompositeMask* stencilModMask() const
    {
        return maskForModulator(stencilModModulator());
    }

    // The composite mask of the controller the modulator chooses (its mask source; a nil
    // modulator reads as source 0). Null when that controller is missing.
    const CoreGraphics::CompositeMask* maskForModulator(const NSUIModControl* modulator) const;
    // The controller of a mask source: 1 is B, 2 is C, any other value A.
    NSUIMaskInstance* maskControllerForSource(int maskSource) const;

    Q_INVOKABLE NSUIMaskInstance* maskControllerA() const { return _maskControllerA.data(); }
    Q_INVOKABLE NSUIMaskInstance* maskControllerB() const { return _maskControllerB.data(); }
    Q_INVOKABLE NSUIMaskInstance* maskControllerC() const { return _maskControllerC.data(); }

    // TSGeneratorModulatorOutlet: the modulator of the type, its operator, its amount (unclamped:
    // the camera view clamps) and its mask.
    bool modulatorForType(int modulationType, Modulation& modulation) const override;
    // updateMaskContext to A, B and C in that order (each rebuilds its mask when dirty).
    Q_INVOKABLE void updateMaskContext() override;

    Q_INVOKABLE void maskControllerAChanged(QObject* sender);
    Q_INVOKABLE void maskControllerBChanged(QObject* sender);
    Q_INVOKABLE void maskControllerCChanged(QObject* sender);
    Q_INVOKABLE void changedBoxControls(QObject* sender);
    // resetAllControls: to the masks A, B, C, then to the modulators (stencils, polar, position,
    // size, rotation, fill, stroke), then the view's action once.
    Q_INVOKABLE void resetAllControls(QObject* sender);

    // Logs a missing mask controller and gives each the QuickDraw mask defaults.
    Q_INVOKABLE void awakeFromNib();

    // Outlets (not retained), in the interface's order.
    QPointer<NSUIModControl> _sizeXYModulator;
    QPointer<NSUIModControl> _sizeXModulator;
    QPointer<NSUIModControl> _sizeYModulator;
    QPointer<NSUIModControl> _polarRadiusModulator;
    QPointer<NSUIModControl> _polarThetaModulator;
    QPointer<NSUIModControl> _positionXYModulator;
    QPointer<NSUIModControl> _positionXModulator;
    QPointer<NSUIModControl> _positionYModulator;
    QPointer<NSUIModControl> _fillOpacityModulator;
    QPointer<NSUIModControl> _fillBrightnessModulator;
    QPointer<NSUIModControl> _strokeWidthModulator;
    QPointer<NSUIModControl> _strokeOpacityModulator;
    QPointer<NSUIModControl> _rotationModulator;
    QPointer<NSUIModControl> _strokeBrightnessModulator;
    QPointer<NSUIModControl> _stencilDrawModulator;
    QPointer<NSUIModControl> _stencilEchoModulator;
    QPointer<NSUIModControl> _stencilModModulator;
    QPointer<NSUIMaskInstance> _maskControllerA;
    QPointer<NSUIMaskInstance> _maskControllerB;
    QPointer<NSUIMaskInstance> _maskControllerC;
};

// The modulation view with its 17 modulator boxes stacked top to bottom (in the order of the
// resets: stencils, polar, position, size, rotation, fill, stroke), its own width
// NSUIModControl_Size.width and height to fit them, at the origin of `parent` (a view, when
// given). It reports to `target` with `action` (the inspector: generatorControlsChanged:). Its mask
// controller outlets stay empty: TessamoGeneratorMaskList_Build makes the three masks and sets
// them; awakeFromNib runs for the modulators here and for the view there.
TessamoGeneratorModulator*
TessamoGeneratorModulator_Build(QObject* target,
                                const SEL& action = SEL("generatorControlsChanged:"),
                                QWidget* parent = nullptr);

bool import_TessamoGeneratorModulator();
