// Fixtures of the layer tests: small 32-bit pictures, bitmap contexts to draw them into, and a
// capture of the debug log.
#pragma once

#include "CoreX/CoreMachDebug.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/QuickDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace LayerTest {

// A 32-bit picture over memory of its own; row 0 is the first row in memory.
class Picture {
public:
    Picture(int width, int height, std::uint32_t fill = 0)
        : mWidth(width), mHeight(height), mPixels(static_cast<std::size_t>(width * height), fill)
    {
        const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        const QDErr error = QTNewGWorldFromPtr(&mWorld, k32ARGBPixelFormat, &bounds, nullptr,
                                               nullptr, 0, mPixels.data(), width * 4);
        EXPECT_EQ(error, noErr);
    }
    ~Picture() { DisposeGWorld(mWorld); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    PixMapHandle Handle() const { return GetGWorldPixMap(mWorld); }
    std::uint32_t& At(int x, int row)
    {
        return mPixels[static_cast<std::size_t>(row * mWidth + x)];
    }
    // Fills the rows [row0, row1) and columns [x0, x1).
    void FillBox(int x0, int row0, int x1, int row1, std::uint32_t pixel)
    {
        for (int row = row0; row < row1; ++row)
            for (int x = x0; x < x1; ++x)
                At(x, row) = pixel;
    }

private:
    int mWidth;
    int mHeight;
    std::vector<std::uint32_t> mPixels;
    GWorldPtr mWorld = nullptr;
};

// A premultiplied ARGB bitmap context over memory the test reads; memory row 0 is the top.
class Canvas {
public:
    Canvas(int width, int height)
        : mWidth(width), mPixels(static_cast<std::size_t>(width * height), 0)
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        mContext = CGBitmapContextCreate(
            mPixels.data(), static_cast<std::size_t>(width), static_cast<std::size_t>(height), 8,
            static_cast<std::size_t>(width) * 4, rgb, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        EXPECT_NE(mContext, nullptr);
    }
    ~Canvas() { CGContextRelease(mContext); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CGContextRef Context() const { return mContext; }
    std::uint32_t At(int x, int memoryRow) const
    {
        return mPixels[static_cast<std::size_t>(memoryRow * mWidth + x)];
    }
    const std::vector<std::uint32_t>& Pixels() const { return mPixels; }

private:
    int mWidth;
    std::vector<std::uint32_t> mPixels;
    CGContextRef mContext = nullptr;
};

} // namespace LayerTest
