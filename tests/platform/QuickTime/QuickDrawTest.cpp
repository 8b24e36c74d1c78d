/*
 * Checks offscreen worlds, the current port, rectangle erasing and pixel copying by reading the
 * raw bytes of each pixel map. The World fixture creates a world and disposes of it, while Row
 * finds the start of a row for the byte checks. Erasing works on the current port, so those tests
 * select a world with SetGWorld, set the colour, and only then erase. Copying takes its source and
 * destination maps as arguments instead. Drawing calls report failure through QDError, which is
 * read straight after them.
 */
#include "QuickTime/PixelARGB.h"
#include "QuickTime/QuickDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An owned world that goes away with the test.
struct World {
    GWorldPtr world = nullptr;
    // A failed EXPECT here records the error but does not stop the test, so world can still be
    // null afterwards.
    World(OSType format, SInt16 width, SInt16 height)
    {
        // Rect lists top, left, bottom, right, so height comes before width, the reverse of the
        // constructor's parameters.
        const Rect bounds{0, 0, height, width};
        EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
    }
    ~World() { DisposeGWorld(world); }
    PixMap& Map() const { return **GetGWorldPixMap(world); }
    // Steps by rowBytes, not by width times pixel size, because rows can be padded: 13 ARGB pixels
    // fill 52 bytes of a 64-byte row.
    unsigned char* Row(int r) const
    {
        return reinterpret_cast<unsigned char*>(Map().baseAddr) + r * Map().rowBytes;
    }
};

TEST(QuickDrawWorld, OwnedWorldsHaveAlignedRowsAndTheFormatsPixelSize)
{
    struct Case {
        OSType format;
        SInt16 width;
        SInt16 pixelSize;
        SInt32 rowBytes;
    };
    // Row sizes round up to a multiple of 16: 13 RGB pixels take 39 bytes and get 48. For
    // k2vuyPixelFormat the width first becomes even, so 13 pixels count as 14, take 28 bytes and
    // get 32.
    const Case cases[] = {
        {k32ARGBPixelFormat, 13, 32, 64},       {k24RGBPixelFormat, 13, 24, 48},
        {k8IndexedGrayPixelFormat, 13, 8, 16},  {k2vuyPixelFormat, 13, 16, 32},
        {k4444YpCbCrA8RPixelFormat, 4, 32, 16}, {k32ARGBPixelFormat, 640, 32, 2560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        World w(c.format, c.width, 3);
        ASSERT_NE(w.world, nullptr);
        EXPECT_EQ(w.Map().pixelSize, c.pixelSize);
        EXPECT_EQ(w.Map().pixelFormat, c.format);
        EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(w.world)), c.rowBytes);
        EXPECT_TRUE(LockPixels(GetGWorldPixMap(w.world)));
        EXPECT_EQ(w.Row(2)[c.rowBytes - 1], 0); // new pixels are cleared
    }
}

TEST(QuickDrawWorld, RefusesBadWorlds)
{
    // Starts as a non-null dummy so that the null check below proves a failed call overwrites the
    // output.
    GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
    const Rect empty{0, 0, 0, 10};
    const Rect bounds{0, 0, 2, 4};
    EXPECT_EQ(QTNewGWorld(&world, k32ARGBPixelFormat, &empty, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(QTNewGWorld(&world, FOUR_CHAR_CODE("b64a"), &bounds, nullptr, nullptr, 0), cDepthErr);
    char pixels[32];
    // Four ARGB pixels need 16 bytes per row, so 15 is one too few.
    EXPECT_EQ(
        QTNewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, pixels, 15),
        paramErr);
    EXPECT_EQ(
        QTNewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, nullptr, 16),
        paramErr);
    const Rect odd{0, 0, 1, 3};
    EXPECT_EQ(QTNewGWorldFromPtr(&world, k2vuyPixelFormat, &odd, nullptr, nullptr, 0, pixels, 6),
              paramErr); // three pixels need two whole pairs
}

