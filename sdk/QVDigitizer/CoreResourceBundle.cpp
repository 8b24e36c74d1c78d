/*
 * Links the application's own copy of a component into a QuickTime component folder, takes the
 * link away again, and loads the component from those folders. URLs come from a
 * CoreComponentPlaces object and are turned into POSIX paths, on which the file checks and changes
 * work; an empty path means the place is not available. InstallLocation deletes an existing entry
 * only when IsOurLink accepts it. Loading does not need the application's copy, only a file of the
 * right name in one of the folders.
 */
#include "QVDigitizer/CoreResourceBundle.h"

#include "CoreX/CoreCFTypeRef.h"
#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreUnixPath.h"
#include "CoreX/CoreUserFolder.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Does not release the URL; callers keep it in an owning wrapper. A null URL gives the empty path.
std::string PathOf(CFURLRef url)
{
    std::string path;
    if (url != nullptr)
        CFBaseDLL::PathFromURL(url, path);
    return path;
}

// lstat examines the entry itself, so a link whose target has gone still counts, which stat would
// report as missing.
bool IsSymbolicLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Device and inode together identify a file, however its path is spelled. stat follows links, so a
// link equals its target, while a dangling link equals nothing.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The last two components of a path ("tessamo/Tessamo320.component").
std::string Tail(const std::string& path)
{
    const auto last = path.find_last_of('/');
    // A slash at position 0 is handled here because last - 1 would wrap round and search the whole
    // string. For "/a/b/c" the slashes found are at 4 and 2, which gives "b/c"; "b/c" has no
    // second slash and is returned whole.
    if (last == std::string::npos || last == 0)
        return path;
    const auto before = path.find_last_of('/', last - 1);
    return before == std::string::npos ? path : path.substr(before + 1);
}

// A symbolic link at `target` is ours when it names `source`, resolves to the same file, or
// dangles and names a file of the source's name in a folder of the source folder's name: the
// resources of a copy of the application that has been moved or removed since it was linked.
bool IsOurLink(const std::string& target, const std::string& source)
{
    if (!IsSymbolicLink(target))
        return false;
    char text[PATH_MAX];
    // readlink does not terminate the text, so the string is built from the returned length.
    const ssize_t n = ::readlink(target.c_str(), text, sizeof(text) - 1);
    if (n <= 0)
        return false;
    const std::string named(text, static_cast<std::size_t>(n));
    // Comparing the text also accepts a dangling link that names the source exactly; SameFile
    // accepts a live one that spells the path differently.
    if (named == source || SameFile(target, source))
        return true;
    struct stat st {};
    const bool dangles = ::stat(target.c_str(), &st) != 0;
    const std::string tail = Tail(source);
    // The character before the tail must be a slash, so that whole folder names are compared: with
    // the tail "tessamo/Tessamo320.component", a link to "/Old/tessamo/Tessamo320.component"
    // matches and one to "/Old/mytessamo/Tessamo320.component" does not. The strict size test
    // guarantees that this character exists. A live link to a like-named file elsewhere is not
    // ours, hence `dangles`.
    return dangles && named.size() > tail.size() &&
           named.compare(named.size() - tail.size(), tail.size(), tail) == 0 &&
           named[named.size() - tail.size() - 1] == '/';
}

} // namespace

CFURLRef CoreComponentPlaces::CopyResourceURL(CFStringRef name, CFStringRef type) const
{
    CFBundleRef main = CFBundleGetMainBundle();
    return main != nullptr ? CFBundleCopyResourceURL(main, name, type, nullptr) : nullptr;
}

CFURLRef CoreComponentPlaces::CopyURLOfNameInLocation(CFStringRef name,
                                                      CFBaseDLL::Location location) const
{
    switch (location) {
    case CFBaseDLL::kLocationUserQuickTimeComponents:
    case CFBaseDLL::kLocationSystemQuickTimeComponents:
    case CFBaseDLL::kLocationLocalQuickTimeComponents: {
        // A folder that does not exist has no URL; the Folder Manager's report of it is noise.
        const SInt16 domain = location == CFBaseDLL::kLocationUserQuickTimeComponents ? kUserDomain
                              : location == CFBaseDLL::kLocationSystemQuickTimeComponents
                                  ? kSystemDomain
                                  : kLocalDomain;
        const std::string folder =
            CarbonStandIn::FolderPathFor(domain, kQuickTimeComponentsFolderType);
        // Only the folder is checked, not the file in it: installing needs the path of a link that
        // does not exist yet.
        if (folder.empty() || !CoreUnixPath::FileExists(folder.c_str()))
            return nullptr;
        return CFBaseDLL::URLOfNameInLocation(name, location);
    }
    default:
        return nullptr;
    }
}

// The reference itself is not used; it is asked for so that the folder gets made.
bool CoreComponentPlaces::MakeUserComponentsFolder() const
{
    FSRef folder{};
    return CoreUserFolder(kQuickTimeComponentsFolderType, kUserDomain).GetFileRef(folder);
}

const CoreComponentPlaces& CoreComponentPlaces::Platform()
{
    static const CoreComponentPlaces sPlaces;
    return sPlaces;
}

// The places are held by reference, so an object passed here must outlive the bundle, just like
// the names.
CoreResourceBundle::CoreResourceBundle(CFStringRef fileName, const char* resourceBaseName,
                                       const CoreComponentPlaces& places)
    : T_CFBaseDLL<I_CFBundleDLL>(fileName), mFileName(fileName),
      mResourceBaseName(resourceBaseName), mPlaces(places)
{
}

