// The broadcast control's view: a target-action view holding the two on/off buttons that drive
// the broadcast (NSUICamBroadcaster does the work) and a line that says why a broadcast could
// not start.
//
// - The rebroadcast button ("Broadcast") starts and stops the broadcast; the allow button
//   ("Allow connections") lets other programs connect, and shows only while broadcasting.
// - The control hears the application's launch and quit notices: at launch it restores both
//   buttons from the user defaults ("_allowCameraButton", default 1; "_rebroadcastButton",
//   default 0; a value that is not a whole number counts as absent) and starts broadcasting when
//   asked; at quit it stops and stores both states.
// - The camera view hands it each rendered frame with broadcastFrame; nothing happens unless
//   the control is broadcasting.
//
// Main thread only.
#pragma once

#include "AppKit/NSButton.h"
#include "AppKit/NSTextField.h"
#include "CocoaX/NSUITargetActionView.h"
#include "QVDigitizer/NSUICamBroadcaster.h"

#include <QPointer>

class NSUICamBroadcastControl : public NSUITargetActionView, private NSUICamBroadcastButtons {
    Q_OBJECT
public:
    static constexpr int NSUICamBroadcastControl_CameraWidth =
        NSUICamBroadcaster::NSUICamBroadcastControl_CameraWidth;
    static constexpr int NSUICamBroadcastControl_CameraHeight =
        NSUICamBroadcaster::NSUICamBroadcastControl_CameraHeight;

    // initWithFrame: the buttons along the top of the frame, the problem line below them.
    // `component` is the application's Tessamo320 unless a test gives another; it must outlive
    // the control.
    explicit NSUICamBroadcastControl(
        NSRect frame, QWidget* parent = nullptr,
        SharedCameraBundle& component = SharedCameraBundle::sComponent());
    ~NSUICamBroadcastControl() override;

    NSButton* allowCameraButton() const { return mAllowCameraButton; }
    NSButton* rebroadcastButton() const { return mRebroadcastButton; }
    // The problem the user is shown now; "" when none.
    QString broadcastProblem() const;

    Q_INVOKABLE bool areCameraConnectionAllowed() const;
    Q_INVOKABLE bool isBroadcastEnabled() const;
    Q_INVOKABLE bool isBroadcasting() const;
    // The buffer the next frame goes to (0 or 1).
    int sharedCameraBufferNumber() const;

    Q_INVOKABLE void startBroadcasting();
    Q_INVOKABLE void stopBroadcasting();
    // The camera view's call, once per rendered frame: 640 x 480 ARGB goes as it is, any other
    // picture stretched to 640 x 480. Nothing unless broadcasting; a frame that cannot be
    // delivered is dropped.
    void broadcastFrame(CoreGraphics::BitmapContext& frame);

    // The buttons' actions.
    Q_INVOKABLE void broadcastButtonChanged(QObject* sender);
    Q_INVOKABLE void cameraConnectChanged(QObject* sender);
    Q_INVOKABLE void setComponentAllowCameraConnections(bool allowed);

    // The application's launch and quit notices (the notification as sender).
    Q_INVOKABLE void applicationDidFinishLaunching(QObject* sender);
    Q_INVOKABLE void applicationWillTerminate(QObject* sender);

private:
    // NSUICamBroadcastButtons: what the broadcaster asks of the buttons.
    bool allowCameraButtonState() const override;
    void setAllowCameraButtonState(bool on) override;
    void setAllowCameraButtonHidden(bool hidden) override;
    bool rebroadcastButtonState() const override;
    void setRebroadcastButtonState(bool on) override;
    void showBroadcastProblem(const std::string& text) override;

    NSButton* mAllowCameraButton;
    NSButton* mRebroadcastButton;
    NSTextField* mProblemLine;
    NSUICamBroadcaster mBroadcaster;
};

// The standard user defaults as the broadcaster reads and writes them: integers, where a value
// that is not a whole number reads as absent.
class NSUICamBroadcastUserDefaults final : public NSUICamBroadcastDefaults {
public:
    std::optional<long> integerForKey(const char* key) const override;
    bool setIntegerForKey(const char* key, long value) override;
};

bool import_NSUICamBroadcastControl();
