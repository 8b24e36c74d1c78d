/*
 * Checks the two string classes on their text, their capacity and their behaviour at the limits.
 * Each test builds its own strings, calls one group of operations and compares text and capacity,
 * often from a table of cases. Failures that throw are turned into text by ThrownMessage, so they
 * compare like any other result. Pascal strings are built and read by small helpers, and some
 * inputs are sized exactly so that AddressSanitizer can notice a read past their end. The number
 * tests run one table twice, in the default locale and in one with a decimal comma.
 */
#include "CoreX/CoreCString.h"
#include "CoreX/CoreException.h"
#include "CoreX/CorePString.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CORECSTRING_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The check is nested
// because a preprocessor without __has_feature could not parse it as part of the outer condition.
#define CORECSTRING_TEST_LSAN 1
#endif
#endif
#if defined(CORECSTRING_TEST_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The text of a CoreException thrown by `call`, or "" when nothing was thrown.
std::string ThrownMessage(const std::function<void()>& call)
{
    // Other exception types pass through and fail the test. A CoreException with an empty message
    // would look the same as no exception, so callers compare against the exact text.
    try {
        call();
    } catch (const CoreException& e) {
        return e.Message();
    }
    return "";
}

// Builds a length byte followed by the characters, without a terminator. The text must be at most
// 255 characters, because a longer length would be cut to its low byte.
std::vector<unsigned char> Pascal(const std::string& text)
{
    std::vector<unsigned char> out(text.size() + 1);
    out[0] = static_cast<unsigned char>(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

std::string PascalText(const unsigned char* pascal)
{
    // Takes the length from the first byte, so neither a missing terminator nor a zero byte within
    // the text matters.
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// A heap copy of `text` exactly as long as it is, so that AddressSanitizer sees any read past
// its terminator.
std::unique_ptr<char[]> ExactCopy(const std::string& text)
{
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

TEST(CoreCStringCapacity, GrowsOnlyWhenNeededAndAssignmentShrinksToTheText)
{
    const CoreCString empty;
    EXPECT_STREQ(empty.c_str(), "");
    // The capacity includes the terminator, so an empty text needs 1.
    EXPECT_EQ(empty.GetCapacity(), 1u);

    CoreCString s("abc", 10);
    EXPECT_EQ(s.GetCapacity(), 10u);
    // 3 + 4 characters and the terminator need 8 bytes, which fit in 10. The next append makes 7 +
    // 16 + 1 = 24, so the buffer has to grow.
    s += "1234";
    EXPECT_EQ(s.GetCapacity(), 10u) << "a text that fits keeps the buffer";
    s.strcat("5678901234567890");
    EXPECT_STREQ(s.c_str(), "abc12345678901234567890");
    EXPECT_EQ(s.GetCapacity(), 24u) << "grown to exactly the joined size";
    s = "x";
    EXPECT_STREQ(s.c_str(), "x");
    EXPECT_EQ(s.GetCapacity(), 2u);

    // The requested capacity is a minimum: "hello" needs 6 bytes, so 4 is raised.
    s.Alloc("hello", 4);
    EXPECT_STREQ(s.c_str(), "hello");
    EXPECT_EQ(s.GetCapacity(), 6u);
    s.Alloc(40);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.GetCapacity(), 40u);
    // Alloc with a text that fits keeps the 40 bytes, whereas the assignment of "x" above shrank
    // the buffer to 2.
    s.Alloc("kept", 0);
    EXPECT_EQ(s.GetCapacity(), 40u);
}

TEST(CoreCStringCapacity, EveryConstructorTakesItsText)
{
    const CorePString pascal("name");
    const std::vector<unsigned char> raw = Pascal("raw");
    // The spare capacity of 30 shows that a plain copy takes room for just the text, 6 + 1 = 7.
    const CoreCString source("copied", 30);
    struct Case {
        const char* what;
        CoreCString string;
        const char* text;
        UInt32 capacity;
    };
    // Each string is constructed directly inside its table entry. The capacity argument is a
    // minimum, so 0 gives exactly the text and its terminator: "name" takes 5 and "std" takes 4.
    const Case cases[] = {
        {"C string", CoreCString("abc"), "abc", 4},
        {"null C string", CoreCString(static_cast<const char*>(nullptr), 5), "", 5},
        {"copy takes the text, not the capacity", CoreCString(source), "copied", 7},
        {"copy with a capacity", CoreCString(source, 12), "copied", 12},
        {"CorePString", CoreCString(pascal, 0), "name", 5},
        {"Pascal string", CoreCString(raw.data(), 8), "raw", 8},
        {"null Pascal string", CoreCString(static_cast<ConstStringPtr>(nullptr)), "", 1},
        {"std::string", CoreCString(std::string("std"), 0), "std", 4},
    };
    // The reference matters: copying an entry would copy its string, and a copy drops spare
    // capacity, so 12 would become 7.
    for (const Case& c : cases) {
        EXPECT_STREQ(c.string.c_str(), c.text) << c.what;
        EXPECT_EQ(c.string.GetCapacity(), c.capacity) << c.what;
    }
}

TEST(CoreCStringCapacity, TextsAreCutAtTheSixteenBitLimit)
{
    // 70000 characters are more than a 16-bit count can express. The text is cut without an
    // exception, and the last byte stays reserved for the terminator.
    const std::string huge(70000, 'q');
    CoreCString s(huge.c_str());
    EXPECT_EQ(std::strlen(s.c_str()), CoreCString::kMaxTextLength);
    EXPECT_EQ(s.GetCapacity(), CoreCString::kMaxCapacity);

    CoreCString joined(std::string(65000, 'a'), 0);
    // The joined text would have 66000 characters. The old 65000 stay whole and just the appended
    // part is cut, as the characters on both sides of the seam show.
    joined.strcat(std::string(1000, 'b').c_str());
    EXPECT_EQ(std::strlen(joined.c_str()), CoreCString::kMaxTextLength);
    EXPECT_EQ(joined.c_str()[64999], 'a');
    EXPECT_EQ(joined.c_str()[65000], 'b');
}

TEST(CoreCStringCapacity, OwnTextCanBeAssignedAndAppended)
{
    CoreCString s("abcdef");
    // The source lies inside the buffer that the assignment replaces, so the text has to be copied
    // before the old buffer is released or overwritten.
    s = s.c_str() + 2;
    EXPECT_STREQ(s.c_str(), "cdef");
    s = s;
    EXPECT_STREQ(s.c_str(), "cdef");
    // The source and the destination are the same text. Its length must be fixed before copying,
    // because the first appended character overwrites the terminator that ends the source.
    s.strcat(s.c_str());
    EXPECT_STREQ(s.c_str(), "cdefcdef");
    s.Alloc(s.c_str() + 4, 0);
    EXPECT_STREQ(s.c_str(), "cdef");
    // Here the source lies in the old buffer while far more room is requested, so the old buffer
    // must outlive the copy.
    s.Alloc(s.c_str() + 1, 100);
    EXPECT_STREQ(s.c_str(), "def");
}

TEST(CoreCStringCopy, BoundedCopiesAndAppendsStayInTheBuffer)
{
    // Six bytes hold five characters and the terminator, so "abcdefgh" is cut to "abcde". A null
    // source empties the text.
    CoreCString s("", 6);
    s.safe_strcpy("abcdefgh");
    EXPECT_STREQ(s.c_str(), "abcde");
    s.safe_strcpy(nullptr);
    EXPECT_STREQ(s.c_str(), "");

    s.safe_strncpy("abcdef", 3);
    EXPECT_STREQ(s.c_str(), "abc") << "count limits the copy";
    s.safe_strncpy("ab", 4);
    // Compares five bytes because EXPECT_STREQ would stop at the first NUL. Bytes 2 and 3 are the
    // padding, which replaces the old 'c', and byte 4 is the terminator.
    EXPECT_EQ(std::memcmp(s.c_str(), "ab\0\0\0", 5), 0) << "padded with NULs up to count";
    // A count beyond the buffer is limited by the capacity of 6, so five characters remain.
    s.safe_strncpy("abcdefgh", 200);
    EXPECT_STREQ(s.c_str(), "abcde");

    CoreCString exact("ab", 6);
    // The result says whether the whole text was added: 2 + 3 characters just fit. When they do
    // not, as with "cdefg" below, the part that fits is still appended and the answer is false.
    EXPECT_TRUE(exact.safe_strcat("cde"));
    EXPECT_STREQ(exact.c_str(), "abcde");
    EXPECT_FALSE(exact.safe_strcat("f")) << "a full buffer takes nothing more";
    CoreCString cut("ab", 6);
    EXPECT_FALSE(cut.safe_strcat("cdefg"));
    EXPECT_STREQ(cut.c_str(), "abcde");
    EXPECT_EQ(cut.GetCapacity(), 6u);
    // A null source throws here, although safe_strcpy treats null as an empty text.
    EXPECT_EQ(ThrownMessage([&] { cut.safe_strcat(nullptr); }), "Nil exception pointer");
}

TEST(CoreCStringCopy, AppendOperatorsTakeEachKindOfText)
{
    CoreCString s("a");
    const std::vector<unsigned char> pascal = Pascal("pq");
    s += CoreCString("b");
    s += pascal.data();
    // The casts choose between the overloads for C and Pascal strings. A null of either kind adds
    // nothing.
    s += static_cast<const char*>(nullptr);
    s += static_cast<ConstStringPtr>(nullptr);
    EXPECT_STREQ(s.c_str(), "abpq");
}

TEST(CoreCStringSized, AppendsRefuseToGrow)
{
    CoreCStringSized s(8);
    EXPECT_EQ(s.GetCapacity(), 8u);
    s.strcat("abc");
    s.strcat("def");
    EXPECT_STREQ(s.c_str(), "abcdef");
    // Six characters, one more and the terminator would take exactly 8 bytes, yet the append is
    // refused: the joined text must leave one byte of the capacity spare. The earlier join to
    // "abcdef" took 7.
    EXPECT_EQ(ThrownMessage([&] { s.strcat("g"); }), "Nil exception pointer");
    EXPECT_STREQ(s.c_str(), "abcdef") << "a refused append changes nothing";
    EXPECT_EQ(s.GetCapacity(), 8u);
}

TEST(CoreCStringSized, TruncateOnlyWithinTheText)
{
    CoreCStringSized s("abcdef", 20);
    // A pointer is accepted from the start of the text up to its terminator, where cutting changes
    // nothing.
    s.truncate(s.c_str() + 6);
    EXPECT_STREQ(s.c_str(), "abcdef") << "at the terminator";
    s.truncate(s.c_str() + 3);
    EXPECT_STREQ(s.c_str(), "abc");
    // After the cut to "abc", offset 4 is past the terminator. It still lies in the 20-byte
    // buffer, so the text's length is the limit and not the capacity.
    EXPECT_EQ(ThrownMessage([&] { s.truncate(s.c_str() + 4); }), "Nil exception pointer");
    // Holds the same characters at another address, which shows that the position is checked and
    // not the content.
    const char elsewhere[] = "abc";
    EXPECT_EQ(ThrownMessage([&] { s.truncate(elsewhere); }), "Nil exception pointer");
    EXPECT_EQ(ThrownMessage([&] { s.truncate(nullptr); }), "Nil exception pointer");
    EXPECT_STREQ(s.c_str(), "abc");
}

TEST(CoreCStringFormat, PrintfReplacesTheTextUpToItsLimit)
{
    CoreCString s("old");
    s.printf("%d-%s", 42, "x");
    EXPECT_STREQ(s.c_str(), "42-x");

    // 2048 characters is the longest result accepted. One more throws and leaves the string as it
    // was.
    const std::string longest(2048, 'z');
    s.printf("%s", longest.c_str());
    EXPECT_EQ(s.c_str(), longest);
    const std::string tooLong(2049, 'z');
    EXPECT_EQ(ThrownMessage([&] { s.printf("%s", tooLong.c_str()); }), "Nil exception pointer");
    EXPECT_EQ(s.c_str(), longest) << "a refused format leaves the text";
}

TEST(CoreCStringFormat, SprintfNeedsRoomInTheCallersBuffer)
{
    CoreCString s("old");
    char buffer[6];
    // The result goes both to the caller's buffer and into the string. "abcde" with its terminator
    // fills the 6 bytes exactly, and "abcdef" would need 7.
    s.sprintf(buffer, sizeof(buffer), "%s", "abcde");
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_STREQ(s.c_str(), "abcde");
    EXPECT_EQ(ThrownMessage([&] { s.sprintf(buffer, sizeof(buffer), "%s", "abcdef"); }),
              "Nil exception pointer");
    EXPECT_STREQ(s.c_str(), "abcde");
    EXPECT_EQ(ThrownMessage([&] { s.sprintf(nullptr, 10, "x"); }), "Nil exception pointer");
}

TEST(CoreCStringFourCharCode, TextShowsTheNumberAndTheCharactersHighByteFirst)
{
    struct Case {
        UInt32 code;
        const char* text;
        const char* quoted;
    };
    // The high byte comes first in both forms: 'v', 'i', 'd' and 'e' are 0x76, 0x69, 0x64 and
    // 0x65, hence 0x76696465.
    const Case cases[] = {
        {FOUR_CHAR_CODE("vide"), "0x76696465 'vide'", "'vide'"},
        {FOUR_CHAR_CODE("pdoc"), "0x70646f63 'pdoc'", "'pdoc'"},
        {FOUR_CHAR_CODE("2vuy"), "0x32767579 '2vuy'", "'2vuy'"},
        {FOUR_CHAR_CODE("TIFF"), "0x54494646 'TIFF'", "'TIFF'"},
    };
    for (const Case& c : cases) {
        CoreCString s("previous text");
        EXPECT_TRUE(s.ConstructFourCharCode(c.code));
        EXPECT_STREQ(s.c_str(), c.text);
        EXPECT_STREQ(CoreCString(c.code, 99).c_str(), c.text);
        // The sized class gives just the quoted characters, without the number that CoreCString
        // puts in front, and keeps the requested capacity.
        const CoreCStringSized sized(c.code, 32);
        EXPECT_STREQ(sized.c_str(), c.quoted);
        EXPECT_EQ(sized.GetCapacity(), 32u);
    }
}

TEST(CoreCStringHex, EncodeWritesDigitPairsAndSeparators)
{
    // Covers a leading zero digit, letter digits, a zero byte that must not end the data, and a
    // byte that would be negative as a signed char.
    const unsigned char bytes[] = {0x01, 0xAB, 0x00, 0xFF};
    struct Case {
        UInt32 count;
        UInt32 maxCount;
        char separator;
        const char* text;
    };
    // A maxCount of 0 means no limit, otherwise the smaller of the two counts applies. The
    // separator also follows the last pair. A separator of 0 writes none, while a tab or 0x80 is
    // replaced by a space.
    const Case cases[] = {
        {2, 0, ' ', "01 AB "},
        {4, 0, ' ', "01 AB 00 FF "},
        {4, 3, '-', "01-AB-00-"},
        {4, 4, 0, "01AB00FF"},
        {2, 9, ':', "01:AB:"},
        {2, 0, '\t', "01 AB "},
        {2, 0, static_cast<char>(0x80), "01 AB "},
        {0, 0, ' ', ""},
    };
    for (const Case& c : cases) {
        CoreCString s;
        s.EncodeHexString(bytes, c.count, c.maxCount, c.separator);
        EXPECT_STREQ(s.c_str(), c.text) << c.count << "/" << c.maxCount;
    }

    CoreCString data;
    data.HexData(bytes, 2, 0);
    EXPECT_STREQ(data.c_str(), "01 AB ");
    // The buffer is sized at four bytes for each input byte plus nine, here 17, although the text
    // fills just 6 of them.
    EXPECT_EQ(data.GetCapacity(), 2u * 4 + 9);
    data.HexData(nullptr, 5, 0);
    EXPECT_STREQ(data.c_str(), "");

    const unsigned char byte = 0x5C;
    EXPECT_STREQ(CoreCString::HexDigitPairFromByte(&byte, 0), "5C");
    EXPECT_STREQ(CoreCString::HexDigitPairFromByte(&byte, ','), "5C,");
    EXPECT_STREQ(CoreCString::HexDigitPairFromByte(&byte, '\n'), "5C ");
}

TEST(CoreCStringHex, EncodeIsCutAtTheCapacityLimit)
{
    // 20000 bytes would need 4 × 20000 + 9 = 80009 bytes of buffer, beyond the 16-bit limit.
    const std::vector<unsigned char> bytes(20000, 0x7E);
    CoreCString s;
    s.HexData(bytes.data(), static_cast<UInt32>(bytes.size()), 0);
    EXPECT_LE(s.GetCapacity(), CoreCString::kMaxCapacity);
    // Each byte takes two digits and a separator, so a length divisible by 3 means that no pair
    // was cut in half. The number of encoded bytes is the sizing rule solved for the largest
    // capacity.
    EXPECT_EQ(std::strlen(s.c_str()) % 3, 0u);
    EXPECT_EQ(std::strlen(s.c_str()) / 3, (CoreCString::kMaxCapacity - 9) / 4);
}

TEST(CoreCStringHex, AsHexStringEncodesItsOwnText)
{
    CoreCString s("AB");
    // Source and destination are the same string, so its text must be read before the buffer is
    // replaced. 'A' is 0x41 and 'B' is 0x42.
    s.AsHexString();
    EXPECT_STREQ(s.c_str(), "41 42 ");
    CoreCString empty("", 5);
    // An empty text is left as it is, buffer included: the capacity stays 5.
    empty.AsHexString();
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.GetCapacity(), 5u);
}

TEST(CoreCStringHex, DecodeReadsPairsToTheEndOfTheText)
{
    struct Case {
        const char* hex;
        std::string bytes;
    };
    // Characters that are not hex digits are skipped, even inside a pair, so "4 1" gives 0x41. A
    // single digit left at the end is dropped, as in "414". The last case passes an explicit
    // length because its result contains a zero byte.
    const Case cases[] = {
        {"41-42 43", "ABC"},
        {"414243", "ABC"},
        {"41 42 43 ", "ABC"},
        {"6a6B", "jk"},
        {"41::42 - 43", "ABC"},
        {"4 1", "A"},
        {"414", "A"},
        {"zz", ""},
        {"", ""},
        {"41 00 42", std::string("A\0B", 3)},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<char[]> hex = ExactCopy(c.hex);
        CoreCString s("previous");
        const UInt32 count = s.DecodeHexString(hex.get());
        EXPECT_EQ(count, c.bytes.size()) << c.hex;
        // Compares by count, because a decoded zero byte would end a C string early. The
        // terminator written after the data is checked separately.
        EXPECT_EQ(std::string(s.c_str(), count), c.bytes) << c.hex;
        EXPECT_EQ(s.c_str()[count], 0) << c.hex;
        EXPECT_EQ(s.GetCapacity(), count + 9) << c.hex;
    }

    CoreCString s("previous");
    EXPECT_EQ(s.DecodeHexString(nullptr), 0u);
    EXPECT_STREQ(s.c_str(), "");

    const CoreCString roundTrip = [] {
        CoreCString encoded;
        // Four of these bytes have their high bit set, which would go wrong if they were widened
        // as signed values. None is zero, so the result can be compared as a C string.
        const unsigned char bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x7F};
        encoded.HexData(bytes, sizeof(bytes), 0);
        CoreCString decoded;
        decoded.DecodeHexString(encoded.c_str());
        return decoded;
    }();
    EXPECT_STREQ(roundTrip.c_str(), "\xDE\xAD\xBE\xEF\x7F");
}

TEST(CoreCStringCompare, EqualityAnswersFalseForANullSide)
{
    const CoreCString s("abc");
    const std::vector<unsigned char> same = Pascal("abc");
    const std::vector<unsigned char> other = Pascal("abd");
    EXPECT_TRUE(s == "abc");
    EXPECT_FALSE(s == "ab");
    EXPECT_FALSE(s == static_cast<const char*>(nullptr));
    EXPECT_TRUE(s == same.data());
    EXPECT_FALSE(s == other.data());
    EXPECT_FALSE(s == static_cast<ConstStringPtr>(nullptr));

    CoreCString deleted("abc");
    // Delete leaves no buffer at all, which differs from an empty text: c_str() is null. Comparing
    // with it answers false, even against a null pointer.
    deleted.Delete();
    EXPECT_EQ(deleted.c_str(), nullptr);
    EXPECT_EQ(deleted.GetCapacity(), 0u);
    EXPECT_FALSE(deleted == "abc");
    EXPECT_FALSE(deleted == static_cast<const char*>(nullptr));
    EXPECT_FALSE(deleted == same.data());
}

TEST(CoreCStringCompare, OperationsOnADeletedStringThrow)
{
    CoreCString s("abc");
    s.Delete();
    char out[8];
    unsigned char pascal[8];
    // The calls run one after another on the same deleted string, so none may give it a buffer on
    // its way to throwing: the next call would then succeed and its message would be empty.
    const std::vector<std::function<void()>> calls = {
        [&] { s.Empty(); },
        [&] { s.safe_strcpy("x"); },
        [&] { s.strcat("x"); },
        [&] { s.safe_strcat("x"); },
        [&] { (void)s.AsDouble(); },
        [&] { (void)s.AssignTo(out, sizeof(out)); },
        [&] { s.AssignTo(pascal, 7); },
        [&] { s.trim_trailing_and_leading_whitespace(); },
        [&] { s.AsHexString(); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(ThrownMessage(calls[i]), "Nil exception pointer") << "call " << i;

    s = "back";
    EXPECT_STREQ(s.c_str(), "back") << "assignment gives a deleted string a buffer again";
}

TEST(CoreCStringAssign, CopiesOutRespectTheDestinationSize)
{
    const CoreCString s("abcdef");
    // Filled with 'x' so that the terminator must really be written: three characters fit, and
    // false reports the cut.
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(s.AssignTo(out, sizeof(out)));
    EXPECT_STREQ(out, "abc");
    char whole[16];
    EXPECT_TRUE(s.AssignTo(whole, sizeof(whole)));
    EXPECT_STREQ(whole, "abcdef");
    char untouched = 'u';
    // With a size of 0 there is no room even for the terminator, so nothing is written.
    EXPECT_FALSE(s.AssignTo(&untouched, 0));
    EXPECT_EQ(untouched, 'u');

    unsigned char pascal[256];
    // The limit counts characters without the length byte, so a limit of 255 needs this array of
    // 256 bytes.
    s.AssignTo(pascal, 4);
    EXPECT_EQ(PascalText(pascal), "abcd");
    s.AssignTo(pascal, 255);
    EXPECT_EQ(PascalText(pascal), "abcdef");

    const std::string longText(300, 'w');
    // Neither the limit of 1000 nor the 300 characters can pass what one length byte expresses. A
    // null text gives length 0.
    CoreCString::AssignTo(pascal, 1000, longText.c_str());
    EXPECT_EQ(pascal[0], 255) << "a Pascal string holds at most 255 characters";
    CoreCString::AssignTo(pascal, 10, nullptr);
    EXPECT_EQ(pascal[0], 0);
}

TEST(CoreCStringTrim, WhiteSpaceIsRemovedFromTheChosenEnds)
{
    struct Case {
        const char* text;
        const char* trailing;
        const char* leading;
        const char* both;
    };
    // Space, tab, line breaks, vertical tab and form feed are removed. The bytes 0xA0 and 0x85
    // stay, although some single-byte character sets class them as white space: they may be part
    // of a multi-byte character.
    const Case cases[] = {
        {"  a b  ", "  a b", "a b  ", "a b"},
        {"\t\r\n x\v\f", "\t\r\n x", "x\v\f", "x"},
        {"   ", "", "   ", ""},
        {"", "", "", ""},
        {"plain", "plain", "plain", "plain"},
        {" caf\xC3\xA9\xA0 ", " caf\xC3\xA9\xA0", "caf\xC3\xA9\xA0 ", "caf\xC3\xA9\xA0"},
        {"\x85x\x85", "\x85x\x85", "\x85x\x85", "\x85x\x85"},
    };
    // The trims work in place, so each variant starts from a fresh string.
    for (const Case& c : cases) {
        CoreCString trailing(c.text);
        trailing.trim_trailing_whitespace();
        EXPECT_STREQ(trailing.c_str(), c.trailing) << '"' << c.text << '"';
        CoreCString leading(c.text);
        leading.trim_leading_whitespace();
        EXPECT_STREQ(leading.c_str(), c.leading) << '"' << c.text << '"';
        CoreCString both(c.text);
        both.trim_trailing_and_leading_whitespace();
        EXPECT_STREQ(both.c_str(), c.both) << '"' << c.text << '"';
    }
}

struct NumberCase {
    const char* text;
    double value;
};
// Leading blanks and a sign are accepted, and reading stops at the first character that does not
// fit. A comma is such a character, so "3,75" gives 3. Text without a number gives 0, and an
// overflow gives HUGE_VAL.
constexpr NumberCase kNumberCases[] = {
    {"2.5", 2.5}, {"  -1e3", -1000.0}, {"+0.25 rest", 0.25}, {"3,75", 3.0},     {"abc", 0.0},
    {"", 0.0},    {".5", 0.5},         {"16", 16.0},         {"8.000000", 8.0}, {"1e999", HUGE_VAL},
};

// Shared by both number tests, so that the comma locale must yield exactly the values of the
// default one.
void ExpectNumbers()
{
    for (const NumberCase& c : kNumberCases)
        EXPECT_EQ(CoreCString(c.text).AsDouble(), c.value) << '"' << c.text << '"';
}

TEST(CoreCStringNumber, AsDoubleReadsADecimalPoint)
{
    ExpectNumbers();
}

// A locale whose decimal separator is a comma, or null when this machine can make none: an
// installed one, else one compiled from the system's locale sources into a temporary folder.
locale_t MakeDecimalCommaLocale()
{
    // newlocale returns null for a name that is not installed, so the loop takes the first one
    // available. The caller owns the result and has to free it.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE.ISO-8859-1", "fr_FR.UTF-8"}) {
        const locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (locale != static_cast<locale_t>(nullptr))
            return locale;
    }
    const std::string folder = TessamoTest::MakeTempFolder("locales");
    const std::string command =
        "localedef -c -i de_DE -f ISO-8859-1 '" + folder + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
    // Covers just the case where no command could be started. A failing localedef leaves no usable
    // folder, and newlocale below then returns null.
    if (std::system(command.c_str()) == -1)
        return static_cast<locale_t>(nullptr);
    const char* saved = std::getenv("LOCPATH");
    // Copied because the pointer from getenv may become invalid once setenv changes the variable.
    const std::string savedPath = saved != nullptr ? saved : "";
    ::setenv("LOCPATH", folder.c_str(), 1);
    locale_t locale;
    {
#if defined(CORECSTRING_TEST_LSAN)
        // glibc keeps the list it makes from LOCPATH for good; that is not this program's leak.
        const __lsan::ScopedDisabler keepLibraryAllocations;
#endif
        locale = ::newlocale(LC_ALL_MASK, "de_DE.ISO-8859-1", static_cast<locale_t>(nullptr));
    }
    // An unset variable is removed again and not set to an empty string, so that later locale
    // lookups see the environment as it was.
    if (saved != nullptr)
        ::setenv("LOCPATH", savedPath.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    return locale;
}

TEST(CoreCStringNumber, AsDoubleIgnoresADecimalCommaLocale)
{
    const locale_t comma = MakeDecimalCommaLocale();
    // scripts/install-deps generates de_DE.UTF-8: without it this check would prove nothing.
    ASSERT_NE(comma, static_cast<locale_t>(nullptr))
        << "no decimal-comma locale: run scripts/install-deps";
    // Confirms the property that matters, whichever of the candidate locales was found.
    ASSERT_STREQ(::nl_langinfo_l(RADIXCHAR, comma), ",");

    // Applies to this thread alone. The previous locale is kept because it must be put back before
    // the new one is freed, as a locale in use must not be released.
    const locale_t previous = ::uselocale(comma);
    double scanned = 0;
    // sscanf obeys the locale: it stops at the point and reads 2, which shows that the checks that
    // follow run under the comma.
    std::sscanf("2.5", "%lf", &scanned);
    EXPECT_EQ(scanned, 2.0) << "the locale is in force for this thread";
    ExpectNumbers();

    // In ISO-8859-1 the byte 0xA0 is a no-break space. It has to survive, so trimming may not
    // depend on the locale either.
    CoreCString trimmed(" caf\xE9\xA0 ");
    trimmed.trim_trailing_and_leading_whitespace();
    EXPECT_STREQ(trimmed.c_str(), "caf\xE9\xA0");

    ::uselocale(previous);
    ::freelocale(comma);
}

TEST(CorePString, HoldsAtMost255CharactersFollowedByANul)
{
    const std::string longText(300, 'p');
    CorePString s;
    s = longText.c_str();
    EXPECT_EQ(s.strlen(), 255u);
    // The size counts the length byte and the 255 characters. The extra NUL sits behind them at
    // index 256 of p_str(), which lets c_str() serve as a C string.
    EXPECT_EQ(s.string_size(), 256u);
    EXPECT_EQ(std::string(s.c_str()), longText.substr(0, 255));
    EXPECT_EQ(s.p_str()[256], 0);

    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.strlen(), 0u);
    EXPECT_STREQ(s.c_str(), "");

    const std::vector<unsigned char> pascal = Pascal("volume");
    s = pascal.data();
    EXPECT_STREQ(s.c_str(), "volume");
    const CorePString copy = s;
    EXPECT_TRUE(copy == "volume");
    EXPECT_TRUE(copy == pascal.data());
    // A shorter text that matches as far as it goes is not equal, so the lengths count too.
    EXPECT_FALSE(copy == "volum");
    EXPECT_FALSE(copy == static_cast<const char*>(nullptr));
    EXPECT_FALSE(copy == static_cast<ConstStringPtr>(nullptr));
}

TEST(CorePString, AppendsStopAt255Characters)
{
    CorePString s("abc");
    const std::vector<unsigned char> more = Pascal("def");
    EXPECT_TRUE(s.strcat(more.data()));
    s.strcatc('g');
    EXPECT_STREQ(s.c_str(), "abcdefg");
    EXPECT_EQ(s.strlen(), 7u);

    // 250 + 6 characters exceed 255, so nothing is added, unlike CoreCString, which appends the
    // part that fits. 250 + 5 reaches the limit exactly.
    s = std::string(250, 'x').c_str();
    const std::vector<unsigned char> six = Pascal("123456");
    EXPECT_FALSE(s.strcat(six.data()));
    EXPECT_EQ(s.strlen(), 250u) << "a join beyond 255 characters is refused whole";
    const std::vector<unsigned char> five = Pascal("12345");
    EXPECT_TRUE(s.strcat(five.data()));
    EXPECT_EQ(s.strlen(), 255u);
    // Appending a character to a full string has no effect: the last character and the NUL behind
    // it stay in place.
    s.strcatc('!');
    EXPECT_EQ(s.strlen(), 255u);
    EXPECT_EQ(s.c_str()[254], '5');
    EXPECT_EQ(s.p_str()[256], 0);
}

TEST(CorePString, CopiesOutRespectTheirLimits)
{
    const CorePString s("filename");
    unsigned char out[16];
    // The result is the number of characters copied, without the length byte: 4 of the 8.
    EXPECT_EQ(s.strcpy(out, 4), 4u);
    EXPECT_EQ(PascalText(out), "file");
    EXPECT_EQ(s.AssignTo(out, 15), out);
    EXPECT_EQ(PascalText(out), "filename");

    char text[5];
    // Five bytes hold four characters and the terminator, so the text is cut and the answer is
    // false. The nine bytes below fit "filename" exactly.
    EXPECT_FALSE(s.AssignTo(text, sizeof(text)));
    EXPECT_STREQ(text, "file");
    char whole[9];
    EXPECT_TRUE(s.AssignTo(whole, sizeof(whole)));
    EXPECT_STREQ(whole, "filename");

    const CoreCString c(s);
    EXPECT_STREQ(c.c_str(), "filename");
    CoreCString assigned;
    assigned = s;
    EXPECT_TRUE(assigned == "filename");
}

} // namespace
