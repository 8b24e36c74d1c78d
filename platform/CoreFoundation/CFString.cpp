/*
 * Stores text as immutable UTF-16 units and converts it to and from byte encodings. Incoming bytes
 * go through Decode, which sends UTF-8 to DecodeUTF8, handles UTF-16/32 itself and looks single
 * bytes up in tables; the resulting units become a new object in MakeString. Output runs the other
 * way through CFStringGetBytes, which CFStringGetCString builds on. The state shared between calls
 * is the set of iconv tables, built once on first need, and the map of constant strings, guarded
 * by a mutex. Surrogate pairs are put together in one place, ScalarAt, for output and comparison
 * alike.
 */
#include "CoreFoundation/CFString.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The object behind CFStringRef. Its units may include lone surrogates, since UTF-16 input is
// taken without checking pairs, so code that reads them has to cope with that.
struct __CFString final : CFStandIn::CFObject {
    explicit __CFString(std::u16string text, bool immortal = false)
        : CFObject(kCFStandInTypeIDString, immortal), mUnits(std::move(text))
    {
    }

    std::string Description() const override { return CFStandIn::StringToUTF8(this); }
    // The cast is unchecked: the caller must already know that `other` is a string. Units are
    // compared one by one, with no folding or normalisation.
    bool Equals(const CFObject& other) const override
    {
        return mUnits == static_cast<const __CFString&>(other).mUnits;
    }

    // Const, so a reference obtained through UnitsOf stays valid and unchanged for as long as the
    // object lives, and reading it needs no lock.
    const std::u16string mUnits;
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Writes one unit below 0x10000 and a surrogate pair from there up. U+1F600 less 0x10000 is
// 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give 0xDE00. The value must
// already be at most 0x10FFFF, or the high half would leave the surrogate range.
void AppendScalar(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Strict UTF-8: overlong forms, surrogates and values above U+10FFFF are refused.
std::optional<std::u16string> DecodeUTF8(const UInt8* p, std::size_t n)
{
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes gives one unit and one of four bytes
    // gives two, so there are never more units than bytes.
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const UInt8 b = p[i];
        char32_t c = 0;
        std::size_t extra = 0;
        // The smallest value that needs a sequence of this length. Anything lower is an overlong
        // form: C0 80 would decode to 0, which is below 0x80 and so refused.
        char32_t minimum = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) in lead position, or a lead byte of 0xF8 and
            // above.
            return std::nullopt;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // input is refused before it is read.
        if (i + extra >= n)
            return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const UInt8 t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits. For E2 82 AC, c goes from 0x2 to 0x82 to
            // 0x20AC.
            c = (c << 6) | (t & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        AppendScalar(out, c);
        i += extra + 1;
    }
    return out;
}

// The scalar at `i` (combining a surrogate pair); `width` gets 1 or 2. A lone surrogate gives
// itself with width 1.
char32_t ScalarAt(const std::u16string& s, std::size_t i, std::size_t end, std::size_t& width)
{
    const char16_t u = s[i];
    // The partner must lie before `end`, not merely inside the string, so a range that stops in
    // the middle of a pair sees a lone high surrogate. For D83D DE00 the sum is 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (IsHighSurrogate(u) && i + 1 < end && IsLowSurrogate(s[i + 1])) {
        width = 2;
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    width = 1;
    return u;
}

// Encodes one scalar in one to four bytes; U+20AC gives E2 82 AC. Surrogates are not checked for
// here and would come out as three bytes of invalid UTF-8, so callers replace them or stop first.
void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A single-byte encoding: each byte's character (0xFFFF when the byte is undefined) and the
// reverse map, built once from iconv by converting every byte alone.
struct ByteTable {
    // Starts zero-filled; BuildTable refills it with 0xFFFF, because zero is the real character of
    // byte 0 and cannot mark an undefined one.
    std::array<char16_t, 256> toUnicode{};
    std::map<char16_t, UInt8> fromUnicode;
    // Stays false when iconv does not know the encoding; TableFor then reports the encoding as
    // missing.
    bool available = false;
};

// The encodings named here are the ones TableFor builds, so the null result is not passed to
// BuildTable. A new single-byte encoding has to be added in both places.
const char* IconvName(CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman:
        return "MACINTOSH";
    case kCFStringEncodingWindowsLatin1:
        return "CP1252";
    case kCFStringEncodingISOLatin1:
        return "ISO-8859-1";
    case kCFStringEncodingASCII:
        return "ASCII";
    default:
        return nullptr;
    }
}

