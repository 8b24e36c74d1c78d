/*
 * Keeps a list of named design codes in step between the array controller behind the table, the
 * text view and the user defaults. A change in the controller starts a one-shot timer, whose
 * timeout writes the list, and refreshes the text view; typing goes the other way, into the
 * selected row. mShowingCode keeps these two directions from setting each other off. The outlets
 * have to be set before awakeFromNib, which loads the list and then listens for changes. Designs
 * are read and applied through the target, which is looked up again for each action.
 */
#include "designs/NSUIBookmarksPanel.h"

#include "AppKit/NSAttributedString.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSPropertyList.h"
#include "AppKit/NSTableView.h"
#include "AppKit/NSUserDefaults.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSTableView_Utilities.h"
#include "CocoaX/NSUITextViewTakesStringValue.h"
#include "CoreX/CoreMachDebug.h"
#include "designs/NSDictionary_PropertyListArchiving.h"
#include "designs/NSUIDesignCodes.h"
#include "designs/protocol_NSUIBookmarksPanel.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

const QString NSUIBookmarksPanel::kBookmarksKey = QStringLiteral("Bookmarks");
const QString NSUIBookmarksPanel::kUnreadableBookmarksKey = QStringLiteral("Bookmarks.unreadable");
const QString NSUIBookmarksPanel::kNewBookmarkName =
    QStringLiteral("(New Bookmark - Double Click to Name)");

