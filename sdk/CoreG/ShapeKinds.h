// The path shapes of the factory. Each builds its path once, in ConstructSelf, at the
// constructor's nominal size (w × h, s = min(w, h)) and centred on the origin, from the
// constructor's parameters p0, p1 and p2 (meant to lie in 0..1; any value is safe). A path that
// cannot be built leaves the shape unconstructed, after a verify report; it then draws nothing.
#pragma once

#include "CoreG/ShapePath.h"

namespace CoreGraphics {

// Squares and rectangles, circles and ellipses, and open circular arcs.
class ShapeRectBounds : public ShapePath {
public:
    enum SubType : int32_t {
        ShapeRect_Square = 0,
        ShapeRect_Rectangle = 1,
        ShapeRect_Circle = 2,
        ShapeRect_Ellipse = 3,
        ShapeRect_Arc = 4,
    };

    explicit ShapeRectBounds(SubType subType) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }

    // A new path (released by the caller) in `rect`. Square, circle and arc use the centred
    // square of side min(w, h). The arc is open: radius s/2, from 270° to (270 + 360 × p0)°,
    // swept clockwise. The sweep is 360° × (1 − p0) for p0 strictly between 0 and 1; p0 = 0
    // and p0 = 1 (where the two angles meet) give no sweep, a path of one point that draws
    // nothing.
    static CGPathRef AsCGPathRef(const CoreGeometry::rect_2D& rect, SubType subType, float p0);

protected:
    bool ConstructSelf(const Constructor& constructor) override;
    // Circles and ellipses are painted straight from their box where the context can (the
    // bytes of their path's fill and stroke); everything else draws the path.
    void DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with) override;

private:
    // The box the path is built in (AsCGPathRef).
    static CoreGeometry::rect_2D BoxFor(const CoreGeometry::rect_2D& rect, SubType subType);
    // Paints the ellipse of the box directly; false, having drawn nothing, where the path must.
    bool DrawEllipseDirect(CGContextRef context, const DrawWith& with);

    SubType mSubType;
    CoreGeometry::rect_2D mBox;
};

// Rectangles with rounded corners of radius (0.3 × p0 + 0.1) × the smaller side.
class ShapeRoundRect : public ShapePath {
public:
    enum SubType : int32_t {
        RndRect_Square = 0,    // s × s
        RndRect_Rectangle = 1, // w × h
    };

    explicit ShapeRoundRect(SubType subType) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }

protected:
    bool ConstructSelf(const Constructor& constructor) override;

private:
    SubType mSubType;
};

// Regular hexagons: flat (a side at the bottom) or pointy (a vertex at the bottom).
class ShapeHexagon : public ShapePath {
public:
    enum SubType : int32_t {
        HexagonType_Flat = 0,
        HexagonType_Pointy = 1,
    };

    explicit ShapeHexagon(SubType subType) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }

protected:
    bool ConstructSelf(const Constructor& constructor) override;

private:
    SubType mSubType;
};

// Regular polygons, star polygons, pinwheels, diamond stars and pinwheel flowers; p0 picks the
// vertex count from the family's table. The stroke keeps the context's colour and width: only
// the butt cap and the join (round for the flower, miter otherwise) are set.
class ShapePolygon : public ShapePath {
public:
    enum SubType : int32_t {
        SubType_Equilateral = 0,
        SubType_Star = 1,
        SubType_Pinwheel = 2,
        SubType_DiamondStar = 3,
        SubType_Flower = 4,
    };

    explicit ShapePolygon(SubType subType) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }

    // The vertex count the sub-type's table gives for p0 (before the vertex generator's own
    // limits: the star's 27 and 29 become 25).
    static int VertexCountFor(SubType subType, float p0);

protected:
    bool ConstructSelf(const Constructor& constructor) override;
    void SetStrokeParams(CGContextRef context, const DrawWith& with) override;

private:
    CGPathRef BuildPath(const Constructor& constructor) const;

    SubType mSubType;
};

// A horizontal or vertical line through the centre; p1 picks the cap (butt, round, square).
// The stroke keeps the context's colour and width: only the cap is set.
class ShapeLine : public ShapePath {
public:
    enum SubType : int32_t {
        SubType_Horizontal = 0,
        SubType_Vertical = 1,
    };

    explicit ShapeLine(SubType subType) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }
    CGLineCap GetLineCap() const { return mLineCap; }

protected:
    bool ConstructSelf(const Constructor& constructor) override;
    void SetStrokeParams(CGContextRef context, const DrawWith& with) override;

private:
    SubType mSubType;
    CGLineCap mLineCap = kCGLineCapButt;
};

// Hearts (always drawn turned half a turn: an angle offset of 180°) and petal flowers of
// 2 + trunc(16 × p0) petals (2..17), each a cubic loop with controls (±(p1 + 0.1), p2 + 0.1)
// in unit space, stretched to the size.
class ShapeBezier : public ShapePath {
public:
    enum SubType : int32_t {
        SubType_Heart = 0,
        SubType_Flower = 1,
    };

    explicit ShapeBezier(SubType subType) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }

    static int PetalCountFor(float p0);

protected:
    bool ConstructSelf(const Constructor& constructor) override;

private:
    CGPathRef BuildPath(const Constructor& constructor) const;

    SubType mSubType;
};

// Open Archimedean spirals: the smooth spiral (round joins) and the square spiral, the squiral
// (miter joins), from p0 (the squiral's step) and p1 (the length).
class ShapeSpiral : public ShapePath {
public:
    enum SubType : int32_t {
        SubType_Spiral = 0,
        SubType_Squiral = 1,
    };

    explicit ShapeSpiral(SubType subType = SubType_Spiral) : mSubType(subType) {}
    SubType GetSubType() const { return mSubType; }

protected:
    bool ConstructSelf(const Constructor& constructor) override;
    void SetStrokeParams(CGContextRef context, const DrawWith& with) override;

private:
    SubType mSubType;
};

} // namespace CoreGraphics
