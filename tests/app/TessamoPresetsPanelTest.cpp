// The presets panel and the design browser over cached feeds and a recording bookmark target:
// category lookups, case-insensitive order, stepping that stops at both ends, the browser
// following menu choices (each design applied once), the feed addresses, the start-up refresh
// against local HTTP servers, the start-up switch kept across launches, and the panels' looks.
#include "../designs/FeedTestServer.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "AppKit/NSMenu.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSPropertyList.h"
#include "AppKit/NSUserDefaults.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "app/TessamoBrowsePanel.h"
#include "app/TessamoPresetsPanel.h"
#include "designs/ATOM_FEED.h"
#include "designs/NSUIDesignCodes.h"
#include "designs/protocol_NSUIBookmarksPanel.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <QStringList>

#include <array>
#include <memory>

// A bookmark target that records the name of each design applied to it.
class RecordingTarget : public QObject, public protocol_NSUIBookmarksPanel {
    Q_OBJECT
public:
    // Each call adds one entry, even when the same design arrives twice, so the list shows both
    // the order of the applications and how many there were.
    bool setSettingsDictionary(const QVariantMap& settings) override
    {
        // Settings without a design.name still add an empty string, so a nameless application
        // would show up in the list instead of passing unseen.
        applied << settings.value("design.name").toString();
        return true;
    }
    QStringList applied;
};

namespace {

// The cache keys run parallel to kWords: the same index means the same feed in both arrays, so a
// change to the order of one needs the same change in the other. Neither can be derived from the
// other, because the key is "FrameDesigns" while the host settings begin with "Frames".
const char* const kCacheKeys[] = {
    "BasicDesigns", "FrameDesigns",  "CorvaneDesigns", "UserDesigns",     "ComicDesigns",
    "RetroDesigns", "FuturoDesigns", "OpArtDesigns",   "FeedbackDesigns", "ArchivedDesigns"};
const char* const kWords[] = {"Basic", "Frames", "Corvane", "User",     "Comic",
                              "Retro", "Futuro", "OpArt",   "Feedback", "Archived"};

// Designs whose code names the design.
QVariantMap Designs(const QStringList& titles)
{
    // The map is keyed by title, so a repeated title leaves one design and the order of the
    // argument is lost.
    QVariantMap designs;
    for (const QString& title : titles) {
        // The title goes into the code as design.name as well as into the item. That is the value
        // RecordingTarget reads back once a design has been decoded and applied.
        const QString code = NSUIDesignCodes::codeStringFromDictionary({{"design.name", title}});
        designs.insert(title, QVariant::fromValue(ATOM_FEED_ITEM::newsItemWith(title, code)));
    }
    return designs;
}

bool NoneRefreshing(const TessamoPresetsPanel& panel)
{
    // The list is kept in a local so that begin and end belong to the same list. A null entry
    // counts as idle.
    const QList<NSUIDesignFeedMenu*> feeds = panel.feeds();
    return std::none_of(feeds.begin(), feeds.end(),
                        [](NSUIDesignFeedMenu* f) { return f != nullptr && f->isRefreshing(); });
}

class PresetsPanelTest : public ::testing::Test {
protected:
    // The defaults are shared by the whole process, so whatever an earlier test stored has to be
    // removed first. The launch test also calls this directly before each of its cases; it leaves
    // the panels and the recorded names alone.
    void SetUp() override
    {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        for (const char* key : kCacheKeys)
            defaults->removeObjectForKey(key);
        for (const char* word : kWords) {
            defaults->removeObjectForKey(QString(word) + "DesignsFeedHost");
            defaults->removeObjectForKey(QString(word) + "DesignsUpdateHost");
        }
        defaults->removeObjectForKey("menuBookmarksCheckNewDesignsOnStartup:");
        defaults->removeObjectForKey("Bookmarks");
        // No test reaches the outside: every feed points at a local server that knows nothing.
        PointFeedsAt([this](int) { return &mNowhere; });
    }

