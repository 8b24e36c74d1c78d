// The one accessor for 32-bit pixels.
//
// A 32-bit pixel is the native-endian word 0xAARRGGBB: the channel order A, R, G, B of the
// platform's k32ARGBPixelFormat is the order of the channels in the word, from the high byte down.
// QImage::Format_ARGB32 and FFmpeg's AV_PIX_FMT_RGB32 use the same word, so pixel worlds, bitmap
// contexts and images share their bytes without conversion. Per-pixel code reads and writes
// channels here and never indexes a pixel's bytes by offset.
#pragma once

#include <cstdint>
#include <cstring>

namespace PixelARGB {

// Channel indices in A, R, G, B order (the order in which the design counts a pixel's "bytes").
enum Channel : unsigned { kAlpha = 0, kRed = 1, kGreen = 2, kBlue = 3 };

constexpr std::uint32_t Make(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

constexpr std::uint32_t Alpha(std::uint32_t pixel)
{
    return pixel >> 24;
}
constexpr std::uint32_t Red(std::uint32_t pixel)
{
    return (pixel >> 16) & 0xFFu;
}
constexpr std::uint32_t Green(std::uint32_t pixel)
{
    return (pixel >> 8) & 0xFFu;
}
constexpr std::uint32_t Blue(std::uint32_t pixel)
{
    return pixel & 0xFFu;
}

// Channel `index` (0 = A, 1 = R, 2 = G, 3 = B).
constexpr std::uint32_t Get(std::uint32_t pixel, unsigned index)
{
    return (pixel >> (24u - 8u * index)) & 0xFFu;
}

// The pixel with channel `index` replaced by the low byte of `value`.
constexpr std::uint32_t Set(std::uint32_t pixel, unsigned index, std::uint32_t value)
{
    const unsigned shift = 24u - 8u * index;
    return (pixel & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
}

constexpr std::uint32_t WithAlpha(std::uint32_t pixel, std::uint32_t alpha)
{
    return Set(pixel, kAlpha, alpha);
}

// Reads and writes the pixel at `at`, which need not be aligned.
inline std::uint32_t Load(const void* at)
{
    std::uint32_t pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}

inline void Store(void* at, std::uint32_t pixel)
{
    std::memcpy(at, &pixel, sizeof pixel);
}

// Pixel `column` of a row that starts at `row`.
inline std::uint32_t LoadAt(const void* row, std::int32_t column)
{
    return Load(static_cast<const unsigned char*>(row) + 4 * static_cast<std::ptrdiff_t>(column));
}

inline void StoreAt(void* row, std::int32_t column, std::uint32_t pixel)
{
    Store(static_cast<unsigned char*>(row) + 4 * static_cast<std::ptrdiff_t>(column), pixel);
}

} // namespace PixelARGB
