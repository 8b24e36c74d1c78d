// The halftone layer drawn into a 640 x 480 (or 1280 x 720) composition bitmap, sampling a
// half-size picture level: rectangular screens of 50, 100 and 200 cells across, and the radial
// screen at count 90 with mark sizes 30, 50 and 100; the worst cases also under a picture-mask
// clip (an op-art spiral mask, as a mask layer clips the layer below it). Reports milliseconds
// per frame, marks per second and the ratio to a memcpy of a 640 x 480 ARGB frame measured in
// the same run. The second table runs every screen kind at its heaviest count.
#include "engine/LayerHalftoneImage.h"

#include "CoreG/BitmapContext.h"
#include "CoreG/MaskContext.h"
#include "QClasses/QGWorld.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// Marks one draw makes, following the layer's own walk over the rect (0, 0, width, height).
double MarksPerDraw(int kind, int count, float size, float width, float height)
{
    if (kind > 20) {
        const float sf = static_cast<float>(std::max(size, 30.0f) * 0.01);
        const int n = std::min(count, 90);
        const float half = std::max(width, height) / 2;
        const float step = std::max(sf * (2.0f / static_cast<float>(n)) * half, 0.5f);
        const int rings = static_cast<int>(half / step);
        return 3.0 * rings * (rings - 1) + rings;
    }
    const float cellW = width / static_cast<float>(count);
    const float cellH = height / static_cast<float>(count);
    const auto dotW = static_cast<float>(cellW * size * 0.01);
    const auto dotH = static_cast<float>(cellH * size * 0.01 * (4.0 / 3.0));
    double marks = 0;
    bool odd = false;
    for (float y = 0;; y += cellH, odd = !odd) {
        for (float x = odd ? cellW / 2 : 0;; x += cellW) {
            ++marks;
            if (dotW + (x + cellW) > width)
                break;
        }
        if (dotH + (y + cellH) > height)
            break;
    }
    return marks;
}

// args: screen kind, count, size, composition width (640 or 1280), picture-mask clip (0 or 1).
void BM_HalftoneLayer(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const auto size = static_cast<float>(state.range(2));
    const int width = static_cast<int>(state.range(3));
    const int height = width == 1280 ? 720 : 480;
    const bool masked = state.range(4) != 0;

    CoreGraphics::BitmapContext composition;
    if (!composition.Construct(width, height, CoreGraphics::BitmapType_Device_ARGB)) {
        state.SkipWithError("no composition bitmap");
        return;
    }
    // The half-size picture level: smooth gradients, opaque.
    QGWorld picture;
    if (!picture.Construct(QClasses::QSize(width / 2, height / 2), k32ARGBPixelFormat)) {
        state.SkipWithError("no picture");
        return;
    }
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width / 2; ++x)
            PixelARGB::StoreAt(QPixMap_GetStartOfScanLine(picture.GetPixMapHandle(), row), x,
                               PixelARGB::Make(255, std::uint32_t(x * 255 / (width / 2)),
                                               std::uint32_t(row * 255 / (height / 2)), 128));
    CGContextRef context = composition.GetCGContext();
    const CGRect all = CGRectMake(0, 0, width, height);
    CoreGraphics::MaskContext mask;
    CGImageRef maskImage = nullptr;
    if (masked) {
        if (mask.Construct(std::uint32_t(width), std::uint32_t(height))) {
            mask.MakeMaskScreen(CoreGraphics::MaskScreen_OpArtSpiral,
                                CoreGraphics::MaskParams(0.4f, 0.6f, 0.8f, 30.0f));
            maskImage = mask.ConstructCGImage();
        }
        if (!maskImage) {
            state.SkipWithError("no mask");
            return;
        }
    }

    double totalNs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CGContextClearRect(context, all);
        CGContextSaveGState(context);
        if (maskImage)
            CGContextClipToMask(context, all, maskImage);
        LayerHalftoneImage layer(picture.GetPixMapHandle());
        layer.mObjectType = kind;
        layer.mObjectCount = count;
        layer.mObjectSize = size;
        layer.mStrokeSize = 1;
        layer.mFillColor = CoreGeometry::color_4D(0.1f, 0.2f, 0.6f, 1);
        layer.mStrokeColor = CoreGeometry::color_4D(0.8f, 0.1f, 0.1f, 1);
        layer.DrawWithExtents(context, CoreGeometry::rect_2D(0, 0, width, height));
        CGContextRestoreGState(context);
        benchmark::DoNotOptimize(composition.Bytes());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        totalNs += std::chrono::duration<double, std::nano>(end - start).count();
        ++frames;
    }
    CGImageRelease(maskImage);
    if (frames == 0)
        return;
    const double nsPerFrame = totalNs / static_cast<double>(frames);
    state.counters["ms_per_frame"] = nsPerFrame / 1e6;
    state.counters["marks_per_s"] =
        MarksPerDraw(kind, count, size, float(width), float(height)) / (nsPerFrame / 1e9);
    TessamoBench::ReportRatioToMemcpy(state, std::size_t(kFrameWidth) * kFrameHeight * 4,
                                      nsPerFrame);
}

BENCHMARK(BM_HalftoneLayer)
    ->ArgNames({"kind", "count", "size", "width", "masked"})
    ->Args({1, 50, 100, 640, 0})
    ->Args({1, 100, 100, 640, 0})
    ->Args({1, 200, 100, 640, 0})
    ->Args({21, 90, 30, 640, 0})
    ->Args({21, 90, 50, 640, 0})
    ->Args({21, 90, 100, 640, 0})
    ->Args({1, 200, 100, 640, 1})
    ->Args({21, 90, 30, 640, 1})
    ->Args({1, 200, 100, 1280, 0})
    ->Args({21, 90, 30, 1280, 0})
    ->Unit(benchmark::kMillisecond);

// Every screen kind at its heaviest: 200 cells for the rectangular kinds, count 90 with the
// smallest marks for the radial ones.
BENCHMARK(BM_HalftoneLayer)
    ->Name("BM_HalftoneEveryKind")
    ->ArgNames({"kind", "count", "size", "width", "masked"})
    ->ArgsProduct({benchmark::CreateDenseRange(-3, 20, 1), {200}, {100}, {640}, {0}})
    ->ArgsProduct({{21, 22, 23}, {90}, {30}, {640}, {0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
