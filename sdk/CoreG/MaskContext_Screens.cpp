// The screen kinds: full-frame patterns drawn through CoreGraphics, through QuickDraw rectangles
// on the pixel-world alias, or byte by byte.
#include "CoreG/MaskContext.h"

#include "CoreG/CoreGraphicsContext.h"
#include "CoreG/Function1D.h"
#include "CoreG/MaskContextVerify.h"
#include "CoreG/PathVertices.h"
#include "CoreG/PerlinNoise.h"
#include "CoreGraphics/CoreGraphicsQt.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>
#include <vector>

namespace CoreGraphics {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Clamp01(float v)
{
    // The noise sums and scaled ratios passed here can leave 0..1, while alphas, paint values and
    // function inputs need that range.
    return CoreGeometry::T_clamped_value<float>::clamp(v);
}

// The noise samples of the Perlin grid screens, on the shared generator.
struct GridNoise {
    // The amplitude and phase are worked out once, so the samplers below need only a cell index.
    MaskKernels::GridLayout grid;
    float p2 = 0;
    float amplitude = 0;
    float phase = 0;

    // The first two parameters shape the grid, and the third sets the noise strength, 16 × p2. The
    // angle becomes a phase of 0 to 2 noise units, so 90 degrees shifts every sample by 0.5.
    GridNoise(std::int32_t width, std::int32_t height, const MaskParams& params,
              std::int32_t minimumGap, std::int32_t minimumBlock)
        : grid(MaskKernels::LayoutGrid(width, height, params.Param[0], params.Param[1], minimumGap,
                                       minimumBlock)),
          p2(params.Param[2]), amplitude(16.0f * params.Param[2]),
          phase(params.AngleDegrees[0] / 360.0f * 2.0f)
    {
    }

    static const CoreGeometry::PerlinNoise& Noise()
    {
        return CoreGeometry::PerlinNoise::Singleton();
    }

    float AtY(std::int32_t i) const
    {
        // The index is made a float before the division, since whole numbers would give 0 for
        // every row. The rows span 256 noise units whatever their number: row 16 of 64 samples at
        // 64 + phase. The grid must have at least one row, which the callers' loops ensure by
        // asking only for indices below the count.
        return amplitude * Noise().Noise1(static_cast<float>(i) / grid.rows * 256.0f + phase);
    }
    float AtX(std::int32_t j) const
    {
        return amplitude * Noise().Noise1(static_cast<float>(j) / grid.columns * 256.0f + phase);
    }
    float AtXY(std::int32_t j, std::int32_t i) const
    {
        // Both axes share the one phase, so turning the angle moves the sampled field along its
        // diagonal.
        return amplitude * Noise().Noise2(static_cast<float>(j) / grid.columns * 256.0f + phase,
                                          static_cast<float>(i) / grid.rows * 256.0f + phase);
    }
    // The alpha of the black drawn over a cell.
    float AlphaAt(std::int32_t j, std::int32_t i) const
    {
        // With p2 = 0 the noise amplitude is 0 and the base 1, so every cell is solid black. With
        // p2 = 0.5 the base gives 0.25 and the noise is scaled by 8, so many cells clamp to fully
        // clear or fully black.
        const float base = Clamp01(1.0f - p2);
        return Clamp01(base * base + AtXY(j, i));
    }
    CGRect CellAt(std::int32_t j, std::int32_t i) const
    {
        // Cells repeat every pitch but are only block wide, which leaves the gap between them. The
        // offsets move the whole grid in from the edge.
        return CGRectMake(static_cast<CGFloat>(grid.xOffset + j * grid.pitch),
                          static_cast<CGFloat>(grid.yOffset + i * grid.pitch),
                          static_cast<CGFloat>(grid.block), static_cast<CGFloat>(grid.block));
    }
};

// The arguments follow the field order of a QuickDraw Rect: top, left, bottom, right. Its fields
// are 16-bit, so an edge beyond that range is held at the limit rather than wrapping to the other
// sign: 40000 becomes 32767.
Rect QDRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    auto edge = [](std::int32_t v) {
        return static_cast<SInt16>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
    };
    return Rect{edge(top), edge(left), edge(bottom), edge(right)};
}

