/*
 * Keeps a category's designs as a dictionary from title to feed entry, and can show them as menu
 * items. The constructor loads the cached dictionary; a refresh downloads the main feed, whose
 * entries replace it, and then the update feed, whose entries are merged over it. After either
 * step designDictionaryChanged() tells the delegate, and the menu class also filters the
 * dictionary and rebuilds the items below a separator. mInFlight names the one download whose
 * reply still counts, so a failed or outdated reply leaves the current designs in place. The menu
 * needs setDesignMenu() or refreshDesignMenu() first, and saving to the preferences is a separate
 * call to saveToUserDefaults().
 */
#include "designs/NSUIDesignFeed.h"

#include "AppKit/NSUserDefaults.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "CoreX/CoreMachDebug.h"
#include "designs/DesignRequirements.h"
#include "designs/NSDictionary_PropertyListArchiving.h"

#include <algorithm>

namespace {

// A macro, so that __func__ and __LINE__ name the place of the failed check; in a helper function
// they would name the helper. The result is used as the condition, which lets a check be reported
// and acted on in one if.
#define FEED_VERIFY(condition, text)                                                               \
    ::CoreX::Detail::VerifyCheck(static_cast<bool>(condition), __func__, __FILE__, __LINE__, text)

// Titles that differ only in case keep the map's case-sensitive order, because the sort is stable:
// "Alpha", "Zeta", "alpha" becomes "Alpha", "alpha", "Zeta". designNames() and the menu both use
// this, so they list designs in the same order.
QStringList SortedTitles(const QVariantMap& designs)
{
    QStringList titles = designs.keys();
    std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return titles;
}

} // namespace

// ---- NSUIDesignFeed ----

NSUIDesignFeed* NSUIDesignFeed::designFeedWithCategory(const QString& categoryName,
                                                       const QString& feedURL,
                                                       const QString& prefsKey,
                                                       const QString& updateURL, QObject* parent)
{
    // The parent owns the new feed; with a null parent the caller has to delete it.
    return new NSUIDesignFeed(categoryName, feedURL, prefsKey, updateURL, parent);
}

NSUIDesignFeed::NSUIDesignFeed(const QString& categoryName, const QString& feedURL,
                               const QString& prefsKey, const QString& updateURL, QObject* parent)
    : QObject(parent), mCategoryName(categoryName), mFeedURL(feedURL), mUpdateURL(updateURL)
{
    // Comes before the cache is read below, since the dictionary's values are ATOM_FEED_ITEM
    // objects that the archive reader has to recreate.
    ATOM_FEED_ITEM::registerCodingClass();
    FEED_VERIFY(!categoryName.isNull(), " code : categoryName");
    FEED_VERIFY(!feedURL.isNull(), " code : feedURL");
    // Unlike the category and the URL, a null key ends the setup: mPrefsKey stays null, so
    // saveToUserDefaults() refuses, and there are no designs until a download brings some.
    if (!FEED_VERIFY(!prefsKey.isNull(), " code : prefsKey"))
        return;
    mPrefsKey = prefsKey;
    mDesignDictionary = designsDictionaryFromPrefs(mPrefsKey);
    // Having no cache yet is reported too, but the feed stays usable: the dictionary remains unset
    // until the first good reply.
    FEED_VERIFY(
        mDesignDictionary.has_value(),
        " code : _designDictionary = [NSUIDesignFeed designsDictionaryFromPrefs:_prefsKey]");
}

NSUIDesignFeed::~NSUIDesignFeed()
{
    // A download in flight dies with the feed (it is our child): aborted, never replied.
    delete mInFlight.data();
}

std::optional<QVariantMap> NSUIDesignFeed::designsDictionaryFromPrefs(const QString& key)
{
    ATOM_FEED_ITEM::registerCodingClass();
    const QByteArray data = NSUserDefaults::standardUserDefaults()->dataForKey(key);
    // Null data means nothing is stored under the key, which is kept apart from a stored but empty
    // dictionary.
    if (data.isNull())
        return std::nullopt;
    // A cache that is not a readable archive counts as no cache: logged by the reader.
    return NSDictionary_PropertyListArchiving::createDictionaryFromPropertyListData(data, key);
}

