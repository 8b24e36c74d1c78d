/*
 * Opens a camera through the sequence grabber and brings its pictures into an offscreen frame
 * buffer. Opening makes the buffer, then the component, then the video channel; StartRecord sets
 * up decompression before recording begins. Compressed frames then enter at OnThisDataProc and
 * DefaultDataProc decompresses them into the buffer. Idle has to be called repeatedly: it drives
 * the grabber, opens a camera when auto-open is on and drops one that has gone away. mVideoChannel
 * is the state shared by all of this, null while no camera is in use. QCameraGrabQGWorld supplies
 * the buffer, the decompression sequence and the status text.
 */
#include "QClasses/QCameraGrabber.h"

#include "CoreX/CoreCString.h"
#include "CoreX/CoreMachDebug.h"
#include "QuickTime/CaptureLimits.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/QuickDrawText.h"

#include <cstring>

using superclass_t = QSequenceGrabber;

namespace {

// A frame buffer larger than any camera delivers is refused before it is allocated.
bool IsFrameSizeAllowed(const QClasses::QRect& bounds)
{
    // Empty and inverted rectangles fail the first two tests; a side of exactly
    // kCaptureMaxFrameSide still passes.
    return bounds.Width() > 0 && bounds.Height() > 0 && bounds.Width() <= kCaptureMaxFrameSide &&
           bounds.Height() <= kCaptureMaxFrameSide;
}

} // namespace

// --- QCameraGrabberBase --------------------------------------------------------------------

OSErr QCameraGrabberBase::OnThisDataProc(SGChannel, Ptr data, SInt32 length, SInt32*, SInt32,
                                         TimeValue, SInt16)
{
    // Only the bytes and their length matter to the decompressor, so the other callback arguments
    // are dropped. The error goes back to the grabber.
    return DefaultDataProc(data, length);
}

bool QCameraGrabberBase::CreateFrameBuffer(const QClasses::QRect& bounds, OSType pixelFormat)
{
    if (!IsFrameSizeAllowed(bounds))
        return false;
    mFrameBufferRect = bounds;
    mFrameBufferPixelFormat = pixelFormat;
    return CreateFrameBufferSelf();
}

OSErr QCameraGrabberBase::OpenInitialize(const Rect& in_bounds, OSType inFrameBufferPixelFormat,
                                         const InputIterator* input)
{
    // The buffer comes first because the status text of the later steps is drawn into it, and
    // because a refused size should fail before the component is touched.
    if (!CoreVerify(CreateFrameBuffer(QClasses::QRect(in_bounds), inFrameBufferPixelFormat)))
        return paramErr;
    // Closing the component takes its channels with it.
    mVideoChannel = nullptr;
    OSErr err = superclass_t::OpenInitialize();
    if (err != noErr)
        return err;
    // No movie file is made: the null data reference and seqGrabDontMakeMovie leave the data proc
    // as the consumer of the frames.
    if (CoreVerifyOSErr(err = SetDataRef(nullptr, 0, seqGrabDontMakeMovie)) != noErr)
        return err;
    return OpenInitializeCamera(in_bounds, inFrameBufferPixelFormat, input);
}

OSErr QCameraGrabberBase::OpenInitializeCamera(const Rect& in_bounds,
                                               OSType inFrameBufferPixelFormat,
                                               const InputIterator* input)
{
    // One channel at a time: a channel left from an earlier open is disposed of before a new one
    // is requested.
    if (IsVideoChannelOpen())
        CloseVideoChannel();
    CoreVerify(!IsVideoChannelOpen());

    SGChannel channel = nullptr;
    OSErr err = NewChannelQuiet(VideoMediaType, channel);
    if (channel != nullptr) {
        DrawCameraStatusInFrameBuffer(kConnecting);
        (void)InitializeVideoChannel(channel, input);
        // Stored before the setup below, since SetChannelBounds refuses to work while
        // mVideoChannel is null.
        mVideoChannel = channel;
    }
    if (!CoreVerify(IsCameraOpen())) {
        DrawCameraStatusInFrameBuffer(kNoCamera);
        // A missing channel can come with noErr, so paramErr stands in; otherwise callers would
        // take the failure for an open camera and start recording.
        return err != noErr ? err : OSErr{paramErr};
    }
    if (CoreVerifyOSErr(err = InitializeSequenceGrabToOffscreenWorld(
                            QClasses::QRect(in_bounds), inFrameBufferPixelFormat)) != noErr)
        return AbandonCamera(err);
    // Prepares for recording without preview, matching the seqGrabRecord usage set on the channel.
    if (CoreVerifyOSErr(err = superclass_t::Prepare(false, true)) != noErr)
        return AbandonCamera(err);
    if (CoreVerifyOSErr(err = OpenInitializeSelf()) != noErr)
        return AbandonCamera(err);
    DrawCameraStatusInFrameBuffer(kConnected);
    return noErr;
}

