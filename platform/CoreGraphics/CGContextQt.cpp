/*
 * Lets a callback draw into a context with QPainter as one painting operation, in pixels, handing
 * it the user-to-pixel transform to apply itself.
 */
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CoreGraphicsQt.h"

void CGContextPaintWithQPainter(CGContextRef context, CGRect userBounds,
                                const std::function<void(QPainter&, const QTransform&)>& paint)
{
    // The negated tests turn away NaN sizes too.
    if (!context || !paint || !(userBounds.size.width > 0) || !(userBounds.size.height > 0))
        return;
    const QTransform toPixels = CGDetail::UserToPixels(*context);
    // Under a rotation this is the upright box around the turned rect.
    const QRectF bounds = toPixels.mapRect(QRectF(userBounds.origin.x, userBounds.origin.y,
                                                  userBounds.size.width, userBounds.size.height));
    CGDetail::Record(*context, "qt", bounds, 0);
    CGDetail::PaintOperation(*context, bounds, false, false, nullptr, [&](QPainter& painter) {
        painter.setTransform(QTransform());
        paint(painter, toPixels);
        // Clears any transform or composition mode the callback left set.
        painter.setTransform(QTransform());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    });
}
