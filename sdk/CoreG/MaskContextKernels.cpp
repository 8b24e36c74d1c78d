#include "CoreG/MaskContextKernels.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The estimate passes of the spiral and the radial screens are built twice, for the baseline
// and for AVX2, and the processor's own is picked when the program loads: the wider encoding
// runs them faster, and since AVX2 alone brings no fused multiply-add, every operation rounds
// as in the baseline build and the bytes are the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define MASK_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
// Four-lane double vectors never cross this file's boundary, and every helper that takes or
// returns one is always inlined: no call passes them, so the baseline and AVX2 builds, which
// would pass them differently, never meet at one.
#pragma GCC diagnostic ignored "-Wpsabi"
#else
#define MASK_KERNEL_CLONES
#endif

namespace CoreGraphics::MaskKernels {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::array<std::uint8_t, 256> MakeOpLookup()
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        if (i < 112)
            table[i] = 0;
        else if (i < 128)
            table[i] = static_cast<std::uint8_t>(15 + 16 * (i - 112));
        else if (i < 240)
            table[i] = 255;
        else
            table[i] = static_cast<std::uint8_t>(240 - 16 * (i - 240));
    }
    return table;
}

float Clamp01(float v)
{
    return CoreGeometry::T_clamped_value<float>::clamp(v);
}

// A QuickDraw rectangle of int32 edges, limited to the 16-bit range QuickDraw can hold.
Rect MakeRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    auto edge = [](std::int32_t v) {
        return static_cast<SInt16>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
    };
    return Rect{edge(top), edge(left), edge(bottom), edge(right)};
}

} // namespace

void Fill(const Plane& plane, std::uint8_t value)
{
    if (plane.IsEmpty())
        return;
    for (std::int32_t y = 0; y < plane.height; ++y)
        std::memset(plane.Row(y), value, static_cast<std::size_t>(plane.width));
}

const std::array<std::uint8_t, 256>& OpLookup()
{
    static const std::array<std::uint8_t, 256> table = MakeOpLookup();
    return table;
}

std::int32_t SpiralDensity(float p0)
{
    return std::clamp(SaturatingCast<std::int32_t>((1.0f - p0) * 32512.0f), 256, 32768);
}

std::int32_t ParabolaDensity(float p0)
{
    return std::clamp(SaturatingCast<std::int32_t>((1.0f - p0) * 1920.0f + 128.0f), 128, 2048);
}

namespace {

// The spiral's settings and the float computation that defines a pixel's band value.
struct SpiralSetup {
    float p2 = 0;
    float s = 0;
    float phi = 0;
    float k = 0;
    double w = 0;
    double h = 0;
    std::array<std::uint8_t, 256> bytes{}; // band index -> output byte

    SpiralSetup(const Plane& plane, const MaskParams& params)
        : p2(params.Param[2]), s(4.0f * params.Param[1] * params.Param[1] + 0.5f),
          phi(params.AngleDegrees[0] * kPi / 180.0f),
          k(static_cast<float>(SpiralDensity(params.Param[0]))), w(plane.width), h(plane.height)
    {
        const auto& lookup = OpLookup();
        for (int i = 0; i < 256; ++i)
            bytes[i] = SaturatingCastClamped<std::uint8_t>(lookup[i] * p2, 0, 255);
    }

    float U(std::int32_t x) const { return static_cast<float>((x / w - 0.5) * s); }
    float V(std::int32_t y) const { return static_cast<float>(y / h - 0.5); }

    // u first: the bands turn about the vertical axis. atan2(0, 0) is 0 at the centre.
    float Value(float u, float v) const
    {
        const float theta = std::atan2(u, v);
        return (theta + phi) / kPi * 128.0f + (std::sqrt(u * u + v * v) * k + 128.0f);
    }
    std::uint8_t Byte(float u, float v) const { return bytes[OpBandIndex(Value(u, v))]; }
};

} // namespace

void OpArtSpiralReference(const Plane& plane, const MaskParams& params)
{
    if (plane.IsEmpty())
        return;
    const SpiralSetup setup(plane, params);
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        const float v = setup.V(y);
        for (std::int32_t x = 0; x < plane.width; ++x)
            row[x] = setup.Byte(setup.U(x), v);
    }
}

namespace {

// Two pixels at a time in the compiler's vector types, lane by lane the same operations as one
// pixel in doubles.
using SpiralDoubles = double __attribute__((vector_size(16)));
using SpiralInts = std::int32_t __attribute__((vector_size(8)));
constexpr std::int32_t kSpiralLanes = 2;

inline SpiralDoubles SpiralSplat(double x)
{
    return SpiralDoubles{x, x};
}

#if defined(__SSE2__)
inline SpiralDoubles SpiralSqrt(SpiralDoubles x)
{
    return reinterpret_cast<SpiralDoubles>(_mm_sqrt_pd(reinterpret_cast<__m128d>(x)));
}
#else
inline SpiralDoubles SpiralSqrt(SpiralDoubles x)
{
    return SpiralDoubles{std::sqrt(x[0]), std::sqrt(x[1])};
}
#endif

// atan2(y, x) within 1e-8 for y >= 0 and x > 0 (or y > 0 and x >= 0), without branches. The
// ratio t = low / high of the smaller and larger argument folds past tan(π/8) to (t − 1) /
// (t + 1), taken as (low − high) / (low + high): one division either way. atan of the folded
// ratio z, |z| <= tan(π/8), is its alternating series to z^17 (the first term left out is below
// 3e-9), the terms grouped in pairs and fours so that they are not one long chain.
inline SpiralDoubles SpiralAtan2(SpiralDoubles y, SpiralDoubles x)
{
    const SpiralDoubles low = y < x ? y : x, high = y < x ? x : y;
    const SpiralDoubles wide =
        low > SpiralSplat(0.41421356237309503) * high ? SpiralSplat(1.0) : SpiralSplat(0.0);
    const auto isWide = wide != SpiralSplat(0.0);
    const SpiralDoubles z = (isWide ? low - high : low) / (isWide ? low + high : high);
    const SpiralDoubles z2 = z * z;
    const SpiralDoubles z4 = z2 * z2;
    const SpiralDoubles z8 = z4 * z4;
    const SpiralDoubles p01 = SpiralSplat(1.0) - z2 * SpiralSplat(1.0 / 3.0);
    const SpiralDoubles p23 = SpiralSplat(1.0 / 5.0) - z2 * SpiralSplat(1.0 / 7.0);
    const SpiralDoubles p45 = SpiralSplat(1.0 / 9.0) - z2 * SpiralSplat(1.0 / 11.0);
    const SpiralDoubles p67 = SpiralSplat(1.0 / 13.0) - z2 * SpiralSplat(1.0 / 15.0);
    const SpiralDoubles lowTerms = p01 + z4 * p23;
    const SpiralDoubles highTerms = p45 + z4 * p67 + z8 * SpiralSplat(1.0 / 17.0);
    const SpiralDoubles a =
        wide * SpiralSplat(std::numbers::pi / 4.0) + z * (lowTerms + z8 * highTerms);
    return y > x ? SpiralSplat(std::numbers::pi / 2.0) - a : a;
}

// Work space of the spiral kept from frame to frame: per column its float u and |u|, and for the
// row (or mirrored pair of rows) being written the distance and signed angle terms and the band
// indices of the ends of each pixel's interval. Each holds whole groups of lanes past the last
// column, so that the vector passes may run over them.
struct SpiralScratch {
    std::vector<float> us;
    std::vector<double> magnitudes;
    std::vector<double> distances; // √(u² + v²) × k + 128
    std::vector<double> angles;    // sign(u) × atan2(|u|, |v|) × 128 / π
    std::vector<std::int32_t> lows;
    std::vector<std::int32_t> highs;
    std::vector<std::int32_t> loners; // columns left of the centre without a mirror

