// The sequence-grabber component and its calls, one to one. Each call answers paramErr, with a
// verify report naming the missing part, when the component or the channel argument is null.
// Frames reach the virtual OnThisDataProc inside Idle, on the caller's thread. Main thread only.
#pragma once

#include "QuickTime/Dialogs.h"
#include "QuickTime/SequenceGrabber.h"

class QSGDeviceList;

class QSequenceGrabber {
public:
    QSequenceGrabber() = default;
    virtual ~QSequenceGrabber();
    QSequenceGrabber(const QSequenceGrabber&) = delete;
    QSequenceGrabber& operator=(const QSequenceGrabber&) = delete;

    // One frame of `length` bytes, valid during the call. The answer goes back to SGIdle.
    virtual OSErr OnThisDataProc(SGChannel channel, Ptr data, SInt32 length, SInt32* offset,
                                 SInt32 channelRefCon, TimeValue time, SInt16 writeType);

    // The data procedure given to SGSetDataProc: calls OnThisDataProc of the object in `refCon`;
    // paramErr for a null `refCon`.
    static OSErr sDataProc(SGChannel channel, Ptr data, SInt32 length, SInt32* offset,
                           SInt32 channelRefCon, TimeValue time, SInt16 writeType, SRefCon refCon);

    // An event of a modal dialog the grabber shows; true when handled. The base handles none.
    virtual bool OnThisModalDialogFilter(DialogRef dialog, EventRecord* event, SInt16* itemHit);
    // The filter procedure for such a dialog: calls OnThisModalDialogFilter of the object in
    // `refCon`; false (reported) for a null `refCon`. sModalDialogFilterProcPtr points at it.
    static Boolean sModalDialogFilter(DialogRef dialog, EventRecord* event, SInt16* itemHit,
                                      void* refCon);
    static const ModalFilterYDProcPtr sModalDialogFilterProcPtr;
    // Handles an update event of the dialog itself (BeginUpdate, EndUpdate) and answers true;
    // false for any other event. No dialog on this platform uses the filters.
    static bool DefaultWindowModalDialogFilter(WindowRef window, DialogRef dialog,
                                               EventRecord* event, SInt16* itemHit);

    SeqGrabComponent Component() const { return mComponent; }

    // A new component; null when none could be made.
    SeqGrabComponent OpenComponent();
    // Closes the component held, opens a new one and initialises it.
    [[nodiscard]] OSErr OpenInitialize();
    [[nodiscard]] OSErr Initialize();
    [[nodiscard]] OSErr SetDataRef(Handle dataRef, OSType dataRefType, SInt32 whereFlags);
    [[nodiscard]] OSErr SetGWorld(CGrafPtr port, GDHandle device);
    [[nodiscard]] OSErr Prepare(bool forPreview, bool forRecord);
    [[nodiscard]] OSErr StartRecord();
    OSErr Stop();
    [[nodiscard]] OSErr Idle();
    // SGNewChannel without a report (no camera is an expected answer).
    [[nodiscard]] OSErr NewChannelQuiet(OSType type, SGChannel& channel);
    OSErr DisposeChannel(SGChannel channel);
    [[nodiscard]] OSErr SetChannelBounds(SGChannel channel, const Rect& bounds);
    [[nodiscard]] OSErr SetChannelUsage(SGChannel channel, SInt32 usage);
    [[nodiscard]] OSErr SetChannelDevice(SGChannel channel, ConstStringPtr name);
    [[nodiscard]] OSErr SetChannelDeviceInput(SGChannel channel, SInt16 input);
    [[nodiscard]] OSErr BeginChannelSettingsChange(SGChannel channel);
    [[nodiscard]] OSErr EndChannelSettingsChange(SGChannel channel);
    [[nodiscard]] OSErr ChannelChangedSource(SGChannel channel);
    [[nodiscard]] OSErr GetChannelSampleDescription(SGChannel channel, Handle description);
    [[nodiscard]] OSErr GetChannelDeviceAndInputNames(SGChannel channel, Str255 device,
                                                      Str255 input, SInt16* number);
    // The list with the component stored in it, so that the list disposes itself.
    [[nodiscard]] OSErr GetChannelDeviceList(SGChannel channel, SInt32 flags, QSGDeviceList& list);
    [[nodiscard]] OSErr SetDataProcPtr(SGDataProcPtr proc, SRefCon refCon);
    // SGSetDataProc with sDataProc and this object.
    [[nodiscard]] OSErr SetThisDataProc();
    // Closes the component (its channels go with it) when one is open.
    void CloseIF();

protected:
    SeqGrabComponent mComponent = nullptr;
};
