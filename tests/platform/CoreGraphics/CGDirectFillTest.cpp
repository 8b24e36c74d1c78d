// Fills and strokes scan-converted straight into the pixels against the QPainter road they
// replace. Both compute area coverage, but QPainter rounds outline points to 1/64 pixel and its
// coverage in fixed point, and flattens curves to within about a quarter pixel (the direct road
// keeps to 0.05 pixel), so the two differ at anti-aliased edges: straight edges by at most
// kLineLevels on a byte, curved ones by at most kCurveLevels (a quarter pixel of edge); by more
// than one level of rounding on at most an eighth of the pixels a fill draws (small marks are
// nearly all edge), by under a level on average.
// Strokes are all edge, and their outlines are built by two different strokers: QPainter's
// offsets curves and rounds joins its own way, and the 1/64 pixel rounding is a large part of a
// hairline's width. They differ by at most kStrokeLevels (where thin lines cross or meet at sharp
// corners), beyond rounding on at most half the pixels drawn, by at most 2.5 levels on average.
#include "CGTestSupport.h"

#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGRaster.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>
#include <numbers>
#include <string>
#include <vector>

using namespace CGTest;

namespace {

constexpr int kLineLevels = 4, kCurveLevels = 64, kStrokeLevels = 72;
constexpr int kWidth = 97, kHeight = 61;

struct Case {
    const char* name;
    int levels;
    std::function<void(CGContextRef)> draw;
    bool stroke = false;
};

void Rays(CGContextRef c, int count, bool evenOdd)
{
    CGContextSetGrayFillColor(c, 1, 0.8f);
    CGContextBeginPath(c);
    const double cx = 48.3, cy = 30.7, r = 70;
    CGContextMoveToPoint(c, cx, cy);
    for (int i = 0; i < count; i += 2) {
        const double a0 = 2 * std::numbers::pi * i / count,
                     a1 = 2 * std::numbers::pi * (i + 1) / count;
        CGContextAddLineToPoint(c, cx + r * std::cos(a0), cy + r * std::sin(a0));
        CGContextAddLineToPoint(c, cx + r * std::cos(a1), cy + r * std::sin(a1));
        CGContextAddLineToPoint(c, cx, cy);
    }
    if (evenOdd)
        CGContextEOFillPath(c);
    else
        CGContextFillPath(c);
}

const Case kCases[] = {
    {"rays", kLineLevels, [](CGContextRef c) { Rays(c, 200, false); }},
    {"dense rays even-odd", kLineLevels, [](CGContextRef c) { Rays(c, 600, true); }},
    {"ellipses at fractions", kCurveLevels,
     [](CGContextRef c) {
         for (int i = 0; i < 40; ++i) {
             CGContextSetRGBFillColor(c, 0.1 * (i % 10), 0.5, 1 - 0.02 * i,
                                      0.3 + 0.7 * (i % 3) / 2);
             CGContextFillEllipseInRect(
                 c, CGRectMake(2.37 * i, 1.3 * i + 0.21, 3 + 0.61 * i, 2.5 + 0.4 * i));
         }
     }},
    {"ellipses of shape sizes across clip rects and the device's edges", kCurveLevels,
     [](CGContextRef c) {
         for (int i = 0; i < 48; ++i) {
             CGContextSaveGState(c);
             if (i % 3 == 1)
                 CGContextClipToRect(c, CGRectMake(10 + i, 12, 25, 20));
             CGContextSetRGBFillColor(c, 0.2, 0.015 * i, 0.8, 0.5 + 0.5 * (i % 2));
             const double x = -3 + 2.11 * i, y = (i * 23) % 61 - 4.3 + 0.17 * i;
             const double w = 4 + 0.5 * (i % 17), h = w * (i % 4 ? 1.34 : 1);
             CGContextFillEllipseInRect(c, CGRectMake(x, y, w, h));
             CGContextRestoreGState(c);
         }
     }},
    {"overlapping star, both rules", kLineLevels,
     [](CGContextRef c) {
         for (int rule = 0; rule < 2; ++rule) {
             CGContextSetRGBFillColor(c, 1, 0.2, 0.1, 1);
             CGContextBeginPath(c);
             const double cx = 25 + 45 * rule, cy = 30, r = 24;
             for (int k = 0; k < 5; ++k) {
                 const double a = std::numbers::pi / 2 + 4 * std::numbers::pi * k / 5;
                 if (k == 0)
                     CGContextMoveToPoint(c, cx + r * std::cos(a), cy + r * std::sin(a));
                 else
                     CGContextAddLineToPoint(c, cx + r * std::cos(a), cy + r * std::sin(a));
             }
             CGContextClosePath(c);
             if (rule == 0)
                 CGContextFillPath(c);
             else
                 CGContextEOFillPath(c);
         }
     }},
    {"turned curves under alpha and a clip rect past the edges", kCurveLevels,
     [](CGContextRef c) {
         CGContextSaveGState(c);
         CGContextClipToRect(c, CGRectMake(7, -5, 120, 50));
         CGContextSetAlpha(c, 0.6f);
         CGContextTranslateCTM(c, 50, 30);
         CGContextRotateCTM(c, 0.4f);
         CGContextSetRGBFillColor(c, 0.2, 0.9, 0.4, 0.9);
         CGContextBeginPath(c);
         CGContextMoveToPoint(c, 0, -25);
         CGContextAddCurveToPoint(c, 60, 10, 20, 40, 0, 15);
         CGContextAddCurveToPoint(c, -20, 40, -60, 10, 0, -25);
         CGContextFillPath(c);
         CGContextFillRect(c, CGRectMake(-80, -10, 30.5, 7.25));
         CGContextRestoreGState(c);
     }},
    {"ellipses under a picture mask", kCurveLevels,
     [](CGContextRef c) {
         CGImageRef mask = PatternedMask(kWidth, kHeight, 37);
         CGContextSaveGState(c);
         CGContextClipToMask(c, CGRectMake(0, 0, kWidth, kHeight), mask);
         for (int i = 0; i < 30; ++i) {
             CGContextSetRGBFillColor(c, 0.9, 0.03 * i, 0.2, 0.5 + 0.5 * (i % 2));
             CGContextFillEllipseInRect(c, CGRectMake(3.1 * i, 1.7 * i + 0.4, 6 + 0.3 * i, 5));
         }
         CGContextRestoreGState(c);
         CGImageRelease(mask);
     }},
    {"small rects at fractions, scaled, flipped, under changing clips and a picture mask",
     kLineLevels,
     [](CGContextRef c) {
         CGImageRef mask = PatternedMask(kWidth, kHeight, 41);
         for (int i = 0; i < 120; ++i) {
             const int band = i / 30;
             CGContextSaveGState(c);
             if (band == 1)
                 CGContextClipToRect(c, CGRectMake(20, 10, 40, 30 + i % 7));
             else if (band == 2)
                 CGContextClipToMask(c, CGRectMake(0, 0, kWidth, kHeight), mask);
             else if (band == 3)
                 CGContextClipToRect(c, CGRectMake(10.5, 4.25, 60, 40)); // not pixel-aligned
             CGContextTranslateCTM(c, 1.7, 2.3);
             CGContextScaleCTM(c, i % 2 ? 1.25 : -0.8, i % 3 ? 1 : -1.5);
             const double size = 1 + 0.13 * (i % 23);
             CGContextSetRGBFillColor(c, 0.9, 0.02 * (i % 40), 0.3, 0.25 + 0.25 * (i % 4));
             const double x = (i % 2 ? 1 : -1) * (0.37 * i + 0.11 * (i % 5));
             const double y = (i % 3 ? 1 : -1) * (0.45 * (i % 40) + 0.3 * (i % 7));
             // A negative width or height draws the same rect from its other corner.
             CGContextFillRect(c, CGRectMake(x, y, i % 5 == 4 ? -size : size, size * 0.8));
             CGContextRestoreGState(c);
             // Unclipped again once the state is restored.
             CGContextSetRGBFillColor(c, 0.1, 0.5, 0.9, 0.7);
             CGContextFillRect(c, CGRectMake(2 + (i % 40) * 2.37, 55.3 - band * 3.1, 1.3, 1.6));
         }
         CGImageRelease(mask);
     }},
    {"axis-aligned strokes as column runs, both caps", kLineLevels,
     [](CGContextRef c) {
         CGContextSetGrayStrokeColor(c, 0.25, 0.25);
         for (int i = 0; i < 4 * kWidth; ++i) {
             const double x = i * 0.25;
             CGContextSetLineCap(c, i % 2 ? kCGLineCapSquare : kCGLineCapButt);
             CGContextSetLineWidth(c, 1 + (i % 3) * 0.3);
             CGContextMoveToPoint(c, x, kHeight * 0.5);
             CGContextAddLineToPoint(c, x, (i * 37) % kHeight + 0.5 * (i % 2));
             CGContextStrokePath(c);
         }
         CGContextSetRGBStrokeColor(c, 0.9, 0.1, 0.2, 0.7);
         CGContextMoveToPoint(c, 3.3, 10.6);
         CGContextAddLineToPoint(c, 90.2, 10.6);
         CGContextStrokePath(c);
     }},
    {"strokes: polylines under each join and cap", kStrokeLevels,
     [](CGContextRef c) {
         const CGLineJoin joins[] = {kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel};
         const CGLineCap caps[] = {kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare};
         for (int k = 0; k < 3; ++k) {
             CGContextSetRGBStrokeColor(c, 0.2 + 0.3 * k, 0.6, 0.9 - 0.3 * k, 0.5 + 0.25 * k);
             CGContextSetLineJoin(c, joins[k]);
             CGContextSetLineCap(c, caps[k]);
             CGContextSetLineWidth(c, 2.5 + 2 * k);
             CGContextBeginPath(c);
             CGContextMoveToPoint(c, 6 + 31 * k, 8.3);
             CGContextAddLineToPoint(c, 20.4 + 31 * k, 50.2);
             CGContextAddLineToPoint(c, 27.7 + 31 * k, 12.6);
             CGContextAddLineToPoint(c, 9.1 + 31 * k, 30.5);
             CGContextAddLineToPoint(c, 30.2 + 31 * k, 29.9);
             // A second subpath that turns straight back on itself.
             CGContextMoveToPoint(c, 4.5 + 31 * k, 55.4);
             CGContextAddLineToPoint(c, 25.5 + 31 * k, 55.4);
             CGContextAddLineToPoint(c, 12.5 + 31 * k, 55.4);
             CGContextStrokePath(c);
         }
     },
     true},
    {"strokes: closed star, thin and hairline widths, miter limit", kStrokeLevels,
     [](CGContextRef c) {
         const double widths[] = {0.1, 0.6, 1.7, 3.2};
         for (int k = 0; k < 4; ++k) {
             CGContextSetRGBStrokeColor(c, 0.9, 0.2 * k, 0.1, 1);
             CGContextSetLineWidth(c, widths[k]);
             CGContextSetMiterLimit(c, k == 3 ? 2 : 10);
             CGContextBeginPath(c);
             const double cx = 13 + 23.5 * k, cy = 31.3, r = 11;
             for (int i = 0; i < 5; ++i) {
                 const double a = 0.3 + 4 * std::numbers::pi * i / 5;
                 if (i == 0)
                     CGContextMoveToPoint(c, cx + r * std::cos(a), cy + r * std::sin(a));
                 else
                     CGContextAddLineToPoint(c, cx + r * std::cos(a), cy + r * std::sin(a));
             }
             CGContextClosePath(c);
             CGContextStrokePath(c);
         }
     },
     true},
    {"strokes: circles and round-capped arcs, narrow to wide", kStrokeLevels,
     [](CGContextRef c) {
         CGContextSetLineCap(c, kCGLineCapRound);
         for (int i = 0; i < 12; ++i) {
             CGContextSetRGBStrokeColor(c, 0.1, 0.07 * i, 0.8, 0.4 + 0.05 * i);
             CGContextSetLineWidth(c, 0.1 + 0.9 * i);
             CGContextStrokeEllipseInRect(
                 c, CGRectMake(2.3 + 7.9 * i, 3.1 + 0.7 * i, 4 + 0.5 * i, 5 + 0.3 * i));
             CGContextBeginPath(c);
             CGContextAddArc(c, 48.2, 30.1, 4 + 2.1 * i, 0.5 * i, 0.5 * i + 0.4 + 0.2 * i, 0);
             CGContextStrokePath(c);
         }
     },
     true},
    {"strokes: short arcs of large circles and a gentle S curve, as the radial screen draws",
     kStrokeLevels,
     [](CGContextRef c) {
         // Curves that turn little are cut in fewer pieces than their length alone would ask.
         for (int ring = 1; ring < 8; ++ring) {
             const int segments = 6 * ring + 1;
             CGContextSetLineCap(c, ring % 3 == 0 ? kCGLineCapButt : kCGLineCapRound);
             for (int j = 0; j < segments; j += 2) {
                 const float a0 = 6.2831853f * float(j) / float(segments);
                 const float a1 = 6.2831853f * float(j + 1) / float(segments);
                 CGContextSetRGBStrokeColor(c, 0.9, 0.1 * ring, 0.2, 0.5 + 0.06 * ring);
                 CGContextSetLineWidth(c, 0.8 + 0.3 * ((ring + j) % 8));
                 CGContextBeginPath(c);
                 CGContextAddArc(c, 48.5, 30.5, 4.3f * float(ring), a1, a0, 1);
                 CGContextStrokePath(c);
             }
         }
         CGContextSetLineWidth(c, 2.5);
         CGContextSetRGBStrokeColor(c, 0.1, 0.3, 0.9, 0.8);
         CGContextBeginPath(c);
         CGContextMoveToPoint(c, 2.2, 5.5);
         CGContextAddCurveToPoint(c, 30, 9.5, 60, 1.5, 94.6, 6.1);
         CGContextStrokePath(c);
     },
     true},
    {"strokes: marks of a few pixels, closed and open, under each cap and join", kStrokeLevels,
     [](CGContextRef c) {
         // Dots and rounded squares from well under the pen's width (whose inside the pen fills)
         // to a few widths across, then the same outlines left open.
         const CGLineJoin joins[] = {kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel};
         const CGLineCap caps[] = {kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare};
         for (int i = 0; i < 36; ++i) {
             const double x = 2.3 + 8.1 * (i % 12), y = 2.6 + 7.7 * (i / 12);
             const double size = 0.5 + 0.2 * i, width = 0.8 + 0.22 * (i % 11);
             CGContextSetRGBStrokeColor(c, 0.9, 0.02 * i, 0.3, 0.5 + 0.5 * (i % 2));
             CGContextSetLineWidth(c, width);
             CGContextSetLineJoin(c, joins[i % 3]);
             CGContextSetLineCap(c, caps[(i / 3) % 3]);
             const double r = std::min(size / 3, 1.5);
             CGContextBeginPath(c);
             if (i % 2 == 0) {
                 CGContextAddEllipseInRect(c, CGRectMake(x, y, size, size * 0.8));
             } else {
                 CGContextMoveToPoint(c, x + size, y + size / 2);
                 CGContextAddArcToPoint(c, x + size, y + size, x, y + size, r);
                 CGContextAddArcToPoint(c, x, y + size, x, y, r);
                 CGContextAddArcToPoint(c, x, y, x + size, y, r);
                 CGContextAddArcToPoint(c, x + size, y, x + size, y + size, r);
                 CGContextClosePath(c);
             }
             CGContextStrokePath(c);
             CGContextBeginPath(c);
             const double oy = y + 24;
             if (i % 2 == 0) {
                 CGContextAddArc(c, x + size / 2, oy + size / 2, size / 2, 0.3 * i, 0.3 * i + 4.5,
                                 0);
             } else {
                 CGContextMoveToPoint(c, x + size, oy);
                 CGContextAddArcToPoint(c, x + size, oy + size, x, oy + size, r);
                 CGContextAddArcToPoint(c, x, oy + size, x, oy, r);
                 CGContextAddLineToPoint(c, x, oy);
             }
             CGContextStrokePath(c);
         }
     },
     true},
    {"strokes: ellipses of shape sizes across clip rects, the device's edges and a picture mask",
     kStrokeLevels,
     [](CGContextRef c) {
         CGImageRef mask = PatternedMask(kWidth, kHeight, 43);
         for (int i = 0; i < 40; ++i) {
             CGContextSaveGState(c);
             if (i % 4 == 1)
                 CGContextClipToRect(c, CGRectMake(5 + 2 * i, 8, 30, 25));
             else if (i % 4 == 3)
                 CGContextClipToMask(c, CGRectMake(0, 0, kWidth, kHeight), mask);
             CGContextSetRGBStrokeColor(c, 0.9, 0.02 * i, 0.3, 0.6 + 0.4 * (i % 2));
             CGContextSetLineWidth(c, i % 5 == 0 ? 3 : 1.5);
             const double x = -4 + 2.53 * i, y = (i * 29) % 61 - 5.1 + 0.13 * i;
             const double w = 5 + 0.9 * (i % 13), h = w * (i % 3 ? 1.34 : 1);
             CGContextStrokeEllipseInRect(c, CGRectMake(x, y, w, h));
             CGContextRestoreGState(c);
         }
         CGImageRelease(mask);
     },
     true},
    {"strokes: rects, hexagons and rounded rects, thin pens to nearly filling, each join",
     kStrokeLevels,
     [](CGContextRef c) {
         // Closed convex marks stroked as the ring between their two sides; rects with mitred
         // corners take their own road. Widths run from a hairline to past the mark's width.
         const CGLineJoin joins[] = {kCGLineJoinMiter, kCGLineJoinBevel, kCGLineJoinRound};
         for (int i = 0; i < 45; ++i) {
             const double x = 2.3 + 10.6 * (i % 9), y = 2.4 + 11.7 * (i / 9);
             const double size = 3.1 + 0.37 * (i % 7);
             const double width = 0.15 + 0.26 * size * (i % 5);
             CGContextSetRGBStrokeColor(c, 0.9, 0.02 * i, 0.3, 0.4 + 0.3 * (i % 3));
             CGContextSetLineWidth(c, width);
             CGContextSetLineJoin(c, joins[(i / 3) % 3]);
             if (i % 3 == 0) {
                 CGContextStrokeRect(c, CGRectMake(x + 0.5, y + 0.3, size, size * 0.75));
                 continue;
             }
             CGContextBeginPath(c);
             if (i % 3 == 1) {
                 const double cx = x + size / 2 + 0.5, cy = y + size / 2 + 0.5;
                 for (int k = 0; k < 6; ++k) {
                     const double a = std::numbers::pi / 3 * k + 0.2 * (i % 2);
                     if (k == 0)
                         CGContextMoveToPoint(c, cx + size / 2 * std::cos(a),
                                              cy + size / 2 * std::sin(a));
                     else
                         CGContextAddLineToPoint(c, cx + size / 2 * std::cos(a),
                                                 cy + size / 2 * std::sin(a));
                 }
             } else {
                 const double r = size / 4;
                 CGContextMoveToPoint(c, x + size, y + size / 2);
                 CGContextAddArcToPoint(c, x + size, y + size, x, y + size, r);
                 CGContextAddArcToPoint(c, x, y + size, x, y, r);
                 CGContextAddArcToPoint(c, x, y, x + size, y, r);
                 CGContextAddArcToPoint(c, x + size, y, x + size, y + size, r);
             }
             CGContextClosePath(c);
             CGContextStrokePath(c);
         }
     },
     true},
    {"strokes: an uneven scale gives an elliptical pen", kStrokeLevels,
     [](CGContextRef c) {
         CGContextSaveGState(c);
         CGContextTranslateCTM(c, 10.4, 8.2);
         CGContextScaleCTM(c, 3.1, 1.4);
         CGContextSetRGBStrokeColor(c, 0.3, 0.8, 0.2, 0.9);
         CGContextSetLineWidth(c, 2.2);
         CGContextSetLineJoin(c, kCGLineJoinRound);
         CGContextStrokeRect(c, CGRectMake(1, 2, 20, 25));
         CGContextSetLineWidth(c, 0.7);
         CGContextStrokeEllipseInRect(c, CGRectMake(4, 6, 13, 17));
         CGContextRestoreGState(c);
     },
     true},
};

// Draws the case on a patterned background through both roads and compares the bytes.
void Compare(const Case& testCase, bool grey)
{
    const std::size_t rowBytes = grey ? kWidth : kWidth * 4;
    Pixels fast(rowBytes, kHeight), reference(rowBytes, kHeight);
    for (std::size_t y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < rowBytes; ++x)
            fast.row(y)[x] = reference.row(y)[x] =
                grey ? std::uint8_t((x * 7 + y * 3) % 256)
                     : std::uint8_t(x % 4 == 3 ? 200 : (x * 5 + y) % 200);
    CGContextRef a = grey ? MakeGrey(fast, kWidth) : MakeARGB(fast, kWidth);
    CGContextRef b = grey ? MakeGrey(reference, kWidth) : MakeARGB(reference, kWidth);
    CGContextSetFillsThroughQPainter(b, true);
    testCase.draw(a);
    testCase.draw(b);
    CGContextRelease(a);
    CGContextRelease(b);
    int worst = 0, beyondRounding = 0, changed = 0;
    double total = 0;
    for (std::size_t y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < rowBytes; ++x) {
            const int d = std::abs(int(fast.row(y)[x]) - int(reference.row(y)[x]));
            worst = std::max(worst, d);
            total += d;
            beyondRounding += d > 1;
            changed +=
                reference.row(y)[x] !=
                std::uint8_t(grey ? (x * 7 + y * 3) % 256 : (x % 4 == 3 ? 200 : (x * 5 + y) % 200));
        }
    SCOPED_TRACE(testCase.name + std::string(grey ? " grey" : " argb"));
    EXPECT_GT(changed, 0);
    EXPECT_LE(worst, testCase.levels) << beyondRounding << " of " << changed << " beyond rounding";
    EXPECT_LE(beyondRounding, changed / (testCase.stroke ? 2 : 8)) << "worst " << worst;
    EXPECT_LE(total / std::max(changed, 1), testCase.stroke ? 2.5 : 1.0);
    EXPECT_TRUE(fast.guardsIntact());
}

// The coverage that `raster`'s sweep hands out over `clip`, row by row from its top left; pixels
// the sweep does not reach hold `unswept`.
std::vector<int> SweptCoverage(CGDetail::CoverageRaster& raster, const QRect& clip, int unswept)
{
    std::vector<int> coverage(std::size_t(clip.width()) * std::size_t(clip.height()), unswept);
    raster.Sweep(false, [&](int y, int x, int count, const std::uint8_t* bytes) {
        for (int i = 0; i < count; ++i)
            coverage[std::size_t(y - clip.top()) * std::size_t(clip.width()) +
                     std::size_t(x - clip.left() + i)] = bytes[i];
    });
    return coverage;
}

} // namespace

