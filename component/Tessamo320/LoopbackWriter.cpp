/*
 * Finds a V4L2 loopback device, negotiates the frame format and writes converted pictures to it,
 * with every system call going through LoopbackSystem. Open searches the nodes and hands each
 * candidate to TryDevice, which on success sets the descriptor and sizes the frame buffer.
 * WriteFrame needs that state: it converts into the buffer, and WriteWholeFrame sends it. A failed
 * write closes the device and records the failure and its time, which Open consults before it
 * searches again.
 */
#include "Tessamo320/LoopbackWriter.h"

#include "Tessamo320/ARGBToYUYV.h"

#include "CoreX/CoreMachDebug.h"
#include "QuickTime/V4L2Support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

namespace Tessamo320 {

namespace {

// Two bytes a pixel make 2 x 640 = 1280 bytes a row, so the upper limit below is 5120.
constexpr std::size_t kMinRowBytes = 2 * kTessamo320FrameWidth;
// A driver that answers more padding than this is not trusted with a frame.
constexpr std::size_t kMaxRowBytes = 4 * kMinRowBytes;

class SystemCalls final : public LoopbackSystem {
public:
    std::vector<std::string> ListVideoNodes() override
    {
        std::vector<long> numbers;
        if (DIR* dir = ::opendir("/dev")) {
            while (const dirent* entry = ::readdir(dir)) {
                // After five matching characters, index 5 is at worst the terminator, so a bare
                // "video" is skipped here.
                if (std::strncmp(entry->d_name, "video", 5) != 0 || entry->d_name[5] == '\0')
                    continue;
                char* end = nullptr;
                const long n = std::strtol(entry->d_name + 5, &end, 10);
                // The whole rest of the name must be a number: "video12" passes, "video1x" stops
                // at the x and is dropped.
                if (*end == '\0' && n >= 0)
                    numbers.push_back(n);
            }
            ::closedir(dir);
        }
        // Sorting numbers rather than names puts video2 before video10.
        std::sort(numbers.begin(), numbers.end());
        std::vector<std::string> nodes;
        for (long n : numbers)
            nodes.push_back("/dev/video" + std::to_string(n));
        return nodes;
    }
    int Open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }
    int Ioctl(int fd, unsigned long request, void* argument) override
    {
        return V4L2::Ioctl(fd, request, argument);
    }
    ssize_t Write(int fd, const void* bytes, std::size_t length) override
    {
        return ::write(fd, bytes, length);
    }
    void Close(int fd) override { ::close(fd); }
    std::int64_t NowMilliseconds() override
    {
        // A steady clock does not jump when the system time is set, which the retry interval
        // relies on.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

std::string Text(const std::uint8_t* field, std::size_t size)
{
    // The fixed-size field may be full without a terminator, so the length is bounded by its size.
    return std::string(reinterpret_cast<const char*>(field),
                       strnlen(reinterpret_cast<const char*>(field), size));
}

// Packed 4:2:2 black in video range: luma 16, both chroma 128.
void FillBlack(std::vector<std::uint8_t>& frame)
{
    // Even offsets hold luma and odd ones chroma. Testing i + 1 keeps an empty frame from being
    // touched.
    for (std::size_t i = 0; i + 1 < frame.size(); i += 2) {
        frame[i] = 16;
        frame[i + 1] = 128;
    }
}

} // namespace

LoopbackSystem& LoopbackSystem::Default()
{
    static SystemCalls sCalls;
    return sCalls;
}

std::vector<LoopbackCandidate> LoopbackWriter::FindLoopbackDevices(std::string& unreachable)
{
    unreachable.clear();
    std::vector<LoopbackCandidate> found;
    for (const std::string& path : mSystem.ListVideoNodes()) {
        const int fd = mSystem.Open(path);
        if (fd < 0) {
            // A node that vanished meanwhile is simply gone; any other failure may hide the
            // device we look for.
            if (errno != ENOENT && errno != ENODEV && errno != ENXIO && unreachable.empty())
                unreachable = path + ": " + std::strerror(errno);
            continue;
        }
        v4l2_capability caps{};
        // A node that opens but fails this query is passed over without being named in
        // `unreachable`.
        const bool asked = mSystem.Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
        mSystem.Close(fd);
        if (asked && Text(caps.driver, sizeof caps.driver) == kLoopbackDriver)
            found.push_back({path, Text(caps.card, sizeof caps.card)});
    }
    // Stable, so node order survives within each group: cards "A", "Tessamo", "B" are tried as
    // "Tessamo", "A", "B".
    std::stable_partition(found.begin(), found.end(), [](const LoopbackCandidate& c) {
        return c.card.find("Tessamo") != std::string::npos;
    });
    return found;
}

bool LoopbackWriter::TryDevice(const LoopbackCandidate& candidate, std::string& why)
{
    // The descriptor stays local until all checks pass; each failure path closes it and leaves the
    // members unchanged. The writer must not be open already, or its old descriptor would be
    // overwritten unclosed.
    const int fd = mSystem.Open(candidate.path);
    if (fd < 0) {
        why = candidate.path + ": " + std::strerror(errno);
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    v4l2_pix_format& pix = format.fmt.pix;
    pix.width = kTessamo320FrameWidth;
    pix.height = kTessamo320FrameHeight;
    pix.pixelformat = V4L2_PIX_FMT_YUYV;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = static_cast<std::uint32_t>(kMinRowBytes);
    pix.sizeimage = static_cast<std::uint32_t>(kMinRowBytes * kTessamo320FrameHeight);
    pix.colorspace = V4L2_COLORSPACE_SMPTE170M;
    // The driver writes its answer back into `format`, so `pix` holds the accepted values from
    // here on.
    if (mSystem.Ioctl(fd, VIDIOC_S_FMT, &format) != 0) {
        // EBUSY: another program is writing to this device.
        why = candidate.path + " refuses the output format: " + std::strerror(errno);
        mSystem.Close(fd);
        return false;
    }
    // The driver may have changed any of it: keep only an answer that is the frame we write.
    const std::size_t rowBytes = pix.bytesperline == 0 ? kMinRowBytes : pix.bytesperline;
    if (pix.pixelformat != V4L2_PIX_FMT_YUYV || pix.width != kTessamo320FrameWidth ||
        pix.height != kTessamo320FrameHeight || rowBytes < kMinRowBytes ||
        rowBytes > kMaxRowBytes) {
        why = candidate.path + " answers another format (" + std::to_string(pix.width) + "x" +
              std::to_string(pix.height) + ", " + std::to_string(rowBytes) + " bytes a row)";
        mSystem.Close(fd);
        return false;
    }
    mFd = fd;
    mDevicePath = candidate.path;
    mFrameRowBytes = rowBytes;
    // Conversion fills only the first 1280 bytes of a row, so any padding keeps these zeros. With
    // 1536 bytes a row the frame is 1536 x 480 = 737280 bytes.
    mFrame.assign(rowBytes * kTessamo320FrameHeight, 0);
    return true;
}

Tessamo320Status LoopbackWriter::Open()
{
    if (IsOpen())
        return kTessamo320StatusOK;
    const std::int64_t now = mSystem.NowMilliseconds();
    // This also delays reopening after a lost device. A failure at 5000 ms is repeated up to 5999
    // ms, and at 6000 ms the search runs again.
    if (mFailure != kTessamo320StatusOK && now - mFailedAt < kRetryMilliseconds)
        return mFailure;
    std::string why;
    // `why` first receives the unreachable node; each candidate that fails then replaces it, so
    // the last reason is reported.
    const std::vector<LoopbackCandidate> candidates = FindLoopbackDevices(why);
    for (const LoopbackCandidate& candidate : candidates) {
        if (TryDevice(candidate, why)) {
            mFailure = kTessamo320StatusOK;
            Report(kTessamo320StatusOK,
                   "publishing the camera on " + candidate.path + " (" + candidate.card + ")");
            return kTessamo320StatusOK;
        }
    }
    mFailedAt = now;
    // "No device" is answered only if no node failed to open in a way that could hide one.
    if (candidates.empty() && why.empty()) {
        mFailure = kTessamo320StatusNoLoopbackDevice;
        Report(mFailure, "no V4L2 loopback device (load the v4l2loopback kernel module)");
    } else {
        mFailure = kTessamo320StatusDeviceUnavailable;
        Report(mFailure, "no V4L2 loopback device could be used (" + why + ")");
    }
    return mFailure;
}

Tessamo320Status LoopbackWriter::WriteFrame(const std::uint8_t* argb, std::size_t argbRowBytes)
{
    if (!IsOpen())
        return kTessamo320StatusDeviceLost;
    ConvertARGBToYUYV(argb, argbRowBytes, mFrame.data(), mFrameRowBytes, kTessamo320FrameWidth,
                      kTessamo320FrameHeight);
    return WriteWholeFrame();
}

Tessamo320Status LoopbackWriter::WriteWholeFrame()
{
    std::size_t done = 0;
    while (done < mFrame.size()) {
        // A short write continues where it stopped: after 400000 of 614400 bytes, the next call
        // offers the remaining 214400.
        const ssize_t n = mSystem.Write(mFd, mFrame.data() + done, mFrame.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since retrying it could loop forever.
        if (n <= 0) {
            // Both texts are copied before Close, which clears mDevicePath and may change errno.
            const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
            const std::string path = mDevicePath;
            Close();
            mFailure = kTessamo320StatusDeviceLost;
            mFailedAt = mSystem.NowMilliseconds();
            Report(mFailure, "writing to " + path + " failed: " + why);
            return mFailure;
        }
        done += static_cast<std::size_t>(n);
    }
    // Only complete frames count, including the black one written at closing.
    ++mFramesWritten;
    return kTessamo320StatusOK;
}

void LoopbackWriter::CloseWithBlackFrame()
{
    if (!IsOpen())
        return;
    FillBlack(mFrame);
    // On failure WriteWholeFrame has already closed the device.
    if (WriteWholeFrame() == kTessamo320StatusOK)
        Close();
}

void LoopbackWriter::Close()
{
    // Can be called repeatedly, as the destructor may do after an earlier close. The frame count
    // and the last failure are kept.
    if (mFd >= 0)
        mSystem.Close(mFd);
    mFd = -1;
    mDevicePath.clear();
    mFrame.clear();
    mFrame.shrink_to_fit();
    mFrameRowBytes = 0;
}

void LoopbackWriter::Report(Tessamo320Status status, const std::string& detail)
{
    // A failure that repeats (the search runs again every second) is logged once.
    if (status != kTessamo320StatusOK && status == mReported)
        return;
    // Only the status is compared, so a new detail under the same failure is not logged. A success
    // in between resets this, and the next failure is logged again.
    mReported = status;
    // The detail is an argument, not the format, so a percent sign in a device name is printed as
    // it stands.
    CoreMachDebugLog("Tessamo320: %s\n", detail.c_str());
}

} // namespace Tessamo320
