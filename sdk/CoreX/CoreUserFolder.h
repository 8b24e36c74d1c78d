// Special folders found through the Folder Manager, and numbered file names inside a folder.
#pragma once

#include "Carbon/Files.h"
#include "Carbon/Folders.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CoreX/CoreUnixPath.h"

// A special folder (folder type in a domain) with an optional subfolder below it. Nothing is
// cached: every call resolves the folder again, creating the folder and subfolder when missing.
class CoreUserFolder {
public:
    // `subFolderName` (UTF-8) is stored, not copied: it must outlive the object. The folder is
    // resolved once (created when missing); a failure is logged and the object stays usable.
    CoreUserFolder(const char* subFolderName, OSType folderType, short domain);
    CoreUserFolder(OSType folderType, short domain);

    bool GetFileRef(FSRef& out) const;
    // A new URL of the folder (caller releases); null, logged, when it cannot be resolved.
    CFURLRef GetURLRef() const;
    bool GetUnixPath(CoreUnixPath& out) const;

    // Finds (creating when missing) the special folder, then the subfolder below it; a file
    // where the subfolder should be makes it fail.
    static bool FSRefOfFoundFolder(FSRef& out, OSType folderType, short domain,
                                   const char* subFolderName);

private:
    const char* mSubFolderName;
    OSType mFindFolderLocation;
    short mFindFolderDomain;
};

// One existing folder and the search for the first free numbered file name in it.
class CoreNumberedFilename {
public:
    enum folder_enum_t : int {
        kNumberedFolderPictures = 0,
        kNumberedFolderDesktop = 1,
        kNumberedFolderDesktopPictures = 2,
        kNumberedFolderDocuments = 3,
        kNumberedFolderMovies = 4,
    };

    CoreNumberedFilename();
    explicit CoreNumberedFilename(folder_enum_t folder);
    ~CoreNumberedFilename() = default;

    void Empty();
    bool IsConstructed() const;
    static OSType LocationFromEnum(folder_enum_t folder);

    // The user-domain folder of that type; it is never created.
    bool Construct(OSType folderType);
    bool Construct(folder_enum_t folder);
    // An existing folder by its POSIX path; the stored path is the File Manager's form of it.
    bool Construct(const char* folderUnixPath);

    // The first path "<folder>/<name>.<extension>", for n = 0..999 with name = nameFormat
    // printed with n (one integer conversion, such as "Tessamo %04d"), at which nothing exists.
    // Only a name that is missing counts as free: a dangling link, or a path that cannot be
    // checked, does not. The search reserves nothing: a caller that then creates the file
    // exclusively may find it taken and must search again. False, with `out` all zero, when all
    // 1000 names are taken or a name does not fit in 1024 bytes.
    bool FindFirstAvailableNamedPathNumber(char (&out)[1024], const char* nameFormat,
                                           const char* extension, int& number) const;
    bool FindFirstAvailableNamedPath(char (&out)[1024], const char* nameFormat,
                                     const char* extension) const;
    bool FindFirstAvailableNamedFileNumber(const char* nameFormat, const char* extension,
                                           int& number) const;
    // The folder's path; "" (logged) when not constructed.
    const char* DefaultFolderPath() const;

private:
    bool ConstructFromRef(const FSRef& folder);

    FSRef sUserDefaultFolder;
    char sUserDefaultFolderPath[1024];
};
