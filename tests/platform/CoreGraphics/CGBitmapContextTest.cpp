// Bitmap contexts over caller memory: layouts, orientation, state, colours, fills and strokes.
#include "CGTestSupport.h"

#include "CoreGraphics/CGPath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CGTest;

namespace {

// One pixel format with the bytes a painted pixel should hold in it. A grey pixel is one byte, so
// for grey just expected[0] is compared and the other three are filler. The tolerance is in byte
// levels.
struct LayoutCase {
    const char* name;
    bool grey;
    CGBitmapInfo info;
    std::size_t bytesPerPixel;
    int tolerance;
    // Expected bytes of the pixel after an opaque (0.2, 0.4, 0.6) fill, in memory order.
    std::uint8_t expected[4];
};

} // namespace

// User space has y pointing up while memory runs from the top row down, so a fill of user row 0
// must land in memory row height - 1 and leave the rows before it at zero. Each layout is painted
// with the same colour, and its bytes are then read straight from the caller's buffer.
TEST(CGBitmapContext, EveryLayoutPaintsTheBottomRowIntoTheLastMemoryRow)
{
    // 0.2, 0.4, 0.6 -> 51, 102, 153.
    const std::uint32_t argb = 0xFF336699u;
    // The 32-bit layouts with alpha or a skipped byte first are native-endian words, so their
    // expected bytes are taken from a word in memory: 99 66 33 FF on a little-endian host. RGBX
    // has a fixed byte order instead, which is why its bytes are written out in the table.
    std::uint8_t argbBytes[4];
    std::memcpy(argbBytes, &argb, 4);
    const LayoutCase cases[] = {
        // Grey is a luminance of the colour: weights differ between conventions (92 to 98).
        {"grey", true, kCGImageAlphaNone, 1, 4, {95, 0, 0, 0}},
        {"premultiplied ARGB",
         false,
         kCGImageAlphaPremultipliedFirst,
         4,
         2,
         {argbBytes[0], argbBytes[1], argbBytes[2], argbBytes[3]}},
        {"XRGB",
         false,
         kCGImageAlphaNoneSkipFirst,
         4,
         2,
         {argbBytes[0], argbBytes[1], argbBytes[2], argbBytes[3]}},
        {"RGBX", false, kCGImageAlphaNoneSkipLast, 4, 2, {51, 102, 153, 255}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three spare bytes per row make the stride 31 for four-byte pixels and 10 for grey. A
        // context that worked out its own stride from the width would put rows in the wrong place,
        // and one that wrote past the last pixel would mark the padding.
        const std::size_t width = 7, height = 5, rowBytes = width * c.bytesPerPixel + 3;
        Pixels pixels(rowBytes, height);
        CGColorSpaceRef space =
            c.grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
        CGContextRef context =
            CGBitmapContextCreate(pixels.data(), width, height, 8, rowBytes, space, c.info);
        CGColorSpaceRelease(space);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(CGBitmapContextGetData(context), pixels.data());
        EXPECT_EQ(CGBitmapContextGetBytesPerRow(context), rowBytes);
        CGContextSetRGBFillColor(context, 0.2f, 0.4f, 0.6f, 1);
        CGContextFillRect(context, CGRectMake(0, 0, width, 1));
        CGContextRelease(context);
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t b = 0; b < (c.grey ? 1 : 4); ++b)
                EXPECT_NEAR(pixels.row(height - 1)[x * c.bytesPerPixel + b], c.expected[b],
                            c.tolerance)
                    << "x " << x << " byte " << b;
        for (std::size_t y = 0; y + 1 < height; ++y)
            for (std::size_t i = 0; i < width * c.bytesPerPixel; ++i)
                ASSERT_EQ(pixels.row(y)[i], 0) << "row " << y;
        // The padding at the end of each row is never written.
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t i = width * c.bytesPerPixel; i < rowBytes; ++i)
                ASSERT_EQ(pixels.row(y)[i], 0);
        EXPECT_TRUE(pixels.guardsIntact());
    }
}

