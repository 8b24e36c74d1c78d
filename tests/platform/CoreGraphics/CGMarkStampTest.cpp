// Screens of marks that repeat one another, drawn from stamps (CGMarkStamp.h) against the same
// screens drawn with every mark swept on its own.
//
// A stamped mark takes the coverage of a mark up to MarkStamps::kMatch (1/1024 px) away in each
// key value, moved by whole pixels, and the float sums of a moved figure round a little
// differently: each coverage byte may differ by one level, no more, and so may each byte a
// stamped figure is blended over (a blend carries a difference already in the byte through no
// larger). Where a mark's fill and stroke both cover a pixel, the byte may take a level from each.
// The first marks of a screen up to the one whose key is seen MarkStamps::kSightings times (the
// earlier ones only count their key, that one is swept into the stamp and drawn from it) are the
// road's own bytes.
#include "CoreGraphics/CGMarkStamp.h"
#include "CoreGraphics/CGRoundRectCoverage.h"
#include "CoreGraphics/CGStroke.h"
#include "CGTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CGTest;

enum class Mark {
    EllipseFill,     // CGContextFillEllipseInRect
    EllipseStroke,   // CGContextStrokeEllipseInRect
    PathEllipse,     // an ellipse path filled and stroked, under a moved and scaled CTM
    RoundRectFill,   // CGContextPaintRoundRectDirect
    RoundRectStroke, //
    RoundRectBoth,   //
    PolygonFill,     // CGContextPaintPolygonDirect, a hexagon
    PolygonStroke,   //
    PolygonBoth,     //
    StarFill,        // a pentagram path, filled by the look's rule (the path road)
    StarStroke,      //
    StarBoth,        // filled and stroked at once
    CurveBoth,       // a closed path of curves, filled and stroked
    CurveStroke,     // an open path of lines and curves, stroked
    ObjectBoth,      // CurveBoth's path as one path object, added whole (CGContextAddPath)
    ObjectStroke,    // CurveStroke's likewise
};

const char* NameOf(Mark mark)
{
    switch (mark) {
    case Mark::EllipseFill:
        return "ellipse fill";
    case Mark::EllipseStroke:
        return "ellipse stroke";
    case Mark::PathEllipse:
        return "path ellipse";
    case Mark::RoundRectFill:
        return "round rect fill";
    case Mark::RoundRectStroke:
        return "round rect stroke";
    case Mark::RoundRectBoth:
        return "round rect fill and stroke";
    case Mark::PolygonFill:
        return "hexagon fill";
    case Mark::PolygonStroke:
        return "hexagon stroke";
    case Mark::PolygonBoth:
        return "hexagon fill and stroke";
    case Mark::StarFill:
        return "star fill";
    case Mark::StarStroke:
        return "star stroke";
    case Mark::StarBoth:
        return "star fill and stroke";
    case Mark::CurveBoth:
        return "closed curve fill and stroke";
    case Mark::CurveStroke:
        return "open curve stroke";
    case Mark::ObjectBoth:
        return "closed curve object fill and stroke";
    case Mark::ObjectStroke:
        return "open curve object stroke";
    }
    return "";
}

// One mark's shape and pen: `size` across (user space), a pen `pen` wide, under a CTM scaled by
// `scale`, with `join`.
struct Look {
    double size;
    double pen;
    double scale = 1;
    CGLineJoin join = kCGLineJoinMiter;
    double miterLimit = 10;
    CGLineCap cap = kCGLineCapButt;
    bool evenOdd = false;
    // Paths only: 1 moves their first point by 0.01 px; 2 draws the star's first three lines as
    // one curve through the same points; 3 moves a point in their middle by a quarter pixel.
    int variant = 0;
};

