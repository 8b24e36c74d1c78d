/*
 * Manages a heap buffer holding a C string and converts it to and from Pascal strings, numbers,
 * hexadecimal and four-character codes. Constructors, the growing strcat and the formatting calls
 * end in AllocBytes, which writes into the current buffer when it is large enough and otherwise
 * hands over to Replace; the assignments go straight to Replace. The hexadecimal coders build a
 * buffer of their own and swap it in. mBuffer and mCapacity change together, and methods such as
 * the trims call RequireBuffer first, because TextLength reads through the pointer.
 */
#include "CoreX/CoreCString.h"

#include "CoreX/CoreException.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr char kookup[] = "0123456789ABCDEF";

// The last pair made by HexDigitPairFromByte; one per thread, so that threads never share it.
thread_local char Digit[4];

// The bytes of a hexadecimal text grow to four per encoded byte plus a small tail.
constexpr UInt32 kMaxHexBytes = (CoreCString::kMaxCapacity - 9) / 4;

// Character classes of the C locale, so that a user's locale never changes what is trimmed or
// decoded (and a byte from 0x80 up is never passed to ctype as a negative value).
bool IsSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t BoundedLength(const char* text)
{
    return text != nullptr ? ::strnlen(text, CoreCString::kMaxTextLength) : 0;
}

} // namespace

CoreCString::CoreCString()
{
    // The cast picks the char overload; a bare nullptr would fit the Pascal one equally well.
    Alloc(static_cast<const char*>(nullptr), 0);
}

CoreCString::CoreCString(const char* text, UInt16 minimumCapacity)
{
    Alloc(text, minimumCapacity);
}

CoreCString::CoreCString(const CoreCString& other)
{
    // The copy is sized by the text, not by the other's capacity: "abc" in a 100-byte buffer is
    // copied into 4 bytes. A source without a buffer gives "".
    Alloc(other.mBuffer, 0);
}

CoreCString::CoreCString(const CoreCString& other, UInt16 minimumCapacity)
{
    Alloc(other.mBuffer, minimumCapacity);
}

CoreCString::CoreCString(const CorePString& pascal, UInt16 minimumCapacity)
{
    Alloc(pascal.p_str(), minimumCapacity);
}

CoreCString::CoreCString(ConstStringPtr pascal, UInt16 minimumCapacity)
{
    Alloc(pascal, minimumCapacity);
}

CoreCString::CoreCString(const FSSpec& spec, UInt16 minimumCapacity)
{
    Alloc(spec.name, minimumCapacity);
}

CoreCString::CoreCString(const FSSpec* spec, UInt16 minimumCapacity)
{
    if (spec != nullptr)
        Alloc(spec->name, minimumCapacity);
    else
        AllocBytes("", 0, minimumCapacity);
}

CoreCString::CoreCString(const std::string& text, UInt16 minimumCapacity)
{
    AllocBytes(text.data(), text.size(), minimumCapacity);
}

CoreCString::CoreCString(UInt32 code, UInt16 /*unusedCapacity*/)
{
    ConstructFourCharCode(code);
}

CoreCString::~CoreCString()
{
    delete[] mBuffer;
}

CoreCString& CoreCString::operator=(const char* text)
{
    // Assigning the string's own buffer changes nothing, but when both pointers are null the
    // branch still runs, so a string after Delete() gets a one-byte "".
    if (text != mBuffer || mBuffer == nullptr) {
        const std::size_t length = BoundedLength(text);
        Replace(text, length, length + 1);
    }
    return *this;
}

CoreCString& CoreCString::operator=(const CoreCString& other)
{
    if (&other != this)
        *this = other.mBuffer;
    return *this;
}

CoreCString& CoreCString::operator=(const CorePString& pascal)
{
    return *this = pascal.p_str();
}

CoreCString& CoreCString::operator=(ConstStringPtr pascal)
{
    const std::size_t length = pascal != nullptr ? pascal[0] : 0;
    Replace(pascal != nullptr ? reinterpret_cast<const char*>(pascal + 1) : nullptr, length,
            length + 1);
    return *this;
}

void CoreCString::Alloc(const char* text, UInt16 minimumCapacity)
{
    AllocBytes(text, BoundedLength(text), minimumCapacity);
}

void CoreCString::Alloc(ConstStringPtr pascal, UInt16 minimumCapacity)
{
    if (pascal == nullptr)
        AllocBytes(nullptr, 0, minimumCapacity);
    else
        AllocBytes(reinterpret_cast<const char*>(pascal + 1), pascal[0], minimumCapacity);
}

