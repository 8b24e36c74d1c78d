// CoreFoundation stand-in: immutable Unicode strings held as UTF-16 code units.
//
// Text enters and leaves in the encodings below. UTF-8 and UTF-16/32 are converted here; the
// single-byte encodings (Mac Roman, Windows Latin 1, ISO Latin 1, ASCII) use tables built once
// from the C library's iconv. NextStep Latin and non-lossy ASCII are not available.
#pragma once

#include "CoreFoundation/CFBase.h"

using CFStringEncoding = UInt32;
using CFStringBuiltInEncodings = CFStringEncoding;
enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100, // UTF-16 in host byte order
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingInvalidId = 0xffffffffU,
};

using CFStringCompareFlags = CFOptionFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1,
};

inline constexpr CFIndex kCFNotFound = -1;

CFTypeID CFStringGetTypeID();

// All creators give a new string (caller releases), or null when the input is null or is not
// valid text in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
// With isExternalRepresentation, a leading byte-order mark of UTF-16/32 text is honoured and
// dropped.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStringPtr pStr,
                                           CFStringEncoding encoding);
CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);

// A constant string for a UTF-8 literal: immortal, never released, the same object for the
// same text.
CFStringRef CFStringMakeConstantString(const char* cStr);
#define CFSTR(literal) CFStringMakeConstantString("" literal "")

// Length in UTF-16 units; 0 for null.
CFIndex CFStringGetLength(CFStringRef str);
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index);
// Copies the units of `range` (which must lie inside the string) into `buffer`.
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer);

// Converts the units of `range`; stops at the first unit that the encoding cannot hold (unless
// `lossByte` is not 0, which then stands in for it) or when `maxBufLen` bytes would be passed.
// A null buffer only measures. Gives the number of units converted; `usedBufLen` the bytes.
// With isExternalRepresentation, UTF-16/32 output begins with a byte-order mark.
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen);
// The whole string plus a terminating zero (one unit of the encoding); false when a unit cannot
// be converted or the text and terminator do not fit in `bufferSize` bytes.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// Always null: the stand-in keeps no text in an 8-bit form.
const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding encoding);
// The largest number of bytes `length` units can need in `encoding` (no terminator);
// kCFNotFound for an encoding that is not available.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

// File-system representation: UTF-8 text, NUL-terminated.
Boolean CFStringGetFileSystemRepresentation(CFStringRef str, char* buffer, CFIndex maxBufLen);
CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef str);

// Compares by Unicode scalar value; kCFCompareCaseInsensitive folds case first (ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic letters). Other flags are ignored.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);

namespace CFStandIn {
// The string's text as UTF-8 (lone surrogates become U+FFFD); "" for null.
std::string StringToUTF8(CFStringRef str);
// A new string from UTF-8 text; invalid sequences give null.
CFStringRef StringFromUTF8(const std::string& text);
} // namespace CFStandIn
