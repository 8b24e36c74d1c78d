// Drawing a PixMap into a CoreGraphics context.
#pragma once

#include "CoreGraphics/CGContext.h"
#include "QuickTime/QuickDraw.h"

// Draws the PixMap's pixels, upright, into `rect` of the context. 32-bit pixels are read as
// alpha-first words, not premultiplied, when `useAlpha` is true, and as opaque (the top byte
// skipped) otherwise; 24-bit pixels as R, G, B. The pixels are not copied: the PixMap must stay
// alive during the call. False, with a verify report, when the handle is null or no image can be
// made of it.
bool QPixMap_DrawCGContext(PixMapHandle hPixMap, CGContextRef context, const CGRect& rect,
                           bool useAlpha);
