#include "AppKit/NSBox.h"

#include "CoreGraphics/CoreGraphicsQt.h"

#include <QPaintEvent>
#include <QPainter>

NSBox::NSBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

NSBox::~NSBox() = default;

void NSBox::setTitle(const QString& title)
{
    mTitle = title;
    update();
}

NSRect NSBox::bounds() const
{
    return NSMakeRect(0, 0, static_cast<CGFloat>(width()), static_cast<CGFloat>(height()));
}

QRectF NSBox::flippedRect(const NSRect& rect) const
{
    return QRectF(rect.origin.x, height() - rect.origin.y - rect.size.height, rect.size.width,
                  rect.size.height);
}

NSPoint NSBox::pointFromWidget(const QPointF& point) const
{
    return NSPoint{static_cast<CGFloat>(point.x()), static_cast<CGFloat>(height() - point.y())};
}

void NSBox::drawRect(const NSRect&)
{
    QPainter& painter = *mPainter;
    painter.setPen(QColor(0, 0, 0, 80));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!mTitle.isEmpty())
        painter.drawText(QRectF(rect()).adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignTop,
                         mTitle);
}

void NSBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    CGContextRef context = CGContextCreateWithQPainter(&painter, height());
    mContext = context;
    mPainter = &painter;
    const QRect dirty = event->rect();
    drawRect(NSMakeRect(dirty.x(), height() - dirty.y() - dirty.height(), dirty.width(),
                        dirty.height()));
    mContext = nullptr;
    mPainter = nullptr;
    CGContextRelease(context);
}
