// Bitmap contexts: construction, shared pixels, crops, samples and the Perlin fill.
#include "CoreG/BitmapContext.h"
#include "CoreG/PerlinNoise.h"
#include "QuickTime/PixelARGB.h"

#include "../CoreX/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace CoreGraphics;

// Each row constructs one bitmap and checks the stride it settles on. A row size of 0 lets
// Construct choose the tight stride, such as 320 * 4 = 1280 for ARGB, and 33 * 4 = 132 shows that
// no padding is added. A larger stride, 1400, is kept as given. One that is too short, 1000, is
// reported and replaced by 1280, yet the call succeeds. Unknown types fail without a report, while
// a zero width fails with one.
TEST(BitmapContext, ConstructSizesRowsAndRefusesUnknownTypes)
{
    const struct {
        std::uint32_t width, height;
        int type;
        std::uint32_t rowBytes;
        bool ok;
        std::uint32_t usedRowBytes;
        bool logged;
    } cases[] = {
        {320, 240, BitmapType_Device_Greyscale, 0, true, 320, false},
        {320, 240, BitmapType_Device_ARGB, 0, true, 1280, false},
        {320, 240, BitmapType_Device_ARGB, 1400, true, 1400, false},
        {320, 240, BitmapType_Device_ARGB, 1000, true, 1280, true},
        {33, 7, BitmapType_Device_XRGB, 0, true, 132, false},
        {33, 7, BitmapType_Device_RGBX, 0, true, 132, false},
        {320, 240, BitmapType_None, 0, false, 0, false},
        {320, 240, 5, 0, false, 0, false},
        {0, 240, BitmapType_Device_ARGB, 0, false, 0, true},
    };
    for (const auto& c : cases) {
        TessamoTest::LogCapture log;
        BitmapContext bitmap;
        EXPECT_EQ(bitmap.Construct(c.width, c.height, c.type, c.rowBytes), c.ok)
            << c.type << " " << c.rowBytes;
        EXPECT_EQ(bitmap.IsConstructed(), c.ok);
        if (c.ok) {
            EXPECT_EQ(bitmap.RowBytes(), c.usedRowBytes);
            // The size counts whole strides, padding included: the 1400 row gives 1400 * 240 =
            // 336000 bytes, not 1280 * 240.
            EXPECT_EQ(bitmap.DataSize(), c.usedRowBytes * c.height);
            EXPECT_TRUE(bitmap.IsConstructedSize(CGSizeMake(CGFloat(c.width), CGFloat(c.height))));
            EXPECT_EQ(CGBitmapContextGetData(bitmap.GetCGContext()), bitmap.Bytes());
            EXPECT_TRUE(bitmap.GetGWorld().IsConstructed());
        }
        // Either the stride message or any other report satisfies a logged row. A row with logged
        // false therefore requires that nothing at all was reported.
        EXPECT_EQ(log.Contains(" code : inUseRowBytes >= mImageRowBytes") || log.Reports() > 0,
                  c.logged);
        // The second call runs on an already empty bitmap, and for the refused rows even the first
        // one does. Both must leave a null buffer behind.
        bitmap.Destruct();
        bitmap.Destruct();
        EXPECT_FALSE(bitmap.IsConstructed());
        EXPECT_EQ(bitmap.Bytes(), nullptr);
    }
}

TEST(BitmapContext, ConstructingAgainReplacesTheFirstBitmap)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(64, 64, BitmapType_Device_ARGB));
    // There is no Destruct in between, so Construct itself has to drop the 64 x 64 state. The
    // width, stride and CGContext checked below must all belong to the new bitmap.
    ASSERT_TRUE(bitmap.Construct(8, 4, BitmapType_Device_Greyscale));
    EXPECT_EQ(bitmap.Width(), 8u);
    EXPECT_EQ(bitmap.RowBytes(), 8u);
    EXPECT_EQ(CGBitmapContextGetWidth(bitmap.GetCGContext()), 8u);
}

