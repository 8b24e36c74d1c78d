#include "CoreX/CoreCString.h"

#include <algorithm>

CoreCString& CoreCString::operator=(CFStringRef text)
{
    Delete();
    if (text == nullptr)
        return *this;
    // Mac Roman holds one byte per UTF-16 unit, so the unit count bounds the text.
    const CFIndex length = std::min<CFIndex>(CFStringGetLength(text), kMaxTextLength);
    Alloc(static_cast<UInt16>(length + 1));
    CFIndex used = 0;
    const CFIndex converted =
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false,
                         reinterpret_cast<UInt8*>(mBuffer), length, &used);
    mBuffer[converted == length ? used : 0] = 0;
    return *this;
}
