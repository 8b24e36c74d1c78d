/*
 * Wraps a QuickTime image description handle, owned or borrowed, and reads and writes its fields
 * and typed extensions. Each Construct variant first lets go of the handle held, then sets mHandle
 * and mfOwnDispose together; the second decides whether DisposeIF frees the first. Extension calls
 * run in layers: the integer forms convert to or from big-endian bytes, the buffer forms move
 * those bytes through a temporary handle, and the handle forms call QuickTime. Row size has its
 * own path, which prefers a stored 'rowb' and otherwise computes one for packed YUV. Constructors
 * cannot report failure except through the verify log, leaving an empty object.
 */
#include "QClasses/QImageDescription.h"

#include "QClasses/QAutoLock.h"
#include "CoreX/CoreCString.h"
#include "CoreX/CoreMachDebug.h"
#include "QuickTime/MacMemory.h"

#include <cstring>

namespace {

constexpr SInt32 kRowBytesType = static_cast<SInt32>(FOUR_CHAR_CODE("rowb"));

// Works on byte values, so the result does not depend on the machine's byte order: 00 00 0A 00
// gives 2560. Widening to UInt32 first keeps the shift by 24 out of the sign bit of an int.
UInt32 FromBigEndian(const unsigned char (&b)[4])
{
    return (UInt32{b[0]} << 24) | (UInt32{b[1]} << 16) | (UInt32{b[2]} << 8) | UInt32{b[3]};
}

void ToBigEndian(UInt32 v, unsigned char (&b)[4])
{
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}

// These formats pack two bytes per pixel, which is what lets CalculateExtension_rowb derive a row
// size from the width.
bool IsPackedYUV(OSType type)
{
    return type == FOUR_CHAR_CODE("2vuy") || type == FOUR_CHAR_CODE("UYVY") ||
           type == FOUR_CHAR_CODE("YVYU") || type == FOUR_CHAR_CODE("yuvs") ||
           type == FOUR_CHAR_CODE("yuvu");
}

// The four-character-code text of the core string class: "0x%08lx 'abcd'", high byte first.
struct FourCharText {
    // Owns the characters that text points to, so text must not be used after this object is gone.
    // A temporary inside a log call lives until that call returns.
    CoreCString string;
    const char* text;
    explicit FourCharText(UInt32 code) : text("")
    {
        // If the conversion fails, text keeps its empty literal, so it can always be passed to a
        // %s.
        if (string.ConstructFourCharCode(code) && string.c_str() != nullptr)
            text = string.c_str();
    }
};

} // namespace

QImageDescription::QImageDescription(ImageDescriptionHandle h)
{
    // False means borrowed: the caller keeps ownership and must keep the handle alive while this
    // object uses it.
    CoreVerify(Construct(h, false));
}

QImageDescription::QImageDescription(OSType effectType)
{
    CoreVerify(Construct(effectType));
}

QImageDescription::QImageDescription(PixMapHandle hPixMap)
{
    CoreVerify(Construct(hPixMap));
}

QImageDescription::QImageDescription(const QImageDescription& other)
{
    CoreVerify(ConstructCopy(other.mHandle));
}

QImageDescription& QImageDescription::operator=(const QImageDescription& other)
{
    // ConstructCopy disposes the held handle before it duplicates the source, so self-assignment
    // would copy from freed memory without this test.
    if (this != &other)
        CoreVerify(ConstructCopy(other.mHandle));
    return *this;
}

QImageDescription::~QImageDescription()
{
    DisposeIF();
}

void QImageDescription::DisposeIF()
{
    // A borrowed handle is merely forgotten. Both members are reset, which makes a second call
    // harmless.
    if (mHandle != nullptr && mfOwnDispose)
        DisposeHandle(reinterpret_cast<Handle>(mHandle));
    mHandle = nullptr;
    mfOwnDispose = false;
}

bool QImageDescription::Construct(ImageDescriptionHandle hImageDescription, bool ownDispose)
{
    DisposeIF();
    // The assignment inside the check is intended. The handle must not be one this object already
    // owns, since DisposeIF has just freed that. A null leaves the object empty and not owning.
    if (!CoreVerify(mHandle = hImageDescription))
        return false;
    mfOwnDispose = ownDispose;
    return true;
}

bool QImageDescription::Construct(OSType effectType)
{
    DisposeIF();
    // The new handle is received in a local, so mHandle stays null unless the call succeeds and
    // delivers something.
    ImageDescriptionHandle h = nullptr;
    const OSErr err = MakeImageDescriptionForEffect(effectType, &h);
    if (CoreVerifyOSErr(err) != noErr || h == nullptr)
        return false;
    mHandle = h;
    mfOwnDispose = true;
    return true;
}

