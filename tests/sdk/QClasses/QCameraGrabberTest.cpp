/*
 * Drives the camera grabber against scripted synthetic devices and looks at the outcome in pixels,
 * drawn statuses, return codes and log text. A script has to be set before the grabber opens;
 * after OpenInitialize and StartRecord, calls to Idle deliver the frames. The same Idle also
 * reopens a camera that was lost, stopped or late, so many tests are counted in idles. The script
 * and the synthetic-camera switch live outside the grabber, which is why the fixture resets them
 * after a test. The last part checks the modal-dialog filter functions without a camera.
 */
#include "QClasses/QCameraGrabber.h"

#include "LogCapture.h"
#include "QuickTime/CaptureLimits.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/QuickDrawText.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace SGCapture;

namespace {

// Builds a script for one device. The default picture of 64 by 48 is smaller than kFrame, so
// frames are scaled up in most tests. An empty input list makes a device without a usable camera.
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

// Turns a Pascal string into text by its length byte, so no terminator is needed.
std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Records the statuses drawn, and still draws them.
class RecordingGrabber : public QCameraGrabber {
public:
    // Notes the status before passing it on, so the list keeps the order of drawing. In the tests
    // 0 stands for no camera, 1 for connecting and 2 for connected.
    void DrawCameraStatusInFrameBuffer(CameraStatus status) override
    {
        statuses.push_back(status);
        QCameraGrabber::DrawCameraStatusInFrameBuffer(status);
    }
    std::vector<int> statuses;
};

// Finds a row through the row bytes of the pixel map, since rows may be wider than the visible
// pixels. The cast widens y before the multiplication.
std::uint32_t PixelAt(const QGWorld& world, int x, int y)
{
    PixMapHandle pm = world.GetPixMapHandle();
    const Ptr row = GetPixBaseAddr(pm) + static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(pm);
    return PixelARGB::LoadAt(row, x);
}

// Wipes the picture to opaque black. Tests call it before an Idle so that a coloured pixel
// afterwards must come from a new frame, not from an old one.
void FillBlack(const QGWorld& world)
{
    PixMapHandle pm = world.GetPixMapHandle();
    const QClasses::QRect bounds = world.Bounds();
    for (int y = 0; y < bounds.Height(); ++y)
        for (int x = 0; x < bounds.Width(); ++x)
            PixelARGB::StoreAt(GetPixBaseAddr(pm) +
                                   static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(pm),
                               x, 0xFF000000u);
}

bool Near(std::uint32_t pixel, int r, int g, int b, int tolerance)
{
    // The channels are made signed before subtracting; an unsigned difference below zero would
    // wrap to a huge value.
    return std::abs(static_cast<int>(PixelARGB::Red(pixel)) - r) <= tolerance &&
           std::abs(static_cast<int>(PixelARGB::Green(pixel)) - g) <= tolerance &&
           std::abs(static_cast<int>(PixelARGB::Blue(pixel)) - b) <= tolerance;
}

// Bar 4 of the synthetic picture, which no status text or fill looks like.
bool IsMagenta(std::uint32_t pixel)
{
    // Loose bounds allow for the losses of video conversion. Tests probe x = 90 of 160 pixels: 90
    // * 8 / 160 is 5 when rounded up, so the point lies in the middle of bar 4, counted from 0.
    return PixelARGB::Red(pixel) > 150 && PixelARGB::Green(pixel) < 60 &&
           PixelARGB::Blue(pixel) > 150;
}

std::string Camera(const QSGDeviceList::InputIterator& it)
{
    return Text(it.deviceName) + "/" + Text(it.inputName);
}

// Answers "none" when no camera is current, so that a failed lookup shows up as a readable
// mismatch.
std::string Current(QCameraGrabberBase& grabber)
{
    QSGDeviceList::InputIterator it;
    return grabber.GetCurrentCamera(it) ? Camera(it) : "none";
}

// A Rect lists top, left, bottom and right, so this one is 160 wide and 120 high.
const Rect kFrame{0, 0, 120, 160};

// Makes the synthetic devices the sole cameras for a test, so that hardware on the machine can't
// change the outcome, and undoes this afterwards.
class QCameraGrabberTest : public ::testing::Test {
protected:
    void SetUp() override { SetOnlySyntheticCameraForTesting(true); }
    void TearDown() override
    {
        ResetSyntheticScript();
        SetOnlySyntheticCameraForTesting(false);
    }
    // Opens and starts recording; the grabber then delivers a frame on every idle.
    void OpenAndStart(QCameraGrabberBase& grabber, const Rect& frame = kFrame)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on and may then fail in
        // later checks.
        ASSERT_EQ(grabber.OpenInitialize(frame, k32ARGBPixelFormat, nullptr), noErr);
        ASSERT_EQ(grabber.StartRecord(), noErr);
    }
};

} // namespace

