// The generic digitizer through its entry point: a fake device behind the software digitizer
// base, registered with the Component Manager and driven by the calls a host makes.
#include "QVDigX/QSoftVDigXBase.h"
#include "QVDigX/QVDigDispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The three flags and counters here are shared by the fake device, the factory and the tests. The
// fake's constructor and destructor move this one, so a zero after closing proves that the object
// built by the factory was deleted.
int sLiveDigitizers = 0;
bool sFactoryRefuses = false;
// Makes DeviceConnect fail, so the open fails after the object exists. sFactoryRefuses stops one
// step earlier, before there is an object. Both outlive a test, so whoever sets one puts it back.
bool sConnectFails = false;

// A device that always has a frame ready: the pacing seen is the base's alone.
class FakeDigitizer : public QSoftVDigXBase {
public:
    FakeDigitizer() { ++sLiveDigitizers; }
    ~FakeDigitizer() override { --sLiveDigitizers; }

    // These two let the tests see what the base has stored, in particular that a refused call left
    // the old value alone.
    TimeValue FrameDuration() const { return _frameDuration; }
    Fixed FrameRate() const { return _frameRate; }
    // Counts over the whole run and is never reset, so a test has to compare it with a value taken
    // beforehand.
    static inline int sFramesHandedOut = 0;

protected:
    bool DeviceConnect() override { return !sConnectFails; }
    void DeviceDisconnect() override {}
    // The format is set before it is passed on. At two bytes per pixel, 640 by 480 makes 614400
    // bytes, which has to agree with the size of mFrame.
    OSErr DeviceCreateImageDescription() override
    {
        _devicePixelFormat = k2vuyPixelFormat;
        return CreateImageDescription(640, 480, _devicePixelFormat);
    }
    // Rect holds top, left, bottom, right, so the height comes before the width.
    void DeviceGetMaxSrcRect(Rect& r) override { r = Rect{0, 0, 480, 640}; }
    // Hands out a pointer into mFrame, not a copy. The buffer belongs to the object and is never
    // resized, so the pointer holds until the object is deleted and DeviceReleaseFrameBuffer has
    // nothing to do.
    OSErr DeviceGetFrame(UInt8* count, Ptr* data, SInt32* size) override
    {
        ++sFramesHandedOut;
        *count = 1;
        *data = mFrame.data();
        *size = static_cast<SInt32>(mFrame.size());
        return noErr;
    }
    OSErr DeviceGetName(StringPtr name, SInt32) override
    {
        // A Pascal string: the length byte 4 and four letters make five bytes, and the terminating
        // zero is not copied.
        std::memcpy(name, "\004Fake", 5);
        return noErr;
    }
    OSErr DeviceReleaseFrameBuffer(Ptr) override { return noErr; }
    OSErr DeviceSetCompressionOnOff(bool) override { return noErr; }

private:
    std::vector<char> mFrame = std::vector<char>(614400, 0x10);
};

} // namespace

// The base declares this factory and the test defines it, which is how the generic code comes to
// build a FakeDigitizer. A null answer makes the open fail with paramErr.
QVDigBaseClass* QVDigBaseClass::ClassFactory(ComponentInstance)
{
    return sFactoryRefuses ? nullptr : new FakeDigitizer;
}