bool QImageDescription::Construct(PixMapHandle hPixMap)
{
    DisposeIF();
    ImageDescriptionHandle h = nullptr;
    const OSErr err = MakeImageDescriptionForPixMap(hPixMap, &h);
    if (CoreVerifyOSErr(err) != noErr || h == nullptr)
        return false;
    mHandle = h;
    mfOwnDispose = true;
    SInt32 rowBytes = 0;
    // A row size that was stored or can be computed counts as present, so the pixmap's own value
    // is attached only when neither is available. Failing to attach it is logged but does not fail
    // the construction.
    if (!GetExtension_rowb(rowBytes, 1)) {
        const SInt32 rowb_extension = QTGetPixMapHandleRowBytes(hPixMap);
        CoreVerifyOSErr(AddImageDescriptionExtension_S32(rowb_extension, kRowBytesType));
    }
    return true;
}

bool QImageDescription::ConstructCopy(ImageDescriptionHandle hImageDescription)
{
    DisposeIF();
    if (!CoreVerify(hImageDescription))
        return false;
    Handle hCopy = reinterpret_cast<Handle>(hImageDescription);
    // HandToHand replaces the handle variable with a new duplicate, so it works on the local hCopy
    // and the source stays with its owner.
    if (!CoreVerify(noErr == HandToHand(&hCopy)))
        return false;
    mHandle = reinterpret_cast<ImageDescriptionHandle>(hCopy);
    mfOwnDispose = true;
    return true;
}

SInt16 QImageDescription::Width() const
{
    // An empty object quietly gives 0 here, in Height and in GetPixelFormat, whereas DataSize and
    // BitDepth also log the misuse.
    return mHandle != nullptr ? (**mHandle).width : 0;
}

SInt16 QImageDescription::Height() const
{
    return mHandle != nullptr ? (**mHandle).height : 0;
}

Point QImageDescription::Dimensions() const
{
    // Point holds the vertical value first, so a 640 by 480 image gives {480, 640}.
    return Point{Height(), Width()};
}

bool QImageDescription::GetBounds(Rect& out) const
{
    // The rectangle is written even on failure: an empty object yields all zeros and false.
    out = Rect{0, 0, Height(), Width()};
    return mHandle != nullptr;
}

OSType QImageDescription::GetPixelFormat() const
{
    return mHandle != nullptr ? (**mHandle).cType : 0;
}

SInt32 QImageDescription::DataSize() const
{
    if (!CoreVerify(mHandle))
        return 0;
    return (**mHandle).dataSize;
}

SInt16 QImageDescription::BitDepth() const
{
    if (!CoreVerify(mHandle))
        return 0;
    return (**mHandle).depth;
}

bool QImageDescription::SetWidthHeight(Point size)
{
    return SetWidthHeight(size.h, size.v);
}

bool QImageDescription::SetWidthHeight(SInt16 width, SInt16 height)
{
    // Only the two fields below change. dataSize and a stored 'rowb' keep their values, so a
    // caller changing the shape must consider them as well.
    if (!CoreVerify(mHandle))
        return false;
    (**mHandle).width = width;
    (**mHandle).height = height;
    return true;
}

OSErr QImageDescription::AddImageDescriptionExtension(Handle extension, SInt32 idType)
{
    if (!CoreVerify(extension != nullptr) || !CoreVerify(idType != 0) || !CoreVerify(mHandle))
        return paramErr;
    // The leading :: selects the QuickTime function; without it the name would resolve to this
    // class's own overloads.
    return ::AddImageDescriptionExtension(mHandle, extension, idType);
}

OSErr QImageDescription::AddImageDescriptionExtension(const void* data, UInt32 size, SInt32 idType)
{
    // The size is cast to the signed type Size below, so anything above INT32_MAX is refused
    // first.
    if (!CoreVerify(idType != 0) || !CoreVerify(size <= INT32_MAX))
        return paramErr;
    Handle temporary = nullptr;
    if (const OSErr err = PtrToHand(data, &temporary, static_cast<Size>(size)); err != noErr)
        return err;
    const OSErr err = AddImageDescriptionExtension(temporary, idType);
    // The temporary is freed whether or not the add succeeded, so the description must hold its
    // own copy of the data by then.
    DisposeHandle(temporary);
    return err;
}

OSErr QImageDescription::AddImageDescriptionExtension_S32(const SInt32& value, SInt32 idType)
{
    // The cast keeps the bit pattern, so a negative value survives the trip through the unsigned
    // form and back.
    return AddImageDescriptionExtension_U32(static_cast<UInt32>(value), idType);
}

OSErr QImageDescription::AddImageDescriptionExtension_U32(const UInt32& value, SInt32 idType)
{
    unsigned char bytes[4];
    // Stores the high byte first whatever the host order: a row size of 2560 becomes 00 00 0A 00,
    // which FromBigEndian reverses.
    ToBigEndian(value, bytes);
    return AddImageDescriptionExtension(bytes, sizeof bytes, idType);
}