TEST_F(QCameraGrabberTest, OpenDrawsConnectingThenConnectedAndBuildsTheFrameBuffer)
{
    SetSyntheticScript({Device("Cam", {"in"})});
    RecordingGrabber grabber;
    ASSERT_EQ(grabber.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr), noErr);
    EXPECT_TRUE(grabber.IsCameraOpen());
    // Exactly two statuses, in this order: connecting first, then connected.
    EXPECT_EQ(grabber.statuses, (std::vector<int>{1, 2}));
    ASSERT_TRUE(grabber.IsFrameBufferConstructed());
    EXPECT_TRUE(
        grabber.FrameBuffer().IsSizePixelFormat(QClasses::QRect(kFrame), k32ARGBPixelFormat));

    // The texts as drawn by hand into a blank world of the same size, at the same place.
    QGWorld expected;
    // The size is given as width and height, the reverse of the order in kFrame.
    ASSERT_TRUE(expected.Construct(QClasses::QSize(160, 120), k32ARGBPixelFormat));
    {
        // Drawing goes to this world while the object lives; the block ends before the pixels are
        // compared.
        TQDrawInto<QGWorld> into(expected);
        // Colour channels have 16 bits here. 0xE000 keeps 0xE0 as its upper byte, which gives the
        // pixel 0xFFE0E0E0 counted below.
        const RGBColor grey{0xE000, 0xE000, 0xE000};
        RGBForeColor(&grey);
        const QClasses::QRect at = QClasses::QRect(kFrame).GetCenteredRectScaled(0.5f);
        // Each text starts with its length: 0x13 is 19 characters and 0x11 is 17. The literals are
        // split after the length because the C that follows is a hexadecimal digit and would be
        // read as part of the escape. The second text is drawn over the first without erasing it,
        // as the comparison expects.
        for (const char* text : {"\x13"
                                 "C O N N E C T I N G",
                                 "\x11"
                                 "C O N N E C T E D"}) {
            MoveTo(at.left, at.bottom);
            DrawString(reinterpret_cast<ConstStringPtr>(text));
        }
    }
    int lit = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            ASSERT_EQ(PixelAt(grabber.FrameBuffer(), x, y), PixelAt(expected, x, y))
                << x << "," << y;
            lit += PixelAt(expected, x, y) == 0xFFE0E0E0u;
        }
    }
    // Two blank worlds would also be equal, so a minimum number of lit pixels proves that text was
    // drawn.
    EXPECT_GT(lit, 100);

    EXPECT_STREQ(QCameraGrabQGWorld::CameraStatusText(QCameraGrabberBase::kConnecting),
                 "C O N N E C T I N G");
    EXPECT_STREQ(QCameraGrabQGWorld::CameraStatusText(QCameraGrabberBase::kConnected),
                 "C O N N E C T E D");
    EXPECT_STREQ(QCameraGrabQGWorld::CameraStatusText(QCameraGrabberBase::kNoCamera),
                 "N O   C A M E R A");
}

TEST_F(QCameraGrabberTest, ReopeningKeepsTheWorldOfTheSameSizeAndRebuildsAnother)
{
    SetSyntheticScript({Device("Cam", {"in"})});
    QCameraGrabber grabber;
    ASSERT_EQ(grabber.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr), noErr);
    // The pointer serves as identity: the same size has to keep the same world, so pointers handed
    // out earlier stay usable across a reopening.
    const GWorldPtr first = grabber.GetFrameBufferGWorldPtr();
    ASSERT_EQ(grabber.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr), noErr);
    EXPECT_EQ(grabber.GetFrameBufferGWorldPtr(), first);
    const Rect bigger{0, 0, 240, 320};
    ASSERT_EQ(grabber.OpenInitialize(bigger, k32ARGBPixelFormat, nullptr), noErr);
    EXPECT_TRUE(
        grabber.FrameBuffer().IsSizePixelFormat(QClasses::QRect(bigger), k32ARGBPixelFormat));
}

