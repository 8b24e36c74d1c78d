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