OSErr QCameraGrabberBase::AbandonCamera(OSErr err)
{
    // A camera that opened but cannot be prepared or started (busy in another program, no format
    // it can deliver) must not count as open: the picture would stay on "connecting" and
    // auto-open would never try another camera. The sequence grabber passes it by at the next
    // open, so auto-open goes on down the list, to the test picture last.
    CoreCString device;
    CoreCString input;
    SInt16 number = 0;
    // The names must be read before the channel is closed, because they are asked of the open
    // channel.
    if (GetChannelDeviceAndInputNames(device, input, number) == noErr)
        CoreMachDebugLog("QCameraGrabberBase: camera %s (%s) did not start, error %d; trying the "
                         "next one\n",
                         device.c_str(), input.c_str(), err);
    // StopRecord gives an error when there is no channel or stopping fails. CloseVideoChannel
    // copes with both, as it does nothing to a null channel.
    if (StopRecord() != noErr)
        CloseVideoChannel();
    DrawCameraStatusInFrameBuffer(kNoCamera);
    return err;
}

OSErr QCameraGrabberBase::InitializeVideoChannel(SGChannel channel, const InputIterator* input)
{
    // Without a chosen input the channel keeps the device it picked by itself.
    if (input == nullptr)
        return noErr;
    CoreVerifyOSErr(BeginChannelSettingsChange(channel));
    OSErr err = noErr;
    // The device goes first because the input number counts within a device. A failed selection is
    // reported but does not stop the opening, since the caller ignores this result.
    if (CoreVerifyOSErr(err = SetChannelDevice(channel, input->deviceName)) == noErr)
        CoreVerifyOSErr(err = SetChannelDeviceInput(channel, input->input));
    CoreVerifyOSErr(ChannelChangedSource(channel));
    // Reached after a failed selection as well, so that the settings change begun above is ended
    // on every path.
    CoreVerifyOSErr(EndChannelSettingsChange(channel));
    return noErr;
}

OSErr QCameraGrabberBase::InitializeSequenceGrabToOffscreenWorld(const QClasses::QRect& in_bounds,
                                                                 OSType inFrameBufferPixelFormat)
{
    // After OpenInitialize this is a second request for the same size and format.
    // QCameraGrabQGWorld then keeps its world, so the status text already drawn is not lost.
    if (!CoreVerify(CreateFrameBuffer(in_bounds, inFrameBufferPixelFormat)))
        return paramErr;
    OSErr err = noErr;
    // The frame buffer becomes the grabber's world before the bounds are set, since channel bounds
    // are expressed in that world's coordinates.
    if (CoreVerifyOSErr(
            err = superclass_t::SetGWorld(GetFrameBufferGWorldPtr(), GetMainDevice())) != noErr)
        return err;
    if (CoreVerifyOSErr(err = SetChannelBounds(mFrameBufferRect)) != noErr)
        return err;
    if (CoreVerifyOSErr(err = SetChannelUsage(VideoChannel(), seqGrabRecord)) != noErr)
        return err;
    if (CoreVerifyOSErr(err = SetThisDataProc()) != noErr)
        return err;
    return noErr;
}

void QCameraGrabberBase::CloseVideoChannel()
{
    // With the component closed the channel has gone with it, so the pointer is only forgotten;
    // disposing of it then would use a dead channel.
    if (mVideoChannel != nullptr && mComponent != nullptr)
        DisposeChannel(mVideoChannel);
    mVideoChannel = nullptr;
}

OSErr QCameraGrabberBase::SetChannelBounds(const Rect& bounds)
{
    if (mComponent == nullptr || mVideoChannel == nullptr)
        return paramErr;
    return superclass_t::SetChannelBounds(mVideoChannel, bounds);
}

