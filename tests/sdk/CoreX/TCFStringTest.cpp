/*
 * Checks the holders for Core Foundation references and the string, number and description
 * conversions built on them. Ownership is followed through retain counts; text goes through a
 * holder in one encoding and is read back in another. Setters and getters answer with a bool, so
 * the tests look at both the answer and what is left in the output, above all after a failure. The
 * last test covers assignment of a CFString to a CoreCString, which has different rules for text
 * that doesn't fit the encoding.
 */
#include "CoreX/TCFString.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using TessamoTest::LogCapture;

// Follows the retain count: creation gives 1 and the extra retain 2. Two borrowed holders leave it
// at 2, and one owned holder takes it down to 1.
TEST(TCFTypeRefTest, BorrowedReleasesNothingOwnedReleasesOnce)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
    CFRetain(s); // our own reference, so the count stays readable after the holders let go
    ASSERT_EQ(CFGetRetainCount(s), 2);
    {
        TCFString borrowed(s, kCFTypeRefBorrowed);
        T_CFTypeRef<CFStringRef> alsoBorrowed(s, kCFTypeRefBorrowed);
    }
    EXPECT_EQ(CFGetRetainCount(s), 2);
    {
        TCFString owned(s, kCFTypeRefOwned);
    }
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // Puts back the reference that the owned holder released, so the next block again has one to
    // give away and one for the test.
    CFRetain(s);
    {
        // Ownership moves with the holder: still one release in total.
        T_CFTypeRef<CFStringRef> owned(s, kCFTypeRefOwned);
        T_CFTypeRef<CFStringRef> moved(std::move(owned));
        // The source has to be empty after the move; otherwise both destructors would release the
        // same reference.
        EXPECT_EQ(owned.Get(), nullptr);
    }
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // Gives up the test's own reference, the last one.
    CFRelease(s);
}

TEST(TCFTypeRefTest, ConstructChecksTheType)
{
    const int one = 1;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &one);
    T_CFTypeRef<CFStringRef> holder;
    // The cast gets a number past the compiler, so the mismatch is found at run time by comparing
    // type identifiers. The reference is passed as borrowed, which leaves it with the test after
    // the throw.
    EXPECT_THROW(holder.construct(reinterpret_cast<CFStringRef>(number), kCFTypeRefBorrowed),
                 CFTypeRefClass::TypeException);
    EXPECT_EQ(holder.Get(), nullptr);
    // A null reference is an ordinary false here, whereas the direct type check below throws for
    // null.
    EXPECT_FALSE(holder.construct(nullptr, kCFTypeRefOwned));
    EXPECT_TRUE(holder.construct(CFSTR("x"), kCFTypeRefBorrowed));
    EXPECT_THROW(CFTypeRefClass::ThrowIfNotTypeMatch(nullptr, CFStringGetTypeID()),
                 CFTypeRefClass::TypeException);
    EXPECT_NO_THROW(CFTypeRefClass::ThrowIfNotTypeMatch(number, CFNumberGetTypeID()));
    // The untyped holder takes any reference.
    T_CFTypeRef<CFTypeRef> any;
    // Ownership of the number passes to this holder, which balances the CFNumberCreate above.
    EXPECT_TRUE(any.construct(number, kCFTypeRefOwned));
}

TEST(TCFStringTest, TextByEncodingAndFallback)
{
    TCFString s("caf\xC3\xA9 \xE2\x82\xAC");
    std::string out;
    ASSERT_TRUE(s.GetValue(out));
    EXPECT_EQ(out, "caf\xC3\xA9 \xE2\x82\xAC");
    ASSERT_TRUE(s.GetValue(out, kCFStringEncodingMacRoman));
    // Mac Roman has both characters: 0x8E is the accented e and 0xDB the euro sign.
    EXPECT_EQ(out, "caf\x8E \xDB");
    // Latin 1 has no euro sign: the text falls back to UTF-8.
    ASSERT_TRUE(s.GetValue(out, kCFStringEncodingISOLatin1));
    EXPECT_EQ(out, "caf\xC3\xA9 \xE2\x82\xAC");
    // This encoding lacks the euro sign too. The call still answers true, so the result alone
    // doesn't tell a caller that the bytes are UTF-8.
    ASSERT_TRUE(s.GetValue(out, kCFStringEncodingNextStepLatin));
    EXPECT_EQ(out, "caf\xC3\xA9 \xE2\x82\xAC");

    TCFString empty("");
    // Old contents make it visible that a false answer also clears the output.
    out = "old";
    EXPECT_FALSE(empty.GetValue(out, kCFStringEncodingInvalidId));
    EXPECT_EQ(out, "");

    TCFString roman;
    ASSERT_TRUE(roman.SetValue("\x8E", kCFStringEncodingMacRoman));
    ASSERT_TRUE(roman.GetValue(out));
    // One Mac Roman byte comes back as two, since GetValue without an encoding gives UTF-8.
    EXPECT_EQ(out, "\xC3\xA9");
}

