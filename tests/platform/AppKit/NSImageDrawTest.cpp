// Images by name from the bundle's resources, drawing into an image (lockFocus), and drawing
// images with a source rect, an operation and a fraction.
#include "AppKit/NSBitmapImageRepQt.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSPDFImageRep.h"
#include "DrawingCanvas.h"

#include <gtest/gtest.h>

using AppKitTest::DrawingCanvas;
using AppKitTest::Near;

namespace {

// A 20 x 20 point image of four 10 x 10 quadrants: (y-up) top-left red, top-right green,
// bottom-left blue, bottom-right half-transparent white.
std::shared_ptr<NSImage> Quadrants()
{
    QImage picture(20, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            QColor c = y < 10 ? (x < 10 ? QColor(255, 0, 0) : QColor(0, 255, 0))
                              : (x < 10 ? QColor(0, 0, 255) : QColor(255, 255, 255, 128));
            picture.setPixelColor(x, y, c);
        }
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(NSBitmapImageRepFromQImage(picture));
    return image;
}

QImage Pixels(const NSImage& image)
{
    const auto* bitmap = dynamic_cast<const NSBitmapImageRep*>(image.representations().at(0).get());
    return bitmap != nullptr ? NSBitmapImageRepToQImage(*bitmap) : QImage();
}

} // namespace

TEST(NSImageNamed, FindsResourcesByBaseName)
{
    const struct {
        const char* name;
        float width, height;
        std::size_t reps;
        bool pdf;
    } cases[] = {
        {"SP1-640x480", 640, 480, 1, false},      // jpg
        {"SP1-640x480.jpg", 640, 480, 1, false},  // with its extension
        {"TessamoIcon", 256, 256, 1, false},      // png alone
        {"ResetButton", 16, 16, 2, false},        // png with a @2x twin
        {"ButtonSnapshotFire", 64, 64, 2, false}, // png with a @2x twin
        {"AboutTessamo", 440, 300, 1, true},      // pdf
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<NSImage> image = NSImage::imageNamed(c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name(), QString(c.name));
        EXPECT_NEAR(image->size().width, c.width, 0.5);
        EXPECT_NEAR(image->size().height, c.height, 0.5);
        ASSERT_EQ(image->representations().size(), c.reps);
        EXPECT_EQ(dynamic_cast<NSPDFImageRep*>(image->representations()[0].get()) != nullptr,
                  c.pdf);
        // Every representation has the image's size in points.
        for (const auto& rep : image->representations())
            EXPECT_EQ(rep->size().width, image->size().width);
        // Made once: the same image every time.
        EXPECT_EQ(NSImage::imageNamed(c.name), image);
    }
    EXPECT_EQ(NSImage::imageNamed("ButtonSnapshotFire")->representations()[1]->pixelsWide(), 128);
}

