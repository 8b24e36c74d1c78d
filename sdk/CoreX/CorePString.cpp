/*
 * Keeps a length-prefixed string and a trailing NUL in one buffer. Changes to the text move the
 * bytes, set the length byte and then call Terminate, which finds its place from that byte, so the
 * order matters. At the full length of 255 the NUL lands in the last of the 257 bytes.
 */
#include "CoreX/CorePString.h"

#include <algorithm>
#include <cstring>

CorePString& CorePString::operator=(ConstStringPtr pascal)
{
    if (pascal == mStorage)
        return *this;
    const unsigned length = pascal != nullptr ? pascal[0] : 0;
    // memmove: the source may be a part of this string's own storage.
    if (length != 0)
        std::memmove(mStorage + 1, pascal + 1, length);
    mStorage[0] = static_cast<unsigned char>(length);
    Terminate();
    return *this;
}

CorePString& CorePString::operator=(const char* text)
{
    // strnlen looks at no more than 255 bytes, so longer text is cut to what the length byte can
    // express.
    const std::size_t length = text != nullptr ? ::strnlen(text, kMaxLength) : 0;
    if (length != 0)
        std::memmove(mStorage + 1, text, length);
    mStorage[0] = static_cast<unsigned char>(length);
    Terminate();
    return *this;
}

unsigned CorePString::strcpy(StringPtr out, UInt16 maxLength) const
{
    // "Hello" with maxLength 3 gives the bytes 3, H, e, l; no NUL is added. `out` must not be
    // null.
    const unsigned count = std::min<unsigned>(strlen(), maxLength);
    std::memmove(out + 1, mStorage + 1, count);
    out[0] = static_cast<unsigned char>(count);
    return count;
}

StringPtr CorePString::AssignTo(StringPtr out, UInt16 maxLength) const
{
    strcpy(out, maxLength);
    return out;
}

bool CorePString::AssignTo(char* out, std::size_t outSize) const
{
    if (out == nullptr || outSize == 0)
        return false;
    // The length is measured to the first NUL, not taken from the length byte, so text behind an
    // embedded NUL is neither copied nor counted as cut off.
    const std::size_t textLength = std::strlen(c_str());
    const std::size_t count = std::min(textLength, outSize - 1);
    std::memmove(out, c_str(), count);
    out[count] = 0;
    return count == textLength;
}

bool CorePString::strcat(ConstStringPtr pascal)
{
    if (pascal == nullptr)
        return true;
    const unsigned extra = pascal[0];
    // 200 characters plus 55 still fit; 200 plus 56 are refused. `extra` is read before the length
    // byte changes, so a string can be appended to itself.
    if (strlen() + extra > kMaxLength)
        return false;
    std::memmove(mStorage + 1 + strlen(), pascal + 1, extra);
    mStorage[0] = static_cast<unsigned char>(strlen() + extra);
    Terminate();
    return true;
}

void CorePString::strcatc(char c)
{
    // Without this test the increment below would wrap the length byte from 255 to 0.
    if (strlen() >= kMaxLength)
        return;
    mStorage[strlen() + 1] = static_cast<unsigned char>(c);
    ++mStorage[0];
    Terminate();
}

bool CorePString::operator==(const char* text) const
{
    return text != nullptr && std::strcmp(c_str(), text) == 0;
}

bool CorePString::operator==(ConstStringPtr pascal) const
{
    if (pascal == nullptr)
        return false;
    // The copy adds the NUL that strcmp needs and a plain Pascal string need not have.
    const CorePString other(pascal);
    return std::strcmp(c_str(), other.c_str()) == 0;
}
