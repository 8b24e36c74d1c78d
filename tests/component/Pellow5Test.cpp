// Pellow5's parts in this process: host gates, the camera device with a scripted camera or none,
// and the digitizer through its entry point.
#include "component/CoreBundleyes.h"
#include "component/LeopardCamDevice.h"
#include "component/QLeopardCam.h"
#include "component/QSoftVDigX.h"

#include "Carbon/Gestalt.h"
#include "QVDigX/QVDigDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The host names itself before the component is first opened, as a host application does.
const bool sHostNamed = [] {
    // Runs while this file's static data is initialised, ahead of the test registrations further
    // down, so the name is set before a test can open the component. DigitizerTest checks
    // sHostNamed before opening.
    SetComponentHostBundleIdentifier("com.corvane.Pellow");
    return true;
}();

// Compares the frame with itself shifted by one byte: if the first byte is the value and each byte
// equals its neighbour, all of them are the value. The size must be at least 1, since the first
// byte is read and size - 1 would wrap for 0.
bool IsUniform(const char* frame, std::size_t size, UInt8 value)
{
    return static_cast<UInt8>(frame[0]) == value && std::memcmp(frame, frame + 1, size - 1) == 0;
}

// In 2vuy two pixels share four bytes, Cb Y Cr Y, and video black is chroma 0x80 with luma 0x10.
// The size must be a multiple of 4; a 640 by 480 frame has 614400 bytes, or 153600 such groups.
bool IsBlack2vuy(const char* frame, std::size_t size)
{
    for (std::size_t i = 0; i < size; i += 4)
        if (std::memcmp(frame + i, "\x80\x10\x80\x10", 4) != 0)
            return false;
    return true;
}

