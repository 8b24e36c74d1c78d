// Strokes of one arc taken in closed form (CGArcCoverage.h) against the outline road they
// replace (the stroke outliner scan-converted by the CoverageRaster), which is what the same arc
// draws when it is not known as one arc. The closed form is within 0.06 of a pixel of the band's
// area in every pixel (see EachPixelIsTheBandsAreaInIt); the outline road flattens the circles to
// within a tenth of a pixel and sets its round caps out to keep the disc's area, which moves a
// thin band's edge pixels by up to a quarter of a pixel. So the two differ at edges by at most
// kEdgeLevels on a byte and by under kMeanLevels on average over the pixels either draws. The
// darkness of a mark is kept: its pixels add up to the band's exact area within kAreaShare of it,
// or kAreaPixels of a pixel for marks of about a pixel.
#include "CGTestSupport.h"

#include "CoreGraphics/CGArcCoverage.h"
#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/CGRecordingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace CGTest;

namespace {

constexpr int kEdgeLevels = 64;
constexpr double kMeanLevels = 7.0;
constexpr double kAreaShare = 0.03, kAreaPixels = 0.07;
constexpr double kPi = std::numbers::pi;

struct Arc {
    double cx, cy, radius, start, end;
    bool clockwise;
};

// The identity given as a transform: the points CGPathAddArc makes under it are the points it
// makes with none, but the path is not known as one arc, so its stroke takes the outline road.
const CGAffineTransform kIdentity = CGAffineTransformIdentity;

// Adds the arc to the context's path either as CGContextAddArc builds it (the closed form may
// take its stroke) or as a built path on the outline road, the same points either way.
void AddArc(CGContextRef c, const Arc& a, bool closedForm)
{
    CGContextBeginPath(c);
    if (closedForm) {
        CGContextAddArc(c, a.cx, a.cy, a.radius, a.start, a.end, a.clockwise ? 1 : 0);
        return;
    }
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddArc(path, &kIdentity, a.cx, a.cy, a.radius, a.start, a.end, a.clockwise);
    CGContextAddPath(c, path);
    CGPathRelease(path);
}

struct Difference {
    int worst = 0;
    double mean = 0;
    int drawn = 0;
};

// Over a cleared background: every byte either road changed counts as drawn.
Difference Compare(const Pixels& a, const Pixels& b)
{
    Difference d;
    double total = 0;
    for (std::size_t i = 0; i < a.rowBytes * a.rows; ++i) {
        const std::size_t at = kGuardBytes + i;
        const int diff = std::abs(int(a.storage[at]) - int(b.storage[at]));
        d.worst = std::max(d.worst, diff);
        total += diff;
        d.drawn += a.storage[at] != 0 || b.storage[at] != 0;
    }
    d.mean = total / std::max(d.drawn, 1);
    return d;
}

// The arc as the stroke of CGContextAddArc at (cx, cy) in a 64 × 64 ARGB context under a scale
// and a move, through the closed form or the outline road: the alpha bytes.
struct Stroke {
    Arc arc;
    double width;
    CGLineCap cap;
};

Pixels Draw(const Stroke& s, bool closedForm, double scale = 1)
{
    constexpr int size = 64;
    Pixels pixels(size * 4, size);
    CGContextRef c = MakeARGB(pixels, size);
    CGContextTranslateCTM(c, 0.37, 0.81);
    CGContextScaleCTM(c, scale, scale);
    CGContextSetRGBStrokeColor(c, 0.2, 0.3, 0.9, 1);
    CGContextSetLineWidth(c, s.width);
    CGContextSetLineCap(c, s.cap);
    AddArc(c, s.arc, closedForm);
    CGContextStrokePath(c);
    CGContextRelease(c);
    EXPECT_TRUE(pixels.guardsIntact());
    return pixels;
}

double AlphaArea(Pixels& pixels)
{
    double area = 0;
    for (std::size_t y = 0; y < pixels.rows; ++y)
        for (std::size_t x = 0; x < pixels.rowBytes / 4; ++x)
            area += pixels.row(y)[4 * x + 3] / 255.0;
    return area;
}

// The sweep (radians) of the arc as drawn.
double SweepOf(const Arc& a)
{
    return std::abs(CGDetail::ArcSweep(a.start, a.end, a.clockwise));
}

bool TakesClosedForm(const Stroke& s, double scale)
{
    CGDetail::ArcBand band;
    band.radius = s.arc.radius * scale;
    band.sweep = CGDetail::ArcSweep(s.arc.start, s.arc.end, s.arc.clockwise);
    band.startX = std::cos(s.arc.start);
    band.startY = std::sin(s.arc.start);
    band.endX = std::cos(s.arc.start + band.sweep);
    band.endY = std::sin(s.arc.start + band.sweep);
    CGDetail::ArcCoverage coverage;
    return coverage.Prepare(band, s.width * scale / 2, s.cap == kCGLineCapRound);
}

} // namespace

