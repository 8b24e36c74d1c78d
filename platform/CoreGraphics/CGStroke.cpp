#include "CoreGraphics/CGStroke.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CGDetail {

namespace {

constexpr double kPi = std::numbers::pi;
// Steps between consecutive points shorter than this, in pixels each way, are roundings, not
// segments: far below what a pixel's coverage can show, and above the float roundings of
// coordinates up to about a thousand pixels.
constexpr double kRoundingPixels = 1e-4;
// Largest chord depth, in pixels, of the steps of round joins and caps (see Prepare).
constexpr double kArcTolerance = 0.1;

// The length of (dx, dy): a plain square root where squaring can neither overflow nor lose the
// value (hypot guards against both, at several times the cost, for every segment of a stroke).
double Length(double dx, double dy)
{
    const double squared = dx * dx + dy * dy;
    if (squared > 1e-200 && squared < 1e200)
        return std::sqrt(squared);
    return std::hypot(dx, dy);
}

// Whether the inner sides of a joint between unit directions whose dot product is `dot` meet
// within half the shorter segment (`shorter`) at half width h, k being 1 / (1 + dot): the
// meeting point lies h tan(θ / 2) along both segments, compared squared to spare a root at
// every vertex of a curve. Shared by the outline and the polygon ring, whose lines must agree
// to the bit.
inline bool InnerSidesMeet(double dot, double k, double h, double shorter)
{
    return 1 + dot > 1e-9 && h * h * std::max(0.0, (1 - dot) * k) <= shorter * shorter;
}

// Whether a mitred joint between unit directions whose dot product is `dot` keeps its miter:
// the half angle's cosine, squared, reaches the limit's (1 / limit)².
inline bool MiterWithinLimit(double dot, double cosHalfLimitSquared)
{
    return 1 + dot > 1e-12 && (1 + dot) / 2 >= cosHalfLimitSquared;
}

double Distance(const QPointF& a, const QPointF& b)
{
    return Length(b.x() - a.x(), b.y() - a.y());
}

// Pieces enough for a stroke along a cubic (pixel space) that turns little, such as a short
// arc of a large circle, which the length-based count above cuts far finer than it needs: the
// chords of a cubic cut in n even steps of t stray at most ¾ M / n² from it (M its control
// points' largest second difference), and the outer side of a stroke of half width h stays
// within h θ² / 8 more where the chords turn by θ, taken here as twice an even share of the
// turn of the control polygon (which bounds the curve's). Both within a twentieth of a pixel.
// `atMost` (the length-based count, which is then kept) when a control leg has no length or the
// turn alone asks for as many pieces; `turnScale` is FlatTurnScale of the half width.
constexpr double kFlatTolerance = 0.05;
double FlatTurnScale(double half)
{
    return 2 * std::sqrt(half / (8 * kFlatTolerance));
}
int FlatCurvePieces(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d,
                    double turnScale, int atMost)
{
    constexpr double kTolerance = kFlatTolerance;
    const double ux = b.x() - a.x(), uy = b.y() - a.y();
    const double vx = c.x() - b.x(), vy = c.y() - b.y();
    const double wx = d.x() - c.x(), wy = d.y() - c.y();
    // Turn between two legs, bounded without an angle: θ ≤ π/2 (|sin θ| + 1 − cos θ) on [0, π].
    auto turn = [](double px, double py, double qx, double qy) {
        const double lengths = std::sqrt((px * px + py * py) * (qx * qx + qy * qy));
        if (!(lengths > 0))
            return -1.0;
        const double sine = std::abs(px * qy - py * qx) / lengths;
        const double cosine = (px * qx + py * qy) / lengths;
        return kPi / 2 * (sine + 1 - cosine);
    };
    const double first = turn(ux, uy, vx, vy), second = turn(vx, vy, wx, wy);
    if (first < 0 || second < 0)
        return atMost;
    const double turning = (first + second) * turnScale;
    if (!(turning < atMost))
        return atMost;
    const double m = std::max(Length(vx - ux, vy - uy), Length(wx - vx, wy - vy));
    const double pieces = std::sqrt(0.75 * m / kTolerance) + turning;
    if (!(pieces < atMost))
        return atMost;
    return std::max(1, int(std::ceil(pieces)));
}

} // namespace

void StrokeOutliner::SetPen(const QTransform& toPixels, double width)
{
    mToPixels = toPixels;
    mHalf = width / 2;
    const double scale =
        std::max(Length(toPixels.m11(), toPixels.m12()), Length(toPixels.m21(), toPixels.m22()));
    mPixelHalf = mHalf * scale;
    mRounding = scale > 0 ? kRoundingPixels / scale : 0;
    // The round joins' and caps' step waits for Emit, which knows whether any are drawn.
    if (mPixelHalf != mFlatHalf) {
        mFlatTurnScale = FlatTurnScale(mPixelHalf);
        mFlatHalf = mPixelHalf;
    }
    mPoints.clear();
    mRuns.clear();
    mRunStart = 0;
}

