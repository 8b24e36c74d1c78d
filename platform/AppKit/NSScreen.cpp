/*
 * Wraps Qt's screens in objects with stable addresses and converts rectangles between Qt's y-down
 * global pixels and y-up screen coordinates. Lookups go through screenFor, which returns the
 * existing wrapper or adds one to a shared list. Both conversions flip about the height of the
 * primary screen.
 */
#include "AppKit/NSScreen.h"

#include "AppKit/NSEvent.h"

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Screen objects are never freed: windows and callers may keep the pointers they were given.
std::vector<std::unique_ptr<NSScreen>>& ScreenObjects()
{
    static std::vector<std::unique_ptr<NSScreen>> sScreens;
    return sScreens;
}

} // namespace

NSScreen* NSScreen::screenFor(QScreen* screen)
{
    if (screen == nullptr)
        return nullptr;
    auto& all = ScreenObjects();
    // A wrapper whose QScreen was destroyed holds null, so it cannot match a later screen that
    // reuses the address.
    for (const auto& known : all) {
        if (known->mScreen == screen)
            return known.get();
    }
    all.push_back(std::unique_ptr<NSScreen>(new NSScreen(screen)));
    return all.back().get();
}

NSScreen* NSScreen::mainScreen()
{
    return screenFor(QGuiApplication::primaryScreen());
}

QList<NSScreen*> NSScreen::screens()
{
    QList<NSScreen*> result;
    if (NSScreen* primary = mainScreen())
        result.append(primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            result.append(screenFor(screen));
    }
    return result;
}

NSRect NSScreen::frame() const
{
    return mScreen != nullptr ? NSScreenRectFromGlobal(mScreen->geometry()) : NSRect{};
}

NSRect NSScreen::visibleFrame() const
{
    return mScreen != nullptr ? NSScreenRectFromGlobal(mScreen->availableGeometry()) : NSRect{};
}

NSRect NSScreenRectFromGlobal(const QRect& rect)
{
    // The y-up origin is the bottom edge: with a primary height of 1080, y 100 and height 200 give
    // 1080 - 300 = 780.
    return NSRect{{CGFloat(rect.x()), NSPrimaryScreenHeight() - CGFloat(rect.y() + rect.height())},
                  {CGFloat(rect.width()), CGFloat(rect.height())}};
}

QRect NSGlobalRectFromScreen(NSRect rect)
{
    const int w = std::max(0, int(std::lround(rect.size.width)));
    const int h = std::max(0, int(std::lround(rect.size.height)));
    const int x = int(std::lround(rect.origin.x));
    // Rounds the bottom edge, then subtracts the rounded height, so the size does not vary with
    // position. For height 1080, origin 780 and h 200 this is 300 - 200 = 100.
    const int y = int(std::lround(NSPrimaryScreenHeight() - rect.origin.y)) - h;
    return QRect(x, y, w, h);
}
