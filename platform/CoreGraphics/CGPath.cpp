/*
 * Builds, copies, measures and walks vector paths. A path is two growing arrays, the element types
 * and the points they use, plus the state of the pen: current point, start of the subpath and
 * whether that subpath is open. The building calls map the caller's coordinates through an
 * optional transform and go through small append helpers that keep the arrays and the pen in step;
 * arcs are first cut into cubic curves. Readers go through the types and step along the points by
 * the point count of each type. A segment added before there is a current point is dropped, so a
 * path has to be begun first, for example by a move.
 */
#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGPathElements.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

namespace {

// Relaxed order is enough, because the numbers need to be distinct but order no other memory.
// Counting starts at 1.
std::uint64_t NextPathId()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// `points` is packed without gaps and has no index of its own: a move, a quadratic curve and a
// close make three types and 1 + 2 + 0 = 3 points. Elements are appended and not edited or
// removed, so a given id with a given element count stands for fixed contents.
struct CGPath {
    std::atomic<int> refCount{1};
    // Told apart from every other path made in the process (CGDetail::PathStorage::id).
    std::uint64_t id = NextPathId();
    std::vector<uint8_t> types;
    std::vector<CGPoint> points;
    // Stays true once set; closing a subpath moves the current point but does not take it away.
    bool hasCurrentPoint = false;
    // False after a close until the next move. BeginSegment reads it to know when that move has to
    // be added.
    bool subpathOpen = false;
    // Held after the transform, in the path's own space, like the entries of `points`.
    CGPoint currentPoint = CGPointZero;
    CGPoint subpathStart = CGPointZero;
    // The arc CGPathAddArc put into the empty path with no transform, while the path holds
    // nothing else (`arcElements` is its element count then; 0: no such arc).
    std::size_t arcElements = 0;
    double arcX = 0, arcY = 0, arcRadius = 0, arcSweep = 0;
};

namespace {

constexpr double kPi = std::numbers::pi;

struct Vec {
    double x;
    double y;
};

// The step by which readers advance through `points`. It has to agree with what the append code
// pushes for the type, or the elements after it would get the wrong points. A close falls to the
// default and takes none.
int PointCountOf(uint8_t type)
{
    switch (type) {
    case kCGPathElementMoveToPoint:
    case kCGPathElementAddLineToPoint:
        return 1;
    case kCGPathElementAddQuadCurveToPoint:
        return 2;
    case kCGPathElementAddCurveToPoint:
        return 3;
    default:
        return 0;
    }
}

// Works in double and narrows to CGFloat at the end, so that intermediate results are not rounded
// twice. A null transform stands for the identity.
CGPoint Transformed(const CGAffineTransform* m, double x, double y)
{
    if (m == nullptr)
        return CGPoint{static_cast<CGFloat>(x), static_cast<CGFloat>(y)};
    return CGPoint{static_cast<CGFloat>(m->a * x + m->c * y + m->tx),
                   static_cast<CGFloat>(m->b * x + m->d * y + m->ty)};
}

// An open subpath before this one is left open, not closed, and two moves in a row are both kept.
void AppendMove(CGPath& path, CGPoint p)
{
    path.types.push_back(kCGPathElementMoveToPoint);
    path.points.push_back(p);
    path.hasCurrentPoint = true;
    path.subpathOpen = true;
    path.currentPoint = p;
    path.subpathStart = p;
}

// Prepares for a segment: false without a current point; after a close, reopens a subpath at
// the closed one's start with an explicit move.
bool BeginSegment(CGPath& path)
{
    if (!path.hasCurrentPoint)
        return false;
    if (!path.subpathOpen)
        AppendMove(path, path.currentPoint);
    return true;
}

void AppendLine(CGPath& path, CGPoint p)
{
    if (!BeginSegment(path))
        return;
    path.types.push_back(kCGPathElementAddLineToPoint);
    path.points.push_back(p);
    path.currentPoint = p;
}

// BeginSegment has to run before the pushes, since it may add a move of its own. Without a current
// point the whole curve is dropped and the path stays as it was.
void AppendCurve(CGPath& path, CGPoint c1, CGPoint c2, CGPoint end)
{
    if (!BeginSegment(path))
        return;
    path.types.push_back(kCGPathElementAddCurveToPoint);
    path.points.push_back(c1);
    path.points.push_back(c2);
    path.points.push_back(end);
    path.currentPoint = end;
}

// An angle with its cosine and sine, worked out once for the arc's ends.
struct AngleCosSin {
    double angle, cos, sin;
};

// The last values worked out for arcs, kept per thread: arcs built one after another (the marks
// of a ring) mostly share an end with the arc before and have its sweep. A value is taken only
// for the same argument bit for bit, so it is the one the library would give again.
struct ArcTrigCache {
    // NaN keys mark slots not yet filled: no finite angle has the same bits.
    AngleCosSin ends[2] = {{std::numeric_limits<double>::quiet_NaN(), 1, 0},
                           {std::numeric_limits<double>::quiet_NaN(), 1, 0}};
    // The slot to overwrite next. It alternates, so the older of the two ends gives way: after an
    // arc from 0 to a, the arc from a to b finds a in slot 1 and puts b over 0 in slot 0.
    int next = 0;
    double quarterStep = std::numeric_limits<double>::quiet_NaN();
    double tangent = 0;
};
// One cache per thread, so it needs no lock.
thread_local ArcTrigCache tArcTrig;

// Stricter than ==, which takes 0.0 and -0.0 for equal although their sines differ in sign.
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// cos and sin of `angle`, from the cache when one of the last two ends had it.
AngleCosSin CosSinOf(double angle)
{
    ArcTrigCache& cache = tArcTrig;
    for (const AngleCosSin& kept : cache.ends)
        if (SameBits(kept.angle, angle))
            return kept;
    const AngleCosSin made{angle, std::cos(angle), std::sin(angle)};
    cache.ends[cache.next] = made;
    cache.next ^= 1;
    return made;
}

// tan(quarterStep), from the cache when the last arc's pieces had the same step.
double QuarterTangent(double quarterStep)
{
    ArcTrigCache& cache = tArcTrig;
    if (!SameBits(cache.quarterStep, quarterStep)) {
        cache.quarterStep = quarterStep;
        cache.tangent = std::tan(quarterStep);
    }
    return cache.tangent;
}

// Cubic pieces of the circular arc around `centre` from `startAngle` over `sweep` radians, each
// piece at most a quarter turn. The path's current point must already be the arc's start. The
// last piece ends exactly at `end` (already transformed) so that callers that computed the end
// point on their own get it bit for bit; the cosines and sines the caller already has for some
// angles (`known`) are taken rather than worked out again.
template <class Curve>
void ArcCurves(Curve&& curve, const CGAffineTransform* m, Vec centre, double radius,
               double startAngle, double sweep, CGPoint end, const AngleCosSin* known = nullptr,
               int knownCount = 0)
{
    // A zero sweep emits no curve at all, so the path stays at the arc's start. Infinite or NaN
    // values stop here, before the piece count is converted to int.
    if (sweep == 0 || !std::isfinite(sweep) || !std::isfinite(radius))
        return;
    auto cosSin = [&](double angle, double& c, double& s) {
        for (int j = 0; j < knownCount; ++j)
            if (known[j].angle == angle) {
                c = known[j].cos;
                s = known[j].sin;
                return;
            }
        c = std::cos(angle);
        s = std::sin(angle);
    };
    // The small allowance absorbs rounding: a full turn that comes out a hair above 2π gives 4
    // pieces instead of 5. The lower limit of 1 keeps tiny sweeps, for which the ceiling is 0,
    // from dividing by zero.
    const int pieces =
        std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-6)));
    const double step = sweep / pieces;
    // Distance of the control points along the tangents, as a fraction of the radius; a quarter
    // turn gives 4/3·tan(π/8) ≈ 0.5523. A clockwise step is negative and makes k negative too,
    // which turns the tangents the right way round.
    const double k = 4.0 / 3.0 * QuarterTangent(step / 4);
    double cos0, sin0;
    cosSin(startAngle, cos0, sin0);
    for (int i = 0; i < pieces; ++i) {
        // Computed from the start angle each time rather than by adding up steps, so rounding
        // errors do not build up over the pieces.
        const double a1 = startAngle + step * (i + 1);
        double cos1, sin1;
        cosSin(a1, cos1, sin1);
        // For centre (0, 0), radius 10 and a sweep from 0 to π/2, the controls come out near (10,
        // 5.523) and (5.523, 10). They are transformed one by one, which is exact for cubics
        // because an affine map of the controls maps the curve.
        const CGPoint c1 = Transformed(m, centre.x + radius * (cos0 - k * sin0),
                                       centre.y + radius * (sin0 + k * cos0));
        const CGPoint c2 = Transformed(m, centre.x + radius * (cos1 + k * sin1),
                                       centre.y + radius * (sin1 - k * cos1));
        const CGPoint p = i + 1 == pieces
                              ? end
                              : Transformed(m, centre.x + radius * cos1, centre.y + radius * sin1);
        curve(c1, c2, p);
        // The end of this piece is the start of the next, so each inner angle is worked out once.
        cos0 = cos1;
        sin0 = sin1;
    }
}

