/*
 * Drives a composite mask from sliders: a shape mask and a screen mask are generated from their
 * types and parameters, then merged with two opacities and an operator. A slider action marks its
 * part dirty and calls updateMaskContext, which compares the sliders with the values stored in the
 * mask, regenerates what differs, merges, and announces the result. Everything reaches the mask
 * through compositeMask(), which subclasses override; the base version yields one shared null
 * mask. A mask must be constructed, by giving it dimensions, before updates have any effect. The
 * controller view follows the mask's size and has the controller draw the preview.
 */
#include "CocoaX/NSUIMaskController.h"

#include "AppKit/NSGraphicsContext.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "CoreGraphics/CGContext.h"
#include "CoreX/CoreMachDebug.h"
#include "designs/NSUIParamMapping.h"

#include <algorithm>

NS_REGISTER_CLASS(NSUIContextMaskShapeTypeSlider);
NS_REGISTER_CLASS(NSUIContextMaskScreenTypeSlider);
NS_REGISTER_CLASS(NSUIContextMaskOperatorTypeSlider);
NS_REGISTER_CLASS(NSUIMaskController);
NS_REGISTER_CLASS(NSUIMaskInstance);
NS_REGISTER_CLASS(NSUIMaskReference);
NS_REGISTER_CLASS(NSUIMaskControllerView);

using CoreGraphics::CompositeMask;
using CoreGraphics::MaskParams;

namespace {

// These are the highest valid values, counted from 0, so the sliders get one tick more: 16 shapes,
// 20 screens and 12 operators.
constexpr int kShapeTypeLast = 15;
constexpr int kScreenTypeLast = 19;
constexpr int kOperatorLast = 11;
// The size reported for the null mask, and also the size a mask instance gives its own mask on
// waking.
constexpr float kNullMaskWidth = 320;
constexpr float kNullMaskHeight = 240;
constexpr double kCheckerSquare = 10;

// A missing outlet reads as 0, so the dirty tests and updates work with a partly connected panel.
float SliderFloat(const NSSlider* slider)
{
    return slider != nullptr ? slider->floatValue() : 0.0f;
}

// The dirty test and the merge both read opacities through here, so they see the same clamped
// number; a slider at 1.2 counts as 1 in both.
float SliderOpacity(const NSSlider* slider)
{
    return std::clamp(SliderFloat(slider), 0.0f, 1.0f);
}

void SetSlider(NSSlider* slider, double value)
{
    if (slider != nullptr)
        slider->setDoubleValue(value);
}

// With 16 ticks the maximum becomes 15, one whole number per tick. The minimum is left as it is.
void SetUpTypeSlider(NSSlider* slider, int ticks)
{
    if (slider == nullptr)
        return;
    slider->setNumberOfTickMarks(ticks);
    slider->setMaxValue(ticks - 1);
}

} // namespace

// ---- Type sliders ----

NSUIContextMaskShapeTypeSlider::NSUIContextMaskShapeTypeSlider(QWidget* parent)
    : NSUIGraphiteSlider(parent)
{
}

void NSUIContextMaskShapeTypeSlider::awakeFromNib()
{
    SetUpTypeSlider(this, kShapeTypeLast + 1);
}

int NSUIContextMaskShapeTypeSlider::shapeType() const
{
    // The clamp keeps the type valid even when the slider's range has not been set up yet or was
    // changed elsewhere.
    return std::clamp(intValue(), 0, kShapeTypeLast);
}

NSUIContextMaskScreenTypeSlider::NSUIContextMaskScreenTypeSlider(QWidget* parent)
    : NSUIGraphiteSlider(parent)
{
}

void NSUIContextMaskScreenTypeSlider::awakeFromNib()
{
    SetUpTypeSlider(this, kScreenTypeLast + 1);
}

int NSUIContextMaskScreenTypeSlider::screenType() const
{
    return std::clamp(intValue(), 0, kScreenTypeLast);
}

NSUIContextMaskOperatorTypeSlider::NSUIContextMaskOperatorTypeSlider(QWidget* parent)
    : NSUIGraphiteSlider(parent)
{
}

void NSUIContextMaskOperatorTypeSlider::awakeFromNib()
{
    SetUpTypeSlider(this, kOperatorLast + 1);
}

