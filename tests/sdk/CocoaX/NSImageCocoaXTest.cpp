// Pixel sizes of images, and the bitmap an image gets when it has none.
#include "CocoaX/NSImage_CocoaX.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A picture that is drawn, not held as pixels (as a PDF page is).
class DrawnRep : public NSImageRep {
public:
    DrawnRep() { setSize(NSMakeSize(30, 20)); }
    bool drawInRect(CGContextRef context, NSRect rect) const override
    {
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, rect);
        return true;
    }
};

TEST(NSImageCocoaX, SizePixelsMakesABitmapOfADrawnPicture)
{
    LogCapture log;
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(std::make_shared<DrawnRep>());
    EXPECT_EQ(firstBitmapImageRep(image.get()), nullptr);
    const NSSize size = sizePixels(image.get());
    EXPECT_EQ(size.width, 30);
    EXPECT_EQ(size.height, 20);
    ASSERT_EQ(image->representations().size(), 2u);
    auto bitmap = firstBitmapImageRep(image.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixelsWide(), 30);
    ASSERT_EQ(bitmap->bitsPerPixel(), 32);
    EXPECT_EQ(PixelARGB::Load(bitmap->bitmapData()), PixelARGB::Make(255, 255, 0, 0));
    // Asking again uses the bitmap now held.
    sizePixels(image.get());
    EXPECT_EQ(image->representations().size(), 2u);

    auto empty = std::make_shared<NSImage>();
    EXPECT_EQ(sizePixels(empty.get()).width, 0);
    EXPECT_NE(log.Text().find(" code : firstBitmapImageRep"), std::string::npos);
    EXPECT_EQ(firstBitmapImageRep(nullptr), nullptr);
    EXPECT_NE(log.Text().find(" code : repArray"), std::string::npos);
}

} // namespace
