/*
 * Converts between Mac Roman bytes and Unicode one character at a time, with UTF-16 units as the
 * middle form. Converter objects hold only the encodings chosen at creation, and no state passes
 * from one call to the next, so a caller resumes at the input count it got back. The public calls
 * check their arguments and share TextToUnicode and UnicodeToText. Unicode input is read whole
 * into units first, and the units used are turned back into a byte count at the end. What a create
 * call makes must go to its dispose call.
 */
#include "Carbon/TextEncoding.h"

#include "CoreFoundation/CFString.h"

#include <cstring>
#include <string>

// The text encoding is checked at creation and not read afterwards, since Mac Roman is the one
// byte encoding accepted.
struct OpaqueTextToUnicodeInfo {
    TextEncoding text;
    TextEncoding unicode;
};
struct OpaqueUnicodeToTextInfo {
    TextEncoding text;
    TextEncoding unicode;
};
// The two encodings pick the path that TECConvertText takes.
struct OpaqueTECObjectRef {
    TextEncoding from;
    TextEncoding to;
};

namespace {

// Mac Roman's accented letters and their canonical decompositions (letter, combining mark).
// U+2260 is left composed, as file-system names keep it.
struct Decomposition {
    char16_t composed;
    char16_t base;
    char16_t mark;
};
// Searched in both directions, by composed unit and by pair, with the first match winning; a new
// row must repeat neither. U+00E9 pairs with U+0065 U+0301.
constexpr Decomposition kDecompositions[] = {
    {0x00C4, 0x0041, 0x0308}, {0x00C5, 0x0041, 0x030A}, {0x00C7, 0x0043, 0x0327},
    {0x00C9, 0x0045, 0x0301}, {0x00D1, 0x004E, 0x0303}, {0x00D6, 0x004F, 0x0308},
    {0x00DC, 0x0055, 0x0308}, {0x00E1, 0x0061, 0x0301}, {0x00E0, 0x0061, 0x0300},
    {0x00E2, 0x0061, 0x0302}, {0x00E4, 0x0061, 0x0308}, {0x00E3, 0x0061, 0x0303},
    {0x00E5, 0x0061, 0x030A}, {0x00E7, 0x0063, 0x0327}, {0x00E9, 0x0065, 0x0301},
    {0x00E8, 0x0065, 0x0300}, {0x00EA, 0x0065, 0x0302}, {0x00EB, 0x0065, 0x0308},
    {0x00ED, 0x0069, 0x0301}, {0x00EC, 0x0069, 0x0300}, {0x00EE, 0x0069, 0x0302},
    {0x00EF, 0x0069, 0x0308}, {0x00F1, 0x006E, 0x0303}, {0x00F3, 0x006F, 0x0301},
    {0x00F2, 0x006F, 0x0300}, {0x00F4, 0x006F, 0x0302}, {0x00F6, 0x006F, 0x0308},
    {0x00F5, 0x006F, 0x0303}, {0x00FA, 0x0075, 0x0301}, {0x00F9, 0x0075, 0x0300},
    {0x00FB, 0x0075, 0x0302}, {0x00FC, 0x0075, 0x0308}, {0x00C0, 0x0041, 0x0300},
    {0x00C3, 0x0041, 0x0303}, {0x00D5, 0x004F, 0x0303}, {0x00FF, 0x0079, 0x0308},
    {0x0178, 0x0059, 0x0308}, {0x00C2, 0x0041, 0x0302}, {0x00CA, 0x0045, 0x0302},
    {0x00C1, 0x0041, 0x0301}, {0x00CB, 0x0045, 0x0308}, {0x00C8, 0x0045, 0x0300},
    {0x00CD, 0x0049, 0x0301}, {0x00CE, 0x0049, 0x0302}, {0x00CF, 0x0049, 0x0308},
    {0x00CC, 0x0049, 0x0300}, {0x00D3, 0x004F, 0x0301}, {0x00D4, 0x004F, 0x0302},
    {0x00D2, 0x004F, 0x0300}, {0x00DA, 0x0055, 0x0301}, {0x00DB, 0x0055, 0x0302},
    {0x00D9, 0x0055, 0x0300},
};

// Close spellings for characters Mac Roman lacks (loose mappings).
struct Loose {
    char16_t unit;
    const char* text;
};
// The spellings are ASCII, which has the same bytes in Mac Roman, so they are written without
// conversion.
constexpr Loose kLooseMappings[] = {
    {0x00BD, "1/2"}, {0x00BC, "1/4"}, {0x00BE, "3/4"}, {0x00B9, "1"}, {0x00B2, "2"},
    {0x00B3, "3"},   {0x00D7, "x"},   {0x00A6, "|"},   {0x00AD, "-"}, {0x2192, "->"},
    {0x2190, "<-"},  {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"}, {0x2015, "-"},
};

// kTextEncodingMacUnicode is 0x7E, outside the range, and needs its own test.
bool IsUnicodeBase(TextEncodingBase base)
{
    return (base >= 0x0100 && base <= 0x010F) || base == kTextEncodingMacUnicode;
}

// Matters only for Unicode output; UnicodeToText composes pairs whatever the variant of its input.
bool Decomposes(TextEncoding unicode)
{
    return GetTextEncodingVariant(unicode) == kUnicodeCanonicalDecompVariant;
}

// Both parts must match: a Unicode base with another format, such as 1, is refused.
bool SupportedUnicode(TextEncoding e)
{
    const TextEncodingFormat format = GetTextEncodingFormat(e);
    return IsUnicodeBase(GetTextEncodingBase(e)) &&
           (format == kUnicode16BitFormat || format == kUnicodeUTF8Format);
}

// Looks at the base alone, so the variant and format of a Mac Roman encoding are ignored.
bool SupportedText(TextEncoding e)
{
    return GetTextEncodingBase(e) == kTextEncodingMacRoman;
}

bool IsUTF8(TextEncoding unicode)
{
    return GetTextEncodingFormat(unicode) == kUnicodeUTF8Format;
}

// One Mac Roman byte as Unicode (one unit); false for a byte the table lacks.
bool RomanToUnit(UInt8 byte, char16_t& unit)
{
    CFStringRef s = CFStringCreateWithBytes(nullptr, &byte, 1, kCFStringEncodingMacRoman, false);
    if (s == nullptr)
        return false;
    unit = CFStringGetCharacterAtIndex(s, 0);
    CFRelease(s);
    return true;
}

// The loss byte of 0 asks for no substitute, so a unit that Mac Roman lacks converts no characters
// and gives false; byte is then not to be used.
bool UnitToRoman(char16_t unit, UInt8& byte)
{
    const UniChar u = unit;
    CFStringRef s = CFStringCreateWithCharacters(nullptr, &u, 1);
    CFIndex used = 0;
    const CFIndex n = CFStringGetBytes(s, CFRangeMake(0, 1), kCFStringEncodingMacRoman, 0, false,
                                       &byte, 1, &used);
    CFRelease(s);
    return n == 1;
}

// Gives two units for a letter in the table and the unit itself otherwise. One lookup is enough,
// as no base in the table is itself a composed letter.
std::u16string Decompose(char16_t unit)
{
    for (const auto& d : kDecompositions)
        if (d.composed == unit)
            return {d.base, d.mark};
    return {unit};
}

// Returns 0 for a pair not in the table; no composed letter is 0, so callers can test the result
// directly.
char16_t Compose(char16_t base, char16_t mark)
{
    for (const auto& d : kDecompositions)
        if (d.base == base && d.mark == mark)
            return d.composed;
    return 0;
}

// Appends to out without clearing it. Both halves of a surrogate pair must come in the same call,
// because neither has a UTF-8 form alone.
void AppendUnicode(std::string& out, const std::u16string& units, bool utf8)
{
    if (!utf8) {
        // Two bytes a unit, copied as they lie in memory, which gives host order.
        out.append(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        return;
    }
    CFStringRef s =
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                     static_cast<CFIndex>(units.size()));
    out += CFStandIn::StringToUTF8(s);
    CFRelease(s);
}

// Reads Unicode input (UTF-16 host order or UTF-8) as units; false for malformed input.
bool ReadUnicode(const void* source, ByteCount length, bool utf8, std::u16string& units)
{
    units.clear();
    // Tested before the pointer, so empty input may come with a null source.
    if (length == 0)
        return true;
    if (source == nullptr)
        return false;
    if (!utf8) {
        // An odd byte count cannot be whole UTF-16 units.
        if (length % 2 != 0)
            return false;
        units.assign(static_cast<const char16_t*>(source), length / 2);
        return true;
    }
    CFStringRef s =
        CFStringCreateWithBytes(nullptr, static_cast<const UInt8*>(source),
                                static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
    // No string means the bytes were not valid UTF-8.
    if (s == nullptr)
        return false;
    units.resize(static_cast<std::size_t>(CFStringGetLength(s)));
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)),
                          reinterpret_cast<UniChar*>(units.data()));
    CFRelease(s);
    return true;
}

