/*
 * Drives the bookmarks panel over a fake target and checks what ends up in the list, the text view
 * and the user defaults. Rows are dictionaries held by the panel's array controller, and the
 * table, the text and the delayed save follow that controller. Tests therefore change rows or call
 * panel actions and then look at the other sides. Saved lists are read through a second
 * NSUserDefaults on the same file, so a change still waiting in the panel is not mistaken for a
 * saved one. Drags pass through the table model's MIME data. The defaults are shared by the
 * process, so the fixture clears the bookmark keys first.
 */
#include "designs/NSUIBookmarksPanel.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSPropertyList.h"
#include "AppKit/NSTableView.h"
#include "AppKit/NSUserDefaults.h"
#include "CocoaX/NSUITextViewTakesStringValue.h"
#include "TestSupport.h"
#include "designs/NSUIDNDArrayController.h"
#include "designs/NSUIDesignCodes.h"
#include "designs/protocol_NSUIBookmarksPanel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// These two keys name the fields of a row both in memory and in the stored list.
const QString kName = "presetNameString";
const QString kCode = "presetCodeString";

// The camera view stands in here: a bookmark target whose design is a dictionary we set.
class FakeTarget : public QObject, public protocol_NSUIBookmarksPanel {
public:
    // Tests change a value here to make the target's script differ from code that a row took
    // earlier.
    QVariantMap current{{"bookmark.version", 1}, {"layer.opacity", 0.5}};
    // Holds the settings in the order they were applied, so a test can check both how many arrived
    // and what came last.
    QList<QVariantMap> applied;

    QVariantMap currentSettingsDictionary(bool) override { return current; }
    bool setSettingsDictionary(const QVariantMap& settings) override
    {
        applied.append(settings);
        return true;
    }
};

// The text view keeps line breaks as LF alone.
QString Lf(QString text)
{
    // Applied to the expected side of a comparison, because the scripts themselves end their lines
    // with CR LF.
    return text.replace("\r\n", "\n");
}

QVariantMap Preset(const QString& name, const QString& code = QString("c"))
{
    return {{kName, name}, {kCode, code}};
}