OSErr QCameraGrabberBase::GetVideoSampleDescription(QImageDescription& description)
{
    if (!IsCameraOpen())
        return paramErr;
    // Starts as an empty block because the grabber resizes the handle to fit the description.
    Handle h = NewHandle(0);
    if (h == nullptr)
        return memFullErr;
    const OSErr err = GetChannelSampleDescription(mVideoChannel, h);
    if (err != noErr) {
        DisposeHandle(h);
        return err;
    }
    // From here the handle is left to the description. Only the error path above disposes of it.
    description.Construct(reinterpret_cast<ImageDescriptionHandle>(h), true);
    DumpRelevantInfoToLog();
    return noErr;
}

OSErr QCameraGrabberBase::InitializeDecompressionToOffscreenWorld()
{
    // QRect takes top, left, bottom, right, so a camera image 640 wide and 480 high becomes (0, 0,
    // 480, 640).
    const QClasses::QRect camera(0, 0, mCameraImageDesc.Height(), mCameraImageDesc.Width());
    return BeginDecompressionSequence(mCameraImageDesc, camera, mFrameBufferRect);
}

OSErr QCameraGrabberBase::StartRecord()
{
    OSErr err = noErr;
    // The order is fixed: the sample description gives the camera's image size and format, the
    // decompression sequence is built from it, and the sequence must exist before recording
    // delivers the first frame.
    if (CoreVerifyOSErr(err = GetVideoSampleDescription(mCameraImageDesc)) != noErr)
        return AbandonCamera(err);
    if (CoreVerifyOSErr(err = InitializeDecompressionToOffscreenWorld()) != noErr)
        return AbandonCamera(err);
    if (CoreVerifyOSErr(err = superclass_t::StartRecord()) != noErr)
        return AbandonCamera(err);
    return noErr;
}

OSErr QCameraGrabberBase::StopRecord()
{
    if (mVideoChannel == nullptr)
        return paramErr;
    const OSErr err = Stop();
    // The channel is closed only once the grabber has stopped. On an error it stays open and the
    // caller decides what to do.
    if (err == noErr)
        CloseVideoChannel();
    return err;
}

void QCameraGrabberBase::Close()
{
    CloseIF();
    // Closing the component already took the channel, so the pointer is cleared without
    // DisposeChannel.
    mVideoChannel = nullptr;
}

OSErr QCameraGrabberBase::Idle()
{
    OSErr err = noErr;
    if (!IsCameraOpen()) {
        // Opening reuses the stored frame rectangle and pixel format, so nothing can be opened
        // until a frame buffer exists. Having no camera is not an error here.
        if (!IsFrameBufferConstructed() || !mAutoOpenCameraPluggedIn)
            return noErr;
        if ((err = OpenCameraInput(nullptr)) != noErr)
            return err;
    }
    err = superclass_t::Idle();
    if (err == noDeviceForChannel) {
        // The camera went away: give up its channel so that auto-open can find another one (or
        // the same one once it is back) instead of idling a dead channel forever.
        CoreVerifyOSErr(err);
        (void)StopRecord();
        DrawCameraStatusInFrameBuffer(kNoCamera);
    }
    return err;
}

OSErr QCameraGrabberBase::OpenCameraInput(const InputIterator* input)
{
    OSErr result = noErr;
    // Three cases follow: no component, so everything is opened; a camera already running, so it
    // is switched or, without an input, left alone; a component without a camera, so only the
    // channel is opened.
    if (mComponent == nullptr) {
        result = OpenInitialize(mFrameBufferRect, mFrameBufferPixelFormat, input);
        // A camera opened here must also record, or its picture would stay frozen.
        if (result == noErr)
            CoreVerifyOSErr(result = QCameraGrabberBase::StartRecord());
        return result;
    }
    if (IsCameraOpen())
        return input != nullptr ? SwitchToCamera(*input) : OSErr{noErr};
    if ((result = OpenInitializeCamera(mFrameBufferRect, mFrameBufferPixelFormat, input)) != noErr)
        return result;
    CoreVerifyOSErr(result = QCameraGrabberBase::StartRecord());
    return result;
}

