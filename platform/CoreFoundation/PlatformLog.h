// The stand-ins' own log. A stand-in never calls up into the system's code, so the messages it
// has to leave (a dropped camera frame, an unreadable settings file) go through this hook, which
// the system installs at start-up to route them into its debug log. Until a hook is installed,
// messages go to standard error.
//
// Every entry point may be called from any thread; the hook itself must be thread-safe.
#pragma once

// Receives one finished message (printf formatting already applied, cut at 1023 bytes), exactly
// as the stand-in wrote it, usually ending in a line feed.
using PlatformLogHook = void (*)(const char* message);

// Installs `hook` for every later message; null goes back to standard error. Returns the hook
// that was installed before.
PlatformLogHook PlatformLogSetHook(PlatformLogHook hook);

// printf-style.
void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
