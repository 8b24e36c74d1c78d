// The scan converter that fills paths straight into a bitmap context's pixels, with no offscreen
// picture and no QPainter: each pixel's coverage is the exact area of the pixel square inside the
// path's outline (curves flattened to within a twentieth of a pixel), accumulated as signed
// area per cell in fixed point (kCoverageOne units to the pixel) and summed along the row. Overlaps
// follow the fill rule the way an area rasteriser does: the accumulated winding area is clamped to
// 1 (nonzero) or folded (even-odd).
//
// One converter per context, reused fill after fill: its cell buffer grows to the largest clip
// it has seen and is left zeroed after every sweep, so a fill allocates nothing once warm.
#pragma once

#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CGDetail {

// The box of a run of points, grown point by point. Each bound is the answer std::min and
// std::max give, signed zeros included, on either road.
struct PointBox {
    double minX, maxX, minY, maxY;

    PointBox(double x, double y) : minX(x), maxX(x), minY(y), maxY(y) {}
    // The box of `count` (at least one) points: a pass of its own, both coordinates at once where
    // the processor allows, rather than four compares among the registers of a loop that walks
    // their lines.
    PointBox(const QPointF* points, int count) : PointBox(points[0].x(), points[0].y())
    {
        Add(points + 1, count - 1);
    }
    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void Add(const QPointF* points, int count)
    {
        static_assert(sizeof(QPointF) == 2 * sizeof(double));
        Add(reinterpret_cast<const double*>(points), count);
    }
    // `count` points stored as x, y pairs, as QPointF holds them.
    void Add(const double* xy, int count)
    {
#if defined(__SSE2__)
        // min(p, low) is p < low ? p : low, which is std::min(low, p); likewise for max.
        __m128d low = _mm_set_pd(minY, minX), high = _mm_set_pd(maxY, maxX);
        for (int i = 0; i < count; ++i) {
            const __m128d p = _mm_loadu_pd(xy + 2 * i);
            low = _mm_min_pd(p, low);
            high = _mm_max_pd(p, high);
        }
        minX = _mm_cvtsd_f64(low);
        minY = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
        maxX = _mm_cvtsd_f64(high);
        maxY = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
#else
        for (int i = 0; i < count; ++i)
            Add(xy[2 * i], xy[2 * i + 1]);
#endif
    }
};

