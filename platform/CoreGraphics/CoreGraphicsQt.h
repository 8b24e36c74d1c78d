// Bridges between the drawing stand-in and Qt, for the other stand-ins (windows, bitmap
// representations). Not used by the system's own code.
#pragma once

#include "CoreGraphics/CGContext.h"

#include <functional>

class QImage;
class QPainter;
class QTransform;

// A context that paints through `painter` (which must stay active while the context lives)
// over a device `height` pixels tall, with the platform's bottom-up user space. The painter's
// clip at creation stays the outermost clip; the context changes the painter's transform,
// clip and hints as it draws, so callers save and restore the painter around its use.
CGContextRef CGContextCreateWithQPainter(QPainter* painter, int height);

// Sends the context's fills down the QPainter road even where they could be scan-converted
// straight into its pixels: the slower reference that the direct fills are tested against.
void CGContextSetFillsThroughQPainter(CGContextRef context, bool throughQPainter);
// True when the context's fills take the QPainter road (false for a null context); callers with
// their own direct drawing of a fill follow it so that the reference stays the reference.
bool CGContextFillsThroughQPainter(CGContextRef context);

// A QImage that reads the image's bytes in place (no copy) when its layout allows, else a
// converted copy; a null QImage for a null image. Image masks come back as Format_Alpha8.
QImage CGImageToQImage(CGImageRef image);

// Paints through `paint` into the context as one operation under its clip, global alpha and soft
// mask, for drawing the context has no call of its own for (text, images with a compositing
// mode). `paint` gets the painter, in source-over mode with an identity transform, and the
// transform from user space to the painter's pixels (y downward); it may change the painter's
// transform, opacity and composition mode. `userBounds` bounds what it paints, in user space.
// Nothing for a null context or an empty rect.
void CGContextPaintWithQPainter(CGContextRef context, CGRect userBounds,
                                const std::function<void(QPainter&, const QTransform&)>& paint);