    void Reserve(std::int32_t width)
    {
        const auto size = static_cast<std::size_t>(width) + 2 * kSpiralLanes;
        if (us.size() >= size)
            return;
        us.resize(size);
        magnitudes.resize(size);
        distances.resize(size);
        angles.resize(size);
        lows.resize(size);
        highs.resize(size);
        loners.reserve(size);
    }
};

} // namespace

MASK_KERNEL_CLONES void OpArtSpiral(const Plane& plane, const MaskParams& params)
{
    if (plane.IsEmpty())
        return;
    const SpiralSetup setup(plane, params);
    // The float value rounds each of its steps once: atan2f (within a few units in the last
    // place), the sum with φ, the division by π, the products, the square root, the sums. Each
    // step's error is below 2^-23 of its size, and the steps are fewer than ten; together with
    // the estimate's own error (1e-8 in the angle) the float value lies within
    // 1e-4 + 1e-6 × (|angle term| + |distance term|) of the double one. When the whole interval
    // lies in one band index, or in two that give the same byte, the byte is settled; otherwise
    // the pixel is worked out in float. The bound here takes the angle term at its largest,
    // (π + |φ|) × 128 / π.
    //
    // The estimate needs only the magnitudes (|u|, |v|): with A = atan2(|u|, |v|) the angle is
    // sign(u) × A below the centre row (v > 0) and sign(u) × (π − A) above it. Columns x and
    // w − x, and rows y and h − y, share their terms where their floats are each other's exact
    // negatives, which is checked, not assumed; each pair of magnitudes is estimated once.
    // On the axes the sign of a zero picks the angle: u and v are x / w − 0.5 and y / h − 0.5
    // (u scaled by s > 0), which are +0 where exact, never −0, and the estimate gives the middle
    // column's +0 angle 0 below the centre and π above it, as atan2f does. The centre row, whose
    // centre pixel has no direction, is worked out in full.
    const double toBand = 128.0 / static_cast<double>(kPi);
    const double phiTerm = static_cast<double>(setup.phi) * toBand;
    const double boundBase = 1e-4 + 1e-6 * (128.0 + std::fabs(phiTerm));
    const std::int32_t width = plane.width, height = plane.height;

    thread_local SpiralScratch scratch;
    scratch.Reserve(width);
    float* const us = scratch.us.data();
    double* const magnitudes = scratch.magnitudes.data();
    double* const distances = scratch.distances.data();
    double* const angles = scratch.angles.data();
    std::int32_t* const lows = scratch.lows.data();
    std::int32_t* const highs = scratch.highs.data();
    std::int32_t rightStart = width; // the first column with u >= 0
    for (std::int32_t x = 0; x < width; ++x) {
        us[x] = setup.U(x);
        magnitudes[x] = std::fabs(static_cast<double>(us[x]));
        if (us[x] >= 0.0f && rightStart == width)
            rightStart = x;
    }
    std::fill(magnitudes + width, magnitudes + width + 2 * kSpiralLanes, 1.0);
    scratch.loners.clear();
    for (std::int32_t x = 0; x < rightStart; ++x)
        if (width - x >= width || us[width - x] != -us[x])
            scratch.loners.push_back(x);

    // Per band index its byte, and whether the next index gives the same byte, so that an
    // interval over two indices settles in one look.
    std::array<std::uint16_t, 256> codes{};
    for (int i = 0; i < 256; ++i)
        codes[i] = static_cast<std::uint16_t>(
            setup.bytes[i] | (setup.bytes[i] == setup.bytes[(i + 1) & 0xFF] ? 0x100 : 0));

    const SpiralDoubles kk = SpiralSplat(setup.k), band = SpiralSplat(toBand);
    auto terms = [&](SpiralDoubles u, SpiralDoubles v, SpiralDoubles* distance,
                     SpiralDoubles* angle) {
        *distance = SpiralSqrt(u * u + v * v) * kk + SpiralSplat(128.0);
        *angle = SpiralAtan2(u, v) * band;
    };
    // The terms of every column for one |v|: the right half in full, the columns on the left
    // copied from their mirror with the angle's sign turned, the loners on their own.
    auto columnTerms = [&](double av) {
        const SpiralDoubles v = SpiralSplat(av);
        for (std::int32_t x = rightStart; x < width; x += kSpiralLanes) {
            SpiralDoubles u, distance, angle;
            std::memcpy(&u, magnitudes + x, sizeof u);
            terms(u, v, &distance, &angle);
            std::memcpy(distances + x, &distance, sizeof distance);
            std::memcpy(angles + x, &angle, sizeof angle);
        }
        const std::int32_t mirrorEnd = std::min(rightStart, width - rightStart + 1);
        for (std::int32_t x = 1; x < mirrorEnd; ++x) {
            distances[x] = distances[width - x];
            angles[x] = -angles[width - x];
        }
        for (const std::int32_t x : scratch.loners) {
            SpiralDoubles distance, angle;
            terms(SpiralSplat(magnitudes[x]), v, &distance, &angle);
            distances[x] = distance[0];
            angles[x] = -angle[0];
        }
    };

    // One row from the column terms; `below` for v > 0.
    auto writeRow = [&](std::int32_t y, bool below) {
        std::uint8_t* row = plane.Row(y);
        const SpiralDoubles zero = SpiralSplat(0.0), base = SpiralSplat(boundBase),
                            share = SpiralSplat(1e-6), phase = SpiralSplat(phiTerm);
        for (std::int32_t x = 0; x < width; x += kSpiralLanes) {
            SpiralDoubles distance, angle;
            std::memcpy(&distance, distances + x, sizeof distance);
            std::memcpy(&angle, angles + x, sizeof angle);
            // Above the centre row the angle term is sign(u) × 128 less the one below.
            const SpiralDoubles turned =
                (angle < zero ? SpiralSplat(-128.0) : SpiralSplat(128.0)) - angle;
            const SpiralDoubles value = distance + (below ? angle : turned) + phase;
            const SpiralDoubles bound = base + share * distance;
            const SpiralDoubles low = value - bound;
            // A value below 0 has band index 0, as the float computation's does.
            const SpiralInts a = __builtin_convertvector(low < zero ? zero : low, SpiralInts);
            const SpiralInts b = __builtin_convertvector(value + bound, SpiralInts);
            std::memcpy(lows + x, &a, sizeof a);
            std::memcpy(highs + x, &b, sizeof b);
        }
        const float vf = setup.V(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t code = codes[static_cast<std::uint32_t>(lows[x]) & 0xFFu];
            const std::int32_t spread = highs[x] - lows[x];
            row[x] = static_cast<std::uint8_t>(code);
            if (spread != 0 && (spread != 1 || (code & 0x100u) == 0))
                row[x] = setup.Byte(us[x], vf);
        }
    };

    // Rows below the centre, each with its mirror above where it has one; then the rows above
    // without one, and the centre row in full.
    std::int32_t firstBelow = height;
    for (std::int32_t y = 0; y < height && firstBelow == height; ++y)
        if (setup.V(y) > 0.0f)
            firstBelow = y;
    auto mirrorBelow = [&](std::int32_t y) { // y above the centre
        const std::int32_t partner = height - y;
        return partner >= firstBelow && partner < height && setup.V(partner) == -setup.V(y);
    };
    for (std::int32_t y = firstBelow; y < height; ++y) {
        const float v = setup.V(y);
        columnTerms(v);
        writeRow(y, true);
        const std::int32_t above = height - y;
        if (above < firstBelow && mirrorBelow(above))
            writeRow(above, false);
    }
    for (std::int32_t y = 0; y < firstBelow; ++y) {
        const float v = setup.V(y);
        if (v < 0.0f && mirrorBelow(y))
            continue;
        if (v < 0.0f) {
            columnTerms(-static_cast<double>(v));
            writeRow(y, false);
            continue;
        }
        std::uint8_t* row = plane.Row(y);
        for (std::int32_t x = 0; x < width; ++x)
            row[x] = setup.Byte(us[x], v);
    }
}

