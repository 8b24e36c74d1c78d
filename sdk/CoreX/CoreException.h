// The library's two exception types and its stopwatch.
#pragma once

#include "CoreFoundation/CFBase.h"

#include <exception>

// Carries a formatted message. The text lives in one 2048-byte buffer per thread, shared by every
// CoreException made on that thread: a newer exception overwrites the message of an older one.
class CoreException {
public:
    explicit CoreException(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* Message() const { return mMessage; }

private:
    const char* mMessage;
};

namespace CFTypeRefClass {
// Thrown when a CoreFoundation reference of another type is stored into a typed holder.
class TypeException : public std::exception {};

// Returns when `ref` is not null and of the expected type; otherwise throws TypeException.
void ThrowIfNotTypeMatch(CFTypeRef ref, CFTypeID expected);
} // namespace CFTypeRefClass

// Measures elapsed wall time from construction, on the microsecond clock.
class CoreElapsedTime {
public:
    CoreElapsedTime();

    void Restart();
    double ElapsedSeconds() const;

private:
    static double Now();

    double mStartTime;
};