// Makes the path of `mark` (a path mark), `s` across, through `sink`'s move, line, curve, quad
// and close.
template <class Sink>
void PathOf(Sink& sink, Mark mark, const Look& look, double s)
{
    auto at = [&](double x, double y) { return CGPointMake(CGFloat(x * s), CGFloat(y * s)); };
    const double nudge = look.variant == 1 ? 0.01 / look.scale : 0;
    if (mark == Mark::ObjectBoth)
        mark = Mark::CurveBoth;
    else if (mark == Mark::ObjectStroke)
        mark = Mark::CurveStroke;
    if (mark == Mark::StarFill || mark == Mark::StarStroke || mark == Mark::StarBoth) {
        // Every second corner of a pentagon: the middle is wound twice.
        CGPoint p[5];
        for (int i = 0; i < 5; ++i) {
            const double a = 3.14159265358979323846 * (-0.5 + 0.8 * i);
            p[i] = at(0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a));
        }
        if (look.variant == 3)
            p[2].y += CGFloat(0.25 / look.scale);
        sink.Move(p[0].x + CGFloat(nudge), p[0].y);
        if (look.variant == 2)
            sink.Curve(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
        else
            for (int i = 1; i <= 3; ++i)
                sink.Line(p[i].x, p[i].y);
        sink.Line(p[4].x, p[4].y);
        sink.Close();
        return;
    }
    if (mark == Mark::CurveBoth) {
        const CGPoint a = at(0.5, 0), b = at(1, 0.55), d = at(0.1, 0.9);
        sink.Move(a.x + CGFloat(nudge), a.y);
        sink.Curve(at(0.9, 0).x, at(0.9, 0).y, at(1.1, 0.3).x, at(1.1, 0.3).y, b.x, b.y);
        sink.Quad(at(0.8, 1).x, at(0.8, 1).y, d.x, d.y);
        sink.Curve(at(-0.1, 0.5).x, at(-0.1, 0.5).y, at(0.2, 0.2).x, at(0.2, 0.2).y, a.x, a.y);
        sink.Close();
        return;
    }
    // An open line, an S of two curves and a last line: its ends show the caps.
    sink.Move(at(0.05, 0.1).x + CGFloat(nudge), at(0.05, 0.1).y);
    sink.Line(at(0.4, 0.05).x, at(0.4, 0.05).y);
    sink.Curve(at(1, 0.1).x, at(1, 0.1).y, at(0.9, 0.5).x, at(0.9, 0.5).y, at(0.5, 0.5).x,
               at(0.5, 0.5).y);
    const double middle = look.variant == 3 ? 0.25 / look.scale : 0;
    sink.Curve(at(0.1, 0.5).x, at(0.1, 0.5).y + CGFloat(middle), at(0.2, 0.9).x, at(0.2, 0.9).y,
               at(0.7, 0.85).x, at(0.7, 0.85).y);
    sink.Line(at(0.95, 0.6).x, at(0.95, 0.6).y);
}

// The path of `mark` (a path mark), `s` across, added to the current path of `c` point by point.
void AddPathOf(CGContextRef c, Mark mark, const Look& look, double s)
{
    struct {
        CGContextRef c;
        void Move(CGFloat x, CGFloat y) { CGContextMoveToPoint(c, x, y); }
        void Line(CGFloat x, CGFloat y) { CGContextAddLineToPoint(c, x, y); }
        void Curve(CGFloat ax, CGFloat ay, CGFloat bx, CGFloat by, CGFloat x, CGFloat y)
        {
            CGContextAddCurveToPoint(c, ax, ay, bx, by, x, y);
        }
        void Quad(CGFloat ax, CGFloat ay, CGFloat x, CGFloat y)
        {
            CGContextAddQuadCurveToPoint(c, ax, ay, x, y);
        }
        void Close() { CGContextClosePath(c); }
    } sink{c};
    CGContextBeginPath(c);
    PathOf(sink, mark, look, s);
}

// Builds the path of `mark`, `s` across, into `path`.
void BuildPathOf(CGMutablePathRef path, Mark mark, const Look& look, double s)
{
    struct {
        CGMutablePathRef p;
        void Move(CGFloat x, CGFloat y) { CGPathMoveToPoint(p, nullptr, x, y); }
        void Line(CGFloat x, CGFloat y) { CGPathAddLineToPoint(p, nullptr, x, y); }
        void Curve(CGFloat ax, CGFloat ay, CGFloat bx, CGFloat by, CGFloat x, CGFloat y)
        {
            CGPathAddCurveToPoint(p, nullptr, ax, ay, bx, by, x, y);
        }
        void Quad(CGFloat ax, CGFloat ay, CGFloat x, CGFloat y)
        {
            CGPathAddQuadCurveToPoint(p, nullptr, ax, ay, x, y);
        }
        void Close() { CGPathCloseSubpath(p); }
    } sink{path};
    PathOf(sink, mark, look, s);
}

// One path object per path, size and variant, made on first use and shared by every mark drawn
// with them (as shapes share their paths), in whatever context.
CGPathRef SharedPathOf(Mark mark, const Look& look, double s)
{
    struct Entry {
        Mark mark;
        double size, nudge;
        int variant;
        CGMutablePathOwner path;
    };
    static std::vector<Entry> entries;
    // The variants' nudges depend on the scale: paths that differ only in it are shared.
    const double nudge = look.variant != 0 ? 1 / look.scale : 0;
    for (const Entry& entry : entries)
        if (entry.mark == mark && entry.size == s && entry.nudge == nudge &&
            entry.variant == look.variant)
            return entry.path.get();
    entries.push_back({mark, s, nudge, look.variant, CGMutablePathOwner(CGPathCreateMutable())});
    BuildPathOf(entries.back().path.get(), mark, look, s);
    return entries.back().path.get();
}

