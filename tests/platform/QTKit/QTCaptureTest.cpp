/*
 * Runs a capture session on a scripted camera and checks what reaches the delegate, then drives
 * the V4L2 source directly against a fake device. In the session tests a frame goes from the
 * source through the device input to the output, which converts, passes on or drops it and calls
 * the delegate on the capture thread. The delegate records under a mutex, and the test thread
 * waits on its condition variable. The fixture's lookup hands out whatever mSource holds, so a
 * test that needs another camera replaces mSource before it calls Start.
 */
#include "FakeV4L2Device.h"
#include "QTKit/QTCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Keeps what the delegate saw: the thread, the frame's description and a copy of its bytes.
class RecordingDelegate : public QTCaptureDecompressedVideoOutputDelegate {
public:
    // Copies the description and the bytes during the call, so that a test can look at them after
    // the callback has returned.
    void captureOutputDidOutputVideoFrame(QTCaptureOutput*, CVImageBufferRef videoFrame,
                                          QTSampleBuffer* sampleBuffer,
                                          QTCaptureConnection*) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        threads.push_back(std::this_thread::get_id());
        frames.push_back(*videoFrame);
        const auto* bytes = static_cast<const UInt8*>(sampleBuffer->bytesForAllSamples());
        // Replaces the bytes of the frame before: lastBytes belongs to the newest frame, while
        // frames.front() describes the first.
        lastBytes.assign(bytes, bytes + sampleBuffer->lengthForAllSamples());
        mChanged.notify_all();
    }

    // Waits for a total of `count` frames since the delegate was made. The predicate is checked
    // under the lock before any waiting, so frames that came earlier count too; after five seconds
    // without enough frames the result is false.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return frames.size() >= count; });
    }
    // Takes the lock because the capture thread may be appending at this moment.
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return frames.size();
    }

    // Guards the three vectors below. The tests read those directly, without the lock, only once
    // stopRunning has returned.
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::thread::id> threads;
    std::vector<CVImageBuffer> frames;
    std::vector<UInt8> lastBytes;
};

// Frame i: every byte is i's low byte.
void FillWithIndex(UInt64 index, std::vector<UInt8>& frame)
{
    // The cast keeps the low eight bits, so frame 256 is filled with 0 again.
    std::fill(frame.begin(), frame.end(), static_cast<UInt8>(index));
}

// Gives each test a fresh scripted source and keeps the device and the output that Start made
// last, so that tests can ask them for the connection state and the dropped frames.
class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSource = std::make_shared<ScriptedCaptureSource>("Scripted camera", &FillWithIndex, 1000);
        // The lambda reads mSource when it is called, not now; assigning a new source later is
        // enough to change the camera that the next lookup finds.
        QTCaptureDeviceSetSourceLookupForTesting([this] { return mSource; });
    }
    // The installed lambda holds `this`, so it must be gone before the fixture is destroyed.
    void TearDown() override { QTCaptureDeviceSetSourceLookupForTesting({}); }

    // A running session on the default device with `delegate` on its output.
    std::unique_ptr<QTCaptureSession>
    Start(RecordingDelegate& delegate,
          std::initializer_list<std::pair<CVPixelBufferAttributeKey, int>> attributes)
    {
        // Looks the device up afresh, so a source put into mSource just before is the one that
        // gets opened.
        mDevice = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeVideo);
        EXPECT_TRUE(mDevice);
        std::string error;
        // Has to come before addInput, which refuses an input whose device is not open.
        EXPECT_TRUE(mDevice->open(&error)) << error;
        auto session = std::make_unique<QTCaptureSession>();
        EXPECT_TRUE(session->addInput(std::make_shared<QTCaptureDeviceInput>(mDevice), &error));
        mOutput = std::make_shared<QTCaptureDecompressedVideoOutput>();
        // The output gets the address of a test's local, and mOutput lives longer than that local;
        // the tests therefore stop the session before the delegate goes out of scope.
        mOutput->setDelegate(&delegate);
        // Set before startRunning, so that the first frame already follows the request.
        mOutput->setPixelBufferAttributes(attributes);
        EXPECT_TRUE(session->addOutput(mOutput, &error));
        session->startRunning();
        return session;
    }

    // A running session whose output asks for Pellow5's buffer: '2vuy', 640x480.
    std::unique_ptr<QTCaptureSession> Start640x480(RecordingDelegate& delegate)
    {
        // '2vuy' takes two bytes per pixel, so a whole frame is 640 * 480 * 2 = 614400 bytes, the
        // size several tests expect.
        return Start(delegate, {{kCVPixelBufferPixelFormatTypeKey, FOUR_CHAR_CODE("2vuy")},
                                {kCVPixelBufferWidthKey, 640},
                                {kCVPixelBufferHeightKey, 480}});
    }

    std::shared_ptr<ScriptedCaptureSource> mSource;
    std::shared_ptr<QTCaptureDevice> mDevice;
    std::shared_ptr<QTCaptureDecompressedVideoOutput> mOutput;
};

