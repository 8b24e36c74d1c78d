// V4L2 cameras: /dev/video* capture devices with streaming I/O over mmap buffers.
#include "QuickTime/SequenceGrabber.h"
#include "QuickTime/SequenceGrabberBackend.h"
#include "QuickTime/V4L2Support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace SGCapture {

namespace {

constexpr UInt32 kPreferred[] = {V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};
constexpr unsigned kBufferCount = 4;

int Rank(UInt32 fourcc)
{
    for (int i = 0; i < 3; ++i)
        if (kPreferred[i] == fourcc)
            return i;
    return -1;
}

using V4L2::FileDescriptor;
using V4L2::Ioctl;
using V4L2::Mapping;

bool QueryCapture(int fd, std::string& card)
{
    return V4L2::QueryCapture(fd, &card);
}

OSErr LostOr(OSErr otherwise)
{
    return errno == ENODEV || errno == EIO || errno == ENXIO ? OSErr{noDeviceForChannel}
                                                             : otherwise;
}

class V4L2Device final : public CaptureDevice {
public:
    explicit V4L2Device(int fd) : mFd(fd) {}
    ~V4L2Device() override { Stop(); }

    OSErr SelectInput(int input) override
    {
        if (Ioctl(mFd.get(), VIDIOC_S_INPUT, &input) != 0)
            return LostOr(paramErr);
        mInput = input;
        return noErr;
    }
    int CurrentInput() const override { return mInput; }

    OSErr Configure(int width, int height, CaptureFormat& format) override
    {
        Stop();
        std::vector<V4L2FormatOption> options;
        v4l2_fmtdesc desc{};
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (desc.index = 0; Ioctl(mFd.get(), VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
            if (Rank(desc.pixelformat) < 0)
                continue;
            v4l2_frmsizeenum size{};
            size.pixel_format = desc.pixelformat;
            bool any = false;
            for (size.index = 0; Ioctl(mFd.get(), VIDIOC_ENUM_FRAMESIZES, &size) == 0;
                 ++size.index) {
                if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    options.push_back({desc.pixelformat, static_cast<SInt32>(size.discrete.width),
                                       static_cast<SInt32>(size.discrete.height)});
                    any = true;
                } else {
                    // Stepwise or continuous: the driver rounds the request itself.
                    const auto w =
                        std::clamp<SInt64>(width, size.stepwise.min_width, size.stepwise.max_width);
                    const auto h = std::clamp<SInt64>(height, size.stepwise.min_height,
                                                      size.stepwise.max_height);
                    options.push_back(
                        {desc.pixelformat, static_cast<SInt32>(w), static_cast<SInt32>(h)});
                    any = true;
                    break;
                }
            }
            if (!any)
                options.push_back({desc.pixelformat, width, height});
        }
        if (options.empty() && (errno == ENODEV || errno == EIO))
            return noDeviceForChannel;
        V4L2FormatOption chosen;
        if (!ChooseV4L2Format(options, width, height, chosen))
            return deviceCantMeetRequest;

        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<UInt32>(chosen.width);
        fmt.fmt.pix.height = static_cast<UInt32>(chosen.height);
        fmt.fmt.pix.pixelformat = chosen.fourcc;
        fmt.fmt.pix.field = V4L2_FIELD_NONE;
        if (Ioctl(mFd.get(), VIDIOC_S_FMT, &fmt) != 0)
            return LostOr(deviceCantMeetRequest);
        // The driver may have changed any of it: trust only what it answered.
        const v4l2_pix_format& pix = fmt.fmt.pix;
        if (Rank(pix.pixelformat) < 0 || pix.width == 0 || pix.height == 0 || pix.width > 4096 ||
            pix.height > 4096 || (pix.width & 1) != 0)
            return deviceCantMeetRequest;
        mFormat.width = static_cast<SInt16>(pix.width);
        mFormat.height = static_cast<SInt16>(pix.height);
        if (pix.pixelformat == V4L2_PIX_FMT_MJPEG) {
            mFormat.codec = kDVCameraMJPEGCodecType;
            mFormat.rowBytes = 0;
        } else {
            mFormat.codec =
                pix.pixelformat == V4L2_PIX_FMT_UYVY ? k2vuyPixelFormat : kYUVSPixelFormat;
            mFormat.rowBytes =
                static_cast<SInt32>(std::max<UInt32>(pix.bytesperline, 2 * pix.width));
        }
        format = mFormat;
        return noErr;
    }

    OSErr Start() override
    {
        if (mFormat.codec == 0)
            return cantDoThatInCurrentMode;
        Stop();
        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(mFd.get(), VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
            return LostOr(notEnoughMemoryToGrab);
        for (UInt32 i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Ioctl(mFd.get(), VIDIOC_QUERYBUF, &buffer) != 0)
                return FailStart(LostOr(notEnoughMemoryToGrab));
            void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED,
                                 mFd.get(), buffer.m.offset);
            if (start == MAP_FAILED)
                return FailStart(notEnoughMemoryToGrab);
            mBuffers.emplace_back(start, buffer.length);
            if (Ioctl(mFd.get(), VIDIOC_QBUF, &buffer) != 0)
                return FailStart(LostOr(notEnoughMemoryToGrab));
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(mFd.get(), VIDIOC_STREAMON, &type) != 0)
            return FailStart(LostOr(deviceCantMeetRequest));
        mStreaming = true;
        return noErr;
    }

