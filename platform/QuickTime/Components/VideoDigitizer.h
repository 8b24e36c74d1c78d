// Video-digitizer components ('vdig'): their selectors, types and errors, and the calls a host
// (the sequence grabber) makes on an open digitizer instance.
//
// Each host call sends one selector with its arguments through the Component Manager; the
// digitizer answers with an error code (noErr on success). Out-pointers belong to the caller.
#pragma once

#include "QuickTime/Components.h"
#include "QuickTime/ImageCompression.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/QuickDraw.h"
#include "QuickTime/TimeBase.h"

enum : OSType {
    videoDigitizerComponentType = FOUR_CHAR_CODE("vdig"),
};

enum : ComponentResult {
    digiUnimpErr = -2201,
    qtParamErr = -2202,
    badCallOrderErr = -2209,
};

// Selectors, in QuickTime's video-digitizer numbering.
enum : SInt16 {
    // These numbers are what a host and a digitizer agree on, so an existing value must not change
    // and the gaps must not be closed by renumbering: a shifted value would reach a different call
    // with the wrong arguments.
    kVDGetMaxSrcRectSelect = 1,
    kVDGetActiveSrcRectSelect = 2,
    kVDSetDigitizerRectSelect = 3,
    kVDGetDigitizerRectSelect = 4,
    kVDGetVBlankRectSelect = 5,
    kVDSetBrightnessSelect = 12,
    kVDGetBrightnessSelect = 13,
    kVDSetContrastSelect = 14,
    kVDSetHueSelect = 15,
    kVDSetSharpnessSelect = 16,
    kVDSetSaturationSelect = 17,
    kVDGetContrastSelect = 18,
    kVDGetHueSelect = 19,
    kVDGetSharpnessSelect = 20,
    kVDGetSaturationSelect = 21,
    kVDGetDigitizerInfoSelect = 25,
    kVDGetCurrentFlagsSelect = 26,
    kVDSetPLLFilterTypeSelect = 41,
    kVDGetPLLFilterTypeSelect = 42,
    kVDSetBlackLevelValueSelect = 55,
    kVDGetBlackLevelValueSelect = 56,
    kVDSetWhiteLevelValueSelect = 57,
    kVDGetWhiteLevelValueSelect = 58,
    kVDGetVideoDefaultsSelect = 59,
    kVDGetNumberOfInputsSelect = 60,
    kVDGetInputFormatSelect = 61,
    kVDSetInputSelect = 62,
    kVDGetInputSelect = 63,
    kVDSetInputStandardSelect = 64,
    kVDSetCompressionSelect = 68,
    kVDCompressOneFrameAsyncSelect = 69,
    kVDCompressDoneSelect = 70,
    kVDReleaseCompressBufferSelect = 71,
    kVDGetImageDescriptionSelect = 72,
    kVDResetCompressSequenceSelect = 73,
    kVDSetCompressionOnOffSelect = 74,
    kVDGetCompressionTypesSelect = 75,
    kVDSetTimeBaseSelect = 76,
    kVDSetFrameRateSelect = 77,
    kVDGetDataRateSelect = 78,
    kVDGetPreferredTimeScaleSelect = 81,
    kVDSetDataRateSelect = 84,
    kVDGetTimeCodeSelect = 85,
    kVDGetCompressionTimeSelect = 88,
    kVDGetPreferredImageDimensionsSelect = 91,
    kVDGetInputNameSelect = 92,
    kVDGetDeviceNameAndFlagsSelect = 94,
    kVDCaptureStateChangingSelect = 95,
    kVDGetUniqueIDsSelect = 96,
    kVDSelectUniqueIDsSelect = 97,
};

// Input standards and formats.
enum : SInt16 {
    // Two separate sets share this enum: the standards run from ntscIn to ntscReallyIn and the
    // formats from compositeIn on. Both start at 0, so ntscIn equals compositeIn and the compiler
    // won't catch one used for the other; only the argument's position tells which set applies.
    ntscIn = 0,
    palIn = 1,
    secamIn = 2,
    ntscReallyIn = 3,
    compositeIn = 0,
    sVideoIn = 1,
    rgbComponentIn = 2,
    rgbComponentSyncIn = 3,
    yuvComponentIn = 4,
    yuvComponentSyncIn = 5,
};

