/*
 * Runs the sequence grabber calls from opening to closing against scripted cameras and checks the
 * error codes, the device lists and the frames handed over. SetSyntheticScript says which cameras
 * exist, and Recording then opens a grabber with one video channel on them, so a script must be in
 * place before a Recording is built. Start prepares and starts the grabber, and SGIdle passes
 * frames to RecordFrame, which notes them in the test's Delivery. The script and the
 * synthetic-only switch belong to no object, so the fixture puts both back after each of its
 * tests.
 */
#include "FakeV4L2Device.h"
#include "QuickTime/CaptureLimits.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/SequenceGrabber.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace SGCapture;

namespace {

// A Pascal string holds its length in byte 0 and its text from byte 1, so the length is read from
// there and not from a terminator.
std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Fields not named here keep the script's defaults, and a test changes them afterwards. The
// default 64 × 48 matches Recording's default bounds, which makes a frame 64 * 48 * 2 = 6144
// bytes.
SyntheticDeviceScript Device(std::string name, std::vector<std::string> inputs, SInt16 width = 64,
                             SInt16 height = 48)
{
    SyntheticDeviceScript script;
    script.name = std::move(name);
    script.inputs = std::move(inputs);
    script.width = width;
    script.height = height;
    return script;
}

// What the data procedure saw.
struct Delivery {
    int calls = 0;
    SInt32 length = 0;
    std::vector<UInt8> bytes;
    // RecordFrame returns this, so a test sets it before idling to make the data procedure fail.
    OSErr answer = noErr;
};

// The refCon must be the Delivery given to SGSetDataProc. The bytes are copied, so they can be
// looked at after the call has returned. A call is counted even when the answer is an error.
OSErr RecordFrame(SGChannel, Ptr p, SInt32 len, SInt32*, SInt32, TimeValue, SInt16, SRefCon refCon)
{
    auto* delivery = static_cast<Delivery*>(refCon);
    ++delivery->calls;
    delivery->length = len;
    delivery->bytes.assign(reinterpret_cast<UInt8*>(p), reinterpret_cast<UInt8*>(p) + len);
    return delivery->answer;
}

// A grabber recording one video channel into a small world, torn down at the end.
class Recording {
public:
    // A Rect lists top, left, bottom, right, so {0, 0, 48, 64} is 64 wide and 48 high. The grabber
    // gets the address of the Delivery, which must therefore outlive this object: tests declare it
    // first. The checks are EXPECT because gtest's ASSERT returns from the function, which a
    // constructor does not allow.
    explicit Recording(Delivery& delivery, Rect bounds = {0, 0, 48, 64})
    {
        s = OpenDefaultSequenceGrabber();
        EXPECT_EQ(QTNewGWorld(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
        EXPECT_EQ(SGInitialize(s), noErr);
        EXPECT_EQ(SGSetDataRef(s, nullptr, 0, seqGrabDontMakeMovie), noErr);
        newChannelError = static_cast<OSErr>(SGNewChannel(s, VideoMediaType, &channel));
        // With no camera to open the set-up ends here and channel stays null, which a test can
        // assert before it goes on. The destructor still closes the grabber and disposes of the
        // world.
        if (channel == nullptr)
            return;
        EXPECT_EQ(SGSetGWorld(s, world, GetMainDevice()), noErr);
        EXPECT_EQ(SGSetChannelBounds(channel, &bounds), noErr);
        EXPECT_EQ(SGSetChannelUsage(channel, seqGrabRecord), noErr);
        EXPECT_EQ(SGSetDataProc(s, RecordFrame, &delivery), noErr);
    }
    ~Recording()
    {
        // The grabber was given this world by SGSetGWorld, so it is closed before the world goes
        // away.
        CloseSequenceGrabber(s);
        DisposeGWorld(world);
    }
    // Prepares for recording without preview (false, true). A failed SGPrepare is the answer and
    // SGStartRecord is then not tried, so a test sees the first error.
    OSErr Start()
    {
        if (OSErr err = static_cast<OSErr>(SGPrepare(s, false, true)); err != noErr)
            return err;
        return static_cast<OSErr>(SGStartRecord(s));
    }

    SeqGrabComponent s = nullptr;
    SGChannel channel = nullptr;
    GWorldPtr world = nullptr;
    OSErr newChannelError = noErr;
};

class SequenceGrabberTest : public ::testing::Test {
protected:
    // Leaves real cameras out, so that the device lists depend on the script and not on the
    // machine running the test.
    void SetUp() override { SetOnlySyntheticCameraForTesting(true); }
    void TearDown() override
    {
        ResetSyntheticScript();
        SetOnlySyntheticCameraForTesting(false);
    }
};

} // namespace

TEST(SyntheticPicture, IsDeterministicAndMoves)
{
    // Packed 4:2:2 takes two bytes a pixel, here 2 * 64 * 48 = 6144. With chroma first in each
    // pair, luma sits at the odd offsets, which is why the range check starts at 1 and steps by 2.
    std::vector<UInt8> a(2 * 64 * 48), b(a.size()), c(a.size());
    DrawSyntheticFrame(5, 64, 48, a.data());
    DrawSyntheticFrame(5, 64, 48, b.data());
    DrawSyntheticFrame(6, 64, 48, c.data());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Every luma byte stays in video range.
    for (std::size_t i = 1; i < a.size(); i += 2) {
        ASSERT_GE(a[i], 16);
        ASSERT_LE(a[i], 235);
    }
}

TEST_F(SequenceGrabberTest, BuiltInCameraIsListedLastAndDelivers2vuyAt640x480)
{
    // Undoes the fixture's set-up: real cameras are let back in, so the test can see that the
    // built-in one comes after them.
    ResetSyntheticScript();
    SetOnlySyntheticCameraForTesting(false);
    Delivery delivery;
    Recording rec(delivery, Rect{0, 0, 480, 640});
    ASSERT_NE(rec.channel, nullptr);

    SGDeviceList list = nullptr;
    ASSERT_EQ(SGGetChannelDeviceList(rec.channel, sgDeviceListIncludeInputs, &list), noErr);
    // The number of real cameras is unknown here, so the test asks for at least one entry and
    // looks at the last.
    ASSERT_GE((*list)->count, 1);
    EXPECT_EQ(Text((*list)->entry[(*list)->count - 1].name), "Tessamo Test Camera");
    EXPECT_EQ(SGDisposeDeviceList(rec.s, list), noErr);

    Str255 device{};
    // The checks below know the built-in camera's format and size. With a real camera as default
    // the channel is already on that one, so the test is skipped; the skip returns from the test
    // and Recording's destructor still cleans up.
    if (SGGetChannelDeviceAndInputNames(rec.channel, device, nullptr, nullptr) == noErr &&
        Text(device) != "Tessamo Test Camera")
        GTEST_SKIP() << "a real camera is the default on this machine";

    ASSERT_EQ(rec.Start(), noErr);
    // The handle starts empty and the call has to grow it. Growing may move the block, so *h is
    // read after the call and not before.
    Handle h = NewHandle(0);
    ASSERT_EQ(SGGetChannelSampleDescription(rec.channel, h), noErr);
    const auto* desc = reinterpret_cast<ImageDescription*>(*h);
    EXPECT_EQ(desc->cType, k2vuyPixelFormat);
    EXPECT_EQ(desc->width, 640);
    EXPECT_EQ(desc->height, 480);
    Handle rowb = nullptr;
    // Asks for the first "rowb" extension, which comes back in a handle of its own that is
    // disposed of below.
    ASSERT_EQ(GetImageDescriptionExtension(reinterpret_cast<ImageDescriptionHandle>(h), &rowb,
                                           FOUR_CHAR_CODE("rowb"), 1),
              noErr);
    const auto* b = reinterpret_cast<const UInt8*>(*rowb);
    // The row length is stored with the high byte first on any host: 00 00 05 00 is 5 * 256 =
    // 1280, two bytes for each of 640 pixels.
    EXPECT_EQ((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3], 1280);
    DisposeHandle(rowb);
    DisposeHandle(h);

    // Paced at 30 frames a second: the first idle delivers, an immediate second one does not.
    // (Only checked when the second idle really came soon: the machine may be slow.)
    const auto first = std::chrono::steady_clock::now();
    ASSERT_EQ(SGIdle(rec.s), noErr);
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_EQ(delivery.length, 640 * 480 * 2);
    ASSERT_EQ(SGIdle(rec.s), noErr);
    // At 30 frames a second a frame lasts about 33 ms, so a second idle within 20 ms of the first
    // is not yet due a frame. The clock was read before the first idle, so the time measured
    // covers both.
    if (std::chrono::steady_clock::now() - first < std::chrono::milliseconds(20)) {
        EXPECT_EQ(delivery.calls, 1);
    }
}

TEST_F(SequenceGrabberTest, ScriptedTroubleIsReportedAndNeverHandedOver)
{
    // Frame numbers in the script count from 0, so idle 0 meets frame 0, and the unplugging at 4
    // leaves frame 3 as the last one delivered.
    SyntheticDeviceScript script = Device("Cam", {"in"});
    script.droppedFrames = {1};
    script.shortFrames = {2};
    script.unplugAtFrame = 4;
    SetSyntheticScript({script});
    Delivery delivery;
    Recording rec(delivery);
    ASSERT_NE(rec.channel, nullptr);
    ASSERT_EQ(rec.Start(), noErr);

    // calls is the running total after the idle, so a bad frame that reached the data procedure
    // would show as a step too many.
    struct Step {
        OSErr idle;
        int calls;
    };
    const Step steps[] = {
        {noErr, 1},              // frame 0
        {noErr, 1},              // frame 1 dropped
        {codecBadDataErr, 1},    // frame 2 short: refused
        {noErr, 2},              // frame 3
        {noDeviceForChannel, 2}, // unplugged
        {noDeviceForChannel, 2}, // and stays gone
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(SGIdle(rec.s), steps[i].idle) << "idle " << i;
        EXPECT_EQ(delivery.calls, steps[i].calls) << "idle " << i;
    }
    // This is frame 3, the last delivered: 6144 bytes, a whole picture.
    EXPECT_EQ(delivery.length, 64 * 48 * 2);

    // The unplugged camera has left the list, and no new channel finds a camera.
    SGDeviceList list = nullptr;
    // Having no cameras is no error for the listing: it succeeds with a count of 0, and the list
    // still has to be disposed of. Opening a channel is what fails.
    ASSERT_EQ(SGGetChannelDeviceList(rec.channel, 0, &list), noErr);
    EXPECT_EQ((*list)->count, 0);
    SGDisposeDeviceList(rec.s, list);
    SGChannel other = nullptr;
    EXPECT_EQ(SGNewChannel(rec.s, VideoMediaType, &other), noDeviceForChannel);
    EXPECT_EQ(other, nullptr);
}

TEST_F(SequenceGrabberTest, DataProcErrorIsSGIdlesAnswer)
{
    SetSyntheticScript({Device("Cam", {"in"})});
    Delivery delivery;
    delivery.answer = codecErr;
    Recording rec(delivery);
    ASSERT_EQ(rec.Start(), noErr);
    // The data procedure's error comes back unchanged, and the call count of 1 shows that the
    // frame had been handed over.
    EXPECT_EQ(SGIdle(rec.s), codecErr);
    EXPECT_EQ(delivery.calls, 1);
    // After SGStop nothing arrives.
    EXPECT_EQ(SGStop(rec.s), noErr);
    // Idling a stopped grabber is allowed: it answers noErr and does nothing, where an error might
    // have been expected.
    EXPECT_EQ(SGIdle(rec.s), noErr);
    EXPECT_EQ(delivery.calls, 1);
}

TEST_F(SequenceGrabberTest, DeviceListOrderInputsAndRepeatedNames)
{
    SyntheticDeviceScript later = Device("Late", {"l0"});
    // Two listings pass without this camera. Creating the channel is listing 0 and the first
    // device list is listing 1, so it shows up in the second device list, listing 2.
    later.appearsAfterListings = 2;
    SetSyntheticScript({Device("A", {}), Device("B", {"b0", "b1"}), Device("B", {"x"}), later});
    Delivery delivery;
    Recording rec(delivery); // listing 0: the default is B, the first that opens
    ASSERT_NE(rec.channel, nullptr);
    // Picks b1 and not input 0, so that the selectedIndex checked below cannot be just a default.
    ASSERT_EQ(SGSetChannelDeviceInput(rec.channel, 1), noErr);

    SGDeviceList list = nullptr;
    ASSERT_EQ(SGGetChannelDeviceList(rec.channel, sgDeviceListIncludeInputs, &list), noErr);
    ASSERT_EQ((*list)->count, 3); // listing 1: "Late" not there yet
    EXPECT_EQ(Text((*list)->entry[0].name), "A");
    // A camera without inputs stays in the list with a null input list, though the channel cannot
    // use it.
    EXPECT_EQ((*list)->entry[0].inputs, nullptr);
    EXPECT_EQ(Text((*list)->entry[1].name), "B");
    EXPECT_EQ(Text((*list)->entry[2].name), "B #2");
    // Counted from 0, so 1 is the first B, the camera the channel is on.
    EXPECT_EQ((*list)->selectedIndex, 1);
    SGDeviceInputList inputs = (*list)->entry[1].inputs;
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ((*inputs)->count, 2);
    EXPECT_EQ((*inputs)->selectedIndex, 1);
    EXPECT_EQ(Text((*inputs)->entry[1].name), "b1");
    SGDisposeDeviceList(rec.s, list);

    ASSERT_EQ(SGGetChannelDeviceList(rec.channel, 0, &list), noErr);
    ASSERT_EQ((*list)->count, 4);
    EXPECT_EQ(Text((*list)->entry[3].name), "Late");
    EXPECT_EQ((*list)->entry[1].inputs, nullptr); // inputs only when asked
    SGDisposeDeviceList(rec.s, list);

    Str255 device{}, input{};
    SInt16 number = -1;
    // The literal is split because B is a hex digit: "\x04B" would be read as one escape.
    const unsigned char second[] = "\x04"
                                   "B #2";
    ASSERT_EQ(SGSetChannelDevice(rec.channel, second), noErr);
    // Input 1, chosen on the first B, does not carry over: the second B has the single input x,
    // number 0.
    ASSERT_EQ(SGGetChannelDeviceAndInputNames(rec.channel, device, input, &number), noErr);
    EXPECT_EQ(Text(device), "B #2");
    EXPECT_EQ(Text(input), "x");
    EXPECT_EQ(number, 0);
}

TEST_F(SequenceGrabberTest, RefusesCallsOutOfOrderOrOutOfRange)
{
    SetSyntheticScript({Device("A", {}), Device("B", {"b0"})});
    Delivery delivery;
    Recording rec(delivery);
    ASSERT_NE(rec.channel, nullptr);
    Handle h = NewHandle(0);
    // There is a description only after SGPrepare, and at this point the channel has just been set
    // up.
    EXPECT_EQ(SGGetChannelSampleDescription(rec.channel, h), cantDoThatInCurrentMode);
    DisposeHandle(h);
    EXPECT_EQ(SGStartRecord(rec.s), cantDoThatInCurrentMode);
    // B has one input, number 0, so 1 is just past the end and -1 just before the start.
    EXPECT_EQ(SGSetChannelDeviceInput(rec.channel, 1), paramErr);
    EXPECT_EQ(SGSetChannelDeviceInput(rec.channel, -1), paramErr);
    const unsigned char unknown[] = "\x01Z";
    // Split for the same reason as any hex escape followed by A to F: "\x01A" would be the single
    // byte 1A.
    const unsigned char noInputs[] = "\x01"
                                     "A";
    EXPECT_EQ(SGSetChannelDevice(rec.channel, unknown), noDeviceForChannel);
    // A is in the list but has no inputs, so it cannot be opened and gets the same answer as an
    // unknown name.
    EXPECT_EQ(SGSetChannelDevice(rec.channel, noInputs), noDeviceForChannel);
    Str255 device{};
    ASSERT_EQ(SGGetChannelDeviceAndInputNames(rec.channel, device, nullptr, nullptr), noErr);
    EXPECT_EQ(Text(device), "B"); // the channel kept its camera
    // Top and bottom are both 10, so the height is 0 although the width is 10.
    const Rect empty{10, 10, 10, 20};
    EXPECT_EQ(SGSetChannelBounds(rec.channel, &empty), paramErr);
    EXPECT_EQ(SGSetDataRef(rec.s, nullptr, 0, seqGrabToDisk), paramErr);
    SGChannel sound = nullptr;
    EXPECT_EQ(SGNewChannel(rec.s, FOUR_CHAR_CODE("soun"), &sound), couldntGetRequiredComponent);
    EXPECT_EQ(SGPrepare(rec.s, true, false), cantDoThatInCurrentMode);
    EXPECT_EQ(SGIdle(nullptr), paramErr);

    // Preparing needs a world.
    SeqGrabComponent bare = OpenDefaultSequenceGrabber();
    // Goes through Recording's set-up except for SGSetGWorld and the bounds and data procedure, up
    // to the SGPrepare that is refused.
    ASSERT_EQ(SGInitialize(bare), noErr);
    ASSERT_EQ(SGSetDataRef(bare, nullptr, 0, seqGrabDontMakeMovie), noErr);
    SGChannel c = nullptr;
    ASSERT_EQ(SGNewChannel(bare, VideoMediaType, &c), noErr);
    ASSERT_EQ(SGSetChannelUsage(c, seqGrabRecord), noErr);
    EXPECT_EQ(SGPrepare(bare, false, true), cantDoThatInCurrentMode);
    CloseSequenceGrabber(bare);
}

TEST_F(SequenceGrabberTest, ACameraThatCannotStartIsPassedByForTheNextOne)
{
    // A real camera busy in another program: it opens and takes a format, but gives no buffers.
    FakeV4L2Device::Script busy;
    busy.card = "Busy Camera";
    busy.busyAt = "REQBUFS";
    FakeV4L2Device fake(busy);
    // Must come before the Recording, whose SGNewChannel looks for a camera and opens it.
    fake.Install();
    SetOnlySyntheticCameraForTesting(false);
    SetSyntheticScript({Device("Cam", {"in"})});
    Delivery delivery;
    Recording rec(delivery);
    ASSERT_NE(rec.channel, nullptr);
    Str255 device{};
    ASSERT_EQ(SGGetChannelDeviceAndInputNames(rec.channel, device, nullptr, nullptr), noErr);
    // Real cameras come before scripted ones, and opening this one works, so it is the default.
    // The trouble shows up at Start.
    EXPECT_EQ(Text(device), "Busy Camera");
    EXPECT_EQ(rec.Start(), deviceCantMeetRequest);
    EXPECT_EQ(fake.MappedBuffers(), 0u);

    // The next channel passes the busy camera by; the one after that, when the test picture has
    // gone too, tries it again.
    ASSERT_EQ(SGDisposeChannel(rec.s, rec.channel), noErr);
    SGChannel next = nullptr;
    ASSERT_EQ(SGNewChannel(rec.s, VideoMediaType, &next), noErr);
    ASSERT_EQ(SGGetChannelDeviceAndInputNames(next, device, nullptr, nullptr), noErr);
    EXPECT_EQ(Text(device), "Cam");
    // Bounds and usage belong to the channel and have to be set again for a new one. The world and
    // the data procedure were given to the grabber and carry over, which is why delivery counts
    // this channel's frame.
    const Rect bounds{0, 0, 48, 64};
    ASSERT_EQ(SGSetChannelBounds(next, &bounds), noErr);
    ASSERT_EQ(SGSetChannelUsage(next, seqGrabRecord), noErr);
    ASSERT_EQ(SGPrepare(rec.s, false, true), noErr);
    ASSERT_EQ(SGStartRecord(rec.s), noErr);
    ASSERT_EQ(SGIdle(rec.s), noErr);
    EXPECT_EQ(delivery.calls, 1);

    ASSERT_EQ(SGDisposeChannel(rec.s, next), noErr);
    // An empty script means no synthetic camera at all, unlike ResetSyntheticScript, which brings
    // the built-in one back.
    SetSyntheticScript({});
    ASSERT_EQ(SGNewChannel(rec.s, VideoMediaType, &next), noErr);
    ASSERT_EQ(SGGetChannelDeviceAndInputNames(next, device, nullptr, nullptr), noErr);
    // Passing a camera by is a preference and not a ban: with nothing else left, the busy one is
    // chosen again.
    EXPECT_EQ(Text(device), "Busy Camera");
}

TEST_F(SequenceGrabberTest, NamesReachTheListAsUtf8)
{
    // UTF-8 passes unchanged; other bytes (an 8-bit name, a stray continuation byte, an
    // overlong form) are read as Latin-1.
    struct Case {
        std::string reported;
        std::string listed;
    };
    // A Latin-1 byte from 80 up becomes two UTF-8 bytes: E9 turns into C3 A9, and 80 into C2 80.
    // One bad sequence makes the whole name Latin-1, so the cut-off E2 80 in the last case becomes
    // C3 A2 C2 80.
    const Case cases[] = {
        {"Cam\xC3\xA9ra \xE2\x80\x94 \xF0\x9F\x93\xB7",
         "Cam\xC3\xA9ra \xE2\x80\x94 \xF0\x9F\x93\xB7"},
        {"Cam\xE9ra", "Cam\xC3\xA9ra"},
        {"x\x80", "x\xC2\x80"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"cut \xE2\x80", "cut \xC3\xA2\xC2\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        // The same bytes serve as camera name and input name, so both are checked for the
        // conversion.
        SetSyntheticScript({Device(c.reported, {c.reported})});
        const std::vector<CaptureDeviceInfo> devices = ListCaptureDevices();
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].name, c.listed);
        EXPECT_EQ(devices[0].inputs[0], c.listed);
    }
}

TEST_F(SequenceGrabberTest, NamesAreCutOnWholeCharactersAndSizesBeyondTheLimitRefused)
{
    const std::string accented = "\xC3\xA9"; // é, two bytes
    std::string longName(62, 'x');
    longName += accented; // 64 bytes: the cut at 63 would split the é
    std::string repeated;
    for (int i = 0; i < 40; ++i)
        repeated += accented;
    // The input is 61 + 2 + 1 = 64 bytes. Its é ends exactly at byte 63, so it stays and only the
    // "!" is cut. The repeated name is 80 bytes, and two cameras share it.
    SetSyntheticScript({Device(longName, {std::string(61, 'i') + accented + "!"}),
                        Device(repeated, {"in"}), Device(repeated, {"in"})});
    const std::vector<CaptureDeviceInfo> devices = ListCaptureDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, std::string(62, 'x'));
    EXPECT_EQ(devices[0].inputs[0], std::string(61, 'i') + accented);
    // 31 characters of two bytes make 62 bytes; a 32nd would need 64, past the limit of 63.
    std::string cut;
    for (int i = 0; i < 31; ++i)
        cut += accented;
    EXPECT_EQ(devices[1].name, cut);
    // The suffix has to fit within the 63 bytes too: " #2" takes 3, which leaves 60, or 30 whole
    // characters.
    EXPECT_EQ(devices[2].name, cut.substr(0, 60) + " #2");

    Delivery delivery;
    Recording rec(delivery);
    ASSERT_NE(rec.channel, nullptr);
    // Each of these two is one past the limit on one side alone, so width and height are checked
    // separately. The limit itself is still accepted on both sides at once.
    const Rect tooWide{0, 0, 480, kCaptureMaxFrameSide + 1};
    const Rect tooTall{0, 0, kCaptureMaxFrameSide + 1, 640};
    const Rect largest{0, 0, kCaptureMaxFrameSide, kCaptureMaxFrameSide};
    EXPECT_EQ(SGSetChannelBounds(rec.channel, &tooWide), paramErr);
    EXPECT_EQ(SGSetChannelBounds(rec.channel, &tooTall), paramErr);
    EXPECT_EQ(SGSetChannelBounds(rec.channel, &largest), noErr);
}
