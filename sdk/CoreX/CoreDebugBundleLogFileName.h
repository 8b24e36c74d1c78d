// The log-file name of a loadable module that carries its own copy of the debug log.
#pragma once

// Used through one static instance built when the module loads; the module's
// g_CoreMachDebug_LogFileName points at sPathName.
class CoreDebugBundleLogFileName {
public:
    // Selects the system-log output; then, when the process's main bundle has an identifier,
    // writes `format` into sPathName with its first "%s" replaced by that identifier ("%%" is
    // one "%"; no other conversion is read). A name that does not fit is cut at 1023 bytes;
    // without an identifier sPathName keeps its text.
    explicit CoreDebugBundleLogFileName(const char* format);

    static char sPathName[1024];
};
