// The built Pellow5 module opened like any camera: installed in the user component folder, loaded
// through the registry by the host "com.corvane.Pellow", picked in the Sequence Grabber's device
// list, recorded inside SGIdle and its frames decoded into a 32-bit world.
#include "QTKit/QTCaptureSource.h"
#include "QuickTime/Components/VideoDigitizer.h"
#include "QuickTime/SequenceGrabber.h"

#include "InstallModule.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef PELLOW5_MODULE_PATH
#error "PELLOW5_MODULE_PATH names the built module"
#endif

namespace {

// Goes through the Sequence Grabber's channel calls and watches the module from outside, by device
// lists and instance counts. The recording test prepares the grabber, takes the channel's sample
// description, begins a decompression sequence from it and only then starts recording. From there
// IdleForFrames keeps calling SGIdle, DecodeFrame receives the frames, and the Decoder carries the
// results back to the test body. The text here is a Pascal string: the octal 007 is its length,
// the seven letters of the name.
const unsigned char kPellow5[] = "\007Pellow5";

// The first byte is the length, so the text is copied by count and needs no terminator.
std::string PascalText(const unsigned char* s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Returns an empty list and leaves `selected` alone when the grabber gives no list, which is why
// callers start it at -1.
std::vector<std::string> DeviceNames(SeqGrabComponent s, SGChannel channel,
                                     SInt16* selected = nullptr)
{
    std::vector<std::string> names;
    SGDeviceList list = nullptr;
    EXPECT_EQ(SGGetChannelDeviceList(channel, sgDeviceListIncludeInputs, &list), noErr);
    if (list == nullptr)
        return names;
    for (SInt16 i = 0; i < (*list)->count; ++i)
        names.push_back(PascalText((*list)->entry[i].name));
    if (selected != nullptr)
        *selected = (*list)->selectedIndex;
    // The names are already copied into strings, so the list can go.
    SGDisposeDeviceList(s, list);
    return names;
}

// Zero fields in the description match anything, so the search walks the video digitizers of every
// subtype and maker and picks by name.
Component FindPellow5()
{
    const ComponentDescription looking{videoDigitizerComponentType, 0, 0, 0, 0};
    for (Component c = FindNextComponent(nullptr, &looking); c != nullptr;
         c = FindNextComponent(c, &looking)) {
        char name[64];
        if (GetComponentInfo(c, nullptr, name, sizeof(name), nullptr, 0) == noErr &&
            std::string(name) == "Pellow5")
            return c;
    }
    return nullptr;
}

// Every frame handed over, decoded into the world as it comes.
struct Decoder {
    // Must be set before the first frame arrives, as DecodeFrame decodes through it.
    ImageSequence sequence = 0;
    GWorldPtr world = nullptr;
    // Entry i of each list belongs to frame i, as long as the frames decode.
    std::vector<SInt32> lengths;
    std::vector<UInt8> firstBytes;
    std::vector<bool> uniform;
    std::vector<UInt32> firstPixels;
    // Only ever cleared: one odd pixel in any frame leaves it false for the whole recording.
    bool pixelsUniform = true;
    OSErr decodeError = noErr;
};

OSErr DecodeFrame(SGChannel, Ptr p, SInt32 len, SInt32*, SInt32, TimeValue, SInt16, SRefCon refCon)
{
    auto* d = static_cast<Decoder*>(refCon);
    d->lengths.push_back(len);
    d->firstBytes.push_back(static_cast<UInt8>(p[0]));
    // Comparing the data with itself shifted by one byte checks every neighbouring pair, so a
    // match means all bytes are equal. The length test keeps len - 1 from going negative and
    // turning into a huge size.
    d->uniform.push_back(len > 1 && std::memcmp(p, p + 1, static_cast<std::size_t>(len - 1)) == 0);
    if (OSErr err = DecompressSequenceFrameS(d->sequence, p, len, 0, nullptr, nullptr);
        err != noErr) {
        // Kept as well as returned, so that the test can check it after recording.
        d->decodeError = err;
        return err;
    }
    PixMapHandle pixels = GetGWorldPixMap(d->world);
    // Rows are stepped by the world's own row length, which may be more than 640 x 4 bytes.
    const SInt32 rowBytes = QTGetPixMapHandleRowBytes(pixels);
    const char* base = GetPixBaseAddr(pixels);
    UInt32 first = 0;
    std::memcpy(&first, base, 4);
    d->firstPixels.push_back(first);
    // Samples 9 rows (0 to 472) and 10 columns (0 to 639). The odd column step lands on even and
    // odd columns, so both pixels of a 4:2:2 pair are looked at.
    for (int y = 0; y < 480; y += 59)
        for (int x = 0; x < 640; x += 71) {
            UInt32 pixel = 0;
            std::memcpy(&pixel, base + y * rowBytes + x * 4, 4);
            if (pixel != first)
                d->pixelsUniform = false;
        }
    return noErr;
}

// Idles until `count` frames came, or two seconds passed.
OSErr IdleForFrames(SeqGrabComponent s, const Decoder& d, std::size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (d.lengths.size() < count && std::chrono::steady_clock::now() < end) {
        if (OSErr err = static_cast<OSErr>(SGIdle(s)); err != noErr)
            return err;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return noErr;
}

class Pellow5GrabberTest : public ::testing::Test {
protected:
    // Runs once, before the first grabber is opened, so the module is in place and the host is
    // named when components are looked up.
    static void SetUpTestSuite()
    {
        TessamoTest::InstallComponentFile(TessamoTest::ReadFile(PELLOW5_MODULE_PATH), "Pellow5.so");
        SetComponentHostBundleIdentifier("com.corvane.Pellow");
    }

    void SetUp() override
    {
        s = OpenDefaultSequenceGrabber();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SGInitialize(s), noErr);
        ASSERT_EQ(SGNewChannel(s, VideoMediaType, &channel), noErr);
    }
    void TearDown() override { CloseSequenceGrabber(s); }

    SeqGrabComponent s = nullptr;
    SGChannel channel = nullptr;
};

TEST_F(Pellow5GrabberTest, IsListedBetweenTheCamerasAndTheTestPictureAndStaysListedWhileOpen)
{
    std::vector<std::string> names = DeviceNames(s, channel);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "Tessamo Test Camera");
    // Counted from the end, because real cameras of the machine may come first in the list.
    EXPECT_EQ(names[names.size() - 2], "Pellow5");

    // Pellow5 allows one instance per process: the channel's own instance keeps it listed and
    // selected, and choosing it again shares that instance instead of failing.
    ASSERT_EQ(SGSetChannelDevice(channel, kPellow5), noErr);
    Component pellow5 = FindPellow5();
    ASSERT_NE(pellow5, nullptr);
    EXPECT_EQ(CountComponentInstances(pellow5), 1);
    SInt16 selected = -1;
    names = DeviceNames(s, channel, &selected);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Pellow5");
    // The index counts from 0: in a list of two names Pellow5 would be 0.
    EXPECT_EQ(selected, static_cast<SInt16>(names.size() - 2));
    ASSERT_EQ(SGSetChannelDevice(channel, kPellow5), noErr);
    EXPECT_EQ(CountComponentInstances(pellow5), 1);
    Str255 device;
    Str255 input;
    SInt16 number = -1;
    ASSERT_EQ(SGGetChannelDeviceAndInputNames(channel, device, input, &number), noErr);
    EXPECT_EQ(PascalText(device), "Pellow5");
    EXPECT_EQ(number, 0);
    // Input 0 is the only one, so 1 is already out of range.
    EXPECT_EQ(SGSetChannelDeviceInput(channel, 1), paramErr);

    // Leaving it for another camera closes the instance.
    ASSERT_EQ(
        SGSetChannelDevice(channel, reinterpret_cast<ConstStringPtr>("\023Tessamo Test Camera")),
        noErr);
    EXPECT_EQ(CountComponentInstances(pellow5), 0);
}

TEST_F(Pellow5GrabberTest, RecordsAndDecodesFramesAcrossAStopAndClosesCleanly)
{
    // What the pictures contain is known only without a real camera, so the content checks below
    // depend on this.
    const bool noCamera = QTFindFirstV4L2CaptureSource() == nullptr;
    ASSERT_EQ(SGSetChannelDevice(channel, kPellow5), noErr);

    // Top, left, bottom, right: 480 high and 640 wide.
    const Rect bounds{0, 0, 480, 640};
    Decoder d;
    ASSERT_EQ(QTNewGWorld(&d.world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    // No movie is made; the frames go to the data proc.
    ASSERT_EQ(SGSetDataRef(s, nullptr, 0, seqGrabDontMakeMovie), noErr);
    ASSERT_EQ(SGSetGWorld(s, d.world, GetMainDevice()), noErr);
    ASSERT_EQ(SGSetChannelBounds(channel, &bounds), noErr);
    ASSERT_EQ(SGSetChannelUsage(channel, seqGrabRecord), noErr);
    ASSERT_EQ(SGSetDataProc(s, DecodeFrame, &d), noErr);
    ASSERT_EQ(SGPrepare(s, false, true), noErr);

    // Starts empty; the grabber sizes it to the description it writes.
    Handle h = NewHandle(0);
    ASSERT_EQ(SGGetChannelSampleDescription(channel, h), noErr);
    auto desc = reinterpret_cast<ImageDescriptionHandle>(h);
    EXPECT_EQ((**desc).cType, k2vuyPixelFormat);
    EXPECT_EQ((**desc).width, 640);
    EXPECT_EQ((**desc).height, 480);
    // 640 x 480 x 2 bytes a pixel.
    EXPECT_EQ((**desc).dataSize, 614400);
    ASSERT_EQ(DecompressSequenceBegin(&d.sequence, desc, d.world, nullptr, nullptr, nullptr,
                                      srcCopy, nullptr, 0, codecNormalQuality, anyCodec),
              noErr);

    // Recorded, stopped and recorded again without a new prepare.
    for (std::size_t wanted : {3u, 5u}) {
        // The totals are cumulative: the first run brings frames 0 to 2, the second adds 3 and 4.
        ASSERT_EQ(SGStartRecord(s), noErr);
        ASSERT_EQ(IdleForFrames(s, d, wanted), noErr);
        // Fails on a timeout, and also if one idle call handed over more frames than were wanted.
        ASSERT_EQ(d.lengths.size(), wanted);
        EXPECT_EQ(SGStop(s), noErr);
    }
    EXPECT_EQ(d.decodeError, noErr);
    for (std::size_t i = 0; i < d.lengths.size(); ++i) {
        EXPECT_EQ(d.lengths[i], 614400) << i;
        EXPECT_EQ(d.firstPixels[i] >> 24, 0xFFu) << i; // opaque
        if (noCamera) {
            // Counter-filled frames: each one uniform, each one new.
            EXPECT_TRUE(d.uniform[i]) << i;
            if (i > 0) {
                // At i = 3 this compares across the stop, so a restart may not repeat the last
                // frame.
                EXPECT_NE(d.firstBytes[i], d.firstBytes[i - 1]) << i;
            }
        }
    }
    if (noCamera) {
        EXPECT_TRUE(d.pixelsUniform);
    }

    // The sequence was begun on the description and the world, so it ends before either is
    // disposed.
    EXPECT_EQ(CDSequenceEnd(d.sequence), noErr);
    DisposeHandle(h);
    Component pellow5 = FindPellow5();
    ASSERT_NE(pellow5, nullptr);
    // Stopping does not close the digitizer; closing the grabber does.
    EXPECT_EQ(CountComponentInstances(pellow5), 1);
    ASSERT_EQ(CloseSequenceGrabber(s), noErr);
    // Keeps TearDown from closing the same grabber a second time.
    s = nullptr;
    EXPECT_EQ(CountComponentInstances(pellow5), 0);
    DisposeGWorld(d.world);

    // Closed cleanly: it opens again.
    ComponentInstance vdig = nullptr;
    ASSERT_EQ(OpenAComponent(pellow5, &vdig), noErr);
    EXPECT_EQ(CloseComponent(vdig), noErr);
}

} // namespace
