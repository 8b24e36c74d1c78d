#include "CoreGraphics/CGRoundRectCoverage.h"

#include "CGTestSupport.h"
#include "CoreGraphics/CGPath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace CGTest;
using CGDetail::AxisRoundRect;
using CGDetail::RoundRectCoverage;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The area of [0, u] x [0, v] outside the unit disc, by the midpoint rule over many strips.
double OutsideByStrips(double u, double v)
{
    constexpr int kStrips = 200000;
    double area = 0;
    for (int i = 0; i < kStrips; ++i) {
        const double s = u * (i + 0.5) / kStrips;
        area += std::max(0.0, v - std::sqrt(std::max(0.0, 1 - s * s)));
    }
    return area * u / kStrips;
}

// Each pixel's coverage of `outer` less `inner`, as the road hands it out (0..1), summed.
double SweptArea(const AxisRoundRect& outer, const AxisRoundRect* inner, const QRect& clip)
{
    RoundRectCoverage coverage;
    EXPECT_TRUE(coverage.PrepareBand(outer, inner));
    double sum = 0;
    coverage.Sweep(clip, [&](int y, int x, int count, const std::uint8_t* bytes) {
        EXPECT_TRUE(clip.contains(x, y) && clip.contains(x + count - 1, y));
        for (int i = 0; i < count; ++i)
            sum += bytes[i] / 255.0;
    });
    return sum;
}

double Area(const AxisRoundRect& f)
{
    return (f.right - f.left) * (f.bottom - f.top) - (4 - kPi) * f.rx * f.ry;
}

} // namespace

TEST(CGRoundRectCoverage, OutsideQuarterDiscIsTheAreaBeyondTheCircle)
{
    const double cases[][2] = {{0, 1},   {1, 0},   {0.5, 0.5},  {0.8, 0.7},  {1, 1},
                               {1, 0.3}, {0.2, 1}, {0.99, 0.2}, {0.72, 0.71}};
    for (const auto& c : cases)
        EXPECT_NEAR(CGDetail::OutsideQuarterDisc(c[0], c[1]), OutsideByStrips(c[0], c[1]), 1e-7)
            << c[0] << ", " << c[1];
    EXPECT_NEAR(CGDetail::OutsideQuarterDisc(1, 1), 1 - kPi / 4, 1e-12);
}

// The pixels' shares add up to the figure's area (rect less four corners' notches, (4 − π) rx ry
// together), whatever the figure's place against the pixel grid, for corners from a fraction of a
// pixel (the closed form's fit) to large ones (the library's asin), square corners, corners as
// large as the figure (an ellipse), and bands between two such figures.
TEST(CGRoundRectCoverage, PixelSharesAddUpToTheFigure)
{
    const QRect all(-200, -200, 600, 600);
    const AxisRoundRect figures[] = {
        {0.3, 0.6, 3.5, 3.8, 0.8, 0.8},
        {2.25, 1.1, 4.0, 9.7, 0.2, 1.3},
        {10.5, 20.25, 110.5, 70.25, 30, 12.5},
        {-3.7, -1.2, 196.1, 200.9, 99.8, 101.05},
        {1.5, 1.5, 8.5, 5.5, 3.5, 2},
        {0.1, 0.9, 0.6, 1.3, 0.25, 0.2},
        {7.3, 4.6, 19.2, 11.1, 0, 0},
        {4.4, 3.3, 5.1, 3.8, 0.34, 0.25},
        {-150.7, -120.2, 150.1, 170.9, 140, 75},
    };
    for (const AxisRoundRect& f : figures) {
        SCOPED_TRACE(std::to_string(f.left) + ", " + std::to_string(f.top));
        const double pixels = (f.right - f.left + 2) * (f.bottom - f.top + 2);
        // Each pixel's byte is within half a level of its share.
        EXPECT_NEAR(SweptArea(f, nullptr, all), Area(f), pixels * 0.5 / 255);
        AxisRoundRect inner{f.left + (f.right - f.left) / 4,
                            f.top + (f.bottom - f.top) / 3,
                            f.right - (f.right - f.left) / 5,
                            f.bottom - (f.bottom - f.top) / 4,
                            0,
                            0};
        inner.rx = (inner.right - inner.left) / 3;
        inner.ry = (inner.bottom - inner.top) / 2;
        EXPECT_NEAR(SweptArea(f, &inner, all), Area(f) - Area(inner), pixels * 0.5 / 255);
    }
}

