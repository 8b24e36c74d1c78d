/*
 * Reads, samples, fills, recolours, scales and blends the pixels of PixMaps in memory, mainly
 * 32-bit ones. Most functions check the handle and depth, take a Rows view of the map, then walk
 * it row by row, loading and storing whole pixel words through PixelARGB. Bilinear sampling goes
 * through AxisAt for clamped indices and weights and Sample32 for the arithmetic, while the resize
 * kernel steps through the source with its own float counters. The QPM functions clip a source map
 * against a destination and mix by source alpha. A failed check is mostly reported and ends the
 * call without touching pixels; two constructors throw instead.
 */
#include "QClasses/QPixMap.h"

#include "CoreX/CoreException.h"
#include "CoreX/CoreMachDebug.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using PixelARGB::Get;
using PixelARGB::LoadAt;
using PixelARGB::StoreAt;

// The float overload serves Blend, the double one the other callers. Saturation matters because
// weighted sums can pass the byte range: 200 + 100 at full weights is 300 and has to become 255,
// not wrap to 44.
unsigned char Byte(float v)
{
    return SaturatingCast<unsigned char>(v);
}
unsigned char Byte(double v)
{
    return SaturatingCast<unsigned char>(v);
}

// Tests the depth only, not pixelFormat, so any 32-bit layout passes. Null gives false, which lets
// callers use it before they dereference the handle.
bool Is32(PixMapHandle h)
{
    return h != nullptr && (**h).pixelSize == 32;
}

// Rows of a PixMap for the kernels below.
struct Rows {
    unsigned char* base;
    SInt32 rowBytes;
    int width;
    int height;

    // Dereferences the handle without a test, so callers check for null first. The view copies the
    // base address and sizes and owns nothing; it is valid only while the map keeps its pixels
    // where they are.
    explicit Rows(PixMapHandle h)
        : base(reinterpret_cast<unsigned char*>((**h).baseAddr)), rowBytes((**h).rowBytes),
          width((**h).bounds.right - (**h).bounds.left),
          height((**h).bounds.bottom - (**h).bounds.top)
    {
    }
    // The product is formed in ptrdiff_t so that a large map does not overflow 32-bit arithmetic.
    // The row number is not checked.
    unsigned char* Row(int r) const { return base + static_cast<std::ptrdiff_t>(r) * rowBytes; }
    bool Empty() const { return base == nullptr || width <= 0 || height <= 0; }
};

// One axis of a clamped bilinear neighbourhood: the two indices in a picture `size` long and
// the weight of the second. Clamping first keeps the weight in 0..1: a point outside the picture
// takes the edge value instead of extrapolating. NaN counts as 0.
struct Axis {
    int i0, i1;
    double f;
};

// `size` must be at least 1, because std::clamp needs its upper limit not to be below its lower
// one; callers rule out empty maps first. With size 4, v = 2.25 gives indices 2 and 3 with weight
// 0.25, while v = 3.7 is clamped to 3 and gives 3 and 3 with weight 0.
Axis AxisAt(double v, int size)
{
    v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, static_cast<double>(size - 1));
    Axis a{};
    a.i0 = static_cast<int>(v);
    // The last index is its own neighbour, so no read goes past the edge.
    a.i1 = a.i0 < size - 1 ? a.i0 + 1 : a.i0;
    a.f = v - a.i0;
    return a;
}

// The clamped bilinear neighbourhood of (x, y) in a width × height picture.
struct Neighbourhood {
    int r0, r1, c0, c1;
    double fx, fy;
};

// x selects columns and y rows.
Neighbourhood Around(double x, double y, int width, int height)
{
    const Axis column = AxisAt(x, width);
    const Axis row = AxisAt(y, height);
    return Neighbourhood{row.i0, row.i1, column.i0, column.i1, column.f, row.f};
}

// Mixes along x in both rows, then mixes the two results along y. With 0 and 100 above, 100 and
// 200 below, fx 0.5 and fy 0.25, the rows give 50 and 150 and the result is 75.
double Interpolate(double p00, double p01, double p10, double p11, double fx, double fy)
{
    return (p00 * (1.0 - fx) + p01 * fx) * (1.0 - fy) + (p10 * (1.0 - fx) + p11 * fx) * fy;
}

// Stores the word as given, with no reordering of channels. Row padding is left alone, and an
// empty map runs no iteration.
void FillWords(const Rows& rows, std::uint32_t word)
{
    for (int r = 0; r < rows.height; ++r) {
        unsigned char* row = rows.Row(r);
        for (int c = 0; c < rows.width; ++c)
            StoreAt(row, c, word);
    }
}

} // namespace