TEST(CGDirectFill, MatchesTheQPainterRoadWithinEdgeTolerance)
{
    for (const Case& c : kCases) {
        Compare(c, true);
        Compare(c, false);
    }
}

namespace {

// Draws `draw(context, ownRoad, setting)` on a patterned background once through a mark's own
// road and once through the path road, for each of `settings` (setting 1 under a clip rect across
// the marks, setting 2 under a picture mask, the others as `draw` sets them), in grey and ARGB,
// and compares the bytes: equal where `levels` is 0; else within `levels`, and off at all only
// where the two roads' roundings tie (at most one byte in 50 of those drawn).
void CompareOwnRoadWithPathRoad(int width, int height, int settings,
                                const std::function<void(CGContextRef, bool, int)>& draw,
                                int levels = 0)
{
    CGImageRef mask = PatternedMask(width, height);
    for (bool grey : {false, true})
        for (int setting = 0; setting < settings; ++setting) {
            SCOPED_TRACE(std::string(grey ? "grey" : "argb") + ", setting " +
                         std::to_string(setting));
            TwoRoads roads = DrawThroughBothRoads(width, height, grey, setting, mask, draw);
            Pixels &own = roads.own, &path = roads.path;
            const std::size_t rowBytes = roads.rowBytes;
            int changed = 0, moved = 0;
            for (std::size_t y = 0; y < std::size_t(height); ++y)
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    const int d = std::abs(int(own.row(y)[x]) - int(path.row(y)[x]));
                    ASSERT_LE(d, levels) << "at " << x << ", " << y;
                    moved += d;
                    changed += own.row(y)[x] != PatternedByte(x, y);
                }
            EXPECT_GT(changed, 0);
            EXPECT_LE(moved, changed / 50);
            EXPECT_TRUE(own.guardsIntact());
        }
    CGImageRelease(mask);
}

} // namespace

