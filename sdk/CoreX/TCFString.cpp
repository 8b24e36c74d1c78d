/*
 * Turns C, Pascal, UTF-16, wide and File Manager text into a held CFString and back again. Inbound
 * text goes through a SetValue overload, which empties mString, builds a new CFString and hands it
 * to Adopt. The constructors and assignments defined here forward to those setters and drop the
 * result, so IsValid is the way to learn whether they worked. Outbound text goes through the
 * GetValue overloads, and the static ToUnicode and FromUnicode chain a setter and a getter through
 * a temporary. Wide text passes through UTF-16 in both directions by way of string_t.
 */
#include "CoreX/TCFString.h"

#include "CoreX/CoreMachDebug.h"

#include <cstring>
#include <memory>

namespace {

// The encodings tried, in order, when the one asked for is missing or fails.
constexpr CFStringEncoding kPreferredEncoding[] = {
    kCFStringEncodingUTF8,          kCFStringEncodingUTF8,          kCFStringEncodingMacRoman,
    kCFStringEncodingWindowsLatin1, kCFStringEncodingISOLatin1,     kCFStringEncodingASCII,
    kCFStringEncodingNextStepLatin, kCFStringEncodingNonLossyASCII,
};

// Sizes the buffer for the worst case of the encoding, so one conversion attempt is enough. It
// fails when the text has a character the encoding lacks, and out is written only on success.
bool ConvertWith(CFStringRef str, CFIndex length, CFStringEncoding encoding, std::string& out)
{
    const CFIndex size = CFStringGetMaximumSizeForEncoding(length, encoding);
    // CoreFoundation gives a negative size when the maximum would not fit a CFIndex.
    if (size < 0)
        return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
    if (!CoreVerify(buffer != nullptr))
        return false;
    if (!CFStringGetCString(str, buffer.get(), size + 1, encoding))
        return false;
    out.assign(buffer.get());
    return true;
}

// The null test must come first, because CFGetTypeID may not be called on a null reference.
bool IsStringRef(CFTypeRef ref)
{
    return ref != nullptr && CFGetTypeID(ref) == CFStringGetTypeID();
}

} // namespace

template <>
bool T_cstring<unsigned short>::set_length(unsigned long count)
{
    // A count of 0 keeps the present buffer and merely reports whether there is one. Otherwise the
    // size is in bytes: a count of 5 takes 12, for five units and the terminator.
    if (count > 0) {
        reset();
        m_cstring = static_cast<unsigned short*>(std::malloc(count * 2 + 2));
        if (CoreVerify(m_cstring != nullptr))
            m_cstring[0] = 0;
    }
    return m_cstring != nullptr;
}

namespace CoreUnicode {

template <>
void string_t<unsigned short, wchar_t>::assign(const unsigned short* source)
{
    delete[] mBuffer;
    mBuffer = nullptr;
    mLength = 0;
    if (source == nullptr)
        return;
    std::size_t n = 0;
    while (source[n] != 0)
        ++n;
    // A surrogate pair shrinks to one character, so n + 1 elements are enough for any input.
    mBuffer = new wchar_t[n + 1];
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned short u = source[i];
        // Reading source[i + 1] stays inside the text: at the last unit it is the terminating 0,
        // which fails the range test. An unpaired surrogate takes the other branch and is copied
        // unchanged.
        if (u >= 0xD800 && u <= 0xDBFF && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF) {
            // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            mBuffer[out++] =
                static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (source[i + 1] - 0xDC00));
            ++i;
        } else {
            mBuffer[out++] = static_cast<wchar_t>(u);
        }
    }
    mBuffer[out] = 0;
    // This is the count written, not n, which is larger whenever pairs were combined.
    mLength = out;
}

template <>
void string_t<wchar_t, unsigned short>::assign(const wchar_t* source)
{
    delete[] mBuffer;
    mBuffer = nullptr;
    mLength = 0;
    if (source == nullptr)
        return;
    std::size_t n = 0;
    while (source[n] != 0)
        ++n;
    // Worst case: every character needs two units, plus the terminator.
    mBuffer = new unsigned short[n * 2 + 1];
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The unsigned cast turns a negative wchar_t into a value above 0x10FFFF, so the range
        // test below catches it too.
        auto c = static_cast<std::uint32_t>(source[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c >= 0x10000) {
            // For example, 0x1F600 becomes 0xF600; its top bits 0x3D give 0xD83D and its low ten
            // bits 0x200 give 0xDE00.
            c -= 0x10000;
            mBuffer[out++] = static_cast<unsigned short>(0xD800 + (c >> 10));
            mBuffer[out++] = static_cast<unsigned short>(0xDC00 + (c & 0x3FF));
        } else {
            mBuffer[out++] = static_cast<unsigned short>(c);
        }
    }
    mBuffer[out] = 0;
    mLength = out;
}

} // namespace CoreUnicode

TCFString::TCFString(const char* utf8)
{
    SetValue(utf8, kCFStringEncodingUTF8);
}

