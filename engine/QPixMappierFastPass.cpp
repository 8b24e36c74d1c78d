// The table-driven pass.
//
// Within one pass, the levels, the equalisation, the contrast index and the colour table of a
// channel depend on that channel's byte alone, so the whole chain folds into one 256-entry table
// per channel; the punch-out alpha and the histogram bin depend on the sum of three levels, so
// they fold into tables over 0..765. The tables are filled with the same functions the literal
// pass evaluates per pixel, which is what makes the two identical. The tinted path keeps its luma
// per pixel (it depends on all three channels) but folds everything after the table index.
#include "engine/QPixMappierPass.h"

#include "QuickTime/PixelARGB.h"

#include <algorithm>
#include <cmath>

namespace QPixMappierPass {

using namespace QPixMappierMath;

namespace {

// The row number is widened before the multiplication, so the byte offset is not computed in 32
// bits.
uint8_t* Row(const Surface32& surface, int32_t row)
{
    return surface.base + ptrdiff_t(row) * surface.rowBytes;
}

// Each channel of the result is the sum of that channel of the four pixels, shifted right by 2.
// Red and blue travel together in one word, alpha and green in another, each with room for its
// 10-bit sum.
inline uint32_t HalfOf(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
{
    using namespace PixelARGB;
    // Four times 255 is 1020, which stays below bit 16, so the lower channel's sum cannot carry
    // into the upper one.
    auto redBlue = [](uint32_t p) { return (Red(p) << 16) | Blue(p); };
    auto alphaGreen = [](uint32_t p) { return (Alpha(p) << 16) | Green(p); };
    const uint32_t rb = (redBlue(p0) + redBlue(p1) + redBlue(p2) + redBlue(p3)) >> 2;
    const uint32_t ag = (alphaGreen(p0) + alphaGreen(p1) + alphaGreen(p2) + alphaGreen(p3)) >> 2;
    // The shift leaves bits of the upper channel above the lower one, so this relies on Make
    // keeping the low 8 bits of each argument. The mean truncates: 10, 11, 11 and 11 add up to 43
    // and give 10. Colour is not weighted by alpha.
    return Make(ag >> 16, rb >> 16, ag, rb);
}

// Swaps inwards from both ends, so the middle pixel of an odd width stays where it is, and a
// second call restores the row.
void MirrorRow(uint8_t* row, int32_t width)
{
    for (int32_t left = 0, right = width - 1; left < right; ++left, --right) {
        const uint32_t pixel = PixelARGB::LoadAt(row, left);
        PixelARGB::StoreAt(row, left, PixelARGB::LoadAt(row, right));
        PixelARGB::StoreAt(row, right, pixel);
    }
}

// A float counter incremented by 1 n times stops at 2^24, where adding 1 no longer changes it.
inline float FloatCount(uint64_t n)
{
    // Below the limit the conversion is exact; 20000000 counts come out as 16777216, as a counter
    // stepped pixel by pixel would.
    return n >= (uint64_t(1) << 24) ? 16777216.0f : static_cast<float>(n);
}

// The vector kernels this machine can run, chosen once.
QPixMappierFastPass::RowKernels VectorKernels()
{
    // Has to precede the feature tests when this runs from a static constructor, as it does for a
    // global pass object.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return kQPixMappierRowKernelsAVX512;
    // With no kernels, Sweep handles whole rows in its scalar loop.
    return {};
}

} // namespace

QPixMappierFastPass::QPixMappierFastPass() : mTables{}
{
    mKernels = VectorKernels();
    // The luma weights do not depend on the settings, so they are filled once and BuildTables
    // leaves them alone. They add up to 0.859, which puts white at about 219.
    for (int c = 0; c < 256; ++c) {
        mTables.lumaRed[c] = 0.257 * c;
        mTables.lumaGreen[c] = 0.504 * c;
        mTables.lumaBlue[c] = 0.098 * c;
    }
}

// Runs at the start of each pass, since levels, contrast, colour entries and equalisation may have
// changed since the last one. It fills only the tables the coming path reads and leaves old values
// in the others, so its mode tests have to match the ones by which Run picks the sweep.
void QPixMappierFastPass::BuildTables(const Settings& settings, const QPixMappierColorTable& table,
                                      const QPixMappierHistogram& equalisation)
{
    const bool equalise = settings.histogramMode == 1;
    const float contrast = table.mContrast;
    // The clamp comes before the narrowing; a table value of 256 would otherwise wrap to 0 and
    // turn opaque into transparent.
    auto alphaLimit = [&](int32_t index) {
        return static_cast<uint8_t>(std::min(TruncateUnsigned(table.mRemapAlpha[index]), 255));
    };
    if (settings.colorMode != 2) {
        for (int32_t c = 0; c < 256; ++c) {
            const int32_t levelled = LevelChannel(c, table.mBlackLevel, table.mBlackWhiteStretch);
            const int32_t e =
                equalise ? EqualisedLevel(equalisation.mSampleBin, levelled) : levelled;
            const int32_t index = ContrastIndex(e, contrast);
            const uint32_t out = uint32_t(std::min(TruncateUnsigned(table.mTable[index]), 255));
            // Holds the value after equalisation but before contrast, because the punch-out table
            // below applies the contrast itself to the mean of three such levels.
            mTables.level[c] = static_cast<uint8_t>(e);
            mTables.out[c] = static_cast<uint8_t>(out);
            // The bytes are shifted to their places in the pixel, so Sweep joins three channels
            // with two ORs. An output of 200 is stored for red as 0xC80000; the alpha byte stays 0
            // until the pixel is finished.
            mTables.redOut[c] = out << 16;
            mTables.greenOut[c] = out << 8;
            mTables.blueOut[c] = out;
        }
        if (table.mfAlphaPosterizePunchOut) {
            // Three levels of at most 255 add up to 765, hence 766 entries. The mean keeps its
            // fraction up to the contrast step: a sum of 100 enters as 33.33, not as 33.
            for (int32_t sum = 0; sum < 766; ++sum) {
                const uint8_t limit = alphaLimit(ContrastIndex(double(sum) / 3.0, contrast));
                mTables.alphaOfSum[sum] = limit;
                // With 255 in the colour bytes, a bytewise minimum against a whole pixel can lower
                // only its alpha.
                mTables.pixelLimitOfSum[sum] = PixelARGB::Make(limit, 255, 255, 255);
            }
        }
        return;
    }
    const TintChroma chroma(settings.tintColor);
    // The row kernels are handed these tables but not the colour table, so the values they need
    // from it are copied here.
    mTables.blackLevel = static_cast<float>(table.mBlackLevel);
    mTables.stretch = table.mBlackWhiteStretch;
    mTables.contrast = contrast;
    for (int32_t i = 0; i < 256; ++i) {
        const TintedColour colour(table.mTable[i], chroma);
        // A tint replaces the colour altogether, so one packed colour per table index is enough.
        mTables.colourOfIndex[i] =
            PixelARGB::Make(0, uint32_t(colour.red), uint32_t(colour.green), uint32_t(colour.blue));
        mTables.alphaOfIndex[i] = alphaLimit(i);
        mTables.pixelLimitOfIndex[i] = PixelARGB::Make(alphaLimit(i), 255, 255, 255);
        if (equalise) {
            mTables.indexOfLevel[i] =
                uint32_t(ContrastIndex(EqualisedLevel(equalisation.mSampleBin, i), contrast));
        }
    }
}

// Works on blocks of 2 by 2 pixels: two source rows become two destination rows and one half row
// per step. Width and height therefore have to be even, and BuildTables has to have run with the
// same settings.
template <bool Tinted, bool Equalise, bool PunchOut, bool Masked>
void QPixMappierFastPass::Sweep(const Settings& settings, const QPixMappierColorTable& table,
                                const Surface32& dest, const Surface32& source,
                                const Surface32& half, const MaskPlane& mask)
{
    const Tables& t = mTables;
    const int32_t width = source.width;
    const int32_t height = source.height;
    // The loops read rows and columns in pairs starting from these offsets, so both must be even
    // and lie within the picture.
    const int32_t rowOffset = HoldOffset(settings.verticalHold, height);
    const int32_t columnOffset = HoldOffset(settings.horizontalHold, width);
    const int32_t black = table.mBlackLevel;
    const float stretch = table.mBlackWhiteStretch;
    const float contrast = table.mContrast;
    // Each pixel of a block counts into its own array, so equal neighbours do not update the same
    // counter back to back. Run adds the four together.
    uint32_t* counterA0 = mTables.counters[0].data();
    uint32_t* counterB0 = mTables.counters[1].data();
    uint32_t* counterA1 = mTables.counters[2].data();
    uint32_t* counterB1 = mTables.counters[3].data();
    uint32_t* const counterList[4] = {counterA0, counterB0, counterA1, counterB1};
    // The tinted kernel leaves the threshold of an infinite stretch to the scalar loop.
    const RowKernel kernel =
        Tinted ? (std::isfinite(stretch) ? mKernels.tinted : nullptr) : mKernels.channels;

    // Finishes one pixel and counts it. Alpha starts from the source and can only be lowered, so a
    // transparent source pixel stays transparent.
    auto process = [&](uint32_t pixel, uint32_t maskValue, uint32_t* counter) -> uint32_t {
        const uint32_t alphaIn = PixelARGB::Alpha(pixel);
        const uint32_t red = PixelARGB::Red(pixel);
        const uint32_t green = PixelARGB::Green(pixel);
        const uint32_t blue = PixelARGB::Blue(pixel);
        uint32_t alpha = alphaIn;
        uint32_t colour;
        if constexpr (Tinted) {
            const float luma =
                static_cast<float>(t.lumaRed[red] + t.lumaGreen[green] + t.lumaBlue[blue]);
            // The luma lies within 0..219, so the plain conversion is safe here.
            counter[alphaIn != 0 ? uint32_t(luma) : uint32_t(kUncounted)] += 1;
            int32_t index;
            if constexpr (Equalise) {
                index = t.indexOfLevel[LevelLuma(luma, black, stretch)];
            } else {
                // The stretched luma keeps its fraction up to the contrast step here, so this case
                // cannot use a table indexed by whole levels.
                const float stretched = StretchLevel(luma - static_cast<float>(black), stretch);
                index = ContrastIndex(stretched, contrast);
            }
            if constexpr (PunchOut)
                alpha = std::min<uint32_t>(alpha, t.alphaOfIndex[index]);
            colour = t.colourOfIndex[index];
        } else {
            colour = t.redOut[red] | t.greenOut[green] | t.blueOut[blue];
            const uint32_t levelSum = uint32_t(t.level[red]) + t.level[green] + t.level[blue];
            if constexpr (PunchOut)
                alpha = std::min<uint32_t>(alpha, t.alphaOfSum[levelSum]);
            // With equalisation on, the level table already holds equalised values, so the source
            // bytes are summed instead; a histogram of the levels would describe the corrected
            // picture.
            const uint32_t histogramSum = Equalise ? red + green + blue : levelSum;
            // The test uses the source alpha, so a pixel that the punch-out or the mask makes
            // transparent still counts.
            counter[alphaIn != 0 ? histogramSum : uint32_t(kUncounted)] += 1;
        }
        // A mask byte of 55 caps alpha at 200, 0 changes nothing and 255 makes the pixel
        // transparent.
        if constexpr (Masked)
            alpha = std::min<uint32_t>(alpha, 255u - maskValue);
        return PixelARGB::WithAlpha(colour, alpha);
    };

    int32_t readRow = rowOffset;
    for (int32_t k = 0; k < height; k += 2) {
        // The vertical roll wraps here. With a height of 480 and an offset of 100, destination row
        // 0 takes read row 100 and destination row 380 takes read row 0.
        if (readRow >= height)
            readRow = 0;
        uint8_t* rowA;
        uint8_t* rowB;
        if (settings.transform == kQPixTransform_Direct) {
            rowA = Row(source, readRow);
            rowB = Row(source, readRow + 1);
        } else {
            // The other transforms read upwards from the last row, so rowB lies above rowA in the
            // source; read row 0 gives rows height - 1 and height - 2.
            rowA = Row(source, height - 1 - readRow);
            rowB = Row(source, height - 2 - readRow);
            // The swap changes the source buffer itself and must happen before the pixels are
            // read. Each pair of rows comes up once per pass, so the whole buffer is left mirrored
            // afterwards.
            if (settings.transform == kQPixTransform_FlipMirrorInPlace) {
                MirrorRow(rowA, width);
                MirrorRow(rowB, width);
            }
        }
        uint8_t* destA = Row(dest, k);
        uint8_t* destB = Row(dest, k + 1);
        uint8_t* halfRow = Row(half, k / 2);
        const uint8_t* maskA = nullptr;
        const uint8_t* maskB = nullptr;
        if constexpr (Masked) {
            // The mask is addressed by destination row and column, not by the rolled source
            // position, so it stays in place while the holds move the picture.
            maskA = mask.base + ptrdiff_t(mask.height - 1 - k) * mask.rowBytes;
            maskB = mask.base + ptrdiff_t(mask.height - 2 - k) * mask.rowBytes;
        }

        // The columns roll by the offset: first the source columns from the offset to the end,
        // then those from 0, so the inner loop has no wrap test.
        int32_t d = 0;
        // The counter d runs on through both calls. With a width of 640 and an offset of 100, the
        // first call fills destination columns 0 to 539 from source columns 100 to 639, and the
        // second fills 540 to 639 from 0 to 99.
        auto columns = [&](int32_t from, int32_t to) {
            int32_t column = from;
            // A kernel takes whole blocks of 16 pixels and the loop below finishes the rest: of
            // 540 columns, 528 go to the kernel and 12 to the loop.
            const int32_t blocks = (to - from) & ~15;
            if (kernel != nullptr && blocks > 0) {
                {
                    // A half pixel stands for two destination columns, so its byte offset is 4 x d
                    // / 2, or 2 x d.
                    const RowJob job{rowA + 4 * column,
                                     rowB + 4 * column,
                                     destA + 4 * d,
                                     destB + 4 * d,
                                     halfRow + 2 * d,
                                     Masked ? maskA + d : nullptr,
                                     Masked ? maskB + d : nullptr,
                                     blocks};
                    kernel(job, mTables, Equalise, PunchOut, counterList);
                    column += blocks;
                    d += blocks;
                }
            }
            for (; column < to; column += 2, d += 2) {
                uint32_t mA0 = 0, mB0 = 0, mA1 = 0, mB1 = 0;
                if constexpr (Masked) {
                    mA0 = maskA[d];
                    mB0 = maskB[d];
                    mA1 = maskA[d + 1];
                    mB1 = maskB[d + 1];
                }
                const uint32_t a0 = process(PixelARGB::LoadAt(rowA, column), mA0, counterA0);
                const uint32_t b0 = process(PixelARGB::LoadAt(rowB, column), mB0, counterB0);
                const uint32_t a1 = process(PixelARGB::LoadAt(rowA, column + 1), mA1, counterA1);
                const uint32_t b1 = process(PixelARGB::LoadAt(rowB, column + 1), mB1, counterB1);
                PixelARGB::StoreAt(destA, d, a0);
                PixelARGB::StoreAt(destB, d, b0);
                PixelARGB::StoreAt(destA, d + 1, a1);
                PixelARGB::StoreAt(destB, d + 1, b1);
                // The half level averages finished pixels, so tint, punch-out and mask are already
                // in it.
                PixelARGB::StoreAt(halfRow, d >> 1, HalfOf(a0, b0, a1, b1));
            }
        };
        // Without an offset this call covers the whole row and the next one has nothing to do.
        columns(columnOffset, width);
        columns(0, columnOffset);
        readRow += 2;
    }
}

void QPixMappierFastPass::Run(const Settings& settings, const QPixMappierColorTable& table,
                              QPixMappierHistogram& gathered, QPixMappierHistogram& equalisation,
                              const Surface32& dest, const Surface32& source, const Surface32& half,
                              const MaskPlane& mask)
{
    // The sweep only adds to the counters, so counts left from the last pass would end up in this
    // histogram.
    for (auto& counter : mTables.counters)
        counter.fill(0);
    BuildTables(settings, table, equalisation);

    const bool tinted = settings.colorMode == 2;
    const bool equalise = settings.histogramMode == 1;
    const bool punchOut = table.mfAlphaPosterizePunchOut;
    const bool masked = !mask.IsEmpty();
    // One instance per combination keeps every mode test out of the inner loop.
    using SweepFunction = void (QPixMappierFastPass::*)(
        const Settings&, const QPixMappierColorTable&, const Surface32&, const Surface32&,
        const Surface32&, const MaskPlane&);
    static constexpr SweepFunction kSweeps[16] = {
        &QPixMappierFastPass::Sweep<false, false, false, false>,
        &QPixMappierFastPass::Sweep<false, false, false, true>,
        &QPixMappierFastPass::Sweep<false, false, true, false>,
        &QPixMappierFastPass::Sweep<false, false, true, true>,
        &QPixMappierFastPass::Sweep<false, true, false, false>,
        &QPixMappierFastPass::Sweep<false, true, false, true>,
        &QPixMappierFastPass::Sweep<false, true, true, false>,
        &QPixMappierFastPass::Sweep<false, true, true, true>,
        &QPixMappierFastPass::Sweep<true, false, false, false>,
        &QPixMappierFastPass::Sweep<true, false, false, true>,
        &QPixMappierFastPass::Sweep<true, false, true, false>,
        &QPixMappierFastPass::Sweep<true, false, true, true>,
        &QPixMappierFastPass::Sweep<true, true, false, false>,
        &QPixMappierFastPass::Sweep<true, true, false, true>,
        &QPixMappierFastPass::Sweep<true, true, true, false>,
        &QPixMappierFastPass::Sweep<true, true, true, true>,
    };
    // The bits follow the order of the template arguments and of the list above: tinted with a
    // mask is 8 + 1 = 9, which is Sweep<true, false, false, true>. A change to either order has to
    // be made in both.
    const int selector =
        (tinted ? 8 : 0) | (equalise ? 4 : 0) | (punchOut ? 2 : 0) | (masked ? 1 : 0);
    (this->*kSweeps[selector])(settings, table, dest, source, half, mask);

    // The first term is widened to 64 bits, so the sum of four 32-bit counters cannot overflow.
    auto counted = [&](int slot) {
        return uint64_t(mTables.counters[0][slot]) + mTables.counters[1][slot] +
               mTables.counters[2][slot] + mTables.counters[3][slot];
    };
    uint64_t total = 0;
    // Bin 100 gathers the sums 300, 301 and 302. Bin 255 takes 765 alone, since no pixel reaches
    // 766 or 767. The tinted path has already counted by truncated luma, so its slots are the
    // bins.
    for (int bin = 0; bin < 256; ++bin) {
        // A bin of the per-channel path holds the three sums whose mean truncates to it.
        const uint64_t n =
            tinted ? counted(bin)
                   : (bin < 255 ? counted(3 * bin) + counted(3 * bin + 1) + counted(3 * bin + 2)
                                : counted(765));
        gathered.mSampleBin[bin] = FloatCount(n);
        total += n;
    }
    // The total is added up from the whole counts and capped once, not from bins that may have
    // been capped already.
    gathered.mSampleCount = FloatCount(total);
    // Has to come last: BuildTables read the equalisation table of the frame before, and this step
    // prepares the one for the next pass.
    FinishHistogram(gathered, equalisation);
}

} // namespace QPixMappierPass
