/*
 * Checks the classes that present a PixMap, a graphics world or plain memory as an XFrameBuffer. A
 * frame over a PixMap locks its handle for as long as it points into the pixels and then puts the
 * earlier state back. The other tests write pixels through one view and read them through another,
 * which shows whether copies, resamples and aliases reach the right memory. Coordinate-coded
 * pixels tell where a value came from.
 */
#include "QClasses/QGWorld.h"
#include "QClasses/XFrameOperations.h"
#include "QClasses/XFramePixMap.h"
#include "QClasses/XFrameWorld.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Takes bounds.right and bounds.bottom as width and height, which holds for worlds whose bounds
// start at (0, 0). The pixel argument is a plain function pointer, so only lambdas without
// captures can be passed.
void FillWorld(const QGWorld& world, std::uint32_t (*pixel)(int row, int column))
{
    XFrameBuffer frame;
    const PixMapHandle pm = world.GetPixMapHandle();
    ASSERT_TRUE(frame.Describe(reinterpret_cast<XFramePixels>(GetPixBaseAddr(pm)),
                               (**pm).bounds.right, (**pm).bounds.bottom,
                               QTGetPixMapHandleRowBytes(pm), kXFrame_Pel_8RGB));
    for (int r = 0; r < frame.mHeight; ++r)
        for (int c = 0; c < frame.mWidth; ++c)
            PixelARGB::StoreAt(frame.Row(r), c, pixel(r, c));
}

} // namespace

TEST(MacPixMapFrameBufferTest, DescribesAndLocksThePixMap)
{
    // A Point names the vertical part first: 6 rows of 10 columns.
    QGWorld world(Point{6, 10}, k32ARGBPixelFormat);
    const PixMapHandle pm = world.GetPixMapHandle();
    ASSERT_NE(pm, nullptr);
    const auto handle = reinterpret_cast<Handle>(pm);
    // Starts from a known unlocked state, so the lock seen inside the block can only come from the
    // frame.
    HUnlock(handle);
    {
        MacPixMapFrameBuffer frame(pm);
        EXPECT_EQ(frame.mWidth, 10);
        EXPECT_EQ(frame.mHeight, 6);
        EXPECT_EQ(frame.mBytesPerPixel, 4);
        EXPECT_EQ(frame.mPelType, kXFrame_Pel_8RGB);
        EXPECT_EQ(frame.mRowBytes, QTGetPixMapHandleRowBytes(pm));
        EXPECT_EQ(frame.mPixels, reinterpret_cast<XFramePixels>(GetPixBaseAddr(pm)));
        EXPECT_DOUBLE_EQ(frame.mRequestedGamma, 1.8);
        // The frame holds a raw pointer to the pixels, so the lock has to last until the frame
        // gives it up at the end of the block.
        EXPECT_NE(HGetState(handle) & kHandleLockedMask, 0);
        QClasses::QRect bounds;
        ASSERT_TRUE(frame.GetPixMapBounds(bounds));
        EXPECT_EQ(bounds.right, 10);
    }
    EXPECT_EQ(HGetState(handle) & kHandleLockedMask, 0);
    // A handle its owner had locked stays locked.
    HLock(handle);
    // The temporary is destructed by hand and then once more at the end of the statement; the
    // owner's lock has to survive both.
    MacPixMapFrameBuffer(pm).Destruct();
    EXPECT_NE(HGetState(handle) & kHandleLockedMask, 0);

    // A PixMap whose rows are too short for 4-byte pixels is refused, not read past its end.
    LogCapture log;
    // Eight pixels of one byte each, where a row of 4-byte pixels would need 32 bytes.
    QGWorld grey(Point{4, 8}, k8IndexedGrayPixelFormat);
    MacPixMapFrameBuffer greyFrame;
    EXPECT_FALSE(greyFrame.Construct(grey.GetPixMapHandle()));
    EXPECT_TRUE(greyFrame.IsEmptyFrame());
    EXPECT_FALSE(greyFrame.Construct(nullptr));
    // The destination comes first and the source second, so this has an unsuitable source and the
    // next line a null destination.
    EXPECT_FALSE(QPixMap_Copy32Bilinear(world.GetPixMapHandle(), grey.GetPixMapHandle()));
    EXPECT_FALSE(QPixMap_Copy32NearestPixel(nullptr, world.GetPixMapHandle()));
}

TEST(MacPixMapFrameBufferTest, PixMapWrappersResample)
{
    QGWorld source(Point{8, 8}, k32ARGBPixelFormat), dest(Point{4, 4}, k32ARGBPixelFormat);
    FillWorld(source,
              [](int row, int column) { return static_cast<std::uint32_t>(row << 8 | column); });
    // Halving both sides takes every second row and column: pixel (3, 1) comes from (6, 2) and
    // must hold 0x0602.
    ASSERT_TRUE(QPixMap_Copy32NearestPixel(dest.GetPixMapHandle(), source.GetPixMapHandle()));
    MacPixMapFrameBuffer out(dest.GetPixMapHandle());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(PixelARGB::LoadAt(out.Row(r), c),
                      static_cast<std::uint32_t>(2 * r << 8 | 2 * c));
    // Gives up this frame's hold on dest before the world is written again and a second frame is
    // made over it.
    out.Destruct();

    // The four channels all differ, so an exchange of two channels would show even in a constant
    // picture.
    FillWorld(source, [](int, int) { return 0x80C04020u; });
    ASSERT_TRUE(QPixMap_Copy32Bilinear(dest.GetPixMapHandle(), source.GetPixMapHandle()));
    MacPixMapFrameBuffer constant(dest.GetPixMapHandle());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(PixelARGB::LoadAt(constant.Row(r), c), 0x80C04020u);

    // Copying pixel memory needs PixMaps of one size.
    MacPixMapFrameBuffer from(source.GetPixMapHandle());
    QGWorld same(Point{8, 8}, k32ARGBPixelFormat);
    MacPixMapFrameBuffer to(same.GetPixMapHandle());
    ASSERT_TRUE(from.CopyFrameBufferMemory(to));
    EXPECT_EQ(PixelARGB::LoadAt(to.Row(7), 7), 0x80C04020u);
    LogCapture log;
    // constant is a 4x4 view while from is 8x8.
    EXPECT_FALSE(from.CopyFrameBufferMemory(constant));
}

