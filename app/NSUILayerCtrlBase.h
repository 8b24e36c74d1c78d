// The layer control boxes: one retro reset box per layer of the camera view's layer stack. A box
// answers the view's questions about its layer (on, drawn masked, drawn underneath, opacity,
// angle), fills the layer object from its controls when a frame is drawn, resets its controls to
// their defaults and reports every change to its target.
//
// Controls are outlets the builders set; they are children of the box and held weakly, so a
// missing or destroyed control reads as nil: every step that needs one logs it and goes on.
// A change is reported by performing the box's action on its target with the box as the object,
// on the main thread, waiting (the view sees the new values before the control's action ends).
//
// Main thread only.
#pragma once

#include "CocoaX/NSUIRetroBox.h"
#include "CoreG/CoreGeometry.h"

#include <cstddef>
#include <cstring>
#include <utility>

class LayerBase;
class NSColorWell;
class NSColorWellWithAlpha;
class NSSlider;

// The base of every layer box. Its layer answers are those of a box without a layer: off, not
// masked, not underneath, opacity 1, angle 0; its defaults change nothing.
class NSUILayerCtrlBase : public NSUIResetBox {
    Q_OBJECT
public:
    explicit NSUILayerCtrlBase(QWidget* parent = nullptr);

    Q_INVOKABLE virtual bool layerEnabled() const { return false; }
    Q_INVOKABLE virtual bool layerDrawMasked() const { return false; }
    Q_INVOKABLE virtual bool layerDrawUnderneath() const { return false; }
    Q_INVOKABLE virtual float layerOpacity() const { return 1; }
    Q_INVOKABLE virtual float layerAngleDegrees() const { return 0; }
    Q_INVOKABLE virtual void setLayerEnabled(bool enabled) { (void)enabled; }
    Q_INVOKABLE virtual void layerShowIfNecessary() {}
    // Puts the box's controls to their defaults; reports nothing.
    Q_INVOKABLE virtual void setDefaultLayerValues() {}

    // The defaults, then a change report.
    Q_INVOKABLE void resetAllControls(QObject* sender);
    // The reset button's action: the same as resetAllControls:.
    Q_INVOKABLE void buttonResetBoxControls(QObject* sender);

    // Interface actions of the controls.
    // Reports the change.
    Q_INVOKABLE void layerControlsChanged(QObject* sender);
    // Switches the layer on when it is off, then reports.
    Q_INVOKABLE void layerControlChangedShowIfNecessary(QObject* sender);
    // Hands the slider to the big linear slider panel, then reports.
    Q_INVOKABLE void layerAttachLinearSlider(QObject* sender);
    // Hands the slider to the big rotation dial, then reports.
    Q_INVOKABLE void layerAttachRadialSlider(QObject* sender);
    // Switches the layer on when it is off, then the matching attach.
    Q_INVOKABLE void layerLinearSliderChanged(QObject* sender);
    Q_INVOKABLE void layerRadialSliderChanged(QObject* sender);

protected:
    // Performs the box's action on its target with the box, waiting.
    void reportChange();
};

// Red, green and blue of the well's colour, and its alpha when `alpha` is given. NO, logged
// (" code : colorWell"), for a nil well; the outputs are then untouched.
bool RGBColorFromWell(const NSColorWell* colorWell, float& red, float& green, float& blue,
                      float* alpha = nullptr);
// All four components from the well.
bool RGBAColorFromWellSlider(const NSColorWellWithAlpha* colorWell, float& red, float& green,
                             float& blue, float& alpha);
// Red, green and blue from the well, alpha from the slider's float value. NO, logged, for a nil
// well; NO, logged, for a nil slider, with the colour still set.
bool RGBAColorFromWellSlider(const NSColorWell* colorWell, const NSSlider* alphaSlider, float& red,
                             float& green, float& blue, float& alpha);
// The colour of a well as a colour value; false, logged, for a nil well (`color` untouched).
bool ColorFromWell(const NSColorWell* colorWell, CoreGeometry::color_4D& color);

// The placement every layer takes from its box: high-quality rendering for still pictures
// (cameraLive 0), the angle slider's value times `angleMultiplier` (+1 turns the layer with its
// slider, -1 against it), the scale slider's value on both axes, no translation. NO, logged
// naming "layerAngleSlider" or "layerScaleSlider", when a slider is missing; the layer is then
// untouched.
bool LayerBase_GetUIParameters(LayerBase& layer, signed char cameraLive,
                               const NSSlider* angleSlider, const NSSlider* scaleSlider,
                               float angleMultiplier);

// The masked filling: drawn as a stencil, a layer marks coverage only, black at its colours' own
// alphas and at full opacity (the stencil's strength is the view's business).
template <class ColoredLayer>
void ApplyLayerMaskedFilling(ColoredLayer& layer)
{
    layer.SetOpacity(1.0f);
    layer.mStrokeColor = CoreGeometry::color_4D(0, 0, 0, layer.mStrokeColor.alpha);
    layer.mFillColor = CoreGeometry::color_4D(0, 0, 0, layer.mFillColor.alpha);
}

// A value clamped to lo..hi, with NaN as lo.
float ClampControlValue(float value, float lo, float hi);
int ClampControlValue(int value, int lo, int hi);

// The control of a box's outlet of that name from the box's (name, control) table; null when
// the box has no such outlet.
template <std::size_t N>
QObject* LayerCtrlOutletNamed(const std::pair<const char*, QObject*> (&outlets)[N],
                              const char* outletName)
{
    if (outletName == nullptr)
        return nullptr;
    for (const auto& [name, control] : outlets)
        if (std::strcmp(name, outletName) == 0)
            return control;
    return nullptr;
}

// Link-in function of the layer boxes; answers the reset box's.
bool import_NSUILayerCtrlBase();