// Creation must return null for each of these rather than a context that paints wrongly. The sizes
// are small and close to a valid 8 by 8 bitmap: a row of eight four-byte pixels needs 32 bytes, so
// 31 is one short, while the 16-bit case has the full 64 bytes and so cannot be refused for its
// row length.
TEST(CGBitmapContext, RefusesLayoutsItCannotPaint)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
    // Larger than any case describes (the 16-bit one spans 8 * 64 = 512 bytes), so the buffer's
    // size is no reason for a refusal.
    std::vector<std::uint8_t> bytes(64 * 64 * 4);
    struct Case {
        const char* name;
        std::size_t width, height, bitsPerComponent, bytesPerRow;
        CGColorSpaceRef space;
        CGBitmapInfo info;
    } cases[] = {
        {"no colour space", 8, 8, 8, 32, nullptr, kCGImageAlphaPremultipliedFirst},
        {"16-bit components", 8, 8, 16, 64, rgb, kCGImageAlphaPremultipliedFirst},
        {"non-premultiplied alpha", 8, 8, 8, 32, rgb, kCGImageAlphaFirst},
        {"grey with alpha", 8, 8, 8, 8, grey, kCGImageAlphaPremultipliedLast},
        {"rows too short", 8, 8, 8, 31, rgb, kCGImageAlphaPremultipliedFirst},
        {"zero width", 0, 8, 8, 32, rgb, kCGImageAlphaPremultipliedFirst},
        {"zero height", 8, 0, 8, 32, rgb, kCGImageAlphaPremultipliedFirst},
        {"byte-order flags", 8, 8, 8, 32, rgb, kCGImageAlphaPremultipliedFirst | 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGBitmapContextCreate(bytes.data(), c.width, c.height, c.bitsPerComponent,
                                        c.bytesPerRow, c.space, c.info),
                  nullptr);
    }
    CGColorSpaceRelease(rgb);
    CGColorSpaceRelease(grey);
}

// The steps build on each other. White at half alpha over 0 gives 128, then 0.2 grey (51) at half
// alpha over that gives 64 + 25.5, about 90. The clear covers columns 0 and 1, so column 2 must
// still hold that 90.
TEST(CGBitmapContext, GreyCompositesHalfAlphaFillsAsGrey)
{
    Pixels pixels(4, 4, 0);
    CGContextRef context = MakeGrey(pixels, 4);
    CGContextSetGrayFillColor(context, 1, 0.5f);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    EXPECT_NEAR(pixels.row(0)[0], 128, 1);
    CGContextSetGrayFillColor(context, 0.2f, 0.5f);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    EXPECT_NEAR(pixels.row(2)[3], 128 * 0.5 + 51 * 0.5, 1);
    // A clear leaves black in a context without alpha.
    CGContextClearRect(context, CGRectMake(0, 0, 2, 4));
    EXPECT_EQ(pixels.row(0)[0], 0);
    EXPECT_NEAR(pixels.row(0)[2], 90, 1);
    CGContextRelease(context);
}

// Out-of-range components go to the nearer end and NaN counts as 0, so (2, -1, NaN, 7) paints
// opaque red. Each fill has a pixel of its own, so no result is blended over an earlier one.
TEST(CGBitmapContext, ColoursAndAlphaAreClampedToUnit)
{
    Pixels pixels(16, 1);
    CGContextRef context = MakeARGB(pixels, 4);
    CGContextSetRGBFillColor(context, 2.0f, -1.0f, std::nanf(""), 7.0f);
    CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(pixels.word(0, 0), 0xFFFF0000u);
    // A negative context alpha becomes 0 and the fill leaves its pixel untouched. Setting 0.5
    // afterwards gives 128, which shows that the call replaces the alpha instead of multiplying it
    // into the earlier one.
    CGContextSetAlpha(context, -3);
    CGContextFillRect(context, CGRectMake(1, 0, 1, 1));
    EXPECT_EQ(pixels.word(0, 1), 0u);
    CGContextSetAlpha(context, 0.5f);
    CGContextSetGrayFillColor(context, 1, 1);
    CGContextFillRect(context, CGRectMake(2, 0, 1, 1));
    // Components are stored premultiplied, so white at half alpha has red equal to its alpha, 128,
    // and not 255.
    EXPECT_NEAR(A(pixels.word(0, 2)), 128, 1);
    EXPECT_NEAR(R(pixels.word(0, 2)), 128, 1);
    CGContextRelease(context);
}

