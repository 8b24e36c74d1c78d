// The per-frame pass of the pixel processor over raw rows.
//
// One sweep over the source in 2x2 blocks writes the processed picture, its half-size level (each
// byte the truncated mean of the four written pixels, alpha included) and the histogram that the
// next pass equalises with. The caller owns every buffer; the pass allocates nothing.
//
// Two implementations give identical bytes and identical histograms: the literal one
// (ReferencePass) evaluates every step per pixel, and the fast one (QPixMappierFastPass) folds
// the per-pass chain of each channel into lookup tables filled with the same arithmetic.
#pragma once

#include "engine/QPixMappierTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

// How the source rows are read for destination rows k and k+1, r being the current read row:
// 0 rows height-1-r and height-2-r (the destination is the source flipped vertically);
// 1 the same rows, each first mirrored left to right in place in the source buffer;
// 2 rows r and r+1 (orientation kept).
enum QPixTransform : int32_t {
    kQPixTransform_Flip = 0,
    kQPixTransform_FlipMirrorInPlace = 1,
    kQPixTransform_Direct = 2,
};

namespace QPixMappierPass {

// 32-bit ARGB pixels, row 0 first in memory, rows rowBytes apart.
struct Surface32 {
    uint8_t* base = nullptr;
    ptrdiff_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// 8-bit mask bytes with the origin at the bottom-left: destination row k reads mask row
// height-1-k. A mask byte m limits the written alpha to 255 - m. A plane with no base or no
// pixels masks nothing.
struct MaskPlane {
    const uint8_t* base = nullptr;
    ptrdiff_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool IsEmpty() const { return base == nullptr || width <= 0 || height <= 0; }
};

// The parameters one pass reads besides its buffers.
struct Settings {
    // 0 and 1 run the per-channel chain; 2 replaces the colour by a tint of the luma.
    int32_t colorMode = 0;
    // 1 equalises with the table of the previous pass, 0 does not.
    int32_t histogramMode = 0;
    QPixTransform transform = kQPixTransform_Flip;
    // 0x00BBGGRR, read by colour mode 2 only.
    uint32_t tintColor = 0;
    // Fractions of the height and width by which rows and columns are rolled.
    float verticalHold = 0.0f;
    float horizontalHold = 0.0f;
};

// True when the buffers fit one another: the source has an even width and height and its row
// bytes hold its width, the destination is at least the source's size, the half level is exactly
// half of it, and the mask is empty or exactly the source's size. Otherwise a verify report is
// logged for the first disagreement and the result is false.
[[nodiscard]] bool SurfacesAgree(const Surface32& dest, const Surface32& source,
                                 const Surface32& half, const MaskPlane& mask);

// The even offsets of the holds, reduced modulo the picture size: a hold above 0 rolls by
// truncate(hold x size) with its lowest bit cleared; 0, a negative hold or NaN rolls by nothing.
int32_t HoldOffset(float hold, int32_t size);

// The pyramid's reduction of a level to exactly half its width and height. The bilinear resample
// steps by exactly 2.0 there, so every weight is 0 or 1 and each pixel is the source pixel at
// (2 x column, 2 x row); this copies those pixels, giving the resample's bytes without its
// arithmetic. Requires source.width == 2 x dest.width and source.height == 2 x dest.height.
void HalveExactly(const Surface32& dest, const Surface32& source);

// Normalises the gathered bins, hands the count over and builds the cumulative table the next
// pass equalises with: equalisation.mSampleBin[k] = 255 x (sum of normalised bins 0..k) + 0.5.
void FinishHistogram(QPixMappierHistogram& gathered, QPixMappierHistogram& equalisation);

// The literal pass. Requires SurfacesAgree(dest, source, half, mask). Clears and fills `gathered`,
// then rebuilds `equalisation` from it (which the pass read while it ran). Transform 1 changes the
// source buffer.
void ReferencePass(const Settings& settings, const QPixMappierColorTable& table,
                   QPixMappierHistogram& gathered, QPixMappierHistogram& equalisation,
                   const Surface32& dest, const Surface32& source, const Surface32& half,
                   const MaskPlane& mask);

// The table-driven pass: identical results to ReferencePass. Holds its tables and scratch
// histograms so that a pass allocates nothing; one object serves one thread at a time.
class QPixMappierFastPass {
public:
    QPixMappierFastPass();

