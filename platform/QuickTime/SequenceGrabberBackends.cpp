#include "QuickTime/SequenceGrabberBackend.h"

#include <algorithm>
#include <map>

namespace SGCapture {

namespace {
bool sOnlySynthetic = false;
}

const std::vector<CaptureBackend*>& CaptureBackends()
{
    // Listing order: real cameras first, the synthetic one last so that it is the default only
    // on a machine without a camera. Registered video-digitizer components come between the two.
    static const std::vector<CaptureBackend*> sAll{
        &CaptureV4L2Backend(), &CaptureComponentsBackend(), &CaptureSyntheticBackend()};
    static const std::vector<CaptureBackend*> sSynthetic{&CaptureSyntheticBackend()};
    return sOnlySynthetic ? sSynthetic : sAll;
}

void SetOnlySyntheticCameraForTesting(bool only)
{
    sOnlySynthetic = only;
}

std::vector<CaptureDeviceInfo> ListCaptureDevices()
{
    std::vector<CaptureDeviceInfo> devices;
    for (CaptureBackend* backend : CaptureBackends())
        backend->ListDevices(devices);
    std::map<std::string, int> seen;
    // Names travel as Pascal strings of at most 63 bytes.
    constexpr std::size_t kMaxName = 63;
    for (CaptureDeviceInfo& device : devices) {
        if (device.name.size() > kMaxName)
            device.name.resize(kMaxName);
        const int count = ++seen[device.name];
        if (count > 1) {
            const std::string suffix = " #" + std::to_string(count);
            device.name.resize(std::min(device.name.size(), kMaxName - suffix.size()));
            device.name += suffix;
        }
        for (std::string& input : device.inputs)
            if (input.size() > kMaxName)
                input.resize(kMaxName);
    }
    return devices;
}

} // namespace SGCapture
