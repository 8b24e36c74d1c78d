/*
 * Keeps one capture of the default camera for the process and copies its frames into a buffer lent
 * by the device. The static methods create, use and close the shared instance under one mutex,
 * while a second mutex inside the instance protects the lent buffer from the capture callback.
 * Frame requests also drive recovery: each one closes a lost camera and, at a limited pace, looks
 * for another.
 */
#include "component/QLeopardCam.h"

#include "component/LeopardCamDevice.h"

#include "Carbon/Timer.h"
#include "CoreX/CoreMachDebug.h"

#include <atomic>
#include <cstring>

namespace {

// Guards sShared and is taken before an instance's mPixelBufferMutex; the frame callback takes
// only the latter.
std::mutex sSharedMutex;
std::unique_ptr<QLeopardCam> sShared;

UInt64 SystemClock()
{
    UnsignedWide now{};
    Microseconds(&now);
    // Joins two 32-bit halves: hi 1 and lo 5 give 4294967301 microseconds.
    return (static_cast<UInt64>(now.hi) << 32) | now.lo;
}

std::atomic<UInt64 (*)()> sClock{&SystemClock};

// The caller must hold sSharedMutex. It is not recursive, so locking it again here would deadlock.
QLeopardCam* SharedLocked()
{
    if (!sShared) {
        sShared = std::make_unique<QLeopardCam>();
        (void)sShared->initCamWithVideoType();
        // The initialisation has already tried to open the camera, so this returns early if that
        // succeeded or if the look-up was less than a second ago.
        sShared->startCapture();
    }
    return sShared.get();
}

} // namespace

// The pointer is valid only until closeSharedLeopardCamDevice destroys the instance, since the
// lock is released on return.
QLeopardCam* QLeopardCam::sharedLeopardCamDevice()
{
    std::lock_guard<std::mutex> lock(sSharedMutex);
    return SharedLocked();
}

bool QLeopardCam::ensureOpenSharedLeopardCamDevice()
{
    std::lock_guard<std::mutex> lock(sSharedMutex);
    QLeopardCam* cam = SharedLocked();
    (void)cam->closeDeviceIfLost();
    // Closing a lost camera does not reset the pacing: one lost 0.4 seconds after its look-up is
    // not looked for until another 0.6 seconds have passed.
    if (!cam->isDeviceOpen())
        (void)cam->openDevice();
    return cam->isDeviceOpen();
}

void QLeopardCam::SetClockForTesting(UInt64 (*clock)())
{
    sClock = clock != nullptr ? clock : &SystemClock;
}

void QLeopardCam::closeSharedLeopardCamDevice()
{
    // The instance is moved out under the lock but stopped and destroyed after it is released, so
    // waiting for the capture thread does not block other callers. A call arriving meanwhile
    // creates a new instance.
    std::unique_ptr<QLeopardCam> closing;
    {
        std::lock_guard<std::mutex> lock(sSharedMutex);
        closing = std::move(sShared);
    }
    if (closing)
        closing->stopCapture();
}

bool QLeopardCam::setSharedPixelBuffer(QFrameTripleBuffer* buffer, UInt32 bufferSizeBytes)
{
    std::lock_guard<std::mutex> lock(sSharedMutex);
    // With no instance there is nothing to detach, and SharedLocked would start a camera just for
    // that.
    if (buffer == nullptr && !sShared)
        return true;
    SharedLocked()->setPixelBuffer(buffer, bufferSizeBytes);
    return true;
}

QLeopardCam::QLeopardCam() = default;

QLeopardCam::~QLeopardCam()
{
    // This must come first: it stops the thread that calls back into this object and clears the
    // delegate while the session still exists.
    closeDevice();
    mCaptureSession.reset();
    mDefaultMediaDevice.reset();
    (void)CoreVerify(mCaptureDeviceInput == nullptr);
    (void)CoreVerify(mVideoInputDevice == nullptr);
    (void)CoreVerify(mCaptureMovieFramesOutput == nullptr);
}

bool QLeopardCam::initCamWithVideoType()
{
    return initCamWithType(QTMediaTypeVideo);
}

bool QLeopardCam::initCamWithType(const char* mediaType)
{
    closeDevice();
    mMediaType = mediaType;
    mCaptureSession = std::make_unique<QTCaptureSession>();
    (void)openDevice();
    if (!mDefaultMediaDevice)
        CoreMachDebugLog("QLeopardCam: no camera; frames show the frame counter until one is "
                         "found\n");
    return true;
}

