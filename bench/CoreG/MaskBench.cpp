// Regenerating a 640 × 480 mask as each screen kind (0 to 22) and each shape kind (0 to 15),
// and one merge of two such masks. Each reports its time over a memcpy of the mask (307200
// bytes) measured in the same run.
#include "BenchSupport.h"

#include "CoreG/MaskContext.h"

#include <chrono>
#include <cstddef>

namespace {

using namespace CoreGraphics;

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kMaskBytes = std::size_t{kWidth} * kHeight;

// Middle-of-the-range settings with a turn, as a user leaves them after a few adjustments.
const MaskParams kParams(0.4f, 0.6f, 0.8f, 30.0f);

template <typename Body>
void Measure(benchmark::State& state, Body body)
{
    long iterations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        ++iterations;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(iterations);
    TessamoBench::ReportRatioToMemcpy(state, kMaskBytes, ns);
}

void BM_MaskScreen(benchmark::State& state)
{
    MaskContext mask;
    if (!mask.Construct(kWidth, kHeight)) {
        state.SkipWithError("no mask");
        return;
    }
    const int screen = static_cast<int>(state.range(0));
    Measure(state, [&] {
        mask.MakeMaskScreen(screen, kParams);
        benchmark::DoNotOptimize(mask.MaskBytes().base);
        benchmark::ClobberMemory();
    });
}

void BM_MaskShape(benchmark::State& state)
{
    MaskContext mask;
    if (!mask.Construct(kWidth, kHeight)) {
        state.SkipWithError("no mask");
        return;
    }
    const int shape = static_cast<int>(state.range(0));
    Measure(state, [&] {
        mask.MakeMaskShape(shape, kParams);
        benchmark::DoNotOptimize(mask.MaskBytes().base);
        benchmark::ClobberMemory();
    });
}

void BM_MaskMerge(benchmark::State& state)
{
    MaskContext receiver, screen, shape;
    if (!receiver.Construct(kWidth, kHeight) || !screen.Construct(kWidth, kHeight) ||
        !shape.Construct(kWidth, kHeight)) {
        state.SkipWithError("no mask");
        return;
    }
    screen.MakeMaskScreen(MaskScreen_OpArtSpiral, kParams);
    shape.MakeMaskShape(MaskShape_Circle, kParams);
    Measure(state, [&] {
        receiver.Merge(screen, 0.75f, shape, 0.9f, MaskOperator_Intersect);
        benchmark::DoNotOptimize(receiver.MaskBytes().base);
        benchmark::ClobberMemory();
    });
}

} // namespace

BENCHMARK(BM_MaskScreen)->DenseRange(0, 22)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskShape)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskMerge)->Unit(benchmark::kMicrosecond);
