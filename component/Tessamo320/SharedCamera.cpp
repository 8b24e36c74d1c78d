/*
 * Lends two lazily allocated frame buffers to the caller and writes a finished one to the loopback
 * device. GetBuffer gives out an address, Publish takes that address back, and SetConnections
 * flips mAllowed, which decides whether either of them opens the device. A success does not clear
 * mLastStatus, so GetState can still report an earlier failure.
 */
#include "Tessamo320/SharedCamera.h"

#include "CoreX/CoreMachDebug.h"

#include <cstdio>
#include <new>

namespace Tessamo320 {

int SharedCamera::GetBuffer(int bufferNumber, Tessamo320BufferRecord* record)
{
    // A record of another size was built against another contract: nothing in it is trusted.
    if (!CoreVerifyNil(record) || !CoreVerify(record->size == sizeof(Tessamo320BufferRecord)))
        return 0;
    record->baseAddress = nullptr;
    record->rowBytes = 0;
    if (!CoreVerify(bufferNumber == 0 || bufferNumber == 1)) {
        record->status = mLastStatus = kTessamo320StatusBadRequest;
        return 0;
    }
    std::unique_ptr<std::uint8_t[]>& buffer = mBuffers[bufferNumber];
    if (!buffer) {
        // The trailing parentheses zero the buffer. With nothrow, a failed allocation gives null
        // and becomes a status instead of an exception leaving through the C interface.
        buffer.reset(new (std::nothrow) std::uint8_t[kBufferBytes]());
        if (!CoreVerifyNil(buffer)) {
            record->status = mLastStatus = kTessamo320StatusNoMemory;
            return 0;
        }
    }
    if (mAllowed) {
        const Tessamo320Status status = mWriter.Open();
        if (status != kTessamo320StatusOK) {
            record->status = mLastStatus = status;
            return 0;
        }
    }
    record->status = kTessamo320StatusOK;
    record->baseAddress = buffer.get();
    record->rowBytes = kBufferRowBytes;
    return 1;
}

int SharedCamera::Publish(void* baseAddress)
{
    // The address must equal the start of an allocated buffer; one further inside a buffer leaves
    // frame null and is refused.
    const std::uint8_t* frame = nullptr;
    for (const auto& buffer : mBuffers)
        if (buffer && buffer.get() == baseAddress)
            frame = buffer.get();
    if (!CoreVerifyNil(frame)) {
        mLastStatus = kTessamo320StatusBadRequest;
        return 0;
    }
    if (!mAllowed)
        return 0;
    // Opened again because SetConnections may have closed the device, or the buffer may have been
    // lent while mAllowed was false.
    Tessamo320Status status = mWriter.Open();
    if (status == kTessamo320StatusOK)
        status = mWriter.WriteFrame(frame, kBufferRowBytes);
    if (status != kTessamo320StatusOK)
        mLastStatus = status;
    return status == kTessamo320StatusOK ? 1 : 0;
}

int SharedCamera::SetConnections(const Tessamo320ConnectionRecord* record)
{
    if (!CoreVerifyNil(record) || !CoreVerify(record->size == sizeof(Tessamo320ConnectionRecord))) {
        mLastStatus = kTessamo320StatusBadRequest;
        return 0;
    }
    mAllowed = record->allowed != 0;
    if (!mAllowed)
        mWriter.CloseWithBlackFrame();
    return 1;
}

int SharedCamera::GetState(Tessamo320StateRecord* record) const
{
    if (!CoreVerifyNil(record) || !CoreVerify(record->size == sizeof(Tessamo320StateRecord)))
        return 0;
    record->status = mLastStatus;
    record->framesWritten = mWriter.FramesWritten();
    record->allowed = mAllowed ? 1 : 0;
    // A path longer than 63 characters is cut to fit, with its terminator.
    std::snprintf(record->device, sizeof record->device, "%s", mWriter.DevicePath().c_str());
    return 1;
}

} // namespace Tessamo320
