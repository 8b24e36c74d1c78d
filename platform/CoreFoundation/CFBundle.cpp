/*
 * Finds the running program's folders and loads other modules, behind one bundle type. The main
 * bundle is built once, on first request, with its handle and prefix already set; the resource
 * lookup and the prefix-based folder URLs serve it alone. A bundle from CFBundleCreate starts
 * unloaded, so CFBundleLoadExecutable must succeed before CFBundleGetFunctionPointerForName can
 * find a symbol. A mutex in each bundle guards its handle, while the last failure text is kept per
 * thread.
 */
#include "CoreFoundation/CFBundle.h"

#include <climits>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// Weak, so a program that does not define it still links. Its address is then null, which
// MainIdentifierText tests before it reads the value.
extern "C" __attribute__((weak)) const char* g_CFBundleMainIdentifier;

namespace {

thread_local std::string tLastError;

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works on the text alone: "/opt/app/bin/tool" gives "/opt/app/bin", while "/tool" and a path
// without a slash give "/".
std::string ParentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The main program's identifier: the program's own global, or one exported by the executable
// when this code sits in a loaded module.
const char* MainIdentifierText()
{
    if (&g_CFBundleMainIdentifier != nullptr && g_CFBundleMainIdentifier != nullptr)
        return g_CFBundleMainIdentifier;
    // The symbol is itself a pointer variable, so dlsym gives the variable's address and one more
    // dereference yields the text.
    void* symbol = ::dlsym(RTLD_DEFAULT, "g_CFBundleMainIdentifier");
    if (symbol != nullptr)
        return *static_cast<const char* const*>(symbol);
    return nullptr;
}

} // namespace

struct __CFBundle final : CFStandIn::CFObject {
    __CFBundle(std::string folder, std::string executable, bool isMain)
        : CFObject(kCFStandInTypeIDBundle, isMain), mFolder(std::move(folder)),
          mExecutable(std::move(executable)), mIsMain(isMain)
    {
    }
    // Dropping the last reference also closes a loaded module, so function pointers taken from it
    // must not be used after the bundle is gone.
    ~__CFBundle() override
    {
        if (mHandle != nullptr && !mIsMain)
            ::dlclose(mHandle);
    }

    std::string Description() const override { return "CFBundle " + mFolder; }

    const std::string mFolder;     // the bundle's own path (a folder or the module file)
    const std::string mExecutable; // the module file; empty when none was found
    const bool mIsMain;
    std::string mPrefix; // main bundle: the folder holding share/tessamo
    // Filled only for the main bundle; null for the others.
    CFStringRef mIdentifier = nullptr;
    // Null means not loaded. Once the bundle is in use, it is read and changed under mMutex.
    void* mHandle = nullptr;
    std::mutex mMutex;
};

CFTypeID CFBundleGetTypeID()
{
    return kCFStandInTypeIDBundle;
}

CFBundleRef CFBundleGetMainBundle()
{
    // The initialiser of a local static runs once even when several threads arrive together, so no
    // caller sees a half-built bundle.
    static CFBundleRef main = [] {
        char exe[PATH_MAX] = {};
        // readlink adds no terminating null, so the text is taken by the returned length. On
        // failure the paths stay empty and the URL calls built on them give null.
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        const std::string executable = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : "";
        const std::string folder = executable.empty() ? std::string() : ParentOf(executable);
        auto* bundle = new __CFBundle(folder, executable, true);
        // Kept when no folder on the way up holds share/tessamo. For /opt/app/bin/tool with
        // /opt/app/share/tessamo, the loop tries /opt/app/bin and then settles on /opt/app.
        bundle->mPrefix = folder;
        for (std::string up = folder; !up.empty(); up = ParentOf(up)) {
            if (IsFolder(up + "/share/tessamo")) {
                bundle->mPrefix = up;
                break;
            }
            // The parent of "/" is "/" again, so without this stop the loop would not end.
            if (up == "/")
                break;
        }
        bundle->mHandle = ::dlopen(nullptr, RTLD_NOW);
        if (const char* id = MainIdentifierText())
            bundle->mIdentifier = CFStringMakeConstantString(id);
        return bundle;
    }();
    return main;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    return bundle != nullptr ? bundle->mIdentifier : nullptr;
}