TEST(TCFStringTest, FailedSettersLeaveTheHolderEmptyAndLog)
{
    LogCapture log;
    TCFString s("before");
    // The byte 0xFF can't occur in UTF-8, so no string can be created, and the text held before is
    // dropped.
    EXPECT_FALSE(s.SetValue("\xFF", kCFStringEncodingUTF8));
    EXPECT_EQ(s.Get(), nullptr);
    // The encoding is logged in decimal: 134217984 is 0x08000100, the value of
    // kCFStringEncodingUTF8.
    EXPECT_TRUE(log.Contains("TCFString::SetValue in_cstring:\xFF inFromThisEncoding:134217984\n"));
    EXPECT_FALSE(s.SetValue(static_cast<const char*>(nullptr)));
    // Without a string the length is 0 and a comparison answers -1, so neither call needs a check
    // beforehand.
    EXPECT_EQ(s.strlen(), 0);
    EXPECT_EQ(s.strcmp("x"), -1);
    EXPECT_TRUE(log.Contains(" code : IsValid()"));
}

TEST(TCFStringTest, CompareAndLength)
{
    TCFString s("abc");
    EXPECT_EQ(s.strlen(), 3);
    EXPECT_EQ(s.strcmp("abc"), 0);
    EXPECT_EQ(s.strcmp("abd"), -1);
    // "ab" is a prefix of "abc"; the shorter text sorts first, which makes the held one greater.
    EXPECT_EQ(s.strcmp(CFSTR("ab")), 1);
    // A null argument also gives -1, the same answer as for "less", so the sign can't be used to
    // detect it.
    EXPECT_EQ(s.strcmp(static_cast<CFStringRef>(nullptr)), -1);
}

TEST(TCFStringTest, PascalStrings)
{
    const unsigned char in[] = {4, 'n', 0x8A, 'm', 'e'};
    TCFString s;
    ASSERT_TRUE(s.SetValue(in, kCFStringEncodingMacRoman));
    unsigned char out[256];
    ASSERT_TRUE(s.GetValue(out));
    // Compares five bytes, the length byte and four characters. The Pascal getter is called
    // without an encoding and still returns the Mac Roman byte 0x8A.
    EXPECT_EQ(std::memcmp(out, in, sizeof(in)), 0);

    // Longer text is cut at 255 bytes.
    TCFString longText(std::string(300, 'x'));
    ASSERT_TRUE(longText.GetValue(out));
    // A length byte can't count beyond 255, so the 300 characters are cut and the text fills the
    // 256-byte buffer up to its last index.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 'x');
}

TEST(TCFStringTest, UnicodeNamesAreCutAt255Units)
{
    std::u16string units(300, u'a');
    // Marks both sides of the cut: index 254 holds the last unit that fits and index 255 the first
    // one dropped.
    units[254] = u'z';
    units[255] = u'y';
    CFStringRef made =
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()), 300);
    TCFString s(made, kCFTypeRefOwned);
    HFSUniStr255 name{};
    ASSERT_TRUE(s.GetValue(name));
    EXPECT_EQ(name.length, 255);
    EXPECT_EQ(name.unicode[254], u'z');

    TCFString back(name);
    EXPECT_EQ(back.strlen(), 255);

    TCFString empty("");
    EXPECT_FALSE(empty.GetValue(name));
    // The name still held 255 units from the earlier call, so a length of 0 shows that the failing
    // call resets it.
    EXPECT_EQ(name.length, 0);

    std::string text;
    HFSUniStr255 ab{2, {'A', 'B'}};
    ASSERT_TRUE(TCFString::FromUnicode(ab, text));
    EXPECT_EQ(text, "AB");
    ASSERT_TRUE(TCFString::ToUnicode("\x8A", name, kCFStringEncodingMacRoman));
    EXPECT_EQ(name.length, 1);
    EXPECT_EQ(name.unicode[0], 0xE4);
}

TEST(TCFStringTest, WideTextKeepsCharactersBeyondTheBasicPlane)
{
    // Plain wide text comes first; the values below need a wchar_t of 32 bits.
    TCFString ab(L"AB");
    std::string text;
    ASSERT_TRUE(ab.GetValue(text));
    EXPECT_EQ(text, "AB");

    // U+1F600 becomes one surrogate pair, and comes back as one wide character.
    const wchar_t wide[] = {L'x', static_cast<wchar_t>(0x1F600), L'y', 0};
    TCFString s(wide);
    // The length counts UTF-16 units: one for x, two for the pair and one for y.
    EXPECT_EQ(s.strlen(), 4);
    ASSERT_TRUE(s.GetValue(text));
    EXPECT_EQ(text, "x\xF0\x9F\x98\x80y");
    std::wstring back;
    ASSERT_TRUE(s.GetValue(back));
    EXPECT_EQ(back, std::wstring(wide));

    const unsigned short* utf16 = nullptr;
    CFIndex length = 0;
    ASSERT_TRUE(s.GetValue(utf16, length));
    EXPECT_EQ(length, 4);
    // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EXPECT_EQ(utf16[1], 0xD83D);
    EXPECT_EQ(utf16[2], 0xDE00);
    // A zero follows the text but isn't part of the length.
    EXPECT_EQ(utf16[4], 0);
    // The buffer belongs to the caller and is released with free, not with delete.
    std::free(const_cast<unsigned short*>(utf16));

    // Values that are no character become U+FFFD.
    const wchar_t bad[] = {static_cast<wchar_t>(0x110000), static_cast<wchar_t>(0xD800), 0};
    TCFString replaced(bad);
    ASSERT_TRUE(replaced.GetValue(text));
    // The first value lies one past the last code point and the second is half a surrogate pair.
    // Each becomes its own replacement character of three bytes.
    EXPECT_EQ(text, "\xEF\xBF\xBD\xEF\xBF\xBD");

    std::wstring fromText;
    ASSERT_TRUE(TCFString::ToUnicode("\xC3\xA9", fromText, kCFStringEncodingUTF8));
    EXPECT_EQ(fromText, L"\u00E9");
    ASSERT_TRUE(TCFString::FromUnicode(wide, text));
    EXPECT_EQ(text, "x\xF0\x9F\x98\x80y");
}

