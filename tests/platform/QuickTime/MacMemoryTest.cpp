/*
 * Checks the Memory Manager handle calls: resizing, locking, copying and the errors for bad
 * arguments. Each test creates its own handles and reads their size, state and bytes back. Some
 * calls return their error, while others leave it in MemError, which is read before another memory
 * call is made.
 */
#include "QuickTime/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MacMemory, HandleSizeGrowsWithZeroesAndKeepsLeadingBytes)
{
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    SetHandleSize(h, 10);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 10);
    // The expected bytes contain zeros, so memcmp is needed: a string compare would stop at the
    // fifth byte.
    EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0\0\0", 10), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(GetHandleSize(h), 2);
    EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
    DisposeHandle(h);
}

TEST(MacMemory, LockedHandleDoesNotMoveAndRefusesToGrow)
{
    Handle h = NewHandleClear(8);
    HLock(h);
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, kHandleLockedMask);
    char* before = *h;
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 8);
    EXPECT_EQ(*h, before);
    HUnlock(h);
    EXPECT_EQ(HGetState(h), 0);
    HSetState(h, kHandleLockedMask);
    EXPECT_NE(HGetState(h), 0);
    DisposeHandle(h);
}

TEST(MacMemory, CopiesAreIndependentAndUnlocked)
{
    const char text[] = "pixels";
    Handle original = nullptr;
    ASSERT_EQ(PtrToHand(text, &original, sizeof text), noErr);
    HLock(original);
    Handle copy = original;
    // HandToHand reads the source handle from its argument and overwrites it with the new one, so
    // copy has to start out equal to original.
    ASSERT_EQ(HandToHand(&copy), noErr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(GetHandleSize(copy), static_cast<Size>(sizeof text));
    EXPECT_STREQ(*copy, "pixels");
    EXPECT_EQ(HGetState(copy), 0);
    (*copy)[0] = 'P';
    EXPECT_STREQ(*original, "pixels");
    // Seven bytes, counting the terminator, become eight. The append can grow the block because
    // the copy did not inherit the lock.
    ASSERT_EQ(PtrAndHand("!", copy, 1), noErr);
    EXPECT_EQ(GetHandleSize(copy), static_cast<Size>(sizeof text) + 1);
    DisposeHandle(copy);
    DisposeHandle(original);
}

TEST(MacMemory, BadArgumentsAnswerErrors)
{
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    Handle h = nullptr;
    EXPECT_EQ(HandToHand(&h), nilHandleErr);
    EXPECT_EQ(PtrToHand(nullptr, &h, 4), paramErr);
    Handle empty = nullptr;
    ASSERT_EQ(PtrToHand(nullptr, &empty, 0), noErr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    DisposeHandle(empty);
}

} // namespace
