// Ellipses filled and stroked with coverage worked out per pixel, against the exact road (the
// outline flattened and scan-converted, CGRaster.h and CGStroke.h). The two differ at edges:
// the exact road cuts curves into chords (fills to a twentieth of a pixel, strokes to a tenth,
// up to 13 and 26 levels of 255 off the true edge on a pixel), the per-pixel road takes each
// edge as straight across a pixel with a correction for its bend (within about 10 levels of
// the true edge where it applies); dots too small for that take each pixel's exact share of the
// ellipse's area (a small hole, or the ellipse grown by the pen, taken as an ellipse of the
// offset's own area). Stated tolerances: fills within kFillLevels of the exact road on any
// pixel and kFillMean on average over the pixels drawn (marks of a pixel or two
// are all edge), strokes within kStrokeLevels and kStrokeMean. Darkness: a fill covers what
// the exact road's chords cover, a stroke the band's true area (which the outliner's chords
// fall short of by up to 3 % on the smallest marks), within 0.06 px² and 1.5 %.
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGEllipseCoverage.h"
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "CoreGraphics/CGRaster.h"
#include "CoreGraphics/CGStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Grid {
    int width, height;
    std::vector<int> bytes;
    Grid(int w, int h) : width(w), height(h), bytes(std::size_t(w * h), 0) {}
    auto writer()
    {
        return [this](int y, int x, int count, const std::uint8_t* c) {
            for (int i = 0; i < count; ++i)
                bytes[std::size_t(y * width + x + i)] = c[i];
        };
    }
    double area() const
    {
        double a = 0;
        for (int b : bytes)
            a += b / 255.0;
        return a;
    }
};

QPainterPath EllipsePath(double cx, double cy, double rx, double ry)
{
    constexpr double kappa = 0.5522847498307936;
    QPainterPath p;
    p.moveTo(cx + rx, cy);
    p.cubicTo(cx + rx, cy + kappa * ry, cx + kappa * rx, cy + ry, cx, cy + ry);
    p.cubicTo(cx - kappa * rx, cy + ry, cx - rx, cy + kappa * ry, cx - rx, cy);
    p.cubicTo(cx - rx, cy - kappa * ry, cx - kappa * rx, cy - ry, cx, cy - ry);
    p.cubicTo(cx + kappa * rx, cy - ry, cx + rx, cy - kappa * ry, cx + rx, cy);
    p.closeSubpath();
    return p;
}

// The exact road: the ellipse's four cubics scan-converted, or their stroke outlined and
// scan-converted.
Grid ExactRoad(const QRect& clip, double cx, double cy, double rx, double ry, double h)
{
    Grid grid(clip.right() + 1, clip.bottom() + 1);
    CGDetail::CoverageRaster raster;
    raster.Begin(clip);
    const QPainterPath path = EllipsePath(cx, cy, rx, ry);
    if (h == 0) {
        raster.AddPath(path);
    } else {
        CGDetail::StrokeOutliner outliner;
        EXPECT_TRUE(outliner.Prepare(path, QTransform(), QTransform(), 2 * h));
        CGDetail::StrokeStyle style;
        style.width = 2 * h;
        outliner.Emit(raster, style);
    }
    raster.Sweep(false, grid.writer());
    return grid;
}

} // namespace

namespace {

constexpr int kFillLevels = 12, kStrokeLevels = 34;
constexpr double kFillMean = 4, kStrokeMean = 12;

// The band's true area: the ring 2 h P where the pen leaves a hole (its inner side a true
// offset), the ellipse grown by the pen where it covers the inside (Steiner: A + h P + π h²).
double BandArea(double rx, double ry, double h)
{
    constexpr double pi = 3.14159265358979323846;
    const double perimeter = pi * (3 * (rx + ry) - std::sqrt((3 * rx + ry) * (rx + 3 * ry)));
    if (h == 0)
        return pi * rx * ry;
    return h < std::min(rx, ry) ? 2 * h * perimeter : pi * rx * ry + h * perimeter + pi * h * h;
}

} // namespace

TEST(CGEllipseCoverage, CoversAsTheExactRoadWithinItsEdgeTolerance)
{
    struct Mark {
        double rx, ry, h;
    };
    // Halftone dots at their smallest and largest, marks of the shape and generator sizes, a
    // large disc; pens that leave a hole and pens that cover the inside.
    const Mark marks[] = {
        {0.8, 0.8, 0},
        {1.1, 1.47, 0},
        {1.6, 2.15, 0},
        {5.3, 3.1, 0},
        {4, 12, 0},
        {31.7, 31.7, 0},
        {60, 127.5, 0},
        {0.4, 0.5, 0.5},
        {0.5, 0.67, 0.5},
        {1.3, 1.3, 0.5},
        {1.6, 2.15, 0.5},
        {7.5, 7.5, 0.5},
        {2.5, 3.35, 1},
        {10, 20, 1},
        {1, 1, 2},
        {12.2, 12.2, 2},
        // Dots too small for the distance, which take their pixels' shares of area: fills, pens
        // covering a small inside, small holes inside a ring by distance or by areas.
        {0.3, 0.3, 0},
        {0.5, 0.67, 0},
        {0.7, 0.7, 0},
        {0.8, 1.07, 0},
        {1.0, 2.0, 0},
        {1.2, 1.6, 0},
        {0.2, 0.25, 0.5},
        {0.5, 1.0, 1},
        {0.6, 0.6, 0.5},
        {0.8, 1.07, 0.5},
        {1.1, 1.1, 0.5},
        {0.4, 0.4, 0.3},
        {0.55, 0.55, 0.3},
        {2.2, 2.2, 2},
    };
    constexpr int size = 80;
    const QRect clip(0, 0, size, size);
    for (const Mark& m : marks)
        for (int k = 0; k < 5; ++k) {
            const double cx = 40 + 0.137 * k, cy = 40.5 - 0.219 * k;
            SCOPED_TRACE(testing::Message() << m.rx << " x " << m.ry << ", half width " << m.h
                                            << ", at " << cx << ", " << cy);
            CGDetail::EllipseCoverage coverage;
            ASSERT_TRUE(coverage.Prepare({cx, cy, m.rx, m.ry}, m.h));
            Grid fast(size, size);
            coverage.Sweep(clip, fast.writer());
            const Grid exact = ExactRoad(clip, cx, cy, m.rx, m.ry, m.h);
            int worst = 0, drawn = 0;
            double total = 0;
            for (std::size_t i = 0; i < fast.bytes.size(); ++i) {
                const int d = std::abs(fast.bytes[i] - exact.bytes[i]);
                worst = std::max(worst, d);
                total += d;
                drawn += fast.bytes[i] || exact.bytes[i];
            }
            const bool fill = m.h == 0;
            EXPECT_LE(worst, fill ? kFillLevels : kStrokeLevels);
            EXPECT_LE(total / drawn, fill ? kFillMean : kStrokeMean);
            const double darkness = fill ? exact.area() : BandArea(m.rx, m.ry, m.h);
            EXPECT_NEAR(fast.area(), darkness, 0.06 + 0.015 * darkness);

            // Cut by a clip through the mark: the same bytes inside, nothing outside.
            const QRect cut(int(cx) - 1, int(cy) + 1, 9, 7);
            Grid clipped(size, size);
            coverage.Sweep(cut, clipped.writer());
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const std::size_t i = std::size_t(y * size + x);
                    ASSERT_EQ(clipped.bytes[i], cut.contains(x, y) ? fast.bytes[i] : 0)
                        << "at " << x << ", " << y;
                }
        }
}

