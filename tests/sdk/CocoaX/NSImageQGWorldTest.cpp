// Still pictures into pixel worlds: channel orders, same-size copies, stretch and letterbox, the
// checks made before anything is written, and worlds and images over each other's pixels.
#include "CocoaX/NSBitmapImageRep_QGWorld.h"
#include "CocoaX/NSImage_CocoaX.h"
#include "CocoaX/NSImage_QGWorld.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using PixelARGB::Make;

// One pixel layout to give a representation. `samples` counts alpha, so 4 with `alpha` true is
// three colours and alpha, while 3 samples in 32 bits leave one byte of each pixel unused.
struct Layout {
    NSInteger samples;
    bool alpha;
    NSInteger bitsPerPixel;
    NSBitmapFormat format;
    // Last and defaulted, so the four-value rows in the tables below mean 8-bit samples; only the
    // 16-bit case passes a fifth value.
    NSInteger bitsPerSample = 8;
};

// A representation of its own memory, rows padded by `pad` bytes that hold 0xEE (so a copy that
// strides wrongly reads the pad and shows it).
std::shared_ptr<NSBitmapImageRep> MakeRep(NSInteger width, NSInteger height, const Layout& layout,
                                          NSInteger pad = 0)
{
    auto rep = std::make_shared<NSBitmapImageRep>();
    // The stride in bytes: 5 pixels of 24 bits with a pad of 3 give 5 * 24 / 8 + 3 = 18.
    const NSInteger rowBytes = width * layout.bitsPerPixel / 8 + pad;
    // The null planes argument makes the representation allocate its own pixels. A refused layout
    // comes back as a null pointer for the caller to check.
    if (!rep->initWithBitmapDataPlanes(nullptr, width, height, layout.bitsPerSample, layout.samples,
                                       layout.alpha, false, NSDeviceRGBColorSpace, layout.format,
                                       rowBytes, layout.bitsPerPixel))
        return nullptr;
    for (NSInteger row = 0; row < height; ++row) {
        // Each row is found through its own start and filled over the whole stride, so pixels a
        // test never writes hold 0xEE just as the pad does.
        unsigned char* start = getStartOfScanLine(*rep, row);
        std::fill(start, start + rowBytes, 0xEE);
    }
    return rep;
}

const Layout kARGB{4, true, 32, NSAlphaFirstBitmapFormat};

// An opaque ARGB picture whose pixel (x, y) is `colour(x, y)`.
std::shared_ptr<NSBitmapImageRep> MakePicture(NSInteger width, NSInteger height,
                                              const std::function<std::uint32_t(int, int)>& colour)
{
    // No pad here: rows are exactly 4 * width bytes. The words from `colour` are stored as they
    // come, so a picture is opaque only if its callback returns alpha 255.
    auto rep = MakeRep(width, height, kARGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PixelARGB::StoreAt(getStartOfScanLine(*rep, y), x, colour(x, y));
    return rep;
}

// Reads a 32-bit word, so the world must be 32ARGB and (x, y) inside it; nothing here checks
// either. Going through the row start keeps the result independent of any padding in the world's
// rows.
std::uint32_t PixelAt(const QGWorld& world, int x, int y)
{
    return PixelARGB::LoadAt(QPixMap_GetStartOfScanLine(world.GetPixMapHandle(), y), x);
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool operator==(const Box&) const = default;
};

// GoogleTest prints a Box through this operator when an EXPECT_EQ fails; it must stay in the
// namespace of Box to be found.
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << ", " << box.top << ") - (" << box.right << ", " << box.bottom
               << ")";
}

