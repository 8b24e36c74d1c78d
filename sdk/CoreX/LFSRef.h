// File references that may name an item that does not exist yet: the reference of an existing
// folder plus a latent path, the UTF-8 name of the item inside it. Such a reference can be
// created, renamed, tested, deleted and turned into a POSIX path or an alias.
//
// Every failed step writes one verify report and gives false, null or 0; nothing throws. A
// latent name holding "/" is never used as a name (it cannot be created or renamed to), and
// renames never replace an existing item.
#pragma once

#include "Carbon/Aliases.h"
#include "Carbon/FSSpec.h"
#include "Carbon/Files.h"
#include "Carbon/Folders.h"
#include "CoreX/CoreUnixPath.h"
#include "CoreX/LHFSUnicodeName.h"

#include <cstdio>
#include <string>

class LFSRef;

// A flat record of an LFSRef; empty when its state is 0.
struct LFSRef_data_t {
    FSRef fsRef;
    HFSUniStr255 latent_path;
    SInt16 state;

    LFSRef_data_t& operator=(const LFSRef& ref);
    LFSRef_data_t& operator=(const FSSpec& spec);
};

// A zero-filled catalog record whose Finder information can be set.
struct FSCatalogInfo_t : FSCatalogInfo {
    FSCatalogInfo_t();
    explicit FSCatalogInfo_t(const FInfo& finderInfo);
    FSCatalogInfo_t(OSType type, OSType creator);
    void SetTypeCreator(OSType type, OSType creator);
};

class LFSRef {
public:
    enum {
        State_Invalid = 0,
        State_Exists = 1,
        State_HasLatentPath = 2,
        State_ExistsWithLatentPath = 3,
    };

    LFSRef();
    explicit LFSRef(const FSRef* ref);
    explicit LFSRef(const FSRef& ref);
    explicit LFSRef(const char* unixPath);
    LFSRef(const LFSRef& copyOf, bool normalize = false);
    explicit LFSRef(const LFSRef_data_t& data);
    explicit LFSRef(const FSSpec& spec);
    // A null FSSpec is reported and leaves the reference empty.
    explicit LFSRef(const FSSpec* spec);
    LFSRef& operator=(const LFSRef& copyOf);
    LFSRef& operator=(const LFSRef_data_t& data);
    LFSRef& operator=(const FSSpec& spec);
    virtual ~LFSRef() = default;

    void Empty();
    bool IsState(int state) const { return mState == state; }
    bool HasState(int state) const { return (mState & state) == state; }
    void AddState(int state) { mState |= state; }
    bool IsValid() const { return mState != State_Invalid; }
    bool IsEmpty() const { return mState == State_Invalid; }
    bool HasLatentPath() const;
    bool Exists() const;
    bool Is_FSRef_Valid() const;

    // Each Construct empties the reference first.
    bool Construct(const FSRef* ref);
    // The folder, then (when `name` is not null) that latent name, even an empty one.
    bool Construct(const FSRef* folder, const char* name);
    bool Construct(const FSRef* folder, const std::string& name);
    bool Construct(const FSRef* folder, LHFSUnicodeName& name);
    // The deepest existing folder of the path plus the rest as latent path: state 3, or 1 when
    // nothing remains. An existing file comes back as its folder and its name.
    bool Construct(const char* unixPath);
    bool Construct(const LFSRef& copyOf, bool normalize);
    // The item an FSSpec names: without an extra name (null or empty) an existing item becomes a
    // plain reference (state 1). Otherwise, or when the item does not exist, the FSSpec's folder
    // (or the FSSpec itself when it names a folder) plus the extra name, or else the FSSpec's own
    // name, as latent path (state 3).
    bool Construct(const FSSpec& spec, const unsigned char* name);
    bool Construct(const FSSpec& spec, const char* name);
    bool Construct(const LFSRef_data_t& data);
    bool GetData(LFSRef_data_t& data) const;
    // Only without a latent path: the Pascal name (or name/subName) becomes it.
    bool AddJustName(const unsigned char* name, const unsigned char* subName);
    bool Construct_cwd();
    bool FindExistingFolder(OSType folderType, short domain);