// Null gives null. The row is not compared with the bounds, so the caller keeps it in range.
unsigned char* QPixMap_GetStartOfScanLine(PixMapHandle hPixMap, SInt32 row)
{
    if (hPixMap == nullptr)
        return nullptr;
    return reinterpret_cast<unsigned char*>((**hPixMap).baseAddr) +
           static_cast<std::ptrdiff_t>(row) * (**hPixMap).rowBytes;
}

// A Point holds the vertical value first, hence height before width.
Point QPixMap_Dimensions(PixMapHandle hPixMap)
{
    return Point{QPixMap_Height(hPixMap), QPixMap_Width(hPixMap)};
}

// Counts whole rows with their padding: 100 rows of 416 bytes are 41600 even when only 400 bytes
// of each row hold pixels. A null handle gives 0.
SInt32 QPixMap_PixelDataSizeBytes(PixMapHandle hPixMap)
{
    return QPixMap_Height(hPixMap) * QPixMap_GetRowBytes(hPixMap);
}

SInt16 QPixMap_Width(PixMapHandle hPixMap)
{
    return hPixMap != nullptr
               ? static_cast<SInt16>((**hPixMap).bounds.right - (**hPixMap).bounds.left)
               : SInt16{0};
}

SInt16 QPixMap_Height(PixMapHandle hPixMap)
{
    return hPixMap != nullptr
               ? static_cast<SInt16>((**hPixMap).bounds.bottom - (**hPixMap).bounds.top)
               : SInt16{0};
}

SInt32 QPixMap_GetRowBytes(PixMapHandle hPixMap)
{
    return hPixMap != nullptr ? QTGetPixMapHandleRowBytes(hPixMap) : 0;
}

SInt16 QPixMap_GetPixelSize(PixMapHandle hPixMap)
{
    return hPixMap != nullptr ? (**hPixMap).pixelSize : SInt16{0};
}

// A map without a format code answers with its depth. That still matches the classic constants,
// since k32ARGBPixelFormat equals 32 and k24RGBPixelFormat equals 24, and QPM_4 relies on it.
OSType QPixMap_GetPixelFormat(PixMapHandle hPixMap)
{
    if (hPixMap == nullptr)
        return 0;
    const PixMap& pm = **hPixMap;
    return pm.pixelFormat != 0 ? pm.pixelFormat : static_cast<OSType>(pm.pixelSize);
}

// Gives the row size without alignment padding. For 2vuy an odd width of 3 gives 6 bytes, which
// ends in half of a four-byte pixel pair; QPixMap_Copy_2vuy_to_r408 handles such rows.
SInt32 QPixMap_RowBytesFromFormatWidth(OSType pixelFormat, SInt32 width)
{
    switch (pixelFormat) {
    case FOUR_CHAR_CODE("2vuy"):
        return 2 * width;
    case FOUR_CHAR_CODE("b48r"):
        return 6 * width;
    case FOUR_CHAR_CODE("b64a"):
        return 8 * width;
    case FOUR_CHAR_CODE("cmyk"):
        return width;
    default:
        return 4 * width;
    }
}

// Throws for a null handle or another depth, as a constructor has no result to return. The fields
// are a snapshot that owns no pixels, and baseAddr may be null.
QPixMapSurface32::QPixMapSurface32(PixMapHandle hPixMap)
{
    if (hPixMap == nullptr || (**hPixMap).pixelSize != 32)
        throw CoreException("Nil exception pointer");
    const Rows rows(hPixMap);
    width = rows.width;
    height = rows.height;
    rowBytes = rows.rowBytes;
    baseAddr = rows.base;
}

// Accepts every depth and records it in pixelSize; only a null handle throws.
QPixMapInfo::QPixMapInfo(PixMapHandle hPixMap)
{
    if (hPixMap == nullptr)
        throw CoreException("Nil exception pointer");
    const Rows rows(hPixMap);
    width = rows.width;
    height = rows.height;
    pixelSize = (**hPixMap).pixelSize;
    baseAddr = rows.base;
    rowBytes = rows.rowBytes;
}

// Works out the result for each of the 256 byte values once, so that a pixel costs three lookups
// and no multiplication. With factor 1.5, entry 100 is 150 and entry 200 would be 300 but is
// limited to 255. A negative factor gives 0 throughout.
QPixMapBrightness::QPixMapBrightness(double factor)
{
    for (int i = 0; i < 256; ++i)
        table[i] = SaturatingCastClamped<unsigned char>(i * factor, 0, 255);
}