// Checks both the thread that frames arrive on and that stopRunning is a firm end: once it
// returns, the delegate is not called again.
TEST_F(CaptureSessionTest, FramesArriveOnTheCaptureThreadUntilTheSessionStops)
{
    RecordingDelegate delegate;
    auto session = Start640x480(delegate);
    ASSERT_TRUE(delegate.WaitFor(3));
    session->stopRunning();
    const std::size_t seen = delegate.Count();
    // Gives a frame still under way the time to show up and change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(delegate.Count(), seen); // nothing after stopRunning returned
    for (std::thread::id id : delegate.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    const CVImageBuffer& frame = delegate.frames.front();
    EXPECT_EQ(frame.pixelFormat, FOUR_CHAR_CODE("2vuy"));
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    EXPECT_EQ(delegate.lastBytes.size(), 614400u);
}

// Scaling a single flat colour leaves its values alone apart from rounding, so the bytes checked
// below show whether the components were reordered properly.
TEST_F(CaptureSessionTest, OtherPackedFormatsAndSizesAreConvertedToTheAskedBuffer)
{
    // A 320x240 'yuvs' camera whose frames are one mid-grey colour.
    mSource = std::make_shared<ScriptedCaptureSource>(
        "Small camera",
        [](UInt64, std::vector<UInt8>& frame) {
            // Four bytes describe two pixels, which share one Cb and one Cr.
            for (std::size_t i = 0; i < frame.size(); i += 4) {
                frame[i] = 0x70;     // Y0
                frame[i + 1] = 0x60; // Cb
                frame[i + 2] = 0x70; // Y1
                frame[i + 3] = 0xA0; // Cr
            }
        },
        1000, 320 * 240 * 2);
    // The source's description is changed before Start opens it; its frame length above, 320 * 240
    // * 2 = 153600 bytes, has to agree with these sides.
    mSource->pixelFormat = FOUR_CHAR_CODE("yuvs");
    mSource->width = 320;
    mSource->height = 240;
    RecordingDelegate delegate;
    auto session = Start640x480(delegate);
    ASSERT_TRUE(delegate.WaitFor(1));
    session->stopRunning();
    ASSERT_EQ(delegate.lastBytes.size(), 614400u);
    EXPECT_EQ(delegate.frames.front().width, 640);
    // Cb, Y, Cr, Y of the same colour, within a step of the scaler's rounding.
    for (std::size_t at : {std::size_t{0}, std::size_t{307200}, std::size_t{614396}}) {
        // The offsets are the first group of four bytes, the start of row 240 (240 * 1280 =
        // 307200) and the last group (614400 - 4), so the top, middle and end of the scaled
        // picture are all looked at.
        EXPECT_NEAR(delegate.lastBytes[at], 0x60, 1) << at;
        EXPECT_NEAR(delegate.lastBytes[at + 1], 0x70, 1) << at;
        EXPECT_NEAR(delegate.lastBytes[at + 2], 0xA0, 1) << at;
        EXPECT_NEAR(delegate.lastBytes[at + 3], 0x70, 1) << at;
    }
}

// The camera's frames are one byte short: 153599 where 320x240 at two bytes per pixel needs
// 153600. Converting such a frame would read past its end.
TEST_F(CaptureSessionTest, ShortFramesThatNeedConvertingAreDroppedNotOverread)
{
    mSource = std::make_shared<ScriptedCaptureSource>("Short camera", &FillWithIndex, 1000,
                                                      320 * 240 * 2 - 1);
    mSource->pixelFormat = FOUR_CHAR_CODE("yuvs");
    mSource->width = 320;
    mSource->height = 240;
    RecordingDelegate delegate;
    // Asks for no pixel format; the different size alone is what makes converting necessary.
    auto session = Start(delegate, {{kCVPixelBufferWidthKey, 640}, {kCVPixelBufferHeightKey, 480}});
    // A dropped frame makes no callback, so the test polls the output's counter instead of the
    // delegate. Waiting for three shows that the session carries on after a drop.
    while (mOutput->DroppedFrames() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session->stopRunning();
    EXPECT_EQ(delegate.Count(), 0u);
}

// With format and size as asked there is nothing to convert, so even a frame of 1000 bytes instead
// of 614400 is handed on with its own length.
TEST_F(CaptureSessionTest, FramesInTheAskedFormatPassAsTheyCameWhateverTheirLength)
{
    mSource->SetFrameLength(1000);
    RecordingDelegate delegate;
    auto session = Start640x480(delegate);
    ASSERT_TRUE(delegate.WaitFor(1));
    session->stopRunning();
    EXPECT_EQ(delegate.lastBytes.size(), 1000u);
}

TEST_F(CaptureSessionTest, PaddedRowsInTheAskedFormatArriveUnpadded)
{
    // A 640x480 '2vuy' camera whose rows carry 64 bytes of padding: row y holds y's low byte,
    // the padding 0xEE.
    constexpr std::size_t kRowBytes = 640 * 2 + 64;
    mSource = std::make_shared<ScriptedCaptureSource>(
        "Padded camera",
        [](UInt64, std::vector<UInt8>& frame) {
            // A row is 1280 + 64 = 1344 bytes. Byte 1279 belongs to row 0 and is 0, byte 1280 is
            // padding and is 0xEE, and byte 1344 starts row 1 and is 1.
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = i % kRowBytes < 1280 ? static_cast<UInt8>(i / kRowBytes) : 0xEE;
        },
        1000, kRowBytes * 480);
    mSource->rowBytes = kRowBytes;
    RecordingDelegate delegate;
    auto session = Start640x480(delegate);
    ASSERT_TRUE(delegate.WaitFor(1));
    session->stopRunning();
    ASSERT_EQ(delegate.lastBytes.size(), 614400u);
    EXPECT_EQ(delegate.frames.front().bytesPerRow, 1280u);
    // Looks at the first and last byte of a row. If padding were left in, output byte 1280 would
    // be 0xEE instead of row 1's value; row 479 is expected as 479 - 256 = 223.
    for (std::size_t y : {0u, 1u, 255u, 479u}) {
        EXPECT_EQ(delegate.lastBytes[y * 1280], static_cast<UInt8>(y)) << y;
        EXPECT_EQ(delegate.lastBytes[y * 1280 + 1279], static_cast<UInt8>(y)) << y;
    }

    // Padded and short: dropped, never read past its end.
    mSource = std::make_shared<ScriptedCaptureSource>("Short padded camera", &FillWithIndex, 1000,
                                                      kRowBytes * 479);
    // One row is missing: 1344 * 479 = 643776 bytes. That is still more than the 614400 of an
    // unpadded picture, so the frame is found short only if its length is measured with the padded
    // rows.
    mSource->rowBytes = kRowBytes;
    RecordingDelegate none;
    // Start finishes before the assignment destroys the earlier session, which has already been
    // stopped.
    session = Start(none, {{kCVPixelBufferWidthKey, 640}, {kCVPixelBufferHeightKey, 480}});
    while (mOutput->DroppedFrames() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session->stopRunning();
    EXPECT_EQ(none.Count(), 0u);
}

// Unplugs the source while the capture thread is running and follows the device's state through
// the loss and a second opening.
TEST_F(CaptureSessionTest, ADeviceThatStopsDeliveringIsMarkedDisconnectedAndTheThreadEnds)
{
    RecordingDelegate delegate;
    auto session = Start(delegate, {});
    ASSERT_TRUE(delegate.WaitFor(1));
    EXPECT_TRUE(mDevice->isConnected());
    mSource->unplugged = true;
    // The capture thread notices the loss in its own time, so the state is polled, up to 5000
    // times with a millisecond between.
    for (int i = 0; i < 5000 && mDevice->isConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(mDevice->isConnected());
    // No more waiting on the dead device: the source is not asked again.
    const UInt64 delivered = mSource->framesDelivered.load();
    // The source could deliver again from here on. A count that stays the same therefore means
    // that nobody asks it, not that it has nothing to give.
    mSource->unplugged = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mSource->framesDelivered.load(), delivered);
    session->stopRunning();

    // Opened again, the device counts as connected again.
    mDevice->close();
    std::string error;
    // Opening is what resets the connected state; the source was plugged in again above.
    ASSERT_TRUE(mDevice->open(&error));
    EXPECT_TRUE(mDevice->isConnected());
}

// Both sides asked for are too large, and the frames keep the camera's 640x480 rather than being
// scaled or cut to some limit.
TEST_F(CaptureSessionTest, AnOversizedPixelBufferRequestIsIgnored)
{
    RecordingDelegate delegate;
    auto session = Start(delegate, {{kCVPixelBufferWidthKey, 100000},
                                    {kCVPixelBufferHeightKey, 8193},
                                    {kCVPixelBufferPixelFormatTypeKey, FOUR_CHAR_CODE("2vuy")}});
    ASSERT_TRUE(delegate.WaitFor(1));
    session->stopRunning();
    EXPECT_EQ(delegate.frames.front().width, 640); // the camera's own size
    EXPECT_EQ(delegate.frames.front().height, 480);
}

// Walks one device through the refusals in turn: not open, failing to open, failing to stream, and
// a second input beside the first.
TEST_F(CaptureSessionTest, TheSessionRefusesInputsItCannotRun)
{
    auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeVideo);
    ASSERT_TRUE(device);
    QTCaptureSession session;
    std::string error;
    EXPECT_FALSE(session.addInput(std::make_shared<QTCaptureDeviceInput>(device), &error));
    EXPECT_FALSE(error.empty()); // the device is not open

    mSource->openFails = true;
    EXPECT_FALSE(device->open(&error));
    EXPECT_FALSE(device->isOpen());
    mSource->openFails = false;
    ASSERT_TRUE(device->open(&error));

    // A device that cannot stream is not taken.
    mSource->startFails = true;
    // The refusal comes from addInput itself, as that is where the source starts to stream; a
    // session needs no startRunning for it.
    EXPECT_FALSE(session.addInput(std::make_shared<QTCaptureDeviceInput>(device), &error));
    mSource->startFails = false;
    auto input = std::make_shared<QTCaptureDeviceInput>(device);
    EXPECT_TRUE(session.addInput(input, &error));
    EXPECT_TRUE(mSource->isStreaming.load());
    // The session already holds an input, so another one is refused even though it is for the same
    // device.
    EXPECT_FALSE(session.addInput(std::make_shared<QTCaptureDeviceInput>(device), &error));
    session.removeInput(input);
    // Removing the input stops the stream that adding it had started.
    EXPECT_FALSE(mSource->isStreaming.load());
    session.startRunning();
    EXPECT_FALSE(session.isRunning()); // nothing to run without an input
}

// Swaps the lookup between calls: a null answer is not remembered, and the device is found as soon
// as the lookup returns a source again.
TEST_F(CaptureSessionTest, TheDefaultDeviceIsLookedUpAtEachCall)
{
    // A media type other than video finds no device, although the lookup would return a source.
    EXPECT_EQ(QTCaptureDevice::defaultInputDeviceWithMediaType("soun"), nullptr);
    QTCaptureDeviceSetSourceLookupForTesting([] { return nullptr; });
    EXPECT_EQ(QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeVideo), nullptr);
    QTCaptureDeviceSetSourceLookupForTesting([this] { return mSource; });
    auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeVideo);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->localizedDisplayName(), "Scripted camera");
}

} // namespace

