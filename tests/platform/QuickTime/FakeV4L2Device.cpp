/*
 * Simulates V4L2 capture nodes in memory, behind the same calls a camera would make on real
 * descriptors. A buffer index travels in a circle: VIDIOC_QBUF puts it in the node's queued list,
 * Arrive fills the memory and moves it to done, and VIDIOC_DQBUF hands it back to the caller. Poll
 * sleeps on the condition variable that Arrive and Unplug signal, and one mutex guards the nodes,
 * the open descriptors and the log. Order matters: S_FMT comes before REQBUFS, because buffer
 * memory is sized from the format, and nothing arrives before STREAMON.
 */
#include "FakeV4L2Device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>

namespace {

// VIDIOC_QUERYBUF gives buffer i the offset i * 0x10000 and Map divides it back, so 0x20000 means
// buffer 2. The offset is only a token for the index: each buffer has its own memory, so one
// larger than the step overlaps nothing.
constexpr off_t kOffsetStep = 0x10000;

std::string RequestName(unsigned long request)
{
    switch (request) {
    case VIDIOC_QUERYCAP:
        return "QUERYCAP";
    case VIDIOC_ENUMINPUT:
        return "ENUMINPUT";
    case VIDIOC_S_INPUT:
        return "S_INPUT";
    case VIDIOC_ENUM_FMT:
        return "ENUM_FMT";
    case VIDIOC_ENUM_FRAMESIZES:
        return "ENUM_FRAMESIZES";
    case VIDIOC_S_FMT:
        return "S_FMT";
    case VIDIOC_REQBUFS:
        return "REQBUFS";
    case VIDIOC_QUERYBUF:
        return "QUERYBUF";
    case VIDIOC_QBUF:
        return "QBUF";
    case VIDIOC_DQBUF:
        return "DQBUF";
    case VIDIOC_STREAMON:
        return "STREAMON";
    case VIDIOC_STREAMOFF:
        return "STREAMOFF";
    default:
        return "ioctl " + std::to_string(request);
    }
}

// Both requests take the buffer index from the caller, so it can be logged before the call is
// handled. VIDIOC_DQBUF also takes a v4l2_buffer, but there the index is a result.
bool IsBufferRequest(unsigned long request)
{
    return request == VIDIOC_QUERYBUF || request == VIDIOC_QBUF;
}

// The difference in area dominates and the difference in width breaks ties: for 640x480 asked,
// 480x640 has area difference 0 but scores 160, while 640x480 scores 0. The casts keep the
// products from wrapping at 32 bits and let the differences go negative before llabs.
long long Distance(std::uint32_t w, std::uint32_t h, const v4l2_pix_format& asked)
{
    return std::llabs(static_cast<long long>(w) * h -
                      static_cast<long long>(asked.width) * asked.height) *
               65536 +
           std::llabs(static_cast<long long>(w) - asked.width);
}

} // namespace

FakeV4L2Device::FakeV4L2Device(std::vector<Script> nodes)
{
    for (Script& script : nodes) {
        // Nodes are added only here. Later calls can therefore keep a Node pointer, as Poll does
        // while it waits with the mutex released.
        mNodes.emplace_back();
        mNodes.back().script = std::move(script);
    }
}

void FakeV4L2Device::Install()
{
    V4L2::SetCallsForTesting(this);
    mInstalled = true;
}

FakeV4L2Device::~FakeV4L2Device()
{
    // A fake that was not installed must not reset the calls, since another one may be in place.
    if (mInstalled)
        V4L2::SetCallsForTesting(nullptr);
}

