/*
 * Draws a box whose buttons and sliders are cells attached to it, not views of their own. The add
 * methods place cells from left to right at a running x, so the order of the calls is the order on
 * screen. Drawing goes background, title, cells, and mouse events are offered to the cells before
 * the box. The reset box adds a reset button while waking from the nib and passes reset and change
 * messages to itself if it responds to them, otherwise to its target. The lock box adds a toggle
 * whose state is the lock.
 */
#include "CocoaX/NSUIRetroBox.h"

#include "CocoaX/CocoaXVerify.h"
#include "CoreG/RoundRectPath.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using CoreGeometry::color_4D;

NSUIRetroBox::NSUIRetroBox(QWidget* parent) : NSBox(parent)
{
    initBoxAttributes();
}

NSUIRetroBox::~NSUIRetroBox() = default;

void NSUIRetroBox::initBoxAttributes()
{
    // The running x of the next cell, starting one margin in from the left edge; each added cell
    // moves it on.
    mLeftButtonX = constButtonCellMargin();
    mBorderColor = color_4D(0.6f, 0.6f, 0.6f, 0.462f);
    mFillColor = color_4D(0.1f, 0.1f, 0.1f, 0.1f);
}

// Makes a borderless, picture-only cell that is not yet attached; the addPush methods pass it on
// to addButtonCell.
NSButtonCell* NSUIRetroBox::buttonCellType(int type, const QString& upImage,
                                           const QString& downImage, const SEL& action,
                                           QObject* target)
{
    auto* cell = new NSButtonCell;
    cell->setButtonType(type);
    cell->setBezelStyle(NSShadowlessSquareBezelStyle);
    cell->setImagePosition(NSImageOnly);
    cell->setBezeled(false);
    cell->setBordered(false);
    cell->setTitle(QString());
    cell->setImage(NSImage::imageNamed(upImage));
    if (!downImage.isEmpty()) {
        cell->setAlternateImage(NSImage::imageNamed(downImage));
        // The mask is emptied first and lights-by-contents added after, so that a press shows the
        // alternate picture and no other highlight. The other way round, the second call would
        // wipe out the first.
        cell->setHighlightsBy(NSNoCellMask);
        cell->setCellAttribute(NSCellLightsByContents, 1);
    }
    cell->setAction(action);
    cell->setTarget(target);
    return cell;
}

NSSliderCell* NSUIRetroBox::kindSliderCell(int count, const SEL& action, QObject* target)
{
    auto* cell = new NSSliderCell;
    cell->setControlSize(NSMiniControlSize);
    cell->setMinValue(0);
    // The values run from 0 to count - 1, one for each tick mark: a count of 5 gives 0 to 4 on 5
    // ticks, with nothing in between selectable.
    cell->setMaxValue(count - 1);
    cell->setNumberOfTickMarks(count);
    cell->setAllowsTickMarkValuesOnly(true);
    cell->setContinuous(true);
    cell->setTickMarkPosition(NSTickMarkAbove);
    cell->setDoubleValue(0);
    cell->setAction(action);
    cell->setTarget(target);
    return cell;
}

const NSUIRetroBoxTitleAttributes& NSUIRetroBox::titleTextAttributesOfClass()
{
    // Built at the first call and shared by all boxes from then on. Making the font here, and not
    // while statics load, means that it is not asked for before the application object exists.
    static const NSUIRetroBoxTitleAttributes attributes = [] {
        NSUIRetroBoxTitleAttributes made;
        made.font =
            NSFont::boldSystemFontOfSize(NSFont::systemFontSizeForControlSize(NSMiniControlSize))
                .qFont();
        made.color = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.8f);
        return made;
    }();
    return attributes;
}

const NSUIRetroBoxTitleAttributes& NSUIRetroBox::titleTextAttributes() const
{
    return titleTextAttributesOfClass();
}

void NSUIRetroBox::awakeFromNib()
{
    CocoaXVerifyText(import_NSViewCellAttachments(), " code : import_NSViewCellAttachments()");
}

void NSUIRetroBox::setBoxFillColor(const color_4D& color)
{
    mFillColor = color;
    setNeedsDisplay(true);
}

void NSUIRetroBox::setBoxBorderColor(const color_4D& color)
{
    mBorderColor = color;
    setNeedsDisplay(true);
}