    // Gives each feed and its update feed the same server. The tests call it before Build, so the
    // hosts are already in place when the panels are made.
    void PointFeedsAt(const std::function<FeedTestServer*(int)>& serverOf)
    {
        for (int i = 0; i < 10; ++i) {
            // Only the host and port are stored. The panel adds the scheme and the path itself, as
            // the feed address test shows.
            const QString host = QUrl(serverOf(i)->url("/")).authority();
            NSUserDefaults::standardUserDefaults()->setObject(host, QString(kWords[i]) +
                                                                        "DesignsFeedHost");
            NSUserDefaults::standardUserDefaults()->setObject(host, QString(kWords[i]) +
                                                                        "DesignsUpdateHost");
        }
    }

    static void Cache(const char* key, const QStringList& titles)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. An empty title
        // list still stores a dictionary, which differs from having no cache entry.
        ASSERT_TRUE(NSUIDesignFeed::setPrefsDesignsDictionary(Designs(titles), key));
    }

    void Build()
    {
        // The browser was built on the presets panel and that panel on the menu, so they are torn
        // down in that order before the menu is replaced. The target survives, and its recorded
        // names carry over a rebuild.
        browse.reset();
        presets.reset();
        bookmarkMenu = std::make_unique<NSMenu>("Bookmarks");
        presets = std::make_unique<TessamoPresetsPanel>();
        TessamoPresetsPanel_Build(presets.get(), &target, bookmarkMenu.get());
        browse = std::make_unique<TessamoBrowsePanel>();
        TessamoBrowsePanel_Build(browse.get(), presets.get());
    }

    // The browser's category item chosen by the user.
    void ChooseCategory(const QString& category)
    {
        // Selecting an item does not by itself apply a design, so the action is called afterwards,
        // with the item as its sender.
        NSMenuItem* item = browse->_CategoryPopup->itemWithTitle(category);
        ASSERT_NE(item, nullptr);
        browse->_CategoryPopup->selectItem(item);
        browse->designCategoryChanged(item);
    }

    QStringList DesignTitles() const { return browse->_DesignPopup->itemTitles(); }

    NSMenuItem* FeedMenuItem(const QString& category, const QString& title)
    {
        // Yields null while the category, its submenu or the title is absent, which lets a test
        // poll it until a download has filled the menu.
        NSMenuItem* submenuItem = bookmarkMenu->itemWithTitle(category);
        if (submenuItem == nullptr || submenuItem->submenu() == nullptr)
            return nullptr;
        return submenuItem->submenu()->itemWithTitle(title);
    }

    // Members are destroyed in reverse order, so the browser goes first, then the presets panel,
    // the menu, the target, and this server last. Moving the server or the target below the panels
    // would destroy them while the panels still exist.
    FeedTestServer mNowhere;
    RecordingTarget target;
    std::unique_ptr<NSMenu> bookmarkMenu;
    std::unique_ptr<TessamoPresetsPanel> presets;
    std::unique_ptr<TessamoBrowsePanel> browse;
};

