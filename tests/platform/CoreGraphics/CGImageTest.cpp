// Images over shared bytes, image masks, sub-images and their drawing.
#include "CGTestSupport.h"

#include "CoreGraphics/CoreGraphicsQt.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace CGTest;

namespace {

// Wraps the caller's bytes in an image without copying them, so the buffer must outlive the image.
// The local provider and colour space references are dropped here, leaving the image to hold what
// it needs. The caller releases the returned image.
CGImageRef MakeImage(void* bytes, std::size_t width, std::size_t height, std::size_t rowBytes,
                     CGBitmapInfo info, bool grey = false)
{
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, bytes, rowBytes * height, nullptr);
    CGColorSpaceRef space = grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, grey ? 8 : 32, rowBytes, space, info,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

} // namespace

TEST(CGImage, SharesTheBitmapBytesAndDrawsThemUpright)
{
    const std::size_t w = 6, h = 4;
    Pixels source(w * 4, h);
    CGContextRef context = MakeARGB(source, w);
    CGImageRef image = MakeImage(source.data(), w, h, w * 4, kCGImageAlphaPremultipliedFirst);
    ASSERT_NE(image, nullptr);
    // The rect at y = 0 lands in the last memory row, and the image sees it without a copy.
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, w, 1));
    // Equal addresses, not just equal contents, prove that the image reads the bitmap's own
    // memory.
    EXPECT_EQ(CGImageToQImage(image).constBits(), source.data());
    Pixels copy(w * 4, h);
    CGContextRef target = MakeARGB(copy, w);
    CGContextDrawImage(target, CGRectMake(0, 0, w, h), image);
    // The target starts out like the source, so the whole storage matches only if the red row
    // lands in the same memory row, neither flipped nor shifted.
    EXPECT_EQ(copy.storage, source.storage);
    // Later drawing into the bitmap shows through the same image.
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    // y = h - 1 is the top row, which is memory row 0.
    CGContextFillRect(context, CGRectMake(0, h - 1, w, 1));
    CGContextDrawImage(target, CGRectMake(0, 0, w, h), image);
    // Blue comes from the later fill and red from the first one, so a cached copy of the image
    // would fail here.
    EXPECT_EQ(copy.word(0, 2), 0xFF0000FFu);
    EXPECT_EQ(copy.word(h - 1, 2), 0xFFFF0000u);
    CGImageRelease(image);
    CGContextRelease(target);
    CGContextRelease(context);
}

