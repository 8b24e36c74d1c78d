// Context holders, centred contexts, layers, round rects and PDF drawing.
#include "CoreG/CoreGraphicsContext.h"
#include "CoreG/ImageData.h"
#include "CoreG/LayerContext.h"
#include "CoreG/RoundRectPath.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGRecordingContext.h"

#include "../CoreX/LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace CoreGraphics;

namespace {

// Alpha of the pixel at (x, y) in bottom-up coordinates of a recording context.
int AlphaAt(CGContextRef context, int x, int y)
{
    // Memory rows run from the top down, so the row index is flipped: in a context 40 high, y = 0
    // reads memory row 39. Callers must keep x and y inside the context, as nothing is checked
    // here.
    const auto* row = static_cast<const std::uint8_t*>(CGBitmapContextGetData(context)) +
                      (CGBitmapContextGetHeight(context) - 1 - std::size_t(y)) *
                          CGBitmapContextGetBytesPerRow(context);
    std::uint32_t word;
    // Copying the four bytes avoids an unaligned or wrongly typed read. Alpha is the top byte of
    // the resulting word.
    std::memcpy(&word, row + 4 * x, 4);
    return int(word >> 24);
}

// Builds a one-page PDF in memory, with the given content as the page's stream in object 4. The
// file body and the cross-reference table grow side by side, since the table has to hold the byte
// offset of each object.
std::string MakePDF(int width, int height, const std::string& content)
{
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
            std::to_string(height) + "] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    // Five entries follow: the free entry 0 required by the format and the four objects.
    std::string xref = "xref\n0 5\n0000000000 65535 f \n";
    for (int i = 0; i < 4; ++i) {
        // The offset must be taken before the object is appended. The first object starts right
        // after the 9-byte header, so its entry reads 0000000009. The zero padding keeps every
        // entry at the fixed 20 bytes the format demands.
        const std::string offset = std::to_string(pdf.size());
        xref += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table is appended directly after the body, so the body's length is the table's own
    // offset, which startxref has to give.
    const std::string start = std::to_string(pdf.size());
    return pdf + xref + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

CFURLRef WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TessamoTest::MakeTempFolder("pdf") + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before a URL to it is handed out. The caller releases that URL.
    std::ofstream(path, std::ios::binary) << bytes;
    return CFStandIn::URLFromPath(path, false);
}

} // namespace

TEST(ContextCentered, MovesTheOriginToTheMiddleForItsLifetime)
{
    CGContextRef context = CGRecordingContextCreate(100, 40);
    {
        // The constructor saves the graphics state and moves the origin by half the size, (50,
        // 20). The rect is then expressed around that origin and starts at (-50, -20). Leaving
        // this scope restores the state, which the checks after it rely on.
        ContextCentered centred(CGRectMake(0, 0, 100, 40), context);
        EXPECT_EQ(CGContextGetGStateDepth(context), 1);
        EXPECT_EQ(CGContextGetCTM(context).tx, 50);
        EXPECT_EQ(CGContextGetCTM(context).ty, 20);
        EXPECT_EQ(centred.Rect().origin.x, -50);
        EXPECT_EQ(centred.Rect().origin.y, -20);
        EXPECT_EQ(centred.Offset().x, -50);
        // Quadrant 0 puts the origin back at the rect's corner.
        centred.MoveOriginToQuadrant(0);
        EXPECT_EQ(CGContextGetCTM(context).tx, 0);
        EXPECT_EQ(CGContextGetCTM(context).ty, 0);
        centred.MoveOriginToQuadrant(7); // not a quadrant: nothing
        EXPECT_EQ(CGContextGetCTM(context).tx, 0);
    }
    EXPECT_EQ(CGContextGetGStateDepth(context), 0);
    EXPECT_EQ(CGContextGetCTM(context).tx, 0);
    CGContextRelease(context);
}

TEST(ContextCentered, QuadrantsMoveByHalfTheSize)
{
    // Expected origins after the move, starting from the centre (50, 20): quadrant 1 adds half the
    // size and reaches (100, 40), while quadrant 2 goes left and up to (0, 40).
    const struct {
        int quadrant;
        CGFloat tx, ty;
    } cases[] = {{0, 0, 0}, {1, 100, 40}, {2, 0, 40}, {3, 100, 0}};
    CGContextRef context = CGRecordingContextCreate(100, 40);
    for (const auto& c : cases) {
        // A new holder for each row starts again from the centre, because the previous one has
        // restored the context at the end of its pass. Otherwise the moves would add up.
        ContextCentered centred(CGRectMake(0, 0, 100, 40), context);
        centred.MoveOriginToQuadrant(c.quadrant);
        EXPECT_EQ(CGContextGetCTM(context).tx, c.tx) << c.quadrant;
        EXPECT_EQ(CGContextGetCTM(context).ty, c.ty) << c.quadrant;
    }
    CGContextRelease(context);
}

TEST(ContextCentered, WithoutAContextReportsAndDoesNothing)
{
    TessamoTest::LogCapture log;
    {
        ContextCentered centred(CGRectMake(0, 0, 10, 10), nullptr);
        Context plain;
        plain.SaveGState();
    }
    EXPECT_TRUE(log.Contains(" code : mContext"));
    // The count is read after both objects are gone, so a report from a destructor would show up
    // here too. Two is the total for a centred holder on a null context and a save on a plain
    // holder without one.
    EXPECT_EQ(log.Reports(), 2);
}

TEST(RoundRect, RadiusBelowOneIsAFractionOfTheShorterSide)
{
    // The shorter side is 40, so 0.25 means 40 * 0.25 = 10. A radius of 6 is not below one and is
    // used as it stands.
    const struct {
        CGFloat radius, oval;
    } cases[] = {{0.25f, 10}, {6, 6}};
    for (const auto& c : cases) {
        CGContextRef context = CGRecordingContextCreate(120, 60);
        CGContextDrawRoundRect(context, CGRectMake(10, 10, 100, 40), 0, c.radius);
        const auto& ops = *CGRecordingContextGetOperations(context);
        ASSERT_EQ(ops.size(), 3u); // save, fill, restore
        EXPECT_EQ(ops[1].kind, "fill");
        // The path is filled under a scale equal to the corner size, so that size appears in the
        // matrix. The device bounds must still come out as the original 100 x 40.
        EXPECT_NEAR(ops[1].ctm.a, c.oval, 1e-5);
        EXPECT_NEAR(ops[1].ctm.d, c.oval, 1e-5);
        EXPECT_NEAR(ops[1].deviceBounds.size.width, 100, 0.01);
        EXPECT_NEAR(ops[1].deviceBounds.size.height, 40, 0.01);
        // This pixel's centre is about 13.4 from the centre of the corner arc when the radius is
        // 10, and about 7.8 when it is 6, so it lies clearly outside the curve in both cases.
        EXPECT_EQ(AlphaAt(context, 10, 10), 0); // the corner is rounded off
        EXPECT_EQ(AlphaAt(context, 60, 30), 255);
        CGContextRelease(context);
    }
}

TEST(RoundRect, ZeroOvalDrawsThePlainRectAtItsPlace)
{
    CGContextRef context = CGRecordingContextCreate(60, 40);
    const RoundRectPath path(CGRectMake(5, 5, 20, 10), 0, 0);
    EXPECT_FALSE(path.IsRounded());
    // The point is added to the rect's own origin: 5 + 10 = 15. The fill therefore covers x 15 to
    // 34 and y 15 to 24, and the four checks below sit just inside and just outside those limits.
    path.Draw(context, CGPointMake(10, 10), 0);
    EXPECT_EQ(AlphaAt(context, 15, 15), 255); // the corner itself
    EXPECT_EQ(AlphaAt(context, 34, 24), 255);
    EXPECT_EQ(AlphaAt(context, 35, 15), 0);
    EXPECT_EQ(AlphaAt(context, 14, 15), 0);
    // The free function takes no separate point, so the rect's origin alone decides the place.
    CGContextDrawRoundRect(context, CGRectMake(40, 0, 10, 10), 0, 0);
    EXPECT_EQ(AlphaAt(context, 40, 0), 255);
    CGContextRelease(context);
}

TEST(RoundRect, StrokeWidthIsTakenUnderTheOvalScale)
{
    CGContextRef context = CGRecordingContextCreate(100, 100);
    const RoundRectPath path(CGRectMake(0, 0, 60, 40), 4, 4);
    // A non-zero last argument makes Draw stroke after it fills, inside the same save and restore.
    // Stroke on its own records its own save and restore around a single stroke.
    path.Draw(context, CGPointMake(10, 10), 0.5f);
    path.Stroke(context, 0.25f, CGPointMake(10, 10));
    const auto& ops = *CGRecordingContextGetOperations(context);
    std::vector<std::string> kinds;
    for (const auto& op : ops)
        kinds.push_back(op.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"save", "fill", "stroke", "restore", "save",
                                               "stroke", "restore"}));
    // Index 2 is the stroke made by Draw, and index 5 the one made by Stroke. Line widths are
    // recorded unscaled, so 0.25 under the scale of 4 is 1 pixel wide.
    EXPECT_EQ(ops[2].lineWidth, 0.5f);
    EXPECT_EQ(ops[2].ctm.a, 4); // so the stroke is 2 pixels wide
    EXPECT_EQ(ops[5].lineWidth, 0.25f);
    CGContextRelease(context);
}

