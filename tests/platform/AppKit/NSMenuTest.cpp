// Menus, menu items and the pop-up button: the item list, what choosing an item sends, key
// equivalents, automatic enabling (which decides whether a shortcut fires at all), and the
// pop-up's selection.
#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSPopUpButton.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs the queued work of one event pass, deferred deletes included.
void RunEventPass()
{
    // The order matters: the queued work runs first and may itself call deleteLater. processEvents
    // leaves deferred deletes waiting when it is called outside an event loop, so the second call
    // delivers them explicitly.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Records the actions it receives. `heard` and `senders` grow together, so equal positions belong
// to the same call.
class MenuTarget : public QObject {
    Q_OBJECT
public:
    QStringList heard;
    // Guarded pointers: an entry turns null when its sender is destroyed and does not dangle.
    QList<QPointer<QObject>> senders;
    // Read only by the subclass below. A plain MenuTarget has no validateMenuItem and therefore
    // cannot veto an item.
    bool allowValidated = true;

    Q_INVOKABLE void doThis(QObject* sender) { record("doThis:", sender); }
    Q_INVOKABLE void doThat(QObject* sender) { record("doThat:", sender); }
    Q_INVOKABLE void popUpChanged(QObject* sender) { record("popUpChanged:", sender); }

private:
    void record(const char* what, QObject* sender)
    {
        heard.append(QString::fromLatin1(what));
        senders.append(sender);
    }
};

// Answers validateMenuItem: as told.
class ValidatingTarget : public MenuTarget {
    Q_OBJECT
public:
    Q_INVOKABLE bool validateMenuItem(QObject*) const { return allowValidated; }
};

// Lists the titles in menu order. A separator shows up as an empty string, which is the "" in the
// expected lists.
QStringList Titles(const NSMenu& menu)
{
    QStringList titles;
    for (const NSMenuItem* item : menu.itemArray())
        titles.append(item->title());
    return titles;
}

TEST(NSMenuTest, ItemsAreInsertedFoundMovedAndRemovedInOrder)
{
    NSMenu menu("Edit");
    NSMenuItem* b = menu.addItemWithTitle("B", SEL("doThis:"), "");
    menu.insertItemWithTitle("A", SEL("doThat:"), "", 0);
    menu.addItem(NSMenuItem::separatorItem());
    // An index past the end appends: 99 puts the item at position 3.
    NSMenuItem* amp = menu.insertItemWithTitle("Black & White", SEL(), "", 99);
    EXPECT_EQ(Titles(menu), QStringList({"A", "B", "", "Black & White"}));
    EXPECT_EQ(menu.numberOfItems(), 4);
    EXPECT_EQ(menu.indexOfItem(b), 1);
    EXPECT_EQ(menu.indexOfItemWithTitle("Black & White"), 3);
    EXPECT_EQ(menu.indexOfItemWithTitle("none"), -1);
    EXPECT_EQ(menu.itemAtIndex(4), nullptr);
    EXPECT_EQ(menu.itemAtIndex(-1), nullptr);
    EXPECT_TRUE(menu.itemAtIndex(2)->isSeparatorItem());
    EXPECT_EQ(b->menu(), &menu);
    // The title shows as written: '&' is no mnemonic.
    EXPECT_EQ(amp->text(), "Black && White");

    // An item put into another menu leaves the first; one added twice is refused.
    NSMenu other("Other");
    // No removal from the first menu is needed beforehand; adding the item moves it and changes
    // what menu() returns.
    other.addItem(b);
    EXPECT_EQ(b->menu(), &other);
    EXPECT_EQ(Titles(menu), QStringList({"A", "", "Black & White"}));
    other.addItem(b);
    EXPECT_EQ(other.numberOfItems(), 1);

    // Removing destroys the item at the next pass; a bad index changes nothing.
    QPointer<NSMenuItem> removed = menu.itemAtIndex(0);
    menu.removeItemAtIndex(0);
    menu.removeItemAtIndex(7);
    EXPECT_EQ(Titles(menu), QStringList({"", "Black & White"}));
    // The item has left the list but is still alive. Only the pass below, which delivers deferred
    // deletes, destroys it.
    ASSERT_FALSE(removed.isNull());
    EXPECT_EQ(removed->menu(), nullptr);
    RunEventPass();
    EXPECT_TRUE(removed.isNull());
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0);
}