void AppendArcCurves(CGPath& path, const CGAffineTransform* m, Vec centre, double radius,
                     double startAngle, double sweep, CGPoint end)
{
    ArcCurves([&](CGPoint c1, CGPoint c2, CGPoint p) { AppendCurve(path, c1, c2, p); }, m, centre,
              radius, startAngle, sweep, end);
}

void Include(double x, double y, double& loX, double& loY, double& hiX, double& hiY)
{
    loX = std::min(loX, x);
    hiX = std::max(hiX, x);
    loY = std::min(loY, y);
    hiY = std::max(hiY, y);
}

// The callers start with low = +infinity and high = -infinity, so low above high means that no
// point was included. A single point gives a box of zero size, not the null rectangle.
CGRect BoxOf(double loX, double loY, double hiX, double hiY)
{
    if (loX > hiX)
        return CGRectNull;
    return CGRectMake(static_cast<CGFloat>(loX), static_cast<CGFloat>(loY),
                      static_cast<CGFloat>(hiX - loX), static_cast<CGFloat>(hiY - loY));
}

// Parameters in (0, 1) where the derivative of one coordinate of a cubic Bézier vanishes.
int CubicExtrema(double p0, double p1, double p2, double p3, double (&t)[2])
{
    // B'(t)/3 = a t² + b t + c
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    // With values 0, 1, 1, 0 this gives a = 0, b = -2 and c = 1, so the derivative vanishes at t =
    // 0.5, where CubicAt yields 0.75.
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    int count = 0;
    auto keep = [&](double value) {
        // The ends 0 and 1 are left out because the caller includes the end points itself. At most
        // two values are offered, which is the size of `t`.
        if (value > 0 && value < 1)
            t[count++] = value;
    };
    // The derivative is close to linear here, and dividing by 2a would blow up. A quadratic curve
    // raised to a cubic has a = 0 apart from rounding. With b zero as well, the coordinate has no
    // turning point.
    if (std::fabs(a) < 1e-12) {
        if (b != 0)
            keep(-c / b);
        return count;
    }
    const double discriminant = b * b - 4 * a * c;
    // No real root: the coordinate runs one way along the whole curve, so its extremes are the end
    // points.
    if (discriminant < 0)
        return 0;
    const double root = std::sqrt(discriminant);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
    return count;
}