ByteTable BuildTable(const char* name)
{
    ByteTable table;
    table.toUnicode.fill(0xFFFF);
    // The byte order is named explicitly so that iconv writes no byte-order mark and the two
    // output bytes can be joined low byte first below.
    iconv_t cd = ::iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    // The descriptor is reset before each byte, so that a failed or stateful conversion cannot
    // affect the next one.
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        // Larger than one unit on purpose: a byte that expands to several units then shows up in
        // the length check instead of failing for lack of room.
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof(out);
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv refuses a byte that has no character, such as 0x80 in ASCII. Its entry keeps the
        // 0xFFFF mark and it gets no reverse entry.
        if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            continue;
        if (sizeof(out) - outLeft != 2)
            continue; // not one UTF-16 unit: treated as undefined
        const char16_t unit = static_cast<char16_t>(out[0] | (out[1] << 8));
        table.toUnicode[static_cast<std::size_t>(b)] = unit;
        // emplace keeps the first entry, so if two bytes gave the same character the lower byte
        // would be used for output.
        table.fromUnicode.emplace(unit, static_cast<UInt8>(b));
    }
    ::iconv_close(cd);
    table.available = true;
    return table;
}

// Gives the table of a single-byte encoding, or null for other encodings and for those iconv could
// not open. The first call builds the whole set; afterwards the map is only read, so lookups need
// no lock and the returned pointer stays valid.
const ByteTable* TableFor(CFStringEncoding encoding)
{
    static std::once_flag once;
    static std::map<CFStringEncoding, ByteTable>* tables = nullptr;
    std::call_once(once, [] {
        // Never freed, so strings can still be converted while static objects are being destroyed
        // at exit.
        tables = new std::map<CFStringEncoding, ByteTable>();
        for (CFStringEncoding e : {kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1,
                                   kCFStringEncodingISOLatin1, kCFStringEncodingASCII})
            (*tables)[e] = BuildTable(IconvName(e));
    });
    const auto it = tables->find(encoding);
    if (it == tables->end() || !it->second.available)
        return nullptr;
    return &it->second;
}

enum class Wide { None, UTF16, UTF32 };

// How a UTF-16 or UTF-32 encoding lays out its units. A kind of None means the encoding is UTF-8,
// single-byte or unknown.
struct WideForm {
    Wide kind = Wide::None;
    bool bigEndian = false;
    bool hostOrder = false; // no explicit byte order: host order, or the byte-order mark
};

// For the encodings without a fixed order, bigEndian holds the host's order as a default, which
// Decode may override from a byte-order mark. kCFStringEncodingUnicode has the same value as UTF16
// and takes that case.
WideForm WideFormOf(CFStringEncoding encoding)
{
    const bool hostBig = std::endian::native == std::endian::big;
    switch (encoding) {
    case kCFStringEncodingUTF16:
        return {Wide::UTF16, hostBig, true};
    case kCFStringEncodingUTF16BE:
        return {Wide::UTF16, true, false};
    case kCFStringEncodingUTF16LE:
        return {Wide::UTF16, false, false};
    case kCFStringEncodingUTF32:
        return {Wide::UTF32, hostBig, true};
    case kCFStringEncodingUTF32BE:
        return {Wide::UTF32, true, false};
    case kCFStringEncodingUTF32LE:
        return {Wide::UTF32, false, false};
    default:
        return {};
    }
}

// Takes the most significant byte first whatever the layout. The bytes 34 12 read as little-endian
// visit index 1, then 0, and give 0x1234.
UInt32 ReadUnit(const UInt8* p, std::size_t width, bool bigEndian)
{
    UInt32 v = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t index = bigEndian ? k : width - 1 - k;
        v = (v << 8) | p[index];
    }
    return v;
}

// The inverse of ReadUnit: it peels off the lowest byte first. Writing 0x1234 big-endian puts 34
// at index 1, then 12 at index 0.
void WriteUnit(UInt8* p, UInt32 v, std::size_t width, bool bigEndian)
{
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t index = bigEndian ? width - 1 - k : k;
        p[index] = static_cast<UInt8>(v & 0xFF);
        v >>= 8;
    }
}

