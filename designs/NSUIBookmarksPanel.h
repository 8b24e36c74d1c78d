// The bookmarks panel: the user's kept designs, a list of named design codes in a table, with a
// text view that shows the selected bookmark's design code and takes design-code text to apply.
//
// The list lives in the user defaults under "Bookmarks": data holding an XML property list, an
// array with one dictionary per bookmark in table order ("presetNameString": the name,
// "presetCodeString": the design code; rows made by a URL drop also "url" and "date").
//
// Saving. Every change of the list (add, remove, rename, move, drop, read, a code edited in the
// text view) is written to the user defaults within a second, changes in that second together,
// so that a crash or a kill loses at most the last second; a pending save is written at once when
// the application quits or the panel goes away (saveNow), and callers may save at any time.
//
// Loading. A "Bookmarks" entry that cannot be read (not data, not a property list, not an array)
// is moved aside unchanged under "Bookmarks.unreadable" (or "Bookmarks.unreadable.2", ... when
// that key is taken), logged, and the panel starts with no bookmarks and saves normally. An
// array with items that are not dictionaries keeps its dictionaries and the whole original entry
// is moved aside the same way.
//
// The bookmark target (the camera view) is the protocol_NSUIBookmarksPanel the panel reads the
// current design from and applies designs to; it is held weakly.
//
// Main thread only.
#pragma once

#include "AppKit/NSWindow.h"
#include "designs/NSUIDNDArrayController.h"

#include <QPointer>
#include <QTimer>

class NSTableView;
class NSUITextViewTakesStringValue;

class NSUIBookmarksPanel : public NSWindow {
    Q_OBJECT
public:
    // The user-defaults key of the list, and the key prefix an unreadable list is moved to.
    static const QString kBookmarksKey;           // "Bookmarks"
    static const QString kUnreadableBookmarksKey; // "Bookmarks.unreadable"
    // The name of a new bookmark.
    static const QString kNewBookmarkName; // "(New Bookmark - Double Click to Name)"
    // How long changes are gathered before they are saved.
    static constexpr int kSaveDelayMs = 1000;

    explicit NSUIBookmarksPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                QWidget* parent = nullptr);
    ~NSUIBookmarksPanel() override;

    // ---- Outlets (set by the interface builder function) ----
    NSTableView* mBookmarkTableView = nullptr;
    NSUITextViewTakesStringValue* mBookmarkSettingsText = nullptr;
    QPointer<QObject> mBookmarkTargetObject;
    NSUIDNDArrayController* presetsArrayController = nullptr;

    // Plain-text codes, the table's font, then the presets from the user defaults as the
    // controller's content.
    virtual void awakeFromNib();

    // Loads "Bookmarks" (see the file comment) into the presets array.
    void initPresetsArrayDataFromUserDefaults();
    // Writes the presets array to "Bookmarks" and synchronises; NO (logged) when it could not be
    // written. Cancels a pending save.
    bool savePresetsArrayDataToUserDefaults();
    // Saves now when a change is waiting.
    void saveNow();
    bool hasPendingSave() const { return mSaveTimer.isActive(); }

    NSMutableArrayRef presetsArray() const { return mPresetsArray; }
    // Makes `array` the presets and the controller's content (the same array changes nothing).
    void setPresetsArray(NSMutableArrayRef array);

    // The selected preset, with its index through `index` when given; nullopt (reported) when
    // nothing is selected or the index is past the array.
    std::optional<QVariantMap> selectedPresetIndex(NSUInteger* index) const;
    std::optional<QVariantMap> selectedPreset() const { return selectedPresetIndex(nullptr); }

    QVariantMap newPresetWithScript(const QString& script) const;
    QVariantMap newPresetWithEmptyDesign() const;
    QVariantMap newPresetWithCurrentDesign() const;

    // ---- Actions ----
    Q_INVOKABLE void addNewPresetForEmptyDesign(QObject* sender);
    Q_INVOKABLE void addNewPresetForCurrentDesign(QObject* sender);
    Q_INVOKABLE void removeCurrentPreset(QObject* sender);
    // A copy named "<name> Copy" right below the selected preset.
    Q_INVOKABLE void duplicateCurrentPreset(QObject* sender);
    // The target's current design becomes the selected preset's code, in its place and keeping
    // its name.
    Q_INVOKABLE void settingsScriptRead(QObject* sender);
    // Applies the text shown in the panel to the target.
    Q_INVOKABLE void settingsScriptApply(QObject* sender);
    Q_INVOKABLE void applyDesignCodesToBookmarkTarget(const QString& designCodes);

private:
    void ScheduleSave();
    void ShowSelectedCode();
    void TakeEditedCode();
    void MoveUnreadableEntryAside(const QVariant& stored, const char* reason);

    NSMutableArrayRef mPresetsArray;
    QTimer mSaveTimer;
    bool mShowingCode = false;
};

// The panel's interface: the table with its name column, the text view and the buttons, laid
// out in `panel`'s content view; then the awake pass, controller first, then the panel.
void NSUIBookmarksPanel_BuildInterface(NSUIBookmarksPanel* panel, QObject* bookmarkTarget);

bool import_NSUIBookmarksPanel();