double CubicAt(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

} // namespace

CGMutablePathRef CGPathCreateMutable()
{
    return new (std::nothrow) CGPath();
}

// A deep copy with a reference count of 1 and an id of its own, so the two paths can change apart
// from each other.
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path)
{
    if (path == nullptr)
        return nullptr;
    CGPath* copy = new (std::nothrow) CGPath();
    if (copy == nullptr)
        return nullptr;
    // The nothrow allocation above covers the object alone; copying the arrays can still throw.
    // Catching that here keeps the promise of returning null when memory runs out, without leaking
    // the half-made copy.
    try {
        copy->types = path->types;
        copy->points = path->points;
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    copy->hasCurrentPoint = path->hasCurrentPoint;
    copy->subpathOpen = path->subpathOpen;
    copy->currentPoint = path->currentPoint;
    copy->subpathStart = path->subpathStart;
    // The arc record is valid for the copy too, since the copied element count is the one it is
    // compared with.
    copy->arcElements = path->arcElements;
    copy->arcX = path->arcX;
    copy->arcY = path->arcY;
    copy->arcRadius = path->arcRadius;
    copy->arcSweep = path->arcSweep;
    return copy;
}

// Copies the arrays rather than retaining the path, so later changes to a mutable original do not
// show in the result.
CGPathRef CGPathCreateCopy(CGPathRef path)
{
    return CGPathCreateMutableCopy(path);
}

// Relaxed order suffices, as the caller already holds a reference that keeps the path alive.
CGPathRef CGPathRetain(CGPathRef path)
{
    if (path != nullptr)
        const_cast<CGPath*>(path)->refCount.fetch_add(1, std::memory_order_relaxed);
    return path;
}

void CGPathRelease(CGPathRef path)
{
    if (path == nullptr)
        return;
    // The release half publishes this thread's writes, and the acquire half lets the thread that
    // drops the last reference see them before it deletes the path.
    if (const_cast<CGPath*>(path)->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete path;
}

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (path == nullptr)
        return;
    AppendMove(*path, Transformed(m, x, y));
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (path == nullptr)
        return;
    AppendLine(*path, Transformed(m, x, y));
}

void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx,
                               CGFloat cpy, CGFloat x, CGFloat y)
{
    // BeginSegment comes after the null test and before the pushes: it may append the move that
    // reopens a closed subpath.
    if (path == nullptr || !BeginSegment(*path))
        return;
    const CGPoint end = Transformed(m, x, y);
    path->types.push_back(kCGPathElementAddQuadCurveToPoint);
    path->points.push_back(Transformed(m, cpx, cpy));
    path->points.push_back(end);
    path->currentPoint = end;
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x,
                           CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y)
{
    if (path == nullptr)
        return;
    AppendCurve(*path, Transformed(m, cp1x, cp1y), Transformed(m, cp2x, cp2y),
                Transformed(m, x, y));
}

