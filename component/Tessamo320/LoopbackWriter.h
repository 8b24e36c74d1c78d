// Publishing frames on a V4L2 loopback device: a /dev/video* node whose driver is
// "v4l2 loopback" (the v4l2loopback kernel module). What is written to its output side, other
// programs read from its capture side as a camera.
//
// The writer finds such a device, sets its output format to 640 x 480 packed 4:2:2 ('YUYV',
// BT.601 video range) and writes whole frames with write(2). Main thread only.
#pragma once

#include "Tessamo320/Tessamo320.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Tessamo320 {

// The system calls of the writer, so that tests can stand a file or a pipe in for the device and
// script the list of devices and their answers.
class LoopbackSystem {
public:
    virtual ~LoopbackSystem() = default;
    // The video nodes to look at, in the order to try them ("/dev/video0", "/dev/video1", ...).
    virtual std::vector<std::string> ListVideoNodes() = 0;
    // open(2) for reading and writing, close-on-exec; -1 with errno on failure.
    virtual int Open(const std::string& path) = 0;
    // ioctl(2), repeated while interrupted; -1 with errno on failure.
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    // write(2); -1 with errno on failure.
    virtual ssize_t Write(int fd, const void* bytes, std::size_t length) = 0;
    virtual void Close(int fd) = 0;
    // A monotonic clock, in milliseconds.
    virtual std::int64_t NowMilliseconds() = 0;

    // The real /dev, system calls and clock.
    static LoopbackSystem& Default();
};

// One video node as the device search saw it.
struct LoopbackCandidate {
    std::string path;
    std::string card; // the device's name, set when it was created (card_label)
};

class LoopbackWriter {
public:
    // The driver name a loopback device answers in VIDIOC_QUERYCAP.
    static constexpr const char* kLoopbackDriver = "v4l2 loopback";
    // After a failed search the device list is looked at again no sooner than this.
    static constexpr std::int64_t kRetryMilliseconds = 1000;

    explicit LoopbackWriter(LoopbackSystem& system) : mSystem(system) {}
    ~LoopbackWriter() { Close(); }
    LoopbackWriter(const LoopbackWriter&) = delete;
    LoopbackWriter& operator=(const LoopbackWriter&) = delete;

    // Finds a loopback device that takes the output format, unless one is open already. Devices
    // whose name contains "Tessamo" are tried first, then the others in node order; a device
    // that is busy (another program writes to it) or refuses the format is passed over. Within
    // kRetryMilliseconds of a failed search, the failure is answered again without a search.
    Tessamo320Status Open();
    bool IsOpen() const { return mFd >= 0; }

    // Converts one picture of 640 x 480 native 0xAARRGGBB words (rows `argbRowBytes` apart)
    // and writes it as one frame. A failed write closes the device (kTessamo320StatusDeviceLost);
    // the next Open searches again.
    Tessamo320Status WriteFrame(const std::uint8_t* argb, std::size_t argbRowBytes);
    // Writes one black frame when a device is open, so that readers are not left with the last
    // picture, then closes it.
    void CloseWithBlackFrame();
    void Close();

    const std::string& DevicePath() const { return mDevicePath; }
    std::uint64_t FramesWritten() const { return mFramesWritten; }
    // The frame layout the device answered: bytes per row (at least 2 x 640) and per frame.
    std::size_t FrameRowBytes() const { return mFrameRowBytes; }
    std::size_t FrameBytes() const { return mFrame.size(); }

    // The loopback devices among the nodes, in the order Open tries them. `unreachable` names
    // the first node that could not be opened (no permission), "" when every node was asked, so
    // that a missing device can be told from one that cannot be reached.
    std::vector<LoopbackCandidate> FindLoopbackDevices(std::string& unreachable);

private:
    // Opens the device and sets the output format; `why` says what failed.
    bool TryDevice(const LoopbackCandidate& candidate, std::string& why);
    Tessamo320Status WriteWholeFrame();
    void Report(Tessamo320Status status, const std::string& detail);

    LoopbackSystem& mSystem;
    int mFd = -1;
    std::string mDevicePath;
    std::vector<std::uint8_t> mFrame; // one frame in the device's layout, made at open
    std::size_t mFrameRowBytes = 0;
    std::uint64_t mFramesWritten = 0;
    Tessamo320Status mFailure = kTessamo320StatusOK; // of the last search
    std::int64_t mFailedAt = 0;
    Tessamo320Status mReported = kTessamo320StatusOK; // the last status logged
};

} // namespace Tessamo320
