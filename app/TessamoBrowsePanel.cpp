// The design browser: stepping through a category's designs and following the menus.
#include "app/TessamoBrowsePanel.h"

#include "app/TessamoPresetsPanel.h"

#include "AppKit/NSImage.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSPopUpButton.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "CocoaX/NSUIRoundRectView.h"
#include "CocoaX/NSUIToolButton.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"

TessamoBrowsePanel::TessamoBrowsePanel(NSRect contentRect, QWidget* parent)
    : NSAlphaPanelWithShadow(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false,
                             parent)
{
    // A virtual call made while the base class is being constructed cannot reach this class's
    // override, so the constructor makes the call itself.
    NSAlphaWindow_initSubclass();
}

TessamoBrowsePanel::~TessamoBrowsePanel() = default;

void TessamoBrowsePanel::NSAlphaWindow_initSubclass()
{
    setLevel(CGWindowLevelForKey(kCGFloatingWindowLevelKey));
}

QString TessamoBrowsePanel::designCategory() const
{
    if (!CocoaXVerifyText(_CategoryPopup != nullptr, " code : _CategoryPopup"))
        return QString();
    return _CategoryPopup->titleOfSelectedItem();
}

QString TessamoBrowsePanel::designName() const
{
    if (!CocoaXVerifyText(_DesignPopup != nullptr, " code : _DesignPopup"))
        return QStringLiteral("");
    NSMenuItem* item = NSMenu_exclusiveSelection(_DesignPopup->menu());
    return item != nullptr ? item->title() : QStringLiteral("");
}

void TessamoBrowsePanel::setDesignName(const QString& name)
{
    if (!CocoaXVerifyText(_DesignPopup != nullptr, " code : _DesignPopup"))
        return;
    NSMenu_selectExclusiveTitle(_DesignPopup->menu(), name, false);
    if (NSMenuItem* item = _DesignPopup->itemWithTitle(name))
        _DesignPopup->selectItem(item);
}

// Applies whatever the two pop-ups show at this moment and ignores the sender, so callers must
// update the pop-ups first.
void TessamoBrowsePanel::reloadDesign(QObject*)
{
    if (CocoaXVerifyText(_PresetsPanel != nullptr, " code : _PresetsPanel"))
        _PresetsPanel->selectDesign_fromCategory(designName(), designCategory());
}

void TessamoBrowsePanel::nextDesign(QObject* sender)
{
    stepDesignBy(1, sender);
}

void TessamoBrowsePanel::prevDesign(QObject* sender)
{
    stepDesignBy(-1, sender);
}

void TessamoBrowsePanel::stepDesignBy(int step, QObject* sender)
{
    if (!CocoaXVerifyText(_PresetsPanel != nullptr, " code : _PresetsPanel"))
        return;
    const QStringList names =
        _PresetsPanel->categoryDesignNames(designCategory()).value_or(QStringList());
    // -1 when no design is checked or the checked one is not in the category; the step then ends
    // with nothing changed or applied.
    const qsizetype index = names.indexOf(designName());
    if (!CocoaXVerifyText(index >= 0, " code : designIndex!=NSNotFound"))
        return;
    // Taken as unsigned, a step before the first design is past the end too: both ends stop.
    const auto stepped = static_cast<std::size_t>(index + step);
    // With four designs, index 3 and step 1 give 4, which is not below 4, so 3 is kept; index 0
    // and step -1 wrap to a huge unsigned number, so 0 is kept. A longer step that overshoots also
    // stays on the current design rather than moving to the last one.
    const qsizetype next =
        stepped < static_cast<std::size_t>(names.size()) ? static_cast<qsizetype>(stepped) : index;
    setDesignName(names.at(next));
    reloadDesign(sender);
}