// Rounds the corner at (x1, y1) between the line from the current point and the line towards (x2,
// y2). It adds a line to the first tangent point and an arc to the second; the path does not go on
// to (x2, y2).
void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1, CGFloat y1,
                         CGFloat x2, CGFloat y2, CGFloat radius)
{
    if (path == nullptr || !path->hasCurrentPoint)
        return;
    const CGPoint corner = Transformed(m, x1, y1);

    // The current point is in the path's space; the arc is built where the caller's coordinates
    // live, so bring the current point back through the inverse transform.
    Vec p0{path->currentPoint.x, path->currentPoint.y};
    // The arc has to be computed before the transform, because a transform with unequal scales
    // turns the circle into an ellipse and moves the tangent points.
    if (m != nullptr) {
        const CGAffineTransform inverse = CGAffineTransformInvert(*m);
        const double x = p0.x, y = p0.y;
        p0 = Vec{inverse.a * x + inverse.c * y + inverse.tx,
                 inverse.b * x + inverse.d * y + inverse.ty};
    }
    const Vec p1{x1, y1};
    const Vec p2{x2, y2};
    const double r = std::fabs(static_cast<double>(radius));

    const Vec v1{p0.x - p1.x, p0.y - p1.y};
    const Vec v2{p2.x - p1.x, p2.y - p1.y};
    const double l1 = std::hypot(v1.x, v1.y);
    const double l2 = std::hypot(v2.x, v2.y);
    const double cross = v1.x * v2.y - v1.y * v2.x;
    const double dot = v1.x * v2.x + v1.y * v2.y;
    // Tested in both spaces: equal after the transform, or no distance left before it.
    const bool samePoint = CGPointEqualToPoint(path->currentPoint, corner) || l1 == 0;
    // No circle can be fitted when a line has no length, when the lines are parallel or when the
    // radius is zero; a plain line to the corner replaces the arc. !(r > 0) also catches a NaN
    // radius.
    if (samePoint || l2 == 0 || r == 0 || cross == 0 || !(r > 0)) {
        AppendLine(*path, corner);
        return;
    }

    // With θ the angle at P1 between the two lines, each tangent point lies r / tan(θ/2) from
    // P1; tan(θ/2) = |cross| / (l1·l2 + dot) stays accurate for nearly straight corners.
    const double distance = r * (l1 * l2 + dot) / std::fabs(cross);
    const Vec u1{v1.x / l1, v1.y / l1};
    const Vec u2{v2.x / l2, v2.y / l2};
    // Example: from (0, 0) with the corner at (10, 0), towards (10, 10), radius 2. Here cross =
    // -100 and dot = 0, so distance = 2·(100 + 0)/100 = 2, which puts t1 at (8, 0) and t2 at (10,
    // 2).
    const Vec t1{p1.x + u1.x * distance, p1.y + u1.y * distance};
    const Vec t2{p1.x + u2.x * distance, p1.y + u2.y * distance};
    // The travel turns left (counter-clockwise) when P2 lies to the left of P0→P1.
    const double turn = cross < 0 ? 1.0 : -1.0;
    // The centre is r from t1, on the normal of the first line towards P2's side.
    const Vec normal{-turn * u1.y, turn * u1.x};
    // In that example turn = 1 and normal = (0, -1), so the centre is (8, 2), at distance 2 from
    // both tangent points.
    const Vec centre{t1.x - normal.x * r, t1.y - normal.y * r};
    // A very large radius or a nearly straight corner can push the tangent points beyond the range
    // of double; the corner is then joined by a line so that no infinite point enters the path.
    if (!std::isfinite(t1.x) || !std::isfinite(t1.y) || !std::isfinite(t2.x) ||
        !std::isfinite(t2.y) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
        AppendLine(*path, corner);
        return;
    }
    // theta is the angle between the two lines at the corner, and the arc turns by what is missing
    // to a straight line. In the example theta = π/2, so the arc sweeps +π/2 from -π/2 to 0.
    const double theta = std::atan2(std::fabs(cross), dot);
    const double sweep = turn * (kPi - theta);
    const double startAngle = std::atan2(t1.y - centre.y, t1.x - centre.x);

    // The line to the first tangent point is left out when the pen is already there, which avoids
    // a segment of zero length.
    const CGPoint start = Transformed(m, t1.x, t1.y);
    if (!CGPointEqualToPoint(start, path->currentPoint))
        AppendLine(*path, start);
    else if (!BeginSegment(*path))
        return;
    // The end is taken from t2 itself, not from centre and angle, so the current point lands on
    // the second line without trigonometric rounding.
    AppendArcCurves(*path, m, centre, r, startAngle, sweep, Transformed(m, t2.x, t2.y));
}