// Turns bytes into UTF-16 units, or gives nothing at all when any part is invalid; there is no
// partial result. `external` allows a leading byte-order mark to be dropped; without it the mark
// stays in the text as U+FEFF.
std::optional<std::u16string> Decode(const UInt8* bytes, std::size_t n, CFStringEncoding encoding,
                                     bool external)
{
    if (encoding == kCFStringEncodingUTF8) {
        if (external && n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            n -= 3;
        }
        return DecodeUTF8(bytes, n);
    }
    const WideForm form = WideFormOf(encoding);
    if (form.kind != Wide::None) {
        const std::size_t width = form.kind == Wide::UTF16 ? 2 : 4;
        // A trailing fraction of a unit makes the whole text invalid.
        if (n % width != 0)
            return std::nullopt;
        bool bigEndian = form.bigEndian;
        // Only encodings without a fixed order look for a mark. In the BE and LE forms a leading
        // U+FEFF is ordinary text.
        if (form.hostOrder && external && n >= width) {
            // The mark is read as big-endian whatever the host is. FE FF gives 0xFEFF and means
            // big-endian; FF FE gives 0xFFFE and means little-endian. In UTF-32 the swapped mark
            // FF FE 00 00 reads as 0xFFFE0000.
            const UInt32 bom = ReadUnit(bytes, width, true);
            if (bom == 0xFEFF || bom == (width == 2 ? 0xFFFEu : 0xFFFE0000u)) {
                bigEndian = bom == 0xFEFF;
                bytes += width;
                n -= width;
            }
        }
        std::u16string out;
        out.reserve(n / width);
        for (std::size_t i = 0; i < n; i += width) {
            const UInt32 v = ReadUnit(bytes + i, width, bigEndian);
            if (width == 2) {
                // Units are copied as they are, so unpaired surrogates are accepted here, while
                // the UTF-32 branch refuses them.
                out.push_back(static_cast<char16_t>(v));
            } else {
                if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                    return std::nullopt;
                AppendScalar(out, v);
            }
        }
        return out;
    }
    const ByteTable* table = TableFor(encoding);
    if (table == nullptr)
        return std::nullopt;
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = table->toUnicode[bytes[i]];
        // One undefined byte rejects the whole text.
        if (u == 0xFFFF)
            return std::nullopt;
        out.push_back(u);
    }
    return out;
}

// The new object is handed to the caller, who has to release it. It is not immortal, unlike those
// from CFStringMakeConstantString.
CFStringRef MakeString(std::u16string units)
{
    return new __CFString(std::move(units));
}

// Does no null check, so callers test `str` first. The reference must not outlive the string.
const std::u16string& UnitsOf(CFStringRef str)
{
    return str->mUnits;
}

// Compares the length with what is left after the location rather than adding the two, because the
// sum of two large values could overflow. In a string of 5 units, location 5 with length 0 passes
// and location 4 with length 2 does not.
bool RangeInside(CFStringRef str, CFRange range)
{
    const auto length = static_cast<CFIndex>(UnitsOf(str).size());
    return range.location >= 0 && range.length >= 0 && range.location <= length &&
           range.length <= length - range.location;
}

// Maps one unit to one unit, so folding never changes how many units are compared. Units outside
// the ranges below come back unchanged.
char16_t FoldCase(char16_t u)
{
    if (u >= 'A' && u <= 'Z')
        return static_cast<char16_t>(u + 32);
    if (u < 0x80)
        return u;
    // In these Latin-1, Greek and Cyrillic blocks the small letter lies 32 above the capital: 0xC0
    // becomes 0xE0. 0xD7 is the multiplication sign and 0x3A2 is unassigned, so both are left out.
    if ((u >= 0xC0 && u <= 0xDE && u != 0xD7) || (u >= 0x391 && u <= 0x3AB && u != 0x3A2) ||
        (u >= 0x410 && u <= 0x42F))
        return static_cast<char16_t>(u + 32);
    // These Cyrillic capitals sit before the main alphabet, with their small letters 80 above:
    // 0x401 becomes 0x451.
    if (u >= 0x400 && u <= 0x40F)
        return static_cast<char16_t>(u + 80);
    if (u >= 0x100 && u <= 0x17F && u != 0x130 && u != 0x131 && u != 0x138 && u != 0x149 &&
        u != 0x17F) {
        // Latin Extended-A pairs upper/lower as even/odd, except in two runs where odd is upper.
        const bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
        const bool odd = (u & 1) != 0;
        // Equal means that the unit has its run's uppercase parity. 0x100 is even in an even-upper
        // run and becomes 0x101; 0x139 is odd in an odd-upper run and becomes 0x13A; 0x13A itself
        // does not match and stays.
        if (odd == oddUpper)
            return static_cast<char16_t>(u + 1);
    }
    return u;
}

} // namespace

