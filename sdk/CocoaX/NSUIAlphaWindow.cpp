/*
 * Constructors of four window classes pass fixed style, backing and defer values to their NSWindow
 * or NSPanel base, then hand the half-built object to one shared function that sets its look and
 * calls the hook. The panel classes first check that the mouse-move category is imported, because
 * their mouseDown relies on it for dragging. Nothing is kept here between calls.
 */
#include "CocoaX/NSUIAlphaWindow.h"

#include "CoreX/CoreMachDebug.h"

void NSAlphaWindow_setProperties(NSWindow* window, bool hasShadow)
{
    if (window == nullptr)
        return;
    window->setBackgroundColor(NSColor::clearColor());
    window->setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));
    window->setAlphaValue(1);
    window->setOpaque(false);
    window->setHasShadow(hasShadow);
    // The function takes any NSWindow, so the hook is looked up at run time across to the second
    // base class. A plain window yields null and only gets the properties.
    if (auto* hook = dynamic_cast<NSAlphaWindowHook*>(window))
        hook->NSAlphaWindow_initSubclass();
}

namespace {

void CheckMoveSizeImported()
{
    // The import is called on a line of its own, so it runs whatever the check macro does with its
    // argument.
    const bool imported = import_category_NSWindow_MouseMoveSize();
    CoreVerify(imported);
}

} // namespace

NSAlphaWindowWithShadow::NSAlphaWindowWithShadow(NSRect contentRect, NSWindowStyleMask,
                                                 NSBackingStoreType, bool, QWidget* parent)
    : NSWindow(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false, parent)
{
    NSAlphaWindow_setProperties(this, true);
}

NSAlphaWindowWithShadow::~NSAlphaWindowWithShadow() = default;

NSAlphaWindowWithoutShadow::NSAlphaWindowWithoutShadow(NSRect contentRect, NSWindowStyleMask,
                                                       NSBackingStoreType, bool, QWidget* parent)
    : NSWindow(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false, parent)
{
    NSAlphaWindow_setProperties(this, false);
}

NSAlphaWindowWithoutShadow::~NSAlphaWindowWithoutShadow() = default;

NSAlphaPanelWithShadow::NSAlphaPanelWithShadow(NSRect contentRect, NSWindowStyleMask,
                                               NSBackingStoreType, bool, QWidget* parent)
    : NSPanel(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false, parent)
{
    CheckMoveSizeImported();
    NSAlphaWindow_setProperties(this, true);
}

NSAlphaPanelWithShadow::~NSAlphaPanelWithShadow() = default;

bool NSAlphaPanelWithShadow::acceptsFirstMouse(NSEvent*)
{
    return true;
}

void NSAlphaPanelWithShadow::mouseDown(NSEvent* event)
{
    // The panel does no hit test of its own: passing the fixed kNSWindowHitNone is what keeps a
    // press near an edge or corner a move.
    windowMouseMoveSize_FromHitRegion(event, kNSWindowHitNone);
}

NSAlphaPanelWithoutShadow::NSAlphaPanelWithoutShadow(NSRect contentRect, NSWindowStyleMask,
                                                     NSBackingStoreType, bool, QWidget* parent)
    : NSPanel(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false, parent)
{
    CheckMoveSizeImported();
    NSAlphaWindow_setProperties(this, false);
}

NSAlphaPanelWithoutShadow::~NSAlphaPanelWithoutShadow() = default;

bool NSAlphaPanelWithoutShadow::acceptsFirstMouse(NSEvent*)
{
    return true;
}

void NSAlphaPanelWithoutShadow::mouseDown(NSEvent* event)
{
    windowMouseMoveSize_FromHitRegion(event, kNSWindowHitNone);
}
