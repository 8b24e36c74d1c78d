/*
 * Owns one sequence grabber component and forwards calls to it and its channels. OpenInitialize
 * must succeed in opening the component before the other calls can work; until then, and again
 * after CloseIF, they return paramErr. Results from the component are narrowed to OSErr and passed
 * back to the caller. Callbacks travel the other way: static procedures recover the object from
 * the reference constant and call its member handler.
 */
#include "QClasses/QSequenceGrabber.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/QSGDeviceList.h"

#include <cstdint>

QSequenceGrabber::~QSequenceGrabber()
{
    CloseIF();
}

// Accepts the data without storing it and leaves the offset untouched; noErr tells the grabber to
// carry on.
OSErr QSequenceGrabber::OnThisDataProc(SGChannel, Ptr, SInt32, SInt32*, SInt32, TimeValue, SInt16)
{
    return noErr;
}

OSErr QSequenceGrabber::sDataProc(SGChannel channel, Ptr data, SInt32 length, SInt32* offset,
                                  SInt32 channelRefCon, TimeValue time, SInt16 writeType,
                                  SRefCon refCon)
{
    // The cast is valid only if the registered constant was a QSequenceGrabber pointer, as
    // SetThisDataProc passes; a null one is reported and refused with paramErr.
    auto* refCon_pThis = static_cast<QSequenceGrabber*>(refCon);
    if (!CoreVerify(refCon_pThis))
        return paramErr;
    return refCon_pThis->OnThisDataProc(channel, data, length, offset, channelRefCon, time,
                                        writeType);
}

bool QSequenceGrabber::OnThisModalDialogFilter(DialogRef, EventRecord*, SInt16*)
{
    // False leaves the event to the dialog's normal handling.
    return false;
}

Boolean QSequenceGrabber::sModalDialogFilter(DialogRef dialog, EventRecord* event, SInt16* itemHit,
                                             void* refCon)
{
    auto* refCon_pThis = static_cast<QSequenceGrabber*>(refCon);
    if (!CoreVerify(refCon_pThis))
        return false;
    return refCon_pThis->OnThisModalDialogFilter(dialog, event, itemHit);
}

// Whoever installs this filter must give a QSequenceGrabber pointer as its refCon, because
// sModalDialogFilter casts it back without any type check.
const ModalFilterYDProcPtr QSequenceGrabber::sModalDialogFilterProcPtr =
    &QSequenceGrabber::sModalDialogFilter;

bool QSequenceGrabber::DefaultWindowModalDialogFilter(WindowRef window, DialogRef dialog,
                                                      EventRecord* event, SInt16*)
{
    // The null test has to come first, as the other two read the event. Only an update event whose
    // message equals the dialog's address goes further.
    if (event == nullptr || event->what != updateEvt ||
        event->message != reinterpret_cast<std::uintptr_t>(dialog))
        return false;
    // Nothing is drawn between the two calls: BeginUpdate clears the window's update region, which
    // would otherwise keep raising update events.
    BeginUpdate(window);
    EndUpdate(window);
    return true;
}

SeqGrabComponent QSequenceGrabber::OpenComponent()
{
    return OpenDefaultSequenceGrabber();
}

OSErr QSequenceGrabber::OpenInitialize()
{
    // Closing first keeps a second call from losing the component already held.
    CloseIF();
    if (!CoreVerify(mComponent = OpenComponent()))
        return paramErr;
    OSErr err = noErr;
    // A failed Initialize is logged and returned, but the component stays open and held until
    // CloseIF or the destructor.
    CoreVerifyOSErr(err = Initialize());
    return err;
}

OSErr QSequenceGrabber::Initialize()
{
    if (!CoreVerifyNil(mComponent))
        return paramErr;
    return static_cast<OSErr>(SGInitialize(mComponent));
}

OSErr QSequenceGrabber::SetDataRef(Handle dataRef, OSType dataRefType, SInt32 whereFlags)
{
    if (!CoreVerifyNil(mComponent))
        return paramErr;
    return static_cast<OSErr>(SGSetDataRef(mComponent, dataRef, dataRefType, whereFlags));
}

OSErr QSequenceGrabber::SetGWorld(CGrafPtr port, GDHandle device)
{
    // The port is required, while `device` is passed on unchecked.
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(port))
        return paramErr;
    return static_cast<OSErr>(SGSetGWorld(mComponent, port, device));
}

OSErr QSequenceGrabber::Prepare(bool forPreview, bool forRecord)
{
    if (!CoreVerifyNil(mComponent))
        return paramErr;
    return static_cast<OSErr>(SGPrepare(mComponent, forPreview, forRecord));
}

OSErr QSequenceGrabber::StartRecord()
{
    if (!CoreVerifyNil(mComponent))
        return paramErr;
    return static_cast<OSErr>(SGStartRecord(mComponent));
}

