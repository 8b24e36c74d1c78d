// Small helpers for the drawing stand-in's tests: pixel buffers with guard bytes, contexts over
// them, and channel reads of the native 0xAARRGGBB word.
#pragma once

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace CGTest {

// A small seeded generator, so that random trials are the same on every run and machine.
struct Random {
    std::uint32_t seed;

    // 24 random bits.
    std::uint32_t Next()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    // A value in [lo, hi).
    double Between(double lo, double hi)
    {
        return lo + (hi - lo) * double(Next()) / double(1u << 24);
    }
};

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 64;

// A pixel buffer of `rows` rows of `rowBytes`, with guard bytes before and after.
struct Pixels {
    std::vector<std::uint8_t> storage;
    std::size_t rowBytes;
    std::size_t rows;

    Pixels(std::size_t rowBytes_, std::size_t rows_, std::uint8_t fill = 0)
        : storage(rowBytes_ * rows_ + 2 * kGuardBytes, kGuard), rowBytes(rowBytes_), rows(rows_)
    {
        std::memset(data(), fill, rowBytes * rows);
    }
    std::uint8_t* data() { return storage.data() + kGuardBytes; }
    std::uint8_t* row(std::size_t r) { return data() + r * rowBytes; }
    std::uint32_t word(std::size_t r, std::size_t c)
    {
        std::uint32_t v;
        std::memcpy(&v, row(r) + 4 * c, 4);
        return v;
    }
    void setWord(std::size_t r, std::size_t c, std::uint32_t v)
    {
        std::memcpy(row(r) + 4 * c, &v, 4);
    }
    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < kGuardBytes; ++i)
            if (storage[i] != kGuard || storage[storage.size() - 1 - i] != kGuard)
                return false;
        return true;
    }
};

inline int A(std::uint32_t w)
{
    return int(w >> 24);
}
inline int R(std::uint32_t w)
{
    return int((w >> 16) & 255);
}
inline int G(std::uint32_t w)
{
    return int((w >> 8) & 255);
}
inline int B(std::uint32_t w)
{
    return int(w & 255);
}

// A premultiplied ARGB or grey context over `pixels` (owned by the caller).
inline CGContextRef MakeARGB(Pixels& pixels, std::size_t width)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(pixels.data(), width, pixels.rows, 8, pixels.rowBytes,
                                           space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    return c;
}

inline CGContextRef MakeGrey(Pixels& pixels, std::size_t width)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceGray();
    CGContextRef c = CGBitmapContextCreate(pixels.data(), width, pixels.rows, 8, pixels.rowBytes,
                                           space, kCGImageAlphaNone);
    CGColorSpaceRelease(space);
    return c;
}

// The background that comparisons of two roads draw on: bytes that vary from pixel to pixel,
// none of them 0.
inline std::uint8_t PatternedByte(std::size_t x, std::size_t y)
{
    return std::uint8_t(((x * 3 + y * 11) % 256) | 0x0F);
}

// A picture mask of `width` x `height` whose bytes step by `step` from pixel to pixel (the
// caller releases it).
inline CGImageRef PatternedMask(int width, int height, int step = 29)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t((i * std::size_t(step)) % 256);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
    CGImageRef mask = CGImageMaskCreate(std::size_t(width), std::size_t(height), 8, 8,
                                        std::size_t(width), provider, nullptr, false);
    CGDataProviderRelease(provider);
    return mask;
}

// One drawing made through a mark's own road and through the path road, on the patterned
// background, for the caller to compare.
struct TwoRoads {
    std::size_t rowBytes;
    Pixels own, path;
};

// Draws draw(context, ownRoad, setting) into a grey or an ARGB picture of `width` x `height`,
// once with ownRoad and once without. Under setting 1 both contexts are clipped to a rect across
// the marks, under setting 2 to `mask` (the device's size); other settings are the drawing's own.
inline TwoRoads DrawThroughBothRoads(std::size_t width, std::size_t height, bool grey, int setting,
                                     CGImageRef mask,
                                     const std::function<void(CGContextRef, bool, int)>& draw)
{
    // Test pictures are small: with the sides bounded the compiler sees that the buffers' sizes
    // cannot wrap round (and does not warn that they might).
    constexpr std::size_t kMaxSide = 4096;
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    const std::size_t rowBytes = grey ? width : width * 4;
    TwoRoads roads{rowBytes, Pixels(rowBytes, height), Pixels(rowBytes, height)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < rowBytes; ++x)
            roads.own.row(y)[x] = roads.path.row(y)[x] = PatternedByte(x, y);
    for (const bool ownRoad : {true, false}) {
        Pixels& pixels = ownRoad ? roads.own : roads.path;
        CGContextRef c = grey ? MakeGrey(pixels, width) : MakeARGB(pixels, width);
        if (setting == 1)
            CGContextClipToRect(c, CGRectMake(6, 5, 27, 17));
        else if (setting == 2)
            CGContextClipToMask(c, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), mask);
        draw(c, ownRoad, setting);
        CGContextRelease(c);
    }
    return roads;
}

// A one-page PDF of `width` x `height` points whose content stream is `content`, with a correct
// cross-reference table.
inline std::string MakePDF(int width, int height, const std::string& content)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
            std::to_string(height) + "] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace CGTest
