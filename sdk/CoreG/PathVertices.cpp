/*
 * Computes the corner points of polygons, stars, pinwheels, flowers, spirals and lines around the
 * origin, and turns them into CoreGraphics paths. Constructors fill the shared point list at once,
 * and calling a calculate method again replaces the list rather than adding to it. The path
 * methods only read that list, shift each point by the offset and return null when there are too
 * few points or no path can be created. The diamond and flower paths also rely on the order in
 * which the pinwheel form stores its points.
 */
#include "CoreG/PathVertices.h"

#include "CoreG/VertexPathSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CoreGeometry {

namespace {

constexpr const char* kPathSource = "namespace_CoreGeometry_PathVertices";
// The pinwheel forms report under the polygon shape that uses them.
constexpr const char* kPolygonSource = "ShapePolygon";

using Detail::Midpoint;
using Detail::Offset;
using Detail::Verify;

} // namespace

// Joins the points in list order with straight lines. At least two points are needed. The caller
// owns the returned path and has to release it.
CGPathRef PathVertices::AsCGPathRef(const point_2D& offset, bool close) const
{
    if (!Verify(mPoint.size() > 1, __func__, kPathSource, __LINE__, " code : mPoint.size()>1"))
        return nullptr;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kPathSource, __LINE__, " code : mutablePath"))
        return nullptr;
    const point_2D first = Offset(mPoint[0], offset);
    ::CGPathMoveToPoint(mutablePath.get(), nullptr, first.x, first.y);
    for (size_t i = 1; i < mPoint.size(); ++i) {
        const point_2D p = Offset(mPoint[i], offset);
        ::CGPathAddLineToPoint(mutablePath.get(), nullptr, p.x, p.y);
    }
    if (close)
        ::CGPathCloseSubpath(mutablePath.get());
    return Detail::FinishPath(std::move(mutablePath), __func__, kPathSource, __LINE__);
}

// Walks the same points as AsCGPathRef, but rounds each step with a tangent arc.
CGPathRef PathVertices::AsSmoothCGPathRef(const point_2D& offset, bool close) const
{
    if (!Verify(mPoint.size() > 1, __func__, kPathSource, __LINE__, " code : mPoint.size()>1"))
        return nullptr;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kPathSource, __LINE__, " code : mutablePath"))
        return nullptr;
    const point_2D first = Offset(mPoint[0], offset);
    ::CGPathMoveToPoint(mutablePath.get(), nullptr, first.x, first.y);
    for (size_t i = 1; i < mPoint.size(); ++i) {
        const point_2D p = Offset(mPoint[i - 1], offset);
        const point_2D v = Offset(mPoint[i], offset);
        // The radius grows with the gap between the two points: a distance of 10 gives 15.7, so
        // the rounding keeps its proportion when the shape is scaled.
        const double radius = 3.14 * 0.5 * Detail::Distance(p, v);
        ::CGPathAddArcToPoint(mutablePath.get(), nullptr, p.x, p.y, v.x, v.y,
                              static_cast<CGFloat>(radius));
    }
    if (close)
        ::CGPathCloseSubpath(mutablePath.get());
    return Detail::FinishPath(std::move(mutablePath), __func__, kPathSource, __LINE__);
}

EquilateralVertices::EquilateralVertices(const size_2D& size, int count, SubType subType,
                                         float startDegrees, float endDegrees)
    : PathVertices(size), mCount(count), mSubType(subType), mStartDegrees(startDegrees),
      mEndDegrees(endDegrees)
{
    CalculateVerticesForSize(size);
}

