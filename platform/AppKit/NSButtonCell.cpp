/*
 * Draws a button and decides what a click does to it, both driven by two bit masks: one says how a
 * pressed cell looks, the other how a cell that is not off looks. Choosing a button type fills
 * both masks, and cell attributes then read or change single bits. Drawing, the choice of image
 * and the next state consult the masks rather than the button type. Mouse tracking comes from
 * NSCell; this class replaces only its end, so that a release inside advances the state before the
 * action goes out.
 */
#include "AppKit/NSButtonCell.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

// The highlight and state masks each button type sets.
struct TypeLook {
    int highlightsBy;
    int showsStateBy;
};

// Momentary push-in buttons, like unknown types, take the default: they react to the press but
// show no state.
TypeLook LookOfType(int type)
{
    switch (type) {
    case NSMomentaryLightButton:
        return {NSChangeGrayCellMask | NSChangeBackgroundCellMask, NSNoCellMask};
    case NSPushOnPushOffButton:
        return {NSPushInCellMask | NSChangeGrayCellMask, NSChangeBackgroundCellMask};
    case NSToggleButton:
        return {NSPushInCellMask | NSContentsCellMask, NSContentsCellMask};
    case NSSwitchButton:
    case NSRadioButton:
        return {NSContentsCellMask, NSContentsCellMask};
    case NSMomentaryChangeButton:
        return {NSContentsCellMask, NSNoCellMask};
    case NSOnOffButton:
        return {NSChangeBackgroundCellMask, NSChangeBackgroundCellMask};
    default:
        return {NSPushInCellMask | NSChangeGrayCellMask, NSNoCellMask};
    }
}

// The mask bit a cell attribute stands for in highlightsBy (h) or showsStateBy (s).
struct AttributeBit {
    bool inHighlights;
    int mask;
};

// Returns false and leaves bit untouched for an attribute without a mask bit, so callers must
// check the result before using it.
bool AttributeBitOf(int attribute, AttributeBit& bit)
{
    switch (attribute) {
    case NSCellLightsByContents:
        bit = {true, NSContentsCellMask};
        return true;
    case NSCellLightsByGray:
        bit = {true, NSChangeGrayCellMask};
        return true;
    case NSCellLightsByBackground:
        bit = {true, NSChangeBackgroundCellMask};
        return true;
    case NSPushInCell:
        bit = {true, NSPushInCellMask};
        return true;
    case NSCellChangesContents:
        bit = {false, NSContentsCellMask};
        return true;
    case NSChangeGrayCell:
        bit = {false, NSChangeGrayCellMask};
        return true;
    case NSChangeBackgroundCell:
        bit = {false, NSChangeBackgroundCellMask};
        return true;
    default:
        return false;
    }
}

} // namespace

NSButtonCell::NSButtonCell(QObject* parent) : NSCell(parent)
{
    setButtonType(NSMomentaryPushInButton);
}

// Both masks are overwritten, so mask or attribute changes made earlier are lost; the current
// state is kept.
void NSButtonCell::setButtonType(int type)
{
    const TypeLook look = LookOfType(type);
    mButtonType = type;
    mHighlightsBy = look.highlightsBy;
    mShowsStateBy = look.showsStateBy;
}

int NSButtonCell::cellAttribute(int attribute) const
{
    if (attribute == NSCellAllowsMixedState)
        return mAllowsMixedState ? 1 : 0;
    AttributeBit bit{};
    if (!AttributeBitOf(attribute, bit))
        return 0;
    return ((bit.inHighlights ? mHighlightsBy : mShowsStateBy) & bit.mask) != 0 ? 1 : 0;
}

void NSButtonCell::setCellAttribute(int attribute, int value)
{
    if (attribute == NSCellAllowsMixedState) {
        mAllowsMixedState = value != 0;
        return;
    }
    AttributeBit bit{};
    if (!AttributeBitOf(attribute, bit))
        return;
    // A reference, so the assignment below lands in the chosen member. For a switch button, whose
    // state mask is 1, turning on NSChangeBackgroundCell gives 1 | 8 = 9, and turning it off again
    // gives 1.
    int& mask = bit.inHighlights ? mHighlightsBy : mShowsStateBy;
    mask = value != 0 ? (mask | bit.mask) : (mask & ~bit.mask);
}

// A title 40 wide and 16 high measures 64 by 24. Adding a 32 by 32 image beside it gives 64 + 32 +
// 4 = 100 wide and 32 high, the taller of the two.
NSSize NSButtonCell::cellSize() const
{
    const NSSize imageSize = mImage ? mImage->size() : NSMakeSize(0, 0);
    // An image-only cell without an image measures zero by zero.
    if (mImagePosition == NSImageOnly || (mTitle.isEmpty() && mImage))
        return imageSize;
    const QFontMetricsF metrics(
        NSFont::systemFontOfSize(
            NSFont::systemFontSizeForControlSize(static_cast<NSControlSize>(mControlSize)))
            .qFont());
    CGFloat width = static_cast<CGFloat>(metrics.horizontalAdvance(mTitle)) + 24;
    CGFloat height = static_cast<CGFloat>(metrics.height()) + 8;
    if (mImage && mImagePosition != NSNoImage) {
        width += imageSize.width + 4;
        height = std::max(height, imageSize.height);
    }
    return NSMakeSize(width, height);
}