namespace {

// Both keys are part of the saved property list, so a changed spelling would leave the names and
// codes of stored bookmarks unfound. The array controller has its own copies of these strings,
// which must stay equal. kNameKey also identifies the table's column.
const QString kNameKey = QStringLiteral("presetNameString");
const QString kCodeKey = QStringLiteral("presetCodeString");

// The text view keeps line breaks as LF alone; design codes end their lines with CR LF. Both
// read as the same design.
bool SameText(QString a, QString b)
{
    // The parameters are copies, so replace() leaves the callers' strings alone. "a\r\nb" equals
    // "a\nb" here, while a lone CR still counts as a difference.
    return a.replace(QLatin1String("\r\n"), QLatin1String("\n")) ==
           b.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

NSUIBookmarksPanel::NSUIBookmarksPanel(NSRect contentRect, QWidget* parent)
    : NSWindow(contentRect, parent)
{
    // Being single shot, the timer doubles as the mark of an unsaved change: it is active from the
    // first change until it fires or a save stops it.
    mSaveTimer.setSingleShot(true);
    // A coarse timer may run about 5 percent late, which would stretch the promised second.
    mSaveTimer.setTimerType(Qt::PreciseTimer);
    mSaveTimer.setInterval(kSaveDelayMs);
    connect(&mSaveTimer, &QTimer::timeout, this, [this] { savePresetsArrayDataToUserDefaults(); });
    // Quitting (also through SIGTERM and SIGINT) writes what is still waiting.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { saveNow(); });
}

NSUIBookmarksPanel::~NSUIBookmarksPanel()
{
    // Members and child objects still exist at this point, so the timer and the controller can be
    // used. After a quit that has already saved, the timer is stopped and nothing is written
    // twice.
    saveNow();
}

// Meant to run once for a panel, since a second pass would connect the signals again and handle
// each change twice.
void NSUIBookmarksPanel::awakeFromNib()
{
    if (CocoaXVerifyText(mBookmarkSettingsText != nullptr, " code : mBookmarkSettingsText")) {
        // The editor is plain text already; the codes show in the user's fixed-pitch font.
        const NSFont font = NSFontFromVariant(
            NSAttributedString_NSCFString_ValueTransformer::defaultTextAttributes().value(
                NSFontAttributeName));
        // A nil font leaves the editor with the font it has.
        if (!font.isNil())
            mBookmarkSettingsText->editor()->setFont(font.qFont());
        // This is connected before the first code is shown; mShowingCode keeps that first filling
        // from being taken for an edit.
        connect(mBookmarkSettingsText->editor(), &QPlainTextEdit::textChanged, this,
                [this] { TakeEditedCode(); });
    }
    NSTableView_setFontUtility(mBookmarkTableView,
                               NSFont::systemFontOfSize(NSFont::smallSystemFontSize()));

    // A list that was set before the awake pass is kept, and the stored one is not loaded over it.
    if (CocoaXVerifyText(mPresetsArray == nullptr, " code : _presetsArray==nil"))
        initPresetsArrayDataFromUserDefaults();
    if (presetsArrayController != nullptr) {
        // The content goes in before the signals are connected, so filling the list at the start
        // does not count as a change and starts no save. ShowSelectedCode() is therefore called by
        // hand at the end.
        presetsArrayController->setContent(mPresetsArray);
        connect(presetsArrayController, &NSArrayController::arrangedObjectsDidChange, this, [this] {
            ScheduleSave();
            ShowSelectedCode();
        });
        connect(presetsArrayController, &NSArrayController::selectionIndexesDidChange, this,
                [this] { ShowSelectedCode(); });
    }
    CocoaXVerifyText(mPresetsArray != nullptr, " code : [self presetsArray]");
    ShowSelectedCode();
}

// ---- Loading and saving ----

void NSUIBookmarksPanel::MoveUnreadableEntryAside(const QVariant& stored, const char* reason)
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    QString aside = kUnreadableBookmarksKey;
    // Finds the first free key, so that an entry kept earlier is not overwritten. With
    // "Bookmarks.unreadable" and "Bookmarks.unreadable.2" both taken, the loop ends at
    // "Bookmarks.unreadable.3". Counting starts at 2 because the name without a number is the
    // first.
    for (int n = 2; defaults->objectForKey(aside).isValid(); ++n)
        aside = kUnreadableBookmarksKey + QLatin1Char('.') + QString::number(n);
    // The entry is stored under its new key before the old one is removed, so at each step at
    // least one key holds it.
    defaults->setObject(stored, aside);
    defaults->removeObjectForKey(kBookmarksKey);
    defaults->synchronize();
    CoreMachDebugLog("NSUIBookmarksPanel: the bookmarks could not be read (%s); they are kept "
                     "under \"%s\"\n",
                     reason, aside.toUtf8().constData());
}

void NSUIBookmarksPanel::initPresetsArrayDataFromUserDefaults()
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const QVariant stored = defaults->objectForKey(kBookmarksKey);
    // No entry at all is the normal state before the first save, so nothing is reported or moved.
    if (!stored.isValid()) {
        setPresetsArray(NSMutableArrayMake());
        return;
    }
    // toByteArray() would also convert a string, so the type is checked first and the entry is
    // moved aside as it was found.
    if (stored.metaType().id() != QMetaType::QByteArray) {
        CocoaXVerifyText(false, " code : error==nil");
        MoveUnreadableEntryAside(stored, "not data");
        setPresetsArray(NSMutableArrayMake());
        return;
    }
    QString error;
    const std::optional<QVariant> plist =
        NSPropertyListSerialization::propertyListWithData(stored.toByteArray(), &error);
    if (!CocoaXVerifyText(plist.has_value(), " code : error==nil")) {
        MoveUnreadableEntryAside(stored, error.toUtf8().constData());
        setPresetsArray(NSMutableArrayMake());
        return;
    }
    if (plist->metaType().id() != QMetaType::QVariantList) {
        MoveUnreadableEntryAside(stored, "not an array");
        setPresetsArray(NSMutableArrayMake());
        return;
    }
    QVariantList presets;
    bool allDictionaries = true;
    // Keeps what can be used. From a dictionary, a string and a dictionary, the two dictionaries
    // are loaded in their order, and the whole three-item entry goes aside.
    for (const QVariant& item : plist->toList()) {
        if (item.metaType().id() == QMetaType::QVariantMap)
            presets.append(item);
        else
            allDictionaries = false;
    }
    if (!allDictionaries)
        MoveUnreadableEntryAside(stored, "items that are not bookmarks");
    setPresetsArray(NSMutableArrayMake(std::move(presets)));
}

bool NSUIBookmarksPanel::savePresetsArrayDataToUserDefaults()
{
    // Stopped before writing, so a direct call also settles the waiting change, and the next
    // change starts a full new delay.
    mSaveTimer.stop();
    // The controller's content is what the table and the actions work on, so it is preferred;
    // mPresetsArray serves while there is no controller.
    const NSMutableArrayRef content =
        presetsArrayController != nullptr ? presetsArrayController->content() : mPresetsArray;
    QString error;
    std::optional<QByteArray> data;
    if (content != nullptr)
        data = NSPropertyListSerialization::dataWithPropertyList(*content, &error);
    if (!CocoaXVerifyText(data.has_value(), " code : error==nil"))
        CoreMachDebugLog("NSUIBookmarksPanel: the bookmarks cannot be saved (%s)\n",
                         error.toUtf8().constData());
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // When the list could not be turned into data, the entry stored earlier stays as it is. The
    // result is then false, whatever synchronize() returns.
    if (data)
        defaults->setObject(*data, kBookmarksKey);
    const bool synchronized = defaults->synchronize();
    return data.has_value() && synchronized;
}

