// Radio menus without a group: one item of a menu (or of a pop-up button's menu) is on, found and
// chosen by its title. Also the value form of pop-up menus in settings (stringParamValue), and
// the deletion of the items after an index that the menus rebuilt after a separator use.
//
// Main thread only.
#pragma once

#include "AppKit/NSMenu.h"
#include "AppKit/NSPopUpButton.h"

// Every item off (setNoneSelected and setNoneSelected:, whatever its argument).
void NSMenu_setNoneSelected(NSMenu* menu);
// The first item that is on; otherwise the first item (nil for an empty menu).
NSMenuItem* NSMenu_exclusiveSelection(const NSMenu* menu);
// Every item off, then `item` on.
void NSMenu_selectExclusive(NSMenu* menu, NSMenuItem* item);
// The first item whose title equals `title`: checked exclusively and, with `perform`, its
// performAction: with itself. No such item: nothing changes and nothing is performed.
void NSMenu_selectExclusiveTitle(NSMenu* menu, const QString& title, bool perform = true);
// The title of exclusiveSelection ("" when there is none).
QString NSMenu_stringParamValue(const NSMenu* menu);
// selectExclusiveTitle: (so the chosen item's action is performed too).
void NSMenu_setStringParamValue(NSMenu* menu, const QString& title);

// Its menu's selectExclusive: with the item.
void NSMenuItem_selectExclusive(NSMenuItem* item);
// Sends the item's action to the item's target with `object`, waiting (done when this
// returns). A missing target or action is logged and nothing is sent.
void NSMenuItem_performAction(NSMenuItem* item, const NSArg& object);

// The same on a pop-up button's menu.
NSMenuItem* NSPopUpButton_exclusiveSelection(const NSPopUpButton* popUp);
QString NSPopUpButton_stringParamValue(const NSPopUpButton* popUp);
void NSPopUpButton_setStringParamValue(NSPopUpButton* popUp, const QString& title);

// Removes the items from `index` to the end (count - index removals of the item at `index`); an
// index at or past the end removes nothing; a negative one is logged and removes nothing.
void NSMenu_DeleteItemsFromToEnd(NSMenu* menu, int index);

bool import_NSMenu_Mutex();
