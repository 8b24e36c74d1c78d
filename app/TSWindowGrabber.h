// The smoke run's window grabs: with TESSAMO_GRAB_WINDOWS naming a folder, the running program
// saves every visible top-level window as a PNG twice, a number of camera compositions apart,
// then quits through the normal path (so everything saved at quit is saved).
//
// - TESSAMO_GRAB_WINDOWS: the folder (made when missing). The files are
//   "grab<pass>-<window index>.png", pass 1 and 2, windows in Qt's top-level order with the
//   camera window's grab also saved as "grab<pass>-camera.png".
// - TESSAMO_GRAB_TICKS: compositions of the camera view before each pass (default 20).
// - A pass that waits more than 60 s for its compositions grabs all the same, so a program
//   whose camera never delivers still ends; the exit code then says so (see exitCode).
//
// Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class NSWindow;
class TessamoCamView;

class TSWindowGrabber : public QObject {
    Q_OBJECT
public:
    // Starts watching when the environment asks for grabs; null otherwise.
    static TSWindowGrabber* startFromEnvironment(TessamoCamView* view, NSWindow* cameraWindow,
                                                 QObject* parent);

    TSWindowGrabber(const QString& folder, int ticks, TessamoCamView* view, NSWindow* cameraWindow,
                    QObject* parent);

    // 0 when both passes found their compositions and every file was written; 3 otherwise.
    int exitCode() const { return mFailed ? 3 : 0; }
    // The exit code of the last grabber that finished its passes (0 when none did); it outlives
    // the grabber, which goes with the interface.
    static int lastExitCode();

private:
    void poll();
    bool grabAll(int pass);

    QString mFolder;
    int mTicks;
    QPointer<TessamoCamView> mView;
    QPointer<NSWindow> mCameraWindow;
    QTimer mTimer;
    QElapsedTimer mWaiting;
    int mPass = 1;
    int mStartCount = 0;
    bool mFailed = false;
};
