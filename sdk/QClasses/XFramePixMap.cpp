/*
 * Lets the frame operations work on QuickTime PixMaps, and allocates zero-filled memory for
 * frames. Construct locks a PixMap handle and reads its address, size and stride into the frame
 * description; Destruct gives the handle its earlier state back, so the PixMap must stay alive
 * until then. The resizing functions at the end wrap both PixMaps this way for the length of one
 * call. XFrameBufferMemory, by contrast, owns its block and frees it in Destruct.
 */
#include "QClasses/XFramePixMap.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/XFrameOperations.h"
#include "QuickTime/MacMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr OSType kFormat_r408 = FOUR_CHAR_CODE("r408");
constexpr OSType kFormat_v408 = FOUR_CHAR_CODE("v408");

} // namespace

// The result is dropped, so callers test IsEmptyFrame to learn whether there are pixels to work
// on.
MacPixMapFrameBuffer::MacPixMapFrameBuffer(PixMapHandle hPixMap)
{
    (void)Construct(hPixMap);
}

MacPixMapFrameBuffer::~MacPixMapFrameBuffer()
{
    Destruct();
}

bool MacPixMapFrameBuffer::Construct(PixMapHandle hPixMap)
{
    Destruct();
    if (!CoreVerify(hPixMap))
        return false;
    // The state must be read before the lock, or Destruct would restore a locked handle. The lock
    // also keeps the record in place while `pm` refers to it.
    mSavedState = HGetState(reinterpret_cast<Handle>(hPixMap));
    HLock(reinterpret_cast<Handle>(hPixMap));
    mPixMap = hPixMap;
    const PixMap& pm = **hPixMap;
    if (pm.pixelFormat == kFormat_r408)
        mPelType = kXFrame_Pel_RYUV;
    else if (pm.pixelFormat == kFormat_v408)
        mPelType = kXFrame_Pel_VYUV;
    else
        mPelType = kXFrame_Pel_8RGB;
    mBytesPerPixel = 4;
    const auto Pixels = reinterpret_cast<XFramePixels>(GetPixBaseAddr(hPixMap));
    const int Width = pm.bounds.right - pm.bounds.left;
    const int Height = pm.bounds.bottom - pm.bounds.top;
    const int RowBytes = QTGetPixMapHandleRowBytes(hPixMap);
    (void)SetRequestedGammaLevel();
    // A failure here leaves the handle locked and mPixMap set, but no pixels: IsEmptyFrame answers
    // true, GetPixMapBounds still works, and Destruct restores the handle. A width of 100 needs
    // 400 row bytes to pass.
    if (!CoreVerify(Pixels != nullptr) || !CoreVerify(Width >= 0) || !CoreVerify(Height >= 0) ||
        // Every pixel is read as 4 bytes: a narrower PixMap would be read past its rows.
        !CoreVerify(static_cast<std::int64_t>(Width) * 4 <= RowBytes))
        return false;
    mPixels = Pixels;
    mWidth = Width;
    mHeight = Height;
    mRowBytes = RowBytes;
    return true;
}

bool MacPixMapFrameBuffer::GetPixMapBounds(QClasses::QRect& bounds) const
{
    if (!CoreVerify(mPixMap))
        return false;
    // Read from the PixMap because mWidth and mHeight do not keep its origin.
    bounds = QClasses::QRect((**mPixMap).bounds);
    return true;
}

double MacPixMapFrameBuffer::SetRequestedGammaLevel()
{
    // Video types are gamma 2.2, computer pictures 1.8. The PixMaps here carry no gamma of
    // their own, so the level is kept with the frame.
    const bool video = mPelType == kXFrame_Pel_RYUV || mPelType == kXFrame_Pel_VRGB ||
                       mPelType == kXFrame_Pel_VYUV;
    mRequestedGamma = video ? 2.2 : 1.8;
    return mRequestedGamma;
}

void MacPixMapFrameBuffer::Empty()
{
    Destruct();
}

void MacPixMapFrameBuffer::Destruct()
{
    // Back to the state it had: a handle its owner had locked stays locked.
    if (mPixMap != nullptr)
        HSetState(reinterpret_cast<Handle>(mPixMap), mSavedState);
    // With the handle forgotten, a second call cannot set its state again.
    mPixMap = nullptr;
    mRequestedGamma = 0.0;
    EmptyFrame();
}

