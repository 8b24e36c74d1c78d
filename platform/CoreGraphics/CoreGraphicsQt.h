// Bridges between the drawing stand-in and Qt, for the other stand-ins (windows, bitmap
// representations). Not used by the system's own code.
#pragma once

#include "CoreGraphics/CGContext.h"

class QImage;
class QPainter;

// A context that paints through `painter` (which must stay active while the context lives)
// over a device `height` pixels tall, with the platform's bottom-up user space. The painter's
// clip at creation stays the outermost clip; the context changes the painter's transform,
// clip and hints as it draws, so callers save and restore the painter around its use.
CGContextRef CGContextCreateWithQPainter(QPainter* painter, int height);

// Sends the context's fills down the QPainter road even where they could be scan-converted
// straight into its pixels: the slower reference that the direct fills are tested against.
void CGContextSetFillsThroughQPainter(CGContextRef context, bool throughQPainter);

// A QImage that reads the image's bytes in place (no copy) when its layout allows, else a
// converted copy; a null QImage for a null image. Image masks come back as Format_Alpha8.
QImage CGImageToQImage(CGImageRef image);
