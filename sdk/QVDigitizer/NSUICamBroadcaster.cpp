/*
 * Carries rendered pictures to a loadable camera component and keeps two buttons and a problem
 * line in step with it. A start links and loads the component, asks it for both buffers, then
 * passes on the connection setting; if a step it depends on fails, the start is undone and the
 * reason shown. Each frame is brought to 640 x 480 if needed, copied into the current buffer,
 * published, and the buffer number flips. Whether a broadcast runs is not stored here but read
 * from the component being loaded, so whatever loads or unloads it also changes that answer.
 */
#include "QVDigitizer/NSUICamBroadcaster.h"

#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cstring>

namespace {

// Links are made and removed in this one folder, while loading also accepts a component found in
// the system or local folder.
constexpr CFBaseDLL::Location kUserComponents = CFBaseDLL::kLocationUserQuickTimeComponents;

const char* const kComponentMissing =
    "The broadcast camera cannot start: its component Tessamo320.component was not found.";
const char* const kComponentLendsNothing =
    "The broadcast camera cannot start: its component lends no frame buffers.";

} // namespace

std::string NSUICamBroadcastProblemText(std::uint32_t status)
{
    // Each text must be non-empty, because an empty string stands for "no problem" in
    // mShownProblem and on the problem line. A status without a case of its own gets the general
    // wording.
    switch (status) {
    case kTessamo320StatusNoLoopbackDevice:
        return "There is no V4L2 loopback device to show the picture as a camera. Create one "
               "with the v4l2loopback kernel module, for example: sudo modprobe v4l2loopback "
               "card_label=Tessamo exclusive_caps=1";
    case kTessamo320StatusDeviceUnavailable:
        return "No V4L2 loopback device could be used: each one is in use by another program, "
               "or this user may not open it.";
    case kTessamo320StatusDeviceLost:
        return "The V4L2 loopback device stopped taking the picture.";
    case kTessamo320StatusNoMemory:
        return "There is not enough memory for the broadcast camera's frame buffers.";
    default:
        return "The broadcast camera component could not lend a frame buffer.";
    }
}

NSUICamBroadcaster::NSUICamBroadcaster(NSUICamBroadcastButtons& buttons,
                                       SharedCameraBundle& component)
    : mButtons(buttons), mComponent(component)
{
}

bool NSUICamBroadcaster::LoadComponent()
{
    return mComponent.LoadFromLocations({CFBaseDLL::kLocationUserQuickTimeComponents,
                                         CFBaseDLL::kLocationSystemQuickTimeComponents,
                                         CFBaseDLL::kLocationLocalQuickTimeComponents});
}

void NSUICamBroadcaster::broadcastButtonChanged()
{
    // Compares what the button asks for with what is running, so a call that finds the two in
    // agreement neither restarts nor stops anything.
    const bool wanted = isBroadcastEnabled();
    if (wanted && !isBroadcasting())
        startBroadcasting();
    else if (!wanted && isBroadcasting())
        stopBroadcasting();
}

void NSUICamBroadcaster::cameraConnectChanged()
{
    // Passing the setting on loads the component, and a loaded component counts as broadcasting.
    // Without this check, a change of the allow button alone would make isBroadcasting() true.
    // Nothing is lost by skipping it, since a start reads the button's state itself.
    if (isBroadcasting())
        setComponentAllowCameraConnections(areCameraConnectionAllowed());
}

void NSUICamBroadcaster::setComponentAllowCameraConnections(bool allowed)
{
    if (!LoadComponent())
        return;
    const Tessamo320ConnectionRecord record{sizeof(Tessamo320ConnectionRecord),
                                            static_cast<std::uint16_t>(allowed ? 1 : 0), 0};
    mComponent.Call<int, const Tessamo320ConnectionRecord*>(
        SharedCameraBundle::kCameraComponentFunction, &record);
}

bool NSUICamBroadcaster::get_SHARED_CAMERA_BUFFER(Tessamo320BufferRecord* record)
{
    if (!CoreVerifyNil(record))
        return false;
    record->size = sizeof(Tessamo320BufferRecord);
    Tessamo320GetBufferFunction* getBuffer = nullptr;
    if (!LoadComponent() ||
        !mComponent.GetFunctionPointer(SharedCameraBundle::kCameraComponentFunction0, getBuffer))
        return false;
    return getBuffer(_SharedCameraBufferNumber, record) != 0;
}