// Sends an arc to `sink` as a move or a line to its start, then curves. `current` is null when
// there is no current point. A zero sweep still sends the start point, with no curve after it.
void CGDetail::ArcElements(ArcSink& sink, const CGAffineTransform* m, CGFloat x, CGFloat y,
                           CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise,
                           const CGPoint* current, bool subpathOpen)
{
    const double start = startAngle;
    const double sweep = ArcSweep(start, endAngle, clockwise);
    const double r = radius;
    const Vec centre{x, y};
    const double end = start + sweep;
    // Both ends go through the cache, so an arc that starts where the last one ended reuses that
    // cosine and sine. ArcCurves takes the same pair for its first and last angles.
    const AngleCosSin ends[2] = {CosSinOf(start), CosSinOf(end)};
    const CGPoint first = Transformed(m, centre.x + r * ends[0].cos, centre.y + r * ends[0].sin);
    // With a current point the arc is joined on by a line, omitted when the pen already stands at
    // the start of an open subpath. After a close the line is sent even to the same point, so that
    // the sink reopens the subpath.
    if (current == nullptr)
        sink.Move(first);
    else if (!CGPointEqualToPoint(first, *current) || !subpathOpen)
        sink.Line(first);
    ArcCurves([&](CGPoint c1, CGPoint c2, CGPoint p) { sink.Curve(c1, c2, p); }, m, centre, r,
              start, sweep, Transformed(m, centre.x + r * ends[1].cos, centre.y + r * ends[1].sin),
              ends, 2);
}