// ---- NSUIMaskController ----

NSUIMaskController::NSUIMaskController(QWidget* parent) : NSUIResetBox(parent) {}

NSUIMaskController::~NSUIMaskController() = default;

// One mask shared by all controllers, created at the first call. Its address is the sign that a
// controller has no real mask, so callers compare addresses, never contents.
CompositeMask& NSUIMaskController::nullCompositeMask()
{
    static CompositeMask sCompositeMask;
    return sCompositeMask;
}

CompositeMask& NSUIMaskController::compositeMask()
{
    // Reaching the base version fails this check on purpose, yet callers still get a valid
    // reference and need no null test.
    CoreVerify(false);
    return nullCompositeMask();
}

bool NSUIMaskController::isPrivateNullContext()
{
    return &compositeMask() == &nullCompositeMask();
}

// False both for the null mask, which is logged here, and for a real mask that has not been given
// its dimensions yet.
bool NSUIMaskController::isContextConstructed()
{
    CompositeMask& mask = compositeMask();
    if (!CocoaXVerifyText(&mask != &nullCompositeMask(),
                          " code : &sCompositeMask!=&_CompositeMask"))
        return false;
    return mask.IsConstructed();
}

NSSize NSUIMaskController::maskDimensions()
{
    CompositeMask& mask = compositeMask();
    if (&mask == &nullCompositeMask())
        return NSMakeSize(kNullMaskWidth, kNullMaskHeight);
    return NSMakeSize(mask.Width(), mask.Height());
}

bool NSUIMaskController::setMaskDimensions(NSSize size)
{
    CompositeMask& mask = compositeMask();
    // The null mask is shared, so it must not be resized on behalf of one controller.
    if (&mask == &nullCompositeMask())
        return false;
    if (!mask.SetMaskDimensions(CGSizeMake(size.width, size.height), true))
        return false;
    // Only the flags are cleared, and only after success. The dirty tests still compare the
    // sliders with the mask, so a slider that differs is found at the next update.
    _MaskShapeDirty = _MaskScreenDirty = _MaskOperatorDirty = false;
    return true;
}

int NSUIMaskController::currentShapeType() const
{
    return _MaskShapeTypeSlider ? _MaskShapeTypeSlider->shapeType() : 0;
}

int NSUIMaskController::currentScreenType() const
{
    return _MaskScreenTypeSlider ? _MaskScreenTypeSlider->screenType() : 0;
}

// Type 0 counts as no mask, for the shape and the screen alike.
bool NSUIMaskController::hasEitherMaskEnabled() const
{
    return currentShapeType() != 0 || currentScreenType() != 0;
}

float NSUIMaskController::shapeAngleDegrees() const
{
    // A slider at 30 gives -30 with the QuickDraw constants, and 30 plus the surface rotation
    // constant with the Core Graphics ones.
    return SliderFloat(_MaskShapeAngleSlider) * _ShapeRotationMultConst + _ShapeRotationAddConst;
}

// Changes the constants alone; the mask keeps its old angle until the shape is next regenerated.
void NSUIMaskController::setQuickDrawMaskDefaults()
{
    _ShapeRotationMultConst = -1;
    _ShapeRotationAddConst = 0;
}

void NSUIMaskController::setCoreGraphicsMaskDefaults()
{
    _ShapeRotationMultConst = 1;
    _ShapeRotationAddConst = kQuickDrawSurfaceRotationConst;
}

// Marking does no work by itself; an update has to follow before the mask changes.
void NSUIMaskController::setMaskDirty(QObject*)
{
    _MaskShapeDirty = _MaskScreenDirty = _MaskOperatorDirty = true;
}

void NSUIMaskController::setMaskShapeDirty(QObject*)
{
    _MaskShapeDirty = true;
}

void NSUIMaskController::setMaskScreenDirty(QObject*)
{
    _MaskScreenDirty = true;
}

void NSUIMaskController::setMaskOperatorDirty(QObject*)
{
    _MaskOperatorDirty = true;
}

