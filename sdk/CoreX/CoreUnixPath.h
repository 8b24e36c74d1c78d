// A POSIX path held as UTF-8 text, with the string rules the library uses wherever a path is
// taken apart, and thin wrappers over the system calls that act on a path.
//
// Terms, for a path text p: root is exactly "/"; fully qualified starts with "/"; partially
// qualified is not empty, does not start with "/" and holds a "/"; just a name is neither.
// Every failed expectation writes one verify report and yields false; nothing throws.
#pragma once

#include "Carbon/Files.h"
#include "CoreFoundation/CoreFoundation.h"

#include <string>

// Compares byte by byte after lowering ASCII letters; bytes are ordered as signed characters,
// so 0x80..0xFF sort before all ASCII. -1, 0 or 1; stops after the terminating NUL of `a`.
int stricmp(const char* a, const char* b);

// A file reference paired with its POSIX path.
class CoreRefPath {
public:
    CoreRefPath() = default;
    // Takes the reference and its path; false (logged) when the reference is not valid.
    bool Construct(const FSRef& ref);
    const FSRef& GetFileRef() const { return mRef; }
    const char* GetUnixPath() const { return mPath; }

private:
    FSRef mRef{};
    char mPath[1024] = {};
};

class CoreUnixPath {
public:
    CoreUnixPath() = default;
    CoreUnixPath(const char* path);
    CoreUnixPath(const CoreUnixPath&) = default;
    CoreUnixPath& operator=(const CoreUnixPath&) = default;
    explicit CoreUnixPath(const CoreRefPath& ref);
    CoreUnixPath& operator=(const CoreRefPath& ref);
    explicit CoreUnixPath(CFURLRef url);
    explicit CoreUnixPath(CFStringRef path);
    virtual ~CoreUnixPath() = default;

    // A null pointer leaves the path as it was; true when the path is then not empty.
    bool Construct(const char* path);
    // The URL's POSIX path; a null URL or one without a path is logged and leaves the path.
    bool Construct(CFURLRef url);
    // The string's text as UTF-8; a null string is logged and leaves the path.
    bool Construct(CFStringRef path);

    operator const char*() const { return mPath.c_str(); }
    const std::string& str() const { return mPath; }
    bool IsEmpty() const { return mPath.empty(); }
    bool IsRoot() const { return mPath == "/"; }
    static bool IsRootPath(const char* path);

    static bool IsFullyQualified(const char* path);
    static bool IsPartiallyQualified(const char* path);
    static bool IsQualified(const char* path);
    static bool IsJustName(const char* path);
    bool IsFullyQualified() const;
    bool IsPartiallyQualified() const;
    bool IsQualified() const;
    bool IsJustName() const;

    static bool RemoveTrailingSlash(std::string& path);
    static bool AddTrailingSlash(std::string& path);
    static bool GetPathParent(const std::string& path, std::string& parent);
    static bool GetPathExtension(const std::string& path, std::string& extension);
    static bool HasValidFileExtension(const std::string& path);
    static bool AddPathExtension(std::string& path, const char* extension);
    static bool ReplacePathExtension(std::string& path, const char* extension);
    static bool HasPathExtension(const std::string& path, const char* extension);
    static bool GetPathJustName(const std::string& path, std::string& name);
    static bool GetPathBasePartAndNamePart(const std::string& path, std::string& base,
                                           std::string& name);

    bool RemoveTrailingSlash() { return RemoveTrailingSlash(mPath); }
    bool AddTrailingSlash() { return AddTrailingSlash(mPath); }
    // The parent as a path; logged when there is none.
    bool GetParent(CoreUnixPath& parent) const;
    bool GetExtension(std::string& extension) const { return GetPathExtension(mPath, extension); }
    bool ReplaceExtension(const char* extension) { return ReplacePathExtension(mPath, extension); }
    bool AddExtension(const char* extension) { return AddPathExtension(mPath, extension); }
    // A valid extension that equals `extension` (leading "." optional), ignoring ASCII case.
    bool HasExtension(const char* extension) const;
    bool GetJustName(std::string& name) const { return GetPathJustName(mPath, name); }