bool NSUIDesignFeed::setPrefsDesignsDictionary(const std::optional<QVariantMap>& designDictionary,
                                               const QString& prefsKey)
{
    if (!FEED_VERIFY(designDictionary.has_value(), " code : designDictionary"))
        return false;
    ATOM_FEED_ITEM::registerCodingClass();
    const QByteArray designsData =
        NSDictionary_PropertyListArchiving::propertyListData(*designDictionary, prefsKey);
    // An empty dictionary may be saved, but empty archive data counts as a failure, and returning
    // here leaves the previously stored cache untouched.
    if (!FEED_VERIFY(!designsData.isEmpty(), " code : designsData"))
        return false;
    NSUserDefaults::standardUserDefaults()->setObject(designsData, prefsKey);
    return true;
}

bool NSUIDesignFeed::saveToUserDefaults()
{
    if (!FEED_VERIFY(!mPrefsKey.isNull(), " code : _prefsKey"))
        return false;
    return FEED_VERIFY(setPrefsDesignsDictionary(mDesignDictionary, mPrefsKey),
                       " code : [NSUIDesignFeed setPrefsDesignsDictionary:_designDictionary "
                       "prefsKey:_prefsKey]");
}

void NSUIDesignFeed::StartDownload(const QString& url, const char* action)
{
    // Ends the download that is still running, so at most one is current. When the primary reply
    // starts the update download, EntriesOfReply() has already cleared mInFlight, so this does not
    // delete the request whose callback is still running.
    delete mInFlight.data();
    mInFlight = HTTP_GET_ATOM_FEED::backgroundGet(url, this, SEL(action));
}

void NSUIDesignFeed::refreshFeedDictionaryFromWebWithHTTP()
{
    StartDownload(mFeedURL, "thread_HTTP_GET_primary_completed:");
}

// Decides whether a reply may change the designs: it must belong to the current download, carry a
// feed and hold at least one entry. Otherwise the result is nullopt and both callbacks leave the
// dictionary alone. The primary flag only picks the wording of the report.
std::optional<QVariantMap> NSUIDesignFeed::EntriesOfReply(HTTP_GET_ATOM_FEED* http_get,
                                                          bool primary)
{
    if (!FEED_VERIFY(http_get != nullptr, " code : http_get"))
        return std::nullopt;
    // Tested before mInFlight is cleared, because an outdated reply must not make the feed forget
    // the newer download.
    if (http_get != mInFlight) {
        // A reply of a download that a newer refresh replaced.
        return std::nullopt;
    }
    mInFlight = nullptr;
    ATOM_FEED* atom_feed = http_get->atomFeed();
    if (!FEED_VERIFY(atom_feed != nullptr,
                     primary ? " code : atom_feed" : " code : [http_get atomFeed]"))
        return std::nullopt;
    // A feed URL may carry a user name and password; they are removed before the address goes to
    // the log.
    const QString address = http_get->feedURL().toDisplayString(QUrl::RemoveUserInfo);
    if (!atom_feed->hasFeedElement()) {
        CoreMachDebugLog("NSUIDesignFeed: %s is not an Atom feed; the designs of %s stay\n",
                         qPrintable(address), qPrintable(mCategoryName));
        return std::nullopt;
    }
    QVariantMap entries = atom_feed->feedEntries();
    // Without this test a valid but empty main feed would replace all the current designs with
    // nothing.
    if (entries.isEmpty()) {
        CoreMachDebugLog("NSUIDesignFeed: %s has no entries; the designs of %s stay\n",
                         qPrintable(address), qPrintable(mCategoryName));
        return std::nullopt;
    }
    return entries;
}

void NSUIDesignFeed::thread_HTTP_GET_primary_completed(QObject* request)
{
    auto* http_get = qobject_cast<HTTP_GET_ATOM_FEED*>(request);
    const std::optional<QVariantMap> entries = EntriesOfReply(http_get, true);
    // The entries are already held in a map of their own, so the request can go. deleteLater()
    // waits for the event loop, as the request may still be further up the call stack. It is
    // called on the plain QObject so that an object of an unexpected type is released too.
    if (request != nullptr)
        request->deleteLater();
    if (!entries)
        return;
    setDesignDictionary(entries);
    // Filtered and shown at once, so that what is cached is what the menu shows even when the
    // update download then fails.
    designDictionaryChanged(mFeedURL);
    // Started only after a good primary reply, so the updates are merged over a fresh base; if the
    // primary download fails, the update feed is not asked for.
    if (!mUpdateURL.isNull())
        StartDownload(mUpdateURL, "thread_HTTP_GET_secondary_completed:");
}

