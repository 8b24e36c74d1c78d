// Folder Manager stand-in: the platform's special folders mapped onto XDG locations.
//
//   'logs' user Logs       ${XDG_STATE_HOME:-~/.local/state}
//   'pdoc' user Pictures   XDG_PICTURES_DIR, else ~/Pictures
//   'desk' user Desktop    XDG_DESKTOP_DIR, else ~/Desktop
//   'docs' user Documents  XDG_DOCUMENTS_DIR, else ~/Documents
//   'mdoc' user Movies     XDG_VIDEOS_DIR, else ~/Videos
//   'wcmp' QuickTime components: user ${XDG_DATA_HOME:-~/.local/share}/QuickTime/Components,
//          local /usr/local/lib/QuickTime/Components, system /usr/lib/QuickTime/Components
//   'fram' shared libraries: system the folder of the C library, local /usr/local/lib
//
// The user kinds answer in the user domain (and kOnSystemDisk); other folder kinds and domains
// answer fnfErr.
#pragma once

#include "Carbon/Files.h"

#include <string>

enum : SInt16 {
    kOnSystemDisk = -32768,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
};

enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };

enum : OSType {
    kLogsFolderType = FOUR_CHAR_CODE("logs"),
    kPictureDocumentsFolderType = FOUR_CHAR_CODE("pdoc"),
    kDesktopFolderType = FOUR_CHAR_CODE("desk"),
    kDocumentsFolderType = FOUR_CHAR_CODE("docs"),
    kMovieDocumentsFolderType = FOUR_CHAR_CODE("mdoc"),
    kQuickTimeComponentsFolderType = FOUR_CHAR_CODE("wcmp"),
    kFrameworksFolderType = FOUR_CHAR_CODE("fram"),
    kDesktopPicturesFolderType = 0x647470C4, // 'dtp' and 0xC4: no Linux meaning, fnfErr
};

// Finds (and with kCreateFolder, creates) the special folder and makes a reference to it.
[[nodiscard]] OSErr FSFindFolder(SInt16 domain, OSType folderType, Boolean createFolder,
                                 FSRef* foundRef);

namespace CarbonStandIn {
// The POSIX path that a folder kind maps to, whether or not it exists; empty when unmapped.
std::string FolderPathFor(SInt16 domain, OSType folderType);
} // namespace CarbonStandIn