// Draws `mark` with its box's corner at (x, y) (user space, before the scale).
void DrawMark(CGContextRef c, Mark mark, const Look& look, double x, double y)
{
    CGContextSaveGState(c);
    CGContextScaleCTM(c, CGFloat(look.scale), CGFloat(look.scale));
    CGContextSetLineWidth(c, CGFloat(look.pen));
    CGContextSetLineJoin(c, look.join);
    CGContextSetMiterLimit(c, CGFloat(look.miterLimit));
    CGContextSetLineCap(c, look.cap);
    const double s = look.size;
    const CGRect box = CGRectMake(CGFloat(x), CGFloat(y), CGFloat(s), CGFloat(s * 0.8));
    const auto h = s / 2 * std::cos(3.14159265358979323846 / 6.0);
    const CGPoint hexagon[6] = {
        CGPointMake(CGFloat(x + s / 4), CGFloat(y)),
        CGPointMake(CGFloat(x + s * 3 / 4), CGFloat(y)),
        CGPointMake(CGFloat(x + s), CGFloat(y + h)),
        CGPointMake(CGFloat(x + s * 3 / 4), CGFloat(y + 2 * h)),
        CGPointMake(CGFloat(x + s / 4), CGFloat(y + 2 * h)),
        CGPointMake(CGFloat(x), CGFloat(y + h)),
    };
    const CGAffineTransform place = CGAffineTransformMakeTranslation(CGFloat(x), CGFloat(y));
    const CGRect rect = CGRectMake(0, 0, CGFloat(s), CGFloat(s * 0.8));
    const CGFloat radius = CGFloat(s / 4);
    switch (mark) {
    case Mark::EllipseFill:
        CGContextFillEllipseInRect(c, box);
        break;
    case Mark::EllipseStroke:
        CGContextStrokeEllipseInRect(c, box);
        break;
    case Mark::PathEllipse:
        // As the generator draws its shapes: the CTM moved to the mark and scaled to its size.
        CGContextTranslateCTM(c, CGFloat(x + s / 2), CGFloat(y + s / 2));
        CGContextScaleCTM(c, CGFloat(s / 10), CGFloat(s / 10));
        CGContextSetLineWidth(c, CGFloat(look.pen * 10 / s));
        CGContextBeginPath(c);
        CGContextAddEllipseInRect(c, CGRectMake(-5, -5, 10, 10));
        CGContextDrawPath(c, kCGPathFillStroke);
        break;
    case Mark::RoundRectFill:
    case Mark::RoundRectStroke:
    case Mark::RoundRectBoth: {
        const CGPathDrawingMode mode = mark == Mark::RoundRectFill     ? kCGPathFill
                                       : mark == Mark::RoundRectStroke ? kCGPathStroke
                                                                       : kCGPathFillStroke;
        EXPECT_TRUE(CGContextPaintRoundRectDirect(c, place, rect, radius, mode, CGFloat(look.pen)));
        break;
    }
    case Mark::PolygonFill:
    case Mark::PolygonStroke:
    case Mark::PolygonBoth: {
        const CGPathDrawingMode mode = mark == Mark::PolygonFill     ? kCGPathFill
                                       : mark == Mark::PolygonStroke ? kCGPathStroke
                                                                     : kCGPathFillStroke;
        EXPECT_TRUE(CGContextPaintPolygonDirect(c, hexagon, 6, mode));
        break;
    }
    case Mark::StarFill:
    case Mark::StarStroke:
    case Mark::StarBoth:
    case Mark::CurveBoth:
    case Mark::CurveStroke:
    case Mark::ObjectBoth:
    case Mark::ObjectStroke: {
        // As the generator draws its paths: the CTM moved to the mark.
        CGContextTranslateCTM(c, CGFloat(x), CGFloat(y));
        if (mark == Mark::ObjectBoth || mark == Mark::ObjectStroke) {
            CGContextBeginPath(c);
            CGContextAddPath(c, SharedPathOf(mark, look, s));
        } else {
            AddPathOf(c, mark, look, s);
        }
        const CGPathDrawingMode fill = look.evenOdd ? kCGPathEOFill : kCGPathFill;
        const CGPathDrawingMode both = look.evenOdd ? kCGPathEOFillStroke : kCGPathFillStroke;
        CGContextDrawPath(c, mark == Mark::StarFill ? fill
                             : mark == Mark::StarStroke || mark == Mark::CurveStroke ||
                                     mark == Mark::ObjectStroke
                                 ? kCGPathStroke
                                 : both);
        break;
    }
    }
    CGContextRestoreGState(c);
}

constexpr std::size_t kWidth = 83, kHeight = 57;

