// CoreFoundation stand-in: bundles.
//
// The main bundle is the running program. Its executable is /proc/self/exe; its resources are
// the folder share/tessamo found beside the executable, or beside one of the executable's
// parent folders (the build tree keeps it at <build>/share/tessamo, an installation at
// <prefix>/share/tessamo next to <prefix>/bin). The other bundle folders live under the same
// prefix: lib/tessamo/{Frameworks,SharedFrameworks,PlugIns} and share/tessamo/SharedSupport.
//
// The main bundle's identifier is the text of the global `g_CFBundleMainIdentifier` when the
// program defines (and exports) it; a program without it has no identifier.
//
// Any other bundle is a loadable module: a URL that names a shared library file, or a folder
// holding <stem>.so or lib<stem>.so. Loading uses dlopen; functions are found by name.
#pragma once

#include "CoreFoundation/CFURL.h"

struct __CFBundle;
using CFBundleRef = __CFBundle*;

// Optional, defined by a program that has a bundle identifier.
extern "C" const char* g_CFBundleMainIdentifier;

CFTypeID CFBundleGetTypeID();

// Borrowed, lives for the whole process.
CFBundleRef CFBundleGetMainBundle();
// Borrowed; null when the bundle has none.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);

// New URLs of the bundle's folders and files (caller releases); null when the bundle has none.
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedFrameworksURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle);
// The existing resource file <resources>/[subDirName/]name[.type]; null when missing. A name or
// folder that would leave the resources folder ("..", "/") is refused.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);

// A new bundle for an existing module file or folder (caller releases); null when the path does
// not exist. The executable is not loaded yet.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
// dlopen of the executable; true when loaded (also when it already was).
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// dlclose; the main bundle is never unloaded.
void CFBundleUnloadExecutable(CFBundleRef bundle);
// The exported symbol of that name in a loaded bundle; null when not loaded or not found.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

namespace CFStandIn {
// The last dlopen/dlsym failure text of this thread ("" when none).
const char* BundleLastError();
} // namespace CFStandIn