TEST(BitmapContext, ContextAliasAndImageShareOneBuffer)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(6, 5, BitmapType_Device_ARGB));
    // Known zero bytes are needed here, since row 3 is later expected to read 0 and the whole
    // buffer is compared with a second one.
    std::memset(bitmap.Bytes(), 0, bitmap.DataSize());
    // The image is made before anything is drawn. It can show the red row below only if it reads
    // the bitmap's own buffer and not a snapshot.
    CGImageRef image = bitmap.ConstructCGImage();
    ASSERT_NE(image, nullptr);
    // A rect filled at y = 0 lands in the last memory row...
    CGContextSetRGBFillColor(bitmap.GetCGContext(), 1, 0, 0, 1);
    CGContextFillRect(bitmap.GetCGContext(), CGRectMake(0, 0, 6, 1));
    const std::uint8_t* last = bitmap.QDGetStartOfScanline(4);
    EXPECT_EQ(PixelARGB::LoadAt(last, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelARGB::LoadAt(bitmap.QDGetStartOfScanline(3), 3), 0u);
    // ...which the pixel world's PixMap and the image read in place, with no copy.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>((*bitmap.GetGWorld().GetPixMapHandle())->baseAddr),
              bitmap.Bytes());
    EXPECT_EQ(CGDataProviderGetBytePointer(CGImageGetDataProvider(image)), bitmap.Bytes());
    BitmapContext copy;
    ASSERT_TRUE(copy.Construct(6, 5, BitmapType_Device_ARGB));
    std::memset(copy.Bytes(), 0, copy.DataSize());
    CGContextDrawImage(copy.GetCGContext(), CGRectMake(0, 0, 6, 5), image);
    // Both bitmaps use the tight stride of 24 bytes, so the comparison covers 24 * 5 = 120 bytes.
    // Drawing at 1:1 must neither resample nor flip the rows.
    EXPECT_EQ(std::memcmp(copy.Bytes(), bitmap.Bytes(), bitmap.DataSize()), 0);
    CGImageRelease(image);
    EXPECT_EQ(bitmap.QDGetStartOfScanline(0), bitmap.Bytes());
    // Rows 0 to 4 exist in a bitmap 5 high. The row on either side of that range gives null
    // instead of a pointer outside the buffer.
    EXPECT_EQ(bitmap.QDGetStartOfScanline(-1), nullptr);
    EXPECT_EQ(bitmap.QDGetStartOfScanline(5), nullptr);
}

TEST(BitmapContext, ImagesKeepThePixelsAliveAfterDestruct)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(4, 4, BitmapType_Device_ARGB));
    CGContextSetRGBFillColor(bitmap.GetCGContext(), 0, 0, 1, 1);
    CGContextFillRect(bitmap.GetCGContext(), CGRectMake(0, 0, 4, 4));
    CGImageRef image = bitmap.ConstructCGImage();
    CGImageRef crop = bitmap.GetCroppedImageRef(CGRectMake(1, 1, 2, 2));
    // The two images are now the remaining holders of the pixels, and both are drawn after this
    // point.
    bitmap.Destruct();
    BitmapContext target;
    ASSERT_TRUE(target.Construct(4, 4, BitmapType_Device_ARGB));
    std::memset(target.Bytes(), 0, target.DataSize());
    CGContextDrawImage(target.GetCGContext(), CGRectMake(0, 0, 4, 4), image);
    CGContextDrawImage(target.GetCGContext(), CGRectMake(0, 0, 1, 1), crop);
    // Memory row 2, column 2 lies outside the 1 x 1 crop drawn at the bottom left, which covers
    // memory row 3, column 0. The opaque blue read here therefore comes from the whole image.
    EXPECT_EQ(PixelARGB::LoadAt(target.QDGetStartOfScanline(2), 2), 0xFF0000FFu);
    CGImageRelease(image);
    CGImageRelease(crop); // the last holder frees the pixels
}

