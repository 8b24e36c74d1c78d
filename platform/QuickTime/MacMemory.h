// Memory Manager stand-in: relocatable blocks ("handles").
//
// A Handle points at a master pointer that points at the block's bytes. The block may move when
// it is resized (SetHandleSize), but never while it is locked. Every call records its result for
// MemError(). A Handle's bytes are aligned for any scalar type. Main thread only, like the
// platform's Memory Manager; MemError() is per thread.
#pragma once

#include "CoreFoundation/MacTypes.h"

// State bits answered by HGetState.
enum : SInt8 { kHandleLockedBit = 7, kHandleLockedMask = static_cast<SInt8>(0x80) };

// New blocks of `size` bytes (0 allowed); null with memFullErr (or paramErr for a negative size).
[[nodiscard]] Handle NewHandle(Size size);
[[nodiscard]] Handle NewHandleClear(Size size);
// Frees the block and its master pointer; null is accepted.
void DisposeHandle(Handle h);

// The block's size in bytes; 0 with nilHandleErr for null.
Size GetHandleSize(Handle h);
// Resizes the block, keeping the leading bytes; new bytes are zero. A locked block that would
// have to move fails with memFullErr and keeps its size, as on the platform.
void SetHandleSize(Handle h, Size newSize);

void HLock(Handle h);
void HUnlock(Handle h);
// kHandleLockedMask when locked, else 0.
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 state);

// Replaces *h by a new unlocked handle holding a copy of the block; noErr or the error.
[[nodiscard]] OSErr HandToHand(Handle* h);
// A new handle holding `size` bytes copied from `source`.
[[nodiscard]] OSErr PtrToHand(const void* source, Handle* dest, Size size);
// Appends `size` bytes to the block.
[[nodiscard]] OSErr PtrAndHand(const void* source, Handle h, Size size);

// The result of the last Memory Manager call on this thread.
OSErr MemError();
