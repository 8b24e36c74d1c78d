/*
 * Adds the floating behaviour of panels to NSWindow, expressed entirely through the window level.
 */
#include "AppKit/NSPanel.h"

NSPanel::NSPanel(NSRect contentRect, QWidget* parent) : NSWindow(contentRect, parent) {}

NSPanel::NSPanel(NSRect contentRect, NSWindowStyleMask styleMask, NSBackingStoreType backing,
                 bool defer, QWidget* parent)
    : NSWindow(contentRect, styleMask, backing, defer, parent)
{
    if ((styleMask & NSUtilityWindowMask) != 0)
        setFloatingPanel(true);
}

NSPanel::~NSPanel() = default;

void NSPanel::setFloatingPanel(bool flag)
{
    // The level is the only record of this state: isFloatingPanel() reads it back, so setLevel()
    // changes the answer too.
    setLevel(flag ? NSFloatingWindowLevel : NSNormalWindowLevel);
}