// Polls about every millisecond, for five seconds or a little more, then returns a last
// evaluation. A condition that comes true is therefore evaluated once more, so it has to stay true
// when repeated, and a variable it fills holds the result of that last call.
template <class Condition>
bool WaitUntil(Condition condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

// --- Host gates ---------------------------------------------------------------------------------

TEST(HostGates, ExclusionFirstThenInclusionIgnoringCaseThenSystemThenInstances)
{
    struct Case {
        const char* host; // null: the host has no identifier
        // Gestalt's form of the version, one hex digit each for the minor and the fix number:
        // 0x1050 is 10.5.0. 0x104F is the highest value below it and so tests the boundary.
        SInt32 systemVersion;
        SInt32 instances;
        QVDigHostGate expected;
    };
    // The rows cover a match that ignores case, a host whose name carries its own quotes, and a
    // longer name that merely begins with an entry and must not match. The row with version 0x1000
    // and 9 instances would fail the later gates too, so its result shows that exclusion is
    // decided first.
    const Case cases[] = {
        {"com.corvane.Pellow", 0x1050, 1, QVDigHostGate::kAccepted},
        {"COM.SKYPE.SKYPE", 0x1058, 1, QVDigHostGate::kAccepted},
        {"com.corvane.Tessamo.Lite", 0x1068, 1, QVDigHostGate::kAccepted},
        {"\"com.corvane.Tessamo.Home\"", 0x1050, 1, QVDigHostGate::kAccepted},
        {"com.apple.quicktimeplayer", 0x1050, 1, QVDigHostGate::kExcluded},
        {"com.apple.photobooth", 0x1050, 1, QVDigHostGate::kExcluded},
        {"com.apple.QuickTimePlayer", 0x1000, 9, QVDigHostGate::kExcluded}, // checked first
        {"com.other.app", 0x1050, 1, QVDigHostGate::kNotIncluded},
        {"com.corvane.Pellow.extra", 0x1050, 1, QVDigHostGate::kNotIncluded},
        {"", 0x1050, 1, QVDigHostGate::kNotIncluded},
        {nullptr, 0x1050, 1, QVDigHostGate::kNotIncluded},
        {"com.corvane.Pellow", 0x104F, 1, QVDigHostGate::kSystemTooOld},
        {"com.corvane.Pellow", 0x1050, 2, QVDigHostGate::kAlreadyOpen},
    };
    for (const Case& c : cases) {
        const CoreBundleyes exclude(sExcludeList, c.host);
        const CoreBundleyes include(sIncludeList, c.host);
        EXPECT_EQ(QVDigCheckHostGates(exclude, include, noErr, c.systemVersion, c.instances),
                  c.expected)
            << (c.host != nullptr ? c.host : "(none)");
    }
    // The same list serves as exclusion and inclusion list here. The result has to be kExcluded
    // even though the Gestalt call is given as failed, so exclusion comes before the system check.
    const CoreBundleyes list(sIncludeList, "com.corvane.Pellow");
    EXPECT_EQ(QVDigCheckHostGates(list, list, gestaltUndefSelectorErr, 0x1060, 1),
              QVDigHostGate::kExcluded);
    const CoreBundleyes none(sExcludeList, "com.corvane.Pellow");
    // With a Gestalt error the version handed over does not count: 0x1060 would pass by itself,
    // yet the system is taken as too old.
    EXPECT_EQ(QVDigCheckHostGates(none, list, gestaltUndefSelectorErr, 0x1060, 1),
              QVDigHostGate::kSystemTooOld);
    EXPECT_FALSE(list.IsMember());
}

TEST(HostGates, TheInclusionListInItsOrder)
{
    std::vector<std::string> entries;
    // The list ends at the kEndOfList marker, which is compared as a pointer and not as text, so a
    // list without it would be read past its end.
    for (const char* const* e = sIncludeList; *e != CoreBundleyes::kEndOfList; ++e)
        entries.emplace_back(*e);
    const std::vector<std::string> expected = {
        "com.corvane.Pellow",           "\"com.corvane.Tessamo.Studio\"",
        "\"com.corvane.Tessamo.Home\"", "com.corvane.Tessamo.Lite",
        "com.corvane.Tessamo.Studio",   "com.corvane.Tessamo.Home",
        "com.yahoo.messenger3",         "com.skype.skype",
    };
    // Compares order and length as well as the texts, so adding, removing or moving an entry needs
    // the same change here.
    EXPECT_EQ(entries, expected);
}

// --- The camera device --------------------------------------------------------------------------

// The clock the camera look-ups are paced by, moved by hand.
std::atomic<UInt64> sNow{1000000000};

// A plain function, because SetClockForTesting takes its address. The time stands still unless a
// test moves it, so a slow machine cannot make a look-up fall due. It is not reset between tests
// and simply runs on from where the last one left it.
UInt64 FakeNow()
{
    return sNow.load();
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLeopardCam::SetClockForTesting(&FakeNow);
        // The look-up reads mCamera at each call, so a test can plug in or exchange a camera while
        // the device is connected. Calls that find nothing are counted too, and an unplugged
        // camera is reported as none.
        QTCaptureDeviceSetSourceLookupForTesting([this] {
            ++mLookUps;
            return mCamera != nullptr && !mCamera->unplugged.load() ? mCamera : nullptr;
        });
    }
    void TearDown() override
    {
        // The shared device is closed first, while the clock and the look-up it was used with are
        // still in place. The look-up has to be removed afterwards because it captures this
        // fixture, which is about to be destroyed.
        QLeopardCam::closeSharedLeopardCamDevice();
        QTCaptureDeviceSetSourceLookupForTesting({});
        QLeopardCam::SetClockForTesting(nullptr);
    }
    // Moves the clock on far enough for the next look-up.
    static void NextLookUpIsDue() { sNow += QLeopardCam::kLookUpIntervalMicroseconds; }
    // A camera whose frame i has every byte equal to `base` + i.
    void Plug(UInt8 base, int intervalMicroseconds = 2000)
    {
        mCamera = std::make_shared<ScriptedCaptureSource>(
            "Scripted camera",
            [base](UInt64 index, std::vector<UInt8>& frame) {
                // The sum is cut to one byte, so it wraps: with base 0x40, frame 191 is filled
                // with 0xFF and frame 192 with 0.
                std::fill(frame.begin(), frame.end(), static_cast<UInt8>(base + index));
            },
            intervalMicroseconds);
    }
    // What one GetFrame call gave. The data is the device's own pointer and not a copy, so it has
    // to be read before the device is disconnected.
    struct Frame {
        OSErr result;
        UInt8 count;
        Ptr data;
        SInt32 size;
    };
    static Frame Get(LEOPARD_CAM_DEVICE& device)
    {
        // The outputs start at zero and null, so a call that fails without setting them leaves no
        // stray values behind.
        Frame f{noErr, 0, nullptr, 0};
        f.result = device.GetFrame(&f.count, &f.data, &f.size);
        return f;
    }

    std::shared_ptr<ScriptedCaptureSource> mCamera;
    std::atomic<int> mLookUps{0};
};

