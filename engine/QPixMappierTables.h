// The colour table and histograms of the pixel processor, and the per-value arithmetic that both
// the literal pass and the table-driven pass share.
//
// Every function here is a pure function of its arguments. The literal pass calls them per pixel;
// the fast pass calls them once per possible input value to fill its lookup tables, which is why
// the two give identical bytes. Precision is part of the contract: where a step is single
// precision it is written with floats, where it is double it is written with doubles, and the
// build never contracts a multiply and an add into one rounding.
#pragma once

#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

// A fraction of 255 is always formed by multiplying by this single-precision value.
inline constexpr float kQPixMappierClampMaxRecip = 0.003921569f;

namespace QPixMappierMath {

// Truncation toward zero that saturates at the limits of int32_t and maps NaN to 0.
inline int32_t SaturatingTruncate(double value)
{
    return SaturatingCast<int32_t>(value);
}

inline int32_t Clamp255(int32_t value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Clamps to lo..hi; NaN gives lo, so that nothing after a clamp can see NaN.
inline double ClampDouble(double value, double lo, double hi)
{
    return value > lo ? (value < hi ? value : hi) : lo;
}

// tu(x): negatives made 0, then truncated (saturating; NaN gives 0).
inline int32_t TruncateUnsigned(double value)
{
    return value > 0.0 ? SaturatingTruncate(value) : 0;
}

// The contrast index ci(v) = truncate(clamp(((v x 1/255 - 0.5) x contrast + 0.5) x 255, 0, 255)),
// in double so that a contrast of 1 gives every level 0..255 back unchanged. v may be a fraction
// and may lie outside 0..255.
inline int32_t ContrastIndex(double value, float contrast)
{
    const double fraction = value * static_cast<double>(kQPixMappierClampMaxRecip);
    const double scaled = ((fraction - 0.5) * static_cast<double>(contrast) + 0.5) * 255.0;
    return static_cast<int32_t>(ClampDouble(scaled, 0.0, 255.0));
}

// The levels stretch (value - black) x stretch, in single precision. An infinite stretch (white
// level equal to the black level) is a hard threshold at the black level: 255 above it, 0 at or
// below it, so that no infinity or NaN reaches the steps that follow.
inline float StretchLevel(float aboveBlack, float stretch)
{
    if (!std::isfinite(stretch))
        return aboveBlack > 0.0f ? 255.0f : 0.0f;
    return aboveBlack * stretch;
}

// Levels step of the per-channel path: s = clamp255(trunc(clamp255(c - B) x S)).
inline int32_t LevelChannel(int32_t channel, int32_t black, float stretch)
{
    const float above = static_cast<float>(Clamp255(channel - black));
    return Clamp255(SaturatingTruncate(StretchLevel(above, stretch)));
}

// Levels step of the tinted path with equalisation: s = clamp255(trunc((Y - B) x S)), Y unclamped.
inline int32_t LevelLuma(float luma, int32_t black, float stretch)
{
    return Clamp255(SaturatingTruncate(StretchLevel(luma - static_cast<float>(black), stretch)));
}

// Luma of the raw channels: products and sum in double, stored as float.
inline float Luma601(int32_t red, int32_t green, int32_t blue)
{
    return static_cast<float>(0.257 * red + 0.504 * green + 0.098 * blue);
}

// e = tu(H[s]), the equalised level of a levelled one; held within 0..255 so that a damaged
// table cannot index past the colour table.
inline int32_t EqualisedLevel(const float (&equalisationBins)[256], int32_t level)
{
    return std::min(TruncateUnsigned(equalisationBins[level]), 255);
}

// Chroma of a tint colour 0x00BBGGRR: products and sums in double, stored as float.
struct TintChroma {
    float cb = 0.0f;
    float cr = 0.0f;

    explicit TintChroma(uint32_t tintColor)
    {
        const double r = tintColor & 0xFF;
        const double g = (tintColor >> 8) & 0xFF;
        const double b = (tintColor >> 16) & 0xFF;
        cb = static_cast<float>(-0.148 * r - 0.291 * g + 0.439 * b);
        cr = static_cast<float>(0.439 * r - 0.368 * g - 0.071 * b);
    }
};

// The tinted colour of one colour-table value: Y' = value x 1.164, then the BT.601 inverse with
// the tint's chroma (without the offsets 16 and 128), each channel clamped to 0..255.
struct TintedColour {
    int32_t red, green, blue;

    TintedColour(float tableValue, const TintChroma& chroma)
    {
        const double luma = static_cast<double>(tableValue) * 1.164;
        const double cb = chroma.cb;
        const double cr = chroma.cr;
        red = static_cast<int32_t>(ClampDouble(luma + 1.596 * cr, 0.0, 255.0));
        green = static_cast<int32_t>(ClampDouble(luma - 0.813 * cr - 0.391 * cb, 0.0, 255.0));
        blue = static_cast<int32_t>(ClampDouble(luma + 2.018 * cb, 0.0, 255.0));
    }
};

} // namespace QPixMappierMath

namespace RasterGraphics {
// A histogram of 256 single-precision bins with a single-precision sample count.
struct config_float_histogram {
    using value_type = float;
    static constexpr int kBinCount = 256;
};
} // namespace RasterGraphics

template <class Config>
struct T_HISTOGRAM {
    using value_type = typename Config::value_type;

