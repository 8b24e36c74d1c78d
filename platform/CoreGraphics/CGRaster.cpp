#include "CoreGraphics/CGRaster.h"

#include <cmath>

namespace CGDetail {

namespace {

double Distance(const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

// Segments per cubic: the chord of a circular arc of length L cut in n strays about
// L² / (8 n² r); n = sqrt(4 L) keeps that under 0.05 pixel for any radius (a quarter of what
// QPainter allows itself).
int SegmentsFor(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const double length = Distance(a, b) + Distance(b, c) + Distance(c, d);
    return std::clamp(int(std::sqrt(4.0 * length)) + 1, 1, 1024);
}

// floor and ceil of values known to be at least 0, without a library call.
int FloorOf(double v)
{
    return int(v);
}
int CeilOf(double v)
{
    const int i = int(v);
    return i + (double(i) < v);
}

} // namespace

// Signed area of the line in each cell it crosses: for each row, the part of the row's height
// the line spans (negative going up) is shared among the cells between its two x ends by the
// area left of the line in each, so that the running sum along the row is the coverage.
//
// In fixed point, every cell gets the difference of two truncated running shares rather than its
// own truncated share: the running sum along the row then stays within one unit of the exact
// area however many cells the line crosses, and comes to exactly the row's truncated part of the
// height. Truncation is symmetric, so two edges that span the same height in opposite directions
// cancel exactly and the row sums back to zero past the outline.
// Inside: the line lies within the clip (see Inside), so that clamping to it changes nothing.
template <bool Inside, bool Bounds>
void CoverageRaster::AccumulateLine(Lines& lines, double x0, double y0, double x1, double y1)
{
    if (y0 == y1)
        return;
    double direction = kCoverageOne;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -kCoverageOne;
    }
    // Inside, the line lies within the clip's rows, so that it covers at least one of them.
    if (!Inside && y1 <= 0)
        return;
    const int rowFirst = Inside || y0 > 0 ? FloorOf(y0) : 0;
    const int rowEnd = Inside ? CeilOf(y1) : std::min(lines.height, CeilOf(y1));
    if (!Inside && rowFirst >= rowEnd)
        return;
    const int maxCell = lines.maxCell;
    const double xLimit = lines.xLimit;
    // One row's cells: the row's part `d` of the line's height (in fixed-point units) shared
    // between the cells from x to xNext by the area left of the line in each.
    // Inside, x lies within the clip's columns, so that the cells never need clamping to the
    // row's last one.
    auto share = [maxCell](std::int32_t* cells, double x, double xNext, double d) {
        const auto whole = std::int32_t(d);
        const double xa = std::min(x, xNext), xb = std::max(x, xNext);
        const int ia = Inside ? FloorOf(xa) : std::min(FloorOf(xa), maxCell);
        const double xaFloor = ia;
        // Inside, ceil(xb) <= ia + 1 exactly when xb <= ia + 1: the common one-column case
        // needs no ceiling.
        const bool oneColumn = Inside ? xb <= xaFloor + 1 : std::min(CeilOf(xb), maxCell) <= ia + 1;
        if (oneColumn) {
            // Within one column (the common case for the short edges of small marks).
            const double m = 0.5 * (x + xNext) - xaFloor;
            const auto right = std::int32_t(d * m);
            cells[ia] += whole - right;
            if (Inside || ia < maxCell)
                cells[ia + 1] += right;
            return;
        }
        const int ib = Inside ? CeilOf(xb) : std::min(CeilOf(xb), maxCell);
        const double s = 1.0 / (xb - xa);
        const double fa = xa - xaFloor;
        const double a0 = 0.5 * s * (1 - fa) * (1 - fa);
        const double fb = xb - ib + 1;
        const double am = 0.5 * s * fb * fb;
        // Running shares up to and including each cell.
        const auto upToFirst = std::int32_t(d * a0);
        const auto upToLastButOne = std::int32_t(d * (1 - am));
        cells[ia] += upToFirst;
        std::int32_t previous = upToFirst;
        if (ib > ia + 2) {
            const double a1 = s * (1.5 - fa);
            double running = d * a1;
            const double step = d * s;
            for (int k = ia + 1; k < ib - 1; ++k, running += step) {
                const auto upTo = std::int32_t(running);
                cells[k] += upTo - previous;
                previous = upTo;
            }
        }
        cells[ib - 1] += upToLastButOne - previous;
        cells[ib] += whole - upToLastButOne;
    };
    const std::size_t stride = lines.stride;
    std::int32_t* cells = lines.cells + std::size_t(rowFirst) * stride;
    double x, xStart;
    if (rowEnd == rowFirst + 1 && (Inside || (y0 >= rowFirst && y1 <= rowEnd))) {
        // A line within one row needs no walk (most edges of small marks are).
        xStart = Inside ? x0 : std::clamp(x0, 0.0, xLimit);
        x = Inside ? x1 : std::clamp(x1, 0.0, xLimit);
        share(cells, xStart, x, (y1 - y0) * direction);
    } else {
        const double dxdy = (x1 - x0) / (y1 - y0);
        // Inside, the line starts within its first row (y0 ≥ rowFirst), where x is x0.
        if constexpr (Inside)
            x = x0;
        else
            x = std::clamp(x0 + dxdy * (std::max(y0, double(rowFirst)) - y0), 0.0, xLimit);
        xStart = x;
        // One row of the walk, `dy` of the line's height.
        auto walk = [&](double dy) {
            // Clamped so that rounding in the walk never strays past the clip's sides.
            double xNext = x + dxdy * dy;
            if (!Inside)
                xNext = std::clamp(xNext, 0.0, xLimit);
            share(cells, x, xNext, dy * direction);
            x = xNext;
            cells += stride;
        };
        // The first and last rows take the parts of the height in them; every row between
        // takes all of its height, 1, which the walk needs no bounds to work out.
        walk(std::min(double(rowFirst + 1), y1) - (Inside ? y0 : std::max(double(rowFirst), y0)));
        for (int row = rowFirst + 1; row < rowEnd - 1; ++row)
            walk(1.0);
        if (rowEnd - 1 > rowFirst)
            walk(std::min(double(rowEnd), y1) - double(rowEnd - 1));
    }
    if constexpr (!Bounds)
        return;
    // The walk moves one way in x, so its two ends bound every cell it wrote (the right bound
    // may take one cell more, whose coverage is then 0).
    // Inside, both lie within the clip's columns, below the last cell.
    int first = FloorOf(std::min(xStart, x));
    int last = FloorOf(std::max(xStart, x)) + 1;
    if constexpr (!Inside) {
        first = std::min(first, maxCell);
        last = std::min(last, maxCell);
    }
    lines.minY = std::min(lines.minY, rowFirst);
    lines.maxY = std::max(lines.maxY, rowEnd - 1);
    lines.minX = std::min(lines.minX, first);
    lines.maxX = std::max(lines.maxX, last);
}

void CoverageRaster::BoundPoints(Lines& lines, double minX, double minY, double maxX, double maxY)
{
    // Inside, the box lies within the clip, so that one column past its right end is still a
    // cell of the row (maxCell is the clip's width + 1).
    lines.minY = std::min(lines.minY, FloorOf(minY));
    lines.maxY = std::max(lines.maxY, CeilOf(maxY) - 1);
    lines.minX = std::min(lines.minX, std::max(0, FloorOf(minX) - 1));
    lines.maxX = std::max(lines.maxX, FloorOf(maxX) + 2);
}

void CoverageRaster::Begin(const QRect& clip)
{
    mClip = clip;
    const int stride = clip.width() + 2;
    const std::size_t cells = std::size_t(stride) * std::size_t(clip.height());
    if (stride != mStride || mCells.size() < cells) {
        // A new shape of buffer: the old one is zero anyway, so it is simply re-laid out.
        mStride = stride;
        if (mCells.size() < cells)
            mCells.assign(cells, 0);
    }
    if (mCoverage.size() < std::size_t(stride))
        mCoverage.resize(std::size_t(stride));
    mMinX = mMinY = kNoCell;
    mMaxX = mMaxY = -1;
}

CoverageRaster::Lines CoverageRaster::StartLines()
{
    Lines lines;
    lines.cells = mCells.data();
    lines.stride = std::size_t(mStride);
    lines.height = mClip.height();
    lines.maxCell = mStride - 1;
    lines.xLimit = mClip.width();
    lines.minX = lines.minY = kNoCell;
    lines.maxX = lines.maxY = -1;
    return lines;
}

void CoverageRaster::FinishLines(const Lines& lines)
{
    mMinX = std::min(mMinX, lines.minX);
    mMaxX = std::max(mMaxX, lines.maxX);
    mMinY = std::min(mMinY, lines.minY);
    mMaxY = std::max(mMaxY, lines.maxY);
}

void CoverageRaster::AddPath(const QPainterPath& path)
{
    AddPathPieces<false>(path);
}

void CoverageRaster::AddPathInside(const QPainterPath& path)
{
    AddPathPieces<true>(path);
}

template <bool Inside>
void CoverageRaster::AddPathPieces(const QPainterPath& path)
{
    const int n = path.elementCount();
    const double left = mClip.left(), top = mClip.top();
    Lines lines = StartLines();
    // Inside the clip, a line goes straight to its accumulation, as AddLine would send it.
    auto addLine = [&](const QPointF& a, const QPointF& b) {
        if constexpr (Inside)
            AccumulateLine<true>(lines, a.x() - left, a.y() - top, b.x() - left, b.y() - top);
        else
            AddLineIn(lines, a.x(), a.y(), b.x(), b.y());
    };
    QPointF start, current;
    bool open = false;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open)
                addLine(current, start);
            start = current = QPointF(e.x, e.y);
            open = true;
            break;
        case QPainterPath::LineToElement: {
            const QPointF p(e.x, e.y);
            addLine(current, p);
            current = p;
            break;
        }
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n) {
                FinishLines(lines);
                return;
            }
            const QPointF b(e.x, e.y);
            const QPointF c(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF d(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            Flatten<Inside>(lines, current, b, c, d, SegmentsFor(current, b, c, d));
            current = d;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (open)
        addLine(current, start);
    FinishLines(lines);
}

const CubicWeights* CubicWeightsFor(int n)
{
    if (n < 1 || n > kTabledSegments)
        return nullptr;
    // Entries for n start at (n − 1) (n − 2) / 2; built once, on first use, by one thread.
    static const std::vector<CubicWeights> table = [] {
        std::vector<CubicWeights> weights;
        weights.reserve(std::size_t(kTabledSegments) * (kTabledSegments - 1) / 2);
        for (int pieces = 1; pieces <= kTabledSegments; ++pieces)
            for (int k = 1; k < pieces; ++k)
                weights.push_back(CubicWeightsAt(k, pieces));
        return weights;
    }();
    return table.data() + std::size_t(n - 1) * std::size_t(n - 2) / 2;
}

template <bool Inside>
void CoverageRaster::Flatten(Lines& lines, const QPointF& a, const QPointF& b, const QPointF& c,
                             const QPointF& d, int segments)
{
    const CubicWeights* tabled = CubicWeightsFor(segments);
    // Inside the clip, a piece goes straight to Accumulate, as AddLine would send it.
    const double left = mClip.left(), top = mClip.top();
    auto add = [&](double x0, double y0, double x1, double y1) {
        if constexpr (Inside)
            AccumulateLine<true>(lines, x0 - left, y0 - top, x1 - left, y1 - top);
        else
            AddLineIn(lines, x0, y0, x1, y1);
    };
    if constexpr (Inside) {
        // The points a chunk at a time, then the chunk's lines: the walk along the lines then
        // keeps its registers rather than sharing them with the control points. The touched
        // cells once for the curve, from the box of its points.
        constexpr int kChunk = 32;
        double chunk[2 * kChunk];
        double px = a.x() - left, py = a.y() - top;
        PointBox box(px, py);
        for (int first = 1; first < segments; first += kChunk) {
            const int count = std::min(kChunk, segments - first);
            for (int i = 0; i < count; ++i) {
                const int k = first + i;
                const CubicWeights w = tabled ? tabled[k - 1] : CubicWeightsAt(k, segments);
                chunk[2 * i] = w.w0 * a.x() + w.w1 * b.x() + w.w2 * c.x() + w.w3 * d.x() - left;
                chunk[2 * i + 1] = w.w0 * a.y() + w.w1 * b.y() + w.w2 * c.y() + w.w3 * d.y() - top;
            }
            box.Add(chunk, count);
            for (int i = 0; i < count; ++i) {
                const double qx = chunk[2 * i], qy = chunk[2 * i + 1];
                AccumulateLine<true, false>(lines, px, py, qx, qy);
                px = qx;
                py = qy;
            }
        }
        const double qx = d.x() - left, qy = d.y() - top;
        AccumulateLine<true, false>(lines, px, py, qx, qy);
        box.Add(qx, qy);
        BoundPoints(lines, box.minX, box.minY, box.maxX, box.maxY);
        return;
    }
    double px = a.x(), py = a.y();
    for (int k = 1; k < segments; ++k) {
        const CubicWeights w = tabled ? tabled[k - 1] : CubicWeightsAt(k, segments);
        const double qx = w.w0 * a.x() + w.w1 * b.x() + w.w2 * c.x() + w.w3 * d.x();
        const double qy = w.w0 * a.y() + w.w1 * b.y() + w.w2 * c.y() + w.w3 * d.y();
        add(px, py, qx, qy);
        px = qx;
        py = qy;
    }
    add(px, py, d.x(), d.y());
}

void CoverageRaster::AddCubic(const QPointF& a, const QPointF& b, const QPointF& c,
                              const QPointF& d)
{
    Lines lines = StartLines();
    Flatten<false>(lines, a, b, c, d, SegmentsFor(a, b, c, d));
    FinishLines(lines);
}

void CoverageRaster::AddCubicsInside(const QPointF* points, int count)
{
    // The counts first: each is a chain of square roots, and they are independent.
    int segments[kMaxCubicsInside];
    count = std::min(count, kMaxCubicsInside);
    for (int i = 0; i < count; ++i)
        segments[i] =
            SegmentsFor(points[3 * i], points[3 * i + 1], points[3 * i + 2], points[3 * i + 3]);
    Lines lines = StartLines();
    for (int i = 0; i < count; ++i)
        Flatten<true>(lines, points[3 * i], points[3 * i + 1], points[3 * i + 2], points[3 * i + 3],
                      segments[i]);
    FinishLines(lines);
}

bool CoverageRaster::BoxInside(const PointBox& box) const
{
    return box.minX >= mClip.left() + kInsideMargin && box.minY >= mClip.top() + kInsideMargin &&
           box.maxX <= mClip.right() + 1 - kInsideMargin &&
           box.maxY <= mClip.bottom() + 1 - kInsideMargin;
}

void CoverageRaster::AccumulateRun(Lines& lines, const QPointF* points, int count, bool close,
                                   double left, double top)
{
    double px = points[0].x() - left, py = points[0].y() - top;
    const double x0 = px, y0 = py;
    for (int i = 1; i < count; ++i) {
        const double qx = points[i].x() - left, qy = points[i].y() - top;
        AccumulateLine<true, false>(lines, px, py, qx, qy);
        px = qx;
        py = qy;
    }
    if (close)
        AccumulateLine<true, false>(lines, px, py, x0, y0);
}

void CoverageRaster::AddPolyline(const QPointF* points, int count, bool close, bool inside)
{
    if (count < 2)
        return;
    // The box in a pass of its own: it tells whether the run lies inside (the caller's bounds
    // may be far wider than the run: a stroke's take the longest miter any of its corners could
    // have) and bounds the cells that its lines touch.
    const PointBox box(points, count);
    if (!inside)
        inside = BoxInside(box);
    if (!inside) {
        // The lines that lie within the clip go into one run (see AddLineIn).
        Lines lines = StartLines();
        auto add = [&](const QPointF& a, const QPointF& b) {
            AddLineIn(lines, a.x(), a.y(), b.x(), b.y());
        };
        for (int i = 1; i < count; ++i)
            add(points[i - 1], points[i]);
        if (close)
            add(points[count - 1], points[0]);
        FinishLines(lines);
        return;
    }
    const double left = mClip.left(), top = mClip.top();
    Lines lines = StartLines();
    AccumulateRun(lines, points, count, close, left, top);
    // Taking the clip's corner off the box's sides gives the box of the points so moved: the
    // subtraction keeps their order.
    BoundPoints(lines, box.minX - left, box.minY - top, box.maxX - left, box.maxY - top);
    FinishLines(lines);
}

void CoverageRaster::AddClosedPolylines(const QPointF* points, const int* counts, int runs,
                                        bool inside)
{
    int total = 0;
    for (int r = 0; r < runs; ++r)
        total += counts[r];
    if (total < 1)
        return;
    const PointBox box(points, total);
    if (!inside)
        inside = BoxInside(box);
    if (!inside) {
        for (int r = 0; r < runs; points += counts[r], ++r)
            AddPolyline(points, counts[r], true, false);
        return;
    }
    // Every run inside: their touched cells from the box of all their points (which bounds
    // those of each).
    AddClosedRunsInside(points, counts, runs, box.minX, box.minY, box.maxX, box.maxY);
}

void CoverageRaster::AddClosedPolylinesWithin(const QPointF* points, const int* counts, int runs,
                                              const QRectF& bounds)
{
    AddClosedRunsInside(points, counts, runs, bounds.left(), bounds.top(), bounds.right(),
                        bounds.bottom());
}

void CoverageRaster::AddRingWithin(const QPointF* corners, const RingOffset* const* offsets,
                                   double scale, const int* counts, int runs, const QRectF& bounds)
{
    const double left = mClip.left(), top = mClip.top();
    Lines lines = StartLines();
    for (int r = 0; r < runs; ++r) {
        const int count = counts[r];
        if (count < 2)
            continue;
        const RingOffset* const run = offsets[r];
        // The point as the run of points would hold it, then moved as AccumulateRun moves it.
        auto at = [&](int i, double& x, double& y) {
            const RingOffset& o = run[i];
            const QPointF& c = corners[o.corner];
            const double px = c.x() + o.dx * scale, py = c.y() + o.dy * scale;
            x = px - left;
            y = py - top;
        };
        double px, py;
        at(0, px, py);
        const double x0 = px, y0 = py;
        for (int i = 1; i < count; ++i) {
            double qx, qy;
            at(i, qx, qy);
            AccumulateLine<true, false>(lines, px, py, qx, qy);
            px = qx;
            py = qy;
        }
        AccumulateLine<true, false>(lines, px, py, x0, y0);
    }
    BoundPoints(lines, bounds.left() - left, bounds.top() - top, bounds.right() - left,
                bounds.bottom() - top);
    FinishLines(lines);
}

void CoverageRaster::AddClosedRunsInside(const QPointF* points, const int* counts, int runs,
                                         double minX, double minY, double maxX, double maxY)
{
    // The runs' lines in one run of lines.
    const double left = mClip.left(), top = mClip.top();
    Lines lines = StartLines();
    for (int r = 0; r < runs; points += counts[r], ++r) {
        if (counts[r] >= 2)
            AccumulateRun(lines, points, counts[r], true, left, top);
    }
    BoundPoints(lines, minX - left, minY - top, maxX - left, maxY - top);
    FinishLines(lines);
}

void CoverageRaster::AddLineIn(Lines& lines, double x0, double y0, double x1, double y1)
{
    const double top = mClip.top(), bottom = double(mClip.bottom()) + 1;
    const double left = mClip.left(), right = double(mClip.right()) + 1;
    if (std::min(y0, y1) >= top && std::max(y0, y1) <= bottom && std::min(x0, x1) >= left &&
        std::max(x0, x1) <= right)
        AccumulateLine<false>(lines, x0 - left, y0 - top, x1 - left, y1 - top);
    else
        AddLine(x0, y0, x1, y1);
}

void CoverageRaster::AddLine(double x0, double y0, double x1, double y1)
{
    const double top = mClip.top(), bottom = double(mClip.bottom()) + 1;
    const double left = mClip.left(), right = double(mClip.right()) + 1;
    // Most lines lie inside the clip: they need no cutting (the cuts below leave such a line as
    // it is, so this changes no coverage).
    if (std::min(y0, y1) >= top && std::max(y0, y1) <= bottom && std::min(x0, x1) >= left &&
        std::max(x0, x1) <= right) {
        Accumulate(x0 - left, y0 - top, x1 - left, y1 - top);
        return;
    }
    // Rows are independent, so the line is cut to the clip's rows exactly.
    if (y0 == y1 || (y0 <= top && y1 <= top) || (y0 >= bottom && y1 >= bottom))
        return;
    auto xAt = [&](double y) { return x0 + (x1 - x0) * ((y - y0) / (y1 - y0)); };
    double ax = x0, ay = y0, bx = x1, by = y1;
    if (ay < top) {
        ax = xAt(top);
        ay = top;
    } else if (ay > bottom) {
        ax = xAt(bottom);
        ay = bottom;
    }
    if (by < top) {
        bx = xAt(top);
        by = top;
    } else if (by > bottom) {
        bx = xAt(bottom);
        by = bottom;
    }
    // Columns: what lies right of the clip shows nowhere; what lies left of it still winds every
    // pixel to its right, so it is kept as a vertical line on the clip's left edge.
    double cuts[2];
    int count = 0;
    auto cutAt = [&](double x) {
        if ((ax < x && bx > x) || (ax > x && bx < x))
            cuts[count++] = (x - ax) / (bx - ax);
    };
    cutAt(left);
    cutAt(right);
    if (count == 2 && cuts[0] > cuts[1])
        std::swap(cuts[0], cuts[1]);
    double t0 = 0, px = ax, py = ay;
    for (int k = 0; k <= count; ++k) {
        const double t1 = k < count ? cuts[k] : 1.0;
        const double qx = k < count ? ax + (bx - ax) * t1 : bx;
        const double qy = k < count ? ay + (by - ay) * t1 : by;
        const double mid = ax + (bx - ax) * ((t0 + t1) * 0.5);
        if (mid < right)
            AddClampedLine(std::max(px, left), py, std::max(qx, left), qy);
        t0 = t1;
        px = qx;
        py = qy;
    }
}

void CoverageRaster::AddLineInside(double x0, double y0, double x1, double y1)
{
    const double left = mClip.left(), top = mClip.top();
    Lines lines = StartLines();
    AccumulateLine<true>(lines, x0 - left, y0 - top, x1 - left, y1 - top);
    FinishLines(lines);
}

void CoverageRaster::AddClampedLine(double x0, double y0, double x1, double y1)
{
    const double right = double(mClip.right()) + 1;
    Accumulate(std::min(x0, right) - mClip.left(), y0 - mClip.top(),
               std::min(x1, right) - mClip.left(), y1 - mClip.top());
}

void CoverageRaster::Accumulate(double x0, double y0, double x1, double y1)
{
    Lines lines = StartLines();
    AccumulateLine<false>(lines, x0, y0, x1, y1);
    FinishLines(lines);
}

} // namespace CGDetail
