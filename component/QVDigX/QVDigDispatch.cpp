/*
 * Routes component calls to the digitizer object behind an instance. QVDIG_DATA_ComponentDispatch
 * takes the selector from the parameter block, finds its row in one of two compile-time tables and
 * has the row's thunk unpack the arguments for an exported QVDIG_DATA_ function. For a digitizer
 * operation, that function turns the instance storage back into the object and calls the method of
 * the same name. Open has to come first, since it creates the object and installs the storage the
 * object calls depend on; Close ends this by deleting the object.
 */
#include "QVDigX/QVDigDispatch.h"

#include <array>

QVDigBaseClass* QVDigBaseClass::FromStorage(Handle storage)
{
    // The storage is a tagQVDIG_DATA block passed under the type Handle, so it is cast back rather
    // than dereferenced as a Handle. The result is also null when the block holds no object, so
    // callers test the result, not the storage.
    return storage != nullptr ? reinterpret_cast<tagQVDIG_DATA*>(storage)->_object : nullptr;
}

void QVDigBaseClass::ClassDestructor(tagQVDIG_DATA* storage)
{
    // Deletes the object through the pointer in its data block. Callers must not use the object or
    // look it up through this storage afterwards.
    if (storage != nullptr)
        delete storage->_object;
}

// Every digitizer operation: -50 without storage, else the object's operation.
#define QVDIG_FORWARD(Name, Params, Args)                                                          \
    QVDIG_EXPORT ComponentResult QVDIG_DATA_##Name Params                                          \
    {                                                                                              \
        QVDigBaseClass* object = QVDigBaseClass::FromStorage(storage);                             \
        return object != nullptr ? object->Name Args : ComponentResult{paramErr};                  \
    }

