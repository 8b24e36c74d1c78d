/*
 * Runs the design feed and its menu against a test HTTP server. A test may first store a cache
 * under its own defaults key; MakeFeed then fills the menu after the separator from that cache.
 * Refresh fetches the primary feed, whose designs replace the cached ones, and the update feed if
 * there is one, whose designs are merged in by title. Designs with unmet requirements reach
 * neither the menu nor the saved cache. Failed replies, overlapping refreshes and destruction
 * during a request are covered too.
 */
#include "designs/NSUIDesignFeed.h"

#include "AppKit/NSUserDefaults.h"
#include "FeedTestServer.h"
#include "TestSupport.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Returns the whole log, so a test that wants only new text takes the size first and searches from
// that offset.
std::string LogText()
{
    return TessamoTest::ReadFile(std::string(std::getenv("XDG_STATE_HOME")) + "/Tessamo.log");
}

using Designs = std::vector<std::pair<const char*, const char*>>; // title, design code

QVariantMap DesignDictionary(const Designs& designs)
{
    QVariantMap map;
    for (const auto& [title, code] : designs) {
        map.insert(QString::fromUtf8(title),
                   QVariant::fromValue(ATOM_FEED_ITEM::newsItemWith(QString::fromUtf8(title),
                                                                    QString::fromUtf8(code))));
    }
    return map;
}

// Each line break travels as an escaped br element, and the feed reader is expected to give it
// back as "\n". Titles and codes are otherwise put in as they are, so they must hold no "&" or
// "<".
QByteArray FeedOf(const Designs& designs)
{
    QByteArray xml = "<?xml version='1.0' encoding='utf-8'?>"
                     "<feed xmlns='http://www.w3.org/2005/Atom'><title>t</title>";
    for (const auto& [title, code] : designs) {
        xml += QByteArray("<entry><title>") + title + "</title><content type='html'>" +
               QByteArray(code).replace("\n", "&lt;br /&gt;") + "</content></entry>";
    }
    return xml + "</feed>";
}

// The content of each design, by title.
std::vector<std::pair<std::string, std::string>> Contents(const std::optional<QVariantMap>& map)
{
    // A missing map and an empty one both give an empty vector. QVariantMap iterates in key order,
    // so expected lists must be sorted by title.
    std::vector<std::pair<std::string, std::string>> contents;
    if (map) {
        for (auto it = map->constBegin(); it != map->constEnd(); ++it)
            contents.emplace_back(it.key().toStdString(),
                                  it.value().value<ATOM_FEED_ITEM>().content().toStdString());
    }
    return contents;
}

} // namespace

// The target of the design items; records what it was sent.
class DesignMenuTarget : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE puts the method in the meta-object, where it can be found by the name that the
    // selector "takeDesign:" carries.
    Q_INVOKABLE void takeDesign(QObject* sender)
    {
        if (auto* item = qobject_cast<NSMenuItem*>(sender))
            taken.append(item->title());
    }
    QStringList taken;
};

namespace {

// Each test gets a menu with one item before the separator and one after it, a server, and a
// defaults key numbered by a counter, so that designs saved by one test do not turn up as the
// cache of another.
class DesignFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // DefaultLimits() gives access to shared limits, so TearDown puts this copy back;
        // otherwise a timeout shortened by one test would carry over to the next.
        mSaved = HTTP_GET_ATOM_FEED::DefaultLimits();
        HTTP_GET_ATOM_FEED::DefaultLimits().transferTimeoutMs = 2000;
        mSeparatorMenu.addItemWithTitle(QStringLiteral("Static"), SEL(), QString());
        mSeparator = NSMenuItem::separatorItem();
        mSeparatorMenu.addItem(mSeparator);
        mSeparatorMenu.addItemWithTitle(QStringLiteral("Placed in the interface file"), SEL(),
                                        QString());
        mKey = QStringLiteral("designs.test.%1").arg(++sCount);
    }
    void TearDown() override
    {
        HTTP_GET_ATOM_FEED::DefaultLimits() = mSaved;
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(mKey);
        // Background work must end within 5 seconds, or it could run on into the next test.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    }

    // The titles of the items after the separator.
    QStringList MenuTitles()
    {
        // Qt carries out deleteLater() only when these events are delivered. Sending them here
        // destroys items that wait for it, so that they do not show up among the titles.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList titles;
        const QList<NSMenuItem*> items = mSeparatorMenu.itemArray();
        // If the separator is not in the menu, indexOf gives -1 and the loop lists every item from
        // 0.
        for (qsizetype i = items.indexOf(mSeparator) + 1; i < items.size(); ++i)
            titles.append(items[i]->title());
        return titles;
    }

    // Store the cache before calling this, since the menu is filled from it at once. With an empty
    // updateURL the primary feed is used alone.
    std::unique_ptr<NSUIDesignFeedMenu> MakeFeed(const QString& feedURL,
                                                 const QString& updateURL = QString())
    {
        auto feed =
            std::make_unique<NSUIDesignFeedMenu>(QStringLiteral("Basic"), feedURL, mKey, updateURL);
        EXPECT_TRUE(feed->refreshDesignMenu(mSeparator, &mTarget, SEL("takeDesign:")));
        return feed;
    }

    void Refresh(NSUIDesignFeed& feed)
    {
        // Replies arrive through the event loop, so SpinUntil keeps it running until the refresh
        // ends, with success or failure. The caller has to check the outcome itself.
        feed.refreshFeedDictionaryFromWebWithHTTP();
        EXPECT_TRUE(SpinUntil([&] { return !feed.isRefreshing(); }));
    }

    static inline int sCount = 0;
    HTTP_GET_ATOM_FEED::Limits mSaved;
    NSMenu mSeparatorMenu;
    NSMenuItem* mSeparator = nullptr;
    DesignMenuTarget mTarget;
    QString mKey;
    FeedTestServer mServer;
};

