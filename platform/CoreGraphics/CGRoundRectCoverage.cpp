#include "CoreGraphics/CGRoundRectCoverage.h"

#include "CoreGraphics/CGWholePixels.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

// The lane kernels (grid points, narrow blocks) are built twice, for the baseline and for AVX2,
// and the processor's own is picked when the program loads: AVX holds four lanes in a register
// where the baseline takes two pairs, and the three-operand encoding saves the copies between
// registers. Since AVX2 alone brings no fused multiply-add, every operation rounds as in the
// baseline build and the bytes are the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROUND_RECT_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ROUND_RECT_LANE_CLONES
#endif

namespace CGDetail {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// P(x) of asin(x) = π/2 − √(1 − x) P(x) for 0 <= x <= 1, a polynomial fit within 2e-8 of asin:
// for a double or a lane of them, with the same operations in the same order either way. (The
// lanes travel by reference: passed by value, wide ones would take an ABI that depends on the
// build's instruction set.)
template <class T>
inline void AsinPolynomial(const T& x, T& p)
{
    p = T{} - 0.0012624911;
    p = p * x + 0.0066700901;
    p = p * x - 0.0170881256;
    p = p * x + 0.0308918810;
    p = p * x - 0.0501743046;
    p = p * x + 0.0889789874;
    p = p * x - 0.2145988016;
    p = p * x + 1.5707963050;
}

// asin(x) for 0 <= x <= 1 from the fit: every point of a corner's grid takes one, and the
// library's asin costs several times more.
inline double QuickAsin(double x)
{
    double p;
    AsinPolynomial(x, p);
    return kHalfPi - std::sqrt(1 - x) * p;
}

// OutsideQuarterDisc with `Precise` taking the library's asin (for large corners, whose pixels
// each hold a small share of the unit disc, so that the fit's error would show).
template <bool Precise>
inline double Outside(double u, double v)
{
    if (u * u + v * v <= 1)
        return 0;
    // The circle leaves the box through its top side at (s, v) and its right side at (u, t); the
    // disc's part of the box is the rectangle left of s, the sector between the two points and
    // the triangles they make with the origin. The sector's angle has the sine of the two unit
    // vectors' cross product, so one asin does.
    const double s = std::sqrt(std::max(0.0, 1 - v * v));
    const double t = std::sqrt(std::max(0.0, 1 - u * u));
    const double sine = std::clamp(u * v - s * t, 0.0, 1.0);
    const double sector = Precise ? std::asin(sine) : QuickAsin(sine);
    return u * v - 0.5 * (v * s + u * t + sector);
}

// Four lanes at a time: GCC's vector types, which the compiler maps to AVX registers in the AVX2
// build and to pairs of SSE2 registers or plain lanes elsewhere.
using Doubles = double __attribute__((vector_size(32)));
constexpr int kLanes = int(sizeof(Doubles) / sizeof(double));

// The square roots of v's lanes, in place: a half at a time, the halves taken out and put back
// in registers (through memory, a wide load of two narrow stores waits for both to land).
inline void Sqrt(Doubles& v)
{
#if defined(__SSE2__)
    using Half = double __attribute__((vector_size(16)));
    const Half low = Half(_mm_sqrt_pd(__m128d(__builtin_shufflevector(v, v, 0, 1))));
    const Half high = Half(_mm_sqrt_pd(__m128d(__builtin_shufflevector(v, v, 2, 3))));
    v = __builtin_shufflevector(low, high, 0, 1, 2, 3);
#else
    for (int i = 0; i < kLanes; ++i)
        v[i] = std::sqrt(v[i]);
#endif
}

// The places of the boundaries first, first + 1, ... first + count (whole pixels) in a corner's
// box, measured from its ellipse's centre in units of the semi-axis: Unit((b − centre) × over)
// where `outward`, Unit((centre − b) × over) otherwise, into place[], with √(1 − place²) (not
// below 0) into root[], as Grid works them out one by one. The lanes run on to the end of their
// last group: both arrays must have room.
ROUND_RECT_LANE_CLONES void Places(int first, int count, double centre, double over, bool outward,
                                   double* place, double* root)
{
    const Doubles zero = {}, one = zero + 1;
    for (int i = 0; i <= count; i += kLanes) {
        Doubles b = zero + double(first + i);
        for (int k = 0; k < kLanes; ++k)
            b[k] += k;
        const Doubles scaled = outward ? (b - centre) * over : (centre - b) * over;
        // std::clamp(scaled, 0.0, 1.0) and std::max(0.0, 1 − p²), by their comparisons.
        const Doubles high = one < scaled ? one : scaled;
        const Doubles p = scaled < zero ? zero : high;
        const Doubles w = one - p * p;
        Doubles r = zero < w ? w : zero;
        Sqrt(r);
        __builtin_memcpy(place + i, &p, sizeof p);
        __builtin_memcpy(root + i, &r, sizeof r);
    }
}

// One band of a figure's grid, its top corners' or its bottom ones': Outside<false> of the
// points (u[i], v[j]) into out[j * stride + i], for i < columns and j < rows, given
// t[i] = √(1 − u[i]²) and s[j] = √(1 − v[j]²). The lanes run past each row's end to a multiple of
// their width: u and t must hold numbers there, and out must have room past the last row (the
// rows that follow are written after).
struct LaneBand {
    const double *u, *t;
    int columns;
    const double *v, *s;
    int rows, stride;
    double* out;
};

// The bands' grids, with the operations of Outside<false> in the same order, so the same values.
ROUND_RECT_LANE_CLONES void OutsideLanes(const LaneBand* bands, int count)
{
    const Doubles zero = {}, one = zero + 1, half = zero + 0.5, halfPi = zero + kHalfPi;
    for (int k = 0; k < count; ++k) {
        const LaneBand& band = bands[k];
        const double *u = band.u, *t = band.t;
        double* out = band.out;
        for (int j = 0; j < band.rows; ++j, out += band.stride) {
            const Doubles V = zero + band.v[j], S = zero + band.s[j], vv = V * V;
            for (int i = 0; i < band.columns; i += kLanes) {
                Doubles U, T;
                __builtin_memcpy(&U, u + i, sizeof U);
                __builtin_memcpy(&T, t + i, sizeof T);
                const Doubles uv = U * V;
                Doubles sine = uv - S * T;
                sine = sine < zero ? zero : sine;
                sine = one < sine ? one : sine;
                Doubles root = one - sine, p;
                Sqrt(root);
                AsinPolynomial(sine, p);
                const Doubles sector = halfPi - root * p;
                const Doubles g = uv - half * (V * S + U * T + sector);
                const Doubles result = U * U + vv <= one ? zero : g;
                __builtin_memcpy(out + i, &result, sizeof result);
            }
        }
    }
}

// How much of [a, a + 1] lies within [low, high].
inline double Overlap(double a, double low, double high)
{
    return std::max(0.0, std::min(a + 1, high) - std::max(a, low));
}

inline double Unit(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// Corner pixels whose share of the unit disc is at least this small keep the fit's error
// under a hundredth of a level.
constexpr double kQuickArea = 4096;

// Adds `sign` times the coverage of `f` to cov[0 .. count − 1], pixels [x0, x0 + count) of row y.
// Where the figure's corners are gridded, their notches come from the grids.
template <class Corners>
void AddFigure(const AxisRoundRect& f, const Corners& corners, double sign, int y, int x0,
               int count, double* cov)
{
    const double oy = Overlap(y, f.top, f.bottom);
    if (oy <= 0)
        return;
    const int from = std::max(x0, FloorInt(f.left));
    const int to = std::min(x0 + count, CeilInt(f.right));
    for (int x = from; x < to; ++x)
        cov[x - x0] += sign * oy * Overlap(x, f.left, f.right);
    if (!(f.rx > 0 && f.ry > 0))
        return;
    if (corners.gridded) {
        const double area = sign * f.rx * f.ry;
        for (const auto& c : corners.grid) {
            const int j = y - c.y0;
            if (j < 0 || j >= c.ny)
                continue;
            const int first = std::max(x0, c.x0), end = std::min(x0 + count, c.x0 + c.nx);
            const double* top = corners.g + c.at + j * c.stride - c.x0;
            const double* bottom = top + c.stride;
            const double scale = area * c.sign;
            for (int x = first; x < end; ++x)
                cov[x - x0] -= scale * ((bottom[x + 1] - bottom[x]) - (top[x + 1] - top[x]));
        }
        return;
    }
    const double overRx = 1 / f.rx, overRy = 1 / f.ry;
    const double area = sign * f.rx * f.ry;
    const bool precise = f.rx * f.ry > kQuickArea;
    // Each corner's box, the row's span [v0, v1] in it and each column boundary's place u in it,
    // measured outward from the ellipse's centre in units of the semi-axes.
    for (int vertical = 0; vertical < 2; ++vertical) {
        double v0, v1;
        if (vertical == 0) {
            const double cy = f.top + f.ry;
            v0 = Unit((cy - (y + 1)) * overRy);
            v1 = Unit((cy - y) * overRy);
        } else {
            const double cy = f.bottom - f.ry;
            v0 = Unit((y - cy) * overRy);
            v1 = Unit((y + 1 - cy) * overRy);
        }
        if (!(v1 > v0))
            continue;
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const double low = horizontal == 0 ? f.left : f.right - f.rx;
            const double high = horizontal == 0 ? f.left + f.rx : f.right;
            const int first = std::max(x0, FloorInt(low));
            const int end = std::min(x0 + count, CeilInt(high));
            if (first >= end)
                continue;
            // The notch's area left of each column boundary (outward from the centre) at the
            // row's two edges: a pixel's share is the difference of its two boundaries'.
            const double cx = horizontal == 0 ? high : low;
            double previous0 = 0, previous1 = 0;
            for (int x = first; x <= end; ++x) {
                const double u =
                    horizontal == 0 ? Unit((cx - x) * overRx) : Unit((x - cx) * overRx);
                const double g0 = precise ? Outside<true>(u, v0) : Outside<false>(u, v0);
                const double g1 = precise ? Outside<true>(u, v1) : Outside<false>(u, v1);
                if (x > first) {
                    // Left corners grow outward to the left: the boundary on the pixel's left
                    // holds more of the notch.
                    const double share = horizontal == 0 ? (previous1 - previous0) - (g1 - g0)
                                                         : (g1 - g0) - (previous1 - previous0);
                    cov[x - 1 - x0] -= area * share;
                }
                previous0 = g0;
                previous1 = g1;
            }
        }
    }
}

// AddFigure for the block of pixels [x0, x0 + columns) x [y0, y0 + rows), row after row, with
// each pixel taking the same terms in the same order; the figure's corners gridded or square.
// Its loops run a few pixels each, shorter than the vectoriser's set-up pays for.
template <class Corners>
__attribute__((optimize("no-tree-vectorize"))) void
AddFigureBlock(const AxisRoundRect& f, const Corners& corners, double sign, int y0, int x0,
               int rows, int columns, double* cov)
{
    const int top = std::max(y0, FloorInt(f.top));
    const int bottom = std::min(y0 + rows, CeilInt(f.bottom));
    const int from = std::max(x0, FloorInt(f.left));
    const int to = std::min(x0 + columns, CeilInt(f.right));
    if (top >= bottom || from >= to)
        return;
    double across[RoundRectCoverage::kMostBlock];
    for (int x = from; x < to; ++x)
        across[x - from] = Overlap(x, f.left, f.right);
    for (int y = top; y < bottom; ++y) {
        const double oy = Overlap(y, f.top, f.bottom);
        if (oy <= 0)
            continue;
        const double down = sign * oy;
        double* line = cov + (y - y0) * columns - x0;
        for (int x = from; x < to; ++x)
            line[x] += down * across[x - from];
    }
    if (!(f.rx > 0 && f.ry > 0))
        return;
    // Every row a corner's box touches lies across the figure, so none of them is left out
    // above.
    const double area = sign * f.rx * f.ry;
    for (const auto& c : corners.grid) {
        const int first = std::max(x0, c.x0), end = std::min(x0 + columns, c.x0 + c.nx);
        const int firstRow = std::max(y0, c.y0), endRow = std::min(y0 + rows, c.y0 + c.ny);
        const double scale = area * c.sign;
        for (int y = firstRow; y < endRow; ++y) {
            const double* upper = corners.g + c.at + (y - c.y0) * c.stride - c.x0;
            const double* lower = upper + c.stride;
            double* line = cov + (y - y0) * columns - x0;
            for (int x = first; x < end; ++x)
                line[x] -= scale * ((lower[x + 1] - lower[x]) - (upper[x + 1] - upper[x]));
        }
    }
}

// Each of a lane group of pixels' overlap with [low, high], pixel `first + i` in lane i, with
// std::min and std::max's comparisons. (Given back through `out`: a vector this wide is not
// returned in registers on the baseline ABI.)
__attribute__((always_inline)) inline void PixelOverlaps(int first, double low, double high,
                                                         Doubles& out)
{
    const Doubles zero = {};
    Doubles a = zero + double(first);
    for (int i = 0; i < kLanes; ++i)
        a[i] += i;
    Doubles end = a + 1;
    end = high < end ? zero + high : end;
    const Doubles start = a < low ? zero + low : a;
    const Doubles d = end - start;
    out = zero < d ? d : zero;
}

// A figure's rect product over a narrow block's rows, signed: each pixel's overlap of the
// figure's sides across times its overlap down, written by the first figure of the block and
// added by the others. The overlaps use std::min and std::max's comparisons. The rows are taken a
// whole lane group at a time: the rows past `rows` to the end of the last group are worked out
// too (cov must have room for them) and not read, every figure of the block writing or adding
// the same ones.
template <bool First>
__attribute__((always_inline)) inline void AddRectNarrow(const AxisRoundRect& f, double sign,
                                                         int y0, int x0, int rows, double* cov)
{
    constexpr int kNarrow = RoundRectCoverage::kNarrow, kGroups = kNarrow / kLanes;
    Doubles across[kGroups];
    for (int h = 0; h < kGroups; ++h)
        PixelOverlaps(x0 + h * kLanes, f.left, f.right, across[h]);
    // The overlaps down, a lane group of rows at a time.
    for (int r0 = 0; r0 < rows; r0 += kLanes) {
        Doubles downs;
        PixelOverlaps(y0 + r0, f.top, f.bottom, downs);
        downs *= sign;
        for (int i = 0; i < kLanes; ++i) {
            const double down = downs[i];
            Doubles* line = reinterpret_cast<Doubles*>(cov + (r0 + i) * kNarrow);
            for (int h = 0; h < kGroups; ++h)
                line[h] = First ? down * across[h] : line[h] + down * across[h];
        }
    }
}

// AddFigureBlock for a block at most RoundRectCoverage::kNarrow pixels across, each of its rows
// in that many lanes from x0 (cov holds rows x kNarrow values; the lanes past `columns` are
// worked out and not read). Each pixel takes the same terms in the same order; pixels beyond the
// figure, or beyond a corner's box, take terms of 0 instead of none, which leave their sums as
// they are. The first figure of a block writes its terms rather than adding them to 0. The
// corners' rows are read a row of lanes from the block's left edge, up to a row of lanes before
// and after a corner's points, whatever lies there being masked.
template <bool First, class Corners>
ROUND_RECT_LANE_CLONES void AddFigureNarrow(const AxisRoundRect& f, const Corners& corners,
                                            double sign, int y0, int x0, int rows, int columns,
                                            double* cov)
{
    constexpr int kNarrow = RoundRectCoverage::kNarrow, kGroups = kNarrow / kLanes;
    using Mask = long long __attribute__((vector_size(sizeof(Doubles))));
    const Doubles zero = {};
    // kFrom[kNarrow − i + j] is all ones for lanes j >= i.
    static constexpr long long kFrom[3 * kNarrow] = {
        0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    AddRectNarrow<First>(f, sign, y0, x0, rows, cov);
    if (!(f.rx > 0 && f.ry > 0))
        return;
    const double area = sign * f.rx * f.ry;
    for (const auto& c : corners.grid) {
        const int first = std::max(x0, c.x0), end = std::min(x0 + columns, c.x0 + c.nx);
        const int firstRow = std::max(y0, c.y0), endRow = std::min(y0 + rows, c.y0 + c.ny);
        if (first >= end || firstRow >= endRow)
            continue;
        const double scale = area * c.sign;
        // The lanes of the box's columns: those from `first` on less those from `end` on.
        Mask keep[kGroups];
        for (int h = 0; h < kGroups; ++h) {
            Mask from, past;
            __builtin_memcpy(&from, kFrom + kNarrow - (first - x0) + h * kLanes, sizeof from);
            __builtin_memcpy(&past, kFrom + kNarrow - (end - x0) + h * kLanes, sizeof past);
            keep[h] = from & ~past;
        }
        for (int y = firstRow; y < endRow; ++y) {
            const double* upper = corners.g + c.at + (y - c.y0) * c.stride - c.x0 + x0;
            const double* lower = upper + c.stride;
            Doubles* line = reinterpret_cast<Doubles*>(cov + (y - y0) * kNarrow);
            for (int h = 0; h < kGroups; ++h) {
                Doubles u0, u1, l0, l1;
                __builtin_memcpy(&u0, upper + h * kLanes, sizeof u0);
                __builtin_memcpy(&u1, upper + h * kLanes + 1, sizeof u1);
                __builtin_memcpy(&l0, lower + h * kLanes, sizeof l0);
                __builtin_memcpy(&l1, lower + h * kLanes + 1, sizeof l1);
                const Doubles term = scale * ((l1 - l0) - (u1 - u0));
                line[h] -= keep[h] ? term : zero;
            }
        }
    }
}

// AddFigureNarrow for a figure whose corners' boxes keep apart (see CornerBoxes), working out
// the corners' points as it goes rather than reading them from grids. Each column boundary of
// the block (x0 + i) has its place in the box it bounds, the left one's up to the right box,
// the right one's from there (a boundary of both is the centre's side of each, 0 either way),
// and each row boundary its place in the top or the bottom box: a row of boundaries' points
// holds the values of the grids' points, by the same operations, at each box's boundaries. A
// pixel lies in at most one corner's box, so it takes that corner's term alone, as it does
// with the others' terms of 0 from the grids.
template <bool First, class Root>
__attribute__((always_inline)) inline void AsTheyGo(const AxisRoundRect& f,
                                                    const CornerBoxes& boxes, double sign, int y0,
                                                    int x0, int rows, int columns, double* cov)
{
    constexpr int kNarrow = RoundRectCoverage::kNarrow, kGroups = kNarrow / kLanes;
    static_assert(kGroups == 2);
    const Doubles zero = {}, one = zero + 1, half = zero + 0.5, halfPi = zero + kHalfPi;
    AddRectNarrow<First>(f, sign, y0, x0, rows, cov);
    if (!(f.rx > 0 && f.ry > 0))
        return;
    const double area = sign * f.rx * f.ry;
    // The column boundaries' places u and √(1 − u²), as Places works them out: the block's
    // boundaries up to its last column's right one, in `groups` lane groups. The first two groups
    // are always worked out, the points past the block's boundaries standing for columns past
    // the block, worked out and not read; the third is wanted only for a block of kNarrow
    // columns.
    const int groups = (columns + kLanes) / kLanes;
    // With u² and u × t, the same for every row boundary's points.
    Doubles U[kGroups + 1], T[kGroups + 1], UU[kGroups + 1], UT[kGroups + 1];
    const Doubles cxL = zero + boxes.cxL, cxR = zero + boxes.cxR, overRx = zero + boxes.overRx;
    const Doubles x0R = zero + double(boxes.x0R);
    for (int h = 0; h < groups || h < kGroups; ++h) {
        Doubles b = zero + double(x0 + h * kLanes);
        for (int i = 0; i < kLanes; ++i)
            b[i] += i;
        const Doubles towardLeft = (cxL - b) * overRx, towardRight = (b - cxR) * overRx;
        const Doubles scaled = b < x0R ? towardLeft : towardRight;
        const Doubles high = one < scaled ? one : scaled;
        const Doubles p = scaled < zero ? zero : high;
        const Doubles pp = p * p, w = one - pp;
        Doubles r = zero < w ? w : zero;
        Root::Of(r);
        U[h] = p;
        T[h] = r;
        UU[h] = pp;
        UT[h] = p * r;
    }
    // Each column's corner factor in the top and the bottom boxes: the area, against x and y
    // for the left and top corners (AddFigureNarrow's scale), 0 outside the boxes. A pixel
    // outside them so takes a term of ±0 (the points are finite), which leaves its sum as it is
    // or turns a −0 into +0: the same byte.
    Doubles topScale[kGroups], bottomScale[kGroups];
    using Mask = long long __attribute__((vector_size(sizeof(Doubles))));
    for (int h = 0; h < kGroups; ++h) {
        Doubles x = zero + double(x0 + h * kLanes);
        for (int i = 0; i < kLanes; ++i)
            x[i] += i;
        const Mask inLeft = (zero + double(boxes.x0L) <= x) & (x < zero + double(boxes.endL));
        const Mask inRight = (x0R <= x) & (x < zero + double(boxes.endR));
        const Doubles plus = zero + area, minus = zero - area;
        const Doubles right = inRight ? minus : zero;
        topScale[h] = inLeft ? plus : right;
        // The bottom corners' factors are the top ones' negated: 0 − (±area) is ∓area, and
        // 0 − 0 is +0, the values of area × ∓1 and of the 0 outside the boxes.
        bottomScale[h] = zero - topScale[h];
    }
    // The points of a row boundary at place v, s = √(1 − v²): Outside<false> as OutsideLanes
    // works it out; all 0 at v = 0 (a boundary at or past the centre's side of its box).
    // The first two lane groups are always worked out, the third only where it is wanted.
    auto point = [&](const Doubles& V, const Doubles& S, const Doubles& vv, int h, Doubles& out)
        __attribute__((always_inline))
    {
        const Doubles uv = U[h] * V;
        Doubles sine = uv - S * T[h];
        sine = sine < zero ? zero : sine;
        sine = one < sine ? one : sine;
        Doubles root = one - sine, p;
        Root::Of(root);
        AsinPolynomial(sine, p);
        const Doubles sector = halfPi - root * p;
        const Doubles g = uv - half * (V * S + UT[h] + sector);
        out = UU[h] + vv <= one ? zero : g;
    };
    auto points = [&](double v, double s, Doubles* out) __attribute__((always_inline))
    {
        if (v == 0) {
            for (int h = 0; h <= kGroups; ++h)
                out[h] = zero;
            return;
        }
        const Doubles V = zero + v, S = zero + s, vv = V * V;
        for (int h = 0; h < kGroups; ++h)
            point(V, S, vv, h, out[h]);
        if (groups > kGroups)
            point(V, S, vv, kGroups, out[kGroups]);
        else
            out[kGroups] = zero;
    };
    // The row boundaries of the block's rows in each band's boxes, their places (as Places works
    // them out, in lanes) and then their points, each independent of the others, before the
    // pixels' terms. The boundaries of a band's box are at most kGridCells + 1, two lane groups.
    constexpr int kBandBoundaries = 2 * kLanes;
    static_assert(RoundRectCoverage::kGridCells + 1 <= kBandBoundaries);
    // The top band's boundaries and then the bottom band's, one list: each band's lanes that run
    // past its boundaries are written over by the next band's or left unread.
    alignas(sizeof(Doubles)) double vs[2 * kBandBoundaries], ss[2 * kBandBoundaries];
    int firstRows[2], endRows[2], total = 0;
    for (int band = 0; band < 2; ++band) {
        firstRows[band] = std::max(y0, band ? boxes.y0B : boxes.y0T);
        endRows[band] = std::min(y0 + rows, band ? boxes.endB : boxes.endT);
        const double centre = band ? boxes.cyB : boxes.cyT;
        for (int j = 0; j <= endRows[band] - firstRows[band]; j += kLanes) {
            Doubles y = zero + double(firstRows[band] + j);
            for (int i = 0; i < kLanes; ++i)
                y[i] += i;
            const Doubles scaled = band ? (y - centre) * boxes.overRy : (centre - y) * boxes.overRy;
            const Doubles high = one < scaled ? one : scaled;
            const Doubles p = scaled < zero ? zero : high;
            const Doubles w = one - p * p;
            Doubles r = zero < w ? w : zero;
            Root::Of(r);
            __builtin_memcpy(vs + total + j, &p, sizeof p);
            __builtin_memcpy(ss + total + j, &r, sizeof r);
        }
        if (firstRows[band] < endRows[band])
            total += endRows[band] - firstRows[band] + 1;
    }
    // Each boundary row's points are wanted only as the differences across each column,
    // G[i + 1] − G[i], which a pixel's term takes from the row above it and the row below:
    // worked out once per boundary row rather than once per pixel row it bounds.
    Doubles D[2 * kBandBoundaries][kGroups];
    auto differences = [&](int n) __attribute__((always_inline))
    {
        Doubles G[kGroups + 1];
        points(vs[n], ss[n], G);
        for (int h = 0; h < kGroups; ++h)
            D[n][h] = __builtin_shufflevector(G[h], G[h + 1], 1, 2, 3, 4) - G[h];
    };
    // The boxes' outer edges are most often both at 1, the top band's first boundary and the
    // bottom band's last: the last then has the first's points, copied rather than worked out
    // again (the same place gives the same points, so this only saves the work).
    if (total > 0)
        differences(0);
    for (int n = 1; n < total - 1; ++n)
        differences(n);
    if (total > 1) {
        if (vs[total - 1] == vs[0]) {
            for (int h = 0; h < kGroups; ++h)
                D[total - 1][h] = D[0][h];
        } else {
            differences(total - 1);
        }
    }
    const Doubles* upper = D[0];
    for (int band = 0; band < 2; ++band) {
        const Doubles* scale = band ? bottomScale : topScale;
        const int count = endRows[band] - firstRows[band];
        if (count <= 0)
            continue;
        Doubles* line = reinterpret_cast<Doubles*>(cov + (firstRows[band] - y0) * kNarrow);
        const Doubles s0 = scale[0], s1 = scale[1];
        for (int j = 0; j < count; ++j, line += kGroups, upper += kGroups) {
            line[0] -= s0 * (upper[kGroups] - upper[0]);
            line[1] -= s1 * (upper[kGroups + 1] - upper[1]);
        }
        // Past the band's last boundary to the next band's first.
        upper += kGroups;
    }
}

// The square roots of AsTheyGo's lanes: a half at a time (Sqrt) in the baseline build, all four
// in one instruction where the processor has AVX2 (one takes as long as the other, and square
// roots are what the lanes wait on most).
struct HalvesRoot {
    __attribute__((always_inline)) static void Of(Doubles& v) { Sqrt(v); }
};

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Only ever inlined into AddBandAsTheyGoWide, whose target holds the instruction.
struct WideRoot {
    __attribute__((always_inline)) static void Of(Doubles& v)
    {
        __asm__("vsqrtpd %1, %0" : "=x"(v) : "x"(v));
    }
};

__attribute__((target("avx2"))) void AddBandAsTheyGoWide(const AxisRoundRect& outer,
                                                         const CornerBoxes& outerBoxes,
                                                         const AxisRoundRect* inner,
                                                         const CornerBoxes& innerBoxes, int y0,
                                                         int x0, int rows, int columns, double* cov)
{
    AsTheyGo<true, WideRoot>(outer, outerBoxes, 1, y0, x0, rows, columns, cov);
    if (inner)
        AsTheyGo<false, WideRoot>(*inner, innerBoxes, -1, y0, x0, rows, columns, cov);
}

// RoundRectCoverage::Apart's boxes, a figure's four floors and four ceilings taken in one
// rounding each and its two reciprocals in one division: the same values, since rounding toward
// either side and dividing give one result whatever the width they are taken in. True when the
// boxes are gridded and keep apart (figures with square corners are left to the caller).
__attribute__((target("avx2"))) bool ApartWide(const AxisRoundRect& f, CornerBoxes& boxes)
{
    static_assert(offsetof(AxisRoundRect, top) == offsetof(AxisRoundRect, left) + 8 &&
                  offsetof(AxisRoundRect, right) == offsetof(AxisRoundRect, left) + 16 &&
                  offsetof(AxisRoundRect, bottom) == offsetof(AxisRoundRect, left) + 24 &&
                  offsetof(AxisRoundRect, ry) == offsetof(AxisRoundRect, rx) + 8);
    static_assert(offsetof(CornerBoxes, endB) == offsetof(CornerBoxes, x0L) + 28 &&
                  offsetof(CornerBoxes, cyB) == offsetof(CornerBoxes, cxL) + 24 &&
                  offsetof(CornerBoxes, overRy) == offsetof(CornerBoxes, overRx) + 8);
    const __m128d radii = _mm_loadu_pd(&f.rx);
    // (left, right, top, bottom) and (rx, rx, ry, ry).
    const __m256d sides = _mm256_permute4x64_pd(_mm256_loadu_pd(&f.left), 0xd8);
    const __m256d reach = _mm256_permute4x64_pd(_mm256_castpd128_pd256(radii), 0x50);
    const __m256d inward = _mm256_add_pd(sides, reach), outward = _mm256_sub_pd(sides, reach);
    // The boxes' low sides (left, right − rx, top, bottom − ry), their high ones (left + rx,
    // right, top + ry, bottom) and the centres (left + rx, right − rx, top + ry, bottom − ry).
    const __m256d low = _mm256_blend_pd(sides, outward, 0xa);
    const __m256d high = _mm256_blend_pd(inward, sides, 0xa);
    const __m128i first = _mm256_cvttpd_epi32(_mm256_floor_pd(low));
    const __m128i end = _mm256_cvttpd_epi32(_mm256_ceil_pd(high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&boxes.x0L), _mm_unpacklo_epi32(first, end));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&boxes.y0T), _mm_unpackhi_epi32(first, end));
    _mm256_storeu_pd(&boxes.cxL, _mm256_blend_pd(inward, outward, 0xa));
    _mm_storeu_pd(&boxes.overRx, _mm_div_pd(_mm_set1_pd(1), radii));
    const __m128i tooWide =
        _mm_cmpgt_epi32(_mm_sub_epi32(end, first), _mm_set1_epi32(RoundRectCoverage::kGridCells));
    return _mm_movemask_epi8(tooWide) == 0 && boxes.endL <= boxes.x0R && boxes.endT <= boxes.y0B;
}

