/*
 * Checks that property-list values survive being written and read back, and that the writer and
 * the reader refuse what they should with an error text. RoundTrip sends one value through the
 * writer and hands the resulting bytes straight to the reader. EveryType supplies a map of
 * supported kinds and awkward edge values. It feeds the round trip and, cut in half, also serves
 * as a damaged document. The remaining tests use hand-written XML or values built on the spot, and
 * the tests share no state.
 */
#include "AppKit/NSKeyedArchiver.h"
#include "AppKit/NSPropertyList.h"

#include <QDateTime>
#include <QPointF>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Writes the value, then reads the bytes back. A failure in either direction is recorded with
// EXPECT, because ASSERT needs a function returning void, and an invalid QVariant is returned.
QVariant RoundTrip(const QVariant& value)
{
    QString error;
    const std::optional<QByteArray> data =
        NSPropertyListSerialization::dataWithPropertyList(value, &error);
    EXPECT_TRUE(data) << error.toStdString();
    // An empty optional must not be dereferenced below, so a failed write ends here.
    if (!data)
        return {};
    const std::optional<QVariant> back =
        NSPropertyListSerialization::propertyListWithData(*data, &error);
    EXPECT_TRUE(back) << error.toStdString() << "\n" << data->toStdString();
    return back.value_or(QVariant());
}

QVariantMap EveryType()
{
    // The string literal is split before "e" because a hex escape takes in all hex digits that
    // follow, so \x9F would otherwise swallow it. The byte array passes its length, 10, because it
    // starts with a zero byte. The lowest 64-bit integer is written as a subtraction, since
    // 9223372036854775808 does not fit a signed literal. The carriage returns come back only if
    // the writer escapes them, as XML parsers turn bare ones into line feeds.
    return QVariantMap{
        {QStringLiteral("string"), QStringLiteral("a <b> & \"c\" 'd'")},
        {QStringLiteral("unicode"), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                      "e \xE2\x80\x99 "
                                                      "\xF0\x9F\x98\x80 \xE4\xB8\xAD")},
        {QStringLiteral("lines"), QStringLiteral("a=1;\r\nb=2;\rc\n\td")},
        {QStringLiteral("empty string"), QString(QLatin1String(""))},
        {QStringLiteral("data"), QByteArray("\x00\x01\xFF binary", 10)},
        {QStringLiteral("empty data"), QByteArray()},
        {QStringLiteral("date"),
         QDateTime(QDate(2009, 2, 13), QTime(23, 31, 30), QTimeZone::utc())},
        {QStringLiteral("integer"), qlonglong(-9223372036854775807LL - 1)},
        {QStringLiteral("big integer"), qulonglong(18446744073709551615ULL)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("tiny real"), 5e-324},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("empty array"), QVariantList()},
        {QStringLiteral("empty dict"), QVariantMap()},
        {QStringLiteral(""), QStringLiteral("the empty key")},
        {QStringLiteral("nested"),
         QVariantList{QVariantMap{{QStringLiteral("k"), QVariantList{1, QStringLiteral("x")}}},
                      QVariantList{QVariantList{}}}},
    };
}