TEST_F(QCameraGrabberTest, FramesAreDecodedAndScaledIntoTheWholeFrameBuffer)
{
    // A 320 × 240 camera into a 640 × 480 buffer.
    SetSyntheticScript({Device("Cam", {"in"}, 320, 240)});
    QCameraGrabber grabber;
    // The Rect gives 480 as bottom and 640 as right, so the picture is doubled in both directions.
    OpenAndStart(grabber, Rect{0, 0, 480, 640});
    ASSERT_EQ(grabber.Idle(), noErr);
    const QGWorld& fb = grabber.FrameBuffer();
    // Frame 0: eight bars (the first light grey, the last black), a white column at the left
    // edge and a black row at the top, each twice their camera size. Tolerance: video-range
    // conversion and chroma rounding.
    const int probeY = 240;
    // Each bar is 80 pixels wide in the buffer. The probe at 60 lies in bar 0, to the right of the
    // white column, and the one at 620 in bar 7.
    EXPECT_TRUE(Near(PixelAt(fb, 60, probeY), 191, 191, 191, 6))
        << std::hex << PixelAt(fb, 60, probeY);
    EXPECT_TRUE(Near(PixelAt(fb, 620, probeY), 0, 0, 0, 6)) << std::hex << PixelAt(fb, 620, probeY);
    EXPECT_TRUE(Near(PixelAt(fb, 10, probeY), 255, 255, 255, 6));
    EXPECT_TRUE(Near(PixelAt(fb, 300, 8), 0, 0, 0, 6));
    // Bar 1 (yellow: red and green high, blue low) sits at 1/8 to 2/8 of the width.
    const std::uint32_t yellow = PixelAt(fb, 120, probeY);
    EXPECT_GT(PixelARGB::Red(yellow), 150u);
    EXPECT_GT(PixelARGB::Green(yellow), 150u);
    EXPECT_LT(PixelARGB::Blue(yellow), 60u);
    // Steps across the bottom row, index 479. An alpha of 255 there shows that scaling filled the
    // buffer down to its end.
    for (int x = 0; x < 640; x += 37)
        EXPECT_EQ(PixelARGB::Alpha(PixelAt(fb, x, 479)), 255u) << x; // reaches the bottom row

    // The next frame moves: the white column has left the edge.
    ASSERT_EQ(grabber.Idle(), noErr);
    // Looks near the left edge, inside the area the white column covered in frame 0.
    EXPECT_FALSE(Near(PixelAt(fb, 4, probeY), 255, 255, 255, 6));
}

TEST_F(QCameraGrabberTest, ShortFrameIsRefusedAndLeavesThePictureAlone)
{
    SyntheticDeviceScript script = Device("Cam", {"in"});
    // Frames are counted from 0, so the first Idle gets a whole frame and the second the short
    // one.
    script.shortFrames = {1};
    SetSyntheticScript({script});
    QCameraGrabber grabber;
    OpenAndStart(grabber);
    ASSERT_EQ(grabber.Idle(), noErr);
    const std::uint32_t before = PixelAt(grabber.FrameBuffer(), 80, 60);
    LogCapture log;
    EXPECT_EQ(grabber.Idle(), codecBadDataErr);
    // The return code isn't enough: a partly decoded frame would already have changed this pixel.
    EXPECT_EQ(PixelAt(grabber.FrameBuffer(), 80, 60), before);
    EXPECT_TRUE(grabber.IsCameraOpen());
    EXPECT_EQ(grabber.Idle(), noErr); // the next whole frame comes through
}