// Checks both maps and hands their rows to the kernel. An empty source is reported, while an empty
// destination just leaves nothing to do.
void QPixMap_Resize_ARGB32_Bilinear(PixMapHandle hDest, PixMapHandle hPixMap)
{
    if (!CoreVerify(hDest) || !CoreVerify(hPixMap))
        return;
    if (!CoreVerify(Is32(hDest) && Is32(hPixMap)))
        return;
    const Rows src(hPixMap), dst(hDest);
    // A source without pixels has nothing to interpolate from and must not be read.
    if (!CoreVerify(!src.Empty()) || dst.Empty())
        return;
    QPixMap_ResizeRows_ARGB32_Bilinear(src.base, src.rowBytes, src.width, src.height, dst.base,
                                       dst.rowBytes, dst.width, dst.height);
}

// Source width and height must be at least 1, since the limits SW - 1 and SH - 1 would otherwise
// yield index -1. Positions start at 0 and advance by source size over destination size: from 4 to
// 8 columns the step is 0.5, so column 3 samples 1.5, halfway between source columns 1 and 2. When
// shrinking, only the two neighbours of each position count; from 8 to 2 columns the samples sit
// at 0 and 4 and the pixels between are not averaged.
void QPixMap_ResizeRows_ARGB32_Bilinear(const unsigned char* srcBase, std::ptrdiff_t srcRowBytes,
                                        int SW, int SH, unsigned char* dstBase,
                                        std::ptrdiff_t dstRowBytes, int DW, int DH)
{
    const float xStep = static_cast<float>(SW) / static_cast<float>(DW);
    const float yStep = static_cast<float>(SH) / static_cast<float>(DH);
    float sy = 0.0f;
    for (int r = 0; r < DH; ++r, sy += yStep) {
        const int r0Unclamped = static_cast<int>(sy);
        // The running sum can round up to SH or beyond, so the index is limited. Both rows are
        // then the last one, and the weights gy and fy, which still add up to 1, return its value.
        const int r0 = std::min(r0Unclamped, SH - 1);
        const int r1 = std::min(r0Unclamped + 1, SH - 1);
        const float fy = sy - static_cast<float>(r0);
        const float gy = 1.0f - fy;
        const unsigned char* row0 = srcBase + r0 * srcRowBytes;
        const unsigned char* row1 = srcBase + r1 * srcRowBytes;
        unsigned char* out = dstBase + r * dstRowBytes;
        float sx = 0.0f;
        for (int c = 0; c < DW; ++c, sx += xStep) {
            const int c0 = std::min(static_cast<int>(sx), SW - 1);
            // In the last source column both samples are the same pixel, so fx has no effect
            // there: with 4 columns, position 3.5 yields column 3 unchanged.
            const int c1 = c0 < SW - 1 ? c0 + 1 : c0;
            const float fx = sx - static_cast<float>(c0);
            const std::uint32_t p00 = LoadAt(row0, c0), p01 = LoadAt(row0, c1);
            const std::uint32_t p10 = LoadAt(row1, c0), p11 = LoadAt(row1, c1);
            const float gx = 1.0f - fx;
            std::uint32_t pixel = 0;
            for (unsigned i = 0; i < 4; ++i) {
                const float v =
                    (static_cast<float>(Get(p00, i)) * gx + static_cast<float>(Get(p01, i)) * fx) *
                        gy +
                    (static_cast<float>(Get(p10, i)) * gx + static_cast<float>(Get(p11, i)) * fx) *
                        fy;
                // Weights can leave 0..1 by a rounding step at the far edge: limit, then
                // truncate. The inputs are finite, so no NaN reaches the conversion.
                pixel |= static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)) << (24 - 8 * i);
            }
            StoreAt(out, c, pixel);
        }
    }
}

namespace {

#if defined(__SSE2__)

// A pixel word's four bytes, lowest first (B, G, R, A), as two pairs of doubles.
struct BytePairs {
    __m128d low, high;
};

// Interleaving with zeros widens the four bytes to 16 and then to 32 bits. The conversion to
// double takes only the two lowest integers, so the shuffle first brings the upper two down for
// the second pair.
BytePairs PairsOf(std::uint32_t word)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
    const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    return BytePairs{_mm_cvtepi32_pd(ints), _mm_cvtepi32_pd(_mm_shuffle_epi32(ints, 0xEE))};
}

