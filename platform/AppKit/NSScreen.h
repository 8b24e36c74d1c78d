// Screens: the displays Qt knows, with frames in the windows' y-up screen coordinates (the
// origin at the bottom-left of the primary screen, see NSWindow).
//
// The frame is the whole display; the visible frame leaves out what the desktop reserves
// (panels, docks), the area where the application places its windows. Screen objects live
// until the end of the process; one that Qt no longer knows answers an empty rect.
//
// Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"

#include <QList>
#include <QPointer>
#include <QScreen>

class NSScreen {
public:
    // The primary screen (the one the menu bar would be on); nil without any screen.
    static NSScreen* mainScreen();
    // Every screen, the primary one first.
    static QList<NSScreen*> screens();
    // The screen object for a Qt screen; nil for null.
    static NSScreen* screenFor(QScreen* screen);

    NSRect frame() const;
    NSRect visibleFrame() const;
    QScreen* qScreen() const { return mScreen.data(); }

private:
    explicit NSScreen(QScreen* screen) : mScreen(screen) {}

    QPointer<QScreen> mScreen;
};

// A rectangle of Qt's global, y-down pixels in y-up screen coordinates, and back.
NSRect NSScreenRectFromGlobal(const QRect& rect);
QRect NSGlobalRectFromScreen(NSRect rect);
