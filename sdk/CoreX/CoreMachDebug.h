// The debug log and the verify reports.
//
// Every failed expectation in the system is reported through one of the verify forms below and
// the caller goes on: the forms yield the check's result so that the caller can return false,
// nil or the error code. Messages go, by a process-wide output mode, to the log file in the
// user's Logs folder (the default), to the system log, to syslog, or to standard output and the
// file. All entry points may be called from any thread. A program that links the log also gets
// the platform stand-ins' messages (CoreFoundation/PlatformLog.h) written through it.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <cstdarg>

// Each deliverable (and each test program) defines these two: the log file's name ("" means
// "CoreConsole.log") and the identity written before messages in the syslog and console modes.
extern const char* g_CoreMachDebug_LogFileName;
extern const char* g_CoreMachDebug_LogPrefix;

enum kCoreLogOutput {
    kCoreLogOutput_File = 0,
    kCoreLogOutput_ASL = 1,
    kCoreLogOutput_Syslog = 2,
    kCoreLogOutput_ConsoleAndFile = 4,
};

void CoreMachDebugLogSetUseLogger(kCoreLogOutput mode);
kCoreLogOutput CoreMachDebugLogGetUseLogger();

// printf-style; the formatted text is cut at 1023 bytes.
void CoreMachDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CoreMachDebugLogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Writes one finished message exactly as given (a '%' in it is not interpreted).
void CoreMachDebugLogString(const char* text);

// Trace calls compile to this; it discards everything.
inline void CoreMachDebugLogNull(...) {}

// Builds the log file's path; true once it is known. Messages look for the Logs folder once:
// without it (a fresh account has none) they go to stderr, as do messages whose log file cannot
// be opened. This call looks again.
bool CoreMachDebugLogClassInitialize();

// The full path of the log file once built, else "".
const char* CoreMachDebugLogFilePath();

// Forgets the built path so that the next message finds the Logs folder again. For tests that
// change HOME or XDG_STATE_HOME.
void CoreMachDebugLogResetForTesting();

// "VERIFY FAILED: <expression> in <file>:<line> (<function>)\n"
void _CoreMachDebugVerifyBody(const char* function, const char* file, int line,
                              const char* expression);
// "VERIFY_ERR FAILED: OSErr:<error> <expression> in <file>:<line> (<function>)\n"
void _CoreMachDebugVerifyOSerrBody(short error, const char* function, const char* file, int line,
                                   const char* expression);

struct FSRef;
// Clears `out`, then writes the reference's POSIX path; false (with a verify report) when the
// reference is not valid.
bool bool_FSRef_GetUnixPath(const FSRef& fileRef, char (&out)[1024]);
bool bool_FSRef_IsValid(const FSRef& fileRef);

namespace CoreX::Detail {

inline bool VerifyCheck(bool ok, const char* function, const char* file, int line,
                        const char* expression)
{
    if (!ok)
        _CoreMachDebugVerifyBody(function, file, line, expression);
    return ok;
}

inline OSStatus VerifyOSErr(OSStatus error, const char* function, const char* file, int line,
                            const char* expression)
{
    if (error != 0)
        _CoreMachDebugVerifyOSerrBody(static_cast<short>(error), function, file, line, expression);
    return error;
}

} // namespace CoreX::Detail

// CoreVerify(condition): reports " code : condition" when false; yields the condition as bool.
#define CoreVerify(condition)                                                                      \
    ::CoreX::Detail::VerifyCheck(static_cast<bool>(condition), __func__, __FILE__, __LINE__,       \
                                 " code : " #condition)

// CoreVerifyNil(pointer): reports the bare pointer name when it is null; yields true when set.
#define CoreVerifyNil(pointer)                                                                     \
    ::CoreX::Detail::VerifyCheck((pointer) != nullptr, __func__, __FILE__, __LINE__, #pointer)

// CoreVerifyOSErr(call): reports the error and " code : call" when it is not noErr; yields the
// error unchanged.
#define CoreVerifyOSErr(call)                                                                      \
    ::CoreX::Detail::VerifyOSErr(static_cast<OSStatus>(call), __func__, __FILE__, __LINE__,        \
                                 " code : " #call)