// Call this after Construct, which unsets mFields. Without the extension HasTwoFields judges by
// the size; a detail value not listed here gives two fields of unstated order.
void MacPixMapFrameBuffer::SetFramePropertiesWithImageDescription(
    const QImageDescription& description)
{
    FieldInfoImageDescriptionExtension2 field{};
    if (!description.GetExtension(field)) {
        mFields = kXFrame_Fields_Unset;
        return;
    }
    if (field.fields == 1)
        mFields = kXFrame_Fields_One;
    else if (field.detail == 1 || field.detail == 9)
        mFields = kXFrame_Fields_TwoTopFirst;
    else if (field.detail == 6 || field.detail == 14)
        mFields = kXFrame_Fields_TwoBottomFirst;
    else
        mFields = kXFrame_Fields_Two;
}

// Copies from this buffer into `other`, row padding included, as one block: 480 rows of 2560 bytes
// move 1,228,800 bytes. Width and pixel type are not compared.
bool MacPixMapFrameBuffer::CopyFrameBufferMemory(const MacPixMapFrameBuffer& other) const
{
    if (!CoreVerify(mPixMap) || !CoreVerify(other.mPixMap))
        return false;
    // The destination's height × row bytes is read from this buffer too: it must be as large.
    if (!CoreVerify(mPixels != nullptr && other.mPixels != nullptr && mHeight == other.mHeight &&
                    mRowBytes == other.mRowBytes))
        return false;
    std::memmove(other.mPixels, mPixels,
                 static_cast<std::size_t>(other.mHeight) *
                     static_cast<std::size_t>(other.mRowBytes));
    return true;
}

bool XFrameBufferMemory::SetFrameDimensions(int width, int height)
{
    Destruct();
    // 720 × 480 gives 1,382,400 bytes and a stride of 2880. A side of zero or less gives 0, which
    // the check below refuses.
    const std::size_t frame_malloc_size =
        width > 0 && height > 0
            ? static_cast<std::size_t>(width) * 4u * static_cast<std::size_t>(height)
            : 0;
    if (!CoreVerify(frame_malloc_size != 0) ||
        !CoreVerify(static_cast<std::int64_t>(width) * 4 <= std::numeric_limits<int>::max()))
        return false;
    return Construct(frame_malloc_size, 0, width * 4);
}

bool XFrameBufferMemory::Construct(std::size_t size, std::size_t startOffset, int stride)
{
    Destruct();
    if (!CoreVerify(size != 0 && startOffset < size && stride > 0))
        return false;
    m_base_malloc = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!CoreVerify(m_base_malloc))
        return false;
    m_frame = m_base_malloc + startOffset;
    // This counts the whole block, so only size - startOffset bytes follow m_frame.
    m_size = size;
    m_stride = stride;
    return true;
}

void XFrameBufferMemory::Destruct()
{
    // The start of the block is freed, not m_frame, which may lie inside it. Freeing null does
    // nothing, so repeated calls do no harm.
    std::free(m_base_malloc);
    m_base_malloc = nullptr;
    m_frame = nullptr;
    m_size = 0;
    m_stride = 0;
}

namespace {

bool ResizePixMaps(PixMapHandle hDest, PixMapHandle hPixMap, bool nearest)
{
    if (!CoreVerify(hDest != nullptr && hPixMap != nullptr))
        return false;
    // When both handles are the same, `dest` saves the state already locked by `source`. Locals
    // are destroyed in reverse order, so the original state is restored last.
    MacPixMapFrameBuffer source(hPixMap), dest(hDest);
    if (source.IsEmptyFrame() || dest.IsEmptyFrame())
        return false;
    return nearest ? XFrame_ResizeNearestPixel(source, dest) : XFrame_ResizeBilinear(source, dest);
}

} // namespace

bool QPixMap_Copy32Bilinear(PixMapHandle hDest, PixMapHandle hPixMap)
{
    return ResizePixMaps(hDest, hPixMap, false);
}

// Runs the same resample as QPixMap_Copy32Bilinear, so the height is fitted to the destination as
// well as the width.
bool QPixMap_ResizeHorizontal32(PixMapHandle hDest, PixMapHandle hPixMap)
{
    return ResizePixMaps(hDest, hPixMap, false);
}

bool QPixMap_Copy32NearestPixel(PixMapHandle hDest, PixMapHandle hPixMap)
{
    return ResizePixMaps(hDest, hPixMap, true);
}
