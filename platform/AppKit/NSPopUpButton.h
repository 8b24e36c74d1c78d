// The pop-up button: a control carrying a menu (an NSMenu it owns) whose selected item it
// shows; a click drops the menu down. Its face is a QPushButton that shows the selected item's
// title.
//
// - The menu is the pop-up's own and may be edited directly, item targets and actions
//   included. Choosing an item selects it (its state on, every other item's off) and then sends
//   the item's action to the item's target when the item has an action, else the pop-up's
//   action to the pop-up's target with the pop-up as the sender. Items without an action stay
//   enabled.
// - The selected item is kept by identity. When it leaves the menu, or nothing was selected
//   yet, the first item counts as selected (nil in an empty menu).
//
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"
#include "AppKit/NSMenu.h"

#include <QPointer>
#include <QStringList>

class QPushButton;

class NSPopUpButton : public NSControl {
    Q_OBJECT
public:
    explicit NSPopUpButton(QWidget* parent = nullptr);
    // initWithFrame:pullsDown: (pull-down menus are not offered: the flag must be NO).
    explicit NSPopUpButton(NSRect frame, QWidget* parent = nullptr);
    ~NSPopUpButton() override;

    // The menu (never nil). setMenu: takes ownership of the new menu and destroys the old one;
    // nil is ignored.
    NSMenu* menu() const { return mMenu; }
    void setMenu(NSMenu* menu);

    Q_INVOKABLE NSInteger numberOfItems() const { return mMenu->numberOfItems(); }
    QList<NSMenuItem*> itemArray() const { return mMenu->itemArray(); }
    QStringList itemTitles() const;
    NSMenuItem* itemAtIndex(NSInteger index) const { return mMenu->itemAtIndex(index); }
    NSMenuItem* itemWithTitle(const QString& title) const { return mMenu->itemWithTitle(title); }
    NSMenuItem* lastItem() const { return mMenu->itemAtIndex(mMenu->numberOfItems() - 1); }
    NSInteger indexOfItem(const NSMenuItem* item) const { return mMenu->indexOfItem(item); }
    Q_INVOKABLE NSInteger indexOfItemWithTitle(const QString& title) const
    {
        return mMenu->indexOfItemWithTitle(title);
    }

    // Items with a title and no action. An existing item of the same title is removed first,
    // as on the platform (titles in a pop-up are unique).
    Q_INVOKABLE void addItemWithTitle(const QString& title);
    void addItemsWithTitles(const QStringList& titles);
    void insertItemWithTitle(const QString& title, NSInteger index);
    Q_INVOKABLE void removeAllItems();
    Q_INVOKABLE void removeItemAtIndex(NSInteger index);
    Q_INVOKABLE void removeItemWithTitle(const QString& title);

    NSMenuItem* selectedItem() const;
    Q_INVOKABLE NSInteger indexOfSelectedItem() const;
    Q_INVOKABLE QString titleOfSelectedItem() const;
    // Selects the item (its state on, the others off). Nil or an item of another menu selects
    // nothing: the first item then counts as selected.
    void selectItem(NSMenuItem* item);
    Q_INVOKABLE void selectItemAtIndex(NSInteger index);
    // No item of that title: nothing is selected.
    Q_INVOKABLE void selectItemWithTitle(const QString& title);
    Q_INVOKABLE void selectItemWithTag(int tag);
    // Brings the face's text up to the selected item.
    void synchronizeTitleAndSelectedItem();

    // The control's value is the selected index.
    Q_INVOKABLE int intValue() const override { return static_cast<int>(indexOfSelectedItem()); }
    Q_INVOKABLE QString stringValue() const override { return titleOfSelectedItem(); }

    // The native face (for tests and painting).
    QPushButton* face() const { return mFace; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void adoptMenu(NSMenu* menu);
    void itemChosen(NSMenuItem* item);

    NSMenu* mMenu = nullptr;
    QPointer<NSMenuItem> mSelected;
    QPushButton* mFace;
};
