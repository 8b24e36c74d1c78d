// Convex polygons painted from their points (CGContextPaintPolygonDirect) against the same
// polygons built as paths and painted: the direct road hands the raster the path road's own lines
// and outline, so the bytes must be identical, not merely close.
#include "CoreGraphics/CGStroke.h"
#include "CGTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace CGTest;

struct Polygon {
    std::vector<CGPoint> points;
    CGPathDrawingMode mode;
    float lineWidth;
    CGLineJoin join;
};

// A hexagon of side s, flat side down, its first corner at (x, y), as halftone screens draw it.
std::vector<CGPoint> Hexagon(float x, float y, float s)
{
    const auto h = static_cast<float>(s * std::cos(3.14159265358979323846 / 6.0));
    return {CGPointMake(x, y),
            CGPointMake(x + s, y),
            CGPointMake(x + 1.5f * s, y + h),
            CGPointMake(x + s, y + 2 * h),
            CGPointMake(x, y + 2 * h),
            CGPointMake(x - 0.5f * s, y + h)};
}

std::vector<Polygon> Polygons()
{
    std::vector<Polygon> polygons;
    // Small hexagons over the picture and across each of its edges, filled, stroked with the
    // thin pens of the screens, and stroked with pens wider than themselves (the pen fills them).
    const float corners[][2] = {{10.3f, 7.6f},  {-0.7f, 12.2f}, {20.1f, -1.3f},
                                {45.4f, 20.5f}, {30.2f, 31.1f}, {3.5f, 25.25f}};
    const float widths[] = {0, 1, 0.35f, 2.5f, 6};
    int k = 0;
    for (const auto& at : corners)
        for (float width : widths) {
            const float s = 1.2f + 0.4f * float(k % 4);
            const CGPathDrawingMode mode = width == 0     ? kCGPathFill
                                           : (k % 3 == 0) ? kCGPathStroke
                                                          : kCGPathFillStroke;
            polygons.push_back(
                {Hexagon(at[0] + float(k % 5) * 0.13f, at[1], s), mode, width, kCGLineJoinMiter});
            ++k;
        }
    // A large hexagon, whose inner side keeps every edge, and one wound the other way.
    polygons.push_back({Hexagon(12.5f, 6.25f, 9), kCGPathFillStroke, 1.5f, kCGLineJoinMiter});
    std::vector<CGPoint> reversed = Hexagon(20, 8, 5);
    std::reverse(reversed.begin(), reversed.end());
    polygons.push_back({reversed, kCGPathFillStroke, 1, kCGLineJoinMiter});
    // A sharp triangle whose tip's miter runs past the limit (bevelled there), thin and wide.
    const std::vector<CGPoint> sharp = {CGPointMake(5, 5), CGPointMake(40, 9),
                                        CGPointMake(5, 8.5f)};
    polygons.push_back({sharp, kCGPathFillStroke, 1, kCGLineJoinMiter});
    polygons.push_back({sharp, kCGPathStroke, 4, kCGLineJoinMiter});
    // Other joins, between mitred marks of other widths.
    polygons.push_back({Hexagon(25, 15, 3), kCGPathStroke, 1.75f, kCGLineJoinRound});
    polygons.push_back({Hexagon(33, 10, 2.5f), kCGPathFillStroke, 1.25f, kCGLineJoinBevel});
    polygons.push_back({Hexagon(8, 18, 2), kCGPathStroke, 1.75f, kCGLineJoinMiter});
    return polygons;
}

void PaintThroughPath(CGContextRef c, const Polygon& p)
{
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, p.points[0].x, p.points[0].y);
    for (std::size_t i = 1; i < p.points.size(); ++i)
        CGContextAddLineToPoint(c, p.points[i].x, p.points[i].y);
    CGContextClosePath(c);
    CGContextDrawPath(c, p.mode);
}

} // namespace

