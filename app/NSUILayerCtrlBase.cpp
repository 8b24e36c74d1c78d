/*
 * Gives the layer boxes their common handling of changes, and the functions that read colour wells
 * and placement sliders. The controls of a box call its slots; each slot does its own work first
 * and ends in reportChange(), which sends the box's action to its target. Subclasses supply the
 * two steps that depend on their controls, setDefaultLayerValues() and layerShowIfNecessary(). The
 * reading functions answer false when a control they need is null.
 */
#include "app/NSUILayerCtrlBase.h"

#include "AppKit/NSColorWell.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSUIBigControlsView.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "engine/Layer.h"

#include <algorithm>

NSUILayerCtrlBase::NSUILayerCtrlBase(QWidget* parent) : NSUIResetBox(parent) {}

// The defaults are all in place before the single report, so the target never reads a half reset
// box.
void NSUILayerCtrlBase::resetAllControls(QObject*)
{
    setDefaultLayerValues();
    reportChange();
}

void NSUILayerCtrlBase::buttonResetBoxControls(QObject* sender)
{
    resetAllControls(sender);
}

void NSUILayerCtrlBase::layerControlsChanged(QObject*)
{
    reportChange();
}

// Shows first: the target may read the box during the report and should find the layer already on.
void NSUILayerCtrlBase::layerControlChangedShowIfNecessary(QObject*)
{
    layerShowIfNecessary();
    reportChange();
}

void NSUILayerCtrlBase::layerAttachLinearSlider(QObject* sender)
{
    // The shared panel (of whichever panel class the application made) takes any smooth slider;
    // its answer carries nothing.
    (void)NSUIBigLinearSliderPanel::attachSlider(sender);
    reportChange();
}

void NSUILayerCtrlBase::layerAttachRadialSlider(QObject* sender)
{
    (void)NSUIBigControlsView::attachRadial(sender);
    reportChange();
}

// The report comes from the attach slot, so reporting here as well would notify the target twice
// for one change.
void NSUILayerCtrlBase::layerLinearSliderChanged(QObject* sender)
{
    layerShowIfNecessary();
    layerAttachLinearSlider(sender);
}

void NSUILayerCtrlBase::layerRadialSliderChanged(QObject* sender)
{
    layerShowIfNecessary();
    layerAttachRadialSlider(sender);
}

// The box passes itself along, so the target can read the new values from it.
void NSUILayerCtrlBase::reportChange()
{
    performTargetActionWithObject(NSObjectToVariant(this));
}

// ---- Shared functions ----

bool RGBColorFromWell(const NSColorWell* colorWell, float& red, float& green, float& blue,
                      float* alpha)
{
    // A null well leaves red, green, blue and alpha as they were.
    if (!CocoaXVerifyText(colorWell != nullptr, " code : colorWell"))
        return false;
    const CoreGeometry::color_4D color = getColor4D(colorWell);
    red = color.red;
    green = color.green;
    blue = color.blue;
    if (alpha != nullptr)
        *alpha = color.alpha;
    return true;
}

bool RGBAColorFromWellSlider(const NSColorWellWithAlpha* colorWell, float& red, float& green,
                             float& blue, float& alpha)
{
    return RGBColorFromWell(colorWell, red, green, blue, &alpha);
}

bool RGBAColorFromWellSlider(const NSColorWell* colorWell, const NSSlider* alphaSlider, float& red,
                             float& green, float& blue, float& alpha)
{
    // The colour is stored before the alpha slider is checked: with a null slider the answer is
    // false, yet red, green and blue have already changed.
    if (!RGBColorFromWell(colorWell, red, green, blue))
        return false;
    if (!CocoaXVerifyText(alphaSlider != nullptr, " code : alphaSlider"))
        return false;
    alpha = alphaSlider->floatValue();
    return true;
}

bool ColorFromWell(const NSColorWell* colorWell, CoreGeometry::color_4D& color)
{
    // Read into locals first, so the caller's colour changes only on success.
    float red = 0, green = 0, blue = 0, alpha = 1;
    if (!RGBColorFromWell(colorWell, red, green, blue, &alpha))
        return false;
    color = CoreGeometry::color_4D(red, green, blue, alpha);
    return true;
}

// Both sliders are checked before the layer is touched, so a false answer leaves it unchanged.
bool LayerBase_GetUIParameters(LayerBase& layer, signed char cameraLive,
                               const NSSlider* angleSlider, const NSSlider* scaleSlider,
                               float angleMultiplier)
{
    if (!CocoaXVerifyText(angleSlider != nullptr, " code : layerAngleSlider"))
        return false;
    if (!CocoaXVerifyText(scaleSlider != nullptr, " code : layerScaleSlider"))
        return false;
    layer.SetRenderHighQuality(cameraLive == 0);
    layer.SetAngle(angleSlider->floatValue() * angleMultiplier);
    // One slider serves both axes, so the layer keeps its proportions.
    const float scale = scaleSlider->floatValue();
    layer.SetScale(CoreGeometry::size_2D(scale, scale));
    layer.SetTranslate(CoreGeometry::size_2D(0, 0));
    return true;
}

float ClampControlValue(float value, float lo, float hi)
{
    // Written as "not greater" so that a NaN, which fails every comparison, gives lo; with value <
    // lo it would pass through.
    if (!(value > lo))
        return lo;
    return value > hi ? hi : value;
}

int ClampControlValue(int value, int lo, int hi)
{
    // std::clamp requires lo not to exceed hi.
    return std::clamp(value, lo, hi);
}

NS_REGISTER_CLASS(NSUILayerCtrlBase);

bool import_NSUILayerCtrlBase()
{
    return import_NSUIResetBox();
}
