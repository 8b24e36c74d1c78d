/*
 * Checks XFrameBuffer, a view onto pixel memory that it does not own, and the operations that
 * blacken, copy, resize and deinterlace such views. Most operation tests run on a GuardedFrame,
 * whose rows end in marker bytes, so that a write past a row shows up as a changed marker. The
 * view tests compare addresses, strides and sizes. Expected pixels come from constant or
 * coordinate-coded pictures, so they can be worked out by hand.
 */
#include "QClasses/XFrameBuffer.h"
#include "QClasses/XFrameOperations.h"

#include "LogCapture.h"
#include "QuickTime/PixelARGB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kGuard = 16;
// The whole buffer starts out as this byte, pixels included; the fill methods then overwrite only
// the pixel part of each row.
constexpr unsigned char kGuardByte = 0xA5;

// A frame of 4-byte pixels whose rows are followed by a guard area that no operation may touch.
struct GuardedFrame {
    // A frame 9 pixels wide gets 9 * 4 + 16 = 52 bytes per row, so its stride is larger than its
    // row length and code that confuses the two goes astray.
    GuardedFrame(int width, int height, XFrame_Pel_Format pel = kXFrame_Pel_8RGB)
        : rowBytes(width * 4 + kGuard),
          bytes(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), kGuardByte)
    {
        EXPECT_TRUE(frame.Describe(bytes.data(), width, height, rowBytes, pel));
    }
    // A copy has bytes of its own.
    GuardedFrame(const GuardedFrame& other)
        : rowBytes(other.rowBytes), bytes(other.bytes), frame(other.frame)
    {
        // The copied view still points into the other frame's storage and has to be turned to this
        // one's. Without this, a saved "before" picture would change along with the original.
        frame.mPixels = bytes.data();
    }
    // A memberwise assignment would leave the view pointing at the other frame's bytes, so only
    // the copy constructor is offered.
    GuardedFrame& operator=(const GuardedFrame&) = delete;
    // The generator is passed by reference, so successive fills differ while the fixed seed keeps
    // a run repeatable.
    void FillRandom(std::mt19937& random)
    {
        for (int r = 0; r < frame.mHeight; ++r)
            for (int i = 0; i < frame.RowLength(); ++i)
                frame.Row(r)[i] = static_cast<unsigned char>(random());
    }
    // Gives rows 0 to 3 the values 7, 23, 39 and 55. The cast to a byte makes the pattern repeat
    // from row 16 on.
    void FillRows()
    {
        for (int r = 0; r < frame.mHeight; ++r)
            for (int i = 0; i < frame.RowLength(); ++i)
                frame.Row(r)[i] = static_cast<unsigned char>(r * 16 + 7);
    }
    bool GuardsIntact() const
    {
        for (int r = 0; r < frame.mHeight; ++r)
            for (int i = frame.RowLength(); i < rowBytes; ++i)
                if (frame.Row(r)[i] != kGuardByte)
                    return false;
        return true;
    }
    std::uint32_t Pixel(int row, int column) const
    {
        return PixelARGB::LoadAt(frame.Row(row), column);
    }
    // Returns the pixel bytes without the guard, so rows of frames with different strides can be
    // compared.
    std::vector<unsigned char> RowBytes(int row) const
    {
        return {frame.Row(row), frame.Row(row) + frame.RowLength()};
    }

    // Stays ahead of bytes: members are initialised in declaration order, and the size of bytes is
    // computed from this value.
    int rowBytes;
    std::vector<unsigned char> bytes;
    XFrameBuffer frame;
};

// Compares the four channels one by one, as signed numbers so that a difference may go either way.
// With a tolerance of 1, 0x1F passes for 0x20 but 0x1E does not.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (unsigned i = 0; i < 4; ++i) {
        const int d =
            static_cast<int>(PixelARGB::Get(a, i)) - static_cast<int>(PixelARGB::Get(b, i));
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST(XFrameBufferTest, FrameSizeTypesAndFieldStructure)
{
    struct Case {
        int width, height, fields;
        int type;
        bool twoFields;
    };
    // With fields left at 0 the size decides: 1024x768 has two fields and 1024x767 has not. An
    // explicit value wins over the size, as the two last cases show for 640x480 and 352x240. Type
    // 0 says nothing about fields, since 641x480 has type 0 and still two of them.
    const Case cases[] = {
        {720, 486, 0, 6, true},
        {641, 480, 0, 0, true},
        {640, 480, 0, 3, true},
        {352, 240, 0, 1, false},
        {352, 288, 0, 2, false},
        {1024, 768, 0, 0, true},
        {1024, 767, 0, 0, false},
        {800, 600, 0, 11, true},
        {1920, 1152, 0, 16, true},
        {1280, 720, 0, 14, true},
        {640, 480, kXFrame_Fields_One, 3, false},
        {352, 240, kXFrame_Fields_TwoBottomFirst, 1, true},
    };
    // Four bytes are enough to make mPixels non-null. The frames described below are far larger,
    // so neither call may read pixels.
    std::vector<unsigned char> pixels(4);
    for (const Case& c : cases) {
        XFrameBuffer frame;
        frame.mWidth = c.width;
        frame.mHeight = c.height;
        frame.mFields = c.fields;
        frame.mPixels = pixels.data();
        EXPECT_EQ(frame.FrameTypeOf(), c.type) << c.width << "x" << c.height;
        EXPECT_EQ(frame.HasTwoFields(), c.twoFields) << c.width << "x" << c.height;
    }
}