// Gives the end points that ArcElements would produce without a transform, by the same arithmetic,
// and builds no curves. On false `first` and `last` are untouched, but `sweep` has been written.
bool CGDetail::ArcEnds(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                       bool clockwise, CGPoint& first, CGPoint& last, double& sweep)
{
    const double start = startAngle;
    sweep = ArcSweep(start, endAngle, clockwise);
    const double r = radius;
    if (sweep == 0 || !std::isfinite(sweep) || !std::isfinite(r))
        return false;
    const AngleCosSin ends[2] = {CosSinOf(start), CosSinOf(start + sweep)};
    first = Transformed(nullptr, x + r * ends[0].cos, y + r * ends[0].sin);
    last = Transformed(nullptr, x + r * ends[1].cos, y + r * ends[1].sin);
    return true;
}

void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                  CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    if (path == nullptr)
        return;
    struct PathSink final : CGDetail::ArcSink {
        CGPath& path;
        explicit PathSink(CGPath& p) : path(p) {}
        void Move(CGPoint p) override { AppendMove(path, p); }
        void Line(CGPoint p) override { AppendLine(path, p); }
        void Curve(CGPoint c1, CGPoint c2, CGPoint p) override { AppendCurve(path, c1, c2, p); }
    } sink(*path);
    // Has to be read before ArcElements runs, since that call fills the path.
    const bool fresh = !path->hasCurrentPoint && path->types.empty();
    // The pointer leads into the path that the sink changes. That works because ArcElements reads
    // it before its first call on the sink.
    CGDetail::ArcElements(sink, m, x, y, radius, startAngle, endAngle, clockwise,
                          path->hasCurrentPoint ? &path->currentPoint : nullptr, path->subpathOpen);
    // With a transform the centre and radius would no longer describe what is stored, so no arc is
    // noted then.
    if (fresh && m == nullptr) {
        // Counted after the arc is in: a full turn is a move and 4 curves, hence 5 elements.
        path->arcElements = path->types.size();
        path->arcX = x;
        path->arcY = y;
        path->arcRadius = radius;
        path->arcSweep = CGDetail::ArcSweep(startAngle, endAngle, clockwise);
    }
}

bool CGDetail::LoneArcOf(CGPathRef path, double& x, double& y, double& radius, double& sweep)
{
    // Later additions do not clear the record; they are noticed because the element count no
    // longer matches, so closing a full turn makes 6 against 5. A count of 1 is a move without a
    // curve, left by an arc of zero sweep.
    if (path == nullptr || path->arcElements < 2 || path->arcElements != path->types.size())
        return false;
    x = path->arcX;
    y = path->arcY;
    radius = path->arcRadius;
    sweep = path->arcSweep;
    return true;
}

// The sides are taken as given: a negative width or height reverses the direction of the outline
// instead of being normalised. The close leaves the current point at the rectangle's origin.
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect)
{
    if (path == nullptr || CGRectIsNull(rect))
        return;
    const double x = rect.origin.x, y = rect.origin.y;
    const double w = rect.size.width, h = rect.size.height;
    AppendMove(*path, Transformed(m, x, y));
    AppendLine(*path, Transformed(m, x + w, y));
    AppendLine(*path, Transformed(m, x + w, y + h));
    AppendLine(*path, Transformed(m, x, y + h));
    CGPathCloseSubpath(path);
}

