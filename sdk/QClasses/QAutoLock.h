// A scoped handle lock that leaves alone a handle somebody else had already locked.
#pragma once

#include "CoreFoundation/MacTypes.h"

class QAutoLock {
public:
    QAutoLock() = default;
    explicit QAutoLock(Handle h) { Lock(h); }
    ~QAutoLock();
    QAutoLock(const QAutoLock&) = delete;
    QAutoLock& operator=(const QAutoLock&) = delete;

    // Unlocks a handle this lock had locked, then locks `h` unless it is already locked. A null
    // handle is accepted and locks nothing.
    void Lock(Handle h);

    Handle GetHandle() const { return mHandle; }
    // Size of the locked handle's block in bytes (0 for none).
    Size HandleSizeBytes() const;

private:
    bool mfLocked = false;
    Handle mHandle = nullptr;
};
