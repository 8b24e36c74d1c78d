/*
 * Keeps a push button's text in step with the selected item of a menu the control owns. A menu is
 * wired in only by adoptMenu, which both the constructor and setMenu call, so mMenu is set before
 * other methods use it. A choice in the menu arrives at itemChosen, goes through selectItem and
 * ends in synchronizeTitleAndSelectedItem; a change reported by itemsChanged goes straight to that
 * last step.
 */
#include "AppKit/NSPopUpButton.h"

#include <QPushButton>

NSPopUpButton::NSPopUpButton(QWidget* parent) : NSPopUpButton(NSMakeRect(0, 0, 0, 0), parent) {}

NSPopUpButton::NSPopUpButton(NSRect frame, QWidget* parent)
    : NSControl(frame, parent), mFace(new QPushButton(this))
{
    mFace->setFocusPolicy(Qt::NoFocus);
    mFace->setGeometry(rect());
    adoptMenu(new NSMenu);
}

NSPopUpButton::~NSPopUpButton()
{
    // QPushButton::setMenu takes no ownership, so the menu has to be deleted here.
    delete mMenu;
}

void NSPopUpButton::setMenu(NSMenu* menu)
{
    if (menu == nullptr || menu == mMenu)
        return;
    NSMenu* old = mMenu;
    // The new menu is wired in before the old one goes, so neither mMenu nor the face is left
    // pointing at a destroyed menu.
    adoptMenu(menu);
    delete old;
}

void NSPopUpButton::adoptMenu(NSMenu* menu)
{
    mMenu = menu;
    mSelected = nullptr;
    mMenu->setEnablesItemsWithoutAction(true);
    connect(mMenu, &NSMenu::itemChosen, this, &NSPopUpButton::itemChosen);
    connect(mMenu, &NSMenu::itemsChanged, this, &NSPopUpButton::synchronizeTitleAndSelectedItem);
    mFace->setMenu(mMenu);
    synchronizeTitleAndSelectedItem();
}

QStringList NSPopUpButton::itemTitles() const
{
    QStringList titles;
    for (const NSMenuItem* item : mMenu->itemArray())
        titles.append(item->title());
    return titles;
}

void NSPopUpButton::addItemWithTitle(const QString& title)
{
    insertItemWithTitle(title, numberOfItems());
}

void NSPopUpButton::addItemsWithTitles(const QStringList& titles)
{
    for (const QString& title : titles)
        addItemWithTitle(title);
}

void NSPopUpButton::insertItemWithTitle(const QString& title, NSInteger index)
{
    // Removing the item of the same title moves the later ones down by one. With A, B, C, adding A
    // asks for index 3; A leaves index 0, so the index becomes 2 and the result is B, C, A.
    if (NSMenuItem* same = mMenu->itemWithTitle(title)) {
        const NSInteger at = mMenu->indexOfItem(same);
        mMenu->removeItem(same);
        if (at < index)
            --index;
    }
    mMenu->insertItemWithTitle(title, SEL(), QString(), index);
}

void NSPopUpButton::removeAllItems()
{
    mMenu->removeAllItems();
}

void NSPopUpButton::removeItemAtIndex(NSInteger index)
{
    mMenu->removeItemAtIndex(index);
}

void NSPopUpButton::removeItemWithTitle(const QString& title)
{
    mMenu->removeItemAtIndex(mMenu->indexOfItemWithTitle(title));
}

NSMenuItem* NSPopUpButton::selectedItem() const
{
    // The QPointer turns null when the item is deleted; the menu check covers an item that lives
    // on outside this menu.
    if (mSelected != nullptr && mSelected->menu() == mMenu)
        return mSelected.data();
    return mMenu->itemAtIndex(0);
}

NSInteger NSPopUpButton::indexOfSelectedItem() const
{
    return mMenu->indexOfItem(selectedItem());
}

QString NSPopUpButton::titleOfSelectedItem() const
{
    const NSMenuItem* item = selectedItem();
    return item != nullptr ? item->title() : QString();
}

void NSPopUpButton::selectItem(NSMenuItem* item)
{
    mSelected = item != nullptr && item->menu() == mMenu ? item : nullptr;
    for (NSMenuItem* each : mMenu->itemArray())
        each->setState(each == mSelected ? NSOnState : NSOffState);
    synchronizeTitleAndSelectedItem();
}

void NSPopUpButton::selectItemAtIndex(NSInteger index)
{
    selectItem(mMenu->itemAtIndex(index));
}

void NSPopUpButton::selectItemWithTitle(const QString& title)
{
    selectItem(mMenu->itemWithTitle(title));
}

void NSPopUpButton::selectItemWithTag(int tag)
{
    selectItem(mMenu->itemWithTag(tag));
}

void NSPopUpButton::synchronizeTitleAndSelectedItem()
{
    mFace->setText(titleOfSelectedItem());
}

void NSPopUpButton::itemChosen(NSMenuItem* item)
{
    // Selecting comes first, so whoever receives the action already reads the new selection.
    selectItem(item);
    // The item sends its own action after this; an item without one stands for the pop-up.
    if (item->action().isNull())
        sendAction(action(), target());
}

void NSPopUpButton::resizeEvent(QResizeEvent* event)
{
    NSControl::resizeEvent(event);
    mFace->setGeometry(rect());
}
