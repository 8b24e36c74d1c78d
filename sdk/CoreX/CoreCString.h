// Heap C strings with a capacity, and the hexadecimal and four-character-code texts built on them.
//
// CoreCString owns a buffer from array new whose size is its capacity; the buffer always holds a
// NUL, so the text is at most capacity - 1 bytes. Sizes pass through 16-bit parameters: a text
// given to a string is cut to kMaxTextLength (65,534) characters and a capacity never exceeds
// kMaxCapacity (65,535) bytes.
//
// The buffer is null only after Delete() (and after assigning a null CoreFoundation string).
// Operations that need it then throw CoreException("Nil exception pointer"), as do the formatting
// calls when their result does not fit and CoreCStringSized when an append does not fit. Nothing
// in the library catches these.
//
// Character classes (white space, hexadecimal digits) are those of the C locale, whatever the
// process locale is.
#pragma once

#include "Carbon/FSSpec.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/MacTypes.h"
#include "CoreX/CorePString.h"

#include <cstddef>
#include <string>

class CoreCString {
public:
    static constexpr UInt32 kMaxCapacity = 65535;
    static constexpr UInt32 kMaxTextLength = kMaxCapacity - 1;

    // "" in a one-byte buffer.
    CoreCString();
    // The text (null gives ""), in a buffer of at least `minimumCapacity` bytes.
    CoreCString(const char* text, UInt16 minimumCapacity = 0);
    CoreCString(const CoreCString& other);
    CoreCString(const CoreCString& other, UInt16 minimumCapacity);
    CoreCString(const CorePString& pascal, UInt16 minimumCapacity = 0);
    CoreCString(ConstStringPtr pascal, UInt16 minimumCapacity = 0);
    CoreCString(const std::string& text, UInt16 minimumCapacity);
    // The FSSpec's name; a null FSSpec gives "".
    CoreCString(const FSSpec& spec, UInt16 minimumCapacity);
    CoreCString(const FSSpec* spec, UInt16 minimumCapacity);
    // The four-character-code text of ConstructFourCharCode; the capacity is not used.
    CoreCString(UInt32 code, UInt16 unusedCapacity);
    virtual ~CoreCString();

    // Each assignment replaces the buffer with one of exactly the text's size (so a long buffer
    // shrinks). Assigning a string to itself, or a part of its own text, is safe.
    CoreCString& operator=(const char* text);
    CoreCString& operator=(const CoreCString& other);
    CoreCString& operator=(const CorePString& pascal);
    CoreCString& operator=(ConstStringPtr pascal);
    // The string's text in Mac Roman, in a buffer of its length + 1 bytes (cut to
    // kMaxTextLength). A null reference leaves no buffer; text that Mac Roman cannot hold
    // gives "".
    CoreCString& operator=(CFStringRef text);

    // Puts `text` (null gives "") into the buffer, which is replaced by one of exactly the needed
    // size (the larger of minimumCapacity and the text's size) only when the current one is
    // missing or too small.
    void Alloc(const char* text, UInt16 minimumCapacity);
    void Alloc(ConstStringPtr pascal, UInt16 minimumCapacity);
    // An empty text in a buffer of at least `capacity` bytes.
    void Alloc(UInt16 capacity) { Alloc(static_cast<const char*>(nullptr), capacity); }
    // Releases the buffer: the buffer becomes null and the capacity 0.
    void Delete();
    // Makes the text "" and keeps the buffer. Throws without a buffer.
    void Empty();

    // Copies `text` cut to capacity - 1 bytes; null gives "". Throws without a buffer.
    void safe_strcpy(const char* text);
    // Copies at most `count` characters of `text`, then NULs up to `count` bytes as strncpy
    // does, all cut to the capacity; the text always ends with a NUL. Throws without a buffer.
    void safe_strncpy(const char* text, UInt16 count);

    const char* c_str() const { return mBuffer; }
    const char* Get_const_cstring() const { return mBuffer; }
    UInt32 GetCapacity() const { return mCapacity; }

    // Appends, growing the buffer to exactly the joined size when needed; null appends nothing.
    // Throws without a buffer.
    void strcat(const char* text);
    CoreCString& operator+=(const char* text);
    CoreCString& operator+=(const CoreCString& text);
    CoreCString& operator+=(ConstStringPtr pascal);
    // Appends within the current buffer, never growing it: a text that does not fit is cut so
    // that the buffer ends full. True when the whole text was appended. Throws when the string
    // has no buffer or `text` is null.
    bool safe_strcat(const char* text);