TCFString::TCFString(const std::string& utf8)
{
    SetValue(utf8, kCFStringEncodingUTF8);
}

TCFString::TCFString(const HFSUniStr255& name)
{
    SetValue(name);
}

TCFString::TCFString(const wchar_t* wide)
{
    SetValue(wide);
}

TCFString::TCFString(const std::wstring& wide)
{
    SetValue(wide.c_str());
}

TCFString& TCFString::operator=(const char* utf8)
{
    SetValue(utf8, kCFStringEncodingUTF8);
    return *this;
}

TCFString& TCFString::operator=(const HFSUniStr255& name)
{
    SetValue(name);
    return *this;
}

TCFString& TCFString::operator=(const wchar_t* wide)
{
    SetValue(wide);
    return *this;
}

// The CFStringCreate functions hand their caller a reference to release, so the result is
// registered as owned. A null result, meaning creation failed, leaves the holder as the setter
// emptied it.
bool TCFString::Adopt(CFStringRef made)
{
    if (made == nullptr)
        return false;
    return mString.construct(made, kCFTypeRefOwned);
}

bool TCFString::SetRef(CFStringRef ref, CFTypeRef_Ownership ownership)
{
    return mString.construct(ref, ownership);
}

bool TCFString::SetValue(const char* text, CFStringBuiltInEncodings encoding)
{
    mString.destruct();
    if (!CoreVerify(text != nullptr))
        return false;
    if (!Adopt(CFStringCreateWithCString(kCFAllocatorDefault, text, encoding))) {
        CoreMachDebugLog("TCFString::SetValue in_cstring:%s inFromThisEncoding:%d\n", text,
                         static_cast<int>(encoding));
        return false;
    }
    return true;
}

bool TCFString::SetValue(const std::string& text, CFStringBuiltInEncodings encoding)
{
    return SetValue(text.c_str(), encoding);
}

bool TCFString::SetValue(const unsigned char* pascal, CFStringBuiltInEncodings encoding)
{
    mString.destruct();
    if (!CoreVerify(pascal != nullptr))
        return false;
    return CoreVerify(Adopt(CFStringCreateWithPascalString(kCFAllocatorDefault, pascal, encoding)));
}

bool TCFString::SetValue(const HFSUniStr255& name)
{
    mString.destruct();
    // The unicode array has 255 units, so a larger length field must not be believed or the read
    // would run past it.
    const CFIndex length = name.length <= 255 ? name.length : 255;
    return CoreVerify(
        Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, length)));
}

bool TCFString::SetValue(const unsigned short* utf16)
{
    mString.destruct();
    if (!CoreVerify(utf16 != nullptr))
        return false;
    CFIndex length = 0;
    while (utf16[length] != 0)
        ++length;
    return CoreVerify(Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, utf16, length)));
}

bool TCFString::SetValue(const wchar_t* wide)
{
    // Emptied here as well, because a null argument returns before the UTF-16 overload gets to do
    // it.
    mString.destruct();
    if (!CoreVerify(wide != nullptr))
        return false;
    CoreUnicode::string_t<wchar_t, unsigned short> units(wide);
    return SetValue(units.c_str());
}

bool TCFString::IsValid() const
{
    return IsStringRef(mString.Get());
}

CFIndex TCFString::strlen() const
{
    if (!CoreVerify(IsValid()))
        return 0;
    // Counts UTF-16 units, not characters: U+1F600 counts as 2. An invalid holder gives 0, just as
    // an empty string does.
    return CFStringGetLength(mString.Get());
}

int TCFString::strcmp(CFStringRef other) const
{
    if (!CoreVerify(IsValid() && other != nullptr))
        return -1;
    return static_cast<int>(CFStringCompare(mString.Get(), other, 0));
}

int TCFString::strcmp(const char* utf8) const
{
    if (!CoreVerify(utf8 != nullptr))
        return -1;
    // Text that is not valid UTF-8 leaves this temporary empty, and the comparison then gives -1.
    // That result therefore does not prove that this string sorts first.
    TCFString other(utf8);
    return strcmp(other.Get());
}

bool TCFString::GetValue(std::string& out, CFStringBuiltInEncodings encoding) const
{
    out.clear();
    CFStringRef str = mString.Get();
    if (!IsStringRef(str))
        return false;
    const CFIndex length = CFStringGetLength(str);
    // An empty string counts as failure here, unlike in the UTF-16 and wide overloads.
    if (length <= 0)
        return false;
    // A true result does not promise the encoding asked for: "é" requested as ASCII fails here and
    // comes back from the fallback as UTF-8 bytes.
    if (encoding != kCFStringEncodingInvalidId && CFStringIsEncodingAvailable(encoding) &&
        ConvertWith(str, length, encoding, out))
        return true;
    for (CFStringEncoding fallback : kPreferredEncoding) {
        if (!CFStringIsEncodingAvailable(fallback))
            continue;
        // Only the first available fallback is tried.
        if (CoreVerify(ConvertWith(str, length, fallback, out)))
            return true;
        out.clear();
        return false;
    }
    return false;
}