// Rects and ellipses filled on their own take shorter roads than the same shapes added to the
// path and filled (no path, no clip test per piece of the outline when the mark lies inside the
// clip); the bytes must be the same, for marks inside, across the device's edges and across a
// clip rect's, in grey and ARGB, with a picture mask, under a scale, under a move alone (the
// device's flip undone) and under a turn (which reads the ellipse from its outline's points).
TEST(CGDirectFill, RectAndEllipseFillsMatchTheirPathFills)
{
    constexpr int width = 41, height = 29;
    auto draw = [&](CGContextRef c, bool ownRoad, int setting) {
        if (setting == 3) {
            CGContextScaleCTM(c, 1.5, -0.75);
        } else if (setting == 4) {
            CGContextTranslateCTM(c, 0.37, height - 0.61);
            CGContextScaleCTM(c, 1, -1);
        } else if (setting == 5) {
            CGContextRotateCTM(c, 0.3);
        }
        for (int i = 0; i < 60; ++i) {
            CGContextSetRGBFillColor(c, 0.2, 0.01 * i, 0.9, 0.3 + 0.01 * i);
            const CGRect r = CGRectMake(-3.3 + 0.77 * i, -2.6 + 0.53 * i * (i % 2 ? 1 : -1),
                                        1.2 + 0.11 * (i % 13), 0.9 + 0.17 * (i % 7));
            const bool ellipse = i % 3 != 0;
            if (ownRoad && ellipse) {
                CGContextFillEllipseInRect(c, r);
            } else if (ownRoad) {
                CGContextFillRect(c, r);
            } else {
                CGContextBeginPath(c);
                if (ellipse)
                    CGContextAddEllipseInRect(c, r);
                else
                    CGContextAddRect(c, r);
                CGContextFillPath(c);
            }
        }
        // Ellipses large enough for their coverage to be worked out per pixel.
        for (int i = 0; i < 16; ++i) {
            CGContextSetRGBFillColor(c, 0.8, 0.05 * i, 0.1, 0.4 + 0.03 * i);
            const CGRect r = CGRectMake(-4.1 + 2.7 * i, -3.3 + 1.9 * i, 2.2 + 0.9 * (i % 9),
                                        1.9 + 1.1 * (i % 5));
            if (ownRoad) {
                CGContextFillEllipseInRect(c, r);
            } else {
                CGContextBeginPath(c);
                CGContextAddEllipseInRect(c, r);
                CGContextFillPath(c);
            }
        }
    };
    CompareOwnRoadWithPathRoad(width, height, 6, draw);
}

// A rect stroked on its own (mitred corners, under a scale and move) takes the ring between the
// rect grown and shrunk by half the pen, with no outline; its coverage must be what the outline of
// the same rect added to the path gives, at widths from a hairline to wider than the rect, across
// the device's edges, a clip rect's and under a picture mask, flipped and unevenly scaled, in
// grey and ARGB, and with the join, miter limit and transform that send it back to the path.
TEST(CGDirectFill, RectStrokesMatchTheirPathStrokes)
{
    constexpr int width = 43, height = 31;
    auto draw = [&](CGContextRef c, bool ownRoad, int setting) {
        if (setting == 3)
            CGContextScaleCTM(c, 1.5, -0.75);
        else if (setting == 4)
            CGContextSetMiterLimit(c, 1.4); // a right angle's miter is past it: bevelled
        else if (setting == 5)
            CGContextRotateCTM(c, 0.3);
        else if (setting == 6)
            CGContextSetLineJoin(c, kCGLineJoinBevel);
        for (int i = 0; i < 60; ++i) {
            CGContextSetRGBStrokeColor(c, 0.2, 0.01 * i, 0.9, 0.3 + 0.01 * i);
            const CGRect r =
                CGRectMake(-3.3 + 0.77 * i, -2.6 + 0.53 * i * (i % 2 ? 1 : -1),
                           (i % 4 == 3 ? -1 : 1) * (1.2 + 0.31 * (i % 13)), 0.9 + 0.47 * (i % 7));
            CGContextSetLineWidth(c, 0.1 + 0.23 * (i % 17));
            if (ownRoad) {
                CGContextStrokeRect(c, r);
            } else {
                CGContextBeginPath(c);
                CGContextAddRect(c, r);
                CGContextStrokePath(c);
            }
        }
    };
    CompareOwnRoadWithPathRoad(width, height, 7, draw, 1);
}

// An ellipse stroked on its own takes the ellipse road without building its path; its bytes must
// be those of the same ellipse added to the path and stroked, bit for bit: dots from under a pixel
// to past the road's reach, negative sizes, pens from a hairline to wider than the dot, across the
// device's edges, a clip rect's and under a picture mask, flipped and scaled evenly (the road), and
// scaled unevenly, turned, zero-width or clear (the path's other roads), thin enough for the path
// to drop a quarter or nearly, in grey and ARGB. Each stroke leaves the current path empty.
TEST(CGDirectFill, EllipseStrokesMatchTheirPathStrokes)
{
    constexpr int width = 47, height = 33;
    auto draw = [&](CGContextRef c, bool ownRoad, int setting) {
        if (setting == 3)
            CGContextScaleCTM(c, 1.5, -1.5);
        else if (setting == 4)
            CGContextScaleCTM(c, 1.5, 0.75);
        else if (setting == 5)
            CGContextRotateCTM(c, 0.3);
        for (int i = 0; i < 72; ++i) {
            CGContextSetRGBStrokeColor(c, 0.2, 0.01 * i, 0.9, i % 23 == 5 ? 0 : 0.3 + 0.01 * i);
            const double size = i % 9 == 8 ? 90 + 7.0 * i : 0.4 + 0.37 * (i % 19);
            const CGRect r =
                CGRectMake(-3.3 + 0.67 * i, -2.6 + 0.49 * i * (i % 2 ? 1 : -1),
                           (i % 4 == 3 ? -1 : 1) * size, size * (0.6 + 0.13 * (i % 5)));
            CGContextSetLineWidth(c, i % 31 == 7 ? 0 : 0.1 + 0.29 * (i % 11));
            if (ownRoad) {
                CGContextStrokeEllipseInRect(c, r);
            } else {
                CGContextBeginPath(c);
                CGContextAddEllipseInRect(c, r);
                CGContextStrokePath(c);
            }
            if (ownRoad && !CGContextIsPathEmpty(c))
                ADD_FAILURE() << "the path is not empty after ellipse " << i;
        }
        // Ellipses so thin beside their distance from the origin that their path drops
        // quarters (whose points compare equal), or keeps them all just so.
        for (int i = 0; i < 12; ++i) {
            CGContextSetRGBStrokeColor(c, 0.7, 0.02 * i, 0.3, 0.8);
            const double thin = i % 3 == 0 ? 1e-12 : i % 3 == 1 ? 1e-10 : 0;
            const double across = i % 4 < 2 ? thin : 2.5;
            const double up = i % 4 == 0 || i % 4 == 3 ? thin : 1.5;
            const CGRect r = CGRectMake(12 + 2.3 * i, 9 + 1.1 * i, across, up);
            CGContextSetLineWidth(c, 1 + 0.5 * (i % 3));
            if (ownRoad) {
                CGContextStrokeEllipseInRect(c, r);
            } else {
                CGContextBeginPath(c);
                CGContextAddEllipseInRect(c, r);
                CGContextStrokePath(c);
            }
        }
    };
    CompareOwnRoadWithPathRoad(width, height, 6, draw);
}

