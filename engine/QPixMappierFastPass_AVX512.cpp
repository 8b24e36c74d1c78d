// The vector kernels of the table-driven pass, for machines with AVX-512 VBMI.
//
// This file alone is built with the AVX-512 instruction sets; nothing in it runs unless the
// table-driven pass found them on the machine. It produces exactly what the scalar
// loop of the table-driven pass produces: the same 256-entry tables, looked up 64 bytes at a time
// with two-register byte permutes, integer sums for the half level and the same histogram slots.
#include "engine/QPixMappierPass.h"

// GCC 12 reports its own intrinsics' deliberately undefined start values as maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

namespace QPixMappierPass {

namespace {

using Tables = QPixMappierFastPass::Tables;
using RowJob = QPixMappierFastPass::RowJob;

struct ByteTable {
    __m512i part[4];

    explicit ByteTable(const uint8_t* table)
    {
        for (int i = 0; i < 4; ++i)
            part[i] = _mm512_loadu_si512(table + 64 * i);
    }

    // Every byte of `index` replaced by its table entry.
    __m512i Lookup(__m512i index) const
    {
        const __m512i low = _mm512_permutex2var_epi8(part[0], index, part[1]);
        const __m512i high = _mm512_permutex2var_epi8(part[2], index, part[3]);
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
    }
};

// Each pixel's histogram slot: the sum of its three levels, or the uncounted slot for alpha 0.
inline __m512i HistogramSlots(__m512i pixels, __m512i sums)
{
    const __mmask16 counted = _mm512_test_epi32_mask(pixels, _mm512_set1_epi32(int(0xFF000000)));
    return _mm512_mask_blend_epi32(counted, _mm512_set1_epi32(QPixMappierFastPass::kUncounted),
                                   sums);
}

// Each byte of the 8 half-level pixels: the sum of that byte in the 2x2 block, shifted right by 2.
inline __m256i HalfLevel(__m512i rowA, __m512i rowB)
{
    const __m512i low = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(rowA)),
                                         _mm512_cvtepu8_epi16(_mm512_castsi512_si256(rowB)));
    const __m512i high = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(rowA, 1)),
                                          _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(rowB, 1)));
    // One 64-bit lane holds one pixel's four 16-bit sums; add each even pixel to the next.
    const __m512i even = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odd = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    const __m512i sum = _mm512_add_epi16(_mm512_permutex2var_epi64(low, even, high),
                                         _mm512_permutex2var_epi64(low, odd, high));
    return _mm512_cvtepi16_epi8(_mm512_srli_epi16(sum, 2));
}

// The written alpha is at most 255 - m: a byte minimum against ~(m << 24), whose colour bytes
// are all 255.
inline __m512i ApplyMask(__m512i pixels, const uint8_t* mask)
{
    const __m512i m = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)));
    const __m512i limit = _mm512_xor_si512(_mm512_slli_epi32(m, 24), _mm512_set1_epi32(-1));
    return _mm512_min_epu8(pixels, limit);
}

// Sum of the three levels of each pixel (alpha not counted).
inline __m512i LevelSums(__m512i levels)
{
    const __m512i weights = _mm512_set1_epi32(0x00010101); // blue, green, red; not alpha
    return _mm512_madd_epi16(_mm512_maddubs_epi16(levels, weights), _mm512_set1_epi16(1));
}

