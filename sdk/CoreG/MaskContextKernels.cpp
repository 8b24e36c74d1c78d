#include "CoreG/MaskContextKernels.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// atan(z) for |z| <= tan(π/8) by its alternating series to z^17: the first term left out is
// below 3e-9. The terms are grouped in pairs and fours so that they are not one long chain.
inline double AtanSmall(double z)
{
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const double p01 = 1.0 - z2 * (1.0 / 3.0);
    const double p23 = 1.0 / 5.0 - z2 * (1.0 / 7.0);
    const double p45 = 1.0 / 9.0 - z2 * (1.0 / 11.0);
    const double p67 = 1.0 / 13.0 - z2 * (1.0 / 15.0);
    const double low = p01 + z4 * p23;
    const double high = p45 + z4 * p67 + z8 * (1.0 / 17.0);
    return z * (low + z8 * high);
}

// atan2(y, x) within 1e-8 for any y and x not both zero. Written without branches so that a
// loop over it can run several pixels at once.
inline double Atan2Estimate(double y, double x)
{
    constexpr double kHalfPi = std::numbers::pi / 2.0;
    constexpr double kQuarterPi = std::numbers::pi / 4.0;
    constexpr double kTanEighthPi = 0.41421356237309503;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double low = std::min(ax, ay), high = std::max(ax, ay);
    // Past tan(π/8) the ratio t = low / high folds to (t − 1) / (t + 1), taken here as
    // (low − high) / (low + high): one division either way.
    const bool wide = low > kTanEighthPi * high;
    const double z = wide ? (low - high) / (low + high) : low / high;
    double a = (wide ? kQuarterPi : 0.0) + AtanSmall(z);
    a = steep ? kHalfPi - a : a;
    a = x < 0.0 ? std::numbers::pi - a : a;
    return y < 0.0 ? -a : a;
}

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

void OpArtSpiral(const Plane& plane, const MaskParams& params)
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
    // the pixel is worked out in float.
    const double toBand = 128.0 / static_cast<double>(kPi);
    const double phi = setup.phi, k = setup.k;
    constexpr std::int32_t kChunk = 256;
    float us[kChunk];
    double uds[kChunk];
    double angles[kChunk];
    for (std::int32_t left = 0; left < plane.width; left += kChunk) {
        const std::int32_t count = std::min(kChunk, plane.width - left);
        for (std::int32_t i = 0; i < count; ++i) {
            us[i] = setup.U(left + i);
            uds[i] = us[i];
        }
        for (std::int32_t y = 0; y < plane.height; ++y) {
            std::uint8_t* row = plane.Row(y) + left;
            const float vf = setup.V(y);
            const double v = vf;
            for (std::int32_t i = 0; i < count; ++i)
                angles[i] = (Atan2Estimate(uds[i], v) + phi) * toBand;
            for (std::int32_t i = 0; i < count; ++i) {
                const float uf = us[i];
                const double u = uf;
                if (uf == 0.0f || vf == 0.0f) { // on an axis the sign of a zero picks the angle
                    row[i] = setup.Byte(uf, vf);
                    continue;
                }
                const double angle = angles[i];
                const double distance = std::sqrt(u * u + v * v) * k + 128.0;
                const double value = angle + distance;
                const double bound = 1e-4 + 1e-6 * (std::fabs(angle) + std::fabs(distance));
                const double low = value - bound, high = value + bound;
                if (low >= 0.0 && high < 2147483648.0) {
                    const auto a = static_cast<std::uint32_t>(low);
                    const auto b = static_cast<std::uint32_t>(high);
                    if (a == b ||
                        (b == a + 1 && setup.bytes[a & 0xFFu] == setup.bytes[b & 0xFFu])) {
                        row[i] = setup.bytes[a & 0xFFu];
                        continue;
                    }
                }
                row[i] = setup.Byte(uf, vf);
            }
        }
    }
}