TEST(LayerContext, CachesDrawingAndReconstructsWithoutLeaking)
{
    CGContextRef target = CGRecordingContextCreate(50, 50);
    LayerContext layer;
    // A layer that was never constructed answers with a zero size.
    EXPECT_EQ(layer.CGDimensions().width, 0);
    ASSERT_TRUE(layer.Construct(CGSizeMake(10, 10), target));
    ASSERT_TRUE(layer.Construct(CGSizeMake(20, 10), target)); // replaces the first
    EXPECT_TRUE(layer.IsConstructedExactSize(CGSizeMake(20, 10)));
    EXPECT_FALSE(layer.IsConstructedExactSize(CGSizeMake(10, 10)));
    // Both sides have to be large enough: 20 x 10 holds 15 x 10, but 15 x 11 fails on height
    // alone.
    EXPECT_TRUE(layer.IsConstructedAtLeastSize(CGSizeMake(15, 10)));
    EXPECT_FALSE(layer.IsConstructedAtLeastSize(CGSizeMake(15, 11)));
    EXPECT_EQ(layer.CGBoundingRect().size.width, 20);
    CGContextSetRGBFillColor(layer.GetCGContext(), 1, 0, 0, 1);
    CGContextFillRect(layer.GetCGContext(), CGRectMake(0, 0, 20, 10));
    layer.Draw(target, CGPointMake(5, 30));
    EXPECT_EQ(AlphaAt(target, 5, 30), 255);
    // The 20 x 10 layer drawn at (5, 30) ends at pixel (24, 39), and column 25 is the first one
    // beyond it.
    EXPECT_EQ(AlphaAt(target, 24, 39), 255);
    EXPECT_EQ(AlphaAt(target, 25, 30), 0);
    layer.ClearTransparent();
    // The cleared layer goes to y 0 to 9, which the first draw did not touch. An alpha of 0 there
    // shows that the red is gone from the layer; at the old place the earlier pixels would still
    // be visible.
    layer.Draw(target, CGPointMake(5, 0));
    EXPECT_EQ(AlphaAt(target, 6, 1), 0);
    layer.Destruct();
    EXPECT_FALSE(layer.IsConstructed());
    layer.Draw(target, CGPointMake(0, 0)); // harmless without a layer
    CGContextRelease(target);
}