// Dots drawn by their pixels' shares of area split their darkness between pixels by where their
// centre sits: over a grid of sub-pixel centres, every pixel stays within the tolerance of the
// exact road, and the dot keeps its darkness.
TEST(CGEllipseCoverage, SmallDotsSplitTheirAreaAsTheExactRoadAtAnyCentre)
{
    struct Mark {
        double rx, ry, h;
    };
    const Mark marks[] = {
        {0.25, 0.25, 0}, {0.45, 0.6, 0},   {0.75, 0.75, 0},  {0.6, 1.2, 0},    {1.3, 1.74, 0},
        {0.3, 0.4, 0.5}, {0.7, 0.7, 0.5},  {0.75, 1.0, 0.5}, {1.05, 1.4, 0.5}, {0.35, 0.35, 0.3},
        {0.4, 1.2, 0.5}, {0.35, 1.0, 0.5}, {0.9, 1.5, 0.5},  {1.6, 2.0, 1.25},
    };
    constexpr int size = 16;
    const QRect clip(0, 0, size, size);
    for (const Mark& m : marks)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const double cx = 8 + 0.1 * i, cy = 8 + 0.1 * j;
                SCOPED_TRACE(testing::Message() << m.rx << " x " << m.ry << ", half width " << m.h
                                                << ", at " << cx << ", " << cy);
                CGDetail::EllipseCoverage coverage;
                ASSERT_TRUE(coverage.Prepare({cx, cy, m.rx, m.ry}, m.h));
                Grid fast(size, size);
                coverage.Sweep(clip, fast.writer());
                const Grid exact = ExactRoad(clip, cx, cy, m.rx, m.ry, m.h);
                int worst = 0;
                for (std::size_t k = 0; k < fast.bytes.size(); ++k)
                    worst = std::max(worst, std::abs(fast.bytes[k] - exact.bytes[k]));
                EXPECT_LE(worst, m.h == 0 ? kFillLevels : kStrokeLevels);
                const double darkness = m.h == 0 ? exact.area() : BandArea(m.rx, m.ry, m.h);
                EXPECT_NEAR(fast.area(), darkness, 0.06 + 0.015 * darkness);
            }
}

TEST(CGEllipseCoverage, LeavesToTheExactRoadWhatItCannotHold)
{
    struct Refused {
        const char* why;
        double rx, ry, h;
    };
    const Refused refused[] = {
        {"a fill bending tighter than its pixels, too long for areas", 1.0, 3.5, 0},
        {"a thin hole whose side bends tighter than the pen", 0.6, 0.9, 0.5},
        {"a small hole in a ring, the hole too long for areas", 10, 13, 7.5},
        {"an inner side that turns back on itself", 3, 10, 1},
        {"a wide pen on an eccentric ellipse", 5, 15, 2},
        {"a wide pen covering a small eccentric ellipse, too large for areas", 0.5, 2.5, 1},
        {"a pen on a thin dot, whose band is no ellipse", 0.3, 2.5, 0.5},
        {"a thin pen on a thin dot", 0.3, 1.0, 0.2},
        {"no size", 0, 3, 0},
        {"no size to stroke", 3, 0, 1},
        {"a negative pen", 3, 3, -1},
        {"not a number", std::nan(""), 3, 0},
        {"a disc whose cubics stray from it by more than the tolerance", 130, 130, 0},
        {"a pen reaching too far", 100, 120, 20},
        {"beyond any device", 1e30, 1e30, 0},
    };
    for (const Refused& r : refused) {
        CGDetail::EllipseCoverage coverage;
        EXPECT_FALSE(coverage.Prepare({10, 10, r.rx, r.ry}, r.h)) << r.why;
    }
}