void NSUICamBroadcaster::set_SHARED_CAMERA_BUFFER(const Tessamo320BufferRecord& record)
{
    if (LoadComponent())
        mComponent.Call<int, void*>(SharedCameraBundle::kCameraComponentFunction1,
                                    record.baseAddress);
    // The flip stands outside the load check, so the number goes 0, 1, 0 even when the component
    // could not be called.
    _SharedCameraBufferNumber = _SharedCameraBufferNumber == 0 ? 1 : 0;
}

void NSUICamBroadcaster::startBroadcasting()
{
    // Reset before the button is looked at, so the number returns to 0 even when no broadcast is
    // wanted.
    _SharedCameraBufferNumber = 0;
    if (!isBroadcastEnabled())
        return;
    // A failed installation is not the end of the start: the component may still load from one of
    // the other folders, and only a failed load gives up.
    CoreVerify(mComponent.InstallLocation(SharedCameraBundle::Install, kUserComponents));
    if (!LoadComponent()) {
        AbandonStart(kComponentMissing);
        return;
    }
    Tessamo320GetBufferFunction* getBuffer = nullptr;
    if (!mComponent.GetFunctionPointer(SharedCameraBundle::kCameraComponentFunction0, getBuffer)) {
        AbandonStart(kComponentLendsNothing);
        return;
    }
    Tessamo320BufferRecord record{};
    record.size = sizeof record;
    // Buffer 0 is asked first: a component with nowhere to publish says so here, before the
    // start has changed anything the user can see.
    if (getBuffer(0, &record) == 0) {
        AbandonStart(NSUICamBroadcastProblemText(record.status));
        return;
    }
    // The result is not checked here. Each frame asks for its buffer again, so a refusal of buffer
    // 1 shows up when the second frame is sent.
    getBuffer(1, &record);
    setComponentAllowCameraConnections(areCameraConnectionAllowed());
    mButtons.setAllowCameraButtonHidden(false);
    // Counts as a delivery, which clears a message left by an earlier failed start.
    NoteFrameStatus(kTessamo320StatusOK, true);
}

void NSUICamBroadcaster::AbandonStart(const std::string& why)
{
    CoreMachDebugLog("NSUICamBroadcastControl: %s\n", why.c_str());
    // Removes the link this start made, if any, and unloads the component.
    (void)mComponent.InstallLocation(SharedCameraBundle::UnInstall, kUserComponents);
    // With the button off, a quit after this stores 0, and the next launch does not try again
    // unless the user turns it back on.
    mButtons.setRebroadcastButtonState(false);
    mButtons.setAllowCameraButtonHidden(true);
    // Remembered so that the next successful start or frame knows there is a message to clear.
    mShownProblem = why;
    mButtons.showBroadcastProblem(why);
}

void NSUICamBroadcaster::stopBroadcasting()
{
    // Without a link of ours (the component is installed in the system's folder, or is the
    // user's own file) there is nothing to remove; the component is unloaded all the same.
    if (isBroadcasting() &&
        !mComponent.InstallLocation(SharedCameraBundle::UnInstall, kUserComponents))
        CoreMachDebugLog("NSUICamBroadcastControl: no link of ours to remove\n");
    mButtons.setAllowCameraButtonHidden(true);
}

void NSUICamBroadcaster::NoteFrameStatus(std::uint32_t status, bool delivered)
{
    if (delivered) {
        if (!mShownProblem.empty()) {
            mShownProblem.clear();
            mButtons.showBroadcastProblem(mShownProblem);
        }
        return;
    }
    // Problems are compared by their text, not their status. A device lost for 100 frames is
    // logged and shown once, and two statuses that share the general wording count as one problem.
    const std::string text = NSUICamBroadcastProblemText(status);
    if (text == mShownProblem)
        return;
    CoreMachDebugLog("NSUICamBroadcastControl: %s\n", text.c_str());
    mShownProblem = text;
    mButtons.showBroadcastProblem(text);
}