TEST(DrawPDF, FitsPageOneIntoTheRectThenScales)
{
    // A 200 x 100 page whose left half is filled: fitted into 100 x 100 it covers x 0..50,
    // y 25..75; the extra scale of 0.5 then halves that about the origin.
    CFURLRef url = WriteFile("half.pdf", MakePDF(200, 100, "0 0 100 100 re f"));
    // The probe points follow from the fit. At scale 1 the fill covers x 0 to 50 and y 25 to 75,
    // so (40, 70) is inside and (60, 70) outside. At 0.5 it covers x 0 to 25 and y 12.5 to 37.5,
    // which puts (20, 35) inside and (30, 35) outside.
    const struct {
        CGFloat scale;
        int insideX, insideY, outsideX, outsideY;
    } cases[] = {{1, 40, 70, 60, 70}, {0.5f, 20, 35, 30, 35}};
    for (const auto& c : cases) {
        CGContextRef context = CGRecordingContextCreate(100, 100);
        Context::DrawPDF(context, url, CGRectMake(0, 0, 100, 100), CGSizeMake(c.scale, c.scale));
        EXPECT_EQ(AlphaAt(context, c.insideX, c.insideY), 255) << c.scale;
        EXPECT_EQ(AlphaAt(context, c.outsideX, c.outsideY), 0) << c.scale;
        // DrawPDF has to undo each save it makes, or its fit and scale would leak into the
        // caller's later drawing.
        EXPECT_EQ(CGContextGetGStateDepth(context), 0);
        CGContextRelease(context);
    }
    CFRelease(url);
}

