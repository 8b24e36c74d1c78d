/*
 * Runs a camera capture session: a grabber record owns a list of channels, and each channel owns
 * one opened capture device. SGPrepare refuses to work until SGInitialize, SGSetDataRef and
 * SGSetGWorld have left their marks on the grabber; it then configures the cameras, and
 * SGStartRecord starts them. Frames are pulled, not pushed: a client calls SGIdle repeatedly, and
 * it hands what the devices deliver to the data procedure. Changing a channel's device, input or
 * bounds is refused during recording and clears that channel's prepared flag, so SGPrepare has to
 * follow.
 */
#include "QuickTime/SequenceGrabber.h"

#include "QuickTime/CaptureLimits.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace SGCapture;

// A channel is created with an open device and deleted by SGDisposeChannel or
// CloseSequenceGrabber. The setters that take only a channel reach the recording flag through
// `owner`.
struct SGChannelRecord {
    SeqGrabComponent owner = nullptr;
    std::string deviceName;
    std::vector<std::string> inputNames;
    std::unique_ptr<CaptureDevice> device;
    // Rect lists top, left, bottom, right, so this is 640 wide and 480 high.
    Rect bounds{0, 0, 480, 640};
    SInt32 usage = 0;
    // Handed to Configure in SGPrepare; SGIdle takes the expected frame size from it and the
    // sample description its fields.
    CaptureFormat format;
    bool prepared = false;
};

// `prepared` here says that SGPrepare has succeeded for the session; each channel's own flag says
// whether its camera still holds a valid configuration. SGStartRecord needs both.
struct SeqGrabRecord {
    bool initialized = false;
    bool dataRefSet = false;
    CGrafPtr world = nullptr;
    SGDataProcPtr dataProc = nullptr;
    SRefCon refCon = nullptr;
    std::vector<SGChannel> channels;
    bool prepared = false;
    bool recording = false;
    TimeValue frameTime = 0;
    // Cameras that opened here but could not be prepared or started (busy in another program,
    // no format they can deliver): a new channel passes them by while another camera opens.
    std::set<std::string> refused;
};

namespace {

// The first byte holds the length, so the text needs no terminator and may be empty.
std::string FromPascal(ConstStringPtr name)
{
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// `capacity` includes the length byte and must be from 1 to 256: a 64-byte buffer takes at most 63
// bytes of text, and longer text is cut there.
void ToPascal(const std::string& text, unsigned char* out, std::size_t capacity)
{
    const std::size_t length = std::min(text.size(), capacity - 1);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text.data(), length);
}

// Compares addresses without reading through `c`, so a pointer belonging to another grabber is
// simply not found.
bool Owns(SeqGrabComponent s, SGChannel c)
{
    return s != nullptr && c != nullptr &&
           std::find(s->channels.begin(), s->channels.end(), c) != s->channels.end();
}

// Opens the listed camera into the channel; the channel's previous camera stays on failure.
OSErr OpenInto(SGChannel c, const CaptureDeviceInfo& info)
{
    // The new camera stays in a local until Open and SelectInput have both succeeded; an early
    // return closes it and leaves the channel untouched.
    std::unique_ptr<CaptureDevice> device;
    if (OSErr err = info.backend->Open(info, device); err != noErr)
        return err;
    if (!info.inputs.empty()) {
        if (OSErr err = device->SelectInput(0); err != noErr)
            return err;
    }
    // The assignment also destroys the camera the channel held before.
    c->device = std::move(device);
    c->deviceName = info.name;
    c->inputNames = info.inputs;
    // The new camera has not been configured, so the old format and flag must not survive the
    // switch.
    c->prepared = false;
    c->format = CaptureFormat{};
    return noErr;
}

// Callers do not check whether the camera was started, so Stop must accept an idle device.
void StopChannel(SGChannel c)
{
    if (c->device)
        c->device->Stop();
}

} // namespace

SeqGrabComponent OpenDefaultSequenceGrabber()
{
    return new (std::nothrow) SeqGrabRecord;
}

// Deletes the remaining channels with their devices, so channel pointers die with the grabber. The
// graphics world is merely borrowed and is not freed.
OSErr CloseSequenceGrabber(SeqGrabComponent s)
{
    if (s == nullptr)
        return paramErr;
    for (SGChannel c : s->channels)
        delete c;
    delete s;
    return noErr;
}