// The vdFlagCapture values combine into the argument of VDCaptureStateChanging, while
// vdDeviceFlagShowInputsAsDevices belongs to the flags from VDGetDeviceNameAndFlags. Both sets use
// bit 0, so a flag must be tested only against the word it came from.
enum : UInt32 {
    vdTypeBasic = 0,
    vdFlagCaptureStarting = 1u << 0,
    vdFlagCaptureStopping = 1u << 1,
    vdFlagCaptureIsForPreview = 1u << 2,
    vdFlagCaptureIsForRecord = 1u << 3,
    vdDeviceFlagShowInputsAsDevices = 1u << 0,
};

// Time-code flags.
enum : UInt32 {
    // Bits for TimeCodeDef::flags; drop-frame counting that wraps at 24 hours is 1 | 2 = 3.
    tcDropFrame = 1u << 0,
    tc24HourMax = 1u << 1,
    tcNegTimesOK = 1u << 2,
    tcCounter = 1u << 3,
};

struct DigitizerInfo {
    SInt16 vdigType;
    SInt32 inputCapabilityFlags;
    SInt32 outputCapabilityFlags;
    SInt32 inputCurrentFlags;
    SInt32 outputCurrentFlags;
    SInt16 slot;
    GDHandle gdh;
    GDHandle maskgdh;
    // Height comes before width in both pairs, so positional initialisation in width, height order
    // would swap them silently.
    SInt16 minDestHeight;
    SInt16 minDestWidth;
    SInt16 maxDestHeight;
    SInt16 maxDestWidth;
    SInt16 blendLevels;
    SInt32 reserved;
};

// One entry of the list that VDGetCompressionTypes fills in. Both names are Pascal strings: a
// length byte, then at most 63 characters, with no terminating zero to rely on.
struct VDCompressionList {
    CodecComponent codec;
    CodecType cType;
    Str63 typeName;
    Str63 name;
    SInt32 formatFlags;
    SInt32 compressFlags;
    SInt32 reserved;
};
using VDCompressionListPtr = VDCompressionList*;
using VDCompressionListHandle = VDCompressionList**;

// The frame rate is fTimeScale / frameDuration: 30000 and 1001 give about 29.97 frames a second.
// numFrames holds the whole number of frames counted per second, 30 in that case, because a byte
// cannot carry the fraction.
struct TimeCodeDef {
    SInt32 flags;
    TimeScale fTimeScale;
    TimeValue frameDuration;
    UInt8 numFrames;
    UInt8 padding;
};

struct TimeCodeTime {
    UInt8 hours;
    UInt8 minutes;
    UInt8 seconds;
    UInt8 frames;
};

// Both members occupy the same four bytes, and nothing in the union says which is in use. The
// tcCounter flag of the accompanying TimeCodeDef decides: when set, read c as a plain count,
// otherwise read t.
union TimeCodeRecord {
    TimeCodeTime t;
    SInt32 c;
};

// --- Host calls ---------------------------------------------------------------------------------