// The cubic Bézier weights (1 − t)³, 3 (1 − t)² t, 3 (1 − t) t², t³ at t = k / n, k = 1 .. n − 1,
// as every curve flattened in n pieces computes them: worked out once for n up to
// kTabledSegments (which covers the curves of marks), so that a point costs its sums only.
struct CubicWeights {
    double w0, w1, w2, w3;
};
constexpr int kTabledSegments = 64;
// The n − 1 weights for n pieces (entry k − 1 for point k); null for n beyond the table.
const CubicWeights* CubicWeightsFor(int n);
// The weights at t = k / n, worked out in full.
inline CubicWeights CubicWeightsAt(int k, int n)
{
    const double t = double(k) / n, u = 1 - t;
    return {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
}

// A whole pixel's area in the cells' fixed point. Integer cells sum exactly and in any order, so
// the sweep's running sum can be taken a block at a time. With 16 bits of fraction each edge
// puts a pixel's running sum at most one unit (1/257 of a level) off the area worked out in
// doubles, and there is room for 32,767 overlapping windings.
constexpr int kCoverageShift = 16;
constexpr std::int32_t kCoverageOne = std::int32_t(1) << kCoverageShift;

// A point of a ring drawn again: one of its corners moved by offsets scaled with the pen (see
// CoverageRaster::AddRingWithin).
struct RingOffset {
    int corner;
    double dx, dy;
};

class CoverageRaster {
public:
    // Starts a fill limited to the pixels of `clip` (Qt pixel space, y down; not empty).
    void Begin(const QRect& clip);
    // Adds the outline of `path` (Qt pixel space); every subpath is closed. Coordinates must be
    // finite (the caller checks the path's bounds).
    void AddPath(const QPainterPath& path);
    // The same for a path whose control points lie inside the clip by kInsideMargin at least
    // (see Inside): the same coverage, without a test against the clip per piece.
    void AddPathInside(const QPainterPath& path);
    void AddLine(double x0, double y0, double x1, double y1);
    // The same for a line whose ends lie inside the clip by kInsideMargin at least (see Inside),
    // as the outline of a stroke well within the picture does: the same coverage, without the
    // test against the clip.
    void AddLineInside(double x0, double y0, double x1, double y1);
    // The lines from points[0] to points[1] ... to points[count − 1] and, where `close`, back to
    // points[0]: the same coverage as AddLine (or, `inside`, AddLineInside) on each, with the
    // bookkeeping of touched cells done once for the run rather than once per line. A run whose
    // points lie inside the clip by kInsideMargin takes the inside road whatever `inside` says.
    void AddPolyline(const QPointF* points, int count, bool close, bool inside);
    // The closed runs of counts[0], counts[1] ... counts[runs − 1] points that follow one another
    // from `points`: the same coverage as AddPolyline(run, count, true, inside) on each, as one
    // run of lines where all of them lie inside the clip (the two sides of a ring).
    void AddClosedPolylines(const QPointF* points, const int* counts, int runs, bool inside);
    // The same where every point lies within `bounds`, which lies inside the clip (Inside):
    // the touched cells are taken from `bounds` rather than from a pass over the points. Cells
    // of a wider box stay 0 and the sweep passes over them, so the coverage is the same.
    void AddClosedPolylinesWithin(const QPointF* points, const int* counts, int runs,
                                  const QRectF& bounds);
    // AddClosedPolylinesWithin of the runs whose points are corners[o.corner] + (o.dx, o.dy) ×
    // scale for the counts[r] offsets o from offsets[r], r = 0 .. runs − 1: the same coverage,
    // each point worked out (the same sums) as its lines are accumulated rather than placed in
    // a run of points first.
    void AddRingWithin(const QPointF* corners, const RingOffset* const* offsets, double scale,
                       const int* counts, int runs, const QRectF& bounds);
    // A cubic from a to d with control points b and c, flattened as AddPath flattens curves.
    void AddCubic(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d);
    // The same for a run of `count` cubics (points[0] to points[3], points[3] to points[6]...)
    // whose control points lie inside the clip by kInsideMargin at least, as the points of a
    // mark well within the picture do: their pieces need no test against the clip, and their
    // piece counts are worked out side by side (the same coverage as AddCubic on each; at most
    // kMaxCubicsInside cubics).
    static constexpr int kMaxCubicsInside = 8;
    void AddCubicsInside(const QPointF* points, int count);
    // Whether `bounds` (Qt pixel space) lies that far inside the clip. The margin covers the
    // rounding of the flattened points, which are weighted sums of the control points.
    static constexpr double kInsideMargin = 1.0 / 1024;
    bool Inside(const QRectF& bounds) const
    {
        return bounds.left() >= mClip.left() + kInsideMargin &&
               bounds.top() >= mClip.top() + kInsideMargin &&
               bounds.right() <= mClip.right() + 1 - kInsideMargin &&
               bounds.bottom() <= mClip.bottom() + 1 - kInsideMargin;
    }

    // Calls row(y, x, count, coverage) for the pixels of every row the outline covers, coverage
    // being `count` bytes (0..255) for pixels x .. x + count − 1; pixels left out are not
    // covered. A row the outline does not close (lines cut at the clip's right edge) is covered
    // up to that edge. The cells are zeroed on the way.
    template <class Row>
    void Sweep(bool evenOdd, Row&& row);

    // The same for a rectangle (Qt pixel space) without building an outline: each pixel's
    // coverage is its horizontal overlap times its vertical overlap with the rectangle. Does not
    // need Begin beyond the clip.
    template <class Row>
    void SweepRect(const QRectF& rect, Row&& row);

private:
    // The cells and touched bounds of a run of lines, copied out of the members so that the
    // stores into the cells cannot be taken to change them (the compiler would otherwise reload
    // the clip and store the bounds after every line): a run is accumulated through one of these
    // and its touched cells written back once (FinishLines).
    struct Lines {
        std::int32_t* cells;
        std::size_t stride;
        int height, maxCell;
        double xLimit;
        int minX, maxX, minY, maxY;
    };
    [[gnu::always_inline]] inline Lines StartLines();
    [[gnu::always_inline]] inline void FinishLines(const Lines& lines);

    template <bool Inside>
    void AddPathPieces(const QPainterPath& path);
    template <bool Inside>
    void Flatten(Lines& lines, const QPointF& a, const QPointF& b, const QPointF& c,
                 const QPointF& d, int segments);
    // AddLine within a run of lines: a line that lies within the clip is accumulated into
    // `lines` as AddLine would accumulate it on its own (the same cells: integer cells sum in
    // any order), without AddLine's bookkeeping per line; AddLine cuts the others.
    [[gnu::always_inline]] inline void AddLineIn(Lines& lines, double x0, double y0, double x1,
                                                 double y1);
    void AddClampedLine(double x0, double y0, double x1, double y1);
    void Accumulate(double x0, double y0, double x1, double y1);
    // Inlined into the loops over a run's lines, which then keep `lines` in registers.
    // Without Bounds the touched cells are left to the caller (see BoundPoints).
    template <bool Inside, bool Bounds = true>
    [[gnu::always_inline]] static inline void AccumulateLine(Lines& lines, double x0, double y0,
                                                             double x1, double y1);
    // Widens the touched cells of `lines` to hold every line between points (clip-relative,
    // inside the clip) within the box from (minX, minY) to (maxX, maxY): its rows, and its
    // columns one more each way, for the walk's x that may round across a column's edge.
    [[gnu::always_inline]] static inline void BoundPoints(Lines& lines, double minX, double minY,
                                                          double maxX, double maxY);
    // Whether a box of points (Qt pixel space) lies inside the clip by kInsideMargin.
    bool BoxInside(const PointBox& box) const;
    // The lines of a run of `count` >= 2 points wholly inside the clip, back to the first where
    // `close`, accumulated in clip-relative space (the clip's corner at left, top); the touched
    // cells are left to the caller.
    [[gnu::always_inline]] static inline void AccumulateRun(Lines& lines, const QPointF* points,
                                                            int count, bool close, double left,
                                                            double top);
    // Closed runs wholly inside the clip, their points within the box minX..maxX, minY..maxY
    // (Qt pixel space), which bounds the touched cells.
    void AddClosedRunsInside(const QPointF* points, const int* counts, int runs, double minX,
                             double minY, double maxX, double maxY);

    QRect mClip;
    int mStride = 0;
    std::vector<std::int32_t> mCells; // (clip rows) × (clip width + 2): signed area per cell
    std::vector<std::uint8_t> mCoverage;
    std::vector<float> mColumns; // per-column overlap of SweepRect
    // Touched cells, clip-relative; none touched: the minima above every cell and the maxima
    // below, so that each line only widens them.
    static constexpr int kNoCell = std::numeric_limits<int>::max();
    int mMinX = kNoCell, mMaxX = -1, mMinY = kNoCell, mMaxY = -1;
};

namespace RasterDetail {

// The coverage byte of a running sum: its magnitude clamped to a whole pixel (nonzero) or
// folded about it (even-odd), to 0..255 rounded.
template <bool EvenOdd>
inline std::uint8_t CoverageByte(std::int32_t sum)
{
    std::int32_t a = sum < 0 ? -sum : sum;
    if constexpr (EvenOdd) {
        a &= 2 * kCoverageOne - 1;
        a = a > kCoverageOne ? 2 * kCoverageOne - a : a;
    } else {
        a = std::min(a, kCoverageOne);
    }
    return std::uint8_t((a * 255 + kCoverageOne / 2) >> kCoverageShift);
}

// One row of the sweep, plainly: the running sum of `count` cells as coverage bytes, the cells
// zeroed. The reference for SweepRow.
template <bool EvenOdd>
inline void SweepRowPlain(std::int32_t* cells, int count, std::uint8_t* coverage)
{
    std::int32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += cells[i];
        cells[i] = 0;
        coverage[i] = CoverageByte<EvenOdd>(sum);
    }
}

#if defined(__SSE2__)
// CoverageByte of four running sums at once, as the four bytes of the result in lane order.
template <bool EvenOdd>
inline std::int32_t CoverageBytes(__m128i sums)
{
    const __m128i one = _mm_set1_epi32(kCoverageOne);
    const __m128i sign = _mm_srai_epi32(sums, 31);
    __m128i a = _mm_sub_epi32(_mm_xor_si128(sums, sign), sign);
    // Lane by lane a > one ? b : a.
    auto above = [&](__m128i b) {
        const __m128i over = _mm_cmpgt_epi32(a, one);
        return _mm_or_si128(_mm_andnot_si128(over, a), _mm_and_si128(over, b));
    };
    if constexpr (EvenOdd) {
        a = _mm_and_si128(a, _mm_set1_epi32(2 * kCoverageOne - 1));
        a = above(_mm_sub_epi32(_mm_set1_epi32(2 * kCoverageOne), a));
    } else {
        a = above(one);
    }
    // a × 255, rounded to the byte: at most 255, so the packs below keep every lane.
    a = _mm_sub_epi32(_mm_slli_epi32(a, 8), a);
    a = _mm_srli_epi32(_mm_add_epi32(a, _mm_set1_epi32(kCoverageOne / 2)), kCoverageShift);
    a = _mm_packs_epi32(a, a);
    return _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
}
#endif

// One row of the sweep: the same bytes as SweepRowPlain. The running sum is a chain of integer
// adds, taken four cells at a time where the processor allows, and each block of four sums
// becomes its four bytes at once.
template <bool EvenOdd>
inline void SweepRow(std::int32_t* cells, int count, std::uint8_t* coverage)
{
    std::int32_t sum = 0;
    int i = 0;
#if defined(__SSE2__)
    // Four cells at a time: each lane adds the lanes before it (two shifted adds), then the
    // running sum of the blocks before.
    __m128i before = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        auto* block = reinterpret_cast<__m128i*>(cells + i);
        __m128i x = _mm_loadu_si128(block);
        _mm_storeu_si128(block, _mm_setzero_si128());
        x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi32(x, before);
        const std::int32_t bytes = CoverageBytes<EvenOdd>(x);
        std::memcpy(coverage + i, &bytes, 4);
        before = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
    }
    sum = _mm_cvtsi128_si32(before);
#endif
    for (; i < count; ++i) {
        sum += cells[i];
        cells[i] = 0;
        coverage[i] = CoverageByte<EvenOdd>(sum);
    }
}

} // namespace RasterDetail

