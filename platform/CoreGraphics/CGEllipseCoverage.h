// Ellipses along the pixel axes, filled or stroked, with each pixel's coverage worked out from
// the figure in closed form instead of from a flattened outline: no edges, no cells, no sweep.
//
// A pixel near the edge takes the area of its square inside the edge taken as straight across it
// (EdgeCoverage, CGEdgeCoverage.h), at the pixel's signed distance to the ellipse with the
// normal there. The distance is the first-order one, f / |grad f| for f = ρ − 1 with
// ρ = |((x − cx) / rx, (y − cy) / ry)|, which is exact for circles and close to the edge of an
// ellipse. The straight edge leaves out the figure's bend within the pixel, which would darken
// every edge pixel of a convex figure by about L² / (24 R) of a pixel (L the edge's run across
// the pixel, R its radius of curvature): the edge is moved in by that much, so that marks keep
// their darkness. A fill keeps the darkness the flattened outline of the exact road gives it
// (whose chords fall inside the curve): the ellipse is shrunk by the chords' mean gap. Pixels
// wholly inside or outside are found per row from the ellipse's extent and take 255 or nothing
// without any of that work.
//
// A stroke is the band within half the pen's width of the ellipse: where the pen leaves a hole,
// the coverage inside the outer side less that inside the inner side (both measured from the
// distance to the ellipse itself, since the offsets of an ellipse are not ellipses); where the
// pen covers the whole inside, the outer side alone.
//
// The road holds where the edge bends little within a pixel and the first-order distance stays
// close over the pixels near the edges. Figures too small for it (dots of about a pixel, and a
// stroke's hole of under a pixel) take instead each pixel's exact share of the ellipse's area,
// worked out in closed form at the pixel's corners, since such a figure covers a few pixels
// only: a small dot's fill, the ellipse grown by the pen where the pen covers a small inside,
// and the hole, which is taken out of the outer side's coverage. The grown ellipse and the hole
// are the ellipse's offsets taken as ellipses with the offsets' own areas (exact for circles),
// so that the band keeps its darkness. Prepare says where neither road holds (eccentric
// ellipses, pens wider than the ellipse's sharpest bend), and the exact road takes those.
#pragma once

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGWholePixels.h"

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CGDetail {

// An ellipse whose axes lie along the pixel axes (Qt pixel space).
struct AxisEllipse {
    double cx = 0, cy = 0; // centre
    double rx = 0, ry = 0; // semi-axes, > 0
};

// The ellipse drawn by a move and four quarter cubics with the kappa control points, as
// CGContextAddEllipseInRect and CGPathAddEllipseInRect build it (13 points, the last the first),
// when those points, in pixel space, lie along the pixel axes: true with the ellipse.
bool AxisEllipseFromPoints(const QPointF (&points)[13], AxisEllipse& ellipse);
// The same for points that a transform which only scales and moves has mapped, given by the
// values they take: xs at the user x of cx + rx, cx + kappa·rx, cx, cx − kappa·rx, cx − rx, and ys
// likewise. Every point's x (y) is then one of these, and the result is bit for bit that of
// AxisEllipseFromPoints on the 13 points, for finite values (callers take that road otherwise).
inline bool AxisEllipseFromAxes(const double (&xs)[5], const double (&ys)[5], AxisEllipse& ellipse)
{
    // The exact equalities of AxisEllipseFromPoints hold by construction here; what is left are
    // its own sums and tolerance tests, in its order, on the same values. Inline: every small
    // mark's entry reads its ellipse here, from values it has in registers.
    const double cx = (xs[0] + xs[4]) / 2, cy = (ys[0] + ys[4]) / 2;
    const double rx = std::abs(xs[0] - xs[4]) / 2, ry = std::abs(ys[0] - ys[4]) / 2;
    if (!(rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry)))
        return false;
    constexpr double kappa = 0.5522847498307936;
    const double slack = 1e-6 * (rx + ry + std::abs(cx) + std::abs(cy));
    auto near = [&](double a, double b) { return std::abs(a - b) <= slack; };
    if (!near(ys[2], cy) || !near(xs[2], cx))
        return false;
    const double sx = xs[0] > xs[4] ? 1 : -1;
    const double sy = ys[0] > ys[4] ? 1 : -1;
    if (!near(ys[1], cy + sy * kappa * ry) || !near(xs[1], cx + sx * kappa * rx) ||
        !near(xs[3], cx - sx * kappa * rx) || !near(ys[3], cy - sy * kappa * ry))
        return false;
    ellipse = {cx, cy, rx, ry};
    return true;
}

