#include "CGEllipseCoverage.h"

#include "CGEdgeCoverage.h"

#include <array>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The per-pixel work is built twice, for the baseline and for AVX2, and the processor's own is
// picked when the program loads: AVX2 works out a lane of eight pixels in one register, and
// since AVX2 alone brings no fused multiply-add, every operation rounds as in the baseline
// build and the bytes are the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ELLIPSE_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ELLIPSE_LANE_CLONES
#endif

namespace CGDetail {

namespace {

// Where the road holds (see the header), as measured for circles and ellipses of 0.4 to 25
// pixels, aspects 1 to 3, pens 1 to 4 pixels wide, against coverage counted on a fine grid and
// against the exact road: within it a stroke's pixel stays within about 12 levels of 255 of its
// true area (the outliner's chords are within 10 to 30) and its total within 0.5 % of the
// band's area from 1.3 pixels of radius on; a fill's pixel within about 12 levels of the exact
// road, its total within 1 % of the exact road's.
//
// A filled edge must bend no tighter than this many pixels of radius: the bend left within a
// pixel grows as 1 / R, and its correction holds to second order only.
constexpr double kMinFillBend = 0.8;
// A pen's hole must keep this much of its minor radius and its bend: the inner side's pixels
// see both sides of the hole below it.
constexpr double kMinHole = 0.7, kMinHoleBend = 0.3;
// A ring whose hole is taken by areas keeps its outer side by distance where that side bends no
// tighter than this (the outer side's error on a dot darkens it past the tolerance below).
constexpr double kMinRingBend = 1.2;
// The most a stroke by areas may be stretched, the pen's reach included (measured to keep within
// the tolerance up to 2.3, to miss it from 2.4 on).
constexpr double kMaxGrownAspect = 2.3;
// The first-order distance drifts from the true one as pixels lie farther from the ellipse
// (the pen's half width and the pixel's reach, h + 0.7) and as the ellipse departs from a
// circle (for which it is exact), against the radius of the edge it draws:
// (h + 0.7)² (aspect − 1) must stay within kDrift of that radius. A fill's pixels lie within
// 0.7 of the edge, where the distance drifts least (measured to an aspect of 3).
constexpr double kDrift = 0.6, kFillDrift = 2;

// Eight pixels at a time: GCC's vector types, which the compiler maps to two SSE registers in
// the baseline build, to one AVX register in the AVX2 build, and to plain lanes elsewhere; every
// operation is lane by lane, so the bytes are the same whichever.
// The lane helpers give such vectors by value, which the two builds pass differently: they are
// always inlined, so that the AVX2 build never calls the baseline build's copy (nor is one made).
#pragma GCC diagnostic ignored "-Wpsabi"
#define ELLIPSE_LANE_HELPER __attribute__((always_inline)) inline
constexpr int kLanes = 8;
using Floats = float __attribute__((vector_size(4 * kLanes)));
using Ints = std::int32_t __attribute__((vector_size(4 * kLanes)));

ELLIPSE_LANE_HELPER Floats Splat(float v)
{
    return Floats{} + v;
}

ELLIPSE_LANE_HELPER Floats Sqrt(const Floats& v)
{
#if defined(__SSE2__)
    // A root of each half, as the baseline build's registers hold them.
    using Half = float __attribute__((vector_size(16)));
    const Half low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
    const Half high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const Half lowRoot = Half(_mm_sqrt_ps(__m128(low)));
    const Half highRoot = Half(_mm_sqrt_ps(__m128(high)));
    return __builtin_shufflevector(lowRoot, highRoot, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    Floats r;
    for (int i = 0; i < kLanes; ++i)
        r[i] = std::sqrt(v[i]);
    return r;
#endif
}

// Stores the lanes, each within 0 .. 255, as bytes.
ELLIPSE_LANE_HELPER void StoreBytes(const Ints& v, std::uint8_t* out)
{
#if defined(__SSE2__)
    // Narrowed by two saturating packs, which keep values in that range as they are.
    using Half = std::int32_t __attribute__((vector_size(16)));
    const Half low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
    const Half high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const __m128i words = _mm_packs_epi32(__m128i(low), __m128i(high));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
#else
    for (int lane = 0; lane < kLanes; ++lane)
        out[lane] = std::uint8_t(v[lane]);
#endif
}

ELLIPSE_LANE_HELPER Floats Min(const Floats& a, const Floats& b)
{
    return a < b ? a : b;
}

ELLIPSE_LANE_HELPER Floats Max(const Floats& a, const Floats& b)
{
    return a > b ? a : b;
}

ELLIPSE_LANE_HELPER Floats Abs(const Floats& a)
{
    return a < 0 ? -a : a;
}

// EdgeCoverage on a lane of pixels whose normals share `ia` = 1 / a and `iab2` = 1 / (2 a b) (a, b
// as EdgeCoverage takes them from the normal).
ELLIPSE_LANE_HELPER Floats EdgeCoverages(const Floats& d, const Floats& a, const Floats& b,
                                         const Floats& ia, const Floats& iab2)
{
    const Floats u = Min(Abs(d), Splat(0.5f) * (a + b));
    const Floats ramp = Max(Splat(0.0f), u - Splat(0.5f) * (a - b));
    const Floats g = u * ia - ramp * ramp * iab2;
    return d <= 0 ? Splat(0.5f) + g : Splat(0.5f) - g;
}

// The mean gap, as a share of the radius, between a circle and the chords that cut each of its
// quarters in n: n (θ − sin θ) / π with θ = π / 2n. Tabled for the piece counts of marks.
double ChordGap(int n)
{
    constexpr double pi = 3.14159265358979323846;
    auto gap = [&](int pieces) {
        const double theta = pi / (2 * pieces);
        return pieces * (theta - std::sin(theta)) / pi;
    };
    constexpr int kTabled = 64;
    static const auto table = [&] {
        std::array<double, kTabled + 1> gaps{};
        for (int pieces = 1; pieces <= kTabled; ++pieces)
            gaps[std::size_t(pieces)] = gap(pieces);
        return gaps;
    }();
    return n <= kTabled ? table[std::size_t(n)] : gap(n);
}

// H(s) = (s √(1 − s²) + asin s) / 2 for s in [0, 1]: the area of the unit disc between the
// vertical axis and x = s, above the horizontal one. Tabled (its error under linear
// interpolation is about h^1.5 / 11 next to s = 1, a ten-thousandth of a level per pixel).
constexpr int kHalfSteps = 256;
using HalfTable = std::array<float, kHalfSteps + 2>;
const HalfTable& HalfSegments()
{
    static const HalfTable table = [] {
        HalfTable h{};
        for (int i = 0; i <= kHalfSteps; ++i) {
            const double t = double(i) / kHalfSteps;
            h[std::size_t(i)] = float((t * std::sqrt(1 - t * t) + std::asin(t)) / 2);
        }
        h[kHalfSteps + 1] = h[kHalfSteps];
        return h;
    }();
    return table;
}

// The table is looked up by the caller once for a whole grid of lines.
__attribute__((always_inline)) inline float HalfSegment(const HalfTable& table, float s)
{
    const float sign = s < 0 ? -1.0f : 1.0f;
    const float at = std::min(std::abs(s), 1.0f) * kHalfSteps;
    const int i = int(at);
    const float f = at - float(i);
    return sign * (table[std::size_t(i)] + f * (table[std::size_t(i) + 1] - table[std::size_t(i)]));
}

// The area of the unit disc where x ≥ p and y ≥ q, for p, q ≥ 0, given hp = H(p), the line
// y = q's end e = √(1 − q²) and he = H(e): a grid's corners share these along their column and
// row, so that a corner costs no root and no table look-up.
inline float Corner(float p, float q, float hp, float end, float he)
{
    if (p * p + q * q >= 1)
        return 0;
    return he - hp - q * (end - p);
}

// What a grid's line x = s (or y = s) gives its corners, for s in [−1, 1]: H(|s|) and
// π/2 + 2 H(s), the area of the unit disc where x ≤ s; as a row, the end of the line y = s inside
// the disc and H there.
struct GridLine {
    float s, h, below, end, hEnd;
};

__attribute__((always_inline)) inline GridLine LineAt(const HalfTable& table, float s)
{
    constexpr float quarter = 3.14159265f / 2;
    const float h = HalfSegment(table, s);
    const float end = std::sqrt(1 - s * s);
    // HalfSegment at the end, which is a root (+0 at least): its sign 1 and its own size, so
    // the same value without them.
    const float at = std::min(end, 1.0f) * kHalfSteps;
    const int i = int(at);
    const float f = at - float(i);
    const float hEnd =
        table[std::size_t(i)] + f * (table[std::size_t(i) + 1] - table[std::size_t(i)]);
    return {s, std::abs(h), quarter + 2 * h, end, hEnd};
}

// The area of the unit disc where x ≤ p and y ≤ q (p, q in [−1, 1]), from the corner beyond
// (p, q) by the disc's symmetries (H is odd, so H(|s|) = |H(s)|).
float Quadrant(const GridLine& x, const GridLine& y)
{
    constexpr float pi = 3.14159265f;
    const float p = x.s, q = y.s;
    if (p >= 0 && q >= 0)
        return x.below + y.below - pi + Corner(p, q, x.h, y.end, y.hEnd);
    if (p < 0 && q >= 0)
        return x.below - Corner(-p, q, x.h, y.end, y.hEnd);
    if (p >= 0)
        return y.below - Corner(p, -q, x.h, y.end, y.hEnd);
    return Corner(-p, -q, x.h, y.end, y.hEnd);
}

// The perimeter of an ellipse (Ramanujan's second form: exact for circles, within 4e-4 % to
// an aspect of 3).
double Perimeter(double a, double b)
{
    constexpr double pi = 3.14159265358979323846;
    const double t = (a - b) * (a - b) / ((a + b) * (a + b));
    return pi * (a + b) * (1 + 3 * t / (10 + std::sqrt(4 - 3 * t)));
}

} // namespace

bool AxisEllipseFromPoints(const QPointF (&p)[13], AxisEllipse& ellipse)
{
    // The corners of the quarters sit on the axes: p0 and p6 at the ends of one, p3 and p9 at
    // the ends of the other, and each control point shares its x or y with the corner it leaves
    // or reaches. A transform that only scales and moves keeps these equalities exactly (equal
    // coordinates map to equal coordinates), so they are tested exactly.
    if (p[12] != p[0] || p[0].y() != p[6].y() || p[3].x() != p[9].x())
        return false;
    if (p[1].x() != p[0].x() || p[11].x() != p[0].x() || p[5].x() != p[6].x() ||
        p[7].x() != p[6].x() || p[2].y() != p[3].y() || p[4].y() != p[3].y() ||
        p[8].y() != p[9].y() || p[10].y() != p[9].y())
        return false;
    const double cx = (p[0].x() + p[6].x()) / 2, cy = (p[3].y() + p[9].y()) / 2;
    const double rx = std::abs(p[0].x() - p[6].x()) / 2, ry = std::abs(p[3].y() - p[9].y()) / 2;
    if (!(rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry)))
        return false;
    // The centre and the control points' reach (kappa of the radius), to within rounding: a
    // CGPath keeps its points as floats, a part in 10⁷ of their size.
    constexpr double kappa = 0.5522847498307936;
    const double slack = 1e-6 * (rx + ry + std::abs(cx) + std::abs(cy));
    auto near = [&](double a, double b) { return std::abs(a - b) <= slack; };
    if (!near(p[0].y(), cy) || !near(p[3].x(), cx))
        return false;
    const double sx = p[0].x() > p[6].x() ? 1 : -1; // the side p0 lies on
    const double sy = p[3].y() > p[9].y() ? 1 : -1; // the side p3 lies on
    if (!near(p[1].y(), cy + sy * kappa * ry) || !near(p[2].x(), cx + sx * kappa * rx) ||
        !near(p[4].x(), cx - sx * kappa * rx) || !near(p[5].y(), cy + sy * kappa * ry) ||
        !near(p[7].y(), cy - sy * kappa * ry) || !near(p[8].x(), cx - sx * kappa * rx) ||
        !near(p[10].x(), cx + sx * kappa * rx) || !near(p[11].y(), cy - sy * kappa * ry))
        return false;
    ellipse = {cx, cy, rx, ry};
    return true;
}

bool AxisEllipseRadii(const QPainterPath& path, double& rx, double& ry)
{
    const int n = path.elementCount();
    if (n != 13 && n != 14)
        return false;
    const QPainterPath::Element p0 = path.elementAt(0), p3 = path.elementAt(3),
                                p6 = path.elementAt(6), p9 = path.elementAt(9);
    rx = std::abs(p0.x - p6.x) / 2;
    ry = std::abs(p3.y - p9.y) / 2;
    return p0.isMoveTo() && p3.type == QPainterPath::CurveToDataElement &&
           p6.type == QPainterPath::CurveToDataElement &&
           p9.type == QPainterPath::CurveToDataElement;
}

bool AxisEllipseFromPath(const QPainterPath& path, AxisEllipse& ellipse)
{
    const int n = path.elementCount();
    if (n != 13 && n != 14)
        return false;
    QPointF points[13];
    for (int i = 0; i < 13; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPainterPath::ElementType expected =
            i == 0 ? QPainterPath::MoveToElement
                   : (i % 3 == 1 ? QPainterPath::CurveToElement : QPainterPath::CurveToDataElement);
        if (e.type != expected)
            return false;
        points[i] = e;
    }
    if (n == 14 && !(path.elementAt(13).isLineTo() && QPointF(path.elementAt(13)) == points[0]))
        return false;
    return AxisEllipseFromPoints(points, ellipse);
}

EllipseCoverage::Road EllipseCoverage::RoadFor(double rx, double ry, double halfWidth)
{
    const double major = std::max(rx, ry), minor = std::min(rx, ry);
    if (!(minor > 0) || !(halfWidth >= 0) || !(major * (1 + halfWidth / minor) <= kMaxReach))
        return Road::None;
    // The ellipse's tightest bend, at the ends of its major axis.
    const double bend = minor * minor / major;
    const double reach = halfWidth + 0.7;
    const double drift = reach * reach * (major / minor - 1);
    // A stroke by areas takes the ellipse grown by the pen as an ellipse; the grown ellipse of a
    // thin dot is rather a slot with round ends, which that misses by more than the tolerance.
    const bool small =
        major + halfWidth <= kTinyReach &&
        (halfWidth == 0 || major + halfWidth <= kMaxGrownAspect * (minor + halfWidth));
    if (halfWidth == 0) {
        if (bend >= kMinFillBend && drift <= kFillDrift * bend)
            return Road::Distance;
        return small ? Road::Areas : Road::None;
    }
    // The outer side bends as the ellipse less the half width.
    const bool outer = bend + halfWidth >= kMinFillBend && drift <= kDrift * (bend + halfWidth);
    if (halfWidth >= minor)
        return outer ? Road::Distance : small ? Road::Areas : Road::None;
    // The inner side's pixels see both sides of a thin hole, and an inner side that would bend
    // tighter than the ellipse allows turns back on itself (the hole is then no longer the
    // offset): those are left to the exact road. A small hole whose side is a true offset is
    // taken by areas.
    if (minor - halfWidth >= kMinHole && bend - halfWidth >= kMinHoleBend && drift <= kDrift * bend)
        return Road::Distance;
    if (halfWidth > bend || major - halfWidth > kTinyReach)
        return Road::None;
    const bool ring = outer && bend + halfWidth >= kMinRingBend;
    return ring ? Road::DistanceLessTinyHole : small ? Road::Areas : Road::None;
}

bool EllipseCoverage::Holds(double rx, double ry, double halfWidth)
{
    return RoadFor(rx, ry, halfWidth) != Road::None;
}

bool EllipseCoverage::Holds(double rx, double ry, double halfWidth, EllipseShapes& shapes)
{
    return shapes.Find(rx, ry, halfWidth).road != Road::None;
}

void AddEllipseAreasByCorner(float* grid, int gridX, int gridY, int width, int height, double cx,
                             double cy, double a, double b, float sign)
{
    // A pixel's share is the disc's area in the pixel's square mapped onto the unit disc, by
    // inclusion and exclusion of the areas below and left of its four corners.
    constexpr int kBox = EllipseCoverage::kTinyBox;
    const HalfTable& table = HalfSegments();
    GridLine columns[kBox + 1], rows[kBox + 1];
    for (int i = 0; i <= width; ++i)
        columns[i] = LineAt(table, float(std::clamp((gridX + i - cx) / a, -1.0, 1.0)));
    for (int j = 0; j <= height; ++j)
        rows[j] = LineAt(table, float(std::clamp((gridY + j - cy) / b, -1.0, 1.0)));
    const float scale = sign * float(a * b);
    float above[kBox + 1];
    for (int i = 0; i <= width; ++i)
        above[i] = Quadrant(columns[i], rows[0]);
    for (int j = 0; j < height; ++j) {
        float below[kBox + 1];
        for (int i = 0; i <= width; ++i)
            below[i] = Quadrant(columns[i], rows[j + 1]);
        for (int i = 0; i < width; ++i)
            grid[j * kBox + i] += scale * (below[i + 1] - below[i] - above[i + 1] + above[i]);
        std::memcpy(above, below, sizeof above);
    }
}

namespace {

using Quad = float __attribute__((vector_size(16)));
using QuadInts = std::int32_t __attribute__((vector_size(16)));

ELLIPSE_LANE_HELPER Quad QuadSplat(float v)
{
    return Quad{v, v, v, v};
}

ELLIPSE_LANE_HELPER Quad QuadSqrt(const Quad& v)
{
#if defined(__SSE2__)
    return Quad(_mm_sqrt_ps(__m128(v)));
#else
    Quad r;
    for (int i = 0; i < 4; ++i)
        r[i] = std::sqrt(v[i]);
    return r;
#endif
}

// The s of the grid's lines at v, v + 1, v + 2 and v + 3: float(clamp((line − centre) / r, −1, 1)),
// as AddEllipseAreasByCorner works them out, a lane each; and in `before` (`beyond`) a bit for
// each line whose distance from the centre is at most −r (at least r), lowest bit first.
ELLIPSE_LANE_HELPER Quad LineShares(int v, double centre, double r, unsigned& before,
                                    unsigned& beyond)
{
    using Doubles = double __attribute__((vector_size(32)));
    using Pair = double __attribute__((vector_size(16)));
    const Doubles lines = Doubles{0, 1, 2, 3} + double(v);
    const Doubles distances = lines - centre;
#if defined(__SSE2__)
    const Pair low = __builtin_shufflevector(distances, distances, 0, 1);
    const Pair high = __builtin_shufflevector(distances, distances, 2, 3);
    const Pair side = Pair{} + r;
    before = unsigned(_mm_movemask_pd(__m128d(low <= -side)) |
                      _mm_movemask_pd(__m128d(high <= -side)) << 2);
    beyond = unsigned(_mm_movemask_pd(__m128d(low >= side)) | _mm_movemask_pd(__m128d(high >= side))
                                                                  << 2);
#else
    before = beyond = 0;
    for (int i = 0; i < 4; ++i) {
        before |= unsigned(distances[i] <= -r) << i;
        beyond |= unsigned(distances[i] >= r) << i;
    }
#endif
    const Doubles shares = distances / r;
    const Doubles clamped = shares < -1.0 ? Doubles{} - 1.0 : shares;
    return __builtin_convertvector(clamped > 1.0 ? Doubles{} + 1.0 : clamped, Quad);
}

// The table's steps as pairs, H at i and at i + 1 side by side, so that a lane reads both ends of
// its step in one load.
struct HalfPairs {
    alignas(16) float values[2 * (kHalfSteps + 1)];
};
const HalfPairs& HalfSteps()
{
    static const HalfPairs pairs = [] {
        const HalfTable& table = HalfSegments();
        HalfPairs p{};
        for (std::size_t i = 0; i <= std::size_t(kHalfSteps); ++i) {
            p.values[2 * i] = table[i];
            p.values[2 * i + 1] = table[i + 1];
        }
        return p;
    }();
    return pairs;
}

// Both ends of the steps of four lanes.
ELLIPSE_LANE_HELPER void StepEnds(const HalfPairs& pairs, const QuadInts& index, Quad& low,
                                  Quad& high)
{
#if defined(__SSE2__)
    const auto pair = [&](int lane) {
        return reinterpret_cast<const double*>(pairs.values + 2 * std::size_t(index[lane]));
    };
    const __m128 first = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(pair(0)), pair(1)));
    const __m128 last = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(pair(2)), pair(3)));
    low = Quad(_mm_shuffle_ps(first, last, _MM_SHUFFLE(2, 0, 2, 0)));
    high = Quad(_mm_shuffle_ps(first, last, _MM_SHUFFLE(3, 1, 3, 1)));