namespace {

// Every run the road hands out, as (y, x, byte) for each pixel.
std::vector<std::array<int, 3>> Swept(const AxisRoundRect& outer, const AxisRoundRect* inner,
                                      const QRect& clip, RoundRectCoverage::Road road)
{
    RoundRectCoverage coverage;
    EXPECT_TRUE(coverage.PrepareBand(outer, inner, road));
    std::vector<std::array<int, 3>> pixels;
    coverage.Sweep(clip, [&](int y, int x, int count, const std::uint8_t* bytes) {
        for (int i = 0; i < count; ++i)
            pixels.push_back({y, x + i, bytes[i]});
    });
    return pixels;
}

// Every pair of runs SweepOver hands out, `under` the fill of `figure` and over it the band
// between `outer` and `inner`, as (y, x, under's byte, the band's byte) for each pixel.
std::vector<std::array<int, 4>> SweptOver(const AxisRoundRect& figure, const AxisRoundRect& outer,
                                          const AxisRoundRect* inner, const QRect& clip,
                                          RoundRectCoverage::Road road)
{
    RoundRectCoverage under, over;
    EXPECT_TRUE(under.PrepareBand(figure, nullptr, road));
    EXPECT_TRUE(over.PrepareBand(outer, inner, road));
    std::vector<std::array<int, 4>> pixels;
    over.SweepOver(
        under, clip,
        [&](int y, int x, int count, const std::uint8_t* below, const std::uint8_t* above) {
            for (int i = 0; i < count; ++i)
                pixels.push_back({y, x + i, below[i], above[i]});
        });
    return pixels;
}

} // namespace

// The quick road (grid points in lanes, small figures in blocks) gives the bytes of the reference
// road (each grid point on its own, row by row) for fills and bands of every size: corners of a
// fraction of a pixel to past the grid's reach, square corners, ovals, pens narrower and wider
// than the corners, fills under bands, under clips that cut the figure and ones that miss it.
TEST(CGRoundRectCoverage, QuickRoadGivesTheReferenceBytes)
{
    const QRect clips[] = {QRect(-100, -100, 400, 400), QRect(2, 3, 5, 4), QRect(40, 0, 3, 3)};
    for (int i = 0; i < 400; ++i) {
        // Places and sizes spread over the pixel grid's fractions.
        const double x = -2.3 + 0.618034 * i - std::floor(0.618034 * i) + (i % 5);
        const double y = -1.7 + 0.414214 * i - std::floor(0.414214 * i) + (i % 3);
        const double w = 0.4 + 0.173 * (i % 37) + (i % 11 == 0 ? 20 : 0);
        const double h = 0.3 + 0.211 * (i % 29) + (i % 13 == 0 ? 9 : 0);
        AxisRoundRect figure{x, y, x + w, y + h, 0, 0};
        // Corners from none to the most the figure takes.
        const double bend = (i % 7) / 6.0;
        const double most = (figure.right - figure.left) / 2,
                     mostY = (figure.bottom - figure.top) / 2;
        figure.rx = i % 17 == 0 ? 0 : bend * most;
        figure.ry =
            std::min(i % 19 == 0 ? figure.rx : bend * mostY * (0.5 + 0.5 * ((i / 7) % 2)), mostY);
        const double pen = 0.05 + 0.137 * (i % 23);
        const AxisRoundRect outer = CGDetail::Grown(figure, pen, pen * (1 + 0.1 * (i % 3)));
        const AxisRoundRect inner = CGDetail::Grown(figure, -pen, -pen * (1 + 0.1 * (i % 3)));
        const bool hole = inner.right > inner.left && inner.bottom > inner.top;
        for (const QRect& clip : clips) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(clip.x()));
            const auto quickFill = Swept(figure, nullptr, clip, RoundRectCoverage::Road::Quick);
            EXPECT_EQ(quickFill, Swept(figure, nullptr, clip, RoundRectCoverage::Road::Reference));
            const AxisRoundRect* hollow = hole ? &inner : nullptr;
            const auto quickBand = Swept(outer, hollow, clip, RoundRectCoverage::Road::Quick);
            EXPECT_EQ(quickBand, Swept(outer, hollow, clip, RoundRectCoverage::Road::Reference));
            // The fill under the band, in blocks as wide as the two together.
            EXPECT_EQ(SweptOver(figure, outer, hollow, clip, RoundRectCoverage::Road::Quick),
                      SweptOver(figure, outer, hollow, clip, RoundRectCoverage::Road::Reference));
            if (clip == clips[0]) {
                EXPECT_FALSE(quickFill.empty() || quickBand.empty());
            }
        }
    }
}

