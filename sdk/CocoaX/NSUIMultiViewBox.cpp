/*
 * Keeps a set of views in a map from title to view, installs them in one placeholder and swaps
 * which one is visible. Holders either join as they wake or are added on their first selection;
 * both ways pass through addView_selectView, which stores the view, rebuilds the chooser's list
 * and hides the newcomer unless it became the selection. Every switch of member ends in
 * selectViewByMultiViewTitle, whether it came from code, a menu item or the chooser. The title is
 * thus the link between map, menu and view, and must stay the same once a view is added.
 */
#include "CocoaX/NSUIMultiViewBox.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

// A view's own title: its tool tip, else its address.
QString PlainViewTitle(const NSView* view)
{
    if (!view->toolTip().isEmpty())
        return view->toolTip();
    // The whole address: eight digits cannot hold a 64-bit one, and a cut address would let
    // two views share a title.
    char text[48];
    // Pads to at least eight digits: address 0x1a2b3c gives "view_id:001a2b3c" and a newline. A
    // 64-bit address needs 8 + 16 + 1 characters and the terminator, 26 in all, so the buffer has
    // room.
    std::snprintf(text, sizeof text, "view_id:%08" PRIxPTR "\n",
                  reinterpret_cast<std::uintptr_t>(view));
    return QString::fromLatin1(text);
}

} // namespace

QString NSView_multiViewTitle(const NSView* view)
{
    if (view == nullptr)
        return QString();
    // Holders answer through their virtual method, so a titled holder's override is honoured even
    // when the caller has a plain NSView pointer.
    if (const auto* holder = qobject_cast<const NSUIViewHolder*>(view))
        return holder->multiViewTitle();
    return PlainViewTitle(view);
}

// ---- Holders ----

NSUIViewHolder::NSUIViewHolder(NSRect frame, QWidget* parent) : NSView(frame, parent) {}

void NSUIMultiViewHolder::awakeFromNib()
{
    if (!CoreVerifyNil(_multiViewBox))
        return;
    // Joins without asking to be selected, so the holder stays hidden until something selects it.
    _multiViewBox->addSenderToViewList(this);
}

// Does not call the inherited version, so waking does not register this holder; selectView adds it
// later, as a view that is not yet a member.
void NSUIMultiViewHolderTitled::awakeFromNib()
{
    CoreVerifyNil(_multiViewTitleValue);
}

QString NSUIMultiViewHolderTitled::multiViewTitle() const
{
    QObject* value = _multiViewTitleValue.data();
    if (value == nullptr)
        return PlainViewTitle(this);
    // The first getter the object responds to decides, even if its answer is empty: an object with
    // an empty stringValue is not asked for its title.
    for (const char* getter : {"stringValue", "title"}) {
        const SEL selector(getter);
        if (respondsToSelector(value, selector))
            return performSelector(value, selector).toString();
    }
    if (const auto* widget = qobject_cast<const QWidget*>(value))
        return widget->toolTip();
    if (respondsToSelector(value, SEL("toolTip")))
        return performSelector(value, SEL("toolTip")).toString();
    return QStringLiteral("multiViewTitle");
}

QString NSUIViewHolder::multiViewTitle() const
{
    // Must not go through NSView_multiViewTitle, which calls this method for holders and would
    // recurse without end.
    return PlainViewTitle(this);
}

// ---- Placeholder ----

NSUIViewPlaceholder::NSUIViewPlaceholder(NSRect frame, QWidget* parent) : NSView(frame, parent)
{
    initViewAttributes();
}

void NSUIViewPlaceholder::awakeFromNib()
{
    if (mInstallThisView != nullptr)
        installView(mInstallThisView.data());
}

void NSUIViewPlaceholder::installView(NSView* view)
{
    if (view == nullptr)
        return;
    addSubview(view);
    view->resizeWithOldSuperviewSize(frame().size);
    setNeedsDisplay(true);
}

void NSUIViewPlaceholder::installSender(QObject* sender)
{
    auto* view = qobject_cast<NSView*>(sender);
    if (CocoaXVerifyText(view != nullptr, "sender"))
        installView(view);
}

// ---- Multi-view box ----

NSUIMultiViewBox::NSUIMultiViewBox(QWidget* parent) : NSUIResetLockBox(parent)
{
    createViewDictionary();
}

NSUIMultiViewBox::~NSUIMultiViewBox() = default;

void NSUIMultiViewBox::createViewDictionary()
{
    // An existing dictionary is left alone, so addView_selectView can call this on each add
    // without losing members.
    if (_viewsByTitle.has_value())
        return;
    _viewsByTitle.emplace();
    if (_viewPlaceholder != nullptr) {
        if (NSView* initial = _viewPlaceholder->initialView())
            _viewsByTitle->insert(NSView_multiViewTitle(initial), initial);
    }
}