namespace {

// Name and description, in this order. The first comes back as the device name, the second in the
// image description and the compression list.
const char* const kStrings[] = {"Fake device", "Fake description"};

Component FakeComponent()
{
    // The static local registers the component on the first call only. All tests therefore open
    // instances of one component, and an instance left open in one test would show in the count
    // another test takes.
    static Component component = [] {
        const ComponentDescription d{videoDigitizerComponentType, FOUR_CHAR_CODE("fake"),
                                     FOUR_CHAR_CODE("Tess"), 0, 0};
        return RegisterComponentRoutine(&d, &QVDIG_DATA_ComponentDispatch, "Fake", kStrings, 2);
    }();
    return component;
}

// Time stands still until a test moves it, so whether a frame is due depends on the Advance calls
// and not on the speed of the machine.
struct FakeClock {
    UInt64 microseconds = 0;
    static UInt64 Read(void* refcon) { return static_cast<FakeClock*>(refcon)->microseconds; }
    // Moves by `units` of 1/2997 s.
    void Advance(SInt64 units) { microseconds += static_cast<UInt64>(units * 1000000 / 2997 + 1); }
};

class DigitizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sFactoryRefuses = false;
        sConnectFails = false;
        // The time base is made here but not handed to the digitizer; StartCapture does that, so a
        // test that skips it runs without one.
        ASSERT_EQ(OpenAComponent(FakeComponent(), &mDigitizer), noErr);
        mBase = NewTimeBase();
        SetTimeBaseMasterClockProc(mBase, &FakeClock::Read, &mClock);
    }
    void TearDown() override
    {
        // TearDown also runs when the open in SetUp failed, and then there is no instance to
        // close.
        if (mDigitizer != nullptr) {
            EXPECT_EQ(CloseComponent(mDigitizer), noErr);
        }
        // The digitizer goes first because it may still have been given this time base.
        DisposeTimeBase(mBase);
        EXPECT_EQ(sLiveDigitizers, 0);
    }
    FakeDigitizer& Object()
    {
        // The cast is unchecked. It holds because ClassFactory above builds nothing but
        // FakeDigitizer.
        return *static_cast<FakeDigitizer*>(
            QVDigBaseClass::FromStorage(GetComponentInstanceStorage(mDigitizer)));
    }
    // Compression on at `rate` frames per second on the fake time base, running.
    void StartCapture(Fixed rate)
    {
        // Compression has to be on before VDSetCompression, which otherwise answers
        // badCallOrderErr. A failed ASSERT in this helper leaves only the helper; the calling test
        // goes on.
        ASSERT_EQ(VDSetCompressionOnOff(mDigitizer, true), noErr);
        ASSERT_EQ(VDSetCompression(mDigitizer, 0, 0, nullptr, 0, 0, 0), noErr);
        ASSERT_EQ(VDSetFrameRate(mDigitizer, rate), noErr);
        ASSERT_EQ(VDSetTimeBase(mDigitizer, mBase), noErr);
        // 0x10000 is 1.0 in 16.16 fixed point, normal speed. The time base already runs when the
        // capture is announced.
        SetTimeBaseRate(mBase, 0x10000);
        ASSERT_EQ(VDCaptureStateChanging(mDigitizer, vdFlagCaptureStarting), noErr);
    }
    struct Delivery {
        ComponentResult result;
        UInt8 count;
        SInt64 time;
    };
    // Asks for a frame once and folds the answer into a Delivery. No frame due is a normal outcome
    // with count 0, so the caller checks the count itself.
    Delivery CompressDone()
    {
        // Starting at 9 shows up a call that leaves these untouched: similarity must come back as
        // 0 even when there is no frame.
        UInt8 count = 9, similarity = 9;
        Ptr data = nullptr;
        SInt32 size = -1;
        TimeRecord t{};
        const ComponentResult result =
            VDCompressDone(mDigitizer, &count, &data, &size, &similarity, &t);
        EXPECT_EQ(similarity, 0);
        if (count != 0) {
            EXPECT_EQ(size, 614400);
        }
        // Without a frame the time is -1, which cannot be confused with the valid time 0 of a
        // capture that starts at zero.
        return {result, count, count != 0 ? WideToSInt64(t.value) : -1};
    }
    std::string TimeCodeText()
    {
        // The call accepts null for results the caller does not want; only the record is asked for
        // here.
        TimeCodeRecord record{};
        EXPECT_EQ(VDGetTimeCode(mDigitizer, nullptr, nullptr, &record), noErr);
        char text[16];
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d:%02d", record.t.hours, record.t.minutes,
                      record.t.seconds, record.t.frames);
        return text;
    }

    ComponentInstance mDigitizer = nullptr;
    FakeClock mClock;
    TimeBase mBase = nullptr;
};

// --- Tables -------------------------------------------------------------------------------------

