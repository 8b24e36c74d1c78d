/*
 * Finds special folders through the Folder Manager and picks unused numbered file names. The
 * CoreUserFolder getters all end in FSRefOfFoundFolder, so even asking for a path can create
 * directories on disk. CoreNumberedFilename holds one folder as a reference plus its path text;
 * its Construct overloads fill both or leave both zeroed, and the name search needs them filled
 * first. The two shorter finders call that search and drop the output they do not return.
 */
#include "CoreX/CoreUserFolder.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/LFSRef.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

CoreUserFolder::CoreUserFolder(const char* subFolderName, OSType folderType, short domain)
    : mSubFolderName(subFolderName), mFindFolderLocation(folderType), mFindFolderDomain(domain)
{
    FSRef folder{};
    CoreVerify(GetFileRef(folder));
}

CoreUserFolder::CoreUserFolder(OSType folderType, short domain)
    : CoreUserFolder(nullptr, folderType, domain)
{
}

bool CoreUserFolder::GetFileRef(FSRef& out) const
{
    return CoreVerify(
        FSRefOfFoundFolder(out, mFindFolderLocation, mFindFolderDomain, mSubFolderName));
}

CFURLRef CoreUserFolder::GetURLRef() const
{
    FSRef folder{};
    if (!GetFileRef(folder))
        return nullptr;
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &folder);
    CoreVerifyNil(url);
    return url;
}

bool CoreUserFolder::GetUnixPath(CoreUnixPath& out) const
{
    CFURLRef url = GetURLRef();
    if (!CoreVerifyNil(url))
        return false;
    // The path keeps its own std::string text, so the URL this method owns can be released right
    // after.
    out = CoreUnixPath(url);
    CFRelease(url);
    return true;
}

bool CoreUserFolder::FSRefOfFoundFolder(FSRef& out, OSType folderType, short domain,
                                        const char* subFolderName)
{
    FSRef found{};
    if (CoreVerifyOSErr(FSFindFolder(domain, folderType, kCreateFolder, &found)) != noErr)
        return false;
    if (subFolderName == nullptr) {
        out = found;
        return true;
    }
    LFSRef sub;
    if (!CoreVerify(sub.Construct(&found, subFolderName)))
        return false;
    // An existing subfolder is used as it is. Otherwise CreateFolder must succeed before the
    // reference is read, since an FSRef can name only an item that exists.
    if (sub.IsFolder())
        return CoreVerify(sub.GetNormalizedRef(out));
    if (!CoreVerify(sub.CreateFolder()))
        return false;
    return CoreVerify(sub.GetNormalizedRef(out));
}

CoreNumberedFilename::CoreNumberedFilename()
{
    Empty();
}

CoreNumberedFilename::CoreNumberedFilename(folder_enum_t folder)
{
    Empty();
    Construct(folder);
}

void CoreNumberedFilename::Empty()
{
    // Despite their prefix these are ordinary members, so each object has its own folder.
    std::memset(&sUserDefaultFolder, 0, sizeof(sUserDefaultFolder));
    std::memset(sUserDefaultFolderPath, 0, sizeof(sUserDefaultFolderPath));
}

bool CoreNumberedFilename::IsConstructed() const
{
    return bool_FSRef_IsValid(sUserDefaultFolder);
}

OSType CoreNumberedFilename::LocationFromEnum(folder_enum_t folder)
{
    switch (folder) {
    case kNumberedFolderPictures:
        return kPictureDocumentsFolderType;
    case kNumberedFolderDesktop:
        return kDesktopFolderType;
    case kNumberedFolderDesktopPictures:
        return kDesktopPicturesFolderType;
    case kNumberedFolderDocuments:
        return kDocumentsFolderType;
    case kNumberedFolderMovies:
        return kMovieDocumentsFolderType;
    default:
        return kDesktopFolderType;
    }
}

