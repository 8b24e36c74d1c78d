// Drawing contexts of the stand-in, drawn with QPainter.
//
// User space starts with the origin at the bottom-left of the target and y growing upward; the
// current transform (CTM) maps user space to that bottom-up device space. Points added to the
// current path are transformed by the CTM in force when they are added; line widths are taken
// in the user space in force when the path is stroked. Every painting operation consumes the
// current path, as on the platform.
//
// The graphics state (saved and restored as a whole): CTM, clip (paths and rects, and soft
// masks from CGContextClipToMask), fill and stroke colours, global alpha, line width, cap,
// join and miter limit, interpolation quality and anti-aliasing.
//
// Colour components and alpha are clamped to 0..1 (NaN becomes 0). A line width of 0 or less
// strokes nothing. A soft mask (CGContextClipToMask) applies to each painting operation on its
// own: every fill, stroke, image or layer is masked and then composited, so overlapping
// operations under a partial mask blend as separate draws.
//
// Contexts are reference counted and used from one thread at a time. Calls on a null context
// do nothing.
#pragma once

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPath.h"

struct CGContext;
using CGContextRef = CGContext*;

enum CGLineCap {
    kCGLineCapButt = 0,
    kCGLineCapRound = 1,
    kCGLineCapSquare = 2,
};

enum CGLineJoin {
    kCGLineJoinMiter = 0,
    kCGLineJoinRound = 1,
    kCGLineJoinBevel = 2,
};

enum CGPathDrawingMode {
    kCGPathFill = 0,
    kCGPathEOFill = 1,
    kCGPathStroke = 2,
    kCGPathFillStroke = 3,
    kCGPathEOFillStroke = 4,
};

enum CGInterpolationQuality {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationHigh = 3,
    kCGInterpolationMedium = 4,
};

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Graphics state. A restore without a matching save is ignored.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
// Saved states not yet restored. Not a platform call: for tests of save/restore balance.
int CGContextGetGStateDepth(CGContextRef context);

// Transform.
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angleRadians);
CGAffineTransform CGContextGetCTM(CGContextRef context);

// Colours, alpha and line attributes.
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetGrayStrokeColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetLineCap(CGContextRef context, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef context, CGLineJoin join);
// The platform's miter limit: the longest miter, as a multiple of the line width, before a
// join is bevelled (default 10).
void CGContextSetMiterLimit(CGContextRef context, CGFloat limit);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef context);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);

// The current path.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(CGContextRef context, CGFloat cpx, CGFloat cpy, CGFloat x,
                                  CGFloat y);
// Angles in radians from the x axis toward y; `clockwise` non-zero runs the arc with falling
// angles. A line joins the current point to the arc's start.
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef context, CGRect rect);
void CGContextAddPath(CGContextRef context, CGPathRef path);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
// The current path's bounds in user space (a null rect, all zero, when empty).
CGRect CGContextGetPathBoundingBox(CGContextRef context);

// Painting. Fills use the nonzero winding rule unless named EO (even-odd).
void CGContextFillPath(CGContextRef context);
void CGContextEOFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextFillRects(CGContextRef context, const CGRect* rects, std::size_t count);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);
// Strokes count / 2 separate segments between the pairs of points.
void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, std::size_t count);
// Makes the rect (under the CTM and clip) fully transparent; black in contexts without alpha.
void CGContextClearRect(CGContextRef context, CGRect rect);

// Images are drawn upright into the rect: their first row at the rect's top. An image mask is
// painted in the fill colour, showing where its bytes are high.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// Clipping (intersected with the present clip until the state is restored).
void CGContextClip(CGContextRef context);
void CGContextEOClip(CGContextRef context);
void CGContextClipToRect(CGContextRef context, CGRect rect);
// A soft clip: `mask` (an image mask or an 8-bit grey image; 255 shows) placed in `rect` under
// the present CTM. Nothing outside the rect shows.
void CGContextClipToMask(CGContextRef context, CGRect rect, CGImageRef mask);
// The clip's bounds in user space.
CGRect CGContextGetClipBoundingBox(CGContextRef context);