// A table of radii, sweeps, widths and caps, from the halftone's short thick marks to long thin
// arcs past a half turn, each through both roads: the bytes within the edge tolerance, and each
// road's pixels adding up to the band's exact area.
TEST(CGArcCoverage, StrokesMatchTheOutlineRoadAndKeepTheirArea)
{
    const double radii[] = {4.6, 9.3, 21.7};
    const double sweeps[] = {0.12, 0.45, 1.3, 2.6, 4.4};
    const double widths[] = {0.4, 1.1, 2.8, 5.0};
    int taken = 0, cases = 0;
    for (const CGLineCap cap : {kCGLineCapRound, kCGLineCapButt})
        for (const double radius : radii)
            for (const double sweep : sweeps)
                for (const double width : widths)
                    for (const bool clockwise : {false, true}) {
                        const double start = 0.3 + radius;
                        const Stroke s{{31.9, 32.3, radius, start,
                                        clockwise ? start - sweep : start + sweep, clockwise},
                                       width,
                                       cap};
                        const bool closedForm = TakesClosedForm(s, 1);
                        ++cases;
                        taken += closedForm;
                        Pixels fast = Draw(s, true), exact = Draw(s, false);
                        const Difference d = Compare(fast, exact);
                        SCOPED_TRACE("radius " + std::to_string(radius) + ", sweep " +
                                     std::to_string(sweep) + ", width " + std::to_string(width) +
                                     (cap == kCGLineCapRound ? ", round" : ", butt") +
                                     (clockwise ? ", clockwise" : ""));
                        if (!closedForm) {
                            EXPECT_EQ(d.worst, 0);
                            continue;
                        }
                        EXPECT_LE(d.worst, kEdgeLevels);
                        EXPECT_LE(d.mean, kMeanLevels);
                        const double h = width / 2;
                        const double area = 2 * h * SweepOf(s.arc) * radius +
                                            (cap == kCGLineCapRound ? kPi * h * h : 0);
                        EXPECT_NEAR(AlphaArea(fast), area, kAreaPixels + kAreaShare * area);
                        EXPECT_NEAR(AlphaArea(exact), area, kAreaPixels + kAreaShare * area);
                    }
    // The table is meant to reach both roads.
    EXPECT_GT(taken, cases / 3);
    EXPECT_LT(taken, cases);
}

