// Representations of drawing contexts (shared or copied pixels) and contexts over representations.
#include "CocoaX/NSBitmapImageRep_CGContext.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace CoreGraphics;

namespace {

// Fills the whole context with one opaque colour (the context works in 0..1 channels).
void Paint(BitmapContext& bitmap, CGFloat r, CGFloat g, CGFloat b)
{
    // Alpha is 1, so a later call replaces the earlier colour completely. The colour has to be set
    // before the fill that uses it.
    CGContextSetRGBFillColor(bitmap.GetCGContext(), r, g, b, 1);
    CGContextFillRect(bitmap.GetCGContext(),
                      CGRectMake(0, 0, CGFloat(bitmap.Width()), CGFloat(bitmap.Height())));
}

// Steps by the representation's own row length, so padded rows read correctly. Nothing checks the
// range: x and y must lie inside the picture.
std::uint32_t RepPixel(const NSBitmapImageRep& rep, int x, int y)
{
    return PixelARGB::LoadAt(rep.bitmapData() + y * rep.bytesPerRow(), x);
}

TEST(NSBitmapImageRepCGContext, SnapshotCopyKeepsItsPictureAndSharedRepShowsLaterDrawing)
{
    BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(640, 480, BitmapType_Device_ARGB));
    // 640 pixels of 4 bytes give 2560 with no padding. The snapshot's size below follows from it:
    // 2560 * 480 = 1228800.
    ASSERT_EQ(bitmap.RowBytes(), 2560u);
    Paint(bitmap, 1, 0, 0);

    auto snapshot = NSBitmapImageRepFreeData::bitmapWithContext(&bitmap);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(snapshot->bitmapData(), bitmap.Bytes());
    EXPECT_EQ(snapshot->bytesPerRow() * snapshot->pixelsHigh(), 1228800);
    EXPECT_EQ(snapshot->bitmapFormat(), NSAlphaFirstBitmapFormat);
    // A copy is the same object, not a second set of pixels, and a mutable copy is refused.
    EXPECT_EQ(snapshot->copyWithZone(), snapshot);
    EXPECT_EQ(snapshot->mutableCopyWithZone(), nullptr);

    // This representation points straight at the context's bytes, so it may be read only while the
    // bitmap still holds them.
    auto shared = std::make_shared<NSBitmapImageRep>();
    ASSERT_EQ(initWithBitmapContext(*shared, &bitmap), shared.get());
    EXPECT_EQ(shared->bitmapData(), bitmap.Bytes());

    // Painting again after both representations exist is what tells them apart: the copy must stay
    // red while the shared one turns blue.
    Paint(bitmap, 0, 0, 1);
    EXPECT_EQ(RepPixel(*snapshot, 10, 10), PixelARGB::Make(255, 255, 0, 0));
    // The last pixel starts at 479 * 2560 + 639 * 4 = 1228796, the final four of the 1228800
    // bytes, so a copy cut short would show here.
    EXPECT_EQ(RepPixel(*snapshot, 639, 479), PixelARGB::Make(255, 255, 0, 0));
    EXPECT_EQ(RepPixel(*shared, 10, 10), PixelARGB::Make(255, 0, 0, 255));
}

TEST(NSBitmapImageRepCGContext, ContextsThatCannotBeDescribedAreRefused)
{
    LogCapture log;
    BitmapContext empty, grey;
    ASSERT_TRUE(grey.Construct(16, 4, BitmapType_Device_Greyscale));
    EXPECT_EQ(NSBitmapImageRepFreeData::bitmapWithContext(&empty), nullptr);
    EXPECT_EQ(NSBitmapImageRepFreeData::bitmapWithContext(nullptr), nullptr);
    // One byte per pixel cannot be described as 32-bit pixels: nothing is read or copied.
    EXPECT_EQ(NSBitmapImageRepFreeData::bitmapWithContext(&grey), nullptr);
    NSBitmapImageRep rep;
    EXPECT_EQ(initWithBitmapContext(rep, &grey), nullptr);
    EXPECT_EQ(rep.bitmapData(), nullptr);
    EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos);
}

TEST(NSBitmapImageRepCGContext, ContextDrawsIntoTheRepresentation)
{
    struct Case {
        NSInteger samples;
        bool alpha;
        NSInteger bitsPerPixel;
        int type;
    };
    const Case cases[] = {
        {1, false, 8, BitmapType_Device_Greyscale},
        {4, true, 32, BitmapType_Device_ARGB},
        {3, false, 32, BitmapType_Device_XRGB},
        {3, false, 24, BitmapType_None},
        {2, true, 16, BitmapType_None},
    };
    for (const Case& c : cases) {
        // Gives each case its own number: 324 and 323 separate the two 32-bit layouts.
        SCOPED_TRACE(c.bitsPerPixel * 10 + c.samples);
        LogCapture log;
        auto rep = std::make_shared<NSBitmapImageRep>();
        ASSERT_TRUE(rep->initWithBitmapDataPlanes(nullptr, 8, 6, 8, c.samples, c.alpha, false,
                                                  NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat,
                                                  0, c.bitsPerPixel));
        EXPECT_EQ(NSBitmapImageRepContext::BitmapTypeFromBitmapImageRep(rep.get()), c.type);
        NSBitmapImageRepContext context;
        ASSERT_EQ(constructContext(rep, &context), c.type != BitmapType_None);
        // Checked before the refused types leave the loop: the context keeps the representation
        // even when construction fails.
        EXPECT_EQ(context.GetBitmapImageRep(), rep);
        if (c.type == BitmapType_None) {
            EXPECT_NE(log.Text().find(" code : bitmapType!=BitmapType_None"), std::string::npos);
            continue;
        }
        EXPECT_EQ(context.Bytes(), rep->bitmapData());
        Paint(context, 1, 1, 1);
        // First byte of the last pixel, in row 5 of 6 and column 7 of 8: 7 * 32 / 8 = 28 bytes in,
        // or 7 for greyscale. White at full alpha lets 255 serve for each layout.
        EXPECT_EQ(rep->bitmapData()[rep->bytesPerRow() * 5 + 7 * c.bitsPerPixel / 8], 255);
        // The context shares ownership of the representation until this call; afterwards the local
        // pointer must be the only owner.
        context.Destruct();
        EXPECT_EQ(rep.use_count(), 1);
        EXPECT_NE(rep->bitmapData(), nullptr); // the pixels stay the representation's
    }

    // A point size beyond the pixels is held to the pixels.
    auto rep = std::make_shared<NSBitmapImageRep>();
    ASSERT_TRUE(rep->initWithBitmapDataPlanes(
        nullptr, 8, 6, 8, 4, true, false, NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 32));
    // Each side is limited separately: 100 points drop to the 8 pixels there are, while 3 stays
    // below the 6 rows and is kept.
    rep->setSize(NSMakeSize(100, 3));
    NSBitmapImageRepContext context;
    ASSERT_TRUE(context.Construct(rep));
    EXPECT_EQ(context.Width(), 8u);
    EXPECT_EQ(context.Height(), 3u);
}

} // namespace
