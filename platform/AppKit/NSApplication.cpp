/*
 * Carries an application through launch, event handling and quitting on top of Qt's event loop.
 * NSApplicationMain creates the QApplication before the shared object, queues the launch notice,
 * loads the interface and then queues any files to open, so a delegate set by the loader hears of
 * the launch before the files. SIGTERM and SIGINT reach the loop through a pipe and end in the
 * same quit as terminate, whose aboutToQuit signal sends the termination notice. Actions without a
 * target are offered along a chain from the focused widget to the application's delegate.
 */
#include "AppKit/NSApplication.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/PlatformLog.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The QPointer turns null when the object is destroyed along with its parent, the Qt application,
// so sharedApplication then makes a new one instead of returning a dangling pointer.
QPointer<NSApplication>& Shared()
{
    static QPointer<NSApplication> shared;
    return shared;
}

// The self-pipe: the signal handler writes, the event loop reads.
int sQuitPipe[2] = {-1, -1};

// Only async-signal-safe work is allowed here, hence a bare write. errno is restored because the
// interrupted code may be about to read it. If the pipe is full the byte is dropped, which does no
// harm: the bytes already waiting wake the loop.
extern "C" void QuitSignalHandler(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(sQuitPipe[1], &byte, 1);
    errno = saved;
}

// Sends a delegate method that takes the notification, when the delegate answers it.
void TellDelegate(QObject* delegate, const char* selector, NSNotification* notification)
{
    const SEL sel(selector);
    if (delegate != nullptr && respondsToSelector(delegate, sel))
        NSInvokeSelector(delegate, sel, {notification});
}

} // namespace

// Without a Qt application at this point there is no parent, and the termination notice is never
// connected.
NSApplication::NSApplication() : QObject(QCoreApplication::instance())
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &NSApplication::willTerminate);
}

NSApplication::~NSApplication() = default;

NSApplication* NSApplication::sharedApplication()
{
    QPointer<NSApplication>& shared = Shared();
    if (shared.isNull())
        shared = new NSApplication();
    return shared.data();
}

int NSApplication::run()
{
    finishLaunching();
    return QApplication::exec();
}

void NSApplication::finishLaunching()
{
    if (mLaunching)
        return;
    mLaunching = true;
    installQuitSignalHandlers();
    // Queued, so the notice goes out once the event loop runs and the caller can still set a
    // delegate after this returns.
    QMetaObject::invokeMethod(this, &NSApplication::didFinishLaunching, Qt::QueuedConnection);
}

void NSApplication::didFinishLaunching()
{
    if (mLaunched)
        return;
    mLaunched = true;
    // The notification lives on the stack, so receivers may use the pointer only during the call.
    // The delegate is told before the observers.
    NSNotification notification(NSApplicationDidFinishLaunchingNotification, this, {});
    TellDelegate(mDelegate.data(), "applicationDidFinishLaunching:", &notification);
    NSNotificationCenter::defaultCenter()->postNotification(&notification);
}

void NSApplication::willTerminate()
{
    NSNotification notification(NSApplicationWillTerminateNotification, this, {});
    TellDelegate(mDelegate.data(), "applicationWillTerminate:", &notification);
    NSNotificationCenter::defaultCenter()->postNotification(&notification);
}

void NSApplication::terminate(QObject*)
{
    QCoreApplication::quit();
}

bool NSApplication::installQuitSignalHandlers()
{
    // Runs once per process; later calls get the first result, even a failure. The pipe and its
    // notifier are set up before the handlers, so a signal never finds the pipe unopened.
    static const bool installed = [] {
        if (::pipe2(sQuitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            PlatformLog("NSApplication: no pipe for the quit signals (errno %d)\n", errno);
            return false;
        }
        auto* notifier =
            new QSocketNotifier(sQuitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char bytes[16];
            // Drains the pipe, or the notifier would fire again for the leftover bytes; O_NONBLOCK
            // makes the last read fail instead of blocking the loop.
            while (::read(sQuitPipe[0], bytes, sizeof bytes) > 0) {
            }
            QCoreApplication::quit();
        });
        struct sigaction action = {};
        action.sa_handler = QuitSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        bool ok = true;
        for (int signal : {SIGTERM, SIGINT}) {
            if (::sigaction(signal, &action, nullptr) != 0) {
                PlatformLog("NSApplication: signal %d keeps its handler (errno %d)\n", signal,
                            errno);
                ok = false;
            }
        }
        return ok;
    }();
    return installed;
}

bool NSApplication::sendAction_to_from(const SEL& action, QObject* target, QObject* sender)
{
    QObject* receiver = targetForAction_to_from(action, target, sender);
    if (receiver == nullptr)
        return false;
    return NSInvokeSelector(receiver, action, {sender});
}