TEST(BitmapContext, CropsAreMeasuredFromTheBottomLeftAndMustLieInside)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(4, 3, BitmapType_Device_ARGB));
    // Each pixel carries its own memory row and column in two colour channels, so a value read
    // back later tells which source pixel it came from.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            PixelARGB::StoreAt(bitmap.QDGetStartOfScanline(y), x,
                               PixelARGB::Make(255, std::uint32_t(y), std::uint32_t(x), 0));
    CGImageRef whole = bitmap.GetCroppedImageRef(CGRectMake(0, 0, 4, 3));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(CGImageGetWidth(whole), 4u);
    CGImageRelease(whole);
    // The bottom-left 2 x 1 crop at (1, 0) is memory row 2, columns 1 and 2.
    CGImageRef part = bitmap.GetCroppedImageRef(CGRectMake(1, 0, 2, 1));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(CGImageGetWidth(part), 2u);
    EXPECT_EQ(CGImageGetHeight(part), 1u);
    BitmapContext target;
    ASSERT_TRUE(target.Construct(2, 1, BitmapType_Device_ARGB));
    CGContextDrawImage(target.GetCGContext(), CGRectMake(0, 0, 2, 1), part);
    // With a height of 3, the crop's y = 0 is memory row 3 - 1 - 0 = 2. The two target pixels must
    // hold row 2 with columns 1 and 2.
    EXPECT_EQ(PixelARGB::LoadAt(target.Bytes(), 0), PixelARGB::Make(255, 2, 1, 0));
    EXPECT_EQ(PixelARGB::LoadAt(target.Bytes(), 1), PixelARGB::Make(255, 2, 2, 0));
    CGImageRelease(part);
    // The rects are refused, not trimmed, in a 4 x 3 bitmap: one starts left of 0, one ends at 3 +
    // 2 = 5, one reaches up to 2 + 2 = 4, one has no width, one is 5 wide, and the last reaches 1
    // + 3 = 4 although its width fits.
    const CGRect outside[] = {CGRectMake(-1, 0, 2, 1), CGRectMake(3, 0, 2, 1),
                              CGRectMake(0, 2, 1, 2),  CGRectMake(0, 0, 0, 1),
                              CGRectMake(0, 0, 5, 3),  CGRectMake(2, 1, 2, 3)};
    for (const CGRect& crop : outside)
        EXPECT_EQ(bitmap.GetCroppedImageRef(crop), nullptr)
            << crop.origin.x << "," << crop.origin.y << " " << crop.size.width << "x"
            << crop.size.height;
    BitmapContext empty;
    TessamoTest::LogCapture log;
    // An unconstructed bitmap also returns null, but unlike the bad rects it is checked for a
    // report too.
    EXPECT_EQ(empty.GetCroppedImageRef(CGRectMake(0, 0, 1, 1)), nullptr);
    EXPECT_TRUE(log.Contains(" code : IsConstructed()"));
}

TEST(BitmapContext, GreyCompositingOfAHalfAlphaFill)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(4, 4, BitmapType_Device_Greyscale));
    std::memset(bitmap.Bytes(), 0, bitmap.DataSize());
    CGContextSetGrayFillColor(bitmap.GetCGContext(), 1, 0.5f);
    CGContextFillRect(bitmap.GetCGContext(), CGRectMake(0, 0, 4, 4));
    // Half of white over black is 0.5 * 255 = 127.5, so 127 and 128 are both acceptable roundings.
    // Byte 5 is row 1, column 1 at a stride of 4.
    EXPECT_NEAR(bitmap.Bytes()[5], 128, 1);
    EXPECT_EQ(bitmap.SafeGetPixel_BilinearInterpolatedSampleGrey(0.5f, 0.5f, 1), bitmap.Bytes()[5]);
}

TEST(BitmapContext, GreySamplesAreScaledAndKeepTheirLowByte)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(8, 8, BitmapType_Device_Greyscale));
    // With every byte equal, interpolation gives 200 wherever the sample falls, which leaves the
    // scale factor as the one thing under test.
    std::memset(bitmap.Bytes(), 200, bitmap.DataSize());
    EXPECT_EQ(bitmap.SafeGetPixel_BilinearInterpolatedSampleGrey(0.5f, 0.5f, 1), 200);
    EXPECT_EQ(bitmap.SafeGetPixel_BilinearInterpolatedSampleGrey(0.5f, 0.5f, 0.5f), 100);
    // The product is not saturated: 200 * 2 = 400 keeps its low byte, 144.
    EXPECT_EQ(bitmap.SafeGetPixel_BilinearInterpolatedSampleGrey(0.5f, 0.5f, 2), 400 & 255);
}

