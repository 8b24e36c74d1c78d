/*
 * Turns records of volume, folder ID and name into POSIX paths and FSRefs, and back again.
 * FSSpecMakePath leads outward: it checks the volume and the name, looks the folder ID up and
 * joins the two; FSpMakeFSRef then resolves that path to an existing item, on which the calls for
 * Finder information, deletion and aliases work. FSSpecFromFSRef leads back and gives the parent
 * folder an ID through FolderIDOf. Both directions share the table gFolders, guarded by
 * gFolderLock, which grows and does not shrink while the process runs.
 */
#include "Carbon/FSSpec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts the handed-out IDs above 0, fsRtParID (1) and fsRtDirID (2), which have fixed meanings.
constexpr SInt32 kFirstFolderID = 16;
// 66 years of 365 days plus 17 leap days make 24107 days, times 86400 seconds.
constexpr std::int64_t kEpochDelta = 2082844800; // 1904-01-01 to 1970-01-01

// Folder IDs handed out in this process: entry i is the folder kFirstFolderID + i.
std::mutex gFolderLock;
// An ID is an index into this list, so entries must not be removed or reordered: IDs already held
// in FSSpecs would then lead to other folders.
std::vector<FSRef> gFolders;

bool SameItem(const FSRef& ref)
{
    struct stat st {};
    return ::stat(ref.path, &st) == 0 && st.st_dev == ref.device && st.st_ino == ref.inode;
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
        return permErr;
    case ENOTEMPTY:
        return fBsyErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    default:
        return ioErr;
    }
}

// The ID of the folder `ref` names, given one when it has none yet.
SInt32 FolderIDOf(const FSRef& ref)
{
    if (std::strcmp(ref.path, "/") == 0)
        return fsRtDirID;
    // Held over both the search and the append, so that two threads naming one new folder cannot
    // give it two IDs.
    std::lock_guard<std::mutex> lock(gFolderLock);
    for (std::size_t i = 0; i < gFolders.size(); ++i) {
        const FSRef& known = gFolders[i];
        // The path must match as well: a renamed folder keeps its device and inode but gets a new
        // ID under its new path.
        if (known.device == ref.device && known.inode == ref.inode &&
            std::strcmp(known.path, ref.path) == 0)
            return kFirstFolderID + static_cast<SInt32>(i);
    }
    gFolders.push_back(ref);
    return kFirstFolderID + static_cast<SInt32>(gFolders.size() - 1);
}

// The live folder of an ID, or dirNFErr.
OSErr FolderOfID(SInt32 dirID, FSRef& out)
{
    if (dirID == 0) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr)
            return dirNFErr;
        return FSPathMakeRef(reinterpret_cast<const UInt8*>(cwd), &out, nullptr) == noErr
                   ? noErr
                   : dirNFErr;
    }
    if (dirID == fsRtDirID)
        return FSPathMakeRef(reinterpret_cast<const UInt8*>("/"), &out, nullptr) == noErr
                   ? noErr
                   : dirNFErr;
    {
        std::lock_guard<std::mutex> lock(gFolderLock);
        // Widened to 64 bits, because subtracting 16 from the lowest SInt32 values would overflow.
        // IDs 3 to 15 give a negative index.
        const std::int64_t index = static_cast<std::int64_t>(dirID) - kFirstFolderID;
        if (index < 0 || index >= static_cast<std::int64_t>(gFolders.size()))
            return dirNFErr;
        // Copied, since an append by another thread can move the list's storage once the lock is
        // gone.
        out = gFolders[static_cast<std::size_t>(index)];
    }
    struct stat st {};
    if (!SameItem(out) || ::stat(out.path, &st) != 0 || !S_ISDIR(st.st_mode))
        return dirNFErr;
    return noErr;
}

bool VolumeOK(SInt16 vRefNum)
{
    return vRefNum == 0 || vRefNum == kFSSpecVolumeRefNum;
}

