// Shared by the test mains: a fresh temporary HOME with XDG folders inside it, so that no test
// reads or writes the user's real files.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// LogCapture::Text spells out this same file name, so the two have to change together.
const char* g_CoreMachDebug_LogFileName = "Tessamo.log";
const char* g_CoreMachDebug_LogPrefix = "Tessamo";

namespace {

// Empty until PrepareEnvironment has run MakeRoot. MakeTempFolder builds its paths on it, so a
// main calls PrepareEnvironment before the tests run.
std::string sRoot;

void MakeRoot()
{
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessamo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    sRoot = pattern;
    const std::string home = sRoot + "/home";
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/.local/share");
    std::filesystem::create_directories(home + "/.local/state");
    std::filesystem::create_directories(home + "/.cache");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", sRoot.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

} // namespace

namespace TessamoTest {

const std::string& TempRoot()
{
    return sRoot;
}

std::string MakeTempFolder(const std::string& stem)
{
    static std::atomic<int> counter{0};
    // One counter serves all stems: a first call with "logs" gives logs-1, and a following one
    // with "locale" gives locale-2.
    const std::string path = sRoot + "/" + stem + "-" + std::to_string(++counter);
    std::filesystem::create_directories(path);
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string SourceDir()
{
    const char* dir = std::getenv("TESSAMO_SOURCE_DIR");
    return dir != nullptr ? std::string(dir) : std::string(".");
}

namespace Detail {

void PrepareEnvironment()
{
    MakeRoot();
}

int RunAllTestsAndClean()
{
    // Held until after the cleanup, so that the program's exit code is that of the tests.
    const int result = RUN_ALL_TESTS();
    if (std::getenv("TESSAMO_KEEP_TEMP") == nullptr) {
        // With an error code, remove_all does not throw on file system errors, so a folder that
        // cannot be removed leaves the test result as it was.
        std::error_code ignored;
        std::filesystem::remove_all(sRoot, ignored);
    }
    return result;
}

} // namespace Detail

} // namespace TessamoTest
