/*
 * Pins down the text form of a design code (a begin marker, key=value entries each closed by ";"
 * and CR LF, an end marker) and how such text is read back. The writing tests go from a dictionary
 * to exact text, the reading tests from loose text to a dictionary, and the round-trip tests join
 * the two. The text carries no types, so numbers return as strings and IntValueOf makes integers
 * of them. The locale test repeats number checks where the decimal sign is a comma.
 */
#include "designs/NSUIDesignCodes.h"

#include "CoreX/CoreMachDebug.h"

#include "DecimalCommaLocale.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// A key given twice keeps its last value, since insert overwrites.
QVariantMap Strings(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return map;
}

// XDG_STATE_HOME must be set, because std::string cannot be built from the null pointer that
// getenv gives otherwise.
std::string LogText()
{
    return TessamoTest::ReadFile(std::string(std::getenv("XDG_STATE_HOME")) + "/Tessamo.log");
}

TEST(DesignCodeWriting, TwoEntriesGiveTheFourLinesByteForByte)
{
    QVariantMap dictionary;
    dictionary.insert("bookmark.version", 1);
    dictionary.insert("bookmark.colorscheme", 12);
    const QString text = NSUIDesignCodes::codeStringFromDictionary(dictionary);
    EXPECT_EQ(text.toStdString(), "com.corvane.bookmark.begin;\r\n"
                                  "bookmark.colorscheme=12;\r\n"
                                  "bookmark.version=1;\r\n"
                                  "com.corvane.bookmark.end;\r\n");
}

TEST(DesignCodeWriting, MarkersFollowTheIdentifier)
{
    EXPECT_EQ(NSUIDesignCodes::beginCodeMarker("org.example.look"), "org.example.look.begin;\r\n");
    EXPECT_EQ(NSUIDesignCodes::endCodeMarker("org.example.look"), "org.example.look.end;\r\n");

    // The text handed in has no markers; codeString() puts them round the entry, built from the
    // identifier in the third argument.
    NSUIDesignCodes codes("a=1;", "Mine", "org.example.look");
    EXPECT_EQ(codes.codeString(), "org.example.look.begin;\r\na=1;\r\norg.example.look.end;\r\n");
    EXPECT_EQ(codes.description(), "<NSUIDesignCodes title:Mine>");

    const NSUIDesignCodes defaults = NSUIDesignCodes::codesWithCodeString("a=1;");
    EXPECT_EQ(defaults.title(), "Bookmark");
    EXPECT_EQ(defaults.identifier(), "com.corvane.bookmark");
}

TEST(DesignCodeWriting, EmptyDictionaryGivesTheMarkersAndReadsBackEmpty)
{
    const QString text = NSUIDesignCodes::codeStringFromDictionary({});
    EXPECT_EQ(text, "com.corvane.bookmark.begin;\r\ncom.corvane.bookmark.end;\r\n");
    EXPECT_TRUE(NSUIDesignCodes::codesWithCodeString(text).codeDictionary().isEmpty());
}

TEST(DesignCodeWriting, KeysAreSortedWithoutRegardToCase)
{
    // QVariantMap itself orders these keys by character code as B, C, a, so the order a, B, C has
    // to come from the writer.
    const QVariantMap dictionary = Strings({{"C", "3"}, {"B", "2"}, {"a", "1"}});
    EXPECT_EQ(NSUIDesignCodes::codeStringFromDictionary(dictionary, "x"),
              "x.begin;\r\na=1;\r\nB=2;\r\nC=3;\r\nx.end;\r\n");
}

TEST(DesignCodeWriting, ValuesAreWrittenAsTheirText)
{
    struct Case {
        QVariant value;
        const char* text;
    };
    // The float 0.1f has to keep its short form: widened to double and printed in full it would be
    // 0.10000000149011612. The largest unsigned 64-bit number would turn into -1 on a way through
    // a signed type.
    const std::vector<Case> cases = {
        {QVariant(1), "1"},
        {QVariant(-3), "-3"},
        {QVariant(0.5), "0.5"},
        {QVariant(1.0), "1"},
        {QVariant(0.1f), "0.1"},
        {QVariant(1e20), "1e+20"},
        {QVariant(true), "1"},
        {QVariant(false), "0"},
        {QVariant(qulonglong(18446744073709551615ULL)), "18446744073709551615"},
        {QVariant(QString(" spaced ")), " spaced "},
        {QVariant(QString()), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSUIDesignCodes::DescriptionOfValue(c.value), QString::fromUtf8(c.text));
    }
}

