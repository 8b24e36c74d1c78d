// Arbitrary bytes as ~/.config/user-dirs.dirs (in the fuzzer's own home): every user folder is
// found or refused, never read out of bounds, and what is found is an absolute path that the
// folder reference can give back. Folders are only looked for, never created.
#include "Carbon/Files.h"
#include "Carbon/Folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config == nullptr)
        return 0;
    const std::string file = std::string(config) + "/user-dirs.dirs";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    for (const OSType type : {kPictureDocumentsFolderType, kDesktopFolderType, kDocumentsFolderType,
                              kMovieDocumentsFolderType}) {
        const std::string mapped = CarbonStandIn::FolderPathFor(kUserDomain, type);
        if (!mapped.empty() && mapped.front() != '/')
            __builtin_trap();
        FSRef ref{};
        if (FSFindFolder(kUserDomain, type, kDontCreateFolder, &ref) != noErr)
            continue;
        UInt8 path[1024];
        if (FSRefMakePath(&ref, path, sizeof path) == noErr && path[0] != '/')
            __builtin_trap();
    }
    return 0;
}