    // A latent item that exists becomes a plain reference (state 1).
    bool Normalize();
    bool GetNormalizedRef(FSRef& out) const;
    // The same item as containing folder plus name.
    bool GetLatentRef(LFSRef& out) const;
    bool MakeRefWithLatentPath();

    bool IsFile() const;
    bool IsFolder() const;
    bool FileExists() const;
    OSErr GetCatalogInfo(FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* name,
                         FSSpec* spec, FSRef* parent) const;
    // The FSSpec of the item; with a latent path, that name in the folder, whether the item
    // exists or not. A latent path that is no single FSSpec name (more than 63 bytes, or holding
    // "/" or ":") is refused rather than cut short.
    bool GetFileSpec(FSSpec& spec) const;
    bool GetUnixPath(std::string& path) const;
    bool GetUnixPath(LUnixPath& path) const;
    bool GetLatentPath(std::string& path) const;
    bool GetLatentPath(LHFSUnicodeName& name) const;
    bool GetJustName(std::string& name) const;
    bool HasExtension(const char* extension) const;
    // The text is appended to the name as given (no dot is added).
    bool AddExtension(const char* extension);
    bool ReplaceExtension(const char* extension);
    bool ReplaceJustName(const char* name);
    bool ReplaceFolder(const LFSRef& folder);
    // The folder that contains this item (as a plain reference).
    bool GetParentFolder(LFSRef& out) const;
    // Renames the existing item; refused when the new name is taken.
    bool RenameFile(const char* newName);

    bool CreateFolder(FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info);
    bool CreateFolder();
    bool CreateFile(FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info);
    bool CreateFile();
    bool CreateFile(OSType type, OSType creator);
    bool RecreateFile(OSType type, OSType creator);
    bool SetFileTypeCreator(OSType type, OSType creator) const;
    bool GetFileTypeCreator(OSType& type, OSType& creator) const;
    bool GetDateTimeCreated(UTCDateTime& date) const;
    bool GetDateTimeModified(UTCDateTime& date) const;

    bool Delete();
    bool DeleteFile();
    bool DeleteFolder();
    // Deletes the file; this then names the missing file by folder and name.
    bool FileDelete();

    bool operator==(const LFSRef& other) const;
    // A QuickTime data reference to the item (the caller disposes it). There is no QuickTime
    // framework on this platform: the calls report and give false, with `dataRef` null.
    bool GetQuickTimeDataRef(Handle& dataRef, OSType& dataRefType) const;
    std::FILE* fopen(const char* mode) const;
    bool chdir() const;

    bool ResolveAlias(AliasHandle alias, Boolean* wasChanged, const LFSRef* fromRoot);
    // A new alias record of the item (relative to `fromFile` when given); the caller disposes
    // it with FSDisposeAlias.
    AliasHandle AsNewAliasHandle(const FSRef* fromFile) const;

    void CoreDebugGetContents(const char* label, std::string& out, bool withHex) const;
    void CoreDebugPrint(const char* label) const;

    int mState = State_Invalid;
    FSRef mFSRef{};
    std::string mLatentPath;
};

bool bool_FSRef_GetUnixPath(const FSRef& ref, std::string& path);
bool bool_FSRef_MakeLatentFromPath(const char* path, FSRef& ref, std::string& latent);
bool bool_FSRef_RenameUnicode(const FSRef& ref, const LHFSUnicodeName& name, FSRef* newRef);
bool bool_FSRef_GetFinderInfo(const FSRef& ref, FInfo& info);
// The existing item (volume, folder ID, name) names; a null or empty name is the folder itself.
bool bool_FSRef_ConstructVolumeFolderName(FSRef& ref, short volume, long folderID,
                                          ConstStr255Param name);
// The volume of the FSSpec and the ID of the folder it names (its own ID when the FSSpec names a
// folder, else its parent's; also when the named item does not exist).
bool bool_FSSpec_GetVolumeFolderID(const FSSpec& spec, short& volume, long& folderID,
                                   bool* isFolder);
