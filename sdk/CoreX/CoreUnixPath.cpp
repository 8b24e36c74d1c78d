/*
 * Classifies, splits and edits slash-separated paths as text, and wraps a few POSIX calls on them.
 * CoreUnixPath and LUnixPath share the helpers in the unnamed namespace; their extension lookups
 * differ in that only CoreUnixPath reports a path without an extension. Failures come back as
 * false, many of them logged through CoreVerify first. To walk a path from its front, call
 * GetFirstPair once and then GetNextPair with the same two strings until it gives false.
 */
#include "CoreX/CoreUnixPath.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/TCFString.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

const std::string CoreUnixPath::s_slash_str_const = "/";
const std::string LUnixPath::s_slash_str_const = "/";

int stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // Only ASCII letters are lowered: tolower of a byte above 0x7F as a negative char is
        // undefined, and no locale should change how file names sort.
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<signed char>(c - 'A' + 'a')
                                          : static_cast<signed char>(c);
        };
        // Bytes compare as signed values, so those above 0x7F are negative and sort before all
        // ASCII characters. Neither pointer may be null.
        const signed char ca = lower(*a);
        const signed char cb = lower(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

namespace {

bool IsPartial(const std::string& p)
{
    // "a/b" and "a/" are partial; "/a" and "a" are not. NextPair relies on this to tell whether
    // the remaining name can still be split.
    return !p.empty() && p[0] != '/' && p.find('/') != std::string::npos;
}

bool IsJust(const std::string& p)
{
    return !p.empty() && p.find('/') == std::string::npos;
}

std::string WithoutTrailingSlash(const std::string& path)
{
    std::string copy = path;
    // One slash at most is removed: "a//" becomes "a/", and "/" becomes the empty string.
    if (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    return copy;
}

bool ExtensionOf(const std::string& path, std::string& extension, bool report)
{
    if (path == "/") {
        if (report)
            CoreVerify(path != "/");
        return false;
    }
    const auto rfound_dot_at = path.rfind('.');
    if (rfound_dot_at == std::string::npos || rfound_dot_at == 0) {
        // When no dot was found, npos converts to -1, so this check fails and logs just as it does
        // for a dot at index 0.
        if (report)
            CoreVerify(int(rfound_dot_at) > 0);
        return false;
    }
    extension = path.substr(rfound_dot_at + 1);
    return true;
}

bool ExtensionEquals(const std::string& path, const char* extension, bool report)
{
    if (extension == nullptr)
        return CoreVerify(extension != nullptr);
    std::string found;
    if (!ExtensionOf(path, found, report))
        return false;
    // One leading dot is skipped, so ".TXT" and "txt" both match a file ending in ".txt".
    if (extension[0] == '.')
        ++extension;
    return stricmp(found.c_str(), extension) == 0;
}

bool FirstPair(const std::string& path, std::string& base, std::string& name)
{
    if (!CoreVerify(!path.empty()))
        return false;
    // A bare name has no slash to split at, so it is given the base "./": "file" yields "./" and
    // "file". NextPair then stops at once, since the name holds no slash.
    if (IsJust(path)) {
        base = "./";
        name = path;
        return true;
    }
    return CoreUnixPath::GetPathBasePartAndNamePart(path, base, name);
}

bool NextPair(const std::string& path, std::string& base, std::string& name)
{
    // The length of `base` marks how far the walk has come. For "a/b/c" with "a/" and "b/c", the
    // text from index 2 splits into "b/" and "c", giving "a/b/" and "c"; the next call gives false
    // because "c" has no slash.
    const std::size_t base_length = base.size();
    if (!CoreVerify(!path.empty() && (base_length > 0)))
        return false;
    if (!IsPartial(name))
        return false;
    if (path.compare(0, base_length, base) != 0)
        return false; // `base` is not a prefix of this path: the walk cannot go on
    // The split goes into locals so that a failure leaves the caller's `base` and `name` as they
    // were.
    std::string nextBase;
    std::string rest;
    if (!CoreUnixPath::GetPathBasePartAndNamePart(path.substr(base_length), nextBase, rest))
        return false;
    base += nextBase;
    name = rest;
    return true;
}

} // namespace

bool CoreRefPath::Construct(const FSRef& ref)
{
    // The reference is kept even when no path can be made from it. The path buffer is cleared
    // before it is filled, so an invalid reference does not leave an earlier path behind.
    mRef = ref;
    return bool_FSRef_GetUnixPath(mRef, mPath);
}

CoreUnixPath::CoreUnixPath(const char* path)
{
    Construct(path);
}

CoreUnixPath::CoreUnixPath(const CoreRefPath& ref)
{
    // An empty path is reported here, whereas the constructor taking a C string ignores the result
    // of Construct.
    CoreVerify(Construct(ref.GetUnixPath()));
}

CoreUnixPath& CoreUnixPath::operator=(const CoreRefPath& ref)
{
    CoreVerify(Construct(ref.GetUnixPath()));
    return *this;
}

CoreUnixPath::CoreUnixPath(CFURLRef url)
{
    Construct(url);
}

CoreUnixPath::CoreUnixPath(CFStringRef path)
{
    Construct(path);
}

bool CoreUnixPath::Construct(const char* path)
{
    // Null keeps the path already held, and the answer then tells whether that one is non-empty.
    // An empty string does replace it and gives false.
    if (path != nullptr)
        mPath = path;
    return !mPath.empty();
}

bool CoreUnixPath::Construct(CFURLRef url)
{
    if (!CoreVerifyNil(url))
        return false;
    // A Core Foundation Copy function hands its caller a reference to release, hence the owned
    // flag. The CFStringRef overload below wraps its argument as borrowed because that reference
    // stays with its caller.
    TCFString path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle), kCFTypeRefOwned);
    if (!CoreVerify(path.Get() != nullptr))
        return false;
    return Construct(path.Get());
}

