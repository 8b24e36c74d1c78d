// Arbitrary bytes as a still-picture file: the picture decodes or is refused, and a decoded one
// converts to the pixels the rest of the program draws from and back to TIFF. Decoding is held to
// 64 MiB here: the program's own 1 GiB limit is a unit test, and a fuzzer that allocates up to a
// gigabyte per input (a GIF whose screen is far larger than its frame, say) runs out of memory
// and finds nothing else.
#include "AppKit/NSBitmapImageRepQt.h"

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The first decode sets the program's limit; lower it after that one.
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    one.save(&buffer, "PNG");
    (void)NSBitmapImageRep::imageRepWithData(
        NSData(reinterpret_cast<const uint8_t*>(png.constData()), std::size_t(png.size())));
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto rep = NSBitmapImageRep::imageRepWithData(NSData(data, size));
    if (rep == nullptr)
        return 0;
    if (rep->pixelsWide() <= 0 || rep->pixelsHigh() <= 0)
        __builtin_trap();
    const QImage pixels = NSBitmapImageRepToQImage(*rep);
    if (pixels.width() != rep->pixelsWide() || pixels.height() != rep->pixelsHigh())
        __builtin_trap();
    const NSData tiff = rep->TIFFRepresentation();
    if (tiff.length() == 0)
        __builtin_trap();
    return 0;
}
