// The per-frame pass of the pixel processor: the table-driven and the literal pass at two camera
// sizes, for each colour mode with and without equalisation, and the whole per-frame call with
// the pyramid's reductions. Reports nanoseconds per source pixel and the ratio to a memcpy of the
// source frame measured in the same run.
#include "engine/QPixMappier.h"
#include "engine/QPixMappierPass.h"

#include "QuickTime/PixelARGB.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace QPixMappierPass;

// The surface is a view into the vector, with rows of width * 4 bytes and no padding. The vector
// must not be resized afterwards, or the view would point at freed memory.
struct Frame {
    std::vector<uint32_t> pixels;
    Surface32 surface;

    Frame(int32_t width, int32_t height) : pixels(size_t(width) * height)
    {
        surface = {reinterpret_cast<uint8_t*>(pixels.data()), ptrdiff_t(width) * 4, width, height};
    }
};

// args: width, height, colour mode, histogram mode, fast (1) or literal (0).
void BM_QPixMappierPass(benchmark::State& state)
{
    const int32_t width = int32_t(state.range(0));
    const int32_t height = int32_t(state.range(1));
    Settings settings;
    settings.colorMode = int32_t(state.range(2));
    settings.histogramMode = int32_t(state.range(3));
    settings.transform = kQPixTransform_Flip;
    // Only colour mode 2 gets a tint; the other modes run with zero.
    settings.tintColor = settings.colorMode == 2 ? 0x002080C0u : 0u;
    const bool fast = state.range(4) != 0;

    QPixMappierColorTable table;
    table.SetLevels(8, 240);
    // Colour mode 0 runs with the levels set but without a built table, so the other modes alone
    // carry the table's settings.
    if (settings.colorMode != 0)
        table.Build(1.2f, 1.1f, 1.3f, false, 0, 0);
    // The same two histograms go through every call below, so what one frame leaves in them is
    // there for the next, as with a running camera.
    QPixMappierHistogram gathered, equalisation;
    QPixMappierFastPass fastPass;

    // The pass also writes a picture of half the width and height: 320 x 240 for a 640 x 480
    // source.
    Frame source(width, height), dest(width, height), half(width / 2, height / 2);
    std::mt19937 random(7);
    // A camera-like picture: smooth gradients with noise, all opaque.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t noise = random() & 0x0F;
            // The mask keeps the sum in one byte so that noise cannot spill into the neighbouring
            // channel. At x = 639 of 640 the gradient is 254; with noise 5 the sum is 259, which
            // wraps to 3.
            const uint32_t r = (uint32_t(x) * 255 / uint32_t(width) + noise) & 0xFF;
            const uint32_t g = (uint32_t(y) * 255 / uint32_t(height) + noise) & 0xFF;
            const uint32_t b = ((r + g) / 2) & 0xFF;
            source.pixels[size_t(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    // The frame before: fills the equalisation table.
    fastPass.Run(settings, table, gathered, equalisation, dest.surface, source.surface,
                 half.surface, {});

    double totalNs = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Both passes take identical arguments and start from the same warmed state, so their
        // times can be compared directly.
        if (fast)
            fastPass.Run(settings, table, gathered, equalisation, dest.surface, source.surface,
                         half.surface, {});
        else
            ReferencePass(settings, table, gathered, equalisation, dest.surface, source.surface,
                          half.surface, {});
        // Together with the clobber below, this makes the compiler treat the written pixels as
        // used, so it cannot drop the stores.
        benchmark::DoNotOptimize(dest.pixels.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        totalNs += std::chrono::duration<double, std::nano>(end - start).count();
        ++runs;
    }
    const double nsPerFrame = totalNs / double(runs);
    // Divided by source pixels only, although the half-size output is in the time too. For 640 x
    // 480, 614,400 ns per frame gives 2 ns per pixel.
    state.counters["ns_per_pixel"] = nsPerFrame / (double(width) * height);
    // The copy is sized to this run's own frame, so ratios at the two sizes can be compared.
    TessamoBench::ReportRatioToMemcpy(state, size_t(width) * height * 4, nsPerFrame);
}

// Registers 2 sizes x 3 colour modes x 2 histogram modes x 2 passes, 24 runs in all. The fast and
// literal runs of each setting are neighbours in the report. The order of the values must match
// the range indexes read in the benchmark.
void PassArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"w", "h", "color", "hist", "fast"});
    for (const auto& size : {std::pair<int, int>{640, 480}, std::pair<int, int>{1280, 720}})
        for (int colorMode : {0, 1, 2})
            for (int histogramMode : {0, 1})
                for (int fast : {1, 0})
                    bench->Args({size.first, size.second, colorMode, histogramMode, fast});
}

BENCHMARK(BM_QPixMappierPass)->Apply(PassArguments)->Unit(benchmark::kMicrosecond);

// The whole per-frame call: the pass plus the three bilinear reductions of the pyramid.
// args: width, height, fast (1) or literal (0); colour mode 1 with equalisation.
void BM_QPixMappierApplyOperators(benchmark::State& state)
{
    const int32_t width = int32_t(state.range(0));
    const int32_t height = int32_t(state.range(1));
    const bool fast = state.range(2) != 0;
    // Point holds the vertical value first, so the height precedes the width.
    const Point size{SInt16(height), SInt16(width)};
    QGWorld source(size, k32ARGBPixelFormat);
    QGWorld dest(size, k32ARGBPixelFormat);
    PixMap** hSource = source.GetPixMapHandle();
    std::mt19937 random(11);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are found through the pixmap's own rowBytes, because a row may be longer than width
        // * 4 bytes.
        unsigned char* row = reinterpret_cast<unsigned char*>((*hSource)->baseAddr) +
                             ptrdiff_t(y) * (*hSource)->rowBytes;
        for (int32_t x = 0; x < width; ++x)
            PixelARGB::StoreAt(
                row, x,
                PixelARGB::Make(255, uint32_t(x) & 0xFF, uint32_t(y) & 0xFF, random() & 0xFF));
    }
    QPixMappier processor;
    processor.mContrast = 1.3f;
    processor.mGamma = 1.2f;
    processor.ConstructForSurface(hSource);
    // An untimed first call, so one-time work and an empty history stay out of the results. It
    // takes the fast path even when the literal one is measured.
    processor.ApplyOperators(dest.GetPixMapHandle(), hSource, kQPixTransform_Flip);

    double totalNs = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (fast)
            processor.ApplyOperators(dest.GetPixMapHandle(), hSource, kQPixTransform_Flip);
        else
            processor.ApplyOperatorsReference(dest.GetPixMapHandle(), hSource, kQPixTransform_Flip);
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        totalNs += std::chrono::duration<double, std::nano>(end - start).count();
        ++runs;
    }
    const double nsPerFrame = totalNs / double(runs);
    // The time includes the pyramid's smaller levels, but the divisor is the source alone:
    // 1,843,200 ns at 1280 x 720 gives 2 ns per pixel.
    state.counters["ns_per_pixel"] = nsPerFrame / (double(width) * height);
    TessamoBench::ReportRatioToMemcpy(state, size_t(width) * height * 4, nsPerFrame);
}

BENCHMARK(BM_QPixMappierApplyOperators)
    ->ArgNames({"w", "h", "fast"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