// Limits the stored count before using it, so the corrected value stays in the object for later
// calls.
void EquilateralVertices::CalculateVerticesForSize(const size_2D& size)
{
    mSize = size;
    mPoint.clear();
    if (mCount < 3)
        mCount = 3;
    // A pinwheel blade uses two vertices, so an odd count is lowered by one: 275 becomes 274. This
    // form has no upper limit, as the ray screens ask for up to 1080, while the others stop at 25.
    if (mSubType == SubType_Pinwheel)
        mCount &= ~1;
    else if (mCount > 25)
        mCount = 25;

    int stride = 1;
    if (mSubType == SubType_Star)
        stride = static_cast<int>(std::trunc(mCount * 0.5 - 0.5));

    mAngleStep = static_cast<float>(2 * std::numbers::pi / mCount);
    const float rx = size.width / 2;
    const float ry = size.height / 2;
    // The two radii are separate, so a size that is not square gives a shape stretched to an
    // ellipse.
    auto vertex = [&](int j) {
        const float angle = static_cast<float>(j) * mAngleStep;
        return point_2D(static_cast<float>(std::cos(angle) * rx),
                        static_cast<float>(std::sin(angle) * ry));
    };
    auto degreesOf = [&](int j) {
        return static_cast<float>(j) * mAngleStep * 180.0f / 3.1415927f;
    };

    if (mSubType != SubType_Pinwheel) {
        mPoint.reserve(static_cast<size_t>(mCount));
        mPoint.push_back(point_2D(rx, 0));
        for (int n = 1; n < mCount; ++n)
            mPoint.push_back(vertex((n * stride) % mCount));
        return;
    }

    // Pinwheel: one blade (centre, vertex, vertex) per pair of vertices; a vertex outside the
    // start..end angles is left out while the centre points stay.
    const point_2D centre(0, 0);
    // Six vertices give centre, v0, v1, centre, v2, v3, centre, v4, v5, centre, centre. Every
    // blade therefore starts at a multiple of three, which the diamond and flower paths depend on.
    mPoint.push_back(centre);
    // Vertex 0 lies at 0 degrees and the loop starts at 1, so it is added here.
    if (mStartDegrees == 0)
        mPoint.push_back(vertex(0));
    for (int i = 1; i < mCount; ++i) {
        const float degrees = degreesOf(i);
        // Both limits are inclusive. With 24 vertices 15 degrees apart and an end of 90, vertex 7
        // at 105 degrees is dropped. The centre points that remain only add lines of no length,
        // which fill nothing.
        if (degrees >= mStartDegrees && degrees <= mEndDegrees)
            mPoint.push_back(vertex(i));
        if (i % 2 == 1)
            mPoint.push_back(centre);
    }
    mPoint.push_back(centre);
}

// Draws a four-cornered figure inside each blade, through the midpoints of its sides and back to
// the centre. It needs the pinwheel's point order, with the centre first in each group of three.
// The unnamed number has no effect.
CGPathRef EquilateralVertices::AsDiamondCGPathRef(float, const point_2D& offset) const
{
    if (!Verify(mPoint.size() > 3, __func__, kPolygonSource, __LINE__, " code : mPoint.size()>3"))
        return nullptr;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kPolygonSource, __LINE__, " code : mutablePath"))
        return nullptr;
    const point_2D c = Offset(mPoint[0], offset);
    ::CGPathMoveToPoint(mutablePath.get(), nullptr, c.x, c.y);
    // The bound keeps all three reads inside the list and passes over the leftover centre points:
    // 11 points give i = 0, 3 and 6.
    for (size_t i = 0; i + 3 < mPoint.size(); i += 3) {
        const point_2D p = Offset(mPoint[i], offset);
        const point_2D q = Offset(mPoint[i + 1], offset);
        const point_2D r = Offset(mPoint[i + 2], offset);
        // With the centre at (0, 0), q at (8, 0) and r at (0, 8), the corners are (4, 0), (4, 4),
        // (0, 4) and the centre again.
        for (const point_2D& m : {Midpoint(p, q), Midpoint(q, r), Midpoint(r, c), c})
            ::CGPathAddLineToPoint(mutablePath.get(), nullptr, m.x, m.y);
    }
    ::CGPathCloseSubpath(mutablePath.get());
    return Detail::FinishPath(std::move(mutablePath), __func__, kPolygonSource, __LINE__);
}

// Takes the same groups of three as AsDiamondCGPathRef, but rounds the corners at the midpoints
// into a petal.
CGPathRef EquilateralVertices::AsFlowerCGPathRef(float, const point_2D& offset) const
{
    if (!Verify(mPoint.size() > 3, __func__, kPolygonSource, __LINE__, " code : mPoint.size()>3"))
        return nullptr;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kPolygonSource, __LINE__, " code : mutablePath"))
        return nullptr;
    const point_2D c = Offset(mPoint[0], offset);
    for (size_t i = 0; i + 3 < mPoint.size(); i += 3) {
        const point_2D p = Offset(mPoint[i], offset);
        const point_2D q = Offset(mPoint[i + 1], offset);
        const point_2D r = Offset(mPoint[i + 2], offset);
        // Half the blade's outer edge: for q at (8, 0) and r at (0, 8) that is about 5.66.
        const auto radius = static_cast<CGFloat>(Detail::Distance(q, r) / 2);
        const point_2D pq = Midpoint(p, q);
        const point_2D qr = Midpoint(q, r);
        const point_2D rc = Midpoint(r, c);
        ::CGPathMoveToPoint(mutablePath.get(), nullptr, c.x, c.y);
        ::CGPathAddArcToPoint(mutablePath.get(), nullptr, pq.x, pq.y, qr.x, qr.y, radius);
        ::CGPathAddArcToPoint(mutablePath.get(), nullptr, rc.x, rc.y, c.x, c.y, radius);
        ::CGPathAddLineToPoint(mutablePath.get(), nullptr, c.x, c.y);
    }
    ::CGPathCloseSubpath(mutablePath.get());
    return Detail::FinishPath(std::move(mutablePath), __func__, kPolygonSource, __LINE__);
}