ComponentResult SGInitialize(SeqGrabComponent s)
{
    if (s == nullptr)
        return paramErr;
    s->initialized = true;
    return noErr;
}

// The handle and type are ignored; what counts is that the caller asks for no movie file, since
// frames go to the data procedure.
ComponentResult SGSetDataRef(SeqGrabComponent s, Handle, OSType, SInt32 whereFlags)
{
    if (s == nullptr || (whereFlags & seqGrabDontMakeMovie) == 0)
        return paramErr;
    if (s->recording)
        return cantDoThatInCurrentMode;
    s->dataRefSet = true;
    return noErr;
}

ComponentResult SGSetGWorld(SeqGrabComponent s, CGrafPtr gp, GDHandle)
{
    if (s == nullptr || gp == nullptr)
        return paramErr;
    if (s->recording)
        return cantDoThatInCurrentMode;
    s->world = gp;
    return noErr;
}

// Allowed during recording: the next SGIdle uses the new pair. With a null procedure, frames are
// still fetched but dropped.
ComponentResult SGSetDataProc(SeqGrabComponent s, SGDataProcPtr proc, SRefCon refCon)
{
    if (s == nullptr)
        return paramErr;
    s->dataProc = proc;
    s->refCon = refCon;
    return noErr;
}

// Clears `*ref` first, so the caller holds null after any failure. A channel added during
// recording is unprepared, and SGIdle passes over it.
ComponentResult SGNewChannel(SeqGrabComponent s, OSType channelType, SGChannel* ref)
{
    if (ref != nullptr)
        *ref = nullptr;
    if (s == nullptr || ref == nullptr)
        return paramErr;
    if (channelType != VideoMediaType)
        return couldntGetRequiredComponent;
    auto* c = new (std::nothrow) SGChannelRecord;
    if (c == nullptr)
        return memFullErr;
    c->owner = s;
    // The default camera: the first in listing order that opens and has not been refused here.
    // When every camera has been refused, all are tried again.
    const std::vector<CaptureDeviceInfo> devices = ListCaptureDevices();
    // With cameras A and B and A refused, pass 0 tries only B. If B does not open, the refusals
    // are cleared and pass 1 tries A, then B.
    for (int pass = 0; pass < 2 && !c->device; ++pass) {
        for (const CaptureDeviceInfo& info : devices) {
            if (pass == 0 && s->refused.count(info.name) != 0)
                continue;
            if (OpenInto(c, info) == noErr)
                break;
        }
        if (pass == 0 && !c->device)
            s->refused.clear();
    }
    if (!c->device) {
        delete c;
        return noDeviceForChannel;
    }
    s->channels.push_back(c);
    // The earlier preparation did not cover this channel, so SGStartRecord must wait for another
    // SGPrepare.
    s->prepared = false;
    *ref = c;
    return noErr;
}

// Stops the camera before deleting it. Recording ends with the last channel, as SGIdle would have
// nothing left to read.
ComponentResult SGDisposeChannel(SeqGrabComponent s, SGChannel c)
{
    if (!Owns(s, c))
        return paramErr;
    StopChannel(c);
    s->channels.erase(std::find(s->channels.begin(), s->channels.end(), c));
    delete c;
    if (s->channels.empty())
        s->recording = false;
    return noErr;
}

// Takes the first listed camera whose name matches exactly, even one in `refused`. If it cannot be
// opened, the present camera stays.
ComponentResult SGSetChannelDevice(SGChannel c, ConstStringPtr name)
{
    if (c == nullptr || name == nullptr)
        return paramErr;
    if (c->owner->recording)
        return cantDoThatInCurrentMode;
    const std::string wanted = FromPascal(name);
    for (const CaptureDeviceInfo& info : ListCaptureDevices()) {
        if (info.name == wanted)
            return OpenInto(c, info);
    }
    return noDeviceForChannel;
}