// A screen of `look`'s marks from across the top left corner to across the bottom right one,
// `stepX` and `stepY` apart (user space), the first `limit` of them; the picture's settings as
// DrawThroughBothRoads gives them, and under setting 3 a global alpha.
void DrawScreen(CGContextRef c, bool stamps, int setting, Mark mark, const Look& look, double stepX,
                double stepY, int limit = 1 << 30)
{
    CGContextSetStampsRepeatedMarks(c, stamps);
    CGContextSetRGBFillColor(c, 0.9, 0.3, 0.2, 0.8);
    CGContextSetRGBStrokeColor(c, 0.1, 0.2, 0.7, 0.9);
    if (setting == 3)
        CGContextSetAlpha(c, 0.55);
    int drawn = 0;
    for (double y = -2.7; y * look.scale < kHeight; y += stepY)
        for (double x = -3.3; x * look.scale < kWidth; x += stepX) {
            if (drawn++ == limit)
                return;
            DrawMark(c, mark, look, x, y);
        }
}

// The largest difference between two pictures' bytes, and where the first such lies.
struct Difference {
    int most = 0;
    std::size_t row = 0, column = 0;
};

Difference Compare(TwoRoads& roads)
{
    Difference d;
    for (std::size_t y = 0; y < roads.own.rows; ++y)
        for (std::size_t x = 0; x < roads.rowBytes; ++x) {
            const int diff = std::abs(int(roads.own.row(y)[x]) - int(roads.path.row(y)[x]));
            if (diff > d.most)
                d = {diff, y, x};
        }
    return d;
}

struct Screen {
    Mark mark;
    Look look;
    double stepX, stepY;
};

std::vector<Screen> Screens()
{
    std::vector<Screen> screens;
    // Steps of quarters repeat four phases exactly; steps of tenths, summed, repeat them to
    // within the roundings of the sums, as the halftone screens lay their marks out.
    const Mark marks[] = {
        Mark::EllipseFill,     Mark::EllipseStroke, Mark::PathEllipse, Mark::RoundRectFill,
        Mark::RoundRectStroke, Mark::RoundRectBoth, Mark::PolygonFill, Mark::PolygonStroke,
        Mark::PolygonBoth,     Mark::StarFill,      Mark::StarStroke,  Mark::StarBoth,
        Mark::CurveBoth,       Mark::CurveStroke,   Mark::ObjectBoth,  Mark::ObjectStroke};
    for (const Mark mark : marks) {
        screens.push_back({mark, {3.2, 0.6}, 3.25, 2.5});
        screens.push_back({mark, {3.2, 0.6}, 3.2, 2.4});
        screens.push_back({mark, {5.5, 1.3, 1.5}, 4.75, 4.25});
        screens.push_back({mark, {9.5, 2.25}, 10.5, 8.75});
    }
    // The path road's rules, joins and caps.
    const Look pens[] = {
        {6.5, 1, 1, kCGLineJoinRound, 10, kCGLineCapRound, true},
        {7.5, 1.5, 1.25, kCGLineJoinBevel, 10, kCGLineCapSquare, true},
        {8, 0.75, 1, kCGLineJoinMiter, 2, kCGLineCapButt, false},
    };
    for (const Mark mark : {Mark::StarFill, Mark::StarBoth, Mark::CurveBoth, Mark::CurveStroke,
                            Mark::ObjectBoth, Mark::ObjectStroke})
        for (const Look& look : pens)
            screens.push_back({mark, look, 7.25, 6.1});
    return screens;
}

TEST(CGMarkStamp, StampedScreensKeepWithinALevelOfEachMarkSweptOnItsOwn)
{
    CGImageRef mask = PatternedMask(int(kWidth), int(kHeight));
    for (const Screen& screen : Screens())
        for (const bool grey : {false, true})
            for (int setting = 0; setting <= 3; ++setting) {
                const std::string label =
                    std::string(NameOf(screen.mark)) + " size " + std::to_string(screen.look.size) +
                    " step " + std::to_string(screen.stepX) + (grey ? " grey" : " ARGB") +
                    " setting " + std::to_string(setting);
                constexpr int kFirst = CGDetail::MarkStamps::kSightings;
                for (const int limit : {kFirst, 1 << 30}) {
                    TwoRoads roads =
                        DrawThroughBothRoads(kWidth, kHeight, grey, setting, mask,
                                             [&](CGContextRef c, bool stamps, int s) {
                                                 DrawScreen(c, stamps, s, screen.mark, screen.look,
                                                            screen.stepX, screen.stepY, limit);
                                             });
                    const Difference d = Compare(roads);
                    const bool both =
                        screen.mark == Mark::PathEllipse || screen.mark == Mark::RoundRectBoth ||
                        screen.mark == Mark::PolygonBoth || screen.mark == Mark::StarBoth ||
                        screen.mark == Mark::CurveBoth || screen.mark == Mark::ObjectBoth;
                    EXPECT_LE(d.most, limit == 2 ? 0
                                      : both     ? 2
                                                 : 1)
                        << label << (limit == 2 ? " (first two marks)" : " (screen)") << " at row "
                        << d.row << " byte " << d.column;
                    EXPECT_TRUE(roads.own.guardsIntact() && roads.path.guardsIntact()) << label;
                }
            }
    CGImageRelease(mask);
}