// The bounding box of the pixels that are not transparent black; every pixel outside it must be
// exactly 0.
Box PaintedBox(const QGWorld& world)
{
    const QClasses::QSize size = world.SizePixels();
    // Starts inside out, so the first painted pixel sets all four edges. A world with nothing
    // painted returns (width, height) - (0, 0), which matches no expected box.
    Box box{size.width, size.height, 0, 0};
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (PixelAt(world, x, y) != 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // One past the painted column, since right and bottom are exclusive: a lone pixel
                // at x = 3 gives left 3, right 4.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Constructs the caller's world as 32ARGB and fills it with a non-zero value, so pixels that a
// copy skips or should have cleared stay visible. EXPECT is used because ASSERT needs a function
// returning void.
QGWorld& World32(QGWorld& world, SInt16 width, SInt16 height, std::uint32_t fill = 0x12345678)
{
    EXPECT_TRUE(world.Construct(QClasses::QSize(width, height), k32ARGBPixelFormat));
    QPixMap_FillPixelARGB32(world.GetPixMapHandle(), fill);
    return world;
}

bool WorldIsFilledWith(const QGWorld& world, std::uint32_t value)
{
    const QClasses::QSize size = world.SizePixels();
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (PixelAt(world, x, y) != value)
                return false;
    return true;
}

TEST(NSImageQGWorld, ChannelOrdersOfEveryLayout)
{
    // Each case writes pixel (x, y) from three values that differ per pixel, so a wrong stride,
    // row start or channel order shows as a wrong word somewhere in the 5 x 3 picture.
    struct Case {
        const char* name;
        Layout layout;
        // Writes the source pixel whose channel values are (r, g, b, a).
        std::function<void(unsigned char*, int, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint32_t)>
            write;
        // Gets the same four values as `write` and returns the word the world must hold. Make
        // takes alpha first, and layouts without alpha must come out with 255.
        std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)>
            expected;
    };
    const std::vector<Case> cases = {
        {"grey",
         {1, false, 8, 0},
         [](unsigned char* row, int x, auto r, auto, auto, auto) { row[x] = std::uint8_t(r); },
         [](auto r, auto, auto, auto) { return Make(255, r, r, r); }},
        {"rgb24",
         {3, false, 24, 0},
         [](unsigned char* row, int x, auto r, auto g, auto b, auto) {
             row[3 * x] = std::uint8_t(r);
             row[3 * x + 1] = std::uint8_t(g);
             row[3 * x + 2] = std::uint8_t(b);
         },
         [](auto r, auto g, auto b, auto) { return Make(255, r, g, b); }},
        {"xrgb32",
         {3, false, 32, NSAlphaFirstBitmapFormat},
         [](unsigned char* row, int x, auto r, auto g, auto b, auto a) {
             PixelARGB::StoreAt(row, x, Make(a, r, g, b)); // the pad byte is not alpha
         },
         [](auto r, auto g, auto b, auto) { return Make(255, r, g, b); }},
        {"rgbx32",
         {3, false, 32, 0},
         [](unsigned char* row, int x, auto r, auto g, auto b, auto a) {
             // The fourth byte receives the varying `a` value, yet the expected alpha is 255, so a
             // copy that took the unused byte for alpha would fail.
             PixelARGB::StoreAt(row, x, Make(r, g, b, a));
         },
         [](auto r, auto g, auto b, auto) { return Make(255, r, g, b); }},
        {"argb32 alpha first",
         {4, true, 32, NSAlphaFirstBitmapFormat},
         [](unsigned char* row, int x, auto r, auto g, auto b, auto a) {
             PixelARGB::StoreAt(row, x, Make(a, r, g, b));
         },
         [](auto r, auto g, auto b, auto a) { return Make(a, r, g, b); }},
        {"argb32 alpha first, not premultiplied",
         {4, true, 32, NSAlphaFirstBitmapFormat | NSAlphaNonpremultipliedBitmapFormat},
         [](unsigned char* row, int x, auto r, auto g, auto b, auto a) {
             // Stored and expected exactly as in the premultiplied case: the copy must carry the
             // channel values over without multiplying or dividing by alpha.
             PixelARGB::StoreAt(row, x, Make(a, r, g, b));
         },
         [](auto r, auto g, auto b, auto a) { return Make(a, r, g, b); }},
        {"rgba32 alpha last",
         {4, true, 32, 0},
         [](unsigned char* row, int x, auto r, auto g, auto b, auto a) {
             PixelARGB::StoreAt(row, x, Make(r, g, b, a)); // samples r, g, b, a in order
         },
         [](auto r, auto g, auto b, auto a) { return Make(a, r, g, b); }},
    };
    const int W = 5, H = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pad of 3 makes the stride differ from width times pixel size in each layout: 8 bytes
        // for grey, 18 for rgb24 and 23 for the 32-bit ones, which also puts later rows off 4-byte
        // alignment.
        auto rep = MakeRep(W, H, c.layout, 3);
        ASSERT_NE(rep, nullptr);
        auto channels = [](int x, int y) {
            // The largest values, at (4, 2), are 172, 34, 34 and 144, so each fits a byte. Red
            // exceeds alpha there, so a copy that clamped colour to alpha would show.
            return std::array<std::uint32_t, 4>{std::uint32_t(10 + 40 * x + y),
                                                std::uint32_t(20 + 7 * y), std::uint32_t(30 + x),
                                                std::uint32_t(40 + 50 * y + x)};
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto v = channels(x, y);
                c.write(getStartOfScanLine(*rep, y), x, v[0], v[1], v[2], v[3]);
            }
        QGWorld world;
        // The starting fill has alpha 0x12, or 18, while expected alphas are 255 or at least 40,
        // so a pixel that was not copied cannot pass.
        World32(world, W, H);
        ASSERT_TRUE(copyToWorldWithSameDimensions(rep.get(), world));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto v = channels(x, y);
                EXPECT_EQ(PixelAt(world, x, y), c.expected(v[0], v[1], v[2], v[3]))
                    << "at " << x << ", " << y;
            }
    }
}