std::size_t FakeV4L2Device::Arrive(const std::vector<Arrival>& frames, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Node* node = NodeAt(path);
    std::size_t arrived = 0;
    for (const Arrival& frame : frames) {
        // Stops at the first frame that has no buffer to go to: three frames with two buffers
        // queued give 2, and the third is dropped. An unknown path or a stopped node gives 0.
        if (node == nullptr || !node->streaming || node->queued.empty())
            break;
        const std::uint32_t index = node->queued.front();
        node->queued.pop_front();
        Buffer& buffer = node->buffers[index];
        const std::size_t used = frame.bytesUsed < 0 ? node->format.sizeimage
                                                     : static_cast<std::size_t>(frame.bytesUsed);
        // The fill is held to the buffer's memory, but bytesUsed below keeps the scripted value,
        // so a test can report more bytes than the buffer has. Bytes after a short frame keep
        // their earlier contents.
        std::fill(buffer.memory.begin(),
                  buffer.memory.begin() +
                      static_cast<std::ptrdiff_t>(std::min(used, buffer.memory.size())),
                  frame.fill);
        // A buffer is queued, done, or neither while the caller holds it. VIDIOC_QBUF relies on
        // these flags to refuse a buffer that is not the caller's.
        buffer.queued = false;
        buffer.done = true;
        buffer.bytesUsed = static_cast<std::uint32_t>(used);
        buffer.flags = frame.flags;
        node->done.push_back(index);
        ++arrived;
    }
    // Wakes every waiter, since threads polling different nodes share this condition; each checks
    // its own node again.
    mArrived.notify_all();
    return arrived;
}

void FakeV4L2Device::Unplug(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (Node* node = NodeAt(path))
        node->gone = true;
    mArrived.notify_all();
}

std::vector<std::string> FakeV4L2Device::Log() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLog;
}

std::vector<std::string> FakeV4L2Device::LogFrom(const std::string& from) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // rfind at position 0 matches a prefix only: "QBUF" finds "QBUF 2" but not "DQBUF 2".
    const auto it = std::find_if(mLog.begin(), mLog.end(),
                                 [&](const std::string& e) { return e.rfind(from, 0) == 0; });
    return std::vector<std::string>(it, mLog.end());
}

void FakeV4L2Device::ClearLog()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLog.clear();
}

int FakeV4L2Device::OpenDescriptors() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mOpen.size());
}

// Counts mappings rather than buffers, so one buffer mapped twice counts as 2. Buffers freed by
// REQBUFS 0 no longer count, even if they were still mapped.
std::size_t FakeV4L2Device::MappedBuffers() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t count = 0;
    for (const Node& node : mNodes)
        for (const Buffer& buffer : node.buffers)
            count += static_cast<std::size_t>(buffer.maps);
    return count;
}

std::vector<std::string> FakeV4L2Device::ListNodes()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> paths;
    for (const Node& node : mNodes)
        if (!node.gone)
            paths.push_back(node.script.path);
    return paths;
}

int FakeV4L2Device::Open(const char* path, int)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Logged before the lookup, so a failed open leaves its entry too.
    mLog.push_back(std::string("open ") + path);
    for (std::size_t i = 0; i < mNodes.size(); ++i) {
        if (mNodes[i].script.path != path || mNodes[i].gone)
            continue;
        // Numbers run upwards from 100 and are not used again, so a descriptor kept after Close
        // gives EBADF instead of reaching another node. One node may be open several times.
        mOpen.emplace_back(mNextFd, i);
        return mNextFd++;
    }
    return Fail(ENOENT);
}

int FakeV4L2Device::Close(int fd)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLog.push_back("close");
    const auto it = std::find_if(mOpen.begin(), mOpen.end(),
                                 [fd](const auto& entry) { return entry.first == fd; });
    if (it == mOpen.end())
        return Fail(EBADF);
    mOpen.erase(it);
    return 0;
}