// Bytes of the UTF-8 or UTF-16 form of units [0, count).
ByteCount InputBytes(const std::u16string& units, std::size_t count, bool utf8)
{
    // UTF-16 takes two bytes a unit, while UTF-8 varies and is encoded again to be measured. The
    // units U+0065 U+0301 count as 4 bytes in UTF-16 and 1 + 2 = 3 in UTF-8. The count must not
    // split a surrogate pair.
    if (!utf8)
        return static_cast<ByteCount>(count * 2);
    std::string text;
    AppendUnicode(text, units.substr(0, count), true);
    return static_cast<ByteCount>(text.size());
}

// Builds each byte's whole output in piece before writing it. Byte 0x8E is U+00E9; decomposed into
// UTF-16 it needs 4 bytes, so with 3 left nothing is written for it and the byte is not counted as
// read.
OSStatus TextToUnicode(TextEncoding unicode, ConstLogicalAddress source, ByteCount sourceLength,
                       void* out, ByteCount outLength, ByteCount* read, ByteCount* written)
{
    const auto* bytes = static_cast<const UInt8*>(source);
    auto* output = static_cast<UInt8*>(out);
    ByteCount used = 0;
    ByteCount i = 0;
    OSStatus status = noErr;
    std::string piece;
    for (; i < sourceLength; ++i) {
        char16_t unit = 0;
        if (!RomanToUnit(bytes[i], unit)) {
            status = kTECUnmappableElementErr;
            break;
        }
        piece.clear();
        AppendUnicode(piece, Decomposes(unicode) ? Decompose(unit) : std::u16string{unit},
                      IsUTF8(unicode));
        // Tested before the copy, so a decomposed pair or a UTF-8 sequence is not cut in two.
        if (used + piece.size() > outLength) {
            status = kTECOutputBufferFullStatus;
            break;
        }
        std::memcpy(output + used, piece.data(), piece.size());
        used += static_cast<ByteCount>(piece.size());
    }
    // After an early stop i is the index of the first byte not converted, and both counts still
    // describe what was done.
    if (read != nullptr)
        *read = i;
    if (written != nullptr)
        *written = used;
    return status;
}

