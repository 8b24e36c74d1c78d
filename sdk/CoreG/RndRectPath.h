// A rectangle with rounded corners, centred on the origin.
#pragma once

#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGPath.h"

namespace CoreGraphics {

class RndRectPath {
public:
    // Corners of radius amount × the smaller side.
    RndRectPath(const CoreGeometry::size_2D& size, float amount);

    const CoreGeometry::rect_2D& Rect() const { return mRect; }
    float Amount() const { return mAmount; }

    // A new closed path (released by the caller) at the stored place; the point is not used.
    // Null with a verify report when no path could be made.
    CGPathRef AsCGPathRef(const CoreGeometry::point_2D& unused = CoreGeometry::point_2D()) const;

private:
    CoreGeometry::rect_2D mRect;
    float mAmount;
};

} // namespace CoreGraphics
