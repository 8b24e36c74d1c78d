// The presets panel: the bookmarks panel extended with the design categories. It owns the ten
// design feeds and their menus, knows the built-in presets, and applies a design of any
// category to the camera view (its bookmark target).
//
// Categories, in menu order: "Built-in Set" (the built-in presets, run by name on the camera
// view) and one per design feed. Feed designs are design-code text applied through the
// bookmarks panel; a design chosen from a feed menu is shown by the browse panel and applied
// once.
//
// Feed addresses. Every feed and update address is "http://<host>/feeds/posts/full?
// max-results=333". Each host is a user default ("<Word>DesignsFeedHost" and
// "<Word>DesignsUpdateHost", e.g. "BasicDesignsFeedHost"), read when the feeds are made; a host
// with a character that would leave the host part ("/", "?", "#", "@", white space) is logged
// and the default host is used.
//
// Start-up and quit (from the application delegate): applicationDidFinishLaunching: restores
// the start-up switch ("menuBookmarksCheckNewDesignsOnStartup:" of BookmarkMenuGroup), refreshes
// the ten feeds when the switch is on or the Basic feed has no designs, and rebuilds the feed
// menus; applicationWillTerminate: saves the bookmarks, the feeds' cached designs and the switch.
//
// Main thread only.
#pragma once

#include "CocoaX/NSUISelectorGroup.h"
#include "designs/NSUIBookmarksPanel.h"
#include "designs/NSUIDesignFeed.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class NSEvent;
class NSMenu;
class NSMenuItem;
class TessamoBrowsePanel;

// The toggle group of the start-up switch; its state is kept in the user defaults under the
// member's selector name.
extern tagNSUISelectorGroup BookmarkMenuGroup;

class TessamoPresetsPanel : public NSUIBookmarksPanel {
    Q_OBJECT
public:
    static const QString kCategoryBuiltIn;  // "Built-in Set"
    static const QString kCategoryBasic;    // "Basic"
    static const QString kCategoryFrames;   // "Photography"
    static const QString kCategoryComic;    // "Manga/Comic"
    static const QString kCategoryFuturo;   // "SpaceAge/SciFi"
    static const QString kCategoryRetro;    // "Retro/PopArt"
    static const QString kCategoryCorvane;  // "Corvane"
    static const QString kCategoryUser;     // "User Submitted"
    static const QString kCategoryOpArt;    // "OpArt/Modulate"
    static const QString kCategoryFeedback; // "Feedback/Echo"
    static const QString kCategoryArchived; // "Archived"
    static const QString kFeedPathAndQuery; // "/feeds/posts/full?max-results=333"

