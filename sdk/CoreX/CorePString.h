// A Pascal string (Str255) that can also be read as a C string in place.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <cstddef>

// Value type: a length byte, up to 255 characters and one more byte, so that a NUL always
// follows the text. The first 256 bytes are a toolbox Str255. Copying copies the whole storage.
//
// Characters are bytes: a Pascal string may hold a NUL, after which the C-string view ends.
class CorePString {
public:
    static constexpr unsigned kMaxLength = 255;

    CorePString() = default;
    explicit CorePString(ConstStringPtr pascal) { *this = pascal; }
    explicit CorePString(const char* text) { *this = text; }

    // Copies the length byte and the characters; null gives the empty string.
    CorePString& operator=(ConstStringPtr pascal);
    // Copies at most 255 characters; null or "" gives the empty string.
    CorePString& operator=(const char* text);

    unsigned strlen() const { return mStorage[0]; }
    unsigned string_size() const { return strlen() + 1; }

    // The text as a C string, and the whole Pascal string (length byte first).
    const char* c_str() const { return reinterpret_cast<const char*>(mStorage + 1); }
    ConstStringPtr p_str() const { return mStorage; }

    // Copies min(length, maxLength) characters into `out` as a Pascal string; `out` holds at
    // least maxLength + 1 bytes. Returns the number of characters copied.
    unsigned strcpy(StringPtr out, UInt16 maxLength) const;
    // The same, returning `out`.
    StringPtr AssignTo(StringPtr out, UInt16 maxLength) const;
    // Copies the text as a C string into `out` of `outSize` bytes, cut to fit and always
    // terminated (nothing is written when outSize is 0). True when the whole text fit.
    bool AssignTo(char* out, std::size_t outSize) const;

    // Appends the other string's characters. A result longer than 255 characters is refused:
    // the string is left unchanged and the answer is false. Null appends nothing.
    bool strcat(ConstStringPtr pascal);
    // Appends one character unless the string already holds 255 (then nothing happens).
    void strcatc(char c);

    // C-string equality of the two texts; false when the other side is null.
    bool operator==(const char* text) const;
    bool operator==(ConstStringPtr pascal) const;

private:
    void Terminate() { mStorage[mStorage[0] + 1] = 0; }

    unsigned char mStorage[kMaxLength + 2] = {};
};