    // printf-style formatting that replaces the text; results longer than 2048 characters throw.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats into the caller's `buffer` of `length` bytes; when the result is shorter than
    // `length` it also replaces the text, otherwise (or for a null buffer) this throws.
    void sprintf(char* buffer, UInt32 length, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The text "0x%08lx 'abcd'" for a code, its characters high byte first ('pdoc' gives
    // "0x70646f63 'pdoc'"). True when a buffer results.
    bool ConstructFourCharCode(UInt32 code);

    // The text read as a C-locale number (leading white space and a sign allowed, then as much
    // of the text as forms a number); 0 when nothing converts. Throws without a buffer.
    double AsDouble() const;

    // Copies the text into `out` of `outSize` bytes, cut to fit and always terminated (nothing is
    // written when outSize is 0). True when the whole text fit. Throws without a buffer.
    bool AssignTo(char* out, std::size_t outSize) const;
    // The text as a Pascal string of min(strlen, maxLength, 255) characters; `pascal` holds at
    // least that many bytes plus the length byte. Throws without a buffer.
    void AssignTo(StringPtr pascal, unsigned maxLength) const;
    // The same for any C string; null gives an empty Pascal string.
    static void AssignTo(StringPtr pascal, unsigned maxLength, const char* text);

    // Text equality; false when either side (this string's buffer or the argument) is null.
    bool operator==(const char* text) const;
    // Equality with the Pascal string's characters read as a C string; false for a null side.
    bool operator==(ConstStringPtr pascal) const;

    // The trims throw without a buffer.
    void trim_trailing_whitespace();
    // Moves the text down to its first non-space character; a text of only white space is left
    // unchanged.
    void trim_leading_whitespace();
    // Leading, then trailing (a text of only white space becomes "").
    void trim_trailing_and_leading_whitespace();

    // Writes the byte's two upper-case digits, then `separator` unless it is 0 (a control
    // character or a byte from 0x80 up becomes a space), then a NUL into a small buffer of the
    // calling thread, and returns that buffer.
    static const char* HexDigitPairFromByte(const unsigned char* byte, char separator);
    // Replaces the text with each byte's digit pair followed by `separator` (the last one too;
    // none when it is 0). A `maxCount` other than 0 limits the bytes encoded; so does the
    // capacity limit (16,381 bytes). A null `bytes` gives "".
    void EncodeHexString(const void* bytes, UInt32 count, UInt32 maxCount, char separator);
    // EncodeHexString with a space separator.
    void HexData(const void* bytes, UInt32 count, UInt32 maxCount);
    // Replaces a non-empty text with the hexadecimal of its own bytes, space-separated.
    // Throws without a buffer.
    void AsHexString();
    // Reads the hexadecimal digits of `hex` in pairs, either case, up to the end of the text;
    // every other character (separators of any kind and number) is skipped and an odd last digit
    // is ignored. The bytes become the text, followed by a NUL (a 00 byte ends the readable text
    // early, though the bytes behind it are stored). Returns the number of bytes decoded; null
    // `hex` gives "" and 0.
    UInt32 DecodeHexString(const char* hex);

protected:
    [[noreturn]] static void ThrowNil();
    void RequireBuffer() const;
    std::size_t TextLength() const;

    char* mBuffer = nullptr;
    UInt32 mCapacity = 0;

private:
    // Gives the string a buffer of exactly `size` bytes holding `text` (cut to fit), releasing
    // the old buffer only after the copy, so that `text` may point into it.
    void Replace(const char* text, std::size_t textLength, std::size_t size);
    void AllocBytes(const char* text, std::size_t textLength, std::size_t minimumCapacity);
};

// A CoreCString used with a fixed capacity: its strcat refuses to grow.
class CoreCStringSized : public CoreCString {
public:
    using CoreCString::operator=;

    CoreCStringSized() = default;
    // An empty string in a buffer of `capacity` bytes.
    explicit CoreCStringSized(UInt16 capacity);
    CoreCStringSized(const char* text, UInt16 minimumCapacity = 0)
        : CoreCString(text, minimumCapacity)
    {
    }
    CoreCStringSized(const CoreCStringSized& other) = default;
    CoreCStringSized(const CoreCString& other, UInt16 minimumCapacity = 0)
        : CoreCString(other, minimumCapacity)
    {
    }
    CoreCStringSized(const CorePString& pascal, UInt16 minimumCapacity = 0)
        : CoreCString(pascal, minimumCapacity)
    {
    }
    CoreCStringSized(ConstStringPtr pascal, UInt16 minimumCapacity = 0)
        : CoreCString(pascal, minimumCapacity)
    {
    }
    CoreCStringSized(const std::string& text, UInt16 minimumCapacity)
        : CoreCString(text, minimumCapacity)
    {
    }
    // The code's four characters between single quotes ("'pdoc'"), in a buffer of at least
    // `capacity` bytes.
    CoreCStringSized(UInt32 code, UInt16 capacity);
    CoreCStringSized& operator=(const CoreCStringSized& other) = default;
    ~CoreCStringSized() override;

    // Appends in place only when the joined length stays below capacity - 1 (one byte of the
    // buffer is never used); otherwise throws. Null appends nothing.
    void strcat(const char* text);
    // Ends the text at `at` when it points into the text or at its terminator; otherwise throws.
    void truncate(const char* at);
};

// Trace hook of the string code: takes anything and does nothing.
inline void AssertString_(...) {}
