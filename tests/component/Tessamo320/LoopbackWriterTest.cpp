// The loopback writer against a scripted /dev: which device it picks, the output format it sets,
// and the bytes that reach the file or pipe standing in for the device.
#include "ScriptedLoopbackSystem.h"

#include "Tessamo320/ARGBToYUYV.h"
#include "Tessamo320/LoopbackWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

using Tessamo320::LoopbackWriter;
using Tessamo320Test::ScriptedLoopbackSystem;
using Tessamo320Test::ScriptedNode;

// The size of a frame without row padding, 614400 bytes. Tests with a padded stride work out their
// own.
constexpr std::size_t kFrameBytes = 640 * 2 * 480;

// The same seed gives the same picture, and different seeds tell frames apart. A row is 640 pixels
// of four bytes, hence the 2560 passed with each picture.
std::vector<std::uint32_t> RandomPicture(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint32_t> picture(640 * 480);
    for (std::uint32_t& p : picture)
        p = random();
    return picture;
}

// Builds the expected bytes with the converter itself, so these tests check how frames are carried
// and laid out, not their colours. With a wider stride the padding stays zero.
std::string Converted(const std::vector<std::uint32_t>& picture, std::size_t rowBytes = 1280)
{
    std::string frame(rowBytes * 480, '\0');
    Tessamo320::ConvertARGBToYUYV(reinterpret_cast<const std::uint8_t*>(picture.data()), 2560,
                                  reinterpret_cast<std::uint8_t*>(frame.data()), rowBytes, 640,
                                  480);
    return frame;
}

class LoopbackWriterTest : public ::testing::Test {
protected:
    ScriptedNode Node(const std::string& path, const std::string& driver = "v4l2 loopback")
    {
        ScriptedNode node;
        node.path = path;
        node.driver = driver;
        // Only the last part of the device path is kept, so /dev/video4 is backed by a file named
        // video4 in the temporary folder.
        node.file = mFolder + "/" + path.substr(path.rfind('/') + 1);
        return node;
    }

    const std::string mFolder = TessamoTest::MakeTempFolder("loopback");
    // The writers are built on this object and see later changes to it, which lets a test add a
    // device or fail a write halfway through.
    ScriptedLoopbackSystem mSystem;
};