// Besides the flag, this compares the sliders with what the mask was last made from, so a slider
// moved without its action is noticed too. Without a constructed mask there is nothing to compare,
// and the flag alone answers.
bool NSUIMaskController::isMaskShapeDirty()
{
    if (!CocoaXVerifyText(isContextConstructed(), " code : [self isContextConstructed]"))
        return _MaskShapeDirty;
    const CompositeMask& mask = compositeMask();
    // Must be built exactly as in updateMaskContext, converted angle included; otherwise an
    // unchanged shape would keep looking dirty.
    const MaskParams params(SliderFloat(_MaskShapeParam0Slider),
                            SliderFloat(_MaskShapeParam1Slider), 0, shapeAngleDegrees());
    return _MaskShapeDirty || currentShapeType() != mask.mShapeType ||
           !params.EqualParams(mask.mShapeParams, 2, 1);
}

bool NSUIMaskController::isMaskScreenDirty()
{
    if (!CocoaXVerifyText(isContextConstructed(), " code : [self isContextConstructed]"))
        return _MaskScreenDirty;
    const CompositeMask& mask = compositeMask();
    // The screen has a third parameter and uses its slider's angle directly, without the rotation
    // constants that apply to the shape.
    const MaskParams params(
        SliderFloat(_MaskScreenParam0Slider), SliderFloat(_MaskScreenParam1Slider),
        SliderFloat(_MaskScreenParam2Slider), SliderFloat(_MaskScreenAngleSlider));
    return _MaskScreenDirty || currentScreenType() != mask.mScreenType ||
           !params.EqualParams(mask.mScreenParams, 3, 1);
}

bool NSUIMaskController::isMaskOperatorDirty()
{
    if (!CocoaXVerifyText(isContextConstructed(), " code : [self isContextConstructed]"))
        return _MaskOperatorDirty;
    const CompositeMask& mask = compositeMask();
    // A missing operator slider means operator 0, here and in the merge, so that the two agree.
    const int op = _MaskCombineOperatorSlider ? _MaskCombineOperatorSlider->operatorType() : 0;
    return op != mask.mOperator ||
           SliderOpacity(_MaskShapeOpacitySlider) != mask.mShapeOpacity.Value() ||
           SliderOpacity(_MaskScreenOpacitySlider) != mask.mScreenOpacity.Value();
}

bool NSUIMaskController::isMaskDirty()
{
    // Each part is asked before the answers are joined, so short-circuiting skips none of the
    // three tests.
    const bool shape = isMaskShapeDirty();
    const bool screen = isMaskScreenDirty();
    const bool op = isMaskOperatorDirty();
    return shape || screen || op;
}

// Returns true only when a merge took place. With force both masks are regenerated whatever the
// tests say; this variant does not announce the change, which is left to the caller.
bool NSUIMaskController::updateMaskContext(bool force)
{
    if (!CocoaXVerifyText(isContextConstructed(), " code : [self isContextConstructed]"))
        return false;
    // All three answers are taken before the code below overwrites the stored values and flags
    // that they are based on.
    const bool shapeDirty = isMaskShapeDirty();
    const bool screenDirty = isMaskScreenDirty();
    const bool operatorDirty = isMaskOperatorDirty();
    CompositeMask& mask = compositeMask();
    bool regenerated = false;
    if (shapeDirty || force) {
        const MaskParams params(SliderFloat(_MaskShapeParam0Slider),
                                SliderFloat(_MaskShapeParam1Slider), 0, shapeAngleDegrees());
        // The type and parameters are stored in the mask first, because the generator reads them
        // from there and the next dirty test compares against them.
        mask.mShapeParams = params;
        mask.mShapeType = currentShapeType();
        mask.mShapeContext.MakeMaskShape(mask.mShapeType, mask.mShapeParams);
        _MaskShapeDirty = false;
        regenerated = true;
    }
    if (screenDirty || force) {
        const MaskParams params(
            SliderFloat(_MaskScreenParam0Slider), SliderFloat(_MaskScreenParam1Slider),
            SliderFloat(_MaskScreenParam2Slider), SliderFloat(_MaskScreenAngleSlider));
        mask.mScreenParams = params;
        mask.mScreenType = currentScreenType();
        mask.mScreenContext.MakeMaskScreen(mask.mScreenType, mask.mScreenParams);
        _MaskScreenDirty = false;
        regenerated = true;
    }
    // A change of operator or opacity alone passes this test without regenerating anything; the
    // existing shape and screen are just merged again.
    if (!regenerated && !operatorDirty)
        return false;
    // Opacities and operator are refreshed at every merge, even when only the shape or screen had
    // changed, so the result matches all the sliders.
    mask.mShapeOpacity = CompositeMask::Opacity(SliderOpacity(_MaskShapeOpacitySlider));
    mask.mScreenOpacity = CompositeMask::Opacity(SliderOpacity(_MaskScreenOpacitySlider));
    mask.mOperator = _MaskCombineOperatorSlider ? _MaskCombineOperatorSlider->operatorType() : 0;
    mask.Merge(0);
    _MaskOperatorDirty = false;
    return true;
}