template <bool Equalise, bool Masked, bool PunchOut>
void ChannelRows(const RowJob& job, const Tables& tables, uint32_t* const (&counters)[4])
{
    const ByteTable out(tables.out.data());
    const ByteTable level(tables.level.data());
    constexpr __mmask64 kAlphaBytes = 0x8888888888888888ull;
    alignas(64) uint32_t slotsA[16];
    alignas(64) uint32_t slotsB[16];
    uint32_t* const c0 = counters[0];
    uint32_t* const c1 = counters[1];
    uint32_t* const c2 = counters[2];
    uint32_t* const c3 = counters[3];

    for (int32_t i = 0; i < job.pixels; i += 16) {
        const __m512i a = _mm512_loadu_si512(job.rowA + 4 * i);
        const __m512i b = _mm512_loadu_si512(job.rowB + 4 * i);
        __m512i outA = _mm512_mask_blend_epi8(kAlphaBytes, out.Lookup(a), a);
        __m512i outB = _mm512_mask_blend_epi8(kAlphaBytes, out.Lookup(b), b);
        // Levelled (and, when equalising, equalised) sums: the punch-out's and, without
        // equalisation, the histogram's.
        __m512i levelSumsA = _mm512_setzero_si512();
        __m512i levelSumsB = _mm512_setzero_si512();
        if constexpr (PunchOut || !Equalise) {
            levelSumsA = LevelSums(level.Lookup(a));
            levelSumsB = LevelSums(level.Lookup(b));
        }
        if constexpr (PunchOut) {
            const auto* limits = reinterpret_cast<const int*>(tables.pixelLimitOfSum.data());
            outA = _mm512_min_epu8(outA, _mm512_i32gather_epi32(levelSumsA, limits, 4));
            outB = _mm512_min_epu8(outB, _mm512_i32gather_epi32(levelSumsB, limits, 4));
        }
        if constexpr (Masked) {
            outA = ApplyMask(outA, job.maskA + i);
            outB = ApplyMask(outB, job.maskB + i);
        }
        _mm512_storeu_si512(job.destA + 4 * i, outA);
        _mm512_storeu_si512(job.destB + 4 * i, outB);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(job.half + 2 * i), HalfLevel(outA, outB));

        if constexpr (Equalise) {
            _mm512_store_si512(slotsA, HistogramSlots(a, LevelSums(a)));
            _mm512_store_si512(slotsB, HistogramSlots(b, LevelSums(b)));
        } else {
            _mm512_store_si512(slotsA, HistogramSlots(a, levelSumsA));
            _mm512_store_si512(slotsB, HistogramSlots(b, levelSumsB));
        }
        for (int k = 0; k < 16; k += 2) {
            ++c0[slotsA[k]];
            ++c1[slotsB[k]];
            ++c2[slotsA[k + 1]];
            ++c3[slotsB[k + 1]];
        }
    }
}

void ChannelRowKernel(const RowJob& job, const Tables& tables, bool equalise, bool punchOut,
                      uint32_t* const (&counters)[4])
{
    using Rows = void (*)(const RowJob&, const Tables&, uint32_t* const(&)[4]);
    static constexpr Rows kRows[8] = {
        &ChannelRows<false, false, false>, &ChannelRows<false, false, true>,
        &ChannelRows<false, true, false>,  &ChannelRows<false, true, true>,
        &ChannelRows<true, false, false>,  &ChannelRows<true, false, true>,
        &ChannelRows<true, true, false>,   &ChannelRows<true, true, true>,
    };
    const bool masked = job.maskA != nullptr;
    kRows[(equalise ? 4 : 0) | (masked ? 2 : 0) | (punchOut ? 1 : 0)](job, tables, counters);
}

// The 16 pixels' luma 0.257 R + 0.504 G + 0.098 B, in double (eight at a time), stored as float.
inline __m512 Luma(__m512i pixels)
{
    const __m512i byteMask = _mm512_set1_epi32(0xFF);
    const __m512i red = _mm512_and_si512(_mm512_srli_epi32(pixels, 16), byteMask);
    const __m512i green = _mm512_and_si512(_mm512_srli_epi32(pixels, 8), byteMask);
    const __m512i blue = _mm512_and_si512(pixels, byteMask);
    auto half = [&](int upper) {
        auto toDouble = [&](__m512i v) {
            return _mm512_cvtepi32_pd(upper ? _mm512_extracti64x4_epi64(v, 1)
                                            : _mm512_castsi512_si256(v));
        };
        const __m512d sum =
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(0.257), toDouble(red)),
                                        _mm512_mul_pd(_mm512_set1_pd(0.504), toDouble(green))),
                          _mm512_mul_pd(_mm512_set1_pd(0.098), toDouble(blue)));
        return _mm512_cvtpd_ps(sum);
    };
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(half(0))),
                                               _mm256_castps_pd(half(1)), 1));
}

// The contrast index of 16 fractional levels: in double, clamped to 0..255 with NaN giving 0
// (the maximum answers its second operand when the first is NaN), then truncated.
inline __m512i ContrastIndices(__m512 values, float contrast)
{
    auto half = [&](__m256 v) {
        const __m512d fraction = _mm512_mul_pd(
            _mm512_cvtps_pd(v), _mm512_set1_pd(static_cast<double>(kQPixMappierClampMaxRecip)));
        const __m512d scaled = _mm512_mul_pd(
            _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(fraction, _mm512_set1_pd(0.5)),
                                        _mm512_set1_pd(static_cast<double>(contrast))),
                          _mm512_set1_pd(0.5)),
            _mm512_set1_pd(255.0));
        const __m512d clamped =
            _mm512_min_pd(_mm512_max_pd(scaled, _mm512_setzero_pd()), _mm512_set1_pd(255.0));
        return _mm512_cvttpd_epi32(clamped);
    };
    const __m256i low = half(_mm512_castps512_ps256(values));
    const __m256i high =
        half(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(values), 1)));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

