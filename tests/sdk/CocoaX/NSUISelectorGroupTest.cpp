// Selector groups over a small menu: check marks, what is stored in the user defaults and read
// back, and the restore that checks at once and performs later; the radio-menu category and the
// deletion of items after an index.
#include "AppKit/NSMenu.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSUserDefaults.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "CocoaX/NSUISelectorGroup.h"
#include "ControlTestSupport.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ControlTest::LogWatch;
using ControlTest::RunEventPass;

// The row with the null name ends the table and is not counted, so this group has three selectors.
// The SEL column starts out empty, yet the lookups below expect real selectors, so the names are
// what identify the rows.
tagNSUISelectorItem sFrameRows[] = {{"menuFrameSize640x480:", SEL()},
                                    {"menuFrameSize480x360:", SEL()},
                                    {"menuFrameSizeNamed:", SEL()},
                                    {nullptr, SEL()}};
// The first member decides the kind: true makes a group in which one choice is checked, stored as
// a single value under the group's name. A false there, as in sViewGroup, makes a toggle group
// whose rows are stored one by one under their own selector names.
tagNSUISelectorGroup sFrameGroup{true, "FrameDimensionsGroup", sFrameRows};

tagNSUISelectorItem sViewRows[] = {
    {"menuViewCustomizeControls:", SEL()}, {"menuCheckForNewDesigns:", SEL()}, {nullptr, SEL()}};
tagNSUISelectorGroup sViewGroup{false, "ViewToggleGroup", sViewRows};

// The table holds nothing but its end marker, so even index 0 has no row to answer with.
tagNSUISelectorItem sNoRows[] = {{nullptr, SEL()}};
tagNSUISelectorGroup sEmptyGroup{true, "EmptyGroup", sNoRows};

// The lambda runs during static initialization, before main starts the tests. It must stay below
// both groups: objects in one source file are initialized in the order of their definition, so the
// groups exist by the time they are registered. The bool is there only to make the call happen.
[[maybe_unused]] const bool sRegistered = [] {
    NSUISelectorGroupRegister(sFrameGroup);
    NSUISelectorGroupRegister(sViewGroup);
    return true;
}();

// Hears the group actions; each one records "<selector> <sender title>" and, as the
// application's actions do, updates the check marks through the sender.
class GroupTarget : public QObject {
    Q_OBJECT
public:
    // Entries stay in the order the actions ran, so a test can compare the whole list and notice
    // an extra action as well as a missing one.
    QStringList heard;

    // Q_INVOKABLE puts the methods into Qt's meta-object, where they can be found by name. The
    // text passed on keeps the selector's colon, which the C++ name cannot have.
    Q_INVOKABLE void menuFrameSize640x480(QObject* s) { frame("menuFrameSize640x480:", s); }
    Q_INVOKABLE void menuFrameSize480x360(QObject* s) { frame("menuFrameSize480x360:", s); }
    Q_INVOKABLE void menuFrameSizeNamed(QObject* s) { frame("menuFrameSizeNamed:", s); }
    Q_INVOKABLE void menuViewCustomizeControls(QObject* s)
    {
        view("menuViewCustomizeControls:", s);
    }
    Q_INVOKABLE void menuCheckForNewDesigns(QObject* s) { view("menuCheckForNewDesigns:", s); }
    // This one records and leaves the check marks alone, so it serves for items outside the groups
    // and for the radio menus.
    Q_INVOKABLE void plainAction(QObject* s) { record("plainAction:", s); }

private:
    // A sender that is not a menu item is recorded as "?" instead of being dropped, so a wrong
    // sender shows up in the comparison.
    void record(const char* selector, QObject* sender)
    {
        const auto* item = qobject_cast<NSMenuItem*>(sender);
        heard.append(QString::fromLatin1(selector) + " " + (item ? item->title() : "?"));
    }
    // The sender, not the selector, decides what gets checked. Small and Large share an action,
    // and checking by selector would mark both.
    void frame(const char* selector, QObject* sender)
    {
        record(selector, sender);
        NSMenuItem_selectSelfFromSelectorGroup(sender, sFrameGroup);
    }
    // In a toggle group, selecting the sender flips its check. An action that runs after a restore
    // therefore changes the state itself, which the toggle restore cases depend on.
    void view(const char* selector, QObject* sender)
    {
        record(selector, sender);
        NSMenuItem_selectSelfFromSelectorGroup(sender, sViewGroup);
    }
};

