/*
 * Exercises offscreen pixel worlds, the drawing scope that targets them and the guard that locks
 * handles, using real pixel memory and captured log text. Worlds get pixels of their own, alias
 * another world or plain memory, or are rebuilt from an image description; the results are
 * compared by address, row bytes and pixel words. Several refusals are checked both by return
 * value and by the failed expression in the log, so those strings depend on the exact source text
 * of the checks. Points and rectangles put the vertical coordinate first, so Point{480, 640} is
 * 640 wide.
 */
#include "QClasses/QAutoLock.h"
#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "QClasses/QPixMap.h"
#include "CoreX/CoreException.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Finds the row through the pixel map, so row padding is respected, then loads the 32-bit word at
// x. x counts pixels, not bytes, so this suits only 32-bit worlds.
std::uint32_t WordAt(const QGWorld& w, int x, int y)
{
    return PixelARGB::LoadAt(QPixMap_GetStartOfScanLine(w.GetPixMapHandle(), y), x);
}

TEST(QGWorld, CopyIsABlankWorldOfTheSameSizeAndFormat)
{
    QGWorld original(Point{480, 640}, k32ARGBPixelFormat);
    // Makes the source pixels 0xFF000000, so the zero read from the copy below proves that pixels
    // are not carried over.
    ASSERT_TRUE(original.FillOpaqueBlack());
    QGWorld copy(original);
    ASSERT_TRUE(copy.IsConstructed());
    EXPECT_EQ(copy.Dimensions(), (Point{480, 640}));
    EXPECT_EQ(copy.GetPixelFormat(), k32ARGBPixelFormat);
    EXPECT_NE(GetPixBaseAddr(copy.GetPixMapHandle()), GetPixBaseAddr(original.GetPixMapHandle()));
    EXPECT_EQ(WordAt(copy, 10, 10), 0u);
    EXPECT_EQ(copy.SizePixels().width, 640);
    EXPECT_EQ(copy.SizePixels().height, 480);
}

TEST(QGWorld, EmptyWorldAnswersWithoutPixels)
{
    QGWorld empty;
    {
        // The inner scope ends this capture before the next begins, separating the query that must
        // stay silent from the one that must log.
        LogCapture log;
        EXPECT_FALSE(empty.IsSizePixelFormat(QClasses::QRect(0, 0, 1, 1), k32ARGBPixelFormat));
        EXPECT_EQ(log.Text(), "");
    }
    LogCapture log;
    EXPECT_EQ(empty.GetPixelFormat(), 0u);
    EXPECT_NE(log.Text().find("VERIFY FAILED:  code : mGWorld in"), std::string::npos);
    // Unlike the two queries above, these three operations throw on an empty world. Each pass runs
    // one of them, and ADD_FAILURE is reached only if it returned normally.
    for (int which = 0; which < 3; ++which) {
        try {
            switch (which) {
            case 0:
                (void)empty.Bounds();
                break;
            case 1:
                (void)empty.Dimensions();
                break;
            default:
                // Copying needs the source's size and format, so an empty source throws instead of
                // giving an empty copy. The declaration can stand without braces because no later
                // label jumps over it.
                QGWorld copy(empty);
                break;
            }
            ADD_FAILURE() << "no exception from case " << which;
        } catch (const CoreException& e) {
            EXPECT_STREQ(e.Message(), "Nil exception pointer");
        }
    }
}