void CoreCString::AllocBytes(const char* text, std::size_t textLength, std::size_t minimumCapacity)
{
    textLength = std::min<std::size_t>(textLength, kMaxTextLength);
    // With minimumCapacity 32, a 5-character text needs 32 bytes and a 40-character one needs 41.
    const std::size_t needed =
        std::min<std::size_t>(std::max<std::size_t>(minimumCapacity, textLength + 1), kMaxCapacity);
    if (mBuffer == nullptr || needed > mCapacity) {
        Replace(text, textLength, needed);
        return;
    }
    const std::size_t count = std::min<std::size_t>(textLength, mCapacity - 1);
    if (count != 0)
        std::memmove(mBuffer, text, count);
    mBuffer[count] = 0;
}

void CoreCString::Replace(const char* text, std::size_t textLength, std::size_t size)
{
    // At least one byte leaves room for the NUL and keeps size - 1 from wrapping.
    size = std::clamp<std::size_t>(size, 1, kMaxCapacity);
    // Allocating before any member changes means that a failing new leaves the string as it was.
    char* buffer = new char[size];
    const std::size_t count = text != nullptr ? std::min(textLength, size - 1) : 0;
    if (count != 0)
        std::memcpy(buffer, text, count);
    buffer[count] = 0;
    delete[] mBuffer;
    mBuffer = buffer;
    mCapacity = static_cast<UInt32>(size);
}

void CoreCString::Delete()
{
    delete[] mBuffer;
    mBuffer = nullptr;
    mCapacity = 0;
}

void CoreCString::ThrowNil()
{
    throw CoreException("Nil exception pointer");
}

void CoreCString::RequireBuffer() const
{
    // Without a buffer mCapacity is 0, and the mCapacity - 1 in callers such as safe_strcpy would
    // wrap to a huge limit.
    if (mBuffer == nullptr)
        ThrowNil();
}

std::size_t CoreCString::TextLength() const
{
    return std::strlen(mBuffer);
}

void CoreCString::Empty()
{
    RequireBuffer();
    mBuffer[0] = 0;
}

void CoreCString::safe_strcpy(const char* text)
{
    RequireBuffer();
    const std::size_t count = text != nullptr ? ::strnlen(text, mCapacity - 1) : 0;
    if (count != 0)
        std::memmove(mBuffer, text, count);
    mBuffer[count] = 0;
}

void CoreCString::safe_strncpy(const char* text, UInt16 count)
{
    RequireBuffer();
    const std::size_t limit = std::min<std::size_t>(count, mCapacity - 1);
    const std::size_t copied = text != nullptr ? ::strnlen(text, limit) : 0;
    if (copied != 0)
        std::memmove(mBuffer, text, copied);
    // In a 10-byte buffer, count 6 and "abc" copy 3 bytes and clear 3 more; the last line then
    // writes a NUL at index 6, one byte past what strncpy would touch.
    std::memset(mBuffer + copied, 0, limit - copied);
    mBuffer[limit] = 0;
}

void CoreCString::strcat(const char* text)
{
    RequireBuffer();
    if (text == nullptr)
        return;
    // The joined text is built apart first: `text` may be a part of this string.
    std::string joined(mBuffer, TextLength());
    joined.append(text, BoundedLength(text));
    AllocBytes(joined.data(), joined.size(), 0);
}

CoreCString& CoreCString::operator+=(const char* text)
{
    strcat(text);
    return *this;
}

CoreCString& CoreCString::operator+=(const CoreCString& text)
{
    strcat(text.mBuffer);
    return *this;
}

CoreCString& CoreCString::operator+=(ConstStringPtr pascal)
{
    if (pascal == nullptr) {
        strcat(nullptr);
    } else {
        const CorePString text(pascal);
        strcat(text.c_str());
    }
    return *this;
}

bool CoreCString::safe_strcat(const char* text)
{
    RequireBuffer();
    if (text == nullptr)
        ThrowNil();
    const std::size_t length = TextLength();
    const std::size_t extra = std::strlen(text);
    // A capacity of 8 holding "abc" has 8 - 1 - 3 = 4 bytes left, so appending "defghi" gives
    // "abcdefg" and false.
    const std::size_t count = std::min<std::size_t>(extra, mCapacity - 1 - length);
    if (count != 0)
        std::memmove(mBuffer + length, text, count);
    mBuffer[length + count] = 0;
    return count == extra;
}

void CoreCString::printf(const char* format, ...)
{
    if (format == nullptr)
        ThrowNil();
    // Formatting apart from the buffer lets an argument be this string's own text and leaves the
    // old text in place when the call throws.
    char scratch[2050];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(scratch, sizeof(scratch), format, args);
    va_end(args);
    if (length < 0 || length > 2048)
        ThrowNil();
    Alloc(scratch, 0);
}

