// The object behind one open video-digitizer instance.
//
// Every digitizer call that reaches the component's entry point is forwarded to the virtual
// operation of the same name on the instance's object. The instance storage the Component
// Manager hands back on every call is the address of the object's `tagQVDIG_DATA` part, from
// which FromStorage finds the object again.
#pragma once

#include "QuickTime/Components/VideoDigitizer.h"

// Declared ahead because the storage record points back to the object that contains it.
class QVDigBaseClass;

// Lives inside the object, not in a block of its own, so its address is valid exactly as long as
// the object and must not be freed separately.
struct tagQVDIG_DATA {
    // Starts as null. QSoftVDigXBase reads the component's string list through it, so it must hold
    // the open instance before OpenInitialize runs.
    ComponentInstance _self = nullptr;
    // Leads from the storage address back to the object; the constructor sets it and nothing in
    // the class changes it afterwards.
    QVDigBaseClass* _object = nullptr;
};

// Every digitizer operation is pure virtual, so a concrete class has to answer all of them, if
// only with an error such as digiUnimpErr. The results are Component Manager results, with noErr
// for success.
class QVDigBaseClass {
public:
    QVDigBaseClass() { _data._object = this; }
    // Virtual so that deleting through a base pointer also runs the subclass's destructor.
    virtual ~QVDigBaseClass() = default;
    // A copy would carry a _data._object that still points to the original, so calls made through
    // the copy's storage would reach the wrong object.
    QVDigBaseClass(const QVDigBaseClass&) = delete;
    QVDigBaseClass& operator=(const QVDigBaseClass&) = delete;

    // Decides whether the host may open the component and answers a new object, or null.
    // Defined by the component that links this library.
    static QVDigBaseClass* ClassFactory(ComponentInstance self);
    // Deletes the object behind a storage pointer; nothing for null.
    static void ClassDestructor(tagQVDIG_DATA* storage);
    // The object of an instance storage; null for null storage.
    static QVDigBaseClass* FromStorage(Handle storage);

    // The address is the same for the object's whole life, which is what makes it usable as
    // instance storage.
    tagQVDIG_DATA* Data() { return &_data; }

