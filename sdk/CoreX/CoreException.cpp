/*
 * Formats exception messages into a per-thread buffer and reads the microsecond clock for a
 * stopwatch.
 */
#include "CoreX/CoreException.h"

#include "Carbon/Timer.h"

#include <cstdarg>
#include <cstdio>

namespace {
// One buffer per thread: the feed thread's exceptions never overwrite the main thread's text.
thread_local char sBuffer[2048];
} // namespace

CoreException::CoreException(const char* format, ...)
{
    // Cleared first so that a null format gives "".
    sBuffer[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(sBuffer, sizeof(sBuffer), format, args);
        va_end(args);
    }
    mMessage = sBuffer;
}

CoreElapsedTime::CoreElapsedTime() : mStartTime(Now()) {}

void CoreElapsedTime::Restart()
{
    mStartTime = Now();
}

double CoreElapsedTime::ElapsedSeconds() const
{
    return (Now() - mStartTime) / 1000 / 1000;
}

double CoreElapsedTime::Now()
{
    UnsignedWide t{};
    Microseconds(&t);
    // The high word counts steps of 2^32: hi 1 and lo 5 give 4294967301.
    return static_cast<double>(t.hi) * 4294967296.0 + static_cast<double>(t.lo);
}