OSErr QCameraGrabberBase::SwitchToCamera(const InputIterator& camera_input)
{
    // Choosing the camera already in use is refused with paramErr before anything is stopped, so
    // the picture runs on.
    if (IsThisTheCurrentCamera(camera_input))
        return paramErr;
    {
        // All checks on the requested input happen while the old camera still records, so a bad
        // request leaves it running. The list's scope ends before the channel it came from is
        // closed.
        QSGDeviceList deviceList;
        if (!GetActiveCameraDeviceList(deviceList))
            return paramErr;
        if (!CoreVerify(deviceList.IsValidDeviceInput(camera_input)))
            return paramErr;
        if (!CoreVerify(!camera_input.IsDeviceEmpty()) || camera_input.deviceName[0] == 0)
            return paramErr;
    }
    OSErr result = noErr;
    if (CoreVerifyOSErr(result = StopRecord()) != noErr)
        return result;
    // Tested separately because QCameraGrabQGWorld::StopRecord returns the result of ending the
    // decompression sequence, which can be noErr although the grabber did not stop and the channel
    // is still open.
    if (IsCameraOpen())
        return paramErr;
    // OpenInitialize takes the rectangle by reference and writes the member while creating the
    // buffer, so it is given copies.
    const QClasses::QRect useFrameBufferRect = mFrameBufferRect;
    const OSType usePixelFormat = mFrameBufferPixelFormat;
    if (CoreVerifyOSErr(
            result = OpenInitialize(useFrameBufferRect, usePixelFormat, &camera_input)) != noErr) {
        CoreMachDebugLog("QCameraGrabberBase::SwitchCameraInputTo ERROR SWITCHING %s",
                         camera_input.GetNameForUI().c_str());
        return result;
    }
    CoreVerifyOSErr(result = StartRecord());
    return result;
}

bool QCameraGrabberBase::GetActiveCameraDeviceList(QSGDeviceList& list)
{
    // Emptied first, so that an early exit cannot leave the caller with the devices of an earlier
    // call.
    list.DisposeIF();
    if (mVideoChannel == nullptr || mComponent == nullptr)
        return false;
    if (GetChannelDeviceList(mVideoChannel, sgDeviceListIncludeInputs, list) != noErr)
        return false;
    SInt16 count = 0;
    return list.IsValid() && list.GetDeviceNameCount(count) && count > 0;
}

bool QCameraGrabberBase::GetCameraInputList(QSGDeviceList& list)
{
    if (mVideoChannel != nullptr)
        return GetActiveCameraDeviceList(list);
    list.DisposeIF();
    if (!CoreVerifyNil(mComponent))
        return false;
    SGChannel channel = nullptr;
    // With no camera open, a temporary channel is made just to ask for the devices. It is disposed
    // of before the result is looked at, so a failed query does not leak it.
    if (NewChannelQuiet(VideoMediaType, channel) != noErr)
        return false;
    const OSErr err = GetChannelDeviceList(channel, sgDeviceListIncludeInputs, list);
    DisposeChannel(channel);
    SInt16 count = 0;
    return err == noErr && list.GetDeviceNameCount(count) && count > 0;
}

SInt16 QCameraGrabberBase::GetCameraCount()
{
    QSGDeviceList list;
    if (!GetActiveCameraDeviceList(list))
        return 0;
    SInt16 count = 0;
    InputIterator it;
    // Counts inputs, not devices: one device with two inputs and one with a single input make 3.
    // The result is 0 while no camera is open.
    for (bool more = list.GetFirstInput(it); more; more = list.GetNextInput(it))
        ++count;
    return count;
}

OSErr QCameraGrabberBase::GetChannelDeviceAndInputNames(CoreCString& device, CoreCString& input,
                                                        SInt16& number)
{
    // Cleared even when the call fails, while device and input are written only on success.
    number = 0;
    Str255 deviceName{};
    Str255 inputName{};
    if (!IsCameraOpen())
        return paramErr;
    const OSErr err =
        superclass_t::GetChannelDeviceAndInputNames(mVideoChannel, deviceName, inputName, &number);
    if (err != noErr)
        return err;
    device = static_cast<ConstStringPtr>(deviceName);
    input = static_cast<ConstStringPtr>(inputName);
    return noErr;
}

