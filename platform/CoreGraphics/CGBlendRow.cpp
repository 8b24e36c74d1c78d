#include "CoreGraphics/CGBlendRow.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CGDetail {

namespace {

#if defined(__SSE2__)
// ByteMul on eight 16-bit lanes (two pixels' bytes widened) by eight factors: the same rounded
// x × a / 255, lane by lane, as ByteMul works it out two bytes at a time, so both give the same
// bytes (x × a + its high byte + 128 stays below 65,536).
inline __m128i ByteMulLanes(__m128i x, __m128i a)
{
    __m128i t = _mm_mullo_epi16(x, a);
    t = _mm_add_epi16(t, _mm_srli_epi16(t, 8));
    t = _mm_add_epi16(t, _mm_set1_epi16(0x80));
    return _mm_srli_epi16(t, 8);
}

// Blends `source` (premultiplied) by `coverage` over four pixels at `out`, exactly as the
// per-pixel road does: s = ByteMul(source, c), then, with a soft mask, s = ByteMul(s, m);
// out = s + ByteMul(out, 255 − sα). No byte of the sum passes 255 (sα bounds every byte of s,
// and ByteMul(d, 255 − sα) is at most 255 − sα), so adding the packed bytes is adding the
// pixels.
template <bool Masked>
inline void BlendFourPixels(std::uint32_t* out, __m128i sourceLanes, std::uint32_t coverage,
                            std::uint32_t mask)
{
    const __m128i zero = _mm_setzero_si128();
    // Four bytes (in memory order in the word) as the factors of two pixels' lanes each: b0 ×4,
    // b1 ×4 and b2 ×4, b3 ×4.
    auto factors = [&](std::uint32_t four, __m128i& low, __m128i& high) {
        __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(std::int32_t(four)), zero); // b0 b1 b2 b3
        b = _mm_unpacklo_epi16(b, b); // b0 b0 b1 b1 ...
        low = _mm_unpacklo_epi32(b, b);
        high = _mm_unpackhi_epi32(b, b);
    };
    __m128i cLow, cHigh;
    factors(coverage, cLow, cHigh);
    __m128i sLow = ByteMulLanes(sourceLanes, cLow);
    __m128i sHigh = ByteMulLanes(sourceLanes, cHigh);
    if constexpr (Masked) {
        __m128i mLow, mHigh;
        factors(mask, mLow, mHigh);
        sLow = ByteMulLanes(sLow, mLow);
        sHigh = ByteMulLanes(sHigh, mHigh);
    }
    const __m128i full = _mm_set1_epi16(255);
    auto inverseAlpha = [&](__m128i s) {
        s = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_sub_epi16(full, _mm_shufflehi_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)));
    };
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i dLow = ByteMulLanes(_mm_unpacklo_epi8(d, zero), inverseAlpha(sLow));
    const __m128i dHigh = ByteMulLanes(_mm_unpackhi_epi8(d, zero), inverseAlpha(sHigh));
    const __m128i sum = _mm_add_epi32(_mm_packus_epi16(sLow, sHigh), _mm_packus_epi16(dLow, dHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
}

// BlendFourPixels<false> where all four coverages are 255: ByteMul(x, 255) is x, so the source
// goes in as it is, over the pixels scaled by `inverse` (255 − sα in every lane). Same bytes,
// half the work: what the insides of translucent marks take.
inline void BlendFourPixelsWhole(std::uint32_t* out, __m128i sourceFour, __m128i inverse)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i dLow = ByteMulLanes(_mm_unpacklo_epi8(d, zero), inverse);
    const __m128i dHigh = ByteMulLanes(_mm_unpackhi_epi8(d, zero), inverse);
    const __m128i sum = _mm_add_epi32(sourceFour, _mm_packus_epi16(dLow, dHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
}
#endif

} // namespace

void BlendRowPlain(std::uint32_t* out, const std::uint8_t* coverage, const std::uint8_t* mask,
                   int count, int, const BlendSource& blend)
{
    const std::uint32_t source = blend.pixel;
    // Without branches on coverage: a byte times 255 and a byte times 0 come out of ByteMul
    // exactly as the byte and 0, so no coverage leaves the pixel as it is and full coverage of
    // an opaque colour replaces it.
    if (mask) {
        for (int i = 0; i < count; ++i) {
            const std::uint32_t s = ByteMul(ByteMul(source, coverage[i]), mask[i]);
            out[i] = s + ByteMul(out[i], 255 - (s >> 24));
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = ByteMul(source, coverage[i]);
        out[i] = s + ByteMul(out[i], 255 - (s >> 24));
    }
}

void BlendRowSSE2(std::uint32_t* out, const std::uint8_t* coverage, const std::uint8_t* mask,
                  int count, int room, const BlendSource& source)
{
#if defined(__SSE2__)
    // Two pixels' lanes: the first half of the four pixels' that the source holds.
    const __m128i sourceLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.lanes));
    const __m128i sourceFour = _mm_set1_epi32(std::int32_t(source.pixel));
    const bool opaque = source.opaque;
    const __m128i inverse = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.inverse));
    int i = 0;
    if (mask) {
        // As below: four pixels that the coverage or the mask leaves out stay as they are, and
        // four that both take whole go as without either.
        for (; i + 4 <= count; i += 4) {
            const std::uint32_t four = FourBytes(coverage + i), masks = FourBytes(mask + i);
            if (four == 0 || masks == 0)
                continue;
            if ((four & masks) == 0xffffffffU) {
                if (opaque)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sourceFour);
                else
                    BlendFourPixelsWhole(out + i, sourceFour, inverse);
                continue;
            }
            BlendFourPixels<true>(out + i, sourceLanes, four, masks);
        }
        // As below without the mask: the last one to three pixels go as four where the row has
        // room, the missing coverages 0.
        if (i < count && i + 4 <= room) {
            const std::uint32_t four = LastBytes(coverage + i, count - i);
            if (four != 0)
                BlendFourPixels<true>(out + i, sourceLanes, four, FourBytes(mask + i));
            return;
        }
        BlendRowPlain(out + i, coverage + i, mask + i, count - i, room - i, source);
        return;
    }
    // Four pixels that nothing covers stay as they are, four that an opaque colour covers whole
    // become it, and four that a translucent one covers whole skip the coverage product: the
    // same bytes the blend gives them, without the work. Strokes leave runs of the first, fills
    // of the others.
    for (; i + 4 <= count; i += 4) {
        const std::uint32_t four = FourBytes(coverage + i);
        if (four == 0)
            continue;
        if (four == 0xffffffffU) {
            if (opaque)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sourceFour);
            else
                BlendFourPixelsWhole(out + i, sourceFour, inverse);
            continue;
        }
        BlendFourPixels<false>(out + i, sourceLanes, four, 0);
    }
    // The last one to three pixels go as four where the row has room for them, the missing
    // coverages 0, which leave a pixel's bytes as they are: the runs of small marks are short,
    // and most of their pixels would otherwise go one at a time.
    if (i < count && i + 4 <= room) {
        const std::uint32_t four = LastBytes(coverage + i, count - i);
        if (four != 0)
            BlendFourPixels<false>(out + i, sourceLanes, four, 0);
        return;
    }
    BlendRowPlain(out + i, coverage + i, nullptr, count - i, room - i, source);
#else
    BlendRowPlain(out, coverage, mask, count, room, source);
#endif
}

BlendRowFunction ChosenBlendRow()
{
    static const BlendRowFunction chosen = HasBlendRowAVX2() ? BlendRowAVX2 : BlendRowSSE2;
    return chosen;
}

} // namespace CGDetail