// Which device a search ends on, from scripted device lists.
TEST_F(LoopbackWriterTest, TheSearchTakesTheFirstLoopbackDeviceThatTakesTheFormat)
{
    struct Case {
        const char* what;
        std::vector<ScriptedNode> nodes;
        Tessamo320Status status;
        const char* device;
    };
    ScriptedNode camera = Node("/dev/video0", "uvcvideo");
    ScriptedNode first = Node("/dev/video4");
    ScriptedNode second = Node("/dev/video5");
    ScriptedNode busy = first;
    busy.formatErrno = EBUSY;
    ScriptedNode locked = Node("/dev/video2");
    locked.openErrno = EACCES;
    ScriptedNode named = second;
    named.card = "Tessamo";
    ScriptedNode otherFormat = first;
    // A row needs 640 * 2 = 1280 bytes, so the writer has to turn down this answer.
    otherFormat.answerRowBytes = 1000; // fewer bytes than a row holds

    // The two failures differ: no loopback device means that none was seen, unavailable means that
    // a node could not be used. The node without permission counts as unavailable, since it cannot
    // be opened to learn what it is. A card with our name wins over list order.
    const Case cases[] = {
        {"no device at all", {}, kTessamo320StatusNoLoopbackDevice, ""},
        {"only a camera", {camera}, kTessamo320StatusNoLoopbackDevice, ""},
        {"one loopback device", {camera, first}, kTessamo320StatusOK, "/dev/video4"},
        {"two: the first", {camera, first, second}, kTessamo320StatusOK, "/dev/video4"},
        {"two, the first busy", {busy, second}, kTessamo320StatusOK, "/dev/video5"},
        {"two, the second named for us", {first, named}, kTessamo320StatusOK, "/dev/video5"},
        {"the only one busy", {camera, busy}, kTessamo320StatusDeviceUnavailable, ""},
        {"a node without permission", {locked, camera}, kTessamo320StatusDeviceUnavailable, ""},
        {"a format the writer cannot fill", {otherFormat}, kTessamo320StatusDeviceUnavailable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mSystem.nodes = c.nodes;
        // A new writer for each case, because a failed search is remembered for a second and a
        // shared one would repeat the previous answer.
        LoopbackWriter writer(mSystem);
        EXPECT_EQ(writer.Open(), c.status);
        EXPECT_EQ(writer.IsOpen(), c.status == kTessamo320StatusOK);
        EXPECT_EQ(writer.DevicePath(), c.device);
        writer.Close();
        // Also covers the nodes that the search opened and then passed over.
        EXPECT_TRUE(mSystem.openNodes.empty()) << "a descriptor was left open";
    }
}

TEST_F(LoopbackWriterTest, TheOutputFormatIs640x480PackedYUYV)
{
    mSystem.nodes = {Node("/dev/video3")};
    LoopbackWriter writer(mSystem);
    ASSERT_EQ(writer.Open(), kTessamo320StatusOK);
    ASSERT_EQ(mSystem.formatsSet.size(), 1u);
    const v4l2_format& format = mSystem.formatsSet[0];
    EXPECT_EQ(format.type, V4L2_BUF_TYPE_VIDEO_OUTPUT);
    EXPECT_EQ(format.fmt.pix.width, 640u);
    EXPECT_EQ(format.fmt.pix.height, 480u);
    EXPECT_EQ(format.fmt.pix.pixelformat, static_cast<std::uint32_t>(V4L2_PIX_FMT_YUYV));
    EXPECT_EQ(format.fmt.pix.field, static_cast<std::uint32_t>(V4L2_FIELD_NONE));
    EXPECT_EQ(format.fmt.pix.bytesperline, 1280u);
    EXPECT_EQ(format.fmt.pix.sizeimage, kFrameBytes);
    EXPECT_EQ(format.fmt.pix.colorspace, static_cast<std::uint32_t>(V4L2_COLORSPACE_SMPTE170M));
    EXPECT_EQ(writer.FrameBytes(), kFrameBytes);
}

TEST_F(LoopbackWriterTest, FramesReachTheFileWholeAndInOrder)
{
    mSystem.nodes = {Node("/dev/video3")};
    LoopbackWriter writer(mSystem);
    ASSERT_EQ(writer.Open(), kTessamo320StatusOK);
    const auto a = RandomPicture(1);
    const auto b = RandomPicture(2);
    ASSERT_EQ(writer.WriteFrame(reinterpret_cast<const std::uint8_t*>(a.data()), 2560),
              kTessamo320StatusOK);
    ASSERT_EQ(writer.WriteFrame(reinterpret_cast<const std::uint8_t*>(b.data()), 2560),
              kTessamo320StatusOK);
    EXPECT_EQ(writer.FramesWritten(), 2u);
    // Read while the writer is still open, so the frames must have reached the file by the time
    // WriteFrame returned.
    const std::string written = TessamoTest::ReadFile(mSystem.nodes[0].file);
    ASSERT_EQ(written.size(), 2 * kFrameBytes);
    // Compared as a bool, so that a failure does not print two strings of 614400 bytes.
    EXPECT_TRUE(written.substr(0, kFrameBytes) == Converted(a));
    EXPECT_TRUE(written.substr(kFrameBytes) == Converted(b));
}

// A driver that pads its rows gets frames laid out with its stride.
TEST_F(LoopbackWriterTest, PaddedRowsFollowTheStrideTheDriverAnswers)
{
    ScriptedNode padded = Node("/dev/video3");
    // 64 bytes more than the 1280 of a packed row, so a frame grows to 1344 * 480 = 645120 bytes.
    padded.answerRowBytes = 1344;
    mSystem.nodes = {padded};
    LoopbackWriter writer(mSystem);
    ASSERT_EQ(writer.Open(), kTessamo320StatusOK);
    EXPECT_EQ(writer.FrameRowBytes(), 1344u);
    const auto picture = RandomPicture(3);
    ASSERT_EQ(writer.WriteFrame(reinterpret_cast<const std::uint8_t*>(picture.data()), 2560),
              kTessamo320StatusOK);
    const std::string written = TessamoTest::ReadFile(padded.file);
    ASSERT_EQ(written.size(), 1344u * 480u);
    const std::string expected = Converted(picture, 1344);
    // Only the first 1280 bytes of each row are compared; what the padding holds is left open.
    for (std::size_t row = 0; row < 480; ++row)
        ASSERT_TRUE(written.compare(row * 1344, 1280, expected, row * 1344, 1280) == 0) << row;
}

// A pipe takes less than a frame at a time: the writer goes on until the frame is whole.
TEST_F(LoopbackWriterTest, AFrameThroughAPipeArrivesWhole)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ScriptedNode node = Node("/dev/video3");
    node.pipeFd = ends[1];
    mSystem.nodes = {node};
    std::string received;
    // The pipe has to be drained while the frame is written. A frame is larger than a pipe
    // normally holds, so without this thread the write would wait for ever.
    std::thread reader([&] {
        char chunk[65536];
        ssize_t n;
        // read returns 0 only once the write end is closed, and that is what ends the loop.
        while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0)
            received.append(chunk, static_cast<std::size_t>(n));
    });
    const auto picture = RandomPicture(4);
    {
        LoopbackWriter writer(mSystem);
        // EXPECT and not ASSERT: leaving the test here would destroy a thread that has not been
        // joined, which ends the program.
        EXPECT_EQ(writer.Open(), kTessamo320StatusOK);
        EXPECT_EQ(writer.WriteFrame(reinterpret_cast<const std::uint8_t*>(picture.data()), 2560),
                  kTessamo320StatusOK);
    }
    ::close(ends[1]);
    // Has to follow the close of the write end, or the reader would never finish. Only after the
    // join may this thread look at the received bytes.
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(received == Converted(picture));
}

