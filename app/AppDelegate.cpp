/*
 * Passes application events on to the controller and the panels. Launch and quit notices reach the
 * panels by selector and the controller by direct call; open requests go to the controller, and
 * its result returns to the application through reply. The constructor runs the one-time set-up,
 * so the application object must exist before the first delegate is made, or the transformer gets
 * no owner. appController is a QPointer, which turns null when the controller is deleted, so
 * handlers that use it test it first.
 */
#include "app/AppDelegate.h"

#include "app/AppController.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSValueTransformer.h"
#include "CoreX/CoreMachDebug.h"
#include "CocoaX/NSUIGraphPaperView.h"
#include "CocoaX/NSUITextViewTakesStringValue.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"

#include <QCoreApplication>

namespace {

// Sends a notice that takes the notification to a receiver that answers it.
void Tell(QObject* receiver, const char* selector, QObject* notification)
{
    const SEL sel(selector);
    if (receiver != nullptr && respondsToSelector(receiver, sel))
        NSInvokeSelector(receiver, sel, {notification});
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent)
{
    initialize();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::initialize()
{
    // Initialising a function-local static runs the lambda on the first call only. The value is
    // true even after a failed CoreVerify step: it records that the set-up ran, not that it
    // succeeded.
    static const bool done = [] {
        CoreVerify(import_NSUIGraphPaperView());
        CoreVerify(import_NSAttributedString_NSCFString_ValueTransformer());
        CoreVerify(import_NSWindow_delegatedKeyDown());
        // The registry holds transformers weakly: the application keeps this one.
        auto* transformer = new NSAttributedString_NSCFString_ValueTransformer();
        transformer->setParent(QCoreApplication::instance());
        NSValueTransformer::setValueTransformer(
            transformer, QStringLiteral("attributedStringFromCoreFoundationString"));
        return true;
    }();
    (void)done;
}

void AppDelegate::applicationDidFinishLaunching(QObject* notification)
{
    if (!CoreVerifyNil(appController))
        return;
    Tell(appController->presetsPanel(), "applicationDidFinishLaunching:", notification);
    Tell(appController->mBrowsePresetsPanel, "applicationDidFinishLaunching:", notification);
    appController->applicationDidFinishLaunching(notification);
}

void AppDelegate::applicationWillTerminate(QObject* notification)
{
    if (!CoreVerifyNil(appController))
        return;
    // The controller is called on both sides of the panel's notice, so its
    // applicationWillTerminate must bear running twice in one quit.
    appController->applicationWillTerminate(notification);
    Tell(appController->presetsPanel(), "applicationWillTerminate:", notification);
    appController->applicationWillTerminate(notification);
}

void AppDelegate::reply(QObject* application, bool opened)
{
    // The cast gives null for a null object and for one that is not an NSApplication; the reply
    // then goes to NSApp.
    auto* app = qobject_cast<NSApplication*>(application);
    if (app == nullptr)
        app = NSApp;
    app->replyToOpenOrPrint(opened ? NSApplicationDelegateReplySuccess
                                   : NSApplicationDelegateReplyFailure);
}

bool AppDelegate::application_openFile(QObject* application, const QString& path)
{
    const bool opened = appController != nullptr && appController->openFile(path);
    reply(application, opened);
    return opened;
}

void AppDelegate::application_openFiles(QObject* application, const QStringList& paths)
{
    const bool opened = appController != nullptr && appController->openFiles(paths);
    reply(application, opened);
}

bool AppDelegate::delegatedKeyDown(NSEvent* event)
{
    if (event == nullptr)
        return false;
    const QString characters = event->characters();
    if (characters.isEmpty())
        return false;
    const char16_t key = characters.at(0).unicode();
    if (key != 3 && key != 13 && key != 32)
        return false;
    if (appController != nullptr)
        appController->menuCameraSnapshotBeginNow(this);
    // The key counts as handled even when there is no controller, so it does not go on to the
    // window.
    return true;
}