TEST(DispatchTables, EachRowsProcInfoDescribesItsFunctionsParameters)
{
    for (int i = 0; i < kQVDigStandardTableSize; ++i) {
        const QVDigDispatchRow& row = QVDigStandardTable()[i];
        EXPECT_EQ(row.kind, QVDigDispatchRow::kCall);
        // procInfo is the value the row states, thunkProcInfo the one made from the function's
        // parameters. If they differ, the arguments would be unpacked with the wrong sizes.
        EXPECT_EQ(row.procInfo, row.thunkProcInfo) << row.name;
    }
    std::set<int> implemented;
    for (int i = 0; i < kQVDigDigitizerTableSize; ++i) {
        const QVDigDispatchRow& row = QVDigDigitizerTable()[i];
        if (row.kind == QVDigDispatchRow::kNotImplemented)
            continue;
        implemented.insert(i);
        EXPECT_NE(row.function, nullptr) << row.name;
        EXPECT_EQ(row.procInfo, row.thunkProcInfo)
            << row.name << " (selector " << i << ") has ProcInfo 0x" << std::hex << row.procInfo
            << " but its function's parameters make 0x" << row.thunkProcInfo;
    }
    // The comparison is exact in both directions: a row that gets lost fails it, and so does a new
    // one until its selector is added here.
    const std::set<int> expected = {1,  2,  3,  4,  5,  12, 13, 14, 15, 16, 17, 18, 19,
                                    20, 21, 25, 26, 41, 42, 55, 56, 57, 58, 59, 60, 61,
                                    62, 63, 64, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77,
                                    78, 81, 84, 85, 88, 91, 92, 94, 95, 96, 97};
    EXPECT_EQ(implemented, expected);
}

TEST(DispatchTables, ProcInfoCountsPointersAsFourBytesAndSmallValuesByTheirSize)
{
    using QVDigProcInfo::Of;
    // Only the type of the null pointer is used; nothing is called. The low four bits are the
    // calling convention, then two bits for the result and two for each parameter, with 1, 2 and 3
    // for one, two and four bytes. Result and Handle are both 3, which gives 0xF0.
    EXPECT_EQ(Of(static_cast<ComponentResult (*)(Handle)>(nullptr)), 0xF0u);
    EXPECT_EQ(Of(static_cast<ComponentResult (*)(Handle, Boolean)>(nullptr)), 0x1F0u);
    // SInt16 adds 2 at bit 8 and the pointer 3 at bit 10: 0x200 + 0xC00 + 0xF0 = 0xEF0.
    EXPECT_EQ(Of(static_cast<ComponentResult (*)(Handle, SInt16, Rect*)>(nullptr)), 0xEF0u);
    // What a pointer points to does not matter: both targets are eight bytes wide, yet each
    // pointer counts as four.
    EXPECT_EQ(Of(static_cast<ComponentResult (*)(Handle, UInt64*, double*)>(nullptr)), 0xFF0u);
}

