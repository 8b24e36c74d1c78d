/*
 * Creates offscreen pixel worlds, keeps the current port and its background colour, and erases and
 * copies rectangles of pixels. A world is a GrafPort that owns a PixMap handle and, unless it was
 * made over the caller's memory, the pixels too. EraseRect draws into the port chosen with
 * SetGWorld, while CopyBits works directly on the two PixMaps it is given. Both clip to the
 * destination's bounds and leave their result in sQDError for QDError; the functions that create
 * worlds return their errors instead.
 */
#include "QuickTime/QuickDraw.h"

#include "QuickTime/MacMemory.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/QuickDrawPrivate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

struct GrafPort {
    PixMapHandle pixMap = nullptr;
    // White until RGBBackColor changes it; each port keeps its own colour.
    RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
    void* ownedPixels = nullptr; // null for a world over foreign memory
};

namespace {

// Borrowed, not owned. DisposeGWorld clears both when the current port goes away, so that drawing
// does not reach a freed port.
CGrafPtr sCurrentPort = nullptr;
GDHandle sCurrentDevice = nullptr;
OSErr sQDError = noErr;

// A stand-in for the screen device that GetMainDevice answers; it is never drawn into.
GDevice* sMainDeviceRecord = nullptr;

// Rows start on 16-byte boundaries, as the platform's offscreen worlds do, so code that assumes
// row bytes equal width × bytes per pixel shows up in tests.
constexpr SInt32 kRowAlignment = 16;

// Builds the port and its PixMap handle; null when memory runs out.
GrafPort* NewPort(OSType format, const Rect& bounds, void* base, SInt32 rowBytes)
{
    auto* port = new (std::nothrow) GrafPort;
    if (port == nullptr)
        return nullptr;
    Handle h = NewHandleClear(static_cast<Size>(sizeof(PixMap)));
    if (h == nullptr) {
        delete port;
        return nullptr;
    }
    // The PixMap is constructed in the handle's own bytes, so its member defaults apply before the
    // fields below are set, and disposing the handle releases it.
    auto* pm = new (*h) PixMap{};
    pm->baseAddr = static_cast<Ptr>(base);
    pm->rowBytes = rowBytes;
    pm->bounds = bounds;
    pm->hRes = 72 << 16;
    pm->vRes = 72 << 16;
    pm->pixelType = 16; // RGBDirect
    pm->pixelSize = QTGetPixelSize(format);
    pm->cmpCount = format == k8IndexedGrayPixelFormat ? 1 : 3;
    pm->cmpSize = 8;
    pm->pixelFormat = format;
    port->pixMap = reinterpret_cast<PixMapHandle>(h);
    return port;
}

// Requires at least one row and one column, so the size arithmetic that follows sees only positive
// widths and heights.
bool ValidBounds(const Rect* bounds)
{
    return bounds != nullptr && bounds->bottom > bounds->top && bounds->right > bounds->left;
}

SInt32 MinimumRowBytes(OSType format, SInt32 width)
{
    switch (format) {
    case k2vuyPixelFormat:
    case kYUVSPixelFormat:
        // Two pixels share 4 bytes, and an odd width still needs its last pair whole: 5 pixels
        // take 3 pairs, or 12 bytes.
        return 4 * ((width + 1) / 2); // whole pairs
    default:
        return width * (QTGetPixelSize(format) / 8);
    }
}

int Clamp255(int v)
{
    return std::clamp(v, 0, 255);
}

// The bytes of one pixel of `format` in colour `c` (YUV formats: BT.601 video range).
struct PixelBytes {
    unsigned char bytes[4];
};

PixelBytes ColorBytes(OSType format, const RGBColor& c)
{
    // Colour components have 16 bits; the high byte is the 8-bit value, so 0xFFFF becomes 255.
    const int r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
    // Integer weights over 256, with 128 added for rounding. White gives 16 + 56228 / 256 = 235
    // and black gives 16, the ends of the video range; for both, the two chroma values come out as
    // 128.
    const int y = Clamp255(16 + (66 * r + 129 * g + 25 * b + 128) / 256);
    const int cb = Clamp255(128 + (-38 * r - 74 * g + 112 * b + 128) / 256);
    const int cr = Clamp255(128 + (112 * r - 94 * g - 18 * b + 128) / 256);
    auto u8 = [](int v) { return static_cast<unsigned char>(v); };
    PixelBytes out{};
    switch (format) {
    case k32ARGBPixelFormat:
        PixelARGB::Store(out.bytes, PixelARGB::Make(255, static_cast<std::uint32_t>(r),
                                                    static_cast<std::uint32_t>(g),
                                                    static_cast<std::uint32_t>(b)));
        break;
    case k24RGBPixelFormat:
        out = {{u8(r), u8(g), u8(b), 0}};
        break;
    case k8IndexedGrayPixelFormat:
        // The grey scale runs backwards: white is stored as 0 and black as 255. The weights add up
        // to 256, so white gives 255 - 65408 / 256 = 0.
        out = {{u8(255 - (77 * r + 150 * g + 29 * b + 128) / 256), 0, 0, 0}};
        break;
    case k2vuyPixelFormat: // one pair
        // Four bytes cover two pixels: the first two belong to the even pixel and the last two to
        // the odd one, which is how EraseRect picks them.
        out = {{u8(cb), u8(y), u8(cr), u8(y)}};
        break;
    case kYUVSPixelFormat:
        out = {{u8(y), u8(cb), u8(y), u8(cr)}};
        break;
    case k4444YpCbCrA8RPixelFormat:
        // Alpha comes first, and luma is stored without its offset of 16, so black is 0 and white
        // is 219. The next format puts alpha last and keeps the offset.
        out = {{255, u8(y - 16), u8(cb), u8(cr)}};
        break;
    case k4444YpCbCrA8PixelFormat:
        out = {{u8(cb), u8(y), u8(cr), 255}};
        break;
    default:
        break;
    }
    return out;
}

// Rectangles exclude their bottom and right edges, so ones that merely touch have no common pixel
// and answer false.
bool Intersect(const Rect& a, const Rect& b, Rect& out)
{
    out.top = std::max(a.top, b.top);
    out.left = std::max(a.left, b.left);
    out.bottom = std::min(a.bottom, b.bottom);
    out.right = std::min(a.right, b.right);
    return out.bottom > out.top && out.right > out.left;
}

unsigned char* PixelAddress(const PixMap& pm, int x, int y, int bytesPerPixel)
{
    // Coordinates are relative to the bounds' corner, not to 0: with left 10 and 4 bytes per
    // pixel, x = 12 lies 8 bytes into the row. Nothing is range-checked here; callers clip first.
    return reinterpret_cast<unsigned char*>(pm.baseAddr) +
           static_cast<std::ptrdiff_t>(y - pm.bounds.top) * pm.rowBytes +
           static_cast<std::ptrdiff_t>(x - pm.bounds.left) * bytesPerPixel;
}

// Pixel conversions of CopyBits between differing formats.
void ConvertPixel(OSType from, const unsigned char* src, OSType to, unsigned char* dst)
{
    // Knows just the two RGB conversions; CopyBits turns other pairs away before calling. Going to
    // 24 bits drops alpha, and coming back sets it to 255.
    if (from == k32ARGBPixelFormat && to == k24RGBPixelFormat) {
        const std::uint32_t p = PixelARGB::Load(src);
        dst[0] = static_cast<unsigned char>(PixelARGB::Red(p));
        dst[1] = static_cast<unsigned char>(PixelARGB::Green(p));
        dst[2] = static_cast<unsigned char>(PixelARGB::Blue(p));
    } else { // 24 to 32
        PixelARGB::Store(dst, PixelARGB::Make(255, src[0], src[1], src[2]));
    }
}

} // namespace

