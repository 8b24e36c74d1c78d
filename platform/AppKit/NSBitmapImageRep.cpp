#include "AppKit/NSBitmapImageRepQt.h"

#include "CoreFoundation/PlatformLog.h"
#include "CoreGraphics/CoreGraphicsQt.h"
#include "QuickTime/PixelARGB.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

NSImageRep::~NSImageRep() = default;

NSBitmapImageRep::~NSBitmapImageRep() = default;

bool NSBitmapImageRep::initWithBitmapDataPlanes(unsigned char* const* planes, NSInteger width,
                                                NSInteger height, NSInteger bitsPerSample,
                                                NSInteger samplesPerPixel, bool hasAlpha,
                                                bool isPlanar, const char* colorSpaceName,
                                                NSBitmapFormat bitmapFormat, NSInteger bytesPerRow,
                                                NSInteger bitsPerPixel)
{
    if (width <= 0 || height <= 0 || isPlanar)
        return false;
    if (bitsPerSample != 8 && bitsPerSample != 16)
        return false;
    if (samplesPerPixel < 1 || samplesPerPixel > 5 || (hasAlpha && samplesPerPixel < 2))
        return false;
    if (bitsPerPixel == 0)
        bitsPerPixel = bitsPerSample * samplesPerPixel;
    if (bitsPerPixel < bitsPerSample * samplesPerPixel || bitsPerPixel % 8 != 0)
        return false;
    // Rows are counted in 64 bits so that no product of the arguments can wrap.
    const std::int64_t shortestRow = static_cast<std::int64_t>(width) * (bitsPerPixel / 8);
    if (bytesPerRow == 0)
        bytesPerRow = shortestRow <= std::numeric_limits<NSInteger>::max()
                          ? static_cast<NSInteger>(shortestRow)
                          : -1;
    if (bytesPerRow < shortestRow)
        return false;

    unsigned char* data = planes != nullptr ? planes[0] : nullptr;
    std::vector<unsigned char> owned;
    if (data == nullptr) {
        try {
            owned.assign(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height),
                         0);
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        data = owned.data();
    }

    mOwned = std::move(owned);
    mBitmapData = data;
    mBitsPerSample = bitsPerSample;
    mSamplesPerPixel = samplesPerPixel;
    mBitsPerPixel = bitsPerPixel;
    mBytesPerRow = bytesPerRow;
    mBitmapFormat = bitmapFormat;
    mHasAlpha = hasAlpha;
    mColorSpaceName = colorSpaceName != nullptr ? colorSpaceName : "";
    setPixelsWide(width);
    setPixelsHigh(height);
    setSize(NSMakeSize(static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
    return true;
}

namespace {

// Qt refuses to decode pictures above its default allocation limit (128 MiB in Qt 6.4), which a
// 48-megapixel photograph already passes; a still picture may take up to 1 GiB decoded.
constexpr int kPictureAllocationLimitMiB = 1024;

void RaisePictureAllocationLimit()
{
    static const bool raised = (QImageReader::setAllocationLimit(kPictureAllocationLimitMiB), true);
    (void)raised;
}

// libpng takes a chunk's declared length at its word: a damaged PNG of a few hundred bytes that
// declares a text chunk of a gigabyte makes it allocate that much (and spend seconds) before it
// fails. A chunk that runs past the end of the data cannot decode anyway, so such a file is
// refused before libpng sees it. Data that is no PNG passes.
bool PNGChunksFitTheData(const std::uint8_t* bytes, std::size_t length)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
        return true;
    std::size_t at = sizeof kSignature;
    while (length - at >= 8) {
        const std::uint64_t chunk = (std::uint64_t(bytes[at]) << 24) |
                                    (std::uint64_t(bytes[at + 1]) << 16) |
                                    (std::uint64_t(bytes[at + 2]) << 8) | bytes[at + 3];
        // Length, type, data and CRC.
        if (chunk + 12 > length - at)
            return false;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
            return true;
        at += static_cast<std::size_t>(chunk) + 12;
    }
    return true;
}

} // namespace

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::imageRepWithData(const NSData& data)
{
    if (data.length() == 0 || data.length() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    if (!PNGChunksFitTheData(data.bytes(), data.length())) {
        PlatformLog("NSBitmapImageRep: a PNG picture (%zu bytes of data) is refused: a chunk runs "
                    "past the end of the data\n",
                    data.length());
        return nullptr;
    }
    RaisePictureAllocationLimit();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.bytes()),
                                               static_cast<qsizetype>(data.length()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const double decodedMiB =
        size.isValid() ? double(size.width()) * double(size.height()) * 4 / (1024.0 * 1024.0) : 0;
    if (decodedMiB > kPictureAllocationLimitMiB) {
        PlatformLog("NSBitmapImageRep: a picture of %d x %d pixels (%zu bytes of data) is refused: "
                    "decoded it would take %.0f MiB, more than %d MiB\n",
                    size.width(), size.height(), data.length(), decodedMiB,
                    kPictureAllocationLimitMiB);
        return nullptr;
    }
    QImage image;
    if (!reader.read(&image)) {
        // Data that is no picture at all is a normal answer (null) for callers that probe;
        // a picture that cannot be decoded is worth a line.
        if (reader.error() != QImageReader::UnsupportedFormatError)
            PlatformLog("NSBitmapImageRep: a picture (%zu bytes of data) cannot be read: %s\n",
                        data.length(), qPrintable(reader.errorString()));
        return nullptr;
    }
    return NSBitmapImageRepFromQImage(image);
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRepFromQImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    QImage pixels;
    NSInteger samples = 0;
    bool alpha = false;
    NSBitmapFormat format = 0;
    const char* space = NSCalibratedRGBColorSpace;
    if (image.format() == QImage::Format_Grayscale8) {
        pixels = image;
        samples = 1;
        space = NSCalibratedWhiteColorSpace;
    } else if (image.hasAlphaChannel()) {
        pixels = image.convertToFormat(QImage::Format_ARGB32);
        samples = 4;
        alpha = true;
        format = NSAlphaFirstBitmapFormat | NSAlphaNonpremultipliedBitmapFormat;
    } else {
        pixels = image.convertToFormat(QImage::Format_RGB888);
        samples = 3;
    }
    if (pixels.isNull())
        return nullptr;

    // The representation's own zeroed rows, filled row by row (Qt pads its rows differently).
    auto rep = std::make_shared<NSBitmapImageRep>();
    if (!rep->initWithBitmapDataPlanes(nullptr, pixels.width(), pixels.height(), 8, samples, alpha,
                                       false, space, format, 0, 0))
        return nullptr;
    const std::size_t rowLength = static_cast<std::size_t>(rep->bytesPerRow());
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(rep->bitmapData() + static_cast<std::ptrdiff_t>(y) * rep->bytesPerRow(),
                    pixels.constScanLine(y), rowLength);
    return rep;
}

QImage NSBitmapImageRepToQImage(const NSBitmapImageRep& rep)
{
    if (rep.bitmapData() == nullptr || rep.bitsPerSample() != 8)
        return QImage();
    const int width = rep.pixelsWide();
    const int height = rep.pixelsHigh();
    const int bytesPerPixel = rep.bitsPerPixel() / 8;
    const bool alphaFirst = (rep.bitmapFormat() & NSAlphaFirstBitmapFormat) != 0;
    const bool premultiplied =
        rep.hasAlpha() && (rep.bitmapFormat() & NSAlphaNonpremultipliedBitmapFormat) == 0;

    const int colours = rep.samplesPerPixel() - (rep.hasAlpha() ? 1 : 0);
    // With alpha first, or with a leading pad byte, the colour samples start at 1.
    const bool leading = (rep.hasAlpha() || (bytesPerPixel == 4 && colours == 3)) && alphaFirst;
    const unsigned first = leading ? 1 : 0;

    QImage out(width, height,
               premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            rep.bitmapData() + static_cast<std::ptrdiff_t>(y) * rep.bytesPerRow();
        unsigned char* outRow = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* at = row + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
            // The pixel's samples in order, padding included, as the header describes.
            std::uint32_t s[5] = {0, 0, 0, 0, 0};
            if (bytesPerPixel == 4) {
                const std::uint32_t word = PixelARGB::Load(at);
                for (unsigned i = 0; i < 4; ++i)
                    s[i] = PixelARGB::Get(word, i);
            } else {
                for (int i = 0; i < bytesPerPixel && i < 5; ++i)
                    s[i] = at[i];
            }
            std::uint32_t a = 255;
            if (rep.hasAlpha())
                a = alphaFirst ? s[0] : s[rep.samplesPerPixel() - 1];
            std::uint32_t r, g, b;
            if (colours >= 3) {
                r = s[first];
                g = s[first + 1];
                b = s[first + 2];
            } else {
                r = g = b = s[first];
            }
            PixelARGB::StoreAt(outRow, x, PixelARGB::Make(a, r, g, b));
        }
    }
    return out;
}

NSData NSBitmapImageRep::TIFFRepresentation() const
{
    const QImage image = NSBitmapImageRepToQImage(*this);
    if (image.isNull())
        return NSData();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image))
        return NSData();
    return NSData(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

namespace {

NSData EncodeImage(const QImage& image, const char* format, int quality, int compression)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(image))
        return NSData();
    return NSData(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

namespace {

// The representation's own pixels seen as a QImage, without a copy, when they are alpha-first
// 32-bit words (the composition's layout, and QImage's ARGB32 formats); a null QImage otherwise.
// The view reads the representation's memory and must not outlive it.
QImage WordsView(const NSBitmapImageRep& rep)
{
    const NSBitmapFormat format = rep.bitmapFormat();
    if (rep.bitmapData() == nullptr || rep.bitsPerSample() != 8 || rep.samplesPerPixel() != 4 ||
        !rep.hasAlpha() || rep.bitsPerPixel() != 32 || (format & NSAlphaFirstBitmapFormat) == 0 ||
        (format & NSFloatingPointSamplesBitmapFormat) != 0)
        return QImage();
    const bool premultiplied = (format & NSAlphaNonpremultipliedBitmapFormat) == 0;
    return QImage(static_cast<const uchar*>(rep.bitmapData()), rep.pixelsWide(), rep.pixelsHigh(),
                  rep.bytesPerRow(),
                  premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
}

} // namespace

NSData NSBitmapImageRep::representationUsingType(NSBitmapImageFileType type,
                                                 const NSBitmapImageRepProperties& properties) const
{
    if (type == NSTIFFFileType)
        return TIFFRepresentation();
    if (type != NSJPEGFileType && (type != NSPNGFileType || properties.interlaced))
        return NSData();
    QImage image = WordsView(*this);
    if (image.isNull())
        image = NSBitmapImageRepToQImage(*this);
    if (image.isNull())
        return NSData();

    if (type == NSPNGFileType) {
        // Qt's PNG writer takes its level as 0..100 and scales it by 9/91 to zlib's 0..9.
        constexpr int qtCompression = (kPNGCompressionLevel * 91 + 8) / 9;
        return EncodeImage(image, "png", -1, qtCompression);
    }

    const float factor =
        properties.compressionFactor < 0 ? 0.75f : std::min(properties.compressionFactor, 1.0f);
    const int quality = static_cast<int>(factor * 100.0f + 0.5f);
    // Premultiplied colour channels are the picture over opaque black already; read as RGB32,
    // whose alpha byte the JPEG writer does not look at, they are written as they are.
    const QImage premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied
                                     ? image
                                     : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull())
        return NSData();
    const QImage opaque(premultiplied.constBits(), premultiplied.width(), premultiplied.height(),
                        premultiplied.bytesPerLine(), QImage::Format_RGB32);
    return EncodeImage(opaque, "jpeg", quality, -1);
}

bool NSBitmapImageRep::drawInRect(CGContextRef context, NSRect rect) const
{
    const QImage pixels = NSBitmapImageRepToQImage(*this);
    if (context == nullptr || pixels.isNull())
        return false;
    // The image owns a copy: the representation's memory may change before the context is done.
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(
        pixels.constBits(), static_cast<std::size_t>(pixels.sizeInBytes()));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGBitmapInfo info = pixels.format() == QImage::Format_ARGB32_Premultiplied
                                  ? kCGImageAlphaPremultipliedFirst
                                  : kCGImageAlphaFirst;
    CGImageRef image = CGImageCreate(static_cast<std::size_t>(pixels.width()),
                                     static_cast<std::size_t>(pixels.height()), 8, 32,
                                     static_cast<std::size_t>(pixels.bytesPerLine()), space, info,
                                     provider, nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    if (image == nullptr)
        return false;
    CGContextDrawImage(context, rect, image);
    CGImageRelease(image);
    return true;
}

bool NSBitmapImageRep::initWithCGImage(CGImageRef image)
{
    const QImage pixels = CGImageToQImage(image);
    auto copy = NSBitmapImageRepFromQImage(pixels);
    if (copy == nullptr)
        return false;
    unsigned char* planes[1] = {nullptr};
    if (!initWithBitmapDataPlanes(planes, copy->pixelsWide(), copy->pixelsHigh(),
                                  copy->bitsPerSample(), copy->samplesPerPixel(), copy->hasAlpha(),
                                  false, copy->colorSpaceName().c_str(), copy->bitmapFormat(),
                                  copy->bytesPerRow(), copy->bitsPerPixel()))
        return false;
    std::memcpy(mBitmapData, copy->bitmapData(),
                static_cast<std::size_t>(mBytesPerRow) * static_cast<std::size_t>(pixelsHigh()));
    return true;
}