TEST_F(DigitizerTest, SelectorsOutsideTheTablesAreRefused)
{
    struct Case {
        SInt16 selector;
        ComponentResult expected;
    };
    // -4 is the last of the standard selectors and answers the version; -5 lies just past it. 6
    // lies between implemented selectors without being one, and 98 follows the last of them. The
    // asynchronous call is known, so it answers with a call order error and not with a bad
    // selector.
    const Case cases[] = {
        {-5, badComponentSelector},   {-4, 0x20001},
        {-256, badComponentSelector}, {0x100, badComponentSelector},
        {0, badComponentSelector},    {6, badComponentSelector},
        {98, badComponentSelector},   {kVDCompressOneFrameAsyncSelect, badCallOrderErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallComponent(mDigitizer, c.selector), c.expected) << c.selector;
}

TEST_F(DigitizerTest, CanDoAnswersOneExactlyForImplementedRows)
{
    // 0x105 has the low byte 5, which is an implemented selector. A lookup that cut the selector
    // down to a byte would answer 1 for it.
    const std::pair<SInt16, ComponentResult> cases[] = {
        {6, 0}, {77, 1}, {98, 0}, {97, 1}, {0, 0}, {-1, 1}, {-4, 1}, {-5, 0}, {0x105, 0},
    };
    for (const auto& [selector, expected] : cases)
        EXPECT_EQ(CallComponentCanDo(mDigitizer, selector), expected) << selector;
}

TEST(DispatchWithoutStorage, EveryOperationAnswersParamErr)
{
    for (int i = 0; i < kQVDigDigitizerTableSize; ++i) {
        // Only rows that call a function on the object need storage, so only these are asked.
        if (QVDigDigitizerTable()[i].kind != QVDigDispatchRow::kCall)
            continue;
        ComponentParameters params;
        params.what = static_cast<SInt16>(i);
        // The full size is claimed so that the check for too few arguments, which also answers
        // paramErr, cannot be what refuses the call. What remains is the null storage.
        params.paramSize = sizeof(params.params);
        EXPECT_EQ(QVDIG_DATA_ComponentDispatch(&params, nullptr), paramErr) << i;
    }
    // The standard calls are also reached directly here, without the dispatcher in between.
    EXPECT_EQ(QVDIG_DATA_Version(nullptr), paramErr);
    EXPECT_EQ(QVDIG_DATA_Close(nullptr, nullptr), paramErr);
    EXPECT_EQ(QVDIG_DATA_OpenInitialize(nullptr), paramErr);
}

TEST_F(DigitizerTest, ACallWithTooFewArgumentsIsRefusedUnread)
{
    // No rate is passed. The answer is paramErr and not the qtParamErr that the function gives for
    // a bad rate, so the refusal comes before the function runs.
    EXPECT_EQ(CallComponent(mDigitizer, kVDSetFrameRateSelect), paramErr);
    // A new object has rate 0. Had the function run with a zero in place of the missing argument,
    // the rate would now be 30, because 0 is taken to mean that.
    EXPECT_EQ(Object().FrameRate(), 0);
}

// --- Open and close -----------------------------------------------------------------------------

TEST(DigitizerOpen, RefusedAndFailedOpensLeaveNothingBehind)
{
    // A plain TEST, because the fixture's SetUp insists on an open that succeeds. The flag is put
    // back right after the call, so that it cannot spoil the next step.
    sFactoryRefuses = true;
    ComponentInstance instance = nullptr;
    EXPECT_EQ(OpenAComponent(FakeComponent(), &instance), paramErr);
    sFactoryRefuses = false;

    // The object exists when its own open fails: the close call that follows deletes it.
    sConnectFails = true;
    // qtParamErr in place of paramErr tells this case from the refused factory: the object was
    // built and its own open gave up.
    EXPECT_EQ(OpenAComponent(FakeComponent(), &instance), qtParamErr);
    sConnectFails = false;
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(sLiveDigitizers, 0);
    EXPECT_EQ(CountComponentInstances(FakeComponent()), 0);
}

// --- Settings -----------------------------------------------------------------------------------

TEST_F(DigitizerTest, FrameRatesAboveThirtyOrBelowZeroAreRefused)
{
    struct Case {
        Fixed rate;
        ComponentResult result;
        Fixed storedRate;
        TimeValue duration;
    };
    // The rows run in order on one digitizer, so a refused rate must leave the values of the row
    // before it. Rates are 16.16 fixed point: 0xF0000 is 15. Durations count 1/2997 s to the
    // nearest unit: 2997 / 30 = 99.9 gives 100, and 2997 / 15 = 199.8 gives 200.
    const Case cases[] = {
        {0, noErr, 0x1E0000, 100}, // 0 means 30
        {0x1E0000, noErr, 0x1E0000, 100},
        {0xF0000, noErr, 0xF0000, 200},
        {0x1DF854, noErr, 0x1DF854, 100}, // 29.97
        {0x1F0000, qtParamErr, 0x1DF854, 100},
        {-1, qtParamErr, 0x1DF854, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VDSetFrameRate(mDigitizer, c.rate), c.result) << c.rate;
        EXPECT_EQ(Object().FrameRate(), c.storedRate) << c.rate;
        EXPECT_EQ(Object().FrameDuration(), c.duration) << c.rate;
    }
}

TEST_F(DigitizerTest, OnlyTheWholePictureIsAcceptedAsDigitizerRectangle)
{
    Rect max{};
    ASSERT_EQ(VDGetMaxSrcRect(mDigitizer, ntscIn, &max), noErr);
    EXPECT_EQ(max, (Rect{0, 0, 480, 640}));
    EXPECT_EQ(VDGetMaxSrcRect(mDigitizer, palIn, &max), qtParamErr);
    struct Case {
        Rect r;
        ComponentResult expected;
    };
    const Case cases[] = {
        {{0, 0, 480, 640}, noErr},
        {{0, 0, 480, 641}, qtParamErr}, // reaches outside
        {{0, 0, 240, 320}, qtParamErr}, // inside, but frames are always whole
        {{10, 10, 10, 20}, qtParamErr}, // empty
    };
    // A copy on each round, since the call takes a pointer to a Rect that is not const.
    for (Case c : cases)
        EXPECT_EQ(VDSetDigitizerRect(mDigitizer, &c.r), c.expected);
    EXPECT_EQ(VDSetDigitizerRect(mDigitizer, nullptr), qtParamErr);
    Rect now{};
    EXPECT_EQ(VDGetDigitizerRect(mDigitizer, &now), noErr);
    // The refused rectangles came after the accepted one and must not have replaced it.
    EXPECT_EQ(now, max);
    EXPECT_EQ(VDGetDigitizerRect(mDigitizer, nullptr), qtParamErr);
}

TEST_F(DigitizerTest, InputCallsKnowOneNtscInput)
{
    SInt16 format = -1;
    EXPECT_EQ(CallComponent(mDigitizer, kVDGetInputFormatSelect, SInt16{0}, &format), noErr);
    EXPECT_EQ(format, yuvComponentIn);
    EXPECT_EQ(CallComponent(mDigitizer, kVDGetInputFormatSelect, SInt16{1}, &format), qtParamErr);
    EXPECT_EQ(CallComponent(mDigitizer, kVDSetInputSelect, SInt16{0}), noErr);
    EXPECT_EQ(CallComponent(mDigitizer, kVDSetInputSelect, SInt16{1}), qtParamErr);
    const std::pair<SInt16, ComponentResult> standards[] = {
        {ntscIn, noErr}, {ntscReallyIn, noErr}, {palIn, qtParamErr}, {secamIn, qtParamErr}};
    for (const auto& [standard, expected] : standards)
        EXPECT_EQ(CallComponent(mDigitizer, kVDSetInputStandardSelect, standard), expected);

    Str255 name = {};
    UInt32 flags = 0;
    EXPECT_EQ(VDGetDeviceNameAndFlags(mDigitizer, name, &flags), noErr);
    // The device name is the string the component was registered with, while the input name
    // further down comes from DeviceGetName. Both are Pascal strings, so the length is read from
    // the first byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Fake device");
    EXPECT_EQ(flags, vdDeviceFlagShowInputsAsDevices);
    EXPECT_EQ(VDGetInputName(mDigitizer, 0, name), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Fake");

    DigitizerInfo info{};
    EXPECT_EQ(VDGetDigitizerInfo(mDigitizer, &info), noErr);
    // The top bit is set, which makes the signed field negative; the cast lets it be compared with
    // the unsigned constant.
    EXPECT_EQ(static_cast<UInt32>(info.inputCurrentFlags), 0x80001401u);
    EXPECT_EQ(static_cast<UInt32>(info.outputCurrentFlags), 0x98000038u);
    EXPECT_EQ(info.maxDestHeight, 480);
    EXPECT_EQ(info.maxDestWidth, 640);
}

TEST_F(DigitizerTest, CompressionCallsNeedCompressionOn)
{
    // None of the outputs starts at zero, so the checks below prove that a refused call still
    // clears them and leaves the caller no stale pointer or size.
    UInt8 count = 7, similarity = 7;
    char junk = 0;
    Ptr data = &junk;
    SInt32 size = 7;
    TimeRecord t{};
    EXPECT_EQ(VDCompressDone(mDigitizer, &count, &data, &size, &similarity, &t), badCallOrderErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(similarity, 0);
    EXPECT_EQ(VDCompressOneFrameAsync(mDigitizer), badCallOrderErr);
    EXPECT_EQ(VDSetCompression(mDigitizer, 0, 0, nullptr, 0, 0, 0), badCallOrderErr);
    EXPECT_EQ(VDReleaseCompressBuffer(mDigitizer, nullptr), badCallOrderErr);
    EXPECT_EQ(VDGetTimeCode(mDigitizer, nullptr, nullptr, nullptr), badCallOrderErr);
    // Compression is still off here, so this answer shows that missing pointers are noticed before
    // the call order.
    EXPECT_EQ(VDCompressDone(mDigitizer, nullptr, &data, &size, nullptr, nullptr), qtParamErr);

    ASSERT_EQ(VDSetCompressionOnOff(mDigitizer, true), noErr);
    EXPECT_EQ(VDSetCompression(mDigitizer, FOUR_CHAR_CODE("jpeg"), 0, nullptr, 0, 0, 0),
              noCodecErr);
    EXPECT_EQ(VDSetCompression(mDigitizer, k2vuyPixelFormat, 0, nullptr, 512, 0, 0), noErr);
    UInt32 spatial = 0, temporal = 9, time = 9;
    EXPECT_EQ(CallComponent(mDigitizer, kVDGetCompressionTimeSelect, FOUR_CHAR_CODE("jpeg"),
                            SInt16{24}, static_cast<Rect*>(nullptr), &spatial, &temporal, &time),
              noCodecErr);
    EXPECT_EQ(CallComponent(mDigitizer, kVDGetCompressionTimeSelect, k2vuyPixelFormat, SInt16{24},
                            static_cast<Rect*>(nullptr), &spatial, &temporal, &time),
              noErr);
    // The quality asked for was 0 and comes back as 1024, the value the image description also
    // carries. The 512 given to VDSetCompression does not show here.
    EXPECT_EQ(spatial, 1024u);
    EXPECT_EQ(temporal, 0u);
    EXPECT_EQ(time, 0u);

    SInt32 ms = -1, bytesPerSecond = -1;
    Fixed fps = 0;
    ASSERT_EQ(VDSetFrameRate(mDigitizer, 0xF0000), noErr);
    EXPECT_EQ(CallComponent(mDigitizer, kVDGetDataRateSelect, &ms, &fps, &bytesPerSecond), noErr);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(fps, 0x1E0000); // the preferred rate, whatever was set
    // Unlike the frame rate above, the byte rate does follow the rate that was set: 15 frames of
    // 614400 bytes are 9216000 bytes per second.
    EXPECT_EQ(bytesPerSecond, 15 * 640 * 2 * 480);
}

// --- Image description --------------------------------------------------------------------------

TEST_F(DigitizerTest, TheImageDescriptionIsTheEightySixBytesOfThe2vuyFrame)
{
    // Deliberately too small, so the call has to resize the caller's handle to 86 bytes.
    Handle host = NewHandle(4);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(VDGetImageDescription(mDigitizer, reinterpret_cast<ImageDescriptionHandle>(host)),
              noErr);
    ASSERT_EQ(GetHandleSize(host), 86);

    // Starts as all zeros, so any field without a put below is required to be zero, and so are the
    // unused bytes behind the name.
    unsigned char expected[86] = {};
    // The type of the value decides how many bytes are written, which is why each number below
    // names its type. memcpy works at any offset, aligned or not.
    auto put = [&expected](std::size_t offset, auto value) {
        std::memcpy(expected + offset, &value, sizeof(value));
    };
    put(0, SInt32{86});                      // size
    put(4, UInt32{FOUR_CHAR_CODE("2vuy")});  // type
    put(16, SInt16{2});                      // version
    put(20, UInt32{FOUR_CHAR_CODE("appl")}); // vendor
    put(28, UInt32{1024});                   // spatial quality
    put(32, SInt16{640});                    // width
    put(34, SInt16{480});                    // height
    put(36, SInt32{0x480000});               // 72 dpi
    put(40, SInt32{0x480000});
    put(44, SInt32{640 * 2 * 480}); // data size
    put(48, SInt16{1});             // frame count
    // Octal 020 is the length 16. With its text that makes 17 bytes of a 32-byte field, so the
    // depth follows at 50 + 32 = 82.
    std::memcpy(expected + 50, "\020Fake description", 17);
    put(82, SInt16{24}); // depth
    put(84, SInt16{-1}); // no colour table
    EXPECT_EQ(std::memcmp(*host, expected, 86), 0);
    DisposeHandle(host);

    EXPECT_EQ(VDGetImageDescription(mDigitizer, nullptr), qtParamErr);
}

TEST_F(DigitizerTest, CompressionTypesListTheDeviceFormatOnce)
{
    // Empty and then locked: the call has to grow the handle in spite of the lock and restore the
    // lock afterwards.
    Handle h = NewHandle(0);
    HLock(h);
    ASSERT_EQ(VDGetCompressionTypes(mDigitizer, reinterpret_cast<VDCompressionListHandle>(h)),
              noErr);
    EXPECT_EQ(HGetState(h), kHandleLockedMask); // the caller's state comes back
    ASSERT_EQ(GetHandleSize(h), static_cast<Size>(sizeof(VDCompressionList)));
    // The reference points into the handle's memory, so it is good only until DisposeHandle.
    const VDCompressionList& entry = **reinterpret_cast<VDCompressionListHandle>(h);
    EXPECT_EQ(entry.codec, nullptr); // no 2vuy codec component is registered
    EXPECT_EQ(entry.cType, k2vuyPixelFormat);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]),
              "Fake description");
    EXPECT_EQ(std::memcmp(entry.typeName, entry.name, 17), 0);
    EXPECT_EQ(entry.formatFlags, 0x40);
    EXPECT_EQ(entry.compressFlags, 0x20);
    DisposeHandle(h);
}