CFTypeID CFStringGetTypeID()
{
    return kCFStandInTypeIDString;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    // A null pointer is accepted with a count of zero, which is empty text rather than an error.
    if (numBytes < 0 || (bytes == nullptr && numBytes != 0))
        return nullptr;
    auto units =
        Decode(bytes, static_cast<std::size_t>(numBytes), encoding, isExternalRepresentation != 0);
    if (!units)
        return nullptr;
    return MakeString(std::move(*units));
}

// Finds the length, leaves out the terminator and passes the rest on as non-external, so a leading
// byte-order mark is kept as a character.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding)
{
    if (cStr == nullptr)
        return nullptr;
    const WideForm form = WideFormOf(encoding);
    std::size_t n = 0;
    if (form.kind == Wide::None) {
        n = std::strlen(cStr);
    } else {
        // Wide text ends at a zero unit of its own width.
        const std::size_t width = form.kind == Wide::UTF16 ? 2 : 4;
        const auto* p = reinterpret_cast<const UInt8*>(cStr);
        // Tests whole units because wide text is full of zero bytes: "A" in UTF-16LE is 41 00. The
        // byte order passed does not matter, as zero reads the same either way.
        while (ReadUnit(p + n, width, false) != 0)
            n += width;
    }
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   static_cast<CFIndex>(n), encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (chars == nullptr && numChars != 0))
        return nullptr;
    std::u16string units;
    units.reserve(static_cast<std::size_t>(numChars));
    for (CFIndex i = 0; i < numChars; ++i)
        units.push_back(static_cast<char16_t>(chars[i]));
    return MakeString(std::move(units));
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStringPtr pStr,
                                           CFStringEncoding encoding)
{
    if (pStr == nullptr)
        return nullptr;
    // The first byte is the length, 0 to 255, and the text follows it. No terminator is needed,
    // and zero bytes within that length are part of the text.
    return CFStringCreateWithBytes(alloc, pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer)
{
    return CFStringCreateWithCString(alloc, buffer, kCFStringEncodingUTF8);
}

// Copies the units into a separate object, so even a copy of a constant string is an ordinary one
// that must be released.
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str)
{
    if (str == nullptr)
        return nullptr;
    return MakeString(UnitsOf(str));
}

CFStringRef CFStringMakeConstantString(const char* cStr)
{
    static std::mutex mutex;
    static auto* constants = new std::map<std::string, CFStringRef>();
    if (cStr == nullptr)
        return nullptr;
    // Held across both the lookup and the insertion; otherwise two threads could each make an
    // object for the same text and break the promise of one object per text.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = constants->find(cStr);
    if (it != constants->end())
        return it->second;
    auto units = DecodeUTF8(reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr));
    // Text that is not valid UTF-8 gives an empty constant, not null, and that result is
    // remembered under the original bytes.
    CFStringRef made = new __CFString(units ? std::move(*units) : std::u16string(), true);
    constants->emplace(cStr, made);
    return made;
}

CFIndex CFStringGetLength(CFStringRef str)
{
    return str != nullptr ? static_cast<CFIndex>(UnitsOf(str).size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index)
{
    // An index out of range gives 0, which a caller cannot tell from a real U+0000 in the text.
    if (str == nullptr || index < 0 || index >= CFStringGetLength(str))
        return 0;
    return UnitsOf(str)[static_cast<std::size_t>(index)];
}

// A null argument or a range that is not inside the string leaves the buffer untouched, with no
// sign of failure. The buffer must have room for range.length units.
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer)
{
    if (str == nullptr || buffer == nullptr || !RangeInside(str, range))
        return;
    const auto& units = UnitsOf(str);
    for (CFIndex i = 0; i < range.length; ++i)
        buffer[i] = units[static_cast<std::size_t>(range.location + i)];
}

CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen)
{
    if (usedBufLen != nullptr)
        *usedBufLen = 0;
    // The availability check also guarantees that TableFor gives a table in the last branch below,
    // where the pointer is used without a test.
    if (str == nullptr || !RangeInside(str, range) || !CFStringIsEncodingAvailable(encoding))
        return 0;
    const auto& units = UnitsOf(str);
    const auto begin = static_cast<std::size_t>(range.location);
    const auto end = begin + static_cast<std::size_t>(range.length);
    // When only measuring there is no limit, and maxBufLen is ignored. A negative maxBufLen counts
    // as no room.
    const std::size_t limit =
        buffer != nullptr ? static_cast<std::size_t>(std::max<CFIndex>(maxBufLen, 0)) : SIZE_MAX;
    std::size_t used = 0;
    std::size_t i = begin;
    UInt8 scratch[4];
    // Writes all of the bytes or none, so a full buffer never ends in part of a UTF-8 sequence or
    // of a wide unit.
    auto put = [&](const UInt8* bytes, std::size_t count) {
        if (used + count > limit)
            return false;
        if (buffer != nullptr)
            std::memcpy(buffer + used, bytes, count);
        used += count;
        return true;
    };

    const WideForm form = WideFormOf(encoding);
    if (form.kind != Wide::None) {
        const std::size_t width = form.kind == Wide::UTF16 ? 2 : 4;
        // The mark counts towards the bytes used but not towards the units converted. If it does
        // not fit, nothing is written and both counts are 0.
        if (isExternalRepresentation && form.hostOrder) {
            WriteUnit(scratch, 0xFEFF, width, form.bigEndian);
            if (!put(scratch, width))
                return 0;
        }
        while (i < end) {
            std::size_t step = 1;
            UInt32 value = units[i];
            // UTF-16 output copies unit by unit, lone surrogates included, and may stop between
            // the halves of a pair when the buffer is full. UTF-32 needs the combined scalar, and
            // then `step` becomes 2.
            if (width == 4) {
                value = ScalarAt(units, i, end, step);
                if (value >= 0xD800 && value <= 0xDFFF) {
                    if (lossByte == 0)
                        break;
                    value = lossByte;
                }
            }
            WriteUnit(scratch, value, width, form.bigEndian);
            if (!put(scratch, width))
                break;
            i += step;
        }
    } else if (encoding == kCFStringEncodingUTF8) {
        std::string bytes;
        while (i < end) {
            std::size_t step = 1;
            char32_t c = ScalarAt(units, i, end, step);
            if (c >= 0xD800 && c <= 0xDFFF) {
                if (lossByte == 0)
                    break;
                // The loss byte is treated as a character and encoded like any other, so the
                // output remains valid UTF-8; a value of 0x80 or more takes two bytes.
                c = lossByte;
            }
            bytes.clear();
            AppendUTF8(bytes, c);
            // `i` advances only after the bytes are stored, so the returned count covers just the
            // characters that were written.
            if (!put(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()))
                break;
            i += step;
        }
    } else {
        const ByteTable* table = TableFor(encoding);
        while (i < end) {
            std::size_t step = 1;
            UInt8 byte = lossByte;
            // The table is keyed by single units, so neither half of a surrogate pair is looked up
            // as a combined character.
            const auto it = table->fromUnicode.find(units[i]);
            if (it != table->fromUnicode.end()) {
                byte = it->second;
            } else {
                if (lossByte == 0)
                    break;
                ScalarAt(units, i, end, step); // one loss byte per character, not per unit
            }
            if (!put(&byte, 1))
                break;
            i += step;
        }
    }
    if (usedBufLen != nullptr)
        *usedBufLen = static_cast<CFIndex>(used);
    return static_cast<CFIndex>(i - begin);
}