template <bool Equalise, bool Masked, bool PunchOut>
void TintedRows(const RowJob& job, const Tables& tables, uint32_t* const (&counters)[4])
{
    alignas(64) uint32_t slotsA[16];
    alignas(64) uint32_t slotsB[16];
    const __m512 black = _mm512_set1_ps(tables.blackLevel);
    const __m512 stretch = _mm512_set1_ps(tables.stretch);
    const __m512i alphaOnly = _mm512_set1_epi32(int(0xFF000000));
    const __m512i uncounted = _mm512_set1_epi32(QPixMappierFastPass::kUncounted);

    auto row = [&](__m512i pixels, const uint8_t* mask, uint32_t* slots) {
        const __m512 luma = Luma(pixels);
        const __mmask16 counted = _mm512_test_epi32_mask(pixels, alphaOnly);
        _mm512_store_si512(slots,
                           _mm512_mask_blend_epi32(counted, uncounted, _mm512_cvttps_epi32(luma)));
        // The stretch is finite here, so the stretched luma is too (at most 283 x 256).
        const __m512 stretched = _mm512_mul_ps(_mm512_sub_ps(luma, black), stretch);
        __m512i index;
        if constexpr (Equalise) {
            const __m512i level = _mm512_min_epi32(
                _mm512_max_epi32(_mm512_cvttps_epi32(stretched), _mm512_setzero_si512()),
                _mm512_set1_epi32(255));
            index = _mm512_i32gather_epi32(
                level, reinterpret_cast<const int*>(tables.indexOfLevel.data()), 4);
        } else {
            index = ContrastIndices(stretched, tables.contrast);
        }
        __m512i out = _mm512_or_si512(
            _mm512_i32gather_epi32(index, reinterpret_cast<const int*>(tables.colourOfIndex.data()),
                                   4),
            _mm512_and_si512(pixels, alphaOnly));
        if constexpr (PunchOut)
            out = _mm512_min_epu8(
                out, _mm512_i32gather_epi32(
                         index, reinterpret_cast<const int*>(tables.pixelLimitOfIndex.data()), 4));
        if constexpr (Masked)
            out = ApplyMask(out, mask);
        return out;
    };

    uint32_t* const c0 = counters[0];
    uint32_t* const c1 = counters[1];
    uint32_t* const c2 = counters[2];
    uint32_t* const c3 = counters[3];
    for (int32_t i = 0; i < job.pixels; i += 16) {
        const __m512i outA =
            row(_mm512_loadu_si512(job.rowA + 4 * i), Masked ? job.maskA + i : nullptr, slotsA);
        const __m512i outB =
            row(_mm512_loadu_si512(job.rowB + 4 * i), Masked ? job.maskB + i : nullptr, slotsB);
        _mm512_storeu_si512(job.destA + 4 * i, outA);
        _mm512_storeu_si512(job.destB + 4 * i, outB);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(job.half + 2 * i), HalfLevel(outA, outB));
        for (int k = 0; k < 16; k += 2) {
            ++c0[slotsA[k]];
            ++c1[slotsB[k]];
            ++c2[slotsA[k + 1]];
            ++c3[slotsB[k + 1]];
        }
    }
}

void TintedRowKernel(const RowJob& job, const Tables& tables, bool equalise, bool punchOut,
                     uint32_t* const (&counters)[4])
{
    using Rows = void (*)(const RowJob&, const Tables&, uint32_t* const(&)[4]);
    static constexpr Rows kRows[8] = {
        &TintedRows<false, false, false>, &TintedRows<false, false, true>,
        &TintedRows<false, true, false>,  &TintedRows<false, true, true>,
        &TintedRows<true, false, false>,  &TintedRows<true, false, true>,
        &TintedRows<true, true, false>,   &TintedRows<true, true, true>,
    };
    const bool masked = job.maskA != nullptr;
    kRows[(equalise ? 4 : 0) | (masked ? 2 : 0) | (punchOut ? 1 : 0)](job, tables, counters);
}

} // namespace

const QPixMappierFastPass::RowKernels kQPixMappierRowKernelsAVX512 = {&ChannelRowKernel,
                                                                      &TintedRowKernel};

} // namespace QPixMappierPass
