// The vector kernel of the per-channel pass, for machines with AVX-512 VBMI.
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
using ChannelRowJob = QPixMappierFastPass::ChannelRowJob;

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
void ChannelRows(const ChannelRowJob& job, const Tables& tables, uint32_t* const (&counters)[4])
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

void ChannelRowKernel(const ChannelRowJob& job, const Tables& tables, bool equalise, bool punchOut,
                      uint32_t* const (&counters)[4])
{
    using Rows = void (*)(const ChannelRowJob&, const Tables&, uint32_t* const(&)[4]);
    static constexpr Rows kRows[8] = {
        &ChannelRows<false, false, false>, &ChannelRows<false, false, true>,
        &ChannelRows<false, true, false>,  &ChannelRows<false, true, true>,
        &ChannelRows<true, false, false>,  &ChannelRows<true, false, true>,
        &ChannelRows<true, true, false>,   &ChannelRows<true, true, true>,
    };
    const bool masked = job.maskA != nullptr;
    kRows[(equalise ? 4 : 0) | (masked ? 2 : 0) | (punchOut ? 1 : 0)](job, tables, counters);
}

} // namespace

const QPixMappierFastPass::ChannelRowKernel kQPixMappierChannelRowKernelAVX512 = &ChannelRowKernel;

} // namespace QPixMappierPass
