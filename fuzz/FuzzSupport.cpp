// What every fuzz target links: the globals of the debug log, and a home of its own.
//
// Before any input runs, the process gets a temporary HOME with its own XDG config, data, state
// and cache folders, so that a target never reads the user's settings, user-dirs.dirs or
// components, and never writes into the real home. The Logs folder holds the log file as a link
// to /dev/null: the readers report every odd input, and a long run must fill neither the disk
// nor the fuzzer's output. Everything is removed when the fuzzer exits.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

const char* g_CoreMachDebug_LogFileName = "TessamoFuzz.log";
const char* g_CoreMachDebug_LogPrefix = "TessamoFuzz";

namespace {

std::string sFuzzHome;

void RemoveFuzzHome()
{
    std::error_code ignored;
    if (!sFuzzHome.empty())
        std::filesystem::remove_all(sFuzzHome, ignored);
}

bool SetUpFuzzHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tessamo-fuzz-home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    sFuzzHome = pattern;
    std::atexit(RemoveFuzzHome);
    const struct {
        const char* variable;
        const char* folder;
    } places[] = {
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_CACHE_HOME", "/.cache"},
    };
    std::error_code error;
    for (const auto& place : places) {
        const std::string path = sFuzzHome + place.folder;
        std::filesystem::create_directories(path, error);
        ::setenv(place.variable, path.c_str(), 1);
    }
    ::setenv("HOME", sFuzzHome.c_str(), 1);
    const std::string log = sFuzzHome + "/.local/state/" + g_CoreMachDebug_LogFileName;
    return ::symlink("/dev/null", log.c_str()) == 0;
}

[[maybe_unused]] const bool sFuzzHomeReady = SetUpFuzzHome();

} // namespace
