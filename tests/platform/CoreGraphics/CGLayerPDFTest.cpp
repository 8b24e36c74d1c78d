// Layers, PDF pages and the recording context.
#include "CGTestSupport.h"

#include "CoreGraphics/CGLayer.h"
#include "CoreGraphics/CGPDFDocument.h"
#include "CoreGraphics/CGRecordingContext.h"

#include <gtest/gtest.h>

using namespace CGTest;

// Draws into small bitmaps and reads single pixels back, or compares returned geometry and logged
// operations with values worked out by hand. The PDF tests build their documents in memory through
// one helper, which hands a parse failure on as null. No state is shared between tests, so they
// can run in any order. User space has y going up while the bitmap's rows start at the top, so
// every pixel lookup has to flip y.
TEST(CGLayer, CachesDrawingAndDrawsItUprightAtAPoint)
{
    Pixels pixels(20 * 4, 20);
    CGContextRef context = MakeARGB(pixels, 20);
    CGLayerRef layer = CGLayerCreateWithContext(context, CGSizeMake(5, 4), nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CGLayerGetSize(layer).width, 5);
    // Borrowed from the layer, so it is not released here and must not be used once the layer is
    // gone.
    CGContextRef own = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(own, 1, 0, 0, 1);
    CGContextFillRect(own, CGRectMake(0, 0, 5, 1)); // the layer's bottom row
    CGContextDrawLayerAtPoint(context, CGPointMake(10, 3), layer);
    // Clearing the layer makes later draws transparent.
    CGContextClearRect(own, CGRectMake(0, 0, 5, 4));
    CGContextDrawLayerAtPoint(context, CGPointMake(0, 0), layer);
    CGLayerRelease(layer);
    CGContextRelease(context);
    // User y 3 is row 19 - 3 = 16.
    auto at = [&](int x, int y) { return pixels.word(19 - std::size_t(y), std::size_t(x)); };
    // Still red although the layer was cleared afterwards: a draw takes the layer's content as it
    // is at that moment. The layer covers x 10..14 and y 3..6, but only its bottom row was filled,
    // so (10, 4) stays clear and (15, 3) lies just outside.
    EXPECT_EQ(at(10, 3), 0xFFFF0000u);
    EXPECT_EQ(at(14, 3), 0xFFFF0000u);
    EXPECT_EQ(at(10, 4), 0u);
    EXPECT_EQ(at(15, 3), 0u);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(CGLayerCreateWithContext(nullptr, CGSizeMake(0, 4), nullptr), nullptr);
}

namespace {

// The caller releases the result, which is null when the bytes do not parse.
CGPDFDocumentRef MakeDocument(const std::string& bytes)
{
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
    CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(provider);
    // Drops only this function's reference; the document has to stay usable without it.
    CGDataProviderRelease(provider);
    return document;
}

} // namespace