bool QImageDescription::AddExtension_rowb(SInt32 rowBytes)
{
    SInt32 existing = 0;
    // Returns true without adding anything when a row size is already stored or can be computed,
    // so repeated calls do not pile up duplicates.
    if (GetExtension_rowb(existing, 1))
        return true;
    return CoreVerify(noErr == AddImageDescriptionExtension_S32(rowBytes, FOUR_CHAR_CODE("rowb")));
}

OSErr QImageDescription::GetImageDescriptionExtension(Handle& out, SInt32 idType,
                                                      SInt32 index) const
{
    out = nullptr;
    if (!CoreVerify(mHandle))
        return paramErr;
    const OSErr err = ::GetImageDescriptionExtension(mHandle, &out, idType, index);
    // A missing extension is an ordinary answer and is returned without logging; other errors are
    // logged below.
    if (err == codecExtensionNotFoundErr)
        return err;
    if (CoreVerifyOSErr(err) != noErr)
        return err;
    // Success with no handle becomes -1, so noErr guarantees the caller a handle, which it must
    // then dispose.
    return out != nullptr ? OSErr{noErr} : OSErr{-1};
}

OSErr QImageDescription::GetImageDescriptionExtension(void* out, UInt32 size, SInt32 idType,
                                                      SInt32 index) const
{
    // Cleared before the lookup, so a caller that ignores the error reads zeros instead of
    // leftover stack data. A null out is allowed and only tests for presence.
    if (out != nullptr)
        std::memset(out, 0, size);
    Handle extension = nullptr;
    if (const OSErr err = GetImageDescriptionExtension(extension, idType, index); err != noErr)
        return err;
    QAutoLock lock(extension);
    const UInt32 in_data_size = size;
    // Bytes are copied only when the stored size equals the buffer's, so neither side can be
    // overrun.
    if (out != nullptr && CoreVerify(in_data_size == static_cast<UInt32>(lock.HandleSizeBytes())))
        std::memcpy(out, *extension, size);
    // The lock object lives until the return, so it is handed null before the handle it was given
    // is disposed.
    lock.Lock(nullptr);
    DisposeHandle(extension);
    return noErr;
}

OSErr QImageDescription::GetImageDescriptionExtension_S32(SInt32& out, SInt32 idType,
                                                          SInt32 index) const
{
    UInt32 value = 0;
    const OSErr err = GetImageDescriptionExtension_U32(value, idType, index);
    out = static_cast<SInt32>(value);
    return err;
}

OSErr QImageDescription::GetImageDescriptionExtension_U32(UInt32& out, SInt32 idType,
                                                          SInt32 index) const
{
    unsigned char bytes[4];
    const OSErr err = GetImageDescriptionExtension(bytes, sizeof bytes, idType, index);
    // Needs no error check: the buffer form zeroes the bytes before it looks anything up, so a
    // failed lookup gives 0.
    out = FromBigEndian(bytes);
    return err;
}

bool QImageDescription::GetExtension_rowb(SInt32& rowBytes, SInt32 index) const
{
    rowBytes = 0;
    if (mHandle != nullptr) {
        Handle extension = nullptr;
        // A missing 'rowb' is an expected answer, not a fault: look before reading.
        if (::GetImageDescriptionExtension(mHandle, &extension, kRowBytesType, index) == noErr) {
            // Only a four-byte value is accepted. With another size the handle is still disposed,
            // and the search goes on to the computed row size.
            const bool sized = GetHandleSize(extension) == 4;
            if (sized) {
                unsigned char bytes[4];
                std::memcpy(bytes, *extension, 4);
                rowBytes = static_cast<SInt32>(FromBigEndian(bytes));
            }
            DisposeHandle(extension);
            if (sized)
                return true;
        }
    }
    // Answers false, with rowBytes left at 0, when nothing usable is stored and the format is not
    // packed YUV or the height is not positive.
    return CalculateExtension_rowb(rowBytes);
}

bool QImageDescription::CalculateExtension_rowb(SInt32& rowBytes) const
{
    if (mHandle == nullptr || !IsPackedYUV((**mHandle).cType))
        return false;
    const ImageDescription& d = **mHandle;
    // A zero or negative height would divide by zero or give a meaningless row.
    if (d.height <= 0)
        return false;
    // With dataSize 614400 and height 480 a row is 1280 bytes, including any padding. With
    // dataSize 0 it falls back to two bytes per pixel, so width 640 also gives 1280.
    rowBytes = d.dataSize != 0 ? d.dataSize / d.height : 2 * d.width;
    return true;
}

bool QImageDescription::GetExtension_gama(SInt32& gamma, SInt32 index) const
{
    return GetImageDescriptionExtension(&gamma, sizeof gamma, FOUR_CHAR_CODE("gama"), index) ==
           noErr;
}

