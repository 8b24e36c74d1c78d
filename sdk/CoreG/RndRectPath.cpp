/*
 * Builds the closed outline of a rounded rectangle centred on the origin, adding its edges and
 * corners to a mutable path that FinishPath then turns into the result.
 */
#include "CoreG/RndRectPath.h"

#include "CoreG/VertexPathSupport.h"

#include <algorithm>

namespace CoreGraphics {

namespace {

constexpr const char* kRoundRectSource = "ShapeRoundRect";

} // namespace

RndRectPath::RndRectPath(const CoreGeometry::size_2D& size, float amount)
    : mRect(-size.width / 2, -size.height / 2, size.width, size.height), mAmount(amount)
{
}

CGPathRef RndRectPath::AsCGPathRef(const CoreGeometry::point_2D&) const
{
    using CoreGeometry::Detail::Verify;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kRoundRectSource, __LINE__,
                " code : mutablePath"))
        return nullptr;
    const CGRect rect = mRect.AsCGRect();
    const CGFloat minX = CGRectGetMinX(rect), minY = CGRectGetMinY(rect);
    const CGFloat maxX = CGRectGetMaxX(rect), maxY = CGRectGetMaxY(rect);
    // An 80 × 40 box with amount 0.25 gets a radius of 10. At 0.5 the radius is 20 and the short
    // sides become half circles.
    const CGFloat r = mAmount * std::min(mRect.size.width, mRect.size.height);
    // An arc call first draws a straight line from the current point to where its arc begins, so
    // the two vertical edges need no line call. The last arc ends at the starting point, (minX +
    // r, minY).
    CGMutablePathRef path = mutablePath.get();
    ::CGPathMoveToPoint(path, nullptr, minX + r, minY);
    ::CGPathAddLineToPoint(path, nullptr, maxX - r, minY);
    ::CGPathAddArcToPoint(path, nullptr, maxX, minY, maxX, minY + r, r);
    ::CGPathAddArcToPoint(path, nullptr, maxX, maxY, maxX - r, maxY, r);
    ::CGPathAddLineToPoint(path, nullptr, minX + r, maxY);
    ::CGPathAddArcToPoint(path, nullptr, minX, maxY, minX, maxY - r, r);
    // Any point further along the bottom edge gives the same tangent.
    ::CGPathAddArcToPoint(path, nullptr, minX, minY, maxX + mAmount * mRect.size.width, minY, r);
    ::CGPathCloseSubpath(path);
    // Ownership moves into FinishPath here, so the outline must be complete and closed by now.
    return CoreGeometry::Detail::FinishPath(std::move(mutablePath), __func__, kRoundRectSource,
                                            __LINE__);
}

} // namespace CoreGraphics