// The list as stored in a fresh reader of the user-defaults file: what another process sees.
std::optional<QVariant> StoredOnDisk(const QString& key = NSUIBookmarksPanel::kBookmarksKey)
{
    // Writes what the defaults hold in memory to the file. A save the panel is still delaying has
    // not reached the defaults, so it stays invisible here.
    NSUserDefaults::standardUserDefaults()->synchronize();
    NSUserDefaults reader(NSUserDefaults::defaultIniPath(), NSUserDefaults::defaultDataFolder());
    const QVariant stored = reader.objectForKey(key);
    // A missing key and a value that is not data both count as nothing stored.
    if (stored.metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return NSPropertyListSerialization::propertyListWithData(stored.toByteArray());
}

// Follows the arranged order. A row without a name gives an empty string, so the number of names
// still equals the number of rows.
QStringList Names(const NSArrayController& controller)
{
    QStringList names;
    for (const QVariant& row : controller.arrangedObjects())
        names.append(row.toMap().value(kName).toString());
    return names;
}

class BookmarksPanelTest : public ::testing::Test {
protected:
    // Also called directly by tests that start over within one test body.
    void SetUp() override
    {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        // The keys for lists kept aside are cleared too, since a leftover there would change which
        // key the next unreadable list goes to.
        for (const QString& key : {QString("Bookmarks"), QString("Bookmarks.unreadable"),
                                   QString("Bookmarks.unreadable.2")})
            defaults->removeObjectForKey(key);
        // The removal has to reach the file, because tests reset the defaults and read them from
        // there again.
        defaults->synchronize();
    }

    // A panel built as the application builds it, over the fake target.
    std::unique_ptr<NSUIBookmarksPanel> MakePanel()
    {
        auto panel = std::make_unique<NSUIBookmarksPanel>();
        // The panel is given the address of the fixture's target, which outlives the panels
        // because they are local to the test bodies.
        NSUIBookmarksPanel_BuildInterface(panel.get(), &target);
        return panel;
    }

    // A panel holding only presets named by `names`, nothing selected.
    std::unique_ptr<NSUIBookmarksPanel> PanelWith(const QStringList& names)
    {
        // A panel writes its pending save when it is destroyed, so the one from the previous loop
        // pass may have left rows in the defaults. Without this they would load into the new
        // panel.
        SetUp();
        auto panel = MakePanel();
        for (const QString& name : names)
            panel->presetsArrayController->addObject(Preset(name, "code of " + name));
        // Clears whatever adding the rows selected, so that a selection seen later comes from the
        // step being tested.
        panel->presetsArrayController->setSelectionIndexes(NSIndexSet());
        return panel;
    }

    FakeTarget target;
};

TEST_F(BookmarksPanelTest, SavedListIsSeenByANewPanelAndOnDiskWithoutQuitting)
{
    {
        auto panel = MakePanel();
        EXPECT_EQ(panel->presetsArrayController->count(), 0u);
        // Building a panel must not write an empty list by itself.
        EXPECT_FALSE(StoredOnDisk().has_value());

        // Two changes within a second are written together, about a second after the first,
        // with nothing quitting.
        QElapsedTimer clock;
        // Started before the first change, so the measured time cannot come out shorter than the
        // real delay.
        clock.start();
        panel->addNewPresetForEmptyDesign(nullptr);
        // A rename through the controller counts as a change as well. It falls within the delay of
        // the first change and is written with it.
        panel->presetsArrayController->setValue_forKey_atArrangedObjectIndex("Sunset", kName, 0);
        EXPECT_TRUE(panel->hasPendingSave());
        EXPECT_FALSE(StoredOnDisk().has_value());
        // Polls while the event loop runs, which the delayed save needs. The 10 seconds are an
        // upper bound for a busy machine, not the expected time.
        QTRY_VERIFY_WITH_TIMEOUT(StoredOnDisk().has_value(), 10000);
        // The 50 ms allow for a timer that fires slightly early.
        EXPECT_GE(clock.elapsed(), NSUIBookmarksPanel::kSaveDelayMs - 50);
        const QVariantList stored = StoredOnDisk()->toList();
        // Asserted first because front() needs a list that is not empty. One row that already has
        // the new name shows that both changes went out in the same save.
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.front().toMap().value(kName), "Sunset");
        EXPECT_EQ(stored.front().toMap().value(kCode), target.emptySettingsDictionaryScript());
        EXPECT_FALSE(panel->hasPendingSave());

        // A change made just before the panel goes away (as at quit) is written then.
        panel->addNewPresetForCurrentDesign(nullptr);
        // The save is still pending when the block ends, so it is the panel's destruction that has
        // to write it.
        EXPECT_TRUE(panel->hasPendingSave());
    }
    const QVariantList stored = StoredOnDisk()->toList();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.back().toMap().value(kName), NSUIBookmarksPanel::kNewBookmarkName);
    EXPECT_EQ(stored.back().toMap().value(kCode), target.currentSettingsDictionaryScript());

    // A new panel, after the defaults are read again from the file, shows the same rows; a URL
    // row keeps its date through the round trip.
    NSUserDefaults::resetStandardUserDefaults();
    // Built after the reset, so its rows can come only from the file.
    auto panel = MakePanel();
    EXPECT_EQ(Names(*panel->presetsArrayController),
              (QStringList{"Sunset", NSUIBookmarksPanel::kNewBookmarkName}));
    EXPECT_EQ(*panel->presetsArray(), stored);
}