QObject* NSApplication::targetForAction_to_from(const SEL& action, QObject* target, QObject*)
{
    if (action.isNull())
        return nullptr;
    // A given target is final: if it does not answer the action, nobody else is asked.
    if (target != nullptr)
        return respondsToSelector(target, action) ? target : nullptr;

    QWidget* window = QApplication::activeWindow();
    QWidget* start = window != nullptr ? window->focusWidget() : QApplication::focusWidget();
    // With nothing focused, the search starts at the active window itself.
    if (start == nullptr)
        start = window;
    if (start != nullptr) {
        for (QWidget* w = start; w != nullptr; w = w->parentWidget()) {
            if (respondsToSelector(w, action))
                return w;
            // A window can have a parent widget in another window, so the climb stops at the first
            // window.
            if (w->isWindow())
                break;
        }
        if (auto* nsWindow = qobject_cast<NSWindow*>(start->window())) {
            QObject* windowDelegate = nsWindow->delegate();
            if (windowDelegate != nullptr && respondsToSelector(windowDelegate, action))
                return windowDelegate;
        }
    }
    if (respondsToSelector(this, action))
        return this;
    if (mDelegate != nullptr && respondsToSelector(mDelegate.data(), action))
        return mDelegate.data();
    return nullptr;
}

NSMenu* NSApplication::mainMenu() const
{
    return qobject_cast<NSMenu*>(mMainMenu.data());
}

void NSApplication::setMainMenu(NSMenu* menu)
{
    mMainMenu = menu;
}

void NSApplication::openFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    mOpenRequest = paths;
    QObject* delegate = mDelegate.data();
    const SEL openFilesSel("application:openFiles:");
    const SEL openFileSel("application:openFile:");
    // Such a delegate takes the whole list and no reply is sent here; the request stays stored
    // until replyToOpenOrPrint is called.
    if (delegate != nullptr && respondsToSelector(delegate, openFilesSel)) {
        NSInvokeSelector(delegate, openFilesSel, {this, QVariant(paths)});
        return;
    }
    if (delegate == nullptr || !respondsToSelector(delegate, openFileSel)) {
        replyToOpenOrPrint(NSApplicationDelegateReplyFailure);
        return;
    }
    // Stops at the first failure: if b fails out of a, b and c, a has been opened, c is not tried,
    // and the log names all three.
    for (const QString& path : paths) {
        QVariant opened;
        if (!NSInvokeSelector(delegate, openFileSel, {this, QVariant(path)}, &opened) ||
            !opened.toBool()) {
            replyToOpenOrPrint(NSApplicationDelegateReplyFailure);
            return;
        }
    }
    replyToOpenOrPrint(NSApplicationDelegateReplySuccess);
}

void NSApplication::replyToOpenOrPrint(int reply)
{
    mLastReply = reply;
    if (reply == NSApplicationDelegateReplyFailure)
        PlatformLog("NSApplication: could not open %s\n",
                    mOpenRequest.join(QStringLiteral(", ")).toLocal8Bit().constData());
    mOpenRequest.clear();
}

NSWindow* NSApplication::keyWindow() const
{
    return qobject_cast<NSWindow*>(QApplication::activeWindow());
}

NSEvent* NSApplication::currentEvent()
{
    if (NSEvent* event = NSEventDispatchScope::current())
        return event;
    // One event, kept up to date, so that an earlier answer never dangles.
    if (mStateEvent == nullptr)
        mStateEvent = std::make_unique<NSEvent>();
    // The same object is refreshed on each call, so a pointer kept from an earlier call shows the
    // newer state.
    mStateEvent->mModifierFlags = NSEvent::currentModifierFlags();
    mStateEvent->mWindow = keyWindow();
    return mStateEvent.get();
}

// Keeps the arguments that are file names: "-v", "a.txt", "--", "-b" gives "a.txt" and "-b", as a
// dash has no special meaning after the first "--".
QStringList NSApplicationFileArguments(const QStringList& arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument.isEmpty() || (!optionsEnded && argument.startsWith(QLatin1Char('-'))))
            continue;
        files.append(argument);
    }
    return files;
}

int NSApplicationMain(int argc, char** argv, const NSMainInterfaceLoader& loader)
{
    // Must come before the QApplication, whose constructor picks the platform plugin. A platform
    // already chosen in the environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    NSApplication* app = NSApplication::sharedApplication();
    app->finishLaunching();

    std::unique_ptr<QObject> interface;
    if (loader)
        interface = loader();
    if (interface == nullptr)
        PlatformLog("NSApplicationMain: the main interface could not be loaded\n");

    const QStringList files = NSApplicationFileArguments(QCoreApplication::arguments().mid(1));
    if (!files.isEmpty()) {
        // Posted to the same object after the launch notice, and Qt delivers such calls in order.
        QMetaObject::invokeMethod(
            app, [app, files] { app->openFiles(files); }, Qt::QueuedConnection);
    }

    const int result = QApplication::exec();
    // The interface is destroyed while the QApplication still exists, as widgets must not outlive
    // it.
    interface.reset();
    return result;
}
