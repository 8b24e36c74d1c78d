#include "QuickTime/SequenceGrabberBackend.h"

#include <map>

namespace SGCapture {

namespace {

bool sOnlySynthetic = false;

// Cuts `text` to at most `size` bytes without splitting a UTF-8 character: a cut that would land
// inside one moves back to its lead byte.
void CutToWholeCharacters(std::string& text, std::size_t size)
{
    if (text.size() <= size)
        return;
    std::size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

} // namespace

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
        CutToWholeCharacters(device.name, kMaxName);
        const int count = ++seen[device.name];
        if (count > 1) {
            const std::string suffix = " #" + std::to_string(count);
            CutToWholeCharacters(device.name, kMaxName - suffix.size());
            device.name += suffix;
        }
        for (std::string& input : device.inputs)
            CutToWholeCharacters(input, kMaxName);
    }
    return devices;
}

} // namespace SGCapture
