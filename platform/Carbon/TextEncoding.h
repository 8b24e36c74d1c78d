// Text Encoding Converter and Script Manager stand-in.
//
// Text encodings are the platform's 32-bit values: base | variant << 16 | format << 26. The
// byte encoding supported is Mac Roman; Unicode is supported as UTF-16 (format 0, host order)
// and UTF-8 (format 2). The canonical decomposition variant (2) decomposes Mac Roman's accented
// letters into a letter and a combining mark, as the File Manager stores names; converting back
// composes them again. Other scripts and encodings fail with kTextUnsupportedEncodingErr.
#pragma once

#include "CoreFoundation/MacTypes.h"

using TextEncoding = UInt32;
using TextEncodingBase = UInt32;
using TextEncodingVariant = UInt32;
using TextEncodingFormat = UInt32;
using ScriptCode = SInt16;
using LangCode = SInt16;
using RegionCode = SInt16;
using OptionBits = UInt32;
using ByteOffset = UInt32;
using LogicalAddress = void*;
using ConstLogicalAddress = const void*;
using TextPtr = UInt8*;
using ConstTextPtr = const UInt8*;

enum : TextEncodingBase {
    kTextEncodingMacRoman = 0,
    kTextEncodingUnicodeDefault = 0x0100,
    kTextEncodingUnicodeV2_0 = 0x0103,
    kTextEncodingMacUnicode = 0x7E,
};
enum : TextEncodingVariant {
    kTextEncodingDefaultVariant = 0,
    kUnicodeCanonicalDecompVariant = 2,
};
enum : TextEncodingFormat {
    kUnicode16BitFormat = 0,
    kUnicodeUTF8Format = 2,
};
enum : UInt32 {
    kUnicodeUseLatestMapping = 0xFFFFFFFFU,
    kUnicodeUseHFSPlusMapping = 4,
};
enum : ScriptCode { smRoman = 0, kTextScriptDontCare = -128 };
enum : SInt16 { kTextLanguageDontCare = -128, kTextRegionDontCare = -128 };
enum : OptionBits {
    kUnicodeUseFallbacksMask = 0x00000001,
    kUnicodeLooseMappingsMask = 0x00000020,
};
enum : OSStatus {
    kTextUnsupportedEncodingErr = -8738,
    kTextMalformedInputErr = -8739,
    kTECNoConversionPathErr = -8749,
    kTECUnmappableElementErr = -8750,
    kTECOutputBufferFullStatus = -8785,
};

TextEncoding CreateTextEncoding(TextEncodingBase base, TextEncodingVariant variant,
                                TextEncodingFormat format);
TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding);
TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

// The text encoding of a script: the script code itself for 0..32 (only Roman converts);
// paramErr for other scripts.
OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode script, LangCode language, RegionCode region,
                                         ConstStringPtr fontName, TextEncoding* encoding);
// The system's region (Script Manager variable 40): 0, the default region.
RegionCode GetSystemRegion();

struct UnicodeMapping {
    TextEncoding unicodeEncoding;
    TextEncoding otherEncoding;
    UInt32 mappingVersion;
};
using ConstUnicodeMappingPtr = const UnicodeMapping*;

struct OpaqueTextToUnicodeInfo;
struct OpaqueUnicodeToTextInfo;
struct OpaqueTECObjectRef;
using TextToUnicodeInfo = OpaqueTextToUnicodeInfo*;
using UnicodeToTextInfo = OpaqueUnicodeToTextInfo*;
using TECObjectRef = OpaqueTECObjectRef*;

OSStatus CreateTextToUnicodeInfo(ConstUnicodeMappingPtr mapping, TextToUnicodeInfo* info);
OSStatus CreateUnicodeToTextInfo(ConstUnicodeMappingPtr mapping, UnicodeToTextInfo* info);
OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* info);
OSStatus DisposeUnicodeToTextInfo(UnicodeToTextInfo* info);

// Converts whole characters until the input ends or the next one does not fit (then
// kTECOutputBufferFullStatus, with what fitted written and counted). Offsets are not kept:
// the offset arguments may be null and the count out is 0. The output is UTF-16 units or UTF-8
// bytes as the mapping's Unicode format says.
OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo info, ByteCount sourceLength,
                                  ConstLogicalAddress source, OptionBits controlFlags,
                                  ItemCount offsetCount, const ByteOffset* offsetArray,
                                  ItemCount* offsetCountOut, ByteOffset* offsetArrayOut,
                                  ByteCount outputLength, ByteCount* sourceRead,
                                  ByteCount* unicodeLength, void* unicodeOut);
// Unmappable characters: with kUnicodeLooseMappingsMask a close ASCII spelling where one is
// known ("1/2" for U+00BD); then with kUnicodeUseFallbacksMask "?"; otherwise
// kTECUnmappableElementErr.
OSStatus ConvertFromUnicodeToText(UnicodeToTextInfo info, ByteCount sourceLength,
                                  const void* source, OptionBits controlFlags,
                                  ItemCount offsetCount, const ByteOffset* offsetArray,
                                  ItemCount* offsetCountOut, ByteOffset* offsetArrayOut,
                                  ByteCount outputLength, ByteCount* sourceRead,
                                  ByteCount* textLength, LogicalAddress textOut);

OSStatus TECCreateConverter(TECObjectRef* converter, TextEncoding from, TextEncoding to);
OSStatus TECConvertText(TECObjectRef converter, ConstTextPtr source, ByteCount sourceLength,
                        ByteCount* sourceRead, TextPtr output, ByteCount outputLength,
                        ByteCount* outputWritten);
OSStatus TECDisposeConverter(TECObjectRef converter);