    value_type mSampleBin[Config::kBinCount] = {};
    value_type mSampleCount = 0;

    void Clear()
    {
        std::fill(std::begin(mSampleBin), std::end(mSampleBin), value_type(0));
        mSampleCount = 0;
    }
};

using QPixMappierHistogram = T_HISTOGRAM<RasterGraphics::config_float_histogram>;

// The colour table: input level 0..255 to output value, with posterize bins and the punch-out
// alpha of each level. Built by Build() from the processor's parameters; the black level, white
// level and stretch are set separately by SetLevels() and survive a rebuild.
template <typename T, unsigned Max>
struct CLUT_MAP {
    static constexpr unsigned kSize = Max + 1;

    int mPosterizeBinCount = 0;
    int mPosterizeAlphaBin = 0;
    bool mfAlphaPosterizePunchOut = false;
    T mTable[kSize];
    int mPosterizeBins[kSize];
    T mRemapAlpha[kSize];
    T mClampMax = T(Max);
    T mClampMaxRecip = kQPixMappierClampMaxRecip;
    T mContrast = 1;
    int mBlackLevel = 0;
    int mWhiteLevel = int(Max);
    T mBlackWhiteStretch = T(256) / T(Max);

    CLUT_MAP() { ResetIdentity(); }

    // Entry i of the table, the bins and the alpha limits holds i; no posterize, no punch-out.
    void ResetIdentity()
    {
        mPosterizeBinCount = 0;
        mPosterizeAlphaBin = 0;
        mfAlphaPosterizePunchOut = false;
        for (unsigned i = 0; i < kSize; ++i) {
            mTable[i] = T(i);
            mPosterizeBins[i] = int(i);
            mRemapAlpha[i] = T(i);
        }
    }

    // Black and white levels. A white level below the black one becomes the black one, and one
    // above Max - 1 becomes Max. Equal levels give an infinite stretch, which the pass turns into a
    // hard threshold at the black level.
    void SetLevels(int black, int white)
    {
        mBlackLevel = black;
        if (white < black)
            mWhiteLevel = black;
        else if (white > int(Max) - 1)
            mWhiteLevel = int(Max);
        else
            mWhiteLevel = white;
        const int span = mWhiteLevel - mBlackLevel;
        mBlackWhiteStretch = span == 0 ? std::numeric_limits<T>::infinity()
                                       : (T(1.0) / static_cast<T>(span)) * T(256.0);
    }

    // Rebuilds table, bins and alpha limits. posterizeBins 0 (or less) is off; posterizeAlphaBin
    // counts from 1, 0 is none.
    void Build(float gamma, float brightness, float contrast, bool invert, int posterizeBins,
               int posterizeAlphaBin)
    {
        ResetIdentity();
        mContrast = contrast;
        mClampMax = T(Max);
        mClampMaxRecip = kQPixMappierClampMaxRecip;

        // The count is bounded only so that adding 1 cannot overflow; past 510 bins the step
        // would round to 0, and it is held at 1 instead, where every level keeps its own bin.
        const int binCount = posterizeBins > 0 ? std::min(posterizeBins, 65535) + 1 : 0;
        mPosterizeBinCount = binCount;
        if (binCount > 0 && posterizeAlphaBin > 0) {
            mfAlphaPosterizePunchOut = true;
            mPosterizeAlphaBin = std::clamp(posterizeAlphaBin - 1, 0, binCount - 1);
        }
        int step = 1;
        if (binCount > 0) {
            const float quotient = 255.0f / static_cast<float>(binCount);
            step = std::max(1, static_cast<int>(static_cast<double>(quotient) + 0.5));
        }
        // 1/gamma; a gamma of 0 raises to an infinite power rather than dividing by zero.
        const double exponent = gamma == 0.0f ? std::numeric_limits<double>::infinity()
                                              : 1.0 / static_cast<double>(gamma);
        for (unsigned i = 0; i < kSize; ++i) {
            int value = int(i);
            if (binCount > 0) {
                const int bin = std::clamp(int(i) / step, 0, binCount - 1);
                mPosterizeBins[i] = bin;
                value = step * bin;
                mRemapAlpha[i] =
                    (mfAlphaPosterizePunchOut && bin == mPosterizeAlphaBin) ? T(0) : T(255);
            }
            const float fraction = static_cast<float>(value) * kQPixMappierClampMaxRecip;
            const double power = std::pow(static_cast<double>(fraction), exponent);
            const double out = power * static_cast<double>(brightness) * 255.0;
            mTable[i] = static_cast<T>(QPixMappierMath::ClampDouble(out, 0.0, 255.0));
        }
        if (invert) {
            for (unsigned i = 0; i < kSize / 2; ++i)
                std::swap(mTable[i], mTable[Max - i]);
        }
    }
};

using QPixMappierColorTable = CLUT_MAP<float, 255u>;
