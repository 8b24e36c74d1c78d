#include "CoreG/ShapeKinds.h"

#include "CoreG/BezierVertices.h"
#include "CoreG/HexagonVertices.h"
#include "CoreG/PathVertices.h"
#include "CoreG/RndRectPath.h"
#include "CoreG/VertexPathSupport.h"
#include "CoreGraphics/CGEllipseCoverage.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CoreGraphics {

namespace {

using CoreGeometry::point_2D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using CoreGeometry::Detail::Verify;

constexpr double kPi = std::numbers::pi;

// trunc(scale × p) limited to 0..last; a parameter that is not a number gives 0.
int TableIndex(float p, float scale, int last)
{
    return SaturatingCastClamped<int>(scale * p, 0, last);
}

} // namespace

// ---- ShapeRectBounds ----

CGPathRef ShapeRectBounds::AsCGPathRef(const rect_2D& rect, SubType subType, float p0)
{
    constexpr const char* kSource = "ShapeRectBounds";
    const rect_2D box = BoxFor(rect, subType);
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kSource, __LINE__, " code : mutablePath"))
        return nullptr;
    switch (subType) {
    case ShapeRect_Square:
    case ShapeRect_Rectangle:
        ::CGPathAddRect(mutablePath.get(), nullptr, box.AsCGRect());
        break;
    case ShapeRect_Circle:
    case ShapeRect_Ellipse:
        ::CGPathAddEllipseInRect(mutablePath.get(), nullptr, box.AsCGRect());
        break;
    case ShapeRect_Arc: {
        const point_2D centre = box.CenterOf();
        const double radius = box.size.width / 2;
        constexpr double kStartDegrees = 270;
        // The arc runs clockwise from 270° to (270 + 360 × p0)°, so it sweeps the part of a
        // turn that p0 leaves: 360° × (1 − p0). Where the two angles meet (p0 a whole number,
        // or not a number) there is no sweep at all; deciding that here, rather than leaving
        // it to the rounding of angles a whole turn apart, keeps p0 = 1 drawing nothing, as
        // p0 = 0 does and as the sweep approaches when p0 nears 1.
        const double turns = static_cast<double>(p0) - std::floor(static_cast<double>(p0));
        const double startRadians = kStartDegrees * kPi / 180;
        if (turns > 0) {
            const double endRadians = (kStartDegrees + 360 * turns) * kPi / 180;
            ::CGPathAddArc(mutablePath.get(), nullptr, centre.x, centre.y,
                           static_cast<CGFloat>(radius), static_cast<CGFloat>(startRadians),
                           static_cast<CGFloat>(endRadians), true);
        } else {
            ::CGPathMoveToPoint(mutablePath.get(), nullptr, centre.x,
                                static_cast<CGFloat>(centre.y - radius));
        }
        break;
    }
    default:
        Verify(false, __func__, kSource, __LINE__, " code : false");
        return nullptr;
    }
    return CoreGeometry::Detail::FinishPath(std::move(mutablePath), __func__, kSource, __LINE__);
}

rect_2D ShapeRectBounds::BoxFor(const rect_2D& rect, SubType subType)
{
    if (subType == ShapeRect_Square || subType == ShapeRect_Circle || subType == ShapeRect_Arc) {
        const float s = std::min(rect.size.width, rect.size.height);
        const point_2D centre = rect.CenterOf();
        return rect_2D(centre.x - s / 2, centre.y - s / 2, s, s);
    }
    return rect;
}

bool ShapeRectBounds::ConstructSelf(const Constructor& inConstructor)
{
    mBox = BoxFor(inConstructor.GetConstructBox(), mSubType);
    SetSharedPath(mSubType, inConstructor, [&] {
        CGPathRef path =
            AsCGPathRef(inConstructor.GetConstructBox(), mSubType, inConstructor.Param(0));
        Verify(path != nullptr, "ConstructSelf", "ShapeRectBounds", __LINE__,
               " code : mPath = AsCGPathRef(inConstructor.GetConstructBox(),mSubType,p0)");
        return path;
    });
    return IsConstructed();
}

void ShapeRectBounds::DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with)
{
    if ((mSubType == ShapeRect_Circle || mSubType == ShapeRect_Ellipse) && IsConstructed() &&
        DrawEllipseDirect(context, with))
        return;
    ShapePath::DrawSelfAtZeroZero(context, with);
}