    // Walking by components: GetFirstPair, then GetNextPair until it gives false.
    bool GetFirstPair(std::string& base, std::string& name) const;
    bool GetNextPair(std::string& base, std::string& name) const;

    static bool FileExists(const char* path);
    static bool FileExistsRead(const char* path);
    static bool FileExistsReadWrite(const char* path);
    static bool FileExistsWrite(const char* path);
    // A symbolic link at `to` whose contents are `from` (one trailing slash removed from each);
    // false without a report when `from` is not readable.
    static bool MakeSymbolicLinkFromTo(const char* from, const char* to);
    static bool FileDelete(const char* path);
    static bool FolderDelete(const char* path);

    bool chdir() const;
    // The current directory becomes the path.
    bool getcwd();

    static const std::string s_slash_str_const;

protected:
    std::string mPath;
};

// The older path class: the same rules and a subset of the operations. Its extension reads
// write no report when there is no extension.
class LUnixPath {
public:
    LUnixPath() = default;
    LUnixPath(const char* path) { Construct(path); }
    LUnixPath(const LUnixPath&) = default;
    LUnixPath& operator=(const LUnixPath&) = default;
    virtual ~LUnixPath() = default;

    bool Construct(const char* path);
    operator const char*() const { return mPath.c_str(); }
    const std::string& str() const { return mPath; }
    bool IsEmpty() const { return mPath.empty(); }
    bool IsRoot() const { return mPath == "/"; }
    static bool IsRootPath(const char* path) { return CoreUnixPath::IsRootPath(path); }

    static bool IsFullyQualified(const char* p) { return CoreUnixPath::IsFullyQualified(p); }
    static bool IsPartiallyQualified(const char* p)
    {
        return CoreUnixPath::IsPartiallyQualified(p);
    }
    static bool IsQualified(const char* p) { return CoreUnixPath::IsQualified(p); }
    static bool IsJustName(const char* p) { return CoreUnixPath::IsJustName(p); }
    bool IsFullyQualified() const;
    bool IsPartiallyQualified() const;
    bool IsQualified() const;
    bool IsJustName() const;

    bool RemoveTrailingSlash() { return CoreUnixPath::RemoveTrailingSlash(mPath); }
    bool AddTrailingSlash() { return CoreUnixPath::AddTrailingSlash(mPath); }
    static bool GetPathParent(const std::string& path, std::string& parent)
    {
        return CoreUnixPath::GetPathParent(path, parent);
    }
    bool GetParent(std::string& parent) const;
    static bool GetPathExtension(const std::string& path, std::string& extension);
    bool GetExtension(std::string& extension) const { return GetPathExtension(mPath, extension); }
    static bool HasValidFileExtension(const std::string& path)
    {
        return CoreUnixPath::HasValidFileExtension(path);
    }
    static bool HasPathExtension(const std::string& path, const char* extension);
    bool HasExtension(const char* extension) const;
    static bool AddPathExtension(std::string& path, const char* extension)
    {
        return CoreUnixPath::AddPathExtension(path, extension);
    }
    static bool ReplacePathExtension(std::string& path, const char* extension)
    {
        return CoreUnixPath::ReplacePathExtension(path, extension);
    }
    bool ReplaceExtension(const char* extension) { return ReplacePathExtension(mPath, extension); }
    static bool GetPathJustName(const std::string& path, std::string& name)
    {
        return CoreUnixPath::GetPathJustName(path, name);
    }
    bool GetJustName(std::string& name) const { return GetPathJustName(mPath, name); }
    static bool GetPathBasePartAndNamePart(const std::string& path, std::string& base,
                                           std::string& name)
    {
        return CoreUnixPath::GetPathBasePartAndNamePart(path, base, name);
    }
    bool GetFirstPair(std::string& base, std::string& name) const;
    bool GetNextPair(std::string& base, std::string& name) const;

    static const std::string s_slash_str_const;

private:
    std::string mPath;
};