// Tries an exact Mac Roman byte first, then a loose spelling, then "?", the last two only if their
// flags are set.
OSStatus UnicodeToText(TextEncoding unicode, const void* source, ByteCount sourceLength,
                       OptionBits flags, void* out, ByteCount outLength, ByteCount* read,
                       ByteCount* written)
{
    const bool utf8 = IsUTF8(unicode);
    std::u16string units;
    // Zeroed first, so the malformed-input return reports that nothing was read or written.
    if (read != nullptr)
        *read = 0;
    if (written != nullptr)
        *written = 0;
    if (!ReadUnicode(source, sourceLength, utf8, units))
        return kTextMalformedInputErr;
    auto* output = static_cast<UInt8*>(out);
    ByteCount used = 0;
    std::size_t i = 0;
    OSStatus status = noErr;
    std::string piece;
    while (i < units.size()) {
        std::size_t step = 1;
        char16_t unit = units[i];
        // Mac Roman has no combining marks, so a letter and its mark must be joined before the
        // lookup: U+0061 U+0308 becomes U+00E4, two units in and one byte out.
        if (i + 1 < units.size()) {
            if (const char16_t composed = Compose(unit, units[i + 1])) {
                unit = composed;
                step = 2;
            }
        }
        // A surrogate pair is one character beyond U+FFFF: never in Mac Roman.
        const bool beyondBMP = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size();
        // Taking both halves gives one "?" for the character, not two.
        if (beyondBMP)
            step = 2;
        piece.clear();
        UInt8 byte = 0;
        if (!beyondBMP && UnitToRoman(unit, byte))
            piece.push_back(static_cast<char>(byte));
        // Comes before the fallback, so with both flags U+00BD gives "1/2" and not "?".
        if (piece.empty() && (flags & kUnicodeLooseMappingsMask)) {
            for (const auto& loose : kLooseMappings)
                if (loose.unit == unit)
                    piece = loose.text;
        }
        if (piece.empty() && (flags & kUnicodeUseFallbacksMask))
            piece = "?";
        // i still points at the character, so the count read stops just before it and the caller
        // can find it.
        if (piece.empty()) {
            status = kTECUnmappableElementErr;
            break;
        }
        // The whole piece must fit: "1/2" is left out if only 2 bytes remain.
        if (used + piece.size() > outLength) {
            status = kTECOutputBufferFullStatus;
            break;
        }
        std::memcpy(output + used, piece.data(), piece.size());
        used += static_cast<ByteCount>(piece.size());
        i += step;
    }
    // Turns units back into bytes of the caller's encoding, since i counts units.
    if (read != nullptr)
        *read = InputBytes(units, i, utf8);
    if (written != nullptr)
        *written = used;
    return status;
}

} // namespace

