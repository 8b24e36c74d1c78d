/*
 * Lists V4L2 capture nodes and runs one camera with memory-mapped streaming. Control goes from
 * Open through an optional SelectInput to Negotiate, which records the format the driver really
 * granted, then to Start, which maps and queues buffers. Wait and DequeueNewest then alternate,
 * lending the newest frame straight out of its mapped buffer. The held buffer, the mappings and
 * the streaming and request flags are shared state that Stop unwinds, and Close, Negotiate and
 * Start call Stop first.
 */
#include "QuickTime/V4L2Camera.h"

#include "QuickTime/CaptureLimits.h"
#include "QuickTime/V4L2Calls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>
#include <tuple>

namespace V4L2 {

namespace {

// More buffers than this are never mapped, whatever the driver grants.
constexpr unsigned kMaxBuffers = 32;

// The position in `accepted` is the caller's preference, lower being better; -1 means the format
// is not accepted.
int Rank(const std::vector<std::uint32_t>& accepted, std::uint32_t fourcc)
{
    const auto it = std::find(accepted.begin(), accepted.end(), fourcc);
    return it != accepted.end() ? static_cast<int>(it - accepted.begin()) : -1;
}

// What the last failed call's errno says about the device.
Error FromErrno(Error otherwise)
{
    // Reads errno, so it has to run before any other call can change it. Passing kNone as the
    // fallback turns it into a plain test for a camera that is gone or busy.
    switch (errno) {
    case ENODEV:
    case ENXIO:
    case EIO:
        return Error::kGone;
    case EBUSY:
        return Error::kBusy;
    default:
        return otherwise;
    }
}

// A driver text that fills its whole array has no terminator, hence the bounded length.
std::string FixedText(const std::uint8_t* text, std::size_t size)
{
    const char* chars = reinterpret_cast<const char*>(text);
    return std::string(chars, strnlen(chars, size));
}

// kNone when `fd` is a video-capture node with streaming I/O, with its card name in `card`;
// kFailed for another kind of node.
Error QueryCapture(int fd, std::string& card)
{
    v4l2_capability caps{};
    if (TheCalls().Ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0)
        return FromErrno(Error::kFailed);
    // `capabilities` covers the whole device, while `device_caps`, when present, covers just this
    // node. One camera can expose several nodes, and those that do not capture video must be
    // turned away.
    const std::uint32_t flags =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    if ((flags & V4L2_CAP_VIDEO_CAPTURE) == 0 || (flags & V4L2_CAP_STREAMING) == 0)
        return Error::kFailed;
    card = FixedText(caps.card, sizeof caps.card);
    return Error::kNone;
}

v4l2_buffer MmapBuffer(std::uint32_t index = 0)
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

} // namespace

// Picks the accepted option whose area is nearest to the request, then the nearest width, then the
// preferred format. For 640x480 (307200 pixels), 640x360 is off by 76800 and 800x600 by 172800, so
// 640x360 wins even if its format ranks lower. `chosen` is left untouched when nothing fits.
bool ChooseFormat(const std::vector<FormatOption>& options,
                  const std::vector<std::uint32_t>& accepted, int width, int height,
                  FormatOption& chosen)
{
    const FormatOption* best = nullptr;
    auto key = [&](const FormatOption& o) {
        const long long area = std::llabs(static_cast<long long>(o.width) * o.height -
                                          static_cast<long long>(width) * height);
        return std::tuple(area, std::llabs(static_cast<long long>(o.width) - width),
                          Rank(accepted, o.fourcc));
    };
    for (const FormatOption& option : options) {
        if (Rank(accepted, option.fourcc) < 0 || option.width <= 0 || option.height <= 0)
            continue;
        // Strictly less, so among equal options the first listed stays.
        if (best == nullptr || key(option) < key(*best))
            best = &option;
    }
    if (best == nullptr)
        return false;
    chosen = *best;
    return true;
}

const char* Describe(Error error)
{
    switch (error) {
    case Error::kNone:
        return "no error";
    case Error::kGone:
        return "the camera has gone";
    case Error::kBusy:
        return "the camera is busy in another program";
    case Error::kNoFormat:
        return "the camera offers no format that can be used";
    case Error::kNoBuffers:
        return "the camera gives no capture buffers";
    case Error::kFailed:
        break;
    }
    return "the camera refused";
}

std::vector<NodeInfo> ListCaptureNodes(bool withInputs, std::size_t limit)
{
    Calls& calls = TheCalls();
    std::vector<NodeInfo> nodes;
    for (const std::string& path : calls.ListNodes()) {
        // `limit` counts nodes accepted as cameras, not paths tried.
        if (nodes.size() >= limit)
            break;
        const int fd = calls.Open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        NodeInfo node;
        node.path = path;
        if (QueryCapture(fd, node.card) == Error::kNone) {
            v4l2_input input{};
            // Enumeration ends at the first refused index; the cap of 64 bounds the loop for a
            // driver that never refuses.
            for (input.index = 0;
                 withInputs && input.index < 64 && calls.Ioctl(fd, VIDIOC_ENUMINPUT, &input) == 0;
                 ++input.index)
                node.inputs.push_back(FixedText(input.name, sizeof input.name));
            nodes.push_back(std::move(node));
        }
        calls.Close(fd);
    }
    return nodes;
}

// --- Camera -------------------------------------------------------------------------------------

Error Camera::Open(const std::string& path)
{
    // Lets an open camera be opened again without leaking its descriptor.
    Close();
    mFd = TheCalls().Open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (mFd < 0)
        return FromErrno(Error::kGone);
    std::string card;
    // The error is worked out before Close below runs, so the cleanup cannot alter the errno it
    // rests on.
    const Error error = QueryCapture(mFd, card);
    if (error != Error::kNone)
        Close();
    return error;
}

void Camera::Close()
{
    // Must come before the descriptor is closed, because Stop still issues calls on it.
    Stop();
    if (mFd >= 0)
        TheCalls().Close(mFd);
    mFd = -1;
    mFormat = Format{};
}

Error Camera::SelectInput(int input)
{
    if (TheCalls().Ioctl(mFd, VIDIOC_S_INPUT, &input) != 0)
        return FromErrno(Error::kFailed);
    return Error::kNone;
}

Error Camera::Negotiate(int width, int height, const std::vector<std::uint32_t>& accepted,
                        Format& format)
{
    // Buffers belong to the format they were requested for, so they are given up before a new one
    // is set.
    Stop();
    // If negotiation fails, the zero fourcc left here makes Start refuse.
    mFormat = Format{};
    Calls& calls = TheCalls();
    std::vector<FormatOption> options;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; desc.index < 256 && calls.Ioctl(mFd, VIDIOC_ENUM_FMT, &desc) == 0;
         ++desc.index) {
        if (Rank(accepted, desc.pixelformat) < 0)
            continue;
        v4l2_frmsizeenum size{};
        size.pixel_format = desc.pixelformat;
        bool any = false;
        for (size.index = 0;
             size.index < 1024 && calls.Ioctl(mFd, VIDIOC_ENUM_FRAMESIZES, &size) == 0;
             ++size.index) {
            any = true;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                options.push_back({desc.pixelformat, static_cast<std::int32_t>(size.discrete.width),
                                   static_cast<std::int32_t>(size.discrete.height)});
                continue;
            }
            // Stepwise or continuous: the nearest size inside the range; the driver rounds it.
            const auto w =
                std::clamp<long long>(width, size.stepwise.min_width,
                                      std::max(size.stepwise.min_width, size.stepwise.max_width));
            // The upper bound is raised to the minimum if the driver reports a smaller maximum,
            // since std::clamp is undefined for a reversed range. The width above is treated
            // alike.
            const auto h =
                std::clamp<long long>(height, size.stepwise.min_height,
                                      std::max(size.stepwise.min_height, size.stepwise.max_height));
            options.push_back(
                {desc.pixelformat, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
            // A stepwise or continuous range is described by a single entry, so there is nothing
            // more to enumerate.
            break;
        }
        // A driver that does not list sizes for this format is simply asked for the requested one.
        if (!any)
            options.push_back({desc.pixelformat, width, height});
    }
    // Index 0 means the very first query failed, so errno still belongs to it.
    if (desc.index == 0 && FromErrno(Error::kNone) == Error::kGone)
        return Error::kGone;

    std::vector<FormatOption> asks;
    FormatOption chosen;
    // When formats were listed but none is accepted, `asks` stays empty and the answer is
    // kNoFormat.
    if (ChooseFormat(options, accepted, width, height, chosen))
        asks.push_back(chosen);
    else if (desc.index == 0) // a driver that lists nothing: each accepted format in turn
        for (std::uint32_t fourcc : accepted)
            asks.push_back({fourcc, width, height});
    Error error = Error::kNoFormat;
    for (const FormatOption& ask : asks) {
        error = SetFormat(ask, accepted);
        if (error == Error::kNone)
            format = mFormat;
        // Only a refused format moves on to the next ask; success, a busy camera or a vanished one
        // ends the loop.
        if (error != Error::kNoFormat)
            break;
    }
    return error;
}

Error Camera::SetFormat(const FormatOption& option, const std::vector<std::uint32_t>& accepted)
{
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<std::uint32_t>(option.width);
    fmt.fmt.pix.height = static_cast<std::uint32_t>(option.height);
    fmt.fmt.pix.pixelformat = option.fourcc;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (TheCalls().Ioctl(mFd, VIDIOC_S_FMT, &fmt) != 0)
        return FromErrno(Error::kNoFormat);
    // The driver may have changed any of it: trust only what it answered.
    const v4l2_pix_format& pix = fmt.fmt.pix;
    // An odd width is refused whatever the format, because packed 4:2:2 pixels share their colour
    // samples in pairs.
    if (Rank(accepted, pix.pixelformat) < 0 || pix.width == 0 || pix.height == 0 ||
        pix.width > static_cast<std::uint32_t>(kCaptureMaxFrameSide) ||
        pix.height > static_cast<std::uint32_t>(kCaptureMaxFrameSide) || (pix.width & 1) != 0)
        return Error::kNoFormat;
    mFormat.fourcc = pix.pixelformat;
    mFormat.width = static_cast<int>(pix.width);
    mFormat.height = static_cast<int>(pix.height);
    // JPEG frames have no fixed row. For other formats a stride reported as 0 or too small is
    // raised to two bytes per pixel, so 640 pixels give at least 1280.
    mFormat.rowBytes = pix.pixelformat == V4L2_PIX_FMT_MJPEG
                           ? 0
                           : std::max<std::size_t>(pix.bytesperline, 2 * std::size_t{pix.width});
    return Error::kNone;
}

Error Camera::Start(unsigned count)
{
    if (mFormat.fourcc == 0 || mFd < 0)
        return Error::kFailed;
    // Makes a repeated Start begin from a clean state while keeping the negotiated format.
    Stop();
    Calls& calls = TheCalls();
    v4l2_requestbuffers request{};
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (calls.Ioctl(mFd, VIDIOC_REQBUFS, &request) != 0)
        return FromErrno(Error::kNoBuffers);
    // Set before the count is looked at, so that every later failure path has Stop return the
    // request to the driver.
    mRequested = true;
    if (request.count == 0)
        return FailStart(Error::kNoBuffers);
    // The driver may grant another number than was asked; both the grant and the cap bound the
    // loop.
    const unsigned granted = std::min(request.count, kMaxBuffers);
    for (unsigned i = 0; i < granted; ++i) {
        v4l2_buffer buffer = MmapBuffer(i);
        if (calls.Ioctl(mFd, VIDIOC_QUERYBUF, &buffer) != 0)
            return FailStart(FromErrno(Error::kNoBuffers));
        if (buffer.length == 0)
            return FailStart(Error::kNoBuffers);
        void* start = calls.Map(mFd, buffer.length, static_cast<off_t>(buffer.m.offset));
        if (start == MAP_FAILED)
            return FailStart(FromErrno(Error::kNoBuffers));
        // Recorded before queuing so that Stop unmaps it if queuing fails. Buffers are added in
        // index order, which lets DequeueNewest use the driver's index directly in `mBuffers`.
        mBuffers.push_back({start, buffer.length});
        if (calls.Ioctl(mFd, VIDIOC_QBUF, &buffer) != 0)
            return FailStart(FromErrno(Error::kNoBuffers));
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Streaming starts only after the buffers are queued, so the driver has somewhere to put the
    // first frames.
    if (calls.Ioctl(mFd, VIDIOC_STREAMON, &type) != 0)
        return FailStart(FromErrno(Error::kFailed));
    mStreaming = true;
    return Error::kNone;
}

// Callers pass FromErrno's result as the argument, so errno is evaluated before Stop makes further
// calls.
Error Camera::FailStart(Error error)
{
    Stop();
    return error;
}

// Undoes Start in reverse: the held frame goes back, streaming ends, mappings go, and only then
// are the driver's buffers freed. Each step depends on its own flag or list, so this works after a
// partial Start and does nothing when repeated. Results are ignored because the camera may already
// be gone. Frame pointers handed out earlier become invalid.
void Camera::Stop()
{
    Calls& calls = TheCalls();
    Release();
    if (mStreaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        (void)calls.Ioctl(mFd, VIDIOC_STREAMOFF, &type);
        mStreaming = false;
    }
    for (const Buffer& buffer : mBuffers)
        (void)calls.Unmap(buffer.start, buffer.length);
    mBuffers.clear();
    if (mRequested) {
        // Count 0 frees the driver's buffers, so that another program may use the camera.
        v4l2_requestbuffers request{};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        (void)calls.Ioctl(mFd, VIDIOC_REQBUFS, &request);
        mRequested = false;
    }
}

Error Camera::Wait(int timeoutMs, bool& ready)
{
    ready = false;
    if (!mStreaming)
        return Error::kFailed;
    short revents = 0;
    const int result = TheCalls().Poll(mFd, timeoutMs, revents);
    // A signal counts as a wait without a frame: kNone with `ready` false, and the caller may wait
    // again.
    if (result < 0)
        return errno == EINTR ? Error::kNone : FromErrno(Error::kGone);
    if (result == 0)
        return Error::kNone;
    // Checked before POLLIN, so an error condition wins even if a frame is also reported ready.
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return Error::kGone;
    ready = (revents & POLLIN) != 0;
    return Error::kNone;
}

Error Camera::DequeueNewest(Frame& frame)
{
    frame = Frame{};
    if (!mStreaming)
        return Error::kNone;
    // Ends the loan of the previous frame, whose memory the driver may now overwrite.
    Release();
    Calls& calls = TheCalls();
    v4l2_buffer newest{};
    for (;;) {
        v4l2_buffer buffer = MmapBuffer();
        if (calls.Ioctl(mFd, VIDIOC_DQBUF, &buffer) != 0) {
            // The descriptor is non-blocking, so EAGAIN means the queue has been drained.
            if (errno == EAGAIN)
                break;
            if (FromErrno(Error::kNone) == Error::kGone)
                return Error::kGone;
            break; // a passing refusal: what was dequeued so far still counts
        }
        if (buffer.index >= mBuffers.size())
            continue; // not one of ours: never read, never given back
        // Each newer frame sends the older one back to the driver. With buffers 0, 1 and 2
        // waiting, 0 and 1 are requeued unread and 2 is kept.
        Release();
        newest = buffer;
        mHeld = buffer.index;
        mHolding = true;
    }
    if (!mHolding)
        return Error::kNone;
    const Buffer& held = mBuffers[mHeld];
    frame.data = static_cast<const std::uint8_t*>(held.start);
    // Limited to the mapping, so a reader trusting `length` cannot run past it even if the driver
    // claims more.
    frame.length = std::min<std::size_t>(newest.bytesused, held.length);
    const std::size_t needed = mFormat.FrameBytes();
    // A damaged frame is still returned with its data; the flag leaves the decision to the caller.
    frame.damaged = (newest.flags & V4L2_BUF_FLAG_ERROR) != 0 || newest.bytesused > held.length ||
                    frame.length == 0 || frame.length < needed;
    return Error::kNone;
}

// Requeues the held buffer, if there is one. The flag is cleared first, so a second call cannot
// queue the same buffer twice.
void Camera::Release()
{
    if (!mHolding)
        return;
    mHolding = false;
    v4l2_buffer buffer = MmapBuffer(mHeld);
    (void)TheCalls().Ioctl(mFd, VIDIOC_QBUF, &buffer);
}

} // namespace V4L2
