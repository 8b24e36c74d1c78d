// What the camera view asks of the objects around it: the layer control boxes, the picture
// source box, the mask controllers, the generator's modulator and repeats panels, the camera
// menu and the camera window. Each is a narrow interface that the window's builder connects
// (the boxes implement it); the view reads its outlets while it draws and tells them about
// frames and sizes. An outlet that is not connected is reported where it is needed and its
// step skipped.
//
// Outlets are not owned: the builder connects objects that live in the same window as the view
// and outlive it, or disconnects them (nullptr) first. Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"
#include "CoreG/CoreGeometry.h"
#include "QuickTime/QuickDraw.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class LayerCamera;
class LayerDivider;
class LayerGenOpArt;
class LayerHalftoneImage;
class NSImage;
class NSImageView;
class ParamMapping;
class QNSViewForCamera;
class ShapeRepeats;

namespace CoreGraphics {
class BitmapContext;
class CompositeMask;
} // namespace CoreGraphics

// The switches every layer box has.
class TSLayerCtrlOutlet {
public:
    virtual ~TSLayerCtrlOutlet() = default;
    virtual bool layerEnabled() const = 0;
    // Drawn as a stencil for what lies beneath it.
    virtual bool layerDrawMasked() const { return false; }
    // Drawn beneath the camera picture rather than over it.
    virtual bool layerDrawUnderneath() const { return false; }
    // 0..1 (values outside are clamped by the view).
    virtual float layerOpacity() const { return 1; }
    virtual float layerAngleDegrees() const { return 0; }
    // Switches the layer on or off (a box without a switch ignores it).
    virtual void setLayerEnabled(bool enabled) { (void)enabled; }
    // Switches the layer on when it is off, so that a control the user moves shows its effect.
    virtual void layerShowIfNecessary() {}
    // Back to the box's defaults.
    virtual void resetAllControls() {}
    // The control of the box's outlet of that name (the settings tables bind them); null when
    // the box has none.
    virtual QObject* paramControl(const char* outletName) const
    {
        (void)outletName;
        return nullptr;
    }
};

// The background box: a colour well and a picture.
class TSBackgroundLayerCtrlOutlet {
public:
    virtual ~TSBackgroundLayerCtrlOutlet() = default;
    // The colour well's colour with its alpha; false when the box has no well.
    virtual bool backgroundColor(CoreGeometry::color_4D& color) const = 0;
    // The image of the picture view (null: none) and the 32-bit world it was drawn into at the
    // frame size (null when there is none).
    virtual std::shared_ptr<NSImage> backgroundImage() const = 0;
    virtual PixMapHandle backgroundPixMap() const = 0;
    // The frame size changed: rebuild the picture world at (h = width, v = height).
    virtual void constructSize(Point size) = 0;
    // Shows the picture of that file in the picture view and draws it into the world; a file
    // that is no readable picture changes nothing (logged).
    virtual void backgroundOpenStillPictureURL(const QUrl& url) { (void)url; }
    virtual void resetAllControls() {}
    virtual QObject* paramControl(const char* outletName) const
    {
        (void)outletName;
        return nullptr;
    }
};

class TSDividerLayerCtrlOutlet : public TSLayerCtrlOutlet {
public:
    // Fills the layer from the controls; false when it should not be drawn.
    virtual bool getLayerUI(LayerDivider& layer, bool cameraLive) const = 0;
};

// The camera box: the camera layer and the picture settings of the pixel processor.
class TSCameraLayerCtrlOutlet : public TSLayerCtrlOutlet {
public:
    virtual bool getLayerUI(LayerCamera& layer, bool cameraLive) const = 0;
    // Level of the picture pyramid the layers draw (0 full .. 4 sixteenth).
    virtual int currentVideoResolution() const = 0;
    virtual int currentVideoPosterizeBinCount() const = 0;
    virtual int currentVideoAlphaPosterizeBinValue() const = 0;
    // Red, green and blue 0..1 (alpha unused).
    virtual CoreGeometry::color_4D imageTintColor() const = 0;
    virtual void setImageTintColor(const CoreGeometry::color_4D& color) = 0;
    virtual bool imageInvertPixels() const = 0;
    virtual float imageBrightness() const = 0;
    virtual float imageContrast() const = 0;
    virtual float imageGamma() const = 0;
    virtual bool imageEqualize() const = 0;
    virtual float imageBlackLevelNormal() const = 0;
    virtual float imageWhiteLevelNormal() const = 0;
    virtual float imageVerticalHoldNormal() const = 0;
    virtual float imageHorizontalHoldNormal() const = 0;
    // The picture controls keep their values when a design is applied.
    virtual bool layerControlsLocked() const { return false; }
};

class TSHalftoneLayerCtrlOutlet : public TSLayerCtrlOutlet {
public:
    // 0 draws no halftone.
    virtual int currentHalftoneScreenType() const = 0;
    virtual bool getLayerUI(LayerHalftoneImage& layer, bool cameraLive, bool asMask) const = 0;
};

class TSShapeGeneratorCtrlOutlet : public TSLayerCtrlOutlet {
public:
    // The generator shape type (the view clamps it to 0..28).
    virtual int currentGeneratorShape() const = 0;
    virtual bool getLayerUI(LayerGenOpArt& layer, bool cameraLive) const = 0;
};

class TSShapeRepeatsCtrlOutlet {
public:
    virtual ~TSShapeRepeatsCtrlOutlet() = default;
    virtual void getShapeRepeats(ShapeRepeats& repeats) const = 0;
};

