/*
 * Turns Qt actions and menus into items that find their receiver when they are chosen. A trigger
 * reaches chosen, which restores the check mark, tells the menu and then sends the action through
 * NSApp. Changes to an item's action, target or submenu go to its menu's scheduleUpdate, which
 * folds them into one later run of update, where validate decides whether each item is enabled.
 * Item and menu are tied by the back pointer mMenu: insertItem sets it and detach clears it, so an
 * item must enter and leave a menu through them.
 */
#include "AppKit/NSMenu.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "CoreFoundation/PlatformLog.h"

#include <QApplication>
#include <QTimer>

namespace {

// '&' marks a mnemonic in a QAction's text; titles show it as written.
QString ActionText(const QString& title)
{
    // "Cut & Paste" becomes "Cut && Paste", which Qt draws with a single '&'.
    QString text = title;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The Qt key of a key-equivalent character, or 0.
int QtKeyOfCharacter(char16_t c)
{
    switch (c) {
    case u'\r':
    case u'\n':
        return Qt::Key_Return;
    case u'\x03':
        return Qt::Key_Enter;
    case u'\t':
        return Qt::Key_Tab;
    case u'\x1b':
        return Qt::Key_Escape;
    case u'\b':
    case u'\x7f':
        return Qt::Key_Backspace;
    case u' ':
        return Qt::Key_Space;
    case 0xF700:
        return Qt::Key_Up;
    case 0xF701:
        return Qt::Key_Down;
    case 0xF702:
        return Qt::Key_Left;
    case 0xF703:
        return Qt::Key_Right;
    case 0xF728:
        return Qt::Key_Delete;
    case 0xF729:
        return Qt::Key_Home;
    case 0xF72B:
        return Qt::Key_End;
    case 0xF72C:
        return Qt::Key_PageUp;
    case 0xF72D:
        return Qt::Key_PageDown;
    default:
        break;
    }
    // The function keys F1..F35 are 0xF704 upward.
    if (c >= 0xF704 && c <= 0xF726)
        return Qt::Key_F1 + (c - 0xF704);
    // Printable Latin-1: Qt's key codes are the upper-case characters.
    if (c > 0x20 && c < 0x7f)
        return QChar(c).toUpper().unicode();
    // Anything else, such as an accented letter, has no key here. keySequenceFor then returns an
    // empty sequence and the item has no shortcut.
    return 0;
}

} // namespace

// ---- NSMenuItem ----

NSMenuItem::NSMenuItem(QObject* parent) : NSMenuItem(QString(), SEL(), QString(), parent) {}

NSMenuItem::NSMenuItem(const QString& title, const SEL& action, const QString& keyEquivalent,
                       QObject* parent)
    : QAction(parent), mTitle(title), mAction(action)
{
    // Only the QAction gets the doubled '&'; mTitle keeps the plain text, which title() returns
    // and the menu's title search compares.
    QAction::setText(ActionText(title));
    setShortcutContext(Qt::ApplicationShortcut);
    // A key equivalent must not repeat its action while the key is held.
    setAutoRepeat(false);
    // mKeyMask already holds its default, Command, so "s" gives Ctrl+S unless the mask is changed
    // later.
    setKeyEquivalent(keyEquivalent);
    showState();
    connect(this, &QAction::triggered, this, &NSMenuItem::chosen);
}

NSMenuItem::~NSMenuItem()
{
    // The item owns its submenu. The guarded pointer reads null if the submenu was destroyed
    // earlier, and deleting null does nothing.
    delete mSubmenu.data();
}

NSMenuItem* NSMenuItem::separatorItem()
{
    auto* item = new NSMenuItem;
    item->setSeparator(true);
    // Disabled here as well as in validate, because a menu without automatic enabling never runs
    // that check.
    item->QAction::setEnabled(false);
    return item;
}

void NSMenuItem::setTitle(const QString& title)
{
    if (title == mTitle)
        return;
    mTitle = title;
    QAction::setText(ActionText(title));
    if (mMenu != nullptr)
        emit mMenu->itemsChanged();
}

void NSMenuItem::setAction(const SEL& action)
{
    mAction = action;
    changedForValidation();
}

void NSMenuItem::setTarget(QObject* target)
{
    mTarget = target;
    changedForValidation();
}

void NSMenuItem::setState(NSInteger state)
{
    // A state of 5 is stored as NSOnState, so the stored state is one of the three constants and
    // showState need not handle others.
    mState = state == NSOffState || state == NSMixedState ? state : NSOnState;
    showState();
}

void NSMenuItem::showState()
{
    // An off item is not checkable, so it shows no empty check box; a mixed item shows an
    // unchecked one.
    setCheckable(mState != NSOffState);
    setChecked(mState == NSOnState);
}

void NSMenuItem::setKeyEquivalent(const QString& key)
{
    // Key and mask are kept apart and the shortcut is rebuilt from both, so the two setters may be
    // called in either order. An empty key clears the shortcut.
    mKeyEquivalent = key;
    setShortcut(keySequenceFor(mKeyEquivalent, mKeyMask));
}

void NSMenuItem::setKeyEquivalentModifierMask(NSUInteger mask)
{
    mKeyMask = mask;
    setShortcut(keySequenceFor(mKeyEquivalent, mKeyMask));
}

QKeySequence NSMenuItem::keySequenceFor(const QString& key, NSUInteger mask)
{
    // The size counts UTF-16 units, so a character outside the basic plane, which takes two, is
    // refused like a longer string.
    if (key.size() != 1)
        return QKeySequence();
    const char16_t c = key.at(0).unicode();
    const int qtKey = QtKeyOfCharacter(c);
    if (qtKey == 0)
        return QKeySequence();
    int modifiers = 0;
    if ((mask & NSCommandKeyMask) != 0)
        modifiers |= Qt::ControlModifier;
    if ((mask & NSControlKeyMask) != 0)
        modifiers |= Qt::MetaModifier;
    if ((mask & NSAlternateKeyMask) != 0)
        modifiers |= Qt::AltModifier;
    // QtKeyOfCharacter gives the same key for "s" and "S", so the case must be read from the
    // character itself. With the Command mask, "s" gives Ctrl+S and "S" gives Ctrl+Shift+S.
    if ((mask & NSShiftKeyMask) != 0 || (QChar(c).isLetter() && QChar(c).isUpper()))
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination::fromCombined(qtKey | modifiers));
}