namespace {

// Takes a source through its whole life: finding, opening, streaming, losing the camera, and
// giving back its buffers and descriptors.
TEST(V4L2CaptureSource, TheFirstCaptureNodeStreamsItsNewestFramesUntilItIsUnplugged)
{
    FakeV4L2Device::Script metadata;
    metadata.path = "/dev/video0";
    // This node comes first but cannot capture, so the search has to go past it to the second.
    metadata.capture = false;
    FakeV4L2Device::Script camera;
    camera.path = "/dev/video1";
    camera.card = "Desk Camera";
    // Offers two sizes; the frame checked below shows that 640x480 is the one chosen.
    camera.formats = {{V4L2_PIX_FMT_YUYV, {{320, 240}, {640, 480}}}};
    FakeV4L2Device fake({metadata, camera});
    fake.Install();

    std::shared_ptr<QTCaptureSource> source = QTFindFirstV4L2CaptureSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Name(), "Desk Camera");
    std::string error;
    ASSERT_TRUE(source->Open(&error)) << error;
    ASSERT_TRUE(source->StartStreaming(&error)) << error;

    std::vector<QTCaptureFrame> seen;
    std::vector<UInt8> firstBytes;
    const QTCaptureSource::Deliver deliver = [&](const QTCaptureFrame& frame) {
        seen.push_back(frame);
        firstBytes.push_back(frame.bytes[0]);
    };
    // No frame has arrived, and a wait of 0 returns at once with a timeout.
    EXPECT_EQ(source->WaitFrame(0, deliver), QTCaptureSource::WaitResult::kTimeout);
    fake.Arrive({{1}, {2}, {3, 100}}, "/dev/video1"); // the newest is short
    // Frames 1 and 2 are whole, but neither is delivered in place of the short newest one; the
    // call counts as having no frame.
    EXPECT_EQ(source->WaitFrame(0, deliver), QTCaptureSource::WaitResult::kTimeout);
    fake.Arrive({{4}, {5}}, "/dev/video1");
    // Of the two waiting frames only 5 is delivered, so `seen` grows by one and frame 4 is
    // skipped.
    EXPECT_EQ(source->WaitFrame(0, deliver), QTCaptureSource::WaitResult::kFrame);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(firstBytes, (std::vector<UInt8>{5}));
    // The driver's YUYV is reported under the QuickTime code 'yuvs', with rows of 640 * 2 = 1280
    // bytes.
    EXPECT_EQ(seen[0].pixelFormat, FOUR_CHAR_CODE("yuvs"));
    EXPECT_EQ(seen[0].width, 640);
    EXPECT_EQ(seen[0].rowBytes, 1280u);

