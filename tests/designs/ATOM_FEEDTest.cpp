/*
 * Checks how Atom documents become title and content pairs, and how those items survive an archive
 * round trip. Documents are assembled as strings, parsed with ATOM_FEED::initWithData, and read
 * back both as the ordered list of newsItems() and as the map of feedEntries(). One rule links
 * parsing and archiving: a title or content that was not given reads as a placeholder, while one
 * given as empty text stays empty. Text that is not well-formed XML yields no object, but
 * well-formed XML with another root yields an object without items.
 */
#include "designs/ATOM_FEED.h"
#include "designs/NSDictionary_PropertyListArchiving.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The entries go in unescaped, so a caller decides whether the document is well-formed. The feed
// has a title of its own before the entries, which must not turn up among the items.
QByteArray Feed(const std::string& entries)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<feed xmlns=\"http://www.w3.org/2005/Atom\">"
                                     "<title>Basic designs</title>" +
                                     entries + "</feed>\n");
}

// Both strings are pasted in raw: "&lt;br&gt;" reaches the parser as escaped text, "<br/>" as a
// child element.
std::string Entry(const std::string& title, const std::string& content)
{
    return "<entry><title>" + title + "</title><content type=\"html\">" + content +
           "</content></entry>";
}

using Items = std::vector<std::pair<std::string, std::string>>;

