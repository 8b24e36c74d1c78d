/*
 * Tests the basic CFType rules and CFString's conversions between bytes in many encodings and
 * UTF-16 units. Owned holds most references so that they are released when a test ends or returns
 * early, Str gives them back their string type, and Bytes converts a string to an encoding for
 * comparison. Text usually goes in as bytes, is checked by its units or its order, and comes out
 * again as bytes. Malformed input must yield null instead of a partly converted string.
 */
#include "CoreFoundation/CoreFoundation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns one reference for the length of a test.
struct Owned {
    explicit Owned(CFTypeRef r) : ref(r) {}
    ~Owned()
    {
        if (ref != nullptr)
            CFRelease(ref);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    CFTypeRef ref;
};

// The cast is unchecked, so the object must really be a string. The result is borrowed and ends
// with the Owned.
CFStringRef Str(const Owned& o)
{
    return static_cast<CFStringRef>(o.ref);
}

// Converts in two passes: the first has no buffer and only measures the bytes needed, the second
// fills a string of that size. The converted count is in UTF-16 units, not bytes. With a loss byte
// of 0, conversion stops at the first character the encoding lacks.
std::string Bytes(CFStringRef s, CFStringEncoding encoding, UInt8 lossByte = 0,
                  CFIndex* converted = nullptr)
{
    CFIndex used = 0;
    const CFIndex n = CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), encoding, lossByte,
                                       false, nullptr, 0, &used);
    std::string out(static_cast<std::size_t>(used), '\0');
    CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), encoding, lossByte, false,
                     reinterpret_cast<UInt8*>(out.data()), used, &used);
    if (converted != nullptr)
        *converted = n;
    return out;
}

TEST(CFTypeTest, RetainReleaseCountsAndTypeIDs)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    CFRelease(s);

    const int one = 1;
    Owned n(CFNumberCreate(nullptr, kCFNumberIntType, &one));
    // The 4 is the byte length of "/tmp" without its terminator.
    Owned u(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>("/tmp"),
                                                    4, true));
    const std::vector<CFTypeID> ids = {CFStringGetTypeID(), CFNumberGetTypeID(),
                                       CFBooleanGetTypeID(), CFURLGetTypeID(), CFBundleGetTypeID()};
    // Starting j after i compares each pair of IDs once and never an ID with itself.
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);
    EXPECT_EQ(CFGetTypeID(n.ref), CFNumberGetTypeID());
    EXPECT_EQ(CFGetTypeID(u.ref), CFURLGetTypeID());
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    EXPECT_EQ(CFGetTypeID(CFBundleGetMainBundle()), CFBundleGetTypeID());
    EXPECT_EQ(CFGetTypeID(nullptr), 0u);

    // Constants are immortal: releasing them more often than retained does no harm.
    CFRelease(kCFBooleanTrue);
    CFRelease(CFSTR("constant"));
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    // Compares pointers: equal literals must give the same constant object, and the releases above
    // must not have destroyed it.
    EXPECT_EQ(CFSTR("constant"), CFSTR("constant"));
    EXPECT_EQ(CFStringCompare(CFSTR("constant"), CFSTR("constant"), 0), kCFCompareEqualTo);
}

TEST(CFTypeTest, DescriptionsAndTypeNames)
{
    Owned d(CFCopyDescription(kCFBooleanFalse));
    EXPECT_EQ(CFStandIn::StringToUTF8(Str(d)), "<CFBoolean>{value = false}");
    Owned t(CFCopyTypeIDDescription(CFStringGetTypeID()));
    EXPECT_EQ(CFStandIn::StringToUTF8(Str(t)), "CFString");
    // An unknown ID yields null, so there is nothing to own or release here.
    EXPECT_EQ(CFCopyTypeIDDescription(12345), nullptr);
    EXPECT_EQ(CFCopyDescription(nullptr), nullptr);
}

// The bytes go in through c_str(), so they may not contain a zero. Encodings such as UTF-16 are
// therefore tested separately.
struct EncodingCase {
    const char* name;
    CFStringEncoding encoding;
    std::string bytes;    // the text in that encoding
    std::u16string units; // the same text as UTF-16
};