TEST(BitmapContext, PerlinFillStoresTheLowByteOfTheScaledNoise)
{
    const std::uint32_t w = 40, h = 30;
    BitmapContext grey;
    ASSERT_TRUE(grey.Construct(w, h, BitmapType_Device_Greyscale));
    grey.FillPerlinNoise(3, 0.8f);
    const auto& noise = CoreGeometry::PerlinNoise::Singleton();
    int wrapped = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Integer division snaps a pixel to the left or top edge of its 3-pixel cell, so x = 7
            // samples at 6, which is 6 / 40 * 256 = 38.4. The comparison below is exact, so
            // reordering these float operations could change the truncated result.
            const float v = noise.Noise2(float(3 * (x / 3)) / float(w) * 256.0f,
                                         float(3 * (y / 3)) / float(h) * 256.0f) *
                            0.8f * 255.0f;
            // The cast truncates towards zero before the mask takes the low byte: -0.5 becomes 0,
            // while -1.5 becomes -1 and is stored as 255.
            const int value = int(v);
            ASSERT_EQ(grey.QDGetStartOfScanline(int(y))[x], std::uint8_t(value & 255))
                << x << "," << y;
            wrapped += value < 0;
        }
    EXPECT_GT(wrapped, 0); // negative noise was met and stored as high bytes

    // A 32-bit bitmap of the same size holds the same grey in opaque words, partial cells at the
    // right and bottom edges included.
    BitmapContext words;
    ASSERT_TRUE(words.Construct(w, h, BitmapType_Device_ARGB));
    words.FillPerlinNoise(3, 0.8f);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // The grey bitmap was checked against the noise above and now serves as the reference.
            // As 40 is not a multiple of 3, column 39 is a cell one pixel wide.
            const std::uint8_t g = grey.QDGetStartOfScanline(int(y))[x];
            ASSERT_EQ(PixelARGB::LoadAt(words.QDGetStartOfScanline(int(y)), int(x)),
                      PixelARGB::Make(255, g, g, g))
                << x << "," << y;
        }

    // Cells are clamped to 1..64; 32-bit bitmaps store an opaque grey word.
    const struct {
        // The size of 70 used below is larger than the upper limit of 64, which makes that clamp
        // visible: 64 gives two cells along each side, where an unclamped 100 would give one.
        int cell, same;
    } clamps[] = {{0, 1}, {-5, 1}, {100, 64}};
    for (const auto& c : clamps) {
        BitmapContext a, b;
        ASSERT_TRUE(a.Construct(70, 70, BitmapType_Device_ARGB));
        ASSERT_TRUE(b.Construct(70, 70, BitmapType_Device_ARGB));
        a.FillPerlinNoise(c.cell, 1);
        b.FillPerlinNoise(c.same, 1);
        EXPECT_EQ(std::memcmp(a.Bytes(), b.Bytes(), a.DataSize()), 0) << c.cell;
        // The last pixel lies past the first cell boundary when the cell is 64, in the cut-off
        // cell that covers columns and rows 64 to 69.
        const std::uint32_t word = PixelARGB::LoadAt(a.QDGetStartOfScanline(69), 69);
        EXPECT_EQ(PixelARGB::Alpha(word), 255u);
        EXPECT_EQ(PixelARGB::Red(word), PixelARGB::Blue(word));
    }
    // The signed wrap: a value of -1 is stored as 255.
    BitmapContext one;
    ASSERT_TRUE(one.Construct(100, 100, BitmapType_Device_Greyscale));
    one.FillPerlinNoise(1, 1);
    bool sawMinusOne = false;
    // The break leaves just the inner loop, so the flag in this condition is what ends the search
    // over the rows.
    for (std::uint32_t y = 0; y < 100 && !sawMinusOne; ++y)
        for (std::uint32_t x = 0; x < 100; ++x) {
            const float v =
                noise.Noise2(float(x) / 100.0f * 256.0f, float(y) / 100.0f * 256.0f) * 255.0f;
            if (int(v) == -1) {
                EXPECT_EQ(one.QDGetStartOfScanline(int(y))[x], 255);
                sawMinusOne = true;
                break;
            }
        }
    // Without this check the test would pass even if no pixel had a value of -1 and the wrap was
    // never looked at.
    EXPECT_TRUE(sawMinusOne);
}

TEST(BitmapContext, DrawAndFillOnAnUnconstructedBitmapAreReported)
{
    TessamoTest::LogCapture log;
    BitmapContext empty;
    empty.FillPerlinNoise(4, 1);
    empty.Draw(nullptr, CGRectMake(0, 0, 1, 1));
    // One report for each of the two calls. Draw is also given a null context here and must still
    // add no more than one.
    EXPECT_EQ(log.Reports(), 2);
    BitmapContext source, target;
    ASSERT_TRUE(source.Construct(2, 2, BitmapType_Device_ARGB));
    ASSERT_TRUE(target.Construct(4, 4, BitmapType_Device_ARGB));
    std::memset(target.Bytes(), 0, target.DataSize());
    CGContextSetRGBFillColor(source.GetCGContext(), 0, 1, 0, 1);
    CGContextFillRect(source.GetCGContext(), CGRectMake(0, 0, 2, 2));
    source.Draw(target.GetCGContext(), CGRectMake(0, 0, 2, 2));
    // The 2 x 2 square drawn at the origin fills the two bottom rows, which are memory rows 3 and
    // 2 of 4. Row 1 must stay clear.
    EXPECT_EQ(PixelARGB::LoadAt(target.QDGetStartOfScanline(3), 1), 0xFF00FF00u);
    EXPECT_EQ(PixelARGB::LoadAt(target.QDGetStartOfScanline(1), 1), 0u);
}