TEST(CGBitmapContext, TransformsApplyInUserSpaceWithYUp)
{
    const std::size_t w = 40, h = 30;
    Pixels pixels(w * 4, h);
    CGContextRef context = MakeARGB(pixels, w);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextSaveGState(context);
    // The later call acts on user points first: (x, y) is scaled, then moved, to (10 + 2x, 5 +
    // 3y). In the opposite order the move would be scaled as well and the rect would start at (20,
    // 15).
    CGContextTranslateCTM(context, 10, 5);
    CGContextScaleCTM(context, 2, 3);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 1)); // device (10..14, 5..8)
    CGContextRestoreGState(context);
    CGContextRestoreGState(context); // unmatched: ignored
    // Rotating a quarter turn about (20, 15) maps user +x onto device +y.
    CGContextTranslateCTM(context, 20, 15);
    // With the move this takes (x, y) to (20 - y, 15 + x). A turn the other way would put the rect
    // at y 9..13, so the pixel at y 19 tells the two directions apart.
    CGContextRotateCTM(context, float(M_PI / 2));
    CGContextFillRect(context, CGRectMake(2, -1, 4, 2)); // device x 19..21, y 17..21
    const CGAffineTransform ctm = CGContextGetCTM(context);
    EXPECT_NEAR(ctm.b, 1, 1e-6);
    EXPECT_NEAR(ctm.tx, 20, 1e-6);
    CGContextRelease(context);
    // Takes device coordinates with y up and flips them to a memory row: y 5 is row 30 - 1 - 5 =
    // 24. The pixel named (x, y) covers x..x+1 and y..y+1, so for a rect ending at x 14 the last
    // painted pixel is 13.
    auto at = [&](int x, int y) { return pixels.word(h - 1 - std::size_t(y), std::size_t(x)); };
    EXPECT_EQ(at(10, 5), 0xFFFF0000u);
    EXPECT_EQ(at(13, 7), 0xFFFF0000u);
    EXPECT_EQ(at(14, 7), 0u);
    EXPECT_EQ(at(13, 8), 0u);
    EXPECT_EQ(at(9, 5), 0u);
    EXPECT_EQ(at(20, 19), 0xFFFF0000u);
    EXPECT_EQ(at(20, 16), 0u);
    EXPECT_EQ(at(22, 19), 0u);
}

// The final fill checks two things in one pixel. The top right pixel lies outside the one-pixel
// clip set after the save, so it is painted at all only if the clip was restored, and it is blue
// only if the colour was too.
TEST(CGBitmapContext, SaveAndRestoreCoverColourLineAndClip)
{
    Pixels pixels(8 * 4, 8);
    CGContextRef context = MakeARGB(pixels, 8);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextSaveGState(context);
    // The depth counts saves not yet restored, so a fresh context is at 0.
    EXPECT_EQ(CGContextGetGStateDepth(context), 1);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextClipToRect(context, CGRectMake(0, 0, 1, 1));
    CGContextSetInterpolationQuality(context, kCGInterpolationNone);
    CGContextRestoreGState(context);
    EXPECT_EQ(CGContextGetGStateDepth(context), 0);
    EXPECT_EQ(CGContextGetInterpolationQuality(context), kCGInterpolationDefault);
    CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
    EXPECT_EQ(pixels.word(0, 7), 0xFF0000FFu);
    CGContextRelease(context);
}