template <class Row>
void CoverageRaster::Sweep(bool evenOdd, Row&& row)
{
    if (mMaxY < mMinY || mMaxX < mMinX)
        return;
    // Past the last cell it touched a row's running sum keeps its total, which a closed outline
    // brings back to zero and one cut at the clip's right edge does not: that one covers the row
    // up to the edge.
    const int width = mClip.width();
    const int first = mMinX;
    const int last = std::min(width - 1, mMaxX);
    const int count = last - first + 1;
    const int touchedEnd = mMaxX + 1;
    // Touched cells past the clip's last column: the row's two spare ones at most (every road
    // keeps to the last cell, maxCell), cleared by two stores rather than a loop the compiler
    // makes a library call of, row after row.
    const int spareFrom = std::max(last + 1, first);
    const bool spareFirst = spareFrom < touchedEnd, spareSecond = spareFrom + 1 < touchedEnd;
    // Locals, so that the byte stores below need not reload the members.
    std::int32_t* const base = mCells.data();
    std::uint8_t* const coverage = mCoverage.data();
    const std::size_t stride = std::size_t(mStride);
    const int top = mClip.top(), left = mClip.left() + first;
    for (int y = mMinY; y <= mMaxY; ++y) {
        std::int32_t* cells = base + std::size_t(y) * stride;
        if (spareFirst)
            cells[spareFrom] = 0;
        if (spareSecond)
            cells[spareFrom + 1] = 0;
        if (count <= 0)
            continue;
        // The row's pixels left of its first cell that holds anything and right of its last
        // one keep the running sum of 0 and, past the outline, the row's total: the first are
        // not covered, nor are the others where that total's coverage is 0 (every closed
        // outline within the clip). The long miters of a stroke's corners leave most of its
        // box so, and the touched cells may reach past the outline (see BoundPoints).
        int from = first, to = last;
        while (from <= to && cells[from] == 0)
            ++from;
        if (from > to)
            continue;
        while (cells[to] == 0)
            --to;
        const int swept = to - from + 1;
        if (evenOdd)
            RasterDetail::SweepRow<true>(cells + from, swept, coverage);
        else
            RasterDetail::SweepRow<false>(cells + from, swept, coverage);
        int length = swept;
        if (coverage[swept - 1] != 0) {
            length = width - from;
            std::memset(coverage + swept, coverage[swept - 1], std::size_t(length - swept));
        }
        row(top + y, left + (from - first), length, static_cast<const std::uint8_t*>(coverage));
    }
    mMinX = mMinY = kNoCell;
    mMaxX = mMaxY = -1;
}

