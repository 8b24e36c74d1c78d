// Pictures and masks over plain vectors for the pixel-processor tests.
#pragma once

#include "engine/QPixMappierPass.h"

#include <cstdint>
#include <random>
#include <vector>

namespace QPixMappierTest {

inline constexpr uint32_t kGuard = 0xDEADBEEFu;

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t A(uint32_t p)
{
    return p >> 24;
}
inline uint32_t R(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t G(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t B(uint32_t p)
{
    return p & 0xFF;
}

// A 32-bit picture whose rows carry `padding` guard pixels after their last pixel.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int32_t w, int32_t h, int32_t padding = 0, uint32_t fill = kGuard)
        : width(w), height(h), stride(w + padding), pixels(size_t(stride) * h + 1, fill)
    {
    }

    uint32_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * stride + x]; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * stride + x]; }

    QPixMappierPass::Surface32 Surface()
    {
        return {reinterpret_cast<uint8_t*>(pixels.data()), ptrdiff_t(stride) * 4, width, height};
    }

    // True when every pixel outside the picture (row padding and the word after the last row)
    // still holds the guard value.
    bool GuardsIntact() const
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = width; x < stride; ++x)
                if (At(x, y) != kGuard)
                    return false;
        return pixels.back() == kGuard;
    }

    void FillRandom(std::mt19937& random, bool someTransparent)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint32_t p = uint32_t(random());
                if (someTransparent && (random() % 8) == 0)
                    p &= 0x00FFFFFFu;
                At(x, y) = p;
            }
    }
};

struct Mask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    Mask() = default;
    Mask(int32_t w, int32_t h, uint8_t fill = 0) : width(w), height(h), bytes(size_t(w) * h, fill)
    {
    }

    uint8_t& At(int32_t x, int32_t y) { return bytes[size_t(y) * width + x]; }

    QPixMappierPass::MaskPlane Plane() const
    {
        if (bytes.empty())
            return {};
        return {bytes.data(), width, width, height};
    }
};

} // namespace QPixMappierTest
