/*
 * Implements the digitizer calls by checking arguments, answering from stored members and leaving
 * device work to the subclass's hooks. OpenInitialize connects the device, builds the image
 * description and caches the picture rectangle, which later calls rely on. The host then turns
 * compression on and, for a real capture, supplies a time base and a frame rate. It polls
 * CompressDone, which fetches a frame when one is due and stamps it, and hands each buffer back
 * through ReleaseCompressBuffer. The schedule and time code restart whenever CaptureStateChanging
 * reports that a capture is starting.
 */
#include "QVDigX/QSoftVDigXBase.h"

#include "CoreX/CoreMachDebug.h"

#include <cstring>

namespace {

// Used both for the handle's allocation and for idSize, so the two always agree;
// GetImageDescription relies on the handle's size when it copies.
constexpr SInt32 kImageDescriptionSize = 86;
constexpr OSType kVendorApple = FOUR_CHAR_CODE("appl");
constexpr SInt32 kInputFlags = static_cast<SInt32>(0x80001401);  // NTSC, component, colour, lock
constexpr SInt32 kOutputFlags = static_cast<SInt32>(0x98000038); // 8/16/32 deep, compresses only

// Inverted rectangles count as empty too, not only those of zero width or height.
bool IsEmpty(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

void ClearPascal(StringPtr s)
{
    if (s != nullptr)
        s[0] = 0;
}

// Copies a length-prefixed string, cutting it to fit. The capacity includes the length byte, so a
// field of 64 bytes takes at most 63 characters. It must be at least 1, because capacity - 1 is
// unsigned and would wrap on 0.
void CopyPascal(const unsigned char* from, unsigned char* to, std::size_t capacity)
{
    const std::size_t n = from[0] < capacity - 1 ? from[0] : capacity - 1;
    to[0] = static_cast<unsigned char>(n);
    std::memcpy(to + 1, from + 1, n);
}

} // namespace

QSoftVDigXBase::~QSoftVDigXBase()
{
    // Only the description is released here. The device hooks are virtual and the subclass part is
    // already gone at this point, so disconnecting has to happen in Close.
    DisposeDescription();
}

void QSoftVDigXBase::DisposeDescription()
{
    if (_desc != nullptr)
        DisposeHandle(reinterpret_cast<Handle>(_desc));
    // Clearing the pointer lets Close and the destructor both call this without disposing of the
    // handle twice.
    _desc = nullptr;
}

// The setters receive their value through a pointer. It only replaces the member; no device hook
// is told about it.
ComponentResult QSoftVDigXBase::Store(UInt16& member, const UInt16* value)
{
    if (!CoreVerify(value != nullptr))
        return qtParamErr;
    member = *value;
    return noErr;
}

ComponentResult QSoftVDigXBase::Load(UInt16 member, UInt16* value)
{
    if (!CoreVerify(value != nullptr))
        return qtParamErr;
    *value = member;
    return noErr;
}

// Builds the description in a zero-filled handle, so a field not set below stays 0. A failed
// allocation leaves _desc null, whereas a failed name lookup returns its error with the
// description still in place.
OSErr QSoftVDigXBase::CreateImageDescription(SInt16 width, SInt16 height, OSType pixelFormat)
{
    DisposeDescription();
    _desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(kImageDescriptionSize));
    OSErr err = noErr;
    // MemError reports on the latest Memory Manager call, so it must be read before any other one
    // is made. A null handle without an error code becomes memFullErr, so success always comes
    // with a description.
    if (CoreVerifyOSErr(err = MemError()) != noErr || _desc == nullptr) {
        _desc = nullptr;
        return err != noErr ? err : OSErr{memFullErr};
    }
    ImageDescription& d = **_desc;
    d.idSize = kImageDescriptionSize;
    d.cType = pixelFormat;
    d.version = 2;
    d.revisionLevel = 0;
    d.vendor = kVendorApple;
    d.temporalQuality = 0;
    // The same pair, 1024 spatial and 0 temporal, is used by SetCompression for its default type
    // and reported by GetCompressionTime.
    d.spatialQuality = 1024;
    d.width = width;
    d.height = height;
    // Resolutions are 16.16 fixed point: 0x480000 is 72.0 pixels per inch.
    d.hRes = 0x480000;
    d.vRes = 0x480000;
    // Two bytes per pixel with no row padding: 720 by 486 gives 720 * 2 * 486 = 699840 bytes.
    d.dataSize = static_cast<SInt32>(width) * 2 * height;
    d.frameCount = 1;
    d.depth = 24;
    // -1 says that no colour table comes with the description; 0 would announce one inside it.
    d.clutID = -1;
    return CoreVerifyOSErr(err = GetComponentIndString(reinterpret_cast<Component>(_data._self),
                                                       (*(_desc))->name, 200, 2));
}