TEST(AtomFeedReading, FixtureTable)
{
    struct Case {
        const char* name;
        QByteArray xml;
        Items items; // in document order
        bool feedElement = true;
    };
    // Line breaks depend on how they are written. A br tag inside text, escaped or in CDATA,
    // becomes a single LF, while a real br element becomes CR LF, so the div with two of them
    // reads "a\r\nb\r\nc".
    const std::vector<Case> cases = {
        {"entries in order",
         Feed(Entry("Beta", "b=1;") + Entry("Alpha", "a=1;")),
         {{"Beta", "b=1;"}, {"Alpha", "a=1;"}}},
        {"duplicate titles",
         Feed(Entry("Alpha", "1") + Entry("Beta", "2") + Entry("Alpha", "3")),
         {{"Alpha", "1"}, {"Beta", "2"}, {"Alpha", "3"}}},
        {"escaped line breaks in every spelling",
         Feed(Entry("Dots", "a=1;&lt;br /&gt;b=2;&lt;BR&gt;c=3;&lt;br&gt;d=4;&lt;Br /&gt;e=5;")),
         {{"Dots", "a=1;\nb=2;\nc=3;\nd=4;\ne=5;"}}},
        {"line-break elements",
         Feed(Entry("X", "<div>a<br/>b<BR></BR>c</div>")),
         {{"X", "a\r\nb\r\nc"}}},
        {"missing content and title",
         Feed("<entry><title>No content</title></entry><entry><content>c</content></entry>"),
         {{"No content", "<empty-content>"}, {"<empty-title>", "c"}}},
        {"CDATA", Feed(Entry("C", "<![CDATA[a=1;<br />b=<2>;]]>")), {{"C", "a=1;\nb=<2>;"}}},
        {"character references",
         Feed(Entry("Caf&#233; &#x41;", "&#x263A;&amp;&quot;&rsquo;")),
         {{"Caf\xC3\xA9 A", "\xE2\x98\xBA&\"\xE2\x80\x99"}}},
        {"names in any case",
         "<FEED><Entry><TITLE>Up</TITLE><Content>u</Content></Entry></FEED>",
         {{"Up", "u"}}},
        {"prefixed Atom feed",
         "<atom:feed xmlns:atom='http://www.w3.org/2005/Atom'><atom:entry><atom:title>P"
         "</atom:title><atom:content>p</atom:content></atom:entry></atom:feed>",
         {{"P", "p"}}},
        {"prefix of another namespace",
         "<x:feed xmlns:x='urn:other'><x:entry><x:title>P</x:title></x:entry></x:feed>",
         {},
         false},
        {"root that is not feed",
         "<rss version='2.0'><channel><item><title>R</title></item></channel></rss>",
         {},
         false},
        {"feed without entries", Feed(""), {}},
        {"entries among other elements",
         Feed("<id>urn:x</id>" + Entry("A", "a") + "<link href='x'/>" + Entry("B", "b")),
         {{"A", "a"}, {"B", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ATOM_FEED> feed = ATOM_FEED::initWithData(c.xml);
        // Even the rows whose root is not a feed must give an object here; hasFeedElement() is
        // what tells them apart.
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->hasFeedElement(), c.feedElement);
        Items items;
        for (const ATOM_FEED_ITEM& item : feed->newsItems())
            items.emplace_back(item.title().toStdString(), item.content().toStdString());
        // The list keeps duplicates and document order, unlike the map checked next.
        EXPECT_EQ(items, c.items);

        // The dictionary: one entry per title, the later entry winning.
        const QVariantMap entries = feed->feedEntries();
        // Built by inserting in document order, where QVariantMap replaces the value of a key it
        // already has. Alpha 1, Beta 2, Alpha 3 therefore leaves Alpha with 3 and Beta with 2.
        QVariantMap expected;
        for (const auto& [title, content] : c.items) {
            expected.insert(QString::fromStdString(title),
                            QVariant::fromValue(ATOM_FEED_ITEM::newsItemWith(
                                QString::fromStdString(title), QString::fromStdString(content))));
        }
        // Keys must match before values are compared, because value() on a missing key quietly
        // returns a default item.
        ASSERT_EQ(entries.keys(), expected.keys());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            EXPECT_EQ(entries.value(it.key()).value<ATOM_FEED_ITEM>(),
                      it.value().value<ATOM_FEED_ITEM>());
    }
}

TEST(AtomFeedReading, TitleAndDocumentsThatDoNotParse)
{
    const std::unique_ptr<ATOM_FEED> feed = ATOM_FEED::initWithData(Feed(""));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->titleText(), QStringLiteral("Basic designs"));

    // These give a null pointer, not an empty feed. "fish & chips" is refused because Entry leaves
    // the bare ampersand in the XML, and the last one because text follows the root element.
    const QByteArray refused[] = {
        "",
        "this is not a feed",
        "<feed><entry></feed>",
        Feed(Entry("A", "fish & chips")),
        Feed("") + "trailing text",
    };
    for (const QByteArray& xml : refused)
        EXPECT_FALSE(ATOM_FEED::initWithData(xml)) << xml.toStdString();
}

TEST(AtomFeedReading, LineBreakConversion)
{
    EXPECT_TRUE(ATOM_FEED::stringWith_BR_ElementsConvertedTo_CRLF(QString()).isNull());
    // A tag with no space before the slash is left alone, so "<br/>" stays while "<BR />" and
    // "<bR>" each become one LF.
    EXPECT_EQ(
        ATOM_FEED::stringWith_BR_ElementsConvertedTo_CRLF(QStringLiteral("a<BR />b<bR>c<br/>d")),
        QStringLiteral("a\nb\nc<br/>d"));
}

TEST(AtomFeedItem, ArchiveRoundTripKeepsFieldsAndPlaceholders)
{
    // Done before anything is archived: the archive identifies the items by their class name, as
    // the string check below shows.
    ATOM_FEED_ITEM::registerCodingClass();
    ATOM_FEED_ITEM noFields; // never set: both fields archived as nil
    ATOM_FEED_ITEM noContent;
    noContent.setTitle(QStringLiteral("Only a title"));
    // Covers the states a field can be in: filled, not set, and set to empty. QLatin1String("")
    // gives an empty string that is not null, which is what separates "empty" from "none".
    const QVariantMap designs{
        {QStringLiteral("Dots"),
         QVariant::fromValue(ATOM_FEED_ITEM::newsItemWith(QStringLiteral("Dots"),
                                                          QStringLiteral("a=1;\r\nb=\xC3\xA9;")))},
        {QStringLiteral("none"), QVariant::fromValue(noFields)},
        {QStringLiteral("title"), QVariant::fromValue(noContent)},
        {QStringLiteral("empty"),
         QVariant::fromValue(ATOM_FEED_ITEM::newsItemWith(QLatin1String(""), QLatin1String("")))},
    };
    const QByteArray data =
        NSDictionary_PropertyListArchiving::propertyListData(designs, QStringLiteral("feed.key"));
    ASSERT_FALSE(data.isEmpty());
    // The archive is readable XML, and these names are part of the stored form, so renaming the
    // class or a field breaks the checks.
    EXPECT_TRUE(data.contains("<string>ATOM_FEED_ITEM</string>"));
    EXPECT_TRUE(data.contains("<key>atom_feed_entry_title</key>"));
    EXPECT_TRUE(data.contains("<key>atom_feed_entry_content</key>"));

    const std::optional<QVariantMap> back =
        NSDictionary_PropertyListArchiving::createDictionaryFromPropertyListData(
            data, QStringLiteral("feed.key"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->keys(), designs.keys());
    EXPECT_EQ(back->value(QStringLiteral("Dots")).value<ATOM_FEED_ITEM>(),
              designs.value(QStringLiteral("Dots")).value<ATOM_FEED_ITEM>());
    // Unset fields come back equal to an item made from null strings, whose getters then give the
    // placeholders.
    EXPECT_EQ(back->value(QStringLiteral("none")).value<ATOM_FEED_ITEM>(),
              ATOM_FEED_ITEM::newsItemWith(QString(), QString()));
    EXPECT_EQ(back->value(QStringLiteral("none")).value<ATOM_FEED_ITEM>().title(),
              QStringLiteral("<empty-title>"));
    EXPECT_EQ(back->value(QStringLiteral("title")).value<ATOM_FEED_ITEM>().content(),
              QStringLiteral("<empty-content>"));
    // An empty title must not turn into "<empty-title>". QString() compares equal to "", so this
    // checks for emptiness and not for null.
    EXPECT_EQ(back->value(QStringLiteral("empty")).value<ATOM_FEED_ITEM>().title(), QString());

    // A field of the wrong type refuses the whole archive.
    QByteArray wrong = data;
    // The result is still a well-formed property list, so the refusal must come from the type of
    // the title.
    wrong.replace("<string>Only a title</string>", "<integer>7</integer>");
    // Guards the replacement itself: if the text were not found, the data would still be valid and
    // the next check would fail for a misleading reason.
    ASSERT_NE(wrong, data);
    EXPECT_FALSE(NSDictionary_PropertyListArchiving::createDictionaryFromPropertyListData(
        wrong, QStringLiteral("feed.key")));
}

} // namespace