namespace {

// The parabola's settings and the float steps that define a pixel's byte.
struct ParabolaSetup {
    float p2 = 0;
    float c = 0;
    float d = 0;
    float w = 0;
    float h = 0;

    explicit ParabolaSetup(const Plane& plane, const MaskParams& params)
        : p2(params.Param[2]), c(3.99f * params.Param[1] + 0.01f),
          d(static_cast<float>(ParabolaDensity(params.Param[0]))),
          w(static_cast<float>(plane.width)), h(static_cast<float>(plane.height))
    {
    }

    float Fy(std::int32_t y) const { return static_cast<float>(y) / h; }
    // The value's divisor, u² + 0.1.
    float Divisor(std::int32_t x) const
    {
        const float u = (static_cast<float>(x) / w - 0.5f) * c;
        return u * u + 0.1f;
    }
    float Value(float fy, float divisor) const { return fy / divisor * d; }
    // p2 × (255 − band); rounding can take it a hair below 0, which must stay 0 rather than wrap
    // into a bright byte.
    std::uint8_t ByteOfBand(float band) const
    {
        const float byte = 255.0f - (band * p2 + (1.0f - p2) * 255.0f);
        return SaturatingCastClamped<std::uint8_t>(byte, 0, 255);
    }
};

} // namespace

void OpArtParabolaReference(const Plane& plane, const MaskParams& params)
{
    if (plane.IsEmpty())
        return;
    const auto& lookup = OpLookup();
    const ParabolaSetup setup(plane, params);
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        const float fy = setup.Fy(y);
        for (std::int32_t x = 0; x < plane.width; ++x) {
            const float value = setup.Value(fy, setup.Divisor(x));
            row[x] = setup.ByteOfBand(lookup[OpBandIndex(value)]);
        }
    }
}

void OpArtParabola(const Plane& plane, const MaskParams& params)
{
    if (plane.IsEmpty())
        return;
    const ParabolaSetup setup(plane, params);
    // The byte depends on the band index alone: one table of 256. The value fy / (u² + 0.1) × d
    // lies in 0..10 × d (d <= 2048), far inside the 32-bit range, so its index is its truncation's
    // low 8 bits. Four pixels at a time, each lane the float steps of one pixel, in the same order.
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    constexpr std::int32_t kLanes = 4;
    std::array<std::uint8_t, 256> bytes{};
    const auto& lookup = OpLookup();
    for (int i = 0; i < 256; ++i)
        bytes[i] = setup.ByteOfBand(lookup[i]);

    thread_local std::vector<float> divisorStore;
    thread_local std::vector<std::int32_t> indexStore;
    const auto size = static_cast<std::size_t>(plane.width) + kLanes;
    if (divisorStore.size() < size) {
        divisorStore.resize(size);
        indexStore.resize(size);
    }
    float* const divisors = divisorStore.data();
    std::int32_t* const indices = indexStore.data();
    for (std::int32_t x = 0; x < plane.width; ++x)
        divisors[x] = setup.Divisor(x);
    std::fill(divisors + plane.width, divisors + plane.width + kLanes, 1.0f);
    const Floats d{setup.d, setup.d, setup.d, setup.d};
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        const float fy = setup.Fy(y);
        const Floats fys{fy, fy, fy, fy};
        for (std::int32_t x = 0; x < plane.width; x += kLanes) {
            Floats divisor;
            std::memcpy(&divisor, divisors + x, sizeof divisor);
            const Ints index = __builtin_convertvector(fys / divisor * d, Ints);
            std::memcpy(indices + x, &index, sizeof index);
        }
        for (std::int32_t x = 0; x < plane.width; ++x)
            row[x] = bytes[static_cast<std::uint32_t>(indices[x]) & 0xFFu];
    }
}

void RadialGradient(const Plane& plane, float angleRadians, float scale, float b, bool invert)
{
    if (plane.IsEmpty())
        return;
    const float f = static_cast<float>(plane.width) * 0.5f;
    const float cosA = std::cos(angleRadians), sinA = std::sin(angleRadians);
    const float across = std::min(b, 1.0f);
    const float along = b > 1.0f ? 2.0f - b : 1.0f;
    const float inverseF2 = 1.0f / (f * f);
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        const float g = static_cast<float>(plane.height) * 0.5f - static_cast<float>(y);
        for (std::int32_t x = 0; x < plane.width; ++x) {
            const float dx = f - static_cast<float>(x);
            const float xr = (dx * cosA - sinA * g) * across;
            const float yr = (sinA * dx + cosA * g) * along;
            const float h = std::min(1.0f, (xr * xr + yr * yr) * inverseF2 * scale);
            const float value = invert ? (1.0f - h) * 255.0f : h * 255.0f;
            row[x] = SaturatingCastClamped<std::uint8_t>(value, 0, 255);
        }
    }
}

double RadialSample(int radialType, double u, double t, double phase)
{
    constexpr double kSqrt2 = std::numbers::sqrt2;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double r = std::sqrt(u * u + t * t);
    switch (radialType) {
    case RadialType_Distance:
        return r / kSqrt2;
    case RadialType_DistanceSine:
        return std::sin(kTwoPi * r / kSqrt2 + phase);
    case RadialType_DistanceSquared:
        return r * r / kSqrt2;
    case RadialType_Angle: {
        const float tf = static_cast<float>(t), uf = static_cast<float>(u);
        if (tf == 0.0f && uf == 0.0f)
            return 0.0; // the centre has no direction
        return std::atan(tf / uf) / kTwoPi;
    }
    default:
        return 0.0;
    }
}

namespace {

constexpr double kLargestTurn = 524288.0; // 2^19 radians

// θ less its nearest multiple k of π, for |θ| below kLargestTurn, is worked out with π in two
// parts, the first with 33 bits so that multiples of it below 2^20 are exact: the rest is within
// 1e-15 × (|θ| + 1) of the true one. k's parity is |k − 2 × nearest(k / 2)|.
constexpr double kPiHigh = 3.14159265346825122833e+00;
constexpr double kPiLow = 1.21542010130123844986e-10;

// One pixel of the radial function screen placed from estimates: the library's sines are
// replaced by estimates whose errors are bounded, every other step is the exact arithmetic of the
// full computation, and the byte is kept only when the error bound cannot move it across a whole
// number. The bound is worked out once, for the largest angle the screen can reach.
class RadialEstimate {
public:
    RadialEstimate(const CoreGeometry::Function1D::Evaluate& f, int radialType)
        : mF(f), mRadialType(radialType)
    {
        using namespace CoreGeometry::Function1D;
        mSupported = (f.type == Function1D_Sine || f.type == Function1D_Cosine ||
                      f.type == Function1D_AbsSine || f.type == Function1D_AbsCosine ||
                      f.type == Function1D_Triangle) &&
                     radialType >= RadialType_Distance && radialType <= RadialType_Angle &&
                     std::isfinite(f.frequency) && std::isfinite(f.amplitude) &&
                     std::isfinite(f.phase) &&
                     std::fabs(f.frequency) * (7.0 + std::fabs(f.phase)) < kLargestTurn &&
                     std::fabs(f.phase) < 1e5;
        if (!mSupported)
            return;
        // The sine sample's argument is 2π r / √2 + phase with r <= √2 / 2 on the plane: below
        // 4 + |phase|. The distance and angle samples are below 1 and multiply by 1/√2 or 1/2π
        // where the full computation divides: a unit in the last place apart.
        mSampleError = radialType == RadialType_DistanceSine
                           ? 1e-9 + 1e-15 * (5.0 + std::fabs(f.phase))
                           : 1e-15;
        // θ = frequency × (angle + phase) with the angle in 0..2π (a hair over at most): its
        // error is the sample's, through the degrees and the frequency, the angle's (a product
        // by 1/180 where the full computation divides: a unit in the last place of 2π), and a
        // rounding or two of each step where the sample differs.
        const double largestTheta = std::fabs(f.frequency) * (6.3 + std::fabs(f.phase));
        const double thetaError =
            std::fabs(f.frequency) * (mSampleError * 360.0 * 1.01) * (std::numbers::pi / 180.0) +
            std::fabs(f.frequency) * 2e-15 + 4e-16 * (largestTheta + 8.0);
        // The sine estimate's own error, and a rounding of θ + π/2 for the cosine. acos(cos θ)
        // is |θ| folded into 0..π; near 0 and π the library's cosine rounds to within 1.1e-16
        // of ±1, which moves acos by up to about 1.5e-8.
        const double reduction = 2e-15 * (largestTheta + 2.0);
        const double valueError =
            f.type == Function1D_Triangle
                ? (thetaError + 3e-8 + reduction) * (2.0 / std::numbers::pi) * 1.01 + 1e-14
                : thetaError + 1e-9 + reduction;
        // The clamp keeps the value as a float: two values within δ may round to floats up to
        // δ + 2^-23 apart below 1.
        mBound = 127.5 * std::fabs(f.amplitude) * valueError * 1.01 + 255.0 * 1.2e-7 + 1e-9;
    }