void NSUICamBroadcaster::broadcastFrame(CoreGraphics::BitmapContext& frame)
{
    if (!isBroadcasting())
        return;
    // Only 32-bit words can go to the component's rows as they are; anything else is drawn.
    const int type = frame.GetBitmapType();
    const bool asItIs = frame.Width() == NSUICamBroadcastControl_CameraWidth &&
                        frame.Height() == NSUICamBroadcastControl_CameraHeight &&
                        (type == CoreGraphics::BitmapType_Device_ARGB ||
                         type == CoreGraphics::BitmapType_Device_XRGB);
    if (asItIs)
        broadcastFrame_WWWWxHHH(frame);
    else
        broadcastFrame_XXXxYYY(frame);
}

void NSUICamBroadcaster::broadcastFrame_XXXxYYY(CoreGraphics::BitmapContext& frame)
{
    if (!mStretched.IsConstructed() &&
        !CoreVerify(mStretched.Construct(NSUICamBroadcastControl_CameraWidth,
                                         NSUICamBroadcastControl_CameraHeight,
                                         CoreGraphics::BitmapType_Device_ARGB)))
        return;
    const CGRect whole =
        CGRectMake(0, 0, NSUICamBroadcastControl_CameraWidth, NSUICamBroadcastControl_CameraHeight);
    // The bitmap is reused from frame to frame, so without clearing, the previous picture would
    // show through transparent parts of the new one. If the frame has no bitmap, the cleared
    // picture is what gets sent.
    CGContextClearRect(mStretched.GetCGContext(), whole);
    if (CoreVerify(frame.IsConstructed()))
        frame.Draw(mStretched.GetCGContext(), whole);
    broadcastFrame_WWWWxHHH(mStretched);
}

void NSUICamBroadcaster::broadcastFrame_WWWWxHHH(const CoreGraphics::BitmapContext& frame)
{
    const std::uint8_t* pixels = frame.Bytes();
    const std::size_t frameRowBytes = frame.RowBytes();
    if (pixels == nullptr || frameRowBytes == 0 || frame.Height() == 0 ||
        frame.Width() != NSUICamBroadcastControl_CameraWidth ||
        frame.Height() != NSUICamBroadcastControl_CameraHeight)
        return;
    if (!LoadComponent())
        return;
    Tessamo320BufferRecord record{};
    record.size = sizeof record;
    // A buffer without an address or rows would be written through blindly: refuse it as if
    // none was lent.
    if (!get_SHARED_CAMERA_BUFFER(&record) || record.baseAddress == nullptr ||
        record.rowBytes == 0) {
        // Returning here leaves the buffer number alone, so the next frame asks for the same
        // buffer again.
        NoteFrameStatus(record.status, false);
        return;
    }
    auto* buffer = static_cast<std::uint8_t*>(record.baseAddress);
    // The two pictures may pad their rows differently, so each side steps by its own row length
    // and the shorter one limits the copy. With frame rows of 2560 bytes and buffer rows of 2624,
    // each row copies 2560 bytes and the last 64 stay untouched.
    const std::size_t bytes = std::min(frameRowBytes, record.rowBytes);
    for (std::size_t row = 0; row < static_cast<std::size_t>(NSUICamBroadcastControl_CameraHeight);
         ++row)
        std::memcpy(buffer + row * record.rowBytes, pixels + row * frameRowBytes, bytes);
    set_SHARED_CAMERA_BUFFER(record);
    NoteFrameStatus(kTessamo320StatusOK, true);
}

void NSUICamBroadcaster::applicationDidFinishLaunching(const NSUICamBroadcastDefaults& defaults)
{
    // Both states must be set before the start, which reads them back from the buttons. An absent
    // value means on here and off for the rebroadcast button; a stored 0 is off, and any other
    // number is on.
    mButtons.setAllowCameraButtonState(defaults.integerForKey(kAllowCameraButtonKey).value_or(1) !=
                                       0);
    mButtons.setRebroadcastButtonState(defaults.integerForKey(kRebroadcastButtonKey).value_or(0) !=
                                       0);
    startBroadcasting();
}

void NSUICamBroadcaster::applicationWillTerminate(NSUICamBroadcastDefaults& defaults)
{
    // Stopping hides the allow button but changes neither button's state, so the values stored
    // below are still the user's choices.
    if (isBroadcasting())
        stopBroadcasting();
    CoreVerify(
        defaults.setIntegerForKey(kAllowCameraButtonKey, areCameraConnectionAllowed() ? 1 : 0));
    CoreVerify(defaults.setIntegerForKey(kRebroadcastButtonKey, isBroadcastEnabled() ? 1 : 0));
}