TEST_F(DesignFeedTest, CacheAtLaunchGivesMenuItemsInCaseInsensitiveOrder)
{
    ASSERT_TRUE(NSUIDesignFeed::setPrefsDesignsDictionary(
        DesignDictionary({{"b", "x=1;"}, {"A", "y=2;"}, {"C", "z=3;"}, {"a", "w=4;"}}), mKey));
    const auto feed = MakeFeed(mServer.url("/never"));
    const QStringList titles = MenuTitles();
    ASSERT_EQ(titles.size(), 4);
    // "a" and "A" are equal without regard to case, so either may come first and only the letter
    // is checked.
    EXPECT_EQ(QString::compare(titles[0], QStringLiteral("a"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(QString::compare(titles[1], QStringLiteral("a"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(titles.mid(2), (QStringList{QStringLiteral("b"), QStringLiteral("C")}));
    EXPECT_EQ(mServer.hits("/never"), 0);
    EXPECT_EQ(feed->designCodeStringForDesignNamed(QStringLiteral("C")), QStringLiteral("z=3;"));
    EXPECT_EQ(feed->designNamed(QStringLiteral("C")).codeDictionary().value(QStringLiteral("z")),
              QStringLiteral("3"));

    // The items send their action with themselves as the sender.
    mSeparatorMenu.actions().last()->trigger();
    EXPECT_EQ(mTarget.taken, QStringList{QStringLiteral("C")});
}

TEST_F(DesignFeedTest, PrimaryReplacesAndUpdateMerges)
{
    mServer.set("/primary", {FeedTestServer::Route::Answer, 200,
                             FeedOf({{"B", "b=1;"}, {"C", "c=1;\nk=2;"}}), 0});
    mServer.set("/update",
                {FeedTestServer::Route::Answer, 200, FeedOf({{"C", "c=2;"}, {"D", "d=1;"}}), 0});
    ASSERT_TRUE(NSUIDesignFeed::setPrefsDesignsDictionary(DesignDictionary({{"A", "a=1;"}}), mKey));

    const auto primaryOnly = MakeFeed(mServer.url("/primary"));
    EXPECT_EQ(MenuTitles(), QStringList{QStringLiteral("A")});
    Refresh(*primaryOnly);
    EXPECT_EQ(MenuTitles(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(
        Contents(primaryOnly->designDictionary()),
        (std::vector<std::pair<std::string, std::string>>{{"B", "b=1;"}, {"C", "c=1;\nk=2;"}}));

    const auto withUpdate = MakeFeed(mServer.url("/primary"), mServer.url("/update"));
    Refresh(*withUpdate);
    EXPECT_EQ(MenuTitles(),
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    // Merging works on whole designs: C takes "c=2;" from the update and loses "k=2;", rather than
    // being merged key by key. B is only in the primary feed and stays.
    EXPECT_EQ(Contents(withUpdate->designDictionary()),
              (std::vector<std::pair<std::string, std::string>>{
                  {"B", "b=1;"}, {"C", "c=2;"}, {"D", "d=1;"}}));
}

TEST_F(DesignFeedTest, FailedUpdateLeavesThePrimaryShownAndCached)
{
    mServer.set("/primary", {FeedTestServer::Route::Answer, 200,
                             FeedOf({{"B", "b=1;"}, {"Old Mac", "requires.cpu.powerpc=1;"}}), 0});
    mServer.set("/update", {FeedTestServer::Route::Answer, 404, FeedOf({{"X", "x=1;"}}), 0});
    ASSERT_TRUE(NSUIDesignFeed::setPrefsDesignsDictionary(DesignDictionary({{"A", "a=1;"}}), mKey));
    const auto feed = MakeFeed(mServer.url("/primary"), mServer.url("/update"));
    Refresh(*feed);
    // One hit proves that the update was asked for, so the menu below shows the effect of its
    // failure and not of a skipped request. The 404 carries a well-formed feed with X, which must
    // stay out all the same.
    EXPECT_EQ(mServer.hits("/update"), 1);
    EXPECT_EQ(MenuTitles(), QStringList{QStringLiteral("B")});
    ASSERT_TRUE(feed->saveToUserDefaults());
    EXPECT_EQ(Contents(NSUIDesignFeed::designsDictionaryFromPrefs(mKey)),
              (std::vector<std::pair<std::string, std::string>>{{"B", "b=1;"}}));
}

TEST_F(DesignFeedTest, RequirementFilterRemovesDesignsFromMenuAndCache)
{
    // PowerPC and Future ask for something that is not met and are removed. Video names a
    // requirement too, but with the value 0, which asks for nothing. In PowerPC the requirement
    // stands between markers and must still be found.
    mServer.set("/primary",
                {FeedTestServer::Route::Answer, 200,
                 FeedOf({{"Plain", "a=1;"},
                         {"PowerPC", "com.corvane.bookmark.begin;\nrequires.cpu.powerpc=1;\n"
                                     "com.corvane.bookmark.end;"},
                         {"Future", "requires.version=9;"},
                         {"Video", "requires.feature.video=0;"}}),
                 0});
    const auto feed = MakeFeed(mServer.url("/primary"));
    Refresh(*feed);
    EXPECT_EQ(MenuTitles(), (QStringList{QStringLiteral("Plain"), QStringLiteral("Video")}));
    ASSERT_TRUE(feed->saveToUserDefaults());
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    // synchronize() has to come first: the reset drops the shared instance, so the cache read next
    // comes from what was stored and not from memory.
    NSUserDefaults::resetStandardUserDefaults();
    const std::optional<QVariantMap> cached = NSUIDesignFeed::designsDictionaryFromPrefs(mKey);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->keys(), (QStringList{QStringLiteral("Plain"), QStringLiteral("Video")}));
}

TEST_F(DesignFeedTest, BadRepliesKeepTheDesigns)
{
    using Route = FeedTestServer::Route;
    // The rows fail in different ways: another feed format, a web page, a feed without entries,
    // text that is not XML, an error status with a well-formed feed as its body, and no answer at
    // all.
    const std::pair<const char*, Route> replies[] = {
        {"/rss",
         {Route::Answer, 200,
          "<rss version='2.0'><channel><item><title>R</title>"
          "</item></channel></rss>",
          0}},
        {"/portal", {Route::Answer, 200, "<html><body><p>Sign in</p></body></html>", 0}},
        {"/no-entries", {Route::Answer, 200, FeedOf({}), 0}},
        {"/not-xml", {Route::Answer, 200, "Maintenance until 5 pm & later", 0}},
        {"/error", {Route::Answer, 503, FeedOf({{"X", "x=1;"}}), 0}},
        {"/down", {Route::Stall, 0, {}, 0}},
    };
    // Meant for "/down", which does not answer and ends only by this timeout.
    HTTP_GET_ATOM_FEED::DefaultLimits().transferTimeoutMs = 300;
    ASSERT_TRUE(NSUIDesignFeed::setPrefsDesignsDictionary(
        DesignDictionary({{"A", "a=1;"}, {"B", "b=1;"}}), mKey));
    for (const auto& [path, route] : replies) {
        SCOPED_TRACE(path);
        mServer.set(path, route);
        const auto feed = MakeFeed(mServer.url(path));
        const size_t logged = LogText().size();
        Refresh(*feed);
        EXPECT_EQ(mServer.hits(path), 1);
        EXPECT_EQ(MenuTitles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(feed->designNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_GT(LogText().size(), logged) << "the failure is logged";
        // Saving after the failure must keep both designs, since the next turn of the loop builds
        // its feed from this cache.
        ASSERT_TRUE(feed->saveToUserDefaults());
        EXPECT_EQ(NSUIDesignFeed::designsDictionaryFromPrefs(mKey)->size(), 2);
    }
}

TEST_F(DesignFeedTest, OverlappingRefreshesApplyOnlyTheLatest)
{
    using Route = FeedTestServer::Route;
    // The first request answers late with the older designs, the second at once.
    mServer.setSequence("/feed", {{Route::Answer, 200, FeedOf({{"Old", "o=1;"}}), 400},
                                  {Route::Answer, 200, FeedOf({{"New", "n=1;"}}), 0}});
    const auto feed = MakeFeed(mServer.url("/feed"));
    feed->refreshFeedDictionaryFromWebWithHTTP();
    // Waiting for the first hit fixes which request gets which answer: the older one takes the
    // first of the sequence, delayed by 400 ms.
    ASSERT_TRUE(SpinUntil([&] { return mServer.hits("/feed") == 1; }));
    feed->refreshFeedDictionaryFromWebWithHTTP();
    EXPECT_TRUE(SpinUntil([&] { return !feed->isRefreshing(); }));
    EXPECT_EQ(MenuTitles(), QStringList{QStringLiteral("New")});
    // Long after the older answer would have come: still the newer designs.
    SpinUntil([] { return false; }, 700);
    EXPECT_EQ(MenuTitles(), QStringList{QStringLiteral("New")});
    EXPECT_EQ(feed->designNames(), QStringList{QStringLiteral("New")});
}

TEST_F(DesignFeedTest, UnreadableCacheCountsAsNone)
{
    NSUserDefaults::standardUserDefaults()->setObject(QByteArray("<plist><dict>broken"), mKey);
    const size_t logged = LogText().size();
    const auto feed = MakeFeed(mServer.url("/never"));
    // An unreadable cache leaves no dictionary at all, which is not the same as an empty one.
    EXPECT_FALSE(feed->designDictionary().has_value());
    EXPECT_TRUE(MenuTitles().isEmpty()) << "the items of the interface file are gone";
    EXPECT_NE(LogText().find("not a readable keyed archive", logged), std::string::npos);
    EXPECT_TRUE(feed->designNames().isEmpty());
    EXPECT_EQ(feed->designCodeStringForDesignNamed(QStringLiteral("A")), QString());
}

TEST_F(DesignFeedTest, MenuNeedsItsSeparatorTargetAndAction)
{
    ASSERT_TRUE(NSUIDesignFeed::setPrefsDesignsDictionary(DesignDictionary({{"A", "a=1;"}}), mKey));
    // Built without MakeFeed, which expects refreshDesignMenu to succeed. Each refused call must
    // leave the menu untouched, as the item after the separator is still there at the end.
    NSUIDesignFeedMenu feed(QStringLiteral("Basic"), mServer.url("/never"), mKey);
    EXPECT_FALSE(feed.refreshDesignMenu(mSeparator, nullptr, SEL("takeDesign:")));
    EXPECT_FALSE(feed.refreshDesignMenu(nullptr, &mTarget, SEL("takeDesign:")));
    EXPECT_FALSE(feed.refreshDesignMenu(mSeparator, &mTarget, SEL()));
    EXPECT_EQ(MenuTitles(), QStringList{QStringLiteral("Placed in the interface file")});
    EXPECT_EQ(feed.description(),
              QStringLiteral("<NSUIDesignFeed name:Basic url:%1>").arg(mServer.url("/never")));
}

TEST_F(DesignFeedTest, QuittingWithARequestInFlightIsClean)
{
    mServer.set("/stall", {FeedTestServer::Route::Stall, 0, {}, 0});
    mServer.set("/slow", {FeedTestServer::Route::Answer, 200, FeedOf({{"S", "s=1;"}}), 200});
    auto stalled = MakeFeed(mServer.url("/stall"));
    stalled->refreshFeedDictionaryFromWebWithHTTP();
    auto slow = MakeFeed(mServer.url("/slow"));
    slow->refreshFeedDictionaryFromWebWithHTTP();
    ASSERT_TRUE(
        SpinUntil([&] { return mServer.hits("/stall") == 1 && mServer.hits("/slow") == 1; }));
    // Saving may return false only while there is no dictionary, and this test has stored no cache
    // under its key.
    ASSERT_TRUE(stalled->saveToUserDefaults() || !stalled->designDictionary());
    stalled.reset();
    slow.reset();
    // "/slow" answers after 200 ms, so within these 400 ms its reply would arrive for a feed that
    // is already destroyed. The check below then expects the stalled connection to be closed as
    // well.
    SpinUntil([] { return false; }, 400);
    EXPECT_TRUE(SpinUntil([&] { return mServer.connections() == 0; }));
}

} // namespace

#include "NSUIDesignFeedTest.moc"
