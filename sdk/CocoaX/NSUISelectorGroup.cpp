/*
 * Treats menu items as groups according to their actions: a group is a table of selectors, and an
 * item belongs to it when its action is in the table. A mutex group shows one choice, a toggle
 * group an independent check mark per selector. A table must be registered first, since that fills
 * in the selectors which the lookups compare. The menu functions find the members, read or write
 * their states, and save them to or restore them from the user defaults; a restore can also send
 * the item's action. The check marks live in the items themselves, so the groups hold no
 * selection. Typed reads and writes of single default values close the file.
 */
#include "CocoaX/NSUISelectorGroup.h"

#include "AppKit/NSUserDefaults.h"
#include "CocoaX/CocoaXVerify.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Rows end with a null name, which the count and the registration rely on to stop. The selectors
// start null and are written in later, so the tables cannot be const.
tagNSUISelectorItem sMyMutexRows[] = {{"copy:", SEL()}, {"paste:", SEL()}, {nullptr, SEL()}};
tagNSUISelectorItem sMyToggleRows[] = {{"save:", SEL()}, {"saveAs:", SEL()}, {nullptr, SEL()}};

QList<NSMenuItem*> MemberItems(const NSMenu* menu, const tagNSUISelectorGroup& selectorGroup)
{
    // Collects members in menu order, and of this menu alone: submenus are not searched. Items
    // without an action, such as separators, are skipped. The list holds borrowed pointers, and a
    // null menu gives an empty list.
    QList<NSMenuItem*> members;
    if (menu == nullptr)
        return members;
    for (NSMenuItem* item : menu->itemArray()) {
        if (!item->action().isNull() && selectorGroup.IsMember(item->action()))
            members.append(item);
    }
    return members;
}

QString GroupKey(const tagNSUISelectorGroup& selectorGroup)
{
    // The group's name doubles as its key in the user defaults, so renaming a group abandons the
    // choice stored under the old name.
    return QString::fromUtf8(selectorGroup.Name);
}

} // namespace

// The flag comes first: true makes a mutex group, false a toggle group. These definitions must
// stay below the row tables and above the registration, because initialisers in one source file
// run from top to bottom.
tagNSUISelectorGroup MyMutexSelectorGroup{true, "MyMutexSelectorGroup", sMyMutexRows};
tagNSUISelectorGroup MyToggleSelectorGroup{false, "MyToggleSelectorGroup", sMyToggleRows};

namespace {
// The constant exists for the side effect of its initialiser, which registers both sample groups
// before main code uses them; nothing reads its value.
[[maybe_unused]] const bool sSampleGroupsRegistered = [] {
    NSUISelectorGroupRegister(MyMutexSelectorGroup);
    NSUISelectorGroupRegister(MyToggleSelectorGroup);
    return true;
}();
} // namespace

// ---- tagNSUISelectorGroup ----

void NSUISelectorGroupRegister(tagNSUISelectorGroup& selectorGroup)
{
    // Fills each row's selector from its name up to the null row, and accepts a group without a
    // table. Until this has run the rows hold null selectors and no item can be a member. Running
    // it again is harmless, as a name always registers to the same selector.
    for (tagNSUISelectorItem* row = selectorGroup.Selectors;
         row != nullptr && row->SelectorName != nullptr; ++row)
        row->Selector = sel_registerName(row->SelectorName);
}

int tagNSUISelectorGroup::SelectorCount() const
{
    // Counted afresh on each call, without the closing row: the copy and paste table gives 2. A
    // missing table gives 0, which lets the loops elsewhere go without a null check of their own.
    int count = 0;
    while (Selectors != nullptr && Selectors[count].SelectorName != nullptr)
        ++count;
    return count;
}

SEL tagNSUISelectorGroup::FirstSelector() const
{
    // The count guards the access, since the first row of an empty table is the closing one.
    return SelectorCount() > 0 ? Selectors[0].Selector : SEL();
}

SEL tagNSUISelectorGroup::operator[](int index) const
{
    // Checks in order that the group has rows, that the index is not negative and that it is below
    // the count, so the message tells which rule failed. With two rows, index 2 fails the last
    // check and gives a null selector.
    const int count = SelectorCount();
    if (!CocoaXVerifyText(count > 0, " code : selectorCount>0"))
        return SEL();
    // A negative index would read before the table.
    if (!CocoaXVerifyText(index >= 0, " code : selectorIndex>=0") ||
        !CocoaXVerifyText(index < count, " code : selectorIndex<selectorCount"))
        return SEL();
    return Selectors[index].Selector;
}