void NSUIDesignFeed::thread_HTTP_GET_secondary_completed(QObject* request)
{
    auto* http_get = qobject_cast<HTTP_GET_ATOM_FEED*>(request);
    const std::optional<QVariantMap> entries = EntriesOfReply(http_get, false);
    if (request != nullptr)
        request->deleteLater();
    if (!entries)
        return;
    // Merged rather than set, so the designs of the main feed that the update does not mention
    // remain.
    updateDesignDictionary(entries);
    designDictionaryChanged(mUpdateURL);
}

QStringList NSUIDesignFeed::designNames() const
{
    if (!FEED_VERIFY(mDesignDictionary.has_value(), " code : [self designDictionary]"))
        return {};
    return SortedTitles(*mDesignDictionary);
}

QString NSUIDesignFeed::designCodeStringForDesignNamed(const QString& designName) const
{
    const QString empty = QLatin1String("");
    if (!FEED_VERIFY(!designName.isNull(), " code : designName") ||
        !FEED_VERIFY(mDesignDictionary.has_value(), " code : [self designDictionary]"))
        return empty;
    const auto it = mDesignDictionary->constFind(designName);
    if (!FEED_VERIFY(it != mDesignDictionary->constEnd(), " code : atom_entry"))
        return empty;
    return it->value<ATOM_FEED_ITEM>().content();
}

NSUIDesignCodes NSUIDesignFeed::designNamed(const QString& designName) const
{
    // The text is parsed anew on each call and returned by value, so changes to the result do not
    // reach the feed's dictionary.
    return NSUIDesignCodes::codesWithCodeString(designCodeStringForDesignNamed(designName),
                                                designName);
}

void NSUIDesignFeed::setDesignDictionary(const std::optional<QVariantMap>& designDictionary)
{
    // An unset dictionary is reported and ignored, so this setter cannot take away designs that
    // are already known.
    if (!FEED_VERIFY(designDictionary.has_value(), " code : designDictionary"))
        return;
    mDesignDictionary = designDictionary;
}

// Update entries win over existing ones with the same title, and nothing is removed: {A:1, B:2}
// updated with {B:3, C:4} gives {A:1, B:3, C:4}. Without a current dictionary the update becomes
// the dictionary.
void NSUIDesignFeed::updateDesignDictionary(const std::optional<QVariantMap>& updateDictionary)
{
    if (!FEED_VERIFY(updateDictionary.has_value(), " code : updateDictionary"))
        return;
    if (!mDesignDictionary) {
        setDesignDictionary(updateDictionary);
        return;
    }
    QVariantMap merged = *mDesignDictionary;
    for (auto it = updateDictionary->constBegin(); it != updateDictionary->constEnd(); ++it)
        merged.insert(it.key(), it.value());
    setDesignDictionary(merged);
}

void NSUIDesignFeed::designDictionaryChanged(const QVariant&)
{
    const SEL updated("designFeedUpdated:");
    // The delegate is optional and may leave out the method. It receives the feed itself, whatever
    // was passed as the argument, which is unused here.
    if (!mDelegate.isNull() && respondsToSelector(mDelegate.data(), updated))
        performSelector(mDelegate.data(), updated, this);
}

QString NSUIDesignFeed::description() const
{
    return QStringLiteral("<NSUIDesignFeed name:%1 url:%2>").arg(mCategoryName, mFeedURL);
}

// ---- NSUIDesignFeedMenu ----

NSUIDesignFeedMenu* NSUIDesignFeedMenu::designFeedMenuWithCategory(const QString& categoryName,
                                                                   const QString& feedURL,
                                                                   const QString& prefsKey,
                                                                   const QString& updateURL,
                                                                   QObject* parent)
{
    return new NSUIDesignFeedMenu(categoryName, feedURL, prefsKey, updateURL, parent);
}

NSUIDesignFeedMenu::NSUIDesignFeedMenu(const QString& categoryName, const QString& feedURL,
                                       const QString& prefsKey, const QString& updateURL,
                                       QObject* parent)
    : NSUIDesignFeed(categoryName, feedURL, prefsKey, updateURL, parent)
{
}