void OpArtParabola(const Plane& plane, const MaskParams& params)
{
    if (plane.IsEmpty())
        return;
    const auto& lookup = OpLookup();
    const float p1 = params.Param[1], p2 = params.Param[2];
    const float c = 3.99f * p1 + 0.01f;
    const float d = static_cast<float>(ParabolaDensity(params.Param[0]));
    const float w = static_cast<float>(plane.width), h = static_cast<float>(plane.height);
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        const float fy = static_cast<float>(y) / h;
        for (std::int32_t x = 0; x < plane.width; ++x) {
            const float u = (static_cast<float>(x) / w - 0.5f) * c;
            const float value = fy / (u * u + 0.1f) * d;
            const float band = lookup[OpBandIndex(value)];
            // p2 × (255 − band); rounding can take it a hair below 0, which must stay 0 rather
            // than wrap into a bright byte.
            const float byte = 255.0f - (band * p2 + (1.0f - p2) * 255.0f);
            row[x] = SaturatingCastClamped<std::uint8_t>(byte, 0, 255);
        }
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
    void Bytes(const double* us, double t, const double* angles, std::int32_t* bytes,
               std::int32_t count) const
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

    // Two pixels at a time in the compiler's vector types, lane by lane the same operations as
    // one pixel in doubles. `count` may stop anywhere: the arrays hold whole pairs.
    using Doubles = double __attribute__((vector_size(16)));
    using Masks = std::int64_t __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(8)));

    // The bytes of two estimated function values (before the amplitude), or -1 where `use` is 0
    // or where `bound` (in bytes) could move the full computation's byte to another.
    static Ints Settle(Doubles value, Doubles use, Doubles amplitude, Doubles bound)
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
        return settled != 0 ? low : Ints{-1, -1};
    }

    static Doubles Splat(double x) { return Doubles{x, x}; }
    static Doubles Abs(Doubles x)
    {
        const Masks magnitude = Masks{INT64_MAX, INT64_MAX};
        return reinterpret_cast<Doubles>(reinterpret_cast<Masks>(x) & magnitude);
    }

private:
    static Doubles Nearest(Doubles x)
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
    static Doubles Sqrt(Doubles x)
    {
        return reinterpret_cast<Doubles>(_mm_sqrt_pd(reinterpret_cast<__m128d>(x)));
    }
#else
    static Doubles Sqrt(Doubles x)
    {
        return Doubles{std::sqrt(x[0]), std::sqrt(x[1])};
    }
#endif

    // sin θ within 1e-9 + 1e-15 × (|θ| + 1): θ less its nearest multiple of π (see kPiHigh),
    // then sin of the rest by its alternating series to the 13th power on |r| <= π/2 (the first
    // term left out is below 7e-10), its sign flipped for an odd multiple.
    static Doubles Sine(Doubles theta)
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
        for (std::int32_t i = 0; i < count; i += 2) {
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
    // offsets `ufs`; -1 where the table cannot settle one. The arrays hold whole pairs.
    void Bytes(const float* __restrict ufs, float tf, std::int32_t* __restrict bytes,
               std::int32_t count) const
    {
        const Doubles zero = RadialEstimate::Splat(0.0), one = RadialEstimate::Splat(1.0);
        const Doubles t = RadialEstimate::Splat(tf), cells = RadialEstimate::Splat(mCells);
        const Doubles amplitude = RadialEstimate::Splat(mAmplitude);
        const Doubles bound = RadialEstimate::Splat(mBound);
        const Doubles nearZero = RadialEstimate::Splat(1e-6);
        const Masks signBit = Masks{INT64_MIN, INT64_MIN};
        for (std::int32_t i = 0; i < count; i += 2) {
            const Doubles u = Doubles{ufs[i], ufs[i + 1]};
            const Doubles across = RadialEstimate::Abs(u) + RadialEstimate::Abs(t);
            // |t| <= |u| + |t|, so w lies in -1..1; the centre (0 / 0) reads as w = 0.
            const Doubles quotient = zero < across ? t / across : zero;
            const Doubles w = reinterpret_cast<Doubles>(reinterpret_cast<Masks>(quotient) ^
                                                        (reinterpret_cast<Masks>(u) & signBit));
            const Doubles use = nearZero < RadialEstimate::Abs(w) ? one : zero;
            const Doubles position = (w + one) * cells;
            const Ints cell = __builtin_convertvector(position, Ints);
            const Doubles fraction = position - __builtin_convertvector(cell, Doubles);
            const Doubles base = Doubles{mBase[static_cast<std::size_t>(cell[0])],
                                         mBase[static_cast<std::size_t>(cell[1])]};
            const Doubles slope = Doubles{mSlope[static_cast<std::size_t>(cell[0])],
                                          mSlope[static_cast<std::size_t>(cell[1])]};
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
    double us[kChunk + 2] = {};
    double angles[kChunk + 2] = {};
    float quotients[kChunk];
    float ufs[kChunk + 2] = {};
    std::int32_t bytes[kChunk + 2];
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
    // long chain of one pixel's arithmetic overlaps the next pixel's. The arrays hold a pair
    // more than a run, as the vector pass works in pairs.
    constexpr std::int32_t kChunk = 256;
    std::int32_t worked[kChunk], copied[kChunk];
    double us[kChunk + 2] = {};
    std::int32_t bytes[kChunk + 2];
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
