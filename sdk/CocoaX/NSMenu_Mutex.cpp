/*
 * Treats a menu as a set of mutually exclusive choices whose value is the checked item's title.
 * Reading goes through NSMenu_exclusiveSelection; writing finds the title, moves the check mark
 * with NSMenu_selectExclusive and may then send the item's action. The pop-up functions apply the
 * same steps to the button's menu.
 */
#include "CocoaX/NSMenu_Mutex.h"

#include "CocoaX/CocoaXVerify.h"
#include "CoreX/CoreMachDebug.h"

void NSMenu_setNoneSelected(NSMenu* menu)
{
    if (menu == nullptr)
        return;
    for (NSMenuItem* item : menu->itemArray())
        item->setState(NSOffState);
}

NSMenuItem* NSMenu_exclusiveSelection(const NSMenu* menu)
{
    if (menu == nullptr)
        return nullptr;
    for (NSMenuItem* item : menu->itemArray()) {
        if (item->state() == NSOnState)
            return item;
    }
    // With nothing checked, the first item stands in as the selection.
    return menu->itemAtIndex(0);
}

void NSMenu_selectExclusive(NSMenu* menu, NSMenuItem* item)
{
    // Clearing comes first, since the item is normally in this menu and would lose its mark. A
    // null item leaves nothing checked.
    NSMenu_setNoneSelected(menu);
    if (item != nullptr)
        item->setState(NSOnState);
}

void NSMenu_selectExclusiveTitle(NSMenu* menu, const QString& title, bool perform)
{
    if (menu == nullptr)
        return;
    for (NSMenuItem* item : menu->itemArray()) {
        // The first item with an equal title wins and later duplicates are not reached. Without a
        // match the check marks stay as they were.
        if (item->title().compare(title) != 0)
            continue;
        NSMenu_selectExclusive(menu, item);
        // Runs after the selection, so the action already sees the new check mark.
        if (perform)
            NSMenuItem_performAction(item, item);
        return;
    }
}

QString NSMenu_stringParamValue(const NSMenu* menu)
{
    const NSMenuItem* item = NSMenu_exclusiveSelection(menu);
    return item != nullptr ? item->title() : QString();
}

void NSMenu_setStringParamValue(NSMenu* menu, const QString& title)
{
    NSMenu_selectExclusiveTitle(menu, title, true);
}

void NSMenuItem_selectExclusive(NSMenuItem* item)
{
    if (item != nullptr)
        NSMenu_selectExclusive(item->menu(), item);
}

void NSMenuItem_performAction(NSMenuItem* item, const NSArg& object)
{
    if (item == nullptr)
        return;
    if (!CocoaXVerifyText(item->target() != nullptr, "[self target]") ||
        !CocoaXVerifyText(!item->action().isNull(), " code : [self action]"))
        return;
    // The item's action goes to its target on the main thread; the final true waits until it has
    // finished.
    performSelectorOnMainThread(item->target(), item->action(), object, true);
}

NSMenuItem* NSPopUpButton_exclusiveSelection(const NSPopUpButton* popUp)
{
    return popUp != nullptr ? NSMenu_exclusiveSelection(popUp->menu()) : nullptr;
}

QString NSPopUpButton_stringParamValue(const NSPopUpButton* popUp)
{
    return popUp != nullptr ? NSMenu_stringParamValue(popUp->menu()) : QString();
}

void NSPopUpButton_setStringParamValue(NSPopUpButton* popUp, const QString& title)
{
    if (popUp == nullptr)
        return;
    NSMenu_setStringParamValue(popUp->menu(), title);
    // The face shows the checked item, as the menu's own selection above says.
    popUp->selectItem(NSMenu_exclusiveSelection(popUp->menu()));
}

void NSMenu_DeleteItemsFromToEnd(NSMenu* menu, int index)
{
    if (menu == nullptr || !CocoaXVerifyText(index >= 0, " code : index>=0"))
        return;
    const NSInteger from = index;
    // Later items move down after a removal, so the index stays fixed: with 5 items and index 2,
    // three removals there leave items 0 and 1. An index at or past the end removes nothing.
    for (NSInteger count = menu->numberOfItems() - from; count > 0; --count)
        menu->removeItemAtIndex(from);
}

bool import_NSMenu_Mutex()
{
    return true;
}