// Success means that each unit was converted. Room for the terminator is held back first: "é" in
// UTF-8 takes 2 bytes, so a buffer of 3 works and one of 2 fails.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    if (str == nullptr || buffer == nullptr || bufferSize <= 0)
        return false;
    const WideForm form = WideFormOf(encoding);
    const CFIndex terminator = form.kind == Wide::UTF16 ? 2 : form.kind == Wide::UTF32 ? 4 : 1;
    if (bufferSize < terminator)
        return false;
    const CFIndex length = CFStringGetLength(str);
    CFIndex used = 0;
    // The loss byte is 0, so an unconvertible character stops the conversion and shows up as a
    // short count.
    const CFIndex converted =
        CFStringGetBytes(str, CFRangeMake(0, length), encoding, 0, false,
                         reinterpret_cast<UInt8*>(buffer), bufferSize - terminator, &used);
    if (converted != length) {
        // On failure the buffer begins with a terminator and reads as empty; bytes after it may
        // still hold part of the text.
        std::memset(buffer, 0, static_cast<std::size_t>(terminator));
        return false;
    }
    std::memset(buffer + used, 0, static_cast<std::size_t>(terminator));
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding)
{
    return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0 || !CFStringIsEncodingAvailable(encoding))
        return kCFNotFound;
    const WideForm form = WideFormOf(encoding);
    if (form.kind == Wide::UTF16)
        return length * 2;
    if (form.kind == Wide::UTF32)
        return length * 4;
    if (encoding == kCFStringEncodingUTF8)
        return length * 3; // a pair of units is 4 bytes, a single unit at most 3
    return length;
}

// For a single-byte encoding the answer depends on whether the system's iconv could open it, and
// the first such question builds the tables.
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding)
{
    if (encoding == kCFStringEncodingUTF8 || WideFormOf(encoding).kind != Wide::None)
        return true;
    return TableFor(encoding) != nullptr;
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef str, char* buffer, CFIndex maxBufLen)
{
    return CFStringGetCString(str, buffer, maxBufLen, kCFStringEncodingUTF8);
}

// The extra byte is for the terminating zero, which the encoding maximum leaves out. A null string
// gives 1.
CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef str)
{
    return CFStringGetMaximumSizeForEncoding(CFStringGetLength(str), kCFStringEncodingUTF8) + 1;
}

// Gives an order as well as equality. Null counts as empty, so it equals an empty string and comes
// before any other.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options)
{
    const std::u16string empty;
    const auto& x = a != nullptr ? UnitsOf(a) : empty;
    const auto& y = b != nullptr ? UnitsOf(b) : empty;
    const bool fold = (options & kCFCompareCaseInsensitive) != 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < x.size() && j < y.size()) {
        std::size_t wi = 1;
        std::size_t wj = 1;
        // Whole scalars are compared because unit order differs: U+1F600 starts with 0xD83D, which
        // is below 0xFF5E, yet the character must sort after U+FF5E.
        char32_t cx = ScalarAt(x, i, x.size(), wi);
        char32_t cy = ScalarAt(y, j, y.size(), wj);
        if (fold) {
            if (cx < 0x10000)
                cx = FoldCase(static_cast<char16_t>(cx));
            if (cy < 0x10000)
                cy = FoldCase(static_cast<char16_t>(cy));
        }
        if (cx != cy)
            return cx < cy ? kCFCompareLessThan : kCFCompareGreaterThan;
        i += wi;
        j += wj;
    }
    // One string is a prefix of the other, and the longer one is the greater: "ab" comes before
    // "abc".
    if (i < x.size())
        return kCFCompareGreaterThan;
    if (j < y.size())
        return kCFCompareLessThan;
    return kCFCompareEqualTo;
}

namespace CFStandIn {

std::string StringToUTF8(CFStringRef str)
{
    std::string out;
    if (str == nullptr)
        return out;
    const auto& units = UnitsOf(str);
    for (std::size_t i = 0; i < units.size();) {
        std::size_t width = 1;
        char32_t c = ScalarAt(units, i, units.size(), width);
        // A lone surrogate has no UTF-8 form, so such a string does not survive a round trip
        // through StringFromUTF8.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        AppendUTF8(out, c);
        i += width;
    }
    return out;
}

// Works from the size of the text, not from a terminator, so zero bytes inside it are kept.
CFStringRef StringFromUTF8(const std::string& text)
{
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

} // namespace CFStandIn
