// The broadcast control's behaviour, apart from its widgets: it publishes the application's
// rendered picture as a camera that other programs can open, through the Tessamo320 component.
//
// Starting links the component into the user's component folder (unless it is installed
// already), loads it, has it lend its two frame buffers and tells it whether other programs may
// connect. Each frame is copied into the component's buffers in turn (0, 1, 0, ...); stopping
// removes our link and unloads the component. The two buttons' states live in the user
// defaults, restored at launch and stored at quit.
//
// When the broadcast cannot start (no component, no loopback device to publish on), the reason
// is shown to the user, the rebroadcast button goes back off and nothing else changes. Main
// thread only.
#pragma once

#include "QVDigitizer/CoreResourceBundle.h"

#include "CoreG/BitmapContext.h"
#include "Tessamo320/Tessamo320.h"

#include <optional>
#include <string>

// What the control asks of the view that shows its two on/off buttons.
class NSUICamBroadcastButtons {
public:
    virtual ~NSUICamBroadcastButtons() = default;
    // Other programs may connect to the broadcast camera; shown only while broadcasting.
    virtual bool allowCameraButtonState() const = 0;
    virtual void setAllowCameraButtonState(bool on) = 0;
    virtual void setAllowCameraButtonHidden(bool hidden) = 0;
    // Broadcasting is wanted.
    virtual bool rebroadcastButtonState() const = 0;
    virtual void setRebroadcastButtonState(bool on) = 0;
    // Why the broadcast cannot go on, in words for the user; "" once it goes on again.
    virtual void showBroadcastProblem(const std::string& text) = 0;
};

// The user defaults the buttons' states are kept in, as integers.
class NSUICamBroadcastDefaults {
public:
    virtual ~NSUICamBroadcastDefaults() = default;
    // The integer under the key; empty when absent or not a number.
    virtual std::optional<long> integerForKey(const char* key) const = 0;
    // False when the value could not be stored.
    virtual bool setIntegerForKey(const char* key, long value) = 0;
};

class NSUICamBroadcaster {
public:
    static constexpr int NSUICamBroadcastControl_CameraWidth = 640;
    static constexpr int NSUICamBroadcastControl_CameraHeight = 480;
    static constexpr const char* kAllowCameraButtonKey = "_allowCameraButton";
    static constexpr const char* kRebroadcastButtonKey = "_rebroadcastButton";

    // Both are held, not owned, and must outlive the object.
    explicit NSUICamBroadcaster(NSUICamBroadcastButtons& buttons,
                                SharedCameraBundle& component = SharedCameraBundle::sComponent());
    NSUICamBroadcaster(const NSUICamBroadcaster&) = delete;
    NSUICamBroadcaster& operator=(const NSUICamBroadcaster&) = delete;

    bool areCameraConnectionAllowed() const { return mButtons.allowCameraButtonState(); }
    bool isBroadcastEnabled() const { return mButtons.rebroadcastButtonState(); }
    // True while the component's executable is loaded.
    bool isBroadcasting() const { return mComponent.IsLoaded(); }
    // The buffer the next frame goes to.
    int SharedCameraBufferNumber() const { return _SharedCameraBufferNumber; }

    // The rebroadcast button's action: starts or stops as its state asks.
    void broadcastButtonChanged();
    // The allow button's action: while broadcasting, tells the component.
    void cameraConnectChanged();

    void startBroadcasting();
    // While broadcasting: removes our link (which unloads the component). Hides the allow
    // button in any case.
    void stopBroadcasting();

    // Publishes a picture: 640 x 480 32-bit ARGB as it is, any other as stretched to 640 x 480
    // without keeping its proportions. Nothing happens unless broadcasting.
    void broadcastFrame(CoreGraphics::BitmapContext& frame);
    // Copies a 640 x 480 picture row by row into the current buffer and publishes it; the
    // buffer number flips also when nothing could be published. Other sizes are ignored.
    void broadcastFrame_WWWWxHHH(const CoreGraphics::BitmapContext& frame);
    // Stretches the picture into a 640 x 480 ARGB bitmap, then sends that.
    void broadcastFrame_XXXxYYY(CoreGraphics::BitmapContext& frame);

    // The two halves of a frame copy. The first sets the record's size, loads the component
    // when needed and asks it to lend the current buffer: true when it did. The second
    // publishes the buffer and flips the buffer number.
    bool get_SHARED_CAMERA_BUFFER(Tessamo320BufferRecord* record);
    void set_SHARED_CAMERA_BUFFER(const Tessamo320BufferRecord& record);
    // Loads the component when needed and tells it whether other programs may connect.
    void setComponentAllowCameraConnections(bool allowed);

    // Restores both buttons (allow on and rebroadcast off when absent), then starts.
    void applicationDidFinishLaunching(const NSUICamBroadcastDefaults& defaults);
    // Stops when broadcasting, then stores both buttons' states.
    void applicationWillTerminate(NSUICamBroadcastDefaults& defaults);

private:
    bool LoadComponent();
    // Shows why the broadcast cannot start, removes what the start did and turns it off.
    void AbandonStart(const std::string& why);
    // Shows a frame problem once when it begins, and clears it once frames flow again.
    void NoteFrameStatus(std::uint32_t status, bool delivered);

    NSUICamBroadcastButtons& mButtons;
    SharedCameraBundle& mComponent;
    int _SharedCameraBufferNumber = 0;
    // The problem the user was last shown; "" when none.
    std::string mShownProblem;
    // The 640 x 480 picture other sizes are stretched into, made on first use.
    CoreGraphics::BitmapContext mStretched;
};

// The words for the user for a component's failure status.
std::string NSUICamBroadcastProblemText(std::uint32_t status);