TEST(TCFNumberTest, ReadsIntoEachArithmeticType)
{
    const std::int64_t value = -5;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    TCFNumber number(n, kCFTypeRefOwned);
    // A filled pattern, unlike zero, shows any half of the variable that the read leaves
    // untouched.
    long asLong = 0x7777777777777777;
    ASSERT_TRUE(number.GetValue(asLong));
    EXPECT_EQ(asLong, -5); // all of the 64-bit long is written, not only its low half
    unsigned long asULong = 0x7777777777777777;
    number.GetValue(asULong);
    // The expected value passes through 32 bits: -5 becomes 4294967291, and the upper half of the
    // variable is cleared.
    EXPECT_EQ(asULong, static_cast<unsigned long>(static_cast<std::uint32_t>(-5)));
    char asChar = 0;
    ASSERT_TRUE(number.GetValue(asChar));
    EXPECT_EQ(asChar, -5);
    double asDouble = 0;
    ASSERT_TRUE(number.GetValue(asDouble));
    EXPECT_EQ(asDouble, -5.0);

    int out = 1;
    EXPECT_FALSE(TCFNumber(nullptr, kCFTypeRefBorrowed).GetValue(out));
    // Text isn't parsed: a string holding "5" is no number, and the conversion fails.
    EXPECT_FALSE(CFTypeRefClass::ConvertTo(CFSTR("5"), out));
    float f = 0;
    // The number is still alive, because the owning holder above lasts until the end of the test.
    ASSERT_TRUE(CFTypeRefClass::ConvertTo(n, f));
    EXPECT_EQ(f, -5.0f);
}

TEST(CFTypeRefClassTest, TextOfAnyValueAndTypeNames)
{
    std::string text;
    ASSERT_TRUE(CFTypeRefClass::ConvertTo(kCFBooleanTrue, text));
    // A value that isn't a string yields its description; a string yields its own text, without
    // quotes or decoration.
    EXPECT_EQ(text, "<CFBoolean>{value = true}");
    ASSERT_TRUE(CFTypeRefClass::ConvertTo(CFSTR("plain"), text));
    EXPECT_EQ(text, "plain");
    EXPECT_FALSE(CFTypeRefClass::ConvertTo(nullptr, text));
    ASSERT_TRUE(CFTypeRefClass::GetTypeDescription(CFNumberGetTypeID(), text));
    EXPECT_EQ(text, "CFNumber");

    // Pairs a type code with the expected name. Codes 0 and 15 lie just outside the range, while 5
    // and 6 lie inside it and still answer "Unknown".
    struct Case {
        CFNumberType type;
        const char* name;
    };
    const Case cases[] = {{1, "kCFNumberSInt8Type"},
                          {4, "kCFNumberSInt64Type"},
                          {5, "Unknown"},
                          {6, "Unknown"},
                          {7, "kCFNumberCharType"},
                          {10, "kCFNumberLongType"},
                          {13, "kCFNumberDoubleType"},
                          {14, "kCFNumberCFIndexType"},
                          {15, "Unknown"},
                          {0, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_STREQ(T_numeric_base::name_of(c.type), c.name) << c.type;
}

} // namespace

#include "CoreX/CoreCString.h"

namespace {

// Text that Mac Roman can't hold gives an empty string here, where TCFString::GetValue falls back
// to UTF-8. Each case starts from older text, so a failed conversion that left it in place would
// show.
TEST(CoreCStringFromCFStringTest, MacRomanTextOrEmpty)
{
    struct Case {
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\x8E"},
        {"", ""},
        {"\xE4\xB8\xAD", ""}, // not in Mac Roman
    };
    for (const auto& c : cases) {
        TCFString source(c.utf8);
        CoreCString s("previous text");
        s = source.Get();
        ASSERT_NE(s.c_str(), nullptr) << c.utf8;
        EXPECT_STREQ(s.c_str(), c.expected) << c.utf8;
    }
    CoreCString s("x");
    s = static_cast<CFStringRef>(nullptr);
    // A null source gives a null pointer, which keeps it distinct from a source that is empty.
    EXPECT_EQ(s.c_str(), nullptr);
}

} // namespace
