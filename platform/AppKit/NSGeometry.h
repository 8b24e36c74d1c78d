// Foundation's geometry and integer types. Sizes and rectangles are those of the drawing layer
// (single-precision CGFloat); NSInteger is 32 bits, as on the machine the system was built for.
#pragma once

#include "CoreGraphics/CGGeometry.h"

#include <cstdint>

using NSInteger = std::int32_t;
using NSUInteger = std::uint32_t;

using NSPoint = CGPoint;
using NSSize = CGSize;
using NSRect = CGRect;

inline NSPoint NSMakePoint(CGFloat x, CGFloat y)
{
    return NSPoint{x, y};
}

inline NSSize NSMakeSize(CGFloat width, CGFloat height)
{
    return NSSize{width, height};
}

inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return NSRect{{x, y}, {width, height}};
}

// Whether a mouse location falls in a rectangle of an unflipped (y-up) view: the left and top
// edges belong to it, the right and bottom ones do not, so a click on a view's top pixel row
// (which reads the view's full height) is inside it and one just below its bottom is not. A
// flipped view counts the edges the other way up. An empty rectangle holds no point.
inline bool NSMouseInRect(NSPoint point, NSRect rect, bool flipped)
{
    if (!(rect.size.width > 0) || !(rect.size.height > 0))
        return false;
    if (point.x < rect.origin.x || point.x >= rect.origin.x + rect.size.width)
        return false;
    if (flipped)
        return point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
    return point.y > rect.origin.y && point.y <= rect.origin.y + rect.size.height;
}