TEST(NSImageQGWorld, RefusedLayoutsAndSizesLeaveTheWorldUntouched)
{
    LogCapture log;
    struct Case {
        const char* name;
        std::shared_ptr<NSBitmapImageRep> rep;
        SInt16 worldWidth, worldHeight;
        OSType worldFormat;
        // False for the two kARGB pictures whose only obstacle is the size; the scaled copy is
        // then not tried, as it may write to the world.
        bool scaledCopyRefused; // a world of another size takes a scaled copy instead
    };
    const std::vector<Case> cases = {
        {"grey with alpha", MakeRep(4, 4, {2, true, 16, 0}), 4, 4, k32ARGBPixelFormat, true},
        {"five samples", MakeRep(4, 4, {5, true, 40, 0}), 4, 4, k32ARGBPixelFormat, true},
        {"16-bit samples", MakeRep(4, 4, {4, true, 64, 0, 16}), 4, 4, k32ARGBPixelFormat, true},
        {"floating point", MakeRep(4, 4, {4, true, 32, NSFloatingPointSamplesBitmapFormat}), 4, 4,
         k32ARGBPixelFormat, true},
        // A larger world would have its rows read past the picture's last row and column.
        {"world larger than the picture", MakeRep(4, 4, kARGB), 5, 5, k32ARGBPixelFormat, false},
        {"world narrower than the picture", MakeRep(4, 4, kARGB), 3, 4, k32ARGBPixelFormat, false},
        // 32-bit words into one byte per pixel would write four times past each row.
        {"grey world", MakeRep(4, 4, kARGB), 4, 4, k8IndexedGrayPixelFormat, true},
        {"grey world of another size", MakeRep(4, 4, kARGB), 8, 8, k8IndexedGrayPixelFormat, true},
        {"24-bit world", MakeRep(4, 4, kARGB), 4, 4, k24RGBPixelFormat, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.rep, nullptr);
        QGWorld world;
        ASSERT_TRUE(world.Construct(QClasses::QSize(c.worldWidth, c.worldHeight), c.worldFormat));
        // Counts the whole pixel buffer, so the comparison below also covers any padding at the
        // row ends.
        const SInt32 bytes = QPixMap_PixelDataSizeBytes(world.GetPixMapHandle());
        unsigned char* base = QPixMap_GetStartOfScanLine(world.GetPixMapHandle(), 0);
        std::fill(base, base + bytes, 0x5A);
        // A snapshot to compare with after each call. `base` is read again afterwards, which
        // relies on the refused calls leaving the world's buffer in place.
        const std::vector<unsigned char> before(base, base + bytes);

        EXPECT_FALSE(copyToWorldWithSameDimensions(c.rep.get(), world));
        EXPECT_EQ(std::vector<unsigned char>(base, base + bytes), before);
        if (c.scaledCopyRefused) {
            // The 8 x 8 grey world matters here: its size alone stops the same-size copy, so this
            // call shows that the scaled path checks the world's format too.
            EXPECT_FALSE(copyToWorldWithAnyDimensions(c.rep.get(), world));
            EXPECT_EQ(std::vector<unsigned char>(base, base + bytes), before);
        }
    }
    EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos);
}

TEST(NSImageQGWorld, SameSizeCopyIsPixelForPixel)
{
    // 640 x 480, as a camera-sized still: every pixel differs from its neighbours.
    auto rep = MakePicture(640, 480, [](int x, int y) {
        // Coordinates run past 255, so the checks compare with words read back from the picture
        // instead of computing them again. Alpha varies as well, so drawing the picture over the
        // world instead of copying it would change the words.
        return Make(std::uint32_t(x ^ y), std::uint32_t(x), std::uint32_t(y), std::uint32_t(x + y));
    });
    QGWorld world;
    World32(world, 640, 480);
    ASSERT_TRUE(sameDimensions(rep.get(), world));
    // Called through the any-size entry on purpose: with equal dimensions it must give the exact
    // words, with no scaling.
    ASSERT_TRUE(copyToWorldWithAnyDimensions(rep.get(), world));
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3)
            ASSERT_EQ(PixelAt(world, x, y), PixelARGB::LoadAt(getStartOfScanLine(*rep, y), x));
    // The steps of 7 stop at row 476, so the last row and its final pixel are checked separately.
    EXPECT_EQ(PixelAt(world, 639, 479), PixelARGB::LoadAt(getStartOfScanLine(*rep, 479), 639));
}