// The direct road takes a colour's bytes from its components itself (four at once, with the
// plain conversion as its reference); the QPainter road takes them from the QColor. All must
// give the same bytes: checked at every 16-bit step's rounding boundary (where they would part
// if the rounding differed), a few floats either side, and across the range, in every channel.
TEST(CGDirectFill, ColourBytesAreTheQColorBytes)
{
    std::vector<float> values = {0.0f, 1.0f};
    for (int k = 0; k < 65535; ++k) {
        float at = float((k + 0.5) / 65535.0);
        for (int step = 0; step < 3; ++step)
            at = std::nextafter(at, 0.0f);
        for (int step = 0; step < 6; ++step, at = std::nextafter(at, 1.0f))
            values.push_back(at);
    }
    for (int i = 0; i <= 100000; ++i)
        values.push_back(float(i / 100000.0));
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size() && mismatches < 5; ++i) {
        const CGFloat rgba[4] = {values[i], values[(i * 7 + 3) % values.size()],
                                 values[(i * 13 + 5) % values.size()],
                                 values[(i * 31 + 11) % values.size()]};
        const QColor colour =
            QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
        const QRgb bytes = CGDetail::ColourBytes(rgba);
        if (bytes != CGDetail::ColourBytesPlain(rgba) || bytes != colour.rgba() ||
            qRed(bytes) != colour.red() || qGreen(bytes) != colour.green() ||
            qBlue(bytes) != colour.blue()) {
            ++mismatches;
            ADD_FAILURE() << "components " << rgba[0] << ", " << rgba[1] << ", " << rgba[2] << ", "
                          << rgba[3] << ": " << std::hex << bytes << " against " << colour.rgba();
        }
    }
}

// A path that lies inside the clip is accumulated without a test against the clip per piece;
// one that reaches the clip's edges takes the road that cuts. Where the clip is the path's own
// bounds (whole pixels at its extreme points, so that nothing is cut away), both roads must give
// the same bytes: lines and curves, crossing rows and columns, in grey and ARGB.
TEST(CGDirectFill, PathsInsideTheClipCoverAsPathsAtItsEdges)
{
    constexpr int width = 40, height = 30;
    auto draw = [](CGContextRef c) {
        CGContextSetRGBFillColor(c, 0.9, 0.3, 0.2, 0.8);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, 4, 15);
        CGContextAddCurveToPoint(c, 10.3, 27.9, 21.7, 26, 25.2, 20.4);
        CGContextAddLineToPoint(c, 36, 26);
        CGContextAddLineToPoint(c, 29.6, 13.1);
        CGContextAddQuadCurveToPoint(c, 33.3, 4.2, 18.5, 3);
        CGContextAddLineToPoint(c, 12.25, 9.5);
        CGContextClosePath(c);
        CGContextFillPath(c);
    };
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "argb");
        const std::size_t rowBytes = grey ? width : width * 4;
        Pixels inside(rowBytes, height), atEdges(rowBytes, height);
        CGContextRef a = grey ? MakeGrey(inside, width) : MakeARGB(inside, width);
        CGContextRef b = grey ? MakeGrey(atEdges, width) : MakeARGB(atEdges, width);
        draw(a);
        // The path's bounds: x 4 .. 36, y 3 .. 26 (every extreme is a point of the path).
        CGContextClipToRect(b, CGRectMake(4, 3, 32, 23));
        draw(b);
        CGContextRelease(a);
        CGContextRelease(b);
        int drawn = 0;
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < rowBytes; ++x) {
                ASSERT_EQ(int(inside.row(y)[x]), int(atEdges.row(y)[x])) << "at " << x << ", " << y;
                drawn += inside.row(y)[x] != 0;
            }
        EXPECT_GT(drawn, 100);
    }
}

// A rect fill takes no part in the current path: a path begun before it is still there, whole,
// to be filled after it, on either road.
TEST(CGDirectFill, RectFillsAndStrokesLeaveTheCurrentPathAsItWas)
{
    constexpr int width = 40, height = 20;
    for (bool throughQPainter : {false, true}) {
        SCOPED_TRACE(throughQPainter ? "QPainter road" : "direct road");
        Pixels pixels(width * 4, height);
        CGContextRef c = MakeARGB(pixels, width);
        CGContextSetFillsThroughQPainter(c, throughQPainter);
        CGContextSetRGBFillColor(c, 0, 0, 1, 1);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, 20, 2);
        CGContextAddLineToPoint(c, 38, 2);
        CGContextAddLineToPoint(c, 38, 18);
        CGContextFillRect(c, CGRectMake(1, 1, 4, 4));
        CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
        CGContextSetLineWidth(c, 2);
        CGContextStrokeRect(c, CGRectMake(8, 10, 6, 6));
        const CGRect box = CGContextGetPathBoundingBox(c);
        EXPECT_EQ(box.origin.x, 20);
        EXPECT_EQ(box.size.width, 18);
        EXPECT_EQ(box.size.height, 16);
        CGContextClosePath(c);
        CGContextFillPath(c);
        EXPECT_TRUE(CGContextIsPathEmpty(c));
        CGContextRelease(c);
        // The rect at 1..5, and the triangle's right-hand corner (y up: row 19 − 17).
        EXPECT_EQ(pixels.word(std::size_t(height - 3), 2), 0xFF0000FFu);
        EXPECT_EQ(pixels.word(std::size_t(height - 3), 36), 0xFF0000FFu);
        EXPECT_EQ(pixels.word(std::size_t(height - 17), 22), 0u);
        // The stroked rect's left side (x 7..9) and its untouched inside.
        EXPECT_EQ(pixels.word(std::size_t(height - 13), 7), 0xFFFF0000u);
        EXPECT_EQ(pixels.word(std::size_t(height - 14), 11), 0u);
        EXPECT_TRUE(pixels.guardsIntact());
    }
}

// Clears of rects whose corners fall on whole pixels are written straight into the bytes;
// others, and those under a clip path, a clip rect off the pixels, a soft mask or a turning
// transform, are QPainter's. Either way the bytes are the QPainter road's exactly (a clear of
// whole pixels leaves no level between 0 and what was there), and the current path is kept.
TEST(CGDirectFill, ClearsAreTheQPainterRoadsBytes)
{
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    const CGRect rects[] = {
        CGRectMake(0, 0, kWidth, kHeight),
        CGRectMake(3, 2, 20, 11),
        CGRectMake(-10, -5, 200, 100),
        CGRectMake(30, 20, -12, -9),
        CGRectMake(5, 5, 0, 8),
        CGRectMake(3.5f, 2, 20, 11),
        CGRectMake(nan, 0, 10, 10),
        CGRectMake(1e30f, 0, 10, 10),
        CGRectMake(90, 55, 20, 20),
    };
    const CGAffineTransform ctms[] = {
        CGAffineTransformIdentity,
        CGAffineTransformMakeTranslation(2, 3),
        CGAffineTransformMake(2, 0, 0, 2, 1, 0),
        CGAffineTransformMake(1, 0, 0, -1, 0, 40),
        CGAffineTransformMakeTranslation(0.5f, 0),
        CGAffineTransformMake(0, 1, -1, 0, 60, 0),
    };
    CGImageRef mask = PatternedMask(kWidth, kHeight);
    // Settings: 0 none, 1 a clip rect on whole pixels, 2 a soft mask (DrawThroughBothRoads),
    // 3 a clip rect off the pixels, 4 a clip path, 5 aliased drawing.
    for (int setting = 0; setting <= 5; ++setting)
        for (const CGAffineTransform& ctm : ctms)
            for (const CGRect& rect : rects) {
                SCOPED_TRACE(::testing::Message()
                             << "setting " << setting << " ctm " << ctm.a << " " << ctm.b << " "
                             << ctm.tx << " rect " << rect.origin.x << " " << rect.origin.y << " "
                             << rect.size.width << " " << rect.size.height);
                TwoRoads roads = DrawThroughBothRoads(
                    kWidth, kHeight, false, setting, mask, [&](CGContextRef c, bool own, int) {
                        CGContextSetFillsThroughQPainter(c, !own);
                        if (setting == 3)
                            CGContextClipToRect(c, CGRectMake(6.5f, 5, 27, 17));
                        if (setting == 4) {
                            CGContextMoveToPoint(c, 2, 2);
                            CGContextAddLineToPoint(c, 80, 10);
                            CGContextAddLineToPoint(c, 20, 58);
                            CGContextClip(c);
                        }
                        if (setting == 5)
                            CGContextSetShouldAntialias(c, false);
                        CGContextConcatCTM(c, ctm);
                        CGContextMoveToPoint(c, 7, 9);
                        CGContextAddLineToPoint(c, 12, 4);
                        const CGRect before = CGContextGetPathBoundingBox(c);
                        CGContextClearRect(c, rect);
                        const CGRect after = CGContextGetPathBoundingBox(c);
                        EXPECT_TRUE(std::memcmp(&before, &after, sizeof before) == 0);
                    });
                EXPECT_EQ(roads.own.storage, roads.path.storage);
                EXPECT_TRUE(roads.own.guardsIntact());
            }
    CGImageRelease(mask);
}

// Every painting of the current path leaves it empty, and the next path holds only its own
// elements, whatever the last one was painted with (the path's storage is kept for the next).
TEST(CGDirectFill, EachPaintedPathLeavesTheNextOneEmpty)
{
    CGContextRef c = CGRecordingContextCreate(40, 30);
    const std::vector<CGRecordedOperation>& ops = *CGRecordingContextGetOperations(c);
    auto triangle = [&](double x) {
        CGContextMoveToPoint(c, x, 2);
        CGContextAddLineToPoint(c, x + 6, 2);
        CGContextAddLineToPoint(c, x + 3, 9);
        CGContextClosePath(c);
    };
    const std::function<void()> paints[] = {
        [&] { CGContextFillPath(c); },   [&] { CGContextEOFillPath(c); },
        [&] { CGContextStrokePath(c); }, [&] { CGContextDrawPath(c, kCGPathFillStroke); },
        [&] { CGContextClip(c); },
    };
    for (const auto& paint : paints) {
        CGContextSaveGState(c);
        triangle(20);
        paint();
        EXPECT_TRUE(CGContextIsPathEmpty(c));
        const std::size_t before = ops.size();
        CGContextFillPath(c); // nothing to fill: nothing recorded
        // Lines without a start and points no path keeps leave it empty.
        CGContextAddLineToPoint(c, 5, 5);
        CGContextMoveToPoint(c, std::nan(""), 1);
        EXPECT_TRUE(CGContextIsPathEmpty(c));
        triangle(30);
        CGContextFillPath(c);
        ASSERT_EQ(ops.size(), before + 1);
        EXPECT_EQ(ops.back().kind, "fill");
        EXPECT_EQ(ops.back().pathElements, 4);
        EXPECT_EQ(ops.back().deviceBounds.origin.x, 30);
        EXPECT_EQ(ops.back().deviceBounds.size.width, 6);
        CGContextRestoreGState(c);
    }
    CGContextRelease(c);
}