// `input` is a zero-based index into the names stored when the camera was opened.
ComponentResult SGSetChannelDeviceInput(SGChannel c, SInt16 input)
{
    if (c == nullptr || !c->device)
        return paramErr;
    if (c->owner->recording)
        return cantDoThatInCurrentMode;
    if (input < 0 || static_cast<std::size_t>(input) >= c->inputNames.size())
        return paramErr;
    // Cleared before the attempt, so even a failed selection requires a new SGPrepare.
    c->prepared = false;
    return c->device->SelectInput(input);
}

// Checks the flag value and changes nothing.
ComponentResult SGSetChannelSettingsStateChanging(SGChannel c, UInt32 flags)
{
    if (c == nullptr)
        return paramErr;
    return flags == sgChannelSettingsStateChangingBegin ||
                   flags == sgChannelSettingsStateChangingEnd
               ? noErr
               : paramErr;
}

ComponentResult SGChangedSource(SeqGrabComponent s, SGChannel c)
{
    return Owns(s, c) ? noErr : paramErr;
}

// The SInt16 sides are subtracted as int, so the extreme 32767 - (-32768) gives 65535 and is
// rejected or accepted by its true size, without wrapping.
ComponentResult SGSetChannelBounds(SGChannel c, const Rect* bounds)
{
    if (c == nullptr || bounds == nullptr || bounds->bottom <= bounds->top ||
        bounds->right <= bounds->left || bounds->right - bounds->left > kCaptureMaxFrameSide ||
        bounds->bottom - bounds->top > kCaptureMaxFrameSide)
        return paramErr;
    if (c->owner->recording)
        return cantDoThatInCurrentMode;
    c->bounds = *bounds;
    c->prepared = false;
    return noErr;
}

// Takes effect at the next SGPrepare, where the usage is read.
ComponentResult SGSetChannelUsage(SGChannel c, SInt32 usage)
{
    if (c == nullptr)
        return paramErr;
    c->usage = usage;
    return noErr;
}

ComponentResult SGPrepare(SeqGrabComponent s, Boolean prepareForPreview, Boolean prepareForRecord)
{
    if (s == nullptr)
        return paramErr;
    // Preview is not offered: asking for it alone gives cantDoThatInCurrentMode, and asking for
    // neither gives paramErr.
    if (!prepareForRecord)
        return prepareForPreview ? OSErr{cantDoThatInCurrentMode} : OSErr{paramErr};
    if (!s->initialized || !s->dataRefSet || s->world == nullptr)
        return cantDoThatInCurrentMode;
    if (s->recording)
        return cantDoThatInCurrentMode;
    for (SGChannel c : s->channels) {
        // A channel not meant for recording is skipped without an error.
        if ((c->usage & seqGrabRecord) == 0)
            continue;
        // Preparing again is allowed after a stop, so the camera is made idle before its format
        // changes.
        StopChannel(c);
        const int width = c->bounds.right - c->bounds.left;
        const int height = c->bounds.bottom - c->bounds.top;
        if (OSErr err = c->device->Configure(width, height, c->format); err != noErr) {
            // Remembered by name, so that the next SGNewChannel prefers a different camera.
            s->refused.insert(c->deviceName);
            return err;
        }
        c->prepared = true;
    }
    s->prepared = true;
    return noErr;
}

// Starts all prepared channels or none: one failure stops every channel and leaves the grabber not
// recording.
ComponentResult SGStartRecord(SeqGrabComponent s)
{
    if (s == nullptr)
        return paramErr;
    if (!s->prepared || s->recording)
        return cantDoThatInCurrentMode;
    bool any = false;
    for (SGChannel c : s->channels) {
        if (!c->prepared)
            continue;
        if (OSErr err = c->device->Start(); err != noErr) {
            s->refused.insert(c->deviceName);
            for (SGChannel started : s->channels)
                StopChannel(started);
            return err;
        }
        // A camera that starts has proved usable, so an earlier refusal is withdrawn.
        s->refused.erase(c->deviceName);
        any = true;
    }
    // Reached when the grabber was prepared but no channel is, for example because
    // SGSetChannelBounds was called in between.
    if (!any)
        return cantDoThatInCurrentMode;
    s->recording = true;
    s->frameTime = 0;
    return noErr;
}

