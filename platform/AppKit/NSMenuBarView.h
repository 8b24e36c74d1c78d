// The menu bar of a window: a view that shows a main menu (an NSMenu whose items carry the
// menus as submenus) as a QMenuBar filling the view.
//
// Linux desktops have no menu bar of their own, so the application hangs its main menu in one
// of its windows. The bar shows one entry per item of the main menu that has a submenu, titled
// with the item's title, in menu order; items without a submenu are not shown. Hanging in a
// visible menu bar is what makes the items' key equivalents live (NSMenu.h).
//
// The bar is built when the menu is set; items added to the main menu later are not shown until
// setMainMenu: is called again. The menus stay the main menu's (not owned by the view). Main
// thread only.
#pragma once

#include "AppKit/NSView.h"

#include <QPointer>

class NSMenu;
class QMenuBar;

class NSMenuBarView : public NSView {
    Q_OBJECT
public:
    explicit NSMenuBarView(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSMenuBarView() override;

    NSMenu* mainMenu() const { return mMainMenu.data(); }
    void setMainMenu(NSMenu* menu);
    // The height the bar needs in points.
    CGFloat preferredHeight() const;
    QMenuBar* menuBar() const { return mBar; }

    void setFrameSize(NSSize size) override;

private:
    QPointer<NSMenu> mMainMenu;
    QMenuBar* mBar = nullptr;
};