TEST_F(BookmarksPanelTest, UnreadableListIsKeptAsideAndNewBookmarksAreStillSaved)
{
    struct Case {
        const char* name;
        QVariant stored;
        QStringList keptRows;
    };
    // Only the first item is a dictionary; the string and the number must be dropped without
    // losing the row beside them.
    const QVariantList mixed{Preset("kept"), QString("stray"), 7};
    // The first value has an explicit length of 15 because it begins with a null byte, at which a
    // plain C string would end.
    const Case cases[] = {
        {"not a property list", QByteArray("\x00\x01garbage<plist", 15), {}},
        {"not data", QString("a string"), {}},
        {"not an array",
         *NSPropertyListSerialization::dataWithPropertyList(QVariantMap{{"a", "b"}}),
         {}},
        {"items that are no bookmarks",
         *NSPropertyListSerialization::dataWithPropertyList(mixed),
         {"kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from cleared keys, since the previous one left lists in them.
        SetUp();
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        // An earlier unreadable list is never overwritten: this one goes to the next key.
        defaults->setObject(QByteArray("older"), "Bookmarks.unreadable");
        defaults->setObject(c.stored, "Bookmarks");
        defaults->synchronize();
        // Makes the panel read the list back from the file, as it would in a new run.
        NSUserDefaults::resetStandardUserDefaults();

        auto panel = MakePanel();
        EXPECT_EQ(Names(*panel->presetsArrayController), c.keptRows);
        // Fetched again because the reset came after the earlier pointer was taken.
        defaults = NSUserDefaults::standardUserDefaults();
        EXPECT_EQ(defaults->objectForKey("Bookmarks.unreadable").toByteArray(), "older");
        const QVariant aside = defaults->objectForKey("Bookmarks.unreadable.2");
        // The "not data" case stores a string, so the copy kept aside is compared in the type it
        // was stored with.
        if (c.stored.metaType().id() == QMetaType::QByteArray)
            EXPECT_EQ(aside.toByteArray(), c.stored.toByteArray());
        else
            EXPECT_EQ(aside.toString(), c.stored.toString());

        panel->addNewPresetForEmptyDesign(nullptr);
        // Saves at once, without waiting for the delay, and must succeed although the list it
        // found was unreadable.
        EXPECT_TRUE(panel->savePresetsArrayDataToUserDefaults());
        const std::optional<QVariant> stored = StoredOnDisk();
        ASSERT_TRUE(stored.has_value());
        // The rows that could be kept plus the new one: one row in the first three cases, two for
        // the mixed array.
        EXPECT_EQ(stored->toList().size(), c.keptRows.size() + 1);
    }
}

// Drags run through the table model's MIME data, as a drag in the window does.
class BookmarksDragTest : public BookmarksPanelTest {
protected:
    NSTableViewModel* Model(NSUIBookmarksPanel& panel) { return panel.mBookmarkTableView->model(); }

    // Keeps the rows in the order given, so {4, 0} imitates a selection made from the bottom up.
    // The caller owns the data that mimeData() returns.
    std::unique_ptr<QMimeData> DragRows(NSUIBookmarksPanel& panel, std::initializer_list<int> rows)
    {
        QModelIndexList indexes;
        for (int row : rows)
            indexes.append(Model(panel)->index(row, 0));
        return std::unique_ptr<QMimeData>(Model(panel)->mimeData(indexes));
    }

    // Drops at Qt's row (-1: below the last row) with the modifier keys held.
    bool Drop(NSUIBookmarksPanel& panel, const QMimeData* data, int row, NSUInteger modifiers = 0)
    {
        // The modifiers travel in this event and not in the drop call, which passes Qt::MoveAction
        // in both cases. Whether rows are moved or copied is therefore decided from the event
        // being dispatched.
        const std::unique_ptr<NSEvent> keys = NSEvent::keyEvent(
            NSFlagsChanged, modifiers, QString(), QString(), false, 0xFFFF, nullptr);
        // Must live until the drop returns. The event is declared first so that it outlasts the
        // scope that refers to it.
        const NSEventDispatchScope scope(keys.get());
        return Model(panel)->dropMimeData(data, Qt::MoveAction, row, 0, QModelIndex());
    }

    // Names equal to the starting indexes let an expected order show directly where each row came
    // from.
    QStringList Numbers() { return {"0", "1", "2", "3", "4", "5"}; }
};

TEST_F(BookmarksDragTest, MovedRowsLandWhereTheDestinationRowWas)
{
    struct Case {
        const char* name;
        std::initializer_list<int> rows;
        int to;
        QStringList order;
        std::vector<NSUInteger> selected;
    };
    // The destination counts rows as they stood before the move, so it shrinks by the dragged rows
    // above it. For {1, 3} to 5, both lie above, and the block lands at 5 - 2 = 3, giving
    // selection 3 and 4. For {4, 0} to 2, only row 0 lies above, so the block lands at 1, and the
    // rows keep their list order, 0 before 4, whatever order they were dragged in.
    const Case cases[] = {
        {"1 and 3 to 5", {1, 3}, 5, {"0", "2", "4", "1", "3", "5"}, {3, 4}},
        {"1 and 3 to 0", {1, 3}, 0, {"1", "3", "0", "2", "4", "5"}, {0, 1}},
        {"1 and 3 to the end", {1, 3}, -1, {"0", "2", "4", "5", "1", "3"}, {4, 5}},
        {"4 and 0 to 2", {4, 0}, 2, {"1", "0", "4", "2", "3", "5"}, {1, 2}},
        {"a row onto itself", {2}, 2, {"0", "1", "2", "3", "4", "5"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = PanelWith(Numbers());
        const std::unique_ptr<QMimeData> data = DragRows(*panel, c.rows);
        ASSERT_NE(data, nullptr);
        // A row dropped onto itself is accepted too, although the order does not change.
        EXPECT_TRUE(Drop(*panel, data.get(), c.to));
        EXPECT_EQ(Names(*panel->presetsArrayController), c.order);
        EXPECT_EQ(panel->presetsArrayController->selectionIndexes().indexes(), c.selected);
    }

    // Indexes that no longer exist (rows removed since the drag began) are refused.
    auto panel = PanelWith(Numbers());
    const std::unique_ptr<QMimeData> stale = DragRows(*panel, {4, 5});
    // Removes rows 2, 3 and 4, as the range is a start and a length. Three rows remain, so the
    // indexes 4 and 5 in the drag data lie past the end.
    panel->presetsArrayController->removeObjectsAtArrangedObjectIndexes(
        NSIndexSet(NSMakeRange(2, 3)));
    EXPECT_FALSE(Drop(*panel, stale.get(), 0));
    EXPECT_EQ(Names(*panel->presetsArrayController), (QStringList{"0", "1", "5"}));

    // And so are moved-row data that are not an index set.
    const std::unique_ptr<QMimeData> damaged = DragRows(*panel, {0});
    damaged->setData(NSUIDNDArrayController_MovedRowsType, "<plist><dict/></plist>");
    // The list must stay as it was: damaged moved-row data must not turn the drop into a copy.
    EXPECT_FALSE(Drop(*panel, damaged.get(), 2));
    EXPECT_EQ(Names(*panel->presetsArrayController), (QStringList{"0", "1", "5"}));
}

TEST_F(BookmarksDragTest, CopyKeyCopiesAndForeignRowsAreCopied)
{
    // Either modifier turns the same drag into a copy.
    for (NSUInteger copyKey : {NSUInteger(NSAlternateKeyMask), NSUInteger(NSCommandKeyMask)}) {
        auto panel = PanelWith({"a", "b", "c"});
        const std::unique_ptr<QMimeData> data = DragRows(*panel, {0, 2});
        EXPECT_TRUE(Drop(*panel, data.get(), 1, copyKey));
        // Nothing is taken out, so the destination needs no correction: the copies of a and c go
        // in at 1 and the originals stay. The selection is on the copies.
        EXPECT_EQ(Names(*panel->presetsArrayController), (QStringList{"a", "a", "c", "b", "c"}));
        EXPECT_EQ(panel->presetsArrayController->selectionIndexes().indexes(),
                  (std::vector<NSUInteger>{1, 2}));
    }

    // Rows from another table or application: copied, with every key they bring.
    auto panel = PanelWith({"a"});
    QMimeData foreign;
    // A whole second in UTC, so the date can compare equal after passing through a property list.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    // The second row has no code, which is allowed: a row may carry just some of the known keys.
    const QVariantList rows{
        Preset("theirs", "code"),
        QVariantMap{{"url", "https://example.org/d"}, {"date", when}, {kName, "linked"}}};
    // Offers only the copied-rows type, so the rows are copied with no modifier held.
    foreign.setData(NSUIDNDArrayController_CopiedRowsType,
                    *NSPropertyListSerialization::dataWithPropertyList(rows));
    // Both rows go in at the top in their own order, which puts the linked one at index 1.
    EXPECT_TRUE(Drop(*panel, &foreign, 0));
    EXPECT_EQ(Names(*panel->presetsArrayController), (QStringList{"theirs", "linked", "a"}));
    EXPECT_EQ(panel->presetsArrayController->arrangedObjects().at(1).toMap().value("date"),
              QVariant(when));
}

TEST_F(BookmarksDragTest, MalformedDroppedRowsAreRefusedWhole)
{
    const QVariantMap good = Preset("fine");
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Dereferences the result directly, so it may be used only with values a property list can
    // hold.
    const auto plist = [](const QVariant& value) {
        return *NSPropertyListSerialization::dataWithPropertyList(value);
    };
    // The number for a name follows a good row in the same array, to show that one bad row refuses
    // the whole drop. The foreign key is refused even though its value is a plain string.
    const Case cases[] = {
        {"not a property list", "<plist><array><dict>"},
        {"a dictionary", plist(good)},
        {"an array of strings", plist(QVariantList{"a", "b"})},
        {"a number for a name", plist(QVariantList{good, QVariantMap{{kName, 3}}})},
        {"a foreign key", plist(QVariantList{QVariantMap{{kName, "x"}, {"script", "rm"}}})},
        {"a string for the date", plist(QVariantList{QVariantMap{{"date", "today"}}})},
        {"an empty row", plist(QVariantList{QVariantMap()})},
        {"nested rows", plist(QVariantList{QVariantList{good}})},
        {"no rows", plist(QVariantList())},
    };
    // One panel serves all cases because a refused drop must leave it unchanged, and the check
    // after each drop confirms that.
    auto panel = PanelWith({"a", "b"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData foreign;
        foreign.setData(NSUIDNDArrayController_CopiedRowsType, c.data);
        EXPECT_FALSE(Drop(*panel, &foreign, 1));
        EXPECT_EQ(Names(*panel->presetsArrayController), (QStringList{"a", "b"}));
    }
    // An invalid value gives no rows at all, which differs from an empty list of rows.
    EXPECT_FALSE(NSUIDNDArrayController::AcceptableDroppedRows(QVariant()).has_value());
}

TEST_F(BookmarksDragTest, UrlsDropInAsNamedRowsAndDragOutAsUrls)
{
    auto panel = PanelWith({"a", "b"});
    QMimeData foreign;
    foreign.setUrls({QUrl("https://example.org/designs/42?x=1")});
    // Taken before the drop, in whole seconds, so the date given to the new row cannot be earlier.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(Drop(*panel, &foreign, 1));
    // Asserted because the row at index 1 is read next.
    ASSERT_EQ(panel->presetsArrayController->count(), 3u);
    const QVariantMap row = panel->presetsArrayController->arrangedObjects().at(1).toMap();
    EXPECT_EQ(row.value("url"), "https://example.org/designs/42?x=1");
    // A dropped address brings no title, so the address itself serves as the name.
    EXPECT_EQ(row.value(kName), "https://example.org/designs/42?x=1");
    EXPECT_GE(row.value("date").toDateTime().toSecsSinceEpoch(), before);
    EXPECT_EQ(panel->presetsArrayController->selectionIndex(), 1u);

    // Dragging that one row out offers its URL; two rows or a row without one offer none.
    std::unique_ptr<QMimeData> out = DragRows(*panel, {1});
    ASSERT_EQ(out->urls().size(), 1);
    EXPECT_EQ(out->urls().front(), QUrl("https://example.org/designs/42?x=1"));
    EXPECT_TRUE(out->hasFormat(NSUIDNDArrayController_CopiedRowsType));
    // An outgoing drag carries both formats, so the drop can either move the rows or copy them.
    EXPECT_TRUE(out->hasFormat(NSUIDNDArrayController_MovedRowsType));
    // Row 1 has a URL, but with a second row in the drag it is no longer offered.
    EXPECT_FALSE(DragRows(*panel, {0, 1})->hasUrls());
    EXPECT_FALSE(DragRows(*panel, {0})->hasUrls());

    // The saved list keeps the URL row with its date.
    EXPECT_TRUE(panel->savePresetsArrayDataToUserDefaults());
    // Compared in seconds because a property list date has no fraction, while the date in memory
    // may have one.
    EXPECT_EQ(StoredOnDisk()->toList().at(1).toMap().value("date").toDateTime().toSecsSinceEpoch(),
              row.value("date").toDateTime().toSecsSinceEpoch());

    // Data of no registered type is not taken at all.
    QMimeData text;
    text.setText("just text");
    // The refusal must also leave the list alone, hence the count below.
    EXPECT_FALSE(Drop(*panel, &text, 0));
    EXPECT_EQ(panel->presetsArrayController->count(), 3u);
}

TEST_F(BookmarksPanelTest, EditingActionsKeepTheTextViewInStep)
{
    auto panel = MakePanel();
    NSUIDNDArrayController* controller = panel->presetsArrayController;
    NSUITextViewTakesStringValue* text = panel->mBookmarkSettingsText;

    // Add: appended, selected, its code shown.
    panel->addNewPresetForCurrentDesign(nullptr);
    // Renamed so that this row can be told from the next one, which gets the same default name.
    controller->setValue_forKey_atArrangedObjectIndex("Sunset", kName, 0);
    EXPECT_EQ(text->stringValue(), Lf(target.currentSettingsDictionaryScript()));
    panel->addNewPresetForEmptyDesign(nullptr);
    // The new row is appended below Sunset and takes over the selection.
    EXPECT_EQ(controller->selectionIndex(), 1u);
    EXPECT_EQ(text->stringValue(), Lf(target.emptySettingsDictionaryScript()));

    // Duplicate: "<name> Copy" right below, selected.
    controller->setSelectionIndex(0);
    // The copy goes in at index 1 and pushes the other bookmark down to 2, where the Read step
    // below looks for it.
    panel->duplicateCurrentPreset(nullptr);
    EXPECT_EQ(Names(*controller),
              (QStringList{"Sunset", "Sunset Copy", NSUIBookmarksPanel::kNewBookmarkName}));
    EXPECT_EQ(controller->selectionIndex(), 1u);

    // Read: the target's design replaces the code of the one selected preset, in its place.
    target.current.insert("layer.opacity", 0.25);
    // The target's opacity has just changed, so its script now differs from the code Sunset took
    // earlier. That is what lets the checks tell which row was rewritten.
    controller->setSelectionIndex(2);
    panel->settingsScriptRead(nullptr);
    EXPECT_EQ(Names(*controller),
              (QStringList{"Sunset", "Sunset Copy", NSUIBookmarksPanel::kNewBookmarkName}));
    // The row keeps the script as the target gave it, with CR LF; the text view shows the same
    // script with LF.
    EXPECT_EQ(controller->arrangedObjects().at(2).toMap().value(kCode),
              target.currentSettingsDictionaryScript());
    EXPECT_EQ(text->stringValue(), Lf(target.currentSettingsDictionaryScript()));
    EXPECT_NE(controller->arrangedObjects().at(0).toMap().value(kCode),
              target.currentSettingsDictionaryScript());

    // With several rows selected, Read still changes only the first, and removes none.
    controller->setSelectionIndexes(NSIndexSet(NSMakeRange(0, 2)));
    panel->settingsScriptRead(nullptr);
    EXPECT_EQ(controller->count(), 3u);
    // Sunset is the first of the two selected rows, so it now holds the new script that it was
    // shown not to hold above.
    EXPECT_EQ(controller->arrangedObjects().at(0).toMap().value(kCode),
              target.currentSettingsDictionaryScript());

    // Apply: the text shown (edited by the user) goes to the target as a dictionary of strings;
    // the edit is also the selected bookmark's new code.
    controller->setSelectionIndex(1);
    // The values start out as numbers and become text in the script, which is why "1" and "30" are
    // expected back as strings.
    const QString edited =
        NSUIDesignCodes::codeStringFromDictionary({{"bookmark.version", 1}, {"layer.angle", 30}});
    // Stands for typing: the change goes through the editor widget, and the selected row must pick
    // it up from there.
    text->editor()->setPlainText(edited);
    panel->settingsScriptApply(nullptr);
    ASSERT_EQ(target.applied.size(), 1);
    EXPECT_EQ(target.applied.back(),
              (QVariantMap{{"bookmark.version", "1"}, {"layer.angle", "30"}}));
    // Stored with LF because this code came through the text view, unlike code taken from the
    // target by Read.
    EXPECT_EQ(controller->arrangedObjects().at(1).toMap().value(kCode), Lf(edited));
    // Applies a script directly, without the text view. Its begin and end lines have no value and
    // do not appear in the resulting dictionary.
    panel->applyDesignCodesToBookmarkTarget(target.emptySettingsDictionaryScript());
    EXPECT_EQ(target.applied.back(), (QVariantMap{{"bookmark.version", "1"}}));

    // Remove: every selected row goes; the text shows the row that took the place.
    controller->setSelectionIndexes(NSIndexSet(NSMakeRange(0, 2)));
    // Rows 0 and 1 of three go, so the last bookmark moves up to index 0 and its code is shown.
    panel->removeCurrentPreset(nullptr);
    EXPECT_EQ(Names(*controller), QStringList{NSUIBookmarksPanel::kNewBookmarkName});
    EXPECT_EQ(text->stringValue(),
              Lf(controller->arrangedObjects().at(0).toMap().value(kCode).toString()));

    // With nothing selected, Read and Duplicate do nothing and the text view is empty.
    controller->setSelectionIndexes(NSIndexSet());
    EXPECT_TRUE(text->stringValue().isEmpty());
    // A copy of the rows from before, so that the comparison covers their contents as well as
    // their number.
    const QVariantList before = controller->arrangedObjects();
    panel->duplicateCurrentPreset(nullptr);
    panel->settingsScriptRead(nullptr);
    EXPECT_EQ(controller->arrangedObjects(), before);

    // No target: nothing is applied, nothing breaks.
    panel->mBookmarkTargetObject = nullptr;
    panel->settingsScriptApply(nullptr);
    panel->applyDesignCodesToBookmarkTarget(edited);
    // Still the two from before: one from Apply and one from the direct call.
    EXPECT_EQ(target.applied.size(), 2);
}

TEST(protocol_NSUIBookmarksPanel, DefaultsOfATargetThatOverridesNothing)
{
    // That this compiles shows that the interface has a default for each of its methods.
    class Plain : public QObject, public protocol_NSUIBookmarksPanel {};
    Plain plain;
    EXPECT_EQ(
        plain.emptySettingsDictionaryScript(),
        "com.corvane.bookmark.begin;\r\nbookmark.version=1;\r\ncom.corvane.bookmark.end;\r\n");
    // Without a design of its own, the target reports the empty script as its current one.
    EXPECT_EQ(plain.currentSettingsDictionaryScript(true), plain.emptySettingsDictionaryScript());
    // The default refuses settings, and that refusal must come back through the call that takes a
    // script.
    EXPECT_FALSE(plain.setSettingsDictionaryScript(plain.emptySettingsDictionaryScript()));

    // take/push go through the sender's and receiver's string values.
    FakeTarget target;
    NSUITextViewTakesStringValue text;
    // Writes the target's script into the receiver, and the take below reads the same text back.
    // The text view has turned the line ends into LF by then, so parsing must accept those as
    // well.
    target.pushSettingsDictionaryScriptTo(&text);
    EXPECT_EQ(text.stringValue(), Lf(target.currentSettingsDictionaryScript()));
    target.takeSettingsDictionaryScriptFrom(&text);
    ASSERT_EQ(target.applied.size(), 1);
    // The opacity was the number 0.5 and returns as text.
    EXPECT_EQ(target.applied.front().value("layer.opacity"), "0.5");
    // A plain QObject has no string value to offer. Neither it nor a null sender may lead to
    // anything being applied.
    QObject mute;
    target.takeSettingsDictionaryScriptFrom(&mute);
    target.takeSettingsDictionaryScriptFrom(nullptr);
    EXPECT_EQ(target.applied.size(), 1);
    // Finds the interface on a QObject and gives null for an object that does not implement it.
    EXPECT_EQ(NSUIBookmarksTargetOf(&target), &target);
    EXPECT_EQ(NSUIBookmarksTargetOf(&mute), nullptr);
}

TEST_F(BookmarksPanelTest, PanelDrawsTheListAndTheCode)
{
    auto panel = PanelWith({"Sunset", "Op-art rings", "Halftone dots"});
    panel->presetsArrayController->setSelectionIndex(1);
    panel->show();
    // Runs the event loop briefly so that layout and painting can happen before the picture is
    // taken.
    QTest::qWait(50);
    const QImage picture = panel->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QString path =
        QString::fromStdString(TessamoTest::MakeTempFolder("bookmarks")) + "/bookmarks-panel.png";
    ASSERT_TRUE(picture.save(path));
    // With this variable set, a second copy goes to a folder of the user's choice. Whether that
    // save works does not affect the test.
    if (const char* keep = std::getenv("TESSAMO_PNG_DIR"))
        picture.save(QString::fromUtf8(keep) + "/bookmarks-panel.png");

    // The selected row is drawn in the highlight colour; rows are one small-font line high.
    QTableView* view = panel->mBookmarkTableView->tableView();
    const QRect selected = view->visualRect(panel->mBookmarkTableView->model()->index(1, 0));
    // The row's rectangle is in viewport coordinates and the picture shows the whole panel, so the
    // point has to be mapped. Two pixels inwards keep it off the edge of the cell.
    const QPoint probe = view->viewport()->mapTo(panel.get(), selected.topLeft() + QPoint(2, 2));
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    // The picture is measured in device pixels: at a ratio of 2, the point (10, 20) is read at
    // (20, 40).
    const QColor seen = picture.pixelColor(probe * picture.devicePixelRatio());
    // Adds up the differences of the three channels and allows 60 in total, so a slight shade from
    // the style does not fail the test.
    EXPECT_LE(std::abs(seen.red() - highlight.red()) + std::abs(seen.green() - highlight.green()) +
                  std::abs(seen.blue() - highlight.blue()),
              60)
        << seen.name().toStdString() << " vs " << highlight.name().toStdString();
    // Adding 0.5 before the cut to int rounds to the nearest pixel: a line height of 13.6 gives
    // 16.1 and so 16, while 13.2 gives 15.7 and so 15.
    EXPECT_EQ(view->verticalHeader()->defaultSectionSize(),
              int(NSLayoutManager::defaultLineHeightForFont(
                      NSFont::systemFontOfSize(NSFont::smallSystemFontSize())) +
                  2 + 0.5f));
    // PanelWith gave each row a code made from its name, so this text proves that the selected row
    // is the one shown.
    EXPECT_EQ(panel->mBookmarkSettingsText->stringValue(), "code of Op-art rings");
}

} // namespace
