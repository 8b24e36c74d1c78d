// Menus and menu items over QMenu and QAction.
//
// - An NSMenuItem is a QAction: its title, action, target, state, key equivalent and tag. The
//   title is shown as written ('&' is not a mnemonic). Choosing the item (a click, its key
//   equivalent, or activate(QAction::Trigger)) sends its action through NSApp's
//   sendAction:to:from: with the item as the sender: to its target, or with a nil target along
//   the responder chain. Choosing an item does not change its state; the action does that.
// - The state is NSOnState, NSOffState or NSMixedState; an item that is not off is a checkable
//   QAction (checked when on), an item that is off is not checkable, so an unchecked item shows
//   no empty box.
// - Key equivalents: a key's character ("s", "1", ",", "\r", the arrow and function-key
//   characters) and a modifier mask (NSCommandKeyMask by default). Command is read as Control,
//   Control as Meta, Option as Alt; an upper-case letter adds Shift. The shortcut is the
//   application's (Qt::ApplicationShortcut), so it works while any window of the application
//   is active, a floating panel included, as long as the menu hangs in a menu bar (or a menu
//   that does): a menu nobody can reach has no live shortcuts.
// - An NSMenu is a QMenu whose actions are its items, in order. Add and remove items only
//   through NSMenu's calls. The menu owns its items (QObject parent); an item inserted into
//   another menu leaves the first one. removeItem: destroys the item at the next event pass
//   (deleteLater), so a pointer to it stays usable until then.
// - Automatic enabling (autoenablesItems, on by default): an item is enabled exactly when its
//   action has a receiver (its target when set, else someone along the responder chain) and,
//   when that receiver answers validateMenuItem:, the receiver says YES. Separators are
//   disabled, items with a submenu enabled. The menu checks its items when it is about to show,
//   at the next event pass after any change of its items (so a menu just built is right before
//   its first key press), and when the keyboard focus moves to another widget (the responder
//   chain changed). A disabled item's shortcut does not fire, as on the platform, where the key
//   equivalent is validated first. update runs the check now.
//
// Main thread only.
#pragma once

#include "AppKit/NSCell.h" // the cell states NSOnState, NSOffState, NSMixedState
#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QVariant>

class NSMenu;

class NSMenuItem : public QAction {
    Q_OBJECT
public:
    // init: an empty item (no title, no action, off).
    explicit NSMenuItem(QObject* parent = nullptr);
    // initWithTitle:action:keyEquivalent:
    NSMenuItem(const QString& title, const SEL& action, const QString& keyEquivalent,
               QObject* parent = nullptr);
    ~NSMenuItem() override;

    // A new separator item (the caller owns it until a menu takes it).
    static NSMenuItem* separatorItem();
    Q_INVOKABLE bool isSeparatorItem() const { return isSeparator(); }

    Q_INVOKABLE QString title() const { return mTitle; }
    Q_INVOKABLE void setTitle(const QString& title);

    Q_INVOKABLE SEL action() const { return mAction; }
    Q_INVOKABLE void setAction(const SEL& action);
    // Not retained: a destroyed target reads as nil.
    Q_INVOKABLE QObject* target() const { return mTarget.data(); }
    Q_INVOKABLE void setTarget(QObject* target);

    // NSOnState, NSOffState or NSMixedState; any other number is taken as on (the platform's
    // reading of a non-zero state).
    Q_INVOKABLE NSInteger state() const { return mState; }
    Q_INVOKABLE void setState(NSInteger state);

    Q_INVOKABLE QString keyEquivalent() const { return mKeyEquivalent; }
    Q_INVOKABLE void setKeyEquivalent(const QString& key);
    NSUInteger keyEquivalentModifierMask() const { return mKeyMask; }
    void setKeyEquivalentModifierMask(NSUInteger mask);
    // The Qt key sequence of a key equivalent and mask; empty for "" or a key Qt cannot name.
    static QKeySequence keySequenceFor(const QString& key, NSUInteger mask);

