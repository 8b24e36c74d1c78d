// QuickDraw stand-in: rectangles and points, pixel maps, offscreen graphics worlds, the current
// port, EraseRect and CopyBits.
//
// A graphics world (GWorldPtr) is a port over one PixMap. QTNewGWorld allocates the pixels and the
// world owns them; QTNewGWorldFromPtr describes memory that the caller owns and keeps alive for
// the world's lifetime. Row 0 is the first row in memory and the port's coordinates are those of
// its bounds. Pixel formats: k32ARGBPixelFormat (the native word 0xAARRGGBB, see PixelARGB.h),
// k24RGBPixelFormat (bytes R, G, B), k8IndexedGrayPixelFormat (one byte, index 0 white, 255
// black), the 4:2:2 formats '2vuy' (Cb, Y0, Cr, Y1) and 'yuvs' (Y0, Cb, Y1, Cr), and the 4:4:4:4
// formats 'r408' (A, Y-16, Cb, Cr) and 'v408' (Cb, Y, Cr, A). Main thread only.
#pragma once

#include "CoreFoundation/MacTypes.h"

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

struct Point {
    SInt16 v;
    SInt16 h;
};

inline bool operator==(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline bool operator==(const Point& a, const Point& b)
{
    return a.v == b.v && a.h == b.h;
}

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

enum : OSType {
    k24RGBPixelFormat = 0x00000018,
    k32ARGBPixelFormat = 0x00000020,
    k8IndexedGrayPixelFormat = 0x00000028,
    k2vuyPixelFormat = FOUR_CHAR_CODE("2vuy"),
    kYUVSPixelFormat = FOUR_CHAR_CODE("yuvs"),
    k4444YpCbCrA8RPixelFormat = FOUR_CHAR_CODE("r408"),
    k4444YpCbCrA8PixelFormat = FOUR_CHAR_CODE("v408"),
};

struct ColorTable;
using CTabHandle = ColorTable**;
struct OpaqueRgnHandle;
using RgnHandle = OpaqueRgnHandle*;
struct GDevice;
using GDHandle = GDevice**;

// Row bytes is a plain 32-bit count here (no flag bits), the same value GetPixRowBytes and
// QTGetPixMapHandleRowBytes answer.
struct PixMap {
    Ptr baseAddr;
    SInt32 rowBytes;
    Rect bounds;
    Fixed hRes;
    Fixed vRes;
    SInt16 pixelType;
    SInt16 pixelSize; // bits per pixel: 32, 24, 8 or 16
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

struct GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;

using GWorldFlags = UInt32;
using QDErr = OSErr;

enum : OSErr {
    cMatchErr = -150,
    cDepthErr = -157,
};

// Transfer modes understood by CopyBits.
enum : SInt16 { srcCopy = 0 };

// Bits per pixel of a supported format; 0 for any other.
SInt16 QTGetPixelSize(OSType pixelFormat);

// An owned world of the bounds' size; pixelFormat 0 means k32ARGBPixelFormat. Row bytes are
// rounded up to a multiple of 16. paramErr for an empty rectangle or a null `offscreenGWorld`,
// cDepthErr for an unsupported format, memFullErr when memory runs out.
[[nodiscard]] QDErr QTNewGWorld(GWorldPtr* offscreenGWorld, OSType pixelFormat, const Rect* bounds,
                                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
// A world over the caller's memory: `rowBytes` × height bytes from `baseAddr`, which must outlive
// the world. paramErr when the base is null or the rows are too short for the width.
[[nodiscard]] QDErr QTNewGWorldFromPtr(GWorldPtr* newWorld, OSType pixelFormat, const Rect* bounds,
                                       CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags,
                                       void* baseAddr, SInt32 rowBytes);
// Frees the world (and its pixels when it owns them). A world that is the current port stops
// being current; a decompression sequence drawing into it fails from then on.
void DisposeGWorld(GWorldPtr offscreenGWorld);

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
PixMapHandle GetPortPixMap(CGrafPtr port);
const PixMap* GetPortBitMapForCopyBits(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);

// Pixels never move in this stand-in: LockPixels answers whether the map has pixels.
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
SInt32 GetPixRowBytes(PixMapHandle pm);
SInt32 QTGetPixMapHandleRowBytes(PixMapHandle pm);

// The current port and device. There is no screen: before any SetGWorld both are null.
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
GDHandle GetMainDevice();

// Background colour of the current port (white for a new world).
void RGBBackColor(const RGBColor* color);
void GetBackColor(RGBColor* color);

// Fills the part of `r` inside the current port's bounds with its background colour. Grey worlds
// take 255 minus the colour's luma; YUV worlds the BT.601 video-range values.
void EraseRect(const Rect* r);

// Copies `srcRect` of `srcBits` into `dstRect` of `dstBits` (each in its map's bounds
// coordinates), scaling by nearest neighbour when the sizes differ and clipping to both maps.
// Mode srcCopy without mask; equal formats of whole-byte pixels, or 24-bit and 32-bit in either
// direction (a 24-bit source gives alpha 255). Anything else sets QDError to paramErr and copies
// nothing.
void CopyBits(const PixMap* srcBits, const PixMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, SInt16 mode, RgnHandle maskRgn);

// The result of the last CopyBits or EraseRect.
OSErr QDError();
