// A generic software video digitizer that delivers compressed frames only.
//
// It answers every digitizer call the way the sequence grabber expects: one NTSC input, no
// hardware picture controls (settings are stored only), one compression type equal to the
// device's own pixel format. Each delivered frame is stamped with a time in the host's time base
// and an SMPTE time code. The device itself is left to eight hooks that a subclass fills.
//
// All calls come from the host's thread; the base takes no lock. Frame data handed out by
// CompressDone belongs to the device.
#pragma once

#include "QVDigX/QVDigBaseClass.h"

class QSoftVDigXBase : public QVDigBaseClass {
public:
    static constexpr TimeScale kPreferredVideoTimeScale = 2997;
    static constexpr Fixed kPreferredVideoFrameRate = 0x1E0000; // 30.0

    ~QSoftVDigXBase() override;

    ComponentResult OpenInitialize() override;
    ComponentResult Close(ComponentInstance self) override;
    ComponentResult Version() override;
    ComponentResult GetMaxSrcRect(SInt16 inputStd, Rect* maxSrcRect) override;
    ComponentResult GetActiveSrcRect(SInt16 inputStd, Rect* activeSrcRect) override;
    ComponentResult SetDigitizerRect(Rect* digitizerRect) override;
    ComponentResult GetDigitizerRect(Rect* digitizerRect) override;
    ComponentResult GetVBlankRect(SInt16 inputStd, Rect* vBlankRect) override;
    ComponentResult SetBrightness(UInt16* v) override { return Store(_brightness, v); }
    ComponentResult GetBrightness(UInt16* v) override { return Load(_brightness, v); }
    ComponentResult SetContrast(UInt16* v) override { return Store(_contrast, v); }
    ComponentResult GetContrast(UInt16* v) override { return Load(_contrast, v); }
    ComponentResult SetHue(UInt16* v) override { return Store(_hue, v); }
    ComponentResult GetHue(UInt16* v) override { return Load(_hue, v); }
    ComponentResult SetSaturation(UInt16* v) override { return Store(_saturation, v); }
    ComponentResult GetSaturation(UInt16* v) override { return Load(_saturation, v); }
    ComponentResult SetSharpness(UInt16* v) override { return Store(_sharpness, v); }
    ComponentResult GetSharpness(UInt16* v) override { return Load(_sharpness, v); }
    ComponentResult SetBlackLevelValue(UInt16* v) override { return Store(_blackLevel, v); }
    ComponentResult GetBlackLevelValue(UInt16* v) override { return Load(_blackLevel, v); }
    ComponentResult SetWhiteLevelValue(UInt16* v) override { return Store(_whiteLevel, v); }
    ComponentResult GetWhiteLevelValue(UInt16* v) override { return Load(_whiteLevel, v); }
    ComponentResult GetVideoDefaults(UInt16* blackLevel, UInt16* whiteLevel, UInt16* brightness,
                                     UInt16* hue, UInt16* saturation, UInt16* contrast,
                                     UInt16* sharpness) override;
    ComponentResult GetDigitizerInfo(DigitizerInfo* info) override;
    ComponentResult GetCurrentFlags(SInt32* inputCurrentFlag, SInt32* outputCurrentFlag) override;
    ComponentResult GetNumberOfInputs(SInt16* inputs) override;
    ComponentResult GetInputFormat(SInt16 input, SInt16* format) override;
    ComponentResult SetInput(SInt16 input) override;
    ComponentResult GetInput(SInt16* input) override;
    ComponentResult SetInputStandard(SInt16 inputStandard) override;
    ComponentResult GetInputName(SInt32 videoInput, StringPtr name) override;
    ComponentResult GetDeviceNameAndFlags(StringPtr outName, UInt32* outNameFlags) override;
    ComponentResult GetUniqueIDs(UInt64* outDeviceID, UInt64* outInputID) override;
    ComponentResult SelectUniqueIDs(const UInt64* inDeviceID, const UInt64* inInputID) override;
    ComponentResult SetCompression(OSType compressType, SInt16 depth, Rect* bounds,
                                   UInt32 spatialQuality, UInt32 temporalQuality,
                                   SInt32 keyFrameRate) override;
    ComponentResult CompressOneFrameAsync() override;
    ComponentResult CompressDone(UInt8* queuedFrameCount, Ptr* theData, SInt32* dataSize,
                                 UInt8* similarity, TimeRecord* t) override;
    ComponentResult ReleaseCompressBuffer(Ptr bufferAddr) override;
    ComponentResult GetImageDescription(ImageDescriptionHandle desc) override;
    ComponentResult ResetCompressSequence() override;
    ComponentResult SetCompressionOnOff(Boolean state) override;
    ComponentResult GetCompressionTypes(VDCompressionListHandle h) override;
    ComponentResult SetTimeBase(TimeBase t) override;
    ComponentResult SetFrameRate(Fixed framesPerSecond) override;
    ComponentResult GetDataRate(SInt32* milliSecPerFrame, Fixed* framesPerSecond,
                                SInt32* bytesPerSecond) override;
    ComponentResult SetDataRate(SInt32 bytesPerSecond) override;
    ComponentResult GetCompressionTime(OSType compressionType, SInt16 depth, Rect* srcRect,
                                       UInt32* spatialQuality, UInt32* temporalQuality,
                                       UInt32* compressTime) override;
    ComponentResult SetPLLFilterType(SInt16 pllType) override;
    ComponentResult GetPLLFilterType(SInt16* pllType) override;
    ComponentResult GetPreferredTimeScale(TimeScale* preferred) override;
    ComponentResult GetTimeCode(TimeRecord* atTime, TimeCodeDef* tcDef,
                                TimeCodeRecord* tcRec) override;
    ComponentResult GetPreferredImageDimensions(SInt32* width, SInt32* height) override;
    ComponentResult CaptureStateChanging(UInt32 inStateFlags) override;

