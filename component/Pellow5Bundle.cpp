// What exists only in the loaded Pellow5 module: its debug-log identity and set-up, its
// registration record, and the objects built when it is loaded.
#include "QVDigX/QVDigDispatch.h"

#include "CoreX/CoreMachDebug.h"

#include <cstdio>
#include <string>

namespace {

char sPathName[1024] = "Pellow5.log";

// Switches the debug log to the system log and names the log file after the host.
class CoreDebugBundleLogFileName {
public:
    explicit CoreDebugBundleLogFileName(const char* format)
    {
        CoreMachDebugLogSetUseLogger(kCoreLogOutput_ASL);
        char identifier[1024];
        if (!GetComponentHostBundleIdentifier(identifier, sizeof(identifier)))
            return;
        // The format's one "%s" becomes the identifier; the name is cut to the buffer.
        std::string name = format;
        const std::size_t at = name.find("%s");
        if (at != std::string::npos)
            name.replace(at, 2, identifier);
        std::snprintf(sPathName, sizeof(sPathName), "%s", name.c_str());
    }
};

class BundleStartup {
public:
    BundleStartup()
    {
        CoreMachDebugLogNull("================================================================="
                             "================\n");
        CoreMachDebugLogNull("================================================================="
                             "================\n");
    }
    ~BundleStartup() { CoreMachDebugLogNull("BundleStartup::~BundleStartup\n"); }
    static BundleStartup sSingleton;
};

const CoreDebugBundleLogFileName sLogFile("Pellow5.%s.log");
BundleStartup BundleStartup::sSingleton;

const char* const kStrings200[] = {
    "Pellow5",       // 1: the device name hosts list
    "Pellow5 Video", // 2: the image description's name
};

} // namespace

const char* g_CoreMachDebug_LogFileName = sPathName;
const char* g_CoreMachDebug_LogPrefix = "Pellow5";

extern "C" __attribute__((visibility("default")))
const ComponentRegistration ComponentRegistrationRecord = {
    ComponentRegistration::kVersion,
    {videoDigitizerComponentType, FOUR_CHAR_CODE("PlW5"), FOUR_CHAR_CODE("Corv"), 0, 0},
    "QVDIG_DATA_ComponentDispatch",
    "Pellow5",
    "The default camera as a 640x480 video digitizer",
    kStrings200,
    2,
};

// Keeps the entry point in the module: the registry finds it by name only.
__attribute__((used)) static const auto kEntryPoint = &QVDIG_DATA_ComponentDispatch;
