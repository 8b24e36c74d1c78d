#include "CoreFoundation/CFURL.h"

#include <climits>
#include <cstring>
#include <unistd.h>

struct __CFURL final : CFStandIn::CFObject {
    // mString is made by MakeText, which reads mPath, so mPath has to stay declared before it:
    // members are initialised in order of declaration. The text is pure ASCII and therefore always
    // valid UTF-8.
    __CFURL(std::string path, bool isDirectory)
        : CFObject(kCFStandInTypeIDURL), mPath(std::move(path)), mIsDirectory(isDirectory),
          mString(CFStandIn::StringFromUTF8(MakeText()))
    {
    }
    // Gives up the reference obtained when the constructor created the string.
    ~__CFURL() override { CFRelease(mString); }

    std::string Description() const override { return MakeText(); }
    // The closing slash takes part in the comparison, so "/a" as a file and "/a/" as a directory
    // are different URLs.
    bool Equals(const CFObject& other) const override
    {
        return mPath == static_cast<const __CFURL&>(other).mPath;
    }

    // Escapes byte by byte, so a space becomes %20 and a UTF-8 "é" becomes %C3%A9. "%", "?" and
    // "#" are not in the plain set and are escaped too, which keeps them from being read as URL
    // syntax.
    std::string MakeText() const
    {
        static const char* hex = "0123456789ABCDEF";
        std::string text = "file://";
        for (unsigned char c : mPath) {
            // strchr also matches the terminator of its list, so a zero byte would count as plain;
            // URLFromPath refuses paths that contain one.
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || std::strchr("/-._~!$&'()*+,;=:@", c);
            if (plain) {
                text.push_back(static_cast<char>(c));
            } else {
                text.push_back('%');
                text.push_back(hex[c >> 4]);
                text.push_back(hex[c & 15]);
            }
        }
        return text;
    }

    const std::string mPath; // absolute; ends with "/" exactly when a directory
    const bool mIsDirectory;
    const CFStringRef mString;
};

namespace {

// Absolute, no repeated slashes, "/" at the end exactly for a directory.
std::string CleanPath(const std::string& input, bool isDirectory)
{
    std::string path;
    // A relative path is fixed to the directory current at this moment; a later change of
    // directory does not move the URL. With "/home" as current directory, "a//b" as a directory
    // becomes "/home/a/b/".
    if (input.empty() || input[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof(cwd)) == nullptr)
            return {};
        path = cwd;
        path += '/';
    }
    path += input;
    std::string out;
    out.reserve(path.size() + 1);
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    if (isDirectory && out.back() != '/')
        out.push_back('/');
    // The size test keeps the root from being reduced to an empty path.
    if (!isDirectory && out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

namespace CFStandIn {

// The reference points into the URL and lasts only as long as it does; null gives a shared empty
// string.
const std::string& URLPath(CFURLRef url)
{
    static const std::string empty;
    return url != nullptr ? url->mPath : empty;
}

CFURLRef URLFromPath(const std::string& path, bool isDirectory)
{
    // A zero byte would cut the path short in C calls, so it is refused rather than passed on.
    if (path.empty() || path.find('\0') != std::string::npos)
        return nullptr;
    std::string clean = CleanPath(path, isDirectory);
    if (clean.empty())
        return nullptr;
    // The root keeps its slash whatever the caller says, so "/" is marked as a directory as well.
    return new __CFURL(std::move(clean), isDirectory || path == "/");
}

} // namespace CFStandIn

CFTypeID CFURLGetTypeID()
{
    return kCFStandInTypeIDURL;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory)
{
    if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    return CFStandIn::URLFromPath(CFStandIn::StringToUTF8(filePath), isDirectory != 0);
}

// Takes the bytes as they are, without requiring UTF-8. bufLen must leave out a terminating zero,
// since URLFromPath refuses zero bytes.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory)
{
    if (buffer == nullptr || bufLen <= 0)
        return nullptr;
    std::string path(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(bufLen));
    return CFStandIn::URLFromPath(path, isDirectory != 0);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory)
{
    if (url == nullptr || pathComponent == nullptr)
        return nullptr;
    const std::string component = CFStandIn::StringToUTF8(pathComponent);
    // Exactly one component can be added: an empty one, or one that holds a slash, gives null.
    if (component.empty() || component.find('/') != std::string::npos)
        return nullptr;
    std::string path = url->mPath;
    if (path.back() != '/')
        path.push_back('/');
    return CFStandIn::URLFromPath(path + component, isDirectory != 0);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    if (url == nullptr)
        return nullptr;
    std::string path = url->mPath;
    if (path == "/")
        return CFStandIn::URLFromPath(path, true);
    if (path.back() == '/')
        path.pop_back();
    // Keeps everything up to the last slash, so both "/a/b" and "/a/b/" give "/a/". The result is
    // a directory, and the root gives a new URL for the root.
    path.erase(path.find_last_of('/') + 1);
    return CFStandIn::URLFromPath(path, true);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle)
{
    if (url == nullptr || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    std::string path = url->mPath;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Null when the path's bytes are not valid UTF-8, although CFURLGetString still works for such
    // a URL because it escapes them.
    return CFStandIn::StringFromUTF8(path);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    if (url == nullptr)
        return nullptr;
    std::string path = url->mPath;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // "/a/b/" gives "b"; the root has no last component and gives "/".
    if (path != "/")
        path = path.substr(path.find_last_of('/') + 1);
    return CFStandIn::StringFromUTF8(path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    if (url == nullptr || buffer == nullptr || maxBufLen <= 0)
        return false;
    std::string path = url->mPath;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // The terminator needs a byte of its own: "/tmp" takes 5. If the buffer is too small it
    // receives an empty string instead of a shortened path, which could name another file.
    if (static_cast<CFIndex>(path.size()) + 1 > maxBufLen) {
        buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    return url != nullptr && url->mIsDirectory;
}

// Gives the URL's own string without a new reference, so the caller must not release it and must
// retain it to keep it beyond the URL.
CFStringRef CFURLGetString(CFURLRef url)
{
    return url != nullptr ? url->mString : nullptr;
}