// Halftone marks of a few pixels stroked with random pens at random places give the reference
// bytes, and so do those whose corners share their places: marks placed symmetrically about a
// pixel's middle or boundary (the left and right corners' columns, the top and bottom corners'
// rows, at the same places), and marks with sides on pixel boundaries (places of exactly 0 and 1
// at the boxes' edges), where a grid point that stands for several corners' must hold the value
// each of them has.
TEST(CGRoundRectCoverage, SmallMarksGiveTheReferenceBytesWhereverTheyLie)
{
    Random random{20261218};
    enum Placing { Anywhere, Symmetric, OnBoundaries };
    const QRect clips[] = {QRect(-50, -50, 100, 100), QRect(0, 0, 3, 50), QRect(-50, 1, 100, 2)};
    for (int i = 0; i < 3000; ++i) {
        const Placing placing = Placing(i % 3);
        const double w = random.Between(0.5, 9), h = random.Between(0.5, 9);
        double x = random.Between(-3, 3), y = random.Between(-3, 3);
        if (placing == Symmetric) {
            x = 0.5 * std::floor(random.Between(-4, 4)) - w / 2;
            y = 0.5 * std::floor(random.Between(-4, 4)) - h / 2;
        } else if (placing == OnBoundaries) {
            x = std::floor(x);
            y = std::floor(y);
        }
        AxisRoundRect figure{x, y, x + w, y + h, 0, 0};
        figure.rx = random.Between(0, w / 2);
        figure.ry = i % 4 == 0 ? figure.rx * h / w : random.Between(0, h / 2);
        if (placing == OnBoundaries && i % 2 == 0)
            figure = {x,
                      y,
                      x + std::ceil(w),
                      y + std::ceil(h),
                      std::min(1.0, std::ceil(w) / 2),
                      std::min(1.0, std::ceil(h) / 2)};
        const double hx = random.Between(0, 2.5), hy = i % 5 == 0 ? hx : random.Between(0, 2.5);
        const AxisRoundRect outer = CGDetail::Grown(figure, hx, hy);
        const AxisRoundRect inner = CGDetail::Grown(figure, -hx, -hy);
        const bool hole = inner.right > inner.left && inner.bottom > inner.top;
        const QRect& clip = clips[i % 11 == 0 ? 1 + i % 2 : 0];
        SCOPED_TRACE(std::to_string(i));
        EXPECT_EQ(Swept(figure, nullptr, clip, RoundRectCoverage::Road::Quick),
                  Swept(figure, nullptr, clip, RoundRectCoverage::Road::Reference));
        const AxisRoundRect* hollow = hole ? &inner : nullptr;
        EXPECT_EQ(Swept(outer, hollow, clip, RoundRectCoverage::Road::Quick),
                  Swept(outer, hollow, clip, RoundRectCoverage::Road::Reference));
    }
}

// Runs hold every covered pixel once, start and end on covered pixels, and are split only by
// stretches of eight uncovered pixels or more, which they never hold: every pattern of rows
// short enough to be one run whatever they hold and of rows a few pixels longer.
TEST(CGRoundRectCoverage, CoveredRunsSplitOnlyAtLongGaps)
{
    constexpr int kGap = 8;
    for (int count = 1; count <= kGap + 5; ++count)
        for (unsigned pattern = 0; pattern < (1u << count); ++pattern) {
            auto covered = [&](int i) { return ((pattern >> i) & 1) != 0; };
            std::vector<std::array<int, 2>> runs;
            CGDetail::CoveredRuns(count, covered, [&](int start, int length) {
                runs.push_back({start, length});
            });
            SCOPED_TRACE(std::to_string(count) + " " + std::to_string(pattern));
            std::vector<int> seen(std::size_t(count), 0);
            for (std::size_t k = 0; k < runs.size(); ++k) {
                const int start = runs[k][0], end = start + runs[k][1];
                ASSERT_TRUE(start >= 0 && end <= count && start < end);
                EXPECT_TRUE(covered(start) && covered(end - 1));
                if (k > 0) {
                    EXPECT_GE(start - (runs[k - 1][0] + runs[k - 1][1]), kGap);
                }
                int stretch = 0;
                for (int i = start; i < end; ++i) {
                    ++seen[std::size_t(i)];
                    stretch = covered(i) ? 0 : stretch + 1;
                    EXPECT_LT(stretch, kGap);
                }
            }
            // Uncovered pixels between covered ones in a run are handed out too, once.
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(covered(i) ? seen[std::size_t(i)] == 1 : seen[std::size_t(i)] <= 1)
                    << i;
        }
}

