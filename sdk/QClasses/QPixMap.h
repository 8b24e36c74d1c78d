// Routines on the pixels of a QuickDraw PixMap handle.
//
// Rows are addressed from the base address: row r starts r × row bytes in, whatever the bounds'
// top. 32-bit pixels are the native ARGB words of QuickTime/PixelARGB.h; 24-bit pixels are the
// bytes R, G, B; 8-bit grey is one byte; '2vuy' is pairs Cb, Y0, Cr, Y1; 'r408' is A, Y-16, Cb,
// Cr per pixel. Every routine checks its handles and pixel sizes, reports a mismatch through the
// verify log and then does nothing. Main thread only; nothing is allocated.
#pragma once

#include "QClasses/QRect.h"
#include "QuickTime/QuickDraw.h"

#include <cstddef>
#include <cstdint>

// Geometry of a PixMap handle (0 or a zero point for a null handle).
unsigned char* QPixMap_GetStartOfScanLine(PixMapHandle hPixMap, SInt32 row); // no bounds check
Point QPixMap_Dimensions(PixMapHandle hPixMap);                              // (height, width)
SInt32 QPixMap_PixelDataSizeBytes(PixMapHandle hPixMap);                     // height × row bytes
SInt16 QPixMap_Width(PixMapHandle hPixMap);
SInt16 QPixMap_Height(PixMapHandle hPixMap);
SInt32 QPixMap_GetRowBytes(PixMapHandle hPixMap);
SInt16 QPixMap_GetPixelSize(PixMapHandle hPixMap);
// pixelFormat, or pixelSize when pixelFormat is 0.
OSType QPixMap_GetPixelFormat(PixMapHandle hPixMap);
// '2vuy' 2 × width, 'b48r' 6 ×, 'b64a' 8 ×, 'cmyk' 1 ×, any other 4 × width.
SInt32 QPixMap_RowBytesFromFormatWidth(OSType pixelFormat, SInt32 width);

// A 32-bit PixMap's geometry; throws CoreException "Nil exception pointer" for a null handle or a
// pixel size other than 32.
struct QPixMapSurface32 {
    explicit QPixMapSurface32(PixMapHandle hPixMap);
    SInt32 width;
    SInt32 height;
    SInt32 rowBytes;
    unsigned char* baseAddr;
};

// Any PixMap's geometry; throws CoreException "Nil exception pointer" for a null handle.
struct QPixMapInfo {
    explicit QPixMapInfo(PixMapHandle hPixMap);
    SInt32 width;
    SInt32 height;
    SInt16 pixelSize;
    unsigned char* baseAddr;
    SInt32 rowBytes;
};

// Entry i = i × factor, truncated and limited to 0..255.
struct QPixMapBrightness {
    explicit QPixMapBrightness(double factor);
    unsigned char table[256];
};

// Resamples a 32-bit source of any size into a 32-bit destination of any size. Positions are
// running single-precision sums; each channel is interpolated in single precision and truncated;
// the neighbour past the last row or column is that row or column itself.
void QPixMap_Resize_ARGB32_Bilinear(PixMapHandle hDest, PixMapHandle hPixMap);
// The resample's kernel over rows with explicit strides, for any 32-bit frame: both sizes must be
// at least 1 pixel; source and destination must not overlap.
void QPixMap_ResizeRows_ARGB32_Bilinear(const unsigned char* srcBase, std::ptrdiff_t srcRowBytes,
                                        int SW, int SH, unsigned char* dstBase,
                                        std::ptrdiff_t dstRowBytes, int DW, int DH);
// Bilinear sample of a 32-bit PixMap at (x, y), clamped into the picture first, packed with
// A in bits 24-31, B in 16-23, G in 8-15 and R in 0-7. 0 for an empty or non-32-bit PixMap.
std::uint32_t QPixMap_SafeGetPixel_BilinearInterpolatedSample32(PixMapHandle hPixMap, double x,
                                                                double y);
// The same samples for a loop over one picture: the PixMap is checked once (an empty or
// non-32-bit one is reported once and samples as 0), and samples along one y share its rows and
// weight. SampleAt(RowsAt(y), x) equals the sample above at (x, y) bit for bit.
class QPixMapBilinearSampler32 {
public:
    struct RowPair {
        const unsigned char* row0 = nullptr;
        const unsigned char* row1 = nullptr;
        double fy = 0;
    };
    explicit QPixMapBilinearSampler32(PixMapHandle hPixMap);
    RowPair RowsAt(double y) const;
    std::uint32_t SampleAt(const RowPair& rows, double x) const;

private:
    const unsigned char* mBase = nullptr;
    std::ptrdiff_t mRowBytes = 0;
    int mWidth = 0;
    int mHeight = 0;
};
// The same on an 8-bit PixMap: 0..255.
std::uint32_t QPixMap_SafeGetPixel_BilinearInterpolatedSampleGrey(PixMapHandle hPixMap, double x,
                                                                  double y);
// Every pixel becomes the ARGB word `argb`. False for a null handle, bad row bytes or a PixMap
// that is not 32-bit.
bool QPixMap_FillPixelARGB32(PixMapHandle hPixMap, std::uint32_t argb);

// Library routines.
// Each pixel becomes A = 0 and R, G, B from the next three bytes of `rgb` (width × 3 per row).
void QPixMap_Copy32x24(PixMapHandle hPixMap, const unsigned char* rgb);
// Moves height × row bytes bytes from `src` into the pixels.
void QPixMap_Copy32x32(PixMapHandle hPixMap, const unsigned char* src);
// Each channel of dest = a × wa + b × wb, truncated and limited to 0..255, over the area the
// three PixMaps share.
void QPixMap_AlphaBlend32(PixMapHandle a, double wa, PixMapHandle b, double wb, PixMapHandle dest);
bool QPixMap_IsPartiallyTransparent32(PixMapHandle hPixMap);
// Tints every pixel with R + G + B at most 743 by `colour` (0x00BBGGRR), keeping its luma.
void QPixMap_DuoTone32(PixMapHandle hPixMap, std::uint32_t colour);
void QPixMap_FillColor32(PixMapHandle hPixMap, std::uint32_t value);
// 24-bit: each pixel's bytes become bits 0-7, 8-15 and 16-23 of `value`.
void QPixMap_FillColor_RGB_24(PixMapHandle hPixMap, std::uint32_t value);
void QPixMap_Brightness32(PixMapHandle hPixMap, double factor);
// R, G, B become the BT.709 luma, truncated; alpha kept.
void QPixMap_Grayscale32(PixMapHandle hPixMap);
// Stores `value` at the point clamped into the picture.
void QPixMap_SafeSetPixel32(PixMapHandle hPixMap, const QClasses::QPoint& at, std::uint32_t value);
// Composites a 32-bit source at `at` onto a 32-bit (all four channels) or 24-bit destination,
// with a = source alpha / 255 × opacity; the part outside the destination is left out.
void QPM_4(PixMapHandle hPixMap, const Point& at, PixMapHandle hAlphaPixMap, float opacity);
void QPM_44(PixMapHandle hPixMap, const Point& at, PixMapHandle hAlphaPixMap, float opacity);
void QPM_34(PixMapHandle hPixMap, const Point& at, PixMapHandle hAlphaPixMap, float opacity);
void QPM_AC32(PixMapHandle hPixMap, PixMapHandle hAlphaPixMap);
// '2vuy' into 'r408' of the same size: (255, Y - 16 floored at 0, Cb, Cr) per pixel. paramErr for
// other formats or sizes.
OSErr QPixMap_Copy_2vuy_to_r408(PixMapHandle hDestPixMap, PixMapHandle hPixMap);
