// CoreFoundation stand-in: file URLs.
//
// A URL here is always a file URL over an absolute POSIX path (a relative path is taken against
// the current directory when the URL is made). A directory URL's path ends with "/".
#pragma once

#include "CoreFoundation/CFString.h"

struct __CFURL;
using CFURLRef = const __CFURL*;

using CFURLPathStyle = CFIndex;
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

CFTypeID CFURLGetTypeID();

// New URLs (caller releases); null for a null or empty path, or a path style other than POSIX.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory);
// The URL with one more path component (a component holding "/" is refused: null).
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);

// The path without a trailing "/" (except for the root); caller releases.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
// The path as NUL-terminated UTF-8 text in `buffer`; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// The URL text ("file:///a%20b/"); borrowed, lives as long as the URL.
CFStringRef CFURLGetString(CFURLRef url);

namespace CFStandIn {
// The URL's path as UTF-8 text, with the trailing "/" of a directory URL; "" for null.
const std::string& URLPath(CFURLRef url);
// A new URL for an absolute or relative UTF-8 path.
CFURLRef URLFromPath(const std::string& path, bool isDirectory);
} // namespace CFStandIn
