/*
 * Collects cubic curve segments and turns them into a closed CGPath; the heart is one shape built
 * this way. Segments are scaled when added, while the offset is applied only when the path is
 * made, so one set of segments can serve several positions.
 */
#include "CoreG/BezierVertices.h"

#include "CoreG/VertexPathSupport.h"

namespace CoreGeometry {

namespace {

constexpr const char* kBezierSource = "namespace_CoreGeometry_BezierVertices";

point_2D Scaled(const point_2D& p, const size_2D& scale)
{
    return point_2D(p.x * scale.width, p.y * scale.height);
}

} // namespace

void BezierVertices::AddSegment(const point_2D& start, const point_2D& end,
                                const point_2D& control1, const point_2D& control2,
                                const size_2D& scale)
{
    mSegment.push_back(segment_t{Scaled(start, scale), Scaled(end, scale), Scaled(control1, scale),
                                 Scaled(control2, scale)});
}

CGPathRef BezierVertices::AsCGPathRef(const point_2D& offset) const
{
    using Detail::Offset;
    using Detail::Verify;
    // A single segment is not enough: the result is then null, which callers must handle.
    if (!Verify(mSegment.size() > 1, __func__, kBezierSource, __LINE__,
                " code : mSegment.size()>1"))
        return nullptr;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kBezierSource, __LINE__, " code : mutablePath"))
        return nullptr;
    const point_2D first = Offset(mSegment[0].start, offset);
    ::CGPathMoveToPoint(mutablePath.get(), nullptr, first.x, first.y);
    for (const segment_t& segment : mSegment) {
        const point_2D start = Offset(segment.start, offset);
        const point_2D end = Offset(segment.end, offset);
        const point_2D c1 = Offset(segment.control1, offset);
        const point_2D c2 = Offset(segment.control2, offset);
        // Segments that join exactly continue the same subpath. A gap starts a new one, and the
        // close after the loop applies to the last subpath only.
        if (!CGPointEqualToPoint(::CGPathGetCurrentPoint(mutablePath.get()), start.AsCGPoint()))
            ::CGPathMoveToPoint(mutablePath.get(), nullptr, start.x, start.y);
        ::CGPathAddCurveToPoint(mutablePath.get(), nullptr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    }
    ::CGPathCloseSubpath(mutablePath.get());
    return Detail::FinishPath(std::move(mutablePath), __func__, kBezierSource, __LINE__);
}

HeartVertices::HeartVertices(const size_2D& size) : mBezier(size)
{
    CalculateVerticesForSize(size);
}

void HeartVertices::CalculateVerticesForSize(const size_2D& size)
{
    // Starts from an empty set, so calculating again replaces the old segments instead of adding
    // to them.
    mBezier = BezierVertices(size);
    // For a 100 x 100 size the scale is 150, which puts the cleft at y 26.25 and the point at y
    // -48.75.
    const size_2D scale(1.5f * size.width, 1.5f * size.height);
    // Left half from the cleft down to the point, right half back up.
    mBezier.AddSegment(point_2D(0, 0.175f), point_2D(0, -0.325f), point_2D(-0.2f, 0.575f),
                       point_2D(-0.5f, 0.075f), scale);
    // Mirrors the first curve in x with its control points swapped, as it runs the other way. It
    // ends exactly where the first began.
    mBezier.AddSegment(point_2D(0, -0.325f), point_2D(0, 0.175f), point_2D(0.5f, 0.075f),
                       point_2D(0.2f, 0.575f), scale);
}

} // namespace CoreGeometry