std::string CoreResourceBundle::PathInLocation(CFBaseDLL::Location location) const
{
    if (mFileName == nullptr)
        return {};
    const T_CFTypeRef<CFURLRef> url(mPlaces.CopyURLOfNameInLocation(mFileName, location),
                                    kCFTypeRefOwned);
    return PathOf(url.Get());
}

CFURLRef CoreResourceBundle::BUNDLE_resource_url(const char* name, CFStringRef extension) const
{
    if (!CoreVerifyNil(name))
        return nullptr;
    CFStringRef resourceName =
        CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (!CoreVerifyNil(resourceName))
        return nullptr;
    CFURLRef url = mPlaces.CopyResourceURL(resourceName, extension);
    CFRelease(resourceName);
    // Logged here, so callers can simply give up on null.
    if (url == nullptr)
        CoreMachDebugLog("CoreResourceBundle: the application has no resource %s\n", name);
    return url;
}

bool CoreResourceBundle::InstallLocation(int install, CFBaseDLL::Location location)
{
    // Unloading comes first whatever else fails: a stop must always end the broadcast, also
    // when the application's copy has gone.
    if (install == 0)
        Unload();
    // Removal needs the resource as well, since its path is what the link is compared with. The
    // wrapper releases the URL on every return.
    const T_CFTypeRef<CFURLRef> resource(BUNDLE_resource_url(mResourceBaseName, CFSTR("component")),
                                         kCFTypeRefOwned);
    if (resource.Get() == nullptr || mFileName == nullptr)
        return false;
    // Asked first: it makes the user's folder, without which the target has no path.
    if (install != 0 && AlreadyInstalledSomewhere())
        return true;
    const std::string source = PathOf(resource.Get());
    const std::string target = PathInLocation(location);
    if (!CoreVerify(!target.empty()))
        return false;

    if (install == 0) {
        if (IsOurLink(target, source))
            return CoreUnixPath::FileDelete(target.c_str());
        // The second test catches a foreign link that dangles, so that it is reported too.
        if (CoreUnixPath::FileExists(target.c_str()) || IsSymbolicLink(target))
            CoreMachDebugLog("CoreResourceBundle: %s is not our link; it is kept\n",
                             target.c_str());
        return false;
    }

    // A link to an unreadable source would be useless and would stand in the way of a later
    // install.
    if (!CoreUnixPath::FileExistsRead(source.c_str()))
        return false;
    // An unreadable target that is still our link points at nothing usable. This is the only case
    // in which installing deletes something.
    if (!CoreUnixPath::FileExistsRead(target.c_str()) && IsOurLink(target, source)) {
        // Left by a copy of the application that has moved: it would block every later link.
        CoreMachDebugLog("CoreResourceBundle: replacing the dangling link %s\n", target.c_str());
        if (!CoreUnixPath::FileDelete(target.c_str()))
            return false;
    }
    // Looked at again after a possible deletion. A foreign dangling link cannot be read, so the
    // link test is needed to see it.
    if (CoreUnixPath::FileExistsRead(target.c_str()) || IsSymbolicLink(target)) {
        CoreMachDebugLog("CoreResourceBundle: %s is in the way; nothing is linked\n",
                         target.c_str());
        return false;
    }
    return CoreUnixPath::MakeSymbolicLinkFromTo(source.c_str(), target.c_str());
}

// The caller's order is the order of preference. A file that exists but fails to load does not end
// the search; the next location is tried.
bool CoreResourceBundle::LoadFromLocations(std::initializer_list<CFBaseDLL::Location> locations)
{
    if (IsLoaded())
        return true;
    if (mFileName == nullptr)
        return false;
    for (CFBaseDLL::Location location : locations) {
        const T_CFTypeRef<CFURLRef> url(mPlaces.CopyURLOfNameInLocation(mFileName, location),
                                        kCFTypeRefOwned);
        const std::string path = PathOf(url.Get());
        if (path.empty() || !CoreUnixPath::FileExists(path.c_str()))
            continue;
        if (LoadURL(url.Get()))
            return true;
    }
    return false;
}

const CFStringRef SharedCameraBundle::kCameraComponentFileName = CFSTR("Tessamo320.component");
const char* const SharedCameraBundle::kCameraComponentBaseName = "Tessamo320";
const CFStringRef SharedCameraBundle::kCameraComponentFunction0 = CFSTR("__public_fn0");
const CFStringRef SharedCameraBundle::kCameraComponentFunction1 = CFSTR("__public_fn1");
const CFStringRef SharedCameraBundle::kCameraComponentFunction = CFSTR("__public_fn_");
const CFStringRef SharedCameraBundle::kCameraComponentFunction2 = CFSTR("__public_fn2");

// Constructing the instance calls Platform() first, so the places are complete before it and are
// destroyed after it at exit.
SharedCameraBundle& SharedCameraBundle::sComponent()
{
    static SharedCameraBundle sInstance;
    return sInstance;
}

bool SharedCameraBundle::AlreadyInstalledSomewhere() const
{
    // A failure is reported but does not stop the search, since the system's folder may still hold
    // the component.
    CoreVerify(Places().MakeUserComponentsFolder());
    for (CFBaseDLL::Location location : {CFBaseDLL::kLocationUserQuickTimeComponents,
                                         CFBaseDLL::kLocationSystemQuickTimeComponents}) {
        const std::string path = PathInLocation(location);
        // Readability is asked for, not mere presence, so a dangling link does not count as
        // installed and InstallLocation can go on to replace it.
        if (!path.empty() && CoreUnixPath::FileExistsRead(path.c_str()))
            return true;
    }
    return false;
}