int FakeV4L2Device::Ioctl(int fd, unsigned long request, void* arg)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The entry is built before Handle runs, because REQBUFS overwrites its count: asking for 8
    // and getting 4 is logged as "REQBUFS 8".
    std::string entry = RequestName(request);
    if (IsBufferRequest(request))
        entry += " " + std::to_string(static_cast<v4l2_buffer*>(arg)->index);
    else if (request == VIDIOC_REQBUFS)
        entry += " " + std::to_string(static_cast<v4l2_requestbuffers*>(arg)->count);
    Node* node = NodeOf(fd);
    const int result = node == nullptr ? Fail(EBADF) : Handle(*node, request, arg);
    // The dequeued index exists only after the call, so this part comes last: "DQBUF 1", "DQBUF
    // EAGAIN" or "DQBUF failed".
    if (request == VIDIOC_DQBUF)
        entry += result == 0 ? " " + std::to_string(static_cast<v4l2_buffer*>(arg)->index)
                             : (errno == EAGAIN ? " EAGAIN" : " failed");
    mLog.push_back(entry);
    return result;
}

// Runs under the lock Ioctl holds and must not take it again, as the mutex is not recursive.
// Answers 0, or -1 with errno set.
int FakeV4L2Device::Handle(Node& node, unsigned long request, void* arg)
{
    const Script& script = node.script;
    // Comes before every request, so even STREAMOFF and REQBUFS 0 answer ENODEV on an unplugged
    // node.
    if (node.gone)
        return Fail(ENODEV);
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* caps = static_cast<v4l2_capability*>(arg);
        *caps = v4l2_capability{};
        std::snprintf(reinterpret_cast<char*>(caps->card), sizeof caps->card, "%s",
                      script.card.c_str());
        caps->device_caps = script.capture ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING
                                           : V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
        // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in.
        caps->capabilities = caps->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUMINPUT: {
        auto* input = static_cast<v4l2_input*>(arg);
        // EINVAL is how an enumeration ends: with one input, index 0 succeeds and index 1 stops
        // the caller's loop. The format and size lists below end the same way.
        if (input->index >= script.inputs.size())
            return Fail(EINVAL);
        std::snprintf(reinterpret_cast<char*>(input->name), sizeof input->name, "%s",
                      script.inputs[input->index].c_str());
        return 0;
    }
    case VIDIOC_S_INPUT: {
        const int input = *static_cast<int*>(arg);
        if (input < 0 || static_cast<std::size_t>(input) >= script.inputs.size())
            return Fail(EINVAL);
        node.input = input;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        if (desc->index >= script.formats.size())
            return Fail(EINVAL);
        desc->pixelformat = script.formats[desc->index].fourcc;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        const auto entry =
            std::find_if(script.formats.begin(), script.formats.end(),
                         [size](const FormatEntry& e) { return e.fourcc == size->pixel_format; });
        if (entry == script.formats.end())
            return Fail(EINVAL);
        // A range is one answer, so it exists at index 0 alone; discrete sizes take one index
        // each.
        if (entry->stepwise) {
            if (size->index != 0)
                return Fail(EINVAL);
            size->type = V4L2_FRMSIZE_TYPE_STEPWISE;
            size->stepwise = {entry->min.width,  entry->max.width,  2,
                              entry->min.height, entry->max.height, 2};
            return 0;
        }
        if (size->index >= entry->sizes.size())
            return Fail(EINVAL);
        size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size->discrete = {entry->sizes[size->index].width, entry->sizes[size->index].height};
        return 0;
    }
    case VIDIOC_S_FMT:
        // The format is fixed while buffers exist, because their memory was sized from it. A
        // change of size needs STREAMOFF, then REQBUFS 0, then S_FMT.
        if (script.busyAt == "S_FMT" || node.streaming || !node.buffers.empty())
            return Fail(EBUSY);
        SetFormat(node, *static_cast<v4l2_format*>(arg));
        return 0;
    case VIDIOC_REQBUFS: {
        auto* request = static_cast<v4l2_requestbuffers*>(arg);
        if (node.streaming)
            return Fail(EBUSY);
        // Must come before the busy check: count 0 is the way to get rid of existing buffers, and
        // it works even when the script makes REQBUFS busy. Addresses that Map gave out stop being
        // valid here.
        if (request->count == 0) {
            node.buffers.clear();
            node.queued.clear();
            node.done.clear();
            return 0;
        }
        if (script.busyAt == "REQBUFS" || !node.buffers.empty())
            return Fail(EBUSY);
        // The caller reads the granted count back from the request: 8 asked with grantBuffers 4
        // becomes 4.
        request->count = std::min(request->count, script.grantBuffers);
        node.buffers.resize(request->count);
        // At least one byte each, even with no format set, so that every buffer has an address of
        // its own for Unmap to find it by.
        for (Buffer& buffer : node.buffers)
            buffer.memory.assign(std::max<std::size_t>(node.format.sizeimage, 1), 0);
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        if (buffer->index >= node.buffers.size())
            return Fail(EINVAL);
        Buffer& ours = node.buffers[buffer->index];
        if (request == VIDIOC_QUERYBUF) {
            buffer->length = static_cast<std::uint32_t>(ours.memory.size());
            buffer->m.offset = static_cast<std::uint32_t>(buffer->index * kOffsetStep);
            return 0;
        }
        // Queuing a buffer twice would put its index in the list twice, and one memory would then
        // receive two frames.
        if (ours.queued || ours.done)
            return Fail(EINVAL);
        ours.queued = true;
        node.queued.push_back(buffer->index);
        return 0;
    }
    case VIDIOC_DQBUF: {
        if (!node.streaming)
            return Fail(EINVAL);
        // Does not wait: a caller that wants to sleep until a frame is there uses Poll first.
        if (node.done.empty())
            return Fail(EAGAIN);
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        buffer->index = node.done.front();
        node.done.pop_front();
        Buffer& ours = node.buffers[buffer->index];
        // The buffer is the caller's again and may be queued. Its bytes stay readable through the
        // mapping until a later frame fills it.
        ours.done = false;
        buffer->bytesused = ours.bytesUsed;
        buffer->flags = ours.flags;
        buffer->length = static_cast<std::uint32_t>(ours.memory.size());
        return 0;
    }
    case VIDIOC_STREAMON:
        if (script.busyAt == "STREAMON")
            return Fail(EBUSY);
        if (node.buffers.empty())
            return Fail(EINVAL);
        node.streaming = true;
        return 0;
    case VIDIOC_STREAMOFF:
        node.streaming = false;
        // Frames that arrived but were not dequeued are lost, and every buffer goes back to the
        // caller, who must queue them again before a restart delivers anything.
        node.queued.clear();
        node.done.clear();
        for (Buffer& buffer : node.buffers)
            buffer.queued = buffer.done = false;
        return 0;
    default:
        return Fail(ENOTTY);
    }
}

