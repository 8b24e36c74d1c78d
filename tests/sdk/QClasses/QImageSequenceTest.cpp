/*
 * Runs decompression sequences between graphics worlds and checks what arrives in the destination.
 * A sequence is opened with DecompressSequenceBeginS, which ties it to a destination world, so it
 * has to come before DecompressSequenceFrameS, whose arguments describe only source data. WordAt
 * then reads the destination back as pixel words. Converted video is compared within a tolerance,
 * raw worlds bit for bit, and failures by both the returned code and the captured log text.
 */
#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "QClasses/QImageSequence.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::uint32_t WordAt(const QGWorld& w, int x, int y)
{
    return PixelARGB::LoadAt(QPixMap_GetStartOfScanLine(w.GetPixMapHandle(), y), x);
}

// A '2vuy' world whose left half is BT.601 red and right half blue (video range).
void PaintRedBlue(const QGWorld& world)
{
    PixMapHandle pm = world.GetPixMapHandle();
    const int width = QPixMap_Width(pm);
    for (int y = 0; y < QPixMap_Height(pm); ++y) {
        unsigned char* row = QPixMap_GetStartOfScanLine(pm, y);
        // Four bytes (Cb, Y, Cr, Y) describe two pixels, so x steps by 2 and the group for pixel x
        // starts at byte 2 * x. The width must be even: with an odd one the last group would write
        // one pixel too many.
        for (int x = 0; x < width; x += 2) {
            const bool left = x < width / 2;
            const unsigned char pair[4] = {static_cast<unsigned char>(left ? 90 : 240),
                                           static_cast<unsigned char>(left ? 81 : 41),
                                           static_cast<unsigned char>(left ? 240 : 110),
                                           static_cast<unsigned char>(left ? 81 : 41)};
            std::copy(pair, pair + 4, row + 2 * x);
        }
    }
}

// Within 6 levels: video-range conversion rounds and filters chroma.
void ExpectColour(std::uint32_t pixel, int r, int g, int b)
{
    EXPECT_EQ(PixelARGB::Alpha(pixel), 255u);
    EXPECT_NEAR(static_cast<int>(PixelARGB::Red(pixel)), r, 6);
    EXPECT_NEAR(static_cast<int>(PixelARGB::Green(pixel)), g, 6);
    EXPECT_NEAR(static_cast<int>(PixelARGB::Blue(pixel)), b, 6);
}

TEST(QImageSequence, DecompressesOneWorldIntoAnotherScaledToItsBounds)
{
    QGWorld camera(Point{48, 64}, k2vuyPixelFormat);
    PaintRedBlue(camera);
    // Point takes the height first, so the 64 x 48 picture is shown at its own size, enlarged 2.5
    // times and halved.
    for (const Point size : {Point{48, 64}, Point{120, 160}, Point{24, 32}}) {
        SCOPED_TRACE(size.h);
        QGWorld frameBuffer(size, k32ARGBPixelFormat);
        QImageSequence sequence;
        ASSERT_EQ(sequence.DecompressSequenceBeginS(camera, frameBuffer, codecMaxQuality,
                                                    bestFidelityCodec),
                  noErr);
        ASSERT_EQ(sequence.DecompressSequenceFrameS(camera.GetPixMapHandle()), noErr);
        // A quarter and three quarters across lie well away from the red-blue border, where
        // scaling may mix the colours. At width 32 these are columns 8 and 24, with the border at
        // 16.
        ExpectColour(WordAt(frameBuffer, size.h / 4, size.v / 2), 255, 0, 0);
        ExpectColour(WordAt(frameBuffer, 3 * size.h / 4, size.v / 2), 0, 0, 255);
    }
}

TEST(QImageSequence, RawWorldsCopyExactly)
{
    // Alpha varies from 0 to 42, so a copy that forced pixels opaque would fail the comparison
    // below.
    QGWorld source(Point{3, 5}, k32ARGBPixelFormat);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            PixelARGB::StoreAt(QPixMap_GetStartOfScanLine(source.GetPixMapHandle(), y), x,
                               PixelARGB::Make(10 * x + y, 20 * x, 30 * y, 7));
    QGWorld dest(source);
    QImageSequence sequence;
    ASSERT_EQ(sequence.DecompressSequenceBeginS(source, dest, codecNormalQuality, anyCodec), noErr);
    ASSERT_EQ(sequence.DecompressSequenceFrameS(source.GetPixMapHandle()), noErr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(WordAt(dest, x, y), WordAt(source, x, y));
}

TEST(QImageSequence, ErrorsAreReportedAndReturned)
{
    LogCapture log;
    QImageSequence none;
    // Ending a sequence that was never begun counts as success, while sending it a frame is a
    // parameter error.
    EXPECT_EQ(none.CDSequenceEnd(), noErr);
    char byte = 0;
    EXPECT_EQ(none.DecompressSequenceFrameS(&byte, 1), paramErr);
    EXPECT_NE(log.Text().find(" code : mSeqID"), std::string::npos);

    QGWorld empty, dest(Point{4, 4}, k32ARGBPixelFormat);
    EXPECT_EQ(none.DecompressSequenceBeginS(empty, dest, 0, anyCodec), paramErr);

    // A frame shorter than row bytes × height is refused and the destination keeps its pixels.
    QGWorld camera(Point{4, 4}, k2vuyPixelFormat);
    QImageSequence sequence;
    ASSERT_EQ(sequence.DecompressSequenceBeginS(camera, dest, 0, anyCodec), noErr);
    // Four rows of 4 pixels at 2 bytes each need 32 bytes; this buffer holds 31.
    std::vector<char> shortFrame(4 * 8 - 1, 0x10);
    EXPECT_EQ(sequence.DecompressSequenceFrameS(shortFrame.data(),
                                                static_cast<SInt32>(shortFrame.size())),
              codecBadDataErr);
    EXPECT_EQ(WordAt(dest, 0, 0), 0u);
    EXPECT_NE(log.Text().find("VERIFY_ERR FAILED: OSErr:-8969"), std::string::npos);
    EXPECT_EQ(sequence.CDSequenceEnd(), noErr);
    EXPECT_EQ(sequence.GetSequenceID(), 0);
}

} // namespace