// Whether the processor has AVX2, asked once when the program loads. Read for every mark, so
// a constant rather than a function's guarded local. (Read before it is set, from another
// file's start-up, it is false: the baseline lanes, which give the same bytes.)
const bool kWideLanes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

inline bool WideLanes()
{
    return kWideLanes;
}
#endif

// The band between outer and inner (none for a fill) in a narrow block: both figures in one
// call, so that the work of the second, independent of the first's until their sums meet, can
// overlap it.
void AddBandAsTheyGo(const AxisRoundRect& outer, const CornerBoxes& outerBoxes,
                     const AxisRoundRect* inner, const CornerBoxes& innerBoxes, int y0, int x0,
                     int rows, int columns, double* cov)
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (WideLanes())
        return AddBandAsTheyGoWide(outer, outerBoxes, inner, innerBoxes, y0, x0, rows, columns,
                                   cov);
#endif
    AsTheyGo<true, HalvesRoot>(outer, outerBoxes, 1, y0, x0, rows, columns, cov);
    if (inner)
        AsTheyGo<false, HalvesRoot>(*inner, innerBoxes, -1, y0, x0, rows, columns, cov);
}

// The bytes of a narrow block's sums (rows of RoundRectCoverage::kNarrow lanes) into rows of
// `columns` bytes, as CoverRow rounds them. Each row is written kNarrow bytes long: `out` must
// have room for that past the last row (a row's bytes past its end are written over by the next
// row's).
ROUND_RECT_LANE_CLONES void NarrowBytes(const double* cov, int rows, int columns, std::uint8_t* out)
{
    constexpr int kNarrow = RoundRectCoverage::kNarrow, kGroups = kNarrow / kLanes;
    static_assert(kGroups == 2);
    using Ints = int __attribute__((vector_size(sizeof(Doubles) / 2)));
    const Doubles zero = {}, one = zero + 1, full = zero + 255, half = zero + 0.5;
    for (int r = 0; r < rows; ++r) {
        Ints level[kGroups];
        for (int h = 0; h < kGroups; ++h) {
            Doubles v;
            __builtin_memcpy(&v, cov + r * kNarrow + h * kLanes, sizeof v);
            // std::clamp(v, 0.0, 1.0)'s comparisons.
            const Doubles high = one < v ? one : v;
            const Doubles clamped = v < zero ? zero : high;
            level[h] = __builtin_convertvector(clamped * full + half, Ints);
        }
#if defined(__SSE2__)
        const __m128i words = _mm_packs_epi32(__m128i(level[0]), __m128i(level[1]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * columns),
                         _mm_packus_epi16(words, words));
#else
        for (int h = 0; h < kGroups; ++h)
            for (int i = 0; i < kLanes; ++i)
                out[r * columns + h * kLanes + i] = std::uint8_t(level[h][i]);
#endif
    }
}

} // namespace