void NSUIBookmarksPanel::saveNow()
{
    // Without a waiting change nothing is written, so this may be called at any time, also twice
    // in a row as when quitting is followed by the destructor.
    if (mSaveTimer.isActive())
        savePresetsArrayDataToUserDefaults();
}

void NSUIBookmarksPanel::ScheduleSave()
{
    // The first change starts the clock; later ones ride along, so a stream of edits is still
    // written every second.
    if (!mSaveTimer.isActive())
        mSaveTimer.start();
}

void NSUIBookmarksPanel::setPresetsArray(NSMutableArrayRef array)
{
    if (array == mPresetsArray)
        return;
    mPresetsArray = std::move(array);
    // Before the outlets are set there is no controller to tell; awakeFromNib hands the array over
    // later.
    if (presetsArrayController != nullptr)
        presetsArrayController->setContent(mPresetsArray);
}

// ---- Presets ----

std::optional<QVariantMap> NSUIBookmarksPanel::selectedPresetIndex(NSUInteger* index) const
{
    if (presetsArrayController == nullptr || mPresetsArray == nullptr)
        return std::nullopt;
    const NSUInteger selected = presetsArrayController->selectionIndex();
    // A missing selection is reported as a failure here. Callers for whom it is an ordinary case
    // test selectionIndex() first, as duplicateCurrentPreset does.
    if (!CoreVerify(selected != NSNotFound && selected < NSUInteger(mPresetsArray->size())))
        return std::nullopt;
    // Written on success alone; on nullopt the caller's variable keeps its value.
    if (index != nullptr)
        *index = selected;
    // The map is a copy, so changing it does not touch the list; a change has to go back through
    // the controller.
    return presetsArrayController->arrangedObjects().at(qsizetype(selected)).toMap();
}

QVariantMap NSUIBookmarksPanel::newPresetWithScript(const QString& script) const
{
    return {{kCodeKey, script}, {kNameKey, kNewBookmarkName}};
}

QVariantMap NSUIBookmarksPanel::newPresetWithEmptyDesign() const
{
    const protocol_NSUIBookmarksPanel* target = NSUIBookmarksTargetOf(mBookmarkTargetObject);
    return newPresetWithScript(target != nullptr ? target->emptySettingsDictionaryScript()
                                                 : QString());
}

QVariantMap NSUIBookmarksPanel::newPresetWithCurrentDesign() const
{
    protocol_NSUIBookmarksPanel* target = NSUIBookmarksTargetOf(mBookmarkTargetObject);
    // Without a target the preset is still made, with a null string as its code.
    // settingsScriptRead, by contrast, refuses a null script, because there it would replace a
    // code already kept.
    return newPresetWithScript(target != nullptr ? target->currentSettingsDictionaryScript()
                                                 : QString());
}

void NSUIBookmarksPanel::addNewPresetForEmptyDesign(QObject* /*sender*/)
{
    if (CocoaXVerifyText(presetsArrayController != nullptr, "presetsArrayController"))
        presetsArrayController->addObject(newPresetWithEmptyDesign());
}

void NSUIBookmarksPanel::addNewPresetForCurrentDesign(QObject* /*sender*/)
{
    // Added through the controller and not to mPresetsArray directly, because saving and the text
    // view hang on the controller's signals.
    if (CocoaXVerifyText(presetsArrayController != nullptr, "presetsArrayController"))
        presetsArrayController->addObject(newPresetWithCurrentDesign());
}

void NSUIBookmarksPanel::removeCurrentPreset(QObject* sender)
{
    if (CocoaXVerifyText(presetsArrayController != nullptr, "presetsArrayController"))
        presetsArrayController->remove(sender);
}