TEST(CGPDF, DrawingTransformFitsTheMediaBoxCentredWithoutEnlarging)
{
    CGPDFDocumentRef document = MakeDocument(MakePDF(200, 100, "0 0 100 100 re f"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 1u);
    CGPDFPageRef page = CGPDFDocumentGetPage(document, 1);
    ASSERT_NE(page, nullptr);
    // Pages count from 1, so 2 is already past the end of a one-page document.
    EXPECT_EQ(CGPDFDocumentGetPage(document, 2), nullptr);
    const CGRect box = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
    EXPECT_EQ(box.size.width, 200);
    EXPECT_EQ(box.size.height, 100);
    // With the aspect kept, the scale is the smaller of the two ratios, capped at 1, and the space
    // left over is halved. For 100 x 100 that is min(0.5, 1) = 0.5, leaving (100 - 50) / 2 = 25
    // below. For 1000 x 1000 the cap gives 1, so tx = 10 + (1000 - 200) / 2 = 410 and ty = 20 +
    // (1000 - 100) / 2 = 470. Without the aspect each axis takes its own ratio, 100 / 200 and 20 /
    // 100.
    struct Case {
        const char* name;
        CGRect rect;
        bool keepAspect;
        CGFloat a, d, tx, ty;
    } cases[] = {
        {"shrunk to the width, centred vertically", CGRectMake(0, 0, 100, 100), true, 0.5f, 0.5f, 0,
         25},
        {"never enlarged", CGRectMake(10, 20, 1000, 1000), true, 1, 1, 410, 470},
        {"aspect not kept", CGRectMake(0, 0, 100, 20), false, 0.5f, 0.2f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CGAffineTransform t =
            CGPDFPageGetDrawingTransform(page, kCGPDFMediaBox, c.rect, 0, c.keepAspect);
        EXPECT_NEAR(t.a, c.a, 1e-5);
        EXPECT_NEAR(t.d, c.d, 1e-5);
        EXPECT_NEAR(t.b, 0, 1e-6);
        EXPECT_NEAR(t.c, 0, 1e-6);
        EXPECT_NEAR(t.tx, c.tx, 1e-4);
        EXPECT_NEAR(t.ty, c.ty, 1e-4);
    }
    // The page belongs to the document, so this waits until the last transform has been computed.
    CGPDFDocumentRelease(document);
}

TEST(CGPDF, PageDrawsAsVectorsUnderTheTransform)
{
    // The left half of a 200 x 100 page is filled; fitted into a 100 x 100 context it covers
    // x 0..50 and y 25..75.
    CGPDFDocumentRef document = MakeDocument(MakePDF(200, 100, "0 0 100 100 re f"));
    ASSERT_NE(document, nullptr);
    CGPDFPageRef page = CGPDFDocumentGetPage(document, 1);
    Pixels pixels(100 * 4, 100);
    CGContextRef context = MakeARGB(pixels, 100);
    CGContextConcatCTM(context, CGPDFPageGetDrawingTransform(page, kCGPDFMediaBox,
                                                             CGRectMake(0, 0, 100, 100), 0, true));
    CGContextDrawPDFPage(context, page);
    CGContextRelease(context);
    CGPDFDocumentRelease(document);
    auto alphaAt = [&](int x, int y) {
        return A(pixels.word(99 - std::size_t(y), std::size_t(x)));
    };
    // The samples keep at least a pixel's distance from the edges, so antialiasing there cannot
    // change the exact 255 and 0.
    EXPECT_EQ(alphaAt(25, 50), 255);
    EXPECT_EQ(alphaAt(49, 26), 255);
    EXPECT_EQ(alphaAt(51, 50), 0);
    EXPECT_EQ(alphaAt(25, 23), 0);
    EXPECT_EQ(alphaAt(25, 77), 0);
}

TEST(CGPDF, RefusesBytesThatAreNotAPDF)
{
    // The last string has a valid header, which must not be enough by itself.
    for (const std::string& bytes : {std::string("hello, not a pdf"), std::string(),
                                     std::string("%PDF-1.4\ngarbage without objects")}) {
        EXPECT_EQ(MakeDocument(bytes), nullptr);
    }
    EXPECT_EQ(CGPDFDocumentCreateWithProvider(nullptr), nullptr);
}

TEST(CGRecordingContext, RecordsOperationsWithTheirStateAndDepth)
{
    CGContextRef context = CGRecordingContextCreate(50, 40);
    ASSERT_NE(context, nullptr);
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 10, 0);
    CGContextSetRGBFillColor(context, 0, 1, 0, 0.5f);
    CGContextFillEllipseInRect(context, CGRectMake(0, 0, 10, 20));
    CGContextSetLineWidth(context, 3);
    CGContextStrokeRect(context, CGRectMake(0, 0, 5, 5));
    CGContextRestoreGState(context);
    const auto* ops = CGRecordingContextGetOperations(context);
    ASSERT_NE(ops, nullptr);
    // The translation and the colour and width setters add no entries of their own; they show up
    // in the state stored with the next paint.
    ASSERT_EQ(ops->size(), 4u);
    EXPECT_EQ((*ops)[0].kind, "save");
    EXPECT_EQ((*ops)[1].kind, "fill");
    EXPECT_EQ((*ops)[1].stateDepth, 1);
    EXPECT_NEAR((*ops)[1].deviceBounds.origin.x, 10, 1e-3);
    EXPECT_NEAR((*ops)[1].deviceBounds.size.height, 20, 1e-3);
    EXPECT_EQ((*ops)[1].fill[1], 1);
    EXPECT_EQ((*ops)[1].fill[3], 0.5f);
    EXPECT_EQ((*ops)[1].ctm.tx, 10);
    EXPECT_EQ((*ops)[2].kind, "stroke");
    EXPECT_EQ((*ops)[2].lineWidth, 3);
    EXPECT_EQ((*ops)[3].kind, "restore");
    EXPECT_EQ(CGContextGetGStateDepth(context), 0);
    // It paints as a bitmap context does.
    const auto* bytes = static_cast<const std::uint32_t*>(CGBitmapContextGetData(context));
    // Row 30, column 15 is the middle of the ellipse, which spans x 10..20 and y 0..20 after the
    // translation. The stroke ends near y 6.5 and does not reach it, so alpha is about 128 from
    // the half-opaque fill. The index assumes rows of exactly 50 words.
    EXPECT_GT(bytes[(40 - 10) * 50 + 15] >> 24, 100u);
    CGContextRelease(context);
}
