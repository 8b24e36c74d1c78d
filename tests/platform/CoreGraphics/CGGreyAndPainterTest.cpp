// Grey targets under every kind of operation, and contexts over a caller's QPainter.
#include "CGTestSupport.h"

#include "CoreGraphics/CGPDFDocument.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace CGTest;

TEST(CGGrey, ImagesLayersAndPDFPagesBlendAsGreyLevels)
{
    Pixels pixels(20, 10, 100);
    CGContextRef context = MakeGrey(pixels, 20);
    // An opaque blue pixel image over the left half; luminance of pure blue is about 29.
    std::uint32_t blue[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    // The provider reads the array in place and has no release callback, so the array must outlive
    // the image.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, blue, 16, nullptr);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaPremultipliedFirst, provider,
                                     nullptr, false, kCGRenderingIntentDefault);
    CGContextDrawImage(context, CGRectMake(0, 0, 5, 10), image);
    // A black PDF square drawn at half alpha over the right half: 100 -> 50.
    const std::string pdf = MakePDF(10, 10, "0 0 10 10 re f");
    CGDataProviderRef pdfBytes = CGDataProviderCreateWithCopyOfData(pdf.data(), pdf.size());
    CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(pdfBytes);
    ASSERT_NE(document, nullptr);
    CGContextSaveGState(context);
    // Moves the page's x range of 0 to 10 onto columns 10 to 19. The saved state confines this
    // shift and the half alpha to the page.
    CGContextTranslateCTM(context, 10, 0);
    CGContextSetAlpha(context, 0.5f);
    CGContextDrawPDFPage(context, CGPDFDocumentGetPage(document, 1));
    CGContextRestoreGState(context);
    CGContextRelease(context);
    // Column 2 lies under the image, which covers columns 0 to 4; column 7 lies between image and
    // page and keeps its starting 100; column 15 lies under the page.
    EXPECT_NEAR(pixels.row(4)[2], 29, 2);
    EXPECT_EQ(pixels.row(4)[7], 100);
    EXPECT_NEAR(pixels.row(4)[15], 50, 1);
    EXPECT_TRUE(pixels.guardsIntact());
    CGPDFDocumentRelease(document);
    CGDataProviderRelease(pdfBytes);
    CGImageRelease(image);
    CGColorSpaceRelease(rgb);
    CGDataProviderRelease(provider);
}

TEST(CGGrey, SoftMasksAndClipsShapeGreyFills)
{
    Pixels pixels(8, 8, 0);
    CGContextRef context = MakeGrey(pixels, 8);
    // The two samples stretch over eight columns, four each. With interpolation off the step
    // between them stays sharp, so columns 1 and 6 read 255 and 128 unblended.
    std::uint8_t maskBytes[2] = {255, 128};
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, maskBytes, 2, nullptr);
    CGImageRef mask = CGImageMaskCreate(2, 1, 8, 8, 2, provider, nullptr, false);
    CGContextSetInterpolationQuality(context, kCGInterpolationNone);
    CGContextClipToRect(context, CGRectMake(0, 4, 8, 4)); // the upper half: memory rows 0..3
    // The mask narrows the existing clip and does not replace it, so a pixel must pass both.
    CGContextClipToMask(context, CGRectMake(0, 0, 8, 8), mask);
    CGContextSetGrayFillColor(context, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
    CGContextRelease(context);
    EXPECT_EQ(pixels.row(1)[1], 255);
    EXPECT_NEAR(pixels.row(1)[6], 128, 1);
    // The mask is fully open at column 1, so only the rectangular clip can keep this pixel at 0.
    EXPECT_EQ(pixels.row(6)[1], 0);
    CGImageRelease(mask);
    CGDataProviderRelease(provider);
}

TEST(CGPainterContext, PaintsThroughTheCallersPainterBottomUp)
{
    QImage picture(10, 6, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    {
        // The inner scope destroys the painter, which ends painting on the picture before its
        // pixels are read. The context borrows the painter and is released first.
        QPainter painter(&picture);
        painter.setClipRect(QRect(0, 0, 5, 6));
        // The 6 is the picture's height, needed to turn bottom-up y into Qt's top-down rows: y = 0
        // to 1 becomes row 5.
        CGContextRef context = CGContextCreateWithQPainter(&painter, 6);
        ASSERT_NE(context, nullptr);
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        // The fill is 10 wide on purpose, reaching past the painter's clip at x = 5.
        CGContextFillRect(context, CGRectMake(0, 0, 10, 1));
        CGContextRelease(context);
    }
    EXPECT_EQ(picture.pixel(2, 5), 0xFFFF0000u); // y = 0 is the bottom row
    EXPECT_EQ(picture.pixel(2, 4), 0u);
    EXPECT_EQ(picture.pixel(7, 5), 0u); // the painter's own clip still holds
    EXPECT_EQ(CGContextCreateWithQPainter(nullptr, 6), nullptr);
}