TEST(DesignCodeWriting, NullValueIsReportedAndLeftOut)
{
    QVariantMap dictionary = Strings({{"a", "1"}, {"c", "3"}});
    // QVariant() holds no value of any type, unlike the QVariant(QString()) in the table above,
    // which is written as empty text.
    dictionary.insert("b", QVariant());
    EXPECT_EQ(NSUIDesignCodes::codeStringFromDictionary(dictionary, "x"),
              "x.begin;\r\na=1;\r\nc=3;\r\nx.end;\r\n");
    EXPECT_NE(LogText().find("VERIFY FAILED: objectAtKey in "), std::string::npos);
}

TEST(DesignCodeRoundTrip, NumbersComeBackAsStringsOfTheSameValue)
{
    QVariantMap dictionary;
    dictionary.insert("int", 1);
    dictionary.insert("negative", -42);
    dictionary.insert("half", 0.5);
    dictionary.insert("third", 1.0 / 3.0);
    dictionary.insert("float", 0.7f);
    dictionary.insert("tiny", 1e-300);
    dictionary.insert("flag", true);
    dictionary.insert("text", "halftone dots");

    const NSUIDesignCodes codes = NSUIDesignCodes::codesWithCodeDictionary(dictionary);
    const QVariantMap& read = codes.codeDictionary();
    ASSERT_EQ(read.keys(), dictionary.keys());
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        EXPECT_EQ(it.value().metaType().id(), QMetaType::QString) << it.key().toStdString();

    EXPECT_EQ(read.value("int").toString(), "1");
    EXPECT_EQ(NSUIDesignCodes::IntValueOf(read.value("negative")), -42);
    EXPECT_EQ(read.value("half").toString().toDouble(), 0.5);
    // Exact equality needs enough digits in the text: six of them, 0.333333, would read back as
    // another double.
    EXPECT_EQ(read.value("third").toString().toDouble(), 1.0 / 3.0);
    EXPECT_EQ(read.value("float").toString().toFloat(), 0.7f);
    EXPECT_EQ(read.value("tiny").toString().toDouble(), 1e-300);
    EXPECT_EQ(NSUIDesignCodes::IntValueOf(read.value("flag")), 1);
    EXPECT_EQ(read.value("text").toString(), "halftone dots");

    // Text survives any number of further round trips unchanged.
    const QString once = codes.codeString();
    EXPECT_EQ(NSUIDesignCodes::codesWithCodeString(once).codeString(), once);
}

TEST(DesignCodeRoundTrip, SeparatorsInsideValuesDoNotSurvive)
{
    // Nothing is escaped: designs in circulation were written this way and read back this way.
    const QVariantMap dictionary = Strings({{"a", "x;y"}, {"b", "p=q"}, {"c", "one\r\ntwo"}});
    // "a=x;y;" splits into "a=x" and "y", and "y" is dropped for want of a "=". "b=p=q" has two
    // "=" and is dropped whole. The line break inside c is deleted, which joins "one" and "two".
    const QVariantMap read = NSUIDesignCodes::codesWithCodeDictionary(dictionary).codeDictionary();
    EXPECT_EQ(read, Strings({{"a", "x"}, {"c", "onetwo"}}));
}

TEST(DesignCodeReading, ToleratesWhatDoesNotFitTheEntryForm)
{
    struct Case {
        const char* name;
        const char* text;
        QVariantMap expected;
    };
    // Reading acts as if CR and LF were deleted first; then ";" splits the text, and a piece
    // counts only with exactly one "=". So "a=1\r\nb=2;" becomes "a=1b=2", with two "=", and
    // yields nothing. Markers have no "=" and drop out by the same rule, whatever their
    // identifier.
    const std::vector<Case> cases = {
        {"missing ';' joins two lines", "a=1\r\nb=2;\r\n", {}},
        {"spaces are kept", " a = 1 ;", Strings({{" a ", " 1 "}})},
        {"two '=' drop the piece", "a=b=c;d=4;", Strings({{"d", "4"}})},
        {"empty key", "=x;", Strings({{"", "x"}})},
        {"empty value", "a=;", Strings({{"a", ""}})},
        {"later wins", "a=1;a=2;", Strings({{"a", "2"}})},
        {"no markers", "k=v;", Strings({{"k", "v"}})},
        {"entries outside the markers and a last piece without ';'",
         "p=0;\r\ncom.corvane.bookmark.begin;\r\nq=1;\r\ncom.corvane.bookmark.end;\r\nr=2",
         Strings({{"p", "0"}, {"q", "1"}, {"r", "2"}})},
        {"other markers", "x.begin;a=1;x.end;", Strings({{"a", "1"}})},
        {"lone CR and LF are deleted, not separators", "a=1\r;b=\n2;c\r\r=3;",
         Strings({{"a", "1"}, {"b", "2"}, {"c", "3"}})},
        {"empty pieces", ";;a=1;;", Strings({{"a", "1"}})},
        {"non-ASCII", "färg=grön;", Strings({{"färg", "grön"}})},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSUIDesignCodes codes;
        // The stale entry shows that setCodeString replaces the dictionary rather than adding to
        // it, even when the text yields no entry.
        codes.codeDictionary().insert("stale", "1");
        codes.setCodeString(QString::fromUtf8(c.text));
        EXPECT_EQ(codes.codeDictionary(), c.expected);
    }
}

