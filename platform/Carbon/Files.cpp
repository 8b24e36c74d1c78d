/*
 * Finds and changes file system items through FSRefs, each a resolved path with the device and
 * inode it led to. FSPathMakeRef makes them, directly or through MakeRef, and StatLive tests them
 * again in the calls that take one, so a reference whose item was moved or replaced is refused.
 * Calls that take a parent and a name turn the name into UTF-8 with NameFromUnits, act on the
 * joined path and make a new FSRef from the result. Finder type and creator live in two extended
 * attributes of the file.
 */
#include "Carbon/Files.h"

#include "Carbon/FSSpec.h"

#include "CoreFoundation/CFString.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The reference is live while its path still leads to the device and inode it was made for.
bool StatLive(const FSRef* ref, struct stat* st)
{
    // A zeroed FSRef has an empty path and counts as dead.
    if (ref == nullptr || ref->path[0] == '\0')
        return false;
    if (::stat(ref->path, st) != 0)
        return false;
    // `st` may be filled even when this is false, so callers use it only after true.
    return st->st_dev == ref->device && st->st_ino == ref->inode;
}

void SetUTCDate(UTCDateTime& out, std::int64_t tvSec, std::int64_t tvNsec)
{
    // The platform's epoch is 1904-01-01; POSIX time counts from 1970-01-01.
    constexpr std::int64_t kEpochDelta = 2082844800;
    const std::int64_t seconds = tvSec + kEpochDelta;
    // The seconds are split into 16 high and 32 low bits: Unix time 2212122496 is 4294967296 here,
    // which gives high 1 and low 0.
    out.highSeconds = static_cast<UInt16>((seconds >> 32) & 0xFFFF);
    out.lowSeconds = static_cast<UInt32>(seconds & 0xFFFFFFFF);
    // Counts in 1/65536 second: 500000000 ns gives 32768. The shift is done first, in 64 bits, to
    // keep the precision.
    out.fraction = static_cast<UInt16>((tvNsec << 16) / 1000000000);
}

// Birth time where the file system keeps it, else the modification time.
void CreationDate(const char* path, const struct stat& st, UTCDateTime& out)
{
    struct statx stx {};
    // statx can succeed without a birth time, so its mask is tested too.
    if (::statx(AT_FDCWD, path, 0, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME)) {
        SetUTCDate(out, stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
        return;
    }
    SetUTCDate(out, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

OSErr ErrFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    case EEXIST:
        return dupFNErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENOTEMPTY:
        return fBsyErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    case EISDIR:
        return notAFileErr;
    default:
        return ioErr;
    }
}

// A single name from UTF-16 units; false for names that could reach outside the folder.
bool NameFromUnits(UniCharCount length, const UniChar* units, std::string& name)
{
    // The limit counts UTF-16 units. In UTF-8 the name can be longer: 200 units of "é" are 400
    // bytes, which a file system may refuse with ENAMETOOLONG, giving errFSNameTooLong.
    if (units == nullptr || length == 0 || length > 255)
        return false;
    CFStringRef s = CFStringCreateWithCharacters(nullptr, units, static_cast<CFIndex>(length));
    if (s == nullptr)
        return false;
    name = CFStandIn::StringToUTF8(s);
    CFRelease(s);
    // A NUL would cut the path short once it is passed as a C string, so that another item would
    // be named.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
}

std::string ChildPath(const FSRef* parent, const std::string& name)
{
    std::string path = parent->path;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path + name;
}

OSErr MakeRef(const std::string& path, FSRef* ref)
{
    // Built aside, so `ref` keeps its value on failure; with a null `ref` the call just checks
    // that the item resolves.
    FSRef made{};
    const OSStatus err =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &made, nullptr);
    if (err != noErr)
        return static_cast<OSErr>(err);
    if (ref != nullptr)
        *ref = made;
    return noErr;
}

constexpr const char* kTypeAttribute = "user.mac.type";
constexpr const char* kCreatorAttribute = "user.mac.creator";

OSType ReadCode(const char* path, const char* attribute)
{
    unsigned char value[4];
    // Anything but exactly four bytes reads as 0: a missing attribute, a shorter value, or a
    // longer one, for which getxattr fails.
    if (::getxattr(path, attribute, value, sizeof(value)) != 4)
        return 0;
    return (OSType{value[0]} << 24) | (OSType{value[1]} << 16) | (OSType{value[2]} << 8) | value[3];
}

