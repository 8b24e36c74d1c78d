// The presets panel: design categories, the ten feeds and their menus, and applying designs.
#include "app/TessamoPresetsPanel.h"

#include "app/TessamoBrowsePanel.h"
#include "app/TessamoBuiltInPresets.h"
#include "app/TessamoCamView.h"

#include "AppKit/NSMenu.h"
#include "AppKit/NSUserDefaults.h"
#include "AppKit/NSWindow.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"
#include "designs/ATOM_FEED.h"
#include "designs/NSUIDNDArrayController.h"

#include <algorithm>

namespace {

// The group has a single switch. The row with the null name ends the list and must stay last.
tagNSUISelectorItem sBookmarkMenuGroupItems[] = {
    {"menuBookmarksCheckNewDesignsOnStartup:", SEL()},
    {nullptr, SEL()},
};

// Must be spelled like the row above: the same selector is the action of the menu item and the key
// by which the switch is set and read.
const SEL kCheckNewDesignsOnStartup("menuBookmarksCheckNewDesignsOnStartup:");

// One design feed: its word (which names its settings and actions), category, cache key and
// how its update feed is found.
struct FeedSpec {
    // OwnHost builds the update address from a host setting of its own, None leaves the update
    // address empty, and SameAsFeed uses the feed's address for both.
    enum Update { OwnHost, None, SameAsFeed };
    // Changing a word changes which settings are read and which action the menu items send.
    // "Basic" leads to "BasicDesignsFeedHost", "BasicDesignsUpdateHost" and
    // "menuBasicDesignsSelectItem:".
    const char* word;
    // Held as a pointer because the category strings are defined further down in this file and are
    // not yet constructed when this table is set up; an address can be taken before that.
    const QString* category;
    // Kept apart from the word because it cannot always be derived from it: the word "Frames" goes
    // with the key "FrameDesigns".
    const char* prefsKey;
    Update update;
    // Pointers to members, not to objects, so one constant table serves whichever panel applies it
    // with this->*.
    NSUIDesignFeedMenu* TessamoPresetsPanel::*feed;
    QPointer<NSMenuItem> TessamoPresetsPanel::*separator;
};

// In the order the panel walks them (Basic first).
const FeedSpec kFeeds[] = {
    {"Basic", &TessamoPresetsPanel::kCategoryBasic, "BasicDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_BasicDesignsFeed, &TessamoPresetsPanel::mBasicDesignsMenuSeparator},
    {"Frames", &TessamoPresetsPanel::kCategoryFrames, "FrameDesigns", FeedSpec::None,
     &TessamoPresetsPanel::_FramesDesignsFeed, &TessamoPresetsPanel::mFramesDesignsMenuSeparator},
    {"Corvane", &TessamoPresetsPanel::kCategoryCorvane, "CorvaneDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_CorvaneDesignsFeed, &TessamoPresetsPanel::mCorvaneDesignsMenuSeparator},
    {"User", &TessamoPresetsPanel::kCategoryUser, "UserDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_UserDesignsFeed, &TessamoPresetsPanel::mUserDesignsMenuSeparator},
    {"Comic", &TessamoPresetsPanel::kCategoryComic, "ComicDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_ComicDesignsFeed, &TessamoPresetsPanel::mComicDesignsMenuSeparator},
    {"Retro", &TessamoPresetsPanel::kCategoryRetro, "RetroDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_RetroDesignsFeed, &TessamoPresetsPanel::mRetroDesignsMenuSeparator},
    {"Futuro", &TessamoPresetsPanel::kCategoryFuturo, "FuturoDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_FuturoDesignsFeed, &TessamoPresetsPanel::mFuturoDesignsMenuSeparator},
    {"OpArt", &TessamoPresetsPanel::kCategoryOpArt, "OpArtDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_OpArtDesignsFeed, &TessamoPresetsPanel::mOpArtDesignsMenuSeparator},
    {"Feedback", &TessamoPresetsPanel::kCategoryFeedback, "FeedbackDesigns", FeedSpec::OwnHost,
     &TessamoPresetsPanel::_FeedbackDesignsFeed,
     &TessamoPresetsPanel::mFeedbackDesignsMenuSeparator},
    {"Archived", &TessamoPresetsPanel::kCategoryArchived, "ArchivedDesigns", FeedSpec::SameAsFeed,
     &TessamoPresetsPanel::_ArchivedDesignsFeed,
     &TessamoPresetsPanel::mArchivedDesignsMenuSeparator},
};

// The feeds are made in this order (indexes into kFeeds).
const int kCreationOrder[] = {3, 2, 4, 0, 1, 5, 6, 7, 8, 9};

// Each word in the table needs a slot of the resulting name. The link is made by text, so the
// compiler does not notice a missing or renamed slot.
SEL MenuActionOf(const FeedSpec& spec)
{
    return SEL(QByteArray("menu") + spec.word + "DesignsSelectItem:");
}

// The host of a feed from the user defaults, or its default. Only a bare host (with an
// optional port) is taken, so a setting can never change the path or the credentials.
QString FeedHost(const FeedSpec& spec, bool update)
{
    // For "OpArt" with update set, the key is "OpArtDesignsUpdateHost" and the default host begins
    // with "opart-update"; without update they are "OpArtDesignsFeedHost" and a host beginning
    // with "opart".
    const QString word = QString::fromLatin1(spec.word);
    const QString key = word + (update ? "DesignsUpdateHost" : "DesignsFeedHost");
    const QString fallback =
        word.toLower() + (update ? "-update" : "") + QStringLiteral(".designs.tessamo.invalid");
    const QString host = NSUserDefaults::standardUserDefaults()->stringForKey(key);
    if (host.isEmpty())
        return fallback;
    // A colon is let through, so "host:8080" passes, while "host/path" and "user@host" are
    // refused. A refused setting is logged and the default host takes its place; an empty one
    // takes the default without a log entry.
    const bool bare = std::none_of(host.begin(), host.end(), [](QChar c) {
        return c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' || c.isSpace();
    });
    if (!CocoaXVerifyText(bare, " code : feed host"))
        return fallback;
    return host;
}

QString FeedURL(const QString& host)
{
    return QStringLiteral("http://") + host + TessamoPresetsPanel::kFeedPathAndQuery;
}

// Registers the switch group while the program's static objects are set up, before a panel exists.
// The variable is there only to make the call happen.
[[maybe_unused]] const bool sGroupRegistered = [] {
    NSUISelectorGroupRegister(BookmarkMenuGroup);
    return true;
}();

} // namespace

tagNSUISelectorGroup BookmarkMenuGroup = {false, "BookmarkMenuGroup", sBookmarkMenuGroupItems};

// These names are both what the menus show and what feeds are looked up by, compared exactly.
// Changing one changes the menu title and the key together, so callers should use the constants
// and not their own copies of the text.
const QString TessamoPresetsPanel::kCategoryBuiltIn = QStringLiteral("Built-in Set");
const QString TessamoPresetsPanel::kCategoryBasic = QStringLiteral("Basic");
const QString TessamoPresetsPanel::kCategoryFrames = QStringLiteral("Photography");
const QString TessamoPresetsPanel::kCategoryComic = QStringLiteral("Manga/Comic");
const QString TessamoPresetsPanel::kCategoryFuturo = QStringLiteral("SpaceAge/SciFi");
const QString TessamoPresetsPanel::kCategoryRetro = QStringLiteral("Retro/PopArt");
const QString TessamoPresetsPanel::kCategoryCorvane = QStringLiteral("Corvane");
const QString TessamoPresetsPanel::kCategoryUser = QStringLiteral("User Submitted");
const QString TessamoPresetsPanel::kCategoryOpArt = QStringLiteral("OpArt/Modulate");
const QString TessamoPresetsPanel::kCategoryFeedback = QStringLiteral("Feedback/Echo");
const QString TessamoPresetsPanel::kCategoryArchived = QStringLiteral("Archived");
const QString TessamoPresetsPanel::kFeedPathAndQuery =
    QStringLiteral("/feeds/posts/full?max-results=333");

TessamoPresetsPanel::TessamoPresetsPanel(NSRect contentRect, QWidget* parent)
    : NSUIBookmarksPanel(contentRect, parent)
{
}

TessamoPresetsPanel::~TessamoPresetsPanel() = default;

// ---- Categories ----

QStringList TessamoPresetsPanel::categoryNames()
{
    // This order differs from that of kFeeds, where Corvane and User come before Comic, and it
    // starts with the built-in set, which has no feed. An index into one list must not be used in
    // the other.
    return {kCategoryBuiltIn, kCategoryBasic,    kCategoryFrames,  kCategoryComic,
            kCategoryFuturo,  kCategoryRetro,    kCategoryCorvane, kCategoryUser,
            kCategoryOpArt,   kCategoryFeedback, kCategoryArchived};
}

QVariantMap TessamoPresetsPanel::presetDefaultsMapsNameToSelectorName()
{
    return TessamoBuiltInPresets::displayNameToSelectorName();
}

// Gives one entry for each row of kFeeds, in that order. Entries are null until the feeds have
// been made, so callers test each one.
QList<NSUIDesignFeedMenu*> TessamoPresetsPanel::feeds() const
{
    QList<NSUIDesignFeedMenu*> list;
    for (const FeedSpec& spec : kFeeds)
        list.append(this->*spec.feed);
    return list;
}

// Null has several meanings here: the built-in set, an unknown name, or a feed that has not been
// made yet.
NSUIDesignFeedMenu* TessamoPresetsPanel::feedOfCategory(const QString& category) const
{
    for (const FeedSpec& spec : kFeeds) {
        if (category == *spec.category)
            return this->*spec.feed;
    }
    return nullptr;
}

std::optional<QVariantMap>
TessamoPresetsPanel::categoryDictionaryNamed(const QString& category) const
{
    // The values differ by category. The built-in set maps a display name to a selector name,
    // while a feed maps a design name to a feed item, so a caller must know which kind it asked
    // for before it reads a value.
    if (category == kCategoryBuiltIn)
        return presetDefaultsMapsNameToSelectorName();
    NSUIDesignFeedMenu* feed = feedOfCategory(category);
    // An unknown category, or one whose feed is not made, falls back to the Basic feed. A
    // misspelled name therefore gives the Basic designs and not an error; nothing is returned only
    // when the Basic feed is missing too or the chosen feed has no designs.
    if (feed == nullptr)
        feed = _BasicDesignsFeed;
    if (feed == nullptr)
        return std::nullopt;
    const std::optional<QVariantMap>& designs = feed->designDictionary();
    // The checks for these two feeds only write to the log. The missing dictionary is still
    // returned as it is, and the caller has to handle it.
    if (feed == _FeedbackDesignsFeed)
        CocoaXVerifyText(designs.has_value(), " code : [_FeedbackDesignsFeed designDictionary]");
    if (feed == _ArchivedDesignsFeed)
        CocoaXVerifyText(designs.has_value(), " code : [_ArchivedDesignsFeed designDictionary]");
    return designs;
}

std::optional<QStringList> TessamoPresetsPanel::categoryDesignNames(const QString& category) const
{
    const std::optional<QVariantMap> designs = categoryDictionaryNamed(category);
    if (!CocoaXVerifyText(designs.has_value(), " code : categoryDictionary"))
        return std::nullopt;
    // The map's keys arrive in case-sensitive order, with "Zig" before "zag", so they are sorted
    // again without regard to case. The stable sort keeps "Dots" before "dots", which makes the
    // order the same on each call.
    QStringList names = designs->keys();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QString TessamoPresetsPanel::firstDesignFromCategory(const QString& category) const
{
    // A missing category and an empty one both give a null string; the caller cannot tell them
    // apart.
    const std::optional<QStringList> names = categoryDesignNames(category);
    if (!names || names->isEmpty())
        return QString();
    return names->first();
}

QString TessamoPresetsPanel::designCategoryFromSelector(const SEL&)
{
    // The selector is ignored because designs reached by a selector all belong to the built-in
    // set; feed designs are reached by name.
    return kCategoryBuiltIn;
}

QString TessamoPresetsPanel::designNameFromSelector(const SEL& selector)
{
    // Searches the table backwards, from selector to display name. Entries without a selector name
    // are logged and passed over. If two names share a selector, the first in map order is
    // returned, and a selector that is not found gives the ordinary text "unknown", not a null
    // string.
    const QVariantMap table = presetDefaultsMapsNameToSelectorName();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QString method = it.value().toString();
        if (!CocoaXVerifyText(!method.isEmpty(), " code : selectorName"))
            continue;
        if (NSSelectorFromString(method) == selector)
            return it.key();
    }
    return QStringLiteral("unknown");
}

// ---- Applying designs ----

void TessamoPresetsPanel::selectDesign_fromCategory(const QString& name, const QString& category)
{
    // The two kinds of design take different routes: a built-in one is a method performed on the
    // camera view, while a feed design is text handed to the bookmark target.
    if (category == kCategoryBuiltIn) {
        const QVariantMap table = presetDefaultsMapsNameToSelectorName();
        if (!CocoaXVerifyText(!name.isEmpty(), " code : designName"))
            return;
        // An unknown name gives an empty string here, which the next check catches, so nothing is
        // performed.
        const QString method = table.value(name).toString();
        if (!CocoaXVerifyText(!method.isEmpty(), " code : selectorName"))
            return;
        const SEL selector = NSSelectorFromString(method);
        if (!CocoaXVerifyText(!selector.isNull(), " code : selector"))
            return;
        // Built-in designs need a real TessamoCamView. With another kind of target the design is
        // logged and dropped, although feed designs do not have this condition.
        auto* view = qobject_cast<TessamoCamView*>(cameraView());
        if (!CocoaXVerifyText(view != nullptr, " code : [self cameraView]"))
            return;
        TessamoBuiltInPresets::perform(view, selector, mAppController);
        return;
    }
    const std::optional<QVariantMap> designs = categoryDictionaryNamed(category);
    if (!CocoaXVerifyText(designs.has_value(), " code : categoryDictionary"))
        return;
    selectDictionaryDesign(designs, name);
}

void TessamoPresetsPanel::selectDictionaryDesign(const std::optional<QVariantMap>& designs,
                                                 const QString& name)
{
    // Only a null name stops here. An empty name that is not null goes on to the lookup, which
    // treats it like any other key.
    if (!designs || name.isNull())
        return;
    const auto it = designs->constFind(name);
    // The type is tested because converting a value of another type would yield a default item,
    // and its content would then be applied as if it were a design.
    if (it == designs->constEnd() || !it->canConvert<ATOM_FEED_ITEM>())
        return;
    applyDesignCodesToCameraView(it->value<ATOM_FEED_ITEM>().content());
}

void TessamoPresetsPanel::selectFeedDesign(NSUIDesignFeed* feed, const QString& name)
{
    if (feed == nullptr || name.isNull())
        return;
    // The text is fetched before the browse panel is told, so a design without text changes
    // neither the browse panel nor the camera view.
    const QString codes = feed->designCodeStringForDesignNamed(name);
    if (codes.isEmpty())
        return;
    // The browse panel only shows the design: it is applied here, once.
    if (mBrowsePanel != nullptr)
        mBrowsePanel->menuSelectedDesignFromCategory_categoryName(name, feed->categoryName());
    applyDesignCodesToCameraView(codes);
}

void TessamoPresetsPanel::applyDesignCodesToCameraView(const QString& designCodes)
{
    // Menu choices from the feeds and dictionary designs both end here, which makes this the one
    // place where design text leaves the panel.
    applyDesignCodesToBookmarkTarget(designCodes);
}

void TessamoPresetsPanel::SelectFeedItem(NSUIDesignFeedMenu* feed, QObject* sender)
{
    auto* item = qobject_cast<NSMenuItem*>(sender);
    if (!CocoaXVerifyText(item != nullptr, " code : sender"))
        return;
    // The item's title serves as the design's name, so feed menu items must carry the name
    // unchanged, without added marks or shortening.
    selectFeedDesign(feed, item->title());
}

// This slot and the nine after it differ only in their feed. They are separate because menu items
// call them by the names that MenuActionOf builds. A feed not yet made is harmless, since
// selectFeedDesign returns on null.
void TessamoPresetsPanel::menuBasicDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_BasicDesignsFeed, sender);
}

void TessamoPresetsPanel::menuFramesDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_FramesDesignsFeed, sender);
}

void TessamoPresetsPanel::menuCorvaneDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_CorvaneDesignsFeed, sender);
}

void TessamoPresetsPanel::menuUserDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_UserDesignsFeed, sender);
}