TEST_F(QCameraGrabberTest, WithoutCameraTheOpenRoadEndsWithNoCameraAndAutoOpenRetries)
{
    SyntheticDeviceScript late = Device("Late", {"in"});
    // The open and the first two idles find nothing; the third idle, the fourth attempt in all,
    // finds the camera.
    late.appearsAfterListings = 3;
    SetSyntheticScript({late});
    RecordingGrabber grabber;
    LogCapture log;
    EXPECT_EQ(grabber.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr), noDeviceForChannel);
    EXPECT_FALSE(grabber.IsCameraOpen());
    // The frame buffer is built even without a camera, as the "no camera" text needs somewhere to
    // go and auto-open depends on it.
    EXPECT_TRUE(grabber.IsFrameBufferConstructed());
    // Connecting isn't drawn at all when there is no camera to connect to.
    EXPECT_EQ(grabber.statuses, (std::vector<int>{0}));
    EXPECT_NE(log.Text().find("VERIFY FAILED:  code : IsCameraOpen()"), std::string::npos);

    // Each idle tries again; the camera plugged in later opens, records, and delivers at once.
    EXPECT_EQ(grabber.Idle(), noDeviceForChannel);
    EXPECT_EQ(grabber.Idle(), noDeviceForChannel);
    EXPECT_EQ(grabber.Idle(), noErr);
    EXPECT_TRUE(grabber.IsCameraOpen());
    EXPECT_EQ(Current(grabber), "Late/in");
    // One Idle finds the camera, opens it, starts recording and delivers a frame.
    EXPECT_TRUE(IsMagenta(PixelAt(grabber.FrameBuffer(), 90, 60)));

    // Listing the cameras needs a component; after Close there is none.
    grabber.Close();
    QSGDeviceList list;
    // Close drops the component and the frame buffer alike, so listing fails here, and the Idle
    // below does nothing and reports no error.
    EXPECT_FALSE(grabber.GetCameraInputList(list));
    EXPECT_FALSE(grabber.IsFrameBufferConstructed());
    EXPECT_EQ(grabber.Idle(), noErr); // no frame buffer: auto-open rests
}

TEST_F(QCameraGrabberTest, AutoOpenAfterStopAndAfterTheComponentWasLost)
{
    SetSyntheticScript({Device("Cam", {"in"})});
    QCameraGrabber grabber;
    OpenAndStart(grabber);
    ASSERT_EQ(grabber.Idle(), noErr);

    // Says how the camera is lost, whether auto-open is on, and whether the next Idle should bring
    // it back.
    struct Case {
        const char* what;
        bool autoOpen;
        bool loseComponent;
        bool reopens;
    };
    const Case cases[] = {
        {"stopped, auto-open on", true, false, true},
        {"stopped, auto-open off", false, false, false},
        {"component lost, auto-open on", true, true, true},
    };
    for (const Case& c : cases) {
        // CloseIF takes away the component but leaves the frame buffer, which is what lets
        // auto-open work afterwards.
        if (c.loseComponent)
            grabber.CloseIF();
        else
            ASSERT_EQ(grabber.StopRecord(), noErr) << c.what;
        ASSERT_FALSE(grabber.IsCameraOpen()) << c.what;
        grabber.SetAutoOpenCameraPluggedIn(c.autoOpen);
        FillBlack(grabber.FrameBuffer());
        // No error is expected in the case with auto-open off either: resting isn't a failure.
        EXPECT_EQ(grabber.Idle(), noErr) << c.what;
        EXPECT_EQ(grabber.IsCameraOpen(), c.reopens) << c.what;
        // Reopened means recording too: a frame reached the buffer in the same idle.
        EXPECT_EQ(IsMagenta(PixelAt(grabber.FrameBuffer(), 90, 60)), c.reopens) << c.what;
        if (!c.reopens) {
            // Brings the camera back so that the next case again starts from a recording grabber.
            grabber.SetAutoOpenCameraPluggedIn(true);
            ASSERT_EQ(grabber.Idle(), noErr);
            ASSERT_TRUE(grabber.IsCameraOpen());
        }
    }
}

TEST_F(QCameraGrabberTest, UnpluggedCameraIsClosedAndTheNextOneOpens)
{
    SyntheticDeviceScript first = Device("First", {"in"});
    // Frame 0 still arrives. The second Idle meets the unplugged device, closes it and reports the
    // error.
    first.unplugAtFrame = 1;
    SetSyntheticScript({first, Device("Second", {"in"})});
    RecordingGrabber grabber;
    OpenAndStart(grabber);
    EXPECT_EQ(Current(grabber), "First/in");
    ASSERT_EQ(grabber.Idle(), noErr);
    LogCapture log;
    EXPECT_EQ(grabber.Idle(), noDeviceForChannel);
    EXPECT_FALSE(grabber.IsCameraOpen());
    EXPECT_EQ(grabber.statuses.back(), 0);
    // Closing and reopening take separate idles: the one above ended with "no camera", and this
    // one goes on to the second device.
    EXPECT_EQ(grabber.Idle(), noErr);
    EXPECT_EQ(Current(grabber), "Second/in");
}