TEST(NSImageQGWorld, StretchOrLetterboxByTheRatioTest)
{
    struct Case {
        NSInteger w, h;
        SInt16 W, H;
        Box picture;
    };
    // The boxes follow one rule: fit the picture, halve the leftover rounding down, and inset the
    // world by that on both sides, so an odd pixel goes to the picture. 400 x 400 into 640 x 480
    // fits 480 columns, leaving 160 and an inset of 80. Into 103 x 100 a square fits 100, leaving
    // 3 and an inset of 1, so the picture covers columns 1 to 101.
    const Case cases[] = {
        {640, 480, 320, 240, {0, 0, 320, 240}},  // equal ratios: the whole world
        {400, 400, 640, 480, {80, 0, 560, 480}}, // wider world: bars of 80 columns
        {640, 240, 320, 240, {0, 60, 320, 180}}, // taller world: bars of 60 rows
        {400, 300, 133, 100, {0, 0, 133, 100}},  // 1.3333 and 1.33 both give 133: stretched
        {300, 300, 101, 100, {0, 0, 101, 100}},  // 100 and 101: width 100, inset 0
        {300, 300, 103, 100, {1, 0, 102, 100}},  // odd difference: the right bar is wider
        {300, 400, 640, 480, {140, 0, 500, 480}},
        {1000, 1, 64, 48, {0, 23, 64, 25}}, // a sliver keeps a row (and the odd one)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.W << "x" << c.H);
        // One opaque colour, so scaling has nothing to blend and the edges of the painted box stay
        // exact.
        auto rep = MakePicture(c.w, c.h, [](int, int) { return Make(255, 200, 100, 50); });
        QGWorld world;
        // The world starts with a non-zero fill, while PaintedBox counts any non-zero pixel, so
        // the copy has to clear the bars itself to give the expected box.
        World32(world, c.W, c.H);
        ASSERT_TRUE(copyToWorldWithAnyDimensions(rep.get(), world));
        EXPECT_EQ(PaintedBox(world), c.picture);
        // The picture is opaque and uniform wherever it lands.
        const Box& p = c.picture;
        EXPECT_EQ(PixelAt(world, p.left, p.top), Make(255, 200, 100, 50));
        EXPECT_EQ(PixelAt(world, p.right - 1, p.bottom - 1), Make(255, 200, 100, 50));
    }
}

TEST(NSImageQGWorld, ScaledPictureKeepsItsOrientation)
{
    // Quadrants red, green (top row) and blue, white (bottom row), letterboxed into 64 x 48:
    // the picture is 48 x 48 from column 8.
    auto rep = MakePicture(100, 100, [](int x, int y) {
        // Row 0 is the top of the picture, so a vertical flip would swap red with blue and a
        // mirror image red with green.
        if (y < 50)
            return x < 50 ? Make(255, 255, 0, 0) : Make(255, 0, 255, 0);
        return x < 50 ? Make(255, 0, 0, 255) : Make(255, 255, 255, 255);
    });
    QGWorld world;
    World32(world, 64, 48);
    ASSERT_TRUE(copyToWorldWithAnyDimensions(rep.get(), world));
    // The probes sit at the centres of the 24 x 24 scaled quadrants, well away from the seams
    // where neighbouring colours may blend.
    EXPECT_EQ(PixelAt(world, 8 + 12, 12), Make(255, 255, 0, 0));
    EXPECT_EQ(PixelAt(world, 8 + 36, 12), Make(255, 0, 255, 0));
    EXPECT_EQ(PixelAt(world, 8 + 12, 36), Make(255, 0, 0, 255));
    EXPECT_EQ(PixelAt(world, 8 + 36, 36), Make(255, 255, 255, 255));
    // Columns 3 and 60 lie in the bars, 0 to 7 and 56 to 63, which must be cleared and not keep
    // the starting fill.
    EXPECT_EQ(PixelAt(world, 3, 24), 0u);
    EXPECT_EQ(PixelAt(world, 60, 24), 0u);
}