// Both rects run the same way, so the centre has winding number 2: nonzero fills it, while
// even-odd sees an even count and leaves a hole. The pixel at (1, 1) is inside the outer rect
// alone, with winding 1, and is painted under both rules.
TEST(CGBitmapContext, NonzeroAndEvenOddFillsDifferOnNestedSubpaths)
{
    struct Case {
        CGPathDrawingMode mode;
        std::uint32_t centre;
    } cases[] = {{kCGPathFill, 0xFF000000u}, {kCGPathEOFill, 0u}};
    for (const Case& c : cases) {
        Pixels pixels(20 * 4, 20);
        CGContextRef context = MakeARGB(pixels, 20);
        CGContextSetGrayFillColor(context, 0, 1);
        CGContextAddRect(context, CGRectMake(0, 0, 20, 20));
        CGContextAddRect(context, CGRectMake(5, 5, 10, 10)); // same direction
        CGContextDrawPath(context, c.mode);
        // Drawing uses up the path, so a second draw would need it built again.
        EXPECT_TRUE(CGContextIsPathEmpty(context));
        CGContextRelease(context);
        EXPECT_EQ(pixels.word(10, 10), c.centre) << "mode " << c.mode;
        EXPECT_EQ(pixels.word(1, 1), 0xFF000000u);
    }
}