// Places the cell against the top edge, in coordinates with y up. In bounds of height 40 at (0,
// 0), a cell 16 high with origin y -4 and margin 2 gets y = -4 + 40 - 16 - 2 = 18. The origin
// shifts just this cell, while the width and the margin move the place of the next one.
NSCell* NSUIRetroBox::addAttachmentCell(NSCell* cell, NSPoint origin, NSSize size, float margin)
{
    const NSRect b = bounds();
    const NSPoint at{b.origin.x + origin.x + mLeftButtonX,
                     b.origin.y + origin.y + b.size.height - size.height - margin};
    cellAttachmentsAdd(mAttachments, this, cell, at, size);
    mLeftButtonX += size.width + margin;
    setNeedsDisplay(true);
    return cell;
}

NSCell* NSUIRetroBox::addAttachmentCell(NSCell* cell)
{
    return addAttachmentCell(cell, NSPoint{0, 0},
                             cell != nullptr ? cell->cellSize() : NSMakeSize(0, 0), 0);
}

NSCell* NSUIRetroBox::addButtonCell(NSCell* cell)
{
    // The -4 sets buttons 4 points lower than the margin alone would. A null cell is measured as 0
    // by 0.
    return addAttachmentCell(cell, NSPoint{0, -4},
                             cell != nullptr ? cell->cellSize() : NSMakeSize(0, 0),
                             constButtonCellMargin());
}

NSSliderCell* NSUIRetroBox::addSliderCell(NSSliderCell* cell)
{
    if (!CocoaXVerifyText(cell != nullptr, "sliderCell"))
        return nullptr;
    // A slider of one value (or a negative maximum) takes no room rather than moving the next
    // cell backwards.
    const double steps = std::trunc(cell->maxValue());
    // Each step takes 20 points, so a slider of 5 values, with maximum 4, is 80 wide. The cap on
    // the steps keeps a huge maximum from giving an unbounded width.
    const CGFloat width = steps > 0 ? static_cast<CGFloat>(20 * std::min(steps, 1.0e6)) : 0;
    addAttachmentCell(cell, NSPoint{0, 2}, NSMakeSize(width, 12), 0);
    return cell;
}

NSButtonCell* NSUIRetroBox::addPushButton(const QString& image, const QString& downImage,
                                          const SEL& action)
{
    // The box itself is the target, so the action must be a selector that this object's class
    // answers.
    NSButtonCell* cell = buttonCellType(NSMomentaryPushInButton, image, downImage, action, this);
    addButtonCell(cell);
    return cell;
}

NSButtonCell* NSUIRetroBox::addPushButton(const QString& image, const SEL& action)
{
    // The empty down picture makes buttonCellType leave the cell's highlighting as the button type
    // set it.
    return addPushButton(image, QString(), action);
}

NSButtonCell* NSUIRetroBox::addPushOnOffButton(const QString& image, const QString& onImage,
                                               const SEL& action)
{
    NSButtonCell* cell = buttonCellType(NSToggleButton, image, onImage, action, this);
    addButtonCell(cell);
    return cell;
}

NSSliderCell* NSUIRetroBox::addIntSliderCell(int count, const SEL& action)
{
    return addSliderCell(kindSliderCell(count, action, this));
}

NSPoint NSUIRetroBox::attachmentOrigin(const NSCell* cell) const
{
    return cellAttachmentsOrigin(mAttachments, cell);
}

// The order matters: the fill must not cover the title, and the cells come last so that they lie
// over both.
void NSUIRetroBox::drawRect(NSRect dirtyRect)
{
    drawBackground(dirtyRect);
    drawTitleText(bounds());
    drawAttachments(dirtyRect);
}

void NSUIRetroBox::drawBackground(const NSRect&)
{
    CGContextRef context = currentContext();
    CGContextSaveGState(context);
    const NSRect b = bounds();
    const NSRect r =
        NSMakeRect(b.origin.x + 1, b.origin.y + 1, b.size.width - 2, b.size.height - 2);
    if (mFillColor.alpha > 0) {
        CGContextSetRGBFillColor(context, mFillColor.red, mFillColor.green, mFillColor.blue,
                                 mFillColor.alpha);
        CGContextFillRect(context, r);
    }
    if (mBorderColor.alpha > 0) {
        CGContextSaveGState(context);
        CGContextSetRGBStrokeColor(context, mBorderColor.red, mBorderColor.green, mBorderColor.blue,
                                   mBorderColor.alpha);
        CGContextStrokeRectWithWidth(context, r, 1);
        CGContextRestoreGState(context);
    }
    CGContextRestoreGState(context);
}