    bool Supported() const { return mSupported; }

    // The bytes of a run of pixels on the row at `t`, -1 where the estimate cannot settle one:
    // the distance samples are worked out here from the columns' offsets `us`, the angle
    // samples from the arctangents in `angles`. Written as arithmetic without branches or
    // calls, for each function and sample in turn, so that the compiler can work on several
    // pixels at once: each step is the full computation's own or an estimate.
    MASK_KERNEL_CLONES void Bytes(const double* us, double t, const double* angles,
                                  std::int32_t* bytes, std::int32_t count) const
    {
        using namespace CoreGeometry::Function1D;
        switch (mF.type) {
        case Function1D_Sine:
            BytesFor<Function1D_Sine>(us, t, angles, bytes, count);
            break;
        case Function1D_Cosine:
            BytesFor<Function1D_Cosine>(us, t, angles, bytes, count);
            break;
        case Function1D_AbsSine:
            BytesFor<Function1D_AbsSine>(us, t, angles, bytes, count);
            break;
        case Function1D_AbsCosine:
            BytesFor<Function1D_AbsCosine>(us, t, angles, bytes, count);
            break;
        default:
            BytesFor<Function1D_Triangle>(us, t, angles, bytes, count);
            break;
        }
    }

    // Four pixels at a time in the compiler's vector types, lane by lane the same operations as
    // one pixel in doubles (two registers of two lanes in the baseline build, one in the AVX2
    // one). `count` may stop anywhere: the arrays hold whole groups of four.
    static constexpr std::int32_t kLanes = 4;
    using Doubles = double __attribute__((vector_size(32)));
    using Masks = std::int64_t __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(16)));

    // The bytes of four estimated function values (before the amplitude), or -1 where `use` is 0
    // or where `bound` (in bytes) could move the full computation's byte to another.
    [[gnu::always_inline]] static Ints Settle(Doubles value, Doubles use, Doubles amplitude,
                                              Doubles bound)
    {
        const Doubles zero = Splat(0.0), one = Splat(1.0);
        // The clamp to 0..1 (the value is never NaN here). The full computation keeps it as a
        // float; the estimate is left unrounded, which moves it from the full computation's by
        // at most half a float unit below 1, within the bound's 255 × 1.2e-7.
        const Doubles normalized = (value * amplitude + one) * Splat(0.5);
        const Doubles low0 = normalized < zero ? zero : normalized;
        const Doubles clamped = one < low0 ? one : low0;
        const Doubles out = (one - clamped) * Splat(255.0);
        // The full computation's byte lies in 0..255 whatever its value.
        const Doubles below = out - bound, above = out + bound;
        const Ints low = __builtin_convertvector(below < zero ? zero : below, Ints);
        const Ints high =
            __builtin_convertvector(Splat(255.0) < above ? Splat(255.0) : above, Ints);
        const Ints settled = (low == high) & __builtin_convertvector(use != zero, Ints);
        return settled != 0 ? low : Ints{-1, -1, -1, -1};
    }

    [[gnu::always_inline]] static Doubles Splat(double x) { return Doubles{x, x, x, x}; }
    [[gnu::always_inline]] static Doubles Abs(Doubles x)
    {
        const Masks magnitude = Masks{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
        return reinterpret_cast<Doubles>(reinterpret_cast<Masks>(x) & magnitude);
    }

private:
    [[gnu::always_inline]] static Doubles Nearest(Doubles x)
    {
        const Doubles shift = Splat(6755399441055744.0);
        const Doubles shifted = x + shift;
        return shifted - shift;
    }

    template <int Kind>
    void BytesFor(const double* us, double t, const double* angles, std::int32_t* bytes,
                  std::int32_t count) const
    {
        switch (mRadialType) {
        case RadialType_Distance:
            BytesOf<Kind, RadialType_Distance>(us, t, angles, bytes, count);
            break;
        case RadialType_DistanceSine:
            BytesOf<Kind, RadialType_DistanceSine>(us, t, angles, bytes, count);
            break;
        case RadialType_DistanceSquared:
            BytesOf<Kind, RadialType_DistanceSquared>(us, t, angles, bytes, count);
            break;
        default:
            BytesOf<Kind, RadialType_Angle>(us, t, angles, bytes, count);
            break;
        }
    }

#if defined(__SSE2__)
    [[gnu::always_inline]] static Doubles Sqrt(Doubles x)
    {
        const __m128d low = _mm_sqrt_pd(__m128d{x[0], x[1]});
        const __m128d high = _mm_sqrt_pd(__m128d{x[2], x[3]});
        return Doubles{low[0], low[1], high[0], high[1]};
    }
#else
    [[gnu::always_inline]] static Doubles Sqrt(Doubles x)
    {
        return Doubles{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
    }
#endif

    // sin θ within 1e-9 + 1e-15 × (|θ| + 1): θ less its nearest multiple of π (see kPiHigh),
    // then sin of the rest by its alternating series to the 13th power on |r| <= π/2 (the first
    // term left out is below 7e-10), its sign flipped for an odd multiple.
    [[gnu::always_inline]] static Doubles Sine(Doubles theta)
    {
        constexpr double kPi = std::numbers::pi;
        const Doubles one = Splat(1.0), two = Splat(2.0);
        const Doubles k = Nearest(theta * Splat(1.0 / kPi));
        const Doubles odd = Abs(k - two * Nearest(Splat(0.5) * k));
        const Doubles rest = (theta - k * Splat(kPiHigh)) - k * Splat(kPiLow);
        const Doubles r2 = rest * rest, r4 = r2 * r2, r8 = r4 * r4;
        const Doubles p01 = one - r2 * Splat(1.0 / 6.0);
        const Doubles p23 = Splat(1.0 / 120.0) - r2 * Splat(1.0 / 5040.0);
        const Doubles p45 = Splat(1.0 / 362880.0) - r2 * Splat(1.0 / 39916800.0);
        const Doubles p6 = Splat(1.0 / 6227020800.0);
        return rest * ((p01 + r4 * p23) + r8 * (p45 + r4 * p6)) * (one - two * odd);
    }

    template <int Kind, int Radial>
    void BytesOf(const double* __restrict us, double t, const double* __restrict angles,
                 std::int32_t* __restrict bytes, std::int32_t count) const
    {
        using namespace CoreGeometry::Function1D;
        constexpr double kPi = std::numbers::pi;
        const Doubles frequency = Splat(mF.frequency), phase = Splat(mF.phase);
        const Doubles amplitude = Splat(mF.amplitude), bound = Splat(mBound);
        const Doubles zero = Splat(0.0), one = Splat(1.0), two = Splat(2.0);
        constexpr double kSqrt2 = std::numbers::sqrt2;
        const Doubles tt = Splat(t * t);
        const Doubles wrapMargin = Splat(mSampleError * 720.0 + 1e-9);
        for (std::int32_t i = 0; i < count; i += kLanes) {
            Doubles sample, use = one;
            if constexpr (Radial == RadialType_Angle) {
                std::memcpy(&sample, angles + i, sizeof sample);
                sample = sample * Splat(1.0 / (2.0 * kPi));
            } else {
                // The distance samples of SampleAt, with products for the divisions.
                Doubles u;
                std::memcpy(&u, us + i, sizeof u);
                const Doubles r = Sqrt(u * u + tt);
                if constexpr (Radial == RadialType_Distance)
                    sample = r * Splat(1.0 / kSqrt2);
                else if constexpr (Radial == RadialType_DistanceSquared)
                    sample = r * r * Splat(1.0 / kSqrt2);
                else
                    sample = Sine(Splat(2.0 * kPi) * r * Splat(1.0 / kSqrt2) + phase);
            }
            {
                // An estimated sample near a wrap of its turn (0 or ±1) is left to the full
                // computation.
                const Doubles turns = sample * Splat(360.0);
                const Doubles toWrap =
                    Abs(turns - Splat(360.0) * Nearest(turns * Splat(1.0 / 360.0)));
                use = wrapMargin < toWrap ? use : zero;
                use = Abs(turns) <= Splat(359.0) ? use : zero;
            }
            // clamp_angle_degrees within ±359: a negative angle gains 360.
            const Doubles degrees = sample * Splat(360.0);
            const Doubles wrapped = degrees < zero ? degrees + Splat(360.0) : degrees;
            const Doubles angle = wrapped * Splat(kPi) * Splat(1.0 / 180.0);
            Doubles theta = frequency * (angle + phase);
            if constexpr (Kind == Function1D_Cosine || Kind == Function1D_AbsCosine)
                theta += Splat(kPi / 2.0);
            Doubles value;
            if constexpr (Kind == Function1D_Triangle) {
                // acos(cos θ) is |θ| folded into 0..π: θ less its nearest multiple k of π (see
                // kPiHigh), and k's parity.
                const Doubles k = Nearest(theta * Splat(1.0 / kPi));
                const Doubles odd = Abs(k - two * Nearest(Splat(0.5) * k));
                const Doubles rest = (theta - k * Splat(kPiHigh)) - k * Splat(kPiLow);
                const Doubles folded = odd * Splat(kPi) + (one - two * odd) * Abs(rest);
                value = two * folded * Splat(1.0 / kPi) - one;
            } else {
                value = Sine(theta);
                if constexpr (Kind == Function1D_AbsSine || Kind == Function1D_AbsCosine)
                    value = Abs(value);
            }
            const Ints result = Settle(value, use, amplitude, bound);
            std::memcpy(bytes + i, &result, sizeof result);
        }
    }

    const CoreGeometry::Function1D::Evaluate& mF;
    int mRadialType = 0;
    bool mSupported = false;
    double mSampleError = 0;
    double mBound = 0;
};

// The angle sample's bytes for the sine, cosine and rectified functions, from a table over
// w = t / (|u| + |t|) signed as u: w runs over -1..1 and the angle atan(t / u) is
// atan(w / (1 − |w|)), whose slope in w is at most 2 and whose curvature is at most 8, so the
// function's value is smooth in w on each side of 0 (where the negative angles gain a turn).
// Between two nodes the value is taken on their straight line, at a division and a few
// products a pixel instead of the library's arctangent and a sine. Its distance from the full
// computation's value is bounded by
//   - the full computation's float quotient and arctangent (within two units in the last place
//     of π/2): below 2.7e-7 in the angle, times |frequency|;
//   - the straight line's own: h² / 8 × the value's curvature, below 4F² + 8|F|;
//   - the nodes' library sines and arctangents and the roundings of θ and of the position.
// Where that bound could move a byte, and near w = 0 where the angle's sign picks the turn, the
// full computation decides. The spacing is chosen so that the straight line's share stays near
// two thousandths of a byte; a plane with less than twice as many pixels as the table has
// nodes goes without.
class RadialAngleTable {
public:
    using Doubles = RadialEstimate::Doubles;
    using Masks = RadialEstimate::Masks;
    using Ints = RadialEstimate::Ints;

    RadialAngleTable(const CoreGeometry::Function1D::Evaluate& f, std::int64_t pixels)
        : mAmplitude(f.amplitude)
    {
        using namespace CoreGeometry::Function1D;
        mAbs = f.type == Function1D_AbsSine || f.type == Function1D_AbsCosine;
        const bool cosine = f.type == Function1D_Cosine || f.type == Function1D_AbsCosine;
        if ((f.type != Function1D_Sine && !cosine && !mAbs) || !std::isfinite(f.frequency) ||
            !std::isfinite(f.amplitude) || !std::isfinite(f.phase))
            return;
        const double frequency = std::fabs(f.frequency);
        const double largestTheta = frequency * (7.0 + std::fabs(f.phase));
        if (largestTheta >= kLargestTurn)
            return;
        const double scale = 127.5 * std::fabs(f.amplitude) * 1.01;
        const double curvature = 4.0 * frequency * frequency + 8.0 * frequency;
        const double cells = std::max(64.0, std::ceil(std::sqrt(curvature / 8.0 * scale / 2e-3)));
        if (4.0 * cells > static_cast<double>(pixels))
            return;
        mCells = static_cast<std::int32_t>(cells);
        const double h = 1.0 / cells;
        const double valueError = frequency * 2.7e-7 + curvature * h * h / 8.0 +
                                  4e-15 * (largestTheta + 8.0) + frequency * 1e-14 + 1e-14;
        mBound = scale * valueError + 255.0 * 1.2e-7 + 1e-9;
        // The nodes at ±k / cells: the positive angle ψ and, for the negative side, 2π − ψ.
        constexpr double kTwoPi = 2.0 * std::numbers::pi;
        auto value = [&](double angle) {
            const double theta = f.frequency * (angle + f.phase);
            return cosine ? std::cos(theta) : std::sin(theta);
        };
        // One more cell past the last holds w = 1 itself, so that no position needs a clamp.
        mBase.resize(2 * static_cast<std::size_t>(mCells) + 1);
        mSlope.resize(mBase.size());
        double positive = value(0.0), negative = value(kTwoPi);
        for (std::int32_t k = 0; k < mCells; ++k) {
            const double w = (k + 1) / cells;
            const double psi = std::atan2(w, 1.0 - w);
            const double nextPositive = value(psi), nextNegative = value(kTwoPi - psi);
            const auto up = static_cast<std::size_t>(mCells + k);
            const auto down = static_cast<std::size_t>(mCells - 1 - k);
            mBase[up] = positive;
            mSlope[up] = nextPositive - positive;
            mBase[down] = nextNegative;
            mSlope[down] = negative - nextNegative;
            positive = nextPositive;
            negative = nextNegative;
        }
        mBase.back() = positive;
        mSlope.back() = 0.0;
    }

    bool Supported() const { return mCells > 0; }

    // The bytes of a run of pixels on the row at float offset `tf`, from the columns' float
    // offsets `ufs`; -1 where the table cannot settle one. The arrays hold whole groups of four.
    MASK_KERNEL_CLONES void Bytes(const float* __restrict ufs, float tf,
                                  std::int32_t* __restrict bytes, std::int32_t count) const
    {
        const Doubles zero = RadialEstimate::Splat(0.0), one = RadialEstimate::Splat(1.0);
        const Doubles t = RadialEstimate::Splat(tf), cells = RadialEstimate::Splat(mCells);
        const Doubles amplitude = RadialEstimate::Splat(mAmplitude);
        const Doubles bound = RadialEstimate::Splat(mBound);
        const Doubles nearZero = RadialEstimate::Splat(1e-6);
        const Masks signBit = Masks{INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
        for (std::int32_t i = 0; i < count; i += RadialEstimate::kLanes) {
            const Doubles u = Doubles{ufs[i], ufs[i + 1], ufs[i + 2], ufs[i + 3]};
            const Doubles across = RadialEstimate::Abs(u) + RadialEstimate::Abs(t);
            // |t| <= |u| + |t|, so w lies in -1..1; the centre (0 / 0) reads as w = 0.
            const Doubles quotient = zero < across ? t / across : zero;
            const Doubles w = reinterpret_cast<Doubles>(reinterpret_cast<Masks>(quotient) ^
                                                        (reinterpret_cast<Masks>(u) & signBit));
            const Doubles use = nearZero < RadialEstimate::Abs(w) ? one : zero;
            const Doubles position = (w + one) * cells;
            const Ints cell = __builtin_convertvector(position, Ints);
            const Doubles fraction = position - __builtin_convertvector(cell, Doubles);
            const double* const bases = mBase.data();
            const double* const slopes = mSlope.data();
            const Doubles base =
                Doubles{bases[cell[0]], bases[cell[1]], bases[cell[2]], bases[cell[3]]};
            const Doubles slope =
                Doubles{slopes[cell[0]], slopes[cell[1]], slopes[cell[2]], slopes[cell[3]]};
            Doubles value = base + fraction * slope;
            if (mAbs)
                value = RadialEstimate::Abs(value);
            const Ints result = RadialEstimate::Settle(value, use, amplitude, bound);
            std::memcpy(bytes + i, &result, sizeof result);
        }
    }

private:
    // The cells live in storage that the thread keeps (one table at a time), so that a screen
    // redrawn every frame allocates nothing once its table has reached its size.
    static std::vector<double>& Storage(int which)
    {
        static thread_local std::vector<double> storage[2];
        return storage[which];
    }

    std::vector<double>& mBase = Storage(0);
    std::vector<double>& mSlope = Storage(1);
    std::int32_t mCells = 0;
    double mAmplitude = 0;
    double mBound = 0;
    bool mAbs = false;
};

} // namespace

namespace {

// The angle sample keeps the signs of u and t, so a row has no mirror of its own; but a quotient
// of two negated floats is the same quotient, so on a row whose t is the negation of an earlier
// row's, a column whose u is the negation of another's holds that column's byte of the earlier
// row. Rows run whole, one after the other, so that the earlier row is complete. The columns'
// offsets are worked out once for blocks of up to kBlock columns; a plane wider than one block
// goes without the mirror.
void RadialAngleScreen(const Plane& plane, const CoreGeometry::Function1D::Evaluate& f,
                       const RadialEstimate& estimate)
{
    const RadialAngleTable table(f, static_cast<std::int64_t>(plane.width) * plane.height);
    const std::int32_t side = std::max(plane.width, plane.height);
    const double m = side;
    const double rowOffset = (plane.height - m) / 2.0;
    auto uOf = [m](std::int32_t x) { return x / m - 0.5; };
    auto tOf = [&](std::int32_t y) { return (y - rowOffset) / m - 0.5; };
    constexpr std::int32_t kBlock = 2048, kChunk = 256;
    const bool oneBlock = plane.width <= kBlock;
    double blockUs[kBlock];
    float blockUfs[kBlock];
    bool flips[kBlock];
    std::int32_t worked[kChunk];
    double us[kChunk + RadialEstimate::kLanes] = {};
    double angles[kChunk + RadialEstimate::kLanes] = {};
    float quotients[kChunk];
    float ufs[kChunk + RadialEstimate::kLanes] = {};
    std::int32_t bytes[kChunk + RadialEstimate::kLanes];
    for (std::int32_t blockLeft = 0; blockLeft < plane.width; blockLeft += kBlock) {
        const std::int32_t blockCount = std::min(kBlock, plane.width - blockLeft);
        for (std::int32_t j = 0; j < blockCount; ++j) {
            const std::int32_t x = blockLeft + j, partner = side - x;
            blockUs[j] = uOf(x);
            blockUfs[j] = static_cast<float>(blockUs[j]);
            // On the middle column (u = 0, its own partner) the quotient is ±∞ by the sign of
            // t, and has no mirror.
            flips[j] = oneBlock && partner >= 0 && partner < plane.width && partner != x &&
                       uOf(partner) == -blockUs[j];
        }
        for (std::int32_t y = 0; y < plane.height; ++y) {
            std::uint8_t* row = plane.Row(y);
            const double t = tOf(y);
            const float tf = static_cast<float>(t);
            const std::int32_t partnerRow = plane.height - y;
            const std::uint8_t* mirror = oneBlock && partnerRow < y && tOf(partnerRow) == -t
                                             ? plane.Row(partnerRow)
                                             : nullptr;
            for (std::int32_t left = 0; left < blockCount; left += kChunk) {
                const std::int32_t count = std::min(kChunk, blockCount - left);
                // The full computation's float quotients, a run at a time.
                if (!table.Supported()) {
                    for (std::int32_t j = 0; j < count; ++j)
                        quotients[j] = tf / blockUfs[left + j];
                }
                std::int32_t n = 0;
                for (std::int32_t j = left; j < left + count; ++j) {
                    const std::int32_t x = blockLeft + j;
                    if (mirror != nullptr && flips[j]) {
                        row[x] = mirror[side - x];
                        continue;
                    }
                    // The full computation's float arctangent; the centre has no direction and
                    // its 0 is left to the full computation by Bytes.
                    const float uf = blockUfs[j];
                    if (table.Supported())
                        ufs[n] = uf;
                    else
                        angles[n] = tf == 0.0f && uf == 0.0f ? 0.0 : std::atan(quotients[j - left]);
                    us[n] = blockUs[j];
                    worked[n++] = x;
                }
                if (table.Supported()) {
                    ufs[n] = ufs[n + 1] = 0.0f;
                    table.Bytes(ufs, tf, bytes, n);
                } else {
                    estimate.Bytes(us, t, angles, bytes, n);
                }
                for (std::int32_t i = 0; i < n; ++i) {
                    if (bytes[i] >= 0) {
                        row[worked[i]] = static_cast<std::uint8_t>(bytes[i]);
                        continue;
                    }
                    const double v = CoreGeometry::T_clamped_value<double>::clamp(
                        f.NormalizedValueFromNormalizedValue(
                            RadialSample(RadialType_Angle, us[i], t, f.phase)));
                    row[worked[i]] = SaturatingCastClamped<std::uint8_t>((1.0 - v) * 255.0, 0, 255);
                }
            }
        }
    }
}

} // namespace

void RadialFunctionScreen(const Plane& plane, const CoreGeometry::Function1D::Evaluate& f,
                          int radialType)
{
    const RadialEstimate estimate(f, radialType);
    if (!estimate.Supported()) {
        RadialFunction(plane, f, radialType, f.phase);
        return;
    }
    if (plane.IsEmpty())
        return;
    const std::int32_t side = std::max(plane.width, plane.height);
    const double m = side;
    const double rowOffset = (plane.height - m) / 2.0;
    auto uOf = [m](std::int32_t x) { return x / m - 0.5; };
    auto tOf = [&](std::int32_t y) { return (y - rowOffset) / m - 0.5; };
    // The distance samples depend on u and t only through u × u and t × t: a column or row whose
    // offset is the negation of an earlier one's (to the last bit) holds the same bytes.
    const bool mirrored = true;
    // When the rows' offset is a whole number of pixels, row y's t is column (y − offset)'s u to
    // the last bit, so pixel (x, y) holds the byte of pixel (y − offset, x + offset): u and t
    // trade places, and u × u + t × t is the same sum.
    const auto shift = static_cast<std::int32_t>(rowOffset);
    const bool transposed = mirrored && rowOffset == static_cast<double>(shift);
    // Column by column runs, and each run's pixels go through each step together, so that the
    // long chain of one pixel's arithmetic overlaps the next pixel's. The arrays hold a group of
    // four more than a run, as the vector pass works in fours.
    constexpr std::int32_t kChunk = 256;
    std::int32_t worked[kChunk], copied[kChunk];
    double us[kChunk + RadialEstimate::kLanes] = {};
    std::int32_t bytes[kChunk + RadialEstimate::kLanes];
    if (radialType == RadialType_Angle) {
        RadialAngleScreen(plane, f, estimate);
        return;
    }
    for (std::int32_t left = 0; left < plane.width; left += kChunk) {
        const std::int32_t count = std::min(kChunk, plane.width - left);
        std::int32_t nWorked = 0, nCopied = 0;
        for (std::int32_t x = left; x < left + count; ++x) {
            const std::int32_t partner = side - x;
            if (mirrored && partner >= 0 && partner < x && uOf(partner) == -uOf(x)) {
                copied[nCopied++] = x;
            } else {
                us[nWorked] = uOf(x);
                worked[nWorked++] = x;
            }
        }
        for (std::int32_t y = 0; y < plane.height; ++y) {
            std::uint8_t* row = plane.Row(y);
            const double t = tOf(y);
            const std::int32_t partnerRow = plane.height - y;
            if (mirrored && partnerRow < y && tOf(partnerRow) == -t) {
                std::memcpy(row + left, plane.Row(partnerRow) + left,
                            static_cast<std::size_t>(count));
                continue;
            }
            // The columns whose transposed pixel is already placed: in an earlier run, or in
            // this run on an earlier row.
            std::int32_t from = left, to = left;
            const std::int32_t source = y - shift;
            if (transposed && source >= 0 && source < left + count) {
                from = std::max(left, -shift);
                to = std::min(left + count, plane.height - shift);
                if (source >= left)
                    to = std::min(to, source);
                to = std::max(from, to);
            }
            const std::int32_t firstSkipped = static_cast<std::int32_t>(
                std::lower_bound(worked, worked + nWorked, from) - worked);
            const std::int32_t lastSkipped =
                static_cast<std::int32_t>(std::lower_bound(worked, worked + nWorked, to) - worked);
            auto work = [&](std::int32_t begin, std::int32_t end) {
                estimate.Bytes(us + begin, t, nullptr, bytes + begin, end - begin);
                for (std::int32_t i = begin; i < end; ++i) {
                    if (bytes[i] >= 0) {
                        row[worked[i]] = static_cast<std::uint8_t>(bytes[i]);
                        continue;
                    }
                    const double v = CoreGeometry::T_clamped_value<double>::clamp(
                        f.NormalizedValueFromNormalizedValue(
                            RadialSample(radialType, us[i], t, f.phase)));
                    row[worked[i]] = SaturatingCastClamped<std::uint8_t>((1.0 - v) * 255.0, 0, 255);
                }
            };
            work(0, firstSkipped);
            work(lastSkipped, nWorked);
            for (std::int32_t x = from; x < to; ++x)
                row[x] = plane.Row(x + shift)[source];
            for (std::int32_t i = 0; i < nCopied; ++i)
                row[copied[i]] = row[side - copied[i]];
        }
    }
}

namespace {

// One graph column's outline over the plane and the alpha it blends each pixel with.
struct GraphColumn {
    static constexpr int kGrey = 64;  // grey 0.25
    static constexpr int kAlpha = 64; // alpha 0.25

    std::int32_t c0 = 0, columns = 0; // the pixel columns c0 .. c0 + columns − 1 (at most 2)
    std::int32_t r0 = 0, r1 = 0;      // the rows r0 .. r1 − 1
    double top = 0, bottom = 0;
    float overlap[2] = {0.0f, 0.0f};
    int full[2] = {0, 0}; // the alpha of a whole row

    // False when the column covers no pixel of the plane.
    bool Place(const Plane& plane, double x, double y0, double y1)
    {
        const double w = plane.width, h = plane.height;
        const double left = std::max(x - 0.5, 0.0), right = std::min(x + 0.5, w);
        top = std::max(std::min(y0, y1) - 0.5, 0.0);
        bottom = std::min(std::max(y0, y1) + 0.5, h);
        if (!(left < right && top < bottom))
            return false;
        c0 = static_cast<std::int32_t>(std::floor(left));
        const auto c1 = static_cast<std::int32_t>(std::ceil(right));
        r0 = static_cast<std::int32_t>(std::floor(top));
        r1 = static_cast<std::int32_t>(std::ceil(bottom));
        // A unit-wide column touches at most two pixel columns.
        columns = std::min(c1 - c0, 2);
        for (std::int32_t c = 0; c < 2; ++c) {
            const double cx = static_cast<double>(c0 + c);
            overlap[c] = c < columns
                             ? static_cast<float>(std::min(cx + 1.0, right) - std::max(cx, left))
                             : 0.0f;
            full[c] = AlphaOf(overlap[c]);
        }
        return true;
    }

    // The alpha of pixel column c0 + c on row r (r0 <= r < r1).
    int AlphaAt(std::int32_t c, std::int32_t r) const
    {
        const double ry = static_cast<double>(r);
        const float height = static_cast<float>(std::min(ry + 1.0, bottom) - std::max(ry, top));
        return height == 1.0f ? full[c] : AlphaOf(overlap[c] * height);
    }

    static int AlphaOf(float coverage)
    {
        const auto byte = static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
        return (kAlpha * byte + 127) / 255;
    }
    static std::uint8_t Blend(std::uint8_t byte, int a)
    {
        return a == 0 ? byte
                      : static_cast<std::uint8_t>((byte * (255 - a) + kGrey * a + 127) / 255);
    }
};

} // namespace

void GraphColumnStrokes(const Plane& plane, const double* ends, const std::uint8_t* drawn,
                        std::int32_t begin, std::int32_t end, double from, const std::uint8_t* only)
{
    if (plane.IsEmpty())
        return;
    GraphColumn column;
    for (std::int32_t i = begin; i < end; ++i) {
        if (!drawn[i] || !column.Place(plane, i * 0.25, from, ends[i]))
            continue;
        if (only != nullptr && only[column.c0] == 0 &&
            (column.columns < 2 || only[column.c0 + 1] == 0))
            continue;
        for (std::int32_t r = column.r0; r < column.r1; ++r) {
            std::uint8_t* out = plane.Row(r) + column.c0;
            for (std::int32_t c = 0; c < column.columns; ++c)
                if (only == nullptr || only[column.c0 + c] != 0)
                    out[c] = GraphColumn::Blend(out[c], column.AlphaAt(c, r));
        }
    }
}

void GraphColumnRuns(const Plane& plane, const double* ends, const std::uint8_t* drawn,
                     std::int32_t count, double from, const std::uint8_t* skip, std::uint8_t base)
{
    if (plane.IsEmpty())
        return;
    // Column i covers x from i / 4 − ½ to i / 4 + ½: pixel column c is reached by i from
    // 4c − 1 to 4c + 5 at most, taken in their order.
    constexpr std::int32_t kMost = 8;
    for (std::int32_t c = 0; c < plane.width; ++c) {
        if (skip != nullptr && skip[c] != 0)
            continue;
        GraphColumn over[kMost];
        std::int32_t side[kMost];
        std::int32_t n = 0;
        // A column's rows r0 and r1 − 1 may be partial and its rows between them are whole (the
        // same alpha): cutting the pixel column at r0, r0 + 1, r1 − 1 and r1 of every column
        // leaves runs on which each column blends every row alike.
        std::int32_t cuts[4 * kMost + 2];
        std::int32_t nCuts = 0;
        for (std::int32_t i = std::max(0, 4 * c - 1); i < std::min(count, 4 * c + 6); ++i) {
            GraphColumn column;
            if (!drawn[i] || !column.Place(plane, i * 0.25, from, ends[i]))
                continue;
            const std::int32_t k = c - column.c0;
            if (k < 0 || k >= column.columns)
                continue;
            over[n] = column;
            side[n++] = k;
            for (const std::int32_t r : {column.r0, column.r0 + 1, column.r1 - 1, column.r1})
                cuts[nCuts++] = r;
        }
        if (n == 0)
            continue;
        std::sort(cuts, cuts + nCuts);
        nCuts = static_cast<std::int32_t>(std::unique(cuts, cuts + nCuts) - cuts);
        for (std::int32_t j = 0; j + 1 < nCuts; ++j) {
            const std::int32_t first = cuts[j], last = cuts[j + 1];
            if (first >= last)
                continue;
            std::uint8_t byte = base;
            for (std::int32_t m = 0; m < n; ++m)
                if (first >= over[m].r0 && first < over[m].r1)
                    byte = GraphColumn::Blend(byte, over[m].AlphaAt(side[m], first));
            if (byte == base)
                continue;
            for (std::int32_t r = first; r < last; ++r)
                plane.Row(r)[c] = byte;
        }
    }
}

std::uint8_t MergeOperator(int op, std::int32_t a, std::int32_t b)
{
    std::int32_t v;
    switch (op) {
    case 0:
        v = std::max(a, b);
        break;
    case 1:
        v = a + b;
        break;
    case 2:
        v = b - a;
        break;
    case 3:
        v = a - b;
        break;
    case 4:
    case 5:
        v = a + b - 255;
        break;
    case 6:
        v = 255 + a - b;
        break;
    case 7:
        v = 255 + b - a;
        break;
    case 8:
        v = a;
        break;
    case 9:
        v = 255 - a;
        break;
    case 10:
        v = b;
        break;
    case 11:
        v = 255 - b;
        break;
    default:
        v = 0;
        break;
    }
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

namespace {

// One row loop per operator, so the switch is decided once per merge.
template <typename Op>
void MergeRows(const Plane& out, const Plane& first, float firstOpacity, const Plane& second,
               float secondOpacity, Op op)
{
    for (std::int32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* a = first.Row(y);
        const std::uint8_t* b = second.Row(y);
        std::uint8_t* o = out.Row(y);
        for (std::int32_t x = 0; x < out.width; ++x) {
            const std::int32_t v =
                op(ScaledOperand(a[x], firstOpacity), ScaledOperand(b[x], secondOpacity));
            o[x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
}

} // namespace

void Merge(const Plane& receiver, const Plane& first, float firstOpacity, const Plane& second,
           float secondOpacity, int op)
{
    if (receiver.IsEmpty() || first.IsEmpty() || second.IsEmpty() ||
        !receiver.SameDimensions(first) || !receiver.SameDimensions(second))
        return;
    using I = std::int32_t;
    switch (op) {
    case 0:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return std::max(a, b); });
        break;
    case 1:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return a + b; });
        break;
    case 2:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return b - a; });
        break;
    case 3:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return a - b; });
        break;
    case 4:
    case 5:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return a + b - 255; });
        break;
    case 6:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return 255 + a - b; });
        break;
    case 7:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I b) { return 255 + b - a; });
        break;
    case 8:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity, [](I a, I) { return a; });
        break;
    case 9:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I a, I) { return 255 - a; });
        break;
    case 10:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity, [](I, I b) { return b; });
        break;
    case 11:
        MergeRows(receiver, first, firstOpacity, second, secondOpacity,
                  [](I, I b) { return 255 - b; });
        break;
    default:
        Fill(receiver, 0);
        break;
    }
}

