// Byte kernels of the mask generators: the screens and shapes that write mask bytes directly or
// through QuickDraw rectangles, the grid and line layouts, and the merge of two masks.
//
// A Plane is borrowed 8-bit grey memory: row y (0 = the first row in memory) starts at
// base + y × rowBytes and holds `width` bytes. Byte 255 shows the masked layer, 0 hides it.
// Kernels never allocate and never read or write outside the plane. Main thread only: the
// QuickDraw helpers switch the current port for the duration of a call.
#pragma once

#include "CoreG/Function1D.h"
#include "CoreG/MaskParams.h"
#include "QuickTime/QuickDraw.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace CoreGraphics::MaskKernels {

struct Plane {
    std::uint8_t* base = nullptr;
    std::int32_t rowBytes = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool IsEmpty() const { return base == nullptr || width <= 0 || height <= 0; }
    std::uint8_t* Row(std::int32_t y) const
    {
        return base + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(rowBytes);
    }
    bool SameDimensions(const Plane& other) const
    {
        return width == other.width && height == other.height;
    }
};

// Every byte of the plane set to `value`.
void Fill(const Plane& plane, std::uint8_t value);

// The soft-edged band table: 0 for 0..111, a ramp 15, 31 … 255 over 112..127, 255 for
// 128..239, a ramp 240, 224 … 0 over 240..255.
const std::array<std::uint8_t, 256>& OpLookup();

// The band-table index of a growing value: max(0, value) truncated to 32 bits unsigned (2^32 and
// above give all ones, NaN gives 0), low 8 bits.
inline std::uint8_t OpBandIndex(float value)
{
    return static_cast<std::uint8_t>(SaturatingCast<std::uint32_t>(value) & 0xFFu);
}

// Op-art spiral bands (screen 3) and parabola bands (screen 4), written byte by byte.
void OpArtSpiral(const Plane& plane, const MaskParams& params);
void OpArtParabola(const Plane& plane, const MaskParams& params);

// The spiral worked out pixel by pixel with the float library's atan2 and square root: the
// definition of its bytes. OpArtSpiral places most pixels from a double-precision estimate whose
// distance from this value is bounded, and works out here only those the bound leaves in doubt;
// the two must agree on every byte.
void OpArtSpiralReference(const Plane& plane, const MaskParams& params);

// The parabola worked out pixel by pixel, one float step after another: the definition of its
// bytes, which OpArtParabola gives four pixels at a time.
void OpArtParabolaReference(const Plane& plane, const MaskParams& params);

// The spiral's band density k (256..32768) and the parabola's d (128..2048) for a first
// parameter p0.
std::int32_t SpiralDensity(float p0);
std::int32_t ParabolaDensity(float p0);

// The radial gradient of shape 1: transparent at the centre, opaque from the ellipse where
// (x′² + y′²) / (W/2)² × scale reaches 1; `b` in 0..2 squeezes the ellipse across (b < 1) or
// along (b > 1) the rotated axes. Inverted when `invert`.
void RadialGradient(const Plane& plane, float angleRadians, float scale, float b, bool invert);

// Radial samples of the function screens (12 to 15).
enum RadialType : int {
    RadialType_Distance = 0,
    RadialType_DistanceSine = 1,
    RadialType_DistanceSquared = 2,
    RadialType_Angle = 3,
};

// The sample at offsets (u, t) from the centre, in units of the larger side. The angle sample at
// the very centre, where t / u has no value, is taken as 0.
double RadialSample(int radialType, double u, double t, double phase);

// Radial function screen: the byte of (row y, column x) is the complement of
// clamp01(f(sample)) × 255. `Function` answers NormalizedValueFromNormalizedValue(double).
template <typename Function>
void RadialFunction(const Plane& plane, const Function& f, int radialType, double phase)
{
    if (plane.IsEmpty())
        return;
    const double m = std::max(plane.width, plane.height);
    const double rowOffset = (plane.height - m) / 2.0;
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        const double t = (y - rowOffset) / m - 0.5;
        for (std::int32_t x = 0; x < plane.width; ++x) {
            const double u = x / m - 0.5;
            const double v = CoreGeometry::T_clamped_value<double>::clamp(
                f.NormalizedValueFromNormalizedValue(RadialSample(radialType, u, t, phase)));
            row[x] = SaturatingCastClamped<std::uint8_t>((1.0 - v) * 255.0, 0, 255);
        }
    }
}