std::string PascalText(ConstStr255Param name)
{
    if (name == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// An empty name passes, because several callers take it to mean the folder itself. The characters
// are checked before the length, so a long name with a slash gives bdNamErr.
OSErr CheckName(const std::string& name)
{
    if (name.find('/') != std::string::npos || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "." || name == "..")
        return bdNamErr;
    if (name.size() > 63)
        return errFSNameTooLong;
    return noErr;
}

void SetName(FSSpec& spec, const std::string& name)
{
    const std::size_t length = std::min<std::size_t>(name.size(), 63);
    spec.name[0] = static_cast<unsigned char>(length);
    std::memcpy(spec.name + 1, name.data(), length);
}

std::string ChildPath(const FSRef& folder, const std::string& name)
{
    std::string path = folder.path;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

// Times before 1904 become 0 and times past the 32-bit range UINT32_MAX; Unix time 2212122495 is
// the last that fits.
UInt32 MacSeconds(std::int64_t unixSeconds)
{
    const std::int64_t seconds = unixSeconds + kEpochDelta;
    return static_cast<UInt32>(std::clamp<std::int64_t>(seconds, 0, UINT32_MAX));
}

bool IsRootSpec(const FSSpec& spec)
{
    return spec.parID == fsRtParID;
}

} // namespace

OSErr FSSpecMakePath(const FSSpec* spec, std::string& path)
{
    path.clear();
    if (spec == nullptr)
        return paramErr;
    if (!VolumeOK(spec->vRefNum))
        return nsvErr;
    // Must come before CheckName, which would refuse the root's own name "/".
    if (IsRootSpec(*spec)) {
        path = "/";
        return noErr;
    }
    const std::string name = PascalText(spec->name);
    if (const OSErr err = CheckName(name); err != noErr)
        return err;
    FSRef folder{};
    if (const OSErr err = FolderOfID(spec->parID, folder); err != noErr)
        return err;
    path = name.empty() ? std::string(folder.path) : ChildPath(folder, name);
    return noErr;
}

OSErr FSSpecFromFSRef(const FSRef* ref, FSSpec* spec)
{
    if (ref == nullptr || spec == nullptr)
        return paramErr;
    if (!SameItem(*ref))
        return fnfErr;
    *spec = FSSpec{};
    spec->vRefNum = kFSSpecVolumeRefNum;
    if (std::strcmp(ref->path, "/") == 0) {
        spec->parID = fsRtParID;
        SetName(*spec, "/");
        return noErr;
    }
    const std::string path = ref->path;
    // For "/a/b" the slash is at 2, giving the name "b" and the parent "/a"; for "/a" it is at 0
    // and the parent is "/".
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (name.size() > 63)
        return errFSNameTooLong;
    const std::string parentPath = slash == 0 ? std::string("/") : path.substr(0, slash);
    FSRef parent{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(parentPath.c_str()), &parent, nullptr) !=
        noErr)
        return fnfErr;
    spec->parID = FolderIDOf(parent);
    SetName(*spec, name);
    return noErr;
}

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec* spec)
{
    if (spec == nullptr)
        return paramErr;
    *spec = FSSpec{};
    if (!VolumeOK(vRefNum))
        return nsvErr;
    const std::string text = PascalText(name);
    if (const OSErr err = CheckName(text); err != noErr)
        return err;
    FSRef folder{};
    if (const OSErr err = FolderOfID(dirID, folder); err != noErr)
        return err;
    // Describes the folder by its parent and its own name, rather than by its ID with an empty
    // name.
    if (text.empty())
        return FSSpecFromFSRef(&folder, spec);
    spec->vRefNum = kFSSpecVolumeRefNum;
    // Not simply dirID: a dirID of 0 is replaced by the folder's lasting ID, so the record does
    // not shift when the working folder changes.
    spec->parID = FolderIDOf(folder);
    SetName(*spec, text);
    struct stat st {};
    // lstat does not follow a final symbolic link, so a link whose target is missing still counts
    // as existing here, while FSpMakeFSRef gives fnfErr for it.
    return ::lstat(ChildPath(folder, text).c_str(), &st) == 0 ? noErr : fnfErr;
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref)
{
    if (ref == nullptr)
        return paramErr;
    std::string path;
    if (const OSErr err = FSSpecMakePath(spec, path); err != noErr)
        return err;
    return static_cast<OSErr>(
        FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr));
}

