/*
 * Checks how text becomes a length-counted UTF-16 file name and how it comes back, then checks the
 * Mac Roman converter on its own. Names are built from UTF-8, wide, Pascal and UTF-16 sources, and
 * their length, units and validity are compared with literal expectations. Refused input has to
 * show up as a false answer with length 0, and several tests also read the debug log. A LogCapture
 * sees just the text written after it was created, so it is set up before the call whose report is
 * wanted.
 */
#include "CoreX/LHFSUnicodeName.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

using TessamoTest::LogCapture;

// Returns count copies of unit plus a terminating zero, so the vector holds count + 1 elements.
// Callers pass data() of a temporary, which lives until the end of that full expression; a pointer
// kept longer would dangle.
std::vector<unsigned short> Units(std::size_t count, unsigned short unit = 'a')
{
    std::vector<unsigned short> units(count, unit);
    units.push_back(0);
    return units;
}

// Walks the length limit from below: 253 units pass silently, 254 still pass but log two reports,
// and 255 are refused. The log is renewed for each length so that the counts don't add up.
TEST(LHFSUnicodeNameTest, LengthLimitsAndGuards)
{
    {
        LogCapture log;
        LHFSUnicodeName name(Units(253).data());
        EXPECT_EQ(name.length, 253);
        EXPECT_TRUE(name.IsValid());
        EXPECT_EQ(log.Reports(), 0);
    }
    {
        LogCapture log;
        LHFSUnicodeName name(Units(254).data());
        EXPECT_EQ(name.length, 254);
        EXPECT_TRUE(name.IsValid());
        EXPECT_EQ(log.Reports(), 2); // the length warning and the terminator warning
    }
    {
        LogCapture log;
        LHFSUnicodeName name;
        EXPECT_FALSE(name.Construct(Units(255).data()));
        EXPECT_EQ(name.length, 0);
        EXPECT_TRUE(log.Contains(" code : in_length <= kMaxLength"));
    }
    // The cast on the null pointer selects the UTF-16 overload. Units(0) holds nothing but the
    // terminator, so empty text is refused just like a null pointer.
    LHFSUnicodeName name;
    EXPECT_FALSE(name.Construct(static_cast<const unsigned short*>(nullptr)));
    EXPECT_FALSE(name.Construct(Units(0).data()));

    // An overwritten guard is reported when the name is destroyed.
    LogCapture log;
    {
        alignas(LHFSUnicodeName) unsigned char storage[sizeof(LHFSUnicodeName)];
        // Placement new puts the name into raw bytes, which have no destructor of their own. The
        // explicit destructor call below is therefore the single one, and it runs while the log is
        // still being captured.
        auto* damaged = new (storage) LHFSUnicodeName("x");
        damaged->mGuard[1] = 0;
        EXPECT_FALSE(damaged->IsValid());
        damaged->~LHFSUnicodeName();
    }
    EXPECT_TRUE(log.Contains(" code : IsMarked()"));
}

TEST(LHFSUnicodeNameTest, RefusedCopiesAnswerFalse)
{
    // The units are all zero; the length of 255 alone, one above the limit, causes the refusal.
    HFSUniStr255 tooLong{};
    tooLong.length = 255;
    LHFSUnicodeName name("before");
    EXPECT_FALSE(name.Construct(tooLong));
    // A refused copy doesn't keep the earlier text "before": the name ends up empty, with its
    // guards intact.
    EXPECT_EQ(name.length, 0);
    EXPECT_TRUE(name.IsValid());

    HFSUniStr255 ab{2, {'a', 'b'}};
    EXPECT_TRUE(name.Construct(ab));
    EXPECT_TRUE(name == ab);
    // The unit right after the two copied ones must be zero, because code may read the name as a
    // terminated string as well as by its length.
    EXPECT_EQ(name.unicode[2], 0);

    // Text that would need more than 254 units is refused rather than cut.
    EXPECT_FALSE(name.Construct(std::string(300, 'x')));
    // The name held "ab" before this call, so a length of 0 shows that it was cleared and not left
    // alone.
    EXPECT_EQ(name.length, 0);
}

