// A CoreFoundation string with an ownership flag, and its conversions to and from C strings in a
// chosen encoding, Pascal strings, UTF-16 buffers, wide strings and File Manager Unicode names.
#pragma once

#include "Carbon/Files.h"
#include "CoreX/CoreCFTypeRef.h"

#include <cstdlib>
#include <string>

// A NUL-terminated buffer of T from malloc, owned (and freed) by the holder.
template <class T>
class T_cstring {
public:
    T_cstring() = default;
    T_cstring(const T_cstring&) = delete;
    T_cstring& operator=(const T_cstring&) = delete;
    ~T_cstring() { reset(); }

    // A new buffer of count + 1 elements with a 0 first element (count above 0); true when the
    // holder has a buffer afterwards.
    bool set_length(unsigned long count);
    void reset()
    {
        std::free(m_cstring);
        m_cstring = nullptr;
    }
    T* get() const { return m_cstring; }

private:
    T* m_cstring = nullptr;
};

namespace CoreUnicode {

// A converted copy of a NUL-terminated text, held in an array. UTF-16 to wide combines surrogate
// pairs into one character; wide to UTF-16 writes characters beyond U+FFFF as surrogate pairs
// (an invalid character becomes U+FFFD).
template <class From, class To>
class string_t {
public:
    string_t() = default;
    explicit string_t(const From* source) { assign(source); }
    string_t(const string_t&) = delete;
    string_t& operator=(const string_t&) = delete;
    ~string_t() { delete[] mBuffer; }

    void assign(const From* source);
    const To* c_str() const { return mBuffer; }
    std::size_t length() const { return mLength; }

private:
    To* mBuffer = nullptr;
    std::size_t mLength = 0;
};

template <>
void string_t<unsigned short, wchar_t>::assign(const unsigned short* source);
template <>
void string_t<wchar_t, unsigned short>::assign(const wchar_t* source);

} // namespace CoreUnicode

class TCFString {
public:
    TCFString() = default;
    // Keeps the reference given (no type test).
    TCFString(CFStringRef ref, CFTypeRef_Ownership ownership) : mString(ref, ownership) {}
    TCFString(const char* utf8);
    TCFString(const std::string& utf8);
    TCFString(const HFSUniStr255& name);
    TCFString(const wchar_t* wide);
    TCFString(const std::wstring& wide);

    TCFString& operator=(const char* utf8);
    TCFString& operator=(const HFSUniStr255& name);
    TCFString& operator=(const wchar_t* wide);

    // Every setter lets go of the old string first; on failure the holder stays empty.
    bool SetValue(const char* text, CFStringBuiltInEncodings encoding = kCFStringEncodingUTF8);
    bool SetValue(const std::string& text,
                  CFStringBuiltInEncodings encoding = kCFStringEncodingUTF8);
    bool SetValue(const unsigned char* pascal, CFStringBuiltInEncodings encoding);
    bool SetValue(const HFSUniStr255& name);
    bool SetValue(const unsigned short* utf16);
    bool SetValue(const wchar_t* wide);
    // Takes over a new string (owned) or a borrowed one; type-checked.
    bool SetRef(CFStringRef ref, CFTypeRef_Ownership ownership);

    CFStringRef Get() const { return mString.Get(); }
    operator CFStringRef() const { return mString.Get(); }
    // Not null and a CFString.
    bool IsValid() const;

    CFIndex strlen() const;
    // -1, 0, 1 (CFStringCompare without options); -1 when this string is invalid or the other
    // null.
    int strcmp(CFStringRef other) const;
    int strcmp(const char* utf8) const;

    // The text in `encoding`, or when that is kCFStringEncodingInvalidId, not available or
    // fails, in the first available encoding of the fallback list (UTF-8). On failure the
    // output is cleared and false given.
    bool GetValue(std::string& out,
                  CFStringBuiltInEncodings encoding = kCFStringEncodingInvalidId) const;
    // A Pascal string (Str255: 256 bytes) read with Mac Roman asked for; at most 255 bytes.
    bool GetValue(unsigned char* pascal) const;
    // At most the first 255 units; false when none convert.
    bool GetValue(HFSUniStr255& name) const;
    // A new malloc'd buffer of the UTF-16 text and a 0 unit; the caller frees it.
    bool GetValue(const unsigned short*& utf16, CFIndex& length) const;
    bool GetValue(T_cstring<unsigned short>& utf16) const;
    bool GetValue(std::wstring& wide) const;

    static bool ToUnicode(const char* text, HFSUniStr255& name, CFStringBuiltInEncodings encoding);
    static bool ToUnicode(const unsigned char* pascal, HFSUniStr255& name,
                          CFStringBuiltInEncodings encoding);
    static bool ToUnicode(const char* text, std::wstring& wide, CFStringBuiltInEncodings encoding);
    static bool FromUnicode(const HFSUniStr255& name, std::string& text,
                            CFStringBuiltInEncodings encoding = kCFStringEncodingInvalidId);
    static bool FromUnicode(const wchar_t* wide, std::string& text,
                            CFStringBuiltInEncodings encoding = kCFStringEncodingInvalidId);

private:
    bool Adopt(CFStringRef made);

    T_CFTypeRef<CFStringRef> mString;
};