    // Any result other than noErr means that the instance did not become usable.
    virtual ComponentResult OpenInitialize() = 0;
    virtual ComponentResult Close(ComponentInstance self) = 0;
    virtual ComponentResult Version() = 0;
    virtual ComponentResult GetMaxSrcRect(SInt16 inputStd, Rect* maxSrcRect) = 0;
    virtual ComponentResult GetActiveSrcRect(SInt16 inputStd, Rect* activeSrcRect) = 0;
    virtual ComponentResult SetDigitizerRect(Rect* digitizerRect) = 0;
    virtual ComponentResult GetDigitizerRect(Rect* digitizerRect) = 0;
    virtual ComponentResult GetVBlankRect(SInt16 inputStd, Rect* vBlankRect) = 0;
    // The picture settings pass their value by pointer in both directions: a setter reads through
    // it and a getter writes through it.
    virtual ComponentResult SetBrightness(UInt16* brightness) = 0;
    virtual ComponentResult GetBrightness(UInt16* brightness) = 0;
    virtual ComponentResult SetContrast(UInt16* contrast) = 0;
    virtual ComponentResult GetContrast(UInt16* contrast) = 0;
    virtual ComponentResult SetHue(UInt16* hue) = 0;
    virtual ComponentResult GetHue(UInt16* hue) = 0;
    virtual ComponentResult SetSaturation(UInt16* saturation) = 0;
    virtual ComponentResult GetSaturation(UInt16* saturation) = 0;
    virtual ComponentResult SetSharpness(UInt16* sharpness) = 0;
    virtual ComponentResult GetSharpness(UInt16* sharpness) = 0;
    virtual ComponentResult SetBlackLevelValue(UInt16* blackLevel) = 0;
    virtual ComponentResult GetBlackLevelValue(UInt16* blackLevel) = 0;
    virtual ComponentResult SetWhiteLevelValue(UInt16* whiteLevel) = 0;
    virtual ComponentResult GetWhiteLevelValue(UInt16* whiteLevel) = 0;
    virtual ComponentResult GetVideoDefaults(UInt16* blackLevel, UInt16* whiteLevel,
                                             UInt16* brightness, UInt16* hue, UInt16* saturation,
                                             UInt16* contrast, UInt16* sharpness) = 0;
    virtual ComponentResult GetDigitizerInfo(DigitizerInfo* info) = 0;
    virtual ComponentResult GetCurrentFlags(SInt32* inputCurrentFlag,
                                            SInt32* outputCurrentFlag) = 0;
    virtual ComponentResult GetNumberOfInputs(SInt16* inputs) = 0;
    virtual ComponentResult GetInputFormat(SInt16 input, SInt16* format) = 0;
    virtual ComponentResult SetInput(SInt16 input) = 0;
    virtual ComponentResult GetInput(SInt16* input) = 0;
    virtual ComponentResult SetInputStandard(SInt16 inputStandard) = 0;
    // The name is a Pascal string: a length byte followed by the characters, without a terminating
    // zero.
    virtual ComponentResult GetInputName(SInt32 videoInput, StringPtr name) = 0;
    virtual ComponentResult GetDeviceNameAndFlags(StringPtr outName, UInt32* outNameFlags) = 0;
    virtual ComponentResult GetUniqueIDs(UInt64* outDeviceID, UInt64* outInputID) = 0;
    virtual ComponentResult SelectUniqueIDs(const UInt64* inDeviceID, const UInt64* inInputID) = 0;
    virtual ComponentResult SetCompression(OSType compressType, SInt16 depth, Rect* bounds,
                                           UInt32 spatialQuality, UInt32 temporalQuality,
                                           SInt32 keyFrameRate) = 0;
    virtual ComponentResult CompressOneFrameAsync() = 0;
    // A polling call: noErr with a queued count of 0 means that there is no frame yet. When there
    // is one, theData points to a buffer that the host gives back through ReleaseCompressBuffer.
    virtual ComponentResult CompressDone(UInt8* queuedFrameCount, Ptr* theData, SInt32* dataSize,
                                         UInt8* similarity, TimeRecord* t) = 0;
    virtual ComponentResult ReleaseCompressBuffer(Ptr bufferAddr) = 0;
    // The host supplies and keeps the handle; the operation fills it and may resize it, so a
    // pointer taken from it earlier can become stale. The same holds for GetCompressionTypes.
    virtual ComponentResult GetImageDescription(ImageDescriptionHandle desc) = 0;
    virtual ComponentResult ResetCompressSequence() = 0;
    virtual ComponentResult SetCompressionOnOff(Boolean state) = 0;
    virtual ComponentResult GetCompressionTypes(VDCompressionListHandle h) = 0;
    virtual ComponentResult SetTimeBase(TimeBase t) = 0;
    // The rate is 16.16 fixed point, so 30.0 is 0x1E0000. QSoftVDigXBase takes 0 as a request for
    // its maximum rate.
    virtual ComponentResult SetFrameRate(Fixed framesPerSecond) = 0;
    virtual ComponentResult GetDataRate(SInt32* milliSecPerFrame, Fixed* framesPerSecond,
                                        SInt32* bytesPerSecond) = 0;
    virtual ComponentResult SetDataRate(SInt32 bytesPerSecond) = 0;
    virtual ComponentResult GetCompressionTime(OSType compressionType, SInt16 depth, Rect* srcRect,
                                               UInt32* spatialQuality, UInt32* temporalQuality,
                                               UInt32* compressTime) = 0;
    virtual ComponentResult SetPLLFilterType(SInt16 pllType) = 0;
    virtual ComponentResult GetPLLFilterType(SInt16* pllType) = 0;
    virtual ComponentResult GetPreferredTimeScale(TimeScale* preferred) = 0;
    // Describes the frame most recently delivered by CompressDone, so the two calls belong
    // together in that order.
    virtual ComponentResult GetTimeCode(TimeRecord* atTime, TimeCodeDef* tcDef,
                                        TimeCodeRecord* tcRec) = 0;
    virtual ComponentResult GetPreferredImageDimensions(SInt32* width, SInt32* height) = 0;
    // The argument is a set of bits and has to be tested with masks, as several may be set at
    // once.
    virtual ComponentResult CaptureStateChanging(UInt32 inStateFlags) = 0;

protected:
    // Protected so that subclasses can reach _self when they call the Component Manager.
    tagQVDIG_DATA _data;
};