// All three arguments are checked before any is stored, so a refused call keeps the previous menu
// setup.
bool NSUIDesignFeedMenu::setDesignMenu(NSMenuItem* menuSeparator, QObject* withTarget,
                                       const SEL& withAction)
{
    if (!FEED_VERIFY(menuSeparator != nullptr, " code : menuSeparator") ||
        !FEED_VERIFY(withTarget != nullptr, " code : withTarget") ||
        !FEED_VERIFY(!withAction.isNull(), " code : withAction"))
        return false;
    mMenuSeparator = menuSeparator;
    mMenuTarget = withTarget;
    mMenuAction = withAction;
    return true;
}

bool NSUIDesignFeedMenu::refreshDesignMenu(NSMenuItem* menuSeparator, QObject* target,
                                           const SEL& action)
{
    if (!setDesignMenu(menuSeparator, target, action))
        return false;
    // Fills the menu at once from the designs already held, without waiting for a download. The
    // result says only that the arguments were accepted, not that items were added.
    designDictionaryChanged(QVariant::fromValue<QObject*>(this));
    return true;
}

void NSUIDesignFeedMenu::designDictionaryChanged(const QVariant& sender)
{
    NSUIDesignFeed::designDictionaryChanged(sender);
    // Until a menu has been set, a change stops here, after the delegate was told: no design is
    // filtered out and no item is built.
    if (!FEED_VERIFY(!mMenuSeparator.isNull(), " code : _menuSeparator") ||
        !FEED_VERIFY(!mMenuTarget.isNull(), " code : _menuTarget") ||
        !FEED_VERIFY(!mMenuAction.isNull(), " code : _menuAction"))
        return;
    // The hidden designs leave the dictionary itself: the browser and the cache lose them too.
    setDesignDictionary(filteredDesignsByRequirements());
    // Built from the dictionary that was just filtered. A design dropped there can return only
    // with later entries, for example when the update feed carries the same title with
    // requirements that are met.
    buildMenuFromSeparatorMenuItem(mMenuSeparator.data(), mMenuTarget.data(), mMenuAction);
}

bool NSUIDesignFeedMenu::shouldFilterDesign(const NSUIDesignCodes& design) const
{
    return DesignRequirements::ShouldFilterDesign(design);
}

// Parses each design's code through designNamed() and leaves out those for which
// shouldFilterDesign() is true, so true means hide.
std::optional<QVariantMap> NSUIDesignFeedMenu::filteredDesignsByRequirements() const
{
    if (!FEED_VERIFY(designDictionary().has_value(), " code : dictionaryKeys"))
        return std::nullopt;
    // Removal happens in a copy while the loop walks the original, so the iterator stays valid.
    QVariantMap filtered = *designDictionary();
    for (auto it = designDictionary()->constBegin(); it != designDictionary()->constEnd(); ++it) {
        if (shouldFilterDesign(designNamed(it.key())))
            filtered.remove(it.key());
    }
    return filtered;
}

// The separator is the fixed anchor: everything below it belongs to this feed and is replaced on
// each build, so other items must stand above it.
void NSUIDesignFeedMenu::buildMenuFromSeparatorMenuItem(NSMenuItem* menuSeparator, QObject* target,
                                                        const SEL& action)
{
    if (menuSeparator == nullptr || !menuSeparator->isSeparatorItem())
        return;
    NSMenu* dynamicMenu = menuSeparator->menu();
    if (!FEED_VERIFY(dynamicMenu != nullptr, " code : dynamicMenu"))
        return;
    // With the separator at index 3, items 4 and onward are deleted. The separator itself stays,
    // so the next build can find its place again.
    NSMenu_DeleteItemsFromToEnd(dynamicMenu,
                                static_cast<int>(dynamicMenu->indexOfItem(menuSeparator)) + 1);
    if (!FEED_VERIFY(designDictionary().has_value(), " code : dictionaryKeys"))
        return;
    for (const QString& title : SortedTitles(*designDictionary())) {
        // Items are appended, so after the deletion they follow the separator directly in sorted
        // order. Each title is also the dictionary key, so the action's receiver can look the
        // design up with designNamed().
        NSMenuItem* dynamicMenuItem = dynamicMenu->addItemWithTitle(title, action, QString());
        dynamicMenuItem->setTarget(target);
        dynamicMenuItem->setState(NSOffState);
    }
}

bool import_NSUIDesignFeed()
{
    // Linking this module in also brings in the two it depends on; the second is not called when
    // the first returns false.
    return import_HTTP_GET_ATOM_FEED() && import_NSDictionary_PropertyListArchiving();
}

bool import_NSUIDesignFeedMenu()
{
    return import_NSUIDesignFeed();
}
