// Shared steps of the vertex generators' path forms (internal to CoreG).
#pragma once

#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGPath.h"
#include "CoreX/CoreMachDebug.h"

namespace CoreGeometry::Detail {

// A verify report naming the generator's own source instead of this file.
inline bool Verify(bool ok, const char* function, const char* source, int line,
                   const char* expression)
{
    return ::CoreX::Detail::VerifyCheck(ok, function, source, line, expression);
}

// The immutable copy handed to the caller; the mutable path is released in every case. Null,
// with a report, when the copy cannot be made.
inline CGPathRef FinishPath(CGMutablePathOwner mutablePath, const char* function,
                            const char* source, int line)
{
    CGPathRef result = nullptr;
    Verify((result = ::CGPathCreateCopy(mutablePath.get())) != nullptr, function, source, line,
           " code : result=::CGPathCreateCopy(mutablePath)");
    return result;
}

inline point_2D Offset(const point_2D& p, const point_2D& offset)
{
    return point_2D(p.x + offset.x, p.y + offset.y);
}

inline point_2D Midpoint(const point_2D& a, const point_2D& b)
{
    return point_2D((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

inline double Distance(const point_2D& a, const point_2D& b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

} // namespace CoreGeometry::Detail