void WriteCode(const char* path, const char* attribute, OSType code)
{
    // Zero is stored as no attribute, which ReadCode gives back as 0.
    if (code == 0) {
        ::removexattr(path, attribute);
        return;
    }
    // Most significant byte first on any machine, the order in which ReadCode puts them together:
    // 0x54455854 is stored as 54 45 58 54.
    const unsigned char value[4] = {
        static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
        static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    // Best effort: a file system without user xattrs keeps no Finder information.
    ::setxattr(path, attribute, value, sizeof(value), 0);
}

void WriteFinderInfo(const char* path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    if (info == nullptr || !(whichInfo & kFSCatInfoFinderInfo))
        return;
    // The type and creator are kept; other fields of the FInfo are dropped.
    FInfo finder{};
    std::memcpy(&finder, info->finderInfo, sizeof(finder));
    WriteCode(path, kTypeAttribute, finder.fdType);
    WriteCode(path, kCreatorAttribute, finder.fdCreator);
}

} // namespace

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (path == nullptr || ref == nullptr)
        return paramErr;
    char resolved[PATH_MAX];
    // realpath makes the path absolute and follows symbolic links, so the item must exist and the
    // FSRef of a link is that of its target.
    if (::realpath(reinterpret_cast<const char*>(path), resolved) == nullptr)
        return ErrFromErrno(errno);
    struct stat st {};
    if (::stat(resolved, &st) != 0)
        return fnfErr;
    std::memset(ref, 0, sizeof(*ref));
    const std::size_t length = std::strlen(resolved);
    // Equal is too long as well, since the terminating NUL needs a byte. The FSRef is already
    // zeroed, so it reads as dead.
    if (length >= sizeof(ref->path))
        return paramErr;
    std::memcpy(ref->path, resolved, length + 1);
    ref->device = st.st_dev;
    ref->inode = st.st_ino;
    if (isDirectory != nullptr)
        *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    if (path == nullptr || maxPathSize == 0)
        return paramErr;
    // From here on a failure leaves an empty string in the buffer.
    path[0] = 0;
    struct stat st {};
    if (!StatLive(ref, &st))
        return fnfErr;
    const std::size_t length = std::strlen(ref->path);
    if (length + 1 > maxPathSize)
        return paramErr;
    std::memcpy(path, ref->path, length + 1);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    // Comes first, so a name over 63 bytes fails the whole call before the other outputs are
    // written. It may also give the parent folder an ID in FSSpec.cpp's table.
    if (fsSpec != nullptr) {
        if (const OSErr err = FSSpecFromFSRef(ref, fsSpec); err != noErr)
            return err;
    }
    struct stat st {};
    if (!StatLive(ref, &st))
        return fnfErr;
    if (info != nullptr) {
        if (whichInfo & kFSCatInfoNodeFlags)
            info->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
        if (whichInfo & kFSCatInfoCreateDate)
            CreationDate(ref->path, st, info->createDate);
        if (whichInfo & kFSCatInfoContentMod)
            SetUTCDate(info->contentModDate, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (whichInfo & kFSCatInfoDataSizes)
            info->dataLogicalSize = S_ISREG(st.st_mode) ? static_cast<UInt64>(st.st_size) : 0;
        if (whichInfo & kFSCatInfoFinderInfo) {
            FInfo finder{};
            if (S_ISREG(st.st_mode)) {
                finder.fdType = ReadCode(ref->path, kTypeAttribute);
                finder.fdCreator = ReadCode(ref->path, kCreatorAttribute);
            }
            // Bytes past the FInfo are zeroed rather than left as the caller had them.
            std::memset(info->finderInfo, 0, sizeof(info->finderInfo));
            std::memcpy(info->finderInfo, &finder, sizeof(finder));
        }
    }
    const std::string path(ref->path);
    const auto slash = path.find_last_of('/');
    if (outName != nullptr) {
        const std::string name = path == "/" ? "/" : path.substr(slash + 1);
        CFStringRef s = CFStandIn::StringFromUTF8(name);
        const CFIndex length = CFStringGetLength(s) < 255 ? CFStringGetLength(s) : 255;
        CFStringGetCharacters(s, CFRangeMake(0, length), outName->unicode);
        outName->length = static_cast<UInt16>(length);
        if (s != nullptr)
            CFRelease(s);
    }
    if (parentRef != nullptr) {
        // The root is its own parent. "/a" also gives "/", and "/a/b" gives "/a".
        const std::string parent =
            (slash == 0 || slash == std::string::npos) ? "/" : path.substr(0, slash);
        const OSErr err = MakeRef(parent, parentRef);
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    struct stat st {};
    if (info == nullptr)
        return paramErr;
    if (!StatLive(ref, &st))
        return fnfErr;
    // Other bits, and folders, are accepted without effect and still give noErr.
    if ((whichInfo & kFSCatInfoFinderInfo) && S_ISREG(st.st_mode))
        WriteFinderInfo(ref->path, whichInfo, info);
    return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding, FSRef* newRef)
{
    struct stat st {};
    if (newRef == nullptr)
        return paramErr;
    if (!StatLive(parentRef, &st) || !S_ISDIR(st.st_mode))
        return dirNFErr;
    std::string child;
    if (!NameFromUnits(nameLength, name, child))
        return bdNamErr;
    return MakeRef(ChildPath(parentRef, child), newRef);
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                          FSRef* newRef, FSSpec* newSpec)
{
    struct stat st {};
    // No FSSpec is produced here, and refusing before the open leaves no file behind.
    if (newSpec != nullptr)
        return paramErr;
    if (!StatLive(parentRef, &st) || !S_ISDIR(st.st_mode))
        return dirNFErr;
    std::string child;
    if (!NameFromUnits(nameLength, name, child))
        return bdNamErr;
    const std::string path = ChildPath(parentRef, child);
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return ErrFromErrno(errno);
    ::close(fd);
    WriteFinderInfo(path.c_str(), whichInfo, catalogInfo);
    // A failure here comes after the file was made and does not remove it.
    return MakeRef(path, newRef);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap, const FSCatalogInfo*, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID)
{
    struct stat st {};
    if (newSpec != nullptr)
        return paramErr;
    if (!StatLive(parentRef, &st) || !S_ISDIR(st.st_mode))
        return dirNFErr;
    std::string child;
    if (!NameFromUnits(nameLength, name, child))
        return bdNamErr;
    const std::string path = ChildPath(parentRef, child);
    if (::mkdir(path.c_str(), 0755) != 0)
        return ErrFromErrno(errno);
    // Resolved even without `newRef`, as `newDirID` needs the inode.
    FSRef made{};
    const OSErr err = MakeRef(path, &made);
    if (err == noErr) {
        if (newRef != nullptr)
            *newRef = made;
        // The low 32 bits of the inode number, unrelated to the folder IDs that FSSpec.cpp hands
        // out.
        if (newDirID != nullptr)
            *newDirID = static_cast<UInt32>(made.inode);
    }
    return err;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef)
{
    struct stat st {};
    if (!StatLive(ref, &st))
        return fnfErr;
    if (std::strcmp(ref->path, "/") == 0)
        return paramErr;
    std::string newName;
    if (!NameFromUnits(nameLength, name, newName))
        return bdNamErr;
    std::string path(ref->path);
    const std::string target = path.substr(0, path.find_last_of('/') + 1) + newName;
    // Renaming to the present name succeeds without a change; the no-replace rename would find the
    // name taken and give dupFNErr.
    if (target == path)
        return newRef != nullptr ? MakeRef(path, newRef) : OSErr{noErr};
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return ErrFromErrno(errno);
        // A file system without the no-replace flag: refuse a taken name, then rename.
        struct stat existing {};
        // lstat, so that a symbolic link with a missing target also counts as taken.
        if (::lstat(target.c_str(), &existing) == 0)
            return dupFNErr;
        if (::rename(path.c_str(), target.c_str()) != 0)
            return ErrFromErrno(errno);
    }
    // The path kept in `ref` no longer leads to the item, so callers go on with `newRef`.
    return newRef != nullptr ? MakeRef(target, newRef) : OSErr{noErr};
}