TEST(CFStringTest, EncodingsRoundTrip)
{
    const std::vector<EncodingCase> cases = {
        {"ascii", kCFStringEncodingASCII, "Hi!", u"Hi!"},
        {"utf8 2-byte", kCFStringEncodingUTF8, "caf\xC3\xA9", u"caf\u00E9"},
        {"utf8 beyond BMP", kCFStringEncodingUTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"mac roman", kCFStringEncodingMacRoman, "\x8E\xA5\xDB", u"\u00E9\u2022\u20AC"},
        {"windows latin 1", kCFStringEncodingWindowsLatin1, "\x80\xE9", u"\u20AC\u00E9"},
        {"iso latin 1", kCFStringEncodingISOLatin1, "\xE9\xFF", u"\u00E9\u00FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owned s(CFStringCreateWithCString(nullptr, c.bytes.c_str(), c.encoding));
        ASSERT_NE(s.ref, nullptr);
        // Length counts UTF-16 units: the four UTF-8 bytes of U+1F600 become a surrogate pair and
        // count as 2.
        ASSERT_EQ(CFStringGetLength(Str(s)), static_cast<CFIndex>(c.units.size()));
        for (std::size_t i = 0; i < c.units.size(); ++i)
            EXPECT_EQ(CFStringGetCharacterAtIndex(Str(s), static_cast<CFIndex>(i)), c.units[i]);
        EXPECT_EQ(Bytes(Str(s), c.encoding), c.bytes);

        // The maximum size leaves out the terminator, hence the extra byte.
        std::vector<char> buffer(static_cast<std::size_t>(
            CFStringGetMaximumSizeForEncoding(CFStringGetLength(Str(s)), c.encoding) + 1));
        ASSERT_TRUE(CFStringGetCString(Str(s), buffer.data(), static_cast<CFIndex>(buffer.size()),
                                       c.encoding));
        EXPECT_EQ(std::string(buffer.data()), c.bytes);
    }
}

TEST(CFStringTest, InvalidInputAndUnmappableText)
{
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    // In order: a lead byte without its continuation, an overlong form of "/", the encoded
    // surrogate U+D800, a value above U+10FFFF, and a byte that UTF-8 never uses. Accepting the
    // overlong form would let a slash pass under a second spelling.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"})
        EXPECT_EQ(CFStringCreateWithCString(nullptr, bad, kCFStringEncodingUTF8), nullptr) << bad;
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x80", kCFStringEncodingASCII), nullptr);
    EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingNextStepLatin));
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingNextStepLatin), kCFNotFound);

    // Text that Latin 1 cannot hold: conversion stops there, or uses the loss byte.
    Owned s(CFStringCreateWithCString(nullptr,
                                      "a\xE2\x82\xAC"
                                      "b",
                                      kCFStringEncodingUTF8));
    CFIndex converted = 0;
    // The text is "a", the euro sign and "b". Without a loss byte only "a" is converted, so the
    // count is 1; with '?' all three units are used up.
    EXPECT_EQ(Bytes(Str(s), kCFStringEncodingISOLatin1, 0, &converted), "a");
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(Bytes(Str(s), kCFStringEncodingISOLatin1, '?', &converted), "a?b");
    EXPECT_EQ(converted, 3);
    char buffer[16];
    // Sixteen bytes are plenty, so the failure comes from the euro sign and not from the buffer's
    // size.
    EXPECT_FALSE(CFStringGetCString(Str(s), buffer, sizeof(buffer), kCFStringEncodingASCII));

    // A buffer one byte short of the terminator fails without writing past it.
    Owned abc(CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8));
    // "abc" needs 4 bytes with its terminator. The call is told of only 3, so the last x must
    // remain.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(CFStringGetCString(Str(abc), small, 3, kCFStringEncodingUTF8));
    EXPECT_EQ(small[3], 'x');
    EXPECT_TRUE(CFStringGetCString(Str(abc), small, 4, kCFStringEncodingUTF8));
    EXPECT_STREQ(small, "abc");
}