TEST(XFrameBufferMemoryTest, AllocatesWholeFrames)
{
    XFrameBufferMemory memory;
    // Rows are packed without padding: 7 * 4 = 28 bytes, three times over for 84 in all.
    ASSERT_TRUE(memory.SetFrameDimensions(7, 3));
    EXPECT_EQ(memory.m_size, 7u * 4u * 3u);
    EXPECT_EQ(memory.m_stride, 28);
    EXPECT_EQ(memory.m_frame, memory.m_base_malloc);
    XFrameBuffer frame;
    ASSERT_TRUE(frame.Describe(memory.m_frame, 7, 3, memory.m_stride, kXFrame_Pel_RYUV));
    EXPECT_TRUE(XFrame_Blacken(frame));
    // The first byte of the last pixel. Black in this format starts with 0xFF, so finding it here
    // shows that the blackening reached the end of the allocation.
    EXPECT_EQ(memory.m_frame[memory.m_size - 4], 0xFF);

    LogCapture log;
    // A refused size also drops the block from the earlier call, so frame must not be used beyond
    // this point.
    EXPECT_FALSE(memory.SetFrameDimensions(0, 3));
    EXPECT_EQ(memory.m_base_malloc, nullptr);
    EXPECT_FALSE(memory.SetFrameDimensions(-2, 3));
}

TEST(MacPixMapFrameWorldTest, WorldsAndMemoryFrames)
{
    MacPixMapFrameWorld world;
    ASSERT_TRUE(world.Construct(12, 5, kXFrame_Pel_8RGB));
    EXPECT_EQ(world.mWidth, 12);
    EXPECT_EQ(world.mHeight, 5);
    // Erased: one colour throughout.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(PixelARGB::LoadAt(world.Row(r), c), PixelARGB::LoadAt(world.Row(0), 0));

    // A field alias sees every other row of the world, and CopyBits lands in the port.
    for (int r = 0; r < 5; ++r)
        PixelARGB::StoreAt(world.Row(r), 0, static_cast<std::uint32_t>(r));
    MacPixMapFrameWorld bottom;
    // Field 1 of five rows is rows 1 and 3, hence a height of 2 with the stride doubled. Row 1 of
    // the alias is row 3 of the world, which holds the value 3.
    ASSERT_TRUE(bottom.ConstructFieldAlias(world.mGWorld.GetGWorldPtr(), 1));
    EXPECT_EQ(bottom.mHeight, 2);
    EXPECT_EQ(bottom.mRowBytes, world.mRowBytes * 2);
    EXPECT_EQ(PixelARGB::LoadAt(bottom.Row(1), 0), 3u);
    QGWorld target(Point{5, 12}, k32ARGBPixelFormat);
    // A Rect lists top, left, bottom, right, so this covers all 5 rows and 12 columns of the
    // target.
    ASSERT_TRUE(world.CopyBits(target.GetGWorldPtr(), Rect{0, 0, 5, 12}, srcCopy));
    MacPixMapFrameBuffer copied(target.GetPixMapHandle());
    EXPECT_EQ(PixelARGB::LoadAt(copied.Row(4), 0), 4u);
    ASSERT_TRUE(world.SetNewWidthHeight(6, 3));
    EXPECT_EQ(world.mWidth, 6);
    EXPECT_EQ(world.mHeight, 3);

    MacAltivecFrameWorld memory;
    ASSERT_TRUE(memory.Construct(7, 4, kXFrame_Pel_8RGB));
    EXPECT_EQ(memory.mPixels, memory.mMemory.m_frame);
    EXPECT_EQ(memory.mRowBytes, 28);
    // A memory frame and a world over it see the same pixels.
    MacPixMapFrameWorld alias;
    // The alias has no pixels of its own. It is declared after memory and so destroyed before it,
    // while the pixels still exist.
    ASSERT_TRUE(alias.ConstructFrameBufferAlias(memory));
    PixelARGB::StoreAt(memory.Row(3), 6, 0x11223344u);
    EXPECT_EQ(PixelARGB::LoadAt(alias.Row(3), 6), 0x11223344u);

    LogCapture log;
    // The rectangle and stride match the 7x4 frame in memory, but alias already stands for a
    // world, and the call has to fail.
    EXPECT_FALSE(alias.ConstructPtrAlias(Rect{0, 0, 4, 7}, memory.mPixels, 28, k32ARGBPixelFormat));
    EXPECT_FALSE(bottom.ConstructFieldAlias(world.mGWorld.GetGWorldPtr(), 2));
    EXPECT_FALSE(world.Construct(0, 3, kXFrame_Pel_8RGB));
}
