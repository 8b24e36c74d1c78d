// Sequence Grabber stand-in: video channels over the machine's cameras, recorded into nothing
// (no movie file), each frame handed to the client's data procedure.
//
// Cameras are listed in this order: every V4L2 capture device, then the video-digitizer
// components, then the built-in synthetic camera (a moving 640x480 '2vuy' test picture at up to
// 30 frames per second), which is what a machine without a camera shows. The list is read afresh
// on every call that needs it, so a camera plugged in later appears.
//
// Frames are delivered synchronously inside SGIdle on the caller's thread: only the newest frame
// since the previous idle is kept, the data procedure sees it once, and its error becomes SGIdle's
// answer. A short or damaged frame is refused with codecBadDataErr and never handed over; a camera
// that goes away answers noDeviceForChannel. Main thread only.
#pragma once

#include "CoreFoundation/MacTypes.h"
#include "QuickTime/ImageCompression.h"
#include "QuickTime/QuickDraw.h"

struct SeqGrabRecord;
using SeqGrabComponent = SeqGrabRecord*;
struct SGChannelRecord;
using SGChannel = SGChannelRecord*;

using ComponentResult = SInt32;
using TimeValue = SInt32;
using SRefCon = void*;

enum : OSType {
    SeqGrabComponentType = FOUR_CHAR_CODE("barg"),
    VideoMediaType = FOUR_CHAR_CODE("vide"),
};

// Data-reference flags of SGSetDataRef.
enum : SInt32 {
    seqGrabToDisk = 1,
    seqGrabToMemory = 2,
    seqGrabDontMakeMovie = 32,
};

// Channel usage.
enum : SInt32 {
    seqGrabRecord = 1,
    seqGrabPreview = 2,
    seqGrabPlayDuringRecord = 4,
};

// Selection flags of SGGetChannelDeviceList.
enum : SInt32 {
    sgDeviceListWithIcons = 1,
    sgDeviceListDontCheckAvailability = 2,
    sgDeviceListIncludeInputs = 4,
};

// SGSetChannelSettingsStateChanging.
enum : UInt32 {
    sgChannelSettingsStateChangingBegin = 1,
    sgChannelSettingsStateChangingEnd = 2,
};

// Write types passed to the data procedure.
enum : SInt16 { seqGrabWriteAppend = 0 };

enum : OSErr {
    noDeviceForChannel = -9400,
    cantDoThatInCurrentMode = -9402,
    notEnoughMemoryToGrab = -9403,
    couldntGetRequiredComponent = -9405,
    badSGChannel = -9406,
    deviceCantMeetRequest = -9408,
};

enum : SInt32 { sgDeviceNameFlagDeviceUnavailable = 1 };

// Device and input names are UTF-8 text in Pascal strings, whatever the camera reported.
struct SGDeviceInputName {
    Str63 name;
    Handle icon;
    SInt32 flags;
    SInt32 reserved;
};

struct SGDeviceInputListRecord {
    SInt16 count;
    SInt16 selectedIndex;
    SInt32 reserved;
    SGDeviceInputName entry[1]; // `count` entries
};
using SGDeviceInputListPtr = SGDeviceInputListRecord*;
using SGDeviceInputList = SGDeviceInputListRecord**;

struct SGDeviceName {
    Str63 name;
    Handle icon;
    SInt32 flags;
    SInt32 refCon;
    SGDeviceInputList inputs; // null for a device without inputs, or when inputs were not asked
};

struct SGDeviceListRecord {
    SInt16 count;
    SInt16 selectedIndex;
    SInt32 reserved;
    SGDeviceName entry[1]; // `count` entries
};
using SGDeviceListPtr = SGDeviceListRecord*;
using SGDeviceList = SGDeviceListRecord**;

// Called inside SGIdle with one whole frame of `len` bytes, valid only during the call. `offset`
// and `chRefCon` are unused (0); `refCon` is what SGSetDataProc was given.
using SGDataProcPtr = OSErr (*)(SGChannel c, Ptr p, SInt32 len, SInt32* offset, SInt32 chRefCon,
                                TimeValue time, SInt16 writeType, SRefCon refCon);