    // Same contract as ReferencePass.
    void Run(const Settings& settings, const QPixMappierColorTable& table,
             QPixMappierHistogram& gathered, QPixMappierHistogram& equalisation,
             const Surface32& dest, const Surface32& source, const Surface32& half,
             const MaskPlane& mask);

    // The per-channel path counts each pixel under the sum of its three histogram levels
    // (0..765), the tinted path under its luma bin; slot kUncounted collects the pixels of alpha
    // 0, which are not counted.
    static constexpr int kUncounted = 766;
    static constexpr int kCounterSlots = 768;

    struct Tables {
        // Per-channel chain: the output value of each input byte, alone and already in its
        // channel's place.
        std::array<uint8_t, 256> out;
        std::array<uint32_t, 256> redOut, greenOut, blueOut;
        // Per-channel chain: the levelled (and, when equalising, equalised) level of each byte.
        std::array<uint8_t, 256> level;
        // Punch-out alpha limit of each sum of three levels 0..765, alone and as a whole pixel
        // limit (the alpha limit over colour bytes of 255) for a byte-wise minimum.
        std::array<uint8_t, 766> alphaOfSum;
        std::array<uint32_t, 766> pixelLimitOfSum;
        // Tinted path: luma contribution of each byte of each channel (double, exact products).
        std::array<double, 256> lumaRed, lumaGreen, lumaBlue;
        // Tinted path: table index of each levelled luma (equalising only), and per table index
        // the punch-out alpha limit (alone and as a whole pixel limit) and the colour (alpha
        // byte 0).
        std::array<uint32_t, 256> indexOfLevel;
        std::array<uint8_t, 256> alphaOfIndex;
        std::array<uint32_t, 256> pixelLimitOfIndex;
        std::array<uint32_t, 256> colourOfIndex;
        // Tinted path: the colour table's black level, stretch and contrast of this pass.
        float blackLevel;
        float stretch;
        float contrast;
        // Four counters, one per pixel of a 2x2 block, so that neighbouring pixels of one value
        // do not wait on each other's increments.
        std::array<std::array<uint32_t, kCounterSlots>, 4> counters;
    };

    // Vector kernels for whole blocks of 16 columns. Row pointers address the first pixel of the
    // block.
    struct RowJob {
        const uint8_t* rowA;
        const uint8_t* rowB;
        uint8_t* destA;
        uint8_t* destB;
        uint8_t* half;
        const uint8_t* maskA; // null when not masked
        const uint8_t* maskB;
        int32_t pixels; // a multiple of 16
    };
    using RowKernel = void (*)(const RowJob& job, const Tables& tables, bool equalise,
                               bool punchOut, uint32_t* const (&counters)[4]);
    struct RowKernels {
        RowKernel channels = nullptr; // colour modes 0 and 1
        RowKernel tinted = nullptr;   // colour mode 2 with a finite stretch
    };

    // Leaves out the vector kernels (for checking that both ways agree).
    void UseScalarOnly() { mKernels = {}; }

private:
    void BuildTables(const Settings& settings, const QPixMappierColorTable& table,
                     const QPixMappierHistogram& equalisation);

    template <bool Tinted, bool Equalise, bool PunchOut, bool Masked>
    void Sweep(const Settings& settings, const QPixMappierColorTable& table, const Surface32& dest,
               const Surface32& source, const Surface32& half, const MaskPlane& mask);

    Tables mTables;
    RowKernels mKernels;
};

// The AVX-512 (F, BW, VBMI) kernels; only to be called on a machine that has those.
extern const QPixMappierFastPass::RowKernels kQPixMappierRowKernelsAVX512;

} // namespace QPixMappierPass