void CoreCString::sprintf(char* buffer, UInt32 length, const char* format, ...)
{
    if (buffer == nullptr || format == nullptr)
        ThrowNil();
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, length, format, args);
    va_end(args);
    // A result of exactly `length` characters has lost its last one to the NUL, so a length of 8
    // accepts at most 7. After a throw the caller's buffer may hold the cut text, while this
    // string is unchanged.
    if (written < 0 || static_cast<UInt32>(written) >= length)
        ThrowNil();
    Alloc(buffer, 0);
}

bool CoreCString::ConstructFourCharCode(UInt32 code)
{
    // Dropping the old buffer makes the new one fit exactly: 'pdoc' gives 17 characters in 18
    // bytes. A zero byte in the code ends the text early, as Alloc measures up to the first NUL.
    Delete();
    printf("0x%08lx '%c%c%c%c'", static_cast<unsigned long>(code), static_cast<char>(code >> 24),
           static_cast<char>(code >> 16), static_cast<char>(code >> 8), static_cast<char>(code));
    return mBuffer != nullptr;
}

double CoreCString::AsDouble() const
{
    RequireBuffer();
    // strtod_l under the C locale reads exactly what "%lf" reads in the C locale (white space,
    // sign, decimals, exponents, hex, inf and nan, overflow to HUGE_VAL), whatever locale the
    // user or a thread has chosen: texts here always use a decimal point.
    static const locale_t sCLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The locale is made once, on the first call; if that failed, the static stays null and later
    // calls return 0 as well.
    if (sCLocale == static_cast<locale_t>(nullptr))
        return 0;
    char* end = nullptr;
    const double value = ::strtod_l(mBuffer, &end, sCLocale);
    return end != mBuffer ? value : 0;
}

bool CoreCString::AssignTo(char* out, std::size_t outSize) const
{
    RequireBuffer();
    if (out == nullptr || outSize == 0)
        return false;
    const std::size_t length = TextLength();
    // "hello" into 4 bytes becomes "hel" and gives false; outSize - 1 cannot wrap, as 0 was turned
    // away above.
    const std::size_t count = std::min(length, outSize - 1);
    std::memmove(out, mBuffer, count);
    out[count] = 0;
    return count == length;
}

void CoreCString::AssignTo(StringPtr pascal, unsigned maxLength) const
{
    RequireBuffer();
    AssignTo(pascal, maxLength, mBuffer);
}

void CoreCString::AssignTo(StringPtr pascal, unsigned maxLength, const char* text)
{
    if (pascal == nullptr)
        return;
    const std::size_t limit = std::min<std::size_t>(maxLength, CorePString::kMaxLength);
    const std::size_t count = text != nullptr ? ::strnlen(text, limit) : 0;
    if (count != 0)
        std::memmove(pascal + 1, text, count);
    // Written last: when `text` starts at `pascal` itself, the characters have to move up one
    // place before the length byte covers the first.
    pascal[0] = static_cast<unsigned char>(count);
}

bool CoreCString::operator==(const char* text) const
{
    return mBuffer != nullptr && text != nullptr && std::strcmp(mBuffer, text) == 0;
}

bool CoreCString::operator==(ConstStringPtr pascal) const
{
    if (mBuffer == nullptr || pascal == nullptr)
        return false;
    const CorePString text(pascal);
    return std::strcmp(mBuffer, text.c_str()) == 0;
}

void CoreCString::trim_trailing_whitespace()
{
    RequireBuffer();
    std::size_t length = TextLength();
    while (length > 0 && IsSpace(static_cast<unsigned char>(mBuffer[length - 1])))
        mBuffer[--length] = 0;
}

void CoreCString::trim_leading_whitespace()
{
    RequireBuffer();
    if (!IsSpace(static_cast<unsigned char>(mBuffer[0])))
        return;
    const std::size_t length = TextLength();
    std::size_t first = 0;
    while (first < length && IsSpace(static_cast<unsigned char>(mBuffer[first])))
        ++first;
    if (first == length)
        return;
    // The extra byte carries the NUL along: "  ab" has length 4 and first 2, so 3 bytes move.
    std::memmove(mBuffer, mBuffer + first, length - first + 1);
}

void CoreCString::trim_trailing_and_leading_whitespace()
{
    trim_leading_whitespace();
    trim_trailing_whitespace();
}

// The result, "" for a null pointer, lasts until the next call on the same thread.
const char* CoreCString::HexDigitPairFromByte(const unsigned char* byte, char separator)
{
    if (byte == nullptr) {
        Digit[0] = 0;
        return Digit;
    }
    Digit[0] = kookup[*byte >> 4];
    Digit[1] = kookup[*byte & 0x0F];
    if (separator != 0) {
        // As a signed char a byte from 0x80 up is negative, so one comparison catches it and the
        // control characters.
        Digit[2] = static_cast<signed char>(separator) < ' ' ? ' ' : separator;
        Digit[3] = 0;
    } else {
        Digit[2] = 0;
    }
    return Digit;
}

