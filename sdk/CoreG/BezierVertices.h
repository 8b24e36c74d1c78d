// Outlines made of cubic Bézier segments, and the heart built from two of them.
#pragma once

#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGPath.h"

#include <vector>

namespace CoreGeometry {

// One cubic segment: start, end, first control point, second control point (in that order).
struct segment_t {
    point_2D start;
    point_2D end;
    point_2D control1;
    point_2D control2;
};

// An ordered list of segments and the box size it was built for.
class BezierVertices {
public:
    BezierVertices() = default;
    explicit BezierVertices(const size_2D& size) : mSize(size) {}

    const std::vector<segment_t>& Segments() const { return mSegment; }
    const size_2D& Size() const { return mSize; }

    // Appends the segment with its four points multiplied component-wise by `scale`.
    void AddSegment(const point_2D& start, const point_2D& end, const point_2D& control1,
                    const point_2D& control2, const size_2D& scale);

    // A new closed path (released by the caller): move to the first start; for each segment a
    // move to its start when the path is elsewhere, then the curve to its end. Needs at least
    // 2 segments; null with a verify report otherwise.
    CGPathRef AsCGPathRef(const point_2D& offset = point_2D()) const;

private:
    std::vector<segment_t> mSegment;
    size_2D mSize;
};

// A heart of two mirrored cubic halves, 1.5 times the box in unit proportions, its point
// downward (towards negative y) and its cleft at the top.
class HeartVertices {
public:
    explicit HeartVertices(const size_2D& size);

    void CalculateVerticesForSize(const size_2D& size);

    const BezierVertices& Bezier() const { return mBezier; }
    CGPathRef AsCGPathRef(const point_2D& offset = point_2D()) const
    {
        return mBezier.AsCGPathRef(offset);
    }

private:
    BezierVertices mBezier;
};

} // namespace CoreGeometry