// Interpolate's expression, term for term, on two channels at once.
__m128d InterpolatePair(__m128d p00, __m128d p01, __m128d p10, __m128d p11, __m128d gx, __m128d fx,
                        __m128d gy, __m128d fy)
{
    return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(p00, gx), _mm_mul_pd(p01, fx)), gy),
                      _mm_mul_pd(_mm_add_pd(_mm_mul_pd(p10, gx), _mm_mul_pd(p11, fx)), fy));
}

#endif

// The four channels interpolated as Interpolate does and truncated as Byte does, two at a time
// where the processor has two-double vectors: the same operations on the same values give the
// same bits. Weights lie in 0..1 and bytes in 0..255, so a channel is never NaN nor below 0 and
// Byte's saturation reduces to a limit at 255. Packed A, B, G, R from the high byte.
std::uint32_t Sample32(const unsigned char* row0, const unsigned char* row1, int c0, int c1,
                       double fx, double fy)
{
    // Both rows and both columns must already be clamped, because nothing is checked here.
    const std::uint32_t w00 = LoadAt(row0, c0), w01 = LoadAt(row0, c1);
    const std::uint32_t w10 = LoadAt(row1, c0), w11 = LoadAt(row1, c1);
#if defined(__SSE2__)
    const BytePairs p00 = PairsOf(w00), p01 = PairsOf(w01), p10 = PairsOf(w10), p11 = PairsOf(w11);
    const __m128d gx = _mm_set1_pd(1.0 - fx), wx = _mm_set1_pd(fx);
    const __m128d gy = _mm_set1_pd(1.0 - fy), wy = _mm_set1_pd(fy);
    const __m128d limit = _mm_set1_pd(255.0);
    const __m128d low =
        _mm_min_pd(InterpolatePair(p00.low, p01.low, p10.low, p11.low, gx, wx, gy, wy), limit);
    const __m128d high =
        _mm_min_pd(InterpolatePair(p00.high, p01.high, p10.high, p11.high, gx, wx, gy, wy), limit);
    // B, G, R, A as integers, then R, G, B, A, narrowed to the bytes of one word.
    const __m128i channels = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    // Exchanges lanes 0 and 2 and leaves green and alpha in place. A uniform area of 0xFF102030
    // therefore samples as 0xFF302010.
    const __m128i swapped = _mm_shuffle_epi32(channels, _MM_SHUFFLE(3, 0, 1, 2));
    // The values are already within 0..255, so neither narrowing step changes them.
    const __m128i narrow = _mm_packs_epi32(swapped, swapped);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow)));
#else
    std::uint32_t channel[4];
    for (unsigned i = 0; i < 4; ++i)
        channel[i] = Byte(Interpolate(Get(w00, i), Get(w01, i), Get(w10, i), Get(w11, i), fx, fy));
    using namespace PixelARGB;
    // Red and blue trade places here as in the vector branch, so both builds return the same
    // layout.
    return (channel[kAlpha] << 24) | (channel[kBlue] << 16) | (channel[kGreen] << 8) |
           channel[kRed];
#endif
}

} // namespace

// Coordinates may lie anywhere, as Around clamps them. A failed check gives 0, which a caller
// cannot tell from a sampled pixel whose channels are all 0.
std::uint32_t QPixMap_SafeGetPixel_BilinearInterpolatedSample32(PixMapHandle hPixMap, double x,
                                                                double y)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return 0;
    const Rows rows(hPixMap);
    if (!CoreVerify(!rows.Empty()))
        return 0;
    const Neighbourhood n = Around(x, y, rows.width, rows.height);
    return Sample32(rows.Row(n.r0), rows.Row(n.r1), n.c0, n.c1, n.fx, n.fy);
}

// Checks the map once so that sampling need not repeat it per pixel. Only plain pointers and sizes
// are kept, so the pixels have to stay in place as long as the sampler is used. An early return
// skips the assignments, and RowsAt takes a null mBase to mean there is no picture.
QPixMapBilinearSampler32::QPixMapBilinearSampler32(PixMapHandle hPixMap)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return;
    const Rows rows(hPixMap);
    if (!CoreVerify(!rows.Empty()))
        return;
    mBase = rows.base;
    mRowBytes = rows.rowBytes;
    mWidth = rows.width;
    mHeight = rows.height;
}

