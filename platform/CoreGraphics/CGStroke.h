// The outline of a stroke, fed straight into the scan converter (CGRaster.h) so that strokes of
// bitmap contexts need neither QPainter's stroker nor an offscreen picture.
//
// The outline is the union of pieces, all wound the same way so that the converter's nonzero
// sweep gives their union: a band per straight segment of the flattened path, a wedge on the
// outer side of every corner (the join), a half disc or a square end for the caps. Pieces that
// meet do so on shared edges, whose contributions cancel exactly; the only overlap is inside
// corners, where the bands overlap as the outline of any stroker does. The pen is round in user
// space, so a transform that scales unevenly gives an elliptical pen, as the platform draws.
// Most runs are emitted as their two sides only (the pieces' union with the shared edges left
// out), and a small convex ring that the pen fills as its outer side alone: the converter sums
// area, so a pixel that an outline winds over twice would count twice. For the same reason a
// convex ring whose inner side would fold takes the inside that its sides, moved in by half the
// pen, leave (or none, where they leave nothing) rather than a detour through each corner.
//
// One outliner per context, reused stroke after stroke: its point lists grow once and stay.
#pragma once

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGRaster.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace CGDetail {

// Room for up to N points in pixels, left unset until each is placed (Set): QPointF zeroes itself,
// and for the few corners of a small mark zeroing the room costs as much as working them out.
template <int N>
class PointRoom {
public:
    void Set(int i, double x, double y)
    {
        new (mBytes + std::size_t(i) * sizeof(QPointF)) QPointF(x, y);
    }
    QPointF* Data() { return std::launder(reinterpret_cast<QPointF*>(mBytes)); }

private:
    alignas(QPointF) unsigned char mBytes[std::size_t(N) * sizeof(QPointF)];
};

struct StrokeStyle {
    double width = 1;       // user space, > 0
    int cap = 0;            // 0 butt, 1 round, 2 square
    int join = 0;           // 0 miter, 1 round, 2 bevel
    double miterLimit = 10; // miter length over line width; longer miters are bevelled
};

class StrokeOutliner {
public:
    // Flattens `path` (Qt pixel space) into runs of user-space points. False when the path has a
    // subpath of no length, whose marks (dots, or nothing) are left to the general stroker.
    bool Prepare(const QPainterPath& path, const QTransform& toUser, const QTransform& toPixels,
                 double width);
    // The same for the closed polygon of `count` points (Qt pixel space), as Prepare takes the
    // path that moves to the first, lines to the others and closes: Emit then gives that path's
    // outline, the same lines in the same order, without the path.
    bool PreparePolygon(const QPointF* points, int count, const QTransform& toUser,
                        const QTransform& toPixels, double width);
    // Adds the outline of the prepared path, in Qt pixel space, to `raster` (after its Begin).
    // `inside`: the outline lies inside the raster's clip by its margin (CoverageRaster::Inside
    // of bounds that hold it), so that its lines need no test against the clip.
    void Emit(CoverageRaster& raster, const StrokeStyle& style, bool inside = false);
    // Emit for a polygon prepared by PreparePolygon whose joins are mitred or bevelled: the same
    // lines, worked out from its corners straight into fixed arrays rather than through the
    // outliner's point lists. False, having added nothing, where Emit must draw it: round joins,
    // turns straight back, and rings whose inner side would fold at a corner.
    bool EmitPolygonRing(CoverageRaster& raster, const StrokeStyle& style, bool inside);
    // Whether the polygon of `count` corners (Qt pixel space) is, but for where it lies, the
    // last one whose ring EmitPolygonRing drew: the same joins and transform, and every side the
    // same to within kRingShapeMatch pixels each way. A screen's marks differ only by where they
    // lie, by the roundings of their corners and, on some screens, by their pens, so all but the
    // first of them match. Every point of the ring lies off its corner by the pen's half width
    // times what the sides' directions give, so a ring of another `width` (user space) is that
    // ring with its offsets scaled, where the pen takes the same road through EmitPolygonRing:
    // it fills the ring or not alike, and leaves every inner corner unfolded. Then
    // EmitRingAgain draws the ring without PreparePolygon, its offsets times `scale`.
    static constexpr double kRingShapeMatch = 1.0 / 1024;
    bool MatchesRing(const QPointF* corners, int count, const StrokeStyle& style,
                     const QTransform& toPixels, double width, double& scale) const;
    // Adds that last ring, its offsets times `scale`, moved onto `corners` (which MatchesRing
    // accepted). The offsets were worked out for sides up to kRingShapeMatch away, which moves
    // a point by less than that (a miter point moves with the sides' directions, times the half
    // width over the cosine of the half turn), so every pixel's coverage stays within a level
    // of what EmitPolygonRing gives these corners.
    // `bounds` holds the ring's points (the box of the corners grown by RingReach); inside,
    // it lies inside the raster's clip.
    void EmitRingAgain(CoverageRaster& raster, const QPointF* corners, double scale, bool inside,
                       const QRectF& bounds) const;
    // How far that ring, its offsets times `scale`, reaches beyond the box of its corners on
    // each side (pixels, none negative): the bounds of its points within a 64th of a pixel.
    QMarginsF RingReach(double scale) const;

    // The stroke of a rectangle whose sides lie along the pixel axes and whose corners are
    // mitred, without an outline: it is the ring between the rectangle grown by the pen
    // (`outer`) and shrunk by it (`inner`, empty where the pen reaches across), so each pixel's
    // coverage is its overlap with the outer rectangle less its overlap with the inner one, each
    // the product of a horizontal and a vertical overlap. Calls row(y, x, count, coverage) as
    // CoverageRaster::Sweep does, for the pixels of `clip` (Qt pixel space), leaving out runs of
    // the inner rectangle's rows that nothing covers. `inner` must lie inside `outer`.
    template <class Row>
    void SweepRectRing(const QRect& clip, const QRectF& outer, const QRectF& inner, Row&& row);

private:
    struct Point {
        double x, y;
        bool corner; // a vertex of the path itself, as opposed to one of a flattened curve
    };
    struct Run {
        int first, count;
        bool closed;
    };

    struct Unit {
        double x, y, length; // direction of a segment and its length
    };
    // The first `segments` sides of the m points at p (closed: the last side runs back to p[0]).
    static void SideUnits(const Point* p, int m, int segments, Unit* units);

    // Takes the pen and empties the runs: the start of either Prepare.
    void SetPen(const QTransform& toPixels, double width);
    bool FinishRun();
    // Appends a point to the run being prepared (inline: it is called for every point).
    void AddPoint(double x, double y, bool corner)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        // Consecutive points within a rounding of each other give no direction of their own:
        // such a step (left where two arcs worked out apart meet) would turn a cap or a join
        // round. The run keeps its first point; elsewhere the later point stands, so that a run
        // which comes back to its start ends on it exactly.
        if (int(mPoints.size()) > mRunStart) {
            Point& last = mPoints.back();
            if (std::abs(last.x - x) <= mRounding && std::abs(last.y - y) <= mRounding) {
                if (int(mPoints.size()) - 1 > mRunStart) {
                    last.x = x;
                    last.y = y;
                }
                last.corner = last.corner || corner;
                return;
            }
        }
        mPoints.push_back({x, y, corner});
    }
    bool EmitOutline(CoverageRaster& raster, const Run& run, const StrokeStyle& style);
    bool SolidInside(const Run& run, double half, int& turning) const;
    bool ConvexOnce(int& turning) const;
    enum class InnerKind { Tangled, Ring, Cut, Solid };
    InnerKind InnerSide(const Run& run, double half, int& turning);
    void EmitPieces(CoverageRaster& raster, const Run& run, const StrokeStyle& style);
    void EmitChain(CoverageRaster& raster, const std::vector<Point>& points, bool reverse,
                   bool close);
    void EmitPolygon(CoverageRaster& raster, const Point* points, int count);
    // Points of the arc round (cx, cy) from (cx + fromX, cy + fromY), an offset of half the line
    // width, over `sweep` radians, both ends left out (the caller adds them); the inner points
    // lie a little outside the circle, so that the chords straddle it.
    void EmitArc(double cx, double cy, double fromX, double fromY, double sweep,
                 std::vector<Point>& out);
    int ArcSteps(double sweep) const;

    QTransform mToPixels;
    double mHalf = 0.5;                     // half the line width, user space
    double mPixelHalf = 0.5;                // the same in pixels (largest scale)
    double mRounding = 0;                   // kRoundingPixels in user space
    double mArcStep = 1, mCosArcStep = 0.5; // angle between points of round joins and caps
    double mArcHalf = -1;                   // the mPixelHalf these were worked out for (Emit)
    double mFlatTurnScale = 1;              // curves' pieces per radian of turn (Prepare)
    double mFlatHalf = -1;                  // the mPixelHalf that was worked out for
    double mTurnSweep = 0, mTurnCos = 1, mTurnSin = 0; // the last arc's sweep and step turn
    double mTurnOut = 1;   // and how far out its inner points lie, over the radius
    double mTurnHalf = -1; // the mPixelHalf that was worked out for
    int mTurnSteps = 0;
    bool mInside = false; // the outline being emitted lies inside the clip (see Emit)
    std::vector<Point> mPoints;
    std::vector<Run> mRuns;
    int mRunStart = 0; // first point of the run being prepared
    std::vector<Point> mPiece;
    std::vector<Point> mLeft, mRight;
    std::vector<Unit> mUnits;
    std::vector<Point> mInner, mCut; // a ring's inner side where some of its edges vanish
    std::vector<QPointF> mPixels;    // a chain's points in pixels (EmitChain, EmitPolygon)
    std::vector<double> mOuterColumns, mInnerColumns; // per-column overlaps of SweepRectRing
    std::vector<std::uint8_t> mCoverage;
    // The last ring EmitPolygonRing drew, as offsets from its corners in pixels (see
    // MatchesRing).
    static constexpr int kMaxRingCorners = 16;
    using RingPoint = RingOffset;
    struct Ring {
        bool valid = false;
        int corners = 0;
        double width = 0, miterLimit = 0;
        int join = 0;
        // The road's choices for other pens: the shape is convex, winding once, and its box's
        // narrower side (user space), under which the pen fills it; the largest squared half
        // width for which every inner corner keeps its meeting point (negative: none).
        bool convex = false, solid = false;
        double narrowest = 0, innerHalfSquared = 0;
        double t11 = 0, t12 = 0, t21 = 0, t22 = 0;
        double sides[2 * kMaxRingCorners] = {};
        // The closed chains as the raster took them: the left side and the right one, or the
        // outer side alone where the pen fills the ring (the second count 0).
        RingPoint chains[2][2 * kMaxRingCorners] = {};
        int counts[2] = {};
        // The smallest and largest offsets of their points (pixels).
        double reachLeft = 0, reachTop = 0, reachRight = 0, reachBottom = 0;
    };
    Ring mRing;
};

