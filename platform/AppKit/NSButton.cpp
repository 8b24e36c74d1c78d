#include "AppKit/NSButton.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QMouseEvent>
#include <QPainter>

NSButton::NSButton(QWidget* parent) : NSButton(new NSButtonCell, parent) {}

NSButton::NSButton(NSButtonCell* cell, QWidget* parent) : NSControl(cell, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

NSButton::~NSButton() = default;

void NSButton::setTitle(const QString& title)
{
    buttonCell()->setTitle(title);
    update();
}

void NSButton::setAttributedTitle(const QString& title)
{
    buttonCell()->setAttributedTitle(title);
    update();
}

void NSButton::setImage(const QImage& image, const QString& name)
{
    buttonCell()->setImage(image, name);
    update();
}

void NSButton::setAlternateImage(const QImage& image, const QString& name)
{
    buttonCell()->setAlternateImage(image, name);
    update();
}

void NSButton::setState(int state)
{
    buttonCell()->setState(state);
    update();
}

void NSButton::setBezelStyle(int style)
{
    buttonCell()->setBezelStyle(style);
    update();
}

void NSButton::setImagePosition(int position)
{
    buttonCell()->setImagePosition(position);
    update();
}

void NSButton::setBordered(bool bordered)
{
    buttonCell()->setBordered(bordered);
    update();
}

void NSButton::performClick(QObject* sender)
{
    if (!isEnabled())
        return;
    Q_UNUSED(sender);
    buttonCell()->performClick(this);
    update();
}

void NSButton::drawRect(const QRectF& rect, QPainter& painter)
{
    buttonCell()->drawWithFrame(rect, painter, this);
}

void NSButton::drawRect(NSRect)
{
    const NSRect b = bounds();
    CGContextPaintWithQPainter(
        NSCurrentCGContext(), b, [&](QPainter& painter, const QTransform& toPixels) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            drawRect(toPixels.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height)),
                     painter);
        });
}

void NSButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        NSControl::mousePressEvent(event);
        return;
    }
    mTracking = true;
    buttonCell()->startTracking(event->position(), QRectF(rect()));
    update();
}

void NSButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!mTracking)
        return;
    buttonCell()->continueTracking(event->position(), QRectF(rect()));
    update();
}

void NSButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mTracking || event->button() != Qt::LeftButton)
        return;
    mTracking = false;
    const bool inside = QRectF(rect()).contains(event->position());
    buttonCell()->stopTracking(event->position(), QRectF(rect()), inside);
    update();
}