TEST(CFStringTest, UTF16FormsAndByteOrderMarks)
{
    // The middle two units are the surrogate pair for U+1F600. The final zero lies outside the
    // length of 3 passed below.
    const UniChar units[] = {'A', 0xD83D, 0xDE00, 0};
    Owned s(CFStringCreateWithCharacters(nullptr, units, 3));
    ASSERT_EQ(CFStringGetLength(Str(s)), 3);

    // Host-order UTF-16 through GetCString ends with a zero unit.
    UniChar out[4] = {1, 1, 1, 1};
    // The buffer's 8 bytes fit three units and a two-byte terminator exactly. It starts out filled
    // with ones, so the zero at the end must have been written by the call.
    ASSERT_TRUE(CFStringGetCString(Str(s), reinterpret_cast<char*>(out), sizeof(out),
                                   kCFStringEncodingUnicode));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out), 4),
              std::u16string(u"A\U0001F600\0", 4));

    // The expected strings need explicit lengths, because they contain zero bytes that would
    // otherwise end them early. In UTF-32 the surrogate pair becomes a single four-byte value,
    // giving 8 bytes for two characters.
    EXPECT_EQ(Bytes(Str(s), kCFStringEncodingUTF16BE), std::string("\0A\xD8\x3D\xDE\x00", 6));
    EXPECT_EQ(Bytes(Str(s), kCFStringEncodingUTF32LE), std::string("A\0\0\0\x00\xF6\x01\x00", 8));

    // A byte-order mark in external text is honoured and dropped.
    const UInt8 be[] = {0xFE, 0xFF, 0x00, 'h', 0x00, 'i'};
    Owned hi(CFStringCreateWithBytes(nullptr, be, sizeof(be), kCFStringEncodingUTF16, true));
    EXPECT_EQ(CFStandIn::StringToUTF8(Str(hi)), "hi");
    // Three bytes do not make whole 16-bit units, so creation must fail rather than drop the odd
    // byte.
    Owned odd(CFStringCreateWithBytes(nullptr, be, 3, kCFStringEncodingUTF16, false));
    EXPECT_EQ(odd.ref, nullptr);
}

TEST(CFStringTest, CompareWithAndWithoutCase)
{
    // The insensitive cases go beyond ASCII, with accented Latin and Cyrillic letters. In the last
    // case raw units would give the opposite order, since the surrogate 0xD83D is below 0xFFFD.
    struct Case {
        const char* a;
        const char* b;
        CFStringCompareFlags flags;
        CFComparisonResult expected;
    };
    const Case cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"abc", "abd", 0, kCFCompareLessThan},
        {"abc", "ab", 0, kCFCompareGreaterThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"com.apple.PhotoBooth", "COM.APPLE.photobooth", kCFCompareCaseInsensitive,
         kCFCompareEqualTo},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xD0\x96", "\xD0\xB6", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"a", "\xF0\x9F\x98\x80", 0, kCFCompareLessThan},
        // A character beyond U+FFFF sorts after the whole BMP, not among the surrogates.
        {"\xEF\xBF\xBD", "\xF0\x9F\x98\x80", 0, kCFCompareLessThan},
    };
    for (const auto& c : cases) {
        Owned a(CFStringCreateWithCString(nullptr, c.a, kCFStringEncodingUTF8));
        Owned b(CFStringCreateWithCString(nullptr, c.b, kCFStringEncodingUTF8));
        EXPECT_EQ(CFStringCompare(Str(a), Str(b), c.flags), c.expected) << c.a << " / " << c.b;
        // Swapping the operands must flip the sign. Less and greater are -1 and 1, so negating the
        // expected value gives the mirrored result and leaves equality at 0.
        EXPECT_EQ(CFStringCompare(Str(b), Str(a), c.flags),
                  static_cast<CFComparisonResult>(-c.expected));
    }
}

TEST(CFStringTest, PascalAndFileSystemForms)
{
    // The first byte is the length, and no terminator follows. 0x8A is ä in Mac Roman and takes
    // two bytes in UTF-8, so three characters become 4 bytes, or 5 with the terminator.
    const unsigned char pascal[] = {3, 'a', 0x8A, 'z'};
    Owned s(CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman));
    EXPECT_EQ(CFStandIn::StringToUTF8(Str(s)), "a\xC3\xA4z");
    char fs[8];
    ASSERT_TRUE(CFStringGetFileSystemRepresentation(Str(s), fs, sizeof(fs)));
    EXPECT_STREQ(fs, "a\xC3\xA4z");
    EXPECT_GE(CFStringGetMaximumSizeOfFileSystemRepresentation(Str(s)), 5);
}

} // namespace
