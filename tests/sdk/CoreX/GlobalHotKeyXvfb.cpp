// Global hot keys on a real X server: the test starts its own Xvfb, watches the hot-key
// connection with a QSocketNotifier as the application does, and presses keys through XTest.
// Each press of a registered chord arrives once, other chords and unregistered keys do not,
// a chord taken by this process or by another client cannot be registered twice, and Num Lock
// does not hide a chord.
#include "CoreX/CoreGlobalHotKey.h"
#include "CoreFoundation/PlatformLog.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and other short names as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TessamoTest::LogCapture;

// The application's side: one notifier on the hot-key connection, made and dropped as the
// connection opens and closes.
QSocketNotifier* sNotifier = nullptr;

void WatchConnection(int fd)
{
    if (sNotifier != nullptr) {
        sNotifier->setEnabled(false);
        sNotifier->deleteLater();
        sNotifier = nullptr;
    }
    if (fd < 0)
        return;
    sNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(sNotifier, &QSocketNotifier::activated, [] { DispatchHotKeyEvents(); });
}

// Xvfb on a display number it picks itself, for the whole test program.
class XvfbServer {
public:
    bool Start(std::string& error)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            error = "pipe";
            return false;
        }
        mPid = ::fork();
        if (mPid == 0) {
            ::close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                     "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd p{pipeFds[0], POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0) {
            char c = 0;
            if (::read(pipeFds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(pipeFds[0]);
        if (number.empty()) {
            error = "Xvfb did not start: it is missing (run scripts/install-deps, which installs "
                    "the xvfb package) or failed";
            Stop();
            return false;
        }
        mDisplay = ":" + number;
        return true;
    }
    void Stop()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            int status = 0;
            ::waitpid(mPid, &status, 0);
            mPid = -1;
        }
    }
    const std::string& Display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

// A hot key that counts its presses.
class CountingHotKey : public CoreGlobalHotKey {
public:
    OSStatus OnHotKey(EventRef) override
    {
        ++mPresses;
        return noErr;
    }
    int mPresses = 0;
};

class GlobalHotKeyXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sServer = new XvfbServer;
        sStartError.clear();
        if (sServer->Start(sStartError))
            ::setenv("DISPLAY", sServer->Display().c_str(), 1);
        SetHotKeyConnectionWatcher(WatchConnection);
    }
    static void TearDownTestSuite()
    {
        SetHotKeyConnectionWatcher(nullptr);
        sServer->Stop();
        delete sServer;
        sServer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(sStartError.empty()) << sStartError;
        ::setenv("DISPLAY", sServer->Display().c_str(), 1);
        mDisplay = XOpenDisplay(sServer->Display().c_str());
        ASSERT_NE(mDisplay, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(mDisplay, &event, &error, &major, &minor));
    }
    void TearDown() override
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }

    // Presses and releases `key` with the modifier keys held, as a user does.
    void Press(KeySym key, const std::vector<KeySym>& modifiers = {})
    {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, m), True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, key), True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, key), False, CurrentTime);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, *m), False, CurrentTime);
        XSync(mDisplay, False);
    }

    // Runs the event loop until `done` or `ms` have passed.
    static void Pump(
        int ms, const std::function<bool()>& done = [] { return false; })
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && !done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static XvfbServer* sServer;
    static std::string sStartError;
    ::Display* mDisplay = nullptr;
};

XvfbServer* GlobalHotKeyXvfb::sServer = nullptr;
std::string GlobalHotKeyXvfb::sStartError;

constexpr UInt32 kSignature = FOUR_CHAR_CODE("Tsmo");

TEST_F(GlobalHotKeyXvfb, ARegisteredChordArrivesOnceAndNothingAfterDestruct)
{
    CountingHotKey hotKey;
    ASSERT_TRUE(hotKey.Construct(kSignature, kVK_ANSI_K, controlKey | shiftKey));
    ASSERT_NE(sNotifier, nullptr);

    Press(XK_k, {XK_Control_L, XK_Shift_L});
    Pump(2000, [&] { return hotKey.mPresses > 0; });
    Pump(200);
    EXPECT_EQ(hotKey.mPresses, 1);

    // Other chords of the same key, and other keys, are not this hot key.
    Press(XK_k, {XK_Control_L});
    Press(XK_k);
    Press(XK_j, {XK_Control_L, XK_Shift_L});
    Pump(300);
    EXPECT_EQ(hotKey.mPresses, 1);

    // Registering again replaces the registration: still one press per press.
    ASSERT_TRUE(hotKey.Construct(kSignature, kVK_ANSI_K, controlKey | shiftKey));
    Press(XK_k, {XK_Control_L, XK_Shift_L});
    Pump(2000, [&] { return hotKey.mPresses > 1; });
    Pump(200);
    EXPECT_EQ(hotKey.mPresses, 2);

    hotKey.Destruct();
    EXPECT_FALSE(hotKey.IsConstructed());
    EXPECT_EQ(sNotifier, nullptr); // the last key gone, the connection is closed
    Press(XK_k, {XK_Control_L, XK_Shift_L});
    Pump(300);
    EXPECT_EQ(hotKey.mPresses, 2);
}