// The closed form pixel by pixel against the band's own area in each pixel, counted on a fine
// grid (an independent reckoning: angles by arctangent, ends by distance). Each straight-edge
// coverage is exact but for its circle's bend (1 / (8 r) of a pixel); the product at the end
// corners and the caps' small discs add the rest: kPixelShare of a pixel at most.
TEST(CGArcCoverage, EachPixelIsTheBandsAreaInIt)
{
    constexpr double kPixelShare = 0.06;
    constexpr int kGrid = 16;
    struct Band {
        double cx, cy, radius, start, sweep, halfWidth;
        bool round;
    };
    const Band bands[] = {
        {20.3, 18.9, 12.4, 0.4, 0.25, 1.4, true},  {20.3, 18.9, 12.4, 0.4, 0.25, 1.4, false},
        {17.6, 19.2, 6.1, 2.0, -1.7, 0.9, true},   {17.6, 19.2, 6.1, 2.0, -1.7, 2.5, false},
        {21.0, 20.0, 14.2, -0.8, 4.9, 0.3, true},  {21.0, 20.0, 14.2, -0.8, 4.9, 0.3, false},
        {19.5, 21.5, 9.7, 3.3, 1.5708, 2.6, true}, {19.5, 21.5, 9.7, 3.3, -2.9, 0.6, false},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE("radius " + std::to_string(b.radius) + ", sweep " + std::to_string(b.sweep) +
                     ", half width " + std::to_string(b.halfWidth) + (b.round ? ", round" : ""));
        CGDetail::ArcBand arc;
        arc.cx = b.cx;
        arc.cy = b.cy;
        arc.radius = b.radius;
        arc.sweep = b.sweep;
        arc.startX = std::cos(b.start);
        arc.startY = std::sin(b.start);
        arc.endX = std::cos(b.start + b.sweep);
        arc.endY = std::sin(b.start + b.sweep);
        CGDetail::ArcCoverage coverage;
        ASSERT_TRUE(coverage.Prepare(arc, b.halfWidth, b.round));
        constexpr int size = 42;
        std::vector<double> fast(size * size, 0.0);
        coverage.Sweep(QRect(0, 0, size, size),
                       [&](int y, int x, int count, const std::uint8_t* bytes) {
                           for (int i = 0; i < count; ++i)
                               fast[std::size_t(y * size + x + i)] = bytes[i] / 255.0;
                       });
        // Inside the band: within the sweep, within h of the circle; round caps add the discs.
        const double lo = std::min(b.start, b.start + b.sweep), span = std::abs(b.sweep);
        auto inside = [&](double x, double y) {
            const double dx = x - b.cx, dy = y - b.cy;
            double angle = std::atan2(dy, dx) - lo;
            angle -= 2 * kPi * std::floor(angle / (2 * kPi));
            if (angle <= span && std::abs(std::hypot(dx, dy) - b.radius) <= b.halfWidth)
                return true;
            if (!b.round)
                return false;
            for (const double a : {b.start, b.start + b.sweep})
                if (std::hypot(x - b.cx - b.radius * std::cos(a),
                               y - b.cy - b.radius * std::sin(a)) <= b.halfWidth)
                    return true;
            return false;
        };
        double worst = 0, total = 0, exactTotal = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int hits = 0;
                for (int j = 0; j < kGrid; ++j)
                    for (int i = 0; i < kGrid; ++i)
                        hits += inside(x + (i + 0.5) / kGrid, y + (j + 0.5) / kGrid);
                const double exact = double(hits) / (kGrid * kGrid);
                const double got = fast[std::size_t(y * size + x)];
                worst = std::max(worst, std::abs(got - exact));
                total += got;
                exactTotal += exact;
            }
        EXPECT_LE(worst, kPixelShare);
        EXPECT_NEAR(total, exactTotal, kAreaPixels + kAreaShare * exactTotal);
    }
}

namespace {

// A ring of short thick marks as the radial halftone draws them (round and butt caps, colours
// and widths changing mark by mark) and a few long arcs, over the whole context.
void Marks(CGContextRef c, bool closedForm)
{
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, 48.5, 30.25);
    for (int ring = 2; ring < 14; ++ring) {
        const int segments = 6 * ring + 1;
        const double radius = 2.13 * ring;
        for (int j = 0; j < segments; ++j) {
            const double a0 = 2 * kPi * j / segments, a1 = 2 * kPi * (j + 1) / segments;
            CGContextSetLineCap(c, j % 3 == 0 ? kCGLineCapButt : kCGLineCapRound);
            CGContextSetLineWidth(c, 0.3 + 2.5 * ((j * 7 + ring) % 11) / 10.0);
            CGContextSetRGBStrokeColor(c, 0.1 * (j % 10), 0.4, 0.9 - 0.05 * ring,
                                       0.5 + 0.5 * ((j + ring) % 2));
            AddArc(c, {0, 0, radius, a1, a0, true}, closedForm);
            CGContextStrokePath(c);
        }
    }
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextSetLineWidth(c, 3.2);
    CGContextSetRGBStrokeColor(c, 0.9, 0.2, 0.1, 0.8);
    AddArc(c, {-20, 5, 22.7, 0.2, 3.9, false}, closedForm);
    CGContextStrokePath(c);
    CGContextSetLineCap(c, kCGLineCapButt);
    AddArc(c, {15, -4, 17.1, 4.4, 0.1, true}, closedForm);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

} // namespace

