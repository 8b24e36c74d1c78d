// Finding a code module by name in a fixed set of places, loading it, and calling its functions
// by name without linking against it.
#pragma once

#include "Carbon/Files.h"
#include "Carbon/Folders.h"
#include "CoreFoundation/CoreFoundation.h"

#include <string>

class CFBaseDLL {
public:
    // The places a named module may live in. The module's URL is the place's folder with the
    // name appended (not as a folder).
    enum Location : int {
        kLocationExecutableFolder = 0,
        kLocationSystemFrameworks = 1,
        kLocationLocalFrameworks = 2,
        kLocationBundlePrivateFrameworks = 3,
        kLocationBundleSharedFrameworks = 4,
        kLocationBundleResources = 5,
        kLocationBundlePlugIns = 6,
        kLocationBundleSharedSupport = 7,
        kLocationLocalQuickTimeComponents = 8,
        kLocationSystemQuickTimeComponents = 9,
        kLocationUserQuickTimeComponents = 10,
    };

    // A new URL for the name in that place (caller releases); null for a place outside the
    // table, a missing main bundle or bundle folder, or a failed lookup. Folders are looked up,
    // never created.
    static CFURLRef URLOfNameInLocation(CFStringRef name, Location location);
    // The special folder, then `subFolder` (when given) as a folder, then the name.
    static CFURLRef URLOfNameInFindFolder(CFStringRef name, OSType folderType, short domain,
                                          CFStringRef subFolder);
    // The URL's file-system path into `out` (left unchanged on failure); gives out's text.
    static const char* PathFromURL(CFURLRef url, std::string& out);
    // Logs "<label> <path>\n", or the URL's description when it has no path.
    static void print_URL(const char* label, CFURLRef url);
};

// A loadable module: its file name (not retained: it must outlive the record) and the bundle.
class I_CFBundleDLL {
public:
    explicit I_CFBundleDLL(CFStringRef name) : mName(name) {}
    I_CFBundleDLL(const I_CFBundleDLL&) = delete;
    I_CFBundleDLL& operator=(const I_CFBundleDLL&) = delete;
    // Releases the bundle, loaded or not.
    ~I_CFBundleDLL();

    // Creates the bundle for the URL and loads it; true when loaded. A bundle from an earlier
    // failed load is released first.
    bool LoadFromURL(CFURLRef url);
    // When loaded: unloads and releases the bundle, true. A bundle that was created but never
    // loaded is released too, and false given.
    bool Unload();
    bool IsLoaded() const;

    CFStringRef mName;
    CFBundleRef mDLLHandle = nullptr;
};

template <class DLL>
class T_CFBaseDLL {
public:
    explicit T_CFBaseDLL(CFStringRef name) : mDLL(name) {}
    ~T_CFBaseDLL()
    {
        mDLL.Unload();
        mDLL.mName = nullptr;
    }

    // Loads the module `name` (or the stored name) from that place; true when it is loaded
    // afterwards. An already loaded module gives true without looking at the place; a missing
    // one gives false without a report.
    bool LoadLocation(CFBaseDLL::Location location, CFStringRef name = nullptr);
    // Loads the module at `url`, a place the caller found itself; true when it is loaded
    // afterwards. A null URL gives false without a report.
    bool LoadURL(CFURLRef url);
    bool Unload() { return mDLL.Unload(); }
    bool IsLoaded() const { return mDLL.IsLoaded(); }

    // The function of that name when the module is loaded, else null; true when not null.
    template <class F>
    bool GetFunctionPointer(CFStringRef functionName, F*& out) const
    {
        out = nullptr;
        if (IsLoaded())
            out = reinterpret_cast<F*>(
                CFBundleGetFunctionPointerForName(mDLL.mDLLHandle, functionName));
        return out != nullptr;
    }

    // Calls the function when found and drops its result; gives whether it was found.
    template <class R = void, class... Args>
    bool Call(CFStringRef functionName, Args... args)
    {
        R (*function)(Args...) = nullptr;
        if (!GetFunctionPointer(functionName, function))
            return false;
        function(args...);
        return true;
    }

    // Calls the function when found and gives its result; a missing function gives R{}.
    template <class R, class... Args>
    R FnCall(CFStringRef functionName, Args... args)
    {
        R (*function)(Args...) = nullptr;
        if (!GetFunctionPointer(functionName, function))
            return R{};
        return function(args...);
    }

    const DLL& Record() const { return mDLL; }

private:
    DLL mDLL;
};

template <>
bool T_CFBaseDLL<I_CFBundleDLL>::LoadLocation(CFBaseDLL::Location location, CFStringRef name);
template <>
bool T_CFBaseDLL<I_CFBundleDLL>::LoadURL(CFURLRef url);

// QuickTime functions called by name from "QuickTime.framework" in the system frameworks place.
// This platform has no such framework and no QuickTime data references: every call reports and
// answers its failure (false, or paramErr).
struct MediaRecord;
using Media = MediaRecord*;
using TimeValue64 = SInt64;

namespace QFramework {
// True when the framework's function ran and the movie error after it was 0.
bool SampleNumToMediaDecodeTime(Media media, TimeValue64 sampleNumber, TimeValue64* decodeTime,
                                TimeValue64* duration);
// paramErr (reported) when the framework is not loaded; otherwise the function's result.
OSErr NewDataReferenceFromFSRefCFString(const FSRef* ref, CFStringRef fileName, OSType flags,
                                        Handle* dataRef, OSType* dataRefType);
// A data reference to the file; there are none here: paramErr, with *dataRef null.
OSErr NewDataReferenceFromFSRef(const FSRef* ref, OSType flags, Handle* dataRef,
                                OSType* dataRefType);
} // namespace QFramework

// Functions of the system C library called by name. On this platform the system framework is
// the C library (libc.so.6) in the system frameworks place.
namespace SystemFramework {
// The function's result; 0 when the library is not loaded.
int mprotect(const void* address, size_t length, int protection);
// The function's result; -1 when the library is not loaded or the path is null.
int chdir(const char* in_utf8_path_string);
// The function's result; null when the library is not loaded.
char* getcwd(char* buffer, size_t size);
} // namespace SystemFramework