bool CoreUnixPath::Construct(CFStringRef unix_file_path)
{
    if (!CoreVerifyNil(unix_file_path))
        return false;
    std::string text;
    bool fOk = false;
    // The text is read into a local, so a failed conversion leaves mPath unchanged. The answer is
    // the conversion's success, not whether the path is non-empty as in the C-string overload.
    CoreVerify(fOk = TCFString(unix_file_path, kCFTypeRefBorrowed).GetValue(text));
    if (fOk)
        mPath = text;
    return fOk;
}

bool CoreUnixPath::IsRootPath(const char* path)
{
    return path != nullptr && std::strcmp(path, "/") == 0;
}

bool CoreUnixPath::IsFullyQualified(const char* CoreUnixPath_NotNull)
{
    if (!CoreVerify(CoreUnixPath_NotNull))
        return false;
    return CoreUnixPath_NotNull[0] == '/';
}

bool CoreUnixPath::IsPartiallyQualified(const char* CoreUnixPath_NotNull)
{
    if (!CoreVerify(CoreUnixPath_NotNull))
        return false;
    return IsPartial(CoreUnixPath_NotNull);
}

bool CoreUnixPath::IsQualified(const char* CoreUnixPath_NotNull)
{
    if (!CoreVerify(CoreUnixPath_NotNull))
        return false;
    return CoreUnixPath_NotNull[0] == '/' || IsPartial(CoreUnixPath_NotNull);
}

bool CoreUnixPath::IsJustName(const char* path)
{
    return path != nullptr && IsJust(path);
}

bool CoreUnixPath::IsFullyQualified() const
{
    // An empty path is reported and gives false before its first character is looked at; the three
    // queries below follow the same rule.
    return CoreVerify(!IsEmpty()) && mPath[0] == '/';
}

bool CoreUnixPath::IsPartiallyQualified() const
{
    return CoreVerify(!IsEmpty()) && IsPartial(mPath);
}

bool CoreUnixPath::IsQualified() const
{
    return CoreVerify(!IsEmpty()) && (mPath[0] == '/' || IsPartial(mPath));
}

bool CoreUnixPath::IsJustName() const
{
    return CoreVerify(!IsEmpty()) && IsJust(mPath);
}

bool CoreUnixPath::RemoveTrailingSlash(std::string& path)
{
    // True means the string was changed. Only one slash goes, and "/" becomes empty.
    if (path.empty() || path.back() != '/')
        return false;
    path.pop_back();
    return true;
}

bool CoreUnixPath::AddTrailingSlash(std::string& path)
{
    // False means a slash was already there. An empty string becomes "/".
    if (!path.empty() && path.back() == '/')
        return false;
    path.push_back('/');
    return true;
}