// Over grey and ARGB pictures, with no clip, a pixel-aligned clip rect, a picture mask, a
// transform that scales unevenly and flips, one that turns, and a clip rect off the pixel grid
// (which the direct road leaves to the path).
TEST(CGPolygonDirect, PaintsThePathsBytes)
{
    constexpr int width = 47, height = 33;
    std::vector<std::uint8_t> maskBytes(std::size_t(width) * height);
    for (std::size_t i = 0; i < maskBytes.size(); ++i)
        maskBytes[i] = std::uint8_t((i * 37) % 256);
    CGDataProviderRef provider =
        CGDataProviderCreateWithCopyOfData(maskBytes.data(), maskBytes.size());
    CGImageRef mask = CGImageMaskCreate(width, height, 8, 8, width, provider, nullptr, false);
    CGDataProviderRelease(provider);
    const std::vector<Polygon> polygons = Polygons();
    for (bool grey : {false, true})
        for (int setting = 0; setting < 6; ++setting) {
            SCOPED_TRACE(std::string(grey ? "grey" : "argb") + ", setting " +
                         std::to_string(setting));
            const std::size_t rowBytes = grey ? std::size_t(width) : std::size_t(width) * 4;
            Pixels own(rowBytes, height), path(rowBytes, height);
            for (std::size_t y = 0; y < std::size_t(height); ++y)
                for (std::size_t x = 0; x < rowBytes; ++x)
                    own.row(y)[x] = path.row(y)[x] = std::uint8_t(((x * 5 + y * 13) % 256) | 7);
            CGContextRef a = grey ? MakeGrey(own, width) : MakeARGB(own, width);
            CGContextRef b = grey ? MakeGrey(path, width) : MakeARGB(path, width);
            for (CGContextRef c : {a, b}) {
                if (setting == 1)
                    CGContextClipToRect(c, CGRectMake(6, 5, 27, 17));
                else if (setting == 2)
                    CGContextClipToMask(c, CGRectMake(0, 0, width, height), mask);
                else if (setting == 3)
                    CGContextScaleCTM(c, 1.25, -0.75), CGContextTranslateCTM(c, 0, -40);
                else if (setting == 4)
                    CGContextRotateCTM(c, 0.2);
                else if (setting == 5)
                    CGContextClipToRect(c, CGRectMake(6.5, 5, 27, 17));
            }
            int taken = 0;
            for (std::size_t i = 0; i < polygons.size(); ++i) {
                const Polygon& p = polygons[i];
                for (CGContextRef c : {a, b}) {
                    CGContextSetRGBFillColor(c, 0.8f, 0.01f * float(i), 0.3f,
                                             0.45f + 0.01f * float(i));
                    CGContextSetRGBStrokeColor(c, 0.1f, 0.6f, 0.02f * float(i),
                                               0.95f - 0.01f * float(i));
                    CGContextSetLineWidth(c, p.lineWidth);
                    CGContextSetLineJoin(c, p.join);
                }
                if (CGContextPaintPolygonDirect(a, p.points.data(), int(p.points.size()), p.mode))
                    ++taken;
                else
                    PaintThroughPath(a, p);
                PaintThroughPath(b, p);
            }
            EXPECT_EQ(taken, setting == 5 ? 0 : int(polygons.size()));
            CGContextRelease(a);
            CGContextRelease(b);
            int differing = 0, changed = 0;
            for (std::size_t y = 0; y < std::size_t(height); ++y)
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    differing += own.row(y)[x] != path.row(y)[x];
                    changed += own.row(y)[x] != (((x * 5 + y * 13) % 256) | 7);
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(changed, 0);
            EXPECT_TRUE(own.guardsIntact());
        }
    CGImageRelease(mask);
}

// What the path would draw otherwise than from the polygon's lines is left to it, untouched:
// too few or too many points, sides of no length, rectangles along the axes, even-odd modes.
TEST(CGPolygonDirect, LeavesToThePathWhatItDoesNotDraw)
{
    Pixels pixels(16 * 4, 16);
    CGContextRef c = MakeARGB(pixels, 16);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    const std::vector<CGPoint> hexagon = Hexagon(5, 5, 3);
    const std::vector<CGPoint> rect = {CGPointMake(2, 2), CGPointMake(9, 2), CGPointMake(9, 7),
                                       CGPointMake(2, 7)};
    const std::vector<CGPoint> repeated = {CGPointMake(2, 2), CGPointMake(9, 3), CGPointMake(9, 3),
                                           CGPointMake(4, 8)};
    // A side shorter than QPointF's fuzz (1e-12 near 0) is of no length to the path too.
    const std::vector<CGPoint> nearlyRepeated = {CGPointMake(0, 2), CGPointMake(1e-13f, 2),
                                                 CGPointMake(9, 3), CGPointMake(4, 8)};
    const std::vector<CGPoint> many(kMaxDirectPolygon + 1, CGPointMake(3, 3));
    EXPECT_FALSE(CGContextPaintPolygonDirect(c, hexagon.data(), 2, kCGPathFill));
    EXPECT_FALSE(CGContextPaintPolygonDirect(c, many.data(), int(many.size()), kCGPathFill));
    EXPECT_FALSE(CGContextPaintPolygonDirect(c, rect.data(), 4, kCGPathFillStroke));
    EXPECT_FALSE(CGContextPaintPolygonDirect(c, repeated.data(), 4, kCGPathFill));
    EXPECT_FALSE(CGContextPaintPolygonDirect(c, nearlyRepeated.data(), 4, kCGPathFill));
    EXPECT_FALSE(CGContextPaintPolygonDirect(c, hexagon.data(), 6, kCGPathEOFill));
    EXPECT_FALSE(CGContextPaintPolygonDirect(nullptr, hexagon.data(), 6, kCGPathFill));
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 16 * 4; ++x)
            EXPECT_EQ(pixels.row(y)[x], 0) << x << ", " << y;
    EXPECT_TRUE(CGContextPaintPolygonDirect(c, hexagon.data(), 6, kCGPathFill));
    CGContextRelease(c);
}

