// The system calls behind every V4L2 camera, the Sequence Grabber's and the capture session's,
// gathered in one small interface so that tests can put a scripted device where /dev/video* is.
//
// Each call answers like its POSIX namesake: -1 (MAP_FAILED for Map) with errno set on failure.
// Calls may come from any thread; an implementation guards its own state.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace V4L2 {

class Calls {
public:
    virtual ~Calls() = default;
    // The paths of the video nodes ("/dev/videoN"), N ascending.
    virtual std::vector<std::string> ListNodes() = 0;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    // Repeated while a signal interrupts it.
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    // A shared read-write mapping of `length` bytes at `offset` of the device.
    virtual void* Map(int fd, std::size_t length, off_t offset) = 0;
    virtual int Unmap(void* start, std::size_t length) = 0;
    // Waits up to `timeoutMs` for a frame to dequeue: 1 with the poll events in `revents`, 0 on
    // timeout, -1 with errno.
    virtual int Poll(int fd, int timeoutMs, short& revents) = 0;
};

// The calls in use: the system's, unless a test has put its own in place.
Calls& TheCalls();

// Tests: `calls` in place of the system's (not owned: it must outlive every camera opened
// meanwhile); null puts the system's back.
void SetCallsForTesting(Calls* calls);

} // namespace V4L2