TEST(DesignCodeReading, NullTextKeepsTheDictionary)
{
    NSUIDesignCodes codes = NSUIDesignCodes::codesWithCodeString("a=1;");
    // QString() and "" compare equal in Qt, and only isNull() tells them apart: null leaves the
    // entries alone, empty text clears them.
    codes.setCodeString(QString());
    EXPECT_EQ(codes.codeDictionary(), Strings({{"a", "1"}}));
    codes.setCodeString(QStringLiteral(""));
    EXPECT_TRUE(codes.codeDictionary().isEmpty());
}

TEST(DesignCodeReading, IntegerReadingOfValues)
{
    struct Case {
        QVariant value;
        int32_t expected;
    };
    // Text is read after leading spaces and a sign up to the first character that is no digit, so
    // "+5x" gives 5 and "yes" gives 0. Doubles are cut toward zero, 2.9 to 2, and NaN gives 0.
    // Values out of range stop at the nearest limit: 1 << 40 is 1099511627776 and gives
    // 2147483647.
    const std::vector<Case> cases = {
        {QVariant("0"), 0},
        {QVariant("2"), 2},
        {QVariant("  -7"), -7},
        {QVariant("+5x"), 5},
        {QVariant("1.9"), 1},
        {QVariant("yes"), 0},
        {QVariant(""), 0},
        {QVariant("99999999999999999999"), std::numeric_limits<int32_t>::max()},
        {QVariant("-99999999999999999999"), std::numeric_limits<int32_t>::min()},
        {QVariant(2.9), 2},
        {QVariant(-1e30), std::numeric_limits<int32_t>::min()},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 0},
        {QVariant(qulonglong(1) << 40), std::numeric_limits<int32_t>::max()},
        {QVariant(true), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(NSUIDesignCodes::IntValueOf(c.value), c.expected);
    }
}

TEST(DesignCodeLocale, NumbersIgnoreADecimalCommaLocale)
{
    TessamoTest::DecimalCommaLocale locale;
    // scripts/install-deps generates the locale: without it this check would prove nothing.
    ASSERT_TRUE(locale.Active()) << "no decimal-comma locale: run scripts/install-deps";

    QVariantMap dictionary;
    dictionary.insert("half", 0.5);
    dictionary.insert("float", 1.25f);
    dictionary.insert("big", 1234567);
    EXPECT_EQ(NSUIDesignCodes::codeStringFromDictionary(dictionary, "x"),
              "x.begin;\r\nbig=1234567;\r\nfloat=1.25;\r\nhalf=0.5;\r\nx.end;\r\n");

    // The required count is compared with "2.000000", never "2,000000": with a comma the text
    // "2,5" would compare greater and hide the design.
    const NSUIDesignCodes comma = NSUIDesignCodes::codesWithCodeString("n=2,5;");
    // By character code "," (44) sorts before "." (46), so "2,5" is less than "2.000000" and
    // nothing is reported as unmet. In "2.5" the first difference is "5" against "0", so it is
    // greater and the requirement is not met.
    EXPECT_FALSE(comma.isDoubleValueRequiredAndNotMet("n", 2.0));
    const NSUIDesignCodes point = NSUIDesignCodes::codesWithCodeString("n=2.5;");
    EXPECT_TRUE(point.isDoubleValueRequiredAndNotMet("n", 2.0));
}

} // namespace