TEST_F(CameraTest, WithoutACameraFramesAreFilledWithTheFrameCounter)
{
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    EXPECT_STREQ(device.DeviceName(), "Built-in iSight");
    // 257 frames take the one-byte counter past its wrap: frame 255 is filled with 0xFF, frame 256
    // with 0 and frame 257 with 1.
    for (int i = 1; i <= 257; ++i) {
        const Frame f = Get(device);
        ASSERT_EQ(f.result, noErr);
        ASSERT_EQ(f.count, 1);
        // 640 * 480 pixels at 2 bytes each make 614400.
        ASSERT_EQ(f.size, 614400);
        ASSERT_TRUE(IsUniform(f.data, 614400, static_cast<UInt8>(i))) << i; // 1..255, 0, 1
    }
    device.Disconnect();
    EXPECT_EQ(device.FrameSizeBytes(), 0u);
    EXPECT_EQ(Get(device).result, paramErr); // no buffer after the disconnect
}

TEST_F(CameraTest, CameraFramesReachTheHostWholeAndWrongSizesAreSkipped)
{
    Plug(0x40);
    mCamera->SetFrameLength(614399); // every frame is one byte short
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    // Waits until short frames have really been sent; otherwise the black picture could be seen
    // merely because the camera had not started yet.
    ASSERT_TRUE(WaitUntil([&] { return mCamera->framesDelivered.load() >= 2; }));
    Frame f = Get(device);
    ASSERT_EQ(f.count, 1);
    EXPECT_TRUE(IsBlack2vuy(f.data, 614400)); // nothing whole has arrived yet

    mCamera->SetFrameLength(614400);
    ASSERT_TRUE(WaitUntil([&] {
        f = Get(device);
        return !IsBlack2vuy(f.data, 614400);
    }));
    // Each camera frame holds a single value throughout, so a picture put together from two frames
    // would show two values and fail here.
    EXPECT_TRUE(IsUniform(f.data, 614400, static_cast<UInt8>(f.data[0])));
    EXPECT_NE(static_cast<UInt8>(f.data[0]), 0x40); // not the first frame, which was short

    // Short again: the host keeps seeing the last whole picture.
    mCamera->SetFrameLength(1000);
    // A whole frame may still be under way when the length changes. Letting three more deliveries
    // pass makes sure that the value noted next belongs to the last whole picture.
    const UInt64 after = mCamera->framesDelivered.load() + 3;
    ASSERT_TRUE(WaitUntil([&] { return mCamera->framesDelivered.load() >= after; }));
    const UInt8 last = static_cast<UInt8>(Get(device).data[0]);
    // Three more short frames go by between noting the value and comparing it, so the picture has
    // had the chance to be overwritten.
    const UInt64 later = mCamera->framesDelivered.load() + 3;
    ASSERT_TRUE(WaitUntil([&] { return mCamera->framesDelivered.load() >= later; }));
    f = Get(device);
    EXPECT_TRUE(IsUniform(f.data, 614400, last));

    // The disconnect stops the capture before the buffer goes.
    device.Disconnect();
    EXPECT_FALSE(mCamera->isStreaming.load());
    const UInt64 stopped = mCamera->framesDelivered.load();
    // At one frame every 2 ms, a capture still running would deliver about five more frames in
    // this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(mCamera->framesDelivered.load(), stopped);
}

