// File Manager stand-in: file references, catalog information and forks over POSIX files.
//
// An FSRef names an existing file or folder by its canonical absolute path together with the
// device and inode it had when the reference was made. The reference stays valid while the path
// still leads to the same device and inode; a moved or deleted item makes it invalid.
//
// Creation never replaces: files are made with O_CREAT|O_EXCL and folders with mkdir, both
// giving dupFNErr when the name is taken; a rename never replaces an existing name either.
// Finder type and creator live in the user xattrs "user.mac.type" and "user.mac.creator", best
// effort: a file system without xattrs reads them as 0 and ignores writes. Every file has one
// fork, the data fork; resource forks do not exist (errFSForkNotFound).
#pragma once

#include "Carbon/TextEncoding.h"
#include "CoreFoundation/CFURL.h"

#include <sys/types.h>

enum : OSErr {
    fBsyErr = -47,
    rfNumErr = -51,
    posErr = -40,
    errFSBadForkName = -1402,
    errFSForkNotFound = -1409,
    errFSNameTooLong = -1410,
    errFSForkExists = -1421,
    errFSOperationNotSupported = -1426,
};

// A Unicode file name: up to 255 UTF-16 units, not terminated.
struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

struct FSRef {
    char path[4096]; // canonical absolute path, NUL-terminated; empty for a zeroed reference
    dev_t device;
    ino_t inode;
};

struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// The Finder information of a file, kept in memory order in FSCatalogInfo::finderInfo.
struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    struct {
        SInt16 v;
        SInt16 h;
    } fdLocation;
    SInt16 fdFldr;
};

using FSCatalogInfoBitmap = UInt32;
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoDataSizes = 0x00004000,
};

enum : UInt16 { kFSNodeIsDirectoryMask = 0x0010 };

struct FSCatalogInfo {
    UInt16 nodeFlags;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UInt8 finderInfo[16]; // an FInfo for a file
    UInt64 dataLogicalSize;
};

struct FSSpec;

// Makes a reference to the existing item at `path` (resolved to its canonical form). Missing
// items give fnfErr; a null argument gives paramErr.
[[nodiscard]] OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

// Writes the reference's POSIX path, NUL-terminated, into `path` of `maxPathSize` bytes. A path
// that does not fit gives paramErr and an empty string; an invalid reference gives fnfErr.
[[nodiscard]] OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

// Fills the requested fields of `info` (may be null), the item's name (`outName`) and its
// containing folder (`parentRef`; the root is its own parent). The creation date is the
// file system's birth time where it keeps one, else the modification time. Fails with fnfErr
// when the reference no longer leads to the item it was made for. `fsSpec` gets the item's
// FSSpec (Carbon/FSSpec.h).
[[nodiscard]] OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                     FSCatalogInfo* info, HFSUniStr255* outName, FSSpec* fsSpec,
                                     FSRef* parentRef);
// Sets the Finder information (type and creator) of a file; other fields are ignored.
[[nodiscard]] OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                     const FSCatalogInfo* info);

// The existing item `name` inside the folder `parentRef`. A name holding "/" or NUL, or one of
// "." and "..", gives bdNamErr; a missing item fnfErr.
[[nodiscard]] OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength,
                                       const UniChar* name, TextEncoding textEncodingHint,
                                       FSRef* newRef);
// A new empty file (mode 0644 less the umask) or folder (0755), with the Finder information of
// `catalogInfo` when whichInfo asks for it. dupFNErr when the name exists; `newSpec` must be
// null and `newDirID` may be.
[[nodiscard]] OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength,
                                        const UniChar* name, FSCatalogInfoBitmap whichInfo,
                                        const FSCatalogInfo* catalogInfo, FSRef* newRef,
                                        FSSpec* newSpec);
[[nodiscard]] OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength,
                                             const UniChar* name, FSCatalogInfoBitmap whichInfo,
                                             const FSCatalogInfo* catalogInfo, FSRef* newRef,
                                             FSSpec* newSpec, UInt32* newDirID);
// Renames within the same folder; dupFNErr when the new name exists (nothing is replaced).
[[nodiscard]] OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                                    TextEncoding textEncodingHint, FSRef* newRef);
// Deletes a file, or an empty folder (fBsyErr when it is not empty).
[[nodiscard]] OSErr FSDeleteObject(const FSRef* ref);

// A new file URL for the referenced item (a directory URL for a folder); null when the
// reference is not valid. The caller releases it.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* ref);
// The reference of the existing item the URL names; false when it does not exist.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref);

// The names of a file's two forks: the data fork's is empty, the resource fork's
// "RESOURCE_FORK".
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);

enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };
using FSIORefNum = SInt16;

// Opens the data fork of a file (fsCurPerm and fsRdPerm read, the others read and write).
// The resource fork gives errFSForkNotFound and a folder notAFileErr.
[[nodiscard]] OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength,
                               const UniChar* forkName, SInt8 permissions, FSIORefNum* forkRefNum);
// The data fork always exists: creating it gives errFSForkExists. Other forks cannot be made
// (errFSOperationNotSupported).
[[nodiscard]] OSErr FSCreateFork(const FSRef* ref, UniCharCount forkNameLength,
                                 const UniChar* forkName);
// Deleting the data fork empties it; the resource fork gives errFSForkNotFound.
[[nodiscard]] OSErr FSDeleteFork(const FSRef* ref, UniCharCount forkNameLength,
                                 const UniChar* forkName);
// Reads at the position (mode and offset) and moves the mark past the bytes read. Fewer bytes
// than asked, because the fork ended, give eofErr with `actualCount` set.
[[nodiscard]] OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                               ByteCount requestCount, void* buffer, ByteCount* actualCount);
// Writes at the position; a fork opened for reading gives wrPermErr.
[[nodiscard]] OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                                ByteCount requestCount, const void* buffer, ByteCount* actualCount);
[[nodiscard]] OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode,
                                      SInt64 positionOffset);
[[nodiscard]] OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
[[nodiscard]] OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
// rfNumErr for a number that is not open.
[[nodiscard]] OSErr FSCloseFork(FSIORefNum forkRefNum);
