/*
 * Passes camera frames from a writing thread to a reading one through three slots, and presents
 * them as a device that hands out frame addresses. Connect lends the buffer to the shared capture,
 * GetFrame answers the reader's slot, and Disconnect takes the buffer back before freeing it.
 * After Disconnect there are no frames until Connect makes a new buffer.
 */
#include "component/LeopardCamDevice.h"

#include "component/QLeopardCam.h"

#include "CoreX/CoreMachDebug.h"

#include <cstdio>
#include <cstring>

// --- QFrameTripleBuffer -------------------------------------------------------------------------

QFrameTripleBuffer::QFrameTripleBuffer(std::size_t frameBytes)
    : mFrameBytes(frameBytes), mMemory(new UInt8[3 * frameBytes])
{
    // '2vuy' black: Cb and Cr at the middle, luma at the bottom of the video range.
    static constexpr UInt8 kBlack[4] = {0x80, 0x10, 0x80, 0x10};
    for (std::size_t i = 0; i < 3 * frameBytes; ++i)
        mMemory[i] = kBlack[i % 4];
}

// Swaps the filled slot for the middle one, so the three indices always stay different. From the
// initial 0, 1 and 2, the first publish stores 4 (slot 0 plus kFresh) and gets 2 back, the next
// slot to fill. A waiting frame the reader never took is simply overwritten later.
void QFrameTripleBuffer::PublishWritten()
{
    // The release half makes the frame's bytes visible before its index; the acquire half ensures
    // the reader has finished with the slot taken back.
    const unsigned previous = mMiddle.exchange(mWriteIndex | kFresh, std::memory_order_acq_rel);
    mWriteIndex = previous & 3u;
}

UInt8* QFrameTripleBuffer::AcquireLatest()
{
    // Without kFresh the middle slot is the one the reader gave back, or the untouched initial
    // one; swapping then would show an older picture.
    if ((mMiddle.load(std::memory_order_acquire) & kFresh) != 0) {
        // Storing the index without kFresh marks the frame as taken. If the writer publishes
        // between the load and this exchange, the newer frame is the one received.
        const unsigned previous = mMiddle.exchange(mReadIndex, std::memory_order_acq_rel);
        mReadIndex = previous & 3u;
    }
    return Slot(mReadIndex);
}

// --- LEOPARD_CAM_DEVICE -------------------------------------------------------------------------

LEOPARD_CAM_DEVICE::LEOPARD_CAM_DEVICE()
    : _framePtr(std::make_unique<QFrameTripleBuffer>(kFrameSizeBytes)),
      _frameSizeBytes(kFrameSizeBytes)
{
}

LEOPARD_CAM_DEVICE::~LEOPARD_CAM_DEVICE()
{
    // A buffer still held may still be the shared capture's target: detach it first.
    if (_framePtr)
        Disconnect();
}

bool LEOPARD_CAM_DEVICE::Connect()
{
    // The whole name is written anew, so a suffix added after each Connect does not pile up.
    std::snprintf(_deviceName, sizeof(_deviceName), "%s", "Built-in iSight");
    if (!CoreVerify(_framePtr))
        _framePtr = std::make_unique<QFrameTripleBuffer>(kFrameSizeBytes);
    _frameSizeBytes = kFrameSizeBytes;
    _frameCount = 0;
    _compressionOn = 0;
    (void)QLeopardCam::setSharedPixelBuffer(_framePtr.get(), kFrameSizeBytes);
    return true;
}

void LEOPARD_CAM_DEVICE::Disconnect()
{
    if (!_framePtr)
        return;
    // The capture thread is stopped and joined before the buffer it writes into is freed.
    (void)QLeopardCam::setSharedPixelBuffer(nullptr, 0);
    QLeopardCam::closeSharedLeopardCamDevice();
    _framePtr.reset();
    _frameSizeBytes = 0;
    _frameCount = 0;
}

Ptr LEOPARD_CAM_DEVICE::GetCurrentFrameBufferPtr(int fill)
{
    if (!CoreVerify(_framePtr))
        return nullptr;
    if (QLeopardCam::ensureOpenSharedLeopardCamDevice())
        return reinterpret_cast<Ptr>(_framePtr->AcquireLatest());
    // No camera: a uniform picture that changes with every frame.
    UInt8* slot = _framePtr->ReaderSlot();
    // The reader's slot is never the writer's, so it can be painted without a swap. Only the low
    // byte counts: frame 257 (0x101) is painted with 0x01.
    std::memset(slot, fill & 0xFF, _framePtr->FrameBytes());
    return reinterpret_cast<Ptr>(slot);
}

OSErr LEOPARD_CAM_DEVICE::GetFrame(UInt8* count, Ptr* data, SInt32* size)
{
    ++_frameCount;
    Ptr frameBuffer = GetCurrentFrameBufferPtr(static_cast<int>(_frameCount));
    if (!CoreVerify(frameBuffer != NULL))
        return paramErr;
    *count = 1;
    *data = frameBuffer;
    *size = static_cast<SInt32>(kFrameSizeBytes);
    return noErr;
}

void LEOPARD_CAM_DEVICE::GetMaxSrcRectFromDevice(Rect* r) const
{
    // Rect's order is top, left, bottom, right, hence the height before the width.
    if (r != nullptr)
        *r = Rect{0, 0, kFrameHeightPixels, kFrameWidthPixels};
}

void LEOPARD_CAM_DEVICE::SetDeviceNameSuffix(const char* suffix)
{
    if (suffix == nullptr)
        return;
    const std::size_t used = std::strlen(_deviceName);
    // The suffix is cut to the space left, so the name never exceeds 67 characters and its
    // terminator.
    std::snprintf(_deviceName + used, sizeof(_deviceName) - used, "%s", suffix);
}

OSErr LEOPARD_CAM_DEVICE::GetDeviceName(StringPtr name, SInt32 /*input*/) const
{
    if (name == nullptr)
        return paramErr;
    const std::size_t n = std::strlen(_deviceName);
    // At most 67 characters fit one length byte; the caller's buffer needs up to 68 bytes, and no
    // terminator is written.
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, _deviceName, n);
    return noErr;
}