void FakeV4L2Device::SetFormat(Node& node, v4l2_format& format)
{
    v4l2_pix_format& pix = format.fmt.pix;
    const Script& script = node.script;
    // A scripted answer replaces the whole format, row length and image size included, which is
    // why the computation further down is skipped for it.
    if (script.answer) {
        pix = *script.answer;
    } else if (!script.formats.empty()) {
        auto entry =
            std::find_if(script.formats.begin(), script.formats.end(),
                         [&](const FormatEntry& e) { return e.fourcc == pix.pixelformat; });
        if (entry == script.formats.end())
            entry = script.formats.begin(); // a format it lacks: its own first one
        pix.pixelformat = entry->fourcc;
        if (entry->stepwise) {
            // Clamps first, then clears the lowest bit to make the width even: 641 in a range of
            // 160 to 1920 becomes 640.
            pix.width = std::clamp(pix.width, entry->min.width, entry->max.width) & ~1u;
            pix.height = std::clamp(pix.height, entry->min.height, entry->max.height);
        } else if (!entry->sizes.empty()) {
            // The asked size must stay in pix until the loop ends, as each comparison reads it.
            // For 800x600, 640x480 is 172800 pixels away and 1280x720 is 441600, so 640x480 wins;
            // on a tie the earlier entry stays.
            const Size* best = &entry->sizes.front();
            for (const Size& size : entry->sizes)
                if (Distance(size.width, size.height, pix) <
                    Distance(best->width, best->height, pix))
                    best = &size;
            pix.width = best->width;
            pix.height = best->height;
        }
    }
    if (!script.answer) {
        // MJPEG has no row length, and its size is one byte per pixel. Other formats take two
        // bytes per pixel plus padding: 640x480 with 32 bytes of padding has rows of 1312 bytes
        // and an image of 629760.
        const bool compressed = pix.pixelformat == V4L2_PIX_FMT_MJPEG;
        pix.bytesperline = compressed ? 0 : 2 * pix.width + script.rowPadding;
        pix.sizeimage = compressed ? pix.width * pix.height : pix.bytesperline * pix.height;
        pix.field = V4L2_FIELD_NONE;
    }
    node.format = pix;
}

