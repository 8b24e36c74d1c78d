/*
 * Forwards the camera code's device access to the operating system through one replaceable object.
 * TheCalls hands out whichever implementation the atomic pointer currently names, and a test can
 * swap it; the system object itself holds no state.
 */
#include "QuickTime/V4L2Calls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace V4L2 {

namespace {

class SystemCalls final : public Calls {
public:
    std::vector<std::string> ListNodes() override
    {
        std::vector<long> numbers;
        if (DIR* dir = ::opendir("/dev")) {
            while (const dirent* entry = ::readdir(dir)) {
                const char* name = entry->d_name;
                // The digit is checked here because strtol would also accept leading blanks or a
                // sign.
                if (std::strncmp(name, "video", 5) != 0 || name[5] < '0' || name[5] > '9')
                    continue;
                char* end = nullptr;
                const long n = std::strtol(name + 5, &end, 10);
                // Trailing text, as in "video0x", disqualifies a name.
                if (*end == '\0' && n >= 0 && n < 4096)
                    numbers.push_back(n);
            }
            ::closedir(dir);
        }
        // Sorted as numbers, so video2 comes before video10.
        std::sort(numbers.begin(), numbers.end());
        std::vector<std::string> paths;
        for (long n : numbers)
            paths.push_back("/dev/video" + std::to_string(n));
        return paths;
    }

    int Open(const char* path, int flags) override { return ::open(path, flags); }
    int Close(int fd) override { return ::close(fd); }

    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        int result;
        do {
            result = ::ioctl(fd, request, arg);
        } while (result == -1 && errno == EINTR);
        return result;
    }

    void* Map(int fd, std::size_t length, off_t offset) override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }
    int Unmap(void* start, std::size_t length) override { return ::munmap(start, length); }

    // Unlike Ioctl, this does not retry after a signal: the caller sees -1 with EINTR.
    int Poll(int fd, int timeoutMs, short& revents) override
    {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        revents = p.revents;
        return ready;
    }
};

SystemCalls sSystem;
std::atomic<Calls*> sCalls{&sSystem};

} // namespace

Calls& TheCalls()
{
    return *sCalls.load(std::memory_order_acquire);
}

void SetCallsForTesting(Calls* calls)
{
    // The release store pairs with the acquire load in TheCalls, so a thread that gets the new
    // object also sees it fully set up.
    sCalls.store(calls != nullptr ? calls : &sSystem, std::memory_order_release);
}

} // namespace V4L2
