// Quick save of a composition, encoded and written to a new numbered file, as PNG and as
// JPEG, at 1280x720 and at the camera's 640x480. Each reports milliseconds per save, the saves
// one thread keeps up with per second, and the ratio to libpng encoding the same pixels (as
// RGBA rows, prepared beforehand) into memory at its fastest level (1), measured in the same run.
// A continuous-snapshot burst needs 30 saves per second at 640x480.
#include "BenchSupport.h"

#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "QuickTime/PixelARGB.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A comic-like composition: a smooth background under a halftone screen of coloured dots,
// opaque, premultiplied alpha-first words (the composition's layout).
std::shared_ptr<NSBitmapImageRep> MakeComposition(int width, int height)
{
    auto rep = std::make_shared<NSBitmapImageRep>();
    if (!rep->initWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false,
                                       NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 0))
        std::abort();
    const int cell = 8;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rep->bitmapData() + y * rep->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            const double cx = (x % cell) - cell / 2.0 + 0.5;
            const double cy = (y % cell) - cell / 2.0 + 0.5;
            const double radius = 1.0 + 3.0 * (0.5 + 0.5 * std::sin(x * 0.01 + y * 0.013));
            const bool dot = cx * cx + cy * cy < radius * radius;
            const std::uint32_t r = dot ? 30 : 200 + (x * 55) / width;
            const std::uint32_t g = dot ? 20 + (y * 200) / height : 190;
            const std::uint32_t b = dot ? 120 : 90 + (y * 100) / height;
            PixelARGB::StoreAt(row, x, PixelARGB::Make(255, r, g, b));
        }
    }
    return rep;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng at a zlib level with its default filters, RGBA rows already laid out.
std::size_t EncodeWithLibpng(const std::vector<unsigned char>& rgba, int width, int height,
                             int level)
{
    std::vector<unsigned char> out;
    out.reserve(rgba.size());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        std::abort();
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

std::vector<unsigned char> RGBARows(int width, int height)
{
    auto rep = MakeComposition(width, height);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p =
                PixelARGB::LoadAt(rep->bitmapData() + y * rep->bytesPerRow(), x);
            unsigned char* at = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            at[0] = static_cast<unsigned char>(PixelARGB::Red(p));
            at[1] = static_cast<unsigned char>(PixelARGB::Green(p));
            at[2] = static_cast<unsigned char>(PixelARGB::Blue(p));
            at[3] = static_cast<unsigned char>(PixelARGB::Alpha(p));
        }
    return rgba;
}

// Milliseconds of the reference encoder for a size, the best of a few runs, kept per size.
double ReferenceMilliseconds(int width, int height)
{
    static std::map<std::pair<int, int>, double> sMeasured;
    const auto key = std::make_pair(width, height);
    if (auto found = sMeasured.find(key); found != sMeasured.end())
        return found->second;
    const std::vector<unsigned char> rgba = RGBARows(width, height);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(EncodeWithLibpng(rgba, width, height, 1));
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    sMeasured[key] = best;
    return best;
}

std::string BenchFolder()
{
    static const std::string sFolder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessamo-quicksave-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(BenchFolder()); });
        return pattern;
    }();
    return sFolder;
}

void QuickSave(benchmark::State& state, int imageType)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    auto rep = MakeComposition(width, height);
    if (!setQuickSaveFolderUnixPathUTF8(BenchFolder().c_str()))
        state.SkipWithError("no folder");
    setQuikSaveImageType(imageType);
    double total = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!saveToNextNumberedFileName(rep.get(), "Bench %04d"))
            state.SkipWithError("save failed");
        const auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::milli>(end - start).count();
        state.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(BenchFolder())) {
            bytes = static_cast<std::int64_t>(entry.file_size());
            std::filesystem::remove(entry.path());
        }
        state.ResumeTiming();
    }
    const double ms = total / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["saves_per_s"] = 1000.0 / ms;
    state.counters["file_KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["x_png_fastest"] = ms / ReferenceMilliseconds(width, height);
}

void BM_QuickSavePNG(benchmark::State& state)
{
    QuickSave(state, QuikSaveImageType_PNG);
}

void BM_QuickSaveJPEG(benchmark::State& state)
{
    QuickSave(state, QuikSaveImageType_JPEG);
}

// libpng alone at zlib level 1 (the quick-save level) and 6 (zlib's default), to show what
// the level costs.
void BM_LibpngLevel(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int level = static_cast<int>(state.range(2));
    const std::vector<unsigned char> rgba = RGBARows(width, height);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = EncodeWithLibpng(rgba, width, height, level);
    state.counters["file_KiB"] = static_cast<double>(bytes) / 1024.0;
}

} // namespace

BENCHMARK(BM_LibpngLevel)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 6})
    ->Args({640, 480, 1})
    ->Args({640, 480, 6})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSavePNG)->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSaveJPEG)->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond);