TEST(CGImage, AlphaLayoutsDrawAsTheirBitmapInfoSays)
{
    // Each case draws one pixel over a background and lists the expected channels. For half-alpha
    // red on white, alpha 0x80 is 128 of 255, so green and blue keep 255 * 127 / 255 = 127 while
    // red stays at 255.
    struct Case {
        const char* name;
        CGBitmapInfo info;
        std::uint32_t pixel;
        std::uint32_t background;
        int a, r, g, b;
    } cases[] = {
        // Half-alpha red, not premultiplied, over opaque white.
        {"alpha first", kCGImageAlphaFirst, 0x80FF0000u, 0xFFFFFFFFu, 255, 255, 127, 127},
        // The skipped byte is ignored: the pixel is opaque whatever it holds.
        {"skip first", kCGImageAlphaNoneSkipFirst, 0x00112233u, 0u, 255, 0x11, 0x22, 0x33},
        {"premultiplied first", kCGImageAlphaPremultipliedFirst, 0x80800000u, 0u, 128, 128, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t pixel = c.pixel;
        CGImageRef image = MakeImage(&pixel, 1, 1, 4, c.info);
        ASSERT_NE(image, nullptr);
        Pixels target(4, 1);
        target.setWord(0, 0, c.background);
        CGContextRef context = MakeARGB(target, 1);
        CGContextDrawImage(context, CGRectMake(0, 0, 1, 1), image);
        CGContextRelease(context);
        CGImageRelease(image);
        const std::uint32_t w = target.word(0, 0);
        // The tolerance of 2 leaves room for rounding when colours are multiplied by alpha and
        // blended.
        EXPECT_NEAR(A(w), c.a, 2);
        EXPECT_NEAR(R(w), c.r, 2);
        EXPECT_NEAR(G(w), c.g, 2);
        EXPECT_NEAR(B(w), c.b, 2);
    }
}

TEST(CGImage, ImageMasksPaintTheFillColourWhereTheyAreHigh)
{
    // The samples stand for full, no and about half coverage by the fill colour.
    std::uint8_t mask[3] = {255, 0, 128};
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, mask, 3, nullptr);
    CGImageRef image = CGImageMaskCreate(3, 1, 8, 8, 3, provider, nullptr, false);
    // The image keeps the provider alive, so the local reference can go before drawing.
    CGDataProviderRelease(provider);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(CGImageIsMask(image));
    Pixels target(12, 1);
    CGContextRef context = MakeARGB(target, 3);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextDrawImage(context, CGRectMake(0, 0, 3, 1), image);
    CGContextRelease(context);
    CGImageRelease(image);
    EXPECT_EQ(target.word(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target.word(0, 1), 0u);
    // The target is premultiplied, so half coverage lowers blue along with alpha, both to about
    // 128.
    EXPECT_NEAR(A(target.word(0, 2)), 128, 1);
    EXPECT_NEAR(B(target.word(0, 2)), 128, 1);
}

TEST(CGImage, SubImagesReadTheirPartInPlace)
{
    // Each pixel stores its row and column in its low bytes, so a value read back tells where it
    // came from.
    Pixels source(4 * 4, 3);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 4; ++x)
            source.setWord(y, x, 0xFF000000u | std::uint32_t(y << 8 | x));
    CGImageRef image = MakeImage(source.data(), 4, 3, 16, kCGImageAlphaPremultipliedFirst);
    // Asks for five rows from row 1, but only rows 1 and 2 exist.
    CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(1, 1, 2, 5));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(CGImageGetWidth(part), 2u);
    EXPECT_EQ(CGImageGetHeight(part), 2u); // cut to the image
    const QImage view = CGImageToQImage(part);
    // The view starts one row down and one 4-byte pixel in, inside the original buffer.
    EXPECT_EQ(view.constBits(), source.row(1) + 4);
    // Pixel (1, 1) of the part is column 2, row 2 of the source, hence 0x0202.
    EXPECT_EQ(view.pixel(1, 1), 0xFF000202u);
    // A rectangle wholly outside the image gives null, not an empty image.
    EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(9, 9, 2, 2)), nullptr);
    CGImageRelease(part);
    CGImageRelease(image);
}

TEST(CGImage, RefusesLayoutsAndShortProviders)
{
    // The size of 100 bytes is chosen so that the first case needs 5 * 24 = 120 and fails. The
    // other cases need at most 32, so they must be refused for the reason in their name.
    std::vector<std::uint8_t> bytes(100);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), 100, nullptr);
    struct Case {
        const char* name;
        std::size_t width, height, bpc, bpp, rowBytes;
        CGBitmapInfo info;
    } cases[] = {
        {"provider too short", 6, 5, 8, 32, 24, kCGImageAlphaPremultipliedFirst},
        {"16-bit components", 2, 2, 16, 64, 16, kCGImageAlphaPremultipliedFirst},
        {"rows shorter than the width", 4, 2, 8, 32, 8, kCGImageAlphaPremultipliedFirst},
        {"alpha only", 2, 2, 8, 32, 8, kCGImageAlphaOnly},
        {"zero size", 0, 2, 8, 32, 8, kCGImageAlphaPremultipliedFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGImageCreate(c.width, c.height, c.bpc, c.bpp, c.rowBytes, rgb, c.info, provider,
                                nullptr, false, kCGRenderingIntentDefault),
                  nullptr);
    }
    // The last row needs only its pixels, not a whole row of padding.
    CGImageRef exact = CGImageCreate(5, 5, 8, 32, 20, rgb, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    // Five rows of 20 bytes use exactly the 100 available, so a length check that is off by one
    // would refuse this image.
    EXPECT_NE(exact, nullptr);
    CGImageRelease(exact);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(rgb);
}

TEST(CGImage, ProvidersRunTheirReleaseCallbackOnceAfterTheLastImage)
{
    // Being static, the counter can be changed by a lambda without captures, which is the kind
    // that converts to a plain callback pointer. The reset below keeps repeated runs in one
    // process independent.
    static int released = 0;
    released = 0;
    std::uint32_t pixel = 0;
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        nullptr, &pixel, 4, [](void*, const void*, std::size_t) { ++released; });
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(1, 1, 8, 32, 4, space, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    // The test has given up its own reference, but the image still holds the provider, so the
    // bytes must not be released yet.
    EXPECT_EQ(released, 0);
    CGImageRelease(image);
    // Releasing the image drops the last reference; a count of 2 would mean a double release.
    EXPECT_EQ(released, 1);
}
