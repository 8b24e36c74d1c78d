/*
 * Supplies the surroundings for broadcast tests: a throwaway folder tree in place of the component
 * folders, and a recorder that plays the receiving end of the buffer calls. FolderPlaces answers
 * location questions with paths under one temporary root, and PlaceModule copies a built module to
 * a chosen path. The exported C functions at the end write each call into the single Recorder,
 * which tests prepare with Reset and then inspect.
 */
#include "BroadcastTestSupport.h"

#include "TestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RECORDING_MODULE
#error "RECORDING_MODULE names the built recording module"
#endif

namespace BroadcastTest {

namespace {

// A null string gives an empty text. The result has to fit 1023 bytes of UTF-8 plus the
// terminating zero.
std::string Text(CFStringRef string)
{
    char text[1024] = {};
    if (string != nullptr)
        CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8);
    return text;
}

// The caller owns the URL and has to release it. The path need not exist, since only its text is
// converted.
CFURLRef URLOf(const std::string& path)
{
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}

} // namespace

// The user folder is named but not created, so lookups there give null until
// MakeUserComponentsFolder or PlaceModule creates it.
FolderPlaces::FolderPlaces()
    : root(TessamoTest::MakeTempFolder("places")), resources(root + "/app/share/tessamo"),
      user(root + "/user/QuickTime/Components"), local(root + "/local/QuickTime/Components"),
      system(root + "/system/QuickTime/Components")
{
    std::filesystem::create_directories(resources);
    std::filesystem::create_directories(local);
    std::filesystem::create_directories(system);
}

CFURLRef FolderPlaces::CopyResourceURL(CFStringRef name, CFStringRef type) const
{
    const std::string path = resources + "/" + Text(name) + "." + Text(type);
    // A resource must exist to get a URL; a missing one gives null.
    return ::access(path.c_str(), F_OK) == 0 ? URLOf(path) : nullptr;
}

CFURLRef FolderPlaces::CopyURLOfNameInLocation(CFStringRef name, CFBaseDLL::Location location) const
{
    const std::string* folder = location == CFBaseDLL::kLocationUserQuickTimeComponents    ? &user
                                : location == CFBaseDLL::kLocationLocalQuickTimeComponents ? &local
                                : location == CFBaseDLL::kLocationSystemQuickTimeComponents
                                    ? &system
                                    : nullptr;
    // Only the folder has to exist, not the named file, so the URL can also serve as the target of
    // a copy still to be made.
    if (folder == nullptr || !std::filesystem::is_directory(*folder))
        return nullptr;
    return URLOf(*folder + "/" + Text(name));
}

bool FolderPlaces::MakeUserComponentsFolder() const
{
    std::error_code error;
    // With an error code the call does not throw. The answer comes from the check below, which
    // also holds when the folder was there before.
    std::filesystem::create_directories(user, error);
    return std::filesystem::is_directory(user);
}

void PlaceModule(const std::string& path, bool withNotices)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(withNotices ? RECORDING_MODULE : RECORDING_MODULE_WITHOUT_NOTICES,
                               path, std::filesystem::copy_options::overwrite_existing);
}

// Allocates new buffers of 480 rows each and frees the old ones, so addresses handed out before a
// Reset are no longer valid.
void Recorder::Reset(std::size_t bytesPerRow, std::uint8_t fill)
{
    calls.clear();
    loadedFrom.clear();
    getBufferResult = 1;
    failStatus = 0;
    rowBytes = bytesPerRow;
    for (auto& buffer : buffers) {
        buffer.reset(new std::uint8_t[rowBytes * 480]);
        std::memset(buffer.get(), fill, rowBytes * 480);
    }
    published.clear();
}

int Recorder::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

Recorder& TheRecorder()
{
    static Recorder sRecorder;
    return sRecorder;
}

// Uses lstat, which looks at the link itself, so a link whose target is gone still reads "link to
// ..." and not "none".
std::string Entry(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "none";
    if (S_ISLNK(st.st_mode)) {
        char text[PATH_MAX] = {};
        const ssize_t n = ::readlink(path.c_str(), text, sizeof text - 1);
        // readlink adds no terminating zero, so the text is cut by the returned length; a failure
        // of -1 becomes an empty target.
        return "link to " + std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    return S_ISDIR(st.st_mode) ? "folder" : "file";
}

} // namespace BroadcastTest

using BroadcastTest::TheRecorder;

extern "C" __attribute__((visibility("default"))) int
RecordingTessamo320_GetBuffer(int bufferNumber, Tessamo320BufferRecord* record,
                              const char* loadedFrom)
{
    BroadcastTest::Recorder& r = TheRecorder();
    // Recorded before the arguments are checked, so refused calls are logged too.
    r.calls.push_back("fn0 " + std::to_string(bufferNumber));
    r.loadedFrom = loadedFrom != nullptr ? loadedFrom : "";
    // The caller states the record's size; a different size means another layout, and nothing is
    // written to the record then.
    if (record == nullptr || record->size != sizeof(Tessamo320BufferRecord) ||
        (bufferNumber != 0 && bufferNumber != 1))
        return 0;
    if (r.getBufferResult == 0) {
        // In the failure a test has asked for, the status is filled in and the address and row
        // length are left alone.
        record->status = r.failStatus;
        return 0;
    }
    if (!r.buffers[bufferNumber])
        r.Reset(r.rowBytes);
    record->baseAddress = r.buffers[bufferNumber].get();
    record->rowBytes = r.rowBytes;
    return r.getBufferResult;
}

extern "C" __attribute__((visibility("default"))) int RecordingTessamo320_Publish(void* baseAddress)
{
    BroadcastTest::Recorder& r = TheRecorder();
    for (int n = 0; n < 2; ++n) {
        // The buffer is recognised by its address. Testing the pointer first keeps a null address
        // from matching a buffer that was never allocated.
        if (r.buffers[n] && r.buffers[n].get() == baseAddress) {
            r.calls.push_back("fn1 " + std::to_string(n));
            // Stores a copy of the pixels, so drawing into the buffer later does not alter what
            // was recorded as published.
            r.published.emplace_back(r.buffers[n].get(), r.buffers[n].get() + r.rowBytes * 480);
            return 1;
        }
    }
    r.calls.push_back("fn1 ?");
    return 0;
}

extern "C" __attribute__((visibility("default"))) int
RecordingTessamo320_Connections(const Tessamo320ConnectionRecord* record)
{
    // The size is tested before allowed is read; a null record or another size is logged as "fn_
    // ?", and the call still returns 1.
    TheRecorder().calls.push_back(
        "fn_ " + (record != nullptr && record->size == 8 ? std::to_string(record->allowed) : "?"));
    return 1;
}
