// FSSpec stand-in: the older File Manager record (volume, parent folder ID, name) and the calls
// that take it.
//
// Mapping. This system has one file tree, so there is one volume, kFSSpecVolumeRefNum, named
// "/" and mounted at "/" (a vRefNum of 0 means it as well; any other is nsvErr). Folder IDs
// have no meaning on POSIX file systems, so the stand-in hands them out itself: the root folder
// is fsRtDirID (its parent fsRtParID), and every other folder gets the next free number the
// first time an FSSpec names it. A per-process table keeps, for each number, the folder's FSRef
// (path, device and inode), so an ID stays tied to the folder it was given for: once that
// folder is moved or deleted the ID gives dirNFErr, and the path gets a new ID when it is
// named again. IDs are not stored across runs. dirID 0 means the current working folder.
//
// Names are the item's UTF-8 bytes, at most 63 of them (errFSNameTooLong otherwise); a name
// holding "/" or ":" (no partial paths), or one of "." and "..", gives bdNamErr. The root
// folder's own FSSpec is (kFSSpecVolumeRefNum, fsRtParID, "/").
//
// Files have no resource forks here; see Carbon/Resources.h for what their calls answer.
#pragma once

#include "Carbon/Aliases.h"
#include "Carbon/Files.h"

#include <string>

using ConstStr255Param = const unsigned char*;
using ConstStr63Param = const unsigned char*;

struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name; // Pascal string
};
using FSSpecPtr = FSSpec*;

enum : SInt16 { kFSSpecVolumeRefNum = -1 };
enum : SInt32 { fsRtParID = 1, fsRtDirID = 2 };
enum : OSErr { nsvErr = -35, fLckdErr = -45 };
enum : SInt8 { kioFlAttribDirMask = 0x10 };

// Fills `spec` for `name` (a Pascal string; null or empty names the folder `dirID` itself) in
// the folder `dirID` of the volume. noErr when the item exists; fnfErr when only the folder
// does (`spec` is still filled, so the item can be created); dirNFErr for an unknown or
// stale folder ID; nsvErr, bdNamErr, errFSNameTooLong as above.
[[nodiscard]] OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec* spec);
// The FSRef of the existing item `spec` names; fnfErr when it does not exist.
[[nodiscard]] OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);
// Parameter block of PBMakeFSRefSync. In: ioVRefNum, ioDirID and ioNamePtr (a Pascal string;
// null or empty names the folder ioDirID itself). Out: ioResult and newRef.
struct FSRefParam {
    OSErr ioResult;
    ConstStr255Param ioNamePtr;
    SInt16 ioVRefNum;
    SInt32 ioDirID;
    FSRef* newRef;
};
using FSRefParamPtr = FSRefParam*;

// The FSRef of the existing item (volume, folder ID, name) names, as FSMakeFSSpec and
// FSpMakeFSRef together: fnfErr when only its folder exists, errFSNameTooLong for a name of more
// than 63 bytes.
[[nodiscard]] OSErr PBMakeFSRefSync(FSRefParamPtr pb);
// The FSSpec of the item an FSRef names (the folder gets an ID when it has none). Used by
// FSGetCatalogInfo for its `fsSpec` output.
[[nodiscard]] OSErr FSSpecFromFSRef(const FSRef* ref, FSSpec* spec);
// The POSIX path of the item an FSSpec names, whether it exists or not (its folder must).
[[nodiscard]] OSErr FSSpecMakePath(const FSSpec* spec, std::string& path);

// Catalog parameter block. In: ioNamePtr (may be null), ioVRefNum, ioDirID and ioFDirIndex
// (0 with a non-empty name: that item; negative: the folder ioDirID itself, whose name is
// written to ioNamePtr when it is not null). Out: ioFlAttrib (kioFlAttribDirMask for a
// folder), ioFlFndrInfo (type and creator of a file), ioDirID / ioDrDirID (a folder's own ID,
// 0 for a file), ioFlParID / ioDrParID (the parent folder's ID), creation and modification
// dates in seconds since 1904 (limited to 32 bits).
struct CInfoPBRec {
    StringPtr ioNamePtr;
    SInt16 ioVRefNum;
    OSErr ioResult;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    FInfo ioFlFndrInfo;
    union {
        SInt32 ioDirID;
        SInt32 ioDrDirID;
    };
    union {
        SInt32 ioFlParID;
        SInt32 ioDrParID;
    };
    union {
        UInt32 ioFlCrDat;
        UInt32 ioDrCrDat;
    };
    union {
        UInt32 ioFlMdDat;
        UInt32 ioDrMdDat;
    };
};
using CInfoPBPtr = CInfoPBRec*;

[[nodiscard]] OSErr PBGetCatInfoSync(CInfoPBPtr pb);
// Writes the Finder type and creator of a file (best effort, as FSSetCatalogInfo); other
// fields are ignored.
[[nodiscard]] OSErr PBSetCatInfoSync(CInfoPBPtr pb);

// Finder information of a file (a folder reads as zero), as FSGetCatalogInfo keeps it.
[[nodiscard]] OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
[[nodiscard]] OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);
// A new empty file with the type and creator; dupFNErr when the name exists.
[[nodiscard]] OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType,
                              ScriptCode scriptTag);
// A file, or an empty folder (fBsyErr otherwise).
[[nodiscard]] OSErr FSpDelete(const FSSpec* spec);
// Renames within the folder; dupFNErr when the new name exists (nothing is replaced).
[[nodiscard]] OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
// Everything is written through at once here: noErr for the volume, nsvErr otherwise.
[[nodiscard]] OSErr FlushVol(ConstStr63Param volName, SInt16 vRefNum);

// Alias records of FSSpecs, over FSNewAlias and FSResolveAlias (so the target must exist).
[[nodiscard]] OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);
[[nodiscard]] OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target,
                                 Boolean* wasChanged);
