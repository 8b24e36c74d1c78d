// Mask controllers: the box of sliders with which the user edits one composite mask (a shape
// mask and a screen mask merged by an operator). The controller reads its sliders, works out what
// changed, regenerates only the masks whose settings changed, merges, and announces the change.
//
// - NSUIMaskInstance owns its composite mask; NSUIMaskReference points at one owned elsewhere
//   (neither retained nor freed). The base class and an unset reference look at the null mask: one
//   class-wide, never constructed composite, so every operation has a mask to look at.
// - NSUIMaskControllerView shows the mask live: white where it shows, black where it hides, over
//   a checkerboard, in mask pixels scaled to the view.
// - Three graphite sliders choose the shape kind (0..15), the screen kind (0..19) and the operator
//   (0..11).
//
// The controller writes its state into a settings dictionary through the parameter mapping. All
// objects come from interface builders: outlets are set, then awakeFromNib. Failures are logged
// and leave the mask unchanged. Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "CocoaX/NSUIRetroBox.h"
#include "CocoaX/NSUISliderBase.h"
#include "CocoaX/NSUITargetActionView.h"
#include "CoreG/CompositeMask.h"

#include <QPointer>
#include <QVariantMap>

class ParamMapping;

// The angle QuickDraw surfaces add to CoreGraphics angles: their y axis runs the other way.
inline constexpr float kQuickDrawSurfaceRotationConst = 180.0f;

class NSUIContextMaskShapeTypeSlider : public NSUIGraphiteSlider {
    Q_OBJECT
public:
    explicit NSUIContextMaskShapeTypeSlider(QWidget* parent = nullptr);
    // 16 tick marks, maximum 15.
    Q_INVOKABLE void awakeFromNib();
    // The integer value clamped to 0..15.
    Q_INVOKABLE int shapeType() const;
};

class NSUIContextMaskScreenTypeSlider : public NSUIGraphiteSlider {
    Q_OBJECT
public:
    explicit NSUIContextMaskScreenTypeSlider(QWidget* parent = nullptr);
    // 20 tick marks, maximum 19.
    Q_INVOKABLE void awakeFromNib();
    // The integer value clamped to 0..19.
    Q_INVOKABLE int screenType() const;
};

class NSUIContextMaskOperatorTypeSlider : public NSUIGraphiteSlider {
    Q_OBJECT
public:
    explicit NSUIContextMaskOperatorTypeSlider(QWidget* parent = nullptr);
    // 12 tick marks, maximum 11.
    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE int operatorType() const { return intValue(); }
    Q_INVOKABLE void setOperatorType(int type) { setIntValue(type); }
};

class NSUIMaskController : public NSUIResetBox {
    Q_OBJECT
public:
    explicit NSUIMaskController(QWidget* parent = nullptr);
    ~NSUIMaskController() override;

    // The null mask: never constructed, never sized.
    static CoreGraphics::CompositeMask& nullCompositeMask();

    // The mask in use; the base logs " code : false" and answers the null mask.
    virtual CoreGraphics::CompositeMask& compositeMask();
    Q_INVOKABLE bool isPrivateNullContext();
    // NO, logged, for the null mask.
    Q_INVOKABLE bool isContextConstructed();
    // The mask's pixel size; 320 x 240 for the null mask.
    NSSize maskDimensions();
    // Resizes and regenerates the mask and clears the dirty flags. NO for the null mask, for the
    // present size, and on failure (logged).
    bool setMaskDimensions(NSSize size);

    Q_INVOKABLE int currentShapeType() const;
    Q_INVOKABLE int currentScreenType() const;
    Q_INVOKABLE bool hasEitherMaskEnabled() const;

    // shape-angle slider x multiplier + addend. QuickDraw surfaces: -1 and 0; CoreGraphics
    // surfaces: 1 and 180.
    Q_INVOKABLE float shapeAngleDegrees() const;
    Q_INVOKABLE void setQuickDrawMaskDefaults();
    Q_INVOKABLE void setCoreGraphicsMaskDefaults();
    float shapeRotationAddConst() const { return _ShapeRotationAddConst; }
    void setShapeRotationAddConst(float value) { _ShapeRotationAddConst = value; }
    float shapeRotationMultConst() const { return _ShapeRotationMultConst; }
    void setShapeRotationMultConst(float value) { _ShapeRotationMultConst = value; }

    // Dirty flags: changes not yet applied.
    Q_INVOKABLE void setMaskDirty(QObject* sender);
    Q_INVOKABLE void setMaskShapeDirty(QObject* sender);
    Q_INVOKABLE void setMaskScreenDirty(QObject* sender);
    Q_INVOKABLE void setMaskOperatorDirty(QObject* sender);
    // The flag, or the sliders differ from what the mask was last made with (kind, two
    // parameters and the angle for the shape; kind, three parameters and the angle for the
    // screen). On an unconstructed mask: logged, and the flag alone.
    Q_INVOKABLE bool isMaskShapeDirty();
    Q_INVOKABLE bool isMaskScreenDirty();
    // The operator or either opacity (clamped to 0..1) differs from the mask's.
    Q_INVOKABLE bool isMaskOperatorDirty();
    Q_INVOKABLE bool isMaskDirty();

    // Regenerates the shape mask when its test (or `force`) says so, then the screen mask, and
    // merges when anything was regenerated or the operator test says so. YES when merged; NO,
    // logged, for an unconstructed mask.
    bool updateMaskContext(bool force);
    // The same without force, then onMaskContextChanged when it merged.
    Q_INVOKABLE bool updateMaskContext();
    // maskContextChanged: with the controller, to itself when it answers it, else to its target,
    // waiting.
    Q_INVOKABLE void onMaskContextChanged();