RGBColor QDColorFromNormalizedValue(float v)
{
    const UInt16 c = SaturatingCastClamped<UInt16>((1.0f - Clamp01(v)) * 65535.0f, 0, 65535);
    return RGBColor{c, c, c};
}

void QDPaintRect(GWorldPtr world, const Rect& area, float v)
{
    if (world == nullptr)
        return;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    RGBColor savedBack;
    GetBackColor(&savedBack);
    const RGBColor color = QDColorFromNormalizedValue(v);
    RGBBackColor(&color);
    EraseRect(&area);
    RGBBackColor(&savedBack);
    SetGWorld(savedPort, savedDevice);
}

GridLayout LayoutGrid(std::int32_t width, std::int32_t height, float p0, float p1,
                      std::int32_t minimumGap, std::int32_t minimumBlock)
{
    GridLayout g;
    g.width = static_cast<std::int16_t>(static_cast<std::uint16_t>(width));
    g.height = static_cast<std::int16_t>(static_cast<std::uint16_t>(height));
    const std::int32_t n = std::max(g.width, g.height);
    const float block =
        static_cast<float>(minimumBlock) + static_cast<float>(n / 3 - minimumBlock) * (p0 * p0);
    const float gap =
        static_cast<float>(minimumGap) + static_cast<float>(n / 32 - minimumGap) * (p1 * p1);
    // A mask a few pixels across would otherwise get a block (and pitch) of 0.
    g.block = std::max<std::int16_t>(1, SaturatingCast<std::int16_t>(block));
    g.gap = std::max<std::int16_t>(0, SaturatingCast<std::int16_t>(gap));
    g.pitch = static_cast<std::int16_t>(g.block + g.gap);
    g.rows = static_cast<std::int16_t>(std::max<std::int32_t>(0, g.height) / g.pitch + 1);
    g.columns = static_cast<std::int16_t>(std::max<std::int32_t>(0, g.width) / g.pitch + 1);
    // Integer halves truncate toward zero, as trunc(excess × 0.5) does.
    g.yOffset = static_cast<std::int16_t>((g.height - g.pitch * g.rows) / 2);
    g.xOffset = static_cast<std::int16_t>((g.width - g.pitch * g.columns) / 2);
    return g;
}