    fake.Unplug("/dev/video1");
    // A lost camera gives kFailed, which a caller can tell from the kTimeout of a camera that is
    // merely slow.
    EXPECT_EQ(source->WaitFrame(50, deliver), QTCaptureSource::WaitResult::kFailed);
    // Stopping and closing must still work after the unplugging, because the mapped buffers and
    // the descriptor stay with the process until then.
    source->StopStreaming();
    source->Close();
    EXPECT_EQ(fake.MappedBuffers(), 0u);
    EXPECT_EQ(fake.OpenDescriptors(), 0);
    EXPECT_EQ(QTFindFirstV4L2CaptureSource(), nullptr); // the camera has left /dev
}

// Opening succeeds and the trouble shows only at StartStreaming, where the buffers are requested;
// the error text is the one meant for the user.
TEST(V4L2CaptureSource, ABusyCameraDoesNotStream)
{
    FakeV4L2Device::Script camera;
    camera.busyAt = "REQBUFS";
    FakeV4L2Device fake(camera);
    fake.Install();
    std::shared_ptr<QTCaptureSource> source = QTFindFirstV4L2CaptureSource();
    ASSERT_NE(source, nullptr);
    std::string error;
    ASSERT_TRUE(source->Open(&error)) << error;
    EXPECT_FALSE(source->StartStreaming(&error));
    EXPECT_EQ(error, "the camera is busy in another program");
}

} // namespace