// Does the vertical part of a sample once for a whole output row: call it per row, then pass the
// result to SampleAt for each x. The pair points into the map's pixels.
QPixMapBilinearSampler32::RowPair QPixMapBilinearSampler32::RowsAt(double y) const
{
    if (mBase == nullptr)
        return RowPair{};
    const Axis row = AxisAt(y, mHeight);
    return RowPair{mBase + static_cast<std::ptrdiff_t>(row.i0) * mRowBytes,
                   mBase + static_cast<std::ptrdiff_t>(row.i1) * mRowBytes, row.f};
}

// Adds the horizontal part and ends in the same Sample32 call as the single-pixel function, so
// equal coordinates give equal results. Null rows, as RowsAt returns without a picture, give 0.
std::uint32_t QPixMapBilinearSampler32::SampleAt(const RowPair& rows, double x) const
{
    if (rows.row0 == nullptr)
        return 0;
    const Axis column = AxisAt(x, mWidth);
    return Sample32(rows.row0, rows.row1, column.i0, column.i1, column.f, rows.fy);
}

// The 8-bit counterpart, with one byte per pixel and column indices used directly as byte offsets.
// The result is the grey level 0..255 itself, not a packed pixel.
std::uint32_t QPixMap_SafeGetPixel_BilinearInterpolatedSampleGrey(PixMapHandle hPixMap, double x,
                                                                  double y)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(QPixMap_GetPixelSize(hPixMap) == 8))
        return 0;
    const Rows rows(hPixMap);
    if (!CoreVerify(!rows.Empty()))
        return 0;
    const Neighbourhood n = Around(x, y, rows.width, rows.height);
    const unsigned char* row0 = rows.Row(n.r0);
    const unsigned char* row1 = rows.Row(n.r1);
    return Byte(Interpolate(row0[n.c0], row0[n.c1], row1[n.c0], row1[n.c1], n.fx, n.fy));
}

// True means that the fill ran. Row bytes of 0 or less are refused with a report, a null base
// address without one.
bool QPixMap_FillPixelARGB32(PixMapHandle hPixMap, std::uint32_t argb)
{
    if (!CoreVerify(hPixMap))
        return false;
    const SInt32 rowBytes = QPixMap_GetRowBytes(hPixMap);
    if (!CoreVerify(rowBytes) || !CoreVerify(rowBytes > 0) || !CoreVerify(Is32(hPixMap)))
        return false;
    const Rows rows(hPixMap);
    if (rows.base == nullptr)
        return false;
    FillWords(rows, argb);
    return true;
}

// The source is tightly packed red, green, blue with no padding between rows, because `rgb` simply
// runs on from one row to the next. It must hold 3 × width × height bytes: 24 for a 4 × 2 map.
// Alpha is set to 0.
void QPixMap_Copy32x24(PixMapHandle hPixMap, const unsigned char* rgb)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)) || !CoreVerify(rgb))
        return;
    const Rows rows(hPixMap);
    for (int r = 0; r < rows.height; ++r) {
        unsigned char* row = rows.Row(r);
        for (int c = 0; c < rows.width; ++c, rgb += 3)
            StoreAt(row, c, PixelARGB::Make(0, rgb[0], rgb[1], rgb[2]));
    }
}

// Copies one block, padding included, so `src` must have the same row bytes as the map and hold
// that many bytes in full. The depth is not checked.
void QPixMap_Copy32x32(PixMapHandle hPixMap, const unsigned char* src)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(src))
        return;
    const SInt32 bytes = QPixMap_PixelDataSizeBytes(hPixMap);
    // Also keeps a negative size from turning into a huge unsigned count.
    if (bytes <= 0 || (**hPixMap).baseAddr == nullptr)
        return;
    std::memmove((**hPixMap).baseAddr, src, static_cast<std::size_t>(bytes));
}

// Weights are used as given and need not add up to 1: 200 × 0.75 + 200 × 0.5 gives 250, and a sum
// of 300 ends at 255. Alpha is weighted like the colours. Passing one of the sources as `dest`
// works, since each pixel is read before it is written.
void QPixMap_AlphaBlend32(PixMapHandle a, double wa, PixMapHandle b, double wb, PixMapHandle dest)
{
    if (!CoreVerify(a && b && dest) || !CoreVerify(Is32(a) && Is32(b) && Is32(dest)))
        return;
    const Rows ra(a), rb(b), rd(dest);
    // Each map is read only inside its own bounds.
    const int width = std::min({ra.width, rb.width, rd.width});
    // Destination pixels beyond the common size stay untouched.
    const int height = std::min({ra.height, rb.height, rd.height});
    for (int r = 0; r < height; ++r) {
        const unsigned char* rowA = ra.Row(r);
        const unsigned char* rowB = rb.Row(r);
        unsigned char* rowD = rd.Row(r);
        for (int c = 0; c < width; ++c) {
            const std::uint32_t pa = LoadAt(rowA, c), pb = LoadAt(rowB, c);
            std::uint32_t out = 0;
            for (unsigned i = 0; i < 4; ++i)
                out = PixelARGB::Set(out, i, Byte(Get(pa, i) * wa + Get(pb, i) * wb));
            StoreAt(rowD, c, out);
        }
    }
}