TEST(QuickDrawWorld, ForeignMemoryIsUsedInPlaceAndNotFreed)
{
    // Each row has 16 bytes of pixels and 4 spare. The 20-byte stride has to be kept as given, not
    // rounded up as for owned worlds.
    std::vector<unsigned char> pixels(3 * 20, 0x5A);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 3, 4};
    ASSERT_EQ(QTNewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                                 pixels.data(), 20),
              noErr);
    EXPECT_EQ(GetPixBaseAddr(GetGWorldPixMap(world)), reinterpret_cast<Ptr>(pixels.data()));
    EXPECT_EQ(QTGetPixMapHandleRowBytes(GetGWorldPixMap(world)), 20);
    DisposeGWorld(world);
    EXPECT_EQ(pixels[0], 0x5A);
}

TEST(QuickDrawPort, CurrentPortIsSavedRestoredAndForgottenWithItsWorld)
{
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    // Allocated with new so that it can be destroyed in mid-test, while it is still the current
    // port.
    auto* w = new World(k32ARGBPixelFormat, 2, 2);
    SetGWorld(w->world, GetMainDevice());
    GetGWorld(&port, &device);
    EXPECT_EQ(port, w->world);
    EXPECT_EQ(device, GetMainDevice());
    delete w;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(device, nullptr);
}

TEST(QuickDrawErase, FillsInsideTheBoundsWithTheBackgroundColourOfEachFormat)
{
    struct Case {
        OSType format;
        RGBColor colour;
        // Pixel (1, 1) is the first one inside the erased rectangle. The grey format runs
        // backwards: white is stored as 0 and black as 255.
        std::vector<unsigned char> pixel; // bytes of pixel (1, 1)
    };
    const Case cases[] = {
        {k24RGBPixelFormat, {0xFFFF, 0x8000, 0x0000}, {255, 128, 0}},
        {k8IndexedGrayPixelFormat, {0xFFFF, 0xFFFF, 0xFFFF}, {0}},
        {k8IndexedGrayPixelFormat, {0, 0, 0}, {255}},
        {k2vuyPixelFormat, {0xFFFF, 0xFFFF, 0xFFFF}, {128, 235}}, // second pixel of a pair: Cr, Y1
        {k4444YpCbCrA8RPixelFormat, {0, 0, 0}, {255, 0, 128, 128}},
    };
    for (const Case& c : cases) {
        World w(c.format, 4, 3);
        SetGWorld(w.world, nullptr);
        RGBBackColor(&c.colour);
        // Clipping to the 4 by 3 world leaves rows 1 to 2 and columns 1 to 3.
        const Rect r{1, 1, 10, 10}; // reaches past the bounds
        EraseRect(&r);
        EXPECT_EQ(QDError(), noErr);
        const int bytes = w.Map().pixelSize / 8;
        EXPECT_EQ(std::memcmp(w.Row(1) + bytes, c.pixel.data(), c.pixel.size()), 0)
            << "format " << c.format;
        EXPECT_EQ(w.Row(0)[bytes], 0) << "row 0 is outside the rectangle";
        // For k2vuyPixelFormat, pixels 0 and 1 share one four-byte group, so the erase has to
        // start in the middle of a pair and leave its first byte alone.
        EXPECT_EQ(w.Row(1)[0], 0) << "column 0 is outside the rectangle";
        // The rest of the rows, up to the bounds, is that pixel (a pair's second pixel
        // alternates with its first).
        const int step = c.format == k2vuyPixelFormat ? 2 : 1;
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; x += step)
                EXPECT_EQ(std::memcmp(w.Row(y) + x * bytes, c.pixel.data(), c.pixel.size()), 0)
                    << "format " << c.format << " pixel " << x << ", " << y;
        // Deselects the world before w is destroyed at the end of this pass.
        SetGWorld(nullptr, nullptr);
    }
    // Wide and narrow rects of grey pixels, which take different roads, leave the bytes around
    // them alone.
    for (const Rect& r : {Rect{1, 2, 3, 38}, Rect{1, 2, 3, 6}}) {
        // Both rectangles cover rows 1 and 2 from column 2, one 36 pixels wide and the other 4.
        // The 40-pixel row leaves room on either side to catch stray writes.
        World grey(k8IndexedGrayPixelFormat, 40, 4);
        SetGWorld(grey.world, nullptr);
        const RGBColor black{0, 0, 0};
        RGBBackColor(&black);
        EraseRect(&r);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
                EXPECT_EQ(grey.Row(y)[x], inside ? 255 : 0)
                    << "rect right " << r.right << " pixel " << x << ", " << y;
            }
        SetGWorld(nullptr, nullptr);
    }
    World argb(k32ARGBPixelFormat, 2, 2);
    SetGWorld(argb.world, nullptr);
    const Rect all{0, 0, 2, 2};
    EraseRect(&all); // a new world's background is white
    EXPECT_EQ(PixelARGB::LoadAt(argb.Row(1), 1), 0xFFFFFFFFu);
    SetGWorld(nullptr, nullptr);
    // With no current port there is nothing to draw into, and the call reports paramErr.
    EraseRect(&all);
    EXPECT_EQ(QDError(), paramErr);
}

