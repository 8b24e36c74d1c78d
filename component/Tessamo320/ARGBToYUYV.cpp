#include "Tessamo320/ARGBToYUYV.h"

#include "QuickTime/PixelARGB.h"

namespace Tessamo320 {

namespace {

// BT.601 video-range coefficients in 8-bit fixed point. Right shifts of negative sums round
// toward minus infinity, which the chroma offset of 128 then brings back into range.
inline std::uint8_t Luma(std::uint32_t pixel)
{
    const int r = static_cast<int>(PixelARGB::Red(pixel));
    const int g = static_cast<int>(PixelARGB::Green(pixel));
    const int b = static_cast<int>(PixelARGB::Blue(pixel));
    return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// The chroma of two pixels from the sums of their channels (hence the shift by 9).
inline void Chroma(std::uint32_t p0, std::uint32_t p1, std::uint8_t& u, std::uint8_t& v)
{
    const int r = static_cast<int>(PixelARGB::Red(p0) + PixelARGB::Red(p1));
    const int g = static_cast<int>(PixelARGB::Green(p0) + PixelARGB::Green(p1));
    const int b = static_cast<int>(PixelARGB::Blue(p0) + PixelARGB::Blue(p1));
    u = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 256) >> 9) + 128);
    v = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 256) >> 9) + 128);
}

} // namespace

void ConvertRowARGBToYUYV(const std::uint8_t* argb, std::uint8_t* yuyv, int width)
{
    for (int x = 0; x < width; x += 2) {
        const std::uint32_t p0 = PixelARGB::LoadAt(argb, x);
        const std::uint32_t p1 = x + 1 < width ? PixelARGB::LoadAt(argb, x + 1) : p0;
        std::uint8_t u;
        std::uint8_t v;
        Chroma(p0, p1, u, v);
        yuyv[0] = Luma(p0);
        yuyv[1] = u;
        yuyv[2] = Luma(p1);
        yuyv[3] = v;
        yuyv += 4;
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