bool ShapeRectBounds::DrawEllipseDirect(CGContextRef context, const DrawWith& with)
{
    // The path's ends along the axes (the box's centre ± half its size) are the same floats and
    // doubles only for a box centred on the origin, which the constructor's box is; any other
    // box, and one the path would be built from otherwise (empty, turned inside out or not
    // finite), takes the path.
    const double x = mBox.origin.x, y = mBox.origin.y;
    const double w = mBox.size.width, h = mBox.size.height;
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h) && x + w / 2 == 0 &&
          y + h / 2 == 0))
        return false;
    const bool stroke = with.mStrokeWidth > 0 && with.mStrokeColor.alpha > 0;
    const bool fill = with.mFillColor.alpha > 0;
    if (!fill && !stroke)
        return true;
    // The state as the path's draw sets it (ShapePath::DrawSelfAtZeroZero); a refusal leaves it
    // so, and the path's draw sets the same values again.
    if (fill)
        SetFilledParams(context, with);
    if (stroke)
        SetStrokeParams(context, with);
    const CGPathDrawingMode mode = fill && stroke ? kCGPathFillStroke
                                   : fill         ? kCGPathFill
                                                  : kCGPathStroke;
    return ::CGContextPaintEllipseDirect(context, mBox.AsCGRect(), mode);
}

// ---- ShapeRoundRect ----

bool ShapeRoundRect::ConstructSelf(const Constructor& inConstructor)
{
    SetSharedPath(mSubType, inConstructor, [&] {
        size_2D size = inConstructor.mSize;
        if (mSubType == RndRect_Square) {
            const float s = std::min(size.width, size.height);
            size = size_2D(s, s);
        }
        const RndRectPath vertices(size, 0.3f * inConstructor.Param(0) + 0.1f);
        CGPathRef path = vertices.AsCGPathRef();
        Verify(path != nullptr, "ConstructSelf", "ShapeRoundRect", __LINE__,
               " code : mPath = vertices.AsCGPathRef()");
        return path;
    });
    return IsConstructed();
}

// ---- ShapeHexagon ----

bool ShapeHexagon::ConstructSelf(const Constructor& inConstructor)
{
    SetSharedPath(mSubType, inConstructor, [&] {
        const HexagonVertices vertices(inConstructor.mSize, mSubType == HexagonType_Pointy);
        CGPathRef path = vertices.AsCGPathRef();
        Verify(path != nullptr, "ConstructSelf", "ShapeHexagon", __LINE__,
               " code : mPath = vertices.AsCGPathRef()");
        return path;
    });
    return IsConstructed();
}

// ---- ShapePolygon ----

int ShapePolygon::VertexCountFor(SubType subType, float p0)
{
    static constexpr int kEquilateral[] = {3, 5, 6, 7, 8, 9, 10, 11, 12};
    static constexpr int kStar[] = {3, 5, 7, 8, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29};
    static constexpr int kPinwheel[] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26};
    switch (subType) {
    case SubType_Equilateral:
        return kEquilateral[TableIndex(p0, 9, 8)];
    case SubType_Star:
        return kStar[TableIndex(p0, 15, 14)];
    default:
        return kPinwheel[TableIndex(p0, 12, 11)];
    }
}

bool ShapePolygon::ConstructSelf(const Constructor& inConstructor)
{
    SetSharedPath(mSubType, inConstructor, [&] { return BuildPath(inConstructor); });
    return IsConstructed();
}

CGPathRef ShapePolygon::BuildPath(const Constructor& inConstructor) const
{
    using CoreGeometry::EquilateralVertices;
    EquilateralVertices::SubType family = EquilateralVertices::SubType_Pinwheel;
    if (mSubType == SubType_Equilateral)
        family = EquilateralVertices::SubType_Equilateral;
    else if (mSubType == SubType_Star)
        family = EquilateralVertices::SubType_Star;
    size_2D size = inConstructor.mSize;
    // The petals of the flower reach the blade midpoints, so its blades are made twice as big.
    if (mSubType == SubType_Flower)
        size = size_2D(size.width * 2, size.height * 2);
    const EquilateralVertices vertices(size, VertexCountFor(mSubType, inConstructor.Param(0)),
                                       family, 0, 360);
    CGPathRef path = nullptr;
    if (mSubType == SubType_DiamondStar) {
        path = vertices.AsDiamondCGPathRef();
        Verify(path != nullptr, "ConstructSelf", "ShapePolygon", __LINE__,
               " code : mPath = vertices.AsDiamondCGPathRef()");
    } else if (mSubType == SubType_Flower) {
        path = vertices.AsFlowerCGPathRef();
        Verify(path != nullptr, "ConstructSelf", "ShapePolygon", __LINE__,
               " code : mPath = vertices.AsFlowerCGPathRef()");
    } else {
        path = vertices.AsCGPathRef(point_2D(0, 0), true);
        Verify(path != nullptr, "ConstructSelf", "ShapePolygon", __LINE__,
               " code : mPath = vertices.AsCGPathRef(point_2D(0,0),true)");
    }
    return path;
}