template <class Row>
void CoverageRaster::SweepRect(const QRectF& rect, Row&& row)
{
    const double left = std::max(rect.left(), double(mClip.left()));
    const double right = std::min(rect.right(), double(mClip.right()) + 1);
    const double top = std::max(rect.top(), double(mClip.top()));
    const double bottom = std::min(rect.bottom(), double(mClip.bottom()) + 1);
    if (!(left < right && top < bottom))
        return;
    const int x0 = int(std::floor(left)), x1 = int(std::ceil(right));
    const int y0 = int(std::floor(top)), y1 = int(std::ceil(bottom));
    const auto count = std::size_t(x1 - x0);
    if (mColumns.size() < count)
        mColumns.resize(count);
    if (mCoverage.size() < count)
        mCoverage.resize(count);
    for (int x = x0; x < x1; ++x)
        mColumns[std::size_t(x - x0)] =
            float(std::min(double(x + 1), right) - std::max(double(x), left));
    for (int y = y0; y < y1; ++y) {
        const float height = float(std::min(double(y + 1), bottom) - std::max(double(y), top));
        for (std::size_t i = 0; i < count; ++i)
            mCoverage[i] = std::uint8_t(mColumns[i] * height * 255.0f + 0.5f);
        row(y, x0, int(count), mCoverage.data());
    }
}

} // namespace CGDetail