// Moves the title to the right edge, less the title margin; its y and size stay as they were.
NSRect NSUIRetroBox::adjustTitleRectSelf(const NSRect& titleRect) const
{
    const NSRect b = bounds();
    NSRect adjusted = titleRect;
    adjusted.origin.x = b.origin.x + b.size.width - (titleRect.size.width + constTitleMargin());
    return adjusted;
}

void NSUIRetroBox::drawTitleText(const NSRect& b)
{
    QPainter* painter = currentPainter();
    const QString text = title();
    if (painter == nullptr || text.isEmpty())
        return;
    const NSUIRetroBoxTitleAttributes& attributes = titleTextAttributes();
    const QFontMetricsF metrics(attributes.font);
    const CGFloat tw = static_cast<CGFloat>(metrics.horizontalAdvance(text));
    const CGFloat th = static_cast<CGFloat>(metrics.height());
    // The width is capped at the box's less 10, and longer text is elided below: a text of 120 in
    // a box 100 wide gets 90. The x of 5 is provisional, as adjustTitleRectSelf replaces it.
    NSRect titleRect = NSMakeRect(b.origin.x + 5, b.origin.y + b.size.height - th - 2,
                                  std::min(tw + 1, b.size.width - 10), th);
    titleRect = adjustTitleRectSelf(titleRect);
    mLastTitleRect = titleRect;
    // A box no wider than 10 leaves no room for a title.
    if (titleRect.size.width <= 0)
        return;
    const QRectF target = flippedRect(titleRect);
    // The saved state brings back the transform, font, pen and clip for the cells, which are drawn
    // next by the same pass.
    painter->save();
    painter->resetTransform();
    painter->setFont(attributes.font);
    painter->setPen(attributes.color);
    painter->setClipRect(target);
    painter->drawText(target, Qt::AlignLeft | Qt::AlignTop,
                      metrics.elidedText(text, Qt::ElideRight, target.width()));
    painter->restore();
}

void NSUIRetroBox::drawAttachments(const NSRect&)
{
    CGContextRef context = currentContext();
    CGContextSaveGState(context);
    // The current bounds are handed over before drawing, since the cells were placed from the
    // bounds at the time they were added.
    cellAttachmentsSetBounds(mAttachments, bounds(), constAttachmentsMargin());
    cellAttachmentsDraw(mAttachments, this, bounds());
    CGContextRestoreGState(context);
}

void NSUIRetroBox::drawRoundRect(CGContextRef context, NSRect, NSRect roundRect,
                                 const color_4D& fillColor, const color_4D& strokeColor,
                                 float radius)
{
    // The radius is a fraction and not a length: it scales half the shorter side, with 0.05 added.
    // A 40 by 20 rectangle with radius 0.5 gets corners of 20 * 0.5 * 0.55 = 5.5, and 0.95 gives
    // the full 10, which makes the ends semicircles.
    const CGFloat oval =
        std::min(roundRect.size.width, roundRect.size.height) * 0.5f * (0.05f + radius);
    CGContextSetRGBFillColor(context, fillColor.red, fillColor.green, fillColor.blue,
                             fillColor.alpha);
    CGContextSetRGBStrokeColor(context, strokeColor.red, strokeColor.green, strokeColor.blue,
                               strokeColor.alpha);
    const CoreGraphics::RoundRectPath path(roundRect, oval, oval);
    path.Draw(context, CGPoint{0, 0}, 1);
}

// The cells get the event first, and the box's own handling runs just when they report it as not
// taken. Dragging and release follow the same rule.
void NSUIRetroBox::mouseDown(NSEvent* event)
{
    if (!cellAttachmentsMouseDown(mAttachments, this, event))
        NSBox::mouseDown(event);
}

void NSUIRetroBox::mouseDragged(NSEvent* event)
{
    if (!cellAttachmentsMouseDragged(mAttachments, this, event))
        NSBox::mouseDragged(event);
}

void NSUIRetroBox::mouseUp(NSEvent* event)
{
    if (!cellAttachmentsMouseUp(mAttachments, this, event))
        NSBox::mouseUp(event);
}

NSUIResetBox::NSUIResetBox(QWidget* parent) : NSUIRetroBox(parent) {}

