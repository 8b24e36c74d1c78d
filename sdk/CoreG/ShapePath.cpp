#include "CoreG/ShapePath.h"

namespace CoreGraphics {

bool ShapePath::GetBoundingBox(const DrawWith& with, const CoreGeometry::rect_2D& rect,
                               CoreGeometry::rect_2D& out) const
{
    if (!ShapeBase::GetBoundingBox(with, rect, out))
        return false;
    if (with.mStrokeWidth > 0)
        out = out.InflateBy(with.mStrokeWidth);
    return true;
}

CoreGeometry::rect_2D ShapePath::GetNaturalBoundsSelf() const
{
    return CoreGeometry::rect_2D(::CGPathGetBoundingBox(mPath.get()));
}

void ShapePath::DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with)
{
    if (!IsConstructed())
        return;
    const bool stroke = with.mStrokeWidth > 0 && with.mStrokeColor.alpha > 0;
    if (with.mFillColor.alpha > 0) {
        if (stroke)
            DrawFilledStrokedAtZeroZero(context, with);
        else
            DrawFilledAtZeroZero(context, with);
    } else if (stroke) {
        DrawStrokedAtZeroZero(context, with);
    }
}

void ShapePath::DrawFilledStrokedAtZeroZero(CGContextRef context, const DrawWith& with)
{
    ::CGContextBeginPath(context);
    ::CGContextAddPath(context, mPath.get());
    SetFilledParams(context, with);
    SetStrokeParams(context, with);
    ::CGContextDrawPath(context, kCGPathFillStroke);
}

void ShapePath::DrawFilledAtZeroZero(CGContextRef context, const DrawWith& with)
{
    ::CGContextBeginPath(context);
    ::CGContextAddPath(context, mPath.get());
    SetFilledParams(context, with);
    ::CGContextFillPath(context);
}

void ShapePath::DrawStrokedAtZeroZero(CGContextRef context, const DrawWith& with)
{
    ::CGContextBeginPath(context);
    ::CGContextAddPath(context, mPath.get());
    SetStrokeParams(context, with);
    ::CGContextStrokePath(context);
}

void ShapePath::SetFilledParams(CGContextRef context, const DrawWith& with)
{
    const CoreGeometry::color_4D& c = with.mFillColor;
    ::CGContextSetRGBFillColor(context, c.red, c.green, c.blue, c.alpha);
}

void ShapePath::SetStrokeParams(CGContextRef context, const DrawWith& with)
{
    const CoreGeometry::color_4D& c = with.mStrokeColor;
    ::CGContextSetRGBStrokeColor(context, c.red, c.green, c.blue, c.alpha);
    ::CGContextSetLineWidth(context, with.mStrokeWidth);
    ::CGContextSetLineCap(context, kCGLineCapRound);
    ::CGContextSetLineJoin(context, kCGLineJoinRound);
}

} // namespace CoreGraphics