// The stroke's colour and width are the context's: the generator sets them once for a whole
// grid of shapes.
void ShapePolygon::SetStrokeParams(CGContextRef context, const DrawWith&)
{
    ::CGContextSetLineCap(context, kCGLineCapButt);
    ::CGContextSetLineJoin(context,
                           mSubType == SubType_Flower ? kCGLineJoinRound : kCGLineJoinMiter);
}

// ---- ShapeLine ----

bool ShapeLine::ConstructSelf(const Constructor& inConstructor)
{
    static constexpr CGLineCap sLineCapType[] = {kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare};
    mLineCap = sLineCapType[TableIndex(inConstructor.Param(1), 3, 2)];
    SetSharedPath(mSubType, inConstructor, [&] {
        const CoreGeometry::LineVertices vertices(inConstructor.mSize,
                                                  mSubType == SubType_Vertical);
        CGPathRef path = vertices.AsCGPathRef();
        Verify(path != nullptr, "ConstructSelf", "ShapeLine", __LINE__,
               " code : mPath = vertices.AsCGPathRef()");
        return path;
    });
    return IsConstructed();
}

void ShapeLine::SetStrokeParams(CGContextRef context, const DrawWith&)
{
    ::CGContextSetLineCap(context, mLineCap);
}

// ---- ShapeBezier ----

int ShapeBezier::PetalCountFor(float p0)
{
    return TableIndex(p0, 16, 15) + 2;
}

bool ShapeBezier::ConstructSelf(const Constructor& inConstructor)
{
    if (mSubType == SubType_Heart)
        mAngleOffset = 180;
    SetSharedPath(mSubType, inConstructor, [&] { return BuildPath(inConstructor); });
    return IsConstructed();
}

CGPathRef ShapeBezier::BuildPath(const Constructor& inConstructor) const
{
    constexpr const char* kSource = "ShapeBezier";
    constexpr const char* kFunction = "ConstructSelf";
    const size_2D size = inConstructor.mSize;
    if (mSubType == SubType_Heart) {
        const CoreGeometry::HeartVertices vertices(size);
        CGPathRef path = vertices.AsCGPathRef(point_2D(0, 0));
        Verify(path != nullptr, kFunction, kSource, __LINE__,
               " code : mPath = vertices.AsCGPathRef(point_2D(0,0))");
        return path;
    }

    // Each petal is a cubic loop from the centre and back, rising to 0.75 × r in unit space;
    // the petals are laid out in unit space and the whole flower is stretched to the size.
    const int petals = PetalCountFor(inConstructor.Param(0));
    const CGFloat step = static_cast<CGFloat>(2 * kPi / petals);
    const CGFloat o = inConstructor.Param(1) + 0.1f;
    const CGFloat r = inConstructor.Param(2) + 0.1f;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, kFunction, kSource, __LINE__, " code : mutablePath"))
        return nullptr;
    CGAffineTransform t = CGAffineTransformMakeScale(size.width, size.height);
    ::CGPathMoveToPoint(mutablePath.get(), &t, 0, 0);
    for (int petal = 0; petal < petals; ++petal) {
        ::CGPathAddCurveToPoint(mutablePath.get(), &t, o, r, -o, r, 0, 0);
        t = CGAffineTransformRotate(t, step);
    }
    ::CGPathCloseSubpath(mutablePath.get());
    CGPathRef path = ::CGPathCreateCopy(mutablePath.get());
    Verify(path != nullptr, kFunction, kSource, __LINE__,
           " code : mPath = ::CGPathCreateCopy(mutablePath)");
    return path;
}

// ---- ShapeSpiral ----

bool ShapeSpiral::ConstructSelf(const Constructor& inConstructor)
{
    SetSharedPath(mSubType, inConstructor, [&] {
        const bool spiral = mSubType == SubType_Spiral;
        const CoreGeometry::SpiralVertices vertices(inConstructor.mSize, spiral,
                                                    inConstructor.Param(0), inConstructor.Param(1));
        CGPathRef path = nullptr;
        if (spiral) {
            path = vertices.AsSmoothCGPathRef();
            Verify(path != nullptr, "ConstructSelf", "ShapeSpiral", __LINE__,
                   " code : mPath = vertices.AsSmoothCGPathRef()");
        } else {
            path = vertices.AsCGPathRef();
            Verify(path != nullptr, "ConstructSelf", "ShapeSpiral", __LINE__,
                   " code : mPath = vertices.AsCGPathRef()");
        }
        return path;
    });
    return IsConstructed();
}

// The shared stroke set-up chooses round joins; the squiral's corners stay square, so its join
// is set after it.
void ShapeSpiral::SetStrokeParams(CGContextRef context, const DrawWith& with)
{
    ShapePath::SetStrokeParams(context, with);
    ::CGContextSetLineJoin(context,
                           mSubType == SubType_Squiral ? kCGLineJoinMiter : kCGLineJoinRound);
}

} // namespace CoreGraphics
