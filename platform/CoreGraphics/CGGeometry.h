// Points, sizes and rectangles of the drawing layer, with their helpers.
//
// CGFloat is a 32-bit float. The system was built for a 32-bit machine whose drawing layer used
// single precision throughout, and its own geometry values (rect_2D and friends) are four floats
// laid out exactly as a CGRect and converted to and from it without rounding. Keeping CGFloat a
// float keeps every stored coordinate, every size truncated to whole pixels and every comparison
// of sizes as the system's arithmetic expects. Helpers compute in float as the values are stored;
// path construction (CGPath.h) computes in double internally and stores floats.
//
// A rectangle may have a negative width or height; the Get* helpers and the set operations
// treat it as its standardised form. CGRectNull (infinite origin, zero size) is "no rectangle":
// the result of an empty intersection or the bounding box of an empty path. Pure C++, no Qt.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

typedef float CGFloat;
#define CGFLOAT_IS_DOUBLE 0
#define CGFLOAT_MIN FLT_MIN
#define CGFLOAT_MAX FLT_MAX

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

inline constexpr CGPoint CGPointZero = {0, 0};
inline constexpr CGSize CGSizeZero = {0, 0};
inline constexpr CGRect CGRectZero = {{0, 0}, {0, 0}};
inline constexpr CGRect CGRectNull = {
    {std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()}, {0, 0}};
// Spans every finite coordinate: origin at -FLT_MAX/2, size FLT_MAX.
inline constexpr CGRect CGRectInfinite = {{-FLT_MAX / 2, -FLT_MAX / 2}, {FLT_MAX, FLT_MAX}};

inline CGPoint CGPointMake(CGFloat x, CGFloat y)
{
    return CGPoint{x, y};
}

inline CGSize CGSizeMake(CGFloat width, CGFloat height)
{
    return CGSize{width, height};
}

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRect{{x, y}, {width, height}};
}

inline bool CGPointEqualToPoint(CGPoint a, CGPoint b)
{
    return a.x == b.x && a.y == b.y;
}

inline bool CGSizeEqualToSize(CGSize a, CGSize b)
{
    return a.width == b.width && a.height == b.height;
}

inline bool CGRectIsNull(CGRect r)
{
    return std::isinf(r.origin.x) && r.origin.x > 0 && std::isinf(r.origin.y) && r.origin.y > 0;
}

inline bool CGRectIsInfinite(CGRect r)
{
    return r.origin.x == CGRectInfinite.origin.x && r.origin.y == CGRectInfinite.origin.y &&
           r.size.width == CGRectInfinite.size.width && r.size.height == CGRectInfinite.size.height;
}

// The same rectangle with a non-negative width and height. The null rectangle stays null.
inline CGRect CGRectStandardize(CGRect r)
{
    if (CGRectIsNull(r))
        return r;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

inline CGFloat CGRectGetMinX(CGRect r)
{
    return CGRectStandardize(r).origin.x;
}

inline CGFloat CGRectGetMinY(CGRect r)
{
    return CGRectStandardize(r).origin.y;
}

inline CGFloat CGRectGetMaxX(CGRect r)
{
    const CGRect s = CGRectStandardize(r);
    return s.origin.x + s.size.width;
}

inline CGFloat CGRectGetMaxY(CGRect r)
{
    const CGRect s = CGRectStandardize(r);
    return s.origin.y + s.size.height;
}

inline CGFloat CGRectGetMidX(CGRect r)
{
    const CGRect s = CGRectStandardize(r);
    return s.origin.x + s.size.width * 0.5f;
}

inline CGFloat CGRectGetMidY(CGRect r)
{
    const CGRect s = CGRectStandardize(r);
    return s.origin.y + s.size.height * 0.5f;
}

inline CGFloat CGRectGetWidth(CGRect r)
{
    return std::fabs(r.size.width);
}

inline CGFloat CGRectGetHeight(CGRect r)
{
    return std::fabs(r.size.height);
}

// True for the null rectangle and for a zero width or height.
inline bool CGRectIsEmpty(CGRect r)
{
    return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}

// Two null rectangles are equal; otherwise the standardised forms are compared.
inline bool CGRectEqualToRect(CGRect a, CGRect b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectIsNull(a) && CGRectIsNull(b);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}

inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

// Moves every side inward by dx (left and right) and dy (bottom and top); negative values grow
// the rectangle. A rectangle that would get a negative width or height becomes CGRectNull.
inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= dx * 2;
    r.size.height -= dy * 2;
    if (r.size.width < 0 || r.size.height < 0)
        return CGRectNull;
    return r;
}

// The smallest rectangle holding both; a null side is ignored.
inline CGRect CGRectUnion(CGRect a, CGRect b)
{
    if (CGRectIsNull(a))
        return CGRectStandardize(b);
    if (CGRectIsNull(b))
        return CGRectStandardize(a);
    const CGFloat minX = std::fmin(CGRectGetMinX(a), CGRectGetMinX(b));
    const CGFloat minY = std::fmin(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat maxX = std::fmax(CGRectGetMaxX(a), CGRectGetMaxX(b));
    const CGFloat maxY = std::fmax(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// The common part; rectangles that only touch give a zero-area rectangle, disjoint ones (or a
// null side) give CGRectNull.
inline CGRect CGRectIntersection(CGRect a, CGRect b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    const CGFloat minX = std::fmax(CGRectGetMinX(a), CGRectGetMinX(b));
    const CGFloat minY = std::fmax(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat maxX = std::fmin(CGRectGetMaxX(a), CGRectGetMaxX(b));
    const CGFloat maxY = std::fmin(CGRectGetMaxY(a), CGRectGetMaxY(b));
    if (maxX < minX || maxY < minY)
        return CGRectNull;
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// True when the two share some area (touching edges do not count).
inline bool CGRectIntersectsRect(CGRect a, CGRect b)
{
    return !CGRectIsEmpty(CGRectIntersection(a, b));
}

// Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
inline bool CGRectContainsPoint(CGRect r, CGPoint p)
{
    if (CGRectIsNull(r))
        return false;
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
           p.y < CGRectGetMaxY(r);
}

// True when b lies wholly inside a (edges included); nothing contains the null rectangle.
inline bool CGRectContainsRect(CGRect a, CGRect b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return false;
    return CGRectGetMinX(b) >= CGRectGetMinX(a) && CGRectGetMinY(b) >= CGRectGetMinY(a) &&
           CGRectGetMaxX(b) <= CGRectGetMaxX(a) && CGRectGetMaxY(b) <= CGRectGetMaxY(a);
}

// The smallest rectangle with whole-number edges that holds r.
inline CGRect CGRectIntegral(CGRect r)
{
    if (CGRectIsNull(r))
        return r;
    const CGFloat minX = std::floor(CGRectGetMinX(r));
    const CGFloat minY = std::floor(CGRectGetMinY(r));
    const CGFloat maxX = std::ceil(CGRectGetMaxX(r));
    const CGFloat maxY = std::ceil(CGRectGetMaxY(r));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