void NSUIBookmarksPanel::duplicateCurrentPreset(QObject* /*sender*/)
{
    // Having nothing selected is no error for this action, so it ends quietly before
    // selectedPresetIndex would report it.
    if (presetsArrayController == nullptr || presetsArrayController->selectionIndex() == NSNotFound)
        return;
    NSUInteger index = 0;
    const std::optional<QVariantMap> preset = selectedPresetIndex(&index);
    if (!preset)
        return;
    QVariantMap copy = *preset;
    // insert() replaces the name in the copy and leaves its other keys, such as "url" and "date",
    // as they were. "Blue" at index 2 gives "Blue Copy" at index 3.
    copy.insert(kNameKey, QStringLiteral("%1 Copy").arg(preset->value(kNameKey).toString()));
    presetsArrayController->insertObject_atArrangedObjectIndex(copy, index + 1);
}

void NSUIBookmarksPanel::settingsScriptRead(QObject* /*sender*/)
{
    protocol_NSUIBookmarksPanel* target = NSUIBookmarksTargetOf(mBookmarkTargetObject);
    const QString currentScript =
        target != nullptr ? target->currentSettingsDictionaryScript() : QString();
    // The test is for a null string, not an empty one: an empty script from the target is stored,
    // while a missing target leaves the preset unchanged.
    if (!CocoaXVerifyText(!currentScript.isNull(), " code : currentScript"))
        return;
    NSUInteger index = 0;
    // The selection is tested first so that a missing one is reported once, by the check below,
    // and not by selectedPresetIndex as well.
    const std::optional<QVariantMap> selectedPreset =
        presetsArrayController != nullptr && presetsArrayController->selectionIndex() != NSNotFound
            ? selectedPresetIndex(&index)
            : std::nullopt;
    if (!CocoaXVerifyText(selectedPreset.has_value(), " code : selectedPreset"))
        return;
    // Only the one preset takes the new code, in its place: the other selected rows stay.
    presetsArrayController->setValue_forKey_atArrangedObjectIndex(currentScript, kCodeKey, index);
    presetsArrayController->setSelectionIndex(index);
}

void NSUIBookmarksPanel::settingsScriptApply(QObject* /*sender*/)
{
    protocol_NSUIBookmarksPanel* target = NSUIBookmarksTargetOf(mBookmarkTargetObject);
    // No bookmark has to be selected. The text view itself is handed over, so text typed or pasted
    // without a selection can be applied too.
    if (CocoaXVerifyText(target != nullptr, " code : mBookmarkTargetObject"))
        target->takeSettingsDictionaryScriptFrom(mBookmarkSettingsText);
}

void NSUIBookmarksPanel::applyDesignCodesToBookmarkTarget(const QString& designCodes)
{
    // An empty string passes and is handed on to the target; a null one is refused.
    if (!CocoaXVerifyText(!designCodes.isNull(), " code : designCodes"))
        return;
    protocol_NSUIBookmarksPanel* target = NSUIBookmarksTargetOf(mBookmarkTargetObject);
    if (CocoaXVerifyText(target != nullptr, " code : mBookmarkTargetObject"))
        target->setSettingsDictionaryScript(designCodes);
}

// ---- The text view follows the selection ----

void NSUIBookmarksPanel::ShowSelectedCode()
{
    // While TakeEditedCode stores an edit, the controller's change signal leads back here.
    // Returning then leaves the text and the caret of the person typing alone.
    if (mShowingCode || mBookmarkSettingsText == nullptr || presetsArrayController == nullptr)
        return;
    QString code;
    const NSUInteger index = presetsArrayController->selectionIndex();
    // With nothing selected, or an index past the rows, the code stays empty and the text view is
    // cleared.
    if (index != NSNotFound && index < presetsArrayController->count())
        code = presetsArrayController->arrangedObjects()
                   .at(qsizetype(index))
                   .toMap()
                   .value(kCodeKey)
                   .toString();
    // Rewriting the same text would move the caret of someone typing.
    if (SameText(mBookmarkSettingsText->stringValue(), code))
        return;
    // Setting the text makes the editor send textChanged. Without the flag TakeEditedCode would
    // store the text back with LF in place of CR LF, so merely selecting a bookmark would change
    // its code and start a save.
    mShowingCode = true;
    mBookmarkSettingsText->setStringValue(code);
    mShowingCode = false;
}