// A short row's run, found from a word of its bytes, is the one CoveredRuns finds in them: every
// pattern of covered pixels in rows up to a word long, covered bytes of several values (the top
// and bottom bits, which a word's bit scans find first or last) and the bytes past the row
// covered, as the next row's or a block's spare bytes may be.
TEST(CGRoundRectCoverage, ShortRowsHaveTheRunCoveredRunsFinds)
{
    for (int count = 1; count <= CGDetail::kShortRow; ++count)
        for (unsigned pattern = 0; pattern < (1u << count); ++pattern)
            for (const std::uint8_t level : {1, 128, 255}) {
                std::uint8_t bytes[CGDetail::kShortRow];
                for (int i = 0; i < CGDetail::kShortRow; ++i)
                    bytes[i] = i >= count ? 77 : ((pattern >> i) & 1) ? level : 0;
                std::vector<std::array<int, 2>> runs;
                CGDetail::CoveredRuns(
                    count, [&](int i) { return bytes[i] != 0; },
                    [&](int start, int length) {
                        runs.push_back({start, length});
                    });
                int start = -1, length = -1;
                const bool found =
                    CGDetail::ShortRowRun(count, CGDetail::ShortRowWord(bytes), start, length);
                SCOPED_TRACE(std::to_string(count) + " " + std::to_string(pattern) + " " +
                             std::to_string(level));
                ASSERT_EQ(found, !runs.empty());
                if (found) {
                    ASSERT_EQ(runs.size(), 1u);
                    EXPECT_EQ(start, runs[0][0]);
                    EXPECT_EQ(length, runs[0][1]);
                }
            }
}

TEST(CGRoundRectCoverage, RefusesFiguresItCannotTake)
{
    RoundRectCoverage coverage;
    const AxisRoundRect refused[] = {
        {0, 0, 4, 4, 2.5, 1}, // corner wider than half the figure
        {0, 0, 4, 4, 1, -1},  // negative corner
        {4, 0, 0, 4, 1, 1},   // turned inside out
        {0, 0, NAN, 4, 1, 1}, // not finite
        {0, 0, 4e6, 4, 1, 1}, // beyond the reach
    };
    for (const AxisRoundRect& f : refused)
        EXPECT_FALSE(coverage.PrepareFill(f));
}

namespace {

struct Mark {
    CGAffineTransform place; // user space of the figure
    CGRect rect;             // in that space
    CGFloat radius;
    CGPathDrawingMode mode;
    CGFloat lineWidth;
};

// The path road: the figure built as the path (a move, four arcs to points, a close) under the
// placement, painted in `mode`. The context it is painted in is turned by a millionth of a radian
// (moving no point by more than a ten-thousandth of a pixel), so that its sides are no longer
// along the pixel axes and the path goes through the outline rather than being read as a round
// rect.
void PaintThroughPath(CGContextRef c, const Mark& m)
{
    const CGFloat x0 = m.rect.origin.x, y0 = m.rect.origin.y;
    const CGFloat x1 = x0 + m.rect.size.width, y1 = y0 + m.rect.size.height;
    const CGFloat mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    CGContextSaveGState(c);
    CGContextConcatCTM(c, m.place);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, x1, my);
    CGContextAddArcToPoint(c, x1, y1, mx, y1, m.radius);
    CGContextAddArcToPoint(c, x0, y1, x0, my, m.radius);
    CGContextAddArcToPoint(c, x0, y0, mx, y0, m.radius);
    CGContextAddArcToPoint(c, x1, y0, x1, my, m.radius);
    CGContextClosePath(c);
    CGContextSetLineWidth(c, m.lineWidth);
    CGContextDrawPath(c, m.mode);
    CGContextRestoreGState(c);
}

