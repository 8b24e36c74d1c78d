/*
 * Builds sliders that can carry button cells at the start of their track and, from the default
 * slider down, tint themselves by whether they stand at their default. addButtonCell adds up the
 * room taken in mOrigin, and recalculateSliderCell fits the buttons and the face to it, so it has
 * to run after a change of size, orientation or buttons. Mouse events are offered to the buttons
 * first. The reset button's action comes back to the slider itself, which sets its default and
 * then reports to its own target.
 */
#include "app/TessamoBaseControls.h"

#include "AppKit/NSGraphicsContext.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSControl_NormalValue.h"

#include <QSlider>

#include <algorithm>
#include <cmath>
#include <utility>

// ---- TessamoBaseSlider ----

TessamoBaseSlider::TessamoBaseSlider(QWidget* parent) : NSUIClearSlider(parent) {}

NSButtonCell* TessamoBaseSlider::buttonCellType_upImage_withDownImage_withAction_withTarget(
    int type, std::shared_ptr<NSImage> up, std::shared_ptr<NSImage> down, const SEL& action,
    QObject* target)
{
    auto* cell = new NSButtonCell;
    cell->setButtonType(type);
    cell->setBezelStyle(NSShadowlessSquareBezelStyle);
    cell->setImagePosition(NSImageOnly);
    cell->setBezeled(false);
    cell->setBordered(false);
    cell->setTitle(QString());
    cell->setImage(std::move(up));
    cell->setHighlightsBy(0);
    cell->setCellAttribute(NSCellLightsByGray, 0);
    cell->setCellAttribute(NSCellLightsByContents, 0);
    if (down)
        cell->setAlternateImage(std::move(down));
    cell->setAction(action);
    cell->setTarget(target);
    return cell;
}

// The target is checked first, so when both are missing only the target is logged. The final true
// makes the call wait, so the target has handled the action when this returns.
void TessamoBaseSlider::performTargetActionWithObject(QObject* object)
{
    QObject* listener = target();
    const SEL message = action();
    if (!CocoaXVerifyText(listener != nullptr, "[self target]"))
        return;
    if (!CocoaXVerifyText(!message.isNull(), " code : [self action]"))
        return;
    performSelectorOnMainThread(listener, message, NSArg(object), true);
}

TessamoKindSlider::TessamoKindSlider(QWidget* parent) : TessamoBaseSlider(parent) {}

// ---- TessamoCellSlider ----

TessamoCellSlider::TessamoCellSlider(QWidget* parent) : TessamoBaseSlider(parent)
{
    mLaidOutVertical = isVertical();
}

TessamoCellSlider::~TessamoCellSlider() = default;

// Two 12-point-wide buttons on a horizontal slider land at x 0 and 12 and leave mOrigin.x at 24,
// since the gap used here is 0. If the orientation has changed since the last layout,
// recalculateSliderCell places all the cells again, this one included.
NSButtonCell* TessamoCellSlider::addButtonCell(NSButtonCell* cell)
{
    if (cell == nullptr)
        return nullptr;
    const NSRect b = bounds();
    const NSSize size = cell->cellSize();
    NSPoint at;
    if (!isVerticalSlider()) {
        const CGFloat gap = ConstVerticalButtonMargin.width;
        at = NSMakePoint(b.origin.x + gap + mOrigin.x, b.origin.y);
        mOrigin.x += size.width + gap;
    } else {
        const CGFloat gap = ConstHorizontalButtonMargin.height;
        at = NSMakePoint(b.origin.x, b.origin.y + gap + mOrigin.y);
        mOrigin.y += size.height + gap;
    }
    cellAttachmentsAdd(mAttachments, this, cell, at, size);
    recalculateSliderCell();
    setNeedsDisplay(true);
    return cell;
}

// The slider is the target of its own buttons, so their actions must be methods of the slider;
// telling the outside target is left to those methods.
NSButtonCell* TessamoCellSlider::addPushButton_withDownImage_withAction(
    std::shared_ptr<NSImage> up, std::shared_ptr<NSImage> down, const SEL& action)
{
    return addButtonCell(buttonCellType_upImage_withDownImage_withAction_withTarget(
        NSMomentaryPushInButton, std::move(up), std::move(down), action, this));
}

NSButtonCell* TessamoCellSlider::addPushButton_withAction(std::shared_ptr<NSImage> up,
                                                          const SEL& action)
{
    return addPushButton_withDownImage_withAction(std::move(up), nullptr, action);
}

// With 24 points of buttons, a horizontal rect at x 0 and 100 wide becomes x 26 and 74 wide, the
// margin adding 2. A vertical rect keeps its origin and loses height only. A rect smaller than the
// buttons' room gives a negative size, which recalculateSliderCell clamps.
NSRect TessamoCellSlider::sliderCellRect(NSRect rect) const
{
    if (!isVerticalSlider()) {
        const CGFloat shift = mOrigin.x + ConstHorizontalButtonMargin.width;
        rect.origin.x += shift;
        rect.size.width -= shift;
    } else {
        rect.size.height -= mOrigin.y;
    }
    return rect;
}

