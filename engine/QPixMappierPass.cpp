// The literal pass and the parts both passes share (size checks, holds, histogram finish).
//
// The literal pass is deliberately plain: it evaluates every step per pixel in the order and
// precision of the processor's contract, so that the fast pass can be checked against it.
#include "engine/QPixMappierPass.h"

#include "CoreX/CoreMachDebug.h"
#include "QuickTime/PixelARGB.h"

#include <algorithm>

namespace QPixMappierPass {

using namespace QPixMappierMath;

// Checks that the four surfaces fit each other before a pass walks them with raw pointers. Sizes
// must be even because pixels are handled in 2x2 blocks, each giving one half-level pixel.
bool SurfacesAgree(const Surface32& dest, const Surface32& source, const Surface32& half,
                   const MaskPlane& mask)
{
    const int32_t width = source.width;
    const int32_t height = source.height;
    if (!CoreVerify(width >= 0 && height >= 0 && width % 2 == 0 && height % 2 == 0))
        return false;
    // An empty picture is accepted before any pointer is looked at, so null bases are fine when
    // the width or height is 0.
    if (width == 0 || height == 0)
        return true;
    if (!CoreVerify(source.base != nullptr && source.rowBytes >= ptrdiff_t(width) * 4))
        return false;
    // The destination may be larger than the source, so its row stride is checked against its own
    // width. The half level below must match exactly.
    if (!CoreVerify(dest.base != nullptr && dest.width >= width && dest.height >= height &&
                    dest.rowBytes >= ptrdiff_t(dest.width) * 4))
        return false;
    if (!CoreVerify(half.base != nullptr && half.width == width / 2 && half.height == height / 2 &&
                    half.rowBytes >= ptrdiff_t(half.width) * 4))
        return false;
    // The mask is optional; when present it holds one byte per source pixel.
    if (!CoreVerify(mask.IsEmpty() || (mask.width == width && mask.height == height &&
                                       mask.rowBytes >= ptrdiff_t(width))))
        return false;
    return true;
}

// Turns a hold, given as a fraction of the size, into an even start offset in 0..size-1. With size
// 8, a hold of 1.5 gives 12, which wraps to 4.
int32_t HoldOffset(float hold, int32_t size)
{
    // Written as a negated comparison so that a NaN hold also gives 0. The size test keeps the
    // remainder below from dividing by 0.
    if (!(hold > 0.0f) || size <= 0)
        return 0;
    // Clearing the lowest bit keeps the offset on a pair boundary, since the caller reads both
    // offset and offset + 1. With size 12, a hold of 0.25 gives 3, then 2.
    const int32_t offset = SaturatingTruncate(hold * static_cast<float>(size)) & ~int32_t(1);
    // The size is even, so the remainder of an even offset stays even.
    return offset % size;
}

// Keeps the top-left pixel of each 2x2 block and averages nothing, unlike HalfOf. The loops follow
// the destination's size, so the source must be twice as large in both directions.
void HalveExactly(const Surface32& dest, const Surface32& source)
{
    for (int32_t row = 0; row < dest.height; ++row) {
        const uint8_t* from = source.base + ptrdiff_t(2 * row) * source.rowBytes;
        uint8_t* to = dest.base + ptrdiff_t(row) * dest.rowBytes;
        for (int32_t column = 0; column < dest.width; ++column)
            PixelARGB::StoreAt(to, column, PixelARGB::LoadAt(from, 2 * column));
    }
}

void FinishHistogram(QPixMappierHistogram& gathered, QPixMappierHistogram& equalisation)
{
    const float count = gathered.mSampleCount;
    // With no counted pixel the division is skipped; cleared bins then leave 0.5 in every
    // equalisation entry.
    if (count > 0.0f) {
        const float reciprocal = 1.0f / count;
        for (float& bin : gathered.mSampleBin)
            bin *= reciprocal;
    }
    equalisation.mSampleCount = count;
    float cumulative = 0.0f;
    for (int k = 0; k < 256; ++k) {
        cumulative += gathered.mSampleBin[k];
        equalisation.mSampleBin[k] = 255.0f * cumulative + 0.5f;
    }
}

namespace {

uint8_t* Row(const Surface32& surface, int32_t row)
{
    // The row is widened before the multiplication so that a large surface cannot overflow 32
    // bits.
    return surface.base + ptrdiff_t(row) * surface.rowBytes;
}

// A mask row outside the mask counts as value 0.
int32_t MaskByte(const MaskPlane& mask, int32_t row, int32_t column)
{
    // Value 0 caps alpha at 255, so an empty mask leaves the alpha as it was.
    if (mask.IsEmpty() || row < 0 || row >= mask.height || column < 0 || column >= mask.width)
        return 0;
    return mask.base[ptrdiff_t(row) * mask.rowBytes + column];
}

void AddToHistogram(QPixMappierHistogram& histogram, int32_t bin)
{
    // Only the upper end is held here, so the bin passed in must not be negative.
    histogram.mSampleBin[std::min(bin, 255)] += 1.0f;
    histogram.mSampleCount += 1.0f;
}

// What the pixel functions share during one pass. They add to gathered and only read equalisation;
// both are references to the caller's objects.
struct PassContext {
    const QPixMappierColorTable& table;
    QPixMappierHistogram& gathered;
    const QPixMappierHistogram& equalisation;
    TintChroma chroma;
};

// The per-channel path (colour modes 0 and 1).
template <int HistogramMode>
uint32_t ProcessChannels(PassContext& context, uint32_t pixel, int32_t maskValue)
{
    const QPixMappierColorTable& table = context.table;
    const int32_t alphaIn = int32_t(PixelARGB::Alpha(pixel));
    const int32_t channel[3] = {int32_t(PixelARGB::Red(pixel)), int32_t(PixelARGB::Green(pixel)),
                                int32_t(PixelARGB::Blue(pixel))};
    int32_t levelled[3];
    int32_t equalised[3];
    int32_t out[3];
    // Each channel goes separately through levels, optional equalisation, contrast and the shared
    // output table. The intermediate levels are kept for the means below.
    for (int c = 0; c < 3; ++c) {
        levelled[c] = LevelChannel(channel[c], table.mBlackLevel, table.mBlackWhiteStretch);
        equalised[c] = HistogramMode == 1
                           ? EqualisedLevel(context.equalisation.mSampleBin, levelled[c])
                           : levelled[c];
        const int32_t index = ContrastIndex(equalised[c], table.mContrast);
        out[c] = std::min(TruncateUnsigned(table.mTable[index]), 255);
    }
    int32_t alpha = alphaIn;
    // The punch-out looks up one limit from the mean of the three equalised levels, and can only
    // lower alpha: a limit of 120 turns 200 into 120, while 230 leaves 200.
    if (table.mfAlphaPosterizePunchOut) {
        const double mean = double(equalised[0] + equalised[1] + equalised[2]) / 3.0;
        const int32_t index = ContrastIndex(mean, table.mContrast);
        alpha = std::min(alpha, TruncateUnsigned(table.mRemapAlpha[index]));
    }
    // The test uses the incoming alpha, so a pixel that the punch-out or mask hides is still
    // counted.
    if (alphaIn > 0) {
        // Without equalisation the levelled channels are counted, otherwise the untouched ones.
        // Channels 10, 20 and 31 have the mean 20.33 and land in bin 20.
        const double mean = HistogramMode == 0
                                ? double(levelled[0] + levelled[1] + levelled[2]) / 3.0
                                : double(channel[0] + channel[1] + channel[2]) / 3.0;
        AddToHistogram(context.gathered, SaturatingTruncate(mean));
    }
    // The mask works as a cap: value 55 limits alpha to 200, and 255 makes the pixel fully
    // transparent.
    alpha = std::min(alpha, 255 - maskValue);
    return PixelARGB::Make(uint32_t(alpha), uint32_t(out[0]), uint32_t(out[1]), uint32_t(out[2]));
}

// The tinted-luma path (colour mode 2).
template <int HistogramMode>
uint32_t ProcessTinted(PassContext& context, uint32_t pixel, int32_t maskValue)
{
    const QPixMappierColorTable& table = context.table;
    const int32_t alphaIn = int32_t(PixelARGB::Alpha(pixel));
    const float luma = Luma601(int32_t(PixelARGB::Red(pixel)), int32_t(PixelARGB::Green(pixel)),
                               int32_t(PixelARGB::Blue(pixel)));
    // Both histogram modes count the luma before any levelling, unlike the per-channel path.
    if (alphaIn > 0)
        AddToHistogram(context.gathered, SaturatingTruncate(luma));
    int32_t index;
    if (HistogramMode == 0) {
        // The stretched luma enters the contrast as a fraction, without clamping first.
        const float stretched =
            StretchLevel(luma - static_cast<float>(table.mBlackLevel), table.mBlackWhiteStretch);
        index = ContrastIndex(stretched, table.mContrast);
    } else {
        // Equalisation looks its value up by whole level, so the luma is reduced to an integer
        // first.
        const int32_t level = LevelLuma(luma, table.mBlackLevel, table.mBlackWhiteStretch);
        index =
            ContrastIndex(EqualisedLevel(context.equalisation.mSampleBin, level), table.mContrast);
    }
    int32_t alpha = alphaIn;
    // The punch-out reuses the contrast index that picks the colour, so both tables are read at
    // the same place.
    if (table.mfAlphaPosterizePunchOut)
        alpha = std::min(alpha, TruncateUnsigned(table.mRemapAlpha[index]));
    const TintedColour colour(table.mTable[index], context.chroma);
    alpha = std::min(alpha, 255 - maskValue);
    return PixelARGB::Make(uint32_t(alpha), uint32_t(colour.red), uint32_t(colour.green),
                           uint32_t(colour.blue));
}

template <int ColorMode, int HistogramMode>
uint32_t T_ProcessPixel(PassContext& context, uint32_t pixel, int32_t maskValue)
{
    if constexpr (ColorMode == 2)
        return ProcessTinted<HistogramMode>(context, pixel, maskValue);
    else
        return ProcessChannels<HistogramMode>(context, pixel, maskValue);
}

// Averages four pixels channel by channel, alpha included, rounding down: 255, 255, 255 and 254
// sum to 1019 and give 254. Colours are not weighted by alpha.
uint32_t HalfOf(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
{
    uint32_t half = 0;
    for (unsigned c = PixelARGB::kAlpha; c <= PixelARGB::kBlue; ++c) {
        const uint32_t sum = PixelARGB::Get(p0, c) + PixelARGB::Get(p1, c) + PixelARGB::Get(p2, c) +
                             PixelARGB::Get(p3, c);
        half = PixelARGB::Set(half, c, sum >> 2);
    }
    return half;
}

void SwapPixels(uint8_t* row, int32_t left, int32_t right)
{
    const uint32_t pixel = PixelARGB::LoadAt(row, left);
    PixelARGB::StoreAt(row, left, PixelARGB::LoadAt(row, right));
    PixelARGB::StoreAt(row, right, pixel);
}

template <int ColorMode, int HistogramMode>
void T_ApplyOperators(const Settings& settings, PassContext& context, const Surface32& dest,
                      const Surface32& source, const Surface32& half, const MaskPlane& mask)
{
    // Destination rows are written top to bottom in pairs, while the source pair starts at the
    // hold offset and wraps. With height 8 and offset 6, the pairs start at 6, 0, 2 and 4.
    const int32_t width = source.width;
    const int32_t height = source.height;
    const int32_t maskHeight = mask.height;
    const int32_t rowOffset = HoldOffset(settings.verticalHold, height);
    const int32_t columnOffset = HoldOffset(settings.horizontalHold, width);

    int32_t readRow = rowOffset;
    for (int32_t k = 0; k < height; k += 2) {
        // Offset and height are both even, so testing the first row of the pair is enough to keep
        // readRow + 1 inside the source.
        if (readRow >= height)
            readRow = 0;
        uint8_t* rowA;
        uint8_t* rowB;
        if (settings.transform == kQPixTransform_Direct) {
            rowA = Row(source, readRow);
            rowB = Row(source, readRow + 1);
        } else {
            // The flipped transforms count from the bottom: with height 8, readRow 0 takes rows 7
            // and 6, in that order.
            rowA = Row(source, height - 1 - readRow);
            rowB = Row(source, height - 2 - readRow);
            // Mirroring rewrites the source rows themselves before they are read. Each row is
            // visited once per pass, so it is swapped once and stays mirrored afterwards.
            if (settings.transform == kQPixTransform_FlipMirrorInPlace) {
                for (int32_t i = 0; i < width / 2; ++i) {
                    SwapPixels(rowA, i, width - 1 - i);
                    SwapPixels(rowB, i, width - 1 - i);
                }
            }
        }
        uint8_t* destA = Row(dest, k);
        uint8_t* destB = Row(dest, k + 1);
        uint8_t* halfRow = Row(half, k / 2);
        // The mask is read bottom row first and follows destination positions, so neither the
        // holds nor the transform move it.
        const int32_t maskRowA = maskHeight - 1 - k;
        const int32_t maskRowB = maskHeight - 1 - (k + 1);

        int32_t column = columnOffset;
        for (int32_t j = 0; j < width / 2; ++j) {
            // The column wraps like the row, but starts again from the hold offset on each row
            // pair.
            if (column >= width)
                column = 0;
            const int32_t d = 2 * j;
            // Row A left, row B left, row A right, row B right.
            const uint32_t a0 = T_ProcessPixel<ColorMode, HistogramMode>(
                context, PixelARGB::LoadAt(rowA, column), MaskByte(mask, maskRowA, d));
            const uint32_t b0 = T_ProcessPixel<ColorMode, HistogramMode>(
                context, PixelARGB::LoadAt(rowB, column), MaskByte(mask, maskRowB, d));
            const uint32_t a1 = T_ProcessPixel<ColorMode, HistogramMode>(
                context, PixelARGB::LoadAt(rowA, column + 1), MaskByte(mask, maskRowA, d + 1));
            const uint32_t b1 = T_ProcessPixel<ColorMode, HistogramMode>(
                context, PixelARGB::LoadAt(rowB, column + 1), MaskByte(mask, maskRowB, d + 1));
            PixelARGB::StoreAt(destA, d, a0);
            PixelARGB::StoreAt(destB, d, b0);
            PixelARGB::StoreAt(destA, d + 1, a1);
            PixelARGB::StoreAt(destB, d + 1, b1);
            // The half level is built from the finished pixels, so it already includes tint,
            // punch-out and mask.
            PixelARGB::StoreAt(halfRow, j, HalfOf(a0, b0, a1, b1));
            column += 2;
        }
        readRow += 2;
    }
}

} // namespace

// Runs the whole pass for one picture. It checks no sizes itself, so the surfaces must already
// satisfy SurfacesAgree.
void ReferencePass(const Settings& settings, const QPixMappierColorTable& table,
                   QPixMappierHistogram& gathered, QPixMappierHistogram& equalisation,
                   const Surface32& dest, const Surface32& source, const Surface32& half,
                   const MaskPlane& mask)
{
    gathered.Clear();
    // The tint chroma is worked out once per pass; colour mode 2 alone reads it.
    PassContext context{table, gathered, equalisation,
                        TintChroma(settings.colorMode == 2 ? settings.tintColor : 0)};
    // The modes become template arguments here, outside the pixel loops. A histogram mode other
    // than 1 means no equalisation, and a colour mode other than 1 or 2 takes the path of mode 0.
    const bool equalise = settings.histogramMode == 1;
    if (settings.colorMode == 2) {
        if (equalise)
            T_ApplyOperators<2, 1>(settings, context, dest, source, half, mask);
        else
            T_ApplyOperators<2, 0>(settings, context, dest, source, half, mask);
    } else if (settings.colorMode == 1) {
        if (equalise)
            T_ApplyOperators<1, 1>(settings, context, dest, source, half, mask);
        else
            T_ApplyOperators<1, 0>(settings, context, dest, source, half, mask);
    } else {
        if (equalise)
            T_ApplyOperators<0, 1>(settings, context, dest, source, half, mask);
        else
            T_ApplyOperators<0, 0>(settings, context, dest, source, half, mask);
    }
    // This must come after the loops: they read equalisation through the context, and this call
    // overwrites it with the table made from the pixels just counted.
    FinishHistogram(gathered, equalisation);
}

} // namespace QPixMappierPass