const std::shared_ptr<NSImage>& NSButtonCell::displayedImage() const
{
    const bool contentsLit = mHighlighted && (mHighlightsBy & NSContentsCellMask) != 0;
    // Any state but off counts here, so a mixed cell shows the alternate image just as an on cell
    // does.
    const bool contentsOn = mState != NSOffState && (mShowsStateBy & NSContentsCellMask) != 0;
    if ((contentsLit || contentsOn) && mAlternateImage)
        return mAlternateImage;
    return mImage;
}

// With mixed allowed, clicks cycle off, on, mixed, off; without it they alternate between off and
// on.
int NSButtonCell::nextState() const
{
    // A cell that shows no state keeps it; one that shows it moves on.
    if (mShowsStateBy == NSNoCellMask)
        return mState;
    if (mState == NSOffState)
        return NSOnState;
    if (mState == NSOnState && mAllowsMixedState)
        return NSMixedState;
    return NSOffState;
}

void NSButtonCell::performClick(QObject* sender)
{
    if (!mEnabled)
        return;
    // The state moves before the action is sent, so a target that asks the cell sees the new
    // value.
    setState(nextState());
    sendAction(sender);
}

void NSButtonCell::stopTracking(NSPoint, NSRect, bool inside)
{
    // The highlight is dropped first, so a repaint during the action does not show the cell as
    // pressed.
    mHighlighted = false;
    if (inside)
        performClick(actionSender());
}

// Paints in layers: bezel or border, image, shading, title. The image is drawn through the
// graphics context, between two separate painter passes, so it covers the bezel while the shading
// still darkens it and the title stays on top.
void NSButtonCell::drawWithFrame(NSRect frame, NSView* view) const
{
    CGContextRef context = NSCurrentCGContext();
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (context == nullptr || !(frame.size.width > 0) || !(frame.size.height > 0))
        return;
    const auto toQt = [](const NSRect& r) {
        return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
    };
    const bool lit = mHighlighted;
    CGContextPaintWithQPainter(context, frame, [&](QPainter& painter, const QTransform& toPixels) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pixels = toPixels.mapRect(toQt(frame));
        if (mBordered && mBezeled && mBezelStyle != NSShadowlessSquareBezelStyle) {
            QStyleOptionButton option;
            // Style options take whole pixels, so the rectangle grows outwards to the nearest
            // integers.
            option.rect = pixels.toAlignedRect();
            option.state = QStyle::State_Raised;
            if (mEnabled)
                option.state |= QStyle::State_Enabled;
            if (lit)
                option.state |= QStyle::State_Sunken;
            if (mState != NSOffState && (mShowsStateBy & NSChangeBackgroundCellMask) != 0)
                option.state |= QStyle::State_On;
            QStyle* style = view != nullptr ? view->style() : QApplication::style();
            style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, view);
        } else if (mBordered) {
            painter.setPen(QColor(0, 0, 0, 110));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(pixels.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    });

    // The image in y-up terms: centred, or beside the title at 4 points from the edge.
    const NSImage* picture = displayedImage().get();
    NSRect textRect = frame;
    if (picture != nullptr && mImagePosition != NSNoImage) {
        const NSSize size = picture->size();
        const CGFloat y = frame.origin.y + (frame.size.height - size.height) / 2;
        CGFloat x;
        if (mImagePosition == NSImageOnly || mImagePosition == NSImageOverlaps || mTitle.isEmpty())
            x = frame.origin.x + (frame.size.width - size.width) / 2;
        else if (mImagePosition == NSImageRight) {
            // In a frame 100 wide at x 0, an image 20 wide lands at 100 - 20 - 4 = 76, and the
            // title is centred in the 76 points to its left.
            x = frame.origin.x + frame.size.width - size.width - 4;
            textRect.size.width = x - frame.origin.x;
        } else {
            // Left, below and above share this placement: the same image starts at 4, and the
            // title gets the 76 points from 24 to 100.
            x = frame.origin.x + 4;
            textRect.origin.x = x + size.width;
            textRect.size.width = frame.origin.x + frame.size.width - textRect.origin.x;
        }
        // The empty source rectangle stands for the whole image.
        picture->drawInRect(NSMakeRect(x, y, size.width, size.height), NSMakeRect(0, 0, 0, 0),
                            NSCompositeSourceOver, mEnabled ? 1.0f : 0.5f);
    }

    // Only the gray and background bits shade. A pressed momentary push-in button has mask 2 | 4 =
    // 6 and darkens; a switch button has only the contents bit and changes its image instead.
    const bool shade =
        (lit && (mHighlightsBy & (NSChangeGrayCellMask | NSChangeBackgroundCellMask)) != 0) ||
        (mState != NSOffState &&
         (mShowsStateBy & (NSChangeGrayCellMask | NSChangeBackgroundCellMask)) != 0);
    const bool titled = !mTitle.isEmpty() && mImagePosition != NSImageOnly;
    if (!shade && !titled)
        return;
    CGContextPaintWithQPainter(context, frame, [&](QPainter& painter, const QTransform& toPixels) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (shade)
            painter.fillRect(toPixels.mapRect(toQt(frame)), QColor(0, 0, 0, 60));
        if (titled) {
            painter.setFont(NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(
                                                         static_cast<NSControlSize>(mControlSize)))
                                .qFont());
            painter.setPen(mEnabled ? QColor(Qt::black) : QColor(0, 0, 0, 100));
            painter.drawText(toPixels.mapRect(toQt(textRect)), Qt::AlignCenter, mTitle);
        }
    });
}