TEST_F(PresetsPanelTest, CategoriesFindTheirFeedsAndUnknownNamesFallBackToBasic)
{
    // Each feed holds a single design named after its own cache key, such as "from ComicDesigns",
    // so the titles returned reveal which feed answered.
    for (int i = 0; i < 10; ++i)
        Cache(kCacheKeys[i], {QString("from ") + kCacheKeys[i]});
    Build();

    EXPECT_EQ(presets->categoryNames(),
              QStringList({"Built-in Set", "Basic", "Photography", "Manga/Comic", "SpaceAge/SciFi",
                           "Retro/PopArt", "Corvane", "User Submitted", "OpArt/Modulate",
                           "Feedback/Echo", "Archived"}));
    const struct {
        const char* category;
        const char* key;
    } cases[] = {
        {"Basic", "BasicDesigns"},
        {"Photography", "FrameDesigns"},
        {"Manga/Comic", "ComicDesigns"},
        {"SpaceAge/SciFi", "FuturoDesigns"},
        {"Retro/PopArt", "RetroDesigns"},
        {"Corvane", "CorvaneDesigns"},
        {"User Submitted", "UserDesigns"},
        {"OpArt/Modulate", "OpArtDesigns"},
        {"Feedback/Echo", "FeedbackDesigns"},
        {"Archived", "ArchivedDesigns"},
        {"No Such Category", "BasicDesigns"},
        {"basic", "BasicDesigns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        const std::optional<QVariantMap> designs = presets->categoryDictionaryNamed(c.category);
        // The optional must hold a value before the next line dereferences it.
        ASSERT_TRUE(designs.has_value());
        EXPECT_EQ(designs->keys(), QStringList({QString("from ") + c.key}));
    }
    EXPECT_EQ(presets->categoryDictionaryNamed("Built-in Set")->size(), 31);
    EXPECT_EQ(presets->firstDesignFromCategory("Built-in Set"), "60s A Foxy Retro Girl");

    // A selector that belongs to no built-in preset gives the text "unknown" rather than an empty
    // name, while the category lookup below answers "Built-in Set" even for a made-up selector.
    EXPECT_EQ(presets->designNameFromSelector(SEL("bookmarkSuperstars:")), "Corvane Superstars");
    EXPECT_EQ(presets->designNameFromSelector(SEL("bookmarkBlackWhitePosterDots:")), "unknown");
    EXPECT_EQ(presets->designNameFromSelector(SEL("resetAllControls:")), "unknown");
    EXPECT_EQ(presets->designCategoryFromSelector(SEL("anything:")), "Built-in Set");
}

TEST_F(PresetsPanelTest, FeedAddressesComeFromTheHostSettingsAndStayOnTheirPath)
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // A host may carry a port, which has to survive into the address; the plain host in the next
    // setting has none.
    defaults->setObject("designs.example.org:8080", "BasicDesignsFeedHost");
    defaults->setObject("update.example.org", "BasicDesignsUpdateHost");
    // Joined as it stands, this value would end the host at the slash and push the real feed path
    // into the query. The next one puts a user name before the host.
    defaults->setObject("evil.example.org/steal?x=", "CorvaneDesignsFeedHost");
    defaults->setObject("user@evil.example.org", "CorvaneDesignsUpdateHost");
    // Capturing starts before Build so that a refusal logged while the panel is being made is
    // caught too.
    LogCapture log;
    Build();

    const QString path = "/feeds/posts/full?max-results=333";
    EXPECT_EQ(presets->_BasicDesignsFeed->feedURL(), "http://designs.example.org:8080" + path);
    EXPECT_EQ(presets->_BasicDesignsFeed->updateURL(), "http://update.example.org" + path);
    // A setting that would leave the host part is refused for the default host.
    EXPECT_EQ(QUrl(presets->_CorvaneDesignsFeed->feedURL()).path(), "/feeds/posts/full");
    EXPECT_FALSE(presets->_CorvaneDesignsFeed->feedURL().contains("evil"));
    EXPECT_FALSE(presets->_CorvaneDesignsFeed->updateURL().contains("evil"));
    EXPECT_NE(log.Text().find("feed host"), std::string::npos);
    // The photography feed has no update feed; the archive's update is the feed itself.
    EXPECT_TRUE(presets->_FramesDesignsFeed->updateURL().isNull());
    EXPECT_EQ(presets->_ArchivedDesignsFeed->updateURL(), presets->_ArchivedDesignsFeed->feedURL());
    // One feed goes by three names: "Photography" in the menus, "FrameDesigns" in the cache and
    // "Frames" in the host settings.
    EXPECT_EQ(presets->_FramesDesignsFeed->categoryName(), "Photography");
    EXPECT_EQ(presets->_FramesDesignsFeed->prefsKey(), "FrameDesigns");
}

TEST_F(PresetsPanelTest, BrowserListsCaseInsensitivelyAndSteppingStopsAtBothEnds)
{
    Cache("CorvaneDesigns", {"b", "A", "c"});
    Build();
    EXPECT_EQ(presets->categoryDesignNames("Corvane"), QStringList({"A", "b", "c"}));

    ChooseCategory("Corvane");
    // Choosing the category fills the list and also applies its first design, which accounts for
    // the first "A" in the record checked below.
    EXPECT_EQ(DesignTitles(), QStringList({"A", "b", "c"}));
    EXPECT_EQ(browse->designName(), "A");
    browse->prevDesign(nullptr); // stays on the first, applied again
    EXPECT_EQ(browse->designName(), "A");
    browse->nextDesign(nullptr);
    browse->nextDesign(nullptr);
    browse->nextDesign(nullptr); // stays on the last
    EXPECT_EQ(browse->designName(), "c");
    // The choice gives A, the step back at the start gives A again, two steps forward give b and
    // c, and the third repeats c. A step at either end therefore applies the current design again
    // instead of doing nothing.
    EXPECT_EQ(target.applied, QStringList({"A", "A", "b", "c", "c"}));

    // A design chosen from the browser's own menu.
    browse->selectDesignNameFromSenderTitle(browse->_DesignPopup->itemWithTitle("b"));
    EXPECT_EQ(browse->designName(), "b");
    EXPECT_EQ(target.applied.last(), "b");
}

