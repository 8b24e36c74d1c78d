// Drawing budgets of the halftone and generator layers: many small anti-aliased ellipses and
// filled stars into a 640 x 480 frame, premultiplied ARGB and 8-bit grey, each reported as a
// ratio to a memcpy of the same frame.
#include "BenchSupport.h"

#include "CoreG/PathVertices.h"
#include "CoreGraphics/CGBitmapContext.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// These are std::size_t so that the row and frame sizes below multiply without a cast. In
// expressions with the float d they convert to float.
constexpr std::size_t kWidth = 640, kHeight = 480;

// Owns the pixel memory and a context that draws straight into it. The vector gets its full size
// before the context takes its address and must not be resized afterwards.
struct Frame {
    std::vector<std::uint8_t> pixels;
    std::size_t bytes;
    CGContextRef context = nullptr;

    explicit Frame(bool grey)
    {
        // A grey row is 640 bytes and an ARGB row 2,560, so a frame is 307,200 or 1,228,800 bytes.
        const std::size_t rowBytes = kWidth * (grey ? 1 : 4);
        bytes = rowBytes * kHeight;
        pixels.assign(bytes, 0);
        CGColorSpaceRef space =
            grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, rowBytes, space,
                                        grey ? kCGImageAlphaNone : kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
    }
    // The body runs before the members are destroyed, so the context is gone before the pixels it
    // points at.
    ~Frame() { CGContextRelease(context); }
};

// Deterministic positions, sizes and colours.
struct Sequence {
    // The draw lambdas start a new Sequence on each iteration, so every iteration draws the same
    // shapes.
    std::uint32_t state = 12345;
    float Next()
    {
        // The unsigned arithmetic wraps modulo 2^32. From 12345 the first state is 87628868.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and
        // below 1. The first state gives 342300 / 16777216, about 0.0204.
        return float(state >> 8) / float(1u << 24);
    }
};

template <class Draw>
void Run(benchmark::State& state, bool grey, Draw&& draw)
{
    Frame frame(grey);
    double total = 0;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Wipes the previous iteration's shapes, so translucent fills do not build up from one
        // iteration to the next. The clear counts towards the measured time.
        CGContextClearRect(frame.context, CGRectMake(0, 0, kWidth, kHeight));
        draw(frame.context);
        benchmark::DoNotOptimize(frame.pixels.data());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                     .count();
        ++iterations;
    }
    // The yardstick has the size of this frame, so grey runs are compared with a copy a quarter as
    // large as the ARGB runs.
    TessamoBench::ReportRatioToMemcpy(state, frame.bytes, total / double(iterations));
}

void Ellipses(benchmark::State& state, bool grey)
{
    Run(state, grey, [](CGContextRef context) {
        Sequence random;
        for (int i = 0; i < 10000; ++i) {
            const float d = 3 + 9 * random.Next();
            // The opacity runs from 0.5 to just under 1, so the fills have to blend with what lies
            // beneath.
            CGContextSetRGBFillColor(context, random.Next(), random.Next(), random.Next(),
                                     0.5f + 0.5f * random.Next());
            // Scaling by the size less d keeps the whole ellipse inside the frame: with d = 10 the
            // left edge stays below 630.
            CGContextFillEllipseInRect(context, CGRectMake(random.Next() * (kWidth - d),
                                                           random.Next() * (kHeight - d), d, d));
        }
    });
}

void Stars(benchmark::State& state, bool grey)
{
    // One star path, placed and scaled per shape as the shape layers draw theirs.
    const CoreGeometry::EquilateralVertices star(CoreGeometry::size_2D(1, 1), 5,
                                                 CoreGeometry::EquilateralVertices::SubType_Star);
    CGPathRef path = star.AsCGPathRef(CoreGeometry::point_2D(), true);
    Run(state, grey, [path](CGContextRef context) {
        Sequence random;
        for (int i = 0; i < 5000; ++i) {
            const float d = 6 + 10 * random.Next();
            // Saved and restored around each star, since the three transforms below would
            // otherwise pile up from star to star.
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, d / 2 + random.Next() * (kWidth - d),
                                  d / 2 + random.Next() * (kHeight - d));
            // Up to a full turn in radians. The calls multiply onto the matrix, so a path point is
            // scaled first, then rotated, then moved.
            CGContextRotateCTM(context, random.Next() * 6.2831855f);
            CGContextScaleCTM(context, d, d);
            CGContextSetRGBFillColor(context, random.Next(), random.Next(), random.Next(), 1);
            CGContextBeginPath(context);
            CGContextAddPath(context, path);
            CGContextFillPath(context);
            CGContextRestoreGState(context);
        }
    });
    // The lambda holds only the pointer, so the path is released after Run has finished with it.
    CGPathRelease(path);
}

} // namespace

BENCHMARK_CAPTURE(Ellipses, argb, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ellipses, grey, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stars, argb, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stars, grey, true)->Unit(benchmark::kMillisecond);
