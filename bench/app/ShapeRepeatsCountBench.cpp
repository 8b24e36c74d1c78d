// What the repetition box's echo count costs: the shape generator drawing one 640 x 480 frame of
// circles (type 1, size 50) with 0 to 16 echoes per cell at 5 (the generator box's default), 10
// and 20 columns; the echoes either all alike (every factor 0.5) or growing as fast as the scale
// factor allows (1.0, each echo 0.375 of the cell larger than the last). Reports milliseconds per
// frame, against which the count slider's range is chosen (a 30 fps frame is 33 ms).
#include "engine/LayerGenOpArt.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void BM_GeneratorEchoes(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    const int echoes = static_cast<int>(state.range(1));
    const bool growing = state.range(2) != 0;
    std::vector<std::uint32_t> frame(std::size_t(kWidth) * kHeight);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(frame.data(), kWidth, kHeight, 8, kWidth * 4, rgb,
                                                 kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CGContextClearRect(context, CGRectMake(0, 0, kWidth, kHeight));
        LayerGenOpArt layer;
        layer.SetQuickDrawCoordinates(true);
        layer.SetRenderHighQuality(false);
        layer.mGenShapeType = 1;
        layer.mCount = columns;
        layer.mSize = 50;
        layer.mStrokeSize = 0.1f;
        layer.mFillColor = {0.9f, 0.2f, 0.1f, 1};
        layer.mStrokeColor = {0, 0, 0, 1};
        layer.mRepeats = ShapeRepeats(echoes);
        if (growing)
            layer.mRepeats.mScale = 1.0f;
        layer.DrawWithExtents(context, CoreGeometry::rect_2D(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(frame.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    CGContextRelease(context);
    state.counters["ms_per_frame"] = seconds / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_GeneratorEchoes)
    ->ArgsProduct({{5, 10, 20}, {0, 4, 8, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