// Reads the category from the category pop-up, so that one must already show the wanted category.
// The checked design is not restored here; callers follow up with setDesignName.
void TessamoBrowsePanel::rebuildDesignNamePopUpButtonMenu()
{
    if (!CocoaXVerifyText(_DesignPopup != nullptr, " code : _DesignPopup"))
        return;
    NSMenu* menu = _DesignPopup->menu();
    if (!CocoaXVerifyText(menu != nullptr, " code : menu"))
        return;
    // The first item stays until the new ones are in, so the pop-up never shows an empty menu
    // in between; an empty menu has none to keep.
    const bool keptFirst = menu->numberOfItems() > 0;
    // For a menu of A, B, C and a category holding X and Y, this leaves A, the loop makes it A, X,
    // Y, and the removal at the end leaves X, Y.
    NSMenu_DeleteItemsFromToEnd(menu, 1);
    const QStringList names =
        _PresetsPanel != nullptr
            ? _PresetsPanel->categoryDesignNames(designCategory()).value_or(QStringList())
            : QStringList();
    // An empty list is logged but does not stop the rebuild: the old first item still goes, and
    // the menu ends up empty.
    CocoaXVerifyText(!names.isEmpty(), " code : designNames");
    for (const QString& name : names) {
        NSMenuItem* item =
            menu->addItemWithTitle(name, SEL("selectDesignNameFromSenderTitle:"), QString());
        // The action is sent to this panel, where the item's title is read back as the design
        // name.
        item->setTarget(this);
    }
    if (keptFirst)
        menu->removeItemAtIndex(0);
}

void TessamoBrowsePanel::selectDesignNameFromSenderTitle(QObject* sender)
{
    auto* item = qobject_cast<NSMenuItem*>(sender);
    const QString title = item != nullptr ? item->title() : QString();
    if (!CocoaXVerifyText(!title.isEmpty(), " code : [sender title]"))
        return;
    setDesignName(title);
    if (CocoaXVerifyText(_PresetsPanel != nullptr, " code : _PresetsPanel"))
        _PresetsPanel->selectDesign_fromCategory(title, designCategory());
}

// The menu items pass themselves as sender, so a choice by the user is applied. Code that wants
// the change shown without applying it passes the panel itself.
void TessamoBrowsePanel::designCategoryChanged(QObject* sender)
{
    rebuildDesignNamePopUpButtonMenu();
    const QString first = _PresetsPanel != nullptr
                              ? _PresetsPanel->firstDesignFromCategory(designCategory())
                              : QString();
    if (CocoaXVerifyText(!first.isEmpty(), " code : firstDesign"))
        setDesignName(first);
    // Comes after setDesignName, because reloadDesign reads the design name back from the pop-up.
    if (sender != this)
        reloadDesign(sender);
}

void TessamoBrowsePanel::designCategoryAndNameChanged(const QString& name)
{
    rebuildDesignNamePopUpButtonMenu();
    // This test refuses a null string only; an empty one that is not null passes.
    if (CocoaXVerifyText(!name.isNull(), " code : designName"))
        setDesignName(name);
    reloadDesign(this);
}

// The order matters: the category is selected first because the rebuild reads it, and the rebuild
// comes before setDesignName because the design's item must exist to be checked. Within the same
// category the menu is left as it is.
void TessamoBrowsePanel::ShowDesign(const QString& name, const QString& category)
{
    if (category != designCategory()) {
        if (!CocoaXVerifyText(_CategoryPopup != nullptr, " code : _CategoryPopup"))
            return;
        _CategoryPopup->selectItemWithTitle(category);
        // A title the pop-up does not take is logged, and the rebuild then follows the category
        // that is really selected.
        CocoaXVerifyText(_CategoryPopup->titleOfSelectedItem() == category,
                         " code : [_CategoryPopup selectedItem]");
        rebuildDesignNamePopUpButtonMenu();
    }
    setDesignName(name);
}

void TessamoBrowsePanel::menuSelectedDesignFromCategory_categoryName(const QString& name,
                                                                     const QString& category)
{
    ShowDesign(name, category);
}

void TessamoBrowsePanel::menuSelectedDesignWithSelector(const SEL& selector)
{
    ShowDesign(TessamoPresetsPanel::designNameFromSelector(selector),
               TessamoPresetsPanel::designCategoryFromSelector(selector));
}

// Stops at the first item that cannot be made, leaving the menu with the titles added so far.
bool TessamoBrowsePanel::buildCategoryPopupMenu(NSMenu* menu, const QStringList& titles)
{
    if (!CocoaXVerifyText(menu != nullptr, " code : menu"))
        return false;
    menu->removeAllItems();
    for (const QString& title : titles) {
        NSMenuItem* item = menu->addItemWithTitle(title, SEL("designCategoryChanged:"), QString());
        if (!CocoaXVerifyText(item != nullptr, " code : menuItem"))
            return false;
        item->setTarget(this);
        item->setState(NSOffState);
    }
    return true;
}