void TessamoPresetsPanel::menuComicDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_ComicDesignsFeed, sender);
}

void TessamoPresetsPanel::menuRetroDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_RetroDesignsFeed, sender);
}

void TessamoPresetsPanel::menuFuturoDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_FuturoDesignsFeed, sender);
}

void TessamoPresetsPanel::menuOpArtDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_OpArtDesignsFeed, sender);
}

void TessamoPresetsPanel::menuFeedbackDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_FeedbackDesignsFeed, sender);
}

void TessamoPresetsPanel::menuArchivedDesignsSelectItem(QObject* sender)
{
    SelectFeedItem(_ArchivedDesignsFeed, sender);
}

void TessamoPresetsPanel::menuBuiltInDesignSelectItem(QObject* sender)
{
    auto* item = qobject_cast<NSMenuItem*>(sender);
    // The builder takes these titles from the keys of the built-in table, so the title can be
    // looked up there directly.
    if (CocoaXVerifyText(item != nullptr, " code : sender"))
        selectDesign_fromCategory(item->title(), kCategoryBuiltIn);
}

void TessamoPresetsPanel::menuDesignsRefreshWebFeeds(QObject*)
{
    // The sender is not used, which lets the launch code call this directly with the panel as
    // sender.
    for (NSUIDesignFeedMenu* feed : feeds()) {
        if (feed != nullptr)
            feed->refreshFeedDictionaryFromWebWithHTTP();
    }
}

