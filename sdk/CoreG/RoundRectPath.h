// Rounded rectangles whose corners are quarter ellipses with the radii oval width and oval
// height. The path is built once, in oval units, and drawn under a scale by the oval size.
#pragma once

#include "CoreGraphics/CGContext.h"

namespace CoreGraphics {

class RoundRectPath {
public:
    RoundRectPath(const CGRect& rect, CGFloat ovalWidth, CGFloat ovalHeight);
    RoundRectPath(const RoundRectPath&) = delete;
    RoundRectPath& operator=(const RoundRectPath&) = delete;
    ~RoundRectPath();

    // Places the shape with its smaller corner at `point` plus the rect's origin. A stroke width
    // above 0 fills and strokes in one operation (the width is taken under the oval scale, so
    // the stroke is that width times the oval size); otherwise it fills.
    void Draw(CGContextRef context, const CGPoint& point, CGFloat strokeWidth) const;
    // The same placement; strokes only.
    void Stroke(CGContextRef context, CGFloat width, const CGPoint& point) const;

    CGPathRef GetPath() const { return mPath; }
    bool IsRounded() const { return mRounded; }

private:
    CGPathRef CreatePath() const;
    // The move and oval scale that place the path at `point` plus the rect's origin.
    CGAffineTransform Placement(const CGPoint& point) const;
    // Saves the state and moves user space to the shape's placement; false without a path.
    bool Place(CGContextRef context, const CGPoint& point) const;
    // Paints the rounded shape in closed form where the context takes it (the same bytes as the
    // path within the corners' anti-aliasing); false, having done nothing, where the path must be
    // drawn.
    bool PaintDirect(CGContextRef context, const CGPoint& point, CGPathDrawingMode mode,
                     CGFloat width) const;

    CGPathRef mPath = nullptr;
    CGRect mRect;
    CGFloat mOvalWidth;
    CGFloat mOvalHeight;
    CGFloat mWidthInOvals = 0;
    CGFloat mHeightInOvals = 0;
    bool mRounded = false;
};

} // namespace CoreGraphics

// A radius below 1 is a fraction of the shorter side. Fills (and strokes, with a stroke width
// above 0) the rounded rect; a radius of 0 gives the plain rect.
void CGContextDrawRoundRect(CGContextRef context, CGRect rect, CGFloat strokeWidth, CGFloat radius);