// Whether xs[1] or xs[3] (see AxisEllipseFromAxes) compares equal to xs[2] as QPointF's fuzzy
// comparison finds two points of equal y: qFuzzyIsNull of the difference where either is 0,
// qFuzzyCompare otherwise, each with its own constants and sums. Only then may a quarter of the
// ellipse's path be dropped (its points compare equal). Both comparisons are made at once, a
// lane each: every small mark asks this.
inline bool AxisQuarterMayMeet(const double (&xs)[5])
{
#if defined(__SSE2__)
    // The sizes by their sign bit cleared, which differs from qAbs for a nought's sign alone, and
    // no comparison below tells the noughts apart; the minimum is qMin's (a < b ? a : b).
    const __m128d a = _mm_set_pd(xs[3], xs[1]), b = _mm_set1_pd(xs[2]);
    const __m128d sign = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
    const __m128d gap = _mm_andnot_pd(sign, _mm_sub_pd(a, b));
    const __m128d least = _mm_min_pd(_mm_andnot_pd(sign, a), _mm_andnot_pd(sign, b));
    const __m128d atZero = _mm_or_pd(_mm_cmpeq_pd(a, zero), _mm_cmpeq_pd(b, zero));
    const __m128d nearZero = _mm_cmple_pd(gap, _mm_set1_pd(0.000000000001));
    const __m128d near = _mm_cmple_pd(_mm_mul_pd(gap, _mm_set1_pd(1000000000000.)), least);
    return _mm_movemask_pd(_mm_or_pd(_mm_and_pd(atZero, nearZero), _mm_andnot_pd(atZero, near))) !=
           0;
#else
    const auto same = [](double p1, double p2) {
        return (!p1 || !p2) ? qFuzzyIsNull(p1 - p2) : qFuzzyCompare(p1, p2);
    };
    return same(xs[1], xs[2]) || same(xs[3], xs[2]);
#endif
}

// The same for a whole path: one such subpath and nothing else (closed, with or without a line
// back to its start).
bool AxisEllipseFromPath(const QPainterPath& path, AxisEllipse& ellipse);
// The semi-axes such a path would have (from the ends of its axes alone); false when it is not
// a move and four cubics.
bool AxisEllipseRadii(const QPainterPath& path, double& rx, double& ry);

// Adds `sign` times each pixel's exact share of the ellipse (cx, cy, a, b) to the pixels
// [gridX, gridX + width) x [gridY, gridY + height) of `grid`, whose rows lie
// EllipseCoverage::kTinyBox apart (width and height at most that). Each of those rows is read and
// written whole, kTinyBox cells, those past `width` left with their bits as they were.
void AddEllipseAreas(float* grid, int gridX, int gridY, int width, int height, double cx, double cy,
                     double a, double b, float sign);
// The same, worked out one corner at a time: the reference AddEllipseAreas keeps to, bit for bit.
void AddEllipseAreasByCorner(float* grid, int gridX, int gridY, int width, int height, double cx,
                             double cy, double a, double b, float sign);

class EllipseShapes;

class EllipseCoverage {
public:
    // Prepares the fill (halfWidth 0) or the stroke (pen halfWidth pixels to either side) of
    // `ellipse`. False where neither the straight-edge road nor, for dots, the road by areas
    // keeps within the stated bound of the exact coverage: the exact road must draw it.
    bool Prepare(const AxisEllipse& ellipse, double halfWidth);
    // The same figure, bit for bit, with what follows from the semi-axes and the pen alone (the
    // road, the fill's shrink, the offsets' ellipses: roots and divisions) taken from `shapes`
    // where an earlier mark of the same semi-axes and pen, to the bit, left it, and left there
    // for the next otherwise. Halftone marks take their size from a picture's levels, so that a
    // frame's thousands of marks come in a few hundred sizes.
    bool Prepare(const AxisEllipse& ellipse, double halfWidth, EllipseShapes& shapes);
    // Whether Prepare would take an ellipse of these semi-axes and pen, without the ellipse: a
    // mark it would refuse need not be read as an ellipse at all.
    static bool Holds(double rx, double ry, double halfWidth);
    // The same answer, from the shape `shapes` keeps for the size (made and kept there if it
    // has none), which Prepare with the same table then finds again without working it out.
    static bool Holds(double rx, double ry, double halfWidth, EllipseShapes& shapes);
    // What the figure may cover (Qt pixel space).
    QRectF Bounds() const { return QRectF(mCx - mOuterX, mCy - mOuterY, 2 * mOuterX, 2 * mOuterY); }
    // Calls row(y, x, count, coverage) with runs of coverage bytes (0..255) for the pixels of
    // `clip` the figure touches, row by row from the top; a stroke's row may come in two runs,
    // either side of its hole.
    template <class Row>
    void Sweep(const QRect& clip, Row&& row) const
    {
        SweepWith<false>(clip, row);
    }
    // The same bytes, each row's extent worked out one side at a time: the reference for Sweep.
    template <class Row>
    void SweepPlain(const QRect& clip, Row&& row) const
    {
        SweepWith<true>(clip, row);
    }
    // A ring of pixel centres: those at least `inner` (where it is above 0) and at most `outer`
    // pixels from (cx, cy).
    struct Ring {
        double cx = 0, cy = 0, inner = 0, outer = 0;
    };
    // The pixels to which Sweep gives 255 whatever the pixels around them: for a circle stroked
    // by distance, those whose centres lie at least kWholeReach inside both sides of the pen,
    // where the straight edge's ramp, which reaches no further than half a pixel's diagonal
    // across, leaves the outer side's coverage 1 and the inner side's 0. False, with `ring`
    // untouched, where there are none such (other figures, pens of up to 2 kWholeReach).
    bool WholeRing(Ring& ring) const;
    // How far inside both sides of a pen a pixel's centre must lie for WholeRing: √2 / 2, with
    // room for the floats' roundings and for a stamp of a mark up to MarkStamps::kMatch away in
    // each of its values.
    static constexpr double kWholeReach = 0.72;
    // Whether every pixel Sweep hands out lies in `ring` or inside its inner side: a fill by
    // distance of the ring's centre whose reach, and half a pixel's diagonal, lie within the
    // ring's outer side.
    bool WithinRing(const Ring& ring) const;
    // Sweep's rows less the pixels of `ring` (which the figure lies WithinRing): what a fill
    // must still blend under an opaque stroke that covers `ring` whole (WholeRing) and is
    // blended after it, which leaves its own colour there whatever the fill gave them.
    template <class Row>
    void SweepInsideRing(const QRect& clip, const Ring& ring, Row&& row) const
    {
        SweepWith<false>(clip, row, &ring);
    }

