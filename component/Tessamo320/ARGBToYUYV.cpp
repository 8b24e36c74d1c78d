#include "Tessamo320/ARGBToYUYV.h"

#include "QuickTime/PixelARGB.h"

#include <bit>
#include <cstring>

namespace Tessamo320 {

namespace {

// BT.601 video-range coefficients in 8-bit fixed point. Right shifts of negative sums round
// toward minus infinity, which the chroma offset of 128 then brings back into range. The pair is
// built as one 32-bit word of plain integer arithmetic, which the compiler vectorises.
inline std::uint32_t Pair(std::uint32_t p0, std::uint32_t p1)
{
    const int r0 = static_cast<int>(PixelARGB::Red(p0));
    const int g0 = static_cast<int>(PixelARGB::Green(p0));
    const int b0 = static_cast<int>(PixelARGB::Blue(p0));
    const int r1 = static_cast<int>(PixelARGB::Red(p1));
    const int g1 = static_cast<int>(PixelARGB::Green(p1));
    const int b1 = static_cast<int>(PixelARGB::Blue(p1));
    const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
    const int y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
    // The chroma of the pair's mean, from the sums of its channels (hence the shift by 9).
    const int r = r0 + r1;
    const int g = g0 + g1;
    const int b = b0 + b1;
    const int u = ((-38 * r - 74 * g + 112 * b + 256) >> 9) + 128;
    const int v = ((112 * r - 94 * g - 18 * b + 256) >> 9) + 128;
    // The bytes Y0, U, Y1, V in memory order.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint32_t>(y0 | (u << 8) | (y1 << 16) | (v << 24));
    else
        return static_cast<std::uint32_t>((y0 << 24) | (u << 16) | (y1 << 8) | v);
}

inline void StorePair(std::uint8_t* out, std::uint32_t pair)
{
    std::memcpy(out, &pair, sizeof pair);
}

} // namespace

void ConvertRowARGBToYUYV(const std::uint8_t* argb, std::uint8_t* yuyv, int width)
{
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i)
        StorePair(yuyv + 4 * i,
                  Pair(PixelARGB::LoadAt(argb, 2 * i), PixelARGB::LoadAt(argb, 2 * i + 1)));
    if (width % 2 != 0) {
        const std::uint32_t last = PixelARGB::LoadAt(argb, width - 1);
        StorePair(yuyv + 4 * pairs, Pair(last, last));
    }
}

void ConvertARGBToYUYV(const std::uint8_t* argb, std::size_t argbRowBytes, std::uint8_t* yuyv,
                       std::size_t yuyvRowBytes, int width, int height)
{
    for (int y = 0; y < height; ++y)
        ConvertRowARGBToYUYV(argb + static_cast<std::size_t>(y) * argbRowBytes,
                             yuyv + static_cast<std::size_t>(y) * yuyvRowBytes, width);
}

} // namespace Tessamo320