TEST_F(QCameraGrabberTest, ACameraThatDoesNotStartIsClosedAndAutoOpenGoesOnToTheNext)
{
    // Two ways for a camera to fail, at different steps: while it is configured, or when recording
    // starts.
    struct Case {
        const char* what;
        bool failsToConfigure; // no format it can deliver; else busy when started
    };
    for (const Case& c : {Case{"no usable format", true}, Case{"busy", false}}) {
        SyntheticDeviceScript first = Device("First", {"in"});
        (c.failsToConfigure ? first.configureError : first.startError) = deviceCantMeetRequest;
        SetSyntheticScript({first, Device("Second", {"in"})});
        RecordingGrabber grabber;
        LogCapture log;
        // A configuration error already comes out of the open, while a busy device opens well and
        // fails in StartRecord.
        const OSErr opened = grabber.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr);
        // Carries an opening error on, so both cases can be checked against the same code below;
        // StartRecord isn't called after a failed open.
        const OSErr started = opened == noErr ? grabber.StartRecord() : opened;
        EXPECT_EQ(opened, c.failsToConfigure ? OSErr{deviceCantMeetRequest} : OSErr{noErr})
            << c.what;
        EXPECT_EQ(started, deviceCantMeetRequest) << c.what;
        EXPECT_FALSE(grabber.IsCameraOpen()) << c.what;
        EXPECT_EQ(grabber.statuses.back(), 0) << c.what; // "no camera", not "connecting"
        EXPECT_NE(log.Text().find("camera First (in) did not start"), std::string::npos) << c.what;

        // The next idle opens the second camera, and its pictures arrive.
        FillBlack(grabber.FrameBuffer());
        EXPECT_EQ(grabber.Idle(), noErr) << c.what;
        EXPECT_EQ(Current(grabber), "Second/in") << c.what;
        EXPECT_TRUE(IsMagenta(PixelAt(grabber.FrameBuffer(), 90, 60))) << c.what;
        // Wipes again to show that the camera keeps delivering after the Idle that opened it.
        FillBlack(grabber.FrameBuffer());
        EXPECT_EQ(grabber.Idle(), noErr) << c.what;
        EXPECT_TRUE(IsMagenta(PixelAt(grabber.FrameBuffer(), 90, 60))) << c.what;
    }
}

TEST_F(QCameraGrabberTest, ALoneCameraThatDoesNotStartIsTriedAgainOnEveryIdle)
{
    SyntheticDeviceScript busy = Device("Busy", {"in"});
    // The device can be opened and configured; just the start is refused, so OpenInitialize
    // succeeds below.
    busy.startError = deviceCantMeetRequest;
    SetSyntheticScript({busy});
    QCameraGrabber grabber;
    LogCapture log;
    ASSERT_EQ(grabber.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr), noErr);
    EXPECT_EQ(grabber.StartRecord(), deviceCantMeetRequest);
    for (int i = 0; i < 2; ++i) {
        // With no other camera to go on to, the same one is opened again, fails at the start and
        // is closed, and the error comes back from Idle.
        EXPECT_EQ(grabber.Idle(), deviceCantMeetRequest);
        EXPECT_FALSE(grabber.IsCameraOpen());
    }
    std::size_t attempts = 0;
    // Searches again from one character past the last hit, so a report is counted once.
    for (std::size_t at = 0; (at = log.Text().find("did not start", at)) != std::string::npos; ++at)
        ++attempts;
    // One attempt comes from StartRecord and two from the idles.
    EXPECT_EQ(attempts, 3u);
}

TEST_F(QCameraGrabberTest, FrameBuffersBeyondTheCaptureLimitAreRefusedAndTheOldOneKept)
{
    SetSyntheticScript({Device("Cam", {"in"})});
    QCameraGrabber grabber;
    OpenAndStart(grabber);
    // Kept for comparison: a refused size must not replace or free the world that is in use.
    const GWorldPtr world = grabber.GetFrameBufferGWorldPtr();
    LogCapture log;
    // The first two go one past the side limit, in width and then in height. The third is large
    // both ways; at four bytes a pixel it would need 3.6 billion bytes.
    for (const Rect& huge : {Rect{0, 0, 480, kCaptureMaxFrameSide + 1},
                             Rect{0, 0, kCaptureMaxFrameSide + 1, 640}, Rect{0, 0, 30000, 30000}}) {
        EXPECT_EQ(grabber.OpenInitialize(huge, k32ARGBPixelFormat, nullptr), paramErr);
        EXPECT_EQ(grabber.GetFrameBufferGWorldPtr(), world);
    }
    EXPECT_NE(log.Text().find(" code : CreateFrameBuffer"), std::string::npos);
}

