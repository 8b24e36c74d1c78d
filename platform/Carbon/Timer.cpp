/*
 * Reads the monotonic clock as whole microseconds, so 2 s and 3500 ns give 2000003, and stores the
 * count as two 32-bit halves.
 */
#include "Carbon/Timer.h"

#include <ctime>

void Microseconds(UnsignedWide* microTickCount)
{
    if (microTickCount == nullptr)
        return;
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    const UInt64 micro =
        static_cast<UInt64>(ts.tv_sec) * 1000000u + static_cast<UInt64>(ts.tv_nsec) / 1000u;
    microTickCount->hi = static_cast<UInt32>(micro >> 32);
    microTickCount->lo = static_cast<UInt32>(micro & 0xFFFFFFFFu);
}