    // Whether the figure lies within kTinyBox pixels each way, so that SweepBox may draw it.
    bool Boxed() const { return 2 * std::max(mOuterX, mOuterY) + 2 <= kTinyBox; }
    // Sweep's rows for a boxed figure, byte for byte where Sweep hands out coverage (a row may
    // hand out more pixels of no coverage, in one run across a stroke's hole): every pixel of
    // the box is worked out at once, in place of finding each row's edges and middle, which
    // costs a small mark more than its pixels.
    template <class Row>
    void SweepBox(const QRect& clip, Row&& row) const
    {
        SweepBoxWith<false>(clip, row);
    }
    // The same rows and bytes, each pixel of the box taken as worked out, whole or left out by a
    // test of its own: the reference for SweepBox.
    template <class Row>
    void SweepBoxPlain(const QRect& clip, Row&& row) const
    {
        SweepBoxWith<true>(clip, row);
    }

    // The figures the road takes reach no further than this from their centre (pixels). Beyond
    // it, the exact road's outline, four cubics, strays from the ellipse by more than the
    // road's tolerance (2.7e-4 of the radius: a third of a level per pixel of radius), and a
    // pixel's offsets, worked out in floats, lose their thousandths.
    static constexpr double kMaxReach = 128;
    // The most edge pixels worked out together; a whole row fits (at most 2 kMaxReach + 2).
    static constexpr int kBatch = 512;
    static_assert(kBatch >= 2 * kMaxReach + 4);
    // Figures whose pixels take their exact share of area reach no further than this from their
    // centre, so that they lie within kTinyBox pixels each way.
    static constexpr double kTinyReach = 3;
    // Semi-axes within this share of each other are drawn as a circle's (within a level of the
    // ellipse's bytes).
    static constexpr double kRoundAxes = 1e-9;
    static constexpr int kTinyBox = 8;
    // The most pixels CoverLanes works out together.
    static constexpr int kLanePad = 8;
    static_assert(kTinyBox >= 2 * kTinyReach + 2);

private:
    friend class EllipseShapes;
    // How a figure is drawn: by its distance (the outer side less a hole by distance too, or
    // less a small hole by areas), or wholly by areas.
    enum class Road { None, Distance, DistanceLessTinyHole, Areas };
    static Road RoadFor(double rx, double ry, double halfWidth);
    // The divisions CoverPixels takes from the semi-axes drawn and the pen: 1 / rx, 1 / ry,
    // 1 / (rx ry)², the bends of a circle's edge and of its outer and inner sides (1 / rx,
    // 1 / (rx + h), 1 / (rx − h), the last 0 where there is no hole), in floats.
    struct Reciprocals {
        float ax = 0, ay = 0, ab2 = 0;
        float circleBend = 0, circleOuter = 0, circleInner = 0;
    };
    static Reciprocals MakeReciprocals(double rx, double ry, double half, bool ring);
    // What Prepare works out from the semi-axes and the pen alone, for the semi-axes and pen it
    // was made from (keyRx, keyRy, half; keys that are not numbers match no mark).
    struct Shape {
        double keyRx = std::numeric_limits<double>::quiet_NaN();
        double keyRy = std::numeric_limits<double>::quiet_NaN();
        double half = 0;
        Road road = Road::None; // the rest is set where this is not None
        bool stroke, inner, round;
        bool hole, grown; // whether holeA, holeB and grownA, grownB are set
        double rx, ry;    // the semi-axes drawn (a fill's shrunk by the chords' gap)
        double outerScale, holeScale;
        double holeA, holeB;   // a small hole's ellipse (roads by areas)
        double grownA, grownB; // the ellipse grown by the pen (a stroke by areas)
        double boxOuterX, boxOuterY, boxWholeX, boxWholeY; // SweepBox's scales (see there)
        Reciprocals lanes;                                 // CoverPixels' (see there)
    };
    static void MakeShape(double rx, double ry, double halfWidth, Shape& shape);
    // MakeShape's figure, without the scales that follow from it.
    static void MakeFigure(double rx, double ry, double halfWidth, Shape& shape);
    // The rest of Prepare: the figure of `shape` at the ellipse's centre.
    bool Place(const AxisEllipse& ellipse, const Shape& shape);
    // Adds `sign` times each pixel's share of the ellipse (cx, cy, a, b) to the grid.
    void AddAreas(double cx, double cy, double a, double b, float sign);
    // The whole figure from the grid: each row's bytes a whole grid row at a time, or (Plain)
    // one pixel at a time, the reference.
    template <bool Plain, class Row>
    void SweepGrid(const QRect& clip, Row&& row) const;
    // Sweep, with each row's reach and middle from RowColumns, or (Plain) from Columns twice;
    // where `ring` is given (not Plain), each row cut to the pixels inside its inner side.
    template <bool Plain, class Row>
    void SweepWith(const QRect& clip, Row&& row, const Ring* ring = nullptr) const;
    // SweepBox, each pixel of the box sorted by a test of its own (Plain), or each row's runs
    // found from their ends.
    template <bool Plain, class Row>
    void SweepBoxWith(const QRect& clip, Row&& row) const;