// Butt ends stop at x 10 and 30, giving pixels 10 to 29, while square and round caps reach half
// the width, 2, further, giving 8 to 31. No colour is set, so the default stroke colour has to be
// opaque for the alpha checks to hold.
TEST(CGBitmapContext, StrokeWidthCapsAndJoinsFollowThePlatform)
{
    // A horizontal segment from x 10 to 30 at y 20, width 4: rows 18..22, x extent by cap.
    struct Case {
        const char* name;
        CGFloat width;
        CGLineCap cap;
        int firstX, lastX; // -1: nothing drawn
    } cases[] = {
        {"butt", 4, kCGLineCapButt, 10, 29},
        {"square", 4, kCGLineCapSquare, 8, 31},
        {"round", 4, kCGLineCapRound, 8, 31},
        {"zero width draws nothing", 0, kCGLineCapButt, -1, -1},
        {"negative width draws nothing", -2, kCGLineCapButt, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t w = 40, h = 40;
        Pixels pixels(w * 4, h);
        CGContextRef context = MakeARGB(pixels, w);
        CGContextSetLineWidth(context, c.width);
        CGContextSetLineCap(context, c.cap);
        CGContextMoveToPoint(context, 10, 20);
        CGContextAddLineToPoint(context, 30, 20);
        CGContextStrokePath(context);
        CGContextRelease(context);
        const std::size_t row = h - 1 - 20; // the pixel row just above y = 20
        int first = -1, last = -1;
        // Half coverage decides whether a pixel counts as drawn. The round cap's outermost pixel
        // in this row is about 0.91 covered by the disc of radius 2, so it passes like the square
        // cap's full one. Both ends stay at -1 when nothing is drawn.
        for (int x = 0; x < int(w); ++x)
            if (A(pixels.word(row, std::size_t(x))) > 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_EQ(first, c.firstX);
        EXPECT_EQ(last, c.lastX);
        if (c.firstX >= 0) {
            EXPECT_GT(A(pixels.word(h - 1 - 21, 20)), 250); // inside the band
            EXPECT_EQ(A(pixels.word(h - 1 - 23, 20)), 0);   // beyond half the width
        }
    }
}

TEST(CGBitmapContext, MiterJoinsBevelPastTheMiterLimit)
{
    // A right-angle corner has a miter ratio of sqrt(2): limit 10 keeps the miter, 1.2 bevels.
    for (CGFloat limit : {10.0f, 1.2f}) {
        const std::size_t w = 60, h = 60;
        Pixels pixels(w * 4, h);
        CGContextRef context = MakeARGB(pixels, w);
        // Half the width is 5, so the miter's tip is at (45, 5) and fully covers the pixel at (44,
        // 5). A bevel cuts the corner along the line from (40, 5) to (45, 10), which leaves that
        // pixel empty.
        CGContextSetLineWidth(context, 10);
        CGContextSetMiterLimit(context, limit);
        CGContextMoveToPoint(context, 10, 10);
        CGContextAddLineToPoint(context, 40, 10);
        CGContextAddLineToPoint(context, 40, 40);
        CGContextStrokePath(context);
        CGContextRelease(context);
        // The outer corner pixel at (44, 5) belongs to the miter only.
        const int alpha = A(pixels.word(h - 1 - 5, 44));
        if (limit > 2)
            EXPECT_GT(alpha, 200);
        else
            EXPECT_LT(alpha, 50);
    }
}

// The move by 5 takes the cleared rect to device x 5..10, so column 4 keeps its green and column 5
// is the first to be emptied.
TEST(CGBitmapContext, ClearRectMakesPixelsTransparentUnderTheTransform)
{
    Pixels pixels(10 * 4, 10);
    CGContextRef context = MakeARGB(pixels, 10);
    CGContextSetRGBFillColor(context, 0, 1, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    CGContextTranslateCTM(context, 5, 0);
    CGContextSetAlpha(context, 0.3f); // ignored by clearing
    CGContextClearRect(context, CGRectMake(0, 0, 5, 10));
    CGContextRelease(context);
    EXPECT_EQ(pixels.word(3, 4), 0xFF00FF00u);
    EXPECT_EQ(pixels.word(3, 5), 0u);
    EXPECT_EQ(pixels.word(9, 9), 0u);
}

// The arc starts at (45, 10), where the move already is, and a clockwise flag of 0 takes it up
// over the top to (5, 10); closing adds the diameter. Were the flag read the other way, the lower
// half would be filled and the point at y 8 would be painted.
TEST(CGBitmapContext, ArcsAndCurvesJoinTheCurrentPoint)
{
    const std::size_t w = 50, h = 50;
    Pixels pixels(w * 4, h);
    CGContextRef context = MakeARGB(pixels, w);
    CGContextSetGrayFillColor(context, 0, 1);
    // A half disc of radius 20 centred at (25, 10), upper half (y up).
    CGContextMoveToPoint(context, 45, 10);
    CGContextAddArc(context, 25, 10, 20, 0, float(M_PI), 0);
    CGContextClosePath(context);
    CGContextFillPath(context);
    CGContextRelease(context);
    auto alphaAt = [&](int x, int y) {
        return A(pixels.word(h - 1 - std::size_t(y), std::size_t(x)));
    };
    EXPECT_GT(alphaAt(25, 28), 200); // near the top of the half disc
    EXPECT_EQ(alphaAt(25, 8), 0);    // below the diameter
    EXPECT_EQ(alphaAt(44, 28), 0);   // outside the arc
}

namespace {

// Replays a path's elements as context calls, leaving out its first move when `fromCurrent`:
// an arc built on a path in user space from the context's current point, as contexts once
// added arcs (the reference for their own arc elements).
void ReplayArc(CGContextRef context, CGPathRef path, bool fromCurrent)
{
    // Carries the state through CGPathApply's info pointer, since a lambda passed as a C callback
    // can capture nothing. It can live on the stack because the callback runs only during the
    // call.
    struct Replay {
        CGContextRef context;
        bool skip;
    } replay{context, fromCurrent};
    CGPathApply(path, &replay, [](void* info, const CGPathElement* e) {
        auto& r = *static_cast<Replay*>(info);
        const CGPoint* p = e->points;
        switch (e->type) {
        case kCGPathElementMoveToPoint:
            // The context already stands at the current point. Repeating the move would start a
            // new subpath, and the arc would no longer be joined to what came before.
            if (!r.skip)
                CGContextMoveToPoint(r.context, p[0].x, p[0].y);
            break;
        case kCGPathElementAddLineToPoint:
            CGContextAddLineToPoint(r.context, p[0].x, p[0].y);
            break;
        case kCGPathElementAddCurveToPoint:
            CGContextAddCurveToPoint(r.context, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        // Quadratic curves and closes are dropped, so this helper suits paths made of moves, lines
        // and cubic curves.
        default:
            break;
        }
        // Cleared after the first element of whatever kind, so a move later in the path is still
        // replayed.
        r.skip = false;
    });
}

} // namespace

// Each case is drawn twice with the same state and lead-in, once with the context's own arc and
// once with an arc built on a path and replayed. The buffers must match byte for byte, so both
// roads have to produce the same points and the same joining line.
TEST(CGBitmapContext, ArcsMatchArcsBuiltOnAPathFromTheCurrentPoint)
{
    struct ArcCase {
        const char* name;
        int lead; // 0 none, 1 a move to the arc's own start, 2 a move elsewhere, 3 a closed run
        float x, y, radius, start, end;
        int clockwise;
        float turn, scaleX, scaleY;
    };
    const ArcCase cases[] = {
        {"alone, counter-clockwise", 0, 30, 20, 12, 0.3f, 2.9f, 0, 0, 1, 1},
        {"alone, clockwise past a turn", 0, 30, 20, 12, 5.5f, -1.2f, 1, 0, 1, 1},
        {"from its own start", 1, 30, 20, 12, 0, 4.0f, 0, 0, 1, 1},
        {"from elsewhere", 2, 31.5f, 18.25f, 9.5f, 1, 2.5f, 1, 0, 1, 1},
        {"after a closed run", 3, 30, 20, 10, 2, 6, 0, 0, 1, 1},
        {"full turn, turned and scaled unevenly", 2, 4, 3, 7, 0.2f, 6.4832f, 0, 0.7f, 2.5f, 1.5f},
        {"no sweep", 2, 30, 20, 10, 1, 1, 0, 0, 1, 1},
    };
    const std::size_t w = 61, h = 43;
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels direct(w * 4, h), reference(w * 4, h);
        for (int road = 0; road < 2; ++road) {
            CGContextRef context = MakeARGB(road == 0 ? direct : reference, w);
            // Cases with neither a turn nor an x scale are given directly in device coordinates.
            // The turned one has its centre near the origin, at (4, 3), and relies on this move to
            // bring it into the bitmap.
            if (c.turn != 0 || c.scaleX != 1) {
                CGContextTranslateCTM(context, 30, 20);
                CGContextRotateCTM(context, c.turn);
                CGContextScaleCTM(context, c.scaleX, c.scaleY);
            }
            CGContextSetRGBFillColor(context, 0.2f, 0.5f, 0.9f, 0.7f);
            CGContextSetRGBStrokeColor(context, 0.9f, 0.1f, 0.2f, 0.8f);
            CGContextSetLineWidth(context, 1.5f);
            CGContextBeginPath(context);
            CGPoint current{};
            if (c.lead == 1)
                current = CGPointMake(c.x + c.radius * std::cos(c.start),
                                      c.y + c.radius * std::sin(c.start));
            else if (c.lead >= 2)
                current = CGPointMake(c.x - 2.5f, c.y + 14.75f);
            if (c.lead != 0)
                CGContextMoveToPoint(context, current.x, current.y);
            // Closing returns the current point to the start of the run, which is still `current`,
            // so the reference path below can begin from the same point.
            if (c.lead == 3) {
                CGContextAddLineToPoint(context, c.x + 20, c.y - 15);
                CGContextAddLineToPoint(context, c.x + 25, c.y + 3);
                CGContextClosePath(context);
            }
            if (road == 0) {
                CGContextAddArc(context, c.x, c.y, c.radius, c.start, c.end, c.clockwise);
            } else {
                CGMutablePathRef path = CGPathCreateMutable();
                // The path needs the context's current point so that CGPathAddArc adds the line
                // leading to the arc's start. This move is the one ReplayArc leaves out; with no
                // lead, the arc's own first move is replayed.
                if (c.lead != 0)
                    CGPathMoveToPoint(path, nullptr, current.x, current.y);
                CGPathAddArc(path, nullptr, c.x, c.y, c.radius, c.start, c.end, c.clockwise != 0);
                ReplayArc(context, path, c.lead != 0);
                CGPathRelease(path);
            }
            // This line starts wherever the arc left the current point, so a wrong end point would
            // show. It also gives the arc with no sweep an area to fill.
            CGContextAddLineToPoint(context, c.x, c.y);
            CGContextDrawPath(context, kCGPathEOFillStroke);
            CGContextRelease(context);
        }
        EXPECT_TRUE(direct.storage == reference.storage);
        // Two blank bitmaps would also be equal, so some pixels must have been painted.
        int drawn = 0;
        for (std::size_t r = 0; r < h; ++r)
            for (std::size_t x = 0; x < w; ++x)
                drawn += A(direct.word(r, x)) != 0;
        EXPECT_GT(drawn, 20);
    }
}

// Two source pixels, black and white, are stretched to 40, so each covers 20. The centre of pixel
// 18 falls at 18.5 / 20 = 0.925 in the source: the nearest pixel is the black one, while linear
// blending between the centres at 0.5 and 1.5 gives 0.425 of white, about 108. The wide range
// leaves room for other smooth filters.
TEST(CGBitmapContext, InterpolationQualityChoosesSmoothOrNearestImages)
{
    std::uint32_t source[2] = {0xFF000000u, 0xFFFFFFFFu};
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, source, 8, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(2, 1, 8, 32, 8, space, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, true, kCGRenderingIntentDefault);
    ASSERT_NE(image, nullptr);
    for (CGInterpolationQuality q : {kCGInterpolationNone, kCGInterpolationHigh}) {
        Pixels pixels(40 * 4, 1);
        CGContextRef context = MakeARGB(pixels, 40);
        CGContextSetInterpolationQuality(context, q);
        CGContextDrawImage(context, CGRectMake(0, 0, 40, 1), image);
        CGContextRelease(context);
        const int middle = R(pixels.word(0, 18));
        if (q == kCGInterpolationNone)
            EXPECT_EQ(middle, 0);
        else
            EXPECT_TRUE(middle > 20 && middle < 235) << middle;
    }
    CGImageRelease(image);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
}

TEST(CGBitmapContext, NonFiniteGeometryPaintsNothingAndStaysInBounds)
{
    const float nan = std::nanf(""), inf = INFINITY;
    Pixels pixels(8 * 4, 8);
    CGContextRef context = MakeARGB(pixels, 8);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(nan, 0, 4, 4));
    CGContextFillRect(context, CGRectMake(0, 0, inf, 4));
    CGContextFillEllipseInRect(context, CGRectMake(-inf, -inf, inf, inf));
    CGContextSetLineWidth(context, inf);
    CGContextMoveToPoint(context, 1, 1);
    CGContextAddLineToPoint(context, 5, 5);
    CGContextStrokePath(context);
    // The save keeps the infinite and NaN scale away from the steps below, which need the plain
    // transform to test the clip by itself.
    CGContextSaveGState(context);
    CGContextScaleCTM(context, inf, nan);
    CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    CGContextRestoreGState(context);
    // A clip rect with a NaN edge must leave an empty clip, not be ignored. It comes last because
    // a clip can only shrink until a restore, and nothing after it should paint.
    CGContextClipToRect(context, CGRectMake(nan, 0, 1, 1));
    CGContextFillRect(context, CGRectMake(0, 0, 8, 8)); // everything is clipped away
    CGContextRelease(context);
    EXPECT_TRUE(pixels.guardsIntact());
    // The top right pixel is one that the last fill would cover if the clip had been ignored.
    EXPECT_EQ(pixels.word(0, 7), 0u);
}