    // Slider actions: attachSliderControl:, the flag, updateMaskContext.
    Q_INVOKABLE void maskShapeChanged(QObject* sender);
    Q_INVOKABLE void maskShapeAngleChanged(QObject* sender);
    Q_INVOKABLE void maskScreenChanged(QObject* sender);
    Q_INVOKABLE void maskCombinerChanged(QObject* sender);
    // Attaches a slider to the shared big controls (circular sliders to the dial, others to the
    // big linear slider panel); other senders are ignored.
    Q_INVOKABLE void attachSliderControl(QObject* sender);

    // Operator 0, opacities 1, kinds 0, angles 0, parameters 0.5; then all dirty and updated.
    Q_INVOKABLE void maskControlsReset(QObject* sender);
    Q_INVOKABLE void resetBoxControls(QObject* sender);
    Q_INVOKABLE void resetAllControls(QObject* sender);

    // Writes P+"refines" = "defaults", P+"screen.type" and P+"shape.type", then the mapping's rows
    // under P+"screen." when a screen is set, under P+"shape." when a shape is set and under
    // P+"operator" when either is; every group when `includeAll`. Nil arguments write nothing.
    void addControlParamsForPrefix(const ParamMapping* mapping, QVariantMap* settings,
                                   const QString& namePrefix, bool includeAllParameters);

    // The mask white on black in `bounds`, the mask placed at (0, 0, width, height), with a thin
    // grey frame. Updates the mask first; an unconstructed mask draws nothing.
    void drawPreview(CGContextRef context, NSRect bounds);

    // The box's wake-up, the multiplier fix (0 becomes 1), logs of missing outlets, and the type
    // sliders' ticks and maxima.
    void awakeFromNib() override;

    // Outlets (not retained).
    QPointer<NSUIContextMaskShapeTypeSlider> _MaskShapeTypeSlider;
    QPointer<NSSlider> _MaskShapeAngleSlider;
    QPointer<NSSlider> _MaskShapeParam0Slider;
    QPointer<NSSlider> _MaskShapeParam1Slider;
    QPointer<NSSlider> _MaskShapeOpacitySlider;
    QPointer<NSUIContextMaskScreenTypeSlider> _MaskScreenTypeSlider;
    QPointer<NSSlider> _MaskScreenAngleSlider;
    QPointer<NSSlider> _MaskScreenParam0Slider;
    QPointer<NSSlider> _MaskScreenParam1Slider;
    QPointer<NSSlider> _MaskScreenParam2Slider;
    QPointer<NSSlider> _MaskScreenOpacitySlider;
    QPointer<NSUIContextMaskOperatorTypeSlider> _MaskCombineOperatorSlider;

protected:
    bool _MaskShapeDirty = false;
    bool _MaskScreenDirty = false;
    bool _MaskOperatorDirty = false;
    float _ShapeRotationAddConst = 0;
    float _ShapeRotationMultConst = 0;
};

class NSUIMaskInstance : public NSUIMaskController {
    Q_OBJECT
public:
    explicit NSUIMaskInstance(QWidget* parent = nullptr);
    ~NSUIMaskInstance() override;
    CoreGraphics::CompositeMask& compositeMask() override { return _CompositeMask; }
    // The base's, then the mask sized 320 x 240 when not yet constructed.
    void awakeFromNib() override;

private:
    CoreGraphics::CompositeMask _CompositeMask;
};

class NSUIMaskReference : public NSUIMaskController {
    Q_OBJECT
public:
    explicit NSUIMaskReference(QWidget* parent = nullptr);
    // The pointed-at mask, or the base's null mask while unset.
    CoreGraphics::CompositeMask& compositeMask() override;
    // Not retained: the owner keeps the mask alive for as long as it is set here.
    void setCompositeMask(CoreGraphics::CompositeMask* mask) { _CompositeMaskPtr = mask; }
    // The base's, then a log when a mask is set but not constructed.
    void awakeFromNib() override;

private:
    CoreGraphics::CompositeMask* _CompositeMaskPtr = nullptr;
};

class NSUIMaskControllerView : public NSUITargetActionView {
    Q_OBJECT
public:
    explicit NSUIMaskControllerView(QWidget* parent = nullptr);

    // Logs a missing controller.
    Q_INVOKABLE void awakeFromNib();
    // onMaskChanged:.
    Q_INVOKABLE void maskContextChanged(QObject* controller);
    // Bounds to the mask's size, marked for display, then the view's own target-action with the
    // argument.
    Q_INVOKABLE void onMaskChanged(QObject* controller);
    // The bounds become (0, 0, mask width, mask height) when their size differs.
    Q_INVOKABLE void adjustBoundsToMatchMaskController();
    void drawRect(NSRect dirtyRect) override;
    // Clears the rect and covers it with 10 x 10 squares from (0, 0): grey 0.8 where the offsets
    // add up to a multiple of 20, grey 0.5 elsewhere.
    static void eraseBackground_withContext(NSRect rect, CGContextRef context);

    NSUIMaskController* maskController() const { return _MaskController.data(); }
    void setMaskController(NSUIMaskController* controller) { _MaskController = controller; }

private:
    QPointer<NSUIMaskController> _MaskController;
};

bool import_NSUIMaskController();
