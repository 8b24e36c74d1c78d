// Arbitrary bytes as a still-picture file: the picture decodes or is refused, and a decoded one
// converts to the pixels the rest of the program draws from and back to TIFF. Pictures that
// would decode to more than 64 MiB are left out: the allocation limit itself is a unit test, and
// a fuzzer that allocates a gigabyte per input finds nothing else.
#include "AppKit/NSBitmapImageRepQt.h"

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QSize declared = QImageReader(&buffer).size();
        if (declared.isValid() &&
            double(declared.width()) * declared.height() * 4 > 64.0 * 1024 * 1024)
            return 0;
    }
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