    // Coverage bytes of `count` pixels whose centres lie at (us[i], vs[i]) from the ellipse's
    // centre, into out[0 .. count − 1]. The arrays must have room for count rounded up to
    // kLanePad (the lanes past count are worked out and thrown away). `plain` takes a small
    // hole's share from the grid pixel by pixel: the reference of the reads by lanes.
    void CoverLanes(float* us, float* vs, int count, std::uint8_t* out, bool plain = false) const;
    // The same for one kind of figure: the fill (0), the outer side alone (1), the ring (2), the
    // outer side less the small hole of the grid (3, its share read pixel by pixel: PlainHole).
    template <bool Circle, int Figure, bool PlainHole = false>
    void CoverPixels(const float* us, const float* vs, int count, std::uint8_t* out) const;
    // The columns [first, end) of row band [y, y + 1] that reach into the ellipse scaled by
    // `scale` about its centre (`touching`), or that lie wholly inside it (not `touching`).
    void Columns(int y, double scale, bool touching, int& first, int& end) const;
    // For each row y = top + i of `count`: Columns(y, mOuterScale, true, first[i], end[i]) and
    // Columns(y, middleScale, false, middleFirst[i], middleEnd[i]), or 0 and 0 for the middle
    // where middleScale is 0. The same sums, row after row without a branch on their results,
    // so that the roots of the rows overlap, but for the scale's division, taken as a product by
    // its reciprocal: the same columns but where an extent falls within a rounding of a pixel's
    // edge.
    void RowColumns(int top, int count, double middleScale, int* first, int* end, int* middleFirst,
                    int* middleEnd) const;

    // Copies `count` offsets from `columns` into us and v into as many of vs, four at a time (the
    // arrays must have room for count rounded up to four). Four at a time in registers, each
    // passed through an empty asm: the compiler sees through the registers to a loop of plain
    // copies otherwise, and makes it a library call per run of a few pixels.
    __attribute__((always_inline)) static void CopyLanes(const float* columns, float v, int count,
                                                         float* us, float* vs)
    {
#if defined(__SSE2__)
        const __m128 row = _mm_set1_ps(v);
        for (int i = 0; i < count; i += 4) {
            __m128 offsets = _mm_loadu_ps(columns + i);
            asm("" : "+x"(offsets));
            _mm_storeu_ps(us + i, offsets);
            _mm_storeu_ps(vs + i, row);
        }
#else
        for (int i = 0; i < count; ++i) {
            us[i] = columns[i];
            vs[i] = v;
        }
#endif
    }

    // Copies `count` bytes, or sets as many to 255, sixteen at a time (both sides must have room
    // for count rounded up to sixteen), through registers that an empty asm hides from the
    // compiler, as CopyLanes does.
    __attribute__((always_inline)) static void CopyBytes(std::uint8_t* to, const std::uint8_t* from,
                                                         int count)
    {
#if defined(__SSE2__)
        for (int i = 0; i < count; i += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            asm("" : "+x"(bytes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
        }
#else
        std::memcpy(to, from, std::size_t(count));
#endif
    }
    __attribute__((always_inline)) static void SetWhole(std::uint8_t* to, int count)
    {
#if defined(__SSE2__)
        __m128i whole = _mm_set1_epi8(char(255));
        asm("" : "+x"(whole));
        for (int i = 0; i < count; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), whole);
#else
        std::memset(to, 255, std::size_t(count));
#endif
    }

    double mCx = 0, mCy = 0, mRx = 0, mRy = 0;
    double mHalf = 0;
    double mOuterX = 0, mOuterY = 0; // semi-axes of an ellipse that holds the whole figure
    double mOuterScale = 1;          // ... as a scale of the ellipse
    double mHoleScale = 0;           // the ellipse scaled by this lies in the hole (0: no hole)
    bool mStroke = false, mInner = false;
    bool mRound = false; // drawn as a circle of radius mRx
    // The reciprocals of the outer ellipse's semi-axes, and of those of the ellipse of pixels
    // taken whole (a fill's, a stroke's hole scaled by mHoleScale; 0 where there is none).
    double mBoxOuterX = 0, mBoxOuterY = 0, mBoxWholeX = 0, mBoxWholeY = 0;
    Reciprocals mLanes; // CoverPixels' divisions, from the shape
    Road mRoad = Road::None;
    // The pixels [mGridX, mGridX + mGridW) x [mGridY, mGridY + mGridH) of a figure drawn by
    // areas, or of a small hole: coverage 0..1 (rows kTinyBox apart). Prepare clears the
    // frame's rows (whole) for the roads that read them; the others leave the grid as it is.
    int mGridX = 0, mGridY = 0, mGridW = 0, mGridH = 0;
    float mGrid[kTinyBox * kTinyBox];
};

// The shapes of the last few hundred sizes of mark prepared through it (see
// EllipseCoverage::Prepare): a table made on first use and kept, two shapes to each hash of a
// size, the one used less lately making room for a new one. One per context; not shared
// between threads.
class EllipseShapes {
public:
    // A table of 2^setBits sets of two shapes (setBits 1 to 16); the default keeps a frame's
    // sizes of halftone marks, a few hundred to a thousand or so.
    explicit EllipseShapes(int setBits = 10) : mSetBits(std::clamp(setBits, 1, 16)) {}
    // The shape of a figure of these semi-axes and pen, kept or made now.
    const EllipseCoverage::Shape& Find(double rx, double ry, double halfWidth);

private:
    struct Set {
        EllipseCoverage::Shape ways[2];
        int last = 0;
    };
    int mSetBits;
    std::unique_ptr<Set[]> mSets;
    // The shape Find gave last: a mark's size is asked for twice running (whether the road
    // holds, then its preparation), and a screen's neighbouring marks often share it.
    const EllipseCoverage::Shape* mLast = nullptr;
};

template <bool Plain, class Row>
void EllipseCoverage::SweepGrid(const QRect& clip, Row&& row) const
{
    const int top = std::max(clip.top(), mGridY);
    const int bottom = std::min(clip.bottom() + 1, mGridY + mGridH);
    const int left = std::max(clip.left(), mGridX);
    const int right = std::min(clip.right() + 1, mGridX + mGridW);
    // A grid wholly beside the clip hands out nothing (the run bounds below start crossed only
    // when there are columns to look at).
    if (left >= right)
        return;
#if defined(__SSE2__)
    if constexpr (!Plain) {
        // The reference's sums on a whole grid row, two registers of four: the clamp as a
        // minimum and a maximum (the same value for every number, a nought's sign aside, which
        // the byte does not keep), the truncation, and two saturating packs that keep bytes as
        // they are. The row's run is read from the bits of the bytes that are not 0, cut to
        // the clip's columns. A grid row holds kTinyBox cells whatever the frame's width.
        static_assert(kTinyBox == 8);
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
        const unsigned columns = ((1u << (right - mGridX)) - 1) & ~((1u << (left - mGridX)) - 1);
        alignas(16) std::uint8_t bytes[16];
        for (int y = top; y < bottom; ++y) {
            const float* cells = mGrid + (y - mGridY) * kTinyBox;
            __m128 low = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(cells), zero), one);
            __m128 high = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(cells + 4), zero), one);
            low = _mm_add_ps(_mm_mul_ps(low, scale), half);
            high = _mm_add_ps(_mm_mul_ps(high, scale), half);
            const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(low), _mm_cvttps_epi32(high));
            const __m128i packed = _mm_packus_epi16(words, words);
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes), packed);
            const unsigned nonzero =
                ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(packed, _mm_setzero_si128()))) & columns;
            if (nonzero == 0)
                continue;
            const int from = __builtin_ctz(nonzero), to = 32 - __builtin_clz(nonzero);
            row(y, mGridX + from, to - from, static_cast<const std::uint8_t*>(bytes + from));
        }
        return;
    }