void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect)
{
    if (path == nullptr || CGRectIsNull(rect))
        return;
    // Makes width and height positive, so the ellipse runs the same way round however the
    // rectangle was given.
    const CGRect r = CGRectStandardize(rect);
    const double rx = r.size.width * 0.5, ry = r.size.height * 0.5;
    const double cx = r.origin.x + rx, cy = r.origin.y + ry;
    // Control distance of a quarter circle: 4/3·tan(π/8).
    const double k = 4.0 / 3.0 * std::tan(kPi / 8);
    const double kx = k * rx, ky = k * ry;
    // Starts at the middle of the right side and goes round in quarters, first towards larger y.
    // For a 20 x 10 rectangle at the origin it starts at (20, 5), with the first control near (20,
    // 7.76).
    AppendMove(*path, Transformed(m, cx + rx, cy));
    AppendCurve(*path, Transformed(m, cx + rx, cy + ky), Transformed(m, cx + kx, cy + ry),
                Transformed(m, cx, cy + ry));
    AppendCurve(*path, Transformed(m, cx - kx, cy + ry), Transformed(m, cx - rx, cy + ky),
                Transformed(m, cx - rx, cy));
    AppendCurve(*path, Transformed(m, cx - rx, cy - ky), Transformed(m, cx - kx, cy - ry),
                Transformed(m, cx, cy - ry));
    AppendCurve(*path, Transformed(m, cx + kx, cy - ry), Transformed(m, cx + rx, cy - ky),
                Transformed(m, cx + rx, cy));
    CGPathCloseSubpath(path);
}

void CGPathAddPath(CGMutablePathRef path1, const CGAffineTransform* m, CGPathRef path2)
{
    if (path1 == nullptr || path2 == nullptr)
        return;
    // Copy first: path2 may be path1 itself.
    const std::vector<uint8_t> types = path2->types;
    const std::vector<CGPoint> points = path2->points;
    size_t at = 0;
    for (const uint8_t type : types) {
        CGPoint p[3];
        // The points are transformed here, once, so the append helpers below get them in the space
        // of path1.
        for (int i = 0; i < PointCountOf(type); ++i)
            p[i] = Transformed(m, points[at + i].x, points[at + i].y);
        at += static_cast<size_t>(PointCountOf(type));
        switch (type) {
        case kCGPathElementMoveToPoint:
            AppendMove(*path1, p[0]);
            break;
        case kCGPathElementAddLineToPoint:
            AppendLine(*path1, p[0]);
            break;
        case kCGPathElementAddQuadCurveToPoint:
            if (BeginSegment(*path1)) {
                path1->types.push_back(type);
                path1->points.push_back(p[0]);
                path1->points.push_back(p[1]);
                path1->currentPoint = p[1];
            }
            break;
        case kCGPathElementAddCurveToPoint:
            AppendCurve(*path1, p[0], p[1], p[2]);
            break;
        default:
            CGPathCloseSubpath(path1);
            break;
        }
    }
}

void CGPathCloseSubpath(CGMutablePathRef path)
{
    // A second close in a row, or one on an empty path, adds nothing.
    if (path == nullptr || !path->subpathOpen)
        return;
    path->types.push_back(kCGPathElementCloseSubpath);
    path->subpathOpen = false;
    // The pen returns to the start of the subpath, and a segment added next begins there.
    path->currentPoint = path->subpathStart;
}

// Counts elements, not visible shape: a path that holds a lone move is not empty.
bool CGPathIsEmpty(CGPathRef path)
{
    return path == nullptr || path->types.empty();
}

CGPoint CGPathGetCurrentPoint(CGPathRef path)
{
    // The zero point also stands for "no current point", so the result alone does not tell such a
    // path from one whose pen is at the origin.
    if (path == nullptr || !path->hasCurrentPoint)
        return CGPointZero;
    return path->currentPoint;
}

// Compares elements in order, not the area they enclose: the same rectangle begun at another
// corner is different. The id and the arc record play no part, so a copy equals its original.
bool CGPathEqualToPath(CGPathRef path1, CGPathRef path2)
{
    if (path1 == path2)
        return true;
    if (path1 == nullptr || path2 == nullptr)
        return false;
    if (path1->types != path2->types || path1->points.size() != path2->points.size())
        return false;
    for (size_t i = 0; i < path1->points.size(); ++i) {
        if (!CGPointEqualToPoint(path1->points[i], path2->points[i]))
            return false;
    }
    return true;
}

// The box of the stored points, control points included, so it can be larger than the curves
// themselves. CGPathGetPathBoundingBox gives the tighter one.
CGRect CGPathGetBoundingBox(CGPathRef path)
{
    if (path == nullptr)
        return CGRectNull;
    double loX = INFINITY, loY = INFINITY, hiX = -INFINITY, hiY = -INFINITY;
    for (const CGPoint& p : path->points)
        Include(p.x, p.y, loX, loY, hiX, hiY);
    return BoxOf(loX, loY, hiX, hiY);
}