// --- Frame delivery and time codes --------------------------------------------------------------

TEST_F(DigitizerTest, FramesFollowTheTimeBaseAndCarryEvenlySpacedTimes)
{
    StartCapture(0x1E0000); // 30 frames per second: 100 units of 1/2997 s
    mClock.Advance(5000);
    const Delivery first = CompressDone();
    ASSERT_EQ(first.count, 1);
    // The first frame takes the present of the time base as its time, and the series continues
    // from there in steps of 100.
    EXPECT_EQ(first.time, 5000);
    EXPECT_EQ(TimeCodeText(), "01:00:00:00");
    EXPECT_EQ(CompressDone().count, 0); // not due yet

    mClock.Advance(100);
    const Delivery second = CompressDone();
    ASSERT_EQ(second.count, 1);
    EXPECT_EQ(second.time, 5100);
    EXPECT_EQ(TimeCodeText(), "01:00:00:01");

    // Late: the frame comes at once and still carries the next time in the series.
    mClock.Advance(250);
    // The present is now 5350. The frames for 5200 and 5300 are both overdue and come one per
    // call; the next one, for 5400, is not due.
    EXPECT_EQ(CompressDone().time, 5200);
    EXPECT_EQ(CompressDone().time, 5300); // catching up
    EXPECT_EQ(CompressDone().count, 0);

    // A stopped time base delivers nothing.
    SetTimeBaseRate(mBase, 0);
    // The clock moves on, but at rate 0 the time base stays at 5350, so 5400 is never reached.
    mClock.Advance(1000);
    EXPECT_EQ(CompressDone().count, 0);

    // A new capture on a time base set back to zero starts at once, from the new present.
    SetTimeBaseValue(mBase, 0, 2997);
    SetTimeBaseRate(mBase, 0x10000);
    // Announcing the start again drops the old series. Otherwise the next frame would wait for
    // 5400, although the time base is back at 0. The time code starts over as well.
    ASSERT_EQ(VDCaptureStateChanging(mDigitizer, vdFlagCaptureStarting), noErr);
    const Delivery restarted = CompressDone();
    ASSERT_EQ(restarted.count, 1);
    EXPECT_EQ(restarted.time, 0);
    EXPECT_EQ(TimeCodeText(), "01:00:00:00");
    mClock.Advance(100);
    EXPECT_EQ(CompressDone().time, 100);
}