double OutsideQuarterDisc(double u, double v)
{
    return Outside<true>(Unit(u), Unit(v));
}

bool AxisRoundRectFromPath(const QPainterPath& path, AxisRoundRect& shape)
{
    // A move, four corners of a cubic or more each, the sides between them and the close.
    constexpr int kMostElements = 64, kMostCurves = 16;
    const int n = path.elementCount();
    if (n < 13 || n > kMostElements || !path.elementAt(0).isMoveTo())
        return false;
    struct Curve {
        QPointF p0, c1, c2, p3;
        int corner;
    };
    Curve curves[kMostCurves];
    int curveCount = 0;
    QPointF from[4], to[4]; // each corner's ends
    int corners = 0;
    bool inCorner = false;
    const QPointF start = path.elementAt(0);
    QPointF at = start;
    double left = at.x(), right = left, top = at.y(), bottom = top, sides = 0;
    QPointF lines[kMostElements][2];
    int lineCount = 0;
    for (int i = 1; i < n;) {
        const QPainterPath::Element e = path.elementAt(i);
        QPointF p = e;
        if (e.isLineTo()) {
            ++i;
            if (p == at)
                continue;
            if (p.x() != at.x() && p.y() != at.y())
                return false;
            sides += std::abs(p.x() - at.x()) + std::abs(p.y() - at.y());
            lines[lineCount][0] = at;
            lines[lineCount++][1] = p;
            inCorner = false;
        } else if (e.isCurveTo()) {
            if (i + 2 >= n || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement ||
                path.elementAt(i + 2).type != QPainterPath::CurveToDataElement ||
                curveCount == kMostCurves)
                return false;
            p = path.elementAt(i + 2);
            if (!inCorner) {
                if (corners == 4)
                    return false;
                from[corners++] = at;
                inCorner = true;
            }
            to[corners - 1] = p;
            curves[curveCount++] = {at, path.elementAt(i), path.elementAt(i + 1), p, corners - 1};
            i += 3;
        } else {
            return false;
        }
        at = p;
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    if (corners != 4 || at != start)
        return false;
    const double eps = 1e-4;
    const double rx = std::abs(to[0].x() - from[0].x()), ry = std::abs(to[0].y() - from[0].y());
    const double width = right - left, height = bottom - top;
    if (!(rx > eps && ry > eps && 2 * rx <= width + eps && 2 * ry <= height + eps))
        return false;
    auto near = [&](double a, double b) { return std::abs(a - b) <= eps; };
    bool seen[4] = {};
    double cxs[4], cys[4];
    for (int k = 0; k < 4; ++k) {
        if (!near(std::abs(to[k].x() - from[k].x()), rx) ||
            !near(std::abs(to[k].y() - from[k].y()), ry))
            return false;
        // The corner's box has one vertex at a vertex of the rectangle.
        const double x0 = std::min(from[k].x(), to[k].x()), y0 = std::min(from[k].y(), to[k].y());
        const bool atLeft = near(x0, left), atRight = near(x0 + rx, right);
        const bool atTop = near(y0, top), atBottom = near(y0 + ry, bottom);
        if (atLeft == atRight || atTop == atBottom)
            return false;
        const int vertex = (atRight ? 1 : 0) + (atBottom ? 2 : 0);
        if (seen[vertex])
            return false;
        seen[vertex] = true;
        cxs[k] = atLeft ? left + rx : right - rx;
        cys[k] = atTop ? top + ry : bottom - ry;
    }
    // Each cubic keeps to its quarter ellipse: its points at a third and two thirds lie on it,
    // and its control points within the corner's box.
    for (int i = 0; i < curveCount; ++i) {
        const Curve& c = curves[i];
        const double cx = cxs[c.corner], cy = cys[c.corner];
        for (const QPointF& q : {c.c1, c.c2})
            if (std::abs(q.x() - cx) > rx + eps || std::abs(q.y() - cy) > ry + eps)
                return false;
        for (double t : {1.0 / 3, 2.0 / 3}) {
            const double a = (1 - t) * (1 - t) * (1 - t), b = 3 * (1 - t) * (1 - t) * t;
            const double d = 3 * (1 - t) * t * t, e = t * t * t;
            const double x = a * c.p0.x() + b * c.c1.x() + d * c.c2.x() + e * c.p3.x();
            const double y = a * c.p0.y() + b * c.c1.y() + d * c.c2.y() + e * c.p3.y();
            const double a2 = (x - cx) / rx, b2 = (y - cy) / ry;
            const double rho = std::sqrt(a2 * a2 + b2 * b2);
            if (!(std::abs(rho - 1) <= 1e-3))
                return false;
        }
    }
    // The sides lie on the rectangle and go round it once.
    for (int i = 0; i < lineCount; ++i) {
        const QPointF& a = lines[i][0];
        const QPointF& b = lines[i][1];
        const bool onSide = (a.x() == b.x() && (near(a.x(), left) || near(a.x(), right))) ||
                            (a.y() == b.y() && (near(a.y(), top) || near(a.y(), bottom)));
        if (!onSide)
            return false;
    }
    if (!near(sides, 2 * (width - 2 * rx) + 2 * (height - 2 * ry)))
        return false;
    shape = {left, top, right, bottom, std::min(rx, width / 2), std::min(ry, height / 2)};
    return true;
}

namespace {

// The figures a road takes: sizes within kMaxReach, sides in order, corners within half the
// figure. Inlined where each mark is prepared.
__attribute__((always_inline)) inline bool ValidFigure(const AxisRoundRect& shape)
{
    const double values[] = {shape.left, shape.top, shape.right, shape.bottom, shape.rx, shape.ry};
    for (double value : values)
        if (!(std::abs(value) < RoundRectCoverage::kMaxReach))
            return false;
    return shape.left <= shape.right && shape.top <= shape.bottom && shape.rx >= 0 &&
           shape.ry >= 0 && shape.rx <= (shape.right - shape.left) / 2 &&
           shape.ry <= (shape.bottom - shape.top) / 2;
}

} // namespace

void RoundRectCoverage::Grid(const AxisRoundRect& f, Corners& corners, Road road)
{
    corners.gridded = false;
    if (!(f.rx > 0 && f.ry > 0))
        return;
    // Gridded corners are small enough for the fit everywhere.
    static_assert(kGridCells * kGridCells <= kQuickArea);
    // The corners on one side share their boxes' columns (left, right) or rows (top, bottom).
    int x0[2] = {}, nx[2] = {}, y0[2] = {}, ny[2] = {};
    for (int side = 0; side < 2; ++side) {
        x0[side] = FloorInt(side ? f.right - f.rx : f.left);
        nx[side] = CeilInt(side ? f.right : f.left + f.rx) - x0[side];
        y0[side] = FloorInt(side ? f.bottom - f.ry : f.top);
        ny[side] = CeilInt(side ? f.bottom : f.top + f.ry) - y0[side];
        if (nx[side] > kGridCells || ny[side] > kGridCells)
            return;
    }
    // The grid has a band of rows for the top corners and one for the bottom ones, each row the
    // right corner's points and then the left one's: the column boundaries at or past the centre's
    // side of the boxes (u = 0), which hold nothing, at the row's two ends.
    const int stride = nx[0] + nx[1] + 2;
    for (int k = 0; k < 4; ++k) {
        const int right = k & 1, bottom = k >> 1;
        CornerGrid& c = corners.grid[k];
        c.x0 = x0[right];
        c.nx = nx[right];
        c.y0 = y0[bottom];
        c.ny = ny[bottom];
        // Measured outward from the ellipse's centre: against x and y for the left and top
        // corners.
        c.sign = right == bottom ? 1 : -1;
        c.at = kSparePoints + (bottom ? (ny[0] + 1) * stride : 0) + (right ? 0 : nx[1] + 1);
        c.stride = stride;
    }
    const double overRx = 1 / f.rx, overRy = 1 / f.ry;
    // Each column boundary's place u in the left and the right corners' boxes, one after the
    // other as in the grid's rows, and each row boundary's place v in the top and the bottom
    // ones, measured outward from the ellipse's centre in units of the semi-axes, with
    // √(1 − u²) and √(1 − v²): the corners on one side share them.
    double u[2 * (kGridCells + 1) + kLanes], t[2 * (kGridCells + 1) + kLanes];
    double v[2][kGridCells + 1 + kLanes], s[2][kGridCells + 1 + kLanes];
    if (road == Road::Reference) {
        for (int side = 0; side < 2; ++side) {
            const double cx = side ? f.right - f.rx : f.left + f.rx;
            double* us = u + (side ? 0 : nx[1] + 1);
            double* ts = t + (side ? 0 : nx[1] + 1);
            for (int i = 0; i <= nx[side]; ++i) {
                const double x = x0[side] + i;
                us[i] = side ? Unit((x - cx) * overRx) : Unit((cx - x) * overRx);
                ts[i] = std::sqrt(std::max(0.0, 1 - us[i] * us[i]));
            }
            const double cy = side ? f.bottom - f.ry : f.top + f.ry;
            for (int j = 0; j <= ny[side]; ++j) {
                const double y = y0[side] + j;
                v[side][j] = side ? Unit((y - cy) * overRy) : Unit((cy - y) * overRy);
                s[side][j] = std::sqrt(std::max(0.0, 1 - v[side][j] * v[side][j]));
            }
        }
        for (int k = 0; k < 4; ++k) {
            const CornerGrid& c = corners.grid[k];
            const int h = k & 1, w = k >> 1;
            const double* us = u + (h ? 0 : nx[1] + 1);
            for (int j = 0; j <= c.ny; ++j)
                for (int i = 0; i <= c.nx; ++i)
                    corners.g[c.at + j * c.stride + i] = Outside<false>(us[i], v[w][j]);
        }
        corners.gridded = true;
        return;
    }
    // The right side's lanes that run past its places are written over by the left side's, and
    // the left side's by the 0s past the row's end below.
    Places(x0[1], nx[1], f.right - f.rx, overRx, true, u, t);
    Places(x0[0], nx[0], f.left + f.rx, overRx, false, u + nx[1] + 1, t + nx[1] + 1);
    Places(y0[0], ny[0], f.top + f.ry, overRy, false, v[0], s[0]);
    Places(y0[1], ny[1], f.bottom - f.ry, overRy, true, v[1], s[1]);
    // The lanes write up to a lane short of a whole lane group past the last row, and the narrow
    // blocks read up to a row of lanes before and after a corner's points (see AddFigureNarrow):
    // the spare points hold 0 where nothing is written.
    static_assert(kSparePoints >= kLanes - 1 && kSparePoints >= RoundRectCoverage::kNarrow - 1);
    double* const rows = corners.g + kSparePoints;
    double* const bottomRows = rows + (ny[0] + 1) * stride;
    double* const end = bottomRows + (ny[1] + 1) * stride;
    std::fill(corners.g, rows, 0.0);
    std::fill(end, end + kSparePoints, 0.0);
    // The row boundaries at or past the centre's side of the boxes (v = 0), the top band's last
    // row and the bottom band's first, hold nothing, as do the two ends of each row. The lanes
    // take the rest of the other rows; the places they read past it are u = 0, inside the disc,
    // so their writes past it are 0s.
    std::fill(bottomRows - stride, bottomRows + stride, 0.0);
    for (int j = 0; j < ny[0] + ny[1] + 2; ++j)
        rows[j * stride] = rows[j * stride + stride - 1] = 0;
    for (int i = stride; i < stride + kLanes; ++i)
        u[i] = t[i] = 0;
    const int columns = stride - 2;
    const LaneBand bands[2] = {
        {u + 1, t + 1, columns, v[0], s[0], ny[0], stride, rows + 1},
        {u + 1, t + 1, columns, v[1] + 1, s[1] + 1, ny[1], stride, bottomRows + stride + 1}};
    OutsideLanes(bands, 2);
    corners.gridded = true;
}

namespace {

// Grown, inlined where each mark's stroke is prepared.
__attribute__((always_inline)) inline AxisRoundRect GrownBy(const AxisRoundRect& shape, double hx,
                                                            double hy)
{
    AxisRoundRect grown{shape.left - hx, shape.top - hy, shape.right + hx, shape.bottom + hy, 0, 0};
    grown.rx = std::min(std::max(shape.rx + hx, 0.0), (grown.right - grown.left) / 2);
    grown.ry = std::min(std::max(shape.ry + hy, 0.0), (grown.bottom - grown.top) / 2);
    return grown;
}

} // namespace

AxisRoundRect Grown(const AxisRoundRect& shape, double hx, double hy)
{
    return GrownBy(shape, hx, hy);
}

// Inlined where each mark is prepared.
__attribute__((always_inline)) inline bool RoundRectCoverage::Apart(const AxisRoundRect& f,
                                                                    CornerBoxes& boxes)
{
    if (!(f.rx > 0 && f.ry > 0))
        return true;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (WideLanes())
        return ApartWide(f, boxes);
#endif
    // The boxes as Grid finds them.
    boxes.x0L = FloorInt(f.left);
    boxes.endL = CeilInt(f.left + f.rx);
    boxes.x0R = FloorInt(f.right - f.rx);
    boxes.endR = CeilInt(f.right);
    boxes.y0T = FloorInt(f.top);
    boxes.endT = CeilInt(f.top + f.ry);
    boxes.y0B = FloorInt(f.bottom - f.ry);
    boxes.endB = CeilInt(f.bottom);
    if (boxes.endL - boxes.x0L > kGridCells || boxes.endR - boxes.x0R > kGridCells ||
        boxes.endT - boxes.y0T > kGridCells || boxes.endB - boxes.y0B > kGridCells ||
        boxes.endL > boxes.x0R || boxes.endT > boxes.y0B)
        return false;
    boxes.cxL = f.left + f.rx;
    boxes.cxR = f.right - f.rx;
    boxes.cyT = f.top + f.ry;
    boxes.cyB = f.bottom - f.ry;
    boxes.overRx = 1 / f.rx;
    boxes.overRy = 1 / f.ry;
    return true;
}

void RoundRectCoverage::EnsureGrids() const
{
    if (!mGridsPending)
        return;
    Grid(mOuter, mOuterCorners, Road::Quick);
    if (mHasInner)
        Grid(mInner, mInnerCorners, Road::Quick);
    mGridsPending = false;
}

// PrepareBand, inlined where each mark's fill or stroke is prepared.
__attribute__((always_inline)) inline bool
RoundRectCoverage::PrepareFigures(const AxisRoundRect& outer, const AxisRoundRect* inner, Road road)
{
    if (!ValidFigure(outer) || (inner && !ValidFigure(*inner)))
        return false;
    mOuter = outer;
    mHasInner = inner != nullptr;
    if (inner)
        mInner = *inner;
    mLeft = FloorInt(outer.left);
    mTop = FloorInt(outer.top);
    mRight = CeilInt(outer.right);
    mBottom = CeilInt(outer.bottom);
    // Marks of a few pixels, the most common figures, are worked out in one narrow block: their
    // grids are put off, and most often never made.
    mAsTheyGo = road == Road::Quick && mRight - mLeft <= kNarrow && mBottom - mTop <= kNarrowRows &&
                Apart(mOuter, mOuterBoxes) && (!inner || Apart(mInner, mInnerBoxes));
    mGridsPending = mAsTheyGo;
    if (mAsTheyGo) {
        mBlocks = true;
        return true;
    }
    Grid(mOuter, mOuterCorners, road);
    auto gridded = [](const AxisRoundRect& f, const Corners& corners) {
        return corners.gridded || !(f.rx > 0 && f.ry > 0);
    };
    mBlocks = road == Road::Quick && gridded(mOuter, mOuterCorners);
    if (inner) {
        Grid(mInner, mInnerCorners, road);
        mBlocks = mBlocks && gridded(mInner, mInnerCorners);
    }
    return true;
}

bool RoundRectCoverage::PrepareBand(const AxisRoundRect& outer, const AxisRoundRect* inner,
                                    Road road)
{
    return PrepareFigures(outer, inner, road);
}

bool RoundRectCoverage::PrepareStroke(const AxisRoundRect& shape, double hx, double hy)
{
    // The pen leaves a hole while it is narrower than the figure both ways.
    const bool hole = 2 * hx < shape.right - shape.left && 2 * hy < shape.bottom - shape.top;
    const AxisRoundRect inner = GrownBy(shape, -hx, -hy);
    return PrepareFigures(GrownBy(shape, hx, hy), hole ? &inner : nullptr, Road::Quick);
}

bool RoundRectCoverage::PrepareFill(const AxisRoundRect& shape)
{
    return PrepareFigures(shape, nullptr, Road::Quick);
}

void RoundRectCoverage::CoverBlock(int y, int x, int rows, int columns, std::uint8_t* out) const
{
    static_assert((kNarrowRows + 1) * kNarrow <= kMostBlock);
    // The narrow blocks' rows are worked out a whole lane group at a time (see AddRectNarrow).
    static_assert(kNarrowRows % kLanes == 0);
    if (columns <= kNarrow && rows <= kNarrowRows) {
        alignas(sizeof(Doubles)) double cov[kNarrowRows * kNarrow];
        if (mAsTheyGo) {
            AddBandAsTheyGo(mOuter, mOuterBoxes, mHasInner ? &mInner : nullptr, mInnerBoxes, y, x,
                            rows, columns, cov);
        } else {
            AddFigureNarrow<true>(mOuter, mOuterCorners, 1, y, x, rows, columns, cov);
            if (mHasInner)
                AddFigureNarrow<false>(mInner, mInnerCorners, -1, y, x, rows, columns, cov);
        }
        NarrowBytes(cov, rows, columns, out);
        return;
    }
    EnsureGrids();
    double cov[kMostBlock];
    std::fill(cov, cov + rows * columns, 0.0);
    AddFigureBlock(mOuter, mOuterCorners, 1, y, x, rows, columns, cov);
    if (mHasInner)
        AddFigureBlock(mInner, mInnerCorners, -1, y, x, rows, columns, cov);
    for (int i = 0; i < rows * columns; ++i)
        out[i] = std::uint8_t(std::clamp(cov[i], 0.0, 1.0) * 255 + 0.5);
}

void RoundRectCoverage::CoverRow(int y, int x, int count, std::uint8_t* out) const
{
    EnsureGrids();
    double cov[kChunk];
    std::fill(cov, cov + count, 0.0);
    AddFigure(mOuter, mOuterCorners, 1, y, x, count, cov);
    if (mHasInner)
        AddFigure(mInner, mInnerCorners, -1, y, x, count, cov);
    for (int i = 0; i < count; ++i)
        out[i] = std::uint8_t(std::clamp(cov[i], 0.0, 1.0) * 255 + 0.5);
}

} // namespace CGDetail