#else
    for (int i = 0; i < 4; ++i) {
        low[i] = pairs.values[2 * std::size_t(index[i])];
        high[i] = pairs.values[2 * std::size_t(index[i]) + 1];
    }
#endif
}

// The table's linear interpolation at `at` (within 0 .. kHalfSteps), HalfSegment's sums in its
// order: the look-ups four lanes at a time, the rest across the lanes.
ELLIPSE_LANE_HELPER Quad Interpolate(const HalfPairs& pairs, const Quad& at)
{
    const QuadInts index = __builtin_convertvector(at, QuadInts);
    const Quad fraction = at - __builtin_convertvector(index, Quad);
    Quad low, high;
    StepEnds(pairs, index, low, high);
    return low + fraction * (high - low);
}

ELLIPSE_LANE_HELPER Floats Interpolate(const HalfPairs& pairs, const Floats& at)
{
    const Ints index = __builtin_convertvector(at, Ints);
    const Floats fraction = at - __builtin_convertvector(index, Floats);
    Quad lowFirst, highFirst, lowLast, highLast;
    StepEnds(pairs, __builtin_shufflevector(index, index, 0, 1, 2, 3), lowFirst, highFirst);
    StepEnds(pairs, __builtin_shufflevector(index, index, 4, 5, 6, 7), lowLast, highLast);
    const Floats low = __builtin_shufflevector(lowFirst, lowLast, 0, 1, 2, 3, 4, 5, 6, 7);
    const Floats high = __builtin_shufflevector(highFirst, highLast, 0, 1, 2, 3, 4, 5, 6, 7);
    return low + fraction * (high - low);
}