const char* tagNSUISelectorGroup::operator[](const SEL& selector) const
{
    // Without this test a null selector would match the first unregistered row and pass for a
    // member. The name returned is the table's own string, so the caller must not free it.
    if (selector.isNull())
        return nullptr;
    const int count = SelectorCount();
    for (int i = 0; i < count; ++i) {
        if (Selectors[i].Selector == selector)
            return Selectors[i].SelectorName;
    }
    return nullptr;
}

SEL tagNSUISelectorGroup::SelectorFromName(const char* name) const
{
    // An exact, case-sensitive match, colon included: "copy" does not find "copy:". A null result
    // means an unknown name or a row not yet registered.
    if (name == nullptr)
        return SEL();
    const int count = SelectorCount();
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(Selectors[i].SelectorName, name) == 0)
            return Selectors[i].Selector;
    }
    return SEL();
}

bool tagNSUISelectorGroup::IsMember(const SEL& selector) const
{
    // Counted rows have a name, so a null name can only mean that the selector was not found.
    return (*this)[selector] != nullptr;
}

// ---- NSMenu category ----

int NSMenu_countItemsForSelector(const NSMenu* menu, const SEL& selector,
                                 const tagNSUISelectorGroup&)
{
    // The group is not consulted: items are counted by action alone, whether or not the selector
    // is a member.
    if (menu == nullptr || selector.isNull())
        return 0;
    int count = 0;
    for (const NSMenuItem* item : menu->itemArray())
        count += item->action() == selector ? 1 : 0;
    return count;
}

bool NSMenu_isOneSelectorPerMenuItem(const NSMenu* menu, const tagNSUISelectorGroup& selectorGroup)
{
    // False as soon as two items share one of the group's selectors, in which case the action
    // alone cannot tell which item is meant.
    const int count = selectorGroup.SelectorCount();
    for (int i = 0; i < count; ++i) {
        const int itemCountForThisSelector =
            NSMenu_countItemsForSelector(menu, selectorGroup.Selectors[i].Selector, selectorGroup);
        if (itemCountForThisSelector > 1)
            return false;
        // A row that no item carries goes through the check, but the outcome is not used, so it
        // does not make the answer false.
        CoreVerify(itemCountForThisSelector);
    }
    return true;
}

NSMenuItem* NSMenu_firstMenuItemWithSelector(const NSMenu* menu, const SEL& selector,
                                             const tagNSUISelectorGroup& selectorGroup)
{
    // Searches members only, so a selector from outside the group gives null even when the menu
    // has an item with that action.
    for (NSMenuItem* item : MemberItems(menu, selectorGroup)) {
        if (item->action() == selector)
            return item;
    }
    return nullptr;
}

NSMenuItem* NSMenu_selectedMenuItem(const NSMenu* menu, const tagNSUISelectorGroup& selectorGroup)
{
    // Takes the first member that is fully on; a mixed state does not count as selected.
    for (NSMenuItem* item : MemberItems(menu, selectorGroup)) {
        if (item->state() == NSOnState)
            return item;
    }
    return nullptr;
}

SEL NSMenu_selectedMenuItemSelector(const NSMenu* menu, const tagNSUISelectorGroup& selectorGroup)
{
    const NSMenuItem* item = NSMenu_selectedMenuItem(menu, selectorGroup);
    return item != nullptr ? item->action() : SEL();
}

NSMenuItem* NSMenu_selectMenuItemWithSelector(NSMenu* menu, const SEL& selector,
                                              const tagNSUISelectorGroup& selectorGroup)
{
    // Writes the state of each member, so the previous choice is cleared in the same pass. Items
    // sharing the selector all turn on and the first is returned. A null selector, or one no
    // member carries, leaves the whole group off and returns null.
    NSMenuItem* first = nullptr;
    for (NSMenuItem* item : MemberItems(menu, selectorGroup)) {
        const bool on = !selector.isNull() && item->action() == selector;
        item->setState(on ? NSOnState : NSOffState);
        if (on && first == nullptr)
            first = item;
    }
    return first;
}