TEST_F(GlobalHotKeyXvfb, SignaturesPickTheObjectAndLockKeysDoNotHideAChord)
{
    // A handler installed before the hot keys sees only the presses they pass on.
    static int below;
    below = 0;
    EventHandlerRef belowRef = nullptr;
    const EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
    ASSERT_EQ(InstallEventHandler(
                  GetApplicationEventTarget(),
                  [](EventHandlerCallRef, EventRef, void*) -> OSStatus {
                      ++below;
                      return noErr;
                  },
                  1, &pressed, nullptr, &belowRef),
              noErr);
    CountingHotKey first;
    CountingHotKey second;
    ASSERT_TRUE(first.Construct(FOUR_CHAR_CODE("one "), kVK_ANSI_J, optionKey));
    ASSERT_TRUE(second.Construct(FOUR_CHAR_CODE("two "), kVK_F5, cmdKey));

    Press(XK_j, {XK_Alt_L});
    Pump(2000, [&] { return first.mPresses > 0; });
    Press(XK_F5, {XK_Super_L});
    Pump(2000, [&] { return second.mPresses > 0; });
    Pump(200);
    EXPECT_EQ(first.mPresses, 1);
    EXPECT_EQ(second.mPresses, 1);

    // With Num Lock on, and with Caps Lock on, the chord still arrives.
    for (KeySym lock : {XK_Num_Lock, XK_Caps_Lock}) {
        Press(lock);
        Press(XK_j, {XK_Alt_L});
        Press(lock); // off again
        const int expected = first.mPresses + 1;
        Pump(2000, [&] { return first.mPresses == expected; });
        EXPECT_EQ(first.mPresses, expected) << XKeysymToString(lock);
    }
    EXPECT_EQ(second.mPresses, 1);
    EXPECT_EQ(below, 0);

    first.SetAlwaysPassEventToNextHandler(true);
    Press(XK_j, {XK_Alt_L});
    Pump(2000, [&] { return below > 0; });
    EXPECT_EQ(below, 1);
    EXPECT_EQ(first.mPresses, 4);
    EXPECT_EQ(RemoveEventHandler(belowRef), noErr);
    EXPECT_EQ(RemoveEventHandler(belowRef), paramErr);
}

TEST_F(GlobalHotKeyXvfb, ATakenChordCannotBeRegisteredAgain)
{
    LogCapture log;
    CountingHotKey first;
    ASSERT_TRUE(first.Construct(kSignature, kVK_ANSI_M, controlKey | shiftKey));

    // The same chord from this process: refused, and the first registration keeps working.
    EventHotKeyRef again = nullptr;
    EXPECT_EQ(RegisterEventHotKey(kVK_ANSI_M, controlKey | shiftKey, EventHotKeyID{kSignature, 2},
                                  GetApplicationEventTarget(), 0, &again),
              eventHotKeyExistsErr);
    EXPECT_EQ(again, nullptr);
    CountingHotKey second;
    EXPECT_FALSE(second.Construct(FOUR_CHAR_CODE("twin"), kVK_ANSI_M, controlKey | shiftKey));
    Press(XK_m, {XK_Control_L, XK_Shift_L});
    Pump(2000, [&] { return first.mPresses > 0; });
    Pump(200);
    EXPECT_EQ(first.mPresses, 1);
    EXPECT_EQ(second.mPresses, 0);
    EXPECT_NE(log.Text().find("OSErr:-9878"), std::string::npos);

    // A chord another X client holds.
    const KeyCode n = XKeysymToKeycode(mDisplay, XK_n);
    XGrabKey(mDisplay, n, ControlMask, DefaultRootWindow(mDisplay), False, GrabModeAsync,
             GrabModeAsync);
    XSync(mDisplay, False);
    CountingHotKey third;
    EXPECT_FALSE(third.Construct(kSignature, kVK_ANSI_N, controlKey));
    // The other client's grab is untouched, and our failed attempt left no grab behind.
    XUngrabKey(mDisplay, n, ControlMask, DefaultRootWindow(mDisplay));
    XSync(mDisplay, False);
    EXPECT_TRUE(third.Construct(kSignature, kVK_ANSI_N, controlKey));

    EXPECT_EQ(UnregisterEventHotKey(nullptr), eventHotKeyInvalidErr);
    EventHotKeyRef none = nullptr;
    EXPECT_EQ(RegisterEventHotKey(0x7F, 0, EventHotKeyID{kSignature, 1},
                                  GetApplicationEventTarget(), 0, &none),
              eventHotKeyInvalidErr);
}

TEST_F(GlobalHotKeyXvfb, NoDisplayIsACleanFailure)
{
    std::string messages;
    static std::string* sink;
    sink = &messages;
    const PlatformLogHook previous =
        PlatformLogSetHook([](const char* message) { *sink += message; });
    ::setenv("DISPLAY", ":9999", 1);
    LogCapture log;
    CountingHotKey hotKey;
    EXPECT_FALSE(hotKey.Construct(kSignature, kVK_ANSI_K, controlKey));
    EXPECT_FALSE(hotKey.IsConstructed());
    EXPECT_EQ(sNotifier, nullptr);
    PlatformLogSetHook(previous);
    EXPECT_NE(messages.find("X display"), std::string::npos) << messages;
    EXPECT_NE(log.Text().find("OSErr:-9868"), std::string::npos) << log.Text();
}

TEST(GlobalHotKey, BaseAnswersNotHandled)
{
    CoreGlobalHotKey base;
    EXPECT_FALSE(base.IsConstructed());
    EXPECT_EQ(base.OnHotKey(nullptr), eventNotHandledErr);
    EXPECT_EQ(CoreGlobalHotKey::sKeyEventHandler(nullptr, nullptr, nullptr), eventNotHandledErr);
    EXPECT_NE(CoreGlobalHotKey::sHotKeyFunction, nullptr);
}

} // namespace