OSErr PBMakeFSRefSync(FSRefParamPtr pb)
{
    if (pb == nullptr)
        return paramErr;
    if (pb->newRef == nullptr)
        return pb->ioResult = paramErr;
    // Tested ahead of FSMakeFSSpec, so a name this long gives errFSNameTooLong even if it holds a
    // character that CheckName would report first.
    if (pb->ioNamePtr != nullptr && pb->ioNamePtr[0] > 63)
        return pb->ioResult = errFSNameTooLong;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(pb->ioVRefNum, pb->ioDirID, pb->ioNamePtr, &spec);
    if (err == noErr)
        err = FSpMakeFSRef(&spec, pb->newRef);
    return pb->ioResult = err;
}

OSErr PBGetCatInfoSync(CInfoPBPtr pb)
{
    if (pb == nullptr)
        return paramErr;
    FSSpec spec{};
    spec.vRefNum = pb->ioVRefNum;
    spec.parID = pb->ioDirID;
    const bool wholeFolder =
        pb->ioFDirIndex < 0 || pb->ioNamePtr == nullptr || pb->ioNamePtr[0] == 0;
    OSErr err = noErr;
    FSRef ref{};
    if (wholeFolder) {
        if (!VolumeOK(pb->ioVRefNum))
            err = nsvErr;
        else
            err = FolderOfID(pb->ioDirID, ref);
    } else {
        // The copy is cut to what the field holds, and the length is judged afterwards from the
        // caller's buffer.
        std::memcpy(spec.name, pb->ioNamePtr, std::min<std::size_t>(pb->ioNamePtr[0], 63) + 1u);
        if (pb->ioNamePtr[0] > 63)
            err = errFSNameTooLong;
        else
            err = FSpMakeFSRef(&spec, &ref);
    }
    struct stat st {};
    if (err == noErr && ::stat(ref.path, &st) != 0)
        err = ErrFromErrno(errno);
    pb->ioResult = err;
    if (err != noErr)
        return err;

    FSSpec itemSpec{};
    if ((err = FSSpecFromFSRef(&ref, &itemSpec)) != noErr)
        return pb->ioResult = err;
    // Writes the length byte and up to 63 more bytes, so the caller's buffer must have room for
    // 64.
    if (wholeFolder && pb->ioNamePtr != nullptr)
        std::memcpy(pb->ioNamePtr, itemSpec.name, itemSpec.name[0] + 1u);
    const bool isFolder = S_ISDIR(st.st_mode);
    pb->ioFlAttrib = isFolder ? kioFlAttribDirMask : 0;
    pb->ioFlFndrInfo = FInfo{};
    if (!isFolder) {
        FSCatalogInfo info{};
        if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) == noErr)
            std::memcpy(&pb->ioFlFndrInfo, info.finderInfo, sizeof pb->ioFlFndrInfo);
    }
    // Replaces the input: a caller that goes through a folder's items must set ioDirID again
    // before the next call, since a file leaves 0 there, which means the working folder.
    pb->ioDirID = isFolder ? FolderIDOf(ref) : 0;
    pb->ioFlParID = itemSpec.parID;
    FSCatalogInfo dates{};
    // A nonzero high part means that the date does not fit in 32 bits.
    if (FSGetCatalogInfo(&ref, kFSCatInfoCreateDate, &dates, nullptr, nullptr, nullptr) == noErr)
        pb->ioFlCrDat =
            dates.createDate.highSeconds != 0 ? UINT32_MAX : dates.createDate.lowSeconds;
    pb->ioFlMdDat = MacSeconds(st.st_mtim.tv_sec);
    return noErr;
}

