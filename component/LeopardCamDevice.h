// The 640x480 '2vuy' frame source behind the Pellow5 digitizer.
//
// Frames arrive from the shared capture (QLeopardCam) on the capture thread and are handed to the
// host by address. The frame buffer is a triple buffer: the capture thread fills one slot, the
// latest whole frame waits in another, and the host holds the third from one GetFrame to the
// next, so neither side ever sees a frame while the other writes it.
#pragma once

#include "QVDigX/QVDigBaseClass.h"

#include <atomic>
#include <cstddef>
#include <memory>

class QFrameTripleBuffer {
public:
    // Three frames of `frameBytes`, all '2vuy' black.
    explicit QFrameTripleBuffer(std::size_t frameBytes);
    QFrameTripleBuffer(const QFrameTripleBuffer&) = delete;
    QFrameTripleBuffer& operator=(const QFrameTripleBuffer&) = delete;

    std::size_t FrameBytes() const { return mFrameBytes; }

    // Writer side (one thread at a time): the slot to fill, then publish it as the latest frame.
    UInt8* WriteSlot() { return Slot(mWriteIndex); }
    void PublishWritten();

    // Reader side (one thread at a time): takes the latest published frame when there is a new
    // one and answers the reader's slot, which stays the reader's until its next call.
    UInt8* AcquireLatest();
    UInt8* ReaderSlot() { return Slot(mReadIndex); }

private:
    static constexpr unsigned kFresh = 4;
    UInt8* Slot(unsigned index) { return mMemory.get() + index * mFrameBytes; }

    std::size_t mFrameBytes;
    std::unique_ptr<UInt8[]> mMemory;
    unsigned mWriteIndex = 0;
    unsigned mReadIndex = 1;
    std::atomic<unsigned> mMiddle{2};
};

class LEOPARD_CAM_DEVICE {
public:
    static constexpr OSType kPixelFormat = FOUR_CHAR_CODE("2vuy");
    static constexpr UInt32 kFrameSizeBytes = 614400;
    static constexpr SInt16 kFrameWidthPixels = 640;
    static constexpr SInt16 kFrameHeightPixels = 480;

    LEOPARD_CAM_DEVICE();
    ~LEOPARD_CAM_DEVICE();
    LEOPARD_CAM_DEVICE(const LEOPARD_CAM_DEVICE&) = delete;
    LEOPARD_CAM_DEVICE& operator=(const LEOPARD_CAM_DEVICE&) = delete;

    // Names the device, resets the counter and points the shared capture at the frame buffer
    // (starting the capture when needed). True in every case.
    bool Connect();
    // Stops the shared capture (its thread joined) and frees the frame buffer.
    void Disconnect();

    // The next frame: count 1, the buffer's address, 614400 bytes; paramErr without a buffer.
    OSErr GetFrame(UInt8* count, Ptr* data, SInt32* size);
    // The camera's latest frame, or, with no camera, a frame of bytes all equal to `fill`'s low
    // byte. Null without a frame buffer.
    Ptr GetCurrentFrameBufferPtr(int fill);
    void GetMaxSrcRectFromDevice(Rect* r) const;
    UInt32 FrameSizeBytes() const { return _frameSizeBytes; }
    void SetCompressionOnOff(int on) { _compressionOn = on; }
    OSErr ReleaseCompressBuffer(char*) { return noErr; }
    void SetDeviceNameSuffix(const char* suffix);
    // The name as a Pascal string.
    OSErr GetDeviceName(StringPtr name, SInt32 input) const;

    const char* DeviceName() const { return _deviceName; }
    UInt32 FrameCount() const { return _frameCount; }

private:
    char _deviceName[68] = {};
    std::unique_ptr<QFrameTripleBuffer> _framePtr;
    UInt32 _frameSizeBytes = 0;
    UInt32 _frameCount = 0;
    int _compressionOn = 0;
};
