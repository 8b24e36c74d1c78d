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

bool IsUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
            (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// Names reach the menus as UTF-8. A driver that reports other bytes (an old 8-bit name) has them
// read as Latin-1, so that every byte still shows as some character.
void MakeUtf8(std::string& text)
{
    if (IsUtf8(text))
        return;
    std::string converted;
    converted.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            converted += c;
        } else {
            converted += static_cast<char>(0xC0 | (byte >> 6));
            converted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    text = std::move(converted);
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
        MakeUtf8(device.name);
        CutToWholeCharacters(device.name, kMaxName);
        const int count = ++seen[device.name];
        if (count > 1) {
            const std::string suffix = " #" + std::to_string(count);
            CutToWholeCharacters(device.name, kMaxName - suffix.size());
            device.name += suffix;
        }
        for (std::string& input : device.inputs) {
            MakeUtf8(input);
            CutToWholeCharacters(input, kMaxName);
        }
    }
    return devices;
}

} // namespace SGCapture
