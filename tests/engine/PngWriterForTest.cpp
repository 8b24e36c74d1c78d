/*
 * Wraps the caller's pixels in a QImage and saves them as PNG; the result reports failure.
 */
#include "PngWriterForTest.h"

#include <QImage>

bool WriteArgbPngForTest(const std::string& path, const std::uint8_t* pixels, int width, int height,
                         int rowBytes)
{
    const QImage image(pixels, width, height, rowBytes, QImage::Format_ARGB32_Premultiplied);
    return image.save(QString::fromStdString(path), "PNG");
}
