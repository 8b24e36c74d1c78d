#include "CoreX/CoreMachDebug.h"

#include "Carbon/Files.h"
#include "Carbon/Folders.h"
#include "CoreFoundation/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <syslog.h>

namespace {

std::atomic<int> sLogOutput{kCoreLogOutput_File};

// Guards the lazy path set-up and each file append, so that the main thread and the feed thread
// never interleave half-built paths or half-written messages.
std::mutex sLogMutex;
FSRef sUserLogsFolder{};
char sUserLogsPath[1024];
char sCoreDebugLogFileName[1024];
bool fClassInitialized = false;
// Set once the Logs folder has been looked for, found or not: messages never look again.
bool sLogsFolderLookedFor = false;

// True on a thread that is building the log path. A report written from inside that set-up
// (the Logs folder is missing, say) must not start the set-up again: it goes to stderr.
thread_local bool tInitializing = false;

// The stand-ins cannot call up into this library, so every program that links the log (the
// application, the camera plug-in, the tests) routes their messages into it from the start.
[[maybe_unused]] const bool sPlatformLogRouted =
    (PlatformLogSetHook(&CoreMachDebugLogString), true);

const char* Prefix()
{
    return g_CoreMachDebug_LogPrefix != nullptr ? g_CoreMachDebug_LogPrefix : "";
}

bool InitializeLocked()
{
    if (bool_FSRef_IsValid(sUserLogsFolder))
        return true;
    tInitializing = true;
    bool ok = false;
    // A fresh account has no Logs folder: that is normal, so it is not reported; the messages
    // go to stderr instead (WriteToFile), and the folder is not looked for again.
    if (FSFindFolder(kUserDomain, kLogsFolderType, kDontCreateFolder, &sUserLogsFolder) == noErr &&
        CoreVerify(bool_FSRef_GetUnixPath(sUserLogsFolder, sUserLogsPath))) {
        const char* name =
            (g_CoreMachDebug_LogFileName != nullptr && g_CoreMachDebug_LogFileName[0])
                ? g_CoreMachDebug_LogFileName
                : "CoreConsole.log";
        const int n = std::snprintf(sCoreDebugLogFileName, sizeof(sCoreDebugLogFileName), "%s/%s",
                                    sUserLogsPath, name);
        ok = n > 0 && static_cast<std::size_t>(n) < sizeof(sCoreDebugLogFileName);
        if (!ok)
            sCoreDebugLogFileName[0] = '\0';
    }
    if (!ok)
        std::memset(&sUserLogsFolder, 0, sizeof(sUserLogsFolder));
    sLogsFolderLookedFor = true;
    tInitializing = false;
    return ok;
}

void WriteToStderr(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void WriteToFile(const char* text)
{
    if (tInitializing) {
        WriteToStderr(text);
        return;
    }
    std::lock_guard<std::mutex> lock(sLogMutex);
    if (!fClassInitialized && !sLogsFolderLookedFor)
        fClassInitialized = InitializeLocked();
    FILE* file = fClassInitialized ? std::fopen(sCoreDebugLogFileName, "at") : nullptr;
    if (file == nullptr) {
        // No Logs folder, or a log file that cannot be opened: the message is not lost.
        WriteToStderr(text);
        return;
    }
    std::fseek(file, 0, SEEK_END);
    std::fputs(text, file);
    std::fclose(file);
}

} // namespace

void CoreMachDebugLogSetUseLogger(kCoreLogOutput mode)
{
    sLogOutput.store(mode);
}

kCoreLogOutput CoreMachDebugLogGetUseLogger()
{
    return static_cast<kCoreLogOutput>(sLogOutput.load());
}

void CoreMachDebugLogV(const char* format, va_list args)
{
    if (format == nullptr)
        return;
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    CoreMachDebugLogString(buffer);
}

void CoreMachDebugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CoreMachDebugLogV(format, args);
    va_end(args);
}

void CoreMachDebugLogString(const char* text)
{
    if (text == nullptr)
        return;
    switch (sLogOutput.load()) {
    case kCoreLogOutput_Syslog:
        ::syslog(LOG_DEBUG, "%s:%s\n", Prefix(), text);
        return;
    case kCoreLogOutput_ASL:
        // The system log with a copy on standard error; one client per message.
        ::openlog(Prefix(), LOG_PERROR, LOG_USER);
        ::syslog(LOG_DEBUG, "%s\n", text);
        ::closelog();
        return;
    case kCoreLogOutput_ConsoleAndFile:
        std::printf("%s:%s", Prefix(), text);
        std::fflush(stdout);
        break;
    default:
        break;
    }
    WriteToFile(text);
}

bool CoreMachDebugLogClassInitialize()
{
    if (tInitializing)
        return false;
    std::lock_guard<std::mutex> lock(sLogMutex);
    fClassInitialized = InitializeLocked();
    return fClassInitialized;
}

const char* CoreMachDebugLogFilePath()
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    return fClassInitialized ? sCoreDebugLogFileName : "";
}

void CoreMachDebugLogResetForTesting()
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    fClassInitialized = false;
    sLogsFolderLookedFor = false;
    std::memset(&sUserLogsFolder, 0, sizeof(sUserLogsFolder));
    sUserLogsPath[0] = '\0';
    sCoreDebugLogFileName[0] = '\0';
}

void _CoreMachDebugVerifyBody(const char* function, const char* file, int line,
                              const char* expression)
{
    CoreMachDebugLog("VERIFY FAILED: %s in %s:%d (%s)\n", expression, file, line, function);
}

void _CoreMachDebugVerifyOSerrBody(short error, const char* function, const char* file, int line,
                                   const char* expression)
{
    CoreMachDebugLog("VERIFY_ERR FAILED: OSErr:%d %s in %s:%d (%s)\n", static_cast<int>(error),
                     expression, file, line, function);
}

bool bool_FSRef_IsValid(const FSRef& fileRef)
{
    FSCatalogInfo info{};
    return FSGetCatalogInfo(&fileRef, kFSCatInfoCreateDate, &info, nullptr, nullptr, nullptr) ==
           noErr;
}

bool bool_FSRef_GetUnixPath(const FSRef& fileRef, char (&out)[1024])
{
    std::memset(out, 0, sizeof(out));
    if (!CoreVerify(bool_FSRef_IsValid(fileRef)))
        return false;
    return FSRefMakePath(&fileRef, reinterpret_cast<UInt8*>(out), sizeof(out)) == noErr;
}