// Every way a path enters the context lands in pixel space exactly where the context's transform
// maps it (QTransform::map, point for point and bit for bit), with the elements in their order:
// under each kind of transform the CTM can be (none, a move, a scale with a flip, a turn, a
// shear), and while one path grows from many added ones.
TEST(CGDirectFill, AddedPathsAreTheirPointsMappedToPixels)
{
    CGMutablePathRef shape = CGPathCreateMutable();
    CGPathMoveToPoint(shape, nullptr, 1.3, 2.7);
    CGPathAddLineToPoint(shape, nullptr, 9.1, 2.2);
    CGPathAddQuadCurveToPoint(shape, nullptr, 10.5, 7.3, 4.2, 9.9);
    CGPathAddCurveToPoint(shape, nullptr, 2.1, 8.3, 0.5, 6.6, 1.2, 4.4);
    CGPathCloseSubpath(shape);
    CGPathAddLineToPoint(shape, nullptr, 3.3, 0.1);
    CGPathAddRect(shape, nullptr, CGRectMake(5.2, 1.6, 3.3, 2.9));

    struct Turn {
        QTransform::TransformationType type;
        CGAffineTransform ctm; // in pixel space
    };
    const Turn turns[] = {
        {QTransform::TxNone, CGAffineTransformIdentity},
        {QTransform::TxTranslate, CGAffineTransformMake(1, 0, 0, 1, 3.7, -1.3)},
        {QTransform::TxScale, CGAffineTransformMake(1.37, 0, 0, -0.81, 2.3, 50.1)},
        {QTransform::TxRotate, CGAffineTransformMakeRotation(0.3)},
        {QTransform::TxShear, CGAffineTransformMake(1.1, 0.2, -0.3, 0.9, 13.3, -7.1)},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(int(turn.type));
        // The context's own flip is undone first, so that the transform from user space to
        // pixels is of the kind in the table.
        constexpr int height = 48;
        CGContextRef c = CGRecordingContextCreate(64, height);
        CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, -1, 0, height));
        CGContextConcatCTM(c, turn.ctm);
        const QTransform t = CGDetail::UserToPixels(*c);
        ASSERT_EQ(int(t.type()), int(turn.type));
        auto map = [&](CGFloat x, CGFloat y) { return t.map(QPointF(x, y)); };
        QPainterPath expected;
        for (int copy = 0; copy < 40; ++copy) {
            const double dx = 0.37 * copy;
            CGContextSaveGState(c);
            CGContextTranslateCTM(c, dx, 0);
            CGContextAddPath(c, shape);
            const QTransform moved = CGDetail::UserToPixels(*c);
            CGContextRestoreGState(c);
            struct Replay {
                QPainterPath* path;
                std::function<QPointF(double, double)> at;
            } replay{&expected, [&](double x, double y) { return moved.map(QPointF(x, y)); }};
            CGPathApply(shape, &replay, [](void* info, const CGPathElement* e) {
                auto& r = *static_cast<Replay*>(info);
                auto p = [&](int i) { return r.at(e->points[i].x, e->points[i].y); };
                switch (e->type) {
                case kCGPathElementMoveToPoint:
                    r.path->moveTo(p(0));
                    break;
                case kCGPathElementAddLineToPoint:
                    r.path->lineTo(p(0));
                    break;
                case kCGPathElementAddQuadCurveToPoint:
                    r.path->quadTo(p(0), p(1));
                    break;
                case kCGPathElementAddCurveToPoint:
                    r.path->cubicTo(p(0), p(1), p(2));
                    break;
                case kCGPathElementCloseSubpath:
                    r.path->closeSubpath();
                    break;
                }
            });
        }
        CGContextMoveToPoint(c, 0.7, 0.9);
        CGContextAddLineToPoint(c, 8.8, 1.1);
        CGContextAddCurveToPoint(c, 9.5, 5.2, 3.1, 6.5, 1.6, 4.3);
        CGContextAddQuadCurveToPoint(c, 0.1, 2.9, 0.7, 0.9);
        CGContextClosePath(c);
        CGContextAddRect(c, CGRectMake(2.2, 1.1, 4.7, 3.3));
        expected.moveTo(map(0.7, 0.9));
        expected.lineTo(map(8.8, 1.1));
        expected.cubicTo(map(9.5, 5.2), map(3.1, 6.5), map(1.6, 4.3));
        expected.quadTo(map(0.1, 2.9), map(0.7, 0.9));
        expected.closeSubpath();
        const CGFloat x0 = 2.2, y0 = 1.1, x1 = x0 + CGFloat(4.7), y1 = y0 + CGFloat(3.3);
        expected.moveTo(map(x0, y0));
        expected.lineTo(map(x1, y0));
        expected.lineTo(map(x1, y1));
        expected.lineTo(map(x0, y1));
        expected.closeSubpath();

        const QPainterPath& path = c->path;
        ASSERT_EQ(path.elementCount(), expected.elementCount());
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element got = path.elementAt(i), want = expected.elementAt(i);
            ASSERT_EQ(int(got.type), int(want.type)) << "element " << i;
            ASSERT_EQ(got.x, want.x) << "element " << i;
            ASSERT_EQ(got.y, want.y) << "element " << i;
        }
        CGContextRelease(c);
    }
    CGPathRelease(shape);
}

// A pen wider than the shape it strokes covers the whole of the shape's inside, and a band
// half its width beyond its sides: here a rounded rect 40 × 30 pixels (corner arcs of 2.5 units,
// drawn in oval units under an uneven scale, as the halftone's rounded marks are) stroked 6 units
// wide.
TEST(CGDirectFill, AStrokeWiderThanItsShapeCoversItWhole)
{
    constexpr int width = 80, height = 60;
    Pixels pixels(width * 4, height);
    CGContextRef c = MakeARGB(pixels, width);
    CGContextTranslateCTM(c, 20, 15);
    CGContextScaleCTM(c, 10, 7.5);
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 4, 2);
    CGPathAddArcToPoint(path, nullptr, 4, 4, 2, 4, 1);
    CGPathAddArcToPoint(path, nullptr, 0, 4, 0, 2, 1);
    CGPathAddArcToPoint(path, nullptr, 0, 0, 2, 0, 1);
    CGPathAddArcToPoint(path, nullptr, 4, 0, 4, 2, 1);
    CGPathCloseSubpath(path);
    CGContextAddPath(c, path);
    CGContextSetRGBStrokeColor(c, 0, 0, 1, 1);
    CGContextSetLineWidth(c, 6);
    CGContextStrokePath(c);
    CGPathRelease(path);
    CGContextRelease(c);
    // The rect's inside, and beyond its straight sides: the pen's half width is 3 units, 30
    // pixels across and 22.5 down.
    for (int y = 15; y < 45; ++y)
        for (int x = 20; x < 60; ++x)
            ASSERT_EQ(pixels.word(std::size_t(y), std::size_t(x)), 0xFF0000FFu)
                << "at " << x << ", " << y;
    for (const auto& [x, y] : {std::pair{1, 30}, {78, 30}, {40, 1}, {40, 58}})
        EXPECT_EQ(pixels.word(std::size_t(y), std::size_t(x)), 0xFF0000FFu)
            << "at " << x << ", " << y;
    EXPECT_TRUE(pixels.guardsIntact());
}

TEST(CGDirectFill, TabledCurveWeightsAreTheWeightsWorkedOutInFull)
{
    // Curves of marks take their flattening points from a table; a wrong row of it bends every
    // small curve. Each row must hold exactly what the full computation gives.
    EXPECT_EQ(CGDetail::CubicWeightsFor(0), nullptr);
    EXPECT_EQ(CGDetail::CubicWeightsFor(CGDetail::kTabledSegments + 1), nullptr);
    for (int n : {1, 2, 3, 7, 31, CGDetail::kTabledSegments}) {
        SCOPED_TRACE(n);
        const CGDetail::CubicWeights* row = CGDetail::CubicWeightsFor(n);
        ASSERT_NE(row, nullptr);
        for (int k = 1; k < n; ++k) {
            const CGDetail::CubicWeights full = CGDetail::CubicWeightsAt(k, n);
            EXPECT_EQ(row[k - 1].w0, full.w0);
            EXPECT_EQ(row[k - 1].w1, full.w1);
            EXPECT_EQ(row[k - 1].w2, full.w2);
            EXPECT_EQ(row[k - 1].w3, full.w3);
            EXPECT_NEAR(full.w0 + full.w1 + full.w2 + full.w3, 1.0, 1e-12);
        }
    }
}

