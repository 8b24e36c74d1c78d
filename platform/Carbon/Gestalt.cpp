/*
 * Answers the one supported selector from a process-wide atomic, so a version set on one thread
 * can be read on another without a lock.
 */
#include "Carbon/Gestalt.h"

#include <atomic>

namespace {
std::atomic<SInt32> sSystemVersion{kGestaltStandInSystemVersion};
} // namespace

OSErr Gestalt(OSType selector, SInt32* response)
{
    if (response == nullptr)
        return paramErr;
    if (selector != gestaltSystemVersion)
        return gestaltUndefSelectorErr;
    *response = sSystemVersion.load(std::memory_order_relaxed);
    return noErr;
}

void GestaltSetSystemVersion(SInt32 version)
{
    sSystemVersion.store(version, std::memory_order_relaxed);
}