// Bits per pixel, with 0 for an unknown format; the functions that create worlds and CopyBits use
// that 0 as their test for support. The 4:2:2 formats answer 16, the average over a pair.
SInt16 QTGetPixelSize(OSType pixelFormat)
{
    switch (pixelFormat) {
    case k32ARGBPixelFormat:
    case k4444YpCbCrA8RPixelFormat:
    case k4444YpCbCrA8PixelFormat:
        return 32;
    case k24RGBPixelFormat:
        return 24;
    case k8IndexedGrayPixelFormat:
        return 8;
    case k2vuyPixelFormat:
    case kYUVSPixelFormat:
        return 16;
    default:
        return 0;
    }
}

QDErr QTNewGWorld(GWorldPtr* offscreenGWorld, OSType pixelFormat, const Rect* bounds, CTabHandle,
                  GDHandle, GWorldFlags)
{
    if (offscreenGWorld == nullptr)
        return paramErr;
    *offscreenGWorld = nullptr;
    if (pixelFormat == 0)
        pixelFormat = k32ARGBPixelFormat;
    if (QTGetPixelSize(pixelFormat) == 0)
        return cDepthErr;
    if (!ValidBounds(bounds))
        return paramErr;
    const SInt32 width = bounds->right - bounds->left;
    const SInt32 height = bounds->bottom - bounds->top;
    // Rounds up to the next multiple of 16: five 24-bit pixels need 15 bytes and get 16, while six
    // need 18 and get 32.
    const SInt32 rowBytes =
        (MinimumRowBytes(pixelFormat, width) + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const std::size_t bytes = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    // aligned_alloc is specified for sizes that are a multiple of the alignment, so 100 bytes are
    // requested as 128.
    void* pixels = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    if (pixels == nullptr)
        return memFullErr;
    std::memset(pixels, 0, bytes);
    GrafPort* port = NewPort(pixelFormat, *bounds, pixels, rowBytes);
    if (port == nullptr) {
        // The port does not own the pixels until ownedPixels is set below, so a failed NewPort
        // leaves them to be freed here.
        std::free(pixels);
        return memFullErr;
    }
    port->ownedPixels = pixels;
    *offscreenGWorld = port;
    return noErr;
}

QDErr QTNewGWorldFromPtr(GWorldPtr* newWorld, OSType pixelFormat, const Rect* bounds, CTabHandle,
                         GDHandle, GWorldFlags, void* baseAddr, SInt32 rowBytes)
{
    if (newWorld == nullptr)
        return paramErr;
    *newWorld = nullptr;
    if (pixelFormat == 0)
        pixelFormat = k32ARGBPixelFormat;
    if (QTGetPixelSize(pixelFormat) == 0)
        return cDepthErr;
    // ValidBounds comes first so that a null rectangle is refused before its fields are read. Row
    // bytes need no particular alignment but must cover a whole row.
    if (!ValidBounds(bounds) || baseAddr == nullptr ||
        rowBytes < MinimumRowBytes(pixelFormat, bounds->right - bounds->left))
        return paramErr;
    // ownedPixels stays null, so disposing the world leaves the caller's memory alone; that memory
    // has to last as long as the world is used.
    GrafPort* port = NewPort(pixelFormat, *bounds, baseAddr, rowBytes);
    if (port == nullptr)
        return memFullErr;
    *newWorld = port;
    return noErr;
}

void DisposeGWorld(GWorldPtr offscreenGWorld)
{
    if (offscreenGWorld == nullptr)
        return;
    // Comes before anything is freed, so that decompression sequences drawing into this port let
    // go of it while it still exists.
    ICMForgetPort(offscreenGWorld);
    if (sCurrentPort == offscreenGWorld) {
        sCurrentPort = nullptr;
        sCurrentDevice = nullptr;
    }
    DisposeHandle(reinterpret_cast<Handle>(offscreenGWorld->pixMap));
    // For a world over the caller's memory this is free(nullptr), which does nothing.
    std::free(offscreenGWorld->ownedPixels);
    delete offscreenGWorld;
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld)
{
    return offscreenGWorld != nullptr ? offscreenGWorld->pixMap : nullptr;
}

PixMapHandle GetPortPixMap(CGrafPtr port)
{
    return GetGWorldPixMap(port);
}

const PixMap* GetPortBitMapForCopyBits(CGrafPtr port)
{
    // The pointer leads straight into the PixMap handle's block and is valid only until the world
    // is disposed.
    return port != nullptr ? *port->pixMap : nullptr;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect)
{
    if (rect == nullptr)
        return nullptr;
    *rect = port != nullptr ? (**port->pixMap).bounds : Rect{};
    return rect;
}

// Pixels never move or get purged here, so locking only answers whether they exist.
Boolean LockPixels(PixMapHandle pm)
{
    return pm != nullptr && (**pm).baseAddr != nullptr;
}

void UnlockPixels(PixMapHandle) {}

Ptr GetPixBaseAddr(PixMapHandle pm)
{
    return pm != nullptr ? (**pm).baseAddr : nullptr;
}

SInt32 GetPixRowBytes(PixMapHandle pm)
{
    return pm != nullptr ? (**pm).rowBytes : 0;
}

SInt32 QTGetPixMapHandleRowBytes(PixMapHandle pm)
{
    return GetPixRowBytes(pm);
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh)
{
    if (port != nullptr)
        *port = sCurrentPort;
    if (gdh != nullptr)
        *gdh = sCurrentDevice;
}

void SetGWorld(CGrafPtr port, GDHandle gdh)
{
    // Both values are stored unchecked, and null is allowed. Callers can save the pair with
    // GetGWorld and put it back here.
    sCurrentPort = port;
    sCurrentDevice = gdh;
}

GDHandle GetMainDevice()
{
    // The handle is the address of a static pointer, so it is non-null and the same on each call;
    // the pointer itself starts out null, so there is no device record to read through it.
    static GDevice** device = &sMainDeviceRecord;
    return device;
}

void RGBBackColor(const RGBColor* color)
{
    // The colour belongs to the current port, so with no port set the call has no effect.
    if (sCurrentPort != nullptr && color != nullptr)
        sCurrentPort->backColor = *color;
}

void GetBackColor(RGBColor* color)
{
    if (color == nullptr)
        return;
    *color = sCurrentPort != nullptr ? sCurrentPort->backColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void EraseRect(const Rect* r)
{
    // The error is assumed first and cleared once the arguments hold up, so the early return needs
    // no assignment of its own.
    sQDError = paramErr;
    if (r == nullptr || sCurrentPort == nullptr)
        return;
    const PixMap& pm = **sCurrentPort->pixMap;
    sQDError = noErr;
    Rect area;
    // A rectangle wholly outside the port draws nothing and still counts as success.
    if (!Intersect(*r, pm.bounds, area))
        return;
    // The colour is converted once, before the loops, since it is the same for all the pixels.
    const PixelBytes color = ColorBytes(pm.pixelFormat, sCurrentPort->backColor);
    const bool pairs = pm.pixelFormat == k2vuyPixelFormat || pm.pixelFormat == kYUVSPixelFormat;
    const int bytesPerPixel = pm.pixelSize / 8;
    // Wide rows of one-byte pixels (the masks' grey worlds) are set a row at a time; a narrow
    // rect's rows are too short to pay for the call.
    const int count = area.right - area.left;
    if (bytesPerPixel == 1 && count >= 16) {
        for (int y = area.top; y < area.bottom; ++y)
            std::memset(PixelAddress(pm, area.left, y, 1), color.bytes[0],
                        static_cast<std::size_t>(count));
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            unsigned char* at = PixelAddress(pm, x, y, bytesPerPixel);
            // Even or odd is counted from the bounds' left edge, where the first pair starts: with
            // left 10, x = 11 is the odd pixel and takes bytes 2 and 3 of the colour.
            if (pairs) {
                // The pair's chroma is shared; each pixel writes its own luma and the chroma
                // byte that sits beside it.
                std::memcpy(at, color.bytes + 2 * ((x - pm.bounds.left) & 1), 2);
            } else {
                std::memcpy(at, color.bytes, static_cast<std::size_t>(bytesPerPixel));
            }
        }
    }
}

void CopyBits(const PixMap* srcBits, const PixMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, SInt16 mode, RgnHandle maskRgn)
{
    sQDError = paramErr;
    if (srcBits == nullptr || dstBits == nullptr || srcRect == nullptr || dstRect == nullptr ||
        mode != srcCopy || maskRgn != nullptr || srcBits->baseAddr == nullptr ||
        dstBits->baseAddr == nullptr)
        return;
    const OSType from = srcBits->pixelFormat, to = dstBits->pixelFormat;
    const bool pairs = [](OSType f) {
        return f == k2vuyPixelFormat || f == kYUVSPixelFormat;
    }(from);
    // The 4:2:2 formats are excluded even when both sides match, because copying single pixels
    // while scaling could put a Cb byte where a Cr byte belongs.
    const bool sameFormat = from == to && !pairs && QTGetPixelSize(from) != 0;
    const bool rgbPair = (from == k32ARGBPixelFormat && to == k24RGBPixelFormat) ||
                         (from == k24RGBPixelFormat && to == k32ARGBPixelFormat);
    if (!sameFormat && !rgbPair)
        return;
    // From here on the request counts as valid; empty rectangles or a destination outside the
    // bounds copy nothing and report noErr.
    sQDError = noErr;
    const int srcW = srcRect->right - srcRect->left, srcH = srcRect->bottom - srcRect->top;
    const int dstW = dstRect->right - dstRect->left, dstH = dstRect->bottom - dstRect->top;
    Rect area;
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 ||
        !Intersect(*dstRect, dstBits->bounds, area))
        return;
    const int srcBpp = srcBits->pixelSize / 8, dstBpp = dstBits->pixelSize / 8;
    for (int y = area.top; y < area.bottom; ++y) {
        // Picks the nearest source row at or above the exact position, without blending: 100
        // source rows onto 50 puts destination row 10 on source row 20. The offset is taken from
        // dstRect and not from the clipped area, so clipping does not shift the image. The product
        // is 64-bit because two large extents can overflow an int.
        const int sy = srcRect->top +
                       static_cast<int>(static_cast<std::int64_t>(y - dstRect->top) * srcH / dstH);
        // Source rows outside the source's bounds are skipped, which leaves the destination pixels
        // there as they were; the same holds for columns below.
        if (sy < srcBits->bounds.top || sy >= srcBits->bounds.bottom)
            continue;
        for (int x = area.left; x < area.right; ++x) {
            const int sx =
                srcRect->left +
                static_cast<int>(static_cast<std::int64_t>(x - dstRect->left) * srcW / dstW);
            if (sx < srcBits->bounds.left || sx >= srcBits->bounds.right)
                continue;
            const unsigned char* s = PixelAddress(*srcBits, sx, sy, srcBpp);
            unsigned char* d = PixelAddress(*dstBits, x, y, dstBpp);
            if (sameFormat)
                std::memcpy(d, s, static_cast<std::size_t>(dstBpp));
            else
                ConvertPixel(from, s, to, d);
        }
    }
}

OSErr QDError()
{
    // Reading does not reset the value; it stays until the next EraseRect or CopyBits.
    return sQDError;
}