namespace {

// The area of `polygon` inside the unit pixel square at (px, py): the polygon clipped to the
// square's four sides, then the shoelace formula.
double AreaInPixel(std::vector<QPointF> polygon, int px, int py)
{
    auto clip = [&](auto inside, auto cross) {
        std::vector<QPointF> out;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        polygon = std::move(out);
    };
    auto atX = [](double x) {
        return [x](QPointF a, QPointF b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    auto atY = [](double y) {
        return [y](QPointF a, QPointF b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    clip([&](QPointF p) { return p.x() >= px; }, atX(px));
    clip([&](QPointF p) { return p.x() <= px + 1; }, atX(px + 1));
    clip([&](QPointF p) { return p.y() >= py; }, atY(py));
    clip([&](QPointF p) { return p.y() <= py + 1; }, atY(py + 1));
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(twice) / 2;
}

} // namespace

TEST(CGDirectFill, CoverageIsTheAreaUnderEachPixelForEitherFillRule)
{
    // Each pixel's byte must be the exact area of the outline over it, to within a level of
    // rounding, however many cells an edge shares its height among (a sliver's long edges cross
    // the whole row, so any error per cell adds up along it) and however many times the outline
    // winds over the pixel (`copies` stacked copies of one polygon: clamped for nonzero, folded
    // for even-odd). Every pixel the outline misses must stay at 0.
    struct RasterCase {
        const char* name;
        std::vector<QPointF> polygon;
        int copies;
    };
    constexpr int kWide = 1500, kTall = 6;
    const std::vector<RasterCase> cases = {
        {"sliver across the row", {{0.3, 1.2}, {1499.6, 1.9}, {1499.6, 1.35}}, 1},
        {"sliver over two rows", {{2.5, 0.7}, {1497.25, 3.6}, {1497.25, 2.1}, {2.5, 0.9}}, 1},
        {"sliver, three times", {{0.3, 1.2}, {1499.6, 1.9}, {1499.6, 1.35}}, 3},
        {"small triangle", {{10.2, 0.4}, {14.9, 4.7}, {8.1, 5.5}}, 1},
        {"small triangle, twice", {{10.2, 0.4}, {14.9, 4.7}, {8.1, 5.5}}, 2},
        {"small triangle, five times", {{10.2, 0.4}, {14.9, 4.7}, {8.1, 5.5}}, 5},
        {"steep edges", {{20.1, 0.05}, {20.9, 5.95}, {23.4, 5.95}, {21.3, 0.05}}, 1},
        // Cut at the clip's sides: the rows keep their coverage up to the right edge, and what
        // lies left of the left edge still winds the pixels right of it.
        {"past the right edge", {{1490.3, 0.6}, {1510.0, 2.2}, {1512.0, 5.1}, {1495.5, 4.4}}, 1},
        {"past the left edge, twice", {{-8.2, 0.5}, {3.7, 1.4}, {-2.0, 5.6}}, 2},
        // Rows whose touched cells start and end well inside the box of the outline.
        {"two spikes",
         {{30.2, 0.1}, {31.0, 5.9}, {60.0, 3.0}, {89.0, 5.9}, {89.8, 0.1}, {60.0, 2.5}},
         1},
    };
    for (const RasterCase& c : cases) {
        for (bool evenOdd : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (evenOdd ? ", even-odd" : ", nonzero"));
            CGDetail::CoverageRaster raster;
            raster.Begin(QRect(0, 0, kWide, kTall));
            for (int copy = 0; copy < c.copies; ++copy)
                for (std::size_t i = 0; i < c.polygon.size(); ++i) {
                    const QPointF a = c.polygon[i], b = c.polygon[(i + 1) % c.polygon.size()];
                    raster.AddLine(a.x(), a.y(), b.x(), b.y());
                }
            std::vector<int> coverage(std::size_t(kWide) * kTall, 0);
            raster.Sweep(evenOdd, [&](int y, int x, int count, const std::uint8_t* bytes) {
                for (int i = 0; i < count; ++i)
                    coverage[std::size_t(y) * kWide + std::size_t(x + i)] = bytes[i];
            });
            int worst = 0;
            for (int y = 0; y < kTall; ++y)
                for (int x = 0; x < kWide; ++x) {
                    double area = c.copies * AreaInPixel(c.polygon, x, y);
                    if (evenOdd) {
                        area = std::fmod(area, 2.0);
                        area = area > 1 ? 2 - area : area;
                    } else {
                        area = std::min(area, 1.0);
                    }
                    const int expected = int(std::lround(area * 255));
                    const int actual = coverage[std::size_t(y) * kWide + std::size_t(x)];
                    if (area < 1e-9) {
                        EXPECT_EQ(actual, 0) << "at " << x << ", " << y;
                    }
                    worst = std::max(worst, std::abs(actual - expected));
                }
            EXPECT_LE(worst, 1);
        }
    }
}

TEST(CGDirectFill, PolylinesCoverAsTheirLinesOneByOne)
{
    // A run of lines added at once keeps its touched cells apart from the raster's and writes
    // them back at the end: it must give the bytes of the same lines added one at a time, open
    // and closed, inside the clip (AddLineInside) and reaching past it (AddLine), after a line
    // added alone elsewhere (whose touched cells the run's must widen, not replace), with steps
    // within a cell, across rows and across columns.
    const QRect clip(3, 2, 40, 30);
    CGTest::Random random{777};
    auto sweep = [&](CGDetail::CoverageRaster& raster) { return SweptCoverage(raster, clip, -1); };
    for (int trial = 0; trial < 60; ++trial) {
        const bool inside = trial % 2 == 0, close = trial % 3 != 0;
        const double step = trial % 4 < 2 ? 0.9 : 6.0;
        SCOPED_TRACE(std::to_string(trial));
        // Inside: within the clip by a margin; otherwise up to several pixels past each side.
        const double margin = inside ? 0.01 : -6.0;
        auto clamped = [&](double v, double lo, double hi) {
            return std::clamp(v, lo + margin, hi - margin);
        };
        std::vector<QPointF> points;
        QPointF p(random.Between(clip.left() + 1, clip.right()),
                  random.Between(clip.top() + 1, clip.bottom()));
        const int count = 2 + int(random.Between(0, 14));
        for (int i = 0; i < count; ++i) {
            points.push_back(p);
            p = QPointF(
                clamped(p.x() + random.Between(-step, step), clip.left(), clip.right() + 1),
                clamped(p.y() + random.Between(-step, step), clip.top(), clip.bottom() + 1));
        }
        CGDetail::CoverageRaster one, run;
        one.Begin(clip);
        run.Begin(clip);
        for (CGDetail::CoverageRaster* raster : {&one, &run})
            raster->AddLine(clip.left() + 1.5, clip.top() + 0.5, clip.left() + 2.25,
                            clip.top() + 3.75);
        run.AddPolyline(points.data(), int(points.size()), close, inside);
        for (std::size_t i = 0; i + 1 < points.size() + (close ? 1 : 0); ++i) {
            const QPointF& a = points[i];
            const QPointF& b = points[(i + 1) % points.size()];
            if (inside)
                one.AddLineInside(a.x(), a.y(), b.x(), b.y());
            else
                one.AddLine(a.x(), a.y(), b.x(), b.y());
        }
        ASSERT_EQ(sweep(one), sweep(run));
    }
}

TEST(CGDirectFill, ClosedRunsCoverAsTheirPolylinesOneByOne)
{
    // Closed runs added at once (a ring's two sides) share one run of lines and take their
    // touched cells from the box of all their points: they must give the bytes of each run added
    // as a closed polyline of its own, whether all lie inside the clip (by the margin or just
    // past it), some reach past it, or a run is empty, and after a line added alone elsewhere.
    // Inside, the same runs bounded by a box wider than their points' (a ring's reach, up to a
    // few pixels more on each side, within the clip) must give the same bytes too: the sweep
    // passes over the wider box's empty cells and rows.
    const QRect clip(5, 4, 36, 28);
    CGTest::Random random{2026};
    auto sweep = [&](CGDetail::CoverageRaster& raster) { return SweptCoverage(raster, clip, -1); };
    // Each raster starts with the same line added alone, away from the runs.
    auto begin = [&](CGDetail::CoverageRaster& raster) {
        raster.Begin(clip);
        raster.AddLine(clip.left() + 0.5, clip.top() + 20.5, clip.left() + 1.75,
                       clip.top() + 26.25);
    };
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE(std::to_string(trial));
        const bool inside = trial % 2 == 0, claimInside = trial % 4 == 0;
        const double margin = inside ? 0.01 : -5.0;
        const int runs = 1 + trial % 3;
        int counts[3] = {};
        std::vector<QPointF> points;
        for (int r = 0; r < runs; ++r) {
            counts[r] = trial % 7 == 3 && r == runs - 1 ? 0 : 3 + int(random.Next() % 8u);
            const QPointF centre(random.Between(clip.left() + 4, clip.right() - 3),
                                 random.Between(clip.top() + 4, clip.bottom() - 3));
            const double radius = random.Between(0.4, 9.0);
            for (int i = 0; i < counts[r]; ++i) {
                const double angle = 6.283185307179586 * (i + random.Between(0, 0.8)) / counts[r];
                points.emplace_back(std::clamp(centre.x() + radius * std::cos(angle),
                                               clip.left() + margin, clip.right() + 1 - margin),
                                    std::clamp(centre.y() + radius * std::sin(angle),
                                               clip.top() + margin, clip.bottom() + 1 - margin));
            }
        }
        CGDetail::CoverageRaster each, together;
        begin(each);
        begin(together);
        together.AddClosedPolylines(points.data(), counts, runs, inside && claimInside);
        const QPointF* run = points.data();
        for (int r = 0; r < runs; run += counts[r], ++r)
            each.AddPolyline(run, counts[r], true, inside && claimInside);
        const std::vector<int> expected = sweep(each);
        ASSERT_EQ(expected, sweep(together));
        if (!inside || points.empty())
            continue;
        // (QRectF's union passes over rects of no size, as a lone point's.)
        QRectF bounds(points[0], points[0]);
        for (const QPointF& p : points)
            bounds.setCoords(std::min(bounds.left(), p.x()), std::min(bounds.top(), p.y()),
                             std::max(bounds.right(), p.x()), std::max(bounds.bottom(), p.y()));
        const double inner = 0.01;
        bounds.setCoords(
            std::max(clip.left() + inner, bounds.left() - random.Between(0, 3)),
            std::max(clip.top() + inner, bounds.top() - random.Between(0, 3)),
            std::min(clip.right() + 1 - inner, bounds.right() + random.Between(0, 3)),
            std::min(clip.bottom() + 1 - inner, bounds.bottom() + random.Between(0, 3)));
        CGDetail::CoverageRaster within;
        begin(within);
        within.AddClosedPolylinesWithin(points.data(), counts, runs, bounds);
        ASSERT_EQ(expected, sweep(within));
    }
}

TEST(CGDirectFill, RingOffsetsCoverAsTheirPlacedPoints)
{
    // A ring drawn again works out each point from its corner and scaled offset as its lines are
    // accumulated: the bytes must be those of the same points placed first and added as closed
    // runs within the same bounds, for rings of one side (the second run empty) and of two,
    // small marks and larger ones, pens scaled down and up, after a line added alone elsewhere.
    const QRect clip(3, 6, 30, 24);
    CGTest::Random random{4242};
    auto sweep = [&](CGDetail::CoverageRaster& raster) { return SweptCoverage(raster, clip, -1); };
    auto begin = [&](CGDetail::CoverageRaster& raster) {
        raster.Begin(clip);
        raster.AddLine(clip.left() + 0.25, clip.top() + 18.5, clip.left() + 2.5,
                       clip.top() + 23.75);
    };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(std::to_string(trial));
        const int corners = 3 + int(random.Next() % 6u);
        const double size = trial % 3 == 0 ? random.Between(2, 8) : random.Between(0.6, 3);
        const QPointF centre(random.Between(clip.left() + 10, clip.right() - 9),
                             random.Between(clip.top() + 10, clip.bottom() - 9));
        std::vector<QPointF> corner;
        for (int i = 0; i < corners; ++i) {
            const double angle = 6.283185307179586 * (i + random.Between(0, 0.5)) / corners;
            corner.emplace_back(centre.x() + size * std::cos(angle),
                                centre.y() + size * std::sin(angle));
        }
        const double scale = random.Between(0.05, 3);
        const int counts[2] = {corners + int(random.Next() % unsigned(corners + 1)),
                               trial % 4 == 1 ? 0 : corners};
        CGDetail::RingOffset chains[2][32];
        std::vector<QPointF> placed;
        for (int chain = 0; chain < 2; ++chain)
            for (int i = 0; i < counts[chain]; ++i) {
                CGDetail::RingOffset& o = chains[chain][i];
                o = {i % corners, random.Between(-1.5, 1.5), random.Between(-1.5, 1.5)};
                const QPointF& c = corner[std::size_t(o.corner)];
                placed.emplace_back(c.x() + o.dx * scale, c.y() + o.dy * scale);
            }
        QRectF bounds(placed[0], placed[0]);
        for (const QPointF& p : placed)
            bounds.setCoords(std::min(bounds.left(), p.x()), std::min(bounds.top(), p.y()),
                             std::max(bounds.right(), p.x()), std::max(bounds.bottom(), p.y()));
        bounds.adjust(-random.Between(0, 1), -random.Between(0, 1), random.Between(0, 1),
                      random.Between(0, 1));
        CGDetail::CoverageRaster points, offsets;
        begin(points);
        begin(offsets);
        points.AddClosedPolylinesWithin(placed.data(), counts, 2, bounds);
        const CGDetail::RingOffset* const runs[2] = {chains[0], chains[1]};
        offsets.AddRingWithin(corner.data(), runs, scale, counts, 2, bounds);
        ASSERT_EQ(sweep(points), sweep(offsets));
    }
}

TEST(CGDirectFill, CurvesCutAtTheClipCoverAsTheirPaths)
{
    // A lone cubic (as the ellipse road adds those that reach past the clip) and a path of the
    // same cubic, closed by a line, must give the same bytes: the cubic's pieces that lie
    // within the clip go into one run, whose touched cells must join the raster's, and those
    // that reach past it are cut. Control points up to several pixels past each side.
    const QRect clip(4, 3, 30, 20);
    CGTest::Random random{99};
    auto sweep = [&](CGDetail::CoverageRaster& raster) { return SweptCoverage(raster, clip, -1); };
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(std::to_string(trial));
        QPointF p[4];
        for (QPointF& point : p)
            point = QPointF(random.Between(clip.left() - 6, clip.right() + 7),
                            random.Between(clip.top() - 6, clip.bottom() + 7));
        QPainterPath path(p[0]);
        path.cubicTo(p[1], p[2], p[3]);
        path.closeSubpath();
        CGDetail::CoverageRaster lone, whole;
        lone.Begin(clip);
        whole.Begin(clip);
        lone.AddCubic(p[0], p[1], p[2], p[3]);
        lone.AddLine(p[3].x(), p[3].y(), p[0].x(), p[0].y());
        whole.AddPath(path);
        ASSERT_EQ(sweep(lone), sweep(whole));
    }
}

