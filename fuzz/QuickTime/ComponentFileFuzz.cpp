// Component files from outside: the input as a file handed to the check the Component Manager
// runs before dlopen sees a file. Whatever its header claims, the check reads only inside the
// file and answers.
#include "QuickTime/Components.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("component.so", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        return 0;
    if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    char why[160];
    (void)CheckComponentFile(fd, why, sizeof why);
    return 0;
}
