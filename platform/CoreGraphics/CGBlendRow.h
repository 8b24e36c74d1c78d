// One colour blended by a row of 8-bit coverages over premultiplied ARGB pixels: how every
// direct fill and stroke (CGRaster.h, CGStroke.h, the closed-form figures) reaches the bitmap.
#pragma once

#include <cstdint>
#include <cstring>

namespace CGDetail {

// Qt's rounded x × a / 255 on each byte of a premultiplied pixel.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xFF00FFu) * a;
    t = (t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
    t &= 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = x + ((x >> 8) & 0xFF00FFu) + 0x800080u;
    x &= 0xFF00FF00u;
    return x | t;
}

// The four bytes at `bytes` as one word, the first in its low byte.
inline std::uint32_t FourBytes(const std::uint8_t* bytes)
{
    std::uint32_t four;
    std::memcpy(&four, bytes, 4);
    return four;
}

// The first `count` (1 to 3) of `bytes` as FourBytes gives them, the missing ones 0, read one by
// one: a row's last coverages, past which nothing may be read.
inline std::uint32_t LastBytes(const std::uint8_t* bytes, int count)
{
    std::uint32_t four = bytes[0];
    if (count > 1)
        four |= std::uint32_t(bytes[1]) << 8;
    if (count > 2)
        four |= std::uint32_t(bytes[2]) << 16;
    return four;
}

// A validly premultiplied pixel (no colour byte above its alpha) made ready for the row
// blends: what every row of a mark would otherwise work out again from the word. Made once per
// colour and kept (the value type allocates nothing).
struct BlendSource {
    BlendSource() : BlendSource(0) {}
    explicit BlendSource(std::uint32_t premultiplied)
        : pixel(premultiplied), opaque((premultiplied >> 24) == 255)
    {
        for (int i = 0; i < 16; ++i) {
            lanes[i] = std::uint16_t((premultiplied >> (8 * (i % 4))) & 0xFFu);
            inverse[i] = std::uint16_t(255 - (premultiplied >> 24));
        }
    }

    // The pixel's four bytes widened to 16-bit lanes, in memory order, for four pixels; 255 −
    // its alpha in every lane.
    std::uint16_t lanes[16];
    std::uint16_t inverse[16];
    std::uint32_t pixel;
    bool opaque;
};

// Blends `source` by coverage[0, count) over out[0, count), each coverage scaled by mask[i] too
// where `mask` is not null: s = ByteMul(source, c), with a mask s = ByteMul(s, m), then
// out = s + ByteMul(out, 255 − sα). `room` (at least `count`) is how many pixels from `out` on,
// and mask bytes from `mask` on, exist: the pixels between `count` and `room` may be read and
// written back as they were, so that a row's last few pixels go as one block. Coverage is
// read within `count` only. Every road gives the same bytes for any bytes in `out`.
using BlendRowFunction = void (*)(std::uint32_t* out, const std::uint8_t* coverage,
                                  const std::uint8_t* mask, int count, int room,
                                  const BlendSource& source);

// Pixel by pixel: the reference the others are tested against.
void BlendRowPlain(std::uint32_t* out, const std::uint8_t* coverage, const std::uint8_t* mask,
                   int count, int room, const BlendSource& source);
// Four pixels at a time in SSE2 registers (the plain road where the build has no SSE2).
void BlendRowSSE2(std::uint32_t* out, const std::uint8_t* coverage, const std::uint8_t* mask,
                  int count, int room, const BlendSource& source);
// Four pixels in one AVX2 register: half the multiplies. Only where HasBlendRowAVX2().
void BlendRowAVX2(std::uint32_t* out, const std::uint8_t* coverage, const std::uint8_t* mask,
                  int count, int room, const BlendSource& source);
bool HasBlendRowAVX2();

// The fastest of the above that the processor runs, chosen once.
BlendRowFunction ChosenBlendRow();

} // namespace CGDetail
