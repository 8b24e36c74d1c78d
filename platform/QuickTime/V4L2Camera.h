// One V4L2 video-capture node, as both capture paths drive it: the Sequence Grabber's cameras
// (CaptureV4L2.cpp, frames taken inside SGIdle) and the capture session's default device
// (platform/QTKit, frames taken on the capture thread). Every system call goes through the seam of
// V4L2Calls.h.
//
// Order of calls: Open, SelectInput*, Negotiate, Start, then Wait* and DequeueNewest* while
// streaming, Stop; Negotiate and Start may follow a Stop again. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace V4L2 {

// A format and size a camera offers.
struct FormatOption {
    std::uint32_t fourcc = 0; // V4L2 pixel format
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The option to ask for: among those whose fourcc is in `accepted`, the size nearest to the
// request (smallest difference of area, then of width), then the earliest fourcc of `accepted`.
// False when no option qualifies.
bool ChooseFormat(const std::vector<FormatOption>& options,
                  const std::vector<std::uint32_t>& accepted, int width, int height,
                  FormatOption& chosen);

enum class Error {
    kNone,
    kGone,      // the device went away (unplugged, or its driver failed)
    kBusy,      // another program holds the device
    kNoFormat,  // no accepted format, or the driver answered one it may not
    kNoBuffers, // the driver gave no capture buffers, or they could not be mapped
    kFailed,    // any other refusal
};

// A few words for logs and error texts.
const char* Describe(Error error);

// What the driver agreed to deliver.
struct Format {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0; // packed formats; 0 for compressed frames

    // Bytes of one whole frame of a packed format; 0 for compressed frames.
    std::size_t FrameBytes() const { return rowBytes * static_cast<std::size_t>(height); }
};

// A frame lent by the camera until the next DequeueNewest, Release or Stop.
struct Frame {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0; // bytes filled, never more than the buffer holds
    bool damaged = false;   // flagged by the driver, overfilled, empty, or short of its format
};

// A streaming video-capture node: its path, its card name and (when asked) its inputs.
struct NodeInfo {
    std::string path;
    std::string card;
    std::vector<std::string> inputs;
};

// The streaming video-capture nodes in node order, at most `limit` of them.
std::vector<NodeInfo> ListCaptureNodes(bool withInputs, std::size_t limit = SIZE_MAX);

class Camera {
public:
    Camera() = default;
    ~Camera() { Close(); }
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Opens the node (non-blocking) and checks that it is a streaming capture device.
    [[nodiscard]] Error Open(const std::string& path);
    // Stops streaming and closes the node.
    void Close();
    bool IsOpen() const { return mFd >= 0; }

    [[nodiscard]] Error SelectInput(int input);

    // Sets the accepted format nearest to width × height and fills `format` with what the driver
    // agreed to: a fourcc of `accepted`, at most kCaptureMaxFrameSide a side, an even width. The
    // formats are enumerated; a driver that lists none is asked for each accepted fourcc in turn.
    [[nodiscard]] Error Negotiate(int width, int height, const std::vector<std::uint32_t>& accepted,
                                  Format& format);
    const Format& CurrentFormat() const { return mFormat; }

    // Requests `count` memory-mapped buffers, maps and queues every buffer granted and starts the
    // stream. On failure nothing stays requested or mapped.
    [[nodiscard]] Error Start(unsigned count);
    // Gives every buffer back and stops the stream; nothing when not streaming.
    void Stop();
    bool IsStreaming() const { return mStreaming; }

    // Waits up to `timeoutMs` for a frame; `ready` tells whether one can be dequeued. kGone when
    // the device reports an error or hang-up.
    [[nodiscard]] Error Wait(int timeoutMs, bool& ready);
    // Non-blocking: gives back the frame held since the last call, dequeues every filled buffer,
    // keeps the newest and gives the older ones straight back. `frame.data` is null when none was
    // filled. kGone once the device has gone.
    [[nodiscard]] Error DequeueNewest(Frame& frame);
    // Gives the frame held since the last DequeueNewest back to the driver.
    void Release();

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    Error SetFormat(const FormatOption& option, const std::vector<std::uint32_t>& accepted);
    Error FailStart(Error error);

    int mFd = -1;
    Format mFormat;
    std::vector<Buffer> mBuffers;
    bool mRequested = false;
    bool mStreaming = false;
    bool mHolding = false;
    std::uint32_t mHeld = 0;
};

} // namespace V4L2
