#include "CoreX/CoreCFBundleDLL.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/TCFString.h"

#include <cstring>

namespace {

using BundleFolderFn = CFURLRef (*)(CFBundleRef);

CFURLRef AppendName(CFURLRef folder, CFStringRef name)
{
    if (folder == nullptr)
        return nullptr;
    CFURLRef url = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, name, false);
    CFRelease(folder);
    return url;
}

CFURLRef InBundleFolder(CFStringRef name, BundleFolderFn folderOf)
{
    CFBundleRef main = CFBundleGetMainBundle();
    if (main == nullptr)
        return nullptr;
    return AppendName(folderOf(main), name);
}

CFURLRef ExecutableFolder(CFBundleRef bundle)
{
    CFURLRef executable = CFBundleCopyExecutableURL(bundle);
    if (executable == nullptr)
        return nullptr;
    CFURLRef folder = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, executable);
    CFRelease(executable);
    return folder;
}

} // namespace

CFURLRef CFBaseDLL::URLOfNameInLocation(CFStringRef name, Location location)
{
    if (name == nullptr)
        return nullptr;
    switch (location) {
    case kLocationExecutableFolder:
        return InBundleFolder(name, ExecutableFolder);
    case kLocationSystemFrameworks:
        return URLOfNameInFindFolder(name, kFrameworksFolderType, kSystemDomain, nullptr);
    case kLocationLocalFrameworks:
        return URLOfNameInFindFolder(name, kFrameworksFolderType, kLocalDomain, nullptr);
    case kLocationBundlePrivateFrameworks:
        return InBundleFolder(name, CFBundleCopyPrivateFrameworksURL);
    case kLocationBundleSharedFrameworks:
        return InBundleFolder(name, CFBundleCopySharedFrameworksURL);
    case kLocationBundleResources:
        return InBundleFolder(name, CFBundleCopyResourcesDirectoryURL);
    case kLocationBundlePlugIns:
        return InBundleFolder(name, CFBundleCopyBuiltInPlugInsURL);
    case kLocationBundleSharedSupport:
        return InBundleFolder(name, CFBundleCopySharedSupportURL);
    case kLocationLocalQuickTimeComponents:
        return URLOfNameInFindFolder(name, kQuickTimeComponentsFolderType, kLocalDomain, nullptr);
    case kLocationSystemQuickTimeComponents:
        return URLOfNameInFindFolder(name, kQuickTimeComponentsFolderType, kSystemDomain, nullptr);
    case kLocationUserQuickTimeComponents:
        return URLOfNameInFindFolder(name, kQuickTimeComponentsFolderType, kUserDomain, nullptr);
    default:
        return nullptr;
    }
}

CFURLRef CFBaseDLL::URLOfNameInFindFolder(CFStringRef name, OSType folderType, short domain,
                                          CFStringRef subFolder)
{
    FSRef folderRef{};
    if (CoreVerifyOSErr(FSFindFolder(domain, folderType, kDontCreateFolder, &folderRef)) != noErr)
        return nullptr;
    CFURLRef folder = CFURLCreateFromFSRef(kCFAllocatorDefault, &folderRef);
    if (folder == nullptr)
        return nullptr;
    if (subFolder != nullptr) {
        CFURLRef sub =
            CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, subFolder, true);
        CFRelease(folder);
        folder = sub;
    }
    return AppendName(folder, name);
}

const char* CFBaseDLL::PathFromURL(CFURLRef url, std::string& out)
{
    UInt8 path_buffer[512];
    if (url != nullptr &&
        CFURLGetFileSystemRepresentation(url, true, path_buffer, sizeof(path_buffer)))
        out = reinterpret_cast<const char*>(path_buffer);
    return out.c_str();
}

void CFBaseDLL::print_URL(const char* label, CFURLRef url)
{
    UInt8 path[1024];
    if (url != nullptr && CFURLGetFileSystemRepresentation(url, true, path, sizeof(path))) {
        CoreMachDebugLog("%s %s\n", label != nullptr ? label : "",
                         reinterpret_cast<const char*>(path));
        return;
    }
    std::string description;
    CoreVerify(CFTypeRefClass::GetDescription(url, description));
    CoreMachDebugLog("%s %s\n", label != nullptr ? label : "", description.c_str());
}

I_CFBundleDLL::~I_CFBundleDLL()
{
    Unload();
}

bool I_CFBundleDLL::IsLoaded() const
{
    return mDLLHandle != nullptr && CFBundleIsExecutableLoaded(mDLLHandle);
}

bool I_CFBundleDLL::LoadFromURL(CFURLRef bundleURL)
{
    if (!CoreVerifyNil(bundleURL))
        return false;
    if (mDLLHandle != nullptr && !IsLoaded()) {
        CFRelease(mDLLHandle);
        mDLLHandle = nullptr;
    }
    if (IsLoaded())
        return true;
    mDLLHandle = CFBundleCreate(kCFAllocatorSystemDefault, bundleURL);
    if (!CoreVerify(mDLLHandle != nullptr)) {
        CFBaseDLL::print_URL("I_CFBundleDLL::LoadFromURL: ", bundleURL);
        return false;
    }
    if (!CoreVerify(CFBundleLoadExecutable(mDLLHandle))) {
        CoreMachDebugLog("%s\n", CFStandIn::BundleLastError());
        return false;
    }
    return true;
}