// Turns the parameters into a function: the third picks the type from 0 up to 7, the first sets
// the second argument, the second is doubled, and the angle is passed in radians.
CoreGeometry::Function1D::Evaluate FunctionOf(const MaskParams& params, std::int32_t height)
{
    using namespace CoreGeometry::Function1D;
    const float p0 = params.Param[0];
    const int type = SaturatingCast<int>(std::max(0.0f, 7.0f * params.Param[2]));
    // The square makes the second argument fall quickly as p0 grows, and the + 1 keeps it from
    // reaching zero. For a height of 480 it is 121 at p0 = 0, 31 at p0 = 0.5 and 1 at p0 = 1.
    return Evaluate(static_cast<Type>(type),
                    static_cast<double>(height) * 0.25 * (1.0 - p0) * (1.0 - p0) + 1.0,
                    2.0 * params.Param[1], params.AngleDegrees[0] / 360.0 * 6.2831855);
}

bool IsIdentity(const CGAffineTransform& t)
{
    // The comparison is exact on purpose: a matrix that is off by a rounding error counts as
    // moved, which sends the graph through the context instead of straight to the bytes.
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

} // namespace

// Each case first brings the mask to the background its drawing expects, then draws. Opaque suits
// the screens that paint over white, transparent the line screens. The rays clear the plane
// themselves, and the spiral and parabola kernels get it as it is. A failed background call is
// reported, but the drawing still follows.
void MaskContext::MakeMaskScreen(int screen, const MaskParams& params)
{
    if (!IsConstructed())
        return;
    const MaskKernels::Plane plane = MaskBytes();
    switch (screen) {
    case MaskScreen_OpArtCenterRays:
        MakeOpArtRays(params, false);
        break;
    case MaskScreen_OpArtCornerRays:
        MakeOpArtRays(params, true);
        break;
    case MaskScreen_OpArtSpiral:
        MaskKernels::OpArtSpiral(plane, params);
        break;
    case MaskScreen_OpArtParabola:
        MaskKernels::OpArtParabola(plane, params);
        break;
    case MaskScreen_PerlinNoiseBlocks:
    case MaskScreen_PerlinNoiseDots:
    case MaskScreen_PerlinNoiseRows:
    case MaskScreen_PerlinNoiseColumns:
    case MaskScreen_Blocks:
        MaskVerify(MakeOpaque());
        MakePerlinGridScreen(screen, params);
        break;
    case MaskScreen_GraphFunction1D:
    case MaskScreen_HorizontalFunction1D:
    case MaskScreen_VerticalFunction1D:
    case MaskScreen_RadialFunction1D:
    // The three values after the radial screen have no names of their own here; MakeFunctionScreen
    // turns them into variants 1 to 3 by subtracting the first.
    case MaskScreen_RadialFunction1D + 1:
    case MaskScreen_RadialFunction1D + 2:
    case MaskScreen_RadialFunction1D + 3:
        MaskVerify(MakeOpaque());
        MakeFunctionScreen(screen, params);
        break;
    case MaskScreen_HorizontalLines:
        MaskVerify(MakeTransparent());
        MaskKernels::HorizontalLines(mGWorld.GetGWorldPtr(), plane.width, plane.height, params);
        break;
    case MaskScreen_VerticalLines:
        MaskVerify(MakeTransparent());
        MaskKernels::VerticalLines(mGWorld.GetGWorldPtr(), plane.width, plane.height, params);
        break;
    case MaskScreen_GridLines:
        MaskVerify(MakeTransparent());
        // The mask is cleared once, before both calls. Clearing again between them would wipe out
        // the vertical lines.
        MaskKernels::VerticalLines(mGWorld.GetGWorldPtr(), plane.width, plane.height, params);
        MaskKernels::HorizontalLines(mGWorld.GetGWorldPtr(), plane.width, plane.height, params);
        break;
    case MaskScreen_PerlinNoiseBlobs:
        MaskVerify(MakeOpaque());
        // The first argument runs from 1 to 129, so it is never zero: p0 = 0.5 gives 65.
        FillPerlinNoise(SaturatingCast<int>(128.0f * params.Param[0] + 1.0f), params.Param[1]);
        break;
    // The mask keeps whatever it held before, unlike an unknown screen, which clears it.
    case MaskScreen_Reserved:
        break;
    default: // 0, 20 and anything unknown
        MaskVerify(MakeTransparent());
        break;
    }
}