// The table itself: a key is remembered the first time, counted until its kSightings-th sighting,
// which captures it, and stamped from then on; a key hits where each value lies within kMatch of
// the stored one, and never where one lies farther; a stamp whose runs do not fit is never handed
// out. Short keys and long ones (kept apart) alike.
TEST(CGMarkStamp, KeysHitWithinTheMatchAndStampsHandBackTheirRunsMoved)
{
    using CGDetail::MarkStamps;
    for (const int length : {5, MarkStamps::kShortValues, MarkStamps::kShortValues + 1, 200}) {
        SCOPED_TRACE(length);
        auto stamps = std::make_unique<MarkStamps>();
        auto keyOf = [](MarkStamps::Road road, const std::vector<double>& values) {
            MarkStamps::Key key;
            key.road = road;
            for (const double value : values)
                key.Add(value);
            return key;
        };
        // Values on steps of 1/1024, so that the near ones below hash alike.
        std::vector<double> values = {0.25, 0.5, 3.0, 2.0, 0};
        while (int(values.size()) < length)
            values.push_back(0.125 * double(values.size()));
        const MarkStamps::Key key = keyOf(MarkStamps::Road::EllipseFill, values);
        for (int i = 1; i < MarkStamps::kSightings; ++i) {
            const MarkStamps::Found early = stamps->Find(key);
            EXPECT_FALSE(early.stamp || early.capture) << "sighting " << i;
        }
        const std::uint8_t bytes[] = {10, 20, 30, 40, 50};
        auto sweep = [&](auto&& row) {
            row(7, 4, 3, bytes);
            row(8, 3, 5, bytes);
        };
        MarkStamps::Found found = stamps->Find(key);
        ASSERT_NE(found.capture, nullptr);
        ASSERT_TRUE(MarkStamps::Capture(*found.capture, 3, 6, QRectF(3.5, 6.5, 4, 2.5), sweep));
        struct Run {
            int y, x, count, first;
            bool operator==(const Run&) const = default;
        };
        const double near = 0.45 * MarkStamps::kMatch, far = 1.5 * MarkStamps::kMatch;
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::vector<double> nearValues = values;
            nearValues[i] += near;
            found = stamps->Find(keyOf(MarkStamps::Road::EllipseFill, nearValues));
            ASSERT_NE(found.stamp, nullptr) << "value " << i;
            EXPECT_EQ(found.stamp->Bounds(10, 20), QRectF(10.5, 20.5, 4, 2.5));
            // Moved to (10, 20) and cut to columns 12..14 and rows 21..30.
            std::vector<Run> runs;
            found.stamp->Sweep(QRect(12, 21, 3, 10), 10, 20,
                               [&](int y, int x, int count, const std::uint8_t* coverage) {
                                   runs.push_back({y, x, count, coverage[0]});
                               });
            EXPECT_EQ(runs, (std::vector<Run>{{21, 12, 2, 20}, {22, 12, 3, 30}})) << "value " << i;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::vector<double> farValues = values;
            farValues[i] -= far;
            EXPECT_EQ(stamps->Find(keyOf(MarkStamps::Road::EllipseFill, farValues)).stamp, nullptr)
                << "value " << i;
        }
        EXPECT_EQ(stamps->Find(keyOf(MarkStamps::Road::EllipseStroke, values)).stamp, nullptr);
        // A figure too large for a stamp is drawn as ever, however often it comes.
        const MarkStamps::Key large = keyOf(MarkStamps::Road::PolygonFill, {0.5, 0.5, 30, 30});
        for (int i = 0; i < MarkStamps::kSightings; ++i)
            found = stamps->Find(large);
        ASSERT_NE(found.capture, nullptr);
        std::vector<std::uint8_t> wide(MarkStamps::kMaxBytes / 2 + 1, 255);
        EXPECT_FALSE(MarkStamps::Capture(*found.capture, 0, 0, QRectF(0, 0, 2, 2), [&](auto&& row) {
            row(0, 0, int(wide.size()), wide.data());
            row(1, 0, int(wide.size()), wide.data());
        }));
        found = stamps->Find(large);
        EXPECT_FALSE(found.stamp || found.capture);
    }
}

