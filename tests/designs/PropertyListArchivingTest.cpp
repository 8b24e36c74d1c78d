/*
 * Round-trips a string map through a keyed property-list archive and checks how reading fails: a
 * missing key gives no dictionary silently, while unusable data gives none and makes the log grow.
 */
#include "designs/NSDictionary_PropertyListArchiving.h"

#include "AppKit/NSKeyedArchiver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Rereads the whole log on each call, so callers compare snapshots taken before and after;
// XDG_STATE_HOME must be set.
std::string LogText()
{
    return TessamoTest::ReadFile(std::string(std::getenv("XDG_STATE_HOME")) + "/Tessamo.log");
}

using namespace NSDictionary_PropertyListArchiving;

TEST(PropertyListArchiving, DictionaryComesBackUnderItsKeyOnly)
{
    // Covers a CRLF inside a value, a non-ASCII key and an empty value. The key's literal is split
    // because "be" would otherwise extend the \x9C escape.
    const QVariantMap designs{
        {QStringLiteral("Dots"), QStringLiteral("a=1;\r\nb=2;")},
        {QString::fromUtf8("\xC3\x9C"
                           "ber"),
         QStringLiteral("")},
    };
    const QByteArray data = propertyListData(designs, QStringLiteral("feed.basic"));
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(createDictionaryFromPropertyListData(data, QStringLiteral("feed.basic")), designs);
    // Another key holds nothing, and that is no error.
    const std::string before = LogText();
    EXPECT_FALSE(createDictionaryFromPropertyListData(data, QStringLiteral("feed.comic")));
    EXPECT_EQ(LogText(), before);
}

TEST(PropertyListArchiving, UnreadableDataIsNoDictionaryAndIsLogged)
{
    const QString key = QStringLiteral("feed.basic");
    const QByteArray good = propertyListData({{QStringLiteral("A"), QStringLiteral("x")}}, key);
    // The last case is an intact archive under the right key whose root is a string.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("garbage"),
        good.left(good.size() - 30),
        *NSKeyedArchiver::archivedDataWithRootObject(QStringLiteral("a string"), key),
    };
    for (const QByteArray& data : cases) {
        const size_t before = LogText().size();
        EXPECT_FALSE(createDictionaryFromPropertyListData(data, key)) << data.toStdString();
        EXPECT_GT(LogText().size(), before) << data.toStdString();
    }
}

} // namespace
