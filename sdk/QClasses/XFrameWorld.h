// Frame buffers that own their pixels: an offscreen world, or allocated memory with a world
// over it.
#pragma once

#include "QClasses/QGWorld.h"
#include "QClasses/XFramePixMap.h"

// A frame over an offscreen world it owns (or over foreign memory through an alias world).
// 'RYUV' worlds are 'r408', 'VYUV' 'v408', every other type k32ARGBPixelFormat; a format the
// platform cannot make fails (logged).
class MacPixMapFrameWorld : public MacPixMapFrameBuffer {
public:
    MacPixMapFrameWorld() = default;
    ~MacPixMapFrameWorld() override { Destruct(); }

    static OSType WorldFormatOf(XFrame_Pel_Format pel);

    // A new world of the rectangle's size, erased to its background colour.
    bool ConstructGWorld(const QClasses::QRect& rect, XFrame_Pel_Format pel);
    bool Construct(const QClasses::QRect& rect, XFrame_Pel_Format pel)
    {
        return ConstructVirtual(rect, pel);
    }
    bool Construct(int width, int height, XFrame_Pel_Format pel);
    // Same size and type; the pixels are not copied.
    bool Construct(const MacPixMapFrameWorld& other);
    virtual bool ConstructVirtual(const QClasses::QRect& rect, XFrame_Pel_Format pel)
    {
        return ConstructGWorld(rect, pel);
    }
    // A world over foreign memory; refused when this frame already has one.
    bool ConstructPtrAlias(const Rect& bounds, void* base, long rowBytes, OSType format);
    bool ConstructFrameBufferAlias(XFrameBuffer& frame);
    // A world over one field (0 or 1) of a port's pixels: half its height, rows twice as far
    // apart, the port's format. The port must outlive this frame.
    bool ConstructFieldAlias(CGrafPtr port, int field);
    // QuickDraw CopyBits of the whole frame into `destRect` of the port, without mask.
    bool CopyBits(CGrafPtr port, const Rect& destRect, SInt16 mode);
    // Fills the rectangle with the world's background colour.
    void QDErasePixels(const Rect& rect);
    // Another size: the world is rebuilt with the current type. True when a PixMap exists.
    bool SetNewWidthHeight(int width, int height);
    void Destruct();

    QGWorld mGWorld;
};

// A frame over allocated memory of width × 4 bytes a row, with a world aliasing it.
class MacAltivecFrameWorld : public MacPixMapFrameWorld {
public:
    ~MacAltivecFrameWorld() override { Destruct(); }

    bool ConstructVecFrame(const QClasses::QRect& rect, XFrame_Pel_Format pel);
    bool ConstructVirtual(const QClasses::QRect& rect, XFrame_Pel_Format pel) override
    {
        return ConstructVecFrame(rect, pel);
    }
    void Destruct();

    XFrameBufferMemory mMemory;
};