TEST_F(CameraTest, ACameraWithPaddedRowsReachesTheHostWithoutThePadding)
{
    // 1280 bytes of picture and 32 of padding make rows of 1312 bytes, so a frame has 1312 * 480 =
    // 629760 bytes instead of 614400.
    constexpr std::size_t kRowBytes = 640 * 2 + 32;
    mCamera = std::make_shared<ScriptedCaptureSource>(
        "Padded camera",
        [](UInt64, std::vector<UInt8>& frame) {
            // The position within the row decides the byte: 0 to 1279 are picture, 1280 to 1311
            // are padding. Copying the frame straight through would bring the first 0xEE to offset
            // 1280 and fail the uniform check.
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = i % kRowBytes < 1280 ? 0x5A : 0xEE;
        },
        2000, kRowBytes * 480);
    // The row length has to be set before Connect, so that it is known by the time the camera's
    // first frame arrives.
    mCamera->rowBytes = kRowBytes;
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    Frame f{};
    ASSERT_TRUE(WaitUntil([&] {
        f = Get(device);
        return !IsBlack2vuy(f.data, 614400);
    }));
    EXPECT_TRUE(IsUniform(f.data, 614400, 0x5A));
    device.Disconnect();
}

TEST_F(CameraTest, ACameraPluggedInLaterIsPickedUpAtTheNextLookUp)
{
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    EXPECT_TRUE(IsUniform(Get(device).data, 614400, 1)); // no camera: counter-filled

    Plug(0x20);
    // The clock has not moved since the look-up that found nothing, so the new camera goes
    // unnoticed and the counter goes on to 2.
    EXPECT_TRUE(IsUniform(Get(device).data, 614400, 2)); // looked less than a second ago
    NextLookUpIsDue();
    // A camera frame is told apart by three things: it is not the black picture, its value is at
    // least 0x20, above the counter values 1 and 2 seen so far, and the camera has delivered
    // something.
    ASSERT_TRUE(WaitUntil([&] {
        const Frame f = Get(device);
        return f.count == 1 && !IsBlack2vuy(f.data, 614400) &&
               static_cast<UInt8>(f.data[0]) >= 0x20 && mCamera->framesDelivered.load() > 0;
    }));
    EXPECT_EQ(mCamera->opens.load(), 1);
    device.Disconnect();
}

TEST_F(CameraTest, ACameraThatCannotStreamIsNotOpenAndIsTriedAgain)
{
    Plug(0x30);
    // The camera can still be opened but fails to start streaming, so the device has to close it
    // again and not hold on to it.
    mCamera->startFails = true;
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    const Frame first = Get(device);
    EXPECT_TRUE(IsUniform(first.data, 614400, 1)); // counted as no camera
    EXPECT_FALSE(mCamera->isOpen.load());          // and given back
    // The number of attempts so far is noted rather than assumed; the later checks count from it.
    const int attempts = mCamera->opens.load();
    EXPECT_GE(attempts, 1);

    mCamera->startFails = false;
    (void)Get(device);
    EXPECT_EQ(mCamera->opens.load(), attempts); // not again within the second
    NextLookUpIsDue();
    (void)Get(device);
    EXPECT_EQ(mCamera->opens.load(), attempts + 1);
    EXPECT_TRUE(mCamera->isStreaming.load());
    device.Disconnect();
}

