// The default camera: the first V4L2 video-capture device, streamed through memory-mapped
// buffers in a packed 4:2:2 format at (or near) 640x480.
#include "QTKit/QTCaptureSource.h"
#include "QuickTime/V4L2Support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using V4L2::FileDescriptor;
using V4L2::Ioctl;
using V4L2::Mapping;

bool IsCaptureDevice(int fd, std::string* card)
{
    return V4L2::QueryCapture(fd, card);
}

class V4L2CaptureSource : public QTCaptureSource {
public:
    V4L2CaptureSource(std::string path, std::string name)
        : mPath(std::move(path)), mName(std::move(name))
    {
    }
    ~V4L2CaptureSource() override { Close(); }

    std::string Name() const override { return mName; }

    bool Open(std::string* error) override
    {
        Close();
        mFd.reset(::open(mPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!mFd || !IsCaptureDevice(mFd.get(), nullptr))
            return Fail(error, "cannot open the camera");
        if (!SetFormat())
            return Fail(error, "the camera offers no packed 4:2:2 format");
        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(mFd.get(), VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
            return Fail(error, "the camera gives no capture buffers");
        for (UInt32 i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Ioctl(mFd.get(), VIDIOC_QUERYBUF, &buffer) != 0)
                return Fail(error, "cannot query a capture buffer");
            void* address = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED,
                                   mFd.get(), buffer.m.offset);
            if (address == MAP_FAILED)
                return Fail(error, "cannot map a capture buffer");
            mBuffers.emplace_back(address, buffer.length);
        }
        return true;
    }

    void Close() override
    {
        StopStreaming();
        mBuffers.clear();
        mFd.reset();
    }

    bool StartStreaming(std::string* error) override
    {
        if (!mFd)
            return Fail(error, "the camera is not open");
        for (UInt32 i = 0; i < mBuffers.size(); ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Ioctl(mFd.get(), VIDIOC_QBUF, &buffer) != 0)
                return Fail(error, "cannot queue a capture buffer");
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(mFd.get(), VIDIOC_STREAMON, &type) != 0)
            return Fail(error, "the camera does not start streaming");
        mStreaming = true;
        return true;
    }

    void StopStreaming() override
    {
        if (!mStreaming)
            return;
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        (void)Ioctl(mFd.get(), VIDIOC_STREAMOFF, &type);
        mStreaming = false;
    }

    WaitResult WaitFrame(int timeoutMs, const Deliver& deliver) override
    {
        if (!mStreaming)
            return WaitResult::kFailed;
        pollfd p{mFd.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return WaitResult::kTimeout;
        if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return WaitResult::kFailed;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(mFd.get(), VIDIOC_DQBUF, &buffer) != 0)
            return errno == EAGAIN ? WaitResult::kTimeout : WaitResult::kFailed;
        if (buffer.index < mBuffers.size() && (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0) {
            const Mapping& m = mBuffers[buffer.index];
            QTCaptureFrame frame;
            frame.bytes = static_cast<const UInt8*>(m.start);
            frame.length = std::min<std::size_t>(buffer.bytesused, m.length);
            frame.pixelFormat = mFormat;
            frame.width = mWidth;
            frame.height = mHeight;
            frame.rowBytes = mRowBytes;
            deliver(frame);
        }
        return Ioctl(mFd.get(), VIDIOC_QBUF, &buffer) == 0 ? WaitResult::kFrame
                                                           : WaitResult::kFailed;
    }

private:
    bool SetFormat()
    {
        for (UInt32 fourcc : {V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUYV}) {
            v4l2_format format{};
            format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            format.fmt.pix.width = 640;
            format.fmt.pix.height = 480;
            format.fmt.pix.pixelformat = fourcc;
            format.fmt.pix.field = V4L2_FIELD_NONE;
            if (Ioctl(mFd.get(), VIDIOC_S_FMT, &format) != 0 ||
                format.fmt.pix.pixelformat != fourcc || format.fmt.pix.width == 0 ||
                format.fmt.pix.height == 0 || format.fmt.pix.width > 8192 ||
                format.fmt.pix.height > 8192)
                continue;
            mFormat = fourcc == V4L2_PIX_FMT_UYVY ? FOUR_CHAR_CODE("2vuy") : FOUR_CHAR_CODE("yuvs");
            mWidth = static_cast<int>(format.fmt.pix.width);
            mHeight = static_cast<int>(format.fmt.pix.height);
            mRowBytes = std::max<std::size_t>(format.fmt.pix.bytesperline,
                                              static_cast<std::size_t>(mWidth) * 2);
            return true;
        }
        return false;
    }

    static bool Fail(std::string* error, const char* why)
    {
        if (error != nullptr)
            *error = why;
        return false;
    }

    std::string mPath;
    std::string mName;
    FileDescriptor mFd;
    std::vector<Mapping> mBuffers;
    bool mStreaming = false;
    OSType mFormat = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::size_t mRowBytes = 0;
};

} // namespace

std::shared_ptr<QTCaptureSource> QTFindFirstV4L2CaptureSource()
{
    std::vector<int> numbers;
    if (DIR* dir = ::opendir("/dev")) {
        while (const dirent* entry = ::readdir(dir)) {
            int n = 0;
            char tail = 0;
            if (std::sscanf(entry->d_name, "video%d%c", &n, &tail) == 1 && n >= 0)
                numbers.push_back(n);
        }
        ::closedir(dir);
    }
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers) {
        const std::string path = "/dev/video" + std::to_string(n);
        FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        std::string card;
        if (fd && IsCaptureDevice(fd.get(), &card))
            return std::make_shared<V4L2CaptureSource>(path, card.empty() ? path : card);
    }
    return nullptr;
}