// A slot taken over by another key, and a stamp handed out to capture that the mark never
// captured (its road refused it), hand out no runs of before: the new key's stamp is handed out
// to capture until it is captured, and then gives its own runs. Short keys and long ones alike.
TEST(CGMarkStamp, ATakenOverOrUncapturedSlotHandsOutNoRunsOfBefore)
{
    using CGDetail::MarkStamps;
    for (const int length : {5, MarkStamps::kShortValues + 1}) {
        SCOPED_TRACE(length);
        auto stamps = std::make_unique<MarkStamps>();
        auto keyOf = [&](double first) {
            MarkStamps::Key key;
            key.road = MarkStamps::Road::PolygonFill;
            key.Add(first);
            for (int i = 1; i < length; ++i)
                key.Add(0.25 * i);
            return key;
        };
        auto capture = [](MarkStamps::Stamp& stamp, std::uint8_t level) {
            const std::uint8_t bytes[] = {level, level};
            return MarkStamps::Capture(stamp, 0, 0, QRectF(0, 0, 2, 1),
                                       [&](auto&& row) { row(0, 0, 2, bytes); });
        };
        auto firstByte = [](const MarkStamps::Stamp* stamp) {
            int first = -1;
            stamp->Sweep(QRect(0, 0, 4, 4), 0, 0,
                         [&](int, int, int, const std::uint8_t* coverage) { first = coverage[0]; });
            return first;
        };
        const MarkStamps::Key a = keyOf(0.5);
        MarkStamps::Found found;
        for (int i = 0; i < MarkStamps::kSightings; ++i)
            found = stamps->Find(a);
        ASSERT_NE(found.capture, nullptr);
        ASSERT_TRUE(capture(*found.capture, 10));
        ASSERT_NE(stamps->Ready(a), nullptr);
        // A key that takes a's slot: a is no longer ready once it has been looked up.
        double first = 1.5;
        for (; first < 1e5 && stamps->Ready(a); first += 1)
            stamps->Find(keyOf(first));
        ASSERT_EQ(stamps->Ready(a), nullptr);
        // b was seen once as it took the slot.
        const MarkStamps::Key b = keyOf(first - 1);
        for (int i = 2; i < MarkStamps::kSightings; ++i) {
            found = stamps->Find(b);
            EXPECT_FALSE(found.stamp || found.capture) << "sighting " << i;
        }
        // Handed out to capture, and not captured: handed out again, never ready.
        for (int i = 0; i < 3; ++i) {
            found = stamps->Find(b);
            EXPECT_EQ(found.stamp, nullptr);
            ASSERT_NE(found.capture, nullptr);
            EXPECT_EQ(stamps->Ready(b), nullptr);
        }
        ASSERT_TRUE(capture(*found.capture, 20));
        found = stamps->Find(b);
        ASSERT_NE(found.stamp, nullptr);
        EXPECT_EQ(firstByte(found.stamp), 20);
        EXPECT_EQ(firstByte(stamps->Ready(b)), 20);
    }
}