// Follows the pen through the path and takes, for curves, the end points and the places where x or
// y turns back. Control values 0, 1, 1, 0 add 0.75 to the box, where CGPathGetBoundingBox would
// add 1.
CGRect CGPathGetPathBoundingBox(CGPathRef path)
{
    if (path == nullptr)
        return CGRectNull;
    double loX = INFINITY, loY = INFINITY, hiX = -INFINITY, hiY = -INFINITY;
    const std::vector<CGPoint>& pts = path->points;
    size_t at = 0;
    CGPoint current = CGPointZero;
    CGPoint start = CGPointZero;
    for (const uint8_t type : path->types) {
        switch (type) {
        case kCGPathElementMoveToPoint:
            // `at` stays on this point through the fall-through; it advances after the switch.
            start = pts[at];
            [[fallthrough]];
        case kCGPathElementAddLineToPoint:
            current = pts[at];
            Include(current.x, current.y, loX, loY, hiX, hiY);
            break;
        case kCGPathElementAddQuadCurveToPoint:
        case kCGPathElementAddCurveToPoint: {
            // A quadratic curve is the cubic with controls two thirds of the way to its control.
            Vec c1, c2;
            CGPoint end;
            if (type == kCGPathElementAddQuadCurveToPoint) {
                const CGPoint q = pts[at];
                end = pts[at + 1];
                c1 = Vec{current.x + 2.0 / 3.0 * (q.x - current.x),
                         current.y + 2.0 / 3.0 * (q.y - current.y)};
                c2 = Vec{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
            } else {
                c1 = Vec{pts[at].x, pts[at].y};
                c2 = Vec{pts[at + 1].x, pts[at + 1].y};
                end = pts[at + 2];
            }
            Include(end.x, end.y, loX, loY, hiX, hiY);
            double t[2];
            // A curve reaches its extremes in x and y at different parameters, so each coordinate
            // is solved separately. The full point is included each time; it lies on the curve and
            // cannot make the box too large.
            const int nx = CubicExtrema(current.x, c1.x, c2.x, end.x, t);
            for (int i = 0; i < nx; ++i) {
                Include(CubicAt(current.x, c1.x, c2.x, end.x, t[i]),
                        CubicAt(current.y, c1.y, c2.y, end.y, t[i]), loX, loY, hiX, hiY);
            }
            const int ny = CubicExtrema(current.y, c1.y, c2.y, end.y, t);
            for (int i = 0; i < ny; ++i) {
                Include(CubicAt(current.x, c1.x, c2.x, end.x, t[i]),
                        CubicAt(current.y, c1.y, c2.y, end.y, t[i]), loX, loY, hiX, hiY);
            }
            current = end;
            break;
        }
        default:
            current = start;
            break;
        }
        at += static_cast<size_t>(PointCountOf(type));
    }
    return BoxOf(loX, loY, hiX, hiY);
}

// Calls `function` once per element, in order. The callback must not add to the path, as that
// could move the array this loop is walking.
void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function)
{
    if (path == nullptr || function == nullptr)
        return;
    size_t at = 0;
    for (const uint8_t type : path->types) {
        // A local copy: element.points is good until the callback returns, so a callback that
        // wants to keep points has to copy them.
        CGPoint points[3] = {};
        const int count = PointCountOf(type);
        for (int i = 0; i < count; ++i)
            points[i] = path->points[at + static_cast<size_t>(i)];
        at += static_cast<size_t>(count);
        const CGPathElement element{static_cast<CGPathElementType>(type), points};
        function(info, &element);
    }
}

// Lends out the path's own arrays without copying. The pointers hold until the next append, which
// may reallocate, or until the path is deleted.
CGDetail::PathStorage CGDetail::StorageOf(CGPathRef path)
{
    if (path == nullptr)
        return {};
    return {path->types.data(), path->types.size(), path->points.data(), path->id,
            path->points.size()};
}