// Stops at the first pixel whose alpha is not 255, so a wholly transparent map also gives true.
// Null or another depth gives false without a report.
bool QPixMap_IsPartiallyTransparent32(PixMapHandle hPixMap)
{
    if (!Is32(hPixMap))
        return false;
    const Rows rows(hPixMap);
    for (int r = 0; r < rows.height; ++r)
        for (int c = 0; c < rows.width; ++c)
            if (PixelARGB::Alpha(LoadAt(rows.Row(r), c)) != 255)
                return true;
    return false;
}

// Keeps each pixel's brightness and alpha but takes the hue from `colour`, by combining the
// pixel's luma with the colour's chroma. With colour 0x0000FF, which is red here, a grey pixel of
// 100 becomes red 255, green 23, blue 23.
void QPixMap_DuoTone32(PixMapHandle hPixMap, std::uint32_t colour)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return;
    // Red is in the low byte and blue in the third, the order Sample32 returns and the reverse of
    // the map's own words.
    const double R = colour & 0xFF, G = (colour >> 8) & 0xFF, B = (colour >> 16) & 0xFF;
    // Each set of factors adds up to 0, so a grey colour has no chroma and turns the picture grey.
    // The usual offset of 128 is left out because it would only be subtracted again below.
    const double cr = 0.439 * R - 0.368 * G - 0.071 * B;
    const double cb = -0.148 * R - 0.291 * G + 0.439 * B;
    const Rows rows(hPixMap);
    for (int r = 0; r < rows.height; ++r) {
        unsigned char* row = rows.Row(r);
        for (int c = 0; c < rows.width; ++c) {
            const std::uint32_t p = LoadAt(row, c);
            const std::uint32_t pr = PixelARGB::Red(p), pg = PixelARGB::Green(p),
                                pb = PixelARGB::Blue(p);
            // The largest sum is 765: three channels of 248 make 744 and are kept, three of 247
            // make 741 and are toned.
            if (pr + pg + pb > 743) // near white stays as it is
                continue;
            const double y = 1.164 * (0.257 * pr + 0.504 * pg + 0.098 * pb);
            StoreAt(row, c,
                    PixelARGB::Make(PixelARGB::Alpha(p), Byte(y + 1.596 * cr),
                                    Byte(y - 0.813 * cr - 0.391 * cb), Byte(y + 2.018 * cb)));
        }
    }
}

void QPixMap_FillColor32(PixMapHandle hPixMap, std::uint32_t value)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return;
    FillWords(Rows(hPixMap), value);
}

// Writes the low byte of `value` first: 0x112233 is stored as 33, 22, 11. As QPM_34 treats the
// first byte as red, red belongs in the low byte here, unlike in the word QPixMap_FillColor32
// takes.
void QPixMap_FillColor_RGB_24(PixMapHandle hPixMap, std::uint32_t value)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(QPixMap_GetPixelSize(hPixMap) == 24))
        return;
    const Rows rows(hPixMap);
    const unsigned char bytes[3] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16)};
    for (int r = 0; r < rows.height; ++r) {
        unsigned char* row = rows.Row(r);
        for (int c = 0; c < rows.width; ++c)
            std::memcpy(row + 3 * c, bytes, 3);
    }
}

// Scales the three colours through the table and carries alpha over unchanged.
void QPixMap_Brightness32(PixMapHandle hPixMap, double factor)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return;
    const QPixMapBrightness brightness(factor);
    const unsigned char* t = brightness.table;
    const Rows rows(hPixMap);
    for (int r = 0; r < rows.height; ++r) {
        unsigned char* row = rows.Row(r);
        for (int c = 0; c < rows.width; ++c) {
            const std::uint32_t p = LoadAt(row, c);
            StoreAt(row, c,
                    PixelARGB::Make(PixelARGB::Alpha(p), t[PixelARGB::Red(p)],
                                    t[PixelARGB::Green(p)], t[PixelARGB::Blue(p)]));
        }
    }
}

