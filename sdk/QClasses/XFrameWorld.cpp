#include "QClasses/XFrameWorld.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/XFrameOperations.h"

#include <limits>

OSType MacPixMapFrameWorld::WorldFormatOf(XFrame_Pel_Format pel)
{
    if (pel == kXFrame_Pel_RYUV)
        return FOUR_CHAR_CODE("r408");
    if (pel == kXFrame_Pel_VYUV)
        return FOUR_CHAR_CODE("v408");
    return k32ARGBPixelFormat;
}

bool MacPixMapFrameWorld::ConstructGWorld(const QRect& rect, XFrame_Pel_Format pel)
{
    Destruct();
    const Point size{static_cast<SInt16>(rect.bottom - rect.top),
                     static_cast<SInt16>(rect.right - rect.left)};
    if (!CoreVerify(size.v > 0 && size.h > 0) ||
        !CoreVerify(mGWorld.Construct(size, WorldFormatOf(pel))))
        return false;
    // A new world holds no picture yet: start from black of the frame's own type.
    if (!CoreVerify(MacPixMapFrameBuffer::Construct(mGWorld.GetPixMapHandle())))
        return false;
    mPelType = pel == kXFrame_Pel_None ? kXFrame_Pel_8RGB : pel;
    return XFrame_Blacken(*this);
}

bool MacPixMapFrameWorld::Construct(int width, int height, XFrame_Pel_Format pel)
{
    if (!CoreVerify(width > 0 && height > 0 && width <= std::numeric_limits<SInt16>::max() &&
                    height <= std::numeric_limits<SInt16>::max()))
        return false;
    return ConstructVirtual(QRect(0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)),
                            pel);
}

bool MacPixMapFrameWorld::Construct(const MacPixMapFrameWorld& other)
{
    return Construct(other.mWidth, other.mHeight, other.mPelType);
}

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
    mPelType = pel;
    mFields = frame.mFields;
    return true;
}

bool MacPixMapFrameWorld::SetNewWidthHeight(int width, int height)
{
    if (mGWorld.IsConstructed() && (width != mWidth || height != mHeight)) {
        const XFrame_Pel_Format pel = mPelType;
        Destruct();
        mPelType = pel;
    }
    if (!mGWorld.IsConstructed())
        (void)Construct(width, height, mPelType);
    return mPixMap != nullptr;
}

void MacPixMapFrameWorld::Destruct()
{
    MacPixMapFrameBuffer::Destruct();
    mGWorld.Destruct();
}

bool MacAltivecFrameWorld::ConstructVecFrame(const QRect& rect, XFrame_Pel_Format pel)
{
    Destruct();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!mMemory.SetFrameDimensions(width, height))
        return false;
    const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    if (!ConstructPtrAlias(bounds, mMemory.m_frame, mMemory.m_stride, WorldFormatOf(pel))) {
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