OSErr FSDeleteObject(const FSRef* ref)
{
    struct stat st {};
    if (!StatLive(ref, &st))
        return fnfErr;
    // rmdir refuses a folder that still holds items, which becomes fBsyErr.
    const int result = S_ISDIR(st.st_mode) ? ::rmdir(ref->path) : ::unlink(ref->path);
    return result == 0 ? OSErr{noErr} : ErrFromErrno(errno);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* ref)
{
    struct stat st {};
    if (!StatLive(ref, &st))
        return nullptr;
    return CFStandIn::URLFromPath(ref->path, S_ISDIR(st.st_mode));
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref)
{
    if (url == nullptr || ref == nullptr)
        return false;
    const std::string& path = CFStandIn::URLPath(url);
    // The URL's item must exist, since resolving its path fails otherwise.
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr) == noErr;
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    if (dataForkName == nullptr)
        return paramErr;
    // Length 0: the data fork has the empty name.
    std::memset(dataForkName, 0, sizeof(*dataForkName));
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (resourceForkName == nullptr)
        return paramErr;
    std::memset(resourceForkName, 0, sizeof(*resourceForkName));
    const char name[] = "RESOURCE_FORK";
    // sizeof counts the terminating NUL: 14 bytes less 1 give 13 units.
    resourceForkName->length = sizeof(name) - 1;
    for (std::size_t i = 0; i + 1 < sizeof(name); ++i)
        resourceForkName->unicode[i] = static_cast<UniChar>(name[i]);
    return noErr;
}