TEST(NSPropertyList, EveryTypeNestedAndUnicodeComesBackEqual)
{
    const QVariantMap sent = EveryType();
    const QVariant back = RoundTrip(sent);
    // toMap() on a variant of another kind gives an empty map, so the type is settled first.
    ASSERT_EQ(back.metaType().id(), QMetaType::QVariantMap);
    const QVariantMap map = back.toMap();
    // The loop below looks up only the keys that were sent, so an extra key would be noticed only
    // here.
    ASSERT_EQ(map.keys(), sent.keys());
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        // Integers come back as 64-bit, whatever width they went in with.
        if (it.value().metaType().id() == QMetaType::Int)
            EXPECT_EQ(map.value(it.key()).toLongLong(), it.value().toLongLong());
        else
            EXPECT_EQ(map.value(it.key()), it.value()) << it.key().toStdString();
    }
    // QString compares null and empty as equal, so the loop cannot tell them apart.
    EXPECT_FALSE(map.value(QStringLiteral("empty string")).toString().isNull());
    // QVariant compares numbers by value across types, so the stored types need checks of their
    // own.
    EXPECT_EQ(map.value(QStringLiteral("integer")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("real")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(map.value(QStringLiteral("data")).metaType().id(), QMetaType::QByteArray);
}

TEST(NSPropertyList, RootsOfEveryKindAndSpecialReals)
{
    EXPECT_EQ(RoundTrip(QStringLiteral("alone")).toString(), QStringLiteral("alone"));
    EXPECT_EQ(RoundTrip(QVariantList()).toList().size(), 0);
    // NaN is unequal even to itself, so it cannot be compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(RoundTrip(std::numeric_limits<double>::quiet_NaN()).toDouble()));
    EXPECT_EQ(RoundTrip(-std::numeric_limits<double>::infinity()).toDouble(),
              -std::numeric_limits<double>::infinity());
}

TEST(NSPropertyList, WriterRefusesWhatItCannotCarry)
{
    // XML 1.0 has no way to carry control characters such as U+0007, even as references, and a
    // lone surrogate has no valid UTF-8 form. The third case puts the bad character in a key, not
    // a value.
    const QVariant cases[] = {
        QVariant(QStringLiteral("bell \x07")),
        QVariant(QString(QChar(0xD800))), // lone surrogate
        QVariant(QVariantMap{{QStringLiteral("k\x01"), 1}}),
        QVariant::fromValue(QPointF(1, 2)),
        QVariant(),
    };
    for (const QVariant& value : cases) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(value, &error))
            << value.typeName();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(NSPropertyList, ReaderRefusesDamagedAndHostileDocuments)
{
    const QByteArray good = *NSPropertyListSerialization::dataWithPropertyList(EveryType());
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The oversized integer has 20 digits and lies above 18446744073709551615, the largest value
    // EveryType sends.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"not xml", QByteArray("just text")},
        {"wrong root", QByteArray("<dict><key>a</key><string>b</string></dict>")},
        {"no value", QByteArray("<plist version=\"1.0\"></plist>")},
        {"two values", QByteArray("<plist><true/><false/></plist>")},
        {"unknown element", QByteArray("<plist><float>1</float></plist>")},
        {"key without value", QByteArray("<plist><dict><key>a</key></dict></plist>")},
        {"value without key", QByteArray("<plist><dict><string>a</string></dict></plist>")},
        {"integer text", QByteArray("<plist><integer>12abc</integer></plist>")},
        {"integer too big", QByteArray("<plist><integer>99999999999999999999</integer></plist>")},
        {"empty integer", QByteArray("<plist><integer/></plist>")},
        {"real text", QByteArray("<plist><real>1,5</real></plist>")},
        {"bad base64", QByteArray("<plist><data>!!!!</data></plist>")},
        {"bad date", QByteArray("<plist><date>yesterday</date></plist>")},
        {"element in string", QByteArray("<plist><string>a<b/></string></plist>")},
        {"text in array", QByteArray("<plist><array>loose<true/></array></plist>")},
        {"true with content", QByteArray("<plist><true>x</true></plist>")},
        {"content after root", QByteArray("<plist><true/></plist><plist><true/></plist>")},
        {"undeclared entity", QByteArray("<plist><string>&nope;</string></plist>")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(NSPropertyList, ReaderBoundsSizeAndDepth)
{
    // 100,000 arrays deep: refused at the depth limit, without exhausting the stack.
    QByteArray deep = "<plist>";
    // The document comes to about 1.5 million bytes (7 + 8 for each of 100,000 levels), so it
    // could also meet a size limit. The word looked for in the error shows that depth was the
    // reason.
    deep += QByteArray("<array>").repeated(100000);
    deep += QByteArray("</array>").repeated(100000);
    deep += "</plist>";
    QString error;
    EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(deep, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("deeper"))) << error.toStdString();

    NSPropertyListLimits small;
    // The document below is 43 bytes long, well over 16.
    small.maxBytes = 16;
    EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(
        "<plist><string>long enough</string></plist>", &error, small));

    // A nesting the reader would refuse is not written either.
    QVariant nested = QVariantList();
    // The innermost list is already one level, so the loop ends with maxDepth + 2 lists: a limit
    // of 3 would give 4 wraps and 5 lists.
    for (int i = 0; i < NSPropertyListLimits().maxDepth + 1; ++i)
        nested = QVariantList{nested};
    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(nested, &error));
}

TEST(NSPropertyList, ReaderTakesCommentsDoctypeAndCData)
{
    // CDATA keeps <br /> as plain text, and the references after it add "&" and "é" to the same
    // string. The base64 is broken by a line feed and a space: AAEC gives the bytes 0, 1, 2 and
    // Aw== gives 3.
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist SYSTEM \"x.dtd\">\n"
                            "<!-- made by hand -->\n"
                            "<plist version=\"1.0\"><dict><!-- c -->"
                            "<key>k</key><string><![CDATA[<br />]]>&amp;&#233;</string>"
                            "<key>n</key><integer> +42 </integer>"
                            "<key>d</key><data>AAEC\n Aw==</data>"
                            "</dict></plist>\n<!-- end -->";
    QString error;
    const std::optional<QVariant> value =
        NSPropertyListSerialization::propertyListWithData(text, &error);
    ASSERT_TRUE(value) << error.toStdString();
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("k")).toString(), QString::fromUtf8("<br />&\xC3\xA9"));
    EXPECT_EQ(map.value(QStringLiteral("n")).toLongLong(), 42);
    // The length is given because the first byte is zero and would otherwise end the literal at
    // once.
    EXPECT_EQ(map.value(QStringLiteral("d")).toByteArray(), QByteArray("\x00\x01\x02\x03", 4));
}

} // namespace