    // The time code of frame number `frame` (from 0) of a capture: frames counted at the
    // definition's whole frames per second, with the drop-frame numbering when tcDropFrame is
    // set, and hours from 1 (wrapping at 24 under tc24HourMax).
    static TimeCodeRecord TimeCodeForFrame(UInt32 frame, const TimeCodeDef& def);

protected:
    // Device hooks.
    virtual bool DeviceConnect() = 0;
    virtual void DeviceDisconnect() = 0;
    // Sets _devicePixelFormat and builds _desc.
    virtual OSErr DeviceCreateImageDescription() = 0;
    virtual void DeviceGetMaxSrcRect(Rect& maxSrcRect) = 0;
    // A frame when one is ready (count 1, data, size), else count 0 and noErr.
    virtual OSErr DeviceGetFrame(UInt8* queuedFrameCount, Ptr* theData, SInt32* dataSize) = 0;
    virtual OSErr DeviceGetName(StringPtr name, SInt32 input) = 0;
    virtual OSErr DeviceReleaseFrameBuffer(Ptr buffer) = 0;
    virtual OSErr DeviceSetCompressionOnOff(bool state) = 0;

    // A new owned _desc of the given size and format (replacing any earlier one). The name comes
    // from string 2 of the component's list 200; a missing string is reported and answered,
    // leaving the name empty.
    OSErr CreateImageDescription(SInt16 width, SInt16 height, OSType pixelFormat);

    Rect _maxSrcRect{};
    Rect _digitizerRect{};
    OSType _compressType = 0;
    SInt16 _compressDepth = 0;
    Rect _compressBounds{};
    UInt32 _spatialQuality = 0;
    UInt32 _temporalQuality = 0;
    SInt32 _keyFrameRate = 0;
    ImageDescriptionHandle _desc = nullptr;
    bool _compressOn = false;
    TimeBase _timeBase = nullptr;
    Fixed _frameRate = 0;
    TimeRecord _startTime{};
    bool _timeCodeStarted = false;
    TimeValue _nextFrameTime = 0;
    TimeValue _frameDuration = 0;
    TimeRecord _timeCodeTime{};
    TimeCodeDef _timeCodeDef{};
    TimeCodeRecord _timeCodeRecord{};
    SInt32 _inputCurrentFlags = 0;
    SInt32 _outputCurrentFlags = 0;
    UInt32 _captureStateFlags = 0;
    UInt16 _blackLevel = 0;
    UInt16 _whiteLevel = 0;
    UInt16 _brightness = 0;
    UInt16 _hue = 0;
    UInt16 _saturation = 0;
    UInt16 _contrast = 0;
    UInt16 _sharpness = 0;
    OSType _devicePixelFormat = 0;

private:
    static ComponentResult Store(UInt16& member, const UInt16* value);
    static ComponentResult Load(UInt16 member, UInt16* value);
    void DisposeDescription();
};