TEST_F(CameraTest, ACameraThatVanishesIsReportedAsNoCameraAndFoundAgainWhenOneAppears)
{
    // Camera frames are a ramp of bytes, so that they are never mistaken for the no-camera
    // picture, whose bytes are all the frame counter.
    const auto ramp = [](UInt64 index, std::vector<UInt8>& frame) {
        // Neighbouring bytes differ by one, modulo 256, and the whole ramp moves up by one with
        // each frame.
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<UInt8>(i + index);
    };
    mCamera = std::make_shared<ScriptedCaptureSource>("First camera", ramp, 2000);
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    // Looks for a second byte one above the first. A counter-filled frame has equal bytes, and the
    // black picture begins 0x80, 0x10, so neither passes. The cast keeps the test right at the
    // wrap from 0xFF to 0.
    const auto cameraFrame = [&] {
        const Frame f = Get(device);
        return f.count == 1 && static_cast<UInt8>(f.data[1]) == static_cast<UInt8>(f.data[0] + 1);
    };
    ASSERT_TRUE(WaitUntil(cameraFrame));

    // Unplugged mid-capture: the host is served the no-camera picture, not a frozen frame.
    mCamera->unplugged = true;
    ASSERT_TRUE(WaitUntil([&] {
        const Frame f = Get(device);
        // FrameCount is read after the frame was fetched, so it is the number of that very frame;
        // its low byte is the fill value.
        return IsUniform(f.data, 614400, static_cast<UInt8>(device.FrameCount()));
    }));
    EXPECT_FALSE(mCamera->isOpen.load());

    // While there is no camera, /dev is looked at no more than once a second.
    const int lookUps = mLookUps.load();
    for (int i = 0; i < 30; ++i) {
        const Frame f = Get(device);
        ASSERT_TRUE(IsUniform(f.data, 614400, static_cast<UInt8>(device.FrameCount())));
    }
    // Thirty frames on a standing clock may cost one look-up at most. After the clock has moved by
    // one interval, the next thirty may add just one more.
    EXPECT_LE(mLookUps.load(), lookUps + 1);
    NextLookUpIsDue();
    for (int i = 0; i < 30; ++i)
        (void)Get(device);
    EXPECT_LE(mLookUps.load(), lookUps + 2);

    // Another camera appears: it is found at the next look-up and its frames reach the host.
    mCamera = std::make_shared<ScriptedCaptureSource>("Second camera", ramp, 2000);
    NextLookUpIsDue();
    ASSERT_TRUE(WaitUntil(cameraFrame));
    // The count belongs to the second camera object, which starts at zero: it was opened once,
    // however many frames were fetched while waiting.
    EXPECT_EQ(mCamera->opens.load(), 1);
    device.Disconnect();
}

// --- The digitizer through its entry point ------------------------------------------------------

const char* const kStrings[] = {"Pellow5", "Pellow5 Video"};

// The static local registers the component on the first call and returns the same one afterwards,
// so the tests share a single registration and its instance count means something.
Component Pellow5InProcess()
{
    static Component component = [] {
        const ComponentDescription d{videoDigitizerComponentType, FOUR_CHAR_CODE("PlW5"),
                                     FOUR_CHAR_CODE("Corv"), 0, 0};
        return RegisterComponentRoutine(&d, &QVDIG_DATA_ComponentDispatch, "Pellow5", kStrings, 2);
    }();
    return component;
}

// Adds an open digitizer to the camera fixture. CameraTest::SetUp runs first so that the clock and
// the look-up are in place before the component opens, and the teardown goes the other way round.
// As a second instance is refused, each test has to leave the component closed for the next one.
class DigitizerTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_TRUE(sHostNamed);
        ASSERT_EQ(OpenAComponent(Pellow5InProcess(), &mDigitizer), noErr);
    }
    void TearDown() override
    {
        // A test that closes the digitizer itself sets the pointer to null, which keeps it from
        // being closed twice here.
        if (mDigitizer != nullptr) {
            EXPECT_EQ(CloseComponent(mDigitizer), noErr);
        }
        CameraTest::TearDown();
    }
    // Reaches the C++ object behind the instance through its storage. The downcast holds because
    // the component opened here is the one QSoftVDigX implements; call it only while mDigitizer is
    // open.
    QSoftVDigX& Object()
    {
        return *static_cast<QSoftVDigX*>(
            QVDigBaseClass::FromStorage(GetComponentInstanceStorage(mDigitizer)));
    }

    ComponentInstance mDigitizer = nullptr;
};