TEST_F(PresetsPanelTest, CategoryWithoutDesignsAppliesNothing)
{
    Cache("CorvaneDesigns", {"x", "y"});
    Cache("FeedbackDesigns", {});
    Build();
    LogCapture log;
    // Starting from a category with designs gives the browser a current name and list, so the next
    // choice has something to clear.
    ChooseCategory("Corvane");
    ASSERT_EQ(target.applied, QStringList({"x"}));

    ChooseCategory("Feedback/Echo");
    // Having no first design is reported as a null string, which a caller can tell apart from an
    // empty title.
    EXPECT_TRUE(presets->firstDesignFromCategory("Feedback/Echo").isNull());
    EXPECT_TRUE(DesignTitles().isEmpty());
    EXPECT_EQ(browse->designName(), "");
    // With nothing in the list there is no current index to step from. The step logs the failed
    // condition and applies nothing.
    browse->nextDesign(nullptr);
    EXPECT_EQ(target.applied, QStringList({"x"}));
    EXPECT_NE(log.Text().find("designIndex!=NSNotFound"), std::string::npos);
}

TEST_F(PresetsPanelTest, FeedMenuChoiceMovesTheBrowserAndIsAppliedOnce)
{
    Cache("BasicDesigns", {"Plain"});
    Cache("ComicDesigns", {"Ink", "Halftone Hero"});
    Build();
    // Basic is cached and the start-up switch is off, so no feed is asked and the menus keep the
    // cached designs.
    presets->applicationDidFinishLaunching(nullptr);
    // The category is selected without its action, leaving it to the browser's own launch step to
    // pick and apply the first design.
    browse->_CategoryPopup->selectItemWithTitle("Basic");
    browse->applicationDidFinishLaunching(nullptr);
    EXPECT_TRUE(target.applied.isEmpty()); // the default selection waits for the event loop
    // Runs the selection that the launch step queued; only now does "Plain" reach the target.
    QCoreApplication::processEvents();
    ASSERT_EQ(target.applied, QStringList({"Plain"}));
    EXPECT_EQ(browse->designName(), "Plain");
    target.applied.clear();

    NSMenuItem* ink = FeedMenuItem("Manga/Comic", "Ink");
    ASSERT_NE(ink, nullptr);
    // The design lies in another category, so the category, the list and the name all have to
    // move.
    NSMenuItem_performAction(ink, ink);
    EXPECT_EQ(browse->designCategory(), "Manga/Comic");
    EXPECT_EQ(browse->designName(), "Ink");
    EXPECT_EQ(DesignTitles(), QStringList({"Halftone Hero", "Ink"}));
    // Switching category normally applies the first design, here "Halftone Hero". It must not
    // appear, or the user would get a design they did not choose before the one they did.
    EXPECT_EQ(target.applied, QStringList({"Ink"}));

    // Within the category shown, only the name moves.
    NSMenuItem* hero = FeedMenuItem("Manga/Comic", "Halftone Hero");
    ASSERT_NE(hero, nullptr);
    NSMenuItem_performAction(hero, hero);
    EXPECT_EQ(browse->designName(), "Halftone Hero");
    EXPECT_EQ(target.applied, QStringList({"Ink", "Halftone Hero"}));
}

TEST_F(PresetsPanelTest, BuiltInPresetChosenElsewhereIsShownWithoutBeingApplied)
{
    Cache("BasicDesigns", {"Plain"});
    Build();
    ChooseCategory("Basic");
    target.applied.clear();

    // Only the browser's display follows the selector. The preset is taken to be applied by
    // whoever sent it, so applying it here would do so twice.
    browse->menuSelectedDesignWithSelector(SEL("bookmarkSuperstars:"));
    EXPECT_EQ(browse->designCategory(), "Built-in Set");
    EXPECT_EQ(browse->designName(), "Corvane Superstars");
    EXPECT_EQ(DesignTitles().size(), 31);
    EXPECT_TRUE(target.applied.isEmpty());
}

