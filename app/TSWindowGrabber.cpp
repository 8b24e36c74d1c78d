/*
 * Polls the camera view's composition count on a timer, saves the visible top-level windows in two
 * passes and then ends the application. startFromEnvironment() decides whether a grabber is made
 * at all; the constructor takes the starting count and starts the timer, and poll() calls
 * grabAll() once enough compositions or enough time have passed. Failures are gathered in mFailed
 * without stopping the run, so the second pass and the quit still follow.
 */
#include "app/TSWindowGrabber.h"

#include "app/TessamoCamView.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSWindow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int kDefaultTicks = 20;
constexpr qint64 kPassTimeoutMs = 60000;
constexpr int kPollMs = 50;
int sLastExitCode = 0;

} // namespace

TSWindowGrabber* TSWindowGrabber::startFromEnvironment(TessamoCamView* view, NSWindow* cameraWindow,
                                                       QObject* parent)
{
    const QString folder = qEnvironmentVariable("TESSAMO_GRAB_WINDOWS");
    if (folder.isEmpty())
        return nullptr;
    bool ok = false;
    int ticks = qEnvironmentVariableIntValue("TESSAMO_GRAB_TICKS", &ok);
    // An unset, non-numeric, zero or negative value falls back to the default.
    if (!ok || ticks < 1)
        ticks = kDefaultTicks;
    return new TSWindowGrabber(folder, ticks, view, cameraWindow, parent);
}

TSWindowGrabber::TSWindowGrabber(const QString& folder, int ticks, TessamoCamView* view,
                                 NSWindow* cameraWindow, QObject* parent)
    : QObject(parent), mFolder(folder), mTicks(ticks), mView(view), mCameraWindow(cameraWindow)
{
    if (!QDir().mkpath(mFolder)) {
        std::fprintf(stderr, "Tessamo: cannot make the grab folder %s\n",
                     mFolder.toLocal8Bit().constData());
        mFailed = true;
    }
    mStartCount = mView != nullptr ? mView->compositionCount() : 0;
    mWaiting.start();
    connect(&mTimer, &QTimer::timeout, this, &TSWindowGrabber::poll);
    mTimer.start(kPollMs);
}

// With a start count of 5 and 20 ticks the pass is due at 25. Once the view is gone the count
// reads 0, so the pass ends by the timeout.
void TSWindowGrabber::poll()
{
    const int count = mView != nullptr ? mView->compositionCount() : 0;
    const bool due = count - mStartCount >= mTicks;
    const bool late = mWaiting.elapsed() > kPassTimeoutMs;
    if (!due && !late)
        return;
    if (late && !due) {
        std::fprintf(stderr, "Tessamo: pass %d saw %d of %d compositions\n", mPass,
                     count - mStartCount, mTicks);
        mFailed = true;
    }
    if (!grabAll(mPass))
        mFailed = true;
    if (mPass == 2) {
        mTimer.stop();
        // Copied before terminate(), because quitting can destroy this object and mFailed with it.
        sLastExitCode = exitCode();
        NSApp->terminate(this);
        return;
    }
    ++mPass;
    mStartCount = count;
    mWaiting.restart();
}

bool TSWindowGrabber::grabAll(int pass)
{
    bool ok = true;
    int index = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        const QPixmap picture = widget->grab();
        const QString path =
            QDir(mFolder).filePath(QStringLiteral("grab%1-%2.png").arg(pass).arg(index++));
        // save() stands to the left of && so that an earlier failure does not keep later files
        // from being written.
        ok = picture.save(path, "PNG") && ok;
        if (widget == mCameraWindow.data())
            ok = picture.save(QDir(mFolder).filePath(QStringLiteral("grab%1-camera.png").arg(pass)),
                              "PNG") &&
                 ok;
    }
    return ok;
}

int TSWindowGrabber::lastExitCode()
{
    return sLastExitCode;
}