void* FakeV4L2Device::Map(int fd, std::size_t length, off_t offset)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::size_t index = static_cast<std::size_t>(offset / kOffsetStep);
    mLog.push_back("mmap " + std::to_string(index));
    Node* node = NodeOf(fd);
    if (node == nullptr || node->gone || node->script.mapFails) {
        errno = node == nullptr ? EBADF : node->gone ? ENODEV : ENOMEM;
        return MAP_FAILED;
    }
    // The length must be the one VIDIOC_QUERYBUF reported, and the offset an exact multiple of the
    // step.
    if (offset % kOffsetStep != 0 || index >= node->buffers.size() ||
        node->buffers[index].memory.size() != length) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    ++node->buffers[index].maps;
    // The caller gets the buffer's own memory, so what Arrive writes shows up in the mapping
    // without a copy.
    return node->buffers[index].memory.data();
}

int FakeV4L2Device::Unmap(void* start, std::size_t length)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // No descriptor comes with an unmap, so the address is looked up in the buffers of all nodes.
    // A wrong length leaves the mapping counted.
    for (Node& node : mNodes) {
        for (std::size_t i = 0; i < node.buffers.size(); ++i) {
            Buffer& buffer = node.buffers[i];
            if (buffer.memory.data() != start || buffer.maps == 0)
                continue;
            mLog.push_back("munmap " + std::to_string(i));
            if (buffer.memory.size() != length)
                return Fail(EINVAL);
            --buffer.maps;
            return 0;
        }
    }
    // A mapping whose buffers the driver has freed meanwhile: still ours to unmap.
    mLog.push_back("munmap");
    return 0;
}

int FakeV4L2Device::Poll(int fd, int timeoutMs, short& revents)
{
    std::unique_lock<std::mutex> lock(mMutex);
    revents = 0;
    Node* node = NodeOf(fd);
    if (node == nullptr)
        return Fail(EBADF);
    // An unplugged node counts as ready, so that Unplug ends a wait at once.
    const auto ready = [&] { return node->gone || !node->done.empty(); };
    // The wait releases the mutex, which is what lets Arrive run meanwhile. A negative timeout is
    // taken as 0: it checks once and returns.
    mArrived.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), ready);
    // Tested before the frames: a node unplugged with frames still waiting reports the hang-up,
    // not POLLIN.
    if (node->gone) {
        revents = POLLERR | POLLHUP;
        return 1;
    }
    if (node->done.empty())
        return 0;
    revents = POLLIN;
    return 1;
}

FakeV4L2Device::Node* FakeV4L2Device::NodeOf(int fd)
{
    for (const auto& [open, index] : mOpen)
        if (open == fd)
            return &mNodes[index];
    return nullptr;
}

// Finds unplugged nodes too, unlike Open. The caller must hold the mutex, here as in NodeOf.
FakeV4L2Device::Node* FakeV4L2Device::NodeAt(const std::string& path)
{
    for (Node& node : mNodes)
        if (node.script.path == path)
            return &node;
    return nullptr;
}

int FakeV4L2Device::Fail(int error)
{
    errno = error;
    return -1;
}