// The variant used by the slider actions: it announces the change, but only when something was
// merged, so an update that finds no difference stays silent.
bool NSUIMaskController::updateMaskContext()
{
    const bool merged = updateMaskContext(false);
    if (merged)
        onMaskContextChanged();
    return merged;
}

// Only one receiver is told. A subclass that answers maskContextChanged: itself takes precedence,
// and the target is then not called; otherwise the target gets the message on the main thread and
// this call waits for it.
void NSUIMaskController::onMaskContextChanged()
{
    const SEL changed("maskContextChanged:");
    if (respondsToSelector(this, changed))
        performSelector(this, changed, this);
    else if (respondsToSelector(target(), changed))
        performSelectorOnMainThread(target(), changed, this, true);
}

void NSUIMaskController::maskShapeChanged(QObject* sender)
{
    attachSliderControl(sender);
    // The flag is set before the update so that the shape is regenerated even if the sliders
    // compare equal to the stored values.
    setMaskShapeDirty(sender);
    updateMaskContext();
}

void NSUIMaskController::maskShapeAngleChanged(QObject* sender)
{
    attachSliderControl(sender);
    // The angle is one of the shape's parameters, so turning it regenerates the shape just as a
    // change of type does.
    setMaskShapeDirty(sender);
    updateMaskContext();
}

void NSUIMaskController::maskScreenChanged(QObject* sender)
{
    attachSliderControl(sender);
    setMaskScreenDirty(sender);
    updateMaskContext();
}

void NSUIMaskController::maskCombinerChanged(QObject* sender)
{
    attachSliderControl(sender);
    setMaskOperatorDirty(sender);
    updateMaskContext();
}

void NSUIMaskController::attachSliderControl(QObject* sender)
{
    auto* slider = qobject_cast<NSSlider*>(sender);
    // A sender that is nil or not a slider gets no panel; the calling action still goes on to
    // update the mask.
    if (slider == nullptr)
        return;
    // The slider stand-in has no circular kind, so every slider goes to the big linear panel
    // (the dial's attachRadial would take a circular one).
    NSUIBigLinearSliderPanel::attachSlider(slider);
}

// Returns to no shape, no screen, full opacity and mid-range parameters. Every slider is set
// before the one update at the end, so the mask is not rebuilt from a mixture of old and new
// settings.
void NSUIMaskController::maskControlsReset(QObject*)
{
    if (_MaskCombineOperatorSlider)
        _MaskCombineOperatorSlider->setOperatorType(0);
    SetSlider(_MaskShapeOpacitySlider, 1.0);
    SetSlider(_MaskScreenOpacitySlider, 1.0);
    SetSlider(_MaskShapeTypeSlider, 0);
    SetSlider(_MaskShapeAngleSlider, 0);
    SetSlider(_MaskShapeParam0Slider, 0.5);
    SetSlider(_MaskShapeParam1Slider, 0.5);
    SetSlider(_MaskScreenTypeSlider, 0);
    SetSlider(_MaskScreenAngleSlider, 0);
    SetSlider(_MaskScreenParam0Slider, 0.5);
    SetSlider(_MaskScreenParam1Slider, 0.5);
    SetSlider(_MaskScreenParam2Slider, 0.5);
    // The flags have the shape and screen regenerated even if the sliders already stood at these
    // defaults.
    setMaskDirty(this);
    updateMaskContext();
}

void NSUIMaskController::resetBoxControls(QObject* sender)
{
    maskControlsReset(sender);
}

void NSUIMaskController::resetAllControls(QObject* sender)
{
    maskControlsReset(sender);
}