// HalfSegment of each lane.
ELLIPSE_LANE_HELPER Floats HalfSegmentLanes(const HalfPairs& pairs, const Floats& s)
{
    const Floats sign = s < 0 ? Splat(-1.0f) : Splat(1.0f);
    const Floats size = Floats(Ints(s) & 0x7fffffff);
    return sign * Interpolate(pairs, Min(size, Splat(1.0f)) * Splat(float(kHalfSteps)));
}

// HalfSegment at each lane's line end (a root, at least +0), as LineAt takes it without the sign.
ELLIPSE_LANE_HELPER Quad HalfSegmentEnds(const HalfPairs& pairs, const Quad& end)
{
    const Quad atMost = end < QuadSplat(1.0f) ? end : QuadSplat(1.0f);
    return Interpolate(pairs, atMost * QuadSplat(float(kHalfSteps)));
}

} // namespace

ELLIPSE_LANE_CLONES void AddEllipseAreas(float* grid, int gridX, int gridY, int width, int height,
                                         double cx, double cy, double a, double b, float sign)
{
    // AddEllipseAreasByCorner's sums, lanes of corners and of pixels at a time: each lane does
    // the reference's operations on its corner or pixel, in its order, so the sums come out the
    // same. A row of corners shares its side of the disc's centre, which picks Quadrant's case
    // once per row. Columns wholly beside the ellipse are left as they are: both their lines lie
    // at the disc's edge and give equal areas, so that the reference's sums for them cancel
    // exactly (a hole's ellipse takes a few columns of the grid framed for the grown one). A
    // line with v − cx ≤ −a (≥ a) lies at the edge as the reference's clamp finds it, whatever
    // the rounding.
    constexpr int kBox = EllipseCoverage::kTinyBox;
    static_assert(kBox == 8, "a grid row is two lanes of four pixels");
    // A grid row's corners (kBox + 1) rounded up to four.
    constexpr int kCorners = 12;
    constexpr float pi = 3.14159265f;
    const HalfPairs& steps = HalfSteps();
    if (width <= 3 && height <= 3) {
        // A grid of up to three pixels each way (a small hole's, as a rule) has sixteen corners,
        // four rows of four: two lanes of eight, each corner taking its own case of the disc's
        // sides, then each pixel its corners' sums, without a loop over rows. The columns and
        // rows left out are those whose lines lie wholly before or beyond the ellipse's sides, as
        // below: such lines come first and last, so that a pixel is written where its far line
        // is not before the near side and its near line not beyond the far one.
        // The grid's eight lines (four columns, four rows) are worked out together, each lane
        // doing LineAt's sums on its line in LineAt's order, so that each line comes out as
        // LineAt gives it. A line before or beyond the ellipse's side is clamped to it and takes
        // the side's values, as the larger grids' `before` and `beyond` hold them. Lines past the
        // grid are worked out too, and feed no pixel written.
        unsigned columnsBefore, columnsBeyond, rowsBefore, rowsBeyond;
        const Quad columnS = LineShares(gridX, cx, a, columnsBefore, columnsBeyond);
        const Quad rowS = LineShares(gridY, cy, b, rowsBefore, rowsBeyond);
        const unsigned active = ~(columnsBefore >> 1) & ~columnsBeyond & ((1u << width) - 1);
        if (active == 0)
            return;
        const unsigned written = ~(rowsBefore >> 1) & ((1u << height) - 1);
        const Floats lineS = __builtin_shufflevector(columnS, rowS, 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats lineH = HalfSegmentLanes(steps, lineS);
        const Floats lineBelow = Splat(3.14159265f / 2) + 2 * lineH;
        const Floats lineAbsH = Floats(Ints(lineH) & 0x7fffffff);
        const Quad columnH = __builtin_shufflevector(lineAbsH, lineAbsH, 0, 1, 2, 3);
        const Quad columnBelow = __builtin_shufflevector(lineBelow, lineBelow, 0, 1, 2, 3);
        const Quad rowBelow = __builtin_shufflevector(lineBelow, lineBelow, 4, 5, 6, 7);
        const Quad rowEnd = QuadSqrt(QuadSplat(1.0f) - rowS * rowS);
        const Quad rowHEnd = HalfSegmentEnds(steps, rowEnd);
        const Floats s = __builtin_shufflevector(columnS, columnS, 0, 1, 2, 3, 0, 1, 2, 3);
        const Floats h = __builtin_shufflevector(columnH, columnH, 0, 1, 2, 3, 0, 1, 2, 3);
        const Floats xBelow =
            __builtin_shufflevector(columnBelow, columnBelow, 0, 1, 2, 3, 0, 1, 2, 3);
        const auto right = s >= Splat(0.0f);
        const Floats p = right ? s : -s;
        const Floats p2 = p * p;
        // The corners of rows `first` and `first` + 1.
        const auto corners = [&](auto first) __attribute__((always_inline))
        {
            constexpr int r0 = decltype(first)::value, r1 = r0 + 1;
            const Floats ys = __builtin_shufflevector(rowS, rowS, r0, r0, r0, r0, r1, r1, r1, r1);
            const auto upper = ys >= Splat(0.0f);
            const Floats q = upper ? ys : -ys;
            const Floats ends =
                __builtin_shufflevector(rowEnd, rowEnd, r0, r0, r0, r0, r1, r1, r1, r1);
            const Floats hEnds =
                __builtin_shufflevector(rowHEnd, rowHEnd, r0, r0, r0, r0, r1, r1, r1, r1);
            const Floats yBelow =
                __builtin_shufflevector(rowBelow, rowBelow, r0, r0, r0, r0, r1, r1, r1, r1);
            const Floats corner =
                p2 + q * q >= Splat(1.0f) ? Splat(0.0f) : hEnds - h - q * (ends - p);
            return upper ? (right ? xBelow + yBelow - Splat(pi) + corner : xBelow - corner)
                         : (right ? yBelow - corner : corner);
        };
        const Floats upperRows = corners(std::integral_constant<int, 0>{});
        const Floats lowerRows = corners(std::integral_constant<int, 2>{});
        // Each pixel: scale × (below[i + 1] − below[i] − above[i + 1] + above[i]), pixel rows 0
        // and 1 in one lane, row 2 in the other's first half.
        const Floats scale = Splat(sign * float(a * b));
        const auto pixels = [&](const Floats& above, const Floats& below)
            __attribute__((always_inline))
        {
            const Floats aboveNext = __builtin_shufflevector(above, above, 1, 2, 3, 3, 5, 6, 7, 7);
            const Floats belowNext = __builtin_shufflevector(below, below, 1, 2, 3, 3, 5, 6, 7, 7);
            return scale * (belowNext - below - aboveNext + above);
        };
        const Floats upperAreas = pixels(
            upperRows, __builtin_shufflevector(upperRows, lowerRows, 4, 5, 6, 7, 8, 9, 10, 11));
        const Floats lowerAreas = pixels(
            lowerRows, __builtin_shufflevector(lowerRows, lowerRows, 4, 5, 6, 7, 4, 5, 6, 7));
        alignas(32) float rowAreas[16];
        std::memcpy(rowAreas, &upperAreas, sizeof upperAreas);
        std::memcpy(rowAreas + 8, &lowerAreas, sizeof lowerAreas);
        const QuadInts lanes = {0, 1, 2, 3};
        const QuadInts activeLow = ((QuadInts{} + int(active)) >> lanes) & 1;
        for (int j = 0; j < height; ++j) {
            if (!(written >> j & 1))
                continue;
            float* cells = grid + j * kBox;
            Quad cellsLow, area;
            std::memcpy(&cellsLow, cells, sizeof cellsLow);
            std::memcpy(&area, rowAreas + 4 * j, sizeof area);
            cellsLow = activeLow != 0 ? cellsLow + area : cellsLow;
            std::memcpy(cells, &cellsLow, sizeof cellsLow);
        }
        return;
    }
    // The larger grids read the table a line at a time. A line at or beyond the ellipse's side is
    // clamped to the side whatever its distance (v − centre ≤ −r gives a quotient ≤ −1, rounding
    // being monotonic), so that such lines take the side's values, worked out once, without their
    // division and roots.
    const HalfTable& table = HalfSegments();
    static const GridLine before = LineAt(table, -1.0f), beyond = LineAt(table, 1.0f);
    const auto lineAt = [&](int v, double centre, double r) {
        const double d = v - centre;
        if (d <= -r)
            return before;
        if (d >= r)
            return beyond;
        return LineAt(table, float(std::clamp(d / r, -1.0, 1.0)));
    };
    if (width < kBox) {
        // A grid up to a pixel narrower than the box (a dot grown by its pen, as a rule): a row's
        // corners in one lane of eight, a row at a time, its case picked once for the row; the
        // columns and rows left out found as for the smaller grids above, and the rows below the
        // ellipse, whose lines all take the side's values, from the same corners. The columns'
        // lines (at most eight) are worked out in one lane of eight, as the small grids' are.
        unsigned leftBefore, leftBeyond, rightBefore, rightBeyond;
        const Quad leftS = LineShares(gridX, cx, a, leftBefore, leftBeyond);
        const Quad rightS = LineShares(gridX + 4, cx, a, rightBefore, rightBeyond);
        const unsigned columnsBefore = leftBefore | rightBefore << 4;
        const unsigned columnsBeyond = leftBeyond | rightBeyond << 4;
        const unsigned active = ~(columnsBefore >> 1) & ~columnsBeyond & ((1u << width) - 1);
        if (active == 0)
            return;
        int top = 0;
        while (top < height && gridY + top + 1 - cy <= -b)
            ++top;
        const Floats s = __builtin_shufflevector(leftS, rightS, 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats signedH = HalfSegmentLanes(steps, s);
        const Floats h = Floats(Ints(signedH) & 0x7fffffff);
        const Floats xBelow = Splat(3.14159265f / 2) + 2 * signedH;
        const auto right = s >= Splat(0.0f);
        const Floats p = right ? s : -s;
        const Floats p2 = p * p;
        const auto corners = [&](const GridLine& y) __attribute__((always_inline))
        {
            const bool upper = y.s >= 0;
            const float q = upper ? y.s : -y.s;
            const Floats qs = Splat(q), yBelow = Splat(y.below);
            const Floats corner = p2 + Splat(q * q) >= Splat(1.0f)
                                      ? Splat(0.0f)
                                      : Splat(y.hEnd) - h - qs * (Splat(y.end) - p);
            return upper ? (right ? xBelow + yBelow - Splat(pi) + corner : xBelow - corner)
                         : (right ? yBelow - corner : corner);
        };
        const Ints lanes = {0, 1, 2, 3, 4, 5, 6, 7};
        const Ints written = ((Ints{} + int(active)) >> lanes) & 1;
        const Floats scale = Splat(sign * float(a * b));
        Floats above = corners(lineAt(gridY + top, cy, b)), below = above;
        bool beyondBelow = false;
        for (int j = top; j < height; ++j) {
            if (!beyondBelow) {
                const double d = (gridY + j + 1) - cy;
                beyondBelow = d >= b;
                below = corners(lineAt(gridY + j + 1, cy, b));
            }
            const Floats aboveNext = __builtin_shufflevector(above, above, 1, 2, 3, 4, 5, 6, 7, 7);
            const Floats belowNext = __builtin_shufflevector(below, below, 1, 2, 3, 4, 5, 6, 7, 7);
            const Floats area = scale * (belowNext - below - aboveNext + above);
            float* cells = grid + j * kBox;
            Floats row;
            std::memcpy(&row, cells, sizeof row);
            row = written != 0 ? row + area : row;
            std::memcpy(cells, &row, sizeof row);
            above = below;
        }
        return;
    }
    // The columns whose pixels take a share: those neither wholly left of the ellipse (their
    // right line at or before its side) nor wholly right of it.
    int from = 0, to = width;
    while (from < to && gridX + from + 1 - cx <= -a)
        ++from;
    while (to > from && gridX + to - 1 - cx >= a)
        --to;
    if (from >= to)
        return;
    const int active = ((1 << to) - 1) & ~((1 << from) - 1);
    // A row's areas stay in registers, each pixel's corners one on taken from them by a shuffle
    // (a read of the corners one on from stores of four would wait for the stores to land); the
    // lanes past the grid's last line hold nought and feed pixels that are left as they are.
    alignas(16) float ps[kCorners] = {}, hs[kCorners] = {}, belows[kCorners] = {};
    for (int i = 0; i <= width; ++i) {
        const GridLine line = lineAt(gridX + i, cx, a);
        ps[i] = line.s;
        hs[i] = line.h;
        belows[i] = line.below;
    }
    // Rows wholly above the ellipse are left out: both their lines take the side's values, whose
    // areas are all nought (Corner is nought at q = 1, and π/2 + 2 H(−1) is π/2 − π/2), so that
    // the reference adds nought to them.
    int top = 0;
    while (top < height && gridY + top + 1 - cy <= -b)
        ++top;
    GridLine rows[kBox + 1];
    for (int j = top; j <= height; ++j)
        rows[j] = lineAt(gridY + j, cy, b);
    // From this line on the lines lie below the ellipse and take the side's values: their areas
    // are the row before's, and only their sums are left to do.
    int under = height + 1;
    while (under > top && gridY + under - 1 - cy >= b)
        --under;
    // The lanes of corners the active pixels read; the others are left nought.
    const int groups = (width + 1 + 3) / 4;
    const Quad zero = QuadSplat(0.0f), one = QuadSplat(1.0f);
    // A row of corners, three lanes of four.
    struct Corners {
        Quad low, middle, high;
    };
    auto quadrants = [&](int line) {
        const GridLine& y = rows[line];
        const bool upper = y.s >= 0;
        const float q = upper ? y.s : -y.s;
        const Quad qs = QuadSplat(q), q2 = QuadSplat(q * q), lineEnds = QuadSplat(y.end);
        const Quad hLineEnds = QuadSplat(y.hEnd), yBelow = QuadSplat(y.below);
        Quad areas[3] = {};
        for (int g = 0; g < groups; ++g) {
            Quad s, h, xBelow;
            std::memcpy(&s, ps + 4 * g, sizeof s);
            std::memcpy(&h, hs + 4 * g, sizeof h);
            std::memcpy(&xBelow, belows + 4 * g, sizeof xBelow);
            const auto right = s >= zero;
            const Quad p = right ? s : -s;
            const Quad corner = p * p + q2 >= one ? zero : hLineEnds - h - qs * (lineEnds - p);
            areas[g] = upper ? (right ? xBelow + yBelow - QuadSplat(pi) + corner : xBelow - corner)
                             : (right ? yBelow - corner : corner);
        }
        return Corners{areas[0], areas[1], areas[2]};
    };
    // A grid row's pixels, two lanes of four: each active one takes
    // scale × (below[i + 1] − below[i] − above[i + 1] + above[i]), the others keep their bits.
    const QuadInts lanes = {0, 1, 2, 3};
    const QuadInts activeLow = ((QuadInts{} + active) >> lanes) & 1;
    const QuadInts activeHigh = ((QuadInts{} + active) >> (lanes + 4)) & 1;
    const Quad scale = QuadSplat(sign * float(a * b));
    Corners above = quadrants(top), below = above;
    for (int j = top; j < height; ++j) {
        if (j < under || j == top)
            below = quadrants(j + 1);
        const Quad belowNext = __builtin_shufflevector(below.low, below.middle, 1, 2, 3, 4);
        const Quad belowLast = __builtin_shufflevector(below.middle, below.high, 1, 2, 3, 4);
        const Quad aboveNext = __builtin_shufflevector(above.low, above.middle, 1, 2, 3, 4);
        const Quad aboveLast = __builtin_shufflevector(above.middle, above.high, 1, 2, 3, 4);
        const Quad low = scale * (belowNext - below.low - aboveNext + above.low);
        const Quad high = scale * (belowLast - below.middle - aboveLast + above.middle);
        float* cells = grid + j * kBox;
        Quad cellsLow, cellsHigh;
        std::memcpy(&cellsLow, cells, sizeof cellsLow);
        std::memcpy(&cellsHigh, cells + 4, sizeof cellsHigh);
        cellsLow = activeLow != 0 ? cellsLow + low : cellsLow;
        cellsHigh = activeHigh != 0 ? cellsHigh + high : cellsHigh;
        std::memcpy(cells, &cellsLow, sizeof cellsLow);
        std::memcpy(cells + 4, &cellsHigh, sizeof cellsHigh);
        above = below;
    }
}

__attribute__((always_inline)) inline void EllipseCoverage::AddAreas(double cx, double cy, double a,
                                                                     double b, float sign)
{
    AddEllipseAreas(mGrid, mGridX, mGridY, mGridW, mGridH, cx, cy, a, b, sign);
}

void EllipseCoverage::MakeShape(double rx, double ry, double halfWidth, Shape& s)
{
    MakeFigure(rx, ry, halfWidth, s);
    if (s.road == Road::None)
        return;
    s.boxOuterX = 1 / (s.rx * s.outerScale);
    s.boxOuterY = 1 / (s.ry * s.outerScale);
    const double wholeScale = s.stroke ? s.holeScale : 1;
    s.boxWholeX = wholeScale > 0 ? 1 / (s.rx * wholeScale) : 0;
    s.boxWholeY = wholeScale > 0 ? 1 / (s.ry * wholeScale) : 0;
    s.lanes = MakeReciprocals(s.rx, s.ry, s.half, s.inner);
}

EllipseCoverage::Reciprocals EllipseCoverage::MakeReciprocals(double rx, double ry, double half,
                                                              bool ring)
{
    Reciprocals r;
    r.ax = float(1 / rx);
    r.ay = float(1 / ry);
    r.ab2 = float(1 / (rx * ry * rx * ry));
    r.circleBend = float(1 / rx);
    r.circleOuter = float(1 / (rx + half));
    r.circleInner = float(ring ? 1 / (rx - half) : 0);
    return r;
}

void EllipseCoverage::MakeFigure(double rx, double ry, double halfWidth, Shape& s)
{
    s.keyRx = rx;
    s.keyRy = ry;
    s.half = halfWidth;
    s.road = RoadFor(rx, ry, halfWidth);
    if (s.road == Road::None)
        return;
    const double minor = std::min(rx, ry);
    s.stroke = halfWidth > 0;
    s.inner = s.stroke && halfWidth < minor;
    // A fill takes the darkness the flattened outline gives the ellipse: the exact road cuts
    // each quarter in n chords (as CoverageRaster cuts a cubic: n = ⌊√(4 L)⌋ + 1 for a control
    // polygon L long), which leave out n (θ − sin θ) / π of the ellipse's radius on average
    // (θ = π / 2n, the chords' angle where the ellipse is seen as a stretched circle): the
    // ellipse shrunk by that much covers what the chords cover, to within a small fraction of
    // a level per pixel, and keeps the marks' look.
    double scale = 1;
    if (!s.stroke) {
        constexpr double kappa = 0.5522847498307936;
        const double length = kappa * (rx + ry) + (1 - kappa) * std::sqrt(rx * rx + ry * ry);
        scale = 1 - ChordGap(std::clamp(int(std::sqrt(4.0 * length)) + 1, 1, 1024));
    }
    s.rx = rx * scale;
    s.ry = ry * scale;
    // A mark laid out as a circle comes here with semi-axes that differ by the rounding of its
    // ends in pixels (a few parts in 10¹⁴): it takes the circle's sums, which are fewer, and
    // whose floats part from the ellipse's by a part in 10⁷ (a level where a pixel's coverage
    // lies that close to a rounding step).
    s.round = std::abs(s.rx - s.ry) <= kRoundAxes * std::max(s.rx, s.ry);
    // The figure lies within the ellipse scaled by 1 + h / minor: the ellipse holds the disc of
    // its minor radius, so the pen's disc lies within the ellipse scaled by h / minor, and the
    // sum of two scaled copies of a convex figure is the copy scaled by the sum. Likewise a
    // point of the ellipse scaled by 1 − h / minor lies at least h inside it.
    s.outerScale = 1 + halfWidth / minor;
    s.holeScale = s.inner ? 1 - halfWidth / minor : 0;
    s.hole = s.grown = false;
    if (s.road == Road::Distance)
        return;

    // The offsets of the ellipse, taken as ellipses of semi-axes a ± h scaled to the offsets'
    // own areas A ± h P + π h² (the hole's where its side bends no tighter than the pen, which
    // RoadFor asks of it).
    constexpr double pi = 3.14159265358979323846;
    const double perimeter = Perimeter(s.rx, s.ry), area = pi * s.rx * s.ry;
    auto offset = [&](double sign, double& a, double& b) {
        a = s.rx + sign * halfWidth;
        b = s.ry + sign * halfWidth;
        const double wanted = area + sign * halfWidth * perimeter + pi * halfWidth * halfWidth;
        if (!(a > 0 && b > 0 && wanted > 0))
            return false;
        const double stretch = std::sqrt(wanted / (pi * a * b));
        a *= stretch;
        b *= stretch;
        return true;
    };
    // The hole's ellipse is worked out before the grown one's: its roots and divisions then
    // overlap the grown ellipse's rather than wait behind them.
    s.hole = s.inner && offset(-1, s.holeA, s.holeB);
    if (s.road == Road::Areas)
        s.grown = s.stroke && offset(1, s.grownA, s.grownB);
    else
        s.holeScale = 0; // every pixel near the hole is worked out: none lies wholly in it
}

bool EllipseCoverage::Prepare(const AxisEllipse& e, double halfWidth)
{
    Shape shape;
    MakeShape(e.rx, e.ry, halfWidth, shape);
    return Place(e, shape);
}

bool EllipseCoverage::Prepare(const AxisEllipse& e, double halfWidth, EllipseShapes& shapes)
{
    return Place(e, shapes.Find(e.rx, e.ry, halfWidth));
}

bool EllipseCoverage::Place(const AxisEllipse& e, const Shape& s)
{
    mRoad = s.road;
    if (mRoad == Road::None)
        return false;
    mStroke = s.stroke;
    mInner = s.inner;
    mCx = e.cx;
    mCy = e.cy;
    mRx = s.rx;
    mRy = s.ry;
    mRound = s.round;
    mHalf = s.half;
    mOuterScale = s.outerScale;
    mHoleScale = s.holeScale;
    mOuterX = mRx * mOuterScale;
    mOuterY = mRy * mOuterScale;
    mBoxOuterX = s.boxOuterX;
    mBoxOuterY = s.boxOuterY;
    mBoxWholeX = s.boxWholeX;
    mBoxWholeY = s.boxWholeY;
    mLanes = s.lanes;
    if (mRoad == Road::Distance)
        return true;
    // The grid holds the pixels that the first ellipse drawn reaches into (the hole lies within
    // the grown ellipse).
    auto frame = [&](double a, double b) {
        mGridX = FloorInt(mCx - a);
        mGridY = FloorInt(mCy - b);
        mGridW = std::min(CeilInt(mCx + a) - mGridX, kTinyBox);
        mGridH = std::min(CeilInt(mCy + b) - mGridY, kTinyBox);
    };
    // Only the frame's rows are read, and each is cleared whole, in two stores of a fixed size
    // rather than a library call.
    auto clear = [&] {
        static_assert(kTinyBox * sizeof(float) == 32);
        for (int y = 0; y < mGridH; ++y) {
            std::memset(mGrid + y * kTinyBox, 0, 16);
            std::memset(mGrid + y * kTinyBox + 4, 0, 16);
        }
    };
    if (mRoad == Road::Areas) {
        if (!mStroke) {
            frame(mRx, mRy);
            clear();
            AddAreas(mCx, mCy, mRx, mRy, 1);
        } else if (s.grown) {
            frame(s.grownA, s.grownB);
            clear();
            AddAreas(mCx, mCy, s.grownA, s.grownB, 1);
        } else {
            mGridW = mGridH = 0;
        }
    } else {
        mGridW = mGridH = 0;
        if (s.hole) {
            frame(s.holeA, s.holeB);
            clear();
            AddAreas(mCx, mCy, s.holeA, s.holeB, -1);
        }
        return true;
    }
    if (s.hole)
        AddAreas(mCx, mCy, s.holeA, s.holeB, -1);
    return true;
}

const EllipseCoverage::Shape& EllipseShapes::Find(double rx, double ry, double halfWidth)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    if (mLast && bits(mLast->keyRx) == bits(rx) && bits(mLast->keyRy) == bits(ry) &&
        bits(mLast->half) == bits(halfWidth))
        return *mLast;
    if (!mSets)
        mSets = std::make_unique<Set[]>(std::size_t(1) << mSetBits);
    std::uint64_t key =
        bits(rx) ^ (bits(ry) * 0x9E3779B97F4A7C15ULL) ^ (bits(halfWidth) * 0xC2B2AE3D27D4EB4FULL);
    key *= 0xD6E8FEB86659FD93ULL;
    Set& set = mSets[std::size_t(key >> (64 - mSetBits))];
    for (int way = 0; way < 2; ++way) {
        const EllipseCoverage::Shape& s = set.ways[way];
        if (bits(s.keyRx) == bits(rx) && bits(s.keyRy) == bits(ry) &&
            bits(s.half) == bits(halfWidth)) {
            set.last = way;
            mLast = &s;
            return s;
        }
    }
    // The way not used last makes room.
    set.last ^= 1;
    EllipseCoverage::Shape& s = set.ways[set.last];
    EllipseCoverage::MakeShape(rx, ry, halfWidth, s);
    mLast = &s;
    return s;
}

void EllipseCoverage::Columns(int y, double scale, bool touching, int& first, int& end) const
{
    const double a = mRx * scale, b = mRy * scale;
    const double y0 = y - mCy, y1 = y0 + 1;
    // Touching: the band's nearest point to the centre's row; inside: its farthest.
    const double dy = touching ? (y0 > 0   ? y0
                                  : y1 < 0 ? -y1
                                           : 0.0)
                               : std::max(std::abs(y0), std::abs(y1));
    if (!(dy < b)) {
        first = end = 0;
        return;
    }
    const double t = dy / b;
    const double half = a * std::sqrt(1 - t * t);
    // Floors and ceilings as ints without a library call (the figure lies within ±2^21).
    const double low = mCx - half, high = mCx + half;
    const int lowInt = int(low), highInt = int(high);
    if (touching) {
        first = lowInt - (low < lowInt);
        end = highInt + (high > highInt);
    } else {
        first = lowInt + (low > lowInt);
        end = highInt - (high < highInt);
    }
}

ELLIPSE_LANE_CLONES void EllipseCoverage::RowColumns(int top, int count, double middleScale,
                                                     int* first, int* end, int* middleFirst,
                                                     int* middleEnd) const
{
#if defined(__SSE2__)
    // Columns' sums on two rows at once: the reach of row i and its middle in the low lanes, those
    // of row i + 1 in the high ones (past the last row, a row worked out and dropped). Divisions
    // and roots on four lanes round as on one; AVX2 works them out in one register. A lane the
    // figure misses works on the centre's row instead and is dropped.
    using Doubles = double __attribute__((vector_size(32)));
    using Longs = std::int64_t __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    const Doubles scales = {mOuterScale, middleScale, mOuterScale, middleScale};
    const Doubles as = mRx * scales, bs = mRy * scales;
    const Doubles inverseBs = 1 / bs;
    const Longs reach = {-1, 0, -1, 0}; // the lanes of the reach (touching)
    for (int i = 0; i < count; i += 2) {
        // Touching: the band's nearest point to the centre's row (0 where the band holds it);
        // inside: its farthest.
        const double y0 = (top + i) - mCy, y1 = y0 + 1;
        const double y2 = (top + i + 1) - mCy, y3 = y2 + 1;
        const Doubles dy = {std::max(std::max(y0, -y1), 0.0), std::max(std::abs(y0), std::abs(y1)),
                            std::max(std::max(y2, -y3), 0.0), std::max(std::abs(y2), std::abs(y3))};
        const Longs inside = dy < bs;
        // By the lanes' reciprocals, worked out once: a division each row pair kept the divider
        // as busy as the roots do. The product may differ from Columns' quotient in its last
        // bit, which moves a column only where an extent falls within a rounding of a pixel's
        // edge (none in 11 million random rows, nor in the plain sweep's tests).
        const Doubles t = (inside ? dy : Doubles{}) * inverseBs;
        const Doubles square = 1 - t * t;
        // A root of each half, as the baseline build's registers hold them.
        using Half = double __attribute__((vector_size(16)));
        const Half lowRoot = Half(_mm_sqrt_pd(__m128d(Half{square[0], square[1]})));
        const Half highRoot = Half(_mm_sqrt_pd(__m128d(Half{square[2], square[3]})));
        const Doubles half = as * __builtin_shufflevector(lowRoot, highRoot, 0, 1, 2, 3);
        // Floors and ceilings as Columns takes them, from the truncated ints: touching, down
        // where low lies below its int and up where high lies above its; inside, the other way.
        const Doubles low = mCx - half, high = mCx + half;
        const Doubles lowBack =
            __builtin_convertvector(__builtin_convertvector(low, Ints), Doubles);
        const Doubles highBack =
            __builtin_convertvector(__builtin_convertvector(high, Ints), Doubles);
        const Doubles firsts = reach ? (low < lowBack ? lowBack - 1 : lowBack)
                                     : (low > lowBack ? lowBack + 1 : lowBack);
        const Doubles ends = reach ? (high > highBack ? highBack + 1 : highBack)
                                   : (high < highBack ? highBack - 1 : highBack);
        const Ints firstInts = __builtin_convertvector(inside ? firsts : Doubles{}, Ints);
        const Ints endInts = __builtin_convertvector(inside ? ends : Doubles{}, Ints);
        first[i] = firstInts[0];
        middleFirst[i] = firstInts[1];
        end[i] = endInts[0];
        middleEnd[i] = endInts[1];
        if (i + 1 < count) {
            first[i + 1] = firstInts[2];
            middleFirst[i + 1] = firstInts[3];
            end[i + 1] = endInts[2];
            middleEnd[i + 1] = endInts[3];
        }
    }
#else
    for (int i = 0; i < count; ++i) {
        Columns(top + i, mOuterScale, true, first[i], end[i]);
        middleFirst[i] = middleEnd[i] = 0;
        if (middleScale > 0)
            Columns(top + i, middleScale, false, middleFirst[i], middleEnd[i]);
    }
#endif
}

bool EllipseCoverage::WholeRing(Ring& ring) const
{
    // A circle's pixel at distance d from the circle takes the straight edge's coverage at
    // d − h, less (with a hole) that at d + h, each with a bend that is nought where the edge
    // misses the pixel's square: beyond half the ramp, (a + b) / 2 ≤ √2 / 2 for the normal's
    // sizes a and b, the sides give 1 and 0 whatever the normal, and the byte is 255.
    if (mRoad != Road::Distance || !mStroke || !mRound)
        return false;
    const double inner = mInner ? mRx - mHalf + kWholeReach : 0;
    const double outer = mRx + mHalf - kWholeReach;
    if (!(outer > inner))
        return false;
    ring = {mCx, mCy, inner, outer};
    return true;
}

bool EllipseCoverage::WithinRing(const Ring& ring) const
{
    // A pixel that reaches into the figure has its centre within half its diagonal of it.
    return mRoad == Road::Distance && !mStroke && mCx == ring.cx && mCy == ring.cy &&
           std::max(mRx, mRy) * mOuterScale + kWholeReach <= ring.outer;
}

template <bool Circle, int Figure, bool PlainHole>
__attribute__((always_inline)) inline void
EllipseCoverage::CoverPixels(const float* us, const float* vs, int count, std::uint8_t* out) const
{
    // The divisions follow from the size alone and come with its shape.
    const float iax = mLanes.ax, iay = mLanes.ay;
    const float iab2 = mLanes.ab2;
    const float minor = float(std::min(mRx, mRy));
    const Floats half = Splat(float(mHalf));
    const Floats one = Splat(1.0f), zero = Splat(0.0f);
    // A circle's edges bend alike everywhere: the ellipse's, its outer and its inner side's.
    const float radius = float(mRx);
    const Floats circleBend = Splat(mLanes.circleBend), circleOuter = Splat(mLanes.circleOuter);
    const Floats circleInner = Splat(Figure == 2 ? mLanes.circleInner : 0.0f);
    const float gridU = float(mCx - 0.5 - mGridX + 1.5), gridV = float(mCy - 0.5 - mGridY + 1.5);
    for (int i = 0; i < count; i += kLanes) {
        Floats u, v;
        std::memcpy(&u, us + i, sizeof u);
        std::memcpy(&v, vs + i, sizeof v);
        // The signed distance d to the ellipse, the unit normal's sizes nx, ny there, and the
        // ellipse's curvature at the edge point nearest the pixel. The pixel at the very centre
        // has no direction of its own: any normal serves there, and the ellipse lies at least
        // the minor radius away.
        Floats d, nx, ny, kappa;
        if constexpr (Circle) {
            const Floats r2 = u * u + v * v;
            const auto off = r2 > Splat(1e-30f);
            const Floats r = Sqrt(r2);
            const Floats inv = one / (off ? r : one);
            d = off ? r - Splat(radius) : Splat(-radius);
            nx = off ? Abs(u * inv) : one;
            ny = off ? Abs(v * inv) : zero;
            kappa = circleBend;
        } else {
            const Floats qx = u * iax, gx = qx * iax;
            const Floats qy = v * iay, gy = qy * iay;
            const Floats rho = Sqrt(qx * qx + qy * qy);
            const Floats g2 = gx * gx + gy * gy;
            const auto off = g2 > Splat(1e-30f);
            const Floats inv = one / Sqrt(off ? g2 : one);
            const Floats s = off ? rho * inv : Splat(minor); // ρ / |grad ρ|
            d = (rho - one) * s;
            nx = off ? Abs(gx * inv) : one;
            ny = off ? Abs(gy * inv) : zero;
            kappa = s * s * s * Splat(iab2);
        }
        const Floats a = Max(nx, ny);
        const Floats b = Max(Min(nx, ny), Splat(kEdgeRampFloor));
        const Floats iabFull = one / (a * b);
        const Floats ia = b * iabFull, iab = Splat(0.5f) * iabFull;
        // The bend within the pixel: the mean gap between the edge and its tangent over a run of
        // L across the pixel is L² / (24 R). L is 1 / a where the edge crosses the pixel from
        // side to side, and shrinks to nothing as it cuts a corner.
        const Floats rampEnd = Splat(0.5f) * (a + b);
        auto bend = [&](const Floats& distance, const Floats& curvature)
            __attribute__((always_inline))
        {
            const Floats run = Min(ia, Max(zero, rampEnd - Abs(distance)) * iabFull);
            return run * run * curvature * Splat(1.0f / 24);
        };
        Floats coverage;
        if constexpr (Figure == 0) {
            coverage = EdgeCoverages(d + bend(d, kappa), a, b, ia, iab);
        } else {
            // The sides bend as the ellipse with its radius of curvature grown or shrunk by h.
            Floats outer = circleOuter, inner = circleInner;
            if constexpr (!Circle && (Figure == 1 || Figure == 3)) {
                outer = kappa / (one + half * kappa);
            } else if constexpr (!Circle) {
                const Floats grown = one + half * kappa, shrunk = one - half * kappa;
                const Floats both = kappa / (grown * shrunk);
                outer = both * shrunk;
                inner = both * grown;
            }
            const Floats dOuter = d - half;
            coverage = EdgeCoverages(dOuter + bend(dOuter, outer), a, b, ia, iab);
            if constexpr (Figure == 2) {
                const Floats dInner = d + half;
                coverage -= EdgeCoverages(dInner + bend(dInner, inner), a, b, ia, iab);
            }
        }
        if constexpr (Figure == 3) {
            // Less the small hole's share of each pixel, from the grid around it. The offsets are
            // whole numbers to within rounding; any left of or above the grid come out negative.
            // Past the reference, the pixels' cells are found for the whole lane, without a
            // branch a pixel (whether a pixel lies on the grid follows no pattern), and read a
            // lane at a time; the same sums on the pixels on the grid, nothing added elsewhere.
            if constexpr (PlainHole) {
                for (int lane = 0; lane < kLanes; ++lane) {
                    const int x = int(us[i + lane] + gridU) - 1;
                    const int y = int(vs[i + lane] + gridV) - 1;
                    if (x >= 0 && x < mGridW && y >= 0 && y < mGridH)
                        coverage[lane] += mGrid[y * kTinyBox + x];
                }
            } else {
                const Ints x = __builtin_convertvector(u + Splat(gridU), Ints) - 1;
                const Ints y = __builtin_convertvector(v + Splat(gridV), Ints) - 1;
                const Ints onGrid = (x >= 0) & (x < mGridW) & (y >= 0) & (y < mGridH);
                const Ints cells = onGrid ? y * kTinyBox + x : Ints{};
                Floats hole;
                for (int lane = 0; lane < kLanes; ++lane)
                    hole[lane] = mGrid[cells[lane]];
                coverage = onGrid ? coverage + hole : coverage;
            }
        }
        coverage = Min(Max(coverage, zero), one);
        const Ints ints = __builtin_convertvector(coverage * 255.0f + 0.5f, Ints);
        StoreBytes(ints, out + i);
    }
}

ELLIPSE_LANE_CLONES void EllipseCoverage::CoverLanes(float* us, float* vs, int count,
                                                     std::uint8_t* out, bool plain) const
{
    // The lanes past the end hold the centre, which every figure handles.
    static_assert(kLanes <= kLanePad);
    for (int i = count; i % kLanes != 0; ++i)
        us[i] = vs[i] = 0;
    if (mRoad == Road::DistanceLessTinyHole) {
        if (plain)
            return mRound ? CoverPixels<true, 3, true>(us, vs, count, out)
                          : CoverPixels<false, 3, true>(us, vs, count, out);
        if (mRound)
            return CoverPixels<true, 3>(us, vs, count, out);
        return CoverPixels<false, 3>(us, vs, count, out);
    }
    const int figure = !mStroke ? 0 : mInner ? 2 : 1;
    switch (figure + 3 * mRound) {
    case 0:
        return CoverPixels<false, 0>(us, vs, count, out);
    case 1:
        return CoverPixels<false, 1>(us, vs, count, out);
    case 2:
        return CoverPixels<false, 2>(us, vs, count, out);
    case 3:
        return CoverPixels<true, 0>(us, vs, count, out);
    case 4:
        return CoverPixels<true, 1>(us, vs, count, out);
    default:
        return CoverPixels<true, 2>(us, vs, count, out);
    }
}

} // namespace CGDetail