    explicit TessamoPresetsPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                 QWidget* parent = nullptr);
    ~TessamoPresetsPanel() override;

    // ---- Outlets (set by TessamoPresetsPanel_Build) ----
    QPointer<TessamoBrowsePanel> mBrowsePanel;
    QPointer<NSMenu> mBookmarkMenu;
    QPointer<NSMenuItem> mCheckNewDesignsOnStartup;
    QPointer<NSMenuItem> mBasicDesignsMenuSeparator;
    NSUIDesignFeedMenu* _BasicDesignsFeed = nullptr;
    QPointer<NSMenuItem> mFramesDesignsMenuSeparator;
    NSUIDesignFeedMenu* _FramesDesignsFeed = nullptr;
    QPointer<NSMenuItem> mCorvaneDesignsMenuSeparator;
    NSUIDesignFeedMenu* _CorvaneDesignsFeed = nullptr;
    QPointer<NSMenuItem> mUserDesignsMenuSeparator;
    NSUIDesignFeedMenu* _UserDesignsFeed = nullptr;
    QPointer<NSMenuItem> mComicDesignsMenuSeparator;
    NSUIDesignFeedMenu* _ComicDesignsFeed = nullptr;
    QPointer<NSMenuItem> mRetroDesignsMenuSeparator;
    NSUIDesignFeedMenu* _RetroDesignsFeed = nullptr;
    QPointer<NSMenuItem> mFuturoDesignsMenuSeparator;
    NSUIDesignFeedMenu* _FuturoDesignsFeed = nullptr;
    QPointer<NSMenuItem> mOpArtDesignsMenuSeparator;
    NSUIDesignFeedMenu* _OpArtDesignsFeed = nullptr;
    QPointer<NSMenuItem> mFeedbackDesignsMenuSeparator;
    NSUIDesignFeedMenu* _FeedbackDesignsFeed = nullptr;
    QPointer<NSMenuItem> mArchivedDesignsMenuSeparator;
    NSUIDesignFeedMenu* _ArchivedDesignsFeed = nullptr;
    // The application controller, which shows and hides the control groups for the built-in
    // presets; may stay null (the camera view then does it itself).
    QPointer<QObject> mAppController;

    // The bookmark target.
    QObject* cameraView() const { return mBookmarkTargetObject.data(); }

    // ---- Categories ----
    static QStringList categoryNames();
    // Display name -> preset method name, a new dictionary.
    static QVariantMap presetDefaultsMapsNameToSelectorName();
    // The designs of a category: the built-in table, or the feed's design dictionary (nullopt
    // until it has one). A name that is no category gives the Basic feed's.
    std::optional<QVariantMap> categoryDictionaryNamed(const QString& category) const;
    // The category's design names in case-insensitive order; nullopt (logged) without a
    // dictionary.
    std::optional<QStringList> categoryDesignNames(const QString& category) const;
    // The first of them; a null string when there is none.
    QString firstDesignFromCategory(const QString& category) const;
    // Every selector belongs to "Built-in Set".
    static QString designCategoryFromSelector(const SEL& selector);
    // The display name of the built-in preset run by `selector`; "unknown" when none is.
    static QString designNameFromSelector(const SEL& selector);

    // ---- Applying designs ----
    // Applies the design `name` of `category` (see the file comment); a missing name, design or
    // method is logged and nothing is applied.
    Q_INVOKABLE void selectDesign_fromCategory(const QString& name, const QString& category);
    // Applies the content of the feed item `name` of `designs`; nothing without one.
    void selectDictionaryDesign(const std::optional<QVariantMap>& designs, const QString& name);
    // Shows the design in the browse panel and applies it, once.
    void selectFeedDesign(NSUIDesignFeed* feed, const QString& name);
    void applyDesignCodesToCameraView(const QString& designCodes);

    // The feed menus' actions (the sender is the design's menu item).
    Q_INVOKABLE void menuBasicDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuFramesDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuCorvaneDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuUserDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuComicDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuRetroDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuFuturoDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuOpArtDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuFeedbackDesignsSelectItem(QObject* sender);
    Q_INVOKABLE void menuArchivedDesignsSelectItem(QObject* sender);
    // The action of the built-in designs' menu items (titled with the display names): runs
    // the preset, which the browser then shows.
    Q_INVOKABLE void menuBuiltInDesignSelectItem(QObject* sender);
    // Starts the download of all ten feeds (each in the background).
    Q_INVOKABLE void menuDesignsRefreshWebFeeds(QObject* sender);
    // Flips the start-up switch.
    Q_INVOKABLE void menuBookmarksCheckNewDesignsOnStartup(QObject* sender);

    // ---- Life cycle ----
    void awakeFromNib() override;
    // Makes the ten feeds (loading their caches), then the bookmarks.
    void initPresetsArrayDataFromUserDefaults();
    // The bookmarks, then the ten feeds' cached designs.
    void savePresetsArrayDataToUserDefaults();
    Q_INVOKABLE void applicationDidFinishLaunching(QObject* notification);
    Q_INVOKABLE void applicationWillTerminate(QObject* notification);
    void keyDown(NSEvent* event) override;

    // The ten feeds in the order Basic, Frames, Corvane, User, Comic, Retro, Futuro, OpArt,
    // Feedback, Archived (null where one could not be made).
    QList<NSUIDesignFeedMenu*> feeds() const;
    // The feed of a category name; null for "Built-in Set" and unknown names.
    NSUIDesignFeedMenu* feedOfCategory(const QString& category) const;

private:
    void SelectFeedItem(NSUIDesignFeedMenu* feed, QObject* sender);
};

// Lays out the panel (the bookmarks table, code text and buttons), fills `bookmarkMenu` (the
// menu bar's Bookmarks menu; null: the panel makes its own) with the start-up switch, the
// refresh item, a "Built-in Set" submenu and one submenu per design feed, connects the outlets
// (camera view as the bookmark target, the controller), then runs the awake pass. Build the browse
// panel after it (TessamoBrowsePanel_Build), which connects the two.
void TessamoPresetsPanel_Build(TessamoPresetsPanel* panel, QObject* cameraView,
                               NSMenu* bookmarkMenu, QObject* appController = nullptr);

bool import_TessamoPresetsPanel();