bool QCameraGrabberBase::GetCurrentCamera(InputIterator& it)
{
    it.Empty();
    if (!IsCameraOpen())
        return false;
    QSGDeviceList list;
    if (!GetActiveCameraDeviceList(list))
        return false;
    Str255 deviceName{};
    Str255 inputName{};
    SInt16 number = 0;
    if (superclass_t::GetChannelDeviceAndInputNames(mVideoChannel, deviceName, inputName,
                                                    &number) != noErr)
        return false;
    // Device names are unique in the list (repeats carry a number), so the device name and the
    // input number name the camera; the input name is taken from the list.
    SInt16 count = 0;
    list.GetDeviceNameCount(count);
    for (SInt16 d = 0; d < count; ++d) {
        Str63 name{};
        // Both names are Pascal strings with the length in byte 0. For "Cam" the lengths 3 and 3
        // must agree before the three characters are compared, which keeps a name from matching a
        // longer one that starts the same way.
        if (!list.GetDeviceName(name, d) || name[0] != deviceName[0] ||
            std::memcmp(name + 1, deviceName + 1, name[0]) != 0)
            continue;
        InputIterator found;
        found.device = d;
        found.input = number;
        // The input number came from the channel, so it is checked against the list before its
        // names are looked up. The caller's iterator is filled only after both succeed.
        if (!list.IsValidDeviceInput(found) || !list.GetDeviceInputNames(found))
            return false;
        it = found;
        return true;
    }
    return false;
}

bool QCameraGrabberBase::IsThisTheCurrentCamera(const InputIterator& other)
{
    InputIterator current;
    return GetCurrentCamera(current) && current == other;
}

bool QCameraGrabberBase::GetFirstCamera(InputIterator& it)
{
    QSGDeviceList list;
    return GetActiveCameraDeviceList(list) && list.GetFirstInput(it);
}

bool QCameraGrabberBase::GetLastCamera(InputIterator& it)
{
    QSGDeviceList list;
    return GetActiveCameraDeviceList(list) && list.GetLastInput(it);
}

bool QCameraGrabberBase::GetNextCamera(InputIterator& it)
{
    QSGDeviceList list;
    return GetActiveCameraDeviceList(list) && list.GetNextInput(it);
}

bool QCameraGrabberBase::GetPrevCamera(InputIterator& it)
{
    QSGDeviceList list;
    return GetActiveCameraDeviceList(list) && list.GetPrevInput(it);
}

bool QCameraGrabberBase::GetCameraWithDeviceInputName(InputIterator& it, const char* name)
{
    if (name == nullptr)
        return false;
    Str63 pascal{};
    // Str63 holds a length byte and at most 63 characters, hence the limit.
    CoreCString::AssignTo(pascal, 63, name);
    QSGDeviceList list;
    return GetActiveCameraDeviceList(list) && list.FindInputNamed(pascal, it);
}

bool QCameraGrabberBase::UseNextCamera()
{
    // With a single input the only candidate would be the current camera, which SwitchToCamera
    // refuses.
    if (GetCameraCount() < 2)
        return false;
    InputIterator currentCamera;
    if (!GetCurrentCamera(currentCamera) && !GetLastCamera(currentCamera))
        return false;
    if (!GetNextCamera(currentCamera))
        return false;
    return CoreVerifyOSErr(SwitchToCamera(currentCamera)) == noErr;
}

bool QCameraGrabberBase::UsePrevCamera()
{
    if (GetCameraCount() < 2)
        return false;
    InputIterator currentCamera;
    if (!GetCurrentCamera(currentCamera) && !GetFirstCamera(currentCamera))
        return false;
    if (!GetPrevCamera(currentCamera))
        return false;
    return CoreVerifyOSErr(SwitchToCamera(currentCamera)) == noErr;
}

void QCameraGrabberBase::DumpRelevantInfoToLog()
{
    CoreCString device;
    CoreCString input;
    SInt16 number = 0;
    if (GetChannelDeviceAndInputNames(device, input, number) != noErr)
        return;
    CoreMachDebugLog(
        "QCameraGrabberBase::GetVideoSampleDescription deviceName:%s inputName%s inputNumber:%d\n",
        device.c_str(), input.c_str(), number);
}

void QCameraGrabberBase::DebugDumpDeviceInputNames()
{
    QSGDeviceList list;
    // Uses the list that also works without an open camera, so the inputs can be logged before one
    // is chosen.
    if (!GetCameraInputList(list))
        return;
    InputIterator it;
    for (bool more = list.GetFirstInput(it); more; more = list.GetNextInput(it))
        CoreMachDebugLog("DAveZuzudivir::ChannelDialogBox deviceInput:%s\n",
                         it.GetNameForUI().c_str());
}