bool CoreNumberedFilename::ConstructFromRef(const FSRef& folder)
{
    sUserDefaultFolder = folder;
    // The path is derived from the stored reference; on failure both are cleared, so no reference
    // is left behind without its path.
    if (!CoreVerify(bool_FSRef_GetUnixPath(sUserDefaultFolder, sUserDefaultFolderPath))) {
        Empty();
        return false;
    }
    return true;
}

bool CoreNumberedFilename::Construct(OSType folderType)
{
    // Clearing first means a failed lookup leaves no folder, not the previous one.
    Empty();
    FSRef folder{};
    if (CoreVerifyOSErr(FSFindFolder(kUserDomain, folderType, kDontCreateFolder, &folder)) != noErr)
        return false;
    return ConstructFromRef(folder);
}

bool CoreNumberedFilename::Construct(folder_enum_t folder)
{
    // LocationFromEnum returns an OSType, which picks the overload above. A plain integer such as
    // 1 would go there too and be read as a folder type, not as an enum value.
    return Construct(LocationFromEnum(folder));
}

bool CoreNumberedFilename::Construct(const char* folderUnixPath)
{
    Empty();
    if (!CoreVerifyNil(folderUnixPath))
        return false;
    FSRef folder{};
    if (CoreVerifyOSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(folderUnixPath), &folder,
                                      nullptr)) != noErr)
        return false;
    return ConstructFromRef(folder);
}

bool CoreNumberedFilename::FindFirstAvailableNamedPathNumber(char (&out)[1024],
                                                             const char* nameFormat,
                                                             const char* extension,
                                                             int& number) const
{
    // Set before any check, so each failure leaves an empty path and number 0. As 0 is also a
    // valid result, the return value is what tells them apart.
    std::memset(out, 0, sizeof(out));
    number = 0;
    if (!CoreVerify(IsConstructed()) || !CoreVerifyNil(nameFormat) || !CoreVerifyNil(extension))
        return false;
    // With "Shot %04d" and "png", and numbers 0 and 1 taken, the third pass finds "Shot 0002.png"
    // free and gives number 2.
    for (int n = 0; n < 1000; ++n) {
        char name[1024];
        char path[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const int nameLength = std::snprintf(name, sizeof(name), nameFormat, n);
#pragma GCC diagnostic pop
        // snprintf returns the length it wanted, so 1024 or more means the text was cut; 1023
        // bytes plus the NUL is the longest that fits.
        if (nameLength < 0 || static_cast<std::size_t>(nameLength) >= sizeof(name))
            return false;
        const int pathLength =
            std::snprintf(path, sizeof(path), "%s/%s.%s", sUserDefaultFolderPath, name, extension);
        if (pathLength < 0 || static_cast<std::size_t>(pathLength) >= sizeof(path))
            return false;
        // Only "no such file" makes a name free; lstat sees a dangling link as taken.
        struct stat st {};
        if (::lstat(path, &st) != 0 && errno == ENOENT) {
            std::memcpy(out, path, static_cast<std::size_t>(pathLength) + 1);
            number = n;
            return true;
        }
    }
    return false;
}

bool CoreNumberedFilename::FindFirstAvailableNamedPath(char (&out)[1024], const char* nameFormat,
                                                       const char* extension) const
{
    int number = 0;
    return FindFirstAvailableNamedPathNumber(out, nameFormat, extension, number);
}

bool CoreNumberedFilename::FindFirstAvailableNamedFileNumber(const char* nameFormat,
                                                             const char* extension,
                                                             int& number) const
{
    // Needs no initial value: the search zeroes it before doing anything else.
    char path[1024];
    return FindFirstAvailableNamedPathNumber(path, nameFormat, extension, number);
}

const char* CoreNumberedFilename::DefaultFolderPath() const
{
    // The check logs but does not stop the call. The pointer leads into this object, so it is good
    // while the object lives, and its text changes with the next Construct or Empty.
    CoreVerify(IsConstructed());
    return sUserDefaultFolderPath;
}
