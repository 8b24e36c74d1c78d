// Fills scan-converted straight into the pixels against the QPainter road they replace. Both
// compute area coverage, but QPainter rounds outline points to 1/64 pixel and its coverage in
// fixed point, and flattens curves to within about a quarter pixel (the direct road keeps to 0.05
// pixel), so the two differ at anti-aliased edges: straight edges by at most kLineLevels on
// a byte, curved ones by at most kCurveLevels (a quarter pixel of edge); by more than one level of
// rounding on at most an eighth of the pixels a fill draws (small marks are nearly all edge).
#include "CGTestSupport.h"

#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

using namespace CGTest;

namespace {

constexpr int kLineLevels = 4, kCurveLevels = 64;
constexpr int kWidth = 97, kHeight = 61;

struct Case {
    const char* name;
    int levels;
    std::function<void(CGContextRef)> draw;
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
         std::uint8_t bytes[kWidth * kHeight];
         for (int i = 0; i < kWidth * kHeight; ++i)
             bytes[i] = std::uint8_t((i * 37) % 256);
         CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes, sizeof bytes);
         CGImageRef mask =
             CGImageMaskCreate(kWidth, kHeight, 8, 8, kWidth, provider, nullptr, false);
         CGContextSaveGState(c);
         CGContextClipToMask(c, CGRectMake(0, 0, kWidth, kHeight), mask);
         for (int i = 0; i < 30; ++i) {
             CGContextSetRGBFillColor(c, 0.9, 0.03 * i, 0.2, 0.5 + 0.5 * (i % 2));
             CGContextFillEllipseInRect(c, CGRectMake(3.1 * i, 1.7 * i + 0.4, 6 + 0.3 * i, 5));
         }
         CGContextRestoreGState(c);
         CGImageRelease(mask);
         CGDataProviderRelease(provider);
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
    for (std::size_t y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < rowBytes; ++x) {
            const int d = std::abs(int(fast.row(y)[x]) - int(reference.row(y)[x]));
            worst = std::max(worst, d);
            beyondRounding += d > 1;
            changed +=
                reference.row(y)[x] !=
                std::uint8_t(grey ? (x * 7 + y * 3) % 256 : (x % 4 == 3 ? 200 : (x * 5 + y) % 200));
        }
    SCOPED_TRACE(testCase.name + std::string(grey ? " grey" : " argb"));
    EXPECT_GT(changed, 0);
    EXPECT_LE(worst, testCase.levels) << beyondRounding << " of " << changed << " beyond rounding";
    EXPECT_LE(beyondRounding, changed / 8) << "worst " << worst;
    EXPECT_TRUE(fast.guardsIntact());
}

} // namespace

TEST(CGDirectFill, MatchesTheQPainterRoadWithinEdgeTolerance)
{
    for (const Case& c : kCases) {
        Compare(c, true);
        Compare(c, false);
    }
}
