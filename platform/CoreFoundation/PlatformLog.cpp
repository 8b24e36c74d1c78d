/*
 * Formats each message on the caller's stack, then passes it to the one shared atomic hook or,
 * with none set, to standard error.
 */
#include "CoreFoundation/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<PlatformLogHook> sHook{nullptr};

} // namespace

PlatformLogHook PlatformLogSetHook(PlatformLogHook hook)
{
    return sHook.exchange(hook);
}

void PlatformLog(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // One load serves both test and call, so a concurrent reset cannot null it between them.
    if (const PlatformLogHook hook = sHook.load())
        hook(buffer);
    else
        std::fputs(buffer, stderr);
}
