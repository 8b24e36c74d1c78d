// Round-capped strokes of one segment along a pixel row, taken in closed form
// (CGCapsuleCoverage.h), against the capsule's true area per pixel and against the outline road
// they replace (the stroke outliner scan-converted by the CoverageRaster), which is what the same
// segment draws when it is built as a path. The closed form is the exact area but for its table
// of disc segments, so every pixel is within kOracleLevels of the area worked out by fine
// integration. The outline road draws each cap as a polygon whose corners are set out to keep
// the disc's area, so its cap pixels lie up to a few hundredths of a pixel off the disc's share:
// the two roads differ by at most kEdgeLevels on a byte, only where a cap reaches, and the
// darkness of the marks (their bytes added up) by under kInkShare.
#include "CGTestSupport.h"

#include "CoreGraphics/CGCapsuleCoverage.h"
#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace CGTest;

namespace {

constexpr double kOracleLevels = 1.0;
constexpr int kEdgeLevels = 6;
constexpr double kInkShare = 0.01;

// The capsule's area in the pixel at (px, py), by the midpoint rule over thin columns, each
// column's height inside the capsule taken exactly.
double CapsuleArea(double x0, double x1, double cy, double h, int px, int py)
{
    constexpr int kSlices = 4000;
    double area = 0;
    for (int k = 0; k < kSlices; ++k) {
        const double x = px + (k + 0.5) / kSlices;
        double reach = h;
        if (x < x0 || x > x1) {
            const double d = x < x0 ? x0 - x : x - x1;
            reach = d < h ? std::sqrt(h * h - d * d) : -1;
        }
        if (reach >= 0)
            area +=
                std::max(0.0, std::min(py + 1.0, cy + reach) - std::max(double(py), cy - reach));
    }
    return area / kSlices;
}

} // namespace

// Every pixel's byte is the capsule's area in it: pens from under half a pixel to wider than
// the segment is long, segments shorter than a pixel, ends and edges on pixel borders, and a clip
// that cuts the mark.
TEST(CGCapsuleCoverage, EachPixelIsTheCapsulesAreaInIt)
{
    struct Case {
        double x0, x1, y, h;
    };
    const Case cases[] = {
        {3.3, 9.1, 6.4, 1.2},   {2.0, 8.0, 6.0, 1.0},    {5.2, 5.6, 6.1, 0.3},
        {4.7, 5.1, 5.5, 2.6},   {9.9, 3.4, 7.25, 0.5},   {1.5, 12.5, 6.5, 3.0},
        {6.01, 6.02, 6.0, 1.6}, {3.75, 8.25, 4.9, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + " " + std::to_string(c.x1) + " " + std::to_string(c.y) +
                     " " + std::to_string(c.h));
        CGDetail::CapsuleCoverage capsule;
        ASSERT_TRUE(capsule.Prepare(c.x0, c.x1, c.y, c.h));
        for (const QRect clip : {QRect(0, 0, 16, 14), QRect(4, 5, 3, 2)}) {
            std::vector<int> seen(16 * 14, 0);
            capsule.Sweep(clip, [&](int y, int x, int count, const std::uint8_t* coverage) {
                for (int i = 0; i < count; ++i) {
                    ASSERT_TRUE(clip.contains(x + i, y)) << x + i << ", " << y;
                    seen[std::size_t(y * 16 + x + i)] = 1;
                    EXPECT_NEAR(coverage[i],
                                255 * CapsuleArea(c.x0 < c.x1 ? c.x0 : c.x1,
                                                  c.x0 < c.x1 ? c.x1 : c.x0, c.y, c.h, x + i, y),
                                kOracleLevels + 0.5)
                        << "at " << x + i << ", " << y;
                }
            });
            // Pixels the sweep left out hold none of the capsule.
            for (int y = clip.top(); y <= clip.bottom(); ++y)
                for (int x = clip.left(); x <= clip.right(); ++x)
                    if (!seen[std::size_t(y * 16 + x)]) {
                        EXPECT_LT(255 * CapsuleArea(std::min(c.x0, c.x1), std::max(c.x0, c.x1), c.y,
                                                    c.h, x, y),
                                  0.5)
                            << "at " << x << ", " << y;
                    }
        }
    }
    CGDetail::CapsuleCoverage capsule;
    EXPECT_FALSE(capsule.Prepare(3, 3, 4, 1)); // no length: the path road's dot
    EXPECT_FALSE(capsule.Prepare(3, 5, 4, 0));
    EXPECT_FALSE(capsule.Prepare(3, NAN, 4, 1));
    EXPECT_FALSE(capsule.Prepare(3, 5, INFINITY, 1));
}