    void Stop() override
    {
        ReturnHeld();
        if (mStreaming) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Ioctl(mFd.get(), VIDIOC_STREAMOFF, &type);
            mStreaming = false;
        }
        if (!mBuffers.empty()) {
            mBuffers.clear();
            v4l2_requestbuffers request{};
            request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            request.memory = V4L2_MEMORY_MMAP;
            Ioctl(mFd.get(), VIDIOC_REQBUFS, &request);
        }
    }

    OSErr NextFrame(CaptureFrame& frame) override
    {
        frame = CaptureFrame{};
        if (!mStreaming)
            return noErr;
        ReturnHeld();
        // Drain the queue and keep the newest: an older frame is of no use once a newer one is
        // there, and its buffer goes straight back to the driver.
        for (;;) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(mFd.get(), VIDIOC_DQBUF, &buffer) != 0) {
                if (errno == EAGAIN)
                    break;
                return LostOr(noErr);
            }
            if (buffer.index >= mBuffers.size()) {
                Ioctl(mFd.get(), VIDIOC_QBUF, &buffer);
                continue;
            }
            ReturnHeld();
            mHeld = buffer;
            mHolding = true;
        }
        if (!mHolding)
            return noErr;
        const Mapping& map = mBuffers[mHeld.index];
        frame.data = static_cast<const UInt8*>(map.start);
        frame.length = std::min<std::size_t>(mHeld.bytesused, map.length);
        frame.damaged = (mHeld.flags & V4L2_BUF_FLAG_ERROR) != 0 || mHeld.bytesused > map.length;
        return noErr;
    }

private:
    OSErr FailStart(OSErr error)
    {
        Stop();
        return error;
    }

    void ReturnHeld()
    {
        if (!mHolding)
            return;
        mHolding = false;
        Ioctl(mFd.get(), VIDIOC_QBUF, &mHeld);
    }

    FileDescriptor mFd;
    int mInput = 0;
    CaptureFormat mFormat;
    std::vector<Mapping> mBuffers;
    bool mStreaming = false;
    v4l2_buffer mHeld{};
    bool mHolding = false;
};

class V4L2Backend final : public CaptureBackend {
public:
    void ListDevices(std::vector<CaptureDeviceInfo>& out) override
    {
        std::vector<int> numbers;
        if (DIR* dir = ::opendir("/dev")) {
            while (const dirent* entry = ::readdir(dir)) {
                const char* name = entry->d_name;
                if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0')
                    continue;
                char* end = nullptr;
                const long n = std::strtol(name + 5, &end, 10);
                if (*end == '\0' && n >= 0 && n < 4096)
                    numbers.push_back(static_cast<int>(n));
            }
            ::closedir(dir);
        }
        std::sort(numbers.begin(), numbers.end());
        for (int n : numbers) {
            const std::string path = "/dev/video" + std::to_string(n);
            FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
            CaptureDeviceInfo info;
            if (fd.get() < 0 || !QueryCapture(fd.get(), info.name))
                continue;
            v4l2_input input{};
            for (input.index = 0; Ioctl(fd.get(), VIDIOC_ENUMINPUT, &input) == 0; ++input.index)
                info.inputs.emplace_back(
                    reinterpret_cast<const char*>(input.name),
                    strnlen(reinterpret_cast<const char*>(input.name), sizeof input.name));
            info.key = path;
            info.backend = this;
            out.push_back(std::move(info));
        }
    }

    OSErr Open(const CaptureDeviceInfo& info, std::unique_ptr<CaptureDevice>& out) override
    {
        const int fd = ::open(info.key.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return noDeviceForChannel;
        auto device = std::make_unique<V4L2Device>(fd);
        std::string card;
        if (!QueryCapture(fd, card))
            return noDeviceForChannel;
        out = std::move(device);
        return noErr;
    }
};

} // namespace

bool ChooseV4L2Format(const std::vector<V4L2FormatOption>& options, int width, int height,
                      V4L2FormatOption& chosen)
{
    const V4L2FormatOption* best = nullptr;
    auto key = [&](const V4L2FormatOption& o) {
        const SInt64 area = std::llabs(static_cast<SInt64>(o.width) * o.height -
                                       static_cast<SInt64>(width) * height);
        return std::tuple(area, std::llabs(static_cast<SInt64>(o.width) - width), Rank(o.fourcc));
    };
    for (const V4L2FormatOption& option : options) {
        if (Rank(option.fourcc) < 0 || option.width <= 0 || option.height <= 0)
            continue;
        if (best == nullptr || key(option) < key(*best))
            best = &option;
    }
    if (best == nullptr)
        return false;
    chosen = *best;
    return true;
}

CaptureBackend& CaptureV4L2Backend()
{
    static V4L2Backend sBackend;
    return sBackend;
}

} // namespace SGCapture
