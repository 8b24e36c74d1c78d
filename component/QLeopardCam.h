// The one shared capture of the default camera, feeding the device's frame buffer.
//
// The shared instance is created, pointed at a frame buffer and closed on the host's thread; the
// capture session's thread copies each 614400-byte frame into the buffer's write slot. A frame of
// any other length is skipped with a report and the previous picture stays.
//
// A camera that stops delivering (unplugged, or its driver failed) is closed at the next frame
// request, which then serves the no-camera picture. While no camera is open the default camera is
// looked up at most once a second (each look-up opens and asks every video node).
#pragma once

#include "QTKit/QTCapture.h"

#include <memory>
#include <mutex>

class QFrameTripleBuffer;

class QLeopardCam : public QTCaptureDecompressedVideoOutputDelegate {
public:
    // The shared instance, created (and its capture started) on first use.
    static QLeopardCam* sharedLeopardCamDevice();
    // Closes a camera that has stopped delivering, and opens the default camera when the shared
    // instance has none open (looking the camera up again, at most once a second, so that one
    // plugged in later is found); true when a camera is open and delivering.
    static bool ensureOpenSharedLeopardCamDevice();
    // Stops the capture (joining its thread) and destroys the shared instance.
    static void closeSharedLeopardCamDevice();
    // Points the shared capture at a frame buffer (null detaches it), creating it when needed.
    static bool setSharedPixelBuffer(QFrameTripleBuffer* buffer, UInt32 bufferSizeBytes);

    // The time look-ups are paced by, in microseconds (Microseconds when null); tests.
    static void SetClockForTesting(UInt64 (*clock)());
    static constexpr UInt64 kLookUpIntervalMicroseconds = 1000000;

    QLeopardCam();
    ~QLeopardCam() override;
    QLeopardCam(const QLeopardCam&) = delete;
    QLeopardCam& operator=(const QLeopardCam&) = delete;

    bool initCamWithVideoType();
    bool initCamWithType(const char* mediaType);
    bool isDeviceOpen() const { return mCaptureDeviceInput != nullptr; }
    // Looks up the default device and opens it into the session, unless the last look-up was
    // less than a second ago; answers false in every case (callers look at isDeviceOpen).
    bool openDevice();
    // When the open camera has stopped delivering: reports it and closes it. True when it did.
    bool closeDeviceIfLost();
    void closeDevice();
    QTCaptureSession* captureSession() { return mCaptureSession.get(); }
    void startCapture() { (void)openDevice(); }
    void stopCapture() { closeDevice(); }
    void setPixelBuffer(QFrameTripleBuffer* buffer, UInt32 bufferSizeBytes);
    void setCurrentSampleBuffer(QTSampleBuffer* sampleBuffer);

    void captureOutputDidOutputVideoFrame(QTCaptureOutput* output, CVImageBufferRef videoFrame,
                                          QTSampleBuffer* sampleBuffer,
                                          QTCaptureConnection* connection) override;

private:
    std::shared_ptr<QTCaptureDevice> mDefaultMediaDevice;
    std::unique_ptr<QTCaptureSession> mCaptureSession;
    std::shared_ptr<QTCaptureDeviceInput> mCaptureDeviceInput;
    std::shared_ptr<QTCaptureDevice> mVideoInputDevice; // never set
    std::shared_ptr<QTCaptureDecompressedVideoOutput> mCaptureMovieFramesOutput;
    const char* mMediaType = nullptr;
    bool mHasLooked = false;
    UInt64 mLastLookUp = 0;
    // Guards the buffer pointer against the capture thread's copy, so that the buffer can be
    // detached while frames arrive.
    std::mutex mPixelBufferMutex;
    QFrameTripleBuffer* mPixelBuffer = nullptr;
    UInt32 mPixelBufferSize = 0;
};
