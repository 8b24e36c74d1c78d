#include "CoreG/RoundRectPath.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreGraphics/CGRoundRectCoverage.h"

#include <algorithm>
#include <cmath>

namespace CoreGraphics {

RoundRectPath::RoundRectPath(const CGRect& rect, CGFloat ovalWidth, CGFloat ovalHeight)
    : mRect(rect), mOvalWidth(ovalWidth), mOvalHeight(ovalHeight)
{
    // Only finite, non-zero ovals round the corners; anything else gives the plain rect.
    mRounded =
        ovalWidth != 0 && ovalHeight != 0 && std::isfinite(ovalWidth) && std::isfinite(ovalHeight);
    if (mRounded) {
        mWidthInOvals = rect.size.width / ovalWidth;
        mHeightInOvals = rect.size.height / ovalHeight;
    }
    CoreVerify(mPath = CreatePath());
}

RoundRectPath::~RoundRectPath()
{
    CGPathRelease(mPath);
}

CGPathRef RoundRectPath::CreatePath() const
{
    CGMutablePathRef path = CGPathCreateMutable();
    if (!path)
        return nullptr;
    if (mRounded) {
        const CGFloat fw = mWidthInOvals, fh = mHeightInOvals;
        CGPathMoveToPoint(path, nullptr, fw, fh / 2);
        CGPathAddArcToPoint(path, nullptr, fw, fh, fw / 2, fh, 1);
        CGPathAddArcToPoint(path, nullptr, 0, fh, 0, fh / 2, 1);
        CGPathAddArcToPoint(path, nullptr, 0, 0, fw / 2, 0, 1);
        CGPathAddArcToPoint(path, nullptr, fw, 0, fw, fh / 2, 1);
        CGPathCloseSubpath(path);
    } else {
        // Drawing places the shape at the rect's origin, so the plain rect starts at (0, 0).
        CGPathAddRect(path, nullptr, CGRectMake(0, 0, mRect.size.width, mRect.size.height));
    }
    CGPathRef result = CGPathCreateCopy(path);
    CGPathRelease(path);
    return result;
}

bool RoundRectPath::Place(CGContextRef context, const CGPoint& point) const
{
    if (!CoreVerify(mPath))
        return false;
    CGContextSaveGState(context);
    // One concatenation of the move and the oval scale together gives the CTM that a move
    // followed by a scale gives, to the bit: the product's terms are the same products.
    CGContextConcatCTM(context, Placement(point));
    return true;
}

CGAffineTransform RoundRectPath::Placement(const CGPoint& point) const
{
    const CGFloat sx = mRounded ? mOvalWidth : 1;
    const CGFloat sy = mRounded ? mOvalHeight : 1;
    return CGAffineTransformMake(sx, 0, 0, sy, point.x + mRect.origin.x, point.y + mRect.origin.y);
}

bool RoundRectPath::PaintDirect(CGContextRef context, const CGPoint& point, CGPathDrawingMode mode,
                                CGFloat width) const
{
    // The path's own figure, in oval units: the rect's size and corners of one oval.
    return mRounded && mPath &&
           CGContextPaintRoundRectDirect(context, Placement(point),
                                         CGRectMake(0, 0, mWidthInOvals, mHeightInOvals), 1, mode,
                                         width);
}

void RoundRectPath::Draw(CGContextRef context, const CGPoint& point, CGFloat strokeWidth) const
{
    if (PaintDirect(context, point, strokeWidth > 0 ? kCGPathFillStroke : kCGPathFill, strokeWidth))
        return;
    if (!Place(context, point))
        return;
    CGContextBeginPath(context);
    CGContextAddPath(context, mPath);
    if (strokeWidth > 0) {
        CGContextSetLineWidth(context, strokeWidth);
        CGContextDrawPath(context, kCGPathFillStroke);
    } else {
        CGContextFillPath(context);
    }
    CGContextRestoreGState(context);
}

void RoundRectPath::Stroke(CGContextRef context, CGFloat width, const CGPoint& point) const
{
    if (PaintDirect(context, point, kCGPathStroke, width))
        return;
    if (!Place(context, point))
        return;
    CGContextBeginPath(context);
    CGContextAddPath(context, mPath);
    CGContextSetLineWidth(context, width);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

} // namespace CoreGraphics

void CGContextDrawRoundRect(CGContextRef context, CGRect rect, CGFloat strokeWidth, CGFloat radius)
{
    if (radius < 1)
        radius *= std::min(rect.size.width, rect.size.height);
    const CoreGraphics::RoundRectPath path(CGRectMake(0, 0, rect.size.width, rect.size.height),
                                           radius, radius);
    path.Draw(context, rect.origin, strokeWidth);
}
