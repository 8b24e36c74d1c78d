// Regenerating a 640 × 480 and a 1280 × 720 mask as each screen kind (0 to 22) and each shape
// kind (0 to 15), and one merge of two 640 × 480 masks. Each reports its time over a memcpy of
// a 640 × 480 ARGB frame (1,228,800 bytes) measured in the same run, the yardstick of the
// drawing budgets; the second argument is the mask's width.
#include "BenchSupport.h"

#include "CoreG/MaskContext.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace {

using namespace CoreGraphics;

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

int HeightFor(std::int64_t width)
{
    return width == 1280 ? 720 : kHeight;
}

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
    TessamoBench::ReportRatioToMemcpy(state, kFrameBytes, ns);
}

void BM_MaskScreen(benchmark::State& state)
{
    MaskContext mask;
    const auto width = static_cast<std::uint32_t>(state.range(1));
    if (!mask.Construct(width, static_cast<std::uint32_t>(HeightFor(width)))) {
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
    const auto width = static_cast<std::uint32_t>(state.range(1));
    if (!mask.Construct(width, static_cast<std::uint32_t>(HeightFor(width)))) {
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

BENCHMARK(BM_MaskScreen)
    ->ArgNames({"screen", "width"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 22, 1), {640, 1280}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskShape)
    ->ArgNames({"shape", "width"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {640, 1280}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskMerge)->Unit(benchmark::kMicrosecond);