TEST(CGDirectFill, AReusedRasterKeepsNothingOfItsLastFill)
{
    // A run inside the clip takes its touched cells from the box of its points, while the walk
    // down a steep line works its x out step by step and may round across a column's edge: the
    // cells it writes must still lie within the box the sweep zeroes, or they would show in the
    // next fill. Outlines with steep edges ending on and just beside whole columns are filled
    // one after the other through one raster; each must give the bytes of a fresh one.
    const QRect clip(0, 0, 24, 40);
    CGTest::Random random{4242};
    auto sweep = [&](CGDetail::CoverageRaster& raster) { return SweptCoverage(raster, clip, 0); };
    const double nudges[] = {0.0, 1e-13, -1e-13, 4e-15, -4e-15, -1e-14, 1e-14, 0.5};
    CGDetail::CoverageRaster reused;
    for (int trial = 0; trial < 1000; ++trial) {
        SCOPED_TRACE(std::to_string(trial));
        std::vector<QPointF> points;
        for (int i = 0; i < 4; ++i) {
            const double x = 2 + int(random.Next() % 20u) + nudges[int(random.Next() % 8u)];
            const double y = 0.3 + int(random.Next() % 39u) + nudges[int(random.Next() % 8u)];
            points.emplace_back(x, y);
        }
        CGDetail::CoverageRaster fresh;
        fresh.Begin(clip);
        reused.Begin(clip);
        for (CGDetail::CoverageRaster* raster : {&fresh, &reused})
            raster->AddPolyline(points.data(), int(points.size()), true, true);
        ASSERT_EQ(sweep(reused), sweep(fresh));
    }
}

TEST(CGDirectFill, SweptRowsAreThePlainRowsBytes)
{
    // The sweep takes each row's running sum and its coverage bytes four cells at a time. Over
    // rows of every width from 1 to 255, of cells that wind up and down by up to a few whole
    // pixels (so that the sums cross zero, pass a pixel and fold), both fill rules must give the
    // plain row's bytes, leave every cell zeroed and write nothing past the row.
    constexpr std::uint8_t kGuardByte = 0xA5;
    CGTest::Random random{12345};
    for (int count = 1; count <= 255; ++count)
        for (bool evenOdd : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (evenOdd ? " even-odd" : " nonzero"));
            std::vector<std::int32_t> cells(static_cast<std::size_t>(count));
            for (std::int32_t& cell : cells)
                cell = std::int32_t(random.Next() % (6 * CGDetail::kCoverageOne)) -
                       3 * CGDetail::kCoverageOne;
            std::vector<std::int32_t> plainCells = cells;
            std::vector<std::uint8_t> swept(std::size_t(count) + 16, kGuardByte),
                plain(std::size_t(count), 0);
            if (evenOdd) {
                CGDetail::RasterDetail::SweepRow<true>(cells.data(), count, swept.data());
                CGDetail::RasterDetail::SweepRowPlain<true>(plainCells.data(), count, plain.data());
            } else {
                CGDetail::RasterDetail::SweepRow<false>(cells.data(), count, swept.data());
                CGDetail::RasterDetail::SweepRowPlain<false>(plainCells.data(), count,
                                                             plain.data());
            }
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(int(swept[std::size_t(i)]), int(plain[std::size_t(i)])) << "at " << i;
                ASSERT_EQ(cells[std::size_t(i)], 0) << "at " << i;
            }
            for (std::size_t i = std::size_t(count); i < swept.size(); ++i)
                ASSERT_EQ(swept[i], kGuardByte) << "past the row at " << i;
        }
}