// The figure as shapes build their paths: from the bottom side, lines and arcs to points; read
// back as a round rect.
void AddShapePath(CGContextRef c, const Mark& m)
{
    const CGFloat x0 = m.rect.origin.x, y0 = m.rect.origin.y;
    const CGFloat x1 = x0 + m.rect.size.width, y1 = y0 + m.rect.size.height, r = m.radius;
    CGContextMoveToPoint(c, x0 + r, y0);
    CGContextAddLineToPoint(c, x1 - r, y0);
    CGContextAddArcToPoint(c, x1, y0, x1, y0 + r, r);
    CGContextAddArcToPoint(c, x1, y1, x1 - r, y1, r);
    CGContextAddLineToPoint(c, x0 + r, y1);
    CGContextAddArcToPoint(c, x0, y1, x0, y1 - r, r);
    CGContextAddArcToPoint(c, x0, y0, x1, y0, r);
    CGContextClosePath(c);
}

// Marks of every mode: halftone-sized dots of a few pixels, larger ones, uneven ovals, pens from
// a hairline to wider than the corner and than the whole mark, across the device's edges.
std::vector<Mark> Marks()
{
    std::vector<Mark> marks;
    const CGPathDrawingMode modes[] = {kCGPathFill, kCGPathStroke, kCGPathFillStroke};
    for (int i = 0; i < 72; ++i) {
        const CGFloat ovalW = i % 9 == 4 ? 6.5f : 0.3f + 0.11f * float(i % 11);
        const CGFloat ovalH = i % 3 == 0 ? ovalW : ovalW * (0.6f + 0.13f * float(i % 7));
        const CGFloat x = -3.3f + 0.71f * float(i), y = -2.6f + 0.43f * float((i * 7) % 29);
        const CGRect rect = CGRectMake(0, 0, 2 + 0.37f * float(i % 8), 2 + 0.29f * float(i % 13));
        CGFloat width = i % 4 == 0 ? 0.05f : 0.1f + 0.31f * float(i % 17);
        // The outline road closes the last sliver of a hole that the pen nearly fills (its
        // inner side's pieces cross over it), where this road keeps the sliver: such pens are
        // widened past the mark.
        const CGFloat holeW = (rect.size.width - width) * ovalW;
        const CGFloat holeH = (rect.size.height - width) * ovalH;
        if (holeW > 0 && holeH > 0 && std::min(holeW, holeH) < 1.5f)
            width = std::max(rect.size.width, rect.size.height) + 0.3f;
        marks.push_back(
            {CGAffineTransformMake(ovalW, 0, 0, ovalH, x, y), rect, 1, modes[i % 3], width});
    }
    return marks;
}

// The most a pixel's byte may differ between the roads: the outline road flattens each corner
// into chords, and its coverage of the corners' pixels falls short of the arcs by their gap,
// which stays within a few levels for corners of a few pixels; elsewhere the two agree to a
// level (both take exact areas, rounded to bytes apart).
constexpr int kEdgeLevels = 6;

} // namespace

