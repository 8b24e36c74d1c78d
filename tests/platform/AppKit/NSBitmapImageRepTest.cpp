// Bitmap representations: what a description accepts, what decoded pictures become, and TIFF
// round trips of each layout.
#include "PngBytes.h"

#include "AppKit/NSBitmapImageRepQt.h"
#include "AppKit/NSImage.h"
#include "CoreFoundation/PlatformLog.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "QuickTime/PixelARGB.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include <string>

namespace {

TEST(NSBitmapImageRep, DescriptionsAreCheckedBeforeAnythingIsTaken)
{
    struct Case {
        const char* name;
        NSInteger width, height, bitsPerSample, samples;
        bool alpha;
        bool planar;
        NSInteger bytesPerRow, bitsPerPixel;
        bool ok;
        NSInteger usedRowBytes, usedBitsPerPixel;
    };
    const Case cases[] = {
        {"argb", 640, 480, 8, 4, true, false, 0, 32, true, 2560, 32},
        {"grey, padded rows", 5, 3, 8, 1, false, false, 8, 0, true, 8, 8},
        {"rgb24", 5, 3, 8, 3, false, false, 0, 0, true, 15, 24},
        {"xrgb", 5, 3, 8, 3, false, false, 0, 32, true, 20, 32},
        {"rows too short", 5, 3, 8, 4, true, false, 19, 32, false, 0, 0},
        {"pixels narrower than samples", 5, 3, 8, 4, true, false, 0, 24, false, 0, 0},
        {"zero width", 0, 3, 8, 4, true, false, 0, 32, false, 0, 0},
        {"negative height", 5, -3, 8, 4, true, false, 0, 32, false, 0, 0},
        {"alpha alone", 5, 3, 8, 1, true, false, 0, 0, false, 0, 0},
        {"planar", 5, 3, 8, 3, false, true, 0, 0, false, 0, 0},
        {"4-bit samples", 5, 3, 4, 3, false, false, 0, 0, false, 0, 0},
        {"row length beyond 32 bits", 0x7fffffff, 1, 8, 4, true, false, 0, 32, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSBitmapImageRep rep;
        EXPECT_EQ(rep.initWithBitmapDataPlanes(nullptr, c.width, c.height, c.bitsPerSample,
                                               c.samples, c.alpha, c.planar, NSDeviceRGBColorSpace,
                                               0, c.bytesPerRow, c.bitsPerPixel),
                  c.ok);
        if (!c.ok) {
            EXPECT_EQ(rep.bitmapData(), nullptr);
            continue;
        }
        EXPECT_EQ(rep.bytesPerRow(), c.usedRowBytes);
        EXPECT_EQ(rep.bitsPerPixel(), c.usedBitsPerPixel);
        EXPECT_EQ(rep.size().width, CGFloat(c.width));
        EXPECT_EQ(rep.bitmapData()[c.usedRowBytes * c.height - 1], 0); // zeroed, all there
    }
}

NSData Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return NSData(bytes.constData(), std::size_t(bytes.size()));
}

TEST(NSBitmapImageRep, DecodedPicturesAndTIFFRoundTrips)
{
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(QColor(10, 20, 30));
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(QColor(10, 20, 30, 200));
    struct Case {
        const char* name;
        QImage picture;
        NSInteger samples, bitsPerPixel;
        std::uint32_t argb; // the picture's pixel as ARGB after a round trip
    };
    const Case cases[] = {
        {"grey", grey, 1, 8, PixelARGB::Make(255, 77, 77, 77)},
        {"rgb", rgb, 3, 24, PixelARGB::Make(255, 10, 20, 30)},
        {"argb", argb, 4, 32, PixelARGB::Make(200, 10, 20, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rep = NSBitmapImageRep::imageRepWithData(Encode(c.picture, "png"));
        ASSERT_NE(rep, nullptr);
        EXPECT_EQ(rep->samplesPerPixel(), c.samples);
        EXPECT_EQ(rep->bitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(rep->pixelsWide(), 3);
        EXPECT_EQ(rep->pixelsHigh(), 2);

        auto again = NSBitmapImageRep::imageRepWithData(rep->TIFFRepresentation());
        ASSERT_NE(again, nullptr);
        const QImage pixels = NSBitmapImageRepToQImage(*again);
        // TIFF stores alpha premultiplied: a channel may move by one step of 255 / alpha.
        const std::uint32_t pixel = PixelARGB::LoadAt(pixels.constScanLine(1), 2);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_NEAR(int(PixelARGB::Get(pixel, i)), int(PixelARGB::Get(c.argb, i)), 1)
                << "channel " << i;
    }
    EXPECT_EQ(NSBitmapImageRep::imageRepWithData(NSData("not a picture", 13)), nullptr);
    EXPECT_EQ(NSBitmapImageRep::imageRepWithData(NSData()), nullptr);
}

TEST(NSImage, RepresentationsAndSize)
{
    auto image = std::make_shared<NSImage>();
    EXPECT_EQ(image->size().width, 0);
    EXPECT_TRUE(image->TIFFRepresentation().length() == 0);
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    auto rep = NSBitmapImageRepFromQImage(picture);
    image->addRepresentation(rep);
    image->addRepresentation(rep);
    image->addRepresentation(nullptr);
    EXPECT_EQ(image->representations().size(), 1u);
    EXPECT_EQ(image->size().width, 4);
    image->setSize(NSMakeSize(8, 6));
    EXPECT_EQ(image->size().height, 6);
    auto decoded = NSImage::imageWithData(image->TIFFRepresentation());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->size().width, 4);
    image->removeRepresentation(rep.get());
    EXPECT_TRUE(image->representations().empty());
}

TEST(NSImage, ImagesOfCGImagesDrawUpright)
{
    // A 1 x 2 image, first row red, drawn into a 1 x 2 bitmap context: the image's first row
    // lands at the top of user space, which is the context's first row in memory.
    std::uint32_t source[2] = {PixelARGB::Make(255, 255, 0, 0), PixelARGB::Make(255, 0, 0, 255)};
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(source, sizeof source);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGImageRef cgImage = CGImageCreate(1, 2, 8, 32, 4, rgb, kCGImageAlphaPremultipliedFirst,
                                       provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    ASSERT_NE(cgImage, nullptr);
    NSImage image(cgImage);
    CGImageRelease(cgImage);
    NSImageRep* best = image.bestRepresentationForDevice(nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->pixelsHigh(), 2);

    std::uint32_t target[2] = {0, 0};
    CGContextRef context =
        CGBitmapContextCreate(target, 1, 2, 8, 4, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    ASSERT_TRUE(image.drawRepresentation(best, NSMakeRect(0, 0, 1, 2), context));
    EXPECT_FALSE(image.drawRepresentation(nullptr, NSMakeRect(0, 0, 1, 2), context));
    CGContextRelease(context);
    EXPECT_EQ(target[0], source[0]);
    EXPECT_EQ(target[1], source[1]);
    EXPECT_EQ(NSImage(nullptr).representations().size(), 0u);
}

} // namespace

namespace {

std::string sPictureLog;
void KeepPictureLog(const char* message)
{
    sPictureLog += message;
}

// A binary PPM (P6) or PGM (P5) of the given size, its pixels `fill` bytes of one value.
NSData Netpbm(const char* magic, int width, int height, std::size_t fill)
{
    std::string bytes = std::string(magic) + "\n" + std::to_string(width) + " " +
                        std::to_string(height) + "\n255\n";
    bytes.append(fill, '\x60');
    return NSData(bytes.data(), bytes.size());
}

// The header of an RGB PNG of the given size and an empty deflate stream for its pixels.
NSData PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    const std::string bytes = TessamoTest::PngHeaderOnly(width, height);
    return NSData(bytes.data(), bytes.size());
}

// A 48-megapixel photograph (8000 x 6000, 192 MiB decoded, above Qt's own default limit) is a
// still picture like any other; a 40000 x 40000 one would take 6 GiB and is refused with a log
// line that gives its size, before anything is decoded.
TEST(NSBitmapImageRep, LargePicturesUpToTheAllocationLimit)
{
    const PlatformLogHook saved = PlatformLogSetHook(&KeepPictureLog);
    sPictureLog.clear();
    {
        const auto rep =
            NSBitmapImageRep::imageRepWithData(Netpbm("P6", 8000, 6000, 8000u * 6000u * 3u));
        ASSERT_NE(rep, nullptr) << sPictureLog;
        EXPECT_EQ(rep->pixelsWide(), 8000);
        EXPECT_EQ(rep->pixelsHigh(), 6000);
        EXPECT_EQ(sPictureLog, "");
    }
    const NSData huge = PngHeaderOnly(40000, 40000);
    EXPECT_EQ(NSBitmapImageRep::imageRepWithData(huge), nullptr);
    EXPECT_NE(sPictureLog.find("40000 x 40000 pixels (" + std::to_string(huge.length()) +
                               " bytes of data) is refused"),
              std::string::npos)
        << sPictureLog;
    // Data that is no picture at all is answered with null and no line.
    sPictureLog.clear();
    EXPECT_EQ(NSBitmapImageRep::imageRepWithData(NSData("not a picture", 13)), nullptr);
    EXPECT_EQ(sPictureLog, "");
    PlatformLogSetHook(saved);
}

// A damaged PNG whose text chunk declares more bytes than the file holds (here 1.4 GB in a
// file of a few hundred) is refused before libpng allocates what it declares; the same picture
// with a whole text chunk decodes.
TEST(NSBitmapImageRep, PNGChunksLongerThanTheDataAreRefused)
{
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    const NSData png = Encode(picture, "png");
    const std::string whole(reinterpret_cast<const char*>(png.bytes()), png.length());
    const std::size_t iend = whole.size() - 12;
    ASSERT_EQ(whole.substr(iend + 4, 4), "IEND");
    const std::string text =
        TessamoTest::PngChunk("tEXt", std::string("date:create\0002026-12-17", 22));
    std::string damaged = text;
    damaged.replace(0, 4, TessamoTest::BigEndian(0x54314441u));

    const PlatformLogHook saved = PlatformLogSetHook(&KeepPictureLog);
    sPictureLog.clear();
    const auto withText = [&](const std::string& chunk) {
        const std::string bytes = whole.substr(0, iend) + chunk + whole.substr(iend);
        return NSBitmapImageRep::imageRepWithData(NSData(bytes.data(), bytes.size()));
    };
    const auto good = withText(text);
    ASSERT_NE(good, nullptr) << sPictureLog;
    EXPECT_EQ(good->pixelsWide(), 5);
    EXPECT_EQ(withText(damaged), nullptr);
    EXPECT_NE(sPictureLog.find("a chunk runs past the end of the data"), std::string::npos)
        << sPictureLog;
    PlatformLogSetHook(saved);
}

} // namespace