inline ComponentResult VDGetMaxSrcRect(ComponentInstance ci, SInt16 inputStd, Rect* maxSrcRect)
{
    return CallComponent(ci, kVDGetMaxSrcRectSelect, inputStd, maxSrcRect);
}
inline ComponentResult VDGetDigitizerRect(ComponentInstance ci, Rect* r)
{
    return CallComponent(ci, kVDGetDigitizerRectSelect, r);
}
// The rectangle is an input here, yet the parameter is not const, so a caller holding a const Rect
// must pass a copy.
inline ComponentResult VDSetDigitizerRect(ComponentInstance ci, Rect* r)
{
    return CallComponent(ci, kVDSetDigitizerRectSelect, r);
}
inline ComponentResult VDGetDigitizerInfo(ComponentInstance ci, DigitizerInfo* info)
{
    return CallComponent(ci, kVDGetDigitizerInfoSelect, info);
}
// An array parameter is really a pointer, so no buffer size travels with the call. The caller must
// supply all 256 bytes: a length byte and up to 255 characters.
inline ComponentResult VDGetInputName(ComponentInstance ci, SInt32 videoInput, Str255 name)
{
    return CallComponent(ci, kVDGetInputNameSelect, videoInput, static_cast<StringPtr>(name));
}
inline ComponentResult VDGetDeviceNameAndFlags(ComponentInstance ci, Str255 name, UInt32* flags)
{
    return CallComponent(ci, kVDGetDeviceNameAndFlagsSelect, static_cast<StringPtr>(name), flags);
}
inline ComponentResult VDSetCompressionOnOff(ComponentInstance ci, Boolean state)
{
    return CallComponent(ci, kVDSetCompressionOnOffSelect, state);
}
inline ComponentResult VDSetCompression(ComponentInstance ci, OSType compressType, SInt16 depth,
                                        Rect* bounds, UInt32 spatialQuality, UInt32 temporalQuality,
                                        SInt32 keyFrameRate)
{
    return CallComponent(ci, kVDSetCompressionSelect, compressType, depth, bounds, spatialQuality,
                         temporalQuality, keyFrameRate);
}
// The rate is 16.16 fixed point, so 15 frames a second is passed as 15 * 65536 = 983040; a plain
// 15 would mean a tiny fraction of a frame.
inline ComponentResult VDSetFrameRate(ComponentInstance ci, Fixed framesPerSecond)
{
    return CallComponent(ci, kVDSetFrameRateSelect, framesPerSecond);
}
inline ComponentResult VDSetTimeBase(ComponentInstance ci, TimeBase t)
{
    return CallComponent(ci, kVDSetTimeBaseSelect, t);
}
// Flags are combined with OR: starting a capture for recording is 1 | 8 = 9, and stopping it is 2
// | 8 = 10.
inline ComponentResult VDCaptureStateChanging(ComponentInstance ci, UInt32 inStateFlags)
{
    return CallComponent(ci, kVDCaptureStateChangingSelect, inStateFlags);
}
inline ComponentResult VDGetImageDescription(ComponentInstance ci, ImageDescriptionHandle desc)
{
    return CallComponent(ci, kVDGetImageDescriptionSelect, desc);
}
// This only starts a frame, so noErr does not mean that data is ready; the host then polls
// VDCompressDone for the result.
inline ComponentResult VDCompressOneFrameAsync(ComponentInstance ci)
{
    return CallComponent(ci, kVDCompressOneFrameAsyncSelect);
}
// A noErr result alone does not mean a frame has arrived: a queuedFrameCount of zero means none is
// ready and the other outputs must not be used. Otherwise theData receives the address of a buffer
// that stays the digitizer's, to be handed back through VDReleaseCompressBuffer once its bytes are
// consumed.
inline ComponentResult VDCompressDone(ComponentInstance ci, UInt8* queuedFrameCount, Ptr* theData,
                                      SInt32* dataSize, UInt8* similarity, TimeRecord* t)
{
    return CallComponent(ci, kVDCompressDoneSelect, queuedFrameCount, theData, dataSize, similarity,
                         t);
}
// Pass the address that VDCompressDone stored in theData, not a pointer advanced while reading.
// The data must not be touched afterwards, since the digitizer may reuse the buffer for a later
// frame.
inline ComponentResult VDReleaseCompressBuffer(ComponentInstance ci, Ptr bufferAddr)
{
    return CallComponent(ci, kVDReleaseCompressBufferSelect, bufferAddr);
}
// Read def before record, because its flags choose the union member.
inline ComponentResult VDGetTimeCode(ComponentInstance ci, TimeRecord* atTime, TimeCodeDef* def,
                                     TimeCodeRecord* record)
{
    return CallComponent(ci, kVDGetTimeCodeSelect, atTime, def, record);
}
// Passing a handle lets the list's block be resized or moved while the caller's handle stays
// valid; a pointer taken from it before the call may dangle afterwards.
inline ComponentResult VDGetCompressionTypes(ComponentInstance ci, VDCompressionListHandle h)
{
    return CallComponent(ci, kVDGetCompressionTypesSelect, h);
}