NSRect TessamoCellSlider::buttonCellBounds() const
{
    NSRect rect = bounds();
    if (isVerticalSlider()) {
        rect.size.height = mOrigin.y;
        rect.origin.x -= 1;
        rect.origin.y -= 1;
    }
    return rect;
}

void TessamoCellSlider::layOutButtons()
{
    // The same rules as addButtonCell, from the first button on.
    mLaidOutVertical = isVerticalSlider();
    // mOrigin is a running sum, so it restarts at zero; otherwise the buttons would be counted
    // twice. The sizes are those stored when the cells were attached.
    mOrigin = NSMakePoint(0, 0);
    const NSRect b = bounds();
    for (NSViewCellAttachments::Pair& pair : mAttachments.pairs()) {
        if (!mLaidOutVertical) {
            const CGFloat gap = ConstVerticalButtonMargin.width;
            pair.origin = NSMakePoint(b.origin.x + gap + mOrigin.x, b.origin.y);
            mOrigin.x += pair.size.width + gap;
        } else {
            const CGFloat gap = ConstHorizontalButtonMargin.height;
            pair.origin = NSMakePoint(b.origin.x, b.origin.y + gap + mOrigin.y);
            mOrigin.y += pair.size.height + gap;
        }
    }
}

// The orientation is settled first, because sliderCellBounds reads the mOrigin that layOutButtons
// may rewrite.
void TessamoCellSlider::recalculateSliderCell()
{
    if (mLaidOutVertical != isVerticalSlider())
        layOutButtons();
    // The buttons sit where they are drawn, so that a press finds them before the first paint.
    cellAttachmentsSetBounds(mAttachments, bounds(), 0);
    // The track is the face: it covers the slider's part of the bounds (y up to widget y down).
    const NSRect track = sliderCellBounds();
    const NSRect b = bounds();
    // For bounds 100 high with 12 points of buttons on a vertical slider, the track spans y 0 to
    // 88, so top is 100 - 88 = 12 and the room is left at the widget's upper edge.
    const double top = (b.origin.y + b.size.height) - (track.origin.y + track.size.height);
    face()->setGeometry(static_cast<int>(std::lround(track.origin.x - b.origin.x)),
                        static_cast<int>(std::lround(top)),
                        static_cast<int>(std::lround(std::max<double>(track.size.width, 0.0))),
                        static_cast<int>(std::lround(std::max<double>(track.size.height, 0.0))));
}

// The base handles the resize first, so the face ends up with the geometry set here.
void TessamoCellSlider::resizeEvent(QResizeEvent* event)
{
    TessamoBaseSlider::resizeEvent(event);
    recalculateSliderCell();
}

void TessamoCellSlider::drawRect(NSRect dirtyRect)
{
    recalculateSliderCell();
    drawAttachments(dirtyRect);
    drawCell(cell());
}

void TessamoCellSlider::drawAttachments(NSRect dirtyRect)
{
    NSGraphicsContext::saveGraphicsState();
    cellAttachmentsSetBounds(mAttachments, bounds(), 0);
    cellAttachmentsDraw(mAttachments, this, dirtyRect);
    NSGraphicsContext::restoreGraphicsState();
}

void TessamoCellSlider::drawCell(NSCell* sliderCell)
{
    if (sliderCell == nullptr)
        return;
    NSGraphicsContext::saveGraphicsState();
    sliderCell->drawWithFrame(sliderCellBounds(), this);
    NSGraphicsContext::restoreGraphicsState();
}

// A true answer means a button took the press, and the slider must not see it, or the knob would
// move as well. Drags and releases follow the same rule.
void TessamoCellSlider::mouseDown(NSEvent* event)
{
    if (cellAttachmentsMouseDown(mAttachments, this, event))
        return;
    TessamoBaseSlider::mouseDown(event);
}

void TessamoCellSlider::mouseDragged(NSEvent* event)
{
    if (!cellAttachmentsMouseDragged(mAttachments, this, event))
        TessamoBaseSlider::mouseDragged(event);
}

void TessamoCellSlider::mouseUp(NSEvent* event)
{
    if (!cellAttachmentsMouseUp(mAttachments, this, event))
        TessamoBaseSlider::mouseUp(event);
}

// ---- TessamoDefaultSlider ----

