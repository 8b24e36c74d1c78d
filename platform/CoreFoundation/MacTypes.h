// Basic scalar types of the desktop platform, with the widths the system's code was written for.
// The design assumes a 32-bit machine: `long` there means 32 bits, so every type here is spelled
// with a fixed-width integer; pointers stay pointers.
#pragma once

#include <cstdint>

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;

using Boolean = unsigned char;
using OSErr = std::int16_t;
using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using FourCharCode = std::uint32_t;
using ResType = std::uint32_t;
using Fixed = std::int32_t;
using Fract = std::int32_t;
using UniChar = std::uint16_t;
using UniCharCount = std::uint32_t;
using ByteCount = std::uint32_t;
using ItemCount = std::uint32_t;
using Size = std::int32_t;
using Ptr = char*;
using Handle = char**;
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using Str15 = unsigned char[16];

struct UnsignedWide {
    UInt32 hi;
    UInt32 lo;
};

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    fnfErr = -43,
    dupFNErr = -48,
    ioErr = -36,
    eofErr = -39,
    permErr = -54,
    dirNFErr = -120,
    bdNamErr = -37,
    fnOpnErr = -38,
    wrPermErr = -61,
    notAFileErr = -1302,
    unimpErr = -4,
};

// Builds an OSType from its four characters in reading order ('TIFF' style).
constexpr OSType FOUR_CHAR_CODE(const char (&s)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(s[3]));
}