void TessamoPresetsPanel::menuBookmarksCheckNewDesignsOnStartup(QObject* sender)
{
    auto* item = qobject_cast<NSMenuItem*>(sender);
    if (!CocoaXVerifyText(item != nullptr, " code : sender") ||
        !CocoaXVerifyText(mBookmarkMenu != nullptr, " code : mBookmarkMenu"))
        return;
    // The item's present state decides the new one. The change goes through the group function and
    // not to the item alone, so the value read back through the same group at launch agrees with
    // the menu.
    const bool wasOn = item->state() == NSOnState;
    NSMenu_setMenuItemToggle(mBookmarkMenu, kCheckNewDesignsOnStartup, !wasOn, BookmarkMenuGroup);
}

// ---- Life cycle ----

void TessamoPresetsPanel::awakeFromNib()
{
    CocoaXVerifyText(import_NSUIBookmarksPanel(), " code : import_NSUIBookmarksPanel()");
    CocoaXVerifyText(import_NSUIDNDArrayController(), " code : import_NSUIDNDArrayController()");
    NSUIBookmarksPanel::awakeFromNib();
    CocoaXVerifyText(mBookmarkMenu != nullptr, " code : mBookmarkMenu");
    CocoaXVerifyText(cameraView() != nullptr, " code : [self cameraView]");
    // May safely follow a load already done by the base class: feeds that exist are kept, and the
    // bookmark list is loaded only when there is none.
    initPresetsArrayDataFromUserDefaults();
    setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));
}