TEST(LHFSUnicodeNameTest, SourcesAndBackToText)
{
    struct Case {
        const char* label;
        LHFSUnicodeName name;
        std::u16string units;
    };
    // The first byte is the length, 3. Byte 0x8E is the Mac Roman e with acute accent, so one
    // input byte has to become U+00E9 or a decomposed pair.
    const unsigned char pascal[] = {3, 'c', 0x8E, 'z'};
    const wchar_t wide[] = {L'x', static_cast<wchar_t>(0x1F600), 0};
    std::vector<Case> cases;
    cases.push_back({"utf8", LHFSUnicodeName("caf\xC3\xA9"), u"caf\u00E9"});
    cases.push_back({"roman pascal", LHFSUnicodeName(), u"c\u00E9z"});
    // The reference from back() is used at once, since a later push_back may move the elements.
    cases.back().name.Construct(pascal);
    cases.push_back({"roman script", LHFSUnicodeName(), u"ce\u0301z"});
    // Naming the script takes the decomposing route: the same three bytes give four units here,
    // against three in the case above.
    cases.back().name.Construct(pascal, smRoman);
    // The character beyond the basic plane needs a surrogate pair, so two wide characters give
    // three units.
    cases.push_back({"wide", LHFSUnicodeName(wide), u"x\U0001F600"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(c.name.length, c.units.size());
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(c.name.unicode), c.name.length),
                  c.units);
        EXPECT_TRUE(c.name.IsValid());
    }
    std::string utf8;
    // The indexes follow the order of the push_back calls above: 0 is the UTF-8 case and 3 the
    // wide one. Inserting a case before them shifts both.
    ASSERT_TRUE(cases[0].name.GetUnixPath(utf8));
    EXPECT_EQ(utf8, "caf\xC3\xA9");
    std::wstring back;
    ASSERT_TRUE(cases[3].name.GetUnixPath(back));
    EXPECT_EQ(back, std::wstring(wide));

    LHFSUnicodeName empty;
    // An empty name converts successfully, and the text left in utf8 by the earlier call must be
    // gone.
    ASSERT_TRUE(empty.GetUnixPath(utf8));
    EXPECT_EQ(utf8, "");

    // Other scripts have no converter here and fail.
    LogCapture log;
    LHFSUnicodeName japanese;
    EXPECT_FALSE(japanese.Construct(pascal, 1));
    EXPECT_TRUE(log.Contains(" code : status == noErr"));
}

// Comparison neither folds case nor normalizes. The composed character is one unit, U+00E9, while
// the decomposed one is two, so they differ although they look the same.
TEST(LHFSUnicodeNameTest, IdentityIsByteForByte)
{
    LHFSUnicodeName upper("A");
    LHFSUnicodeName lower("a");
    LHFSUnicodeName composed("\xC3\xA9");
    LHFSUnicodeName decomposed("e\xCC\x81");
    EXPECT_FALSE(LHFSUnicodeName::Identical(&upper, &lower));
    EXPECT_FALSE(LHFSUnicodeName::Identical(&composed, &decomposed));
    LHFSUnicodeName again("a");
    EXPECT_TRUE(LHFSUnicodeName::Identical(&lower, &again));
}

TEST(LHFSUnicodeNameTest, ForkNames)
{
    LHFSUnicodeName resource(LHFSUnicodeName::kSpecialNameResourceFork);
    HFSUniStr255 reported{};
    // The expected name is asked from the File Manager call instead of being spelled out here.
    ASSERT_EQ(FSGetResourceForkName(&reported), noErr);
    EXPECT_TRUE(resource == reported);
    EXPECT_GT(resource.length, 0);
    EXPECT_TRUE(resource.IsValid());
    EXPECT_EQ(LHFSUnicodeName::sDataFork().length, 0);
    EXPECT_TRUE(LHFSUnicodeName::sResourceFork() == reported);
    LHFSUnicodeName other;
    // The cast makes a selector outside the named ones used here, which Construct has to refuse.
    EXPECT_FALSE(other.Construct(static_cast<LHFSUnicodeName::kSpecialName>(258)));
}

TEST(LUnicodeTextConverterTest, RomanConversions)
{
    LUnicodeTextConverter converter(smRoman, GetSystemRegion());
    HFSUniStr255 name{};
    ASSERT_EQ(converter.TextToUnicode(std::string("\x8E"), name), noErr);
    ASSERT_EQ(name.length, 2); // decomposed: e and a combining acute
    EXPECT_EQ(name.unicode[0], 'e');
    EXPECT_EQ(name.unicode[1], 0x0301);

    std::string text;
    ASSERT_EQ(converter.UnicodeToText(name, text), noErr);
    EXPECT_EQ(text, "\x8E");
    ASSERT_EQ(converter.TextToUTF8("\x8E", text), noErr);
    EXPECT_EQ(text, "e\xCC\x81");

    // A fallback spelling longer than its input grows the output and finishes.
    ASSERT_EQ(converter.UTF8ToText("\xC2\xBD\xC2\xBD", text), noErr);
    // One half has no Mac Roman code and is spelled "1/2". Two characters of two bytes each, four
    // bytes in all, grow to six, so an output sized by the input would be too small.
    EXPECT_EQ(text, "1/21/2");
    ASSERT_EQ(converter.UTF8ToText("caf\xC3\xA9", text), noErr);
    EXPECT_EQ(text, "caf\x8E");
    // This ideograph has neither a Mac Roman code nor a fallback spelling, so the conversion
    // reports an error.
    EXPECT_EQ(converter.UTF8ToText("\xE4\xB8\xAD", text), kTECUnmappableElementErr);

    ASSERT_EQ(converter.UTF8ToUnicode("a\xF0\x9F\x98\x80", name), noErr);
    // One unit for the letter and two for the surrogate pair.
    EXPECT_EQ(name.length, 3);
    std::string utf8;
    ASSERT_EQ(converter.UnicodeToUTF8(name, utf8), noErr);
    EXPECT_EQ(utf8, "a\xF0\x9F\x98\x80");

    // A Pascal name longer than a Unicode name can hold is a full-buffer status, not a cut.
    std::vector<unsigned char> longPascal(256, '\x8E');
    // Byte 0 is the length, followed by 255 accented letters. Each decomposes into two units,
    // which makes 510, twice what the name has room for.
    longPascal[0] = 255;
    EXPECT_EQ(converter.TextToUnicode(longPascal.data(), name), kTECOutputBufferFullStatus);
}

} // namespace