// Uses the Rec. 709 luma weights, which add up to 1, and truncates: pure green of 255 gives 182,
// pure red 54 and pure blue 18. Alpha is kept.
void QPixMap_Grayscale32(PixMapHandle hPixMap)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return;
    const Rows rows(hPixMap);
    for (int r = 0; r < rows.height; ++r) {
        unsigned char* row = rows.Row(r);
        for (int c = 0; c < rows.width; ++c) {
            const std::uint32_t p = LoadAt(row, c);
            const std::uint32_t y = Byte(0.2126 * PixelARGB::Red(p) + 0.7152 * PixelARGB::Green(p) +
                                         0.0722 * PixelARGB::Blue(p));
            StoreAt(row, c, PixelARGB::Make(PixelARGB::Alpha(p), y, y, y));
        }
    }
}

// A point outside the map writes to the nearest edge pixel instead of being ignored: in a 640 ×
// 480 map, h = 700 and v = -5 set column 639 of row 0.
void QPixMap_SafeSetPixel32(PixMapHandle hPixMap, const QClasses::QPoint& at, std::uint32_t value)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(Is32(hPixMap)))
        return;
    const Rows rows(hPixMap);
    if (rows.Empty())
        return;
    const int r = std::clamp<int>(at.v, 0, rows.height - 1);
    const int c = std::clamp<int>(at.h, 0, rows.width - 1);
    StoreAt(rows.Row(r), c, value);
}

namespace {

// The source rows and columns that land inside the destination when placed at `at`.
struct Overlap {
    int rowBegin, rowEnd, colBegin, colEnd;
};

// Ranges are half-open and in source coordinates. With a destination 100 wide and a source 40
// wide, at.h = -10 gives columns 10 to 40 and at.h = 80 gives 0 to 20. At 120 the end is -20,
// below the beginning, so the callers' loops do not run.
Overlap Clip(const Rows& dst, const Rows& src, const Point& at)
{
    return Overlap{std::max(0, -at.v), std::min(src.height, dst.height - at.v), std::max(0, -at.h),
                   std::min(src.width, dst.width - at.h)};
}

// Weight 0 keeps `d` and weight 1 gives `s`; 100 and 200 at 0.25 give 125.
unsigned char Blend(unsigned d, unsigned s, float a)
{
    return Byte(static_cast<float>(d) * (1.0f - a) + static_cast<float>(s) * a);
}

} // namespace

// Mixes a 32-bit source into a 32-bit destination, weighting each pixel by its alpha times
// `opacity`. The destination's alpha is mixed by the same weight: source alpha 128 over 255 at
// full opacity leaves 191.
void QPM_44(PixMapHandle hPixMap, const Point& at, PixMapHandle hAlphaPixMap, float opacity)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(hAlphaPixMap) ||
        !CoreVerify(Is32(hPixMap) && Is32(hAlphaPixMap)))
        return;
    const Rows dst(hPixMap), src(hAlphaPixMap);
    const Overlap o = Clip(dst, src, at);
    for (int i = o.rowBegin; i < o.rowEnd; ++i) {
        const unsigned char* s = src.Row(i);
        // The loop counters are source positions, so `at` is added for the destination. Clip keeps
        // both inside their maps.
        unsigned char* d = dst.Row(at.v + i);
        for (int j = o.colBegin; j < o.colEnd; ++j) {
            const std::uint32_t ps = LoadAt(s, j), pd = LoadAt(d, at.h + j);
            const float a = static_cast<float>(PixelARGB::Alpha(ps)) / 255.0f * opacity;
            std::uint32_t out = 0;
            for (unsigned k = 0; k < 4; ++k)
                out = PixelARGB::Set(out, k, Blend(Get(pd, k), Get(ps, k), a));
            StoreAt(d, at.h + j, out);
        }
    }
}