// After a failed search the list is looked at again no sooner than a second later, and a device
// that appears meanwhile is then found.
TEST_F(LoopbackWriterTest, AFailedSearchIsRepeatedAtMostOnceASecond)
{
    LoopbackWriter writer(mSystem);
    EXPECT_EQ(writer.Open(), kTessamo320StatusNoLoopbackDevice);
    // The device appears right after the failed search, so the answer at 999 ms can only be the
    // remembered one; the count of listings confirms it.
    mSystem.nodes = {Node("/dev/video3")};
    mSystem.now += 999;
    EXPECT_EQ(writer.Open(), kTessamo320StatusNoLoopbackDevice);
    EXPECT_EQ(mSystem.listings, 1);
    // Exactly 1000 ms after the failure, the first moment at which a new search is allowed.
    mSystem.now += 1;
    EXPECT_EQ(writer.Open(), kTessamo320StatusOK);
    EXPECT_EQ(mSystem.listings, 2);
    EXPECT_EQ(writer.Open(), kTessamo320StatusOK);
    EXPECT_EQ(mSystem.listings, 2) << "an open device needs no search";
}

TEST_F(LoopbackWriterTest, AFailedWriteLetsTheDeviceGoAndTheNextSearchWaits)
{
    mSystem.nodes = {Node("/dev/video3")};
    LoopbackWriter writer(mSystem);
    ASSERT_EQ(writer.Open(), kTessamo320StatusOK);
    const auto picture = RandomPicture(5);
    mSystem.writeErrno = ENODEV;
    EXPECT_EQ(writer.WriteFrame(reinterpret_cast<const std::uint8_t*>(picture.data()), 2560),
              kTessamo320StatusDeviceLost);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(mSystem.openNodes.empty());
    // No time has passed since the write failed, so Open repeats the loss as its answer, although
    // the node is still in the list.
    EXPECT_EQ(writer.Open(), kTessamo320StatusDeviceLost);
    mSystem.writeErrno = 0;
    mSystem.now += LoopbackWriter::kRetryMilliseconds;
    EXPECT_EQ(writer.Open(), kTessamo320StatusOK);
}

TEST_F(LoopbackWriterTest, ClosingLeavesOneBlackFrame)
{
    mSystem.nodes = {Node("/dev/video3")};
    LoopbackWriter writer(mSystem);
    ASSERT_EQ(writer.Open(), kTessamo320StatusOK);
    // Unlike a plain Close, this writes a last frame before letting the device go. No picture was
    // written before it, so the file holds that frame alone.
    writer.CloseWithBlackFrame();
    EXPECT_FALSE(writer.IsOpen());
    const std::string written = TessamoTest::ReadFile(mSystem.nodes[0].file);
    ASSERT_EQ(written.size(), kFrameBytes);
    // Luma sits on the even bytes and chroma on the odd ones; 16 with 128 is black in video range.
    // The casts matter because char may be signed, and 128 would then read as -128.
    for (std::size_t i = 0; i < written.size(); i += 2) {
        ASSERT_EQ(static_cast<std::uint8_t>(written[i]), 16) << i;
        ASSERT_EQ(static_cast<std::uint8_t>(written[i + 1]), 128) << i;
    }
    writer.CloseWithBlackFrame();
    EXPECT_EQ(TessamoTest::ReadFile(mSystem.nodes[0].file).size(), kFrameBytes)
        << "a closed writer writes nothing more";
}

} // namespace