TEST(QGWorld, AliasOverRectStartsAtTheAreaAndKeepsRowBytes)
{
    struct Case {
        OSType format;
        SInt16 width;
        int bytesPerPixel;
    };
    const Case cases[] = {
        {k32ARGBPixelFormat, 640, 4},
        {k24RGBPixelFormat, 640, 3},
        {k8IndexedGrayPixelFormat, 640, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QGWorld world(Point{480, c.width}, c.format);
        QGWorld alias;
        // The area runs top 10, left 20, bottom 30, right 60, which gives an alias 20 high and 40
        // wide.
        ASSERT_TRUE(alias.ConstructAliasOverRect(world, QClasses::QRect(10, 20, 30, 60)));
        const SInt32 rowBytes = QPixMap_GetRowBytes(world.GetPixMapHandle());
        if (c.format == k32ARGBPixelFormat) {
            EXPECT_EQ(rowBytes, 2560);
        }
        // The alias begins 10 rows down and 20 pixels across. For the 32-bit world that is 10 *
        // 2560 + 20 * 4 = 25680 bytes; the 3-byte and 1-byte formats show that the column offset
        // scales with pixel size.
        EXPECT_EQ(GetPixBaseAddr(alias.GetPixMapHandle()) - GetPixBaseAddr(world.GetPixMapHandle()),
                  10 * rowBytes + 20 * c.bytesPerPixel);
        // The alias must step by the full row of the world it views, not by its own 40 pixels, or
        // its second row would start in the wrong place.
        EXPECT_EQ(QPixMap_GetRowBytes(alias.GetPixMapHandle()), rowBytes);
        EXPECT_EQ(alias.Dimensions(), (Point{20, 40}));
        EXPECT_EQ(alias.GetPixelFormat(), c.format);
    }
    // Areas reaching outside the world, or empty, are refused.
    QGWorld world(Point{48, 64}, k32ARGBPixelFormat);
    // Against a world 48 high and 64 wide: bottom 49 is one row too far, right 65 one column too
    // far, top -1 lies above it, and top 5 with bottom 5 has no height.
    const QClasses::QRect bad[] = {QClasses::QRect(40, 0, 49, 10), QClasses::QRect(0, 60, 10, 65),
                                   QClasses::QRect(-1, 0, 5, 5), QClasses::QRect(5, 5, 5, 9)};
    for (const QClasses::QRect& area : bad) {
        LogCapture log;
        // Starts as a valid 2 by 2 world, so the check below shows that a refused alias also drops
        // what the object held before.
        QGWorld alias(Point{2, 2}, k32ARGBPixelFormat);
        EXPECT_FALSE(alias.ConstructAliasOverRect(world, area));
        EXPECT_FALSE(alias.IsConstructed());
        EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos);
    }
}

TEST(QGWorld, AliasesShareTheOtherPixelsAndNeverFreeThem)
{
    // Three rows of 16 four-byte pixels, matching the 64 row bytes given below. The vector owns
    // this memory and has to outlive both aliases.
    std::vector<unsigned char> memory(4 * 16 * 3, 0);
    QGWorld alias;
    tagQGWorldData data;
    data.pixelFormat = k32ARGBPixelFormat;
    data.width = 16;
    data.height = 3;
    data.rowBytes = 64;
    data.baseAddr = memory.data();
    ASSERT_TRUE(alias.ConstructAlias(data));
    ASSERT_TRUE(alias.FillOpaqueBlack());
    // Reads the last pixel, at byte 2 * 64 + 15 * 4 = 188 of 192, so the fill is known to reach
    // the end of the supplied memory.
    EXPECT_EQ(PixelARGB::LoadAt(memory.data() + 2 * 64, 15), 0xFF000000u);

    QGWorld second;
    // An alias of an alias points straight at the same memory, as the equal base addresses show.
    ASSERT_TRUE(second.ConstructAlias(alias));
    EXPECT_EQ(GetPixBaseAddr(second.GetPixMapHandle()), reinterpret_cast<Ptr>(memory.data()));
    second.DisposeIF();
    alias.DisposeIF();
    EXPECT_EQ(PixelARGB::LoadAt(memory.data(), 0), 0xFF000000u); // still ours, still there

    LogCapture log;
    // Three separate refusals: no base address, zero row bytes, and a source world that was not
    // constructed. Each logs its own failed expression.
    EXPECT_FALSE(second.ConstructAlias(nullptr, 64, Point{3, 16}, k32ARGBPixelFormat));
    EXPECT_FALSE(second.ConstructAlias(reinterpret_cast<char*>(memory.data()), 0, Point{3, 16},
                                       k32ARGBPixelFormat));
    EXPECT_FALSE(second.ConstructAlias(QGWorld()));
    const std::string text = log.Text();
    EXPECT_NE(text.find(" code : inBaseAddr in"), std::string::npos);
    EXPECT_NE(text.find(" code : inRowBytes in"), std::string::npos);
    EXPECT_NE(text.find(" code : inAliasThisWorld.IsConstructed() in"), std::string::npos);
}

