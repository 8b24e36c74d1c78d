// Installs files into the user component folder the way `make install-component` does.
#pragma once

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace TessamoTest {

// Writes `bytes` to a temporary name in the user component folder, then renames it to `name`:
// a module already loaded from there (a test run repeated in one process) is replaced, never
// written over in place. Answers the installed path.
inline std::string InstallComponentFile(const std::string& bytes, const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "QuickTime" / "Components";
    std::filesystem::create_directories(folder);
    const std::filesystem::path partial = folder / ("." + name + ".partial");
    std::ofstream(partial, std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::rename(partial, folder / name);
    return (folder / name).string();
}

} // namespace TessamoTest