// The round rect painted in closed form gives the bytes of its path painted through the outline
// road, within the corners' anti-aliasing: fills, strokes and both, in grey and ARGB, plain, under
// a clip rect, a picture mask, and a flipped uneven scale (an elliptical pen in pixels); a turned
// transform, a clip path and rects narrower than their ovals go to the path road.
TEST(CGRoundRectCoverage, MatchesThePathRoadWithinTheCornersAntiAliasing)
{
    constexpr int width = 47, height = 33;
    CGImageRef mask = PatternedMask(width, height);
    const std::vector<Mark> marks = Marks();
    int taken = 0;
    auto draw = [&](CGContextRef c, bool ownRoad, int setting) {
        if (setting == 3)
            CGContextScaleCTM(c, 1.5, -0.75), CGContextTranslateCTM(c, 0, -40);
        else if (setting == 4)
            CGContextRotateCTM(c, 0.2);
        else if (setting == 5)
            CGContextClipToRect(c, CGRectMake(6.5, 5, 27, 17)); // not pixel-aligned
        if (!ownRoad)
            CGContextRotateCTM(c, 1e-6f);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const Mark& m = marks[i];
            CGContextSetRGBFillColor(c, 0.9, 0.01f * float(i), 0.2, 0.5f + 0.005f * float(i));
            CGContextSetRGBStrokeColor(c, 0.1, 0.3, 0.01f * float(i), 0.9f - 0.01f * float(i));
            if (!ownRoad) {
                PaintThroughPath(c, m);
            } else if (i % 2 == 1 && setting < 4) {
                // Shapes' own paths, read back as round rects.
                CGContextSaveGState(c);
                CGContextConcatCTM(c, m.place);
                CGContextBeginPath(c);
                AddShapePath(c, m);
                CGContextSetLineWidth(c, m.lineWidth);
                CGContextDrawPath(c, m.mode);
                CGContextRestoreGState(c);
                ++taken;
            } else if (CGContextPaintRoundRectDirect(c, m.place, m.rect, m.radius, m.mode,
                                                     m.lineWidth)) {
                ++taken;
            } else {
                PaintThroughPath(c, m);
            }
        }
    };
    for (bool grey : {false, true})
        for (int setting = 0; setting < 6; ++setting) {
            SCOPED_TRACE(std::string(grey ? "grey" : "argb") + ", setting " +
                         std::to_string(setting));
            taken = 0;
            TwoRoads roads = DrawThroughBothRoads(width, height, grey, setting, mask, draw);
            Pixels &own = roads.own, &path = roads.path;
            const std::size_t rowBytes = roads.rowBytes;
            if (setting >= 4)
                EXPECT_EQ(taken, 0);
            else
                EXPECT_EQ(taken, int(marks.size()));
            int worst = 0;
            double moved = 0, changed = 0;
            for (std::size_t y = 0; y < std::size_t(height); ++y)
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    const int d = std::abs(int(own.row(y)[x]) - int(path.row(y)[x]));
                    worst = std::max(worst, d);
                    moved += d;
                    changed += own.row(y)[x] != PatternedByte(x, y);
                }
            EXPECT_LE(worst, kEdgeLevels);
            EXPECT_GT(changed, 0);
            // Darkness is kept: the differences are the odd level at corner pixels.
            EXPECT_LE(moved, changed * 0.2) << "worst " << worst;
            EXPECT_TRUE(own.guardsIntact());
        }
    CGImageRelease(mask);
}

// A round rect filled and stroked in one call paints the bytes of the fill and then the stroke
// painted one after the other (each pixel takes the same two blends in the same order, however
// the call sweeps the pixels): opaque and translucent colours, pens narrower and wider than the
// mark, marks across the device's edges, in grey and ARGB, plain, under a clip rect, a picture
// mask and a translucent context.
TEST(CGRoundRectCoverage, FillAndStrokeInOneCallPaintTheFillThenTheStroke)
{
    constexpr int width = 43, height = 29;
    CGImageRef mask = PatternedMask(width, height);
    const std::vector<Mark> marks = Marks();
    auto draw = [&](CGContextRef c, bool oneCall, int setting) {
        if (setting == 3)
            CGContextSetAlpha(c, 0.6f);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const Mark& m = marks[i];
            const CGFloat fillAlpha = i % 3 == 0 ? 1 : 0.45f + 0.006f * float(i);
            const CGFloat strokeAlpha = i % 4 == 1 ? 1 : 0.8f - 0.008f * float(i);
            CGContextSetRGBFillColor(c, 0.9, 0.01f * float(i), 0.2, fillAlpha);
            CGContextSetRGBStrokeColor(c, 0.1, 0.3, 0.012f * float(i), strokeAlpha);
            if (oneCall) {
                ASSERT_TRUE(CGContextPaintRoundRectDirect(c, m.place, m.rect, m.radius,
                                                          kCGPathFillStroke, m.lineWidth));
            } else {
                ASSERT_TRUE(CGContextPaintRoundRectDirect(c, m.place, m.rect, m.radius, kCGPathFill,
                                                          m.lineWidth));
                ASSERT_TRUE(CGContextPaintRoundRectDirect(c, m.place, m.rect, m.radius,
                                                          kCGPathStroke, m.lineWidth));
            }
        }
    };
    for (bool grey : {false, true})
        for (int setting = 0; setting < 4; ++setting) {
            SCOPED_TRACE(std::string(grey ? "grey" : "argb") + ", setting " +
                         std::to_string(setting));
            TwoRoads roads = DrawThroughBothRoads(width, height, grey, setting, mask, draw);
            int changed = 0;
            for (std::size_t y = 0; y < std::size_t(height); ++y)
                for (std::size_t x = 0; x < roads.rowBytes; ++x) {
                    ASSERT_EQ(roads.own.row(y)[x], roads.path.row(y)[x]) << x << ", " << y;
                    changed += roads.own.row(y)[x] != PatternedByte(x, y);
                }
            EXPECT_GT(changed, 0);
            EXPECT_TRUE(roads.own.guardsIntact());
        }
    CGImageRelease(mask);
}