TEST(QGWorld, AliasFromADescriptionTakesRowBytesFromIt)
{
    QGWorld world(Point{4, 6}, k32ARGBPixelFormat);
    QImageDescription desc;
    ASSERT_TRUE(world.GetImageDescription(desc, true));
    char* base = GetPixBaseAddr(world.GetPixMapHandle());
    // Only the base address and the description are passed, so size, format and row bytes must all
    // come from the description.
    QGWorld alias(base, desc.GetImageDescriptionHandle());
    EXPECT_EQ(alias.Dimensions(), (Point{4, 6}));
    EXPECT_EQ(alias.GetPixelFormat(), k32ARGBPixelFormat);
    EXPECT_EQ(QPixMap_GetRowBytes(alias.GetPixMapHandle()),
              QPixMap_GetRowBytes(world.GetPixMapHandle()));
    EXPECT_TRUE(desc.IsConstructed()); // borrowed, not disposed

    // A 32-bit description without 'rowb' cannot say where rows start.
    ImageDescriptionHandle bare = nullptr;
    // The description made here has no stored row bytes, and for a 32-bit format they are not
    // calculated either, so the alias is refused. The test owns this handle and disposes of it at
    // the end.
    ASSERT_EQ(MakeImageDescriptionForPixMap(world.GetPixMapHandle(), &bare), noErr);
    LogCapture log;
    QGWorld failed;
    EXPECT_FALSE(failed.ConstructAlias(base, bare));
    EXPECT_NE(log.Text().find("GetExtension_rowb(useRowBytes)"), std::string::npos);
    DisposeHandle(reinterpret_cast<Handle>(bare));
}

TEST(QGWorld, FillsByFormat)
{
    QGWorld argb(Point{3, 5}, k32ARGBPixelFormat);
    ASSERT_TRUE(argb.FillOpaqueBlack());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(WordAt(argb, x, y), 0xFF000000u);
    ASSERT_TRUE(argb.FillTransparentBlack());
    EXPECT_EQ(WordAt(argb, 4, 2), 0u);

    QGWorld rgb(Point{2, 2}, k24RGBPixelFormat);
    // Writes 32 bytes over two rows, which relies on each row taking at least 16 bytes although
    // its two pixels need only 6.
    std::memset(GetPixBaseAddr(rgb.GetPixMapHandle()), 0x33, 2 * 16);
    ASSERT_TRUE(rgb.FillOpaqueBlack());
    const unsigned char* row1 = QPixMap_GetStartOfScanLine(rgb.GetPixMapHandle(), 1);
    // Two 3-byte pixels occupy bytes 0 to 5. Byte 5 is the last one filled and byte 6 is row
    // padding, which the fill must leave alone.
    EXPECT_EQ(row1[5], 0);
    EXPECT_EQ(row1[6], 0x33); // past the last pixel

    QGWorld grey(Point{2, 2}, k8IndexedGrayPixelFormat);
    std::memset(GetPixBaseAddr(grey.GetPixMapHandle()), 0x44, 2 * 16);
    LogCapture log;
    // Both fills refuse the 8-bit format before touching a pixel, so the 0x44 pattern survives.
    // That value is below 0x80, so it compares equal whether char is signed or not.
    EXPECT_FALSE(grey.FillOpaqueBlack());
    EXPECT_FALSE(grey.FillTransparentBlack());
    EXPECT_EQ(*GetPixBaseAddr(grey.GetPixMapHandle()), 0x44);
    EXPECT_NE(log.Text().find(" code : k32ARGBPixelFormat == GetPixelFormat()"), std::string::npos);
}

