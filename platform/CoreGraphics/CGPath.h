// Vector paths of the drawing layer: sequences of subpaths made of straight lines and quadratic
// and cubic Bézier curves, in the drawing layer's y-up coordinates. Pure C++, no Qt; the drawing
// context replays a path element by element through CGPathApply.
//
// Ownership. CGPathCreateMutable, CGPathCreateMutableCopy and CGPathCreateCopy return a new path
// with one reference that the caller releases with CGPathRelease; CGPathRetain adds one.
// Reference counting is thread-safe; building or reading one path from two threads at once is
// not. A CGPathRef is immutable: nothing in this interface changes it. All functions accept a
// null path (and do nothing, or answer the empty result); creation answers null only when
// memory runs out.
//
// Transforms. Every building call takes an optional transform `m` (null means none) that is
// applied to the points it adds; arcs are computed in the untransformed space and then
// transformed, so a scale turns a circular arc into an elliptic one.
//
// Current point. Empty paths have none: a line, curve or arc-to-point added to an empty path is
// ignored. After a close the current point is the start of the closed subpath; a segment added
// then begins a new subpath there, recorded as an explicit move element, so that every subpath
// seen through CGPathApply starts with a move.
#pragma once

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGGeometry.h"

#include <memory>

struct CGPath;
typedef const CGPath* CGPathRef;
typedef CGPath* CGMutablePathRef;

enum CGPathElementType {
    kCGPathElementMoveToPoint = 0,         // points[0]: the new subpath's start
    kCGPathElementAddLineToPoint = 1,      // points[0]: the end
    kCGPathElementAddQuadCurveToPoint = 2, // points[0]: control, points[1]: end
    kCGPathElementAddCurveToPoint = 3,     // points[0], points[1]: controls, points[2]: end
    kCGPathElementCloseSubpath = 4,        // no points
};

struct CGPathElement {
    CGPathElementType type;
    CGPoint* points;
};

typedef void (*CGPathApplierFunction)(void* info, const CGPathElement* element);

CGMutablePathRef CGPathCreateMutable();
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);
CGPathRef CGPathCreateCopy(CGPathRef path);
CGPathRef CGPathRetain(CGPathRef path);
void CGPathRelease(CGPathRef path);

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx,
                               CGFloat cpy, CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x,
                           CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);

// The arc of the given radius tangent to the line from the current point P0 to P1 = (x1, y1)
// and to the line from P1 to P2 = (x2, y2), less than a half turn, preceded by a straight line
// from P0 to the arc's first tangent point when they differ. The tangent points lie on the
// infinite lines, so the first one may lie beyond P0. The arc's second tangent point becomes the
// current point (not P2). Degenerate cases add only a line from P0 to P1: P0 equal to P1, P1
// equal to P2, radius 0, or the three points on one straight line. A negative radius counts
// as its magnitude. Ignored on a path without a current point.
void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1, CGFloat y1,
                         CGFloat x2, CGFloat y2, CGFloat radius);

// The circular arc around (x, y) from startAngle to endAngle (radians from the x axis, positive
// towards y). `clockwise` false sweeps with growing angle (counter-clockwise with y upward),
// true with falling angle. A sweep of a full turn or more in the chosen direction draws the
// whole circle; otherwise the sweep is the part of a turn from the start to the end angle in
// that direction (0 when they coincide modulo a turn). The arc's start is joined to the current
// point by a line, or opens a new subpath when the path has no current point.
void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                  CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);

// A closed subpath: move to the rect's origin, lines to (x + w, y), (x + w, y + h), (x, y + h),
// close. The null rectangle adds nothing.
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);

// The ellipse inscribed in the rect as a closed subpath of four cubic curves, starting at
// (maxX, midY) and running counter-clockwise (y up). The null rectangle adds nothing.
void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);

// Appends every element of path2 (each point transformed by m).
void CGPathAddPath(CGMutablePathRef path1, const CGAffineTransform* m, CGPathRef path2);

// Closes the open subpath (ignored when none is open).
void CGPathCloseSubpath(CGMutablePathRef path);

bool CGPathIsEmpty(CGPathRef path);
// CGPointZero for a path without a current point.
CGPoint CGPathGetCurrentPoint(CGPathRef path);
bool CGPathEqualToPath(CGPathRef path1, CGPathRef path2);

// The box of every point of the path, control points included; CGRectNull for an empty path.
CGRect CGPathGetBoundingBox(CGPathRef path);
// The tight box of the path's points and curves (control points excluded); CGRectNull for an
// empty path.
CGRect CGPathGetPathBoundingBox(CGPathRef path);

// Calls `function` once per element, in order. The element's points stay valid only during the
// call.
void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function);

// Owning holders that release their path when they go.
struct CGPathReleaser {
    void operator()(CGPathRef path) const { CGPathRelease(path); }
};
using CGPathOwner = std::unique_ptr<const CGPath, CGPathReleaser>;
using CGMutablePathOwner = std::unique_ptr<CGPath, CGPathReleaser>;