// Closes the current run; false for a subpath of no length.
bool StrokeOutliner::FinishRun()
{
    int count = int(mPoints.size()) - mRunStart;
    if (count == 0)
        return true;
    if (count < 2)
        return false;
    bool closed = false;
    const Point& a = mPoints[std::size_t(mRunStart)];
    const Point& b = mPoints.back();
    // A subpath that comes back to its start is joined there rather than capped, as the
    // reference stroker treats it; it needs three corners to be a ring.
    if (count >= 4 && a.x == b.x && a.y == b.y) {
        mPoints[std::size_t(mRunStart)].corner = true;
        mPoints.pop_back();
        --count;
        closed = true;
    }
    mRuns.push_back({mRunStart, count, closed});
    return true;
}

bool StrokeOutliner::PreparePolygon(const QPointF* points, int count, const QTransform& toUser,
                                    const QTransform& toPixels, double width)
{
    SetPen(toPixels, width);
    if (count <= 0)
        return true;
    // The points taken back to user space as Prepare takes a path's, the closing side included
    // where the last point is not the first.
    auto user = [&](const QPointF& p) {
        AddPoint(toUser.m11() * p.x() + toUser.m21() * p.y() + toUser.dx(),
                 toUser.m12() * p.x() + toUser.m22() * p.y() + toUser.dy(), true);
    };
    for (int i = 0; i < count; ++i)
        user(points[i]);
    if (points[count - 1] != points[0])
        user(points[0]);
    return FinishRun();
}

