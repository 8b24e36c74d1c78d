/*
 * Builds image descriptions and reads and extends the list of atoms stored behind the fixed
 * record, then fills in scale-and-shift matrices. A description is a Memory Manager handle: the
 * two Make functions start from NewDescription, and AddImageDescriptionExtension grows the handle
 * and moves idSize along with it. The readers go through ForEachAtom, which trusts neither idSize
 * nor an atom's own size beyond what the handle really holds. Extension data is copied in and out,
 * so caller and description do not share bytes.
 */
#include "QuickTime/ImageCompression.h"
#include "QuickTime/MacMemory.h"

#include <cstring>

namespace {

constexpr Size kRecordBytes = static_cast<Size>(sizeof(ImageDescription));
constexpr Size kAtomHeaderBytes = 8;

std::uint32_t ReadBigEndian32(const char* at)
{
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into the
    // higher bytes. The bytes 00 00 00 0A read as 10 whatever the machine's byte order.
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

void WriteBigEndian32(char* at, std::uint32_t value)
{
    auto* b = reinterpret_cast<unsigned char*>(at);
    b[0] = static_cast<unsigned char>(value >> 24);
    b[1] = static_cast<unsigned char>(value >> 16);
    b[2] = static_cast<unsigned char>(value >> 8);
    b[3] = static_cast<unsigned char>(value);
}

// The bytes of the description that hold extensions: from the end of the record to idSize, never
// past the handle. A description shorter than its record has none.
bool ExtensionArea(ImageDescriptionHandle desc, Size& begin, Size& end)
{
    const Size handleBytes = GetHandleSize(reinterpret_cast<Handle>(desc));
    if (handleBytes < kRecordBytes)
        return false;
    begin = kRecordBytes;
    // The smaller of the two sizes wins: an idSize larger than the handle cannot lead the walk
    // past its memory, and handle bytes beyond idSize are ignored. An idSize below 86 makes end
    // fall before begin, and the function answers false.
    end = (**desc).idSize < handleBytes ? (**desc).idSize : handleBytes;
    return end >= begin;
}

// Calls visit(offset, size, type) for each atom in order until it answers false. An atom whose
// size is below its header or runs past the area ends the walk.
template <typename Visit>
void ForEachAtom(ImageDescriptionHandle desc, Visit visit)
{
    Size at = 0, end = 0;
    if (!ExtensionArea(desc, at, end))
        return;
    const char* bytes = reinterpret_cast<const char*>(*desc);
    // Fewer than 8 bytes left cannot hold a header, so a short tail ends the walk quietly. This
    // also keeps the two header reads inside the area.
    while (end - at >= kAtomHeaderBytes) {
        const std::uint32_t size = ReadBigEndian32(bytes + at);
        const auto type = static_cast<SInt32>(ReadBigEndian32(bytes + at + 4));
        // Refusing sizes below 8 guarantees that each step advances; a size of 0 would otherwise
        // loop forever. The upper limit compares against the bytes left, not against at + size,
        // which could overflow.
        if (size < static_cast<std::uint32_t>(kAtomHeaderBytes) ||
            size > static_cast<std::uint32_t>(end - at))
            return;
        if (!visit(at, static_cast<Size>(size), type))
            return;
        at += static_cast<Size>(size);
    }
}

OSErr NewDescription(ImageDescriptionHandle* idh)
{
    // Cleared memory gives zero to the fields not set below. On failure MemError still holds the
    // reason, because no other Memory Manager call comes between.
    Handle h = NewHandleClear(kRecordBytes);
    if (h == nullptr)
        return MemError();
    auto desc = reinterpret_cast<ImageDescriptionHandle>(h);
    (**desc).idSize = kRecordBytes;
    (**desc).hRes = 72 << 16;
    (**desc).vRes = 72 << 16;
    (**desc).frameCount = 1;
    (**desc).clutID = -1;
    *idh = desc;
    return noErr;
}

} // namespace

OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle* idh)
{
    // The result is nulled before the other checks, so after any failure with a non-null idh the
    // caller sees a null handle.
    if (idh == nullptr)
        return paramErr;
    *idh = nullptr;
    if (pixmap == nullptr || *pixmap == nullptr)
        return paramErr;
    const PixMap& pm = **pixmap;
    // A PixMap without a pixel format falls back to its depth as the type, so a 32-bit one gets
    // cType 32.
    const OSType format = pm.pixelFormat != 0 ? pm.pixelFormat : static_cast<OSType>(pm.pixelSize);
    ImageDescriptionHandle desc = nullptr;
    if (const OSErr err = NewDescription(&desc); err != noErr)
        return err;
    ImageDescription& d = **desc;
    d.cType = format;
    // Bounds need not start at 0: left 10 and right 730 give a width of 720.
    d.width = static_cast<SInt16>(pm.bounds.right - pm.bounds.left);
    d.height = static_cast<SInt16>(pm.bounds.bottom - pm.bounds.top);
    d.hRes = pm.hRes;
    d.vRes = pm.vRes;
    // Row bytes include any padding, so dataSize can exceed width × height × bytes per pixel.
    d.dataSize = pm.rowBytes * d.height;
    switch (format) {
    case k8IndexedGrayPixelFormat:
        d.depth = 40;
        break;
    case k2vuyPixelFormat:
    case kYUVSPixelFormat:
        d.depth = 24;
        break;
    default:
        d.depth = pm.pixelSize;
        break;
    }
    *idh = desc;
    return noErr;
}