TEST(NSImageQGWorld, ConstructNewWorldRebuildsAWorldOfTheWrongSizeOrFormat)
{
    auto rep = MakePicture(7, 5, [](int x, int y) { return Make(255, x, y, 9); });
    // Three reasons to rebuild: a 3 x 3 world of the right format, a 7 x 5 world of the wrong
    // format, and one never constructed.
    QGWorld wrongSize, wrongFormat, empty;
    World32(wrongSize, 3, 3);
    ASSERT_TRUE(wrongFormat.Construct(QClasses::QSize(7, 5), k8IndexedGrayPixelFormat));
    for (QGWorld* world : {&wrongSize, &wrongFormat, &empty}) {
        ASSERT_TRUE(constructNewWorldWithImageContents(rep.get(), *world));
        EXPECT_EQ(world->GetPixelFormat(), k32ARGBPixelFormat);
        EXPECT_TRUE(sameDimensions(rep.get(), *world));
        // The last pixel of the 7 x 5 picture, where its position is readable from the red and
        // green channels.
        EXPECT_EQ(PixelAt(*world, 6, 4), Make(255, 6, 4, 9));
    }
}

TEST(NSImageQGWorld, ImagesForwardToTheirFirstBitmap)
{
    LogCapture log;
    QGWorld world;
    World32(world, 4, 4);

    // An image without representations has no bitmap to forward to. The constructing call must
    // also fail before it rebuilds anything, as the fill check after the three calls shows.
    auto empty = std::make_shared<NSImage>();
    EXPECT_FALSE(copyToWorldWithAnyDimensions(empty.get(), world));
    EXPECT_FALSE(copyToWorldWithSameDimensions(empty.get(), world));
    EXPECT_FALSE(constructNewWorldWithImageContents(empty.get(), world));
    EXPECT_NE(log.Text().find(" code : bitmapRep"), std::string::npos);
    EXPECT_TRUE(WorldIsFilledWith(world, 0x12345678));

    auto image = std::make_shared<NSImage>();
    // 2 x 2 into 4 x 4 has equal ratios, so the picture covers the whole world with no bars.
    image->addRepresentation(MakePicture(2, 2, [](int, int) { return Make(255, 1, 2, 3); }));
    ASSERT_TRUE(copyToWorldWithAnyDimensions(image.get(), world));
    EXPECT_TRUE(WorldIsFilledWith(world, Make(255, 1, 2, 3)));

    // A refused copy is reported as the forwarded call.
    QGWorld grey;
    // Same size as the picture, so only the pixel format can cause the refusal.
    ASSERT_TRUE(grey.Construct(QClasses::QSize(2, 2), k8IndexedGrayPixelFormat));
    EXPECT_FALSE(copyToWorldWithSameDimensions(image.get(), grey));
    EXPECT_NE(
        log.Text().find(" code : result = [bitmapRep copyToWorldWithSameDimensions:theWorld]"),
        std::string::npos);
}

TEST(NSImageQGWorld, RepresentationsOverWorldData)
{
    LogCapture log;
    QGWorld source;
    World32(source, 6, 4, Make(200, 10, 20, 30));
    PixMapHandle hPixMap = source.GetPixMapHandle();
    // Describes the pixels of `source` without owning them, so `source` must outlive the
    // representation and image made from this.
    tagQGWorldData data{k32ARGBPixelFormat, 6, 4, static_cast<UInt32>(QPixMap_GetRowBytes(hPixMap)),
                        QPixMap_GetStartOfScanLine(hPixMap, 0)};

    auto rep = bitmapWithGWorldData(&data);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->bitmapData(), data.baseAddr); // shared, not copied
    EXPECT_EQ(rep->bitmapFormat(), NSAlphaFirstBitmapFormat);
    EXPECT_EQ(rep->bytesPerRow(), static_cast<NSInteger>(data.rowBytes));

    auto image = imageWithGWorldData(&data);
    ASSERT_NE(image, nullptr);
    QGWorld copy;
    // `copy` starts unconstructed, so this builds it at the image's size. Alpha 200 must survive
    // the trip from world to image to world.
    ASSERT_TRUE(constructNewWorldWithImageContents(image.get(), copy));
    EXPECT_TRUE(WorldIsFilledWith(copy, Make(200, 10, 20, 30)));

    struct Bad {
        const char* name;
        tagQGWorldData data;
        const char* report;
    };
    // Each row spoils one thing in a description that otherwise fits: 6 pixels of 4 bytes need 24
    // bytes a row, so 20 is too short, and the grey row has the 6 bytes its format needs.
    const Bad bad[] = {
        {"grey",
         {k8IndexedGrayPixelFormat, 6, 4, 6, data.baseAddr},
         " code : bitmapData->pixelFormat==k32ARGBPixelFormat"},
        {"no pixels", {k32ARGBPixelFormat, 6, 4, 24, nullptr}, "baseAddr"},
        {"rows too short", {k32ARGBPixelFormat, 6, 4, 20, data.baseAddr}, "described"},
        {"empty", {k32ARGBPixelFormat, 0, 4, 24, data.baseAddr}, "described"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // The image builder must refuse what the bitmap builder refuses, not return an image
        // without pixels.
        EXPECT_EQ(bitmapWithGWorldData(&b.data), nullptr);
        EXPECT_EQ(imageWithGWorldData(&b.data), nullptr);
        EXPECT_NE(log.Text().find(b.report), std::string::npos);
    }
    EXPECT_EQ(bitmapWithGWorldData(nullptr), nullptr);
    EXPECT_NE(log.Text().find(" code : bitmapData "), std::string::npos);
}