NSMenuItem* NSMenu_selectFirst(NSMenu* menu, const tagNSUISelectorGroup& selectorGroup)
{
    // First means the first row of the table, not the topmost item: the sample mutex group picks
    // copy: even if paste: stands higher in the menu.
    return NSMenu_selectMenuItemWithSelector(menu, selectorGroup.FirstSelector(), selectorGroup);
}

void NSMenu_selectMenuItem(NSMenu* menu, NSMenuItem* item,
                           const tagNSUISelectorGroup& selectorGroup)
{
    if (!CoreVerifyNil(item))
        return;
    const SEL theMenuItemAction = item->action();
    if (!CoreVerify(selectorGroup.IsMember(theMenuItemAction)))
        return;
    // With a single carrier the selector identifies the item. Otherwise the loop below compares
    // the items themselves, so that of several sharing an action just the chosen one gets the
    // check mark.
    if (NSMenu_countItemsForSelector(menu, theMenuItemAction, selectorGroup) == 1) {
        NSMenu_selectMenuItemWithSelector(menu, theMenuItemAction, selectorGroup);
        return;
    }
    for (NSMenuItem* member : MemberItems(menu, selectorGroup))
        member->setState(member == item ? NSOnState : NSOffState);
}

void NSMenu_selectMenuItemWithMenuText(NSMenu* menu, const QString& text,
                                       const tagNSUISelectorGroup& selectorGroup)
{
    // Exact and case-sensitive. Equal titles all turn on, and a text that matches none switches
    // the group off; the restore detects that case and falls back.
    for (NSMenuItem* item : MemberItems(menu, selectorGroup)) {
        const QString title = item->title();
        // An untitled item is switched off before moving on, so that it cannot keep an old check
        // mark next to the new choice.
        if (!CocoaXVerifyText(!title.isNull(), " code : menuItem_N_Title")) {
            item->setState(NSOffState);
            continue;
        }
        item->setState(title.compare(text) == 0 ? NSOnState : NSOffState);
    }
}

bool NSMenu_isMenuItemToggleOn(const NSMenu* menu, const SEL& selector,
                               const tagNSUISelectorGroup& selectorGroup)
{
    const SEL withSelector = selector;
    // A selector outside the group, a missing item and a mixed state all answer false, the same as
    // an item that is off.
    if (!CoreVerify(selectorGroup.IsMember(withSelector)))
        return false;
    const NSMenuItem* firstMenuItemWithSelector =
        NSMenu_firstMenuItemWithSelector(menu, selector, selectorGroup);
    if (!CoreVerify(firstMenuItemWithSelector))
        return false;
    return firstMenuItemWithSelector->state() == NSOnState;
}

void NSMenu_setGroupToggleState(NSMenu* menu, bool on, const tagNSUISelectorGroup& selectorGroup)
{
    // Sets one item per row, the first with that selector; further items sharing the action keep
    // their state. A row without an item is passed over.
    const int count = selectorGroup.SelectorCount();
    for (int i = 0; i < count; ++i) {
        NSMenuItem* firstMenuItemWithSelector = NSMenu_firstMenuItemWithSelector(
            menu, selectorGroup.Selectors[i].Selector, selectorGroup);
        if (CoreVerify(firstMenuItemWithSelector))
            firstMenuItemWithSelector->setState(on ? NSOnState : NSOffState);
    }
}

void NSMenu_setMenuItemToggle(NSMenu* menu, const SEL& selector, bool on,
                              const tagNSUISelectorGroup& selectorGroup)
{
    // The group kind is checked by the function called below, so a mutex group is refused there
    // and its items stay as they were.
    NSMenuItem* menuItem = NSMenu_firstMenuItemWithSelector(menu, selector, selectorGroup);
    if (CoreVerify(menuItem))
        NSMenuItem_setToggleState(menuItem, on, selectorGroup);
}

void NSMenu_toggleMenuItem(NSMenu*, NSMenuItem* item, const tagNSUISelectorGroup& selectorGroup)
{
    if (!CoreVerify(selectorGroup.IsToggleGroup()) || !CoreVerifyNil(item))
        return;
    const SEL theMenuItemAction = item->action();
    if (!CoreVerify(selectorGroup.IsMember(theMenuItemAction)))
        return;
    // On and mixed both go to off; only off goes to on. A mixed item therefore needs two calls to
    // become on.
    item->setState(item->state() == NSOffState ? NSOnState : NSOffState);
}

