// The broadcast camera module's contract: the records and functions the application finds by
// name in the loaded Tessamo320 module. The module publishes the frames it is given as a camera
// that other programs can open.
//
// Calls come from one thread (the application's main thread). A frame goes in three steps:
// "__public_fn0" lends one of the module's two frame buffers, the caller writes 480 rows of a
// 640 x 480 picture into it (native 32-bit words 0xAARRGGBB, premultiplied, the first row in
// memory the top of the picture), and "__public_fn1" publishes it. The caller alternates the
// buffers 0, 1, 0, ...
#pragma once

#include <cstddef>
#include <cstdint>

enum : int {
    kTessamo320FrameWidth = 640,
    kTessamo320FrameHeight = 480,
};

// Why a call failed, left in the buffer record's `status`.
enum Tessamo320Status : std::uint32_t {
    kTessamo320StatusOK = 0,
    // A record of the wrong size, a buffer number other than 0 or 1, an unknown buffer address.
    kTessamo320StatusBadRequest = 1,
    // No V4L2 loopback device exists: the picture has nowhere to go.
    kTessamo320StatusNoLoopbackDevice = 2,
    // Loopback devices exist but none could be opened or took the output format (in use by
    // another program, or no permission).
    kTessamo320StatusDeviceUnavailable = 3,
    // The device in use stopped taking frames (removed, or a write failed).
    kTessamo320StatusDeviceLost = 4,
    kTessamo320StatusNoMemory = 5,
};

// The buffer record of "__public_fn0". The caller zeroes it and sets `size`; on success the
// module sets `baseAddress` and `rowBytes` (a writable buffer of at least 480 rows of that many
// bytes, each at least 640 x 4). On failure `status` says why.
struct Tessamo320BufferRecord {
    std::uint32_t size;   // sizeof(Tessamo320BufferRecord), set by the caller
    std::uint32_t status; // a Tessamo320Status, set by the module
    void* baseAddress;    // the buffer's first row
    std::size_t rowBytes;
    std::uintptr_t reserved[3]; // zero
};

// The connection record of "__public_fn_".
struct Tessamo320ConnectionRecord {
    std::uint32_t size;    // sizeof(Tessamo320ConnectionRecord), 8
    std::uint16_t allowed; // 1: other programs may see the camera; 0: they may not
    std::uint16_t unused;
};
static_assert(sizeof(Tessamo320ConnectionRecord) == 8);

// The record of "__public_fn2": the module's state, for diagnostics.
struct Tessamo320StateRecord {
    std::uint32_t size;          // sizeof(Tessamo320StateRecord), set by the caller
    std::uint32_t status;        // the last failure, kTessamo320StatusOK when none
    std::uint64_t framesWritten; // frames given to the device since the module was loaded
    std::uint32_t allowed;       // 1 while other programs may see the camera
    char device[64];             // the device in use ("/dev/video7"), "" when none
};

// The exported functions, by name.
#define kTessamo320GetBufferName "__public_fn0"
#define kTessamo320PublishName "__public_fn1"
#define kTessamo320ConnectionsName "__public_fn_"
#define kTessamo320StateName "__public_fn2"

extern "C" {
// "__public_fn0": lends buffer `bufferNumber` (0 or 1). Nonzero on success.
using Tessamo320GetBufferFunction = int(int bufferNumber, Tessamo320BufferRecord* record);
// "__public_fn1": publishes the buffer whose first row is `baseAddress` (as lent by
// "__public_fn0"). Nonzero when the frame reached the device.
using Tessamo320PublishFunction = int(void* baseAddress);
// "__public_fn_": lets other programs see the camera, or stops showing it to them.
using Tessamo320ConnectionsFunction = int(const Tessamo320ConnectionRecord* record);
// "__public_fn2": fills the state record; nonzero on success.
using Tessamo320StateFunction = int(Tessamo320StateRecord* record);
}
