/*
 * Implements handles as small heap records whose first member is the pointer to a separately
 * allocated block of bytes. Because the caller holds the record's address, the bytes can move on a
 * resize while the Handle stays valid, but a pointer taken from it may go stale. Calls leave their
 * result in a per-thread error that MemError reads, and the copying calls are built on NewHandle
 * and SetHandleSize and pass on the error those recorded.
 */
#include "QuickTime/MacMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <new>

namespace {

// The master pointer is the first member, so a Handle (the master pointer's address) is also
// the address of its block record.
struct HandleBlock {
    char* bytes;
    // The size the caller sees. After a shrink the allocation behind it may be larger.
    Size size;
    bool locked;
};
// BlockOf's cast depends on this layout; a member placed before bytes would break every call that
// takes a Handle.
static_assert(offsetof(HandleBlock, bytes) == 0);

thread_local OSErr sMemError = noErr;

HandleBlock* BlockOf(Handle h)
{
    return reinterpret_cast<HandleBlock*>(h);
}

OSErr Record(OSErr err)
{
    sMemError = err;
    return err;
}

// malloc aligns for every scalar type; a zero-size block still gets a unique address.
char* AllocateBytes(Size size, bool clear)
{
    // malloc(0) may answer null, which the caller would take for memory running out.
    const std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 1;
    return static_cast<char*>(clear ? std::calloc(n, 1) : std::malloc(n));
}

Handle NewHandleWith(Size size, bool clear)
{
    if (size < 0) {
        Record(paramErr);
        return nullptr;
    }
    auto* block = new (std::nothrow) HandleBlock{nullptr, size, false};
    if (block == nullptr) {
        Record(memFullErr);
        return nullptr;
    }
    block->bytes = AllocateBytes(size, clear);
    if (block->bytes == nullptr) {
        // The record must not outlive the failed allocation, since the caller gets no handle to
        // free it with.
        delete block;
        Record(memFullErr);
        return nullptr;
    }
    Record(noErr);
    return &block->bytes;
}

} // namespace

Handle NewHandle(Size size)
{
    return NewHandleWith(size, false);
}

Handle NewHandleClear(Size size)
{
    return NewHandleWith(size, true);
}

void DisposeHandle(Handle h)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return;
    }
    HandleBlock* block = BlockOf(h);
    std::free(block->bytes);
    delete block;
    Record(noErr);
}

Size GetHandleSize(Handle h)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return 0;
    }
    Record(noErr);
    return BlockOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return;
    }
    if (newSize < 0) {
        Record(paramErr);
        return;
    }
    // Shrinking only lowers the recorded size and so works on a locked block too. Growth past the
    // recorded size goes through realloc, which may move the block, so a locked one is refused.
    HandleBlock* block = BlockOf(h);
    if (newSize <= block->size) {
        block->size = newSize; // shrinking never moves the block
        Record(noErr);
        return;
    }
    if (block->locked) {
        Record(memFullErr);
        return;
    }
    char* grown = static_cast<char*>(std::realloc(block->bytes, static_cast<std::size_t>(newSize)));
    // A failed realloc leaves the old block in place, so the handle keeps its bytes and size.
    if (grown == nullptr) {
        Record(memFullErr);
        return;
    }
    // Zeroing starts at the recorded size, which also wipes leftovers of an earlier shrink: going
    // from 100 to 60 to 80 clears bytes 60 to 79.
    std::memset(grown + block->size, 0, static_cast<std::size_t>(newSize - block->size));
    block->bytes = grown;
    block->size = newSize;
    Record(noErr);
}

void HLock(Handle h)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return;
    }
    // The lock is a flag, not a count, so one HUnlock undoes any number of HLock calls.
    BlockOf(h)->locked = true;
    Record(noErr);
}

void HUnlock(Handle h)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return;
    }
    BlockOf(h)->locked = false;
    Record(noErr);
}

SInt8 HGetState(Handle h)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return 0;
    }
    Record(noErr);
    return BlockOf(h)->locked ? static_cast<SInt8>(kHandleLockedMask) : SInt8{0};
}

void HSetState(Handle h, SInt8 state)
{
    if (h == nullptr) {
        Record(nilHandleErr);
        return;
    }
    // Only the lock bit is looked at, so a value saved from HGetState restores the lock as it was.
    BlockOf(h)->locked = (state & kHandleLockedMask) != 0;
    Record(noErr);
}

OSErr HandToHand(Handle* h)
{
    if (h == nullptr || *h == nullptr)
        return Record(nilHandleErr);
    // The original handle is not disposed, so a caller that still needs it must keep its own copy
    // of *h. On failure *h is unchanged.
    const HandleBlock* source = BlockOf(*h);
    Handle copy = NewHandle(source->size);
    if (copy == nullptr)
        return sMemError;
    if (source->size > 0)
        std::memcpy(*copy, source->bytes, static_cast<std::size_t>(source->size));
    *h = copy;
    return Record(noErr);
}

OSErr PtrToHand(const void* source, Handle* dest, Size size)
{
    // A null source is fine for size 0. A negative size passes this test and is refused by
    // NewHandle with paramErr.
    if (dest == nullptr || (source == nullptr && size > 0))
        return Record(paramErr);
    Handle h = NewHandle(size);
    if (h == nullptr)
        return sMemError;
    if (size > 0)
        std::memcpy(*h, source, static_cast<std::size_t>(size));
    *dest = h;
    return Record(noErr);
}

OSErr PtrAndHand(const void* source, Handle h, Size size)
{
    if (h == nullptr)
        return Record(nilHandleErr);
    if (size < 0 || (source == nullptr && size > 0))
        return Record(paramErr);
    const Size old = BlockOf(h)->size;
    if (size > INT32_MAX - old)
        return Record(memFullErr);
    SetHandleSize(h, old + size);
    // SetHandleSize returns nothing, so its outcome is read from the recorded error; copying after
    // a failed resize would write past the block.
    if (sMemError != noErr)
        return sMemError;
    if (size > 0)
        std::memcpy(*h + old, source, static_cast<std::size_t>(size));
    return Record(noErr);
}

OSErr MemError()
{
    return sMemError;
}