#endif
    std::uint8_t bytes[kTinyBox];
    for (int y = top; y < bottom; ++y) {
        const float* cells = mGrid + (y - mGridY) * kTinyBox - mGridX;
        int from = right, to = left;
        for (int x = left; x < right; ++x) {
            const float c = std::clamp(cells[x], 0.0f, 1.0f);
            bytes[x - left] = std::uint8_t(c * 255.0f + 0.5f);
            if (bytes[x - left] != 0) {
                from = std::min(from, x);
                to = x + 1;
            }
        }
        if (from < to)
            row(y, from, to - from, static_cast<const std::uint8_t*>(bytes + (from - left)));
    }
}

template <bool Plain, class Row>
void EllipseCoverage::SweepWith(const QRect& clip, Row&& row, const Ring* ring) const
{
    // Edge pixels are gathered over several rows and worked out together, so that the work on
    // one pixel overlaps the work on the next (a row of a small mark has a few edge pixels at
    // either end only); the rows are handed out once their bytes are known.
    if (mRoad == Road::Areas)
        return SweepGrid<Plain>(clip, row);
    struct Plan {
        int y, from, to;          // the row's pixels, clipped
        int middleFrom, middleTo; // covered whole (fills) or the hole (strokes)
        int first;                // its first edge pixel among the lanes
    };
    constexpr int kRows = 64;
    Plan plans[kRows];
    int planned = 0;
    alignas(32) float us[kBatch + kLanePad], vs[kBatch + kLanePad];
    // A row's parts are put together sixteen bytes at a time (see handOut): room for sixteen
    // more.
    constexpr int kSlack = 16;
    alignas(16) std::uint8_t bytes[kBatch + kLanePad + kSlack], assembled[kBatch + kSlack];
    int lanes = 0;
    // The columns' offsets, worked out once for all rows: every row's pixels lie within the
    // outer ellipse's extent, which kBatch holds; rows copy them four at a time, so the table
    // holds three columns more.
    float columnU[kBatch];
    const int columnLeft = std::max(clip.left(), FloorInt(mCx - mOuterX));
    if constexpr (!Plain) {
        const int columnRight = std::min(clip.right() + 1, CeilInt(mCx + mOuterX));
        for (int x = columnLeft; x < columnRight + 3; ++x)
            columnU[x - columnLeft] = float(x + 0.5 - mCx);
    }
    auto gather = [&](int y, int from, int to) {
        if constexpr (!Plain) {
            CopyLanes(columnU + (from - columnLeft), float(y + 0.5 - mCy), to - from, us + lanes,
                      vs + lanes);
            lanes += to - from;
            return;
        }
        const float v = float(y + 0.5 - mCy);
        for (int x = from; x < to; ++x, ++lanes) {
            us[lanes] = float(x + 0.5 - mCx);
            vs[lanes] = v;
        }
    };
    // Hands out a planned row: its edge bytes from `edges`, its middle whole or left out.
    auto handOut = [&](const Plan& p, const std::uint8_t* edges) {
        const int left = p.middleFrom - p.from, middle = p.middleTo - p.middleFrom;
        const int rightCount = p.to - p.middleTo;
        if (middle == 0 || (mStroke && middle > 0)) {
            if (middle == 0 && left + rightCount > 0) {
                row(p.y, p.from, left + rightCount, edges);
                return;
            }
            if (left > 0)
                row(p.y, p.from, left, edges);
            if (rightCount > 0)
                row(p.y, p.middleTo, rightCount, edges + left);
            return;
        }
        if constexpr (Plain) {
            std::memcpy(assembled, edges, std::size_t(left));
            std::memset(assembled + left, 255, std::size_t(middle));
            std::memcpy(assembled + left + middle, edges + left, std::size_t(rightCount));
        } else {
            // Each part laid over the last past its own end, sixteen bytes at a time, rather than
            // by a library call for each of a few bytes.
            CopyBytes(assembled, edges, left);
            SetWhole(assembled + left, middle);
            CopyBytes(assembled + left + middle, edges + left, rightCount);
        }
        row(p.y, p.from, p.to - p.from, static_cast<const std::uint8_t*>(assembled));
    };
    auto flush = [&] {
        CoverLanes(us, vs, lanes, bytes, Plain);
        for (int i = 0; i < planned; ++i)
            handOut(plans[i], bytes + plans[i].first);
        planned = 0;
        lanes = 0;
    };
    const int top = std::max(clip.top(), FloorInt(mCy - mOuterY));
    const int bottom = std::min(clip.bottom(), CeilInt(mCy + mOuterY) - 1);
    const int left = clip.left(), right = clip.right() + 1;
    const double middleScale = !mStroke ? 1 : mHoleScale;
    int firsts[kRows], ends[kRows], middleFirsts[kRows], middleEnds[kRows];
    // A ring's inner side: the columns whose centres' offsets u + 0.5 − cx lie strictly
    // within ±√(inner² − v²) of it, those from ⌊shift − reach⌋ + 1 to before ⌈shift + reach⌉.
    const double inner2 = ring && ring->inner > 0 ? ring->inner * ring->inner : 0;
    const double shift = ring ? ring->cx - 0.5 : 0;
    // The row's place among the kRows whose columns RowColumns last worked out.
    int slot = kRows - 1;
    for (int y = top; y <= bottom; ++y) {
        if (++slot == kRows) {
            slot = 0;
            if constexpr (!Plain)
                RowColumns(y, std::min(kRows, bottom + 1 - y), middleScale, firsts, ends,
                           middleFirsts, middleEnds);
        }
        int from, to, middleFrom = 0, middleTo = 0;
        if constexpr (Plain) {
            Columns(y, mOuterScale, true, from, to);
            if (middleScale > 0)
                Columns(y, middleScale, false, middleFrom, middleTo);
        } else {
            from = firsts[slot];
            to = ends[slot];
            middleFrom = middleFirsts[slot];
            middleTo = middleEnds[slot];
        }
        from = std::max(from, left);
        to = std::min(to, right);
        if (!Plain && ring) {
            const double v = y + 0.5 - ring->cy, v2 = v * v;
            if (!(v2 < inner2))
                continue;
            const double reach = std::sqrt(inner2 - v2);
            from = std::max(from, FloorInt(shift - reach) + 1);
            to = std::min(to, CeilInt(shift + reach));
        }
        if (from >= to)
            continue;
        if (middleFrom >= middleTo)
            middleFrom = middleTo = to;
        middleFrom = std::clamp(middleFrom, from, to);
        middleTo = std::clamp(middleTo, middleFrom, to);
        const int edges = (middleFrom - from) + (to - middleTo);
        if (lanes + edges > kBatch || planned == kRows)
            flush();
        plans[planned++] = {y, from, to, middleFrom, middleTo, lanes};
        gather(y, from, middleFrom);
        gather(y, middleTo, to);
    }
    if (planned > 0)
        flush();
}