OSErr MakeImageDescriptionForEffect(OSType effectType, ImageDescriptionHandle* idh)
{
    if (idh == nullptr)
        return paramErr;
    *idh = nullptr;
    if (effectType == 0)
        return paramErr;
    ImageDescriptionHandle desc = nullptr;
    if (const OSErr err = NewDescription(&desc); err != noErr)
        return err;
    (**desc).cType = effectType;
    (**desc).depth = 24;
    *idh = desc;
    return noErr;
}

OSErr AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, SInt32 idType)
{
    // Type 0 is refused because GetNextImageDescriptionExtensionType uses 0 for both "start" and
    // "no more".
    if (desc == nullptr || extension == nullptr || idType == 0)
        return paramErr;
    Size at = 0, end = 0;
    if (!ExtensionArea(desc, at, end))
        return paramErr;
    const Size dataBytes = GetHandleSize(extension);
    const Size atomBytes = kAtomHeaderBytes + dataBytes;
    // Both sums must fit 32 bits, since the atom's size and idSize are stored in 32-bit fields.
    if (dataBytes > INT32_MAX - kAtomHeaderBytes || atomBytes > INT32_MAX - end)
        return memFullErr;
    // Whatever follows idSize in the handle is not part of the description.
    SetHandleSize(reinterpret_cast<Handle>(desc), end + atomBytes);
    // A locked description that has to grow fails here, before anything is written, so its record
    // and atoms stay as they were.
    if (const OSErr err = MemError(); err != noErr)
        return err;
    // The master pointer is read again because the resize may have moved the block. For a bare
    // record and 2 bytes of data, the atom starts at 86, takes 10 bytes and brings idSize to 96.
    char* atom = reinterpret_cast<char*>(*desc) + end;
    WriteBigEndian32(atom, static_cast<std::uint32_t>(atomBytes));
    WriteBigEndian32(atom + 4, static_cast<std::uint32_t>(idType));
    if (dataBytes > 0)
        std::memcpy(atom + kAtomHeaderBytes, *extension, static_cast<std::size_t>(dataBytes));
    (**desc).idSize = end + atomBytes;
    return noErr;
}

OSErr GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle* extension, SInt32 idType,
                                   SInt32 index)
{
    if (extension == nullptr)
        return paramErr;
    *extension = nullptr;
    if (desc == nullptr || index < 1)
        return paramErr;
    Size found = -1, foundSize = 0;
    SInt32 seen = 0;
    ForEachAtom(desc, [&](Size at, Size size, SInt32 type) {
        // The counter advances only for atoms of the wanted type, so index 2 means the second atom
        // of that type, wherever other types lie between.
        if (type == idType && ++seen == index) {
            found = at;
            foundSize = size;
            return false;
        }
        return true;
    });
    if (found < 0)
        return codecExtensionNotFoundErr;
    // Only the data is copied, without the header: an atom at 86 of size 10 yields the 2 bytes
    // from offset 94. An atom with no data yields a valid handle of size 0. The caller owns the
    // new handle.
    return PtrToHand(reinterpret_cast<const char*>(*desc) + found + kAtomHeaderBytes, extension,
                     foundSize - kAtomHeaderBytes);
}

OSErr GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32* idType)
{
    if (desc == nullptr || idType == nullptr)
        return paramErr;
    const SInt32 after = *idType;
    // Starting from 0 counts as already past the given type, so the first atom is the answer.
    // Otherwise atoms are skipped up to and including the first of that type, and repeats of it
    // after that are passed over: with A, A, B stored, A leads to B and B leads to 0.
    bool passed = after == 0;
    SInt32 next = 0;
    ForEachAtom(desc, [&](Size, Size, SInt32 type) {
        if (!passed) {
            passed = type == after;
            return true;
        }
        if (type != after) {
            next = type;
            return false;
        }
        return true;
    });
    *idType = next;
    return noErr;
}

void SetIdentityMatrix(MatrixRecord* m)
{
    if (m == nullptr)
        return;
    std::memset(m, 0, sizeof *m);
    m->matrix[0][0] = 1 << 16;
    m->matrix[1][1] = 1 << 16;
    // The last column uses 2 integer and 30 fraction bits, unlike the 16.16 scale and shift
    // entries.
    m->matrix[2][2] = 1 << 30; // Fract 1.0
}

void RectMatrix(MatrixRecord* m, const Rect* srcRect, const Rect* dstRect)
{
    // Identity comes first, so a missing rectangle or an empty source leaves a usable matrix.
    SetIdentityMatrix(m);
    if (m == nullptr || srcRect == nullptr || dstRect == nullptr)
        return;
    const std::int64_t srcW = srcRect->right - srcRect->left, srcH = srcRect->bottom - srcRect->top;
    const std::int64_t dstW = dstRect->right - dstRect->left, dstH = dstRect->bottom - dstRect->top;
    if (srcW <= 0 || srcH <= 0)
        return;
    // The 64-bit type matters: a width of 32768 or more shifted left by 16 no longer fits a signed
    // 32-bit value. Mapping a width of 720 onto 360 gives 32768, which is 0.5 in 16.16.
    const std::int64_t sx = (dstW << 16) / srcW, sy = (dstH << 16) / srcH;
    m->matrix[0][0] = static_cast<Fixed>(sx);
    m->matrix[1][1] = static_cast<Fixed>(sy);
    // The shift takes back what scaling does to the source's own origin. With scale 0.5, source
    // left 100 and destination left 10, it is 10 - 50 = -40, so x = 100 lands on 50 - 40 = 10.
    m->matrix[2][0] = static_cast<Fixed>((std::int64_t{dstRect->left} << 16) - sx * srcRect->left);
    m->matrix[2][1] = static_cast<Fixed>((std::int64_t{dstRect->top} << 16) - sy * srcRect->top);
}