// Both types are written even when they are 0, while parameters are written just for the parts in
// use unless all are asked for. With shape type 3, screen type 0 and includeAllParameters false,
// the shape and operator parameters are added and the screen's are left out.
void NSUIMaskController::addControlParamsForPrefix(const ParamMapping* mapping,
                                                   QVariantMap* settings, const QString& namePrefix,
                                                   bool includeAllParameters)
{
    if (!CoreVerifyNil(mapping) || !CoreVerifyNil(settings))
        return;
    settings->insert(namePrefix + "refines", QString::fromLatin1("defaults"));
    settings->insert(namePrefix + "screen.type", currentScreenType());
    settings->insert(namePrefix + "shape.type", currentShapeType());
    const bool screen = currentScreenType() != 0 || includeAllParameters;
    const bool shape = currentShapeType() != 0 || includeAllParameters;
    if (screen)
        mapping->AddParamsWithPrefixToDictionary(settings, namePrefix + "screen.");
    if (shape)
        mapping->AddParamsWithPrefixToDictionary(settings, namePrefix + "shape.");
    if (screen || shape)
        mapping->AddParamsWithPrefixToDictionary(settings, namePrefix + "operator");
}

void NSUIMaskController::drawPreview(CGContextRef context, NSRect bounds)
{
    // Brings the mask up to date with the sliders before it is drawn, so maskContextChanged: may
    // be sent from within drawing.
    updateMaskContext();
    if (context == nullptr || !isContextConstructed())
        return;
    CompositeMask& mask = compositeMask();
    // The black ground stays visible wherever the clip below holds back the white fill.
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextFillRect(context, bounds);
    CGImageRef image = mask.ConstructCGImage();
    if (!CoreVerifyNil(image))
        return;
    // The clip remains in force when this method returns, and covers the border stroke as well.
    // The caller therefore has to save and restore the graphics state around the call, as the
    // controller view does.
    CGContextClipToMask(context, CGRectMake(0, 0, mask.Width(), mask.Height()), image);
    CGImageRelease(image);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, bounds);
    CGContextSetRGBStrokeColor(context, 0.25, 0.25, 0.25, 0.75);
    CGContextStrokeRectWithWidth(context, bounds, 1);
}

void NSUIMaskController::awakeFromNib()
{
    NSUIResetBox::awakeFromNib();
    // A factor of 0 would give the same angle at every slider position, so it is taken as not set.
    // A factor chosen before waking is kept.
    if (_ShapeRotationMultConst == 0)
        _ShapeRotationMultConst = 1;
    // The results of these checks are ignored: a missing outlet does not stop the wake-up, and its
    // slider later reads as 0.
    CocoaXVerifyText(_MaskShapeAngleSlider, " code : _MaskShapeAngleSlider");
    CocoaXVerifyText(_MaskShapeParam0Slider, " code : _MaskShapeParam0Slider");
    CocoaXVerifyText(_MaskShapeParam1Slider, " code : _MaskShapeParam1Slider");
    CocoaXVerifyText(_MaskScreenAngleSlider, " code : _MaskScreenAngleSlider");
    CocoaXVerifyText(_MaskScreenParam0Slider, " code : _MaskScreenParam0Slider");
    CocoaXVerifyText(_MaskScreenParam1Slider, " code : _MaskScreenParam1Slider");
    CocoaXVerifyText(_MaskScreenParam2Slider, " code : _MaskScreenParam2Slider");
    CocoaXVerifyText(_MaskShapeTypeSlider, " code : _MaskShapeTypeSlider");
    CocoaXVerifyText(_MaskScreenTypeSlider, " code : _MaskScreenTypeSlider");
    // The type sliders do the same in their own awakeFromNib, so it does not matter which object
    // wakes first.
    SetUpTypeSlider(_MaskShapeTypeSlider, kShapeTypeLast + 1);
    SetUpTypeSlider(_MaskScreenTypeSlider, kScreenTypeLast + 1);
}

// ---- NSUIMaskInstance ----

NSUIMaskInstance::NSUIMaskInstance(QWidget* parent) : NSUIMaskController(parent) {}

NSUIMaskInstance::~NSUIMaskInstance()
{
    _CompositeMask.Destruct();
}

