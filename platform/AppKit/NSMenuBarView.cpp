/*
 * Shows a main menu's submenus in a QMenuBar that is kept the size of the view. setMainMenu
 * rebuilds the entries from scratch, and setFrameSize keeps the bar filling the view.
 */
#include "AppKit/NSMenuBarView.h"

#include "AppKit/NSMenu.h"

#include <QMenuBar>

NSMenuBarView::NSMenuBarView(NSRect frame, QWidget* parent) : NSView(frame, parent)
{
    mBar = new QMenuBar(this);
    // The bar belongs to this window, also on desktops that offer a global menu.
    mBar->setNativeMenuBar(false);
    // Fractions are cut off: a width of 300.7 gives a bar 300 wide.
    mBar->setGeometry(0, 0, static_cast<int>(frame.size.width),
                      static_cast<int>(frame.size.height));
}

NSMenuBarView::~NSMenuBarView() = default;

void NSMenuBarView::setMainMenu(NSMenu* menu)
{
    mMainMenu = menu;
    // Clearing comes before the null check, so setting a null menu empties the bar.
    mBar->clear();
    if (menu == nullptr)
        return;
    for (NSMenuItem* item : menu->itemArray()) {
        NSMenu* submenu = item->submenu();
        if (submenu == nullptr)
            continue;
        submenu->setTitle(item->title());
        mBar->addMenu(submenu);
    }
}

CGFloat NSMenuBarView::preferredHeight() const
{
    return mBar->sizeHint().height();
}

void NSMenuBarView::setFrameSize(NSSize size)
{
    NSView::setFrameSize(size);
    mBar->setGeometry(0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
}
