// The shape kinds: one centred shape, scaled by the first parameter and turned by the angle,
// painted as a transparent hole in an opaque mask (or drawn as rings or a gradient).
#include "CoreG/MaskContext.h"

#include "CoreG/BezierVertices.h"
#include "CoreG/CoreGraphicsContext.h"
#include "CoreG/MaskContextVerify.h"
#include "CoreG/PathVertices.h"
#include "CoreG/RoundRectPath.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <numbers>

namespace CoreGraphics {

namespace {

using CoreGeometry::point_2D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;

constexpr float kPi = std::numbers::pi_v<float>;

// The box with its width (L < 1) or height (L > 1) reduced, L = 2 × p1, about the same centre.
rect_2D AspectBox(const rect_2D& box, float p1)
{
    const float l = 2.0f * p1;
    if (l > 1.0f)
        return box.ScaledBy(size_2D(1.0f, 2.0f - l));
    if (l < 1.0f)
        return box.ScaledBy(size_2D(l, 1.0f));
    return box;
}

// The square of the box's shorter side, centred in the box.
rect_2D SquareBox(const rect_2D& box)
{
    const float s = std::min(box.size.width, box.size.height);
    const point_2D c = box.CenterOf();
    return rect_2D(c.x - s * 0.5f, c.y - s * 0.5f, s, s);
}

void FillBlack(CGContextRef context)
{
    CGContextSetGrayFillColor(context, 0.0f, 1.0f);
}

} // namespace

void MaskContext::MakeMaskShape(int shape, const MaskParams& params)
{
    if (!IsConstructed())
        return;
    if (shape <= MaskShape_None || shape > MaskShape_ClipArt) {
        MaskVerify(MakeTransparent());
        return;
    }
    const MaskKernels::Plane plane = MaskBytes();
    const float w = static_cast<float>(plane.width), h = static_cast<float>(plane.height);
    ContextCentered centered(CGRectMake(0, 0, w, h), GetCGContext());
    CGContextRef context = centered.GetCGContext();
    const float a = params.AngleDegrees[0];
    if (a != 0.0f)
        CGContextRotateCTM(context, a * kPi / 180.0f);
    const float p1 = params.Param[1];
    const float k = 1.1f * params.Param[0] + 0.1f;
    const rect_2D box = centered.Rect().ScaledBy(size_2D(k, k));
    const rect_2D square = SquareBox(box);
    const float s = square.size.width;

    if (shape != MaskShape_ConcentricCircles && shape != MaskShape_ConcentricEllipses)
        MaskVerify(MakeOpaque());
    FillBlack(context);

    switch (shape) {
    case MaskShape_Radial:
        MakeRadialMask(a * kPi / 180.0f, 1.0f / k, 2.0f * p1, false);
        break;
    case MaskShape_ConcentricCircles:
        MakeConcentricShapesMask(context, box, params, true);
        break;
    case MaskShape_ConcentricEllipses:
        MakeConcentricShapesMask(context, AspectBox(box, p1), params, false);
        break;
    case MaskShape_Circle:
        CGContextFillEllipseInRect(context, square.AsCGRect());
        break;
    case MaskShape_Ellipse:
        CGContextFillEllipseInRect(context, AspectBox(box, p1).AsCGRect());
        break;
    case MaskShape_Square:
        CGContextFillRect(context, square.AsCGRect());
        break;
    case MaskShape_Rectangle:
        CGContextFillRect(context, AspectBox(box, p1).AsCGRect());
        break;
    case MaskShape_RoundedSquare: {
        const float oval = s * (p1 + 0.05f) / 2.0f;
        const RoundRectPath path(square.AsCGRect(), oval, oval);
        path.Draw(context, CGPointMake(0, 0), 0);
        break;
    }
    case MaskShape_RoundRect:
        MakeRoundRectMask(context, box, p1);
        break;
    case MaskShape_Polygon:
    case MaskShape_Star:
    case MaskShape_Pinwheel: {
        using CoreGeometry::EquilateralVertices;
        const int count = shape == MaskShape_Pinwheel
                              ? SaturatingCast<int>((20.0f * p1 + 1.0f) * 2.0f)
                              : SaturatingCast<int>(20.0f * p1 + 5.0f);
        const EquilateralVertices::SubType subType =
            shape == MaskShape_Polygon ? EquilateralVertices::SubType_Equilateral
            : shape == MaskShape_Star  ? EquilateralVertices::SubType_Star
                                       : EquilateralVertices::SubType_Pinwheel;
        const EquilateralVertices vertices(size_2D(s, s), count, subType, 0.0f, 360.0f);
        ContextFillAndReleasePath(context, vertices.AsCGPathRef(point_2D(0, 0), true), 1.0f);
        break;
    }
    case MaskShape_Heart: {
        const CoreGeometry::HeartVertices heart(box.size);
        ContextFillAndReleasePath(context, heart.AsCGPathRef(point_2D(0, 0)), 1.0f);
        break;
    }
    case MaskShape_Flower: {
        const CoreGeometry::FlowerVertices flower(size_2D(s, s), false,
                                                  SaturatingCast<int>(14.0f * p1 + 3.0f), 1.0f);
        ContextFillAndReleasePath(context, flower.AsSmoothCGPathRef(point_2D(0, 0), true), 1.0f);
        break;
    }
    case MaskShape_ClipArt: {
        const int entry = std::clamp(SaturatingCast<int>(5.0f * p1), 0, PDFList_Count());
        CFURLRef imageURL = PDFList_GetURL(entry);
        if (!MaskVerify(imageURL))
            break;
        // The artwork is laid out for a 640 × 480 page and must cover the box as that page
        // would: W / 640 × k across and H / 480 × k down. Fitting the page into the box already
        // shrinks it (never enlarges it) when the box is smaller than the page, so the extra
        // scale makes up only the rest; scaling by the full amount as well would shrink the art
        // twice on masks below 640 × 480.
        const float fit = std::min({1.0f, box.size.width / 640.0f, box.size.height / 480.0f});
        if (fit > 0.0f)
            Context::DrawPDF(context, imageURL, box.AsCGRect(),
                             CGSizeMake(w / 640.0f * k / fit, h / 480.0f * k / fit));
        CFRelease(imageURL);
        break;
    }
    default:
        break;
    }
}

void MaskContext::MakeRadialMask(float angleRadians, float scale, float b, bool invert)
{
    MaskKernels::RadialGradient(MaskBytes(), angleRadians, scale, b, invert);
}

void MaskContext::MakeConcentricShapesMask(CGContextRef context, const rect_2D& box,
                                           const MaskParams& params, bool square)
{
    const rect_2D area = square ? SquareBox(box) : box;
    MaskVerify(MakeOpaque());
    const point_2D c = area.CenterOf();
    // The mask starts opaque, all 255: a fill in white over it leaves every byte as it is,
    // whatever its coverage, so the outer rings whose grey reaches white (clamped) are left
    // out until the first that paints. They are the largest, most of the work.
    bool white = true;
    for (int n = 8; n >= 1; --n) {
        const float v = static_cast<float>(n) / 8.0f;
        const float grey = v * 2.0f * params.Param[1];
        white = white && grey >= 1.0f;
        if (white)
            continue;
        const float rw = area.size.width * 2.0f * v, rh = area.size.height * 2.0f * v;
        CGContextSetGrayFillColor(context, grey, 1.0f);
        CGContextFillEllipseInRect(context, CGRectMake(c.x - rw * 0.5f, c.y - rh * 0.5f, rw, rh));
    }
}

void MaskContext::MakeRoundRectMask(CGContextRef context, const rect_2D& box, float p1)
{
    const float oval = std::min(box.size.width, box.size.height) * 0.5f * (p1 + 0.15f);
    const RoundRectPath path(box.AsCGRect(), oval, oval);
    path.Draw(context, CGPointMake(0, 0), 0);
}

} // namespace CoreGraphics