TEST(NSImageNamed, UnknownAndEscapingNamesFindNothing)
{
    for (const char* name :
         {"NoSuchPicture", "", "../share/tessamo/ResetButton", "/etc/passwd", "ResetButton.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NSImage::imageNamed(name), nullptr);
    }
}

TEST(NSImageFocus, DrawsIntoTheImageInYUpAndKeepsEarlierDrawing)
{
    DrawingCanvas canvas(4, 4); // the context that must be current again afterwards
    NSGraphicsContext* outer = NSGraphicsContext::currentContext();
    NSImage image(NSMakeSize(20, 10));
    EXPECT_TRUE(image.representations().empty());

    image.lockFocus();
    ASSERT_TRUE(image.isFocused());
    ASSERT_NE(NSGraphicsContext::currentContext(), outer);
    NSColor::redColor().set();
    CGContextFillRect(NSCurrentCGContext(), CGRectMake(0, 0, 20, 5)); // the bottom half
    image.unlockFocus();
    EXPECT_EQ(NSGraphicsContext::currentContext(), outer);
    ASSERT_EQ(image.representations().size(), 1u);
    EXPECT_EQ(image.size().width, 20);

    image.lockFocus();
    NSColor::blueColor().set();
    CGContextFillRect(NSCurrentCGContext(), CGRectMake(0, 5, 5, 5)); // the top-left corner
    image.unlockFocus();
    const QImage pixels = Pixels(image);
    ASSERT_EQ(pixels.size(), QSize(20, 10));
    EXPECT_EQ(pixels.pixelColor(10, 9), QColor(255, 0, 0)); // last row: bottom, red
    EXPECT_EQ(pixels.pixelColor(2, 2), QColor(0, 0, 255));  // top-left: blue
    EXPECT_EQ(pixels.pixelColor(15, 2).alpha(), 0);         // top-right: untouched
    AppKitTest::SavePicture(pixels, "image-focus");
}

TEST(NSImageFocus, RefusedFocusLeavesTheCurrentContextAlone)
{
    DrawingCanvas canvas(4, 4);
    NSGraphicsContext* outer = NSGraphicsContext::currentContext();
    for (const NSSize size : {NSMakeSize(0, 10), NSMakeSize(10, -1), NSMakeSize(1e9f, 10)}) {
        NSImage image(size);
        image.lockFocus();
        EXPECT_FALSE(image.isFocused());
        EXPECT_EQ(NSGraphicsContext::currentContext(), outer);
        image.unlockFocus();
        EXPECT_EQ(NSGraphicsContext::currentContext(), outer);
    }
    // A second lockFocus is refused and its unlockFocus ignored; the first still pairs up.
    NSImage image(NSMakeSize(4, 4));
    image.lockFocus();
    NSGraphicsContext* focused = NSGraphicsContext::currentContext();
    image.lockFocus();
    image.unlockFocus();
    EXPECT_EQ(NSGraphicsContext::currentContext(), focused);
    image.unlockFocus();
    EXPECT_EQ(NSGraphicsContext::currentContext(), outer);
    // An image destroyed while focused puts the previous context back.
    {
        NSImage dropped(NSMakeSize(4, 4));
        dropped.lockFocus();
    }
    EXPECT_EQ(NSGraphicsContext::currentContext(), outer);
}

TEST(NSImageDraw, WholeAndPartsLandUpright)
{
    const auto image = Quadrants();
    DrawingCanvas canvas(40, 40);
    image->drawInRect(NSMakeRect(0, 0, 40, 40), NSRect{}, NSCompositeCopy, 1);
    EXPECT_EQ(canvas.at(5, 35), QColor(255, 0, 0)); // top-left stays top-left
    EXPECT_EQ(canvas.at(35, 35), QColor(0, 255, 0));
    EXPECT_EQ(canvas.at(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(canvas.at(35, 5).alpha(), 128); // copy replaces, alpha and all
    AppKitTest::SavePicture(canvas.image, "image-quadrants");

    // The bottom-left quadrant (image points (0, 0, 10, 10)) alone, stretched over the canvas.
    DrawingCanvas part(40, 40);
    image->drawInRect(NSMakeRect(0, 0, 40, 40), NSMakeRect(0, 0, 10, 10), NSCompositeSourceOver, 1);
    for (const QPoint p : {QPoint(1, 1), QPoint(20, 20), QPoint(38, 38)})
        EXPECT_EQ(part.at(p.x(), p.y()), QColor(0, 0, 255));

    // drawAtPoint: the top-right quadrant at its own size, with its bottom-left at (5, 5).
    DrawingCanvas atPoint(40, 40);
    image->drawAtPoint(NSMakePoint(5, 5), NSMakeRect(10, 10, 10, 10), NSCompositeSourceOver, 1);
    EXPECT_EQ(atPoint.at(6, 6), QColor(0, 255, 0));
    EXPECT_EQ(atPoint.at(14, 14), QColor(0, 255, 0));
    EXPECT_EQ(atPoint.at(16, 10), QColor(255, 255, 255));
    EXPECT_EQ(atPoint.at(10, 16), QColor(255, 255, 255));
}

TEST(NSImageDraw, OperationsAndFractions)
{
    const auto image = Quadrants();
    const NSRect red = NSMakeRect(0, 10, 10, 10);   // opaque red source
    const NSRect faint = NSMakeRect(10, 0, 10, 10); // white at half alpha
    const struct {
        const char* name;
        QColor background;
        NSRect from;
        NSCompositingOperation operation;
        float fraction;
        QColor expected;
    } cases[] = {
        {"over", Qt::black, faint, NSCompositeSourceOver, 1, QColor(128, 128, 128)},
        {"copy", Qt::black, faint, NSCompositeCopy, 1, QColor(255, 255, 255, 128)},
        {"half over", Qt::black, red, NSCompositeSourceOver, 0.5f, QColor(128, 0, 0)},
        {"in over nothing", Qt::transparent, red, NSCompositeSourceIn, 1, QColor(0, 0, 0, 0)},
        {"in over opaque", Qt::black, red, NSCompositeSourceIn, 1, QColor(255, 0, 0)},
        {"clear", Qt::black, red, NSCompositeClear, 1, QColor(0, 0, 0, 0)},
        {"destination over", Qt::black, red, NSCompositeDestinationOver, 1, QColor(0, 0, 0)},
        {"plus lighter", QColor(0, 0, 255), red, NSCompositePlusLighter, 1, QColor(255, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingCanvas canvas(10, 10, c.background);
        image->drawInRect(NSMakeRect(0, 0, 10, 10), c.from, c.operation, c.fraction);
        const QColor got = canvas.image.pixelColor(5, 5);
        EXPECT_TRUE(Near(got.alpha() == 0 ? QColor(0, 0, 0, 0) : got, c.expected, 2))
            << got.name(QColor::HexArgb).toStdString();
    }
}

TEST(NSImageDraw, CompositeToPointIgnoresTheTransformsScale)
{
    const auto image = Quadrants();
    DrawingCanvas canvas(80, 80);
    CGContextScaleCTM(canvas.context, 2, 2);
    image->compositeToPoint(NSMakePoint(5, 5), NSCompositeSourceOver, 1);
    // The point is placed through the transform ((10, 10) on the canvas), the picture is not
    // scaled: 20 x 20 pixels, upright.
    EXPECT_EQ(canvas.at(11, 11), QColor(0, 0, 255));
    EXPECT_EQ(canvas.at(11, 28), QColor(255, 0, 0));
    EXPECT_EQ(canvas.at(28, 28), QColor(0, 255, 0));
    EXPECT_EQ(canvas.at(31, 31), QColor(255, 255, 255));
    EXPECT_EQ(canvas.at(9, 9), QColor(255, 255, 255));
    // drawInRect under the same transform is scaled.
    DrawingCanvas scaled(80, 80);
    CGContextScaleCTM(scaled.context, 2, 2);
    image->drawInRect(NSMakeRect(5, 5, 20, 20), NSRect{}, NSCompositeSourceOver, 1);
    EXPECT_EQ(scaled.at(48, 48), QColor(0, 255, 0));
}

TEST(NSImageDraw, PDFImagesDrawAtAnySizeAndNothingDrawsWithoutAContext)
{
    const auto about = NSImage::imageNamed("AboutTessamo");
    ASSERT_NE(about, nullptr);
    DrawingCanvas canvas(88, 60, Qt::transparent);
    about->drawInRect(NSMakeRect(0, 0, 88, 60), NSRect{}, NSCompositeCopy, 1);
    int painted = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 88; ++x)
            painted += canvas.image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    EXPECT_GT(painted, 88 * 60 / 2);
    AppKitTest::SavePicture(canvas.image, "image-pdf");

    NSGraphicsContextScope none(nullptr);
    about->drawInRect(NSMakeRect(0, 0, 88, 60), NSRect{}, NSCompositeCopy, 1);
    about->compositeToPoint(NSMakePoint(0, 0), NSCompositeCopy, 1);
    NSImage empty;
    empty.drawInRect(NSMakeRect(0, 0, 8, 8), NSRect{}, NSCompositeCopy, 1);
}