// The order matters: the device must be connected before the hooks ask it for a description and a
// rectangle. A failure returns at once without undoing the earlier steps; the disconnecting and
// disposing are done by Close.
ComponentResult QSoftVDigXBase::OpenInitialize()
{
    if (!CoreVerify(DeviceConnect()))
        return qtParamErr;
    ComponentResult result = noErr;
    if (CoreVerifyOSErr(result = DeviceCreateImageDescription()) != noErr)
        return result;
    // The member is its own output here: the call fills _maxSrcRect from the device and then
    // assigns it to itself.
    if (CoreVerifyOSErr(result = GetMaxSrcRect(ntscIn, &_maxSrcRect)) != noErr)
        return result;
    _digitizerRect = _maxSrcRect;
    // Writes the defaults straight into the stored settings, so the getters answer them until the
    // host sets something else.
    return CoreVerifyOSErr(result = GetVideoDefaults(&(_blackLevel), &(_whiteLevel), &(_brightness),
                                                     &(_hue), &(_saturation), &(_contrast),
                                                     &(_sharpness)));
}

// Releases the device before the description, and leaves the object itself alive; deleting it is a
// separate step.
ComponentResult QSoftVDigXBase::Close(ComponentInstance /*self*/)
{
    DeviceDisconnect();
    DisposeDescription();
    return noErr;
}

ComponentResult QSoftVDigXBase::Version()
{
    // By Component Manager convention the high 16 bits are the interface version and the low 16
    // bits the implementation: here 2 and 1.
    return 0x20001;
}

// Asks the device on every call and refreshes the cached rectangle, which GetActiveSrcRect,
// SetDigitizerRect and GetDigitizerInfo then use. _digitizerRect is not touched.
ComponentResult QSoftVDigXBase::GetMaxSrcRect(SInt16 inputStd, Rect* maxSrcRect)
{
    if (!CoreVerify(inputStd == ntscIn) || !CoreVerify(maxSrcRect != nullptr))
        return qtParamErr;
    DeviceGetMaxSrcRect(_maxSrcRect);
    *maxSrcRect = _maxSrcRect;
    return noErr;
}

ComponentResult QSoftVDigXBase::GetActiveSrcRect(SInt16 inputStd, Rect* activeSrcRect)
{
    if (!CoreVerify(inputStd == ntscIn) || !CoreVerify(activeSrcRect != nullptr))
        return qtParamErr;
    // This call reads only the cache, so an empty rectangle means that GetMaxSrcRect has not yet
    // filled it.
    if (!CoreVerify(!IsEmpty(_maxSrcRect)))
        return badCallOrderErr;
    *activeSrcRect = _maxSrcRect;
    return noErr;
}

// The device always delivers its whole picture, so the only rectangle it can honour is the
// maximum one; anything smaller would be promised and not delivered.
ComponentResult QSoftVDigXBase::SetDigitizerRect(Rect* inDigitizerRect)
{
    // The null test must stay first, since the later tests dereference the pointer. Emptiness is
    // tested on its own because an empty rectangle would equal a _maxSrcRect that is not filled
    // yet.
    if (!CoreVerify(inDigitizerRect) || !CoreVerify(!IsEmpty(*inDigitizerRect)) ||
        !CoreVerify(*inDigitizerRect == _maxSrcRect))
        return qtParamErr;
    _digitizerRect = *inDigitizerRect;
    return noErr;
}

ComponentResult QSoftVDigXBase::GetDigitizerRect(Rect* outDigitizerRect)
{
    if (!CoreVerify(outDigitizerRect))
        return qtParamErr;
    *outDigitizerRect = _digitizerRect;
    return noErr;
}

// Answers an empty rectangle for every input standard, so the host finds no blanking lines to
// capture.
ComponentResult QSoftVDigXBase::GetVBlankRect(SInt16 /*inputStd*/, Rect* vBlankRect)
{
    if (!CoreVerify(vBlankRect != nullptr))
        return qtParamErr;
    *vBlankRect = Rect{};
    return noErr;
}