// The radial function screen of a periodic function, with the function's own phase: the bytes
// RadialFunction gives. For the sine, cosine, rectified and triangle functions most pixels are
// placed from a double-precision estimate of the library's sine (and, for the sine and angle
// samples, of the sample) whose distance from the library's result is bounded; where the plane
// has enough pixels, the angle sample of the sine, cosine and rectified functions is read
// instead from a table over the pixel's direction, spaced by the frequency, with its own bound.
// A pixel the bound leaves in doubt, and every pixel of the other functions, is worked out in
// full.
void RadialFunctionScreen(const Plane& plane, const CoreGeometry::Function1D::Evaluate& f,
                          int radialType);

// The twelve merge operators on two operand bytes, clamped to 0..255; an operator outside
// 0..11 answers 0.
std::uint8_t MergeOperator(int op, std::int32_t a, std::int32_t b);

// An operand byte scaled by its opacity: trunc(max(0, byte × opacity)).
inline std::int32_t ScaledOperand(std::uint8_t byte, float opacity)
{
    return SaturatingCastClamped<std::int32_t>(static_cast<float>(byte) * opacity, 0, 255);
}

// The receiver's bytes from the two masks (all three of one size, checked by the caller).
void Merge(const Plane& receiver, const Plane& first, float firstOpacity, const Plane& second,
           float secondOpacity, int op);

// The QuickDraw colour of a mask value: each channel trunc((1 − v) × 65535), v clamped to 0..1
// (NaN counts as 0), so that a grey world's index 255 − channel/256 is the mask byte.
RGBColor QDColorFromNormalizedValue(float v);

// Paints `area` (QuickDraw coordinates, clipped to the world) of an 8-bit grey world in the
// colour of mask value v. The current port and its background colour are restored.
void QDPaintRect(GWorldPtr world, const Rect& area, float v);

// The graph screen's columns blended into the mask bytes, as the context's own direct fill draws
// a one-unit stroke with square caps along the y axis under an identity transform: column i is
// centred at x = i / 4 and runs between the rows `from` and ends[i] (pixel space, y down, in
// either order); its outline is the rectangle [x − ½, x + ½] × [low − ½, high + ½] cut to the
// plane, each pixel's coverage is its horizontal overlap times its vertical overlap, rounded to
// a byte, and grey 64 at alpha 64 is blended over the byte with that coverage. Columns whose
// `drawn` entry is 0 are left out.
//
// GraphColumnStrokes blends columns begin .. end − 1 one after another, touching only the pixel
// columns whose `only` entry is not 0 (every one when `only` is null): the definition of the
// bytes.
// GraphColumnRuns gives the same bytes for the pixel columns whose `skip` entry is 0 (every one
// when `skip` is null) of a plane that is `base` throughout them: down each pixel column the
// columns over it begin and end on a few rows, between which every row is blended alike, so
// each run's byte is worked out once.
void GraphColumnStrokes(const Plane& plane, const double* ends, const std::uint8_t* drawn,
                        std::int32_t begin, std::int32_t end, double from,
                        const std::uint8_t* only);
void GraphColumnRuns(const Plane& plane, const double* ends, const std::uint8_t* drawn,
                     std::int32_t count, double from, const std::uint8_t* skip, std::uint8_t base);

// The grid of the Perlin and block screens.
struct GridLayout {
    std::int16_t rows = 0;
    std::int16_t columns = 0;
    std::int16_t block = 0;
    std::int16_t gap = 0;
    std::int16_t pitch = 0;
    std::int16_t height = 0;
    std::int16_t width = 0;
    std::int16_t yOffset = 0;
    std::int16_t xOffset = 0;
};

// Cells of side `block` every `pitch` pixels, the grid centred so that it overhangs the mask by
// about half the excess on each side. The pitch is at least 1 on any mask.
GridLayout LayoutGrid(std::int32_t width, std::int32_t height, float p0, float p1,
                      std::int32_t minimumGap, std::int32_t minimumBlock);

// Lines of the line screens: `lineWidth` pixels every `pitch` pixels.
struct LineLayout {
    std::int32_t lineWidth = 1;
    std::int32_t gap = 1;
    std::int32_t pitch = 2;
};

LineLayout LayoutLines(std::int32_t width, std::int32_t height, float p0, float p1);

// Line screens drawn through QuickDraw into an 8-bit grey world of the plane's size: bands of
// `lineWidth` rows (horizontal) or columns (vertical) starting every pitch, in value p2.
void HorizontalLines(GWorldPtr world, std::int32_t width, std::int32_t height,
                     const MaskParams& params);
void VerticalLines(GWorldPtr world, std::int32_t width, std::int32_t height,
                   const MaskParams& params);

// Screen 19: every grid cell (minimum gap 1, minimum block 2) painted in value p2.
void QuickDrawBlocks(GWorldPtr world, std::int32_t width, std::int32_t height,
                     const MaskParams& params);

} // namespace CoreGraphics::MaskKernels