// The closed form blends as every direct stroke does: under the clip rect (nothing outside it
// changes), a picture mask, the state's alpha, into grey and ARGB, within the edge tolerance of
// the outline road.
TEST(CGArcCoverage, BlendsUnderClipsMasksAndAlphaAsTheOutlineRoad)
{
    constexpr int width = 97, height = 61;
    std::vector<std::uint8_t> maskBytes(width * height);
    for (int i = 0; i < width * height; ++i)
        maskBytes[std::size_t(i)] = std::uint8_t((i * 37) % 256);
    CGDataProviderRef provider =
        CGDataProviderCreateWithCopyOfData(maskBytes.data(), maskBytes.size());
    CGImageRef mask = CGImageMaskCreate(width, height, 8, 8, width, provider, nullptr, false);
    CGDataProviderRelease(provider);
    enum class Setting { Plain, ClipRect, PictureMask, Alpha };
    for (const bool grey : {false, true})
        for (const Setting setting :
             {Setting::Plain, Setting::ClipRect, Setting::PictureMask, Setting::Alpha}) {
            SCOPED_TRACE(std::string(grey ? "grey" : "argb") + ", setting " +
                         std::to_string(int(setting)));
            const std::size_t rowBytes = grey ? width : width * 4;
            auto background = [&](std::size_t x, std::size_t y) {
                return grey ? std::uint8_t((x * 7 + y * 3) % 256)
                            : std::uint8_t(x % 4 == 3 ? 200 : (x * 5 + y) % 200);
            };
            auto draw = [&](bool closedForm) {
                Pixels pixels(rowBytes, height);
                for (std::size_t y = 0; y < height; ++y)
                    for (std::size_t x = 0; x < rowBytes; ++x)
                        pixels.row(y)[x] = background(x, y);
                CGContextRef c = grey ? MakeGrey(pixels, width) : MakeARGB(pixels, width);
                if (setting == Setting::ClipRect)
                    CGContextClipToRect(c, CGRectMake(31, 12, 40, 29));
                if (setting == Setting::PictureMask)
                    CGContextClipToMask(c, CGRectMake(0, 0, width, height), mask);
                if (setting == Setting::Alpha)
                    CGContextSetAlpha(c, 0.6f);
                Marks(c, closedForm);
                CGContextRelease(c);
                EXPECT_TRUE(pixels.guardsIntact());
                return pixels;
            };
            const Pixels fast = draw(true), exact = draw(false);
            int worst = 0, drawn = 0, outside = 0;
            double total = 0;
            for (std::size_t y = 0; y < height; ++y)
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    const std::size_t at = kGuardBytes + y * rowBytes + x;
                    const int d = std::abs(int(fast.storage[at]) - int(exact.storage[at]));
                    worst = std::max(worst, d);
                    total += d;
                    const bool changed = fast.storage[at] != background(x, y) ||
                                         exact.storage[at] != background(x, y);
                    drawn += changed;
                    // Device rows run bottom-up: the clip rect's rows 12 .. 40 are pixel rows
                    // 20 .. 48.
                    const std::size_t column = grey ? x : x / 4;
                    outside += setting == Setting::ClipRect &&
                               fast.storage[at] != background(x, y) &&
                               (column < 31 || column >= 71 || y < 20 || y >= 49);
                }
            EXPECT_GT(drawn, 500);
            EXPECT_EQ(outside, 0);
            EXPECT_LE(worst, kEdgeLevels);
            EXPECT_LE(total / drawn, kMeanLevels);
        }
    CGImageRelease(mask);
}