// Draws white pinwheel blades over a cleared mask, either all round the centre or as a quarter fan
// from a corner. The third parameter is the alpha of the blades, so at 0 the mask stays empty.
void MaskContext::MakeOpArtRays(const MaskParams& params, bool corner)
{
    const MaskKernels::Plane plane = MaskBytes();
    const float w = static_cast<float>(plane.width), h = static_cast<float>(plane.height);
    ContextCentered centered(CGRectMake(0, 0, w, h), GetCGContext());
    CGContextRef context = centered.GetCGContext();
    MaskKernels::Fill(plane, 0);
    const float m = std::min(w, h);
    const float inverse = 1.0f - params.Param[0];
    const float a = params.AngleDegrees[0];
    int count;
    float side, endDegrees;
    if (corner) {
        // The count covers the full circle, though only the vertices from 0 to 90 degrees are
        // kept. It falls from 1080 at p0 = 0 through 288 at p0 = 0.5 to 24 at p0 = 1.
        count = SaturatingCast<int>(inverse * inverse * 1056.0f + 24.0f);
        // The vertices lie at half the size, so the rays reach 2 × m from the corner, against m in
        // the centred form.
        side = 4.0f * m;
        endDegrees = 90.0f;
        // The angle picks the corner the rays fan out from.
        int quadrant = 0;
        float rotation = 0.0f;
        // The thresholds are tested from the highest down, so each branch covers one quarter turn.
        // An angle of 100 gives quadrant 3 turned by 90 degrees, and anything below 90 keeps
        // quadrant 0 unturned.
        if (a >= 270.0f) {
            quadrant = 2;
            rotation = 270.0f;
        } else if (a >= 180.0f) {
            quadrant = 1;
            rotation = 180.0f;
        } else if (a >= 90.0f) {
            quadrant = 3;
            rotation = 90.0f;
        }
        // The origin has to move before the rotation, so that the fan turns about its corner and
        // not about the centre.
        centered.MoveOriginToQuadrant(quadrant);
        if (rotation != 0.0f)
            CGContextRotateCTM(context, rotation * kPi / 180.0f);
    } else {
        // Here the count runs from 1080 at p0 = 0 down to 6 at p0 = 1. The pinwheel drops an odd
        // count to the even one below, because each blade takes two vertices.
        count = SaturatingCast<int>(inverse * inverse * 1074.0f + 6.0f);
        side = 2.0f * m;
        endDegrees = 360.0f;
        if (a != 0.0f)
            CGContextRotateCTM(context, a * kPi / 180.0f);
    }
    const CoreGeometry::EquilateralVertices pinwheel(
        CoreGeometry::size_2D(side, side), count,
        CoreGeometry::EquilateralVertices::SubType_Pinwheel, 0.0f, endDegrees);
    CGPathRef equilateralPath = pinwheel.AsCGPathRef(CoreGeometry::point_2D(0, 0), true);
    // Without a path the function leaves the plane cleared to 0.
    if (!MaskVerify(equilateralPath))
        return;
    CGContextSetGrayFillColor(context, 1.0f, params.Param[2]);
    CGContextAddPath(context, equilateralPath);
    CGContextFillPath(context);
    // The path was handed over by AsCGPathRef, so it has to be released here, after the context
    // has used it.
    CGPathRelease(equilateralPath);
}

