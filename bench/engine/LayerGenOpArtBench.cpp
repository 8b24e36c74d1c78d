// The shape generator drawing one 640 x 480 frame: circles (type 1) at 40 columns with 4 echoes
// each (also into a 1280 x 720 frame), and picture tiles from the pixel processor's pyramid
// (type 23) at 20 columns. Reports milliseconds per frame, shapes per second and the ratio to a
// memcpy of a 640 x 480 ARGB frame.
#include "engine/LayerGenOpArt.h"
#include "engine/QPixMappier.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/QuickDraw.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 4;

// A 640 x 480 picture over memory of its own.
struct Picture {
    // The world draws directly into this vector. The destructor body disposes the world before
    // members are destroyed, so the pixels outlive it.
    std::vector<std::uint32_t> pixels;
    GWorldPtr world = nullptr;

    Picture() : pixels(std::size_t(kWidth) * kHeight)
    {
        // Rect runs top, left, bottom, right, so the height comes before the width.
        const Rect bounds{0, 0, kHeight, kWidth};
        if (QTNewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                               pixels.data(), kWidth * 4) != noErr)
            world = nullptr;
    }
    ~Picture() { DisposeGWorld(world); }
    PixMapHandle Handle() const { return GetGWorldPixMap(world); }
};

// Both the shape count and the timed loop build their layer here, so the count describes exactly
// the drawing that is timed. The layer is given only a pointer to the pyramid, which the caller
// keeps alive while drawing; circles pass null.
LayerGenOpArt MakeGenerator(int type, int count, int echoes, QPixMappier* pyramid)
{
    LayerGenOpArt layer;
    layer.SetQuickDrawCoordinates(true);
    layer.SetRenderHighQuality(false);
    layer.mGenShapeType = type;
    layer.mCount = count;
    layer.mSize = 80;
    layer.mStrokeSize = 0.1f;
    layer.mFillColor = {0.9f, 0.2f, 0.1f, 1};
    layer.mStrokeColor = {0, 0, 0, 1};
    layer.mMipMaps = pyramid;
    // Assigning the whole repeats object replaces every field, so the scale and opacity must be
    // set after it.
    layer.mRepeats = ShapeRepeats(echoes);
    layer.mRepeats.mScale = 0.3f;
    layer.mRepeats.mOpacity = 0.4f;
    return layer;
}

// Shapes drawn in one frame, counted once on a recording context.
double ShapesPerFrame(int type, int count, int echoes, QPixMappier* pyramid, int width, int height)
{
    CGContextRef recorder = CGRecordingContextCreate(std::size_t(width), std::size_t(height));
    LayerGenOpArt layer = MakeGenerator(type, count, echoes, pyramid);
    layer.DrawWithExtents(recorder, CoreGeometry::rect_2D(0, 0, float(width), float(height)));
    double shapes = 0;
    for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(recorder))
        shapes += op.kind == "fill" || op.kind == "image";
    // The operation list is read through the recorder, so the recorder is released only after the
    // loop.
    CGContextRelease(recorder);
    return shapes;
}

void RunGenerator(benchmark::State& state, int type, int count, int echoes, QPixMappier* pyramid,
                  int width = kWidth, int height = kHeight)
{
    // The bitmap context draws into this memory without owning it, so the vector has to outlive
    // the context released below.
    std::vector<std::uint32_t> frame(std::size_t(width) * std::size_t(height));
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(frame.data(), std::size_t(width), std::size_t(height), 8,
                              std::size_t(width) * 4, rgb, kCGImageAlphaPremultipliedFirst);
    // The context keeps its own reference to the colour space, so the local one can go at once.
    CGColorSpaceRelease(rgb);
    // Counted before the loop, so the recording costs nothing in the timings.
    const double shapes = ShapesPerFrame(type, count, echoes, pyramid, width, height);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CGContextClearRect(context, CGRectMake(0, 0, width, height));
        // A fresh layer is built for each frame, so clearing the bitmap and setting up the layer
        // are part of the reported time.
        LayerGenOpArt layer = MakeGenerator(type, count, echoes, pyramid);
        layer.DrawWithExtents(context, CoreGeometry::rect_2D(0, 0, float(width), float(height)));
        benchmark::DoNotOptimize(frame.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    CGContextRelease(context);
    // The mean over all iterations. At 0.002 s per frame and 8,000 shapes, the counters show 2 ms
    // and 4,000,000 shapes per second.
    const double perFrame = seconds / double(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["shapes_per_frame"] = shapes;
    state.counters["shapes_per_s"] = shapes / perFrame;
    // The yardstick is a 640 x 480 copy even for the 1280 x 720 run. That frame has three times
    // the pixels, so the same cost per pixel shows a ratio three times as high.
    TessamoBench::ReportRatioToMemcpy(state, kFrameBytes, perFrame * 1e9);
}

void BM_GeneratorCirclesWithEchoes(benchmark::State& state)
{
    RunGenerator(state, 1, 40, 4, nullptr);
}
BENCHMARK(BM_GeneratorCirclesWithEchoes)->Unit(benchmark::kMillisecond);

void BM_GeneratorCirclesWithEchoes1280x720(benchmark::State& state)
{
    // Only the frame grows; the count and echoes match the smaller run, so the difference between
    // the two shows the cost of larger shapes.
    RunGenerator(state, 1, 40, 4, nullptr, 1280, 720);
}
BENCHMARK(BM_GeneratorCirclesWithEchoes1280x720)->Unit(benchmark::kMillisecond);

void BM_GeneratorPictureTiles(benchmark::State& state)
{
    // A processed camera-like frame and its pyramid.
    Picture source;
    // Both pictures are declared before the pyramid, so they are destroyed after it and the pixels
    // it was given stay valid for its whole life.
    Picture processed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            source.pixels[std::size_t(y) * kWidth + x] = PixelARGB::Make(
                255, std::uint32_t(x * 255 / kWidth), std::uint32_t(y * 255 / kHeight), 128);
    // The pyramid is set up for the source, filled by one processing pass, and then given the
    // processed picture as its full-size level. This happens once, before the timing, so the
    // benchmark measures drawing the tiles and not building the pyramid.
    QPixMappier pyramid;
    pyramid.ConstructForSurface(source.Handle());
    pyramid.ApplyOperators(processed.Handle(), source.Handle(), kQPixTransform_Flip);
    pyramid.SetFullResolutionPixMap(processed.Handle());
    RunGenerator(state, 23, 20, 0, &pyramid);
}
BENCHMARK(BM_GeneratorPictureTiles)->Unit(benchmark::kMillisecond);

} // namespace
