#include "Carbon/Files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The reference is live while its path still leads to the device and inode it was made for.
bool StatLive(const FSRef* ref, struct stat* st)
{
    if (ref == nullptr || ref->path[0] == '\0')
        return false;
    if (::stat(ref->path, st) != 0)
        return false;
    return st->st_dev == ref->device && st->st_ino == ref->inode;
}

void SetUTCDate(UTCDateTime& out, const struct timespec& ts)
{
    // The platform's epoch is 1904-01-01; POSIX time counts from 1970-01-01.
    constexpr std::int64_t kEpochDelta = 2082844800;
    const std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kEpochDelta;
    out.highSeconds = static_cast<UInt16>((seconds >> 32) & 0xFFFF);
    out.lowSeconds = static_cast<UInt32>(seconds & 0xFFFFFFFF);
    out.fraction = static_cast<UInt16>((static_cast<std::int64_t>(ts.tv_nsec) << 16) / 1000000000);
}

} // namespace

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (path == nullptr || ref == nullptr)
        return paramErr;
    char resolved[PATH_MAX];
    if (::realpath(reinterpret_cast<const char*>(path), resolved) == nullptr)
        return fnfErr;
    struct stat st {};
    if (::stat(resolved, &st) != 0)
        return fnfErr;
    std::memset(ref, 0, sizeof(*ref));
    const std::size_t length = std::strlen(resolved);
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
                       HFSUniStr255* /*outName*/, FSSpec* /*fsSpec*/, FSRef* parentRef)
{
    struct stat st {};
    if (!StatLive(ref, &st))
        return fnfErr;
    if (info != nullptr) {
        if (whichInfo & kFSCatInfoNodeFlags)
            info->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
        if (whichInfo & kFSCatInfoCreateDate)
            SetUTCDate(info->createDate, st.st_mtim);
        if (whichInfo & kFSCatInfoContentMod)
            SetUTCDate(info->contentModDate, st.st_mtim);
        if (whichInfo & kFSCatInfoDataSizes)
            info->dataLogicalSize = static_cast<UInt64>(st.st_size);
        if (whichInfo & kFSCatInfoFinderInfo)
            std::memset(info->finderInfo, 0, sizeof(info->finderInfo));
    }
    if (parentRef != nullptr) {
        std::string parent(ref->path);
        const auto slash = parent.find_last_of('/');
        parent = (slash == 0 || slash == std::string::npos) ? "/" : parent.substr(0, slash);
        const OSStatus err =
            FSPathMakeRef(reinterpret_cast<const UInt8*>(parent.c_str()), parentRef, nullptr);
        if (err != noErr)
            return static_cast<OSErr>(err);
    }
    return noErr;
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
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr) == noErr;
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    if (dataForkName == nullptr)
        return paramErr;
    std::memset(dataForkName, 0, sizeof(*dataForkName));
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (resourceForkName == nullptr)
        return paramErr;
    std::memset(resourceForkName, 0, sizeof(*resourceForkName));
    const char name[] = "RESOURCE_FORK";
    resourceForkName->length = sizeof(name) - 1;
    for (std::size_t i = 0; i + 1 < sizeof(name); ++i)
        resourceForkName->unicode[i] = static_cast<UniChar>(name[i]);
    return noErr;
}
