// The older file layer: LFSSpec (an FSSpec with name, path, Finder type and date operations),
// LUTCDateTime, and the typed fopen family that opens a C stream and gives the file a Finder
// type and creator.
//
// Every failed step writes one verify report and gives false, null or the error; nothing
// throws out of these calls. Names in an FSSpec are at most 63 bytes (longer ones are cut).
#pragma once

#include "Carbon/Aliases.h"
#include "Carbon/FSSpec.h"
#include "Carbon/Files.h"
#include "CoreX/CoreCString.h"
#include "CoreX/LFSRef.h"
#include "CoreX/LHFSUnicodeName.h"

#include <cstdio>
#include <string>

class XFileName;

// One UTCDateTime, compared as (high seconds, low seconds, fraction).
class LUTCDateTime {
public:
    LUTCDateTime() = default;
    explicit LUTCDateTime(const UTCDateTime& date) : mDate(date) {}

    UTCDateTime& Date() { return mDate; }
    const UTCDateTime& Date() const { return mDate; }
    bool IsEarlierThan(const LUTCDateTime& other) const;
    bool IsLaterThan(const LUTCDateTime& other) const { return other.IsEarlierThan(*this); }

private:
    UTCDateTime mDate{};
};

class LFSSpec : public FSSpec {
public:
    LFSSpec();
    explicit LFSSpec(const FSSpec* spec);
    explicit LFSSpec(const unsigned char* pascalName);
    explicit LFSSpec(const char* name);
    explicit LFSSpec(const LFSRef& ref);
    explicit LFSSpec(const XFileName& name);
    LFSSpec(const LFSSpec&) = default;

    // Zero, then the default (current working) folder; gives FSMakeFSSpec's result.
    OSErr EmptySpec();
    bool IsEmpty() const;

    void Set_name(const unsigned char* pascalName);
    void Set_name(const char* name);
    // Zero, then the FSSpec of the reference (which may name a missing item in an existing
    // folder).
    bool Construct(const LFSRef& ref);
    bool Construct(const XFileName& name);
    bool Construct(const FSRef& ref);
    LFSSpec& operator=(const FSRef& ref);
    LFSSpec& operator=(const LFSSpec& other) = default;
    LFSSpec& operator=(const FSSpec& other);

    void ReplaceJustName(const unsigned char* pascalName);
    void ReplaceJustName(const char* name);
    bool GetJustName(CoreCString& name) const;
    bool GetJustName(HFSUniStr255& name) const;
    // `ext` (".jpg") is shorter than the name and ends it, ignoring case.
    bool HasExtension(const char* ext) const;
    // Cuts the name so that name and `ext` fit the 31-character HFS limit, then appends `ext`.
    void AddExtension(const char* ext);
    void ReplaceExtension(const char* ext);
    // Renames the item; this FSSpec keeps the old name.
    bool FileRename(const char* newName) const;

    // Colon paths ("/:home:me:" for the folder /home/me: the volume is named "/"), as Pascal
    // strings cut to `maxLength` (at most 255) characters.
    bool GetJustPath(unsigned char* out, unsigned int maxLength) const;
    bool GetFullPath(unsigned char* out, unsigned int maxLength) const;
    bool GetJustPath(CoreCString& out) const;
    bool GetFullPath(CoreCString& out) const;
    // POSIX paths: the folder with a trailing "/", or the whole path.
    bool GetJustPath_unix(CoreCString& out) const;
    bool GetFullPath_unix(CoreCString& out) const;
    bool GetUnixPath(std::string& path) const;

    bool operator==(const unsigned char* colonPath) const;
    bool operator==(const char* colonPath) const;
    bool operator==(const FSSpec& other) const;
    void printf(const char* label) const;

    static OSErr GetCatInfoNoName(short vRefNum, long dirID, ConstStr255Param name, CInfoPBRec& pb);
    bool FileExists() const;
    bool IsFolder() const;
    bool FolderExists() const { return IsFolder(); }
    bool Exists() const { return FileExists() || IsFolder(); }
    bool GetFolderID(long& dirID) const;
    bool GetCreationDateTime(unsigned long& seconds) const;
    bool GetModificationDateTime(unsigned long& seconds) const;

    bool GetFileTypeCreator(OSType& type, OSType& creator) const;
    OSType GetFileType() const;
    OSType GetCreator() const;
    bool IsFileType(OSType type) const { return GetFileType() == type; }
    bool IsCreator(OSType creator) const { return GetCreator() == creator; }
    bool IsFileTypeCreator(OSType type, OSType creator) const;
    bool SetFileTypeCreator(OSType type, OSType creator) const;
    bool SetFileType(OSType type) const;
    bool SetCreator(OSType creator) const;

    bool CreateFile(OSType type, OSType creator) const;
    bool CreateFile(const LHFSUnicodeName& name, const FSSpec& folder, OSType type, OSType creator);
    // Files have no resource forks here, so this fails (logged) and leaves nothing behind.
    bool CreateFileWithResFork(OSType type, OSType creator) const;
    bool FileDelete() const;
    bool FlushVolume() const;
    bool GetFileRef(FSRef& ref) const;
    bool GetTextEncoding(TextEncoding& encoding) const;
    bool GetScriptCode(ScriptCode& script) const;
    // False for an item in the volume's root folder.
    bool GetParentFolder(LFSSpec& parent) const;
    bool GetParentFolderRef(FSRef& ref) const;
    // Into `folder` when it is a folder, else into the folder that holds it; the name stays.
    bool ReplaceFolder(const FSSpec& folder);
    bool FindExistingFolder(OSType folderType, short domain);
    bool ResolveAlias(AliasHandle alias, Boolean* wasChanged, const LFSSpec* fromFile);
    // A new alias record of this existing item; the caller disposes it (FSDisposeAlias).
    AliasHandle AsNewAliasHandle(const FSSpec* fromFile) const;

private:
    void Zero();
    bool WalkPath(std::string& out, bool unix) const;
};

// Typed fopen: the stream, with the Finder creator and type set when it opened (best effort).
// The third argument is the creator, the fourth the file type.
std::FILE* fopen(const FSSpec* spec, const char* mode, OSType creator, OSType type);
std::FILE* FSp_fopen_TypeCreator(const FSSpec* spec, const char* mode, OSType type, OSType creator);
std::FILE* fopen(const LFSRef& ref, const char* mode, OSType creator, OSType type);
// With `resFile`, also opens (or, for a writing mode, creates) the file's resource fork and
// stores its reference number there (-1 when there is none; the caller closes it). Files have
// no resource forks here, so asking for one gives null, and a file made for it is removed.
std::FILE* MAC_fopen(const FSSpec* spec, const char* mode, OSType creator, OSType type,
                     short* resFile);
std::FILE* MAC_fopen(const LFSRef& ref, const char* mode, OSType creator, OSType type,
                     short* resFile);