// Runs on textChanged. Text entered while nothing is selected stays in the view alone, as there is
// no bookmark to take it.
void NSUIBookmarksPanel::TakeEditedCode()
{
    // The user's edit of the shown code is the selected bookmark's new code.
    if (mShowingCode || presetsArrayController == nullptr)
        return;
    const NSUInteger index = presetsArrayController->selectionIndex();
    if (index == NSNotFound || index >= presetsArrayController->count())
        return;
    // Storing the value sends the controller's change signal: ScheduleSave() still runs for it,
    // while ShowSelectedCode() returns early because of the flag.
    mShowingCode = true;
    presetsArrayController->setValue_forKey_atArrangedObjectIndex(
        mBookmarkSettingsText->stringValue(), kCodeKey, index);
    mShowingCode = false;
}

// ---- Interface ----

void NSUIBookmarksPanel_BuildInterface(NSUIBookmarksPanel* panel, QObject* bookmarkTarget)
{
    if (panel == nullptr)
        return;
    panel->setTitle(QObject::tr("Bookmarks"));
    panel->setContentSize(NSMakeSize(380, 440));
    NSView* content = panel->contentView();

    // Frames count from the bottom left. The button rows take 10 to 36 and 44 to 70, the text view
    // 78 to 188 and the table 196 to 430, which leaves gaps of 8 and a margin of 10 below the
    // height of 440. The table alone grows in height; NSViewMaxYMargin holds the rest at the
    // bottom.
    auto* table = new NSTableView(NSMakeRect(10, 196, 360, 234), content);
    table->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    auto* nameColumn = new NSTableColumn(kNameKey);
    nameColumn->setTitle(QObject::tr("Bookmarks"));
    table->addTableColumn(nameColumn);

    auto* text = new NSUITextViewTakesStringValue(content);
    text->setFrame(NSMakeRect(10, 78, 360, 110));
    text->setAutoresizingMask(NSViewWidthSizable | NSViewMaxYMargin);

    // The panel is the controller's parent, so the controller is still there when the panel's
    // destructor writes a waiting save.
    auto* controller = new NSUIDNDArrayController(panel);
    controller->setTableView(table);
    table->bindContent(controller);

    struct ButtonSpec {
        const char* title;
        const char* action;
        NSRect frame;
    };
    // Each action string names an invokable method of the panel, with the colon standing for the
    // sender argument. The compiler does not check these strings, so renaming a method means
    // changing its entry too.
    const ButtonSpec buttons[] = {
        {"Read Current Design", "settingsScriptRead:", NSMakeRect(10, 44, 175, 26)},
        {"Apply", "settingsScriptApply:", NSMakeRect(195, 44, 175, 26)},
        {"Add Current", "addNewPresetForCurrentDesign:", NSMakeRect(10, 10, 84, 26)},
        {"Add Empty", "addNewPresetForEmptyDesign:", NSMakeRect(102, 10, 84, 26)},
        {"Duplicate", "duplicateCurrentPreset:", NSMakeRect(194, 10, 84, 26)},
        {"Delete", "removeCurrentPreset:", NSMakeRect(286, 10, 84, 26)},
    };
    for (const ButtonSpec& spec : buttons) {
        auto* button = new NSButton(content);
        button->setFrame(spec.frame);
        button->setTitle(QObject::tr(spec.title));
        button->setTarget(panel);
        button->setAction(SEL(spec.action));
        button->setAutoresizingMask(NSViewMaxYMargin);
    }

    // The panel's awake pass reads these outlets, so they are set first. The target is held by a
    // QPointer, which turns null when the object is destroyed.
    panel->mBookmarkTableView = table;
    panel->mBookmarkSettingsText = text;
    panel->mBookmarkTargetObject = bookmarkTarget;
    panel->presetsArrayController = controller;

    // The controller makes the table a drag source and target before the panel fills it.
    controller->awakeFromNib();
    panel->awakeFromNib();
}

// A module that answers false is reported, but the result here stays true.
bool import_NSUIBookmarksPanel()
{
    CocoaXVerifyText(import_NSUIDesignCodes(), " code : import_NSUIDesignCodes()");
    CocoaXVerifyText(import_NSTableView_Utilities(), " code : import_NSTableView_Utilities()");
    CocoaXVerifyText(import_NSDictionary_PropertyListArchiving(),
                     " code : import_NSDictionary_PropertyListArchiving()");
    CocoaXVerifyText(import_NSUITextViewTakesStringValue(),
                     " code : import_NSUITextViewTakesStringValue()");
    return true;
}
