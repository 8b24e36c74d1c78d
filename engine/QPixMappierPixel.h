// Channel access of the processor's 32-bit pixels (the native word 0xAARRGGBB).
#pragma once

#include <cstdint>

// Unpacks and packs pixel words by shifts: the getters return 0..255, but MakePixel neither masks
// nor clamps, so a channel outside that range would spill into the bits of its neighbours.
inline int32_t PixelAlpha(uint32_t pixel)
{
    return int32_t(pixel >> 24);
}
inline int32_t PixelRed(uint32_t pixel)
{
    return int32_t((pixel >> 16) & 0xFF);
}
inline int32_t PixelGreen(uint32_t pixel)
{
    return int32_t((pixel >> 8) & 0xFF);
}
inline int32_t PixelBlue(uint32_t pixel)
{
    return int32_t(pixel & 0xFF);
}
inline uint32_t MakePixel(int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) |
           uint32_t(blue);
}