void TessamoPresetsPanel::initPresetsArrayDataFromUserDefaults()
{
    // The numbers are indexes into kFeeds, so the feeds are made as User, Corvane, Comic, Basic
    // and so on. Each row's index must appear here, or its feed stays null; a new row in kFeeds
    // needs a new number too.
    for (int index : kCreationOrder) {
        const FeedSpec& spec = kFeeds[index];
        if (this->*spec.feed != nullptr)
            continue; // made once; a second load keeps the feeds and their downloads
        const QString feedURL = FeedURL(FeedHost(spec, false));
        // Stays null for a row marked None, which is the Frames feed. Archived gets its feed
        // address a second time, and the other eight get one built from their update host.
        QString updateURL;
        if (spec.update == FeedSpec::OwnHost)
            updateURL = FeedURL(FeedHost(spec, true));
        else if (spec.update == FeedSpec::SameAsFeed)
            updateURL = feedURL;
        this->*spec.feed = NSUIDesignFeedMenu::designFeedMenuWithCategory(
            *spec.category, feedURL, QString::fromLatin1(spec.prefsKey), updateURL, this);
        CocoaXVerifyText(this->*spec.feed != nullptr, spec.word);
    }
    // The bookmarks panel's awake has loaded them already: a second load would read what the
    // first one may have moved aside (a list with unreadable items) and lose the rest.
    if (presetsArray() == nullptr)
        NSUIBookmarksPanel::initPresetsArrayDataFromUserDefaults();
}

