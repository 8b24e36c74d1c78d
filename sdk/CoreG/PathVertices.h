// Vertex generators: each turns a box size and a few parameters into an outline centred on the
// origin, and hands it out as a new immutable path placed at an offset. They never draw.
//
// Every path form returns a new CGPathRef that the caller releases (CGPathRelease), or null
// after a verify report when the list is too short or no path could be made.
#pragma once

#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGPath.h"

#include <cstdint>
#include <vector>

namespace CoreGeometry {

// An ordered list of vertices and the box size it was built for.
class PathVertices {
public:
    PathVertices() = default;
    explicit PathVertices(const size_2D& size) : mSize(size) {}

    const std::vector<point_2D>& Vertices() const { return mPoint; }
    const size_2D& Size() const { return mSize; }
    void AddVertex(const point_2D& p) { mPoint.push_back(p); }

    // Move to the first vertex, a straight line to each further vertex, closed when `close`.
    // Needs at least 2 vertices.
    CGPathRef AsCGPathRef(const point_2D& offset = point_2D(), bool close = false) const;

    // Move to the first vertex; then, for each further vertex V after P, one arc-to-point with
    // the tangent points P and V and the radius 3.14 × 0.5 × |V − P|, so that every corner is
    // rounded; closed when `close`. Needs at least 2 vertices.
    CGPathRef AsSmoothCGPathRef(const point_2D& offset = point_2D(), bool close = false) const;

protected:
    std::vector<point_2D> mPoint;
    size_2D mSize;
};

// A regular polygon, a star polygon or a pinwheel inscribed in the ellipse of the box.
class EquilateralVertices : public PathVertices {
public:
    enum SubType : int32_t {
        SubType_Equilateral = 0,
        SubType_Star = 1,
        SubType_Pinwheel = 2,
    };

    // `count` below 3 becomes 3; the pinwheel rounds it down to an even number (3 gives 2),
    // the others take at most 25. The start and end angles (degrees) select the pinwheel's
    // blade vertices; the other sub-types ignore them. An unknown sub-type is a polygon.
    EquilateralVertices(const size_2D& size, int count, SubType subType, float startDegrees = 0,
                        float endDegrees = 360);

    void CalculateVerticesForSize(const size_2D& size);

    int VertexCount() const { return mCount; }
    SubType GetSubType() const { return mSubType; }
    float AngleStep() const { return mAngleStep; }

    // For pinwheel lists: each blade (centre, vertex, vertex) becomes the quadrilateral of its
    // edge midpoints and the centre. Needs more than 3 vertices. The float is not used.
    CGPathRef AsDiamondCGPathRef(float unused = 0, const point_2D& offset = point_2D()) const;
    // For pinwheel lists: each blade becomes a rounded petal. Needs more than 3 vertices. The
    // float is not used.
    CGPathRef AsFlowerCGPathRef(float unused = 0, const point_2D& offset = point_2D()) const;

private:
    int mCount;
    SubType mSubType;
    float mStartDegrees;
    float mEndDegrees;
    float mAngleStep = 0;
};

// A rose curve: the centre, then one point every 2° (smooth) or 0.1° from 0° to 360°.
class FlowerVertices : public PathVertices {
public:
    // `petals` below 3 becomes 3 and above 16 becomes 17; the petals reach (0.5 + amount) of
    // the box's half size.
    FlowerVertices(const size_2D& size, bool smooth, int petals, float amount);

    void CalculateVerticesForSize(const size_2D& size);

    int Petals() const { return mPetals; }

private:
    uint8_t mSmooth;
    int mPetals;
    float mAmount;
};

// An Archimedean spiral of n + 1 points (n at least 3). With the fine step: steps of 0.5 radian
// and n = trunc(b × 60); otherwise steps of a + 1 radians and n = trunc(b × 30), which gives
// the square spiral for steps near a quarter turn.
class SpiralVertices : public PathVertices {
public:
    SpiralVertices(const size_2D& size, bool fineStep, float a, float b);

    void CalculateVerticesForSize(const size_2D& size, float a, float b);

    // The most steps a spiral takes, whatever b asks.
    static constexpr int kMaxSteps = 1 << 20;

private:
    uint8_t mFineStep;
};

// A vertical or horizontal line through the centre of the box.
class LineVertices : public PathVertices {
public:
    LineVertices(const size_2D& size, bool vertical, float unused = 0);

    void CalculateVerticesForSize(const size_2D& size, bool vertical);
};

} // namespace CoreGeometry