TEST_F(QCameraGrabberTest, CameraWalkHasNoWrapAndSwitchesBetweenInputsAndDevices)
{
    // Device A has no inputs, so the walk begins at B/b0. The order is b0, b1, c0.
    SetSyntheticScript({Device("A", {}), Device("B", {"b0", "b1"}), Device("C", {"c0"})});
    QCameraGrabber grabber;
    OpenAndStart(grabber);
    EXPECT_EQ(grabber.GetCameraCount(), 3);
    EXPECT_EQ(Current(grabber), "B/b0");

    QSGDeviceList::InputIterator it;
    ASSERT_TRUE(grabber.GetFirstCamera(it));
    EXPECT_EQ(Camera(it), "B/b0");
    // At either end the step is refused instead of going round to the other side.
    EXPECT_FALSE(grabber.GetPrevCamera(it));
    ASSERT_TRUE(grabber.GetLastCamera(it));
    EXPECT_EQ(Camera(it), "C/c0");
    EXPECT_FALSE(grabber.GetNextCamera(it));
    ASSERT_TRUE(grabber.GetCameraWithDeviceInputName(it, "b1"));
    EXPECT_EQ(Camera(it), "B/b1");
    // Input names are compared with regard to case, so "B1" doesn't match "b1".
    EXPECT_FALSE(grabber.GetCameraWithDeviceInputName(it, "B1"));

    // Pairs the expected answer with the camera in use afterwards. Starting at b0, the first step
    // stays on the device, the second changes it, and the third is refused and keeps c0.
    const std::vector<std::pair<bool, std::string>> walk = {
        {true, "B/b1"}, {true, "C/c0"}, {false, "C/c0"}};
    for (const auto& [moved, where] : walk) {
        EXPECT_EQ(grabber.UseNextCamera(), moved) << where;
        EXPECT_EQ(Current(grabber), where);
        EXPECT_EQ(grabber.Idle(), noErr) << where; // still recording
    }
    // The way back from c0 passes b1 and b0; a third step is refused.
    EXPECT_TRUE(grabber.UsePrevCamera());
    EXPECT_EQ(Current(grabber), "B/b1");
    EXPECT_TRUE(grabber.UsePrevCamera());
    EXPECT_FALSE(grabber.UsePrevCamera());
    EXPECT_EQ(Current(grabber), "B/b0");
}

TEST_F(QCameraGrabberTest, SwitchRefusesTheCurrentCameraAndInvalidInputs)
{
    SetSyntheticScript({Device("B", {"b0", "b1"})});
    QCameraGrabber grabber;
    OpenAndStart(grabber);
    LogCapture log;
    QSGDeviceList::InputIterator current;
    ASSERT_TRUE(grabber.GetCurrentCamera(current));
    // The current camera is a valid input, yet switching to it is refused, and the refusal must
    // not stop the recording.
    EXPECT_EQ(grabber.SwitchToCamera(current), paramErr);
    EXPECT_EQ(grabber.Idle(), noErr); // still recording

    QSGDeviceList::InputIterator beyond = current;
    // The inputs are numbered 0 and 1, so 2 is the first one past the end.
    beyond.input = 2;
    EXPECT_EQ(grabber.SwitchToCamera(beyond), paramErr);
    QSGDeviceList::InputIterator noDevice = current;
    // There is one device, number 0, so this index points past the list.
    noDevice.device = 3;
    EXPECT_EQ(grabber.SwitchToCamera(noDevice), paramErr);
    EXPECT_TRUE(grabber.IsCameraOpen());
    // Neither refusal may close or change the camera, which means the input has to be checked
    // before the old one is let go.
    EXPECT_EQ(Current(grabber), "B/b0");
    EXPECT_NE(log.Text().find(" code : deviceList.IsValidDeviceInput(camera_input)"),
              std::string::npos);
}

