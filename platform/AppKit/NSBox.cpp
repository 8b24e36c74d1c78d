/*
 * Paints a titled box by turning a Qt paint event into a Cocoa-style drawRect call. The paint
 * event wraps the widget's painter in a bottom-up CoreGraphics context, maps the view's bounds
 * onto the widget, and publishes context and painter in members that are null again once drawRect
 * returns. One per-axis scale serves the paint event and both conversion helpers, so drawing,
 * flipped rectangles and converted points agree.
 */
#include "AppKit/NSBox.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QPaintEvent>
#include <QPainter>

NSBox::NSBox(QWidget* parent) : NSBox(NSRect{{0, 0}, {0, 0}}, parent) {}

NSBox::NSBox(NSRect frame, QWidget* parent) : NSView(frame, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

NSBox::~NSBox() = default;

void NSBox::setTitle(const QString& title)
{
    mTitle = title;
    setNeedsDisplay(true);
}

namespace {

// Widget pixels per bounds unit along each axis (1 for an empty side).
QPointF Scale(const NSRect& b, const QWidget* view)
{
    return QPointF(b.size.width > 0 ? view->width() / b.size.width : 1.0,
                   b.size.height > 0 ? view->height() / b.size.height : 1.0);
}

} // namespace

// With bounds of 100 by 50 at the origin in a 200 by 100 widget the scale is 2, so a rectangle at
// (10, 5) sized 20 by 10 gets its top edge at 100 - 15 * 2 = 70 and becomes (20, 70) sized 40 by
// 20.
QRectF NSBox::flippedRect(const NSRect& rect) const
{
    const NSRect b = bounds();
    const QPointF s = Scale(b, this);
    return QRectF((rect.origin.x - b.origin.x) * s.x(),
                  height() - (rect.origin.y - b.origin.y + rect.size.height) * s.y(),
                  rect.size.width * s.x(), rect.size.height * s.y());
}

NSPoint NSBox::pointFromWidget(const QPointF& point) const
{
    const NSRect b = bounds();
    const QPointF s = Scale(b, this);
    return NSPoint{static_cast<CGFloat>(b.origin.x + point.x() / s.x()),
                   static_cast<CGFloat>(b.origin.y + (height() - point.y()) / s.y())};
}

void NSBox::drawRect(NSRect)
{
    QPainter& painter = *mPainter;
    painter.save();
    painter.resetTransform();
    painter.setPen(QColor(0, 0, 0, 80));
    // The half-unit inset keeps the one-unit pen inside the widget; on the edge itself half the
    // line would be clipped.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!mTitle.isEmpty())
        painter.drawText(QRectF(rect()).adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignTop,
                         mTitle);
    painter.restore();
}

void NSBox::paintEvent(QPaintEvent* event)
{
    // A view's paint, keeping the painter for the text the box draws.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    CGContextRef port = CGContextCreateWithQPainter(&painter, height());
    const NSRect b = bounds();
    const QPointF s = Scale(b, this);
    CGContextScaleCTM(port, CGFloat(s.x()), CGFloat(s.y()));
    // The translation acts on coordinates before the scale set above, so the origin is subtracted
    // in bounds units.
    CGContextTranslateCTM(port, -b.origin.x, -b.origin.y);
    {
        // The block ends the scope and then the graphics context before the port they use is
        // released.
        NSGraphicsContext context(port, false);
        NSGraphicsContextScope scope(&context);
        mContext = port;
        mPainter = &painter;
        const QRectF dirty(event->rect());
        drawRect(NSMakeRect(b.origin.x + dirty.x() / s.x(),
                            b.origin.y + (height() - dirty.bottom()) / s.y(), dirty.width() / s.x(),
                            dirty.height() / s.y()));
        mContext = nullptr;
        mPainter = nullptr;
    }
    CGContextRelease(port);
}