void TessamoPresetsPanel::savePresetsArrayDataToUserDefaults()
{
    // The bookmarks are saved first, then each feed, and the single synchronize at the end covers
    // them together instead of once per feed.
    NSUIBookmarksPanel::savePresetsArrayDataToUserDefaults();
    for (NSUIDesignFeedMenu* feed : feeds()) {
        if (feed != nullptr)
            feed->saveToUserDefaults();
    }
    NSUserDefaults::standardUserDefaults()->synchronize();
}

void TessamoPresetsPanel::applicationDidFinishLaunching(QObject*)
{
    // Tested before the switch is looked at, because an empty Basic feed, as on a first run, calls
    // for a download even when checking on startup is off.
    const bool basicEmpty = _BasicDesignsFeed == nullptr ||
                            !_BasicDesignsFeed->designDictionary().has_value() ||
                            _BasicDesignsFeed->designDictionary()->isEmpty();
    bool checkOnStartup = false;
    if (CocoaXVerifyText(mBookmarkMenu != nullptr, " code : mBookmarkMenu")) {
        // The saved state must be restored before the switch is read in the next step; otherwise
        // the menu's initial state would decide. Without a menu the switch counts as off.
        NSMenu_restoreSelectorGroupPreferences(mBookmarkMenu, BookmarkMenuGroup, false);
        checkOnStartup =
            NSMenu_isMenuItemToggleOn(mBookmarkMenu, kCheckNewDesignsOnStartup, BookmarkMenuGroup);
    }
    if (checkOnStartup || basicEmpty)
        menuDesignsRefreshWebFeeds(this);
    // Runs whether or not a download was asked for, so designs a feed already holds get into its
    // menu. It needs the separators from the builder and the feeds from the awake step, so both
    // must have run first.
    for (const FeedSpec& spec : kFeeds) {
        if (NSUIDesignFeedMenu* feed = this->*spec.feed)
            feed->refreshDesignMenu(this->*spec.separator, this, MenuActionOf(spec));
    }
}