class SelectorGroupTest : public ::testing::Test {
protected:
    // Each test gets a new fixture, but the user defaults are shared by the whole process. The
    // shared object is dropped before its file is deleted, so anything written while it goes away
    // is deleted too.
    void SetUp() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        QFile::remove(NSUserDefaults::defaultIniPath());
        // The frame menu: two items with an action each, two sharing one, and an outsider.
        item640 = add(mFrameMenu, "640x480", "menuFrameSize640x480:");
        item480 = add(mFrameMenu, "480x360", "menuFrameSize480x360:");
        small = add(mFrameMenu, "Small", "menuFrameSizeNamed:");
        large = add(mFrameMenu, "Large", "menuFrameSizeNamed:");
        add(mFrameMenu, "Other", "plainAction:");
        customize = add(mViewMenu, "Customize", "menuViewCustomizeControls:");
        checkDesigns = add(mViewMenu, "Check", "menuCheckForNewDesigns:");
    }
    void TearDown() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        QFile::remove(NSUserDefaults::defaultIniPath());
    }

    NSMenuItem* add(NSMenu& menu, const char* title, const char* action)
    {
        NSMenuItem* item = menu.addItemWithTitle(title, SEL(action), "");
        item->setTarget(&target);
        return item;
    }
    // Titles come back in menu order, so the expected lists must follow that order too. Only
    // NSOnState counts; an item in the mixed state is left out.
    static QStringList Checked(const NSMenu& menu)
    {
        QStringList titles;
        for (const NSMenuItem* item : menu.itemArray()) {
            if (item->state() == NSOnState)
                titles.append(item->title());
        }
        return titles;
    }
    static NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }

public: // the case tables name the items by member pointer
    // The target is declared before the menus and so is destroyed after them, which keeps it alive
    // as long as the menus whose items point to it. These members are public because TEST_F bodies
    // live in a derived class, where forming &SelectorGroupTest::small from a protected member
    // would not compile.
    GroupTarget target;
    NSMenu mFrameMenu{"Frame"};
    NSMenu mViewMenu{"View"};
    NSMenuItem* item640 = nullptr;
    NSMenuItem* item480 = nullptr;
    NSMenuItem* small = nullptr;
    NSMenuItem* large = nullptr;
    NSMenuItem* customize = nullptr;
    NSMenuItem* checkDesigns = nullptr;
};