void NSUIMultiViewBox::awakeFromNib()
{
    NSUIResetLockBox::awakeFromNib();
    CocoaXVerifyText(_viewsByTitle.has_value(), " code : _viewsByTitle");
    refreshControllerList();
}

bool NSUIMultiViewBox::addView_selectView(NSView* view, bool select)
{
    // The cast also fails for null, so null and views that are not multi-view holders are refused
    // before anything changes.
    if (!CocoaXVerifyText(qobject_cast<NSUIMultiViewHolder*>(view) != nullptr, "view"))
        return false;
    createViewDictionary();
    if (!CocoaXVerifyText(_viewsByTitle.has_value(), "_viewsByTitle"))
        return false;
    const QString viewKey = NSView_multiViewTitle(view);
    const auto existing = _viewsByTitle->constFind(viewKey);
    // Entries are weak pointers: a title whose view has been destroyed counts as free, and the
    // insert below overwrites it. Adding a present member again finds its own title taken and is
    // refused.
    if (existing != _viewsByTitle->constEnd() && !existing->isNull()) {
        CocoaXVerifyText(false, " code : nil==[_viewsByTitle objectForKey:viewKey]");
        // The refused view stays outside the box; hidden, so that it never shows beside the
        // member on display.
        if (view != _selectedVisibleView)
            view->setHidden(true);
        return false;
    }
    _viewsByTitle->insert(viewKey, view);
    if (_viewPlaceholder != nullptr)
        _viewPlaceholder->installView(view);
    // The list is rebuilt before selecting, because the chooser can move only to a title it
    // already lists.
    refreshControllerList();
    if (select && _selectedVisibleView == nullptr)
        selectView(view);
    if (view != _selectedVisibleView)
        view->setHidden(true);
    return true;
}

void NSUIMultiViewBox::addSenderToViewList(QObject* sender)
{
    addView(qobject_cast<NSView*>(sender));
}

bool NSUIMultiViewBox::isViewMember(const NSView* view) const
{
    if (!CocoaXVerifyText(_viewsByTitle.has_value(), " code : keysForView"))
        return false;
    for (const QPointer<NSView>& member : *_viewsByTitle) {
        // Compares pointers, not titles. The null test keeps a null argument from matching an
        // entry whose view has been destroyed.
        if (member != nullptr && member == view)
            return true;
    }
    return false;
}

bool NSUIMultiViewBox::selectView(NSView* view)
{
    if (view == nullptr)
        return false;
    // The title is worked out afresh, so a member whose title has changed since it was added is
    // not found under its old key, and the selection fails.
    if (isViewMember(view))
        return selectViewByMultiViewTitle(NSView_multiViewTitle(view));
    // YES here means added, not necessarily shown: with A on display, selecting a new view B adds
    // it hidden and A stays; a second call finds B a member and shows it.
    return addView_selectView(view, true);
}

bool NSUIMultiViewBox::selectViewByMultiViewTitle(const QString& title)
{
    NSView* newSelectedVisisbleView = nullptr;
    if (_viewsByTitle.has_value())
        newSelectedVisisbleView = _viewsByTitle->value(title).data();
    // An unknown title and a destroyed member both give null here, before the chooser or the
    // visible view is touched.
    if (!CoreVerifyNil(newSelectedVisisbleView))
        return false;
    // The answer is ignored on purpose of the flow below: the plain box always answers NO, yet its
    // member must still be shown.
    setControllerSelection(title);
    if (newSelectedVisisbleView != _selectedVisibleView) {
        if (_selectedVisibleView != nullptr) {
            _selectedVisibleView->setHidden(true);
            _selectedVisibleView->setNeedsDisplay(false);
        }
        _selectedVisibleView = newSelectedVisisbleView;
    }
    newSelectedVisisbleView->setHidden(false);
    newSelectedVisisbleView->setNeedsDisplay(true);
    setNeedsDisplay(true);
    return true;
}

NSView* NSUIMultiViewBox::defaultView() const
{
    if (!CoreVerify(_viewPlaceholder))
        return nullptr;
    NSView* initial = _viewPlaceholder->initialView();
    CocoaXVerifyText(initial != nullptr, " code : [_viewPlaceholder initialView]");
    return initial;
}

void NSUIMultiViewBox::selectDefaultPanel(QObject*)
{
    // The selection itself runs inside the check's argument, so removing the check would remove
    // the action too.
    CocoaXVerifyText(selectViewDefault(), " code : [self selectViewDefault]");
}