void NSMenu_performMenuItemAction(NSMenu*, NSMenuItem* menuItem,
                                  const tagNSUISelectorGroup& selectorGroup)
{
    if (!CoreVerify(menuItem))
        return;
    // Membership is tested before anything is sent, so a group can trigger no action but its own.
    // The item's state is not touched here.
    if (!CocoaXVerifyText(selectorGroup.IsMember(menuItem->action()),
                          " code : selectorGroup.IsMember([menuItem action])"))
        return;
    QObject* menuItemTarget = menuItem->target();
    const SEL menuItemAction = menuItem->action();
    if (!CoreVerifyNil(menuItemTarget) ||
        !CocoaXVerifyText(!menuItemAction.isNull(), " code : menuItemAction"))
        return;
    // The item goes along as the sender, and the final false asks not to wait for the action, so
    // callers must not count on its effects when this returns.
    performSelectorOnMainThread(menuItemTarget, menuItemAction, menuItem, false);
}

void NSMenu_saveSelectorGroupPreferences(const NSMenu* menu,
                                         const tagNSUISelectorGroup& selectorGroup)
{
    // The two kinds are stored differently: one text under the group's name for a mutex group, one
    // number per selector for a toggle group.
    if (selectorGroup.IsMutex)
        NSMenu_saveMutexSelectorGroupPreferences(menu, selectorGroup);
    else
        NSMenu_saveToggleSelectorGroupPreferences(menu, selectorGroup);
}

void NSMenu_saveMutexSelectorGroupPreferences(const NSMenu* menu,
                                              const tagNSUISelectorGroup& selectorGroup)
{
    // Without a selected item nothing is written, so an earlier stored choice stays in place.
    const NSMenuItem* selected = NSMenu_selectedMenuItem(menu, selectorGroup);
    if (selected == nullptr || selected->action().isNull())
        return;
    const QString groupName = selectorGroup.Name != nullptr ? GroupKey(selectorGroup) : QString();
    QString selectorName_or_MenuItemText;
    // A selector name survives a change of the item's title, so it is preferred: paste: checked
    // stores "paste:" under "MyMutexSelectorGroup". When items share the action the name would be
    // ambiguous, and the title is stored instead.
    if (NSMenu_countItemsForSelector(menu, selected->action(), selectorGroup) == 1)
        selectorName_or_MenuItemText = QString::fromUtf8(selectorGroup[selected->action()]);
    else
        selectorName_or_MenuItemText = selected->title();
    if (!CocoaXVerifyText(!groupName.isEmpty(), " code : groupName") ||
        !CocoaXVerifyText(!selectorName_or_MenuItemText.isNull(),
                          " code : selectorName_or_MenuItemText"))
        return;
    NSUserDefaults::standardUserDefaults()->setObject(selectorName_or_MenuItemText, groupName);
}

void NSMenu_saveToggleSelectorGroupPreferences(const NSMenu* menu,
                                               const tagNSUISelectorGroup& selectorGroup)
{
    // The key is the selector's name without the group's, so two groups containing save: would
    // share one stored value.
    const int count = selectorGroup.SelectorCount();
    for (int i = 0; i < count; ++i) {
        const SEL menuItemSelector = selectorGroup.Selectors[i].Selector;
        if (!CocoaXVerifyText(!menuItemSelector.isNull(), " code : menuItemSelector"))
            continue;
        const char* key = selectorGroup[menuItemSelector];
        const NSMenuItem* firstMenuItemWithSelector =
            NSMenu_firstMenuItemWithSelector(menu, menuItemSelector, selectorGroup);
        if (!CoreVerify(firstMenuItemWithSelector))
            continue;
        // Stores the state's number and not a yes or no, which lets a mixed state come back on
        // restore.
        NSUserDefaults::standardUserDefaults()->setInteger(firstMenuItemWithSelector->state(),
                                                           QString::fromUtf8(key));
    }
}

void NSMenu_restoreSelectorGroupPreferences(NSMenu* menu, const tagNSUISelectorGroup& selectorGroup,
                                            bool perform)
{
    if (selectorGroup.IsToggleGroup())
        NSMenu_restoreToggleSelectorGroupPreferences(menu, selectorGroup, perform);
    else
        NSMenu_restoreMutexSelectorGroupPreferences(menu, selectorGroup, perform, SEL());
}