// Takes at most one frame from each prepared channel. Outside recording it does nothing and
// succeeds, so it can be called at any time. An error ends the pass but not the recording; later
// channels wait for the next call.
ComponentResult SGIdle(SeqGrabComponent s)
{
    if (s == nullptr)
        return paramErr;
    if (!s->recording)
        return noErr;
    for (SGChannel c : s->channels) {
        if (!c->prepared)
            continue;
        CaptureFrame frame;
        if (OSErr err = c->device->NextFrame(frame); err != noErr)
            return err;
        // No frame is ready yet, which is not an error.
        if (frame.data == nullptr)
            continue;
        // A positive size is the exact length of a frame, and a shorter one is rejected. Otherwise
        // the length varies, and the driver's own count is used, limited to what SInt32 holds.
        const SInt64 needed = c->format.FrameBytes();
        if (frame.damaged || frame.length == 0 ||
            (needed > 0 && static_cast<SInt64>(frame.length) < needed))
            return codecBadDataErr;
        if (s->dataProc == nullptr)
            continue;
        // A packed frame is handed over at exactly its format's size, so no padding the driver
        // leaves after it reaches the decoder.
        const SInt32 length =
            needed > 0 ? static_cast<SInt32>(needed)
                       : static_cast<SInt32>(std::min<std::size_t>(frame.length, 0x7FFFFFFF));
        // Gives the procedure somewhere to write an offset; the result is not read.
        SInt32 offset = 0;
        const OSErr err =
            s->dataProc(c, reinterpret_cast<Ptr>(const_cast<UInt8*>(frame.data)), length, &offset,
                        0, s->frameTime, seqGrabWriteAppend, s->refCon);
        // Advances before the error check, so a frame the procedure rejected still uses up its
        // time slot.
        s->frameTime += 20; // 600 units a second at 30 frames per second
        if (err != noErr)
            return err;
    }
    return noErr;
}

// Leaves the prepared flags alone, so SGStartRecord can follow directly without another SGPrepare.
ComponentResult SGStop(SeqGrabComponent s)
{
    if (s == nullptr)
        return paramErr;
    for (SGChannel c : s->channels)
        StopChannel(c);
    s->recording = false;
    return noErr;
}

// Resizes the caller's handle and overwrites its contents. Requires a prepared channel, because
// the format is not settled before that.
ComponentResult SGGetChannelSampleDescription(SGChannel c, Handle sampleDesc)
{
    if (c == nullptr || sampleDesc == nullptr)
        return paramErr;
    if (!c->prepared)
        return cantDoThatInCurrentMode;
    const CaptureFormat& format = c->format;
    SetHandleSize(sampleDesc, static_cast<Size>(sizeof(ImageDescription)));
    if (OSErr err = MemError(); err != noErr)
        return err;
    std::memset(*sampleDesc, 0, sizeof(ImageDescription));
    // Taken after the resize, which may have moved the block. It must not be used after the
    // extension is added below, for the same reason.
    auto* desc = reinterpret_cast<ImageDescription*>(*sampleDesc);
    desc->idSize = static_cast<SInt32>(sizeof(ImageDescription));
    desc->cType = format.codec;
    desc->version = 2;
    desc->temporalQuality = codecNormalQuality;
    desc->spatialQuality = codecNormalQuality;
    desc->width = format.width;
    desc->height = format.height;
    // Fixed-point 16.16, so this is 72.0 dots per inch.
    desc->hRes = 72 << 16;
    desc->vRes = 72 << 16;
    desc->dataSize = static_cast<SInt32>(format.FrameBytes());
    desc->frameCount = 1;
    desc->depth = 24;
    desc->clutID = -1;
    if (format.rowBytes > 0) {
        const auto rowBytes = static_cast<UInt32>(format.rowBytes);
        // The extension holds the row length with its high byte first, whatever the machine's
        // order: 1280 is 0x500 and becomes 00 00 05 00.
        const UInt8 bigEndian[4] = {
            static_cast<UInt8>(rowBytes >> 24), static_cast<UInt8>(rowBytes >> 16),
            static_cast<UInt8>(rowBytes >> 8), static_cast<UInt8>(rowBytes)};
        Handle extension = nullptr;
        if (OSErr err = PtrToHand(bigEndian, &extension, 4); err != noErr)
            return err;
        const OSErr err =
            AddImageDescriptionExtension(reinterpret_cast<ImageDescriptionHandle>(sampleDesc),
                                         extension, static_cast<SInt32>(FOUR_CHAR_CODE("rowb")));
        // Released before the result is examined, so neither outcome leaks it.
        DisposeHandle(extension);
        if (err != noErr)
            return err;
    }
    return noErr;
}

