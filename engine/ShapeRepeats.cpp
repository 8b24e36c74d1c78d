/*
 * Turns each factor into an amount per echo that is zero at 0.5, multiplies it by i and adds it to
 * the draw settings or the rect. Because drawWith is changed in place and the amounts count from
 * the cell, the caller must pass the cell's own settings for each echo, not those the previous
 * echo left. The rect is resized about its centre first and shifted afterwards, by distances
 * measured on the unscaled sides.
 */
#include "engine/ShapeRepeats.h"

#include "CoreG/ShapeBase.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using CoreGeometry::point_2D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;

namespace {

// True when the amount, in thousandths and truncated, is not 0 (NaN counts as 0).
bool Significant(float amount)
{
    // The cast saturates because a plain conversion of a float outside the int32_t range is
    // undefined.
    return SaturatingCast<int32_t>(amount * 1000.0f) != 0;
}

float Clamp01(float x)
{
    // NaN fails the comparison and becomes 0.
    return x > 0 ? std::min(x, 1.0f) : 0.0f;
}

rect_2D CentredOn(const point_2D& centre, const size_2D& size)
{
    return rect_2D(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width,
                   size.height);
}

} // namespace

rect_2D ShapeRepeats::Iterate(int i, const rect_2D& inRect, const CoreGraphics::Shape& shape,
                              CoreGraphics::Shape::DrawWith& drawWith) const
{
    return Iterate(i, inRect, dynamic_cast<const CoreGraphics::ShapeBase*>(&shape), drawWith);
}

rect_2D ShapeRepeats::Iterate(int i, const rect_2D& inRect, const CoreGraphics::ShapeBase* base,
                              CoreGraphics::Shape::DrawWith& drawWith) const
{
    const float step = static_cast<float>(i);
    const float w = inRect.size.width;
    const float h = inRect.size.height;
    rect_2D rect = inRect;

    const float fillDelta = (mOpacity * 0.5f - 0.25f) * step;
    if (Significant(fillDelta))
        drawWith.mFillColor.alpha = Clamp01(drawWith.mFillColor.alpha + fillDelta);

    const float strokeDelta = (mStrokeOpacity * 0.5f - 0.25f) * step;
    if (Significant(strokeDelta))
        drawWith.mStrokeColor.alpha = Clamp01(drawWith.mStrokeColor.alpha + strokeDelta);

    const float angleDelta = (180.0f * mAngle - 90.0f) * step;
    if (Significant(angleDelta))
        drawWith.mRotation += angleDelta;

    const float f = (0.75f * mScale - 0.375f) * step;
    if (Significant(f)) {
        const point_2D centre = rect.CenterOf();
        rect_2D scaled = rect.ScaledBy(size_2D(1 + f, 1 + f));
        if (base != nullptr)
            scaled = base->LegacySizeMapHack(scaled);
        // Only the size of the result is kept; the old centre is put back, so resizing alone never
        // moves the echo.
        rect = CentredOn(centre, scaled.size);
    }

    float dx = 0;
    float dy = 0;
    // Factors 0 and 1 give the same length: with w = h = 100, echo 1 shifts by 50 either way.
    const float r = std::fabs(((w + h) * 0.5f * mOffsetRadius - (w + h) * 0.25f) * step);
    if (r > 0) {
        // In echo 1 a factor of 0.5 is 0 degrees, straight along y, and 0.75 is 90 degrees, along
        // x.
        const float theta = (360.0f * mOffsetTheta - 180.0f) * step * 0.017453292f;
        dx = r * std::sin(theta);
        dy = r * std::cos(theta);
    }
    const float mx = (mOffsetX - 0.5f) * w * step + dx;
    const float my = (mOffsetY - 0.5f) * h * step + dy;
    if (Significant(mx) || Significant(my)) {
        rect.origin.x += mx;
        rect.origin.y += my;
    }

    const float strokeWidthDelta = (mStrokeWidth - 0.5f) * drawWith.mStrokeWidth * step;
    if (Significant(strokeWidthDelta))
        drawWith.mStrokeWidth += strokeWidthDelta;
    return rect;
}