// Many small hexagons, as a screen draws them: sides of a pixel or a few, at fractional places
// across the picture and its edges, stroked with mitred (some cut at a low limit) and bevelled
// pens from a hair to wider than the mark, under the transforms screens draw through. The rings
// the direct road works out from the corners must be the path's to the last byte.
TEST(CGPolygonDirect, PaintsManySmallHexagonsAsThePath)
{
    constexpr int width = 40, height = 30;
    CGTest::Random random{12345};
    const CGLineJoin joins[] = {kCGLineJoinMiter, kCGLineJoinMiter, kCGLineJoinBevel};
    for (int setting = 0; setting < 3; ++setting) {
        SCOPED_TRACE("setting " + std::to_string(setting));
        Pixels own(std::size_t(width) * 4, height), path(std::size_t(width) * 4, height);
        CGContextRef a = MakeARGB(own, width);
        CGContextRef b = MakeARGB(path, width);
        for (CGContextRef c : {a, b}) {
            if (setting == 1)
                CGContextScaleCTM(c, 0.5, 0.5);
            else if (setting == 2)
                CGContextTranslateCTM(c, 0, height), CGContextScaleCTM(c, 1, -1);
        }
        const double scale = setting == 1 ? 2 : 1;
        int taken = 0;
        for (int i = 0; i < 400; ++i) {
            const auto s = float(random.Between(0.6, 5) * scale);
            const std::vector<CGPoint> points =
                Hexagon(float(random.Between(-4, width + 2) * scale),
                        float(random.Between(-4, height + 2) * scale), s);
            const CGLineJoin join = joins[i % 3];
            const auto pen = float(random.Between(0.05, 4) * scale);
            const CGPathDrawingMode mode = i % 4 == 0 ? kCGPathStroke : kCGPathFillStroke;
            for (CGContextRef c : {a, b}) {
                CGContextSetRGBFillColor(c, 0.2f, 0.7f, 0.4f, 0.6f);
                CGContextSetRGBStrokeColor(c, 0.9f, 0.1f, float(i % 7) / 7, 0.7f);
                CGContextSetLineWidth(c, pen);
                CGContextSetLineJoin(c, join);
                CGContextSetMiterLimit(c, i % 5 == 0 ? 1.1f : 10);
            }
            if (CGContextPaintPolygonDirect(a, points.data(), 6, mode))
                ++taken;
            else
                PaintThroughPath(a, {points, mode, pen, join});
            PaintThroughPath(b, {points, mode, pen, join});
        }
        EXPECT_EQ(taken, 400);
        CGContextRelease(a);
        CGContextRelease(b);
        int differing = 0;
        for (std::size_t y = 0; y < std::size_t(height); ++y)
            for (std::size_t x = 0; x < std::size_t(width) * 4; ++x)
                differing += own.row(y)[x] != path.row(y)[x];
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(own.guardsIntact());
    }
}