TEST(NSImageQGWorld, WorldsOverRepresentations)
{
    LogCapture log;
    struct Case {
        const char* name;
        Layout layout;
        // The world format that matches the layout, or 0 when there is none and the alias must be
        // refused.
        OSType format;
    };
    const Case cases[] = {
        {"grey", {1, false, 8, 0}, k8IndexedGrayPixelFormat},
        {"rgb24", {3, false, 24, 0}, k24RGBPixelFormat},
        {"argb32", kARGB, k32ARGBPixelFormat},
        {"xrgb32", {3, false, 32, NSAlphaFirstBitmapFormat}, 0},
        {"grey with alpha", {2, true, 16, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pad of 4 makes the strides 9, 19 and 24 bytes for the layouts that can be aliased,
        // so the row 2 address below matches only if the world takes over the representation's
        // stride.
        auto rep = MakeRep(5, 3, c.layout, 4);
        EXPECT_EQ(NSBitmapImageRepGWorld::PixelFormatFromBitmapImageRep(rep.get()), c.format);
        NSBitmapImageRepGWorld world;
        ASSERT_EQ(constructNewWorldForImageContents(rep, world), c.format != 0);
        EXPECT_EQ(world.GetBitmapImageRep(), rep); // held even when the alias is refused
        if (c.format == 0)
            continue;
        EXPECT_EQ(world.GetPixelFormat(), c.format);
        EXPECT_EQ(QPixMap_GetStartOfScanLine(world.GetPixMapHandle(), 2),
                  getStartOfScanLine(*rep, 2));
        // Destruct must also drop the world's share of the representation, leaving `rep` as the
        // only owner.
        world.Destruct();
        EXPECT_FALSE(world.IsConstructed());
        EXPECT_EQ(rep.use_count(), 1);
    }

    // Alpha last is reported and still taken as 32-bit.
    auto rgba = MakeRep(2, 2, {4, true, 32, 0});
    EXPECT_EQ(NSBitmapImageRepGWorld::PixelFormatFromBitmapImageRep(rgba.get()),
              k32ARGBPixelFormat);
    EXPECT_NE(log.Text().find(" code : bitmapFormat==NSAlphaFirstBitmapFormat"), std::string::npos);

    // A point size beyond the pixels never makes the alias reach past them; a smaller one
    // makes a smaller alias.
    auto rep = MakeRep(8, 6, kARGB);
    NSBitmapImageRepGWorld world;
    // Width is the smaller of 16 points and 8 pixels; height 3.9 is cut down to 3, not rounded to
    // 4.
    rep->setSize(NSMakeSize(16, 3.9f));
    ASSERT_TRUE(world.Construct(rep));
    EXPECT_EQ(world.SizePixels().width, 8);
    EXPECT_EQ(world.SizePixels().height, 3);

    // Constructing from null fails and also ends the alias held until now, so the world does not
    // keep its former pixels.
    EXPECT_FALSE(world.Construct(nullptr));
    EXPECT_FALSE(world.IsConstructed());
    EXPECT_EQ(NSBitmapImageRepGWorld::PixelFormatFromBitmapImageRep(nullptr), 0u);
    EXPECT_NE(log.Text().find(" code : inBitmapImageRep"), std::string::npos);
}

} // namespace