// The checks log what is absent and carry on. Just the category menu is filled here; the design
// menu stays as it is until a category change rebuilds it.
void TessamoBrowsePanel::awakeFromNib()
{
    CocoaXVerifyText(import_NSUIToolButton(), " code : import_NSUIToolButton()");
    CocoaXVerifyText(import_NSMenu_Mutex(), " code : import_NSMenu_Mutex()");
    CocoaXVerifyText(_PresetsPanel != nullptr, " code : _PresetsPanel");
    CocoaXVerifyText(_CategoryPopup != nullptr, " code : _CategoryPopup");
    CocoaXVerifyText(_DesignPopup != nullptr, " code : _DesignPopup");
    if (_CategoryPopup != nullptr)
        buildCategoryPopupMenu(_CategoryPopup->menu(), TessamoPresetsPanel::categoryNames());
}

void TessamoBrowsePanel::applicationDidFinishLaunching(QObject*)
{
    // The last argument means not waiting: the selection runs from the main event loop later,
    // after this notification handler has returned.
    performSelectorOnMainThread(this, SEL("deferredSelectionOfDefaultPreset"), nullptr, false);
}

void TessamoBrowsePanel::deferredSelectionOfDefaultPreset()
{
    // The sender passed is the pop-up and not the panel, which is what makes designCategoryChanged
    // apply the design as well as show it.
    designCategoryChanged(_CategoryPopup);
}

void TessamoBrowsePanel::keyDown(NSEvent* event)
{
    delegatedKeyDown(this, event);
}

// ---- Interface ----

namespace {

// The action name must match an invokable method of the panel, since the panel is the target.
NSUIToolButton* MakeButton(NSView* content, NSRect frame, const char* image, const char* action,
                           TessamoBrowsePanel* panel, const QString& tip)
{
    auto* button = new NSUIToolButton(content);
    button->setFrame(frame);
    button->setImage(NSImage::imageNamed(QString::fromLatin1(image)));
    button->setTarget(panel);
    button->setAction(SEL(action));
    button->setToolTip(tip);
    return button;
}

} // namespace

void TessamoBrowsePanel_Build(TessamoBrowsePanel* panel, TessamoPresetsPanel* presetsPanel)
{
    if (!CocoaXVerifyText(panel != nullptr, " code : panel"))
        return;
    constexpr double kWidth = 470;
    constexpr double kHeight = 40;
    panel->setContentSize(NSMakeSize(kWidth, kHeight));
    NSView* content = panel->contentView();

    // Created before the buttons and pop-ups, so that they lie above it.
    auto* background =
        new NSUIDarkGreyRoundRectViewCorner10(NSMakeRect(0, 0, kWidth, kHeight), content);
    background->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);

    panel->_closeButton = MakeButton(content, NSMakeRect(8, 10, 20, 20), "BrowseClose",
                                     "orderOut:", panel, QObject::tr("Close"));
    auto* category = new NSPopUpButton(NSMakeRect(34, 7, 150, 26), content);
    panel->_prevButton = MakeButton(content, NSMakeRect(192, 10, 20, 20), "BrowsePrev",
                                    "prevDesign:", panel, QObject::tr("Previous Design"));
    auto* design = new NSPopUpButton(NSMakeRect(218, 7, 190, 26), content);
    panel->_nextButton = MakeButton(content, NSMakeRect(414, 10, 20, 20), "BrowseNext",
                                    "nextDesign:", panel, QObject::tr("Next Design"));
    // Ends at 442 + 20 = 462, which leaves the same margin of 8 on the right of the 470 wide panel
    // as the close button has on the left.
    panel->_reloadButton = MakeButton(content, NSMakeRect(442, 10, 20, 20), "BrowseReload",
                                      "reloadDesign:", panel, QObject::tr("Apply Again"));

    panel->_CategoryPopup = category;
    panel->_DesignPopup = design;
    panel->_PresetsPanel = presetsPanel;
    // The link back lets the presets panel reach this browser; both directions are in place before
    // the awake pass.
    if (presetsPanel != nullptr)
        presetsPanel->mBrowsePanel = panel;
    // Must stay last: the awake pass checks the outlets assigned above and fills the category menu
    // through one of them.
    panel->awakeFromNib();
}

NS_REGISTER_CLASS(TessamoBrowsePanel);

bool import_TessamoBrowsePanel()
{
    return import_NSUIToolButton() && import_NSMenu_Mutex();
}
