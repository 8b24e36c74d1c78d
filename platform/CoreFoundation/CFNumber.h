// CoreFoundation stand-in: numbers and booleans.
//
// Every number type has a fixed width here. The design was written for a 32-bit machine, so the
// `long` types (kCFNumberLongType, and the 32-bit reads of `long`) are 4 bytes, while the index,
// NSInteger and CGFloat types follow this machine's pointer width.
#pragma once

#include "CoreFoundation/CFBase.h"

using CFNumberType = CFIndex;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16,
};

struct __CFNumber;
using CFNumberRef = const __CFNumber*;

CFTypeID CFNumberGetTypeID();
// A new number from the value at `valuePtr`, read with the width of `theType`; null for an
// unknown type or a null pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType, const void* valuePtr);
// The type the number was made with.
CFNumberType CFNumberGetType(CFNumberRef number);
// The byte width of a number type (0 for an unknown type).
CFIndex CFNumberGetByteSizeOfType(CFNumberType theType);
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Writes the value converted to `theType` (exactly that type's width) and gives true when the
// conversion lost nothing. Out-of-range integers saturate; NaN becomes 0 for integer types.
// Gives false without writing for a null number, pointer or unknown type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void* context);

struct __CFBoolean;
using CFBooleanRef = const __CFBoolean*;

CFTypeID CFBooleanGetTypeID();
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