bool I_CFBundleDLL::Unload()
{
    if (mDLLHandle == nullptr)
        return false;
    const bool wasLoaded = IsLoaded();
    if (wasLoaded)
        CFBundleUnloadExecutable(mDLLHandle);
    CFRelease(mDLLHandle);
    mDLLHandle = nullptr;
    return wasLoaded;
}

template <>
bool T_CFBaseDLL<I_CFBundleDLL>::LoadLocation(CFBaseDLL::Location location, CFStringRef name)
{
    if (name != nullptr)
        mDLL.mName = name;
    if (mDLL.IsLoaded())
        return true;
    if (mDLL.mName == nullptr)
        return false;
    CFURLRef bundleURL = CFBaseDLL::URLOfNameInLocation(mDLL.mName, location);
    const bool fOk = LoadURL(bundleURL);
    if (bundleURL != nullptr)
        CFRelease(bundleURL);
    return fOk;
}

template <>
bool T_CFBaseDLL<I_CFBundleDLL>::LoadURL(CFURLRef bundleURL)
{
    if (mDLL.IsLoaded())
        return true;
    if (bundleURL == nullptr)
        return false;
    bool fOk = false;
    CoreVerify(fOk = mDLL.LoadFromURL(bundleURL));
    return fOk;
}

namespace {

T_CFBaseDLL<I_CFBundleDLL>& SystemLibrary()
{
    static T_CFBaseDLL<I_CFBundleDLL> sSystem(CFSTR("libc.so.6"));
    return sSystem;
}

bool LoadSystemFramework()
{
    return SystemLibrary().LoadLocation(CFBaseDLL::kLocationSystemFrameworks);
}

} // namespace

namespace {

T_CFBaseDLL<I_CFBundleDLL>& QuickTimeFramework()
{
    static T_CFBaseDLL<I_CFBundleDLL> sQuickTime(CFSTR("QuickTime.framework"));
    return sQuickTime;
}

// Loads the framework once asked; a failure is reported as the load expression.
bool LoadQuickTimeFramework(const char* function, int line)
{
    if (QuickTimeFramework().LoadLocation(CFBaseDLL::kLocationSystemFrameworks))
        return true;
    _CoreMachDebugVerifyBody(function, __FILE__, line, " code : sQuickTime.LoadSystemFramework()");
    return false;
}

} // namespace

namespace QFramework {

bool SampleNumToMediaDecodeTime(Media media, TimeValue64 sampleNumber, TimeValue64* decodeTime,
                                TimeValue64* duration)
{
    if (!LoadQuickTimeFramework(__func__, __LINE__))
        return false;
    const bool found =
        QuickTimeFramework().Call<void, Media, TimeValue64, TimeValue64*, TimeValue64*>(
            CFSTR("SampleNumToMediaDecodeTime"), media, sampleNumber, decodeTime, duration);
    if (!CoreVerify(found))
        return false;
    const OSErr error = QuickTimeFramework().FnCall<OSErr>(CFSTR("GetMoviesError"));
    if (error != noErr) {
        CoreVerifyOSErr(error);
        CoreMachDebugLog("%d=SampleNumToMediaDecodeTime()\n", static_cast<int>(error));
        return false;
    }
    return true;
}

OSErr NewDataReferenceFromFSRefCFString(const FSRef* ref, CFStringRef fileName, OSType flags,
                                        Handle* dataRef, OSType* dataRefType)
{
    if (!LoadQuickTimeFramework(__func__, __LINE__))
        return paramErr;
    const OSErr error =
        QuickTimeFramework().FnCall<OSErr, const FSRef*, CFStringRef, OSType, Handle*, OSType*>(
            CFSTR("QTNewDataReferenceFromFSRefCFString"), ref, fileName, flags, dataRef,
            dataRefType);
    return CoreVerifyOSErr(error);
}

OSErr NewDataReferenceFromFSRef(const FSRef*, OSType, Handle* dataRef, OSType*)
{
    if (dataRef != nullptr)
        *dataRef = nullptr;
    _CoreMachDebugVerifyOSerrBody(paramErr, __func__, __FILE__, __LINE__,
                                  " code : QTNewDataReferenceFromFSRef(ref, flags, dataRef, "
                                  "dataRefType)");
    return paramErr;
}

} // namespace QFramework

namespace SystemFramework {

int mprotect(const void* address, size_t length, int protection)
{
    if (!LoadSystemFramework())
        return 0;
    return SystemLibrary().FnCall<int, const void*, size_t, int>(CFSTR("mprotect"), address, length,
                                                                 protection);
}

int chdir(const char* in_utf8_path_string)
{
    if (!CoreVerify(in_utf8_path_string) || !LoadSystemFramework())
        return -1;
    return SystemLibrary().FnCall<int, const char*>(CFSTR("chdir"), in_utf8_path_string);
}

char* getcwd(char* buffer, size_t size)
{
    if (!LoadSystemFramework())
        return nullptr;
    return SystemLibrary().FnCall<char*, char*, size_t>(CFSTR("getcwd"), buffer, size);
}

} // namespace SystemFramework