TEST(XFrameBufferTest, CropsAndFieldsViewTheSameMemory)
{
    std::vector<unsigned char> pixels(2560 * 480);
    XFrameBuffer frame;
    ASSERT_TRUE(frame.Describe(pixels.data(), 640, 480, 2560, kXFrame_Pel_8RGB));

    XFrameBuffer top, bottom;
    // The bottom field starts one row down and steps over two rows at a time: offset 2560, stride
    // 2 * 2560 = 5120, height 480 / 2 = 240.
    ASSERT_TRUE(frame.GetFields(top, bottom));
    EXPECT_EQ(bottom.mPixels - frame.mPixels, 2560);
    EXPECT_EQ(bottom.mHeight, 240);
    EXPECT_EQ(bottom.mRowBytes, 5120);
    EXPECT_EQ(bottom.mFields, kXFrame_Fields_One);
    EXPECT_EQ(top.mPixels, frame.mPixels);

    XFrameBuffer cropped;
    // The margins are left, top, right, bottom. Width is 640 - 3 - 7 = 630 and height 480 - 5 - 11
    // = 464; the start moves by five rows and three pixels, and the stride stays that of the full
    // frame.
    ASSERT_TRUE(frame.GetCroppedBuffer(cropped, 3, 5, 7, 11));
    EXPECT_EQ(cropped.mWidth, 630);
    EXPECT_EQ(cropped.mHeight, 464);
    EXPECT_EQ(cropped.mPixels - frame.mPixels, 5 * 2560 + 3 * 4);
    EXPECT_EQ(cropped.mRowBytes, 2560);

    LogCapture log;
    // Margins that leave nothing, or point outside the frame, give an empty view.
    const int refused[][4] = {{320, 0, 320, 0}, {0, 480, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, -4}};
    // The first margins add up to 320 + 320 = 640, the full width. As cropped held a usable view
    // before, the second check shows that a refused call empties it instead of leaving the old
    // one.
    for (const auto& m : refused) {
        EXPECT_FALSE(frame.GetCroppedBuffer(cropped, m[0], m[1], m[2], m[3]));
        EXPECT_TRUE(cropped.IsEmptyFrame());
    }

    XFrameBuffer oneRow;
    ASSERT_TRUE(oneRow.Describe(pixels.data(), 4, 1, 16, kXFrame_Pel_8RGB));
    EXPECT_FALSE(oneRow.GetBottomField(bottom));
    // Five pixels need 20 bytes, more than the stride of 16.
    EXPECT_FALSE(oneRow.Describe(pixels.data(), 5, 1, 16, kXFrame_Pel_8RGB));
}

TEST(XFrameBufferTest, DebugPrintWritesTheProperties)
{
    LogCapture log;
    std::vector<unsigned char> pixels(16);
    XFrameBuffer frame;
    ASSERT_TRUE(frame.Describe(pixels.data(), 2, 2, 8, kXFrame_Pel_8RGB));
    frame.mFields = kXFrame_Fields_TwoTopFirst;
    frame.CoreDebugPrint("Probe");
    EXPECT_EQ(log.Text(), "-----------\nProbe XFrameBuffer Properties\nWidth,Height = (2,2)\n"
                          "Fields  = 0102\n");
}