bool CoreUnixPath::GetPathParent(const std::string& path, std::string& parent)
{
    if (path == "/")
        return false;
    const std::string copy = WithoutTrailingSlash(path);
    const auto slash = copy.rfind('/');
    // "/a/b/" loses its last slash, the remaining one to cut at is at index 2, and the parent is
    // "/a/". A bare name, or an entry directly under the root such as "/a", gives false and leaves
    // `parent` untouched.
    if (slash == std::string::npos || slash == 0)
        return false;
    parent = copy.substr(0, slash) + "/";
    return true;
}

bool CoreUnixPath::GetParent(CoreUnixPath& parent_path) const
{
    // Going through a local leaves `parent_path` unchanged on failure and lets it be this same
    // object.
    std::string parent;
    if (!CoreVerify(GetPathParent(mPath, parent)))
        return false;
    parent_path.mPath = parent;
    return true;
}

bool CoreUnixPath::GetPathExtension(const std::string& path, std::string& extension)
{
    return ExtensionOf(path, extension, true);
}

bool CoreUnixPath::HasValidFileExtension(const std::string& path)
{
    const auto rfound_dot_at = path.rfind('.');
    if (rfound_dot_at == std::string::npos || rfound_dot_at == 0)
        return false;
    const auto rfound_slash_at = path.rfind('/');
    // A last dot that lies before the last slash belongs to a folder name: in "a.b/c" the dot is
    // at 1 and the slash at 3, so the answer is false and a report is logged.
    if (rfound_slash_at != std::string::npos)
        return CoreVerify(rfound_dot_at > rfound_slash_at);
    return true;
}

bool CoreUnixPath::AddPathExtension(std::string& path, const char* extension)
{
    if (!CoreVerify(path != "/") || !CoreVerifyNil(extension))
        return false;
    // "txt" and ".txt" have the same effect: either turns "a" into "a.txt".
    if (extension[0] != '.')
        path.push_back('.');
    path += extension;
    return true;
}

bool CoreUnixPath::ReplacePathExtension(std::string& path, const char* extension)
{
    if (!CoreVerify(path != "/") || !CoreVerifyNil(extension))
        return false;
    // Only the last extension is replaced, so "a.tar.gz" with "zip" becomes "a.tar.zip"; a path
    // without one just gains it. The checks above come first so that a refused call does not erase
    // anything.
    if (HasValidFileExtension(path))
        path.erase(path.rfind('.'));
    return AddPathExtension(path, extension);
}

bool CoreUnixPath::HasPathExtension(const std::string& path, const char* extension)
{
    return ExtensionEquals(path, extension, true);
}

bool CoreUnixPath::HasExtension(const char* extension) const
{
    // The first test turns away names without an extension quietly, before HasPathExtension would
    // report them. It also rules out a dot in a folder name, which the lookup by last dot does not
    // check.
    return HasValidFileExtension(mPath) && HasPathExtension(mPath, extension);
}

bool CoreUnixPath::GetPathJustName(const std::string& path, std::string& name)
{
    if (!CoreVerify(path != "/"))
        return false;
    const std::string copy = WithoutTrailingSlash(path);
    const auto slash = copy.rfind('/');
    // "/a/b/" gives "b". As in GetPathParent, a bare name or an entry directly under the root
    // gives false, and `name` is not written.
    if (slash == std::string::npos || slash == 0)
        return false;
    name = copy.substr(slash + 1);
    return true;
}

bool CoreUnixPath::GetPathBasePartAndNamePart(const std::string& path, std::string& base,
                                              std::string& name)
{
    if (!CoreVerify(!path.empty()))
        return false;
    // "/usr/lib" splits into "/" and "usr/lib", and "a/b/c" into "a/" and "b/c". For "/" alone,
    // and for a path without a slash, only `base` is set and `name` keeps what the caller had in
    // it.
    if (path[0] == '/') {
        base = "/";
        if (path.size() > 1)
            name = path.substr(1);
        return true;
    }
    const auto slash = path.find('/');
    if (slash == std::string::npos) {
        base = path;
        return true;
    }
    base = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    return true;
}

bool CoreUnixPath::GetFirstPair(std::string& base, std::string& name) const
{
    return FirstPair(mPath, base, name);
}

bool CoreUnixPath::GetNextPair(std::string& base, std::string& name) const
{
    return NextPair(mPath, base, name);
}