TEST(DrawPDF, MissingOrDamagedFilesAreReportedAndDrawNothing)
{
    CFURLRef notPDF = WriteFile("text.pdf", "just some text");
    CFURLRef missing = CFStandIn::URLFromPath(TessamoTest::TempRoot() + "/nowhere.pdf", false);
    // A null URL is caught at the argument check. A text file and a missing file both get past
    // that and are reported when no document results.
    const struct {
        CFURLRef url;
        const char* report;
    } cases[] = {{nullptr, " code : imageURL"},
                 {notPDF, " code : pdfDocument"},
                 {missing, " code : pdfDocument"}};
    for (const auto& c : cases) {
        // The capture is created inside the loop so that a report from one row cannot satisfy the
        // check of the next.
        TessamoTest::LogCapture log;
        CGContextRef context = CGRecordingContextCreate(10, 10);
        Context::DrawPDF(context, c.url, CGRectMake(0, 0, 10, 10), CGSizeMake(1, 1));
        EXPECT_TRUE(log.Contains(c.report)) << c.report;
        // The operation list must be empty, so a failed call may not leave even a save and restore
        // behind.
        EXPECT_TRUE(CGRecordingContextGetOperations(context)->empty());
        CGContextRelease(context);
    }
    CFRelease(notPDF);
    CFRelease(missing);
}

TEST(ImageData, MissingResourcesAreReportedAndNeverLoaded)
{
    TessamoTest::LogCapture log;
    EXPECT_EQ(ImageData::ResourceURL("NoSuchPicture", CFSTR("pdf")), nullptr);
    // The cast makes the argument a null C string. It has its own report, separate from that of a
    // name which is not found.
    EXPECT_EQ(ImageData::ResourceURL(static_cast<const char*>(nullptr), CFSTR("pdf")), nullptr);
    EXPECT_TRUE(log.Contains(" code : utf8_filename"));
    ImageData data;
    EXPECT_FALSE(data.OpenResource("NoSuchPicture", CFSTR("png")));
    // After a failed open the object must hold no image, so a caller that ignored the result gets
    // null here.
    EXPECT_EQ(data.GetCGImage(), nullptr);
}