// All seven outputs are required, and nothing is written if one is null. The values are constants
// and do not come from the device.
ComponentResult QSoftVDigXBase::GetVideoDefaults(UInt16* blackLevel, UInt16* whiteLevel,
                                                 UInt16* brightness, UInt16* hue,
                                                 UInt16* saturation, UInt16* contrast,
                                                 UInt16* sharpness)
{
    if (!CoreVerify(blackLevel && whiteLevel && brightness && hue && saturation && contrast &&
                    sharpness))
        return qtParamErr;
    *blackLevel = 0;
    *whiteLevel = 58981;
    *brightness = 32767;
    *hue = 31456;
    *saturation = 35388;
    *contrast = 57670;
    *sharpness = 64224;
    return noErr;
}

// Besides answering the host, this stores the current flags that GetCurrentFlags returns; until
// the first call here those are both 0.
ComponentResult QSoftVDigXBase::GetDigitizerInfo(DigitizerInfo* info)
{
    if (!CoreVerify(info != nullptr))
        return qtParamErr;
    *info = DigitizerInfo{};
    info->vdigType = vdTypeBasic;
    info->inputCapabilityFlags = kInputFlags;
    info->inputCurrentFlags = kInputFlags;
    info->outputCapabilityFlags = kOutputFlags;
    info->outputCurrentFlags = kOutputFlags;
    // The right and bottom edges serve as width and height, which holds only for a rectangle whose
    // top left corner is 0, 0.
    info->maxDestHeight = _maxSrcRect.bottom;
    info->maxDestWidth = _maxSrcRect.right;
    _inputCurrentFlags = info->inputCurrentFlags;
    _outputCurrentFlags = info->outputCurrentFlags;
    return noErr;
}

ComponentResult QSoftVDigXBase::GetCurrentFlags(SInt32* inputCurrentFlag, SInt32* outputCurrentFlag)
{
    if (!CoreVerify(inputCurrentFlag && outputCurrentFlag))
        return qtParamErr;
    *inputCurrentFlag = _inputCurrentFlags;
    *outputCurrentFlag = _outputCurrentFlags;
    return noErr;
}

ComponentResult QSoftVDigXBase::GetNumberOfInputs(SInt16* inputs)
{
    if (!CoreVerify(inputs != nullptr))
        return qtParamErr;
    *inputs = 0; // the number of the last input: one input
    return noErr;
}

ComponentResult QSoftVDigXBase::GetInputFormat(SInt16 input, SInt16* format)
{
    if (!CoreVerify(input == 0) || !CoreVerify(format != nullptr))
        return qtParamErr;
    *format = yuvComponentIn;
    return noErr;
}

// With a single input there is nothing to select or store, so only the index is checked.
ComponentResult QSoftVDigXBase::SetInput(SInt16 input)
{
    return CoreVerify(input == 0) ? ComponentResult{noErr} : ComponentResult{qtParamErr};
}

ComponentResult QSoftVDigXBase::GetInput(SInt16* input)
{
    if (!CoreVerify(input != nullptr))
        return qtParamErr;
    *input = 0;
    return noErr;
}

// Both NTSC constants are accepted and neither is stored. The rectangle queries, in contrast, take
// ntscIn alone.
ComponentResult QSoftVDigXBase::SetInputStandard(SInt16 inputStandard)
{
    return CoreVerify(ntscIn == inputStandard || ntscReallyIn == inputStandard)
               ? ComponentResult{noErr}
               : ComponentResult{qtParamErr};
}

ComponentResult QSoftVDigXBase::GetInputName(SInt32 videoInput, StringPtr name)
{
    if (!CoreVerify(name != nullptr))
        return qtParamErr;
    (void)CoreVerify(videoInput == 0);
    // An index other than 0 is reported by the check above but still passed on, so the device hook
    // decides what to answer.
    return DeviceGetName(name, videoInput);
}

ComponentResult QSoftVDigXBase::GetDeviceNameAndFlags(StringPtr outName, UInt32* outNameFlags)
{
    if (!CoreVerify(outName && outNameFlags))
        return qtParamErr;
    *outNameFlags = vdDeviceFlagShowInputsAsDevices;
    OSErr result = noErr;
    // String 1 of list 200 names the device, next to string 2, which names the image description.
    return CoreVerifyOSErr(
        result = GetComponentIndString(reinterpret_cast<Component>(_data._self), outName, 200, 1));
}