OSErr QSequenceGrabber::Stop()
{
    if (!CoreVerifyNil(mComponent))
        return paramErr;
    return static_cast<OSErr>(SGStop(mComponent));
}

OSErr QSequenceGrabber::Idle()
{
    if (!CoreVerifyNil(mComponent))
        return paramErr;
    return static_cast<OSErr>(SGIdle(mComponent));
}

// Without a component this returns paramErr and logs nothing, unlike the other wrappers, so a
// caller can probe for a channel type. `channel` is cleared before anything can fail and is null
// after that refusal.
OSErr QSequenceGrabber::NewChannelQuiet(OSType type, SGChannel& channel)
{
    channel = nullptr;
    if (mComponent == nullptr)
        return paramErr;
    return static_cast<OSErr>(SGNewChannel(mComponent, type, &channel));
}

// The channel is passed by value, so the caller's own variable still holds the old value
// afterwards and must not be used again.
OSErr QSequenceGrabber::DisposeChannel(SGChannel channel)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(SGDisposeChannel(mComponent, channel));
}

OSErr QSequenceGrabber::SetChannelBounds(SGChannel channel, const Rect& bounds)
{
    // The component isn't an argument of the call below; checking it refuses a channel that
    // outlived CloseIF. The other channel-only wrappers do the same.
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(SGSetChannelBounds(channel, &bounds));
}

OSErr QSequenceGrabber::SetChannelUsage(SGChannel channel, SInt32 usage)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(SGSetChannelUsage(channel, usage));
}

OSErr QSequenceGrabber::SetChannelDevice(SGChannel channel, ConstStringPtr name)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel) || !CoreVerifyNil(name))
        return paramErr;
    return static_cast<OSErr>(SGSetChannelDevice(channel, name));
}

OSErr QSequenceGrabber::SetChannelDeviceInput(SGChannel channel, SInt16 input)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(SGSetChannelDeviceInput(channel, input));
}

// Opens a bracket around a group of channel changes; each call needs a matching
// EndChannelSettingsChange on the same channel.
OSErr QSequenceGrabber::BeginChannelSettingsChange(SGChannel channel)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(
        SGSetChannelSettingsStateChanging(channel, sgChannelSettingsStateChangingBegin));
}

OSErr QSequenceGrabber::EndChannelSettingsChange(SGChannel channel)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(
        SGSetChannelSettingsStateChanging(channel, sgChannelSettingsStateChangingEnd));
}

OSErr QSequenceGrabber::ChannelChangedSource(SGChannel channel)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(SGChangedSource(mComponent, channel));
}

OSErr QSequenceGrabber::GetChannelSampleDescription(SGChannel channel, Handle description)
{
    // The caller supplies the handle that receives the description, so a null one is refused.
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel) || !CoreVerifyNil(description))
        return paramErr;
    return static_cast<OSErr>(SGGetChannelSampleDescription(channel, description));
}

OSErr QSequenceGrabber::GetChannelDeviceAndInputNames(SGChannel channel, Str255 device,
                                                      Str255 input, SInt16* number)
{
    // The three output arguments are passed on as they are, without a check.
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    return static_cast<OSErr>(SGGetChannelDeviceAndInputNames(channel, device, input, number));
}

// The caller's list is emptied before any check, so a failure never leaves an earlier device list
// in it. On success it keeps this component for its own disposal, so it must be disposed or
// refilled before CloseIF.
OSErr QSequenceGrabber::GetChannelDeviceList(SGChannel channel, SInt32 flags, QSGDeviceList& list)
{
    list.DisposeIF();
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(channel))
        return paramErr;
    SGDeviceList raw = nullptr;
    // The result lands in a local first, so that `list` takes ownership only when the call
    // succeeded.
    const auto err = static_cast<OSErr>(SGGetChannelDeviceList(channel, flags, &raw));
    if (err == noErr)
        list.Adopt(mComponent, raw);
    return err;
}

// `refCon` is stored unchecked by this wrapper and must suit whatever `proc` expects.
OSErr QSequenceGrabber::SetDataProcPtr(SGDataProcPtr proc, SRefCon refCon)
{
    if (!CoreVerifyNil(mComponent) || !CoreVerifyNil(proc))
        return paramErr;
    return static_cast<OSErr>(SGSetDataProc(mComponent, proc, refCon));
}

OSErr QSequenceGrabber::SetThisDataProc()
{
    // Registers this object's address, so the object must stay alive and in place while the
    // grabber can still call back.
    return SetDataProcPtr(&QSequenceGrabber::sDataProc, this);
}

// Clearing the pointer makes a second close harmless and lets OpenInitialize start afresh.
// Channels obtained from the component must not be used after this.
void QSequenceGrabber::CloseIF()
{
    if (mComponent != nullptr)
        CloseSequenceGrabber(mComponent);
    mComponent = nullptr;
}