void NSMenuItem::setSubmenu(NSMenu* submenu)
{
    NSMenu* old = mSubmenu.data();
    if (old == submenu)
        return;
    // The new submenu is in place, both here and in the QAction, before the old one is deleted, so
    // neither refers to a destroyed menu. The deletion is immediate, so callers must drop their
    // pointers to the old submenu.
    mSubmenu = submenu;
    QAction::setMenu<QMenu*>(submenu);
    delete old;
    changedForValidation();
}

void NSMenuItem::chosen()
{
    // Qt toggles a checkable action before it reports the trigger; the state is the action's
    // to change, so the check mark goes back to what the state says.
    showState();
    // A slot on itemChosen may destroy this item, so no member may be read after the signal until
    // this pointer has been checked.
    QPointer<NSMenuItem> self(this);
    if (mMenu != nullptr)
        emit mMenu->itemChosen(this);
    // The menu has been told by now even when the item has no action, which lets a pop-up button
    // act on such items.
    if (self.isNull() || mAction.isNull())
        return;
    // A target that has been destroyed reads as null here, so the action then goes along the
    // responder chain.
    NSApp->sendAction_to_from(mAction, mTarget.data(), this);
}

void NSMenuItem::changedForValidation()
{
    // An item outside a menu has nothing to schedule; insertItem schedules the check once it joins
    // one.
    if (mMenu != nullptr)
        mMenu->scheduleUpdate();
}

// ---- NSMenu ----

NSMenu::NSMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    connect(this, &QMenu::aboutToShow, this, &NSMenu::update);
    // The responder chain starts at the focus widget: a new focus can answer other actions.
    connect(qApp, &QApplication::focusChanged, this, &NSMenu::scheduleUpdate);
}

NSMenu::~NSMenu() = default;

NSInteger NSMenu::numberOfItems() const
{
    return static_cast<NSInteger>(actions().size());
}

QList<NSMenuItem*> NSMenu::itemArray() const
{
    QList<NSMenuItem*> items;
    for (QAction* action : actions()) {
        if (auto* item = qobject_cast<NSMenuItem*>(action))
            items.append(item);
    }
    return items;
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const
{
    const QList<QAction*> all = actions();
    if (index < 0 || index >= all.size())
        return nullptr;
    // The index counts all the menu's actions, and one that is not an NSMenuItem gives null.
    return qobject_cast<NSMenuItem*>(all.at(index));
}

NSInteger NSMenu::indexOfItem(const NSMenuItem* item) const
{
    return item != nullptr ? static_cast<NSInteger>(actions().indexOf(item)) : -1;
}

NSInteger NSMenu::indexOfItemWithTitle(const QString& title) const
{
    const QList<NSMenuItem*> items = itemArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->title() == title)
            return static_cast<NSInteger>(i);
    }
    return -1;
}

NSInteger NSMenu::indexOfItemWithTag(int tag) const
{
    const QList<NSMenuItem*> items = itemArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->tag() == tag)
            return static_cast<NSInteger>(i);
    }
    return -1;
}

NSMenuItem* NSMenu::itemWithTitle(const QString& title) const
{
    // A failed search gives -1, which itemAtIndex turns into null.
    return itemAtIndex(indexOfItemWithTitle(title));
}

NSMenuItem* NSMenu::itemWithTag(int tag) const
{
    return itemAtIndex(indexOfItemWithTag(tag));
}