ComponentResult QSoftVDigXBase::GetUniqueIDs(UInt64*, UInt64*)
{
    return digiUnimpErr;
}

ComponentResult QSoftVDigXBase::SelectUniqueIDs(const UInt64*, const UInt64*)
{
    return digiUnimpErr;
}

// Stores the host's choices and copies the digitizer rectangle's size into the description. The
// bounds argument is stored but does not affect that size.
ComponentResult QSoftVDigXBase::SetCompression(OSType compressType, SInt16 depth, Rect* bounds,
                                               UInt32 spatialQuality, UInt32 temporalQuality,
                                               SInt32 keyFrameRate)
{
    if (!CoreVerify(_compressOn))
        return badCallOrderErr;
    // Type 0 asks for the default: the device's format is used, and the qualities and key frame
    // rate passed in are overridden.
    if (compressType == 0) {
        compressType = _devicePixelFormat;
        spatialQuality = 1024;
        temporalQuality = 0;
        keyFrameRate = 0;
    }
    if (!CoreVerify(compressType == _devicePixelFormat))
        return noCodecErr;
    _compressType = compressType;
    // A depth of 0 means the default, the same 24 that the description carries.
    _compressDepth = depth != 0 ? depth : 24;
    _compressBounds = bounds != nullptr ? *bounds : Rect{};
    _spatialQuality = spatialQuality;
    _temporalQuality = temporalQuality;
    _keyFrameRate = keyFrameRate;
    // Without a description the settings above are still kept and the call succeeds.
    if (!CoreVerify(_desc))
        return noErr;
    const SInt32 width = _digitizerRect.right - _digitizerRect.left;
    const SInt32 height = _digitizerRect.bottom - _digitizerRect.top;
    (**_desc).width = static_cast<SInt16>(width);
    (**_desc).height = static_cast<SInt16>(height);
    return noErr;
}

// Starts no work: the frame is fetched when the host polls CompressDone.
ComponentResult QSoftVDigXBase::CompressOneFrameAsync()
{
    return CoreVerify(_compressOn) ? ComponentResult{noErr} : ComponentResult{badCallOrderErr};
}

TimeCodeRecord QSoftVDigXBase::TimeCodeForFrame(UInt32 frame, const TimeCodeDef& def)
{
    TimeCodeRecord record{};
    const UInt32 fps = def.numFrames;
    // A definition without a frame rate yields an all-zero record and avoids dividing by zero
    // below.
    if (fps == 0)
        return record;
    UInt32 n = frame;
    if ((static_cast<UInt32>(def.flags) & tcDropFrame) != 0) {
        // Drop-frame numbering: two frame numbers skipped at each minute but every tenth.
        const UInt32 a = 60 * fps;
        // Frames really counted in ten minutes: nine of the ten minutes skip two numbers, so at 30
        // per second it is 18000 - 18 = 17982.
        const UInt32 block = 600 * fps - 18;
        UInt32 dropped = (n / block) * 18;
        const UInt32 r = n % block;
        // The first minute of a block is full (1800 frames at 30 per second) and each later one
        // holds two fewer (1798). Frame 1800 gives r = 1800 and dropped = 2, so n = 1802 and the
        // code reads minute 1, second 0, frame 2. Frame 17982 opens a new block: 18 are added, n =
        // 18000, exactly ten minutes.
        if (r >= a && a > 2)
            dropped += ((r - a) / (a - 2)) * 2 + 2;
        n += dropped;
    }
    const UInt32 s = n / fps;
    UInt32 hours = s / 3600;
    // The wrap is applied to the hours counted from 0, before 1 is added, so with this flag they
    // run from 1 to 24.
    if ((static_cast<UInt32>(def.flags) & tc24HourMax) != 0)
        hours %= 24;
    record.t.frames = static_cast<UInt8>(n % fps);
    record.t.seconds = static_cast<UInt8>(s % 60);
    record.t.minutes = static_cast<UInt8>((s / 60) % 60);
    record.t.hours = static_cast<UInt8>(hours + 1);
    return record;
}