TEST(XFrameOperationsTest, BlackenUsesTheBlackOfEachTypeAndKeepsGuards)
{
    // Two bytes more than the call is told to blacken; they must still be 0x11 afterwards.
    unsigned char bytes[10];
    std::fill(std::begin(bytes), std::end(bytes), 0x11);
    ASSERT_TRUE(XFrame_BlackenPixelData(kXFrame_Pel_RYUV, bytes, 8));
    const unsigned char expected[10] = {0xFF, 0, 0x80, 0x80, 0xFF, 0, 0x80, 0x80, 0x11, 0x11};
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), expected));

    std::mt19937 random(7);
    for (XFrame_Pel_Format pel : {kXFrame_Pel_8RGB, kXFrame_Pel_VYUV}) {
        // The black is loaded from its four bytes in memory order, so the comparison needs no
        // integer constant tied to one byte order.
        const std::uint32_t black =
            pel == kXFrame_Pel_VYUV ? PixelARGB::Load("\xFF\x00\x80\x80") : 0;
        // Widths run from 1 to 248. As 13 and 16 share no factor, they take every remainder modulo
        // 16, which covers row ends of any length behind a loop that handles several pixels at
        // once.
        for (int width = 1; width < 256; width += 13) {
            GuardedFrame whole(width, 5, pel);
            whole.FillRandom(random);
            ASSERT_TRUE(XFrame_Blacken(whole.frame));
            GuardedFrame field(width, 5, pel);
            field.FillRandom(random);
            // Has to be taken between the fill and the blackening, as the even rows are compared
            // with it below.
            const GuardedFrame before = field;
            // Field 1 is rows 1 and 3 of the five; rows 0, 2 and 4 must come through unchanged.
            ASSERT_TRUE(XFrame_BlackenField(field.frame, 1));
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < width; ++c) {
                    EXPECT_EQ(whole.Pixel(r, c), black);
                    if (r % 2 == 1)
                        EXPECT_EQ(field.Pixel(r, c), black);
                    else
                        EXPECT_EQ(field.Pixel(r, c), before.Pixel(r, c));
                }
            EXPECT_TRUE(whole.GuardsIntact()) << width;
            EXPECT_TRUE(field.GuardsIntact()) << width;
        }
    }
    GuardedFrame frame(4, 2);
    // Row 2 is the first one past a frame of two rows.
    EXPECT_FALSE(XFrame_BlackenScanLine(frame.frame, 2));
    EXPECT_FALSE(XFrame_BlackenScanLine(frame.frame, -1));
    EXPECT_FALSE(XFrame_Blacken(XFrameBuffer()));
}

TEST(XFrameOperationsTest, BlackenEdgesMakesSoftBandsInsideTheFrame)
{
    GuardedFrame frame(8, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            PixelARGB::StoreAt(frame.frame.Row(r), c, 0x96969696u); // 150 in every byte
    XFrameEdges edges;
    edges.left = 1;
    edges.top = 2;
    edges.right = 1;
    edges.bottom = 1;
    ASSERT_TRUE(XFrame_BlackenEdges(frame.frame, edges));
    // 150 divides by 3 without remainder, giving 50 (0x32) and 100 (0x64), so the soft borders can
    // be compared exactly.
    const std::uint32_t third = 0x32323232u, twoThirds = 0x64646464u;
    // Bands.
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(frame.Pixel(0, c), 0u);
        EXPECT_EQ(frame.Pixel(1, c), 0u);
        EXPECT_EQ(frame.Pixel(7, c), 0u);
    }
    for (int r = 2; r < 7; ++r) {
        EXPECT_EQ(frame.Pixel(r, 0), 0u);
        EXPECT_EQ(frame.Pixel(r, 7), 0u);
    }
    // Soft borders: row 2 is a third, row 3 two thirds of itself; the column next to a side
    // band takes its own factor on top.
    EXPECT_EQ(frame.Pixel(2, 3), third);
    EXPECT_EQ(frame.Pixel(3, 3), twoThirds);
    // At the bottom the order is reversed: row 7 is the band, row 6 next to it a third and row 5
    // two thirds.
    EXPECT_EQ(frame.Pixel(6, 3), third);
    EXPECT_EQ(frame.Pixel(5, 3), twoThirds);
    // Row 4 lies outside the soft rows at top and bottom, so only the side factors act on it.
    EXPECT_EQ(frame.Pixel(4, 1), third);
    EXPECT_EQ(frame.Pixel(4, 2), twoThirds);
    EXPECT_EQ(frame.Pixel(4, 6), third);
    EXPECT_EQ(frame.Pixel(4, 5), twoThirds);
    EXPECT_EQ(frame.Pixel(4, 3), 0x96969696u);
    EXPECT_TRUE(frame.GuardsIntact());

    // Bands wider than the frame blacken it and stay inside it.
    for (int width = 1; width < 40; width += 3) {
        // Three rows with bands of 2 and 300, and at most 37 columns with 300 on each side, so the
        // bands overlap and have to be cut to the frame. FillRows leaves no zero byte, so each
        // zero found below was written.
        GuardedFrame small(width, 3);
        small.FillRows();
        XFrameEdges wide;
        wide.left = 300;
        wide.top = 2;
        wide.right = 300;
        wide.bottom = 300;
        ASSERT_TRUE(XFrame_BlackenEdges(small.frame, wide));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < width; ++c)
                EXPECT_EQ(small.Pixel(r, c), 0u);
        EXPECT_TRUE(small.GuardsIntact());
    }
}