    Q_INVOKABLE int tag() const { return mTag; }
    Q_INVOKABLE void setTag(int tag) { mTag = tag; }
    // Enabled is QAction's (setEnabled: is its slot). With automatic enabling the menu
    // overwrites it at its next check.
    Q_INVOKABLE bool isEnabled() const { return QAction::isEnabled(); }
    Q_INVOKABLE QVariant representedObject() const { return mRepresentedObject; }
    Q_INVOKABLE void setRepresentedObject(const QVariant& object) { mRepresentedObject = object; }

    // The menu the item is in, or nil.
    NSMenu* menu() const { return mMenu.data(); }
    // The submenu (owned by the item), or nil; setting one replaces (and destroys) the old one.
    NSMenu* submenu() const { return mSubmenu.data(); }
    void setSubmenu(NSMenu* submenu);
    Q_INVOKABLE bool hasSubmenu() const { return submenu() != nullptr; }

private:
    friend class NSMenu;
    void chosen();
    void showState();
    void changedForValidation();

    QString mTitle;
    SEL mAction;
    QPointer<QObject> mTarget;
    NSInteger mState = NSOffState;
    QString mKeyEquivalent;
    NSUInteger mKeyMask = 1u << 20; // NSCommandKeyMask
    int mTag = 0;
    QVariant mRepresentedObject;
    QPointer<NSMenu> mMenu;
    QPointer<NSMenu> mSubmenu;
};

class NSMenu : public QMenu {
    Q_OBJECT
public:
    // initWithTitle:
    explicit NSMenu(const QString& title = QString(), QWidget* parent = nullptr);
    ~NSMenu() override;

    // title and setTitle: are QMenu's.

    Q_INVOKABLE NSInteger numberOfItems() const;
    QList<NSMenuItem*> itemArray() const;
    // Nil for an index outside 0..count-1.
    NSMenuItem* itemAtIndex(NSInteger index) const;
    // -1 when not found.
    NSInteger indexOfItem(const NSMenuItem* item) const;
    NSInteger indexOfItemWithTitle(const QString& title) const;
    NSInteger indexOfItemWithTag(int tag) const;
    NSMenuItem* itemWithTitle(const QString& title) const;
    NSMenuItem* itemWithTag(int tag) const;

    // Inserts the item at `index` (0..count; anything past the end appends) and takes
    // ownership. Nil, or an item already in this menu, is refused (logged).
    void insertItem(NSMenuItem* item, NSInteger index);
    void addItem(NSMenuItem* item);
    // A new item with that title, action and key equivalent; returns it (owned by the menu).
    NSMenuItem* insertItemWithTitle(const QString& title, const SEL& action,
                                    const QString& keyEquivalent, NSInteger index);
    NSMenuItem* addItemWithTitle(const QString& title, const SEL& action,
                                 const QString& keyEquivalent);
    // Takes the item out and destroys it at the next event pass. An item not in this menu, or
    // an index outside 0..count-1, is logged and changes nothing.
    void removeItem(NSMenuItem* item);
    void removeItemAtIndex(NSInteger index);
    void removeAllItems();

    // The menu whose item has this menu as its submenu, or nil.
    NSMenu* supermenu() const;

    bool autoenablesItems() const { return mAutoenablesItems; }
    void setAutoenablesItems(bool flag);
    // Validates every item now (see the automatic enabling above).
    void update();
    // Not a platform call: items without an action are enabled (the pop-up button whose menu
    // this is sends its own action for them). Off by default.
    void setEnablesItemsWithoutAction(bool flag) { mEnablesItemsWithoutAction = flag; }

signals:
    // An item of this menu was chosen; sent before its action (a pop-up button selects it here).
    void itemChosen(NSMenuItem* item);
    // Items were inserted or removed, or an item's title changed.
    void itemsChanged();

private:
    friend class NSMenuItem;
    bool validate(NSMenuItem* item) const;
    void scheduleUpdate();
    void detach(NSMenuItem* item);

    bool mAutoenablesItems = true;
    bool mEnablesItemsWithoutAction = false;
    bool mUpdateScheduled = false;
};