// Polled by the host. A count of 0 with noErr means that no frame is due or ready and the host
// should ask again. The similarity and t outputs may be null; the other three are required and are
// cleared before the state check, so a refused call leaves no stale data in them.
ComponentResult QSoftVDigXBase::CompressDone(UInt8* queuedFrameCount, Ptr* theData,
                                             SInt32* dataSize, UInt8* similarity, TimeRecord* t)
{
    if (!CoreVerify(queuedFrameCount && theData && dataSize))
        return qtParamErr;
    *queuedFrameCount = 0;
    *theData = nullptr;
    *dataSize = 0;
    if (similarity != nullptr)
        *similarity = 0;
    if (!CoreVerify(_compressOn))
        return badCallOrderErr;

    ComponentResult result = noErr;
    // Preview frames are not paced: the device is asked on every call and the frame carries the
    // present time. The schedule and the time code stay as they were.
    if ((_captureStateFlags & vdFlagCaptureIsForPreview) != 0) {
        if (CoreVerifyOSErr(result = DeviceGetFrame(queuedFrameCount, theData, dataSize)) != noErr)
            return result;
        TimeRecord now{};
        GetTimeBaseTime(_timeBase, kPreferredVideoTimeScale, &now);
        if (t != nullptr)
            *t = now;
        return noErr;
    }

    // Without a time base, or with one that is stopped, no frame is due.
    if (_frameDuration == 0 || _timeBase == nullptr || GetTimeBaseRate(_timeBase) == 0)
        return noErr;
    TimeRecord now{};
    // The time is wanted twice: as a plain value to compare with the schedule, and as a record to
    // stamp the first frame.
    const TimeValue nowValue = GetTimeBaseTime(_timeBase, kPreferredVideoTimeScale, &now);
    // The first frame of a capture is due at once: the host may have set its time base back to
    // zero for the new capture, which must not wait for the previous capture's schedule.
    if (_timeCodeStarted && nowValue < _nextFrameTime)
        return noErr;
    if (CoreVerifyOSErr(result = DeviceGetFrame(queuedFrameCount, theData, dataSize)) != noErr)
        return result;
    // Leaving before any state changes keeps the frame due, so the next call tries again with the
    // same stamp and time code.
    if (*queuedFrameCount == 0)
        return noErr;

    // Later frames are stamped by adding one duration, not by reading the clock, so polling jitter
    // does not show in their times. Both records are in the preferred time scale, which makes the
    // plain addition valid.
    if (_timeCodeStarted) {
        const wide duration = SInt64ToWide(_frameDuration);
        WideAdd(&_startTime.value, &duration);
        WideAdd(&_timeCodeTime.value, &duration);
    } else {
        _startTime = now;
        _timeCodeStarted = true;
        // The time code counts from 0 at the capture's first frame, while _startTime holds that
        // frame's place in the host's time base.
        _timeCodeTime = TimeRecord{SInt64ToWide(0), kPreferredVideoTimeScale, _timeBase};
        _nextFrameTime = nowValue;
        _timeCodeDef = TimeCodeDef{};
        _timeCodeDef.flags = static_cast<SInt32>(tc24HourMax);
        // The rate is 16.16 fixed point, so the shift leaves its whole part: 29.97 gives 29 and
        // drop-frame numbering, 30.0 does not.
        if ((_frameRate >> 16) == 29)
            _timeCodeDef.flags |= static_cast<SInt32>(tcDropFrame);
        _timeCodeDef.fTimeScale = kPreferredVideoTimeScale;
        _timeCodeDef.frameDuration = _frameDuration;
        // Adding 50, half of a 100-unit frame, rounds instead of truncating: 3047 / 100 is 30,
        // where 2997 / 100 would give 29.
        _timeCodeDef.numFrames =
            static_cast<UInt8>((kPreferredVideoTimeScale + 50) / _frameDuration);
    }
    // The conversion changes its argument, so it works on a copy. Dividing by the frame duration
    // gives the frame number: the third frame at 100 units each has time 200, hence number 2.
    TimeRecord inCodeScale = _timeCodeTime;
    ConvertTimeScale(&inCodeScale, _timeCodeDef.fTimeScale);
    const SInt32 frame = CompDiv(&inCodeScale.value, _timeCodeDef.frameDuration, nullptr);
    _timeCodeRecord = TimeCodeForFrame(static_cast<UInt32>(frame < 0 ? 0 : frame), _timeCodeDef);

    // Moves on from the planned time, not from the present one, so lateness does not add up. With
    // a duration of 100 and a first frame at 500 the next is due at 600; if it is fetched only at
    // 730, the one planned for 700 is due at once.
    _nextFrameTime += _frameDuration;
    if (t != nullptr)
        *t = _startTime;
    return noErr;
}