// The generator's modulators, one per modulation type 1..17.
class TSGeneratorModulatorOutlet {
public:
    struct Modulation {
        int operatorType = 0;
        float modulationAmount = 0.5f; // clamped to 0..1 by the view
        const CoreGraphics::CompositeMask* mask = nullptr;
    };
    virtual ~TSGeneratorModulatorOutlet() = default;
    // False (and the slot left empty) when the panel has no modulator of that type.
    virtual bool modulatorForType(int modulationType, Modulation& modulation) const = 0;
    virtual void updateMaskContext() {}
};

// A mask controller (the picture mask clips the whole composition; the camera mask shapes the
// camera picture's transparency inside the pixel processor).
class TSMaskControllerOutlet {
public:
    virtual ~TSMaskControllerOutlet() = default;
    virtual bool hasEitherMaskEnabled() const = 0;
    // The merged mask; null when the controller has none.
    virtual const CoreGraphics::CompositeMask* compositeMask() const = 0;
    virtual void setMaskDimensions(CGSize size) = 0;
    virtual void resetAllControls() {}
    virtual void maskControlsReset() {}
    // Brings the mask up to date; true when it changed.
    virtual bool updateMaskContext() { return false; }
    // The shape angle rule of masks drawn on QuickDraw surfaces (rows top down).
    virtual void setQuickDrawMaskDefaults() {}
    // For a controller that edits a mask owned elsewhere: points it at `mask` (not owned; it must
    // outlive the controller's use of it). False for a controller that owns its mask.
    virtual bool setCompositeMask(CoreGraphics::CompositeMask* mask)
    {
        (void)mask;
        return false;
    }
    // The object that sends the controller's change notices (the view tells the two masks
    // apart by it).
    virtual const QObject* controllerObject() const { return dynamic_cast<const QObject*>(this); }
    virtual QObject* paramControl(const char* outletName) const
    {
        (void)outletName;
        return nullptr;
    }
    // Adds the controller's settings, named with `namePrefix` ("camera.mask."), from the rows of
    // `mapping`: its refinement marker, the types, and the rows of what is chosen (everything
    // with `includeAll`).
    virtual void addControlParamsForPrefix(const ParamMapping& mapping, QVariantMap& settings,
                                           const QString& namePrefix, bool includeAll) = 0;
};

// A box whose controls can be locked against designs (the colour-scheme group, the colorizer).
class TSLockOutlet {
public:
    virtual ~TSLockOutlet() = default;
    virtual bool controlsLocked() const = 0;
};

// The inspector panel: the generator's settings that live in the panel.
class TSInspectorOutlet {
public:
    virtual ~TSInspectorOutlet() = default;
    virtual void addControlParamsToDictionary(QVariantMap& settings, bool includeAll) = 0;
    virtual void setControlParamsFromDictionary(const QVariantMap& settings) = 0;
    virtual void resetAllControls() = 0;
    // The panel's control bound to a settings name; null when none.
    virtual QObject* controlFromParamName(const QString& name) const = 0;
};

// One of the six user sliders, which mirror and drive another slider chosen by settings name.
class TSUserSliderOutlet {
public:
    virtual ~TSUserSliderOutlet() = default;
    // Attaches to `slider` (an NSSlider) shown under `paramName`; null detaches.
    virtual void attachSlider(QObject* slider, const QString& paramName) = 0;
    virtual void setUserSliderHidden(bool hidden) = 0;
};

// The picture source box: the source chosen (0 still picture, 1 pause, 2 live) and the
// recent-image well that shows the last snapshot.
class TSPictureSnapBoxOutlet {
public:
    virtual ~TSPictureSnapBoxOutlet() = default;
    virtual int pictureSource() const = 0;
    // Selects the source (clamped as pictureSource is); answers the source selected before.
    virtual int setPictureSource(int source)
    {
        (void)source;
        return pictureSource();
    }
    virtual void setRecentImage(std::shared_ptr<NSImage> image) = 0;
    // The still-picture well, whose image the view takes as the still picture; null when the
    // box has none.
    virtual NSImageView* stillInputView() const { return nullptr; }
};

// The camera menu: lists the cameras and switches between them.
class TSCamMenuControllerOutlet {
public:
    virtual ~TSCamMenuControllerOutlet() = default;
    virtual void updateForCameraGrabber(QNSViewForCamera& grabber) = 0;
    // Switches the grabber to the camera of the menu item; true when it switched.
    virtual bool changeCameraGrabberDevice(QNSViewForCamera& grabber, const QVariant& item) = 0;
};

// The camera window's progress meter of the timed snapshot. The camera window implements it;
// the view finds it as its own window (appWindow) unless mAppWindow names another.
class TSCamWindowOutlet {
public:
    virtual ~TSCamWindowOutlet() = default;
    // 0..100.
    virtual void showProgressMeter(double percent) = 0;
    virtual void hideProgressMeter() = 0;
};

// The broadcast control: publishes each rendered frame as a camera for other programs.
class TSBroadcastOutlet {
public:
    virtual ~TSBroadcastOutlet() = default;
    // Called on every tick that makes a snapshot decision, with the composition (the frame
    // composed by the tick before).
    virtual void broadcastFrame(CoreGraphics::BitmapContext& frame) = 0;
};

// The browser of the built-in designs: shows which one was applied from a menu.
class TSPresetsBrowserOutlet {
public:
    virtual ~TSPresetsBrowserOutlet() = default;
    // The selector of the built-in design (its category and name come from it).
    virtual void menuSelectedDesignWithSelector(const SEL& selector) = 0;
};

// What the camera view asks of the application controller.
class TSAppControllerOutlet {
public:
    virtual ~TSAppControllerOutlet() = default;
    // Null while the browser is not built.
    virtual TSPresetsBrowserOutlet* browsePresetsPanel() const = 0;
    // The big rotation dial may be shown over the camera picture.
    virtual bool allowBigRotationToBeVisible() const { return true; }
};
