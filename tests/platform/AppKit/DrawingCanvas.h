// A white picture with a y-up CoreGraphics context over it, made the current graphics context
// for the canvas's lifetime, for the toolkit's drawing tests.
#pragma once

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "TestSupport.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

namespace AppKitTest {

struct DrawingCanvas {
    QImage image;
    CGContextRef context = nullptr;
    std::shared_ptr<NSGraphicsContext> graphics;
    std::unique_ptr<NSGraphicsContextScope> scope;

    DrawingCanvas(int width, int height, QColor background = Qt::white)
        : image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(background);
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(image.bits(), std::size_t(width), std::size_t(height), 8,
                                        std::size_t(image.bytesPerLine()), rgb,
                                        kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        graphics = NSGraphicsContext::graphicsContextWithGraphicsPort(context, false);
        scope = std::make_unique<NSGraphicsContextScope>(graphics.get());
    }
    ~DrawingCanvas()
    {
        scope.reset();
        CGContextRelease(context);
    }

    // The pixel at y-up (x, y): row height-1-y of the picture.
    QColor at(int x, int y) const { return image.pixelColor(x, image.height() - 1 - y); }
};

// Saves the picture as a PNG in the test program's temporary folder (kept with
// TESSAMO_KEEP_TEMP=1, for looking at).
inline void SavePicture(const QImage& image, const std::string& name)
{
    image.save(QString::fromStdString(TessamoTest::TempRoot() + "/" + name + ".png"));
}

// Every channel of `a` within `tolerance` of `b`.
inline bool Near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace AppKitTest