TEST(XFrameOperationsTest, CopyNeedsMatchingFrames)
{
    std::mt19937 random(3);
    GuardedFrame source(9, 4), dest(9, 4), other(8, 4);
    source.FillRandom(random);
    ASSERT_TRUE(XFrame_CopyBufferMemory(source.frame, dest.frame));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(dest.RowBytes(r), source.RowBytes(r));
    EXPECT_TRUE(dest.GuardsIntact());

    // Captures from here on, as the refused copy has to report the mismatch in the log as well as
    // return false.
    LogCapture log;
    EXPECT_FALSE(XFrame_CopyBufferMemory(source.frame, other.frame));
    EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos);
}

TEST(XFrameOperationsTest, ResizesKeepConstantPicturesAndGuards)
{
    // Each size is paired with each, itself included, for 25 combinations. The 1x1 frame and the
    // three-row frame cover edges where a neighbouring pixel or row may not exist.
    const int sizes[][2] = {{1, 1}, {3, 2}, {17, 9}, {64, 48}, {255, 3}};
    for (const auto& from : sizes)
        for (const auto& to : sizes) {
            // An average of equal pixels is that same pixel whatever the weights, so one expected
            // value serves every pair of sizes.
            GuardedFrame source(from[0], from[1]);
            for (int r = 0; r < from[1]; ++r)
                for (int c = 0; c < from[0]; ++c)
                    PixelARGB::StoreAt(source.frame.Row(r), c, 0xFF204080u);
            for (int method = 0; method < 3; ++method) {
                GuardedFrame dest(to[0], to[1]);
                bool ok = false;
                if (method == 0)
                    ok = XFrame_ResizeBilinear(source.frame, dest.frame);
                else if (method == 1)
                    ok = XFrame_ResizeNearestPixel(source.frame, dest.frame);
                else
                    ok = XFrame_ResizeBilinear(source.frame, dest.frame, false);
                // Passing false as the last argument makes the resize work on separate fields, so
                // both frames need at least two rows.
                if (method == 2 && (from[1] < 2 || to[1] < 2)) {
                    EXPECT_FALSE(ok); // a frame of one row has no second field
                    continue;
                }
                ASSERT_TRUE(ok) << method;
                // Bilinear weights are single precision and truncated: a channel may come out
                // one below its value. Nearest-pixel copies exactly.
                const int tolerance = method == 1 ? 0 : 1;
                for (int r = 0; r < to[1]; ++r)
                    for (int c = 0; c < to[0]; ++c)
                        ASSERT_TRUE(Near(dest.Pixel(r, c), 0xFF204080u, tolerance))
                            << method << " " << from[0] << "x" << from[1] << " -> " << to[0] << "x"
                            << to[1];
                EXPECT_TRUE(dest.GuardsIntact());
            }
        }
}

TEST(XFrameOperationsTest, NearestPixelAndFieldResizePickTheRightRows)
{
    // Each source pixel is its own coordinates, so the copied pixel names where it came from.
    GuardedFrame source(6, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c)
            PixelARGB::StoreAt(source.frame.Row(r), c, static_cast<std::uint32_t>(r << 8 | c));
    GuardedFrame dest(4, 3);
    // Integer division picks the source: rows 0, 1, 2 come from 0, 2, 5 and columns 0 to 3 from 0,
    // 1, 3, 4. Pixel (2, 3) must therefore hold 0x0504.
    ASSERT_TRUE(XFrame_ResizeNearestPixel(source.frame, dest.frame));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(dest.Pixel(i, j), static_cast<std::uint32_t>((i * 8 / 3) << 8 | (j * 6 / 4)));

    // Rows of one field never mix into the other: a picture whose fields differ keeps them,
    // and an odd height leaves no row unwritten.
    for (const int height : {4, 5}) {
        // The seven source rows split unevenly, four even and three odd. The target splits 2 and 2
        // at height 4 but 3 and 2 at height 5, so the two fields cannot share one row count.
        GuardedFrame source(3, 7), dest(6, height);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 3; ++c)
                PixelARGB::StoreAt(source.frame.Row(r), c, r % 2 == 0 ? 0x10101010u : 0xE0E0E0E0u);
        // Even rows must be exactly 0x10 and odd rows exactly 0xE0; a blend across the fields
        // would land in between.
        ASSERT_TRUE(XFrame_ResizeBilinearWithFields(source.frame, dest.frame));
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(dest.Pixel(r, c), r % 2 == 0 ? 0x10101010u : 0xE0E0E0E0u) << height;
        EXPECT_TRUE(dest.GuardsIntact());
    }
    // The same with even heights throughout, each field going from four rows to two.
    GuardedFrame fields(5, 8), out(7, 4);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 5; ++c)
            PixelARGB::StoreAt(fields.frame.Row(r), c, r % 2 == 0 ? 0x10101010u : 0xE0E0E0E0u);
    ASSERT_TRUE(XFrame_ResizeBilinearWithFields(fields.frame, out.frame));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(out.Pixel(r, c), r % 2 == 0 ? 0x10101010u : 0xE0E0E0E0u);
    EXPECT_TRUE(out.GuardsIntact());
}