TEST(QGWorld, DescriptionsOfAWorld)
{
    QGWorld world(Point{480, 640}, k32ARGBPixelFormat);
    QImageDescription desc;
    ASSERT_TRUE(world.GetImageDescription(desc, false));
    EXPECT_EQ(desc.Width(), 640);
    EXPECT_EQ(desc.Height(), 480);
    EXPECT_EQ(desc.GetPixelFormat(), k32ARGBPixelFormat);
    SInt32 rowBytes = 0;
    EXPECT_TRUE(desc.GetExtension_rowb(rowBytes));
    EXPECT_EQ(rowBytes, 2560);

    unsigned char* base = nullptr;
    SInt32 size = 0;
    QImageDescription data;
    ASSERT_TRUE(world.GetDataDescription(data, base, size));
    EXPECT_EQ(base, reinterpret_cast<unsigned char*>(GetPixBaseAddr(world.GetPixMapHandle())));
    // The size covers whole rows, height times row bytes, which is 1228800 here.
    EXPECT_EQ(size, 480 * 2560);
    // Only the extent counts, not the origin: 485 - 5 = 480 and 645 - 5 = 640. The next check has
    // the right size but the wrong format.
    EXPECT_TRUE(world.IsSizePixelFormat(QClasses::QRect(5, 5, 485, 645), k32ARGBPixelFormat));
    EXPECT_FALSE(world.IsSizePixelFormat(QClasses::QRect(0, 0, 480, 640), k24RGBPixelFormat));
}

TEST(TQDrawInto, SwitchesThePortForItsScopeAndNests)
{
    QGWorld outer(Point{2, 2}, k32ARGBPixelFormat), inner(Point{2, 2}, k32ARGBPixelFormat);
    // Sets a known port and device first, because the end of the test expects exactly this pair to
    // be restored.
    SetGWorld(nullptr, GetMainDevice());
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    {
        TQDrawInto<QGWorld> first(outer);
        GetGWorld(&port, &device);
        EXPECT_EQ(port, outer.GetGWorldPtr());
        // Entering the scope replaces the device as well as the port, so both have to be saved and
        // put back.
        EXPECT_EQ(device, nullptr);
        {
            TQDrawInto<QGWorld> second(inner);
            GetGWorld(&port, &device);
            EXPECT_EQ(port, inner.GetGWorldPtr());
            // QuickDraw drawing lands in the world of the innermost scope.
            const Rect all{0, 0, 2, 2};
            EraseRect(&all);
            // EraseRect paints the background colour, white here, so each channel including alpha
            // reads 0xFF.
            EXPECT_EQ(WordAt(inner, 1, 1), 0xFFFFFFFFu);
        }
        GetGWorld(&port, &device);
        EXPECT_EQ(port, outer.GetGWorldPtr());
    }
    GetGWorld(&port, &device);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(device, GetMainDevice());
    // The outer world is still blank, so the erase went only to the inner one.
    EXPECT_EQ(WordAt(outer, 1, 1), 0u);
}

TEST(QAutoLock, LeavesAHandleLockedElsewhereLocked)
{
    Handle unlocked = NewHandle(8), locked = NewHandle(8);
    // This lock is taken outside any guard, so no guard may release it. The other handle starts
    // unlocked and must return to that state.
    HLock(locked);
    {
        QAutoLock a(unlocked), b(locked);
        EXPECT_NE(HGetState(unlocked) & kHandleLockedMask, 0);
        EXPECT_EQ(a.HandleSizeBytes(), 8);
    }
    EXPECT_EQ(HGetState(unlocked) & kHandleLockedMask, 0);
    EXPECT_NE(HGetState(locked) & kHandleLockedMask, 0);
    {
        QAutoLock relock(unlocked);
        relock.Lock(locked); // unlocks the first, leaves the second as it was
        EXPECT_EQ(HGetState(unlocked) & kHandleLockedMask, 0);
        // Passing null lets go of the current handle without taking another, and the handle locked
        // beforehand still stays locked.
        relock.Lock(nullptr);
    }
    EXPECT_NE(HGetState(locked) & kHandleLockedMask, 0);
    DisposeHandle(unlocked);
    DisposeHandle(locked);
}

} // namespace