TEST(CGDirectFill, WideRowsBlendAsPixelByPixel)
{
    // Rows of ARGB pixels are blended a block of pixels at a time, with the row's last few pixels
    // as a block too where the row has room for it, else one at a time; blocks that nothing
    // covers are left as they are, blocks an opaque colour covers whole take it, and blocks a
    // translucent one covers whole skip the coverage. A shape 13 pixels wide filled in one go
    // must leave exactly the bytes of the same shape filled as 13 one-pixel columns (rows of one
    // pixel each), over a background of assorted pixels (some of them not validly
    // premultiplied), in opaque and translucent colours, with and without a picture mask: a
    // rect, and a frame (even-odd, with a hole of five columns) whose rows run full, empty and
    // full again; away from the bitmap's right side, and against it (where the last columns go
    // one at a time). The frame's edges lie on quarter pixels, where the rect road's and the
    // outline road's coverage are both exact.
    constexpr int width = 20, height = 7, across = 13;
    auto background = [](Pixels& pixels) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t a = std::uint32_t(x * 37 + y * 91) & 0xFFu;
                const std::uint32_t word = (x + y) % 5 == 0
                                               ? 0x20FFFFFFu
                                               : a << 24 | (a * 3 / 4) << 16 | (a / 2) << 8 | a / 5;
                pixels.setWord(std::size_t(y), std::size_t(x), word);
            }
    };
    struct Colour {
        CGFloat r, g, b, a, alpha;
    };
    CGImageRef mask = PatternedMask(width, height, 53);
    for (int left : {3, width - across})
        for (bool frame : {false, true})
            for (const Colour& colour :
                 {Colour{0.9, 0.4, 0.1, 1, 1}, Colour{0.9, 0.4, 0.1, 0.6, 0.8},
                  Colour{0.2, 0.7, 1, 0.3, 1}})
                for (bool masked : {false, true}) {
                    SCOPED_TRACE(std::string(frame ? "frame at " : "rect at ") +
                                 std::to_string(left) + ", " +
                                 std::to_string(colour.a * colour.alpha) +
                                 (masked ? ", masked" : ""));
                    Pixels whole(width * 4, height), columns(width * 4, height);
                    background(whole);
                    background(columns);
                    auto fill = [&](Pixels& pixels, int x, int w) {
                        CGContextRef c = MakeARGB(pixels, width);
                        if (masked)
                            CGContextClipToMask(c, CGRectMake(0, 0, width, height), mask);
                        CGContextSetRGBFillColor(c, colour.r, colour.g, colour.b, colour.a);
                        CGContextSetAlpha(c, colour.alpha);
                        if (!frame) {
                            CGContextAddRect(c, CGRectMake(x, 0.3, w, 5.3));
                            CGContextFillPath(c);
                        } else {
                            CGContextAddRect(c, CGRectMake(x, 0.5, w, 5.25));
                            const double holeFrom = std::max<double>(x, left + 4),
                                         holeTo = std::min<double>(x + w, left + 9);
                            if (holeFrom < holeTo)
                                CGContextAddRect(
                                    c, CGRectMake(holeFrom, 1.25, holeTo - holeFrom, 3.25));
                            CGContextEOFillPath(c);
                        }
                        CGContextRelease(c);
                    };
                    fill(whole, left, across);
                    for (int x = left; x < left + across; ++x)
                        fill(columns, x, 1);
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            ASSERT_EQ(whole.word(std::size_t(y), std::size_t(x)),
                                      columns.word(std::size_t(y), std::size_t(x)))
                                << "at " << x << ", " << y;
                    EXPECT_TRUE(whole.guardsIntact());
                }
    CGImageRelease(mask);
}
// A stroke covers what lies within half its width of its path, as area. A dot narrower than the
// pen becomes a disc of its radius plus the half width, a wider one a ring of area 2π r w; a
// dash with round caps is its band plus one disc of the pen. The summed coverage must be that
// area (less what the flattening's chords cut off, more what the caps' straddling steps add); a
// pixel that the outline winds over twice must not count twice.
TEST(CGDirectFill, StrokesCoverTheAreaWithinHalfThePenOfTheirPath)
{
    constexpr int size = 32;
    constexpr double pi = std::numbers::pi;
    auto covered = [](double width, const std::function<void(CGContextRef)>& draw) {
        Pixels pixels(size * 4, size);
        CGContextRef c = MakeARGB(pixels, size);
        CGContextSetRGBStrokeColor(c, 0.8, 0.1, 0.1, 1);
        CGContextSetLineWidth(c, width);
        draw(c);
        CGContextRelease(c);
        EXPECT_TRUE(pixels.guardsIntact());
        double area = 0;
        for (std::size_t y = 0; y < size; ++y)
            for (std::size_t x = 0; x < size; ++x)
                area += pixels.row(y)[x * 4 + 3] / 255.0;
        return area;
    };
    for (const double width : {1.0, 2.5})
        for (const double diameter : {0.2, 0.5, 0.9, 1.3, 2.0, 3.2, 5.0}) {
            const double area = covered(width, [&](CGContextRef c) {
                CGContextStrokeEllipseInRect(c, CGRectMake(10.3, 10.7, diameter, diameter));
            });
            const double r = diameter / 2, h = width / 2;
            const double exact = r <= h ? pi * (r + h) * (r + h) : 4 * pi * r * h;
            EXPECT_NEAR(area, exact, 0.08 + 0.015 * exact)
                << "dot of diameter " << diameter << ", width " << width;
        }
    for (const double width : {0.8, 1.0, 2.5, 6.0}) {
        const double length = 7.5, angle = 0.7;
        const double area = covered(width, [&](CGContextRef c) {
            CGContextSetLineCap(c, kCGLineCapRound);
            CGContextMoveToPoint(c, 12.2, 12.6);
            CGContextAddLineToPoint(c, 12.2 + length * std::cos(angle),
                                    12.6 + length * std::sin(angle));
            CGContextStrokePath(c);
        });
        const double h = width / 2;
        const double exact = 2 * h * length + pi * h * h;
        EXPECT_NEAR(area, exact, 0.05 + 0.005 * exact) << "round-capped dash, width " << width;
    }
    // Convex rings with mitred corners. Where the inner side keeps every edge, the stroke is the
    // band of half widths either side of the perimeter P: 2 P h. Where the pen fills the ring,
    // it is the outer side: A + P h + h² Σ tan(θ / 2) over the turns θ. A turned thin rect whose
    // box is wider than the pen, and a pentagon whose short side's corners turn unequally, are
    // told apart by the whole ring, not corner by corner: a detour through a corner would wind
    // the bands' overlap there twice.
    struct Ring {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double angle, width;
        bool filled;
    };
    const std::vector<std::pair<double, double>> thin = {{0, 0}, {9, 0}, {9, 1.2}, {0, 1.2}};
    const std::vector<std::pair<double, double>> pentagon = {
        {0, 0}, {9, 0}, {9, 4}, {7.6, 5.2}, {0, 6}};
    const Ring rings[] = {
        {"turned thin rect, narrow pen", thin, 0.4, 0.9, false},
        {"turned thin rect, pen across it", thin, 0.4, 2.0, true},
        {"turned sliver, pen across it", {{0, 0}, {12, 0}, {12, 0.3}, {0, 0.3}}, 0.3, 1.5, true},
        {"turned long rect, pen far across it",
         {{0, 0}, {12, 0}, {12, 0.6}, {0, 0.6}},
         0.7,
         3.0,
         true},
        {"pentagon, short side's inner edge kept", pentagon, 0.2, 4.4, false},
        {"pentagon, thin pen", pentagon, 0.2, 1.0, false},
    };
    for (const Ring& ring : rings) {
        const std::size_t n = ring.points.size();
        std::vector<std::pair<double, double>> turned;
        for (const auto& [x, y] : ring.points)
            turned.emplace_back(9.5 + x * std::cos(ring.angle) - y * std::sin(ring.angle),
                                8.5 + x * std::sin(ring.angle) + y * std::cos(ring.angle));
        const double area = covered(ring.width, [&](CGContextRef c) {
            CGContextMoveToPoint(c, turned[0].first, turned[0].second);
            for (std::size_t i = 1; i < n; ++i)
                CGContextAddLineToPoint(c, turned[i].first, turned[i].second);
            CGContextClosePath(c);
            CGContextStrokePath(c);
        });
        double perimeter = 0, inside = 0, tangents = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& [ax, ay] = ring.points[i];
            const auto& [bx, by] = ring.points[(i + 1) % n];
            const auto& [cx, cy] = ring.points[(i + 2) % n];
            perimeter += std::hypot(bx - ax, by - ay);
            inside += (ax * by - bx * ay) / 2;
            const double turn = std::abs(std::atan2((bx - ax) * (cy - by) - (by - ay) * (cx - bx),
                                                    (bx - ax) * (cx - bx) + (by - ay) * (cy - by)));
            tangents += std::tan(turn / 2);
        }
        const double h = ring.width / 2;
        const double exact =
            ring.filled ? std::abs(inside) + perimeter * h + h * h * tangents : 2 * perimeter * h;
        // Straight edges only: the coverage bytes' rounding is all the error there is.
        EXPECT_NEAR(area, exact, 0.03 + 0.0005 * exact) << ring.name;
    }
    // With round joins the stroke is every point within half the pen of the outline, counted
    // here on a grid of twentieths of a pixel. The pentagon under the widest pen, and the
    // hexagon, keep a hole that some of their sides, moved in by half the pen, no longer reach;
    // both ways round.
    const std::vector<std::pair<double, double>> hexagon = {
        {5.526, 4.476}, {5.479, 3.974}, {0.896, 0.654}, {0.49, 1.842}, {4.004, 5.5}, {4.353, 5.54}};
    struct RoundRing {
        const char* name;
        const std::vector<std::pair<double, double>>* points;
        double width;
        bool reversed;
    };
    const RoundRing roundRings[] = {
        {"pentagon, thin pen", &pentagon, 1.0, false},
        {"pentagon, short side's inner edge kept", &pentagon, 4.4, true},
        {"pentagon, short side's inner edge gone", &pentagon, 5.2, false},
        {"pentagon, short side's inner edge gone, reversed", &pentagon, 5.2, true},
        {"hexagon with two short sides, their inner edges gone", &hexagon, 1.0, false},
        {"hexagon with two short sides, their inner edges gone, reversed", &hexagon, 1.0, true},
    };
    for (const RoundRing& ring : roundRings) {
        std::vector<std::pair<double, double>> points;
        for (const auto& [x, y] : *ring.points)
            points.emplace_back(9.5 + x, 8.5 + y);
        if (ring.reversed)
            std::reverse(points.begin(), points.end());
        const std::size_t n = points.size();
        const double area = covered(ring.width, [&](CGContextRef c) {
            CGContextSetLineJoin(c, kCGLineJoinRound);
            CGContextMoveToPoint(c, points[0].first, points[0].second);
            for (std::size_t i = 1; i < n; ++i)
                CGContextAddLineToPoint(c, points[i].first, points[i].second);
            CGContextClosePath(c);
            CGContextStrokePath(c);
        });
        const double h = ring.width / 2, step = 0.05;
        long within = 0;
        for (double y = step / 2; y < size; y += step)
            for (double x = step / 2; x < size; x += step) {
                double nearest = size;
                for (std::size_t i = 0; i < n; ++i) {
                    const auto& [ax, ay] = points[i];
                    const auto& [bx, by] = points[(i + 1) % n];
                    const double dx = bx - ax, dy = by - ay;
                    const double t =
                        std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    nearest = std::min(nearest, std::hypot(x - ax - t * dx, y - ay - t * dy));
                }
                within += nearest <= h;
            }
        const double exact = double(within) * step * step;
        EXPECT_NEAR(area, exact, 0.05 + 0.002 * exact) << ring.name;
    }
}

// A step back of a rounding's length (where two arcs worked out apart meet, float arithmetic
// leaves steps of a ten-millionth of a pixel) has no direction of its own: the stroke of a path
// with one, at a corner, at the end of an open path or where a closed one comes back to its
// start, is the stroke of the path without it, whatever the join and the pen (it used to turn
// the end's cap or the closing join round: marks up to 255 levels off).
TEST(CGDirectFill, StrokesPassOverStepsOfARoundingsLength)
{
    constexpr int size = 32;
    const std::vector<std::pair<double, double>> shape = {{3, 2},  {9, 1}, {12, 5},
                                                          {10, 9}, {4, 8}, {1.5, 5}};
    const std::size_t n = shape.size();
    for (const bool closed : {true, false})
        for (const CGLineJoin join : {kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel})
            for (const double width : {0.7, 1.9, 4.13})
                for (const double scale : {1.0, 1.2})
                    for (std::size_t at = 0; at < n; ++at) {
                        SCOPED_TRACE(std::string(closed ? "closed" : "open") + ", join " +
                                     std::to_string(int(join)) + ", width " +
                                     std::to_string(width) + ", scale " + std::to_string(scale) +
                                     ", step at " + std::to_string(at));
                        Pixels plain(size * 4, size), stepped(size * 4, size);
                        for (const bool step : {false, true}) {
                            CGContextRef c = MakeARGB(step ? stepped : plain, size);
                            CGContextConcatCTM(c,
                                               CGAffineTransformMake(scale, 0, 0, scale, 6.3, 5.6));
                            CGContextSetLineJoin(c, join);
                            CGContextSetLineWidth(c, width);
                            CGContextSetRGBStrokeColor(c, 0, 0, 0, 1);
                            CGContextMoveToPoint(c, shape[0].first, shape[0].second);
                            for (std::size_t i = 1; i < (closed ? n + 1 : n); ++i) {
                                const auto& p = shape[i % n];
                                const auto& q = shape[i - 1];
                                CGContextAddLineToPoint(c, p.first, p.second);
                                if (step && i % n == at) {
                                    const double dx = p.first - q.first, dy = p.second - q.second;
                                    const double back = 1.4e-7 / std::hypot(dx, dy);
                                    CGContextAddLineToPoint(c, p.first - dx * back,
                                                            p.second - dy * back);
                                }
                            }
                            if (closed)
                                CGContextClosePath(c);
                            CGContextStrokePath(c);
                            CGContextRelease(c);
                        }
                        for (std::size_t y = 0; y < size; ++y)
                            for (std::size_t x = 0; x < size; ++x)
                                ASSERT_LE(std::abs(A(plain.word(y, x)) - A(stepped.word(y, x))), 1)
                                    << "at " << x << ", " << y;
                    }
}
