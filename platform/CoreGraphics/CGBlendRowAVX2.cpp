// The AVX2 road of the row blend (CGBlendRow.h). A pixel's four bytes widen to four 16-bit lanes
// and four pixels fill one register, where the SSE2 road needs two for each product; every
// lane goes through the same integer steps, so the bytes are the SSE2 road's.
#include "CoreGraphics/CGBlendRow.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BLEND_AVX2 __attribute__((target("avx2")))
#define BLEND_AVX2_HELPER __attribute__((target("avx2"), always_inline)) inline
#endif

namespace CGDetail {

#if defined(BLEND_AVX2)

namespace {

// ByteMul on sixteen 16-bit lanes (four pixels' bytes widened): x × a + its high byte + 128
// stays below 65,536, so the rounding is ByteMul's.
BLEND_AVX2_HELPER __m256i ByteMulLanes(__m256i x, __m256i a)
{
    __m256i t = _mm256_mullo_epi16(x, a);
    t = _mm256_add_epi16(t, _mm256_srli_epi16(t, 8));
    t = _mm256_add_epi16(t, _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(t, 8);
}

// Four bytes (in memory order in the word) as the factors of the four pixels' lanes: each byte
// four times.
BLEND_AVX2_HELPER __m256i Factors(std::uint32_t four)
{
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(_mm_cvtsi32_si128(std::int32_t(four)), spread));
}

// Four pixels' lanes back to bytes, stored at `out`.
BLEND_AVX2_HELPER void Store(std::uint32_t* out, __m256i lanes)
{
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_packus_epi16(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1)));
}

BLEND_AVX2_HELPER __m256i Load(const std::uint32_t* out)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)));
}

// out = s + ByteMul(out, 255 − sα) on four pixels, `s` the blended source's lanes. No lane of
// the sum passes 255 (sα bounds every byte of s, and ByteMul(d, 255 − sα) is at most
// 255 − sα), so adding the lanes before packing is adding the pixels.
BLEND_AVX2_HELPER void Over(std::uint32_t* out, __m256i s)
{
    // Each pixel's alpha lane (its bytes 6 and 7 in its half of the register) in its four lanes.
    const __m256i alphas =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, //
                         6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i inverse =
        _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s, alphas));
    Store(out, _mm256_add_epi16(s, ByteMulLanes(Load(out), inverse)));
}

// Four pixels that the source covers whole: an opaque one replaces them, a translucent one goes
// over them as it is (ByteMul(x, 255) is x).
BLEND_AVX2_HELPER void Whole(std::uint32_t* out, bool opaque, __m128i sourceFour,
                             __m256i sourceLanes, __m256i inverse)
{
    if (opaque)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sourceFour);
    else
        Store(out, _mm256_add_epi16(sourceLanes, ByteMulLanes(Load(out), inverse)));
}

// Four pixels blended by the coverages `four` (and, Masked, the mask's four bytes there), left
// as they are where `four` is 0.
template <bool Masked>
BLEND_AVX2_HELPER void Block(std::uint32_t* out, const std::uint8_t* mask, __m256i sourceLanes,
                             std::uint32_t four)
{
    if (four == 0)
        return;
    __m256i s = ByteMulLanes(sourceLanes, Factors(four));
    if constexpr (Masked)
        s = ByteMulLanes(s, Factors(FourBytes(mask)));
    Over(out, s);
}

// A row of one to eight pixels with room for its last block, block by block.
template <bool Masked>
BLEND_AVX2_HELPER void SmallRow(std::uint32_t* out, const std::uint8_t* coverage,
                                const std::uint8_t* mask, int count, __m256i sourceLanes)
{
    int i = 0;
    if (count > 4) {
        Block<Masked>(out, mask, sourceLanes, FourBytes(coverage));
        i = 4;
    }
    Block<Masked>(out + i, Masked ? mask + i : nullptr, sourceLanes,
                  count - i == 4 ? FourBytes(coverage + i) : LastBytes(coverage + i, count - i));
}

// Any row, block by block.
BLEND_AVX2 __attribute__((noinline)) void BlendBlocks(std::uint32_t* out,
                                                      const std::uint8_t* coverage,
                                                      const std::uint8_t* mask, int count, int room,
                                                      const BlendSource& source)
{
    const __m256i sourceLanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source.lanes));
    const __m128i sourceFour = _mm_set1_epi32(std::int32_t(source.pixel));
    const bool opaque = source.opaque;
    const __m256i inverse = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source.inverse));
    // Skipped, replaced and uncovered blocks as in the SSE2 road: the same bytes, less work.
    int i = 0;
    if (mask) {
        for (; i + 4 <= count; i += 4) {
            const std::uint32_t four = FourBytes(coverage + i), masks = FourBytes(mask + i);
            if (four == 0 || masks == 0)
                continue;
            if ((four & masks) == 0xffffffffU)
                Whole(out + i, opaque, sourceFour, sourceLanes, inverse);
            else
                Over(out + i,
                     ByteMulLanes(ByteMulLanes(sourceLanes, Factors(four)), Factors(masks)));
        }
        if (i < count && i + 4 <= room) {
            const std::uint32_t four = LastBytes(coverage + i, count - i);
            if (four != 0)
                Over(out + i, ByteMulLanes(ByteMulLanes(sourceLanes, Factors(four)),
                                           Factors(FourBytes(mask + i))));
            return;
        }
        BlendRowPlain(out + i, coverage + i, mask + i, count - i, room - i, source);
        return;
    }
    for (; i + 4 <= count; i += 4) {
        const std::uint32_t four = FourBytes(coverage + i);
        if (four == 0)
            continue;
        if (four == 0xffffffffU) {
            Whole(out + i, opaque, sourceFour, sourceLanes, inverse);
            continue;
        }
        Over(out + i, ByteMulLanes(sourceLanes, Factors(four)));
    }
    if (i < count && i + 4 <= room) {
        const std::uint32_t four = LastBytes(coverage + i, count - i);
        if (four != 0)
            Over(out + i, ByteMulLanes(sourceLanes, Factors(four)));
        return;
    }
    BlendRowPlain(out + i, coverage + i, nullptr, count - i, room - i, source);
}

} // namespace

BLEND_AVX2 void BlendRowAVX2(std::uint32_t* out, const std::uint8_t* coverage,
                             const std::uint8_t* mask, int count, int room,
                             const BlendSource& source)
{
    // The rows of small marks, up to two blocks of pixels, go straight to the blend where the
    // row has room for their last block, without the block-by-block loop's set-up and tests:
    // the blend of a block that the coverage or the mask leaves out, or that both cover whole,
    // gives the bytes that the loop's shortcuts give it.
    if (count > 8 || room < (count > 4 ? 8 : 4)) {
        BlendBlocks(out, coverage, mask, count, room, source);
        return;
    }
    const __m256i sourceLanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source.lanes));
    if (mask)
        SmallRow<true>(out, coverage, mask, count, sourceLanes);
    else
        SmallRow<false>(out, coverage, nullptr, count, sourceLanes);
}

bool HasBlendRowAVX2()
{
    __builtin_cpu_init(); // may be asked while the program's constructors still run
    return __builtin_cpu_supports("avx2");
}

#else

void BlendRowAVX2(std::uint32_t* out, const std::uint8_t* coverage, const std::uint8_t* mask,
                  int count, int room, const BlendSource& source)
{
    BlendRowSSE2(out, coverage, mask, count, room, source);
}

bool HasBlendRowAVX2()
{
    return false;
}

#endif

} // namespace CGDetail
