/*
 * Fills a square as wide as the surface with two colours side by side; both parts are cut from the
 * same split amount, so their widths add up to the side.
 */
#include "engine/LayerDivider.h"

#include <algorithm>

namespace {

void FillWithColor(CGContextRef context, const CGRect& rect, const CoreGeometry::color_4D& color)
{
    if (!(color.alpha > 0))
        return;
    CGContextSetRGBFillColor(context, color.red, color.green, color.blue, color.alpha);
    CGContextFillRect(context, rect);
}

} // namespace

bool LayerDivider::DrawWithExtentsSelf(CGContextRef in_context,
                                       const CoreGeometry::rect_2D& surfaceRect)
{
    const float side = surfaceRect.size.width;
    float y = surfaceRect.origin.y;
    // In a rect of (-100, -50, 200, 100) the side is 200 and y becomes -50 + (100 - 200) / 2 =
    // -100, so the square spans -100 to 100.
    if (surfaceRect.size.height != side)
        y += (surfaceRect.size.height - side) / 2;

    // Split from the minimum-x edge; the slice never reaches outside the square (a NaN position
    // gives an empty slice).
    float amount = side * mPosition;
    amount = amount > 0 ? std::min(amount, side) : 0.0f;
    const CGRect slice = CGRectMake(surfaceRect.origin.x, y, amount, side);
    const CGRect remainder = CGRectMake(surfaceRect.origin.x + amount, y, side - amount, side);

    // Repeats the value BeginDraw has set; the call replaces the context alpha and does not
    // multiply it again.
    CGContextSetAlpha(in_context, mOpacity);
    FillWithColor(in_context, slice, mLeftColor);
    FillWithColor(in_context, remainder, mRightColor);
    return true;
}
