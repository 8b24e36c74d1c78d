// QuickDraw text: the pen, the foreground colour and DrawString in the port's one font, a 5 × 7
// pixel face of capital letters, digits and a few marks (other characters advance as a blank).
// The pen and colour belong to the drawing as a whole, not to each port: set both before drawing.
// Draws into 32-bit and 24-bit ports only; main thread only.
#pragma once

#include "QuickTime/QuickDraw.h"

void RGBForeColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
// The pen's position in the current port's coordinates; text is drawn on the pen's baseline.
void MoveTo(SInt16 h, SInt16 v);
void GetPen(Point* pt);
// Draws the Pascal string at the pen, clipped to the port's bounds, and moves the pen past it.
void DrawString(ConstStringPtr s);
// Width in pixels that DrawString would advance.
SInt16 StringWidth(ConstStringPtr s);