// Expects the mask to be opaque already: the blocks and dots put black of varying alpha over that
// white, so an alpha of 0.25 leaves a byte near 191.
void MaskContext::MakePerlinGridScreen(int screen, const MaskParams& params)
{
    const MaskKernels::Plane plane = MaskBytes();
    const bool quickDrawBlocks = screen == MaskScreen_Blocks;
    const GridNoise g(plane.width, plane.height, params, quickDrawBlocks ? 1 : 0, 2);
    GWorldPtr world = mGWorld.GetGWorldPtr();
    CGContextRef context = GetCGContext();
    switch (screen) {
    case MaskScreen_PerlinNoiseBlocks:
    case MaskScreen_PerlinNoiseDots:
        // The loop changes the fill colour for every cell; the saved state keeps that from leaking
        // into later drawing on the shared context.
        CGContextSaveGState(context);
        for (std::int32_t i = 0; i < g.grid.rows; ++i) {
            for (std::int32_t j = 0; j < g.grid.columns; ++j) {
                CGContextSetGrayFillColor(context, 0.0f, g.AlphaAt(j, i));
                if (screen == MaskScreen_PerlinNoiseBlocks)
                    CGContextFillRect(context, g.CellAt(j, i));
                else
                    CGContextFillEllipseInRect(context, g.CellAt(j, i));
            }
        }
        CGContextRestoreGState(context);
        break;
    case MaskScreen_PerlinNoiseRows:
        for (std::int32_t i = 0; i < g.grid.rows; ++i) {
            // Bands start at the very edge, without the grid offset that CellAt adds, and run
            // across the full width.
            const std::int32_t top = i * g.grid.pitch;
            MaskKernels::QDPaintRect(world, QDRect(top, 0, top + g.grid.block, plane.width),
                                     Clamp01(g.AtY(i)));
        }
        break;
    case MaskScreen_PerlinNoiseColumns:
        for (std::int32_t j = 0; j < g.grid.columns; ++j) {
            const std::int32_t left = j * g.grid.pitch;
            MaskKernels::QDPaintRect(world, QDRect(0, left, plane.height, left + g.grid.block),
                                     Clamp01(g.AtX(j)));
        }
        break;
    // MakeMaskScreen sends only MaskScreen_Blocks this way; the kernel takes the parameters
    // themselves.
    default:
        MaskKernels::QuickDrawBlocks(world, plane.width, plane.height, params);
        break;
    }
}

