// The application object (NSApp): its delegate, launch and quit, and actions sent along the
// responder chain.
//
// - run() installs the quit signals, sends the delegate applicationDidFinishLaunching: after the
//   first pass of the event loop (so every window made before run() exists and has had its
//   first events), then runs the Qt event loop until quit.
// - Quitting, by terminate:, by Qt (last window closed, if Qt is set to quit then) or by SIGTERM
//   or SIGINT, takes one path: QCoreApplication::quit, whose aboutToQuit sends the delegate
//   applicationWillTerminate:. A signal only writes a byte into a pipe; the event loop reads it
//   (QSocketNotifier) and quits, so everything saved at quit is saved on logout or kill too.
// - sendAction:to:from: with a target sends the action to it; with nil it looks along the
//   responder chain for the first object that answers the action: the key window's focus widget
//   and its ancestors up to the window, the window's delegate, the application, the
//   application's delegate.
// - The delegate and the notifications' observers are held weakly.
//
// The application is a QObject child of the QApplication, made on first use, so a QApplication
// must exist first. Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"
#include "AppKit/NSResponder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class NSEvent;
class NSMenu;
class NSWindow;
class QSocketNotifier;

// The answer to an open or print request (replyToOpenOrPrint:).
enum NSApplicationDelegateReply : int {
    NSApplicationDelegateReplySuccess = 0,
    NSApplicationDelegateReplyCancel = 1,
    NSApplicationDelegateReplyFailure = 2,
};

inline const QString NSApplicationDidFinishLaunchingNotification =
    QStringLiteral("NSApplicationDidFinishLaunchingNotification");
inline const QString NSApplicationWillTerminateNotification =
    QStringLiteral("NSApplicationWillTerminateNotification");

class NSApplication : public QObject, public NSResponder {
    Q_OBJECT
public:
    // The shared application, made on first use.
    static NSApplication* sharedApplication();
    ~NSApplication() override;

    QObject* responderObject() override { return this; }

    QObject* delegate() const { return mDelegate.data(); }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    // finishLaunching, then the event loop; the loop's exit code.
    int run();
    // Installs the quit signals and queues applicationDidFinishLaunching: for the first event
    // pass. Only the first call does anything.
    void finishLaunching();
    // Quits through the normal path (QCoreApplication::quit).
    Q_INVOKABLE void terminate(QObject* sender);

    // SIGTERM and SIGINT quit the application through the event loop. True when both handlers
    // are in place (once is enough; later calls answer the first call's result).
    static bool installQuitSignalHandlers();

    // YES when the action was sent to a receiver. NO for a null action, a target that does not
    // answer it, or a nil target when nothing along the chain answers it.
    bool sendAction_to_from(const SEL& action, QObject* target, QObject* sender);
    // The object sendAction:to:from: would send to, or nil.
    QObject* targetForAction_to_from(const SEL& action, QObject* target, QObject* sender);

    // The main menu: its items' submenus are the menus of the menu bar (NSMenuBarView shows
    // them). Not owned; nil by default.
    NSMenu* mainMenu() const;
    void setMainMenu(NSMenu* menu);

    // Hands the delegate the files of an open request: application:openFiles: with the paths
    // when the delegate answers it, else application:openFile: with each path in turn (the
    // request fails as soon as one fails). A delegate that answers neither fails the request.
    // An empty list is no request: nothing is sent.
    void openFiles(const QStringList& paths);
    // The delegate's answer to the last open request (a failure is logged with the request's
    // files); -1 before any reply.
    Q_INVOKABLE void replyToOpenOrPrint(int reply);
    int lastOpenOrPrintReply() const { return mLastReply; }

    // The window that has the keyboard, or nil.
    NSWindow* keyWindow() const;
    // The event being handed out now; outside any event, an event that carries the modifier
    // keys held now (so currentEvent's modifierFlags is always the present state), owned by the
    // application.
    NSEvent* currentEvent();

private:
    NSApplication();
    void didFinishLaunching();
    void willTerminate();

    QPointer<QObject> mDelegate;
    QPointer<QObject> mMainMenu;
    QStringList mOpenRequest;
    int mLastReply = -1;
    bool mLaunching = false;
    bool mLaunched = false;
    std::unique_ptr<NSEvent> mStateEvent;
};

// What the main interface file holds: built by the loader, destroyed after the event loop ends
// (before the QApplication).
using NSMainInterfaceLoader = std::function<std::unique_ptr<QObject>()>;

// The program's run, in this order:
// 1. makes the QApplication over the arguments (on X11 through xcb when a display is named and
//    no platform is, since windows are placed by the application, DESIGN section 6);
// 2. finishLaunching, so applicationDidFinishLaunching: comes at the first event pass, before
//    anything the interface queues while it loads;
// 3. loads the main interface with `loader` (which sets NSApp's delegate); a null result is
//    logged and the program goes on without one;
// 4. queues the files named on the command line as one open request (openFiles), after what
//    the interface queued. Arguments after "--" are all files; before it, arguments starting
//    with '-' are options and are not files;
// 5. runs the event loop until quit; then drops the interface and answers the loop's exit code.
int NSApplicationMain(int argc, char** argv, const NSMainInterfaceLoader& loader);
// The files of an argument list (without the program name), as step 4 reads them.
QStringList NSApplicationFileArguments(const QStringList& arguments);

// The shared application ([NSApplication sharedApplication]).
#define NSApp (NSApplication::sharedApplication())