// Same mixing as QPM_44 for a destination of three bytes per pixel in the order red, green, blue,
// with no alpha to update.
void QPM_34(PixMapHandle hPixMap, const Point& at, PixMapHandle hAlphaPixMap, float opacity)
{
    if (!CoreVerify(hPixMap) || !CoreVerify(hAlphaPixMap) ||
        !CoreVerify(QPixMap_GetPixelSize(hPixMap) == 24 && Is32(hAlphaPixMap)))
        return;
    const Rows dst(hPixMap), src(hAlphaPixMap);
    const Overlap o = Clip(dst, src, at);
    for (int i = o.rowBegin; i < o.rowEnd; ++i) {
        const unsigned char* s = src.Row(i);
        unsigned char* d = dst.Row(at.v + i);
        for (int j = o.colBegin; j < o.colEnd; ++j) {
            const std::uint32_t ps = LoadAt(s, j);
            const float a = static_cast<float>(PixelARGB::Alpha(ps)) / 255.0f * opacity;
            unsigned char* rgb = d + 3 * (at.h + j);
            rgb[0] = Blend(rgb[0], PixelARGB::Red(ps), a);
            rgb[1] = Blend(rgb[1], PixelARGB::Green(ps), a);
            rgb[2] = Blend(rgb[2], PixelARGB::Blue(ps), a);
        }
    }
}

// Chooses the blend by destination format. A null source has format 0 and fails the check; a null
// destination or another format falls to the default and draws nothing, without a report.
void QPM_4(PixMapHandle hPixMap, const Point& at, PixMapHandle hAlphaPixMap, float opacity)
{
    if (!CoreVerify(QPixMap_GetPixelFormat(hAlphaPixMap) == k32ARGBPixelFormat))
        return;
    switch (QPixMap_GetPixelFormat(hPixMap)) {
    case k32ARGBPixelFormat:
        QPM_44(hPixMap, at, hAlphaPixMap, opacity);
        break;
    case k24RGBPixelFormat:
        QPM_34(hPixMap, at, hAlphaPixMap, opacity);
        break;
    default:
        break;
    }
}

// Places the source at the top left corner at full opacity.
void QPM_AC32(PixMapHandle hPixMap, PixMapHandle hAlphaPixMap)
{
    QPM_44(hPixMap, Point{0, 0}, hAlphaPixMap, 1.0f);
}

// Spreads each four-byte Cb, Y0, Cr, Y1 pair over two four-byte pixels of alpha, Y, Cb, Cr. Both
// pixels get the pair's chroma as it is, without interpolation, and alpha is 255. Maps that differ
// in size or format give paramErr, empty ones noErr.
OSErr QPixMap_Copy_2vuy_to_r408(PixMapHandle hDestPixMap, PixMapHandle hPixMap)
{
    if (!CoreVerify(hDestPixMap && hPixMap))
        return paramErr;
    if (!CoreVerify(QPixMap_Dimensions(hDestPixMap) == QPixMap_Dimensions(hPixMap)))
        return paramErr;
    if (!CoreVerify(FOUR_CHAR_CODE("2vuy") == QPixMap_GetPixelFormat(hPixMap)) ||
        !CoreVerify(FOUR_CHAR_CODE("r408") == QPixMap_GetPixelFormat(hDestPixMap)))
        return paramErr;
    const Rows src(hPixMap), dst(hDestPixMap);
    if (src.Empty() || dst.Empty())
        return noErr;
    // Moves video black from 16 to 0, so 235 becomes 219. Lower values stop at 0 instead of
    // wrapping round.
    auto luma = [](unsigned char y) { return static_cast<unsigned char>(y > 16 ? y - 16 : 0); };
    const int pairs = src.width / 2;
    // An odd width ends in half a pair. Its Cr is read only when the source row holds the whole
    // pair; otherwise the previous pair's Cr (or neutral chroma) stands in.
    const bool oddWidth = (src.width & 1) != 0;
    // A width of 3 has one full pair, so the second needs 8 row bytes: with 8 its Cr is read, with
    // 6 it is not.
    const bool lastPairStored = src.rowBytes >= 4 * (pairs + 1);
    for (int r = 0; r < src.height; ++r) {
        const unsigned char* s = src.Row(r);
        unsigned char* d = dst.Row(r);
        for (int p = 0; p < pairs; ++p, s += 4, d += 8) {
            const unsigned char cb = s[0], y0 = s[1], cr = s[2], y1 = s[3];
            const unsigned char out[8] = {255, luma(y0), cb, cr, 255, luma(y1), cb, cr};
            std::memcpy(d, out, sizeof out);
        }
        if (oddWidth) {
            const unsigned char cb = s[0], y0 = s[1];
            // `s` has moved past the full pairs, so s[-2] is the Cr of the one before. A width of
            // 1 has none and takes 128.
            const unsigned char cr = lastPairStored ? s[2] : (pairs > 0 ? s[-2] : 128);
            const unsigned char out[4] = {255, luma(y0), cb, cr};
            std::memcpy(d, out, sizeof out);
        }
    }
    return noErr;
}