template <bool Plain, class Row>
void EllipseCoverage::SweepBoxWith(const QRect& clip, Row&& row) const
{
    if (mRoad == Road::Areas)
        return SweepGrid<Plain>(clip, row);
    // The box Sweep's rows and runs lie in (its columns reach no further than the outer
    // ellipse's extent).
    const int top = std::max(clip.top(), FloorInt(mCy - mOuterY));
    const int bottom = std::min(clip.bottom() + 1, CeilInt(mCy + mOuterY));
    const int left = std::max(clip.left(), FloorInt(mCx - mOuterX));
    const int right = std::min(clip.right() + 1, CeilInt(mCx + mOuterX));
    if (top >= bottom || left >= right)
        return;
    const int width = right - left;
    // Pixels that reach into the outer ellipse are worked out, those wholly inside a fill or a
    // stroke's hole are whole or left out, as Sweep's row extents take them; the tests are made
    // on the squares of the pixels' nearest and farthest offsets instead of on each row's
    // extent, so that a pixel that just touches an extent may come out the other way.
    // The scales' divisions follow from the size alone and come with its shape.
    const double outerX = mBoxOuterX, outerY = mBoxOuterY;
    const double wholeScale = mStroke ? mHoleScale : 1;
    const double wholeX = mBoxWholeX, wholeY = mBoxWholeY;
    const std::uint8_t whole = mStroke ? 0 : 255;
    // Per column and row: the nearest offset's square as a share of the outer ellipse's, and
    // the farthest offset's as a share of the whole one's.
    // Columns past the box take neither test (their sums are at least 2).
    double nearX[kTinyBox], farX[kTinyBox];
    float columnU[2 * kTinyBox] = {};
    std::fill_n(nearX, kTinyBox, 2.0);
    std::fill_n(farX, kTinyBox, 2.0);
#if defined(__SSE2__)
    if constexpr (!Plain) {
        // Two columns at a time, with the same sums (the nearest offset as the larger of x0, −x1
        // and nought, which differs from the reference's choice at most in a nought's sign,
        // which the square drops); a pair's column past the box takes neither test.
        const __m128d centre = _mm_set1_pd(mCx), one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
        const __m128d half = _mm_set1_pd(0.5), signs = _mm_set1_pd(-0.0);
        const __m128d nearScale = _mm_set1_pd(outerX), farScale = _mm_set1_pd(wholeX);
        const __m128d outside = _mm_set1_pd(2.0);
        for (int i = 0; i < width; i += 2) {
            const __m128d xs = _mm_cvtepi32_pd(_mm_setr_epi32(left + i, left + i + 1, 0, 0));
            const __m128d x0 = _mm_sub_pd(xs, centre), x1 = _mm_add_pd(x0, one);
            const __m128d near =
                _mm_mul_pd(_mm_max_pd(_mm_max_pd(x0, _mm_xor_pd(x1, signs)), zero), nearScale);
            __m128d nears = _mm_mul_pd(near, near);
            if (i + 1 == width)
                nears = _mm_move_sd(outside, nears);
            _mm_storeu_pd(nearX + i, nears);
            _mm_storel_pi(reinterpret_cast<__m64*>(columnU + i),
                          _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(xs, half), centre)));
            if (wholeScale > 0) {
                const __m128d far = _mm_mul_pd(
                    _mm_max_pd(_mm_andnot_pd(signs, x0), _mm_andnot_pd(signs, x1)), farScale);
                __m128d fars = _mm_mul_pd(far, far);
                if (i + 1 == width)
                    fars = _mm_move_sd(outside, fars);
                _mm_storeu_pd(farX + i, fars);
            }
        }
    } else