TessamoDefaultSlider::TessamoDefaultSlider(QWidget* parent) : TessamoCellSlider(parent)
{
    // The action reaches resetDefaultValue through the slider as target. That method is virtual,
    // so a subclass can change how the button resets.
    addPushButton_withAction(NSImage::imageNamed(QStringLiteral("SliderMiniReset")),
                             SEL("resetDefaultValue:"));
    // A drag moves the face without going through the value setters.
    connect(face(), &QSlider::valueChanged, this, [this] { updateCellTint(); });
    // During this constructor the virtual defaultObjectValue still answers 0 from this class,
    // whatever the leaf's default is. Each leaf therefore calls updateCellTint again in its own
    // constructor.
    updateCellTint();
}

QVariant TessamoDefaultSlider::defaultObjectValue() const
{
    return 0;
}

// The comparison is exact. The defaults used here, 0, 0.5 and 1, have exact binary forms, so a
// value that passed through single precision still matches.
bool TessamoDefaultSlider::hasDefaultValue() const
{
    const double value = doubleValue();
    const double standard = defaultObjectValue().toDouble();
    if (std::isnan(value) || std::isnan(standard))
        return true;
    return value == standard;
}

void TessamoDefaultSlider::updateCellTint()
{
    const int tint = hasDefaultValue() ? NSGraphiteControlTint : NSBlueControlTint;
    if (controlTint() != tint)
        setControlTint(tint);
}

// The value is set before the action is performed, so a target that reads the slider sees the
// default. The sender passed on is the one received, not the slider.
void TessamoDefaultSlider::resetDefaultValue(QObject* sender)
{
    setObjectValue(defaultObjectValue());
    performTargetActionWithObject(sender);
}

// Retints after the press has been handled, when a reset or a knob move has already taken effect.
void TessamoDefaultSlider::mouseDown(NSEvent* event)
{
    TessamoCellSlider::mouseDown(event);
    updateCellTint();
}

void TessamoDefaultSlider::valueChanged()
{
    TessamoCellSlider::valueChanged();
    updateCellTint();
}

TessamoDefaultZeroSlider::TessamoDefaultZeroSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

TessamoDefaultOneSlider::TessamoDefaultOneSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

TessamoNormalSlider::TessamoNormalSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

TessamoNormalOneSlider::TessamoNormalOneSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

// A value of 0 matches the base's 0 but not this class's 0.5, so this second call turns the tint
// from graphite to blue.
TessamoNormalOneHalfSlider::TessamoNormalOneHalfSlider(QWidget* parent)
    : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

TessamoNormalZeroSlider::TessamoNormalZeroSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

TessamoDeltaSlider::TessamoDeltaSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    updateCellTint();
}

// The tint is worked out after both bounds are set, so that it judges the value as the final range
// leaves it.
TessamoScaleSlider::TessamoScaleSlider(QWidget* parent) : TessamoDefaultSlider(parent)
{
    // The lower bound is the single-precision 0.1, as stored settings carry it.
    setMinValue(static_cast<double>(0.1f));
    setMaxValue(6.0);
    updateCellTint();
}

TessamoOpacitySlider::TessamoOpacitySlider(QWidget* parent) : TessamoBaseSlider(parent) {}

TessamoAngleSlider::TessamoAngleSlider(QWidget* parent) : TessamoBaseSlider(parent) {}

void TessamoAngleSlider::resetDefaultValue(QObject* sender)
{
    setNormalValue(0.0);
    performTargetActionWithObject(sender);
}

TessamoAngleDeltaSlider::TessamoAngleDeltaSlider(QWidget* parent) : TessamoAngleSlider(parent) {}

// In a range of -1 to 1 this gives 0, where the inherited reset would give -1.
void TessamoAngleDeltaSlider::resetDefaultValue(QObject* sender)
{
    setNormalValue(0.5);
    performTargetActionWithObject(sender);
}

// Every slider class defined above has a line here, each base ahead of its subclasses.
NS_REGISTER_CLASS(TessamoBaseSlider);
NS_REGISTER_CLASS(TessamoKindSlider);
NS_REGISTER_CLASS(TessamoCellSlider);
NS_REGISTER_CLASS(TessamoDefaultSlider);
NS_REGISTER_CLASS(TessamoDefaultZeroSlider);
NS_REGISTER_CLASS(TessamoDefaultOneSlider);
NS_REGISTER_CLASS(TessamoNormalSlider);
NS_REGISTER_CLASS(TessamoNormalOneSlider);
NS_REGISTER_CLASS(TessamoNormalOneHalfSlider);
NS_REGISTER_CLASS(TessamoNormalZeroSlider);
NS_REGISTER_CLASS(TessamoDeltaSlider);
NS_REGISTER_CLASS(TessamoScaleSlider);
NS_REGISTER_CLASS(TessamoOpacitySlider);
NS_REGISTER_CLASS(TessamoAngleSlider);
NS_REGISTER_CLASS(TessamoAngleDeltaSlider);

// A linker takes an object file from a static library only when something refers to it; a call to
// this function is such a reference, and it passes on to the base slider's own import.
bool import_TessamoBaseControls()
{
    return import_NSUISliderBase();
}