bool StrokeOutliner::Prepare(const QPainterPath& path, const QTransform& toUser,
                             const QTransform& toPixels, double width)
{
    SetPen(toPixels, width);
    const double flatTurnScale = mFlatTurnScale;
    auto finishRun = [&]() { return FinishRun(); };
    auto user = [&](const QPointF& p, bool corner) {
        AddPoint(toUser.m11() * p.x() + toUser.m21() * p.y() + toUser.dx(),
                 toUser.m12() * p.x() + toUser.m22() * p.y() + toUser.dy(), corner);
    };

    const int n = path.elementCount();
    QPointF current;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (!finishRun())
                return false;
            mRunStart = int(mPoints.size());
            current = QPointF(e.x, e.y);
            user(current, true);
            break;
        case QPainterPath::LineToElement:
            current = QPointF(e.x, e.y);
            user(current, true);
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n)
                return false;
            const QPointF a = current;
            const QPointF b(e.x, e.y);
            const QPointF c(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF d(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            // Chords of an arc of length L and radius r cut in n stray L² / (8 n² r) inside
            // it: n = sqrt(2 L) keeps that to a tenth of a pixel up to a quarter turn, taking L
            // on the outer side (a stroke is all edge, and a tenth of a pixel is still well
            // inside what the reference stroker allows itself); fewer for curves that turn
            // little.
            const double length = Distance(a, b) + Distance(b, c) + Distance(c, d);
            const int byLength =
                std::clamp(int(std::sqrt(2.0 * (length + 1.6 * mPixelHalf))) + 1, 1, 1024);
            const int segments =
                byLength > 1 ? FlatCurvePieces(a, b, c, d, flatTurnScale, byLength) : 1;
            const CubicWeights* tabled = CubicWeightsFor(segments);
            for (int k = 1; k < segments; ++k) {
                const CubicWeights w = tabled ? tabled[k - 1] : CubicWeightsAt(k, segments);
                user(QPointF(w.w0 * a.x() + w.w1 * b.x() + w.w2 * c.x() + w.w3 * d.x(),
                             w.w0 * a.y() + w.w1 * b.y() + w.w2 * c.y() + w.w3 * d.y()),
                     false);
            }
            current = d;
            user(current, true);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return finishRun();
}

int StrokeOutliner::ArcSteps(double sweep) const
{
    return std::clamp(int(std::ceil(std::abs(sweep) / mArcStep)), 1, 256);
}

void StrokeOutliner::EmitArc(double cx, double cy, double fromX, double fromY, double sweep,
                             std::vector<Point>& points)
{
    const int steps = ArcSteps(sweep);
    if (steps < 2)
        return;
    // Each point is the previous one turned by a fixed step; over at most 256 steps the
    // rounding stays far below a pixel. Caps all turn by half a turn, so the step's cosine and
    // sine are kept from one arc to the next.
    if (sweep != mTurnSweep || steps != mTurnSteps || mPixelHalf != mTurnHalf) {
        const double step = sweep / steps;
        mTurnCos = std::cos(step);
        mTurnSin = std::sin(step);
        // The inner points lie out by g times the radius, so that the chords cross the circle
        // instead of cutting inside it and the fan from the centre has the sector's area:
        // ½ sin θ (2 g + (n − 2) g²) = ½ n θ for n steps of θ. Never more than the tolerance out.
        const double theta = std::abs(step), ratio = steps * theta / std::sin(theta);
        const double g =
            steps == 2 ? ratio / 2 : (std::sqrt(1 + (steps - 2) * ratio) - 1) / (steps - 2);
        mTurnOut = std::min(g, 1 + kArcTolerance / mPixelHalf);
        mTurnSweep = sweep;
        mTurnSteps = steps;
        mTurnHalf = mPixelHalf;
    }
    const double c = mTurnCos, s = mTurnSin, out = mTurnOut;
    double x = fromX, y = fromY;
    for (int i = 1; i < steps; ++i) {
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        points.push_back({cx + x * out, cy + y * out, false});
    }
}

void StrokeOutliner::EmitPolygon(CoverageRaster& raster, const Point* points, int count)
{
    if (count < 3)
        return;
    double area = 0;
    for (int i = 0, j = count - 1; i < count; j = i++)
        area += points[j].x * points[i].y - points[i].x * points[j].y;
    if (area == 0)
        return;
    // Every piece winds as the bands do (clockwise in user space), so that the nonzero sweep
    // takes their union.
    const bool reverse = area > 0;
    const QTransform& t = mToPixels;
    mPixels.resize(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        const Point& p = points[reverse ? count - 1 - k : k];
        mPixels[std::size_t(k)] =
            QPointF(t.m11() * p.x + t.m21() * p.y + t.dx(), t.m12() * p.x + t.m22() * p.y + t.dy());
    }
    raster.AddPolyline(mPixels.data(), count, true, mInside);
}

void StrokeOutliner::EmitChain(CoverageRaster& raster, const std::vector<Point>& points,
                               bool reverse, bool close)
{
    const int count = int(points.size());
    if (count < 2)
        return;
    // The chain in pixels first, then its lines in one run through the raster.
    const QTransform& t = mToPixels;
    mPixels.resize(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        const Point& p = points[std::size_t(reverse ? count - 1 - k : k)];
        mPixels[std::size_t(k)] =
            QPointF(t.m11() * p.x + t.m21() * p.y + t.dx(), t.m12() * p.x + t.m22() * p.y + t.dy());
    }
    raster.AddPolyline(mPixels.data(), count, close, mInside);
}

void StrokeOutliner::SideUnits(const Point* p, int m, int segments, Unit* units)
{
    for (int i = 0; i < segments; ++i) {
        const Point& a = p[i];
        const Point& b = p[i + 1 < m ? i + 1 : 0];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = Length(dx, dy);
        const double inverse = 1 / length;
        units[i] = {dx * inverse, dy * inverse, length};
    }
}

// The outline of a run as its two sides: the left offset forward and the right one back, joined
// by the caps (open runs) or as two rings (closed ones). This is the union of the pieces that
// EmitPieces gives, with the edges that cancel between neighbouring pieces left out: at every
// vertex the outer side takes the join and the inner side the point where the two sides meet,
// or, where the segments are too short for that point to lie on both, a detour through the
// vertex that keeps both bands whole. False (nothing emitted) for a run that turns straight
// back on itself, which EmitPieces draws.
bool StrokeOutliner::EmitOutline(CoverageRaster& raster, const Run& run, const StrokeStyle& style)
{
    const Point* p = mPoints.data() + run.first;
    const int m = run.count;
    const int segments = run.closed ? m : m - 1;
    const double h = mHalf;
    // The miter's half angle's cosine must reach 1 / limit.
    const double cosHalfLimit = style.miterLimit > 1 ? 1 / style.miterLimit : 1;
    const double cosHalfLimitSquared = cosHalfLimit * cosHalfLimit;
    mUnits.resize(std::size_t(segments));
    SideUnits(p, m, segments, mUnits.data());
    mLeft.clear();
    mRight.clear();
    // A convex ring that the pen fills: every point inside a convex polygon lies within its
    // inradius of a side, at the foot of a perpendicular, so inside a band. The stroke is then
    // all that the outer side encloses, and the inner ring, tangled when the pen is wider than
    // the ring, is neither built nor emitted.
    int turning = 0;
    bool solid = run.closed && SolidInside(run, h, turning);
    // Set when a closed run's inner side takes the meeting point at every vertex (see
    // InnerSide), and the number of vertices where the inner side took a detour.
    bool meetEverywhere = false;
    int detours = 0;
    // Inlined into each loop over the vertices, so that its captures stay in registers rather
    // than being read back through the closure at every vertex of a curve.
    auto joint = [&](int j) __attribute__((always_inline))
    {
        // j runs from 0 to m − 1, and segments is m or m − 1: no division to wrap the indices.
        const Unit& a = mUnits[std::size_t(j > 0 ? j - 1 : segments - 1)];
        const Unit& b = mUnits[std::size_t(j < segments ? j : 0)];
        const Point& v = p[j];
        const double cross = a.x * b.y - a.y * b.x;
        const double dot = a.x * b.x + a.y * b.y;
        // Left normals scaled to the half width.
        const double nax = -a.y * h, nay = a.x * h, nbx = -b.y * h, nby = b.x * h;
        if (cross == 0) {
            if (dot < 0)
                return false;
            mLeft.push_back({v.x + nax, v.y + nay, false});
            mRight.push_back({v.x - nax, v.y - nay, false});
            return true;
        }
        // The outer side is the left one on a right turn.
        const double s = cross < 0 ? 1 : -1;
        std::vector<Point>& outer = cross < 0 ? mLeft : mRight;
        std::vector<Point>& inner = cross < 0 ? mRight : mLeft;
        const double k = 1 / (1 + dot);
        const double mx = (nax + nbx) * k, my = (nay + nby) * k; // to the miter point
        // Inner side: its two offsets meet at one point, or detour through the vertex.
        const double shorter = 0.5 * std::min(a.length, b.length);
        if (!solid) {
            if (meetEverywhere || InnerSidesMeet(dot, k, h, shorter)) {
                inner.push_back({v.x - s * mx, v.y - s * my, false});
            } else {
                inner.push_back({v.x - s * nax, v.y - s * nay, false});
                inner.push_back(v);
                inner.push_back({v.x - s * nbx, v.y - s * nby, false});
                ++detours;
            }
        }
        // Outer side; the vertices of flattened curves take the miter, which at their small
        // turns is the curve's own offset, and so do round joins that turn by less than one
        // step of their arc (the miter point then lies within that step's tolerance).
        const int join = !v.corner || (style.join == 1 && dot >= mCosArcStep) ? 0 : style.join;
        const Point oa{v.x + s * nax, v.y + s * nay, false};
        const Point ob{v.x + s * nbx, v.y + s * nby, false};
        if (join == 0 && MiterWithinLimit(dot, cosHalfLimitSquared)) {
            outer.push_back({v.x + s * mx, v.y + s * my, false});
            return true;
        }
        outer.push_back(oa);
        if (join == 1) {
            const double ax = oa.x - v.x, ay = oa.y - v.y, bx = ob.x - v.x, by = ob.y - v.y;
            EmitArc(v.x, v.y, ax, ay, std::atan2(ax * by - ay * bx, ax * bx + ay * by), outer);
        }
        outer.push_back(ob);
        return true;
    };

    if (run.closed) {
        for (int j = 0; j < m; ++j)
            if (!joint(j))
                return false;
        // A detour winds the pixels where the two bands overlap twice, and the converter would
        // count them twice. A convex ring needs none where its inner offset keeps every edge, nor
        // where the pen fills it.
        if (detours > 0) {
            const InnerKind kind = InnerSide(run, h, turning);
            if (kind == InnerKind::Ring) {
                meetEverywhere = true;
                mLeft.clear();
                mRight.clear();
                for (int j = 0; j < m; ++j)
                    joint(j);
            } else if (kind == InnerKind::Cut) {
                // The outer side, then the inner one the other way round (it runs with the path).
                EmitChain(raster, turning < 0 ? mLeft : mRight, turning > 0, true);
                EmitChain(raster, mInner, turning < 0, true);
                return true;
            }
            solid = kind == InnerKind::Solid;
        }
        if (solid) {
            EmitChain(raster, turning < 0 ? mLeft : mRight, turning > 0, true);
            return true;
        }
        EmitChain(raster, mLeft, false, true);
        EmitChain(raster, mRight, true, true);
        return true;
    }
    // Open run: the ends, pushed out by half the width for square caps.
    const Unit& first = mUnits.front();
    const Unit& last = mUnits.back();
    const double startPush = style.cap == 2 ? h : 0;
    const Point start{p[0].x - first.x * startPush, p[0].y - first.y * startPush, false};
    const Point end{p[m - 1].x + last.x * startPush, p[m - 1].y + last.y * startPush, false};
    mLeft.push_back({start.x - first.y * h, start.y + first.x * h, false});
    mRight.push_back({start.x + first.y * h, start.y - first.x * h, false});
    for (int j = 1; j < m - 1; ++j)
        if (!joint(j))
            return false;
    const Point endLeft{end.x - last.y * h, end.y + last.x * h, false};
    const Point endRight{end.x + last.y * h, end.y - last.x * h, false};
    mLeft.push_back(endLeft);
    // Round caps: half discs from each end's left side round its front to its right side.
    if (style.cap == 1)
        EmitArc(end.x, end.y, -last.y * h, last.x * h, -kPi, mLeft);
    mLeft.push_back(endRight);
    for (auto it = mRight.rbegin(); it != mRight.rend(); ++it)
        mLeft.push_back(*it);
    if (style.cap == 1)
        EmitArc(start.x, start.y, first.y * h, -first.x * h, -kPi, mLeft);
    EmitChain(raster, mLeft, false, true);
    return true;
}

// True when the closed run (whose mUnits are set) is a convex polygon, winding once, whose box
// has a side no longer than the pen is wide: its inradius, at most half its narrowest width,
// is then at most `half`. `turning` gets the sign of its turns (negative: right turns).
bool StrokeOutliner::SolidInside(const Run& run, double half, int& turning) const
{
    const Point* p = mPoints.data() + run.first;
    double left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (int i = 1; i < run.count; ++i) {
        left = std::min(left, p[i].x);
        right = std::max(right, p[i].x);
        top = std::min(top, p[i].y);
        bottom = std::max(bottom, p[i].y);
    }
    if (std::min(right - left, bottom - top) > 2 * half)
        return false;
    return ConvexOnce(turning);
}

// True when the closed run (whose mUnits are set) is convex and winds once; `turning` gets the
// sign of its turns (negative: right turns).
bool StrokeOutliner::ConvexOnce(int& turning) const
{
    // Convex: every turn one way (or straight on); once round: the direction's y changes sign
    // twice, where a ring wound twice changes it four times.
    int sign = 0, crossings = 0;
    const int segments = int(mUnits.size());
    double lastY = 0;
    for (int i = segments - 1; i >= 0 && lastY == 0; --i)
        lastY = mUnits[std::size_t(i)].y;
    for (int i = 0; i < segments; ++i) {
        const Unit& a = mUnits[std::size_t(i > 0 ? i - 1 : segments - 1)];
        const Unit& b = mUnits[std::size_t(i)];
        const double cross = a.x * b.y - a.y * b.x;
        if (cross != 0) {
            const int turn = cross < 0 ? -1 : 1;
            if (sign != 0 && turn != sign)
                return false;
            sign = turn;
        } else if (a.x * b.x + a.y * b.y <= 0) {
            return false;
        }
        if (b.y != 0) {
            crossings += lastY != 0 && (b.y < 0) != (lastY < 0);
            lastY = b.y;
        }
    }
    turning = sign;
    return sign != 0 && crossings == 2;
}

// For a closed run whose inner side took a detour somewhere (its mUnits set): the inner side a
// convex ring that winds once can take instead. A point inside a convex ring lies as far from
// its outline as from the nearest of its sides' lines, so what the pen leaves inside is the
// ring with every side moved in by half the pen. That is the ring of the sides' meeting points
// when every edge of it keeps its direction, that is when the meeting points' reaches
// h tan(θ / 2) at both ends of every segment add up to no more than its length (Ring); else the
// ring cut by each moved side's half plane in turn (Cut, in mInner), or nothing (Solid).
StrokeOutliner::InnerKind StrokeOutliner::InnerSide(const Run& run, double half, int& turning)
{
    if (!ConvexOnce(turning))
        return InnerKind::Tangled;
    const int segments = int(mUnits.size());
    auto reach = [&](int j) {
        const Unit& a = mUnits[std::size_t(j > 0 ? j - 1 : segments - 1)];
        const Unit& b = mUnits[std::size_t(j)];
        const double dot = a.x * b.x + a.y * b.y;
        return 1 + dot > 1e-9 ? half * std::sqrt(std::max(0.0, (1 - dot) / (1 + dot))) : -1;
    };
    const double firstReach = reach(0);
    bool ring = firstReach >= 0;
    double start = firstReach;
    for (int i = 0; i < segments && ring; ++i) {
        const double end = i + 1 < segments ? reach(i + 1) : firstReach;
        ring = end >= 0 && start + end <= mUnits[std::size_t(i)].length;
        start = end;
    }
    if (ring)
        return InnerKind::Ring;
    // Otherwise some inner edges vanish: the inner side is the ring cut by every side's inward
    // half plane, moved in by half the pen, in turn. Nothing left: the pen fills the ring.
    const Point* p = mPoints.data() + run.first;
    mInner.assign(p, p + run.count);
    for (int i = 0; i < segments && !mInner.empty(); ++i) {
        const Unit& u = mUnits[std::size_t(i)];
        // The inside lies left of a ring that turns left.
        const double nx = turning > 0 ? -u.y : u.y, ny = turning > 0 ? u.x : -u.x;
        const double offset = nx * p[i].x + ny * p[i].y + half;
        auto inside = [&](const Point& q) { return nx * q.x + ny * q.y - offset; };
        mCut.clear();
        const std::size_t count = mInner.size();
        for (std::size_t k = 0; k < count; ++k) {
            const Point& a = mInner[k];
            const Point& b = mInner[k + 1 < count ? k + 1 : 0];
            const double fa = inside(a), fb = inside(b);
            if (fa >= 0)
                mCut.push_back(a);
            if ((fa >= 0) != (fb >= 0)) {
                const double t = fa / (fa - fb);
                mCut.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, false});
            }
        }
        mInner.swap(mCut);
    }
    return mInner.size() >= 3 ? InnerKind::Cut : InnerKind::Solid;
}