// Expects an opaque mask. One function is built from the parameters and then sampled along x,
// along y or by the radial kernel. Both the context and the QuickDraw world draw into the same
// bytes as the plane.
void MaskContext::MakeFunctionScreen(int screen, const MaskParams& params)
{
    const MaskKernels::Plane plane = MaskBytes();
    const CoreGeometry::Function1D::Evaluate f = FunctionOf(params, plane.height);
    const float w = static_cast<float>(plane.width), h = static_cast<float>(plane.height);
    GWorldPtr world = mGWorld.GetGWorldPtr();
    switch (screen) {
    case MaskScreen_GraphFunction1D: {
        CGContextRef context = GetCGContext();
        CGContextSaveGState(context);
        CGContextSetLineWidth(context, 1.0f);
        // The strokes are a quarter opaque, so overlapping ones darken step by step: the first
        // takes 255 to about 207.
        CGContextSetGrayStrokeColor(context, 0.25f, 0.25f);
        CGContextSetLineCap(context, kCGLineCapSquare);
        // The columns go straight into the bytes unless the context is the QPainter reference
        // or something moved its user space; a column of no length (the graph crossing the
        // middle exactly) keeps the context's stroke, which draws it as the platform does.
        const bool direct =
            !CGContextFillsThroughQPainter(context) && IsIdentity(CGContextGetCTM(context));
        const float middle = h * 0.5f;
        // There are four columns per pixel, a quarter pixel apart, while each stroke is one pixel
        // wide, so neighbours overlap.
        const std::int32_t count = 4 * plane.width;
        // Per column its end, whether it goes straight into the bytes, and per pixel column
        // whether a column left to the context's stroke may touch it.
        thread_local std::vector<double> ends;
        thread_local std::vector<std::uint8_t> straight, stroked;
        // The buffers are kept per thread to spare an allocation on each call. Resizing leaves old
        // values in place, which is harmless only because the next loop writes every entry of both
        // before they are read; the stroked flags are only ever set, so they need the full reset
        // below.
        ends.resize(static_cast<std::size_t>(count));
        straight.resize(static_cast<std::size_t>(count));
        // Under another transform the context's strokes may land anywhere.
        stroked.assign(static_cast<std::size_t>(plane.width), direct ? 0 : 1);
        for (std::int32_t i = 0; i < count; ++i) {
            const float x = static_cast<float>(i) * 0.25f;
            const double v = f.NormalizedValueFromNormalizedValue(Clamp01(x / w));
            const auto end = static_cast<CGFloat>(SaturatingCast<std::int32_t>(h * v));
            // The context measures y upwards and the plane's rows run downwards, so the end is
            // flipped: 30 in a height of 100 is stored as 70.
            ends[static_cast<std::size_t>(i)] = static_cast<double>(plane.height) - end;
            // An end is a whole number, so it can equal the middle only when the height is even;
            // at height 101 the middle is 50.5 and no column has zero length.
            straight[static_cast<std::size_t>(i)] = direct && end != middle;
            if (straight[static_cast<std::size_t>(i)])
                continue;
            // The stroke's pixels, with one more on each side for its anti-aliasing.
            const auto first = static_cast<std::int32_t>(std::floor(x - 0.5f)) - 1;
            for (std::int32_t c = std::max(first, 0); c <= std::min(first + 3, plane.width - 1);
                 ++c)
                stroked[static_cast<std::size_t>(c)] = 1;
        }
        // Pixel columns that a stroked column touches take every column in order, the stroked
        // ones through the context; the rest (all 255 from the opaque mask) take their runs.
        const double from = static_cast<double>(plane.height) - middle;
        std::int32_t begin = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (straight[static_cast<std::size_t>(i)])
                continue;
            // The direct columns waiting in begin..i − 1 are painted before the stroke at i, which
            // keeps the blending order.
            MaskKernels::GraphColumnStrokes(plane, ends.data(), straight.data(), begin, i, from,
                                            stroked.data());
            begin = i + 1;
            const float x = static_cast<float>(i) * 0.25f;
            CGContextMoveToPoint(context, x, middle);
            CGContextAddLineToPoint(context, x, plane.height - ends[static_cast<std::size_t>(i)]);
            CGContextStrokePath(context);
        }
        // A begin of 0 means that nothing was stroked, so no pixel column is flagged and the runs
        // below cover them all.
        if (begin > 0)
            MaskKernels::GraphColumnStrokes(plane, ends.data(), straight.data(), begin, count, from,
                                            stroked.data());
        MaskKernels::GraphColumnRuns(plane, ends.data(), straight.data(), count, from,
                                     stroked.data(), 255);
        CGContextRestoreGState(context);
        break;
    }
    case MaskScreen_HorizontalFunction1D:
        // Each row is one rectangle with a single value. The ratio y / h stays below 1: the last
        // of 480 rows samples 479 / 480.
        for (std::int32_t y = 0; y < plane.height; ++y) {
            const double v =
                f.NormalizedValueFromNormalizedValue(Clamp01(static_cast<float>(y) / h));
            MaskKernels::QDPaintRect(world, QDRect(y, 0, y + 1, plane.width),
                                     Clamp01(static_cast<float>(v)));
        }
        break;
    case MaskScreen_VerticalFunction1D:
        // Every row is the first: it is painted a pixel at a time and copied down, row by row
        // rather than a column at a time through the whole plane.
        for (std::int32_t x = 0; x < plane.width; ++x) {
            const double v =
                f.NormalizedValueFromNormalizedValue(Clamp01(static_cast<float>(x) / w));
            MaskKernels::QDPaintRect(world, QDRect(0, x, 1, x + 1), Clamp01(static_cast<float>(v)));
        }
        // The copy relies on row 0 being finished, and starts at 1 so that a plane of one row
        // copies nothing.
        for (std::int32_t y = 1; y < plane.height; ++y)
            std::memcpy(plane.Row(y), plane.Row(0), static_cast<std::size_t>(plane.width));
        break;
    default:
        // Subtracting the first radial screen gives the variant, 0 to 3.
        MaskKernels::RadialFunctionScreen(plane, f, screen - MaskScreen_RadialFunction1D);
        break;
    }
}

} // namespace CoreGraphics