TEST_F(PresetsPanelTest, LaunchRefreshesTheFeedsOnlyWhenAskedOrWithoutBasicDesigns)
{
    // A refresh happens when the switch is on or when the Basic cache is missing. With the switch
    // off and Basic cached, no server may be asked.
    const struct {
        bool switchOn;
        bool basicCached;
        int expectedHits;
    } cases[] = {{false, true, 0}, {false, false, 1}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "switch " << c.switchOn << " cached " << c.basicCached);
        // Clears the cache and the switch left by the previous case; without it, a cached Basic
        // would carry over into the case that needs none.
        SetUp();
        // Fresh servers for each case start their hit counts at zero.
        std::array<FeedTestServer, 10> servers;
        PointFeedsAt([&](int i) { return &servers[static_cast<std::size_t>(i)]; });
        if (c.basicCached)
            Cache("BasicDesigns", {"Plain"});
        NSUserDefaults::standardUserDefaults()->setInteger(
            c.switchOn ? 1 : 0, "menuBookmarksCheckNewDesignsOnStartup:");
        Build();
        presets->applicationDidFinishLaunching(nullptr);
        EXPECT_EQ(presets->mCheckNewDesignsOnStartup->state(), c.switchOn ? NSOnState : NSOffState);

        const QByteArray path = "/feeds/posts/full?max-results=333";
        auto allAsked = [&] {
            return std::all_of(servers.begin(), servers.end(),
                               [&](const FeedTestServer& s) { return s.hits(path) > 0; });
        };
        // When requests are expected, the wait ends once each server has been asked. When none
        // are, the wait runs to its limit so that a stray request has time to show up.
        if (c.expectedHits > 0)
            EXPECT_TRUE(SpinUntil(allAsked));
        else
            SpinUntil([] { return false; }, 300);
        // The feed and update hosts share one server here, so a count of exactly 1 also shows that
        // a launch does not ask both.
        for (std::size_t i = 0; i < servers.size(); ++i)
            EXPECT_EQ(servers[i].hits(path), c.expectedHits) << kWords[i];
        // Downloads must have settled before the panels go, and the panels are reset before the
        // servers leave scope at the end of the loop body.
        SpinUntil([&] { return NoneRefreshing(*presets); });
        browse.reset();
        presets.reset();
    }
}

TEST_F(PresetsPanelTest, DownloadedComicDesignChosenFromItsMenuMovesTheBrowser)
{
    std::array<FeedTestServer, 10> servers;
    PointFeedsAt([&](int i) { return &servers[static_cast<std::size_t>(i)]; });
    QByteArray feed = "<?xml version='1.0' encoding='utf-8'?>"
                      "<feed xmlns='http://www.w3.org/2005/Atom'><title>t</title>";
    for (const QString& title : {QString("Speed Lines"), QString("Ben Day")}) {
        const QString code = NSUIDesignCodes::codeStringFromDictionary({{"design.name", title}});
        // The content is HTML inside XML, so each line end of the code becomes an escaped break
        // tag, which the feed reader has to turn back into line ends before decoding.
        feed += "<entry><title>" + title.toUtf8() + "</title><content type='html'>" +
                code.toUtf8().replace("\r\n", "&lt;br /&gt;") + "</content></entry>";
    }
    feed += "</feed>";
    const QByteArray path = "/feeds/posts/full?max-results=333";
    // Index 4 is "Comic" in kWords. The other servers are given no answer for this path.
    servers[4].set(path, {FeedTestServer::Route::Answer, 200, feed, 0}); // Comic
    Build();
    ChooseCategory("Basic");                         // no designs yet
    presets->applicationDidFinishLaunching(nullptr); // an empty Basic cache: every feed asked

    // The menu item does not exist until the download has been read, so its appearance is the
    // signal that the feed is ready.
    ASSERT_TRUE(SpinUntil([&] { return FeedMenuItem("Manga/Comic", "Speed Lines") != nullptr; }));
    NSMenuItem* item = FeedMenuItem("Manga/Comic", "Speed Lines");
    NSMenuItem_performAction(item, item);
    EXPECT_EQ(browse->designCategory(), "Manga/Comic");
    EXPECT_EQ(browse->designName(), "Speed Lines");
    // The list is sorted: "Ben Day" comes first although the feed delivered it second.
    EXPECT_EQ(DesignTitles(), QStringList({"Ben Day", "Speed Lines"}));
    EXPECT_EQ(target.applied, QStringList({"Speed Lines"}));
    // The servers are locals and are destroyed before the fixture's panels, so no feed may still
    // be loading when the test ends.
    SpinUntil([&] { return NoneRefreshing(*presets); });
}