template <class Row>
void StrokeOutliner::SweepRectRing(const QRect& clip, const QRectF& outer, const QRectF& inner,
                                   Row&& row)
{
    const double left = std::max(outer.left(), double(clip.left()));
    const double right = std::min(outer.right(), double(clip.right()) + 1);
    const double top = std::max(outer.top(), double(clip.top()));
    const double bottom = std::min(outer.bottom(), double(clip.bottom()) + 1);
    if (!(left < right && top < bottom))
        return;
    const int x0 = int(std::floor(left)), x1 = int(std::ceil(right));
    const int y0 = int(std::floor(top)), y1 = int(std::ceil(bottom));
    const auto count = std::size_t(x1 - x0);
    if (mOuterColumns.size() < count) {
        mOuterColumns.resize(count);
        mInnerColumns.resize(count);
        mCoverage.resize(count);
    }
    // The length of [lo, hi] within pixel p (none when they do not meet).
    auto overlap = [](int p, double lo, double hi) {
        return std::max(0.0, std::min(double(p + 1), hi) - std::max(double(p), lo));
    };
    const bool hollow = !inner.isEmpty();
    // The columns that lie wholly inside the inner rectangle: in its full rows nothing covers
    // them.
    int clearFirst = x1, clearLast = x0 - 1;
    for (int x = x0; x < x1; ++x) {
        const std::size_t i = std::size_t(x - x0);
        mOuterColumns[i] = overlap(x, left, right);
        mInnerColumns[i] = hollow ? overlap(x, inner.left(), inner.right()) : 0;
        if (mInnerColumns[i] == 1) {
            clearFirst = std::min(clearFirst, x);
            clearLast = x;
        }
    }
    // Locals, so that the byte stores below need not reload the members.
    const double* const outerColumns = mOuterColumns.data();
    const double* const innerColumns = mInnerColumns.data();
    std::uint8_t* const coverage = mCoverage.data();
    for (int y = y0; y < y1; ++y) {
        const double outerHeight = overlap(y, top, bottom);
        const double innerHeight = hollow ? overlap(y, inner.top(), inner.bottom()) : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double area = outerColumns[i] * outerHeight - innerColumns[i] * innerHeight;
            coverage[i] = std::uint8_t(std::clamp(area, 0.0, 1.0) * 255 + 0.5);
        }
        if (innerHeight == 1 && clearFirst <= clearLast) {
            if (clearFirst > x0)
                row(y, x0, clearFirst - x0, static_cast<const std::uint8_t*>(coverage));
            if (clearLast + 1 < x1)
                row(y, clearLast + 1, x1 - clearLast - 1,
                    static_cast<const std::uint8_t*>(coverage) + (clearLast + 1 - x0));
        } else {
            row(y, x0, int(count), static_cast<const std::uint8_t*>(coverage));
        }
    }
}

} // namespace CGDetail

// Paints the convex polygon of `count` points (user space) that a move to the first, lines to
// the others and a close build, without building the path: filled (kCGPathFill), stroked at the
// state's line width and joins (kCGPathStroke), or both, fill first (kCGPathFillStroke), in the
// state's colours. The current path is emptied, as beginning the path and painting it would.
// The bytes are those of that path filled and stroked: the fill's lines and the stroke's outline
// are the path road's own, taken from the points rather than from the path.
//
// False, having done nothing, where the path must be built: recording and QPainter contexts,
// clips and soft masks that the direct road leaves to QPainter, other modes, polygons of fewer
// than three or more than kMaxDirectPolygon points, with points beyond the path's range or
// sides of no length, and polygons whose sides all lie along the pixel axes (rectangles, which
// the path road draws by roads of their own).
constexpr int kMaxDirectPolygon = 16;
bool CGContextPaintPolygonDirect(CGContextRef context, const CGPoint* points, int count,
                                 CGPathDrawingMode mode);
