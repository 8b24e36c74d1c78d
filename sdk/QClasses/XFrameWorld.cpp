/*
 * Builds 32-bit pixel frames over an offscreen QuickDraw world, over memory someone else owns, or
 * over memory the frame allocates itself. Every path makes the world in mGWorld first and then
 * hands its PixMap to the base frame buffer, which describes the pixels to readers. The entry
 * points that rebuild a frame destruct it first, so a refused call leaves it empty;
 * ConstructPtrAlias alone does not, and refuses a frame that still has a world.
 */
#include "QClasses/XFrameWorld.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/XFrameOperations.h"

#include <limits>

// Types without a video format of their own, kXFrame_Pel_None among them, share the ARGB world.
// The base reads such a PixMap back as 8RGB, so callers that need the requested type store it
// themselves afterwards.
OSType MacPixMapFrameWorld::WorldFormatOf(XFrame_Pel_Format pel)
{
    if (pel == kXFrame_Pel_RYUV)
        return FOUR_CHAR_CODE("r408");
    if (pel == kXFrame_Pel_VYUV)
        return FOUR_CHAR_CODE("v408");
    return k32ARGBPixelFormat;
}

bool MacPixMapFrameWorld::ConstructGWorld(const QClasses::QRect& rect, XFrame_Pel_Format pel)
{
    Destruct();
    // Point holds the vertical extent first. The check follows the narrowing: an extent of 40000
    // becomes -25536 here and is refused.
    const Point size{static_cast<SInt16>(rect.bottom - rect.top),
                     static_cast<SInt16>(rect.right - rect.left)};
    if (!CoreVerify(size.v > 0 && size.h > 0) ||
        !CoreVerify(mGWorld.Construct(size, WorldFormatOf(pel))))
        return false;
    if (!CoreVerify(MacPixMapFrameBuffer::Construct(mGWorld.GetPixMapHandle())))
        return false;
    // Replaces the type the base derived from the PixMap, so that a rebuild from mPelType asks for
    // the same type again.
    mPelType = pel == kXFrame_Pel_None ? kXFrame_Pel_8RGB : pel;
    const Rect bounds{0, 0, size.v, size.h};
    QDErasePixels(bounds);
    return true;
}

void MacPixMapFrameWorld::QDErasePixels(const Rect& rect)
{
    if (!mGWorld.IsConstructed())
        return;
    // Drawn with the world as the current port, and the caller's port put back afterwards.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    // An offscreen world brings its own device, so QuickDraw ignores the device argument.
    SetGWorld(mGWorld.GetGWorldPtr(), nullptr);
    EraseRect(&rect);
    SetGWorld(savedPort, savedDevice);
}

// The alias skips every other row by doubling the row bytes. For a port of 480 rows at 2560 bytes,
// field 1 starts 2560 bytes in and has 240 rows 5120 bytes apart. With 481 rows the height is
// still 240, and the last row belongs to neither field.
bool MacPixMapFrameWorld::ConstructFieldAlias(CGrafPtr port, int field)
{
    Destruct();
    if (!CoreVerify((field == 1) || (field == 0)) || !CoreVerifyNil(port))
        return false;
    const PixMapHandle hPixMap = GetPortPixMap(port);
    if (!CoreVerify(hPixMap))
        return false;
    const PixMap& pm = **hPixMap;
    const int height = (pm.bounds.bottom - pm.bounds.top) / 2;
    const SInt32 rowBytes = QTGetPixMapHandleRowBytes(hPixMap);
    char* base = GetPixBaseAddr(hPixMap);
    // The upper limit keeps the doubled row bytes below within SInt32.
    if (!CoreVerify(base != nullptr && height > 0 &&
                    rowBytes <= std::numeric_limits<SInt32>::max() / 2))
        return false;
    const Rect bounds{0, 0, static_cast<SInt16>(height),
                      static_cast<SInt16>(pm.bounds.right - pm.bounds.left)};
    if (!ConstructPtrAlias(bounds, base + static_cast<std::ptrdiff_t>(field) * rowBytes,
                           rowBytes * 2, pm.pixelFormat))
        return false;
    mFields = kXFrame_Fields_One;
    return true;
}

