// Selector groups: families of menu items named by their actions, which act as radio buttons
// (a mutex group) or as check boxes (a toggle group). The menu code checks and unchecks their
// items, keeps the choice in the user defaults across launches, and replays it at start-up by
// queueing the items' actions for a later event pass.
//
// Stored format (standard user defaults):
// - mutex group: under the group's Name, a string: the SelectorName of the checked item's action
//   when exactly one item of the menu has that action, else the checked item's title. Nothing
//   is stored when no item is checked.
// - toggle group: under each row's SelectorName, an integer: that item's state (1 on, 0 off,
//   -1 mixed). A missing key reads as off; a stored number outside -1..1 is taken as the
//   nearest of the three.
//
// A member item is an item of the menu (top level only, in menu order) whose action is one of
// the group's selectors. Rows are searched in array order; the first match wins. Every failure
// is a logged check followed by doing nothing more. Main thread only.
#pragma once

#include "AppKit/NSMenu.h"
#include "AppKit/NSObjCRuntime.h"

#include <QString>
#include <QVariant>

// One row: the selector's name and the selector, filled in from the name before first use
// (NSUISelectorGroupRegister).
struct tagNSUISelectorItem {
    const char* SelectorName;
    SEL Selector;
};

// A group: static data, its rows ended by a row whose SelectorName is null.
struct tagNSUISelectorGroup {
    bool IsMutex;
    // For a mutex group the user-defaults key; toggle groups carry one too, unused for storage.
    const char* Name;
    tagNSUISelectorItem* Selectors;

    bool IsToggleGroup() const { return !IsMutex; }
    // The number of rows before the terminator.
    int SelectorCount() const;
    SEL FirstSelector() const;
    // The Selector of row `index`; null (logged) for an empty group or an index outside
    // 0..count-1.
    SEL operator[](int index) const;
    // The SelectorName of the first row with that selector, or null.
    const char* operator[](const SEL& selector) const;
    SEL operator[](const char* name) const { return SelectorFromName(name); }
    // The Selector of the first row whose SelectorName equals `name` byte for byte, or null.
    SEL SelectorFromName(const char* name) const;
    bool IsMember(const SEL& selector) const;
    bool IsMember(const char* name) const { return !SelectorFromName(name).isNull(); }
};

// Fills in every row's Selector from its name. Defining modules call it from a static
// initialiser, so the rows are ready before any restore.
void NSUISelectorGroupRegister(tagNSUISelectorGroup& group);

// Two sample groups, never used by the application: mutex "copy:"/"paste:", toggle
// "save:"/"saveAs:".
extern tagNSUISelectorGroup MyMutexSelectorGroup;
extern tagNSUISelectorGroup MyToggleSelectorGroup;

// ---- The NSMenu category ----

// The number of the menu's items whose action is `selector`.
int NSMenu_countItemsForSelector(const NSMenu* menu, const SEL& selector,
                                 const tagNSUISelectorGroup& group);
// NO as soon as some row's selector is the action of more than one item (a row no item carries
// is logged); otherwise YES.
bool NSMenu_isOneSelectorPerMenuItem(const NSMenu* menu, const tagNSUISelectorGroup& group);
// The first member item whose action is `selector`; nil if none or not in the group.
NSMenuItem* NSMenu_firstMenuItemWithSelector(const NSMenu* menu, const SEL& selector,
                                             const tagNSUISelectorGroup& group);
// The first member item that is on; nil if none.
NSMenuItem* NSMenu_selectedMenuItem(const NSMenu* menu, const tagNSUISelectorGroup& group);
SEL NSMenu_selectedMenuItemSelector(const NSMenu* menu, const tagNSUISelectorGroup& group);
// Every member item on when its action is `selector`, else off; the first item set on (nil if
// none).
NSMenuItem* NSMenu_selectMenuItemWithSelector(NSMenu* menu, const SEL& selector,
                                              const tagNSUISelectorGroup& group);
