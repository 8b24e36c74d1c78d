// The elements of path-building calls, for the stand-in's own use: contexts add arcs to their
// current path from them directly, without building a path object per call, and get exactly
// the points a path would hold.
#pragma once

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGGeometry.h"

namespace CGDetail {

struct ArcSink {
    virtual void Move(CGPoint p) = 0;
    virtual void Line(CGPoint p) = 0;
    virtual void Curve(CGPoint c1, CGPoint c2, CGPoint p) = 0;

protected:
    ~ArcSink() = default;
};

// The elements CGPathAddArc appends, in order, to a path whose current point is `current`
// (null: none) and whose subpath is open or not: a move to the arc's start when there is no
// current point, else a line to it unless the subpath is open and already there; then cubic
// pieces of at most a quarter turn each.
void ArcElements(ArcSink& sink, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                 CGFloat startAngle, CGFloat endAngle, bool clockwise, const CGPoint* current,
                 bool subpathOpen);

// The first and last points (no transform) of the arc ArcElements makes from no current point,
// bit for bit, and its sweep, without making its pieces. False when it makes no piece (a sweep of
// nothing or not finite, a radius not finite).
bool ArcEnds(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
             bool clockwise, CGPoint& first, CGPoint& last, double& sweep);

} // namespace CGDetail