// A screen of marks of one shape and pen: after the first, each takes the first one's ring
// moved onto its corners, worked out for sides that differ from its own by the roundings of
// its corners' floats (within a thousandth of a pixel). Each point of the ring then lies
// within a thousandth of a pixel of its own, which moves a pixel's coverage by well under a
// level: within one level once rounded, and a blend that takes one level more or less of the
// colour moves each channel by one at most. So, with the marks apart, no byte may differ from
// the path's by more than one. Thin pens (a ring with an inner side), pens that fill the mark,
// bevelled joins and mitres cut at a low limit, without and with a transform, over the picture
// and across its edges; and screens whose pens differ from mark to mark, whose rings scale with
// the pen (thin pens and pens that fill the mark in one screen); and lopsided triangles, whose
// ring reaches further beyond some corners than others.
TEST(CGPolygonDirect, PaintsAScreenOfOneShapeAsThePathWithinALevel)
{
    struct Case {
        float side, pen;
        CGLineJoin join;
        float miterLimit;
        double scale;
        bool penPerMark;       // each mark's pen a share of `pen`, as screens that scale it draw
        bool triangle = false; // a lopsided triangle of that side instead of a hexagon
    };
    const Case cases[] = {{1.6f, 1, kCGLineJoinMiter, 10, 1, false},
                          {2.5f, 0.3f, kCGLineJoinMiter, 10, 1, false},
                          {1.2f, 3, kCGLineJoinMiter, 10, 1, false},
                          {3, 1.5f, kCGLineJoinBevel, 10, 1, false},
                          {2, 1, kCGLineJoinMiter, 1.1f, 1, false},
                          {1.6f, 1, kCGLineJoinMiter, 10, 0.5, false},
                          {2.2f, 0.7f, kCGLineJoinMiter, 10, 2, false},
                          {1.6f, 1, kCGLineJoinMiter, 10, 1, true},
                          {1.2f, 3, kCGLineJoinMiter, 10, 1, true},
                          {3, 2, kCGLineJoinBevel, 10, 0.5, true},
                          {6, 3.5f, kCGLineJoinMiter, 10, 1, false},
                          {5, 3, kCGLineJoinMiter, 10, 2, true},
                          {4, 2.5f, kCGLineJoinMiter, 10, 1, false, true},
                          {3, 2, kCGLineJoinBevel, 10, 1, true, true}};
    constexpr int width = 96, height = 64;
    CGTest::Random random{777};
    for (const Case& k : cases) {
        SCOPED_TRACE("side " + std::to_string(k.side) + ", pen " + std::to_string(k.pen));
        Pixels own(std::size_t(width) * 4, height), path(std::size_t(width) * 4, height);
        CGContextRef a = MakeARGB(own, width);
        CGContextRef b = MakeARGB(path, width);
        for (CGContextRef c : {a, b}) {
            CGContextScaleCTM(c, k.scale, k.scale);
            CGContextSetRGBFillColor(c, 0.2f, 0.7f, 0.4f, 0.6f);
            CGContextSetRGBStrokeColor(c, 0.9f, 0.1f, 0.5f, 0.7f);
            CGContextSetLineWidth(c, k.pen);
            CGContextSetLineJoin(c, k.join);
            CGContextSetMiterLimit(c, k.miterLimit);
        }
        // Cells wide enough that no two marks' strokes meet, in user space.
        const double cell = 2 * k.side + k.pen * k.miterLimit / 2 + 3 / k.scale;
        int taken = 0, marks = 0;
        // From beyond the picture's top left to beyond its bottom right, some marks cut by it.
        for (double y = -2 * k.side; y < height / k.scale; y += cell)
            for (double x = -2 * k.side; x < width / k.scale; x += cell) {
                const auto px = float(x + k.side / 2 + random.Between(0, 1)),
                           py = float(y + random.Between(0, 1));
                const std::vector<CGPoint> points =
                    k.triangle
                        ? std::vector<CGPoint>{CGPointMake(px, py),
                                               CGPointMake(px + 1.5f * k.side, py + 0.3f * k.side),
                                               CGPointMake(px + 0.2f * k.side, py + 1.6f * k.side)}
                        : Hexagon(px, py, k.side);
                const float pen =
                    k.penPerMark ? k.pen * float(0.05 + 0.95 * random.Between(0, 1)) : k.pen;
                for (CGContextRef c : {a, b})
                    CGContextSetLineWidth(c, pen);
                if (CGContextPaintPolygonDirect(a, points.data(), int(points.size()),
                                                kCGPathFillStroke))
                    ++taken;
                PaintThroughPath(b, {points, kCGPathFillStroke, pen, k.join});
                ++marks;
            }
        EXPECT_EQ(taken, marks);
        CGContextRelease(a);
        CGContextRelease(b);
        int most = 0;
        bool changed = false;
        for (std::size_t y = 0; y < std::size_t(height); ++y)
            for (std::size_t x = 0; x < std::size_t(width) * 4; ++x) {
                most = std::max(most, std::abs(int(own.row(y)[x]) - int(path.row(y)[x])));
                changed = changed || path.row(y)[x] != 0;
            }
        EXPECT_LE(most, 1);
        EXPECT_TRUE(changed);
        EXPECT_TRUE(own.guardsIntact());
    }
}