bool QLeopardCam::openDevice()
{
    if (isDeviceOpen() || !mCaptureSession)
        return false;
    // The default device is looked up again at each attempt, since the camera may have been
    // plugged in or replaced meanwhile, but not more than once a second: a look-up opens and
    // asks every video node, and frames are asked for thirty times a second.
    const UInt64 now = sClock.load()();
    // The first look-up passes whatever the clock says. After one at 5000000, a request at 5999999
    // is refused and one at 6000000 goes ahead.
    if (mHasLooked && now - mLastLookUp < kLookUpIntervalMicroseconds)
        return false;
    mHasLooked = true;
    // Set before the outcome is known, so failed look-ups are paced too.
    mLastLookUp = now;
    mDefaultMediaDevice = QTCaptureDevice::defaultInputDeviceWithMediaType(mMediaType);
    if (!mDefaultMediaDevice)
        return false;
    std::string error;
    if (!mDefaultMediaDevice->open(&error))
        return false;
    auto input = std::make_shared<QTCaptureDeviceInput>(mDefaultMediaDevice);
    if (!CoreVerify(mCaptureSession->addInput(input, &error))) {
        // A device the session cannot use is not open: the next frame request tries again.
        mDefaultMediaDevice->close();
        return false;
    }
    // isDeviceOpen tests this member, so it is set only once the session has accepted the input.
    mCaptureDeviceInput = std::move(input);
    mCaptureMovieFramesOutput = std::make_shared<QTCaptureDecompressedVideoOutput>();
    if (CoreVerify(mCaptureSession->addOutput(mCaptureMovieFramesOutput, &error))) {
        mCaptureMovieFramesOutput->setDelegate(this);
        // At two bytes a pixel, 640 x 480 makes 614400 bytes, the length the device gives to
        // setSharedPixelBuffer.
        mCaptureMovieFramesOutput->setPixelBufferAttributes(
            {{kCVPixelBufferPixelFormatTypeKey, static_cast<int>(FOUR_CHAR_CODE("2vuy"))},
             {kCVPixelBufferWidthKey, 640},
             {kCVPixelBufferHeightKey, 480}});
    }
    // Started last, so that the first frame finds the delegate and the format already set.
    mCaptureSession->startRunning();
    return false;
}

bool QLeopardCam::closeDeviceIfLost()
{
    // The order matters: mDefaultMediaDevice may be null unless a camera is open.
    if (!isDeviceOpen() || mDefaultMediaDevice->isConnected())
        return false;
    CoreMachDebugLog("QLeopardCam: the camera %s went away; frames show the frame counter until "
                     "one is found\n",
                     mDefaultMediaDevice->localizedDisplayName().c_str());
    closeDevice();
    return true;
}

// Stops the delivery before taking its parts away, then closes the device. The session is kept, so
// openDevice can fill it again.
void QLeopardCam::closeDevice()
{
    if (mCaptureSession) {
        mCaptureSession->stopRunning();
        mCaptureSession->removeInput(mCaptureDeviceInput);
        mCaptureSession->removeOutput(mCaptureMovieFramesOutput);
    }
    if (mCaptureMovieFramesOutput)
        mCaptureMovieFramesOutput->setDelegate(nullptr);
    mCaptureMovieFramesOutput.reset();
    mCaptureDeviceInput.reset();
    if (mDefaultMediaDevice)
        mDefaultMediaDevice->close();
}

// Waits for a copy in progress. Once it returns, no later frame goes to the previous buffer, which
// its owner may then free.
void QLeopardCam::setPixelBuffer(QFrameTripleBuffer* buffer, UInt32 bufferSizeBytes)
{
    std::lock_guard<std::mutex> lock(mPixelBufferMutex);
    mPixelBuffer = buffer;
    mPixelBufferSize = buffer != nullptr ? bufferSizeBytes : 0;
}

void QLeopardCam::setCurrentSampleBuffer(QTSampleBuffer* sampleBuffer)
{
    std::lock_guard<std::mutex> lock(mPixelBufferMutex);
    if (mPixelBuffer == nullptr || mPixelBufferSize == 0 || sampleBuffer == nullptr)
        return;
    const std::size_t sampleBufferSize = sampleBuffer->lengthForAllSamples();
    // The sample must have the announced length and also fit a slot, or the copy would overrun it.
    // A 640 x 360 frame of 460800 bytes, for example, is dropped.
    if (!CoreVerify(mPixelBufferSize == sampleBufferSize) ||
        !CoreVerify(sampleBufferSize <= mPixelBuffer->FrameBytes()))
        return;
    const void* sampleBufferData = sampleBuffer->bytesForAllSamples();
    if (!CoreVerify(sampleBufferData))
        return;
    // The lock is held through copy and publish, which keeps the buffer attached and gives it one
    // writer at a time.
    std::memcpy(mPixelBuffer->WriteSlot(), sampleBufferData, sampleBufferSize);
    mPixelBuffer->PublishWritten();
}

void QLeopardCam::captureOutputDidOutputVideoFrame(QTCaptureOutput*, CVImageBufferRef,
                                                   QTSampleBuffer* sampleBuffer,
                                                   QTCaptureConnection*)
{
    if (sampleBuffer != nullptr)
        setCurrentSampleBuffer(sampleBuffer);
}