ComponentResult QSoftVDigXBase::ReleaseCompressBuffer(Ptr bufferAddr)
{
    if (!CoreVerify(_compressOn))
        return badCallOrderErr;
    return DeviceReleaseFrameBuffer(bufferAddr);
}

// Gives the host a copy in its own handle, which is resized to fit; _desc stays owned by this
// object.
ComponentResult QSoftVDigXBase::GetImageDescription(ImageDescriptionHandle desc)
{
    if (!CoreVerify(desc != nullptr))
        return qtParamErr;
    if (!CoreVerify(_desc))
        return badCallOrderErr;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(_desc));
    SetHandleSize(reinterpret_cast<Handle>(desc), size);
    OSErr err = noErr;
    if (CoreVerifyOSErr(err = MemError()) != noErr)
        return err;
    // Both handles are dereferenced only now, because resizing may have moved the host's block.
    std::memcpy(*desc, *_desc, static_cast<std::size_t>(size));
    return noErr;
}

ComponentResult QSoftVDigXBase::ResetCompressSequence()
{
    return noErr;
}

// Any nonzero Boolean counts as on. A repeat of the current state returns early, so the device
// hook is called only for a change.
ComponentResult QSoftVDigXBase::SetCompressionOnOff(Boolean state)
{
    const bool on = state != 0;
    if (on == _compressOn)
        return noErr;
    _compressOn = on;
    return DeviceSetCompressionOnOff(on);
}

// Returns a list with one entry, the device's own format. The handle arrives in whatever lock
// state the host chose, and both ways out after the state is saved restore it.
ComponentResult QSoftVDigXBase::GetCompressionTypes(VDCompressionListHandle h)
{
    if (!CoreVerify(h != nullptr))
        return qtParamErr;
    const Handle handle = reinterpret_cast<Handle>(h);
    const SInt8 state = HGetState(handle);
    // A locked block may be unable to grow, so it is unlocked for the resize and locked again
    // while a reference into it is held.
    HUnlock(handle);
    SetHandleSize(handle, static_cast<Size>(sizeof(VDCompressionList)));
    OSErr err = noErr;
    if (CoreVerifyOSErr(err = MemError()) != noErr) {
        HSetState(handle, state);
        return err;
    }
    HLock(handle);
    VDCompressionList& entry = **h;
    entry = VDCompressionList{};
    ComponentDescription looking{FOUR_CHAR_CODE("imco"), _devicePixelFormat, FOUR_CHAR_CODE("KeyG"),
                                 0, 0};
    // Null starts the search at the first registered component. The zero flags and mask in the
    // description mean that component flags play no part in the match.
    entry.codec = FindNextComponent(nullptr, &looking);
    entry.cType = _devicePixelFormat;
    if (entry.codec != nullptr) {
        // The octal escape is the length byte: 030 is 24, the number of characters that follow. It
        // must be changed together with the text.
        static const unsigned char kName[] = "\030Uncompressed 8-bit 4:2:2";
        CopyPascal(kName, entry.typeName, sizeof(entry.typeName));
        CopyPascal(kName, entry.name, sizeof(entry.name));
    } else if (_desc != nullptr) {
        CopyPascal((**_desc).name, entry.typeName, sizeof(entry.typeName));
        CopyPascal((**_desc).name, entry.name, sizeof(entry.name));
    } else {
        ClearPascal(entry.typeName);
        ClearPascal(entry.name);
    }
    entry.formatFlags = 0x40;
    entry.compressFlags = 0x20;
    entry.reserved = 0;
    HSetState(handle, state);
    return noErr;
}

// Keeps only the reference; nothing here disposes of the time base. Until one is set, CompressDone
// delivers preview frames only.
ComponentResult QSoftVDigXBase::SetTimeBase(TimeBase inTimeBase)
{
    if (!CoreVerify(inTimeBase != NULL))
        return qtParamErr;
    _timeBase = inTimeBase;
    return noErr;
}

