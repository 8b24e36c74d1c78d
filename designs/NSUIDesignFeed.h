// Design feeds: one category of shared designs, downloaded from an Atom feed (optionally followed
// by an update feed merged over it), filtered by what this application can show, kept in the
// user defaults between runs, and listed in a menu.
//
// The designs are a dictionary from design title to ATOM_FEED_ITEM (title and design-code
// text). The cache entry under the feed's user-defaults key is that dictionary as keyed-archive
// data (NSDictionary_PropertyListArchiving) stored under the same key; a cache written by one
// run is read by the next.
//
// A refresh downloads the feed in the background; a reply that is a feed with entries replaces
// the designs (the primary) or is merged over them (the update). Anything else keeps the designs
// as they are: a failed download (logged by the download), and a reply without a feed element
// or without entries (an RSS page, a captive portal, a maintenance page), logged here. A feed has
// at most one download in flight: a new refresh aborts the one running, so an older reply can
// never undo a newer one. Main thread only.
#pragma once

#include "AppKit/NSMenu.h"
#include "AppKit/NSObjCRuntime.h"
#include "designs/HTTP_GET_ATOM_FEED.h"
#include "designs/NSUIDesignCodes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class NSUIDesignFeed : public QObject {
    Q_OBJECT
public:
    // Keeps the names and loads the cached designs (see the constructor).
    static NSUIDesignFeed* designFeedWithCategory(const QString& categoryName,
                                                  const QString& feedURL, const QString& prefsKey,
                                                  const QString& updateURL = QString(),
                                                  QObject* parent = nullptr);

    // A null category or feed address is reported (" code : categoryName", " code : feedURL");
    // a null update address means no update feed; a null key is reported (" code : prefsKey")
    // and leaves the feed without designs. Otherwise the cache is loaded; no entry, or one that is
    // not a readable archive of a dictionary (logged), leaves the feed without designs.
    NSUIDesignFeed(const QString& categoryName, const QString& feedURL, const QString& prefsKey,
                   const QString& updateURL = QString(), QObject* parent = nullptr);
    ~NSUIDesignFeed() override;

    // The design dictionary of the cache entry under `key`; nullopt when there is none or it
    // cannot be read (logged).
    static std::optional<QVariantMap> designsDictionaryFromPrefs(const QString& key);
    // Writes the cache entry; false (reported) without a dictionary or when it cannot be
    // archived. The defaults are not synchronised here.
    static bool setPrefsDesignsDictionary(const std::optional<QVariantMap>& designDictionary,
                                          const QString& prefsKey);
    bool saveToUserDefaults();

    // Starts the download of the feed address and returns at once; a download still in flight
    // is aborted first.
    void refreshFeedDictionaryFromWebWithHTTP();

    const QString& categoryName() const { return mCategoryName; }
    const QString& feedURL() const { return mFeedURL; }
    const QString& updateURL() const { return mUpdateURL; }
    const QString& prefsKey() const { return mPrefsKey; }
    // Null until designs are known.
    const std::optional<QVariantMap>& designDictionary() const { return mDesignDictionary; }
    // The titles in case-insensitive order; empty, reported, without designs.
    QStringList designNames() const;
    // The design-code text of that title; "" (reported) for a null name, no designs or no entry.
    QString designCodeStringForDesignNamed(const QString& designName) const;
    NSUIDesignCodes designNamed(const QString& designName) const;
    // Replaces the designs; nullopt is reported (" code : designDictionary") and keeps them.
    void setDesignDictionary(const std::optional<QVariantMap>& designDictionary);
    // Entries of the update replace designs of the same title; new titles are added; others stay.
    void updateDesignDictionary(const std::optional<QVariantMap>& updateDictionary);
    // Tells the delegate ("designFeedUpdated:" with the feed) when it answers that selector.
    virtual void designDictionaryChanged(const QVariant& sender);

    QObject* delegate() const { return mDelegate.data(); }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    // The replies of the downloads (the request is given; the feed deletes it).
    Q_INVOKABLE void thread_HTTP_GET_primary_completed(QObject* http_get);
    Q_INVOKABLE void thread_HTTP_GET_secondary_completed(QObject* http_get);

    // True while a download of this feed is in flight.
    bool isRefreshing() const { return !mInFlight.isNull(); }

    // "<NSUIDesignFeed name:<category> url:<feed address>>"
    QString description() const;

private:
    // The entries of a reply, or nullopt (logged) when the reply is not a feed with entries.
    std::optional<QVariantMap> EntriesOfReply(HTTP_GET_ATOM_FEED* http_get, bool primary);
    void StartDownload(const QString& url, const char* action);

    QPointer<QObject> mDelegate;
    QString mCategoryName;
    QString mFeedURL;
    QString mUpdateURL;
    QString mPrefsKey;
    std::optional<QVariantMap> mDesignDictionary;
    QPointer<HTTP_GET_ATOM_FEED> mInFlight;
};

// A design feed with a menu: after every change it drops the designs this application cannot
// show and rebuilds one menu item per design after a separator item. The separator closes its
// menu: every item after it belongs to the feed.
class NSUIDesignFeedMenu : public NSUIDesignFeed {
    Q_OBJECT
public:
    static NSUIDesignFeedMenu* designFeedMenuWithCategory(const QString& categoryName,
                                                          const QString& feedURL,
                                                          const QString& prefsKey,
                                                          const QString& updateURL = QString(),
                                                          QObject* parent = nullptr);
    NSUIDesignFeedMenu(const QString& categoryName, const QString& feedURL, const QString& prefsKey,
                       const QString& updateURL = QString(), QObject* parent = nullptr);

    // Keeps the separator (a separator item in a menu), the target and the action of the
    // design items; false, reported for the first one missing, keeping nothing.
    bool setDesignMenu(NSMenuItem* menuSeparator, QObject* target, const SEL& action);
    // setDesignMenu, then the menu is built at once.
    bool refreshDesignMenu(NSMenuItem* menuSeparator, QObject* target, const SEL& action);

    // The feed's own, then filter and rebuild.
    void designDictionaryChanged(const QVariant& sender) override;
    // The designs without those shouldFilterDesign hides; nullopt (reported) without designs.
    std::optional<QVariantMap> filteredDesignsByRequirements() const;
    // Removes every item after the separator, then adds one item per design title in
    // case-insensitive order, each sending `action` to `target` with the item as the sender.
    void buildMenuFromSeparatorMenuItem(NSMenuItem* menuSeparator, QObject* target,
                                        const SEL& action);
    bool shouldFilterDesign(const NSUIDesignCodes& design) const;

private:
    QPointer<NSMenuItem> mMenuSeparator;
    QPointer<QObject> mMenuTarget;
    SEL mMenuAction;
};

// Link-in functions; always true.
bool import_NSUIDesignFeed();
bool import_NSUIDesignFeedMenu();