bool TCFString::GetValue(unsigned char* pascal) const
{
    if (!CoreVerify(pascal != nullptr))
        return false;
    // Set before converting, so that a failure leaves a valid empty Pascal string.
    pascal[0] = 0;
    std::string text;
    if (!GetValue(text, kCFStringEncodingMacRoman))
        return false;
    // The length byte can hold no more than 255, so 300 bytes of text lose their last 45.
    const std::size_t n = text.size() < 255 ? text.size() : 255;
    pascal[0] = static_cast<unsigned char>(n);
    std::memcpy(pascal + 1, text.data(), n);
    return true;
}

bool TCFString::GetValue(HFSUniStr255& name) const
{
    name.length = 0;
    if (!IsValid())
        return false;
    CFIndex length = CFStringGetLength(mString.Get());
    if (length > 255)
        length = 255;
    CFIndex used = 0;
    // The buffer limit is in bytes, but the result counts converted UTF-16 units, which is what
    // the length field needs. No byte order mark is written, as external representation is off.
    const CFIndex converted =
        CFStringGetBytes(mString.Get(), CFRangeMake(0, length), kCFStringEncodingUnicode, 0, false,
                         reinterpret_cast<UInt8*>(name.unicode), sizeof(name.unicode), &used);
    name.length = static_cast<UInt16>(converted);
    return converted > 0;
}

bool TCFString::GetValue(const unsigned short*& utf16, CFIndex& length) const
{
    utf16 = nullptr;
    length = 0;
    if (!CoreVerify(IsValid()))
        return false;
    const CFIndex n = CFStringGetLength(mString.Get());
    auto* buffer = static_cast<unsigned short*>(std::malloc(static_cast<std::size_t>(n) * 2 + 2));
    if (!CoreVerifyNil(buffer))
        return false;
    // The size passed is in bytes, hence two per unit plus two for the terminator.
    if (!CoreVerify(CFStringGetCString(mString.Get(), reinterpret_cast<char*>(buffer), n * 2 + 2,
                                       kCFStringEncodingUnicode))) {
        std::free(buffer);
        return false;
    }
    utf16 = buffer;
    length = n;
    return true;
}

bool TCFString::GetValue(T_cstring<unsigned short>& utf16) const
{
    utf16.reset();
    if (!CoreVerify(IsValid()))
        return false;
    const CFIndex n = CFStringGetLength(mString.Get());
    // An empty string asks for one unit, because set_length(0) after the reset would allocate
    // nothing and report failure.
    if (!utf16.set_length(static_cast<unsigned long>(n > 0 ? n : 1)))
        return false;
    if (!CoreVerify(CFStringGetCString(mString.Get(), reinterpret_cast<char*>(utf16.get()),
                                       n * 2 + 2, kCFStringEncodingUnicode))) {
        utf16.reset();
        return false;
    }
    return true;
}

bool TCFString::GetValue(std::wstring& wide) const
{
    wide.clear();
    T_cstring<unsigned short> units;
    if (!GetValue(units))
        return false;
    // Both helpers free their buffers on return, so the text is copied into wide. Surrogate pairs
    // are combined on the way, which can make it shorter than strlen reports.
    CoreUnicode::string_t<unsigned short, wchar_t> widened(units.get());
    wide.assign(widened.c_str(), widened.length());
    return true;
}

bool TCFString::ToUnicode(const char* text, HFSUniStr255& name, CFStringBuiltInEncodings encoding)
{
    name.length = 0;
    if (!CoreVerify(text != nullptr))
        return false;
    TCFString str;
    // Empty text gives false, since GetValue reports failure when no unit converts.
    return str.SetValue(text, encoding) && str.GetValue(name);
}

bool TCFString::ToUnicode(const unsigned char* pascal, HFSUniStr255& name,
                          CFStringBuiltInEncodings encoding)
{
    name.length = 0;
    if (!CoreVerify(pascal != nullptr))
        return false;
    TCFString str;
    return str.SetValue(pascal, encoding) && str.GetValue(name);
}

bool TCFString::ToUnicode(const char* text, std::wstring& wide, CFStringBuiltInEncodings encoding)
{
    wide.clear();
    if (!CoreVerify(text != nullptr))
        return false;
    TCFString str;
    return str.SetValue(text, encoding) && str.GetValue(wide);
}

bool TCFString::FromUnicode(const HFSUniStr255& name, std::string& text,
                            CFStringBuiltInEncodings encoding)
{
    // No clearing of text is needed first, because GetValue clears it before any test.
    TCFString str(name);
    return str.GetValue(text, encoding);
}

bool TCFString::FromUnicode(const wchar_t* wide, std::string& text,
                            CFStringBuiltInEncodings encoding)
{
    // Cleared here because a null argument returns before GetValue is reached.
    text.clear();
    if (!CoreVerify(wide != nullptr))
        return false;
    TCFString str(wide);
    return str.GetValue(text, encoding);
}