// CGContextStrokeLineSegments with one round-capped segment along the rows takes the closed form;
// the same segment added to the path and stroked takes the outline. Both must draw the same marks
// (within the tolerance above at the caps), across the device's edges, a clip rect's and under a
// picture mask, flipped and scaled evenly, in grey and ARGB; other caps, uneven scales, turns and
// slanted segments go to the path road and must match it exactly. Each stroke leaves the current
// path empty.
TEST(CGCapsuleCoverage, SegmentStrokesMatchTheirPathStrokes)
{
    constexpr int width = 45, height = 31;
    auto draw = [&](CGContextRef c, bool ownRoad, int setting) {
        CGContextSetLineCap(c, setting == 4 ? kCGLineCapButt : kCGLineCapRound);
        if (setting == 3)
            CGContextScaleCTM(c, 1.5, -1.5);
        else if (setting == 5)
            CGContextScaleCTM(c, 1.5, 0.75);
        else if (setting == 6)
            CGContextRotateCTM(c, 0.2);
        for (int i = 0; i < 70; ++i) {
            CGContextSetRGBStrokeColor(c, 0.2, 0.01 * i, 0.9, i % 11 == 5 ? 0 : 0.3 + 0.01 * i);
            CGContextSetLineWidth(c, i % 13 == 7 ? 0 : 0.1 + 0.19 * (i % 17));
            const double x = -3.3 + 0.77 * i,
                         y = -2.6 + 0.53 * i * (i % 2 ? 1 : -1) + 0.4 * (i % 5);
            const double length = (i % 4 == 3 ? -1 : 1) * (0.3 + 0.61 * (i % 9));
            const CGPoint segment[2] = {CGPointMake(x, y),
                                        CGPointMake(x + length, y + (setting == 7 ? 0.5 : 0))};
            if (ownRoad) {
                CGContextMoveToPoint(c, 1, 1); // the segments replace the current path
                CGContextStrokeLineSegments(c, segment, 2);
                EXPECT_TRUE(CGContextIsPathEmpty(c));
            } else {
                CGContextBeginPath(c);
                CGContextMoveToPoint(c, segment[0].x, segment[0].y);
                CGContextAddLineToPoint(c, segment[1].x, segment[1].y);
                CGContextStrokePath(c);
            }
        }
    };
    CGImageRef mask = PatternedMask(width, height);
    for (bool grey : {false, true})
        for (int setting = 0; setting < 8; ++setting) {
            SCOPED_TRACE(std::string(grey ? "grey" : "argb") + ", setting " +
                         std::to_string(setting));
            TwoRoads roads = DrawThroughBothRoads(width, height, grey, setting, mask, draw);
            Pixels &own = roads.own, &path = roads.path;
            const std::size_t rowBytes = roads.rowBytes;
            // Settings 4 to 7 are not the closed form's: the same road, the same bytes.
            const int levels = setting < 4 ? kEdgeLevels : 0;
            long inkOwn = 0, inkPath = 0;
            int changed = 0;
            for (std::size_t y = 0; y < std::size_t(height); ++y)
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    const int o = own.row(y)[x], p = path.row(y)[x], g = PatternedByte(x, y);
                    ASSERT_LE(std::abs(o - p), levels) << "at " << x << ", " << y;
                    inkOwn += std::abs(o - g);
                    inkPath += std::abs(p - g);
                    changed += o != g;
                }
            EXPECT_GT(changed, 0);
            EXPECT_LE(std::abs(inkOwn - inkPath), kInkShare * double(inkPath));
            EXPECT_TRUE(own.guardsIntact());
        }
    CGImageRelease(mask);
}

