// Building and drawing shapes as the generator does: each kind built from its constructor and
// drawn, filled and stroked, into a 16 × 16 cell of a 640 × 480 ARGB frame, 1,000 times per
// iteration. items_per_second is shapes per second; x_memcpy compares the time for 1,000
// shapes with a memcpy of the frame.
#include "BenchSupport.h"

#include "CoreG/Shape.h"
#include "CoreGraphics/CGBitmapContext.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using namespace CoreGraphics;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Cells of 16 divide the frame into 40 columns and 30 rows, 1,200 cells. The 1,000 shapes of one
// iteration therefore each get a cell of their own.
constexpr int kCell = 16;
constexpr int kShapesPerIteration = 1000;

// The names must stay in the order of the ShapeType values from ShapeType_Circle to
// ShapeType_Squiral. There is no range check, so a kind added to the benchmark's range needs its
// name here too.
const char* NameOf(int type)
{
    static const char* const kNames[] = {
        "Circle",       "Arc",         "Ellipse",     "Square",        "Rectangle",
        "RoundSquare",  "RoundRect",   "HexagonFlat", "HexagonPointy", "Polygon",
        "Star",         "DiamondStar", "Pinwheel",    "PolygonFlower", "LineHorizontal",
        "LineVertical", "Flower",      "Heart",       "BezierFlower",  "BezierHeart",
        "Spiral",       "Squiral",
    };
    return kNames[type - ShapeType_Circle];
}

void BM_ShapeConstructAndDraw(benchmark::State& state)
{
    const auto type = static_cast<ShapeType>(state.range(0));
    // One 32-bit word per pixel, allocated once. The context draws into this storage, so the
    // vector must keep its size until the context is released.
    std::vector<uint32_t> frame(kWidth * kHeight, 0);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(frame.data(), kWidth, kHeight, 8, kWidth * 4, rgb,
                                                 kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    // Polygons and lines stroke with the context's colour and width, as the generator sets them.
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    CGContextSetLineWidth(context, 1);

    Shape::ObjectParam params;
    params.mParam[0] = 0.5f;
    params.mParam[1] = 0.5f;
    params.mParam[2] = 0.5f;
    // Made once outside the loop, so preparing the parameters is not part of the measured time.
    const Shape::Constructor constructor(type, CoreGeometry::size_2D(kCell, kCell), &params);
    Shape::DrawWith with;
    with.mFillColor = CoreGeometry::color_4D(1, 0.5f, 0, 1);
    with.mStrokeWidth = 1;
    with.mStrokeColor = CoreGeometry::color_4D(0, 0, 0, 1);

    constexpr int kColumns = kWidth / kCell;
    constexpr int kRows = kHeight / kCell;
    double nanoseconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kShapesPerIteration; ++i) {
            // The shape is destroyed at the end of each pass, so the time covers building, drawing
            // and freeing it.
            const std::unique_ptr<Shape> shape = Shape::ClassFactory(constructor);
            // The modulo wraps back to the first cell should the shape count ever exceed the
            // cells. For i = 57 the column is 17 and the row 1, which puts the rectangle at (272,
            // 16).
            const int cell = i % (kColumns * kRows);
            const CoreGeometry::rect_2D rect(static_cast<float>(cell % kColumns * kCell),
                                             static_cast<float>(cell / kColumns * kCell), kCell,
                                             kCell);
            shape->Draw(context, with, rect);
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        // Summed by hand around the inner loop. The frame is not cleared between iterations, so
        // later ones draw over the same shapes.
        nanoseconds +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
    }
    CGContextRelease(context);
    state.SetLabel(NameOf(type));
    state.SetItemsProcessed(state.iterations() * kShapesPerIteration);
    // The time is for all 1,000 shapes of an iteration, not for one, against a copy of 1,228,800
    // bytes.
    TessamoBench::ReportRatioToMemcpy(state, frame.size() * sizeof(uint32_t),
                                      nanoseconds / static_cast<double>(state.iterations()));
}

// Both ends of the range are included, giving one benchmark per kind, and the label set above
// tells them apart by name.
BENCHMARK(BM_ShapeConstructAndDraw)
    ->DenseRange(ShapeType_Circle, ShapeType_Squiral)
    ->Unit(benchmark::kMillisecond);

} // namespace