namespace {

// Only joins `relative` to the prefix; whether the folder exists is not checked here. Bundles made
// by CFBundleCreate get null.
CFURLRef MainFolderURL(CFBundleRef bundle, const char* relative)
{
    if (bundle == nullptr || !bundle->mIsMain || bundle->mPrefix.empty())
        return nullptr;
    return CFStandIn::URLFromPath(bundle->mPrefix + relative, true);
}

bool SafeName(const std::string& name)
{
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    if (bundle == nullptr || bundle->mFolder.empty())
        return nullptr;
    // A bundle's own path may be a module file rather than a folder, so the folder flag is looked
    // up on disk.
    return CFStandIn::URLFromPath(bundle->mFolder, IsFolder(bundle->mFolder));
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    if (bundle == nullptr || bundle->mExecutable.empty())
        return nullptr;
    return CFStandIn::URLFromPath(bundle->mExecutable, false);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    return MainFolderURL(bundle, "/share/tessamo");
}

CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle)
{
    return MainFolderURL(bundle, "/lib/tessamo/Frameworks");
}

CFURLRef CFBundleCopySharedFrameworksURL(CFBundleRef bundle)
{
    return MainFolderURL(bundle, "/lib/tessamo/SharedFrameworks");
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle)
{
    return MainFolderURL(bundle, "/lib/tessamo/PlugIns");
}

CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle)
{
    return MainFolderURL(bundle, "/share/tessamo/SharedSupport");
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName)
{
    if (bundle == nullptr || !bundle->mIsMain || resourceName == nullptr)
        return nullptr;
    std::string name = CFStandIn::StringToUTF8(resourceName);
    const std::string type = CFStandIn::StringToUTF8(resourceType);
    const std::string sub = CFStandIn::StringToUTF8(subDirName);
    // The type may come with or without its dot: "icon" with "png" or ".png" gives "icon.png".
    if (!type.empty())
        name += (type[0] == '.' ? "" : ".") + type;
    // Tested after the type is joined on, so a slash inside the type is refused too. `sub` can
    // name just one level, as a slash in it is refused as well.
    if (name.empty() || !SafeName(name) || (!sub.empty() && !SafeName(sub)))
        return nullptr;
    std::string path = bundle->mPrefix + "/share/tessamo/";
    if (!sub.empty())
        path += sub + "/";
    path += name;
    if (!IsFile(path) && !IsFolder(path))
        return nullptr;
    return CFStandIn::URLFromPath(path, IsFolder(path));
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    if (bundleURL == nullptr)
        return nullptr;
    std::string path = CFStandIn::URLPath(bundleURL);
    // With a trailing slash left on, the stem below would be empty. The size test keeps "/" itself
    // whole.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (IsFile(path))
        return new __CFBundle(path, path, false);
    if (!IsFolder(path))
        return nullptr;
    // The stem ends at the first dot: "/opt/My.bundle" gives "My", so My.so is tried inside the
    // folder, then libMy.so.
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    std::string executable;
    for (const std::string& candidate : {path + "/" + stem + ".so", path + "/lib" + stem + ".so"}) {
        if (IsFile(candidate)) {
            executable = candidate;
            break;
        }
    }
    // A folder without a module still makes a bundle; its empty executable makes
    // CFBundleLoadExecutable fail later.
    return new __CFBundle(path, executable, false);
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    if (bundle == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(bundle->mMutex);
    // Loads are not counted: however often this is called, one dlopen is held and one unload
    // closes it.
    if (bundle->mHandle != nullptr)
        return true;
    if (bundle->mExecutable.empty()) {
        tLastError = "no executable in " + bundle->mFolder;
        return false;
    }
    // RTLD_NOW resolves missing functions here, so they show up as a failed load instead of at a
    // later call. RTLD_LOCAL keeps the module's symbols out of global lookups.
    bundle->mHandle = ::dlopen(bundle->mExecutable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (bundle->mHandle == nullptr) {
        const char* error = ::dlerror();
        tLastError = error != nullptr ? error : "dlopen failed";
        return false;
    }
    return true;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    if (bundle == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(bundle->mMutex);
    return bundle->mHandle != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    if (bundle == nullptr || bundle->mIsMain)
        return;
    std::lock_guard<std::mutex> lock(bundle->mMutex);
    if (bundle->mHandle != nullptr)
        ::dlclose(bundle->mHandle);
    // Clearing the handle allows a later load and keeps the destructor from closing it twice.
    bundle->mHandle = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    if (bundle == nullptr || functionName == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(bundle->mMutex);
    if (bundle->mHandle == nullptr)
        return nullptr;
    const std::string name = CFStandIn::StringToUTF8(functionName);
    // The main bundle searches the global scope, which covers the program and the libraries it was
    // started with; a module is searched through its own handle.
    void* symbol = ::dlsym(bundle->mIsMain ? RTLD_DEFAULT : bundle->mHandle, name.c_str());
    if (symbol == nullptr) {
        const char* error = ::dlerror();
        tLastError = error != nullptr ? error : "symbol not found";
    }
    return symbol;
}

namespace CFStandIn {

// A later success does not clear the text, so read it only after a failed call. The pointer holds
// until this thread records another failure or ends.
const char* BundleLastError()
{
    return tLastError.c_str();
}

} // namespace CFStandIn