void NSUIMaskInstance::awakeFromNib()
{
    NSUIMaskController::awakeFromNib();
    // A mask that was given its size before waking keeps it; the default size is for one that has
    // none.
    if (!_CompositeMask.IsConstructed())
        setMaskDimensions(NSMakeSize(kNullMaskWidth, kNullMaskHeight));
}

// ---- NSUIMaskReference ----

NSUIMaskReference::NSUIMaskReference(QWidget* parent) : NSUIMaskController(parent) {}

CompositeMask& NSUIMaskReference::compositeMask()
{
    // Without a mask to refer to, the base version answers with the null mask, so the size queries
    // and dirty tests still work.
    if (_CompositeMaskPtr == nullptr)
        return NSUIMaskController::compositeMask();
    return *_CompositeMaskPtr;
}

void NSUIMaskReference::awakeFromNib()
{
    NSUIMaskController::awakeFromNib();
    if (_CompositeMaskPtr != nullptr)
        CocoaXVerifyText(_CompositeMaskPtr->IsConstructed(), " code : _CompositeMaskPtr==0");
}

// ---- NSUIMaskControllerView ----

NSUIMaskControllerView::NSUIMaskControllerView(QWidget* parent) : NSUITargetActionView(parent) {}

void NSUIMaskControllerView::awakeFromNib()
{
    CocoaXVerifyText(_MaskController, " code : _MaskController");
}

void NSUIMaskControllerView::maskContextChanged(QObject* controller)
{
    onMaskChanged(controller);
}

void NSUIMaskControllerView::onMaskChanged(QObject* controller)
{
    // The bounds are adjusted first so that the redraw uses the mask's new size. The target then
    // receives the controller, not this view, as the object.
    adjustBoundsToMatchMaskController();
    setNeedsDisplay(true);
    performTargetActionWithObject(NSObjectToVariant(controller));
}

// Makes one unit of the bounds one mask pixel, whatever the size of the frame, which is what
// drawPreview expects when it clips from the origin at the mask's size.
void NSUIMaskControllerView::adjustBoundsToMatchMaskController()
{
    if (!_MaskController)
        return;
    const NSSize size = _MaskController->maskDimensions();
    const NSRect b = bounds();
    // Written so that NaN is refused as well as zero and negative sizes; the bounds then stay as
    // they are.
    if (!(size.width > 0) || !(size.height > 0))
        return;
    if (b.size.width != size.width || b.size.height != size.height)
        setBounds(NSMakeRect(0, 0, size.width, size.height));
}

void NSUIMaskControllerView::drawRect(NSRect)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    const NSRect b = bounds();
    // The saved state keeps the fill colours set for the background from carrying over into the
    // preview.
    CGContextSaveGState(context);
    eraseBackground_withContext(b, context);
    CGContextRestoreGState(context);
    if (_MaskController) {
        // Restoring the state afterwards also removes the mask clip that drawPreview leaves
        // behind.
        CGContextSaveGState(context);
        _MaskController->drawPreview(context, b);
        CGContextRestoreGState(context);
    }
}

void NSUIMaskControllerView::eraseBackground_withContext(NSRect rect, CGContextRef context)
{
    if (context == nullptr)
        return;
    CGContextClearRect(context, rect);
    const double right = rect.origin.x + rect.size.width;
    const double top = rect.origin.y + rect.size.height;
    // The squares are laid from the origin, not from the rect's corner, so the pattern does not
    // shift with the rect. The last ones may reach past its right and top edges.
    for (double y = 0; y < top; y += kCheckerSquare) {
        for (double x = 0; x < right; x += kCheckerSquare) {
            // Offsets are whole multiples of the square, so their sum tells the colour.
            const long sum = static_cast<long>(x + y);
            // At (0, 0) the sum is 0 and the square light; at (10, 0) it is 10 and dark; at (10,
            // 10) it is 20 and light again.
            const CGFloat grey = sum % 20 == 0 ? 0.8 : 0.5;
            CGContextSetRGBFillColor(context, grey, grey, grey, 1);
            CGContextFillRect(context, CGRectMake(x, y, kCheckerSquare, kCheckerSquare));
        }
    }
}

bool import_NSUIMaskController()
{
    // A failed import is reported by the check but does not change the result.
    CocoaXVerifyText(import_NSUIBigLinearSliderPanel(),
                     " code : import_NSUIBigLinearSliderPanel()");
    return true;
}
