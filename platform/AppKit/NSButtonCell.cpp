#include "AppKit/NSButtonCell.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"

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

QImage NSImageNamedPicture(const QString& name)
{
    static QHash<QString, QImage> cache;
    if (name.isEmpty())
        return QImage();
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QImage picture;
    CFStringRef cfName =
        CFStringCreateWithCString(nullptr, name.toUtf8().constData(), kCFStringEncodingUTF8);
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), cfName, CFSTR("png"), nullptr);
    if (url != nullptr) {
        char path[4096] = {};
        if (CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path),
                                             sizeof path))
            picture.load(QString::fromUtf8(path));
        CFRelease(url);
    }
    if (cfName != nullptr)
        CFRelease(cfName);
    if (!picture.isNull())
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache.insert(name, picture);
    return picture;
}

NSButtonCell::NSButtonCell(QObject* parent) : NSCell(parent)
{
    setButtonType(NSMomentaryPushInButton);
}

void NSButtonCell::setButtonType(int type)
{
    const TypeLook look = LookOfType(type);
    mButtonType = type;
    mHighlightsBy = look.highlightsBy;
    mShowsStateBy = look.showsStateBy;
}

void NSButtonCell::setImage(const QImage& image, const QString& name)
{
    mImage = image;
    mImageName = image.isNull() ? QString() : name;
}

void NSButtonCell::setAlternateImage(const QImage& image, const QString& name)
{
    mAlternateImage = image;
    mAlternateImageName = image.isNull() ? QString() : name;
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
    int& mask = bit.inHighlights ? mHighlightsBy : mShowsStateBy;
    mask = value != 0 ? (mask | bit.mask) : (mask & ~bit.mask);
}

NSSize NSButtonCell::cellSize() const
{
    if (mImagePosition == NSImageOnly || (mTitle.isEmpty() && !mImage.isNull()))
        return NSMakeSize(static_cast<CGFloat>(mImage.width()),
                          static_cast<CGFloat>(mImage.height()));
    const QFontMetricsF metrics(
        NSFont::systemFontOfSize(
            NSFont::systemFontSizeForControlSize(static_cast<NSControlSize>(mControlSize)))
            .qFont());
    CGFloat width = static_cast<CGFloat>(metrics.horizontalAdvance(mTitle)) + 24;
    CGFloat height = static_cast<CGFloat>(metrics.height()) + 8;
    if (!mImage.isNull() && mImagePosition != NSNoImage) {
        width += static_cast<CGFloat>(mImage.width()) + 4;
        height = std::max(height, static_cast<CGFloat>(mImage.height()));
    }
    return NSMakeSize(width, height);
}

const QImage& NSButtonCell::displayedImage() const
{
    const bool contentsLit = mHighlighted && (mHighlightsBy & NSContentsCellMask) != 0;
    const bool contentsOn = mState != NSOffState && (mShowsStateBy & NSContentsCellMask) != 0;
    if ((contentsLit || contentsOn) && !mAlternateImage.isNull())
        return mAlternateImage;
    return mImage;
}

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
    setState(nextState());
    sendAction(sender);
}

void NSButtonCell::stopTracking(NSPoint, NSRect, bool inside)
{
    mHighlighted = false;
    if (inside)
        performClick(actionSender());
}

void NSButtonCell::paintWithFrame(const QRectF& frame, QPainter& painter, QWidget* view) const
{
    painter.save();
    const bool lit = mHighlighted;
    if (mBordered && mBezeled && mBezelStyle != NSShadowlessSquareBezelStyle) {
        QStyleOptionButton option;
        option.rect = frame.toAlignedRect();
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
        painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const bool shade =
        (lit && (mHighlightsBy & (NSChangeGrayCellMask | NSChangeBackgroundCellMask)) != 0) ||
        (mState != NSOffState &&
         (mShowsStateBy & (NSChangeGrayCellMask | NSChangeBackgroundCellMask)) != 0);
    const QImage& picture = displayedImage();
    QRectF textRect = frame;
    if (!picture.isNull() && mImagePosition != NSNoImage) {
        QSizeF size = picture.size();
        QRectF imageRect;
        if (mImagePosition == NSImageOnly || mImagePosition == NSImageOverlaps || mTitle.isEmpty())
            imageRect = QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
        else if (mImagePosition == NSImageRight) {
            imageRect = QRectF(frame.right() - size.width() - 4,
                               frame.center().y() - size.height() / 2, size.width(), size.height());
            textRect.setRight(imageRect.left());
        } else {
            imageRect = QRectF(frame.left() + 4, frame.center().y() - size.height() / 2,
                               size.width(), size.height());
            textRect.setLeft(imageRect.right());
        }
        if (!mEnabled)
            painter.setOpacity(0.5);
        painter.drawImage(imageRect, picture);
        painter.setOpacity(1.0);
    }
    if (shade) {
        painter.fillRect(frame, QColor(0, 0, 0, 60));
    }
    if (!mTitle.isEmpty() && mImagePosition != NSImageOnly) {
        painter.setFont(NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(
                                                     static_cast<NSControlSize>(mControlSize)))
                            .qFont());
        painter.setPen(mEnabled ? QColor(Qt::black) : QColor(0, 0, 0, 100));
        painter.drawText(textRect, Qt::AlignCenter, mTitle);
    }
    painter.restore();
}