LineLayout LayoutLines(std::int32_t width, std::int32_t height, float p0, float p1)
{
    const std::int32_t g = std::max(width, height) / 4;
    LineLayout l;
    l.lineWidth = std::max(1, SaturatingCast<std::int32_t>(p0 * p0 * static_cast<float>(g) + 1.0f));
    l.gap = std::max(1, SaturatingCast<std::int32_t>(p1 * p1 * static_cast<float>(g) + 1.0f));
    l.pitch = l.lineWidth + l.gap;
    return l;
}

void HorizontalLines(GWorldPtr world, std::int32_t width, std::int32_t height,
                     const MaskParams& params)
{
    const LineLayout l = LayoutLines(width, height, params.Param[0], params.Param[1]);
    for (std::int32_t y = 0; y < height; y += l.pitch)
        QDPaintRect(world, MakeRect(y, 0, std::min(height, y + l.lineWidth), width),
                    params.Param[2]);
}

void VerticalLines(GWorldPtr world, std::int32_t width, std::int32_t height,
                   const MaskParams& params)
{
    const LineLayout l = LayoutLines(width, height, params.Param[0], params.Param[1]);
    for (std::int32_t x = 0; x < width; x += l.pitch)
        QDPaintRect(world, MakeRect(0, x, height, std::min(width, x + l.lineWidth)),
                    params.Param[2]);
}

void QuickDrawBlocks(GWorldPtr world, std::int32_t width, std::int32_t height,
                     const MaskParams& params)
{
    const GridLayout g = LayoutGrid(width, height, params.Param[0], params.Param[1], 1, 2);
    for (std::int32_t i = 0; i < g.rows; ++i) {
        const std::int32_t top = g.yOffset + i * g.pitch;
        for (std::int32_t j = 0; j < g.columns; ++j) {
            const std::int32_t left = g.xOffset + j * g.pitch;
            QDPaintRect(world, MakeRect(top, left, top + g.block, left + g.block), params.Param[2]);
        }
    }
}

} // namespace CoreGraphics::MaskKernels
