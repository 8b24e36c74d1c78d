// Scripted V4L2 video nodes standing in for /dev/video* behind the V4L2 calls seam, for tests of
// both capture paths on a machine without a camera.
//
// Each node lists the formats and sizes of its script, answers VIDIOC_S_FMT as a driver does (the
// nearest size it has, its first format for one it lacks), grants buffers, can be busy at a chosen
// request, and delivers the frames a test makes arrive into the buffers the camera queued. Every
// call is recorded in order ("open /dev/video0", "S_FMT", "QBUF 2", "mmap 1", "close"...), so
// that tests can check the sequence. Thread-safe: a capture thread may wait and dequeue while the
// test thread makes frames arrive.
#pragma once

#include "QuickTime/V4L2Calls.h"

#include <linux/videodev2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FakeV4L2Device final : public V4L2::Calls {
public:
    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    struct FormatEntry {
        std::uint32_t fourcc = 0;
        std::vector<Size> sizes; // discrete sizes; a stepwise range when `stepwise`
        bool stepwise = false;
        Size min{}, max{};
    };
    struct Script {
        std::string path = "/dev/video0";
        std::string card = "Fake Camera";
        std::vector<std::string> inputs{"Camera 1"};
        bool capture = true; // false: a node that is not a video-capture device
        std::vector<FormatEntry> formats{{V4L2_PIX_FMT_UYVY, {{640, 480}}}};
        // What S_FMT answers whatever was asked (a driver that misbehaves).
        std::optional<v4l2_pix_format> answer;
        std::uint32_t rowPadding = 0;   // bytes after each packed row
        std::uint32_t grantBuffers = 4; // at most this many buffers per request
        std::string busyAt;             // "S_FMT", "REQBUFS" or "STREAMON": EBUSY there
        bool mapFails = false;
    };
    // A frame to arrive: every byte `fill`; `bytesUsed` < 0 means the whole format.
    struct Arrival {
        std::uint8_t fill = 0;
        long bytesUsed = -1;
        std::uint32_t flags = 0;
    };

    explicit FakeV4L2Device(std::vector<Script> nodes);
    explicit FakeV4L2Device(Script node) : FakeV4L2Device(std::vector<Script>{std::move(node)}) {}
    // Puts itself in place of the system's calls; the destructor puts them back.
    void Install();
    ~FakeV4L2Device() override;

    // Fills the earliest queued buffers of the streaming node `path`, one per arrival; answers
    // how many arrived (fewer when fewer buffers were queued).
    std::size_t Arrive(const std::vector<Arrival>& frames, const std::string& path = "/dev/video0");
    // The node is unplugged: its ioctls answer ENODEV, poll reports a hang-up, it does not open.
    void Unplug(const std::string& path = "/dev/video0");

    std::vector<std::string> Log() const;
    // The log from its first entry that starts with `from` ("" when there is none).
    std::vector<std::string> LogFrom(const std::string& from) const;
    void ClearLog();
    int OpenDescriptors() const;
    std::size_t MappedBuffers() const;

    // V4L2::Calls
    std::vector<std::string> ListNodes() override;
    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    void* Map(int fd, std::size_t length, off_t offset) override;
    int Unmap(void* start, std::size_t length) override;
    int Poll(int fd, int timeoutMs, short& revents) override;

private:
    struct Buffer {
        std::vector<std::uint8_t> memory;
        bool queued = false;
        bool done = false;
        std::uint32_t bytesUsed = 0;
        std::uint32_t flags = 0;
        int maps = 0;
    };
    struct Node {
        Script script;
        bool gone = false;
        bool streaming = false;
        v4l2_pix_format format{};
        std::vector<Buffer> buffers;
        std::deque<std::uint32_t> queued; // in the order they were queued
        std::deque<std::uint32_t> done;   // filled, in the order they arrived
        int input = 0;
    };

    Node* NodeOf(int fd);
    Node* NodeAt(const std::string& path);
    int Fail(int error);
    int Handle(Node& node, unsigned long request, void* arg);
    void SetFormat(Node& node, v4l2_format& format);

    mutable std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<Node> mNodes;
    std::vector<std::pair<int, std::size_t>> mOpen; // fd, node index
    int mNextFd = 100;
    std::vector<std::string> mLog;
    bool mInstalled = false;
};