void CoreCString::EncodeHexString(const void* bytes, UInt32 count, UInt32 maxCount, char separator)
{
    if (maxCount != 0 && count >= maxCount)
        count = maxCount;
    if (bytes == nullptr)
        count = 0;
    // The limit is (65535 - 9) / 4 = 16381, and 16381 * 4 + 9 = 65533 stays within kMaxCapacity.
    count = std::min(count, kMaxHexBytes);

    // Built in a new buffer: `bytes` may be this string's own text.
    const std::size_t size = static_cast<std::size_t>(count) * 4 + 9;
    char* buffer = new char[size];
    char* out = buffer;
    const auto* in = static_cast<const unsigned char*>(bytes);
    for (UInt32 i = 0; i < count; ++i) {
        // Each pair is copied out at once because the next call overwrites the shared thread
        // buffer. Bytes 1 and 2 with a space give "01 02 ".
        const char* pair = HexDigitPairFromByte(in + i, separator);
        const std::size_t pairLength = std::strlen(pair);
        std::memcpy(out, pair, pairLength);
        out += pairLength;
    }
    *out = 0;
    delete[] mBuffer;
    mBuffer = buffer;
    mCapacity = static_cast<UInt32>(size);
}

void CoreCString::HexData(const void* bytes, UInt32 count, UInt32 maxCount)
{
    EncodeHexString(bytes, count, maxCount, ' ');
}

void CoreCString::AsHexString()
{
    RequireBuffer();
    const std::size_t length = TextLength();
    if (length != 0)
        EncodeHexString(mBuffer, static_cast<UInt32>(length), 0, ' ');
}

UInt32 CoreCString::DecodeHexString(const char* hex)
{
    std::size_t digits = 0;
    for (const char* p = hex; p != nullptr && *p != 0; ++p) {
        if (HexValue(static_cast<unsigned char>(*p)) >= 0)
            ++digits;
    }
    const std::size_t count = std::min<std::size_t>(digits / 2, kMaxCapacity - 9);

    // Built in a new, zeroed buffer: every byte is followed by a NUL, and `hex` may be this
    // string's own text.
    const std::size_t size = count + 9;
    char* buffer = new char[size]();
    std::size_t written = 0;
    int high = -1;
    // For null `hex` count is 0, so the first test ends the loop before p is read. The same test
    // drops an odd last digit: "4 1,5" has 3 digits, count 1, and stops after 0x41.
    for (const char* p = hex; written < count && *p != 0; ++p) {
        const int value = HexValue(static_cast<unsigned char>(*p));
        if (value < 0)
            continue;
        // high keeps the first digit of a pair, across any separators, until the second arrives;
        // -1 means none is waiting. Digits 4 and 1 make (4 << 4) | 1 = 0x41.
        if (high < 0) {
            high = value;
        } else {
            buffer[written++] = static_cast<char>((high << 4) | value);
            high = -1;
        }
    }
    delete[] mBuffer;
    mBuffer = buffer;
    mCapacity = static_cast<UInt32>(size);
    return static_cast<UInt32>(written);
}

CoreCStringSized::CoreCStringSized(UInt16 capacity) : CoreCString()
{
    Alloc(capacity);
}

CoreCStringSized::CoreCStringSized(UInt32 code, UInt16 capacity) : CoreCString()
{
    const char text[] = {'\'',
                         static_cast<char>(code >> 24),
                         static_cast<char>(code >> 16),
                         static_cast<char>(code >> 8),
                         static_cast<char>(code),
                         '\'',
                         0};
    // The six characters and the NUL need 7 bytes, so a smaller capacity is raised to 7 unless a
    // zero byte ends the text sooner.
    Alloc(text, capacity);
}

CoreCStringSized::~CoreCStringSized() = default;

void CoreCStringSized::strcat(const char* text)
{
    RequireBuffer();
    if (text == nullptr)
        return;
    const std::size_t length = TextLength();
    const std::size_t extra = std::strlen(text);
    // With capacity 10 and 4 characters held, 4 more pass (9 < 10) and 5 more throw. The test
    // comes before the copy, so a throw leaves the text intact.
    if (length + extra + 1 >= mCapacity)
        ThrowNil();
    std::memmove(mBuffer + length, text, extra);
    mBuffer[length + extra] = 0;
}

void CoreCStringSized::truncate(const char* at)
{
    RequireBuffer();
    // Compared as integers, since ordering pointers into different arrays is unspecified in C++
    // and `at` may point anywhere.
    const auto start = reinterpret_cast<std::uintptr_t>(mBuffer);
    const auto where = reinterpret_cast<std::uintptr_t>(at);
    if (at == nullptr || where < start || where > start + TextLength())
        ThrowNil();
    mBuffer[where - start] = 0;
}