void NSMenu_restoreMutexSelectorGroupPreferences(NSMenu* menu,
                                                 const tagNSUISelectorGroup& selectorGroup,
                                                 bool perform, const SEL& defaultSelector)
{
    // The name is the key and also appears in the log text below, so a group without one cannot be
    // restored.
    if (!CoreVerify(selectorGroup.Name))
        return;
    const QString stored =
        NSUserDefaults::standardUserDefaults()->stringForKey(GroupKey(selectorGroup));
    NSMenuItem* selectedMenuItem = nullptr;
    bool restored = false;
    if (!stored.isNull()) {
        const QByteArray text = stored.toUtf8();
        // Must be read before the selection changes; it is compared afterwards to tell whether the
        // restore altered anything.
        NSMenuItem* before = NSMenu_selectedMenuItem(menu, selectorGroup);
        // The text may be either form the save writes, so it is tried as a selector name first and
        // as an item title second.
        const SEL storedSelector = selectorGroup.SelectorFromName(text.constData());
        if (!storedSelector.isNull())
            NSMenu_selectMenuItemWithSelector(menu, storedSelector, selectorGroup);
        else
            NSMenu_selectMenuItemWithMenuText(menu, stored, selectorGroup);
        selectedMenuItem = NSMenu_selectedMenuItem(menu, selectorGroup);
        if (selectedMenuItem != nullptr) {
            // Nothing changed, so the action is not sent even when perform is set. For a stored
            // "paste:", a menu showing copy: moves on to the action, while one already showing
            // paste: stops here.
            if (selectedMenuItem == before)
                return; // the menu already showed the stored choice
            restored = true;
        } else {
            // A value that names neither a row carried by an item nor an item's title (an
            // older menu, a hand-edited file) would leave the selectorGroup without a check mark:
            // restore as though nothing were stored.
            CoreMachDebugLog("NSMenu restore: group %s ignores the stored value \"%s\", which "
                             "names no item\n",
                             selectorGroup.Name, text.constData());
        }
    }
    // Falls back to the caller's selector, or to the group's first row. The fallback is not
    // written to the defaults, and unlike a stored choice it goes on to the action even when the
    // item was already selected.
    if (!restored) {
        if (!defaultSelector.isNull())
            NSMenu_selectMenuItemWithSelector(menu, defaultSelector, selectorGroup);
        else
            NSMenu_selectFirst(menu, selectorGroup);
        selectedMenuItem = NSMenu_selectedMenuItem(menu, selectorGroup);
        // Reached without a selection when no item carries the fallback selector; then there is no
        // action to send.
        if (!CoreVerify(selectedMenuItem))
            return;
    }
    if (perform)
        NSMenu_performMenuItemAction(menu, selectedMenuItem, selectorGroup);
}

void NSMenu_restoreToggleSelectorGroupPreferences(NSMenu* menu,
                                                  const tagNSUISelectorGroup& selectorGroup,
                                                  bool perform)
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const int count = selectorGroup.SelectorCount();
    for (int i = 0; i < count; ++i) {
        const SEL menuItemSelector = selectorGroup.Selectors[i].Selector;
        if (!CocoaXVerifyText(!menuItemSelector.isNull(), " code : menuItemSelector"))
            continue;
        const QString key = QString::fromUtf8(selectorGroup[menuItemSelector]);
        NSMenuItem* firstMenuItemWithSelector =
            NSMenu_firstMenuItemWithSelector(menu, menuItemSelector, selectorGroup);
        if (!CoreVerify(firstMenuItemWithSelector))
            continue;
        // Only the three states exist; a number outside them is taken as the nearest.
        const NSInteger state =
            std::clamp<NSInteger>(defaults->integerForKey(key), NSMixedState, NSOnState);
        // An item that already has the stored state is left alone, so perform sends actions for
        // differences only.
        if (state == firstMenuItemWithSelector->state())
            continue;
        // With perform the state is not written here: the action is sent, and changing the check
        // mark is up to its receiver. Writing it here as well would let a receiver that toggles
        // flip it back.
        if (perform)
            NSMenu_performMenuItemAction(menu, firstMenuItemWithSelector, selectorGroup);
        else
            firstMenuItemWithSelector->setState(state);
    }
}

// ---- NSMenuItem category ----