// A new sequence grabber (the default 'barg' component); null when memory runs out. Closing it
// disposes its channels and ends any recording.
[[nodiscard]] SeqGrabComponent OpenDefaultSequenceGrabber();
OSErr CloseSequenceGrabber(SeqGrabComponent s);

// Every call answers paramErr for a null grabber or channel.
[[nodiscard]] ComponentResult SGInitialize(SeqGrabComponent s);
// Only seqGrabDontMakeMovie is supported (no data reference): anything else answers paramErr.
[[nodiscard]] ComponentResult SGSetDataRef(SeqGrabComponent s, Handle dataRef, OSType dataRefType,
                                           SInt32 whereFlags);
// The world frames are meant for; paramErr for a null port.
[[nodiscard]] ComponentResult SGSetGWorld(SeqGrabComponent s, CGrafPtr gp, GDHandle gd);
[[nodiscard]] ComponentResult SGSetDataProc(SeqGrabComponent s, SGDataProcPtr proc, SRefCon refCon);

// A 'vide' channel on the first camera of the list that opens, passing by the cameras that could
// not be prepared or started on this grabber before (all are tried again once every camera has
// been passed by); noDeviceForChannel when none opens, couldntGetRequiredComponent for another
// channel type.
[[nodiscard]] ComponentResult SGNewChannel(SeqGrabComponent s, OSType channelType, SGChannel* ref);
// Stops recording on the channel and releases its camera.
ComponentResult SGDisposeChannel(SeqGrabComponent s, SGChannel c);

// Moves the channel to the named camera (a Pascal name as the device list gives it); the channel
// keeps its camera when the name is unknown or the camera does not open.
[[nodiscard]] ComponentResult SGSetChannelDevice(SGChannel c, ConstStringPtr name);
// paramErr for an index outside the camera's inputs.
[[nodiscard]] ComponentResult SGSetChannelDeviceInput(SGChannel c, SInt16 input);
[[nodiscard]] ComponentResult SGSetChannelSettingsStateChanging(SGChannel c, UInt32 flags);
[[nodiscard]] ComponentResult SGChangedSource(SeqGrabComponent s, SGChannel c);
// The size asked of the camera; it gives that size or the nearest it has. paramErr for an empty
// size or a side beyond kCaptureMaxFrameSide (CaptureLimits.h).
[[nodiscard]] ComponentResult SGSetChannelBounds(SGChannel c, const Rect* bounds);
[[nodiscard]] ComponentResult SGSetChannelUsage(SGChannel c, SInt32 usage);

// Chooses the camera's format for the channel bounds; needs a world and, for record, the data
// reference. Only recording is supported (preview alone answers cantDoThatInCurrentMode). A camera
// that cannot be prepared (or, in SGStartRecord, started) is passed by in later SGNewChannel
// calls.
[[nodiscard]] ComponentResult SGPrepare(SeqGrabComponent s, Boolean prepareForPreview,
                                        Boolean prepareForRecord);
[[nodiscard]] ComponentResult SGStartRecord(SeqGrabComponent s);
// One pass: hands the newest frame, if any, to the data procedure (see the top of this file).
[[nodiscard]] ComponentResult SGIdle(SeqGrabComponent s);
// Ends recording; the channels stay.
ComponentResult SGStop(SeqGrabComponent s);

// Resizes `sampleDesc` into the ImageDescription of the frames the channel delivers ('2vuy',
// 'yuvs' with 'rowb', or 'dmb1' for camera JPEG). cantDoThatInCurrentMode before SGPrepare.
[[nodiscard]] ComponentResult SGGetChannelSampleDescription(SGChannel c, Handle sampleDesc);

// A new list of every camera (inputs with sgDeviceListIncludeInputs); selectedIndex is the
// channel's camera. Free it with SGDisposeDeviceList.
[[nodiscard]] ComponentResult SGGetChannelDeviceList(SGChannel c, SInt32 selectionFlags,
                                                     SGDeviceList* list);
ComponentResult SGDisposeDeviceList(SeqGrabComponent s, SGDeviceList list);
// The channel's camera name, input name and input number; null out-pointers are skipped.
[[nodiscard]] ComponentResult SGGetChannelDeviceAndInputNames(SGChannel c, Str255 outDeviceName,
                                                              Str255 outInputName,
                                                              SInt16* outInputNumber);