void StrokeOutliner::Emit(CoverageRaster& raster, const StrokeStyle& style, bool inside)
{
    mInside = inside;
    // Chords of a circle of radius r stray at most r (1 − cos(θ / 2)) inside it. Arcs of round
    // joins and caps take steps that keep that to a tenth of a pixel, and set their inner points
    // out (see EmitArc), so that the polygon straddles the circle and keeps the disc's area.
    // Mitred and bevelled strokes with butt or square caps draw no arc: strokes whose width
    // changes from mark to mark then spare the trigonometry.
    if ((style.join == 1 || style.cap == 1) && mPixelHalf != mArcHalf) {
        mArcStep =
            mPixelHalf > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / mPixelHalf) : kPi / 2;
        mCosArcStep = std::cos(mArcStep);
        mArcHalf = mPixelHalf;
    }
    for (const Run& run : mRuns)
        if (!EmitOutline(raster, run, style))
            EmitPieces(raster, run, style);
}

bool StrokeOutliner::EmitPolygonRing(CoverageRaster& raster, const StrokeStyle& style, bool inside)
{
    // At most two outer points per corner (a bevel), and one inner point.
    constexpr int kMaxCorners = 2 * kMaxRingCorners;
    mRing.valid = false;
    if (style.join == 1 || mRuns.size() != 1 || !mRuns[0].closed)
        return false;
    const Run& run = mRuns[0];
    const int m = run.count;
    if (m < 3 || m > kMaxRingCorners)
        return false;
    mInside = inside;
    const Point* p = mPoints.data() + run.first;
    const double h = mHalf;
    const double cosHalfLimit = style.miterLimit > 1 ? 1 / style.miterLimit : 1;
    const double cosHalfLimitSquared = cosHalfLimit * cosHalfLimit;
    // What follows is EmitOutline's closed road for these joins, step for step and in the same
    // arithmetic, so that the lines come out the same to the last bit.
    mUnits.resize(std::size_t(m));
    Unit* const units = mUnits.data();
    SideUnits(p, m, m, units);
    int turning = 0;
    const bool solid = SolidInside(run, h, turning);
    // Both sides in pixels as they are built, each point noted with its corner for the next
    // ring of the same shape (MatchesRing).
    const QTransform& t = mToPixels;
    const double t11 = t.m11(), t12 = t.m12(), t21 = t.m21(), t22 = t.m22();
    const double tdx = t.dx(), tdy = t.dy();
    PointRoom<kMaxCorners> leftRoom, rightRoom;
    QPointF* const left = leftRoom.Data();
    QPointF* const right = rightRoom.Data();
    RingPoint* const leftCorners = mRing.chains[0];
    RingPoint* const rightCorners = mRing.chains[1];
    int leftCount = 0, rightCount = 0;
    for (int j = 0; j < m; ++j) {
        const Unit& a = units[j > 0 ? j - 1 : m - 1];
        const Unit& b = units[j];
        const Point& v = p[j];
        const double vx = t11 * v.x + t21 * v.y + tdx, vy = t12 * v.x + t22 * v.y + tdy;
        auto add = [&](QPointF* side, RingPoint* corners, int& count, double x, double y) {
            const double px = t11 * x + t21 * y + tdx, py = t12 * x + t22 * y + tdy;
            new (side + count) QPointF(px, py);
            corners[count++] = {j, px - vx, py - vy};
        };
        const double cross = a.x * b.y - a.y * b.x;
        const double dot = a.x * b.x + a.y * b.y;
        const double nax = -a.y * h, nay = a.x * h, nbx = -b.y * h, nby = b.x * h;
        if (cross == 0) {
            if (dot < 0)
                return false;
            add(left, leftCorners, leftCount, v.x + nax, v.y + nay);
            add(right, rightCorners, rightCount, v.x - nax, v.y - nay);
            continue;
        }
        const double s = cross < 0 ? 1 : -1;
        QPointF* const outer = cross < 0 ? left : right;
        RingPoint* const outerCorners = cross < 0 ? leftCorners : rightCorners;
        int& outerCount = cross < 0 ? leftCount : rightCount;
        QPointF* const inner = cross < 0 ? right : left;
        RingPoint* const innerCorners = cross < 0 ? rightCorners : leftCorners;
        int& innerCount = cross < 0 ? rightCount : leftCount;
        const double k = 1 / (1 + dot);
        const double mx = (nax + nbx) * k, my = (nay + nby) * k;
        if (!solid) {
            const double shorter = 0.5 * std::min(a.length, b.length);
            if (!InnerSidesMeet(dot, k, h, shorter))
                return false;
            add(inner, innerCorners, innerCount, v.x - s * mx, v.y - s * my);
        }
        const int join = v.corner ? style.join : 0;
        if (join == 0 && MiterWithinLimit(dot, cosHalfLimitSquared)) {
            add(outer, outerCorners, outerCount, v.x + s * mx, v.y + s * my);
            continue;
        }
        add(outer, outerCorners, outerCount, v.x + s * nax, v.y + s * nay);
        add(outer, outerCorners, outerCount, v.x + s * nbx, v.y + s * nby);
    }
    // As EmitChain hands them over: the left side forward, the right one back; where the pen
    // fills the ring, the outer side alone, forward on right turns.
    if (solid) {
        const bool outerLeft = turning < 0;
        QPointF* const outer = outerLeft ? left : right;
        RingPoint* const outerCorners = outerLeft ? leftCorners : rightCorners;
        const int outerCount = outerLeft ? leftCount : rightCount;
        if (turning > 0) {
            std::reverse(outer, outer + outerCount);
            std::reverse(outerCorners, outerCorners + outerCount);
        }
        raster.AddPolyline(outer, outerCount, true, inside);
        if (!outerLeft)
            std::copy(rightCorners, rightCorners + outerCount, leftCorners);
        mRing.counts[0] = outerCount;
        mRing.counts[1] = 0;
    } else {
        std::reverse(right, right + rightCount);
        std::reverse(rightCorners, rightCorners + rightCount);
        raster.AddPolyline(left, leftCount, true, inside);
        raster.AddPolyline(right, rightCount, true, inside);
        mRing.counts[0] = leftCount;
        mRing.counts[1] = rightCount;
    }
    // The shape this ring was worked out for, its sides between the corners in pixels, and
    // where its road changes with the pen.
    double boxLeft = p[0].x, boxRight = p[0].x, boxTop = p[0].y, boxBottom = p[0].y;
    double innerHalfSquared = std::numeric_limits<double>::infinity();
    for (int j = 0; j < m; ++j) {
        boxLeft = std::min(boxLeft, p[j].x);
        boxRight = std::max(boxRight, p[j].x);
        boxTop = std::min(boxTop, p[j].y);
        boxBottom = std::max(boxBottom, p[j].y);
        const Unit& a = units[j > 0 ? j - 1 : m - 1];
        const Unit& b = units[j];
        const double dot = a.x * b.x + a.y * b.y;
        if (a.x * b.y - a.y * b.x == 0)
            continue;
        const double shorter = 0.5 * std::min(a.length, b.length);
        const double folds = 1 + dot > 1e-9 ? std::max(0.0, (1 - dot) / (1 + dot)) : -1;
        if (folds < 0)
            innerHalfSquared = -1;
        else if (folds > 0)
            innerHalfSquared = std::min(innerHalfSquared, shorter * shorter / folds);
    }
    int turns = 0;
    mRing.convex = ConvexOnce(turns);
    mRing.solid = solid;
    mRing.narrowest = std::min(boxRight - boxLeft, boxBottom - boxTop);
    mRing.innerHalfSquared = innerHalfSquared;
    mRing.reachLeft = mRing.reachTop = mRing.reachRight = mRing.reachBottom = 0;
    for (int chain = 0; chain < 2; ++chain)
        for (int i = 0; i < mRing.counts[chain]; ++i) {
            const RingPoint& r = mRing.chains[chain][i];
            mRing.reachLeft = std::min(mRing.reachLeft, r.dx);
            mRing.reachRight = std::max(mRing.reachRight, r.dx);
            mRing.reachTop = std::min(mRing.reachTop, r.dy);
            mRing.reachBottom = std::max(mRing.reachBottom, r.dy);
        }
    mRing.valid = true;
    mRing.corners = m;
    mRing.width = 2 * mHalf;
    mRing.join = style.join;
    mRing.miterLimit = style.miterLimit;
    mRing.t11 = t11;
    mRing.t12 = t12;
    mRing.t21 = t21;
    mRing.t22 = t22;
    for (int i = 0; i < m; ++i) {
        const Point& a = p[i];
        const Point& b = p[i + 1 < m ? i + 1 : 0];
        mRing.sides[2 * i] = t11 * (b.x - a.x) + t21 * (b.y - a.y);
        mRing.sides[2 * i + 1] = t12 * (b.x - a.x) + t22 * (b.y - a.y);
    }
    return true;
}