TEST(XFrameOperationsTest, DeinterlaceMethods)
{
    GuardedFrame source(3, 4);
    source.FillRows(); // every byte of row r is r * 16 + 7
    const auto rowValue = [](const GuardedFrame& f, int row) { return f.frame.Row(row)[0]; };

    struct Case {
        XFrameFilters filters;
        bool ok;
        int rows[4];
    };
    // The source rows are 7, 23, 39, 55. KeepField0 keeps rows 0 and 2, makes row 1 (7 + 39) / 2 =
    // 23, and repeats 39 in row 3, which has no kept row below it. KeepField1 does the reverse:
    // row 0 repeats 23 and row 2 is (23 + 55) / 2 = 39. BlendPairs writes (7 + 23) / 2 = 15 to
    // both rows of the first pair and 47 to the second. BlendThreeRows gives ((7 + 23) / 2 + 7) /
    // 2 = 11 for row 0, and it prevails when combined with KeepField0.
    const Case cases[] = {
        {kXFrameFilter_KeepField0, true, {7, 23, 39, 39}},
        {kXFrameFilter_KeepField1, true, {23, 39, 55, 55}},
        {kXFrameFilter_BlendPairs, true, {15, 15, 47, 47}},
        // ((prev + next) / 2 + current) / 2 with the rows clamped to the frame.
        {kXFrameFilter_BlendThreeRows, true, {11, 23, 39, 51}},
        {kXFrameFilter_BlendThreeRows | kXFrameFilter_KeepField0, true, {11, 23, 39, 51}},
        {0x01, false, {}},
        {kXFrameFilter_KeepField0 | 0x04, false, {}},
        {0, false, {}},
        {0x80, false, {}},
    };
    for (const Case& c : cases) {
        GuardedFrame dest(3, 4);
        dest.FillRows();
        ASSERT_EQ(XFrame_Deinterlace(source.frame, dest.frame, c.filters), c.ok) << c.filters;
        if (!c.ok)
            continue;
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(rowValue(dest, r), c.rows[r]) << c.filters << " row " << r;
            // rowValue reads only the first byte of a row; this extends the result to all 12,
            // three pixels of four bytes.
            EXPECT_EQ(dest.RowBytes(r), std::vector<unsigned char>(12, dest.frame.Row(r)[0]));
        }
        EXPECT_TRUE(dest.GuardsIntact());

        // In place gives the same picture as into a separate frame.
        GuardedFrame inPlace = source;
        // Working in place, the three-row blend still needs the original row above. With the new
        // 11 in place of 7, row 1 would come to ((11 + 39) / 2 + 23) / 2 = 24 instead of 23.
        ASSERT_TRUE(XFrame_Deinterlace(inPlace.frame, inPlace.frame, c.filters));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(inPlace.RowBytes(r), dest.RowBytes(r)) << c.filters << " row " << r;
    }

    // An odd height, a target of another size and a frame of only two rows are each refused, and
    // the adaptive call returns false as well.
    GuardedFrame odd(3, 5), other(3, 5), shorter(3, 2), wider(4, 4);
    EXPECT_FALSE(XFrame_Deinterlace(odd.frame, other.frame, kXFrameFilter_KeepField0));
    EXPECT_FALSE(XFrame_Deinterlace(source.frame, wider.frame, kXFrameFilter_KeepField0));
    EXPECT_FALSE(XFrame_Deinterlace(shorter.frame, shorter.frame, kXFrameFilter_KeepField1));
    EXPECT_FALSE(XFrame_DeInterlaceAdaptive(source.frame, source.frame, 0));
}