void NSUIMultiViewBox::selectedViewByMenuItem(QObject* sender)
{
    const auto* item = qobject_cast<NSMenuItem*>(sender);
    // The item's title serves as the dictionary key, so it must match the member title exactly. A
    // sender that is not a menu item fails the first test and its title is never read.
    CocoaXVerifyText(item != nullptr && selectViewByMultiViewTitle(item->title()),
                     " code : [self selectViewByMultiViewTitle:[sender title]]");
}

void NSUIMultiViewBox::selectedViewChanged(QObject*)
{
    CocoaXVerifyText(selectViewByMultiViewTitle(controllerSelection()),
                     " code : [self selectViewByMultiViewTitle:[self controllerSelection]]");
}

void NSUIMultiViewBox::refreshSelectedView()
{
    NSView* shown = _selectedVisibleView.data();
    if (shown == nullptr)
        return;
    // The member ends visible and marked for display; the recorded selection and the chooser are
    // not touched.
    shown->setNeedsDisplay(false);
    shown->setHidden(true);
    shown->setHidden(false);
    shown->setNeedsDisplay(true);
}

QStringList NSUIMultiViewBox::memberTitles() const
{
    return _viewsByTitle.has_value() ? _viewsByTitle->keys() : QStringList();
}

QString NSUIMultiViewBox::controllerSelection() const
{
    // Reports the initial view, not the one on display, so selectedViewChanged on a plain box asks
    // for the initial view's title. Without a placeholder or initial view the title is null.
    const NSView* initial = _viewPlaceholder != nullptr ? _viewPlaceholder->initialView() : nullptr;
    return NSView_multiViewTitle(initial);
}

bool NSUIMultiViewBox::setControllerSelection(const QString&)
{
    return false;
}

// ---- Pop-up box ----

void NSUIMultiViewPopUpBox::awakeFromNib()
{
    NSUIMultiViewBox::awakeFromNib();
    CoreVerifyNil(_popupButton);
}

QString NSUIMultiViewPopUpBox::controllerSelection() const
{
    if (!CoreVerifyNil(_popupButton))
        return QString();
    const NSMenuItem* selected = _popupButton->selectedItem();
    if (!CoreVerifyNil(selected))
        return QString();
    return selected->title();
}

bool NSUIMultiViewPopUpBox::setControllerSelection(const QString& title)
{
    if (!CocoaXVerifyText(!title.isNull(), "multiViewTitle") || !CoreVerifyNil(_popupButton))
        return false;
    _popupButton->selectItemWithTitle(title);
    // Success is judged by reading the title back, with case taken into account.
    return _popupButton->titleOfSelectedItem().compare(title) == 0;
}

void NSUIMultiViewPopUpBox::refreshControllerList()
{
    NSMenu* dynamicMenu = _popupButton != nullptr ? _popupButton->menu() : nullptr;
    if (!CoreVerify(dynamicMenu))
        return;
    NSMenu_DeleteItemsFromToEnd(dynamicMenu, 0);
    QStringList dictionaryKeysSorted = memberTitles();
    // The map's keys arrive in case-sensitive order, with "Zoom" before "alpha" because capitals
    // have lower codes; this sort puts "alpha" first. Titles that differ only in case may come out
    // in either order.
    std::sort(
        dictionaryKeysSorted.begin(), dictionaryKeysSorted.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& menuItemName : dictionaryKeysSorted) {
        NSMenuItem* dynamicMenuItem =
            dynamicMenu->addItemWithTitle(menuItemName, SEL("selectedViewByMenuItem:"), QString());
        // Sends the item's action to this box, where selectedViewByMenuItem looks the title up.
        dynamicMenuItem->setTarget(this);
        dynamicMenuItem->setState(NSOffState);
    }
    // A rebuilt list would otherwise fall back to its first item while another member shows.
    if (NSView* shown = selectedView())
        _popupButton->selectItemWithTitle(NSView_multiViewTitle(shown));
}

NS_REGISTER_CLASS(NSUIViewHolder);
NS_REGISTER_CLASS(NSUIMultiViewHolder);
NS_REGISTER_CLASS(NSUIMultiViewHolderTitled);
NS_REGISTER_CLASS(NSUIViewPlaceholder);
NS_REGISTER_CLASS(NSUIMultiViewBox);
NS_REGISTER_CLASS(NSUIMultiViewPopUpBox);

bool import_NSUIMultiViewBox()
{
    return import_NSUIResetLockBox() && import_NSMenu_Mutex();
}
