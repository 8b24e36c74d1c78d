// A file name object over one LFSRef that must resolve both to an FSSpec and to a POSIX path.
// Every forwarding operation writes a verify report naming the failed step and gives false.
#pragma once

#include "CoreX/LFSRef.h"
#include "CoreX/LFSSpec.h"

#include <cstdio>
#include <string>

class XFileName {
public:
    XFileName() = default;
    XFileName(const XFileName& copyOf);
    explicit XFileName(const XFileName* copyOf);
    explicit XFileName(const char* unixPath);
    XFileName(const FSSpec* spec, const char* name);
    explicit XFileName(const FSRef* ref);
    explicit XFileName(const LFSRef& ref);

    void Empty() { m_filename.Empty(); }
    bool Construct(const XFileName& copyOf);
    bool Construct(const char* unixPath);
    bool Construct(const FSSpec* spec);
    // The item `name` (when not null) inside the folder `spec` names.
    bool Construct(const FSSpec* spec, const char* name);
    bool Construct(const FSRef* ref);
    bool Construct(const LFSRef& ref);
    // The existing item `relativeName` inside `parent`.
    bool Construct(const FSRef* parent, const char* relativeName);

    XFileName& operator=(const XFileName& copyOf);
    XFileName& operator=(const XFileName* copyOf);
    XFileName& operator=(const FSSpec* spec);
    XFileName& operator=(const FSRef* ref);
    XFileName& operator=(const LFSRef& ref);

    bool IsConstructed() const;
    operator const LFSRef&() const { return m_filename; }

    bool GetSystemRepresentation(LFSSpec& spec) const;
    bool GetSystemRepresentation(LUnixPath& path) const;
    bool GetSystemRepresentation(LFSRef& ref) const;
    bool GetUnixPath(LUnixPath& path) const;
    bool GetUnixPath(std::string& path) const;
    bool FileExists() const;
    bool GetFileTypeCreator(OSType& type, OSType& creator) const;
    bool SetFileTypeCreator(OSType type, OSType creator) const;
    bool GetDateTimeCreated(LUTCDateTime& date) const;
    bool GetDateTimeModified(LUTCDateTime& date) const;
    bool ReplaceFolder(const LFSRef& folder);
    bool ReplaceJustName(const char* name);
    bool ReplaceExtension(const char* ext);
    bool AddExtension(const char* ext);
    bool GetParentFolder(LFSRef& folder) const;
    bool GetJustName(std::string& name) const;
    // On a copy: this name still names the old item afterwards.
    bool RenameFile(const char* newName) const;
    bool DeleteFile() const;

    // The POSIX path, in one buffer shared by every XFileName (the next call overwrites it).
    const char* NameOf() const;
    // A stream with Finder type and creator 'BINA'.
    std::FILE* fopen(const char* mode) const;
    // Content modification dates, strictly earlier or later; false when either is unknown.
    bool IsOlderThan(const XFileName& other) const;
    bool IsNewerThan(const XFileName& other) const;

    // The existing item `utf8Name` inside `parent`; the OSErr, or -1 for a null or
    // unconvertible name.
    static OSErr FSRef_ConstructFromParentAndRelativeName(FSRef& out, const FSRef& parent,
                                                          const char* utf8Name);

    LFSRef m_filename;
};

std::FILE* fopen(const XFileName& name, const char* mode, OSType creator, OSType type);
std::FILE* MAC_fopen(const XFileName& name, const char* mode, OSType creator, OSType type,
                     short* resFile);