// Packs 16, 10 and 6 bits; the masks keep an oversized part out of its neighbours. Base 0x0100,
// variant 2 and format 2 give 0x0100 | 0x20000 | 0x08000000 = 0x08020100.
TextEncoding CreateTextEncoding(TextEncodingBase base, TextEncodingVariant variant,
                                TextEncodingFormat format)
{
    return (base & 0xFFFF) | ((variant & 0x3FF) << 16) | ((format & 0x3F) << 26);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding)
{
    return encoding & 0xFFFF;
}

// The mask removes the format bits above: 0x08020100 >> 16 is 0x0802, which leaves 2.
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding)
{
    return (encoding >> 16) & 0x3FF;
}

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding)
{
    return (encoding >> 26) & 0x3F;
}

OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode script, LangCode, RegionCode, ConstStringPtr,
                                         TextEncoding* encoding)
{
    // kTextScriptDontCare is -128 and so is refused with the other negative codes.
    if (encoding == nullptr || script < 0 || script > 32)
        return paramErr;
    *encoding = static_cast<TextEncoding>(script);
    return noErr;
}

RegionCode GetSystemRegion()
{
    return 0;
}

// The result is null from the first checks until success, so an unsupported encoding leaves the
// caller with null. The mapping version is not looked at.
OSStatus CreateTextToUnicodeInfo(ConstUnicodeMappingPtr mapping, TextToUnicodeInfo* info)
{
    if (mapping == nullptr || info == nullptr)
        return paramErr;
    *info = nullptr;
    if (!SupportedText(mapping->otherEncoding) || !SupportedUnicode(mapping->unicodeEncoding))
        return kTextUnsupportedEncodingErr;
    *info = new OpaqueTextToUnicodeInfo{mapping->otherEncoding, mapping->unicodeEncoding};
    return noErr;
}

OSStatus CreateUnicodeToTextInfo(ConstUnicodeMappingPtr mapping, UnicodeToTextInfo* info)
{
    if (mapping == nullptr || info == nullptr)
        return paramErr;
    *info = nullptr;
    if (!SupportedText(mapping->otherEncoding) || !SupportedUnicode(mapping->unicodeEncoding))
        return kTextUnsupportedEncodingErr;
    *info = new OpaqueUnicodeToTextInfo{mapping->otherEncoding, mapping->unicodeEncoding};
    return noErr;
}

// Takes the address of the caller's pointer to clear it, so a second call with the same variable
// gives paramErr and does not delete twice.
OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* info)
{
    if (info == nullptr || *info == nullptr)
        return paramErr;
    delete *info;
    *info = nullptr;
    return noErr;
}

OSStatus DisposeUnicodeToTextInfo(UnicodeToTextInfo* info)
{
    if (info == nullptr || *info == nullptr)
        return paramErr;
    delete *info;
    *info = nullptr;
    return noErr;
}

OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo info, ByteCount sourceLength,
                                  ConstLogicalAddress source, OptionBits, ItemCount,
                                  const ByteOffset*, ItemCount* offsetCountOut, ByteOffset*,
                                  ByteCount outputLength, ByteCount* sourceRead,
                                  ByteCount* unicodeLength, void* unicodeOut)
{
    if (offsetCountOut != nullptr)
        *offsetCountOut = 0;
    // A null pointer is accepted where its length is 0. On this return the read and written counts
    // are left as they were.
    if (info == nullptr || (source == nullptr && sourceLength != 0) ||
        (unicodeOut == nullptr && outputLength != 0))
        return paramErr;
    return TextToUnicode(info->unicode, source, sourceLength, unicodeOut, outputLength, sourceRead,
                         unicodeLength);
}