TEST(NSMenuTest, KeyEquivalentsReadCommandAsControl)
{
    struct Case {
        const char* key;
        NSUInteger mask;
        QKeySequence expected;
    };
    // Command becomes Ctrl, Control becomes Meta and Alternate becomes Alt. A capital letter
    // brings Shift with it even though the mask does not name it. The arrow and function keys are
    // single characters from U+F700 on, and a key text with no character or with two gives no
    // shortcut.
    const Case cases[] = {
        {"s", NSCommandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"S", NSCommandKeyMask, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"1", NSCommandKeyMask | NSAlternateKeyMask, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1)},
        {",", NSCommandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"f", NSCommandKeyMask | NSControlKeyMask, QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F)},
        {"\r", 0, QKeySequence(Qt::Key_Return)},
        {"\xef\x9c\x80", NSCommandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_Up)}, // U+F700
        {"\xef\x9c\x85", 0, QKeySequence(Qt::Key_F2)},                           // U+F705
        {"", NSCommandKeyMask, QKeySequence()},
        {"ab", NSCommandKeyMask, QKeySequence()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(NSMenuItem::keySequenceFor(QString::fromUtf8(c.key), c.mask), c.expected);
    }
    NSMenuItem item("Save", SEL("doThis:"), "s");
    // No mask was set, so Command is the default.
    EXPECT_EQ(item.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The application-wide context lets the shortcut work while another window is active, which
    // the floating panel test further down depends on.
    EXPECT_EQ(item.shortcutContext(), Qt::ApplicationShortcut);
    item.setKeyEquivalentModifierMask(NSCommandKeyMask | NSShiftKeyMask);
    EXPECT_EQ(item.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

TEST(NSMenuTest, ChoosingAnItemSendsItsActionAndLeavesItsStateToTheAction)
{
    NSMenu menu;
    MenuTarget target;
    NSMenuItem* item = menu.addItemWithTitle("Do", SEL("doThis:"), "");
    item->setTarget(&target);

    struct Case {
        NSInteger state;
        bool checkable;
        bool checked;
    };
    // The mixed state makes the item checkable but not checked, so it differs from off only in
    // isCheckable().
    for (const Case c : {Case{NSOffState, false, false}, Case{NSOnState, true, true},
                         Case{NSMixedState, true, false}}) {
        item->setState(c.state);
        EXPECT_EQ(item->isCheckable(), c.checkable);
        // Qt flips a checkable action when it is triggered. The item has to undo or prevent that:
        // an item that was on must still be on afterwards, because changing the state is left to
        // the receiver.
        item->activate(QAction::Trigger);
        EXPECT_EQ(item->state(), c.state);
        EXPECT_EQ(item->isChecked(), c.checked);
    }
    ASSERT_EQ(target.heard, QStringList({"doThis:", "doThis:", "doThis:"}));
    EXPECT_EQ(target.senders.first(), item);
    // A value outside the three states counts as on.
    item->setState(7);
    EXPECT_EQ(item->state(), NSOnState);

    // A nil target: the action goes along the responder chain to the application's delegate.
    MenuTarget delegate;
    NSApp->setDelegate(&delegate);
    NSMenuItem* chained = menu.addItemWithTitle("Chain", SEL("doThat:"), "");
    chained->activate(QAction::Trigger);
    // The delegate is a local object, so it is taken out again before it goes out of scope; later
    // tests would otherwise send actions to a destroyed receiver.
    NSApp->setDelegate(nullptr);
    EXPECT_EQ(delegate.heard, QStringList({"doThat:"}));
}

TEST(NSMenuTest, ItemsAreEnabledExactlyWhenTheirActionHasAReceiver)
{
    NSMenu menu;
    // Created on the heap because the test deletes it midway to see what becomes of an item whose
    // target is gone.
    auto* target = new ValidatingTarget;
    MenuTarget plain;
    NSMenuItem* answered = menu.addItemWithTitle("Answered", SEL("doThis:"), "");
    answered->setTarget(target);
    NSMenuItem* unanswered = menu.addItemWithTitle("Unanswered", SEL("noSuchAction:"), "");
    unanswered->setTarget(&plain);
    NSMenuItem* noAction = menu.addItemWithTitle("No action", SEL(), "");
    NSMenuItem* separator = NSMenuItem::separatorItem();
    menu.addItem(separator);
    auto* parent = menu.addItemWithTitle("More", SEL(), "");
    parent->setSubmenu(new NSMenu("More"));

    // The check runs at the next event pass after the menu was built.
    RunEventPass();
    EXPECT_TRUE(answered->isEnabled());
    EXPECT_FALSE(unanswered->isEnabled());
    EXPECT_FALSE(noAction->isEnabled());
    EXPECT_FALSE(separator->isEnabled());
    // This item has no action either, yet it stays enabled because it opens a submenu.
    EXPECT_TRUE(parent->isEnabled());
    EXPECT_EQ(parent->submenu()->supermenu(), &menu);

    // The receiver's validateMenuItem: has the last word; a destroyed target reads as nil.
    target->allowValidated = false;
    // The menu cannot notice that the flag in the target changed, so the check is asked for
    // directly. update() works at once, without an event pass.
    menu.update();
    EXPECT_FALSE(answered->isEnabled());
    target->allowValidated = true;
    unanswered->setAction(SEL("doThat:"));
    // Here the change was made on the item itself, which queues a new check, and the pass carries
    // it out.
    RunEventPass();
    EXPECT_TRUE(answered->isEnabled());
    EXPECT_TRUE(unanswered->isEnabled());
    delete target;
    menu.update();
    // With its target gone, the item looks for a receiver along the responder chain, and nobody
    // there answers doThis:.
    EXPECT_FALSE(answered->isEnabled());

    // Without automatic enabling, the item's own flag holds.
    menu.setAutoenablesItems(false);
    // The item still has no action, so an automatic check would switch it off again; update() has
    // to leave it alone.
    noAction->setEnabled(true);
    menu.update();
    EXPECT_TRUE(noAction->isEnabled());
}

TEST(NSMenuTest, ShortcutsFireFromAFloatingPanelAndNotWhenDisabled)
{
    QWidget window;
    auto* bar = new QMenuBar(&window);
    auto* menu = new NSMenu("Camera", &window);
    bar->addMenu(menu);
    MenuTarget target;
    NSMenuItem* snap = menu->addItemWithTitle("Snapshot", SEL("doThis:"), "k");
    snap->setTarget(&target);
    NSMenuItem* dead = menu->addItemWithTitle("Nobody", SEL("noSuchAction:"), "j");
    dead->setTarget(&target);
    window.resize(200, 100);
    window.show();

    // A top-level window of its own without a menu bar. The keys go to a button in it, while the
    // menu hangs on the bar of the other window.
    QWidget panel(nullptr, Qt::Tool);
    auto* field = new QPushButton("field", &panel);
    panel.resize(100, 60);
    panel.show();
    panel.activateWindow();
    // Qt matches shortcuts against the active window, so keys sent before the panel is active
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    field->setFocus();
    // Lets the queued enabling check run. Without it, the item with no receiver might still be
    // enabled when its key is pressed.
    RunEventPass();

    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_J, Qt::ControlModifier);
    // A single entry covers both keys: Ctrl+K arrived, and Ctrl+J sent nothing.
    EXPECT_EQ(target.heard, QStringList({"doThis:"}));
    EXPECT_FALSE(dead->isEnabled());
}

TEST(NSPopUpButtonTest, ChoosingSelectsTheItemAndSendsTheRightAction)
{
    NSPopUpButton popUp(NSMakeRect(0, 0, 160, 26));
    MenuTarget popUpTarget;
    MenuTarget itemTarget;
    popUp.setTarget(&popUpTarget);
    popUp.setAction(SEL("popUpChanged:"));
    EXPECT_EQ(popUp.selectedItem(), nullptr);
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);

    popUp.addItemsWithTitles({"Alpha", "Beta", "Alpha"});
    // Adding a title that the pop-up already has removes the earlier item first, so the second
    // "Alpha" replaces the first and stands after "Beta".
    EXPECT_EQ(popUp.itemTitles(), QStringList({"Beta", "Alpha"}));
    // The design edits the menu directly, with per-item targets.
    NSMenuItem* gamma = popUp.menu()->addItemWithTitle("Gamma", SEL("doThis:"), "");
    gamma->setTarget(&itemTarget);
    RunEventPass();
    EXPECT_TRUE(popUp.itemAtIndex(0)->isEnabled());
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Beta");
    EXPECT_EQ(popUp.face()->text(), "Beta");

    popUp.itemAtIndex(1)->activate(QAction::Trigger);
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Alpha");
    EXPECT_EQ(popUpTarget.heard, QStringList({"popUpChanged:"}));
    // An item added by title reports through the pop-up's own target and action, and the sender is
    // the pop-up, not the item.
    EXPECT_EQ(popUpTarget.senders.first(), &popUp);

    // An item with its own target and action sends that in place of the pop-up's action, so
    // popUpTarget stays at one call. The selection moves all the same.
    gamma->activate(QAction::Trigger);
    EXPECT_EQ(popUp.indexOfSelectedItem(), 2);
    EXPECT_EQ(itemTarget.heard, QStringList({"doThis:"}));
    EXPECT_EQ(popUpTarget.heard.size(), 1);
    QList<NSInteger> states;
    for (const NSMenuItem* item : popUp.itemArray())
        states.append(item->state());
    // The selection is mirrored in the item states: exactly one item is on, and the one chosen
    // before has gone back to off.
    EXPECT_EQ(states, QList<NSInteger>({NSOffState, NSOffState, NSOnState}));
    EXPECT_EQ(popUp.face()->text(), "Gamma");

    // Titles the menu does not have select nothing; a removed selection falls back to the first.
    popUp.selectItemWithTitle("Delta");
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Beta");
    popUp.selectItemWithTitle("Alpha");
    popUp.removeItemWithTitle("Alpha");
    // Alpha was selected when it was removed. Beta and Gamma remain, and the first of them takes
    // over.
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Beta");
    EXPECT_EQ(popUp.face()->text(), "Beta");

    popUp.show();
    const QImage face = popUp.grab().toImage();
    // Optional: with the variable set to a folder, the picture is kept there for viewing. The
    // checks do not depend on it.
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        face.save(QString::fromUtf8(keep) + "/popup.png");
    // The image is measured in device pixels, so this holds at a device pixel ratio of 1.
    EXPECT_EQ(face.size(), QSize(160, 26));
    // The face shows the title in dark text on a light button.
    int dark = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x)
            dark += qGray(face.pixel(x, y)) < 100 ? 1 : 0;
    }
    // The face has 160 x 26 = 4160 pixels. More than 20 of them darker than grey level 100 is
    // enough to show a painted title, without depending on the exact shapes of the font.
    EXPECT_GT(dark, 20);
}

} // namespace

#include "NSMenuTest.moc"