bool QImageDescription::GetExtension(FieldInfoImageDescriptionExtension2& out, SInt32 index) const
{
    return GetImageDescriptionExtension(&out, sizeof out, FOUR_CHAR_CODE("fiel"), index) == noErr;
}

bool QImageDescription::GetExtension(CleanApertureImageDescriptionExtension& out,
                                     SInt32 index) const
{
    return GetImageDescriptionExtension(&out, sizeof out, FOUR_CHAR_CODE("clap"), index) == noErr;
}

bool QImageDescription::GetExtension(PixelAspectRatioImageDescriptionExtension& out,
                                     SInt32 index) const
{
    return GetImageDescriptionExtension(&out, sizeof out, FOUR_CHAR_CODE("pasp"), index) == noErr;
}

bool QImageDescription::GetExtension(NCLCColorInfoImageDescriptionExtension& out,
                                     SInt32 index) const
{
    return GetImageDescriptionExtension(&out, sizeof out, FOUR_CHAR_CODE("nclc"), index) == noErr;
}

bool QImageDescription::GetExtension_cspc(UInt32& colorSpace, SInt32 index) const
{
    return GetImageDescriptionExtension_U32(colorSpace, FOUR_CHAR_CODE("cspc"), index) == noErr;
}

bool QImageDescription::GetFirstExtensionType(SInt32& idType) const
{
    // Zero asks QuickTime for the start of the list; GetNextExtensionType then takes the previous
    // type in and puts the next one out through the same variable.
    idType = 0;
    return GetNextExtensionType(idType);
}

bool QImageDescription::GetNextExtensionType(SInt32& idType) const
{
    if (mHandle == nullptr)
        return false;
    if (GetNextImageDescriptionExtensionType(mHandle, &idType) != noErr)
        return false;
    // QuickTime marks the end of the list with type 0 and no error, so both conditions end the
    // walk.
    return idType != 0;
}

void QImageDescription::CoreDebugPrint(const char* title, int verbose) const
{
    CoreMachDebugLog("QImageDescription: %s (%08lx)\n", title != nullptr ? title : "",
                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(mHandle)));
    if (mHandle == nullptr)
        return;
    const ImageDescription& d = **mHandle;
    // The name is a Pascal string: a length byte, then up to 31 characters with no terminating
    // zero. The clamp keeps a bad length inside the field, and the precision in the format stops
    // the print there.
    const int nameLength = d.name[0] < 31 ? d.name[0] : 31;
    if (nameLength > 0)
        CoreMachDebugLog("ImageDescription.name = %.*s\n", nameLength,
                         reinterpret_cast<const char*>(d.name + 1));
    CoreMachDebugLog("ImageDescription.depth = %d\n", d.depth);
    CoreMachDebugLog("ImageDescription.(width,height) = (%d,%d)\n", d.width, d.height);
    CoreMachDebugLog("ImageDescription.cType (pixelFormat)= %s\n", FourCharText(d.cType).text);
    if (verbose > 0) {
        CoreMachDebugLog("ImageDescription.resvd1=%d (0)\n", static_cast<int>(d.resvd1));
        CoreMachDebugLog("ImageDescription.resvd2=%d (0)\n", d.resvd2);
        CoreMachDebugLog("ImageDescription.dataRefIndex=%d\n", d.dataRefIndex);
        CoreMachDebugLog("ImageDescription.version= %d\n", d.version);
        CoreMachDebugLog("ImageDescription.revisionLevel= %d\n", d.revisionLevel);
        CoreMachDebugLog("ImageDescription.vendor=%s\n",
                         FourCharText(static_cast<UInt32>(d.vendor)).text);
        CoreMachDebugLog("ImageDescription.temporalQuality=%d\n",
                         static_cast<int>(d.temporalQuality));
        CoreMachDebugLog("ImageDescription.spatialQuality =%d\n",
                         static_cast<int>(d.spatialQuality));
        CoreMachDebugLog("ImageDescription.hRes=%d\n", static_cast<int>(d.hRes));
        CoreMachDebugLog("ImageDescription.vRes=%d\n", static_cast<int>(d.vRes));
        CoreMachDebugLog("ImageDescription.dataSize=%d\n", static_cast<int>(d.dataSize));
        CoreMachDebugLog("ImageDescription.frameCount=%d\n", d.frameCount);
        CoreMachDebugLog("ImageDescription.clutID=%d\n", d.clutID);
    }
    SInt32 type = 0;
    int count = 0;
    // The type found in one step is the starting point for the next, so the loop body must not
    // change it.
    for (bool more = GetFirstExtensionType(type); more; more = GetNextExtensionType(type))
        CoreMachDebugLog("ImageDescription.extension[%02d]=%s\n", count++,
                         FourCharText(static_cast<UInt32>(type)).text);
}