// Builds a handle holding one entry per listed camera, each with an optional handle of inputs. The
// caller releases it all with SGDisposeDeviceList.
ComponentResult SGGetChannelDeviceList(SGChannel c, SInt32 selectionFlags, SGDeviceList* list)
{
    if (list != nullptr)
        *list = nullptr;
    if (c == nullptr || list == nullptr)
        return paramErr;
    const std::vector<CaptureDeviceInfo> devices = ListCaptureDevices();
    const std::size_t count = devices.size();
    // Room for at least one entry is kept even when no camera is listed.
    const Size bytes = static_cast<Size>(offsetof(SGDeviceListRecord, entry) +
                                         std::max<std::size_t>(count, 1) * sizeof(SGDeviceName));
    // Zeroed memory leaves each `inputs` null until it is filled, which the cleanup after a failed
    // allocation relies on: the count is already final, so it visits unfilled entries too.
    Handle h = NewHandleClear(bytes);
    if (h == nullptr)
        return memFullErr;
    auto result = reinterpret_cast<SGDeviceList>(h);
    (*result)->count = static_cast<SInt16>(count);
    (*result)->selectedIndex = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const CaptureDeviceInfo& info = devices[i];
        // The index stays 0 when the channel's camera is no longer listed.
        if (info.name == c->deviceName)
            (*result)->selectedIndex = static_cast<SInt16>(i);
        ToPascal(info.name, (*result)->entry[i].name, sizeof(Str63));
        if ((selectionFlags & sgDeviceListIncludeInputs) == 0 || info.inputs.empty())
            continue;
        const Size inputBytes = static_cast<Size>(offsetof(SGDeviceInputListRecord, entry) +
                                                  info.inputs.size() * sizeof(SGDeviceInputName));
        Handle ih = NewHandleClear(inputBytes);
        if (ih == nullptr) {
            SGDisposeDeviceList(c->owner, result);
            return memFullErr;
        }
        // The current input is known for the channel's own camera; the others report 0.
        auto inputs = reinterpret_cast<SGDeviceInputList>(ih);
        (*inputs)->count = static_cast<SInt16>(info.inputs.size());
        (*inputs)->selectedIndex = static_cast<SInt16>(
            info.name == c->deviceName && c->device ? c->device->CurrentInput() : 0);
        for (std::size_t k = 0; k < info.inputs.size(); ++k)
            ToPascal(info.inputs[k], (*inputs)->entry[k].name, sizeof(Str63));
        (*result)->entry[i].inputs = inputs;
    }
    *list = result;
    return noErr;
}

ComponentResult SGDisposeDeviceList(SeqGrabComponent s, SGDeviceList list)
{
    if (s == nullptr || list == nullptr)
        return paramErr;
    // The input handles are stored inside the list, so they go first.
    for (SInt16 i = 0; i < (*list)->count; ++i)
        DisposeHandle(reinterpret_cast<Handle>((*list)->entry[i].inputs));
    DisposeHandle(reinterpret_cast<Handle>(list));
    return noErr;
}

// Each output is optional. Names are cut to 63 bytes although the buffers are Str255.
ComponentResult SGGetChannelDeviceAndInputNames(SGChannel c, Str255 outDeviceName,
                                                Str255 outInputName, SInt16* outInputNumber)
{
    if (c == nullptr || !c->device)
        return paramErr;
    const int input = c->device->CurrentInput();
    if (outDeviceName != nullptr)
        ToPascal(c->deviceName, outDeviceName, sizeof(Str63));
    // An input number outside the stored names gives an empty string, as with a camera that lists
    // no inputs.
    if (outInputName != nullptr)
        ToPascal(input >= 0 && static_cast<std::size_t>(input) < c->inputNames.size()
                     ? c->inputNames[static_cast<std::size_t>(input)]
                     : std::string(),
                 outInputName, sizeof(Str63));
    if (outInputNumber != nullptr)
        *outInputNumber = static_cast<SInt16>(input);
    return noErr;
}