// Marks whose shape or pen changes from one to the next, at positions whose phases repeat
// exactly, so that a stamp of one would be found for the next if its key left the change out:
// each must be drawn as a context with no stamps draws it.
TEST(CGMarkStamp, MarksThatDifferInShapeOrPenAreNotStampedFromEachOther)
{
    struct Change {
        const char* name;
        Mark mark;
        Look a, b;
    };
    const Change changes[] = {
        {"ellipse radii", Mark::EllipseFill, {4, 1}, {4.5, 1}},
        {"ellipse scale", Mark::EllipseFill, {4, 1}, {4, 1, 1.25}},
        {"ellipse pen", Mark::EllipseStroke, {6, 0.5}, {6, 1.5}},
        {"path ellipse pen", Mark::PathEllipse, {8, 0.5}, {8, 2}},
        {"path ellipse scale", Mark::PathEllipse, {8, 1}, {8, 1, 1.5}},
        {"round rect radii", Mark::RoundRectFill, {6, 1}, {7, 1}},
        {"round rect pen", Mark::RoundRectStroke, {8, 0.5}, {8, 2}},
        {"round rect both pen", Mark::RoundRectBoth, {8, 0.5}, {8, 2}},
        {"round rect scale", Mark::RoundRectBoth, {8, 1}, {8, 1, 1.5}},
        {"hexagon size", Mark::PolygonFill, {6, 1}, {6.5, 1}},
        {"hexagon pen", Mark::PolygonStroke, {6, 0.5}, {6, 2}},
        {"hexagon join", Mark::PolygonStroke, {6, 2}, {6, 2, 1, kCGLineJoinRound}},
        {"hexagon bevel", Mark::PolygonBoth, {6, 2}, {6, 2, 1, kCGLineJoinBevel}},
        {"hexagon miter limit", Mark::PolygonStroke, {6, 2}, {6, 2, 1, kCGLineJoinMiter, 1.1}},
        {"hexagon scale", Mark::PolygonBoth, {6, 1}, {6, 1, 1.5}},
        {"star point",
         Mark::StarFill,
         {8, 1},
         {8, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 1}},
        {"star stroke point",
         Mark::StarStroke,
         {8, 1},
         {8, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 1}},
        {"curve point",
         Mark::CurveBoth,
         {9, 1},
         {9, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 1}},
        {"open curve point",
         Mark::CurveStroke,
         {9, 1},
         {9, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 1}},
        {"star middle point",
         Mark::StarBoth,
         {8, 1},
         {8, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 3}},
        {"open curve middle point",
         Mark::CurveStroke,
         {9, 1},
         {9, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 3}},
        {"star element type",
         Mark::StarBoth,
         {8, 1},
         {8, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 2}},
        {"star fill rule",
         Mark::StarFill,
         {8, 1},
         {8, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, true}},
        {"star pen", Mark::StarStroke, {8, 0.5}, {8, 1.5}},
        {"star join", Mark::StarStroke, {8, 1}, {8, 1, 1, kCGLineJoinRound}},
        {"star miter limit", Mark::StarStroke, {8, 1}, {8, 1, 1, kCGLineJoinMiter, 2}},
        {"star scale", Mark::StarBoth, {8, 1}, {8, 1, 1.5}},
        {"open curve cap",
         Mark::CurveStroke,
         {9, 2},
         {9, 2, 1, kCGLineJoinMiter, 10, kCGLineCapRound}},
        {"object point",
         Mark::ObjectBoth,
         {9, 1},
         {9, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 1}},
        {"open object middle point",
         Mark::ObjectStroke,
         {9, 1},
         {9, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, false, 3}},
        {"object pen", Mark::ObjectBoth, {9, 0.5}, {9, 1.5}},
        {"object join", Mark::ObjectStroke, {9, 1.5}, {9, 1.5, 1, kCGLineJoinRound}},
        {"object fill rule",
         Mark::ObjectBoth,
         {9, 1},
         {9, 1, 1, kCGLineJoinMiter, 10, kCGLineCapButt, true}},
        // One path object under both scales.
        {"object scale", Mark::ObjectBoth, {9, 1}, {9, 1, 1.5}},
        {"open object scale", Mark::ObjectStroke, {9, 1}, {9, 1, 1.25}},
    };
    // Which look each mark takes: runs of the first, then the two in turn.
    const int pattern[] = {0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1};
    for (const Change& change : changes)
        for (const bool grey : {false, true}) {
            TwoRoads roads = DrawThroughBothRoads(
                kWidth, kHeight, grey, 0, nullptr, [&](CGContextRef c, bool stamps, int) {
                    CGContextSetStampsRepeatedMarks(c, stamps);
                    CGContextSetRGBFillColor(c, 0.9, 0.3, 0.2, 1);
                    CGContextSetRGBStrokeColor(c, 0.1, 0.2, 0.7, 1);
                    int i = 0;
                    for (const int which : pattern) {
                        const Look& look = which == 0 ? change.a : change.b;
                        // Whole steps in pixels, whatever the scale.
                        DrawMark(c, change.mark, look, (2.25 + 11 * (i % 7)) / look.scale,
                                 (3.5 + 14 * (i / 7)) / look.scale);
                        ++i;
                    }
                });
            const Difference d = Compare(roads);
            EXPECT_LE(d.most, 1) << change.name << (grey ? " grey" : " ARGB") << " at row " << d.row
                                 << " byte " << d.column;
        }
}