// A missing target is logged but does not stop the waking: the button is still added, and the
// target is tested again when a message has to be sent.
void NSUIResetBox::awakeFromNib()
{
    CocoaXVerifyText(!mTarget.isNull(), " code : mTarget");
    NSUIRetroBox::awakeFromNib();
    mResetButton = addPushButton(QStringLiteral("ResetButton"), QStringLiteral("ResetButtonDown"),
                                 SEL("buttonResetBoxControls:"));
    setNeedsDisplay(true);
}

void NSUIResetBox::performTargetActionWithObject(const QVariant& object)
{
    if (!CocoaXVerifyText(!mTarget.isNull(), "[self target]"))
        return;
    if (!CocoaXVerifyText(!mAction.isNull(), " code : [self action]"))
        return;
    // Waits for the action to finish, so the caller can rely on its effects on return.
    performSelectorOnMainThread(mTarget.data(), mAction, NSArg(object), true);
}

// A box that implements resetBoxControls: handles the reset itself and receives the sender.
// Otherwise the target gets the message with this box as its argument, so that it can tell which
// box to reset.
void NSUIResetBox::buttonResetBoxControls(QObject* sender)
{
    const SEL reset("resetBoxControls:");
    if (respondsToSelector(this, reset)) {
        NSInvokeSelector(this, reset, {sender});
        return;
    }
    if (!CocoaXVerifyText(!mTarget.isNull(), " code : mTarget"))
        return;
    if (!CocoaXVerifyText(respondsToSelector(mTarget.data(), reset),
                          " code : [mTarget respondsToSelector: @selector(resetBoxControls:)]"))
        return;
    // Sent without waiting, unlike the change message below: the button's action may return before
    // the target has reset anything.
    performSelectorOnMainThread(mTarget.data(), reset, NSArg(this), false);
}

// Follows the same route as the reset, self before target. The given object reaches just the box's
// own method; the target receives the box and can query its controls, and the call waits until it
// is done.
void NSUIResetBox::performChangedBoxControlsNotification(QObject* object)
{
    const SEL changed("changedBoxControls:");
    if (respondsToSelector(this, changed)) {
        NSInvokeSelector(this, changed, {object});
        return;
    }
    if (!CocoaXVerifyText(!mTarget.isNull(), " code : mTarget"))
        return;
    if (!CocoaXVerifyText(respondsToSelector(mTarget.data(), changed),
                          " code : [mTarget respondsToSelector: @selector(changedBoxControls:)]"))
        return;
    performSelectorOnMainThread(mTarget.data(), changed, NSArg(this), true);
}

NSUIResetLockBox::NSUIResetLockBox(QWidget* parent) : NSUIResetBox(parent) {}

void NSUIResetLockBox::awakeFromNib()
{
    // The base adds the reset button first, which puts the lock button to its right.
    NSUIResetBox::awakeFromNib();
    mLockButton = addPushOnOffButton(QStringLiteral("LockButton"), QStringLiteral("LockedButton"),
                                     SEL("buttonLockControls:"));
}

// The state is read from the cell, with no copy kept elsewhere. Before awakeFromNib has made the
// button, this logs and answers unlocked; a state other than off counts as locked.
bool NSUIResetLockBox::controlsLocked() const
{
    if (!CocoaXVerifyText(!mLockButton.isNull(), " code : mLockButton!=nil"))
        return false;
    return mLockButton->state() != NSOffState;
}

void NSUIResetLockBox::setControlsLocked(bool locked)
{
    // A lock set before awakeFromNib is logged and dropped, not remembered for later.
    if (!CocoaXVerifyText(!mLockButton.isNull(), " code : mLockButton!=nil"))
        return;
    mLockButton->setState(locked ? NSOnState : NSOffState);
    setNeedsDisplay(true);
}

// The lock is the toggle cell's own state, so the action has nothing to store.
void NSUIResetLockBox::buttonLockControls(QObject*)
{
    (void)controlsLocked();
}

NS_REGISTER_CLASS(NSUIRetroBox);
NS_REGISTER_CLASS(NSUIResetBox);
NS_REGISTER_CLASS(NSUIResetLockBox);

bool import_NSUIRetroBox()
{
    return true;
}

bool import_NSUIResetBox()
{
    return import_NSUIRetroBox();
}

// All three classes of boxes are registered together above, so one import serves them.
bool import_NSUIResetLockBox()
{
    return import_NSUIRetroBox();
}