FlowerVertices::FlowerVertices(const size_2D& size, bool smooth, int petals, float amount)
    : PathVertices(size), mSmooth(smooth ? 1 : 0), mPetals(petals), mAmount(amount)
{
    CalculateVerticesForSize(size);
}

// Traces the curve r = amplitude × sin(petals × angle) once round the circle, after a starting
// point at the centre.
void FlowerVertices::CalculateVerticesForSize(const size_2D& size)
{
    mSize = size;
    mPoint.clear();
    if (mPetals < 3)
        mPetals = 3;
    // A count of 16 is kept and anything higher becomes 17.
    if (mPetals > 16)
        mPetals = 17;
    const double rx = size.width / 2.0;
    const double ry = size.height / 2.0;
    // An amount of 1 gives 1.5, so the petal tips reach one and a half times half the size.
    const double amplitude = 0.5 + static_cast<double>(mAmount);
    // Angles are whole multiples of the step, so the last one lands on 360° exactly.
    const int steps = mSmooth ? 180 : 3600;
    const double stepDegrees = mSmooth ? 2.0 : 0.1;
    // Holds the centre point plus both ends of the sweep, steps + 1 samples, without growing.
    mPoint.reserve(static_cast<size_t>(steps) + 2);
    mPoint.push_back(point_2D(0, 0));
    for (int i = 0; i <= steps; ++i) {
        const double theta = i * stepDegrees * std::numbers::pi / 180.0;
        // A negative radius puts the point on the opposite side of the centre. An even count
        // therefore shows twice as many petals, while an odd one goes over the same petals again.
        const double r = amplitude * std::sin(mPetals * theta);
        mPoint.push_back(point_2D(static_cast<float>(r * std::cos(theta) * rx),
                                  static_cast<float>(r * std::sin(theta) * ry)));
    }
}

SpiralVertices::SpiralVertices(const size_2D& size, bool fineStep, float a, float b)
    : PathVertices(size), mFineStep(fineStep ? 1 : 0)
{
    CalculateVerticesForSize(size, a, b);
}

// The radius grows evenly with the angle, by a twentieth of the size per radian, so the curve
// passes half the size at 10 radians.
void SpiralVertices::CalculateVerticesForSize(const size_2D& size, float a, float b)
{
    mSize = size;
    mPoint.clear();
    const double kx = 0.05 * size.width;
    const double ky = 0.05 * size.height;
    // The step is in radians: half a radian when fine, otherwise from 1 radian upwards as a grows.
    const double step = mFineStep ? 0.5 : a + 1.0;
    // This is a number of steps, not of full circles: b = 0.5 gives 30 when fine and 15 otherwise.
    const double turns = std::trunc(static_cast<double>(b) * (mFineStep ? 60 : 30));
    // A NaN or out-of-range b must not reach the integer conversion nor ask for unbounded
    // memory.
    int n = 3;
    // A NaN fails this comparison and keeps the minimum of 3, which still yields four points.
    if (turns > 3)
        n = turns < kMaxSteps ? static_cast<int>(turns) : kMaxSteps;
    mPoint.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = i * step;
        mPoint.push_back(point_2D(static_cast<float>(kx * t * std::cos(t)),
                                  static_cast<float>(ky * t * std::sin(t))));
    }
}

LineVertices::LineVertices(const size_2D& size, bool vertical, float) : PathVertices(size)
{
    CalculateVerticesForSize(size, vertical);
}

// The line is centred on the origin like the other shapes, and its two points are just enough for
// AsCGPathRef.
void LineVertices::CalculateVerticesForSize(const size_2D& size, bool vertical)
{
    mSize = size;
    mPoint.clear();
    if (vertical) {
        mPoint.push_back(point_2D(0, -size.height / 2));
        mPoint.push_back(point_2D(0, size.height / 2));
    } else {
        mPoint.push_back(point_2D(-size.width / 2, 0));
        mPoint.push_back(point_2D(size.width / 2, 0));
    }
}

} // namespace CoreGeometry