// The subscript works three ways: an index gives a selector, a selector gives its name, and a name
// gives its selector.
TEST_F(SelectorGroupTest, GroupTableLooksUpRowsAndRefusesBadIndexes)
{
    EXPECT_EQ(sFrameGroup.SelectorCount(), 3);
    EXPECT_EQ(sFrameGroup.FirstSelector(), SEL("menuFrameSize640x480:"));
    EXPECT_EQ(sFrameGroup[1], SEL("menuFrameSize480x360:"));
    EXPECT_STREQ(sFrameGroup[SEL("menuFrameSizeNamed:")], "menuFrameSizeNamed:");
    EXPECT_EQ(sFrameGroup[SEL("plainAction:")], nullptr);
    EXPECT_EQ(sFrameGroup["menuFrameSize480x360:"], SEL("menuFrameSize480x360:"));
    EXPECT_TRUE(sFrameGroup.IsMember("menuFrameSizeNamed:"));
    // The colon is part of the selector, so the name without it is a different one.
    EXPECT_FALSE(sFrameGroup.IsMember("menuFrameSizeNamed"));
    // An empty selector is no member, although the rows above were written with an empty SEL next
    // to each name.
    EXPECT_FALSE(sFrameGroup.IsMember(SEL()));
    EXPECT_TRUE(sViewGroup.IsToggleGroup());
    EXPECT_EQ(MyMutexSelectorGroup[1], SEL("paste:"));
    EXPECT_EQ(MyToggleSelectorGroup.FirstSelector(), SEL("save:"));

    struct Case {
        const tagNSUISelectorGroup* group;
        int index;
        const char* logged;
    };
    // Index 3 is one past the last of three rows, and -1 lies before the first. Index 0 would be
    // fine in a table with rows, so the empty group is reported through its count.
    const Case cases[] = {{&sFrameGroup, 3, " code : selectorIndex<selectorCount"},
                          {&sFrameGroup, -1, " code : selectorIndex>=0"},
                          {&sEmptyGroup, 0, " code : selectorCount>0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        LogWatch log;
        // The group pointer is dereferenced first; c.group[c.index] would step through memory as
        // if it were an array of groups.
        EXPECT_TRUE((*c.group)[c.index].isNull());
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

// The steps share the two menus and build on each other: each one starts from the check marks the
// step before it left behind.
TEST_F(SelectorGroupTest, MenuChecksFollowSelectorsTitlesAndTheirOwnItems)
{
    // Small and Large have the same action, which is enough to make the answer false.
    EXPECT_FALSE(NSMenu_isOneSelectorPerMenuItem(&mFrameMenu, sFrameGroup));
    EXPECT_EQ(NSMenu_countItemsForSelector(&mFrameMenu, SEL("menuFrameSizeNamed:"), sFrameGroup),
              2);
    // A selector cannot tell the two items apart, so both are checked and the first in the menu is
    // returned.
    EXPECT_EQ(
        NSMenu_selectMenuItemWithSelector(&mFrameMenu, SEL("menuFrameSizeNamed:"), sFrameGroup),
        small);
    EXPECT_EQ(Checked(mFrameMenu), QStringList({"Small", "Large"}));

    // A selector outside the group checks nothing and unchecks every member.
    EXPECT_EQ(NSMenu_selectMenuItemWithSelector(&mFrameMenu, SEL("plainAction:"), sFrameGroup),
              nullptr);
    EXPECT_TRUE(Checked(mFrameMenu).isEmpty());

    // Items sharing an action are checked one by one; an item with its own action by action.
    NSMenu_selectMenuItem(&mFrameMenu, large, sFrameGroup);
    EXPECT_EQ(Checked(mFrameMenu), QStringList({"Large"}));
    // The answer is the action of the checked item; it does not say which of the two items sharing
    // it is meant.
    EXPECT_EQ(NSMenu_selectedMenuItemSelector(&mFrameMenu, sFrameGroup),
              SEL("menuFrameSizeNamed:"));
    NSMenuItem_selectSelfFromSelectorGroup(item480, sFrameGroup);
    EXPECT_EQ(Checked(mFrameMenu), QStringList({"480x360"}));
    NSMenu_selectMenuItemWithMenuText(&mFrameMenu, "Small", sFrameGroup);
    EXPECT_EQ(Checked(mFrameMenu), QStringList({"Small"}));

    // Toggles: only in a toggle group, only for its members.
    {
        LogWatch log;
        // Small is still checked from the step above, so a toggle that went through despite the
        // report would show as a change of state.
        NSMenu_toggleMenuItem(&mFrameMenu, small, sFrameGroup);
        EXPECT_TRUE(log.contains(" code : selectorGroup.IsToggleGroup()"));
        EXPECT_EQ(small->state(), NSOnState);
    }
    // Customize starts unchecked, so this flip turns it on.
    NSMenuItem_selectSelfFromSelectorGroup(customize, sViewGroup);
    EXPECT_TRUE(
        NSMenu_isMenuItemToggleOn(&mViewMenu, SEL("menuViewCustomizeControls:"), sViewGroup));
    // This sets each row to the given state instead of flipping it: Customize was already on and
    // stays on.
    NSMenu_setGroupToggleState(&mViewMenu, true, sViewGroup);
    EXPECT_EQ(Checked(mViewMenu), QStringList({"Customize", "Check"}));
    NSMenu_setMenuItemToggle(&mViewMenu, SEL("menuCheckForNewDesigns:"), false, sViewGroup);
    EXPECT_EQ(Checked(mViewMenu), QStringList({"Customize"}));
    {
        LogWatch log;
        // The selector save: belongs to another toggle group. Being a toggle somewhere is not
        // enough; it has to be a row of the group passed in.
        EXPECT_FALSE(NSMenu_isMenuItemToggleOn(&mViewMenu, SEL("save:"), sViewGroup));
        EXPECT_TRUE(log.contains(" code : selectorGroup.IsMember(withSelector)"));
    }
    {
        LogWatch log;
        // The target is a QObject but not a menu item, so the call reports its sender.
        NSMenuItem_selectSelfFromSelectorGroup(&target, sViewGroup);
        EXPECT_TRUE(log.contains("self"));
    }
}

// One restore of the frame group: what is stored, what was checked before, the default; what
// ends checked at once and which action runs after an event pass.
TEST_F(SelectorGroupTest, MutexRestoreChecksAtOnceAndPerformsAfterAnEventPass)
{
    struct Case {
        const char* name;
        const char* stored; // null: nothing stored
        // A pointer to member lets the table name an item without holding its address; it is
        // applied to the fixture when the case runs. Null means that nothing is checked before.
        NSMenuItem* SelectorGroupTest::*checkedBefore;
        const char* defaultSelector;
        const char* checkedAfter;
        const char* performed; // null: nothing
        const char* logged;
    };
    // A stored value may be a selector or a title. "Large" moves the check from Small although
    // both have the same action, and the action runs with Large as sender. "menuFrameSize1x1:"
    // matches neither, so the value is logged and the first row, 640x480, is taken even though
    // 480x360 was checked. In the last case the stored item is the checked one, so no action runs.
    const Case cases[] = {
        {"stored selector", "menuFrameSize480x360:", nullptr, nullptr, "480x360",
         "menuFrameSize480x360: 480x360", nullptr},
        {"stored title of a shared action", "Large", &SelectorGroupTest::small, nullptr, "Large",
         "menuFrameSizeNamed: Large", nullptr},
        {"nothing stored, no default", nullptr, nullptr, nullptr, "640x480",
         "menuFrameSize640x480: 640x480", nullptr},
        {"nothing stored, a default", nullptr, nullptr, "menuFrameSize480x360:", "480x360",
         "menuFrameSize480x360: 480x360", nullptr},
        {"unknown stored value", "menuFrameSize1x1:", &SelectorGroupTest::item480, nullptr,
         "640x480", "menuFrameSize640x480: 640x480", "menuFrameSize1x1:"},
        {"stored item already checked", "menuFrameSize480x360:", &SelectorGroupTest::item480,
         nullptr, "480x360", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks and stored value are cleared for each case. Otherwise "nothing stored, no default"
        // would find the "Large" of the case before it.
        NSMenu_setNoneSelected(&mFrameMenu);
        if (c.checkedBefore != nullptr)
            (this->*c.checkedBefore)->setState(NSOnState);
        Defaults()->removeObjectForKey("FrameDimensionsGroup");
        if (c.stored != nullptr)
            Defaults()->setObject(QString::fromUtf8(c.stored), "FrameDimensionsGroup");
        target.heard.clear();
        LogWatch log;

        NSMenu_restoreMutexSelectorGroupPreferences(&mFrameMenu, sFrameGroup, true,
                                                    SEL(c.defaultSelector));
        EXPECT_EQ(Checked(mFrameMenu), QStringList({c.checkedAfter}));
        // The check mark is already in place here, but the action must wait until events are
        // processed.
        EXPECT_TRUE(target.heard.isEmpty());
        RunEventPass();
        EXPECT_EQ(target.heard,
                  c.performed != nullptr ? QStringList({c.performed}) : QStringList());
        // The action selects its sender again, so the marks are compared a second time to see that
        // this changes nothing.
        EXPECT_EQ(Checked(mFrameMenu), QStringList({c.checkedAfter}));
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }

    // Perform NO checks and performs nothing.
    NSMenu_setNoneSelected(&mFrameMenu);
    Defaults()->setObject(QString("Small"), "FrameDimensionsGroup");
    target.heard.clear();
    NSMenu_restoreSelectorGroupPreferences(&mFrameMenu, sFrameGroup, false);
    // Even without an expected action the event pass is needed, since a queued one would show up
    // only after it.
    RunEventPass();
    EXPECT_EQ(Checked(mFrameMenu), QStringList({"Small"}));
    EXPECT_TRUE(target.heard.isEmpty());
}

// The two kinds of group are stored differently: the frame group as one value under its own name,
// the view group as one value for each row, with on written as 1 and mixed as -1.
TEST_F(SelectorGroupTest, SavedGroupsReadBackAsTheExactStrings)
{
    NSMenu_selectMenuItem(&mFrameMenu, item480, sFrameGroup);
    customize->setState(NSOnState);
    checkDesigns->setState(NSMixedState);
    NSMenu_saveSelectorGroupPreferences(&mFrameMenu, sFrameGroup);
    NSMenu_saveSelectorGroupPreferences(&mViewMenu, sViewGroup);
    // The values have to reach the file before it is opened separately below, so a failure here
    // ends the test.
    ASSERT_TRUE(Defaults()->synchronize());
    {
        // The file is read through QSettings and not through NSUserDefaults, so the check covers
        // the exact keys and texts written.
        QSettings fresh(NSUserDefaults::defaultIniPath(), QSettings::IniFormat);
        EXPECT_EQ(fresh.value("FrameDimensionsGroup").toString(), "menuFrameSize480x360:");
        EXPECT_EQ(fresh.value("menuViewCustomizeControls:").toString(), "1");
        EXPECT_EQ(fresh.value("menuCheckForNewDesigns:").toString(), "-1");
    }

    // A checked item whose action others share is stored by its title; with nothing checked
    // nothing is written.
    NSMenu_selectMenuItem(&mFrameMenu, large, sFrameGroup);
    // The title is needed because the selector would fit Small as well. The "Large" case of the
    // restore test reads back such a value.
    NSMenu_saveSelectorGroupPreferences(&mFrameMenu, sFrameGroup);
    Defaults()->synchronize();
    EXPECT_EQ(QSettings(NSUserDefaults::defaultIniPath(), QSettings::IniFormat)
                  .value("FrameDimensionsGroup")
                  .toString(),
              "Large");
    // The key still holds "Large" from the save above. It has to go first, or its presence
    // afterwards would say nothing about whether the save wrote it.
    Defaults()->removeObjectForKey("FrameDimensionsGroup");
    NSMenu_setNoneSelected(&mFrameMenu);
    NSMenu_saveSelectorGroupPreferences(&mFrameMenu, sFrameGroup);
    Defaults()->synchronize();
    EXPECT_FALSE(QSettings(NSUserDefaults::defaultIniPath(), QSettings::IniFormat)
                     .contains("FrameDimensionsGroup"));
}

// One toggle row restored: what is stored, the item's state before, perform; the state at once
// and after the queued action (which flips the check through the group).
TEST_F(SelectorGroupTest, ToggleRestoreClampsStatesAndQueuesOnlyChangedRows)
{
    struct Case {
        const char* name;
        // An empty optional means that the key is missing, which is different from a key with a
        // stored value.
        std::optional<QVariant> stored;
        NSInteger before;
        bool perform;
        NSInteger atOnce;
        NSInteger afterPass;
        bool performed;
    };
    // A missing key counts as off. Without perform the state is set directly, so on becomes off at
    // once. With perform the item stays on until the queued action flips it to off; changing it at
    // once as well would make the flip undo the restore. Numbers are clamped to the three states:
    // 5 becomes on and -9 becomes mixed. The clamped value is what gets compared, so 5 on a
    // checked item queues nothing. The text "1" also reads as on.
    const Case cases[] = {
        {"missing key, on, perform NO", std::nullopt, NSOnState, false, NSOffState, NSOffState,
         false},
        {"missing key, on, perform YES", std::nullopt, NSOnState, true, NSOnState, NSOffState,
         true},
        {"stored 5 is on", QVariant(5), NSOffState, false, NSOnState, NSOnState, false},
        {"stored 5 equals on", QVariant(5), NSOnState, true, NSOnState, NSOnState, false},
        {"stored -9 is mixed", QVariant(-9), NSOffState, false, NSMixedState, NSMixedState, false},
        {"stored text 1", QVariant(QString("1")), NSOffState, true, NSOffState, NSOnState, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customize->setState(c.before);
        // Nothing is stored for this row, so it restores to off. Starting it at off keeps it
        // unchanged, and it adds no action of its own to the list.
        checkDesigns->setState(NSOffState);
        Defaults()->removeObjectForKey("menuViewCustomizeControls:");
        if (c.stored)
            Defaults()->setObject(*c.stored, "menuViewCustomizeControls:");
        target.heard.clear();

        NSMenu_restoreSelectorGroupPreferences(&mViewMenu, sViewGroup, c.perform);
        EXPECT_EQ(customize->state(), c.atOnce);
        EXPECT_TRUE(target.heard.isEmpty());
        RunEventPass();
        EXPECT_EQ(customize->state(), c.afterPass);
        EXPECT_EQ(target.heard, c.performed ? QStringList({"menuViewCustomizeControls: Customize"})
                                            : QStringList());
    }
}

// The three calls fail at different points: an item whose action is not in the group, a member
// without a target, and no item at all.
TEST_F(SelectorGroupTest, PerformingRefusesItemsOutsideTheGroupOrWithoutTarget)
{
    LogWatch log;
    NSMenu_performMenuItemAction(&mFrameMenu, mFrameMenu.itemWithTitle("Other"), sFrameGroup);
    // Small passes the membership check, so the missing target is what stops it.
    small->setTarget(nullptr);
    NSMenu_performMenuItemAction(&mFrameMenu, small, sFrameGroup);
    NSMenu_performMenuItemAction(&mFrameMenu, nullptr, sFrameGroup);
    RunEventPass();
    EXPECT_TRUE(target.heard.isEmpty());
    EXPECT_TRUE(log.contains(" code : selectorGroup.IsMember([menuItem action])"));
    EXPECT_TRUE(log.contains("menuItemTarget"));
    EXPECT_TRUE(log.contains(" code : menuItem"));
}

TEST_F(SelectorGroupTest, RadioMenusChooseByTitleAndPerformAtOnce)
{
    NSMenu menu;
    for (const char* title : {"Red", "Green", "Blue"})
        add(menu, title, "plainAction:");
    // With nothing checked yet, the first item counts as the selection.
    EXPECT_EQ(NSMenu_exclusiveSelection(&menu)->title(), "Red");
    // A title that is not in the menu leaves nothing checked and runs no action.
    NSMenu_selectExclusiveTitle(&menu, "Purple");
    EXPECT_TRUE(Checked(menu).isEmpty());
    EXPECT_TRUE(target.heard.isEmpty());

    // The action is heard without an event pass, unlike the actions of a group restore.
    NSMenu_setStringParamValue(&menu, "Green");
    EXPECT_EQ(Checked(menu), QStringList({"Green"}));
    EXPECT_EQ(target.heard, QStringList({"plainAction: Green"}));
    EXPECT_EQ(NSMenu_stringParamValue(&menu), "Green");
    // The false moves the check mark without performing, so the list still holds only the entry
    // for Green.
    NSMenu_selectExclusiveTitle(&menu, "Blue", false);
    EXPECT_EQ(Checked(menu), QStringList({"Blue"}));
    EXPECT_EQ(target.heard.size(), 1);

    NSPopUpButton popUp;
    popUp.addItemsWithTitles({"One", "Two"});
    NSPopUpButton_setStringParamValue(&popUp, "Two");
    EXPECT_EQ(NSPopUpButton_stringParamValue(&popUp), "Two");
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Two");

    LogWatch log;
    // The pop-up's items were added by title alone and have no target, which is what gets
    // reported.
    NSMenuItem_performAction(popUp.itemAtIndex(0), nullptr);
    EXPECT_TRUE(log.contains("[self target]"));
}

TEST_F(SelectorGroupTest, DeletingItemsFromAnIndexKeepsThoseBefore)
{
    struct Case {
        int index;
        int left;
    };
    // The index names the first item to go: 3 leaves items 0, 1 and 2. An index equal to the count
    // of 5, beyond it, or negative deletes nothing.
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{5, 5}, Case{9, 5}, Case{-1, 5}}) {
        SCOPED_TRACE(c.index);
        NSMenu menu;
        for (int i = 0; i < 5; ++i)
            menu.addItemWithTitle(QString::number(i), SEL(), "");
        NSMenu_DeleteItemsFromToEnd(&menu, c.index);
        ASSERT_EQ(menu.numberOfItems(), c.left);
        if (c.left > 0) {
            // Each title is its original index, so the last one left must read one less than the
            // count; with three left it is "2".
            EXPECT_EQ(menu.itemAtIndex(c.left - 1)->title(), QString::number(c.left - 1));
        }
    }
}

// The kind asked for decides whether a stored value is usable; if it is not, the caller's default
// comes back.
TEST_F(SelectorGroupTest, SingleValuesLoadOnlyOfTheirKind)
{
    NSUserDefaultSaveObject(QVariant(2.5), "scale");
    NSUserDefaultSaveObject(QString("wide"), "mode");
    NSUserDefaultSaveObject(QString("12"), "count");
    {
        LogWatch log;
        // An invalid value and a missing name are each reported, and no entry appears under
        // "nothing".
        NSUserDefaultSaveObject(QVariant(), "nothing");
        NSUserDefaultSaveObject(QVariant(1), nullptr);
        EXPECT_TRUE(log.contains("inObject"));
        EXPECT_TRUE(log.contains(" code : inValueName"));
    }
    EXPECT_FALSE(Defaults()->objectForKey("nothing").isValid());
    EXPECT_EQ(NSUserDefaultLoadKind<double>("scale", 1.0), 2.5);
    EXPECT_EQ(NSUserDefaultLoadKind<double>("mode", 1.0), 1.0);
    // Text that reads as a whole number is accepted as an int.
    EXPECT_EQ(NSUserDefaultLoadKind<int>("count", 3), 12);
    // The stored 2.5 is not cut down to 2; a fraction is no int, so the default of 3 is returned.
    EXPECT_EQ(NSUserDefaultLoadKind<int>("scale", 3), 3);
    EXPECT_EQ(NSUserDefaultLoadKind<int>("absent", 3), 3);
    EXPECT_EQ(NSUserDefaultLoadKind<QString>("mode", "x"), "wide");
    EXPECT_EQ(NSUserDefaultLoadKind<int>(nullptr, 4), 4);
}

} // namespace

#include "NSUISelectorGroupTest.moc"