bool StrokeOutliner::MatchesRing(const QPointF* corners, int count, const StrokeStyle& style,
                                 const QTransform& toPixels, double width, double& scale) const
{
    const Ring& ring = mRing;
    if (!ring.valid || count != ring.corners || style.join != ring.join ||
        style.miterLimit != ring.miterLimit || toPixels.m11() != ring.t11 ||
        toPixels.m12() != ring.t12 || toPixels.m21() != ring.t21 || toPixels.m22() != ring.t22)
        return false;
#if defined(__SSE2__)
    // Both coordinates of each side at once, every side before the one answer (the same
    // differences and tests, without a branch per side).
    static_assert(sizeof(QPointF) == 2 * sizeof(double));
    const auto* xy = reinterpret_cast<const double*>(corners);
    const __m128d limit = _mm_set1_pd(kRingShapeMatch), sign = _mm_set1_pd(-0.0);
    int far = 0;
    for (int i = 0; i < count; ++i) {
        const __m128d a = _mm_loadu_pd(xy + 2 * i);
        const __m128d b = _mm_loadu_pd(xy + 2 * (i + 1 < count ? i + 1 : 0));
        const __m128d off = _mm_sub_pd(_mm_sub_pd(b, a), _mm_loadu_pd(ring.sides + 2 * i));
        // Not within: over the limit or not a number, as the plain test's !(... <= ...).
        far |= _mm_movemask_pd(_mm_cmpnle_pd(_mm_andnot_pd(sign, off), limit));
    }
    if (far != 0)
        return false;
#else
    for (int i = 0; i < count; ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[i + 1 < count ? i + 1 : 0];
        if (!(std::abs(b.x() - a.x() - ring.sides[2 * i]) <= kRingShapeMatch &&
              std::abs(b.y() - a.y() - ring.sides[2 * i + 1]) <= kRingShapeMatch))
            return false;
    }
#endif
    if (width == ring.width) {
        scale = 1;
        return true;
    }
    // Another pen: the same choices as SolidInside and the inner corners would make.
    const double half = width / 2;
    const bool solid = ring.convex && !(ring.narrowest > 2 * half);
    if (solid != ring.solid || (!solid && !(half * half <= ring.innerHalfSquared)))
        return false;
    scale = width / ring.width;
    return true;
}