#endif
    {
        for (int x = left; x < right; ++x) {
            const double x0 = x - mCx, x1 = x0 + 1;
            const double near = (x0 > 0 ? x0 : x1 < 0 ? -x1 : 0.0) * outerX;
            nearX[x - left] = near * near;
            columnU[x - left] = float(x + 0.5 - mCx);
            if (wholeScale > 0) {
                const double far = std::max(std::abs(x0), std::abs(x1)) * wholeX;
                farX[x - left] = far * far;
            }
        }
    }
    alignas(32) float us[kTinyBox * kTinyBox + kLanePad], vs[kTinyBox * kTinyBox + kLanePad];
    alignas(16) std::uint8_t bytes[kTinyBox * kTinyBox + kTinyBox],
        worked[kTinyBox * kTinyBox + kLanePad];
    int lanes = 0;
    if constexpr (!Plain) {
        // A row's pixels that reach into the outer ellipse are one run of columns, and so are
        // those wholly inside (the sums grow monotonically away from the centre's column, and a
        // pixel wholly inside reaches into the outer ellipse): each row's runs are read from the
        // bits of its tests, and its pixels gathered a whole box row at a time, without a branch
        // on where the figure's edge falls.
        static_assert(kTinyBox <= 8 && kLanePad >= kTinyBox);
        struct Span {
            int from, to;           // reaching into the outer ellipse
            int wholeFrom, wholeTo; // wholly inside (both `to` where none are)
            int first;              // the first lane of its pixels
        };
        Span spans[kTinyBox];
        // Where no pixel is taken whole (a stroke whose hole is worked out pixel by pixel, or
        // that has none), the rows' runs are the touching ones alone.
        const auto sweep = [&](auto hasWhole) __attribute__((always_inline))
        {
            constexpr bool withWhole = decltype(hasWhole)::value;
            for (int y = top; y < bottom; ++y) {
                const double y0 = y - mCy, y1 = y0 + 1;
                const double nearRow = std::max(std::max(y0, -y1), 0.0) * outerY;
                const double nearY = nearRow * nearRow;
                unsigned touching = 0, inside = 0;
#if defined(__SSE2__)
                const __m128d nearRows = _mm_set1_pd(nearY);
                const __m128d one = _mm_set1_pd(1.0);
                // Pairs of columns up to the box's last (the column after it, if paired, takes
                // neither test).
                for (int i = 0; i < width; i += 2) {
                    const __m128d nears = _mm_add_pd(_mm_loadu_pd(nearX + i), nearRows);
                    touching |= unsigned(_mm_movemask_pd(_mm_cmplt_pd(nears, one))) << i;
                }
                if constexpr (withWhole) {
                    const double farRow = std::max(std::abs(y0), std::abs(y1)) * wholeY;
                    const __m128d farRows = _mm_set1_pd(farRow * farRow);
                    for (int i = 0; i < width; i += 2) {
                        const __m128d fars = _mm_add_pd(_mm_loadu_pd(farX + i), farRows);
                        inside |= unsigned(_mm_movemask_pd(_mm_cmplt_pd(fars, one))) << i;
                    }
                }
#else
                const double farRow = std::max(std::abs(y0), std::abs(y1)) * wholeY;
                const double farY = farRow * farRow;
                for (int i = 0; i < kTinyBox; ++i) {
                    touching |= unsigned(nearX[i] + nearY < 1) << i;
                    inside |= unsigned(farX[i] + farY < 1) << i;
                }
#endif
                const int from = touching ? __builtin_ctz(touching) : 0;
                const int to = touching ? 32 - __builtin_clz(touching) : 0;
                const int wholeFrom = inside ? __builtin_ctz(inside) : to;
                const int wholeTo = inside ? 32 - __builtin_clz(inside) : to;
                spans[y - top] = {from, to, wholeFrom, wholeTo, lanes};
                const float v = float(y + 0.5 - mCy);
                float rowV[kTinyBox];
                std::fill(rowV, rowV + kTinyBox, v);
                std::memcpy(us + lanes, columnU + from, sizeof rowV);
                std::memcpy(vs + lanes, rowV, sizeof rowV);
                lanes += wholeFrom - from;
                if (withWhole || wholeTo < to) {
                    std::memcpy(us + lanes, columnU + wholeTo, sizeof rowV);
                    std::memcpy(vs + lanes, rowV, sizeof rowV);
                    lanes += to - wholeTo;
                }
            }
            CoverLanes(us, vs, lanes, worked, Plain);
            for (int y = top; y < bottom; ++y) {
                const Span& s = spans[y - top];
                const std::uint8_t* cells = worked + s.first;
                if (withWhole && s.wholeFrom < s.wholeTo) {
                    // The row's worked pixels either side of those taken whole, put together a box
                    // row at a time, each part laid over the last past its own end (the arrays hold
                    // a box row past the last pixel).
                    std::uint8_t* assembled = bytes + (y - top) * width;
                    const int leftCount = s.wholeFrom - s.from;
                    std::memcpy(assembled, worked + s.first, kTinyBox);
                    std::memset(assembled + leftCount, whole, kTinyBox);
                    std::memcpy(assembled + (s.wholeTo - s.from), worked + s.first + leftCount,
                                kTinyBox);
                    cells = assembled;
                }
                // The run's bytes that are not 0, one bit each (the top bit of each byte), from the
                // eight bytes from its start read as one word, the first byte lowest; those past
                // the run are dropped.
                static_assert(std::endian::native == std::endian::little);
                std::uint64_t word;
                std::memcpy(&word, cells, sizeof word);
                constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
                std::uint64_t nonzero = (((word & low7) + low7) | word) & ~low7;
                const int count = s.to - s.from;
                if (count < 8)
                    nonzero &= (std::uint64_t(1) << (8 * count)) - 1;
                if (nonzero == 0)
                    continue;
                const int first = __builtin_ctzll(nonzero) / 8,
                          end = 8 - __builtin_clzll(nonzero) / 8;
                row(y, left + s.from + first, end - first, cells + first);
            }
        };
        if (wholeScale > 0)
            sweep(std::true_type{});
        else
            sweep(std::false_type{});
        return;
    }
    std::uint8_t at[kTinyBox * kTinyBox];
    for (int y = top; y < bottom; ++y) {
        const double y0 = y - mCy, y1 = y0 + 1;
        const double nearRow = (y0 > 0 ? y0 : y1 < 0 ? -y1 : 0.0) * outerY;
        const double farRow = std::max(std::abs(y0), std::abs(y1)) * wholeY;
        const double nearY = nearRow * nearRow, farY = farRow * farRow;
        const float v = float(y + 0.5 - mCy);
        std::uint8_t* cells = bytes + (y - top) * width;
        for (int i = 0; i < width; ++i) {
            if (!(nearX[i] + nearY < 1)) {
                cells[i] = 0;
            } else if (farX[i] + farY < 1) {
                cells[i] = whole;
            } else {
                at[lanes] = std::uint8_t(cells + i - bytes);
                us[lanes] = columnU[i];
                vs[lanes] = v;
                ++lanes;
            }
        }
    }
    CoverLanes(us, vs, lanes, worked, Plain);
    for (int k = 0; k < lanes; ++k)
        bytes[at[k]] = worked[k];
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* cells = bytes + (y - top) * width;
        int from = 0, to = width;
        while (from < to && cells[from] == 0)
            ++from;
        while (to > from && cells[to - 1] == 0)
            --to;
        if (from < to)
            row(y, left + from, to - from, cells + from);
    }
}

} // namespace CGDetail

// Paints the ellipse that CGPathAddEllipseInRect or CGContextAddEllipseInRect builds in `rect`
// (user space) without building its path and without changing the state: filled (kCGPathFill),
// stroked with the state's pen (kCGPathStroke), or both, fill first (kCGPathFillStroke), in the
// state's colours. The current path is emptied, as beginning the path and painting it would. The
// bytes are those of either path filled and stroked (both are read back as this ellipse).
//
// False, having done nothing, where the path must be built: recording and QPainter contexts,
// transforms that turn or stretch the pen, clips and soft masks that the direct road leaves to
// QPainter, ellipses that the coverage road does not take, and other modes.
bool CGContextPaintEllipseDirect(CGContextRef context, CGRect rect, CGPathDrawingMode mode);