// Rects narrower or lower than two radii (ovals larger than the rect, whose arcs double back),
// radii of 0, other modes and recording contexts are left to the path.
TEST(CGRoundRectCoverage, LeavesToThePathWhatItDoesNotDraw)
{
    Pixels pixels(16 * 4, 16);
    CGContextRef c = MakeARGB(pixels, 16);
    const CGAffineTransform place = CGAffineTransformMake(2, 0, 0, 2, 3, 3);
    EXPECT_FALSE(
        CGContextPaintRoundRectDirect(c, place, CGRectMake(0, 0, 1.5, 4), 1, kCGPathFill, 1));
    EXPECT_FALSE(
        CGContextPaintRoundRectDirect(c, place, CGRectMake(0, 0, 4, 1.9), 1, kCGPathStroke, 1));
    EXPECT_FALSE(
        CGContextPaintRoundRectDirect(c, place, CGRectMake(0, 0, 4, 4), 0, kCGPathFill, 1));
    EXPECT_FALSE(
        CGContextPaintRoundRectDirect(c, place, CGRectMake(0, 0, 4, 4), 1, kCGPathEOFill, 1));
    EXPECT_FALSE(CGContextPaintRoundRectDirect(c, CGAffineTransformMake(0, 0, 0, 2, 3, 3),
                                               CGRectMake(0, 0, 4, 4), 1, kCGPathFill, 1));
    EXPECT_TRUE(CGContextPaintRoundRectDirect(c, place, CGRectMake(0, 0, 4, 4), 1, kCGPathFill, 1));
    CGContextRelease(c);
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 16; ++x)
            EXPECT_EQ(A(pixels.word(y, x)) != 0, x >= 3 && x < 11 && y >= 16 - 11 && y < 16 - 3)
                << x << ", " << y;
}