TEST(QuickDrawCopyBits, CopiesScalesConvertsAndClips)
{
    World src(k32ARGBPixelFormat, 2, 2);
    // Every byte differs, so a swapped channel or a wrong source pixel shows up in the
    // comparisons.
    const std::uint32_t colours[2][2] = {{0x01020304, 0x05060708}, {0x090A0B0C, 0x0D0E0F10}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            PixelARGB::StoreAt(src.Row(r), c, colours[r][c]);
    const Rect srcRect{0, 0, 2, 2};

    World doubled(k32ARGBPixelFormat, 4, 4);
    const Rect big{0, 0, 4, 4};
    CopyBits(*GetGWorldPixMap(src.world), *GetGWorldPixMap(doubled.world), &srcRect, &big, srcCopy,
             nullptr);
    EXPECT_EQ(QDError(), noErr);
    // Each source pixel becomes a 2 by 2 block: destination (3, 1) halves to source (1, 0), which
    // is 0x090A0B0C.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(PixelARGB::LoadAt(doubled.Row(r), c), colours[r / 2][c / 2]);

    World rgb(k24RGBPixelFormat, 3, 3);
    const Rect shifted{1, 1, 3, 3};
    CopyBits(*GetGWorldPixMap(src.world), *GetGWorldPixMap(rgb.world), &srcRect, &shifted, srcCopy,
             nullptr);
    // The copy is shifted by one row and column, so source (1, 0) lands at row 2, bytes 3 to 5, as
    // 0A 0B 0C. Its alpha byte 09 is dropped.
    EXPECT_EQ(rgb.Row(2)[3], 0x0A);
    EXPECT_EQ(rgb.Row(2)[6], 0x0E);
    EXPECT_EQ(rgb.Row(2)[8], 0x10);
    EXPECT_EQ(rgb.Row(0)[0], 0);

    World back(k32ARGBPixelFormat, 1, 1);
    const Rect one{0, 0, 1, 1};
    const Rect fromRgb{2, 2, 3, 3};
    CopyBits(*GetGWorldPixMap(rgb.world), *GetGWorldPixMap(back.world), &fromRgb, &one, srcCopy,
             nullptr);
    EXPECT_EQ(PixelARGB::LoadAt(back.Row(0), 0), 0xFF0E0F10u); // 24-bit pixels are opaque

    // A destination rectangle hanging off the map is clipped to it.
    World small(k32ARGBPixelFormat, 2, 2);
    // Source and destination are both 4 by 4, so the scale is one to one. Only the top left pixel
    // of the copy fits, at (1, 1), and it must still come from source (0, 0).
    const Rect hanging{1, 1, 5, 5};
    CopyBits(*GetGWorldPixMap(doubled.world), *GetGWorldPixMap(small.world), &big, &hanging,
             srcCopy, nullptr);
    EXPECT_EQ(PixelARGB::LoadAt(small.Row(1), 1), colours[0][0]);
    EXPECT_EQ(PixelARGB::LoadAt(small.Row(0), 0), 0u);

    World grey(k8IndexedGrayPixelFormat, 2, 2);
    // Copying ARGB into the grey format is refused, and the destination keeps its cleared pixels.
    CopyBits(*GetGWorldPixMap(src.world), *GetGWorldPixMap(grey.world), &srcRect, &srcRect, srcCopy,
             nullptr);
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_EQ(grey.Row(0)[0], 0);
    // The formats match here, so the refusal comes from the transfer mode, which is not srcCopy.
    CopyBits(*GetGWorldPixMap(src.world), *GetGWorldPixMap(small.world), &srcRect, &srcRect, 1,
             nullptr);
    EXPECT_EQ(QDError(), paramErr);
}

} // namespace
