// File Manager stand-in: file references over POSIX paths.
//
// An FSRef names an existing file or folder by its canonical absolute path together with the
// device and inode it had when the reference was made. The reference stays valid while the path
// still leads to the same device and inode; a moved or deleted item makes it invalid.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <sys/types.h>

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
    UInt8 finderInfo[16]; // fileType (4 bytes, big-endian) then fileCreator, then flags
    UInt64 dataLogicalSize;
};

// Makes a reference to the existing item at `path` (resolved to its canonical form). Missing
// items give fnfErr; a null argument gives paramErr.
[[nodiscard]] OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

// Writes the reference's POSIX path, NUL-terminated, into `path` of `maxPathSize` bytes. A path
// that does not fit gives paramErr and an empty string; an invalid reference gives fnfErr.
[[nodiscard]] OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

// Fills the requested fields of `info` (may be null). Fails with fnfErr when the reference no
// longer leads to the item it was made for. `outName`, `fsSpec` and `parentRef` may be null;
// only `parentRef` is supported among them.
struct FSSpec;
[[nodiscard]] OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                     FSCatalogInfo* info, HFSUniStr255* outName, FSSpec* fsSpec,
                                     FSRef* parentRef);
