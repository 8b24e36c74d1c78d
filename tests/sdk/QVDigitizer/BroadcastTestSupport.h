// Shared by the broadcast control's tests: temporary application resources and component
// folders, the recording module's script and record, and stand-ins for the buttons and the user
// defaults.
#pragma once

#include "QVDigitizer/NSUICamBroadcaster.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BroadcastTest {

// The application's resources and the user, local and system component folders, under one
// temporary folder. The resources folder ends in share/tessamo, as an installed application's.
class FolderPlaces final : public CoreComponentPlaces {
public:
    FolderPlaces();

    CFURLRef CopyResourceURL(CFStringRef name, CFStringRef type) const override;
    CFURLRef CopyURLOfNameInLocation(CFStringRef name, CFBaseDLL::Location location) const override;
    bool MakeUserComponentsFolder() const override;

    // "<folder>/Tessamo320.component".
    std::string Resource() const { return resources + "/Tessamo320.component"; }
    std::string InUser() const { return user + "/Tessamo320.component"; }
    std::string InLocal() const { return local + "/Tessamo320.component"; }
    std::string InSystem() const { return system + "/Tessamo320.component"; }

    std::string root, resources, user, local, system;
};

// Copies a built recording module to `path` (its folder made when missing).
void PlaceModule(const std::string& path, bool withNotices = true);

// One call the recording module received, in order: "fn0 0", "fn0 1", "fn1 0" (the published
// buffer's number), "fn_ 1".
struct Recorder {
    std::vector<std::string> calls;
    std::string loadedFrom; // the module file the last "__public_fn0" ran in
    // The answer of "__public_fn0", and the status it leaves when it fails.
    int getBufferResult = 1;
    std::uint32_t failStatus = 0;
    // The two buffers lent, each exactly rowBytes x 480 bytes; their contents at each publish.
    std::size_t rowBytes = 2560;
    std::unique_ptr<std::uint8_t[]> buffers[2];
    std::vector<std::vector<std::uint8_t>> published;

    // Forgets everything; new buffers of `bytesPerRow`, filled with `fill`.
    void Reset(std::size_t bytesPerRow = 2560, std::uint8_t fill = 0xA5);
    int Count(const std::string& call) const;
};
Recorder& TheRecorder();

struct FakeButtons final : NSUICamBroadcastButtons {
    bool allow = false;
    bool rebroadcast = false;
    bool allowHidden = true;
    std::vector<std::string> problems;

    bool allowCameraButtonState() const override { return allow; }
    void setAllowCameraButtonState(bool on) override { allow = on; }
    void setAllowCameraButtonHidden(bool hidden) override { allowHidden = hidden; }
    bool rebroadcastButtonState() const override { return rebroadcast; }
    void setRebroadcastButtonState(bool on) override { rebroadcast = on; }
    void showBroadcastProblem(const std::string& text) override { problems.push_back(text); }
};

struct MapDefaults final : NSUICamBroadcastDefaults {
    std::map<std::string, long> values;
    std::optional<long> integerForKey(const char* key) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<long>(it->second);
    }
    bool setIntegerForKey(const char* key, long value) override
    {
        values[key] = value;
        return true;
    }
};

// What lstat says of a path: "none", "file", "folder", or "link to <text>".
std::string Entry(const std::string& path);

} // namespace BroadcastTest