QMarginsF StrokeOutliner::RingReach(double scale) const
{
    // The ring's points are the corners plus the offsets, each sum rounded once: far less than
    // the margin.
    constexpr double kMargin = 1.0 / 64;
    return QMarginsF(kMargin - mRing.reachLeft * scale, kMargin - mRing.reachTop * scale,
                     kMargin + mRing.reachRight * scale, kMargin + mRing.reachBottom * scale);
}

void StrokeOutliner::EmitRingAgain(CoverageRaster& raster, const QPointF* corners, double scale,
                                   bool inside, const QRectF& bounds) const
{
    // Inside, the points are worked out as the raster walks their lines.
    if (inside) {
        const RingPoint* const chains[2] = {mRing.chains[0], mRing.chains[1]};
        raster.AddRingWithin(corners, chains, scale, mRing.counts, 2, bounds);
        return;
    }
    // Both chains' points in one room, their lines in one run through the raster.
    PointRoom<4 * kMaxRingCorners> room;
    int placed = 0;
    for (int chain = 0; chain < 2; ++chain)
        for (int i = 0; i < mRing.counts[chain]; ++i, ++placed) {
            const RingPoint& r = mRing.chains[chain][i];
            room.Set(placed, corners[r.corner].x() + r.dx * scale,
                     corners[r.corner].y() + r.dy * scale);
        }
    raster.AddClosedPolylines(room.Data(), mRing.counts, 2, false);
}