NSMenuItem* NSMenu_selectFirst(NSMenu* menu, const tagNSUISelectorGroup& group);
// Checks `item` among the members: by its action when it is the only item with it, else the
// item alone. An item outside the group is logged.
void NSMenu_selectMenuItem(NSMenu* menu, NSMenuItem* item, const tagNSUISelectorGroup& group);
// Every member item on when its title equals `text`, else off.
void NSMenu_selectMenuItemWithMenuText(NSMenu* menu, const QString& text,
                                       const tagNSUISelectorGroup& group);
bool NSMenu_isMenuItemToggleOn(const NSMenu* menu, const SEL& selector,
                               const tagNSUISelectorGroup& group);
// For each row, the first item with its selector on (YES) or off (NO).
void NSMenu_setGroupToggleState(NSMenu* menu, bool on, const tagNSUISelectorGroup& group);
void NSMenu_setMenuItemToggle(NSMenu* menu, const SEL& selector, bool on,
                              const tagNSUISelectorGroup& group);
// Toggle groups only: off becomes on, on or mixed becomes off.
void NSMenu_toggleMenuItem(NSMenu* menu, NSMenuItem* item, const tagNSUISelectorGroup& group);
// Queues the item's action to its target with the item as the object: it runs on a later
// event pass, after the caller has returned. The action must be in the group and the item
// must have a target.
void NSMenu_performMenuItemAction(NSMenu* menu, NSMenuItem* item,
                                  const tagNSUISelectorGroup& group);

void NSMenu_saveSelectorGroupPreferences(const NSMenu* menu, const tagNSUISelectorGroup& group);
void NSMenu_saveMutexSelectorGroupPreferences(const NSMenu* menu,
                                              const tagNSUISelectorGroup& group);
void NSMenu_saveToggleSelectorGroupPreferences(const NSMenu* menu,
                                               const tagNSUISelectorGroup& group);
// Checks the remembered item(s) at once and, with `perform`, queues one action per changed
// group (mutex) or changed row (toggle). A mutex group with nothing usable stored (nothing, or
// a value naming neither a row nor an item title, which is logged) checks the default
// selector's item, else the first row's, and performs it. A mutex group whose remembered item
// is already checked performs nothing.
void NSMenu_restoreSelectorGroupPreferences(NSMenu* menu, const tagNSUISelectorGroup& group,
                                            bool perform = true);
void NSMenu_restoreMutexSelectorGroupPreferences(NSMenu* menu, const tagNSUISelectorGroup& group,
                                                 bool perform, const SEL& defaultSelector = SEL());
void NSMenu_restoreToggleSelectorGroupPreferences(NSMenu* menu, const tagNSUISelectorGroup& group,
                                                  bool perform);

// ---- The NSMenuItem category ----

// What a group item's action calls to update the check marks: toggles it (toggle group) or
// checks it among the members (mutex group). `item` must be an NSMenuItem in a menu, with an
// action.
void NSMenuItem_selectSelfFromSelectorGroup(QObject* item, const tagNSUISelectorGroup& group);
// Toggle groups only, and the item's action in the group: on (non-zero) or off.
void NSMenuItem_setToggleState(NSMenuItem* item, bool on, const tagNSUISelectorGroup& group);

// ---- Single values in the user defaults ----

// The standard defaults' value under `key` when it is one of T (a number type reads numbers
// and strictly numeric text; QString reads text), else `fallback`. A null key is logged and
// gives the fallback.
template <class T>
T NSUserDefaultLoadKind(const char* key, const T& fallback);
extern template double NSUserDefaultLoadKind<double>(const char*, const double&);
extern template int NSUserDefaultLoadKind<int>(const char*, const int&);
extern template QString NSUserDefaultLoadKind<QString>(const char*, const QString&);
// Stores the value under `key`; an invalid value ("inObject") or a null key is logged and
// nothing is stored.
void NSUserDefaultSaveObject(const QVariant& object, const char* key);

bool import_NSUISelectorGroup();