// Only a path that is one arc, added by CGContextAddArc to an empty path (or built alone by
// CGPathAddArc and added whole) and stroked with round or butt caps under a transform that only
// scales (uniformly) and moves, takes the closed form: anything else draws exactly as the same
// points on the outline road.
TEST(CGArcCoverage, OtherPathsAndStatesKeepTheOutlineRoad)
{
    struct Variant {
        const char* name;
        std::function<void(CGContextRef)> before; // state set before the path
        std::function<void(CGContextRef)> path;   // adds the path, arcs through CGContextAddArc
        std::function<void(CGContextRef)> built;  // the same path's points as a built path
    };
    const Arc arc{30.2, 29.7, 14.3, 0.4, 2.1, false};
    auto builtArc = [&](CGMutablePathRef p) {
        CGPathAddArc(p, &kIdentity, arc.cx, arc.cy, arc.radius, arc.start, arc.end, false);
    };
    auto asBuilt = [](std::function<void(CGMutablePathRef)> add) {
        return [add](CGContextRef c) {
            CGMutablePathRef p = CGPathCreateMutable();
            add(p);
            CGContextAddPath(c, p);
            CGPathRelease(p);
        };
    };
    auto addArc = [&](CGContextRef c) {
        CGContextAddArc(c, arc.cx, arc.cy, arc.radius, arc.start, arc.end, 0);
    };
    const Variant variants[] = {
        {"square caps", [](CGContextRef c) { CGContextSetLineCap(c, kCGLineCapSquare); }, addArc,
         asBuilt(builtArc)},
        {"turned", [](CGContextRef c) { CGContextRotateCTM(c, 0.3f); }, addArc, asBuilt(builtArc)},
        {"uneven scale", [](CGContextRef c) { CGContextScaleCTM(c, 1.0f, 0.7f); }, addArc,
         asBuilt(builtArc)},
        {"after a move", [](CGContextRef) {},
         [&](CGContextRef c) {
             CGContextMoveToPoint(c, 5, 5);
             addArc(c);
         },
         asBuilt([&](CGMutablePathRef p) {
             CGPathMoveToPoint(p, nullptr, 5, 5);
             builtArc(p);
         })},
        {"then a line", [](CGContextRef) {},
         [&](CGContextRef c) {
             addArc(c);
             CGContextAddLineToPoint(c, 50, 50);
         },
         asBuilt([&](CGMutablePathRef p) {
             builtArc(p);
             CGPathAddLineToPoint(p, nullptr, 50, 50);
         })},
        {"closed", [](CGContextRef) {},
         [&](CGContextRef c) {
             addArc(c);
             CGContextClosePath(c);
         },
         asBuilt([&](CGMutablePathRef p) {
             builtArc(p);
             CGPathCloseSubpath(p);
         })},
        {"a whole turn", [](CGContextRef) {},
         [&](CGContextRef c) { CGContextAddArc(c, 30, 30, 12, 0.5, 0.5 + 2 * kPi, 0); },
         asBuilt([&](CGMutablePathRef p) {
             CGPathAddArc(p, nullptr, 30, 30, 12, 0.5, 0.5 + 2 * kPi, false);
         })},
        {"a centre far off (beyond the pixels' float precision)", [](CGContextRef) {},
         [&](CGContextRef c) { CGContextAddArc(c, 30 - 20000, 30, 20000, -0.002, 0.002, 0); },
         asBuilt([&](CGMutablePathRef p) {
             CGPathAddArc(p, &kIdentity, 30 - 20000, 30, 20000, -0.002, 0.002, false);
         })},
        {"path emptied and built again", [](CGContextRef) {},
         [&](CGContextRef c) {
             addArc(c);
             CGContextBeginPath(c);
             CGContextMoveToPoint(c, 10, 12);
             CGContextAddCurveToPoint(c, 20, 40, 40, 40, 50, 12);
         },
         asBuilt([&](CGMutablePathRef p) {
             CGPathMoveToPoint(p, nullptr, 10, 12);
             CGPathAddCurveToPoint(p, nullptr, 20, 40, 40, 40, 50, 12);
         })},
    };
    // A built path that is one arc, added whole, is known as an arc too (also through a copy of the
    // path, as shapes keep theirs).
    auto builtWhole = [&](CGContextRef c) {
        CGMutablePathRef p = CGPathCreateMutable();
        CGPathAddArc(p, nullptr, arc.cx, arc.cy, arc.radius, arc.start, arc.end, false);
        CGPathRef copy = CGPathCreateCopy(p);
        CGContextAddPath(c, copy);
        CGPathRelease(copy);
        CGPathRelease(p);
    };
    auto builtThenLine = [&](CGContextRef c) {
        CGMutablePathRef p = CGPathCreateMutable();
        CGPathAddArc(p, nullptr, arc.cx, arc.cy, arc.radius, arc.start, arc.end, false);
        CGPathAddLineToPoint(p, nullptr, 50, 50);
        CGContextAddPath(c, p);
        CGPathRelease(p);
    };
    // Anything added to it afterwards makes it a path like any other.
    const Variant builtVariants[] = {
        {"built lone arc", [](CGContextRef) {}, addArc, builtWhole},
        {"built arc then a line", [](CGContextRef) {}, builtThenLine,
         asBuilt([&](CGMutablePathRef p) {
             builtArc(p);
             CGPathAddLineToPoint(p, nullptr, 50, 50);
         })},
    };
    std::vector<const Variant*> all;
    for (const Variant& v : variants)
        all.push_back(&v);
    for (const Variant& v : builtVariants)
        all.push_back(&v);
    for (const Variant* each : all) {
        const Variant& v = *each;
        SCOPED_TRACE(v.name);
        auto draw = [&](const std::function<void(CGContextRef)>& path) {
            constexpr int size = 60;
            Pixels pixels(size * 4, size);
            CGContextRef c = MakeARGB(pixels, size);
            CGContextSetRGBStrokeColor(c, 0.3, 0.6, 0.1, 1);
            CGContextSetLineWidth(c, 3.1);
            CGContextSetLineCap(c, kCGLineCapRound);
            v.before(c);
            CGContextBeginPath(c);
            path(c);
            CGContextStrokePath(c);
            CGContextRelease(c);
            return pixels;
        };
        const Pixels a = draw(v.path), b = draw(v.built);
        EXPECT_TRUE(a.storage == b.storage);
        EXPECT_GT(std::count_if(a.storage.begin(), a.storage.end(), [](auto x) { return x != 0; }),
                  100);
    }
}