// The current path is read as an ellipse along the pixel axes from its points alone, however it
// came there: added by the context or from a CGPath, under the context's own flip, a scale with
// a flip, a rect of negative size; and nothing else is: turned, sheared, a point moved by a
// thousandth of a pixel, two ellipses, an ellipse with a line after it.
TEST(CGEllipseCoverage, ReadsEllipsesFromTheirPointsAlone)
{
    struct Case {
        const char* name;
        CGAffineTransform ctm;
        CGRect rect;
        bool fromPath;
        bool ellipse;
        double cx, cy, rx, ry; // expected, in pixels (y down, the context 40 high)
    };
    const Case cases[] = {
        {"added", CGAffineTransformIdentity, CGRectMake(3, 4, 10, 6), false, true, 8, 33, 5, 3},
        {"from a path", CGAffineTransformIdentity, CGRectMake(3, 4, 10, 6), true, true, 8, 33, 5,
         3},
        {"scaled and flipped", CGAffineTransformMake(1.5, 0, 0, -0.5, 2, 30),
         CGRectMake(2, 8, 4, 12), false, true, 8, 17, 3, 3},
        {"negative size", CGAffineTransformIdentity, CGRectMake(13, 10, -10, -6), true, true, 8, 33,
         5, 3},
        {"turned", CGAffineTransformMakeRotation(0.3), CGRectMake(3, 4, 10, 6), false, false, 0, 0,
         0, 0},
        {"sheared", CGAffineTransformMake(1, 0, 0.2, 1, 0, 0), CGRectMake(3, 4, 10, 6), false,
         false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGContextRef context = CGRecordingContextCreate(60, 40);
        CGContextConcatCTM(context, c.ctm);
        if (c.fromPath) {
            CGMutablePathRef path = CGPathCreateMutable();
            CGPathAddEllipseInRect(path, nullptr, c.rect);
            CGContextAddPath(context, path);
            CGPathRelease(path);
        } else {
            CGContextAddEllipseInRect(context, c.rect);
        }
        CGDetail::AxisEllipse e;
        ASSERT_EQ(CGDetail::AxisEllipseFromPath(context->path, e), c.ellipse);
        if (c.ellipse) {
            EXPECT_NEAR(e.cx, c.cx, 1e-9);
            EXPECT_NEAR(e.cy, c.cy, 1e-9);
            EXPECT_NEAR(e.rx, c.rx, 1e-9);
            EXPECT_NEAR(e.ry, c.ry, 1e-9);
        }
        CGContextRelease(context);
    }

    const QPainterPath ellipse = EllipsePath(20.3, 10.7, 6.1, 4.4);
    CGDetail::AxisEllipse e;
    EXPECT_TRUE(CGDetail::AxisEllipseFromPath(ellipse, e));
    for (int i = 1; i < 12; ++i) {
        QPainterPath moved = ellipse;
        const QPointF p = moved.elementAt(i);
        moved.setElementPositionAt(i, p.x() + (i % 2 ? 1e-3 : 0), p.y() + (i % 2 ? 0 : 1e-3));
        EXPECT_FALSE(CGDetail::AxisEllipseFromPath(moved, e)) << "point " << i << " moved";
    }
    QPainterPath two = ellipse;
    two.addPath(EllipsePath(40, 20, 3, 3));
    EXPECT_FALSE(CGDetail::AxisEllipseFromPath(two, e));
    QPainterPath tail = ellipse;
    tail.lineTo(30, 30);
    EXPECT_FALSE(CGDetail::AxisEllipseFromPath(tail, e));
}

// The values of the 13 points under a transform that only scales and moves give the ellipse
// without the points: bit for bit what the points give, and refused where they are refused.
TEST(CGEllipseCoverage, ReadsEllipsesFromTheirAxesAsFromTheirPoints)
{
    constexpr double kappa = 0.5522847498307936;
    struct Case {
        double cx, cy, rx, ry, sx, sy, dx, dy; // user ellipse, then the transform
    };
    const Case cases[] = {
        {8, 33, 5, 3, 1, 1, 0, 0},
        {0.3, 0.7, 0.2, 0.15, 1.5, -1.5, 2, 480},
        {-4.65, 29.28, -0.3, 0.18, 1, 1, 0, 0},
        {1e6, -1e6, 1e-3, 2e-3, 1, 1, -1e6, 1e6},
        {3, 4, 1e-9, 1e-9, 1, 1, 1e9, 0},
        {112.6, 131.6, 109.5, 108.4, 0.75, -2, 0.1, 3},
        {5, 5, 0, 2, 1, 1, 0, 0},
        {5, 5, 2, 2, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const double ux[5] = {c.cx + c.rx, c.cx + kappa * c.rx, c.cx, c.cx - kappa * c.rx,
                              c.cx - c.rx};
        const double uy[5] = {c.cy + c.ry, c.cy + kappa * c.ry, c.cy, c.cy - kappa * c.ry,
                              c.cy - c.ry};
        double xs[5], ys[5];
        for (int i = 0; i < 5; ++i) {
            xs[i] = c.sx * ux[i] + c.dx;
            ys[i] = c.sy * uy[i] + c.dy;
        }
        const QPointF points[13] = {{xs[0], ys[2]}, {xs[0], ys[1]}, {xs[1], ys[0]}, {xs[2], ys[0]},
                                    {xs[3], ys[0]}, {xs[4], ys[1]}, {xs[4], ys[2]}, {xs[4], ys[3]},
                                    {xs[3], ys[4]}, {xs[2], ys[4]}, {xs[1], ys[4]}, {xs[0], ys[3]},
                                    {xs[0], ys[2]}};
        CGDetail::AxisEllipse fromPoints{-1, -1, -1, -1}, fromAxes{-1, -1, -1, -1};
        const bool byPoints = CGDetail::AxisEllipseFromPoints(points, fromPoints);
        ASSERT_EQ(CGDetail::AxisEllipseFromAxes(xs, ys, fromAxes), byPoints)
            << c.cx << ", " << c.rx;
        EXPECT_EQ(std::memcmp(&fromPoints, &fromAxes, sizeof fromAxes), 0) << c.cx << ", " << c.rx;
    }
}

// Whether a quarter's ends may meet is asked of both ends at once, with QPointF's fuzzy comparison
// worked out by hand; it must answer as QPointF's operator== does, for points of equal y. Checked
// where that comparison turns: either value a nought of either sign (the absolute test, at
// 1e-12), and values a relative 1e-12 apart (the relative test), a few roundings either side of
// each turn, both ends meeting, one, or neither, at small, large and negative centres.
TEST(CGEllipseCoverage, AsksWhetherQuarterEndsMeetAsQPointFCompares)
{
    const auto qtSame = [](double a, double b) { return QPointF(a, 0) == QPointF(b, 0); };
    const auto nudged = [](double v, int steps) {
        for (; steps > 0; --steps)
            v = std::nextafter(v, HUGE_VAL);
        for (; steps < 0; ++steps)
            v = std::nextafter(v, -HUGE_VAL);
        return v;
    };
    std::vector<double> ends;
    for (const double centre : {0.0, -0.0, 1e-13, -3e-13, 1.0, -1.0, 12.5, -480.25, 1e9}) {
        std::vector<double> around = {centre,
                                      0.0,
                                      -0.0,
                                      1e-12,
                                      -1e-12,
                                      centre + 1e-12,
                                      centre - 1e-12,
                                      centre * (1 + 1e-12),
                                      centre * (1 - 1e-12),
                                      centre + 1e-12 * std::abs(centre),
                                      centre + 0.5,
                                      -centre};
        // The relative turn as the comparison rounds it: the end at which |a − b| · 1e12 meets
        // min(|a|, |b|).
        if (centre != 0)
            around.push_back(centre + std::abs(centre) / (1e12 + 1) * (centre > 0 ? -1 : 1));
        for (const double at : around)
            for (int step = -3; step <= 3; ++step)
                ends.push_back(nudged(at, step));
        for (const double first : ends)
            for (std::size_t j = 0; j < ends.size(); j += 7) {
                const double xs[5] = {centre + 9, first, centre, ends[j], centre - 9};
                ASSERT_EQ(CGDetail::AxisQuarterMayMeet(xs),
                          qtSame(first, centre) || qtSame(ends[j], centre))
                    << std::hexfloat << first << " " << centre << " " << ends[j];
            }
        ends.clear();
    }
}

// Whatever road a mark takes, the rows it hands out lie within the clip, and a mark wholly beside
// the clip hands out none (a dot left of the clip once handed out a run before the clip's left
// edge, written before the start of its row).
TEST(CGEllipseCoverage, HandsOutRowsWithinTheClipAlone)
{
    struct Mark {
        double rx, ry, h;
    };
    const Mark marks[] = {
        {0.3, 0.18, 0.075}, {0.9, 1.2, 0}, {6, 4, 0}, {6, 4, 0.8}, {1.4, 1.5, 0.9}};
    const QRect clip(10, 10, 20, 15);
    const QPointF centres[] = {{3, 17},   {40, 17},   {20, 2},  {20, 33},
                               {9.6, 17}, {20, 25.3}, {20, 17}, {-4.65, 29.28}};
    for (const Mark& m : marks)
        for (const QPointF& c : centres) {
            CGDetail::EllipseCoverage coverage;
            ASSERT_TRUE(coverage.Prepare({c.x(), c.y(), m.rx, m.ry}, m.h)) << m.rx << ", " << m.h;
            const double reachX = m.rx + m.h + 1, reachY = m.ry + m.h + 1;
            const bool beside = c.x() + reachX < clip.left() || c.x() - reachX > clip.right() + 1 ||
                                c.y() + reachY < clip.top() || c.y() - reachY > clip.bottom() + 1;
            int rows = 0;
            coverage.Sweep(clip, [&](int y, int x, int count, const std::uint8_t*) {
                ++rows;
                EXPECT_TRUE(count > 0 && clip.contains(x, y) && clip.contains(x + count - 1, y))
                    << "row " << y << " from " << x << " count " << count << " for mark " << m.rx
                    << " at " << c.x() << ", " << c.y();
            });
            if (beside) {
                EXPECT_EQ(rows, 0) << m.rx << " at " << c.x() << ", " << c.y();
            }
        }
}

// One coverage prepared mark after mark, as a run of marks may keep it, draws each as a fresh one
// would: nothing of a figure drawn by areas, or of a small hole, is left over for the next.
TEST(CGEllipseCoverage, DrawsEachMarkAsAFreshOneWhenPreparedAgain)
{
    struct Mark {
        double cx, cy, rx, ry, h;
    };
    // By areas, by distance less a small hole, by distance, by areas again at another centre.
    const Mark marks[] = {{8.3, 8.6, 0.6, 0.6, 0.5},  {8.1, 8.2, 1.0, 1.0, 0.5},
                          {8.5, 7.9, 3.2, 2.4, 0},    {7.7, 8.4, 0.45, 0.6, 0},
                          {8.0, 8.0, 0.75, 1.0, 0.5}, {8.9, 8.1, 1.3, 1.74, 0}};
    constexpr int size = 16;
    const QRect clip(0, 0, size, size);
    CGDetail::EllipseCoverage kept;
    for (const Mark& m : marks) {
        SCOPED_TRACE(testing::Message() << m.rx << " x " << m.ry << ", half width " << m.h);
        CGDetail::EllipseCoverage fresh;
        ASSERT_TRUE(fresh.Prepare({m.cx, m.cy, m.rx, m.ry}, m.h));
        ASSERT_TRUE(kept.Prepare({m.cx, m.cy, m.rx, m.ry}, m.h));
        Grid expected(size, size), drawn(size, size);
        fresh.Sweep(clip, expected.writer());
        kept.Sweep(clip, drawn.writer());
        EXPECT_EQ(drawn.bytes, expected.bytes);
    }
}

// A circle laid out in user space reaches pixels with semi-axes a few roundings apart; it takes
// the circle's sums, and stays within a level on any pixel of the ellipse's sums on the same
// figure (here an ellipse stretched by a hair more than the circle's share, which moves no edge
// by a millionth of a pixel): the two differ in their floats' last places only.
TEST(CGEllipseCoverage, NearCirclesDrawWithinALevelOfTheEllipseSums)
{
    struct Mark {
        double r, h;
    };
    // Halftone dots and rings, a ring with a small hole, a generator disc and ring.
    const Mark marks[] = {{0.9, 0},   {1.6, 0},   {1.6, 0.5}, {1.3, 0.25},
                          {1.0, 0.5}, {2.4, 1.2}, {30.3, 0},  {30.3, 0.05}};
    constexpr double round = 0.5 * CGDetail::EllipseCoverage::kRoundAxes;
    constexpr double stretched = 4 * CGDetail::EllipseCoverage::kRoundAxes;
    constexpr int size = 80;
    const QRect clip(0, 0, size, size);
    for (const Mark& m : marks)
        for (int k = 0; k < 8; ++k) {
            const double cx = 40 + 0.137 * k, cy = 40.5 - 0.219 * k;
            SCOPED_TRACE(testing::Message()
                         << m.r << ", half width " << m.h << ", at " << cx << ", " << cy);
            CGDetail::EllipseCoverage circle, ellipse;
            ASSERT_TRUE(circle.Prepare({cx, cy, m.r, m.r * (1 + round)}, m.h));
            ASSERT_TRUE(ellipse.Prepare({cx, cy, m.r * (1 + stretched), m.r}, m.h));
            Grid fromCircle(size, size), fromEllipse(size, size);
            circle.Sweep(clip, fromCircle.writer());
            ellipse.Sweep(clip, fromEllipse.writer());
            int worst = 0;
            for (std::size_t i = 0; i < fromCircle.bytes.size(); ++i)
                worst = std::max(worst, std::abs(fromCircle.bytes[i] - fromEllipse.bytes[i]));
            EXPECT_LE(worst, 1);
        }
}

// Sweep works out each row's reach and middle together; it must hand out exactly the rows, runs
// and bytes of the plain sweep, which works them out one at a time: random circles, ellipses,
// fills, rings, pens that cover the whole inside, dots drawn by areas, at any centre, cut by
// clips that miss, cut or hold the figure.
TEST(CGEllipseCoverage, SweepsTheRowsOfThePlainSweep)
{
    struct Run {
        int y, x;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Run&) const = default;
    };
    auto recorder = [](std::vector<Run>& runs) {
        return [&runs](int y, int x, int count, const std::uint8_t* c) {
            runs.push_back({y, x, std::vector<std::uint8_t>(c, c + count)});
        };
    };
    std::mt19937 random(20261218);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    int drawn = 0;
    for (int i = 0; i < 4000; ++i) {
        const double cx = uniform(0, 64), cy = uniform(0, 64);
        const double rx = std::exp(uniform(std::log(0.3), std::log(40.0)));
        const int shape = i % 4; // circle, near circle, ellipse, circle of a whole radius
        const double ry = shape == 0   ? rx
                          : shape == 1 ? rx * (1 + 1e-12)
                          : shape == 2 ? rx * uniform(0.4, 2.5)
                                       : std::round(rx) + 1;
        const double rxUsed = shape == 3 ? ry : rx;
        const double h = i % 3 == 0 ? 0 : uniform(0.05, 0.6) * std::min(rxUsed, ry) * 2;
        const QRect clip = i % 5 == 0 ? QRect(0, 0, 64, 64)
                                      : QRect(int(uniform(-8, 60)), int(uniform(-8, 60)),
                                              int(uniform(1, 40)), int(uniform(1, 40)));
        CGDetail::EllipseCoverage coverage;
        if (!coverage.Prepare({cx, cy, rxUsed, ry}, h))
            continue;
        ++drawn;
        std::vector<Run> fast, plain;
        coverage.Sweep(clip, recorder(fast));
        coverage.SweepPlain(clip, recorder(plain));
        ASSERT_TRUE(fast == plain)
            << rxUsed << " x " << ry << ", half width " << h << ", at " << cx << ", " << cy;
    }
    EXPECT_GT(drawn, 2000);
}

// A small mark drawn from its whole box at once gives its pixels the bytes Sweep gives them, for
// fills, rings, rings with a small hole and dots by areas, at any centre, the clip cutting
// through the mark or not; and exactly the bytes of the box sorted pixel by pixel. Stated
// tolerance (against Sweep): a pixel that just touches the outer ellipse's extent
// on its row, or the extent of what a fill covers whole or a hole leaves out, may be taken the
// other way (worked out where Sweep leaves it out or takes it whole, or the reverse), where the
// first-order distance and the bend's correction give it at most kEdgeLevels of 255 from what
// Sweep gives it.
TEST(CGEllipseCoverage, SweepsSmallMarksFromTheirBoxAsRowByRow)
{
    constexpr int kEdgeLevels = 1;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const double pens[] = {0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1.5};
    constexpr int size = 16;
    const QRect clips[] = {QRect(0, 0, size, size), QRect(3, 5, 7, 4), QRect(8, 0, 8, 9)};
    int boxed = 0;
    for (int k = 0; k < 4000; ++k) {
        const double rx = 0.15 + 3.2 * unit(random);
        const double ry = k % 3 == 0 ? rx : rx * (0.4 + 2 * unit(random));
        const double h = pens[k % 8] * (k % 5 == 0 ? unit(random) : 1);
        const double cx = 6 + 4 * unit(random), cy = 6 + 4 * unit(random);
        CGDetail::EllipseCoverage coverage;
        if (!coverage.Prepare({cx, cy, rx, ry}, h) || !coverage.Boxed())
            continue;
        ++boxed;
        for (const QRect& clip : clips) {
            Grid rows(size, size), box(size, size), plainBox(size, size);
            coverage.Sweep(clip, rows.writer());
            coverage.SweepBox(clip, box.writer());
            coverage.SweepBoxPlain(clip, plainBox.writer());
            ASSERT_EQ(box.bytes, plainBox.bytes)
                << rx << " x " << ry << ", half width " << h << ", at " << cx << ", " << cy;
            for (std::size_t i = 0; i < box.bytes.size(); ++i) {
                ASSERT_LE(std::abs(box.bytes[i] - rows.bytes[i]), kEdgeLevels)
                    << "pixel " << i % size << ", " << i / size << " of " << rx << " x " << ry
                    << ", half width " << h << ", at " << cx << ", " << cy;
            }
        }
    }
    EXPECT_GT(boxed, 1000);
}

// The areas of a small dot's pixels, worked out four corners at a time, are the reference's one
// corner at a time, bit for bit: for grids of every size up to the box, ellipses reaching past the
// grid or lying within it, added to a grid that holds something already and taken away. The last
// third lie on a quarter-pixel grid, centre and radii, so that grid lines pass through the
// centre and touch the ellipse's ends (lines at 0 and at ±1, where the areas' cases part). Then
// small ellipses in the grid a mark frames for them (a stroke's hole, a dot's fill: up to three
// pixels each way, whose corners and lines are worked out all at once), at any phase and on
// quarters; and such grids whose lines fall on the ellipse's sides and centre or a rounding off.
TEST(CGEllipseCoverage, AddsDotAreasByLanesAsCornerByCorner)
{
    constexpr int box = CGDetail::EllipseCoverage::kTinyBox;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto quarters = [](double v) { return std::round(4 * v) / 4; };
    const auto check = [&](int gridX, int gridY, int width, int height, double cx, double cy,
                           double a, double b, float sign) {
        float lanes[box * box], corners[box * box];
        for (int i = 0; i < box * box; ++i)
            lanes[i] = corners[i] = float(unit(random));
        CGDetail::AddEllipseAreas(lanes, gridX, gridY, width, height, cx, cy, a, b, sign);
        CGDetail::AddEllipseAreasByCorner(corners, gridX, gridY, width, height, cx, cy, a, b, sign);
        ASSERT_EQ(std::memcmp(lanes, corners, sizeof lanes), 0)
            << width << " x " << height << " grid at " << gridX << ", " << gridY << ", ellipse "
            << a << " x " << b << " at " << cx << ", " << cy;
    };
    for (int k = 0; k < 4500; ++k) {
        const bool snapped = k >= 3000;
        const int width = 1 + k % box, height = 1 + (k / box) % box;
        const int gridX = int(unit(random) * 40) - 20, gridY = int(unit(random) * 40) - 20;
        double cx = gridX + width * (1.4 * unit(random) - 0.2);
        double cy = gridY + height * (1.4 * unit(random) - 0.2);
        double a = 0.1 + 0.6 * width * unit(random), b = 0.1 + 0.6 * height * unit(random);
        if (snapped) {
            cx = quarters(cx);
            cy = quarters(cy);
            a = std::max(quarters(a), 0.25);
            b = std::max(quarters(b), 0.25);
        }
        const float sign = k % 2 == 0 ? 1.0f : -1.0f;
        ASSERT_NO_FATAL_FAILURE(check(gridX, gridY, width, height, cx, cy, a, b, sign));
    }
    for (int k = 0; k < 3000; ++k) {
        double cx = 300 * unit(random) - 150, cy = 300 * unit(random) - 150;
        double a = 0.02 + 1.6 * unit(random), b = a * (0.6 + 0.8 * unit(random));
        if (k % 3 == 2) {
            cx = quarters(cx);
            cy = quarters(cy);
            a = std::max(quarters(a), 0.25);
            b = std::max(quarters(b), 0.25);
        }
        const int gridX = int(std::floor(cx - a)), gridY = int(std::floor(cy - b));
        const int width = std::min(int(std::ceil(cx + a)) - gridX, box);
        const int height = std::min(int(std::ceil(cy + b)) - gridY, box);
        ASSERT_NO_FATAL_FAILURE(
            check(gridX, gridY, width, height, cx, cy, a, b, k % 2 == 0 ? 1.0f : -1.0f));
    }
    // Small grids whose lines lie on the ellipse's sides or its centre, or a rounding to either
    // side of them (shares of exactly ±1 and 0, a rounding short of ±1, where the table's last
    // step is read, and past ±1, clamped), and lines past a one-pixel grid, far beyond the side.
    struct Frame {
        int width;
        double centre, radius;
    };
    const Frame frames[] = {{2, 1, 1},     {2, 1, 0.5},    {3, 1.5, 1.5}, {3, 0.7, 0.7},
                            {1, 0.5, 0.5}, {1, 0.5, 0.02}, {3, 2, 1.25},  {2, 1.25, 0.25}};
    const auto nudged = [](double v, int step) {
        return step == 0 ? v : std::nextafter(v, step < 0 ? -1e9 : 1e9);
    };
    for (const Frame& across : frames)
        for (const Frame& down : frames)
            for (int step = 0; step < 9; ++step) {
                const double cx = nudged(across.centre, step % 3 - 1);
                const double a = nudged(across.radius, step / 3 - 1);
                const double cy = nudged(down.centre, step / 3 - 1);
                const double b = nudged(down.radius, step % 3 - 1);
                ASSERT_NO_FATAL_FAILURE(check(0, 0, across.width, down.width, cx, cy, a, b,
                                              step % 2 == 0 ? 1.0f : -1.0f));
            }
}

// Marks prepared through a table of shapes draw as marks prepared afresh, byte for byte, and are
// refused where those are: sizes drawn again and again, sizes that meet only once, more sizes
// than the table keeps (so that kept shapes make room for others and are made again), sizes
// that share one semi-axis, or both with another pen, or whose semi-axes part by a rounding or
// are swapped, and sizes no road takes (too eccentric, not numbers); in a table of the size the
// contexts keep, and in one of four shapes, where every size meets the others. Whether the road
// holds, asked of the table first, is answered as from the sums.
TEST(CGEllipseCoverage, MarksOfKeptSizesDrawAsFreshOnes)
{
    struct Size {
        double rx, ry, h;
    };
    std::mt19937 random(1812);
    std::uniform_real_distribution<double> unit(0, 1);
    const double pens[] = {0, 0.25, 0.5, 1, 0.37};
    std::vector<Size> sizes;
    for (int i = 0; i < 60; ++i) {
        const double rx = 0.15 + 5.5 * unit(random);
        const double rys[] = {rx,
                              rx * (1 + 1e-14),
                              double(float(rx)),
                              rx * 0.5,
                              std::nextafter(rx, 10.0),
                              rx * 0.75,
                              rx * 1.3,
                              rx * (0.4 + 2.1 * unit(random))};
        for (const double ry : rys)
            for (const double h : pens)
                sizes.push_back({rx, ry, h});
    }
    sizes.push_back({0.3, 12, 0});
    sizes.push_back({std::nan(""), 1, 0.5});
    sizes.push_back({-1, 1, 0.5});
    sizes.push_back({1, 1, -0.5});
    constexpr int size = 32;
    const QRect clip(0, 0, size, size);
    for (const int setBits : {10, 1}) {
        SCOPED_TRACE(testing::Message() << "table of " << (4 << setBits) / 2 << " shapes");
        CGDetail::EllipseShapes shapes(setBits);
        CGDetail::EllipseCoverage kept;
        int drawn = 0;
        for (int k = 0; k < 20000; ++k) {
            // Half the marks from a few dozen sizes, the others from all of them.
            const std::size_t pick = k % 2 == 0 ? std::size_t(unit(random) * 40) + sizes.size() - 40
                                                : std::size_t(unit(random) * double(sizes.size()));
            const Size& s = sizes[std::min(pick, sizes.size() - 1)];
            const CGDetail::AxisEllipse ellipse{8 + 16 * unit(random), 8 + 16 * unit(random), s.rx,
                                                s.ry};
            CGDetail::EllipseCoverage fresh;
            const bool prepared = fresh.Prepare(ellipse, s.h);
            // Asking the table whether the road holds answers as the sums do, and leaves the
            // shape for the preparation (or a later mark) to find.
            ASSERT_EQ(CGDetail::EllipseCoverage::Holds(s.rx, s.ry, s.h, shapes), prepared)
                << s.rx << " x " << s.ry << ", half width " << s.h;
            ASSERT_EQ(kept.Prepare(ellipse, s.h, shapes), prepared)
                << s.rx << " x " << s.ry << ", half width " << s.h;
            if (!prepared)
                continue;
            ++drawn;
            Grid expected(size, size), got(size, size);
            fresh.Sweep(clip, expected.writer());
            kept.Sweep(clip, got.writer());
            ASSERT_EQ(got.bytes, expected.bytes) << s.rx << " x " << s.ry << ", half width " << s.h
                                                 << ", at " << ellipse.cx << ", " << ellipse.cy;
        }
        EXPECT_GT(drawn, 12000);
    }
}

// An ellipse painted without its path gives the bytes of the path filled and stroked, whether the
// path is the context's own (CGContextAddEllipseInRect) or a CGPath's built in a box centred on
// the origin and placed by the CTM, as shapes are drawn; where the direct road does not take a
// mark it draws nothing, and the path then draws the mark.
TEST(CGEllipseCoverage, PaintsEllipsesWithoutTheirPathsAsTheirPathsDraw)
{
    constexpr int kW = 80, kH = 60;
    const CGAffineTransform quickDraw = CGAffineTransformMake(1, 0, 0, -1, 0, kH);
    struct Case {
        const char* name;
        CGAffineTransform ctm;
        CGRect rect;
        bool fromCGPath;
        CGPathDrawingMode mode;
        float fillAlpha, strokeAlpha, lineWidth;
        bool clip;
        bool direct; // whether the direct road takes it
    };
    const Case cases[] = {
        {"fill and stroke at fractions", CGAffineTransformIdentity, CGRectMake(3.3, 4.7, 10.2, 7.9),
         false, kCGPathFillStroke, 1, 1, 1.5f, false, true},
        {"a shape's circle, flipped and scaled",
         CGAffineTransformMake(1.37, 0, 0, -1.37, 30.4, 27.7),
         CGRectMake(-7.98f, -7.98f, 15.96f, 15.96f), true, kCGPathFillStroke, 0.9f, 0.4f, 0.16f,
         false, true},
        {"a shape's ellipse, moved only", CGAffineTransformMake(1, 0, 0, 1, 41.25, 19.5),
         CGRectMake(-8.3f, -5.1f, 16.6f, 10.2f), true, kCGPathFillStroke, 0.4f, 1, 1, false, true},
        {"fill alone under the QuickDraw flip", quickDraw, CGRectMake(20.1, 30.6, 17, 17), false,
         kCGPathFill, 0.7f, 1, 3, false, true},
        {"stroke alone, scaled", CGAffineTransformMake(2, 0, 0, 2, 1.5, 2.25),
         CGRectMake(5.2, 6.1, 9, 11), false, kCGPathStroke, 1, 0.8f, 0.7f, false, true},
        {"a stroke whose fill is clear", CGAffineTransformIdentity, CGRectMake(40, 20, 12, 12),
         false, kCGPathFillStroke, 0, 1, 1, false, true},
        {"a pen wider than the mark", CGAffineTransformIdentity, CGRectMake(30.3, 20.6, 3, 2.5),
         false, kCGPathFillStroke, 1, 0.6f, 4, false, true},
        {"a dot", CGAffineTransformIdentity, CGRectMake(10.4, 50.3, 0.6, 0.7), false,
         kCGPathFillStroke, 1, 1, 0.2f, false, true},
        {"across a clip rect and the edge", quickDraw, CGRectMake(-6.5, 20.2, 30, 24), false,
         kCGPathFillStroke, 1, 1, 1, true, true},
        {"a pen the CTM stretches", CGAffineTransformMake(1.5, 0, 0, 0.5, 3, 4),
         CGRectMake(10, 20, 12, 30), false, kCGPathFillStroke, 1, 1, 1, false, false},
        {"a fill the CTM stretches", CGAffineTransformMake(1.5, 0, 0, 0.5, 3, 4),
         CGRectMake(10, 20, 12, 30), true, kCGPathFill, 1, 1, 1, false, true},
        // Either side of the scale below which the CTM has no inverse for the pen (10^-12), in
        // powers of two so that the user values are floats too.
        {"a CTM just large enough to invert",
         CGAffineTransformMake(0x1p-39, 0, 0, -0x1p-39, 20, 40),
         CGRectMake(0x1p39 * 2, 0x1p39 * 3, 0x1p39 * 12, 0x1p39 * 10), false, kCGPathFillStroke, 1,
         0.8f, 0x1p39f * 3, false, true},
        {"a CTM too small to invert", CGAffineTransformMake(0x1p-41, 0, 0, 0x1p-41, 20, 10),
         CGRectMake(0x1p41 * 10, 0x1p41 * 15, 0x1p41 * 12, 0x1p41 * 10), false, kCGPathFillStroke,
         1, 0.8f, 0x1p41f * 3, false, true},
        {"turned", CGAffineTransformMakeRotation(0.4), CGRectMake(30, 5, 14, 9), false,
         kCGPathFillStroke, 1, 1, 1, false, false},
        {"too eccentric for coverage", CGAffineTransformIdentity, CGRectMake(5, 30, 70, 1.2), false,
         kCGPathFill, 1, 1, 1, false, false},
        {"an even-odd fill", CGAffineTransformIdentity, CGRectMake(3.3, 4.7, 10.2, 7.9), false,
         kCGPathEOFill, 1, 1, 1, false, false},
    };
    const auto makeContext = [](std::vector<std::uint32_t>& pixels) {
        // A half-covered ground, so that blends show.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 3 ? 0x80402010u : 0x00000000u;
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(pixels.data(), kW, kH, 8, kW * 4, rgb,
                                                     kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        return context;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> direct(kW * kH), path(kW * kH), ground(kW * kH);
        CGContextRelease(makeContext(ground));
        CGContextRef contexts[2] = {makeContext(direct), makeContext(path)};
        for (CGContextRef context : contexts) {
            CGContextConcatCTM(context, c.ctm);
            if (c.clip)
                CGContextClipToRect(context, CGRectMake(2, 25, 17, 30));
            CGContextSetRGBFillColor(context, 0.9f, 0.2f, 0.1f, c.fillAlpha);
            CGContextSetRGBStrokeColor(context, 0.1f, 0.3f, 0.8f, c.strokeAlpha);
            CGContextSetLineWidth(context, c.lineWidth);
            CGContextSetLineJoin(context, kCGLineJoinRound);
        }
        const bool taken = CGContextPaintEllipseDirect(contexts[0], c.rect, c.mode);
        EXPECT_EQ(taken, c.direct);
        EXPECT_TRUE(CGContextIsPathEmpty(contexts[0]));
        if (!taken) {
            EXPECT_EQ(direct, ground) << "drawn before refusing";
            CGContextAddEllipseInRect(contexts[0], c.rect);
            CGContextDrawPath(contexts[0], c.mode);
        }
        if (c.fromCGPath) {
            CGMutablePathRef built = CGPathCreateMutable();
            CGPathAddEllipseInRect(built, nullptr, c.rect);
            CGContextAddPath(contexts[1], built);
            CGPathRelease(built);
        } else {
            CGContextAddEllipseInRect(contexts[1], c.rect);
        }
        CGContextDrawPath(contexts[1], c.mode);
        EXPECT_NE(path, ground) << "nothing drawn";
        EXPECT_EQ(direct, path);
        for (CGContextRef context : contexts)
            CGContextRelease(context);
    }
}

// A circle's stroke gives 255 to every pixel whose centre lies in its whole ring, and a fill of
// the same circle swept inside that ring hands out exactly its own bytes for the pixels inside
// the ring's inner side and nothing else, every other pixel it covers lying in the ring: random
// radii, pens (those that cover the inside make a whole disc), centres and clips. Fills,
// ellipses, thin pens and small holes have no whole ring.
TEST(CGEllipseCoverage, StrokesCoverTheirWholeRingAndFillsSweepInsideIt)
{
    std::mt19937 random(1218);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    constexpr int size = 96;
    int rings = 0, inside = 0, wholePixels = 0;
    for (int k = 0; k < 1500; ++k) {
        const double cx = uniform(30, 66), cy = uniform(30, 66);
        const double r = std::exp(uniform(std::log(1.0), std::log(40.0)));
        const double h = uniform(0.2, 4.5);
        const QRect clip = k % 3 == 0 ? QRect(0, 0, size, size)
                                      : QRect(int(uniform(0, 40)), int(uniform(0, 40)),
                                              int(uniform(8, 50)), int(uniform(8, 50)));
        SCOPED_TRACE(testing::Message()
                     << "radius " << r << ", half width " << h << ", at " << cx << ", " << cy);
        CGDetail::EllipseCoverage stroke, fill;
        CGDetail::EllipseCoverage::Ring ring;
        if (!stroke.Prepare({cx, cy, r, r}, h) || !stroke.WholeRing(ring))
            continue;
        ++rings;
        EXPECT_EQ(ring.cx, cx);
        EXPECT_EQ(ring.cy, cy);
        Grid fast(size, size), plain(size, size);
        stroke.Sweep(clip, fast.writer());
        stroke.SweepPlain(clip, plain.writer());
        int whole = 0;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d < ring.inner || d > ring.outer)
                    continue;
                ++whole;
                const std::size_t i = std::size_t(y * size + x);
                ASSERT_EQ(fast.bytes[i], 255) << "at " << x << ", " << y;
                ASSERT_EQ(plain.bytes[i], 255) << "at " << x << ", " << y;
            }
        wholePixels += whole;
        if (!fill.Prepare({cx, cy, r, r}, 0) || !fill.WithinRing(ring))
            continue;
        ++inside;
        Grid all(size, size), cut(size, size);
        std::vector<int> handedOut(std::size_t(size * size), 0);
        fill.Sweep(clip, all.writer());
        fill.SweepInsideRing(clip, ring, [&](int y, int x, int count, const std::uint8_t* c) {
            for (int j = 0; j < count; ++j) {
                cut.bytes[std::size_t(y * size + x + j)] = c[j];
                ++handedOut[std::size_t(y * size + x + j)];
            }
        });
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::size_t i = std::size_t(y * size + x);
                const bool within = std::hypot(x + 0.5 - cx, y + 0.5 - cy) < ring.inner;
                ASSERT_LE(handedOut[i], 1) << "at " << x << ", " << y;
                if (within || all.bytes[i] == 0) {
                    ASSERT_EQ(cut.bytes[i], all.bytes[i]) << "at " << x << ", " << y;
                } else {
                    ASSERT_EQ(handedOut[i], 0) << "at " << x << ", " << y;
                    ASSERT_EQ(fast.bytes[i], 255) << "at " << x << ", " << y;
                }
            }
    }
    EXPECT_GT(rings, 400);
    EXPECT_GT(inside, 150);
    EXPECT_GT(wholePixels, 20000);

    const struct {
        double rx, ry, h;
    } none[] = {{10, 10, 0}, {10, 10, 0.7}, {10, 12, 2}, {2, 2, 1.5}, {0.6, 0.6, 0.5}};
    for (const auto& m : none) {
        CGDetail::EllipseCoverage coverage;
        CGDetail::EllipseCoverage::Ring ring;
        ASSERT_TRUE(coverage.Prepare({20.3, 20.6, m.rx, m.ry}, m.h));
        EXPECT_FALSE(coverage.WholeRing(ring)) << m.rx << " x " << m.ry << ", half width " << m.h;
    }
}