// The sweep shares each corner area of the caps between the four pixels round it; worked out
// again for every pixel they must give the very same bytes, for random segments, pens from a
// twentieth of a pixel to wider than the mark is long, ends anywhere in their pixels and clips
// that cut the mark anywhere, one object per road reused throughout as the drawing reuses it. The
// second half are the small marks of a fine screen (pens under two pixels, segments of a few),
// with ends, centre lines and pens on a quarter-pixel grid so that sides fall exactly on the end
// lines and on the discs' top and bottom, where the shared road takes its short forms. Last come
// rows of a screen, mark after mark along one centre line, with one pen for the row or a pen per
// mark, under the whole device or a clip, where the shared road keeps the row sides it worked out
// for the mark before.
TEST(CGCapsuleCoverage, SharedCornersGiveEachPixelsBytes)
{
    std::srand(19);
    auto uniform = [](double lo, double hi) { return lo + (hi - lo) * std::rand() / RAND_MAX; };
    auto quarter = [&](double lo, double hi) { return std::round(uniform(lo, hi) * 4) / 4; };
    CGDetail::CapsuleCoverage capsule, plainCapsule;
    auto compare = [&](double x0, double x1, double y, double h, const QRect& clip) {
        SCOPED_TRACE(std::to_string(x0) + " " + std::to_string(x1) + " " + std::to_string(y) + " " +
                     std::to_string(h));
        const bool prepared = capsule.Prepare(x0, x1, y, h);
        ASSERT_EQ(plainCapsule.Prepare(x0, x1, y, h), prepared);
        if (!prepared)
            return;
        std::vector<int> plain;
        plainCapsule.SweepEachPixel(clip,
                                    [&](int row, int x, int count, const std::uint8_t* coverage) {
                                        for (int i = 0; i < count; ++i)
                                            plain.insert(plain.end(), {row, x + i, coverage[i]});
                                    });
        std::vector<int> shared;
        capsule.Sweep(clip, [&](int row, int x, int count, const std::uint8_t* coverage) {
            for (int i = 0; i < count; ++i)
                shared.insert(shared.end(), {row, x + i, coverage[i]});
        });
        ASSERT_EQ(shared, plain);
    };
    for (int n = 0; n < 6000; ++n) {
        const bool small = n >= 3000;
        const bool grid = small && n % 2 == 0;
        auto pick = [&](double lo, double hi) { return grid ? quarter(lo, hi) : uniform(lo, hi); };
        const double x0 = pick(-4, 28), y = pick(-4, 24);
        const double h = small ? std::max(pick(0, 2), 0.02) : uniform(0.05, 6);
        const double x1 = x0 + (small        ? pick(-4, 4)
                                : n % 3 == 0 ? uniform(-1, 1)
                                             : uniform(-14, 14));
        const QRect clip = n % 4 == 0 ? QRect(0, 0, 24, 20)
                                      : QRect(int(uniform(-2, 20)), int(uniform(-2, 16)),
                                              int(uniform(1, 12)), int(uniform(1, 10)));
        compare(x0, x1, y, h, clip);
        if (HasFatalFailure())
            return;
    }
    for (int n = 0; n < 400; ++n) {
        const bool grid = n % 2 == 0, penPerMark = n % 3 == 0;
        auto pick = [&](double lo, double hi) { return grid ? quarter(lo, hi) : uniform(lo, hi); };
        const float cell = float(uniform(1, 5));
        const double y = pick(-3, 23), length = pick(0.25, 4);
        double h = std::max(pick(0, 2), 0.02);
        const QRect clip = n % 4 == 0 ? QRect(0, 0, 24, 20)
                                      : QRect(int(uniform(-2, 6)), int(uniform(-2, 16)),
                                              int(uniform(8, 24)), int(uniform(1, 10)));
        for (float x = float(pick(-3, 0)); x < 26; x += cell) {
            if (penPerMark)
                h = std::max(pick(0, 2), 0.02);
            compare(x, x + length, y, h, clip);
            if (HasFatalFailure())
                return;
        }
    }
}