// The first list declares the exported function, the second passes its arguments on without the
// storage. Both must keep the same order: swapping two neighbours of one type, such as hue and
// saturation in GetVideoDefaults, would still compile. The declared types matter beyond this call,
// because QVDigThunk unpacks each slot by them and QVDigProcInfo::Of derives the sizes from them.
QVDIG_FORWARD(GetMaxSrcRect, (Handle storage, SInt16 inputStd, Rect* r), (inputStd, r))
QVDIG_FORWARD(GetActiveSrcRect, (Handle storage, SInt16 inputStd, Rect* r), (inputStd, r))
QVDIG_FORWARD(SetDigitizerRect, (Handle storage, Rect* r), (r))
QVDIG_FORWARD(GetDigitizerRect, (Handle storage, Rect* r), (r))
QVDIG_FORWARD(GetVBlankRect, (Handle storage, SInt16 inputStd, Rect* r), (inputStd, r))
QVDIG_FORWARD(SetBrightness, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetBrightness, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(SetContrast, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(SetHue, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(SetSharpness, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(SetSaturation, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetContrast, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetHue, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetSharpness, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetSaturation, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetDigitizerInfo, (Handle storage, DigitizerInfo* info), (info))
QVDIG_FORWARD(GetCurrentFlags, (Handle storage, SInt32* in, SInt32* out), (in, out))
QVDIG_FORWARD(SetPLLFilterType, (Handle storage, SInt16 type), (type))
QVDIG_FORWARD(GetPLLFilterType, (Handle storage, SInt16* type), (type))
QVDIG_FORWARD(SetBlackLevelValue, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetBlackLevelValue, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(SetWhiteLevelValue, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetWhiteLevelValue, (Handle storage, UInt16* v), (v))
QVDIG_FORWARD(GetVideoDefaults,
              (Handle storage, UInt16* black, UInt16* white, UInt16* brightness, UInt16* hue,
               UInt16* saturation, UInt16* contrast, UInt16* sharpness),
              (black, white, brightness, hue, saturation, contrast, sharpness))
QVDIG_FORWARD(GetNumberOfInputs, (Handle storage, SInt16* inputs), (inputs))
QVDIG_FORWARD(GetInputFormat, (Handle storage, SInt16 input, SInt16* format), (input, format))
QVDIG_FORWARD(SetInput, (Handle storage, SInt16 input), (input))
QVDIG_FORWARD(GetInput, (Handle storage, SInt16* input), (input))
QVDIG_FORWARD(SetInputStandard, (Handle storage, SInt16 standard), (standard))
QVDIG_FORWARD(SetCompression,
              (Handle storage, OSType type, SInt16 depth, Rect* bounds, UInt32 spatial,
               UInt32 temporal, SInt32 keyFrameRate),
              (type, depth, bounds, spatial, temporal, keyFrameRate))
QVDIG_FORWARD(CompressOneFrameAsync, (Handle storage), ())
QVDIG_FORWARD(CompressDone,
              (Handle storage, UInt8* queuedFrameCount, Ptr* theData, SInt32* dataSize,
               UInt8* similarity, TimeRecord* t),
              (queuedFrameCount, theData, dataSize, similarity, t))
QVDIG_FORWARD(ReleaseCompressBuffer, (Handle storage, Ptr buffer), (buffer))
QVDIG_FORWARD(GetImageDescription, (Handle storage, ImageDescriptionHandle desc), (desc))
QVDIG_FORWARD(ResetCompressSequence, (Handle storage), ())
QVDIG_FORWARD(SetCompressionOnOff, (Handle storage, Boolean state), (state))
QVDIG_FORWARD(GetCompressionTypes, (Handle storage, VDCompressionListHandle h), (h))
QVDIG_FORWARD(SetTimeBase, (Handle storage, TimeBase t), (t))
QVDIG_FORWARD(SetFrameRate, (Handle storage, Fixed framesPerSecond), (framesPerSecond))
QVDIG_FORWARD(GetDataRate, (Handle storage, SInt32* msPerFrame, Fixed* fps, SInt32* bytesPerSecond),
              (msPerFrame, fps, bytesPerSecond))
QVDIG_FORWARD(GetPreferredTimeScale, (Handle storage, TimeScale* preferred), (preferred))
QVDIG_FORWARD(SetDataRate, (Handle storage, SInt32 bytesPerSecond), (bytesPerSecond))
QVDIG_FORWARD(GetTimeCode,
              (Handle storage, TimeRecord* atTime, TimeCodeDef* tcDef, TimeCodeRecord* tcRec),
              (atTime, tcDef, tcRec))
QVDIG_FORWARD(GetCompressionTime,
              (Handle storage, OSType type, SInt16 depth, Rect* srcRect, UInt32* spatial,
               UInt32* temporal, UInt32* time),
              (type, depth, srcRect, spatial, temporal, time))
QVDIG_FORWARD(GetPreferredImageDimensions, (Handle storage, SInt32* width, SInt32* height),
              (width, height))
QVDIG_FORWARD(GetInputName, (Handle storage, SInt32 videoInput, StringPtr name), (videoInput, name))
QVDIG_FORWARD(GetDeviceNameAndFlags, (Handle storage, StringPtr name, UInt32* flags), (name, flags))
QVDIG_FORWARD(CaptureStateChanging, (Handle storage, UInt32 flags), (flags))
QVDIG_FORWARD(GetUniqueIDs, (Handle storage, UInt64* device, UInt64* input), (device, input))
QVDIG_FORWARD(SelectUniqueIDs, (Handle storage, const UInt64* device, const UInt64* input),
              (device, input))

#undef QVDIG_FORWARD

QVDIG_EXPORT ComponentResult QVDIG_DATA_OpenInitialize(Handle storage)
{
    QVDigBaseClass* object = QVDigBaseClass::FromStorage(storage);
    return object != nullptr ? object->OpenInitialize() : ComponentResult{paramErr};
}

QVDIG_EXPORT ComponentResult QVDIG_DATA_Version(Handle storage)
{
    // Without an object the answer is paramErr, so a caller has to tell that error from a version
    // number.
    QVDigBaseClass* object = QVDigBaseClass::FromStorage(storage);
    return object != nullptr ? object->Version() : ComponentResult{paramErr};
}

QVDIG_EXPORT ComponentResult QVDIG_DATA_Open(Handle /*storage*/, ComponentInstance self)
{
    // The incoming storage is ignored because this call is what creates it. If the factory returns
    // null, nothing is installed on the instance.
    QVDigBaseClass* object = QVDigBaseClass::ClassFactory(self);
    if (object == nullptr)
        return paramErr;
    // The object learns its instance, and the instance its storage, before OpenInitialize runs.
    // The storage has to be in place even if that step fails, or the later close could not find
    // the object to delete.
    object->Data()->_self = self;
    SetComponentInstanceStorage(self, reinterpret_cast<Handle>(object->Data()));
    // A failed open leaves the object installed: the Component Manager's close call frees it.
    return object->OpenInitialize();
}

QVDIG_EXPORT ComponentResult QVDIG_DATA_Close(Handle storage, ComponentInstance self)
{
    QVDigBaseClass* object = QVDigBaseClass::FromStorage(storage);
    if (object == nullptr)
        return paramErr;
    // The result is saved first because the object is gone after the next line. The object is
    // deleted even when its own Close reports an error.
    const ComponentResult result = object->Close(self);
    QVDigBaseClass::ClassDestructor(reinterpret_cast<tagQVDIG_DATA*>(storage));
    return result;
}

QVDIG_EXPORT ComponentResult QVDIG_DATA_CanDo(Handle /*storage*/, SInt16 selector)
{
    // Answers 1 only for a selector that dispatch would act on: -1 reaches the Open row and gives
    // 1, while 98 lies past the digitizer table, has no row and gives 0.
    const QVDigDispatchRow* row = QVDigRowForSelector(selector);
    return (row != nullptr && row->kind != QVDigDispatchRow::kNotImplemented &&
            (row->function != nullptr || row->kind == QVDigDispatchRow::kAnswerNoErr))
               ? 1
               : 0;
}

namespace {

template <auto F>
constexpr QVDigDispatchRow Row(ProcInfoType procInfo, const char* name)
{
    // The hand-written ProcInfo and the one derived from F are stored side by side without being
    // compared here. Dispatch uses the hand-written one.
    return QVDigDispatchRow{&QVDigThunk<F>::Call, procInfo, QVDigProcInfo::Of(F),
                            QVDigDispatchRow::kCall, name};
}

constexpr QVDigDispatchRow kUnimplemented{nullptr, 0, 0, QVDigDispatchRow::kNotImplemented, ""};

// The order is fixed by the lookup, index = selector + 4: Version is -4, CanDo -3, Close -2 and
// Open -1.
constexpr std::array<QVDigDispatchRow, kQVDigStandardTableSize> kStandardTable = {
    Row<&QVDIG_DATA_Version>(0xF0, "Version"),
    Row<&QVDIG_DATA_CanDo>(0x2F0, "CanDo"),
    Row<&QVDIG_DATA_Close>(0x3F0, "Close"),
    Row<&QVDIG_DATA_Open>(0x3F0, "Open"),
};

constexpr std::array<QVDigDispatchRow, kQVDigDigitizerTableSize> MakeDigitizerTable()
{
    std::array<QVDigDispatchRow, kQVDigDigitizerTableSize> t{};
    // A value-initialised row would have kind 0, which is kCall. Filling first marks each selector
    // without a row below as not implemented.
    t.fill(kUnimplemented);
// One name supplies the selector constant, the function and the text, so these cannot drift apart.
// Two names with the same selector value would silently leave only the later row.
#define QVDIG_ROW(Name, ProcInfo) t[kVD##Name##Select] = Row<&QVDIG_DATA_##Name>(ProcInfo, #Name)
    // 0xEF0 adds up as result 3 << 4 = 0x30, storage 3 << 6 = 0xC0, the SInt16 2 << 8 = 0x200 and
    // the Rect pointer 3 << 10 = 0xC00.
    QVDIG_ROW(GetMaxSrcRect, 0xEF0);
    QVDIG_ROW(GetActiveSrcRect, 0xEF0);
    QVDIG_ROW(SetDigitizerRect, 0x3F0);
    QVDIG_ROW(GetDigitizerRect, 0x3F0);
    QVDIG_ROW(GetVBlankRect, 0xEF0);
    QVDIG_ROW(SetBrightness, 0x3F0);
    QVDIG_ROW(GetBrightness, 0x3F0);
    QVDIG_ROW(SetContrast, 0x3F0);
    QVDIG_ROW(SetHue, 0x3F0);
    QVDIG_ROW(SetSharpness, 0x3F0);
    QVDIG_ROW(SetSaturation, 0x3F0);
    QVDIG_ROW(GetContrast, 0x3F0);
    QVDIG_ROW(GetHue, 0x3F0);
    QVDIG_ROW(GetSharpness, 0x3F0);
    QVDIG_ROW(GetSaturation, 0x3F0);
    QVDIG_ROW(GetDigitizerInfo, 0x3F0);
    QVDIG_ROW(GetCurrentFlags, 0xFF0);
    QVDIG_ROW(SetPLLFilterType, 0x2F0);
    QVDIG_ROW(GetPLLFilterType, 0x3F0);
    QVDIG_ROW(SetBlackLevelValue, 0x3F0);
    QVDIG_ROW(GetBlackLevelValue, 0x3F0);
    QVDIG_ROW(SetWhiteLevelValue, 0x3F0);
    QVDIG_ROW(GetWhiteLevelValue, 0x3F0);
    QVDIG_ROW(GetVideoDefaults, 0x3FFFF0);
    QVDIG_ROW(GetNumberOfInputs, 0x3F0);
    QVDIG_ROW(GetInputFormat, 0xEF0);
    QVDIG_ROW(SetInput, 0x2F0);
    QVDIG_ROW(GetInput, 0x3F0);
    QVDIG_ROW(SetInputStandard, 0x2F0);
    // The two-byte depth is the second parameter after the storage, so its code is 2 << 10 =
    // 0x800. With the four-byte type before it, 0x300, that makes the B in 0xFFBF0.
    QVDIG_ROW(SetCompression, 0xFFBF0);
    QVDIG_ROW(CompressOneFrameAsync, 0xF0);
    QVDIG_ROW(CompressDone, 0x3FFF0);
    QVDIG_ROW(ReleaseCompressBuffer, 0x3F0);
    QVDIG_ROW(GetImageDescription, 0x3F0);
    QVDIG_ROW(ResetCompressSequence, 0xF0);
    // Boolean takes one byte, so its code is 1 << 8 = 0x100 on top of 0xF0 for the result and
    // storage.
    QVDIG_ROW(SetCompressionOnOff, 0x1F0);
    QVDIG_ROW(GetCompressionTypes, 0x3F0);
    QVDIG_ROW(SetTimeBase, 0x3F0);
    QVDIG_ROW(SetFrameRate, 0x3F0);
    QVDIG_ROW(GetDataRate, 0x3FF0);
    QVDIG_ROW(GetPreferredTimeScale, 0x3F0);
    QVDIG_ROW(SetDataRate, 0x3F0);
    QVDIG_ROW(GetTimeCode, 0x3FF0);
    QVDIG_ROW(GetCompressionTime, 0xFFBF0);
    QVDIG_ROW(GetPreferredImageDimensions, 0xFF0);
    QVDIG_ROW(GetInputName, 0xFF0);
    QVDIG_ROW(GetDeviceNameAndFlags, 0xFF0);
    QVDIG_ROW(CaptureStateChanging, 0x3F0);
    // The parameters are pointers, so each counts as four bytes in this layout although it points
    // to a 64-bit value.
    QVDIG_ROW(GetUniqueIDs, 0xFF0);
    QVDIG_ROW(SelectUniqueIDs, 0xFF0);
#undef QVDIG_ROW
    return t;
}

constexpr std::array<QVDigDispatchRow, kQVDigDigitizerTableSize> kDigitizerTable =
    MakeDigitizerTable();

} // namespace

const QVDigDispatchRow* QVDigStandardTable()
{
    // Entry 0 belongs to selector -4. The pointer carries no length, so callers must stop at
    // kQVDigStandardTableSize.
    return kStandardTable.data();
}

const QVDigDispatchRow* QVDigDigitizerTable()
{
    // The index equals the selector, up to kQVDigDigitizerTableSize - 1. Gaps are present as
    // kNotImplemented rows, not as null pointers.
    return kDigitizerTable.data();
}

const QVDigDispatchRow* QVDigRowForSelector(SInt16 selector)
{
    // The high byte picks the table. Going through UInt16 keeps the shift free of sign bits: -2 is
    // 0xFFFE, its high byte 0xFF, which reads as -1.
    const auto high = static_cast<SInt8>(static_cast<UInt16>(selector) >> 8);
    if (high < 0) {
        // The selector is at most -1 here, so the index cannot exceed 3 and only the lower end
        // needs a test: -5 gives -1 and no row.
        const int index = selector + 4;
        return index >= 0 ? &kStandardTable[static_cast<std::size_t>(index)] : nullptr;
    }
    // Without this test the mask below would fold selector 256 (0x0100) onto row 0.
    if (high > 0)
        return nullptr;
    const int index = selector & 0xFF;
    return index < kQVDigDigitizerTableSize ? &kDigitizerTable[static_cast<std::size_t>(index)]
                                            : nullptr;
}

QVDIG_EXPORT ComponentResult QVDIG_DATA_ComponentDispatch(ComponentParameters* params,
                                                          Handle storage)
{
    if (params == nullptr)
        return badComponentSelector;
    const QVDigDispatchRow* row = QVDigRowForSelector(params->what);
    // A selector outside both tables and a gap inside the digitizer table look the same to the
    // caller.
    if (row == nullptr || row->kind == QVDigDispatchRow::kNotImplemented)
        return badComponentSelector;
    if (row->kind == QVDigDispatchRow::kAnswerNoErr)
        return noErr;
    // A kCall row still needs both a thunk and a size description before it can be called.
    if (row->function == nullptr || row->procInfo == 0)
        return badComponentSelector;
    // The function passed is the thunk, which checks the argument count itself and returns
    // paramErr if the block holds too few.
    return CallComponentFunctionWithStorageProcInfo(storage, params, row->function, row->procInfo);
}