void TessamoPresetsPanel::applicationWillTerminate(QObject*)
{
    // Counterpart of the launch step: designs and feeds are saved even without a menu, and the
    // switch is saved through the same group from which it is restored.
    savePresetsArrayDataToUserDefaults();
    if (CocoaXVerifyText(mBookmarkMenu != nullptr, " code : mBookmarkMenu"))
        NSMenu_saveSelectorGroupPreferences(mBookmarkMenu, BookmarkMenuGroup);
}

void TessamoPresetsPanel::keyDown(NSEvent* event)
{
    // Offered to the delegate first; what it leaves goes on along the responder chain.
    delegatedKeyDown(this, event);
}

// ---- Interface ----

void TessamoPresetsPanel_Build(TessamoPresetsPanel* panel, QObject* cameraView,
                               NSMenu* bookmarkMenu, QObject* appController)
{
    if (!CocoaXVerifyText(panel != nullptr, " code : panel"))
        return;
    // A menu made here has the panel as its parent and is deleted with it. A menu passed in stays
    // with its owner, and the items below are added after whatever it already holds.
    if (bookmarkMenu == nullptr)
        bookmarkMenu = new NSMenu(QObject::tr("Bookmarks"), panel);

    auto* startup = bookmarkMenu->addItemWithTitle(QObject::tr("Check for New Designs on Startup"),
                                                   kCheckNewDesignsOnStartup, QString());
    startup->setTarget(panel);
    auto* refresh = bookmarkMenu->addItemWithTitle(QObject::tr("Refresh Designs from the Web"),
                                                   SEL("menuDesignsRefreshWebFeeds:"), QString());
    refresh->setTarget(panel);
    bookmarkMenu->addItem(NSMenuItem::separatorItem());
    auto* builtIns = new NSMenu(TessamoPresetsPanel::kCategoryBuiltIn, bookmarkMenu);
    const QVariantMap table = TessamoPresetsPanel::presetDefaultsMapsNameToSelectorName();
    QStringList names = table.keys();
    // Uses the same comparison as categoryDesignNames, so the built-in designs stand in the same
    // order in this menu as in a list made from that method.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& name : names)
        builtIns->addItemWithTitle(name, SEL("menuBuiltInDesignSelectItem:"), QString())
            ->setTarget(panel);
    bookmarkMenu->addItemWithTitle(TessamoPresetsPanel::kCategoryBuiltIn, SEL(), QString())
        ->setSubmenu(builtIns);
    // The feeds do not exist yet, so each submenu starts with only a separator. Keeping that
    // separator in the panel lets the launch step show each feed where its designs belong. The
    // submenus follow the order of kFeeds, with Basic first.
    for (const FeedSpec& spec : kFeeds) {
        auto* submenu = new NSMenu(*spec.category, bookmarkMenu);
        NSMenuItem* separator = NSMenuItem::separatorItem();
        submenu->addItem(separator);
        auto* item = bookmarkMenu->addItemWithTitle(*spec.category, SEL(), QString());
        item->setSubmenu(submenu);
        panel->*spec.separator = separator;
    }

    // These fields are set before the interface is built because that call ends in the awake pass,
    // which checks that the menu is present.
    panel->mBookmarkMenu = bookmarkMenu;
    panel->mCheckNewDesignsOnStartup = startup;
    panel->mAppController = appController;
    // The bookmarks panel's own controls, then the awake pass (controller, then this panel).
    NSUIBookmarksPanel_BuildInterface(panel, cameraView);
    // Set after the shared builder has run, so this title is the one that stays.
    panel->setTitle(QObject::tr("Designs"));
}

NS_REGISTER_CLASS(TessamoPresetsPanel);

bool import_TessamoPresetsPanel()
{
    // A call to this function refers to this source file, which makes the linker keep it together
    // with its static registrations. It passes the request on to the base class's module and
    // returns that answer.
    return import_NSUIBookmarksPanel();
}