// CGContextAddArc into an empty path keeps the arc as what it was made from until something
// reads the path; every reader must find the path the arc's pieces make. Painting readers are
// checked against the same points added as a built path (which is never held); strokes, whose
// road depends on the path being known as one arc, against the held arc once some reader has
// made it build its pieces.
TEST(CGArcCoverage, AHeldArcReadsAsItsPieces)
{
    const Arc arc{30.2, 29.7, 14.3, 0.4, 2.6, false};
    const std::function<void(CGContextRef)> held = [&](CGContextRef c) {
        CGContextAddArc(c, arc.cx, arc.cy, arc.radius, arc.start, arc.end, 0);
    };
    const std::function<void(CGContextRef)> built = [&](CGContextRef c) {
        CGMutablePathRef p = CGPathCreateMutable();
        CGPathAddArc(p, &kIdentity, arc.cx, arc.cy, arc.radius, arc.start, arc.end, false);
        CGContextAddPath(c, p);
        CGPathRelease(p);
    };
    const std::function<void(CGContextRef)> heldThenBuilt = [&](CGContextRef c) {
        held(c);
        CGContextGetPathBoundingBox(c);
    };
    struct Reader {
        const char* name;
        std::function<void(CGContextRef)> read; // reads the path and paints, then empties it
        bool strokes; // compared with the arc built by another reader first, else with `built`
    };
    const CGRect box = CGRectMake(3, 4, 20, 9);
    const Reader readers[] = {
        {"fill", [](CGContextRef c) { CGContextFillPath(c); }, false},
        {"even-odd fill", [](CGContextRef c) { CGContextEOFillPath(c); }, false},
        {"clip",
         [](CGContextRef c) {
             CGContextClip(c);
             CGContextFillRect(c, CGRectMake(0, 0, 60, 60));
         },
         false},
        {"a rect filled beside it, then the path filled",
         [&](CGContextRef c) {
             CGContextFillRect(c, box);
             CGContextFillPath(c);
         },
         false},
        {"a line added",
         [](CGContextRef c) {
             CGContextAddLineToPoint(c, 50, 50);
             CGContextFillPath(c);
         },
         false},
        {"another path added",
         [](CGContextRef c) {
             CGMutablePathRef p = CGPathCreateMutable();
             CGPathAddRect(p, nullptr, CGRectMake(40, 40, 10, 10));
             CGContextAddPath(c, p);
             CGPathRelease(p);
             CGContextFillPath(c);
         },
         false},
        {"stroke", [](CGContextRef c) { CGContextStrokePath(c); }, true},
        {"fill and stroke", [](CGContextRef c) { CGContextDrawPath(c, kCGPathFillStroke); }, true},
        {"a rect filled beside it, then stroked",
         [&](CGContextRef c) {
             CGContextFillRect(c, box);
             CGContextStrokePath(c);
         },
         true},
        {"the transform changed, then stroked",
         [](CGContextRef c) {
             CGContextSaveGState(c);
             CGContextTranslateCTM(c, 4, -3);
             CGContextScaleCTM(c, 1.5, 1.5);
             CGContextStrokePath(c);
             CGContextRestoreGState(c);
         },
         true},
        {"the transform turned, then stroked",
         [](CGContextRef c) {
             CGContextRotateCTM(c, 0.2f);
             CGContextStrokePath(c);
         },
         true},
        {"stroked in a clip",
         [](CGContextRef c) {
             CGContextClipToRect(c, CGRectMake(10, 10, 30, 30));
             CGContextStrokePath(c);
         },
         true},
    };
    struct Seen {
        Pixels pixels{60 * 4, 60};
        CGRect bounds{};
        bool empty = true;
    };
    auto draw = [&](const Reader& r, const std::function<void(CGContextRef)>& path) {
        Seen seen;
        CGContextRef c = MakeARGB(seen.pixels, 60);
        CGContextSetRGBFillColor(c, 0.8, 0.2, 0.1, 0.7);
        CGContextSetRGBStrokeColor(c, 0.3, 0.6, 0.1, 1);
        CGContextSetLineWidth(c, 3.1);
        CGContextSetLineCap(c, kCGLineCapRound);
        CGContextBeginPath(c);
        path(c);
        seen.empty = CGContextIsPathEmpty(c);
        r.read(c);
        CGContextRelease(c);
        return seen;
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const Seen a = draw(r, held), b = draw(r, r.strokes ? heldThenBuilt : built);
        EXPECT_FALSE(a.empty);
        EXPECT_TRUE(a.pixels.storage == b.pixels.storage);
        EXPECT_GT(std::count_if(a.pixels.storage.begin(), a.pixels.storage.end(),
                                [](auto x) { return x != 0 && x != kGuard; }),
                  100);
    }

    // The path's bounds, and what a recording context notes of a stroke and a fill of it.
    auto record = [&](const std::function<void(CGContextRef)>& path) {
        CGContextRef c = CGRecordingContextCreate(60, 60);
        CGContextSetLineWidth(c, 3.1);
        path(c);
        const CGRect bounds = CGContextGetPathBoundingBox(c);
        CGContextRef d = CGRecordingContextCreate(60, 60);
        path(d);
        CGContextDrawPath(d, kCGPathStroke);
        path(d);
        CGContextDrawPath(d, kCGPathFill);
        std::vector<CGRecordedOperation> ops = *CGRecordingContextGetOperations(d);
        CGContextRelease(c);
        CGContextRelease(d);
        return std::make_pair(bounds, ops);
    };
    const auto [heldBounds, heldOps] = record(held);
    const auto [builtBounds, builtOps] = record(built);
    EXPECT_TRUE(CGRectEqualToRect(heldBounds, builtBounds));
    EXPECT_GT(heldBounds.size.width, 10);
    ASSERT_EQ(heldOps.size(), builtOps.size());
    ASSERT_EQ(heldOps.size(), 2u);
    for (std::size_t i = 0; i < heldOps.size(); ++i) {
        EXPECT_EQ(heldOps[i].kind, builtOps[i].kind);
        EXPECT_EQ(heldOps[i].pathElements, builtOps[i].pathElements);
        EXPECT_GE(heldOps[i].pathElements, 3);
        EXPECT_TRUE(CGRectEqualToRect(heldOps[i].deviceBounds, builtOps[i].deviceBounds));
    }
}