// Paths are read as round rects only when they are one: corners of quarter ellipses of one size
// at the four vertices of a rectangle, joined by its sides, going round once.
TEST(CGRoundRectCoverage, ReadsRoundRectPathsAndNothingElse)
{
    auto build = [](auto&& add) {
        CGMutablePathRef p = CGPathCreateMutable();
        add(p);
        QPainterPath q;
        CGPathApply(p, &q, [](void* info, const CGPathElement* e) {
            auto& path = *static_cast<QPainterPath*>(info);
            const CGPoint* pt = e->points;
            switch (e->type) {
            case kCGPathElementMoveToPoint:
                path.moveTo(pt[0].x, pt[0].y);
                break;
            case kCGPathElementAddLineToPoint:
                path.lineTo(pt[0].x, pt[0].y);
                break;
            case kCGPathElementAddQuadCurveToPoint:
                path.quadTo(pt[0].x, pt[0].y, pt[1].x, pt[1].y);
                break;
            case kCGPathElementAddCurveToPoint:
                path.cubicTo(pt[0].x, pt[0].y, pt[1].x, pt[1].y, pt[2].x, pt[2].y);
                break;
            case kCGPathElementCloseSubpath:
                path.closeSubpath();
                break;
            }
        });
        CGPathRelease(p);
        return q;
    };
    // The figure as shapes build it: from the bottom side, lines and arcs to points.
    auto shape = [](CGMutablePathRef p, CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1, CGFloat r) {
        CGPathMoveToPoint(p, nullptr, x0 + r, y0);
        CGPathAddLineToPoint(p, nullptr, x1 - r, y0);
        CGPathAddArcToPoint(p, nullptr, x1, y0, x1, y0 + r, r);
        CGPathAddArcToPoint(p, nullptr, x1, y1, x1 - r, y1, r);
        CGPathAddLineToPoint(p, nullptr, x0 + r, y1);
        CGPathAddArcToPoint(p, nullptr, x0, y1, x0, y1 - r, r);
        CGPathAddArcToPoint(p, nullptr, x0, y0, x1, y0, r);
        CGPathCloseSubpath(p);
    };
    AxisRoundRect f;
    ASSERT_TRUE(CGDetail::AxisRoundRectFromPath(
        build([&](CGMutablePathRef p) { shape(p, 1.5, 2, 9.5, 7, 1.25); }), f));
    EXPECT_NEAR(f.left, 1.5, 1e-5);
    EXPECT_NEAR(f.top, 2, 1e-5);
    EXPECT_NEAR(f.right, 9.5, 1e-5);
    EXPECT_NEAR(f.bottom, 7, 1e-5);
    EXPECT_NEAR(f.rx, 1.25, 1e-5);
    EXPECT_NEAR(f.ry, 1.25, 1e-5);
    // The unit-oval figure, round both ways.
    EXPECT_TRUE(CGDetail::AxisRoundRectFromPath(build([](CGMutablePathRef p) {
                                                    CGPathMoveToPoint(p, nullptr, 4, 2);
                                                    CGPathAddArcToPoint(p, nullptr, 4, 4, 2, 4, 1);
                                                    CGPathAddArcToPoint(p, nullptr, 0, 4, 0, 2, 1);
                                                    CGPathAddArcToPoint(p, nullptr, 0, 0, 2, 0, 1);
                                                    CGPathAddArcToPoint(p, nullptr, 4, 0, 4, 2, 1);
                                                    CGPathCloseSubpath(p);
                                                }),
                                                f));
    const std::function<void(CGMutablePathRef)> refused[] = {
        // An ellipse: no sides, and its quarters do not meet a rectangle's vertices as corners.
        [](CGMutablePathRef p) { CGPathAddEllipseInRect(p, nullptr, CGRectMake(0, 0, 6, 4)); },
        // A plain rect.
        [](CGMutablePathRef p) { CGPathAddRect(p, nullptr, CGRectMake(0, 0, 6, 4)); },
        // Corners of two sizes.
        [](CGMutablePathRef p) {
            CGPathMoveToPoint(p, nullptr, 2, 0);
            CGPathAddArcToPoint(p, nullptr, 8, 0, 8, 2, 1);
            CGPathAddArcToPoint(p, nullptr, 8, 6, 6, 6, 2);
            CGPathAddArcToPoint(p, nullptr, 0, 6, 0, 4, 1);
            CGPathAddArcToPoint(p, nullptr, 0, 0, 2, 0, 1);
            CGPathCloseSubpath(p);
        },
        // Ovals larger than the rect: the arcs double back along the sides.
        [](CGMutablePathRef p) {
            CGPathMoveToPoint(p, nullptr, 1.5, 0.75);
            CGPathAddArcToPoint(p, nullptr, 1.5, 1.5, 0.75, 1.5, 1);
            CGPathAddArcToPoint(p, nullptr, 0, 1.5, 0, 0.75, 1);
            CGPathAddArcToPoint(p, nullptr, 0, 0, 0.75, 0, 1);
            CGPathAddArcToPoint(p, nullptr, 1.5, 0, 1.5, 0.75, 1);
            CGPathCloseSubpath(p);
        },
        // A round rect and something more.
        [&](CGMutablePathRef p) {
            shape(p, 0, 0, 8, 6, 1);
            CGPathAddRect(p, nullptr, CGRectMake(1, 1, 2, 2));
        },
        // Left open halfway.
        [](CGMutablePathRef p) {
            CGPathMoveToPoint(p, nullptr, 2, 0);
            CGPathAddArcToPoint(p, nullptr, 8, 0, 8, 2, 1);
            CGPathAddArcToPoint(p, nullptr, 8, 6, 6, 6, 1);
        },
    };
    for (std::size_t i = 0; i < std::size(refused); ++i)
        EXPECT_FALSE(CGDetail::AxisRoundRectFromPath(build(refused[i]), f)) << i;
}