OSStatus ConvertFromUnicodeToText(UnicodeToTextInfo info, ByteCount sourceLength,
                                  const void* source, OptionBits controlFlags, ItemCount,
                                  const ByteOffset*, ItemCount* offsetCountOut, ByteOffset*,
                                  ByteCount outputLength, ByteCount* sourceRead,
                                  ByteCount* textLength, LogicalAddress textOut)
{
    if (offsetCountOut != nullptr)
        *offsetCountOut = 0;
    // A null source is not tested here; with a length other than 0, ReadUnicode refuses it and the
    // result is kTextMalformedInputErr.
    if (info == nullptr || (textOut == nullptr && outputLength != 0))
        return paramErr;
    return UnicodeToText(info->unicode, source, sourceLength, controlFlags, textOut, outputLength,
                         sourceRead, textLength);
}

// Unlike the two create calls above, takes any pairing of supported encodings, including the same
// kind on both sides.
OSStatus TECCreateConverter(TECObjectRef* converter, TextEncoding from, TextEncoding to)
{
    if (converter == nullptr)
        return paramErr;
    *converter = nullptr;
    const bool fromOk = SupportedUnicode(from) || SupportedText(from);
    const bool toOk = SupportedUnicode(to) || SupportedText(to);
    if (!fromOk || !toOk)
        return kTECNoConversionPathErr;
    *converter = new OpaqueTECObjectRef{from, to};
    return noErr;
}

OSStatus TECConvertText(TECObjectRef converter, ConstTextPtr source, ByteCount sourceLength,
                        ByteCount* sourceRead, TextPtr output, ByteCount outputLength,
                        ByteCount* outputWritten)
{
    if (converter == nullptr || (output == nullptr && outputLength != 0))
        return paramErr;
    // Creation let in only Unicode and Mac Roman, so an encoding that is not Unicode here is Mac
    // Roman.
    const bool fromUnicode = SupportedUnicode(converter->from);
    const bool toUnicode = SupportedUnicode(converter->to);
    if (!fromUnicode && toUnicode)
        return TextToUnicode(converter->to, source, sourceLength, output, outputLength, sourceRead,
                             outputWritten);
    // Flags of 0 allow neither loose spellings nor "?", so the first unmappable character stops
    // the conversion.
    if (fromUnicode && !toUnicode)
        return UnicodeToText(converter->from, source, sourceLength, 0, output, outputLength,
                             sourceRead, outputWritten);
    if (!fromUnicode && !toUnicode) {
        // Mac Roman to Mac Roman: a copy.
        const ByteCount n = sourceLength < outputLength ? sourceLength : outputLength;
        // With nothing to copy the pointers may be null, which memcpy does not allow.
        if (n != 0)
            std::memcpy(output, source, n);
        if (sourceRead != nullptr)
            *sourceRead = n;
        if (outputWritten != nullptr)
            *outputWritten = n;
        return n < sourceLength ? OSStatus{kTECOutputBufferFullStatus} : OSStatus{noErr};
    }
    // Unicode to Unicode: whole characters, re-encoded (and decomposed when asked).
    std::u16string units;
    if (sourceRead != nullptr)
        *sourceRead = 0;
    if (outputWritten != nullptr)
        *outputWritten = 0;
    if (!ReadUnicode(source, sourceLength, IsUTF8(converter->from), units))
        return kTextMalformedInputErr;
    const bool toUTF8 = IsUTF8(converter->to);
    ByteCount used = 0;
    std::size_t i = 0;
    std::string piece;
    OSStatus status = noErr;
    while (i < units.size()) {
        // Keeps a surrogate pair together, as AppendUnicode needs; a high surrogate that ends the
        // input is taken alone.
        const std::size_t step =
            (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
        std::u16string character = units.substr(i, step);
        // Nothing is composed on this path, so input that is already decomposed stays so even for
        // the default variant.
        if (step == 1 && Decomposes(converter->to))
            character = Decompose(units[i]);
        piece.clear();
        AppendUnicode(piece, character, toUTF8);
        if (used + piece.size() > outputLength) {
            status = kTECOutputBufferFullStatus;
            break;
        }
        std::memcpy(output + used, piece.data(), piece.size());
        used += static_cast<ByteCount>(piece.size());
        i += step;
    }
    // Measured in the source encoding, which may differ from the one just written.
    if (sourceRead != nullptr)
        *sourceRead = InputBytes(units, i, IsUTF8(converter->from));
    if (outputWritten != nullptr)
        *outputWritten = used;
    return status;
}

// Takes the pointer by value, so the caller's copy is not cleared and must not be used again.
OSStatus TECDisposeConverter(TECObjectRef converter)
{
    if (converter == nullptr)
        return paramErr;
    delete converter;
    return noErr;
}