// Accepts 0 up to the maximum of 30.0, with 0 standing for that maximum. It must be called before
// a real capture, because a frame duration of 0 means no frame is ever due.
ComponentResult QSoftVDigXBase::SetFrameRate(Fixed framesPerSecond)
{
    if (!CoreVerify(framesPerSecond >= 0 && framesPerSecond <= kPreferredVideoFrameRate))
        return qtParamErr;
    if (framesPerSecond == 0)
        framesPerSecond = kPreferredVideoFrameRate;
    _frameRate = framesPerSecond;
    // Makes the next frame due at once for any time that is not negative, so an old schedule does
    // not delay the new rate.
    _nextFrameTime = 0;
    // A plain integer divided by a Fixed gives a plain integer, here time units per frame: 27.0
    // frames per second gives 2997 / 27 = 111.
    _frameDuration = FixDiv(kPreferredVideoTimeScale, framesPerSecond);
    return noErr;
}

ComponentResult QSoftVDigXBase::GetDataRate(SInt32* milliSecPerFrame, Fixed* framesPerSecond,
                                            SInt32* bytesPerSecond)
{
    if (!CoreVerify(milliSecPerFrame && framesPerSecond && bytesPerSecond))
        return qtParamErr;
    *milliSecPerFrame = 0;
    *framesPerSecond = kPreferredVideoFrameRate;
    *bytesPerSecond = 0;
    // Two bytes per pixel at the rounded frame rate: 29.97 rounds to 30, so 720 by 486 gives 30 *
    // 1440 * 486 = 20995200. It stays 0 without a description or before a rate is set.
    if (_desc != nullptr)
        *bytesPerSecond = FixRound(_frameRate) * ((**_desc).width * 2) * (**_desc).height;
    return noErr;
}

ComponentResult QSoftVDigXBase::SetDataRate(SInt32)
{
    return digiUnimpErr;
}

// Each output is optional. Frames arrive already in the device's format, so the time reported is
// 0.
ComponentResult QSoftVDigXBase::GetCompressionTime(OSType compressType, SInt16, Rect*,
                                                   UInt32* spatialQuality, UInt32* temporalQuality,
                                                   UInt32* compressTime)
{
    if (!CoreVerify(compressType == _devicePixelFormat))
        return noCodecErr;
    if (spatialQuality != nullptr)
        *spatialQuality = 1024;
    if (temporalQuality != nullptr)
        *temporalQuality = 0;
    if (compressTime != nullptr)
        *compressTime = 0;
    return noErr;
}

ComponentResult QSoftVDigXBase::SetPLLFilterType(SInt16)
{
    return digiUnimpErr;
}

ComponentResult QSoftVDigXBase::GetPLLFilterType(SInt16* pllType)
{
    if (!CoreVerify(pllType != nullptr))
        return qtParamErr;
    *pllType = 0;
    return noErr;
}

// This is the scale of the times that CompressDone hands out, so a host that adopts it needs no
// conversion.
ComponentResult QSoftVDigXBase::GetPreferredTimeScale(TimeScale* preferred)
{
    if (!CoreVerify(preferred != nullptr))
        return qtParamErr;
    *preferred = kPreferredVideoTimeScale;
    return noErr;
}

// Answers the values kept from the last frame that CompressDone delivered outside preview, so it
// belongs after that call. All three outputs are optional.
ComponentResult QSoftVDigXBase::GetTimeCode(TimeRecord* atTime, TimeCodeDef* tcDef,
                                            TimeCodeRecord* tcRec)
{
    if (!CoreVerify(_compressOn))
        return badCallOrderErr;
    if (atTime != nullptr)
        *atTime = _timeCodeTime;
    if (tcDef != nullptr)
        *tcDef = _timeCodeDef;
    if (tcRec != nullptr)
        *tcRec = _timeCodeRecord;
    return noErr;
}

ComponentResult QSoftVDigXBase::GetPreferredImageDimensions(SInt32*, SInt32*)
{
    return digiUnimpErr;
}

// The flags are kept because CompressDone reads the preview bit on each call. A starting capture
// only clears the marker; the first delivered frame then sets up the new schedule and time code.
ComponentResult QSoftVDigXBase::CaptureStateChanging(UInt32 inStateFlags)
{
    _captureStateFlags = inStateFlags;
    if ((inStateFlags & vdFlagCaptureStarting) != 0)
        _timeCodeStarted = false;
    return noErr;
}