void StrokeOutliner::EmitPieces(CoverageRaster& raster, const Run& run, const StrokeStyle& style)
{
    const double h = mHalf;
    const double cosHalfLimit = style.miterLimit > 1 ? 1 / style.miterLimit : 1;
    {
        const Point* p = mPoints.data() + run.first;
        const int m = run.count;
        const int segments = run.closed ? m : m - 1;
        // Direction of segment i (from point i to the next).
        auto direction = [&](int i, double& ux, double& uy) {
            const Point& a = p[i];
            const Point& b = p[(i + 1) % m];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length = Length(dx, dy);
            ux = dx / length;
            uy = dy / length;
        };
        // Bands.
        for (int i = 0; i < segments; ++i) {
            double ux, uy;
            direction(i, ux, uy);
            Point a = p[i], b = p[(i + 1) % m];
            if (style.cap == 2 && !run.closed) {
                if (i == 0) {
                    a.x -= ux * h;
                    a.y -= uy * h;
                }
                if (i == segments - 1) {
                    b.x += ux * h;
                    b.y += uy * h;
                }
            }
            const double nx = -uy * h, ny = ux * h;
            const Point band[4] = {{a.x + nx, a.y + ny, false},
                                   {b.x + nx, b.y + ny, false},
                                   {b.x - nx, b.y - ny, false},
                                   {a.x - nx, a.y - ny, false}};
            EmitPolygon(raster, band, 4);
        }
        // Joins: a wedge on the outer side of each vertex between two segments.
        const int firstJoin = run.closed ? 0 : 1;
        const int lastJoin = run.closed ? m : m - 1;
        for (int j = firstJoin; j < lastJoin; ++j) {
            double ax, ay, bx, by;
            direction((j - 1 + m) % m, ax, ay);
            direction(j, bx, by);
            const double cross = ax * by - ay * bx;
            const double dot = ax * bx + ay * by;
            if (cross == 0 && dot > 0)
                continue;
            const double s = cross > 0 ? -1 : 1;
            const Point& v = p[j];
            const Point oa{v.x - s * ay * h, v.y + s * ax * h, false};
            const Point ob{v.x - s * by * h, v.y + s * bx * h, false};
            const int join = p[j].corner ? style.join : 2;
            mPiece.clear();
            mPiece.push_back(v);
            mPiece.push_back(oa);
            if (join == 0 && 1 + dot > 1e-12 && std::sqrt((1 + dot) / 2) >= cosHalfLimit) {
                const double k = 1 / (1 + dot);
                mPiece.push_back({v.x + ((oa.x - v.x) + (ob.x - v.x)) * k,
                                  v.y + ((oa.y - v.y) + (ob.y - v.y)) * k, false});
            } else if (join == 1) {
                // A full turn back sweeps round the front of the incoming segment.
                const double sweep =
                    cross == 0
                        ? -kPi
                        : std::atan2((oa.x - v.x) * (ob.y - v.y) - (oa.y - v.y) * (ob.x - v.x),
                                     (oa.x - v.x) * (ob.x - v.x) + (oa.y - v.y) * (ob.y - v.y));
                EmitArc(v.x, v.y, oa.x - v.x, oa.y - v.y, sweep, mPiece);
            }
            mPiece.push_back(ob);
            EmitPolygon(raster, mPiece.data(), int(mPiece.size()));
        }
        // Round caps: a half disc beyond each open end.
        if (style.cap == 1 && !run.closed) {
            for (int end = 0; end < 2; ++end) {
                double ux, uy;
                direction(end == 0 ? 0 : segments - 1, ux, uy);
                if (end == 0) {
                    ux = -ux;
                    uy = -uy;
                }
                const Point& v = p[end == 0 ? 0 : m - 1];
                // From the outward direction's left side round through it to its right side.
                const double nx = -uy, ny = ux;
                mPiece.clear();
                mPiece.push_back({v.x + nx * h, v.y + ny * h, false});
                EmitArc(v.x, v.y, nx * h, ny * h, -kPi, mPiece);
                mPiece.push_back({v.x - nx * h, v.y - ny * h, false});
                EmitPolygon(raster, mPiece.data(), int(mPiece.size()));
            }
        }
    }
}

} // namespace CGDetail
