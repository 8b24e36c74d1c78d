// The state behind the module's exported functions: two frame buffers lent in turn to the
// application, the loopback writer that publishes them, and whether other programs may see the
// camera. One instance per loaded module; main thread only.
#pragma once

#include "Tessamo320/LoopbackWriter.h"
#include "Tessamo320/Tessamo320.h"

#include <cstdint>
#include <memory>

namespace Tessamo320 {

class SharedCamera {
public:
    static constexpr std::size_t kBufferRowBytes = 4 * kTessamo320FrameWidth;
    static constexpr std::size_t kBufferBytes = kBufferRowBytes * kTessamo320FrameHeight;

    explicit SharedCamera(LoopbackSystem& system) : mWriter(system) {}
    // Leaves a black frame on the device, so that readers do not keep the last picture.
    ~SharedCamera() { mWriter.CloseWithBlackFrame(); }
    SharedCamera(const SharedCamera&) = delete;
    SharedCamera& operator=(const SharedCamera&) = delete;

    // "__public_fn0". A record that is null or of another size is left untouched (0). While
    // other programs may see the camera, a buffer is lent only when a loopback device is open
    // (found now when needed), so that a missing device shows at once; the status says why not.
    int GetBuffer(int bufferNumber, Tessamo320BufferRecord* record);
    // "__public_fn1". The buffer goes to the device while other programs may see the camera;
    // otherwise it is dropped (0). An address that is not one of the buffers is refused (0).
    int Publish(void* baseAddress);
    // "__public_fn_". Refusing leaves a black frame on the device and lets it go, so that it is
    // no longer offered as a camera; allowing finds a device again at the next buffer.
    int SetConnections(const Tessamo320ConnectionRecord* record);
    // "__public_fn2".
    int GetState(Tessamo320StateRecord* record) const;

    LoopbackWriter& Writer() { return mWriter; }

private:
    std::unique_ptr<std::uint8_t[]> mBuffers[2];
    LoopbackWriter mWriter;
    bool mAllowed = true;
    Tessamo320Status mLastStatus = kTessamo320StatusOK;
};

} // namespace Tessamo320