bool MacPixMapFrameWorld::CopyBits(CGrafPtr port, const Rect& destRect, SInt16 mode)
{
    if (!CoreVerify(mGWorld.IsConstructed()) || !CoreVerifyNil(port))
        return false;
    const Rect source{0, 0, static_cast<SInt16>(mHeight), static_cast<SInt16>(mWidth)};
    ::CopyBits(GetPortBitMapForCopyBits(mGWorld.GetGWorldPtr()), GetPortBitMapForCopyBits(port),
               &source, &destRect, mode, nullptr);
    // QuickDraw's CopyBits returns nothing; its outcome has to be fetched from QDError straight
    // after.
    return CoreVerifyOSErr(QDError()) == noErr;
}

bool MacPixMapFrameWorld::Construct(int width, int height, XFrame_Pel_Format pel)
{
    // The limits make the SInt16 casts below lossless. ConstructVirtual then lets a derived frame
    // supply its own kind of memory.
    if (!CoreVerify(width > 0 && height > 0 && width <= std::numeric_limits<SInt16>::max() &&
                    height <= std::numeric_limits<SInt16>::max()))
        return false;
    return ConstructVirtual(
        QClasses::QRect(0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)), pel);
}

bool MacPixMapFrameWorld::Construct(const MacPixMapFrameWorld& other)
{
    return Construct(other.mWidth, other.mHeight, other.mPelType);
}

// No pixels are copied, so `base` must outlive the world. The row bytes are checked as a long
// before they are narrowed.
bool MacPixMapFrameWorld::ConstructPtrAlias(const Rect& bounds, void* base, long rowBytes,
                                            OSType format)
{
    if (!CoreVerify(!mGWorld.IsConstructed()))
        return false;
    const Point size{static_cast<SInt16>(bounds.bottom - bounds.top),
                     static_cast<SInt16>(bounds.right - bounds.left)};
    if (!CoreVerify(base != nullptr && rowBytes > 0 && rowBytes <= std::numeric_limits<int>::max()))
        return false;
    if (!CoreVerify(mGWorld.ConstructAlias(static_cast<char*>(base), static_cast<SInt32>(rowBytes),
                                           size, format)))
        return false;
    return CoreVerify(MacPixMapFrameBuffer::Construct(mGWorld.GetPixMapHandle()));
}

bool MacPixMapFrameWorld::ConstructFrameBufferAlias(XFrameBuffer& frame)
{
    Destruct();
    if (!CoreVerify(!frame.IsEmptyFrame()))
        return false;
    const XFrame_Pel_Format pel = frame.mPelType;
    const Rect bounds{0, 0, static_cast<SInt16>(frame.mHeight), static_cast<SInt16>(frame.mWidth)};
    if (!ConstructPtrAlias(bounds, frame.mPixels, frame.mRowBytes, WorldFormatOf(pel)))
        return false;
    // The base knows only the three types it can tell from a PixMap's format; the source frame's
    // own type is put back.
    mPelType = pel;
    mFields = frame.mFields;
    return true;
}

bool MacPixMapFrameWorld::SetNewWidthHeight(int width, int height)
{
    if (mGWorld.IsConstructed() && (width != mWidth || height != mHeight)) {
        const XFrame_Pel_Format pel = mPelType;
        // Destruct is not virtual: in a MacAltivecFrameWorld this ends only the world, and the
        // memory is freed when ConstructVecFrame destructs the whole frame.
        Destruct();
        mPelType = pel;
    }
    // The result is dropped because the answer is taken from mPixMap. With an unchanged size
    // nothing is rebuilt and the pixels stay.
    if (!mGWorld.IsConstructed())
        (void)Construct(width, height, mPelType);
    return mPixMap != nullptr;
}

void MacPixMapFrameWorld::Destruct()
{
    // The lock state goes back to the PixMap while the world that owns it still exists.
    MacPixMapFrameBuffer::Destruct();
    mGWorld.Destruct();
}

bool MacAltivecFrameWorld::ConstructVecFrame(const QClasses::QRect& rect, XFrame_Pel_Format pel)
{
    Destruct();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!mMemory.SetFrameDimensions(width, height))
        return false;
    const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    if (!ConstructPtrAlias(bounds, mMemory.m_frame, mMemory.m_stride, WorldFormatOf(pel))) {
        // Without a world nothing describes the memory, so it is not kept.
        mMemory.Destruct();
        return false;
    }
    mPelType = pel == kXFrame_Pel_None ? kXFrame_Pel_8RGB : pel;
    return true;
}

void MacAltivecFrameWorld::Destruct()
{
    // The world aliases the memory: it goes first.
    MacPixMapFrameWorld::Destruct();
    mMemory.Destruct();
}