// --- QCameraGrabQGWorld --------------------------------------------------------------------

bool QCameraGrabQGWorld::CreateFrameBuffer(const QClasses::QRect& bounds, OSType pixelFormat)
{
    if (!IsFrameSizeAllowed(bounds))
        return false; // the frame buffer in place, if any, stays
    // A world of the same size and format is reused, and any other is disposed of before the new
    // one is allocated. The rectangle and format members change only once a world exists, so a
    // failed allocation keeps their previous values.
    if (mGWorld.IsConstructed() && !mGWorld.IsSizePixelFormat(bounds, pixelFormat))
        mGWorld.DisposeIF();
    if (!mGWorld.IsConstructed())
        mGWorld.Construct(QClasses::QSize(bounds.Width(), bounds.Height()), pixelFormat);
    if (!mGWorld.IsConstructed())
        return false;
    mFrameBufferRect = bounds;
    mFrameBufferPixelFormat = pixelFormat;
    return CreateFrameBufferSelf();
}

bool QCameraGrabQGWorld::GetFrameBufferImageDescription(QImageDescription& out) const
{
    return mGWorld.IsConstructed() && mGWorld.GetImageDescription(out, true);
}

OSErr QCameraGrabQGWorld::BeginDecompressionSequence(const QImageDescription& description,
                                                     const QClasses::QRect& camera,
                                                     const QClasses::QRect&)
{
    if (!mGWorld.IsConstructed() || !description.IsConstructed())
        return paramErr;
    // The frame buffer's own bounds, so that a frame rectangle placed away from the origin still
    // maps onto the world.
    const QClasses::QRect target = mGWorld.Bounds();
    MatrixRecord matrix;
    // Scales the whole camera picture onto the whole world: 640 by 480 into 320 by 240 halves both
    // sides. The two directions scale independently, so a different aspect ratio stretches the
    // picture.
    RectMatrix(&matrix, &camera, &target);
    return mDecomSeq.DecompressSequenceBegin(
        description.GetImageDescriptionHandle(), mGWorld.GetGWorldPtr(), nullptr, nullptr, &matrix,
        srcCopy, nullptr, 0, codecMaxQuality, bestFidelityCodec);
}

OSErr QCameraGrabQGWorld::DefaultDataProc(char* in_data, SInt32 in_data_size)
{
    OSErr err = noErr;
    CoreVerifyOSErr(err = mDecomSeq.DecompressSequenceFrameS(in_data, in_data_size));
    return err;
}

OSErr QCameraGrabQGWorld::StopRecord()
{
    (void)QCameraGrabberBase::StopRecord();
    OSErr result = noErr;
    CoreVerifyOSErr(result = mDecomSeq.SequenceEnd());
    return result;
}

void QCameraGrabQGWorld::Close()
{
    QCameraGrabberBase::Close();
    // The sequence decompresses into mGWorld, so it goes before the world does, and the grabber
    // that feeds it is closed before both.
    mDecomSeq.DisposeIF();
    mGWorld.DisposeIF();
}

const char* QCameraGrabQGWorld::CameraStatusText(CameraStatus status)
{
    switch (status) {
    case kConnecting:
        return "C O N N E C T I N G";
    case kConnected:
        return "C O N N E C T E D";
    // Covers kNoCamera and any value without a text of its own.
    default:
        return "N O   C A M E R A";
    }
}

void QCameraGrabQGWorld::DrawCameraStatusInFrameBuffer(CameraStatus status)
{
    if (!mGWorld.IsConstructed())
        return;
    // The QuickDraw calls below draw into the current port, so the world has to be selected before
    // the colour is set.
    TQDrawInto<QGWorld> drawInto(mGWorld);
    const RGBColor grey{0xE000, 0xE000, 0xE000};
    RGBForeColor(&grey);
    const QClasses::QRect at = mFrameBufferRect.GetCenteredRectScaled(0.5f);
    // The pen position is the left end of the text's baseline.
    MoveTo(at.left, at.bottom);
    Str255 text{};
    // DrawString needs a Pascal string, and 255 is what Str255 can hold after its length byte.
    CoreCString::AssignTo(text, 255, CameraStatusText(status));
    DrawString(text);
}
