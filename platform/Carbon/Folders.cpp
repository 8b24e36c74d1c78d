/*
 * Maps a domain and folder kind to a POSIX path, then turns that path into an FSRef. FSFindFolder
 * asks FolderPathFor for the path, creates it with MakeFolders on request and hands it to
 * FSPathMakeRef. FolderPathFor sends the component and framework kinds to SharedFolderFor and
 * resolves the user kinds through environment variables or the XDG user-dirs file. An empty path
 * means that there is no mapping. Nothing is cached, so each call reads the environment afresh.
 */
#include "Carbon/Folders.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return (home != nullptr && home[0] != '\0') ? std::string(home) : std::string("/");
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    // A relative value counts as unset, so the result is absolute whenever the fallback is.
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] == '/') ? std::string(value) : fallback;
}

// Reads one entry of the XDG user-dirs file (lines such as XDG_PICTURES_DIR="$HOME/Pictures").
std::string UserDir(const char* key, const char* fallbackName)
{
    const std::string home = HomeFolder();
    const std::string config = EnvOr("XDG_CONFIG_HOME", home + "/.config");
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    // The = keeps a key from matching a longer one that starts with it. A missing file yields no
    // lines, so the fallback applies.
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Pics" has lost its quotes by now and becomes /home/u/Pics. A
        // value that is still not absolute is skipped and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return home + "/" + fallbackName;
}

bool MakeFolders(const std::string& path)
{
    // Cuts the path at each slash and at its end: /a/b makes /a, then /a/b. Starting at 1 skips
    // the root slash.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0) {
            // A failed mkdir is accepted when a folder, or a link to one, is already there.
            struct stat st {};
            if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
    }
    return true;
}

// The folder holding the C library that this process runs with.
std::string SystemLibraryFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&::getpid), &info) == 0 || info.dli_fname == nullptr)
        return {};
    // Resolves links, so the folder is where the library file really lives.
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr)
        return {};
    std::string path = resolved;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string SharedFolderFor(SInt16 domain, OSType folderType)
{
    if (folderType == kQuickTimeComponentsFolderType) {
        switch (domain) {
        case kUserDomain:
            return EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share") + "/QuickTime/Components";
        case kLocalDomain:
            return "/usr/local/lib/QuickTime/Components";
        case kSystemDomain:
            return "/usr/lib/QuickTime/Components";
        default:
            return {};
        }
    }
    if (folderType == kFrameworksFolderType) {
        switch (domain) {
        case kLocalDomain:
            return "/usr/local/lib";
        case kSystemDomain:
            return SystemLibraryFolder();
        default:
            return {};
        }
    }
    return {};
}

} // namespace

namespace CarbonStandIn {

std::string FolderPathFor(SInt16 domain, OSType folderType)
{
    // kOnSystemDisk means the system domain for these shared kinds, but the user's own folders for
    // the kinds below.
    if (folderType == kQuickTimeComponentsFolderType || folderType == kFrameworksFolderType)
        return SharedFolderFor(domain == kOnSystemDisk ? SInt16{kSystemDomain} : domain,
                               folderType);
    if (domain != kUserDomain && domain != kOnSystemDisk)
        return {};
    const std::string home = HomeFolder();
    switch (folderType) {
    case kLogsFolderType:
        return EnvOr("XDG_STATE_HOME", home + "/.local/state");
    case kPictureDocumentsFolderType:
        return UserDir("XDG_PICTURES_DIR", "Pictures");
    case kDesktopFolderType:
        return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case kDocumentsFolderType:
        return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case kMovieDocumentsFolderType:
        return UserDir("XDG_VIDEOS_DIR", "Videos");
    default:
        return {};
    }
}

} // namespace CarbonStandIn

OSErr FSFindFolder(SInt16 domain, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (foundRef == nullptr)
        return paramErr;
    const std::string path = CarbonStandIn::FolderPathFor(domain, folderType);
    // Must come before MakeFolders, whose loop would not run for an empty path and would report
    // success.
    if (path.empty())
        return fnfErr;
    if (createFolder && !MakeFolders(path))
        return permErr;
    const OSStatus err =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), foundRef, nullptr);
    return err == noErr ? noErr : fnfErr;
}