TEST_F(DigitizerTest, WithoutATimeBaseNoFrameIsDue)
{
    ASSERT_EQ(VDSetCompressionOnOff(mDigitizer, true), noErr);
    ASSERT_EQ(VDSetFrameRate(mDigitizer, 0), noErr);
    EXPECT_EQ(VDSetTimeBase(mDigitizer, nullptr), qtParamErr);
    // The device always has a frame, so an unchanged count shows that the base did not even ask
    // for one.
    const int before = FakeDigitizer::sFramesHandedOut;
    const Delivery d = CompressDone();
    EXPECT_EQ(d.result, noErr);
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(FakeDigitizer::sFramesHandedOut, before);
}

TEST_F(DigitizerTest, PreviewTakesEveryFrameStampedWithTheTimeBasesPresent)
{
    StartCapture(0x1E0000);
    // The preview flag comes on top of a normal start. The clock does not move between the two
    // requests below, so a paced capture would deliver only one frame.
    ASSERT_EQ(VDCaptureStateChanging(mDigitizer, vdFlagCaptureIsForPreview), noErr);
    mClock.Advance(42);
    const Delivery a = CompressDone();
    const Delivery b = CompressDone();
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(a.time, 42);
    EXPECT_EQ(b.time, 42);
}

TEST(TimeCode, DropFrameAt2997AndPlainAt30)
{
    // The fields are flags, time scale, frame duration and frames per second. The two definitions
    // differ only in the drop-frame flag.
    const TimeCodeDef ntsc{static_cast<SInt32>(tc24HourMax | tcDropFrame), 2997, 100, 30, 0};
    const TimeCodeDef plain{static_cast<SInt32>(tc24HourMax), 2997, 100, 30, 0};
    struct Case {
        const TimeCodeDef* def;
        UInt32 frame;
        const char* expected;
    };
    // Drop frame skips two labels a minute except in every tenth, so ten minutes hold 10 * 1800 -
    // 18 = 17982 frames: frame 17981 is 01:09:59:29 and 17982 is 01:10:00:00. Frame 0 is hour 1,
    // so 23 hours later the code reads 24, and another hour brings it back to 1.
    const Case cases[] = {
        {&ntsc, 0, "01:00:00:00"},
        {&ntsc, 29, "01:00:00:29"},
        {&ntsc, 30, "01:00:01:00"},
        {&ntsc, 1799, "01:00:59:29"},
        {&ntsc, 1800, "01:01:00:02"}, // frames 00 and 01 of the minute are skipped
        {&ntsc, 1801, "01:01:00:03"},
        {&ntsc, 10 * 1800 - 18 - 1, "01:09:59:29"},
        {&ntsc, 10 * 1800 - 18, "01:10:00:00"}, // but not at the tenth minute
        {&plain, 1800, "01:01:00:00"},
        {&plain, 30 * 3600 - 1, "01:59:59:29"},
        {&plain, 30 * 3600 * 23, "24:00:00:00"},
        {&plain, 30 * 3600 * 24, "01:00:00:00"}, // 24-hour wrap
    };
    for (const Case& c : cases) {
        const TimeCodeRecord r = QSoftVDigXBase::TimeCodeForFrame(c.frame, *c.def);
        char text[16];
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d:%02d", r.t.hours, r.t.minutes,
                      r.t.seconds, r.t.frames);
        EXPECT_STREQ(text, c.expected) << c.frame;
    }
}

TEST_F(DigitizerTest, TheTimeCodeAt2997IsDropFrame)
{
    StartCapture(0x1DF854);
    mClock.Advance(1);
    ASSERT_EQ(CompressDone().count, 1);
    TimeCodeDef def{};
    ASSERT_EQ(VDGetTimeCode(mDigitizer, nullptr, &def, nullptr), noErr);
    EXPECT_EQ(static_cast<UInt32>(def.flags), tc24HourMax | tcDropFrame);
    EXPECT_EQ(def.fTimeScale, 2997);
    EXPECT_EQ(def.frameDuration, 100);
    EXPECT_EQ(def.numFrames, 30);
    // The frame before the loop was number 0, so the last one here is number 1800, the first whose
    // label skips. Each Advance overshoots by a small fraction of a unit, which adds up to less
    // than two units over the loop, so exactly one frame falls due per step.
    for (int i = 0; i < 1800; ++i) {
        mClock.Advance(100);
        ASSERT_EQ(CompressDone().count, 1);
    }
    EXPECT_EQ(TimeCodeText(), "01:01:00:02");
}

} // namespace
