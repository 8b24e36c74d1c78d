// The V4L2 plumbing shared by the cameras of the sequence grabber and of the capture session:
// an ioctl that survives signals, owners of a device descriptor and of a buffer mapping, and the
// test of a streaming video-capture node.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace V4L2 {

// ioctl, repeated while interrupted by a signal. -1 with errno on failure.
inline int Ioctl(int fd, unsigned long request, void* arg)
{
    int result;
    do {
        result = ::ioctl(fd, request, arg);
    } while (result == -1 && errno == EINTR);
    return result;
}

// True when `fd` is a video-capture node with streaming I/O; its card name into `card` when
// given.
inline bool QueryCapture(int fd, std::string* card)
{
    v4l2_capability caps{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0)
        return false;
    const std::uint32_t flags =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    if ((flags & V4L2_CAP_VIDEO_CAPTURE) == 0 || (flags & V4L2_CAP_STREAMING) == 0)
        return false;
    if (card != nullptr)
        card->assign(reinterpret_cast<const char*>(caps.card),
                     strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
    return true;
}

// Owns a file descriptor; -1 when empty.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    int get() const { return mFd; }
    explicit operator bool() const { return mFd >= 0; }
    void reset(int fd = -1)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }

private:
    int mFd = -1;
};

// Owns one mmap'ed capture buffer.
struct Mapping {
    void* start = MAP_FAILED;
    std::size_t length = 0;
    Mapping() = default;
    Mapping(void* s, std::size_t l) : start(s), length(l) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    Mapping(Mapping&& other) noexcept
        : start(std::exchange(other.start, MAP_FAILED)), length(std::exchange(other.length, 0))
    {
    }
    ~Mapping()
    {
        if (start != MAP_FAILED)
            ::munmap(start, length);
    }
};

} // namespace V4L2