void NSMenu::insertItem(NSMenuItem* item, NSInteger index)
{
    if (item == nullptr) {
        PlatformLog("NSMenu insertItem: nil item\n");
        return;
    }
    if (item->mMenu == this) {
        PlatformLog("NSMenu insertItem: item \"%s\" is already in menu \"%s\"\n",
                    qUtf8Printable(item->title()), qUtf8Printable(title()));
        return;
    }
    // The item must leave its old menu first, so that it is never listed in two menus and the old
    // menu reports the change.
    if (item->mMenu != nullptr)
        item->mMenu->detach(item);
    const QList<QAction*> all = actions();
    // A null `before` makes Qt append. With three items, index 1 inserts ahead of the second item,
    // while 3 or -1 puts the new one last.
    QAction* before = index >= 0 && index < all.size() ? all.at(index) : nullptr;
    item->setParent(this);
    item->mMenu = this;
    insertAction(before, item);
    emit itemsChanged();
    scheduleUpdate();
}

void NSMenu::addItem(NSMenuItem* item)
{
    insertItem(item, numberOfItems());
}

NSMenuItem* NSMenu::insertItemWithTitle(const QString& title, const SEL& action,
                                        const QString& keyEquivalent, NSInteger index)
{
    auto* item = new NSMenuItem(title, action, keyEquivalent);
    insertItem(item, index);
    return item;
}

NSMenuItem* NSMenu::addItemWithTitle(const QString& title, const SEL& action,
                                     const QString& keyEquivalent)
{
    return insertItemWithTitle(title, action, keyEquivalent, numberOfItems());
}

void NSMenu::detach(NSMenuItem* item)
{
    removeAction(item);
    item->mMenu = nullptr;
    // The item has no owner after this, so the caller must give it a new parent, as insertItem
    // does, or destroy it, as removeItem does.
    item->setParent(nullptr);
    emit itemsChanged();
}

void NSMenu::removeItem(NSMenuItem* item)
{
    if (item == nullptr || item->mMenu != this) {
        PlatformLog("NSMenu removeItem: the item is not in menu \"%s\"\n", qUtf8Printable(title()));
        return;
    }
    detach(item);
    // Deletion waits for the event loop, so an item can be removed while its own action is still
    // being sent.
    item->deleteLater();
}

void NSMenu::removeItemAtIndex(NSInteger index)
{
    NSMenuItem* item = itemAtIndex(index);
    if (item == nullptr) {
        PlatformLog("NSMenu removeItemAtIndex: index %lld is outside menu \"%s\" of %lld items\n",
                    static_cast<long long>(index), qUtf8Printable(title()),
                    static_cast<long long>(numberOfItems()));
        return;
    }
    removeItem(item);
}

void NSMenu::removeAllItems()
{
    // itemArray returns a separate list, so removing items does not disturb the loop. itemsChanged
    // is sent once for each item removed.
    for (NSMenuItem* item : itemArray())
        removeItem(item);
}

NSMenu* NSMenu::supermenu() const
{
    const QAction* action = menuAction();
    // The submenu's action can hang in a menu bar as well as in its parent menu; the cast passes
    // over holders that are not an NSMenu.
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<NSMenu*>(holder))
            return menu;
    }
    return nullptr;
}

void NSMenu::setAutoenablesItems(bool flag)
{
    mAutoenablesItems = flag;
    scheduleUpdate();
}

bool NSMenu::validate(NSMenuItem* item) const
{
    if (item->isSeparatorItem())
        return false;
    // This comes before the action is looked at, so an item with a submenu stays enabled even if
    // nobody answers its action.
    if (item->hasSubmenu())
        return true;
    if (item->action().isNull())
        return mEnablesItemsWithoutAction;
    QObject* receiver = NSApp->targetForAction_to_from(item->action(), item->target(), item);
    if (receiver == nullptr)
        return false;
    static const SEL kValidate("validateMenuItem:");
    if (!respondsToSelector(receiver, kValidate))
        return true;
    QVariant answer;
    // A call that fails disables the item, just as an answer of NO does.
    return NSInvokeSelector(receiver, kValidate, {item}, &answer) && answer.toBool();
}

void NSMenu::update()
{
    // Cleared before anything else, so a change made while items are being validated can schedule
    // another pass, and a pass that finds automatic enabling off does not block later ones.
    mUpdateScheduled = false;
    if (!mAutoenablesItems)
        return;
    for (NSMenuItem* item : itemArray())
        item->QAction::setEnabled(validate(item));
}

void NSMenu::scheduleUpdate()
{
    if (mUpdateScheduled || !mAutoenablesItems)
        return;
    // Further changes before the timer fires add no timers, so building a menu of twenty items
    // costs one pass. With the menu as the timer's context, nothing runs if it is destroyed first.
    mUpdateScheduled = true;
    QTimer::singleShot(0, this, &NSMenu::update);
}