void NSMenuItem_selectSelfFromSelectorGroup(QObject* self,
                                            const tagNSUISelectorGroup& selectorGroup)
{
    // Takes a plain object, so an action's sender can be passed directly; the cast gives null for
    // anything that is not a menu item.
    auto* item = qobject_cast<NSMenuItem*>(self);
    if (!CocoaXVerifyText(item != nullptr, "self"))
        return;
    NSMenu* menu = item->menu();
    const SEL menuItemAction = item->action();
    if (!CoreVerify(menu) || !CocoaXVerifyText(!menuItemAction.isNull(), " code : menuItemAction"))
        return;
    // Toggle groups flip this item alone. For a mutex group the selector is enough while no two
    // items share one; otherwise the item itself is needed to tell them apart.
    if (selectorGroup.IsToggleGroup())
        NSMenu_toggleMenuItem(menu, item, selectorGroup);
    else if (NSMenu_isOneSelectorPerMenuItem(menu, selectorGroup))
        NSMenu_selectMenuItemWithSelector(menu, menuItemAction, selectorGroup);
    else
        NSMenu_selectMenuItem(menu, item, selectorGroup);
}

void NSMenuItem_setToggleState(NSMenuItem* item, bool on, const tagNSUISelectorGroup& selectorGroup)
{
    // Refuses mutex groups, where switching one item on by itself could leave two check marks.
    if (!CoreVerify(selectorGroup.IsToggleGroup()) || !CoreVerifyNil(item))
        return;
    const SEL theMenuItemAction = item->action();
    if (!CoreVerify(selectorGroup.IsMember(theMenuItemAction)))
        return;
    item->setState(on ? NSOnState : NSOffState);
}

// ---- User defaults ----

template <class T>
T NSUserDefaultLoadKind(const char* inValueName, const T& fallback)
{
    // The fallback is returned for a null name, an absent value and a value that does not fit the
    // type, so a caller cannot tell these from a stored value equal to the fallback.
    if (!CoreVerify(inValueName))
        return fallback;
    const QVariant stored =
        NSUserDefaults::standardUserDefaults()->objectForKey(QString::fromUtf8(inValueName));
    if (!stored.isValid())
        return fallback;
    if constexpr (std::is_same_v<T, QString>) {
        // Numbers are not turned into text: a value held as another type gives the fallback.
        return stored.typeId() == QMetaType::QString ? stored.toString() : fallback;
    } else {
        // The INI file keeps numbers as text: a value is a number when all of its text is one.
        bool ok = false;
        // Surrounding blanks are allowed but trailing text is not: " 42 " reads as 42, while
        // "42px" gives the fallback.
        const double number = stored.typeId() == QMetaType::QString
                                  ? stored.toString().trimmed().toDouble(&ok)
                                  : stored.toDouble(&ok);
        if (!ok)
            return fallback;
        if constexpr (std::is_integral_v<T>) {
            // Written as a negated conjunction so that a NaN, which fails each comparison, is
            // rejected too. For int, 3.0 passes, 3.5 and 1e10 do not. The check comes before the
            // cast because converting an out-of-range double to an integer is undefined.
            if (!(number >= static_cast<double>(std::numeric_limits<T>::min()) &&
                  number <= static_cast<double>(std::numeric_limits<T>::max()) &&
                  number == std::trunc(number)))
                return fallback;
        }
        return static_cast<T>(number);
    }
}

// The template's body is in this source file, so other files can link against these three types
// only; another type needs its own line here.
template double NSUserDefaultLoadKind<double>(const char*, const double&);
template int NSUserDefaultLoadKind<int>(const char*, const int&);
template QString NSUserDefaultLoadKind<QString>(const char*, const QString&);

void NSUserDefaultSaveObject(const QVariant& inObject, const char* inValueName)
{
    // An invalid variant is refused, so this function cannot be used to clear a stored value.
    if (!CocoaXVerifyText(inObject.isValid(), "inObject") || !CoreVerify(inValueName))
        return;
    NSUserDefaults::standardUserDefaults()->setObject(inObject, QString::fromUtf8(inValueName));
}

bool import_NSUISelectorGroup()
{
    // True once the static registration above has filled the first sample row. A call from
    // elsewhere also makes the linker keep this file, and with it that registration, when it comes
    // from a static library.
    return MyMutexSelectorGroup.Selectors[0].Selector == SEL("copy:");
}