// A circle filled and stroked in one go, whose fill leaves out what an opaque stroke covers
// whole, paints the bytes of its fill painted and then its stroke: shapes' circles placed by a
// flipped, scaling CTM at any phase, pens from thin to wide, opaque and translucent strokes,
// under the context's alpha or not, cut by a clip rect or not, in premultiplied ARGB and grey
// bitmaps over a ground of varied pixels.
TEST(CGEllipseCoverage, PaintsAFillUnderAnOpaqueStrokeAsTheFillAndThenTheStroke)
{
    constexpr int kW = 90, kH = 70;
    struct Layout {
        const char* name;
        bool grey;
        CGBitmapInfo info;
        int bytesPerPixel;
    };
    const Layout layouts[] = {{"premultiplied ARGB", false, kCGImageAlphaPremultipliedFirst, 4},
                              {"grey", true, kCGImageAlphaNone, 1}};
    std::mt19937 random(2026);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        for (int k = 0; k < 120; ++k) {
            const double scale = uniform(0.8, 3.2), pen = uniform(0.3, 2.4);
            const double side = uniform(6, 16);
            const CGAffineTransform place =
                CGAffineTransformMake(scale, 0, 0, -scale, uniform(25, 65), uniform(20, 50));
            const float strokeAlpha = k % 4 == 3 ? 0.7f : 1.0f, fillAlpha = k % 5 == 4 ? 1 : 0.85f;
            const bool alpha = k % 6 == 5, clip = k % 3 == 2;
            SCOPED_TRACE(testing::Message() << "case " << k << ", side " << side << ", scale "
                                            << scale << ", pen " << pen);
            std::vector<std::uint8_t> pixels[2];
            for (int which = 0; which < 2; ++which) {
                std::vector<std::uint8_t>& bytes = pixels[which];
                bytes.resize(std::size_t(kW * kH * layout.bytesPerPixel));
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = std::uint8_t((i * 37) % 251);
                if (!layout.grey && layout.info == kCGImageAlphaPremultipliedFirst)
                    for (std::size_t i = 0; i < bytes.size(); i += 4) {
                        // Valid premultiplied pixels: no colour byte above the alpha.
                        const std::uint8_t a = bytes[i + 3];
                        for (int c = 0; c < 3; ++c)
                            bytes[i + std::size_t(c)] = std::min(bytes[i + std::size_t(c)], a);
                    }
                CGColorSpaceRef space =
                    layout.grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
                CGContextRef context = CGBitmapContextCreate(bytes.data(), kW, kH, 8,
                                                             std::size_t(kW * layout.bytesPerPixel),
                                                             space, layout.info);
                CGColorSpaceRelease(space);
                ASSERT_NE(context, nullptr);
                if (clip)
                    CGContextClipToRect(context, CGRectMake(30, 18, 31, 29));
                if (alpha)
                    CGContextSetAlpha(context, 0.6f);
                CGContextConcatCTM(context, place);
                CGContextSetRGBFillColor(context, 0.9f, 0.2f, 0.1f, fillAlpha);
                CGContextSetRGBStrokeColor(context, 0.05f, 0.1f, 0.3f, strokeAlpha);
                CGContextSetLineWidth(context, CGFloat(pen));
                const CGRect box = CGRectMake(CGFloat(-side / 2), CGFloat(-side / 2), CGFloat(side),
                                              CGFloat(side));
                if (which == 0) {
                    ASSERT_TRUE(CGContextPaintEllipseDirect(context, box, kCGPathFillStroke));
                } else {
                    ASSERT_TRUE(CGContextPaintEllipseDirect(context, box, kCGPathFill));
                    ASSERT_TRUE(CGContextPaintEllipseDirect(context, box, kCGPathStroke));
                }
                CGContextRelease(context);
            }
            ASSERT_EQ(pixels[0], pixels[1]);
        }
    }
}
