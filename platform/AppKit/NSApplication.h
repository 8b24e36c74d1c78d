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

#include <memory>

class NSEvent;
class NSWindow;
class QSocketNotifier;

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
    bool mLaunching = false;
    bool mLaunched = false;
    std::unique_ptr<NSEvent> mStateEvent;
};

// The shared application ([NSApplication sharedApplication]).
#define NSApp (NSApplication::sharedApplication())