// Path objects added whole (CGContextAddPath) that change while marks are drawn from them: one
// grown at its end between marks, and once between being added and being stroked (the mark
// takes the path as it was added); and paths made and let go one after another, the next one
// maybe at the address of the last, whose middle points differ by turns. Each mark must be
// drawn as a context with no stamps draws it.
TEST(CGMarkStamp, PathObjectsGrownOrMadeAgainAreNotStampedAsTheyWere)
{
    const Look look{9, 1, 1, kCGLineJoinRound, 10, kCGLineCapRound};
    const Look moved{9, 1, 1, kCGLineJoinRound, 10, kCGLineCapRound, false, 3};
    for (const bool grey : {false, true}) {
        TwoRoads roads = DrawThroughBothRoads(
            kWidth, kHeight, grey, 0, nullptr, [&](CGContextRef c, bool stamps, int) {
                CGContextSetStampsRepeatedMarks(c, stamps);
                CGContextSetRGBStrokeColor(c, 0.1, 0.2, 0.7, 1);
                CGContextSetLineWidth(c, 1);
                CGContextSetLineCap(c, kCGLineCapRound);
                CGContextSetLineJoin(c, kCGLineJoinRound);
                auto stroke = [&](CGPathRef path, int i, CGFloat tail) {
                    CGContextSaveGState(c);
                    // Whole steps in pixels: every mark has the first one's phase.
                    CGContextTranslateCTM(c, CGFloat(2.25 + 11 * (i % 7)),
                                          CGFloat(3.5 + 14 * (i / 7)));
                    CGContextBeginPath(c);
                    CGContextAddPath(c, path);
                    if (tail != 0)
                        CGPathAddLineToPoint(const_cast<CGMutablePathRef>(path), nullptr, tail,
                                             tail);
                    CGContextStrokePath(c);
                    CGContextRestoreGState(c);
                };
                CGMutablePathOwner grown(CGPathCreateMutable());
                BuildPathOf(grown.get(), Mark::ObjectStroke, look, look.size);
                const int grow[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
                int i = 0;
                for (const int g : grow) {
                    if (g == 1)
                        CGPathAddLineToPoint(grown.get(), nullptr, 1, 8);
                    stroke(grown.get(), i++, g == 2 ? 4 : 0);
                }
                for (const int which : {0, 0, 0, 1, 0, 1, 1, 0}) {
                    CGMutablePathOwner made(CGPathCreateMutable());
                    BuildPathOf(made.get(), Mark::ObjectStroke, which == 0 ? look : moved,
                                look.size);
                    stroke(made.get(), i++, 0);
                }
            });
        const Difference d = Compare(roads);
        EXPECT_LE(d.most, 1) << (grey ? "grey" : "ARGB") << " at row " << d.row << " byte "
                             << d.column;
    }
}

} // namespace

namespace {

// A path object added whole is held unbuilt until something reads or changes the current path:
// every reader must find what the same elements added one by one (never held) give, whether the
// path is drawn from its stamp or not.
TEST(CGMarkStamp, AHeldPathObjectReadsAsItsElements)
{
    const Look look{9, 1.5, 1, kCGLineJoinRound, 10, kCGLineCapRound};
    CGMutablePathOwner object(CGPathCreateMutable());
    BuildPathOf(object.get(), Mark::ObjectBoth, look, look.size);
    struct Reader {
        const char* name;
        std::function<void(CGContextRef)> read; // reads the path and paints, then empties it
    };
    const Reader readers[] = {
        {"fill", [](CGContextRef c) { CGContextFillPath(c); }},
        {"stroke", [](CGContextRef c) { CGContextStrokePath(c); }},
        {"fill and stroke", [](CGContextRef c) { CGContextDrawPath(c, kCGPathFillStroke); }},
        {"a line added, then stroked",
         [](CGContextRef c) {
             CGContextAddLineToPoint(c, 1, 7);
             CGContextStrokePath(c);
         }},
        {"a rect added, then filled",
         [](CGContextRef c) {
             CGContextAddRect(c, CGRectMake(2, 2, 3, 3));
             CGContextEOFillPath(c);
         }},
        {"closed, then stroked",
         [](CGContextRef c) {
             CGContextClosePath(c);
             CGContextStrokePath(c);
         }},
        {"its box filled",
         [](CGContextRef c) {
             const CGRect box = CGContextGetPathBoundingBox(c);
             CGContextBeginPath(c);
             CGContextFillRect(c, box);
         }},
        {"clipped to, then filled",
         [](CGContextRef c) {
             CGContextClip(c);
             CGContextFillRect(c, CGRectMake(0, 0, 83, 57));
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        // As a screen draws: the same path at the same phase, first and later marks.
        auto draw = [&](bool whole) {
            Pixels pixels(kWidth * 4, kHeight);
            CGContextRef c = MakeARGB(pixels, kWidth);
            CGContextSetRGBFillColor(c, 0.9, 0.3, 0.2, 0.8);
            CGContextSetRGBStrokeColor(c, 0.1, 0.2, 0.7, 0.9);
            CGContextSetLineWidth(c, CGFloat(look.pen));
            CGContextSetLineJoin(c, look.join);
            CGContextSetLineCap(c, look.cap);
            for (int i = 0; i < 6; ++i) {
                CGContextSaveGState(c);
                CGContextTranslateCTM(c, CGFloat(2.25 + 13 * i), CGFloat(3.5 + 9 * (i % 3)));
                CGContextBeginPath(c);
                if (whole)
                    CGContextAddPath(c, object.get());
                else
                    AddPathOf(c, Mark::ObjectBoth, look, look.size);
                EXPECT_FALSE(CGContextIsPathEmpty(c));
                r.read(c);
                EXPECT_TRUE(CGContextIsPathEmpty(c));
                CGContextRestoreGState(c);
            }
            CGContextRelease(c);
            return pixels;
        };
        const Pixels held = draw(true), built = draw(false);
        EXPECT_TRUE(held.storage == built.storage);
    }
}

} // namespace