TEST_F(PresetsPanelTest, StartupSwitchFlipsAndIsKeptAcrossLaunches)
{
    // With Basic cached and no stored switch, the launch starts from the off state and asks no
    // feed.
    Cache("BasicDesigns", {"Plain"});
    Build();
    presets->applicationDidFinishLaunching(nullptr);
    NSMenuItem* item = presets->mCheckNewDesignsOnStartup;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state(), NSOffState);
    presets->menuBookmarksCheckNewDesignsOnStartup(item);
    EXPECT_EQ(item->state(), NSOnState);
    // Quitting is the step after which the flipped state must be in the defaults, under the same
    // key the launch reads.
    presets->applicationWillTerminate(nullptr);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey(
                  "menuBookmarksCheckNewDesignsOnStartup:"),
              1);
    // The feeds' designs were saved at quit too.
    EXPECT_EQ(NSUIDesignFeed::designsDictionaryFromPrefs("BasicDesigns")->keys(),
              QStringList({"Plain"}));

    presets->menuBookmarksCheckNewDesignsOnStartup(item);
    EXPECT_EQ(item->state(), NSOffState);
}

TEST_F(PresetsPanelTest, BookmarksWithAnUnreadableItemKeepTheRestAtStart)
{
    // One proper bookmark and one plain string: loading must drop the string without giving up the
    // list, leaving a size of 1.
    const QVariantMap kept{{"presetNameString", "Mine"}, {"presetCodeString", "x=1;"}};
    const std::optional<QByteArray> data = NSPropertyListSerialization::dataWithPropertyList(
        QVariantList{kept, QString("not a bookmark")});
    ASSERT_TRUE(data.has_value());
    NSUserDefaults::standardUserDefaults()->setObject(*data, "Bookmarks");
    LogCapture log;
    Build();
    ASSERT_NE(presets->presetsArray(), nullptr);
    // The size is asserted first because at(0) on an empty list is not allowed.
    ASSERT_EQ(presets->presetsArray()->size(), 1);
    EXPECT_EQ(presets->presetsArray()->at(0).toMap().value("presetNameString"), "Mine");
}

TEST_F(PresetsPanelTest, PanelsDrawTheirControls)
{
    Cache("RetroDesigns", {"Sunburst", "Op Spiral"});
    Build();
    browse->_CategoryPopup->selectItemWithTitle("Retro/PopArt");
    // The sender is the panel rather than a menu item, so the category has to come from the
    // popup's selection.
    browse->designCategoryChanged(browse.get());
    browse->show();
    const QImage picture = browse->grab().toImage();
    const QString file =
        QString::fromStdString(TessamoTest::MakeTempFolder("browse")) + "/browse-panel.png";
    ASSERT_TRUE(picture.save(file));
    std::printf("browse panel picture: %s\n", qPrintable(file));
    // The dark rounded background behind the controls, transparent outside its corners.
    EXPECT_LT(qGray(picture.pixel(picture.width() / 2, 2)), 90);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // "Op Spiral" sorts before "Sunburst", so it is the design selected although it was given
    // second.
    EXPECT_EQ(browse->_DesignPopup->titleOfSelectedItem(), "Op Spiral");

    presets->show();
    const QImage panel = presets->grab().toImage();
    // The second picture goes into the same temporary folder as the first, so both can be looked
    // at together.
    const QString panelFile = QFileInfo(file).path() + "/presets-panel.png";
    ASSERT_TRUE(panel.save(panelFile));
    std::printf("presets panel picture: %s\n", qPrintable(panelFile));
    EXPECT_EQ(presets->windowTitle(), "Designs");
    EXPECT_GT(panel.width(), 300);
}

} // namespace

#include "TessamoPresetsPanelTest.moc"