OSErr PBSetCatInfoSync(CInfoPBPtr pb)
{
    if (pb == nullptr)
        return paramErr;
    FSSpec spec{};
    spec.vRefNum = pb->ioVRefNum;
    spec.parID = pb->ioDirID;
    if (pb->ioNamePtr == nullptr || pb->ioNamePtr[0] == 0 || pb->ioNamePtr[0] > 63)
        return pb->ioResult = bdNamErr;
    std::memcpy(spec.name, pb->ioNamePtr, pb->ioNamePtr[0] + 1u);
    return pb->ioResult = FSpSetFInfo(&spec, &pb->ioFlFndrInfo);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info)
{
    if (info == nullptr)
        return paramErr;
    FSRef ref{};
    if (const OSErr err = FSpMakeFSRef(spec, &ref); err != noErr)
        return err;
    FSCatalogInfo catalog{};
    if (const OSErr err =
            FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog, nullptr, nullptr, nullptr);
        err != noErr)
        return err;
    std::memcpy(info, catalog.finderInfo, sizeof *info);
    return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info)
{
    if (info == nullptr)
        return paramErr;
    FSRef ref{};
    if (const OSErr err = FSpMakeFSRef(spec, &ref); err != noErr)
        return err;
    FSCatalogInfo catalog{};
    std::memcpy(catalog.finderInfo, info, sizeof *info);
    // Of the record, the type and creator reach the disk; for a folder nothing is written and the
    // answer is still noErr.
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog);
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode)
{
    std::string path;
    if (const OSErr err = FSSpecMakePath(spec, path); err != noErr)
        return err;
    // Reads `spec` at this point because FSSpecMakePath has refused a null one by now.
    if (spec->name[0] == 0 || IsRootSpec(*spec))
        return bdNamErr;
    // O_EXCL makes the test for a taken name and the creation one step, so an existing file is not
    // opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return ErrFromErrno(errno);
    ::close(fd);
    FInfo info{};
    info.fdType = fileType;
    info.fdCreator = creator;
    // Type and creator are best effort, as everywhere on this platform.
    (void)FSpSetFInfo(spec, &info);
    return noErr;
}

OSErr FSpDelete(const FSSpec* spec)
{
    FSRef ref{};
    if (const OSErr err = FSpMakeFSRef(spec, &ref); err != noErr)
        return err;
    return FSDeleteObject(&ref);
}

// Works on the path rather than on an FSRef, so a symbolic link is itself renamed, not its target.
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName)
{
    std::string path;
    if (const OSErr err = FSSpecMakePath(spec, path); err != noErr)
        return err;
    const std::string name = PascalText(newName);
    if (name.empty() || spec->name[0] == 0 || IsRootSpec(*spec))
        return bdNamErr;
    if (const OSErr err = CheckName(name); err != noErr)
        return err;
    // Keeps the path up to and including its last slash: "/a/old" with "new" gives "/a/new".
    const std::string target = path.substr(0, path.rfind('/') + 1) + name;
    // RENAME_NOREPLACE: an existing name is never replaced.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        return ErrFromErrno(errno);
    return noErr;
}

OSErr FlushVol(ConstStr63Param, SInt16 vRefNum)
{
    return VolumeOK(vRefNum) ? static_cast<OSErr>(noErr) : static_cast<OSErr>(nsvErr);
}

OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias)
{
    if (alias == nullptr)
        return paramErr;
    *alias = nullptr;
    // `*alias` is already null here, so the early returns below leave no stale handle behind.
    FSRef targetRef{}, fromRef{};
    if (const OSErr err = FSpMakeFSRef(target, &targetRef); err != noErr)
        return err;
    if (fromFile != nullptr) {
        if (const OSErr err = FSpMakeFSRef(fromFile, &fromRef); err != noErr)
            return err;
    }
    return FSNewAlias(fromFile != nullptr ? &fromRef : nullptr, &targetRef, alias);
}

OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, Boolean* wasChanged)
{
    if (alias == nullptr || target == nullptr || wasChanged == nullptr)
        return paramErr;
    FSRef fromRef{}, targetRef{};
    if (fromFile != nullptr) {
        if (const OSErr err = FSpMakeFSRef(fromFile, &fromRef); err != noErr)
            return err;
    }
    if (const OSErr err =
            FSResolveAlias(fromFile != nullptr ? &fromRef : nullptr, alias, &targetRef, wasChanged);
        err != noErr)
        return err;
    // The way back from an FSRef may give the target's parent folder a new ID.
    return FSSpecFromFSRef(&targetRef, target);
}