TEST_F(QCameraGrabberTest, SingleCameraAndClosedGrabberAnswerQuietly)
{
    SetSyntheticScript({Device("Cam", {"in"})});
    QCameraGrabber grabber;
    LogCapture log;
    QSGDeviceList list;
    EXPECT_FALSE(grabber.GetCameraInputList(list)); // no component yet
    // Without a component there is nothing to walk, and the answer is a plain false.
    EXPECT_FALSE(grabber.UseNextCamera());
    OpenAndStart(grabber);
    EXPECT_FALSE(grabber.UseNextCamera());
    EXPECT_FALSE(grabber.UsePrevCamera());
    EXPECT_EQ(Current(grabber), "Cam/in");
    EXPECT_TRUE(grabber.GetCameraInputList(list));

    // The last argument carries the grabber object. With null there, the callback has to report
    // and return before using it.
    EXPECT_EQ(QSequenceGrabber::sDataProc(nullptr, nullptr, 0, nullptr, 0, 0, 0, nullptr),
              paramErr);
    EXPECT_NE(log.Text().find(" code : refCon_pThis"), std::string::npos);
    // The device name in this log text is followed by a space, but "inputName" by the name
    // directly, so the expected text reads "inputNamein".
    EXPECT_NE(log.Text().find("QCameraGrabberBase::GetVideoSampleDescription deviceName:Cam "
                              "inputNamein inputNumber:0\n"),
              std::string::npos);
}

namespace {

// Counts the calls, sets an item number and claims events of kind 1, so a test can see that both
// the output and the answer travel back through the static function.
class FilteringGrabber : public QSequenceGrabber {
public:
    bool OnThisModalDialogFilter(DialogRef, EventRecord* event, SInt16* itemHit) override
    {
        ++calls;
        *itemHit = 7;
        return event->what == 1;
    }
    int calls = 0;
};

// The modal-dialog filter statics: the procedure pointer reaches the object's filter, a null
// object is reported and answers false, and the default filter takes only the dialog's own
// update event.
TEST(QSequenceGrabberDialogFilter, StaticsReachTheObjectAndTheDefaultTakesUpdates)
{
    EXPECT_EQ(QSequenceGrabber::sModalDialogFilterProcPtr, &QSequenceGrabber::sModalDialogFilter);
    FilteringGrabber grabber;
    EventRecord mouseDown;
    mouseDown.what = 1;
    SInt16 item = 0;
    // The object goes in as the last argument, and the static function finds the overridden filter
    // through it.
    EXPECT_TRUE(QSequenceGrabber::sModalDialogFilterProcPtr(nullptr, &mouseDown, &item, &grabber));
    EXPECT_EQ(grabber.calls, 1);
    EXPECT_EQ(item, 7);
    {
        LogCapture log;
        EXPECT_FALSE(QSequenceGrabber::sModalDialogFilter(nullptr, &mouseDown, &item, nullptr));
        EXPECT_NE(log.Text().find("refCon_pThis"), std::string::npos) << log.Text();
    }
    QSequenceGrabber plain;
    // The same event given to a grabber without an override isn't claimed.
    EXPECT_FALSE(QSequenceGrabber::sModalDialogFilter(nullptr, &mouseDown, &item, &plain));

    // An invented address that serves as identity; the test itself doesn't read through it.
    auto* dialog = reinterpret_cast<DialogRef>(std::uintptr_t{0x1000});
    struct Case {
        UInt16 what;
        std::uintptr_t message;
        bool handled;
    };
    // The event has to be an update and its message has to name this dialog. The second case fails
    // on the message alone, the last two on the kind alone.
    for (const Case c : {Case{updateEvt, 0x1000, true}, Case{updateEvt, 0x2000, false},
                         Case{nullEvent, 0x1000, false}, Case{1, 0x1000, false}}) {
        EventRecord event;
        event.what = c.what;
        event.message = c.message;
        EXPECT_EQ(QSequenceGrabber::DefaultWindowModalDialogFilter(nullptr, dialog, &event, &item),
                  c.handled)
            << "event " << c.what << " for " << c.message;
    }
    // A missing event is answered with false, so the filter must test the pointer before reading
    // the kind.
    EXPECT_FALSE(QSequenceGrabber::DefaultWindowModalDialogFilter(nullptr, dialog, nullptr, &item));
}

} // namespace