bool CoreUnixPath::FileExists(const char* path)
{
    // access follows symbolic links, so a link whose target is missing counts as absent. Folders
    // count as existing too.
    return path != nullptr && ::access(path, F_OK) == 0;
}

bool CoreUnixPath::FileExistsRead(const char* path)
{
    return path != nullptr && ::access(path, R_OK) == 0;
}

bool CoreUnixPath::FileExistsReadWrite(const char* path)
{
    return path != nullptr && ::access(path, R_OK | W_OK) == 0;
}

bool CoreUnixPath::FileExistsWrite(const char* path)
{
    return path != nullptr && ::access(path, W_OK) == 0;
}

bool CoreUnixPath::MakeSymbolicLinkFromTo(const char* from, const char* to)
{
    // `from` must exist and be readable. A null `from` is turned away without a report, a null
    // `to` with one.
    if (!FileExistsRead(from) || !CoreVerifyNil(to))
        return false;
    std::string source = from;
    std::string target = to;
    RemoveTrailingSlash(source);
    // With a trailing slash the new link's name would be taken as a directory to be resolved, not
    // as the entry to create.
    RemoveTrailingSlash(target);
    const int posix_result = ::symlink(source.c_str(), target.c_str());
    bool fOk = false;
    CoreVerify(fOk = (0 == posix_result));
    return fOk;
}

bool CoreUnixPath::FileDelete(const char* path)
{
    // The null check must come first, as && then skips unlink. For a symbolic link, unlink removes
    // the link itself and leaves its target.
    return CoreVerifyNil(path) && CoreVerify(0 == ::unlink(path));
}

bool CoreUnixPath::FolderDelete(const char* path)
{
    // rmdir removes only an empty folder; one with contents fails and is reported.
    return CoreVerifyNil(path) && CoreVerify(0 == ::rmdir(path));
}

bool CoreUnixPath::chdir() const
{
    // The working directory belongs to the whole process, so this changes how relative paths
    // resolve on its other threads as well. The :: prefix picks the system call over this method
    // of the same name.
    return CoreVerify(!IsEmpty()) && CoreVerify(0 == ::chdir(mPath.c_str()));
}

bool CoreUnixPath::getcwd()
{
    // There is room for 1024 characters and the NUL. A longer directory name makes the call fail,
    // and mPath then keeps its old value.
    char buffer[1025];
    if (!CoreVerify(::getcwd(buffer, sizeof(buffer)) != nullptr))
        return false;
    mPath = buffer;
    return true;
}

bool LUnixPath::Construct(const char* path)
{
    // As in CoreUnixPath, null keeps the current path and the answer tells whether a non-empty
    // path is held.
    if (path != nullptr)
        mPath = path;
    return !mPath.empty();
}

bool LUnixPath::IsFullyQualified() const
{
    return CoreVerify(!IsEmpty()) && mPath[0] == '/';
}

bool LUnixPath::IsPartiallyQualified() const
{
    return CoreVerify(!IsEmpty()) && IsPartial(mPath);
}

bool LUnixPath::IsQualified() const
{
    return CoreVerify(!IsEmpty()) && (mPath[0] == '/' || IsPartial(mPath));
}

bool LUnixPath::IsJustName() const
{
    return CoreVerify(!IsEmpty()) && IsJust(mPath);
}

bool LUnixPath::GetParent(std::string& parent) const
{
    return CoreVerify(GetPathParent(mPath, parent));
}

bool LUnixPath::GetPathExtension(const std::string& path, std::string& extension)
{
    // The last argument turns off the report, so asking about a path without an extension just
    // gives false here.
    return ExtensionOf(path, extension, false);
}

bool LUnixPath::HasPathExtension(const std::string& path, const char* extension)
{
    // A null `extension` is still reported; only the reports about the path itself are off.
    return ExtensionEquals(path, extension, false);
}

bool LUnixPath::HasExtension(const char* extension) const
{
    return HasValidFileExtension(mPath) && HasPathExtension(mPath, extension);
}

bool LUnixPath::GetFirstPair(std::string& base, std::string& name) const
{
    return FirstPair(mPath, base, name);
}

bool LUnixPath::GetNextPair(std::string& base, std::string& name) const
{
    // `base` and `name` must come from GetFirstPair or an earlier call on this same path: a `base`
    // that is not a prefix of it ends the walk with false.
    return NextPair(mPath, base, name);
}
