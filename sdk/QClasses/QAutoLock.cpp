/*
 * Handle locks do not nest, so mfLocked records whether this object did the locking, and only then
 * do the destructor or the next Lock call HUnlock.
 */
#include "QClasses/QAutoLock.h"

#include "QuickTime/MacMemory.h"

QAutoLock::~QAutoLock()
{
    if (mfLocked)
        HUnlock(mHandle);
    mfLocked = false;
    mHandle = nullptr;
}

void QAutoLock::Lock(Handle h)
{
    if (mfLocked)
        HUnlock(mHandle);
    mHandle = h;
    mfLocked = false;
    if (h == nullptr)
        return;
    if ((HGetState(h) & kHandleLockedMask) == 0) {
        HLock(h);
        mfLocked = true;
    }
}

Size QAutoLock::HandleSizeBytes() const
{
    return mHandle != nullptr ? GetHandleSize(mHandle) : 0;
}