TEST_F(DigitizerTest, OneInstancePerProcessOnARecentEnoughSystem)
{
    ComponentInstance second = nullptr;
    EXPECT_EQ(OpenAComponent(Pellow5InProcess(), &second), paramErr);
    // The refused opening must not stay in the count, or the component could not be opened again
    // after the first instance is closed.
    EXPECT_EQ(CountComponentInstances(Pellow5InProcess()), 1);
    ASSERT_EQ(CloseComponent(mDigitizer), noErr);
    mDigitizer = nullptr;

    GestaltSetSystemVersion(0x104F);
    EXPECT_EQ(OpenAComponent(Pellow5InProcess(), &second), paramErr);
    GestaltSetSystemVersion(0x1050);
    // EXPECT and not ASSERT while the version is changed: an ASSERT that failed would leave the
    // test before the version is put back, and later tests would run with the wrong one.
    EXPECT_EQ(OpenAComponent(Pellow5InProcess(), &mDigitizer), noErr);
    GestaltSetSystemVersion(kGestaltStandInSystemVersion);
}

TEST_F(DigitizerTest, NamesAndIdentifiers)
{
    Str255 name = {};
    ASSERT_EQ(VDGetInputName(mDigitizer, 0, name), noErr);
    // A Str255 is a Pascal string: the first byte is the length and the characters follow without
    // a terminator, so the length has to be passed along.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Built-in iSight (Leopard)");
    UInt64 deviceID = 0, inputID = 0;
    EXPECT_EQ(CallComponent(mDigitizer, kVDGetUniqueIDsSelect, &deviceID, &inputID), noErr);
    EXPECT_EQ(deviceID, 0xDEEDDEADD00D0001ull);
    EXPECT_EQ(inputID, 1u);
    EXPECT_EQ(GetComponentVersion(mDigitizer), 0x20001);
}

TEST_F(DigitizerTest, FramesComeAtMostOncePerFrameInterval)
{
    ASSERT_EQ(VDSetCompressionOnOff(mDigitizer, true), noErr);
    ASSERT_EQ(VDCaptureStateChanging(mDigitizer, vdFlagCaptureIsForPreview), noErr);
    // At 30 frames a second the interval is about 33.3 ms, so after 40 ms a frame is due. The
    // second call follows at once and gets noErr with a count of 0, so having no new frame is not
    // an error.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    UInt8 counts[2] = {};
    for (UInt8& count : counts) {
        Ptr data = nullptr;
        SInt32 size = 0;
        ASSERT_EQ(VDCompressDone(mDigitizer, &count, &data, &size, nullptr, nullptr), noErr);
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
}

TEST_F(DigitizerTest, TheFrameIntervalFollowsOnlyAcceptedRates)
{
    EXPECT_FLOAT_EQ(Object().MinFrameInterval(), 1.0f / 30.0f);
    // The rate is a 16.16 fixed-point number: 0xF0000 is 15 * 65536, or 15 frames a second.
    ASSERT_EQ(VDSetFrameRate(mDigitizer, 0xF0000), noErr);
    EXPECT_FLOAT_EQ(Object().MinFrameInterval(), 1.0f / 15.0f);
    EXPECT_EQ(VDSetFrameRate(mDigitizer, 0x1F0000), qtParamErr); // 31: refused, pacing kept
    EXPECT_FLOAT_EQ(Object().MinFrameInterval(), 1.0f / 15.0f);
    ASSERT_EQ(VDSetFrameRate(mDigitizer, 0), noErr); // 0 means 30
    EXPECT_FLOAT_EQ(Object().MinFrameInterval(), 1.0f / 30.0f);
}

} // namespace
