// The per-frame pass over raw rows: the processor's documented cases on both the literal and the
// table-driven pass, and a randomized comparison of the two.
#include "engine/QPixMappierPass.h"

#include "QPixMappierTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>

using namespace QPixMappierPass;
using namespace QPixMappierTest;

namespace {

// Selects which of the two implementations a PassRig runs. Most pass tests loop over both values
// with the same inputs and hold each to the documented result, while the last two tests run the
// fast pass against the reference pass and compare their output directly.
enum class Path { Reference, Fast };

const char* PathName(Path path)
{
    return path == Path::Reference ? "reference" : "fast";
}

// One processor's worth of pass state, run over caller-made pictures.
struct PassRig {
    Settings settings;
    QPixMappierColorTable table;
    QPixMappierHistogram gathered;
    // Both input and output of a pass: histogramMode 1 equalises with what is stored here, and the
    // pass then replaces it with the result of its own counting. It survives between calls to Run,
    // so a rig used twice behaves like two frames in a row.
    QPixMappierHistogram equalisation;
    QPixMappierFastPass fast;
    Picture dest;
    Picture half;
    // Left default-constructed, it stands for no mask, which SurfacesAgree accepts.
    Mask mask;

    // Runs one pass over `source` (changed in place by transform 1) into fresh dest and half.
    void Run(Path path, Picture& source, int32_t padding = 0)
    {
        // New pictures for each pass, so output of an earlier pass cannot stand in for a pixel
        // that this one fails to write.
        dest = Picture(source.width, source.height, padding);
        half = Picture(source.width / 2, source.height / 2, padding);
        // The pass writes its output through these surfaces, so they have to be taken after the
        // two assignments above have put the new pictures in place.
        const Surface32 d = dest.Surface();
        const Surface32 s = source.Surface();
        const Surface32 h = half.Surface();
        const MaskPlane m = mask.Plane();
        // A fatal assertion only returns from the function it is in. On disagreeing sizes Run
        // leaves without running a pass, the failure is recorded, and the calling test carries on.
        ASSERT_TRUE(SurfacesAgree(d, s, h, m));
        // Both branches get the same arguments. The fast pass is an object kept in the rig, so a
        // call to UseScalarOnly made on it beforehand holds for the later runs too.
        if (path == Path::Reference)
            ReferencePass(settings, table, gathered, equalisation, d, s, h, m);
        else
            fast.Run(settings, table, gathered, equalisation, d, s, h, m);
    }
};

// A picture of one pixel value.
Picture Uniform(int32_t w, int32_t h, uint32_t pixel)
{
    Picture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.At(x, y) = pixel;
    return p;
}

// Row y, column x holds a pixel that names its place: red = x, green and blue = y.
Picture Labelled(int32_t w, int32_t h)
{
    // Red has eight bits, so the width may be at most 256. The row number is split over green (low
    // byte) and blue (the bits above), which lets pictures be taller than 256 rows.
    Picture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.At(x, y) = Argb(255, uint32_t(x), uint32_t(y) & 0xFF, uint32_t(y) >> 8);
    return p;
}

// Puts the row number of a Labelled pixel back together: row 300 is stored as green 44 and blue 1,
// and 44 | (1 << 8) is 300 again.
uint32_t LabelRow(uint32_t pixel)
{
    return G(pixel) | (B(pixel) << 8);
}

constexpr Path kPaths[] = {Path::Reference, Path::Fast};

} // namespace

// A posterize setting of n yields n + 1 levels, the multiples of 256 / (n + 1) cut to whole
// numbers: for 2 the step is 85.3, giving 0, 85 and 170. The top level therefore stays below 255.
TEST(QPixMappierColorTable, PosterizeGivesEvenStepsBelowWhite)
{
    struct Case {
        int bins;
        std::set<int> levels;
    };
    const Case cases[] = {
        {1, {0, 128}},
        {2, {0, 85, 170}},
        {3, {0, 64, 128, 192}},
        {7, {0, 32, 64, 96, 128, 160, 192, 224}},
    };
    for (const Case& c : cases) {
        QPixMappierColorTable table;
        // The arguments are gamma, brightness, contrast, invert, posterize bins and alpha bin.
        // With the first four neutral, only posterizing shapes the table.
        table.Build(1.0f, 1.0f, 1.0f, false, c.bins, 0);
        // The set folds the 256 entries into the distinct levels, so this checks which levels
        // occur and not at which entry one gives way to the next.
        std::set<int> levels;
        for (float v : table.mTable)
            levels.insert(QPixMappierMath::TruncateUnsigned(v));
        EXPECT_EQ(levels, c.levels) << "posterize " << c.bins;
        EXPECT_EQ(table.mPosterizeBinCount, c.bins + 1);
        // Alpha bin 0 means no punch-out, even while posterizing is on.
        EXPECT_FALSE(table.mfAlphaPosterizePunchOut);
    }
}

// Every table entry has to stay in 0..255 whatever the settings, including those where the
// arithmetic gives infinity, NaN or an integer overflow.
TEST(QPixMappierColorTable, ExtremeSettingsStayWithinLevels)
{
    struct Case {
        float gamma, brightness;
        bool invert;
        int bins, alphaBin;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 1.0f, false, 0, 0},  // 1/gamma infinite
        {-1.0f, 1.0f, false, 0, 0}, // 0 raised to a negative power
        {nan, 1.0f, false, 0, 0},
        {1.0f, inf, false, 0, 0},
        {1.0f, -2.0f, true, 0, 0},
        {1.0f, 1.0f, false, 600, 1},                             // the step would round to 0
        {1.0f, 1.0f, false, std::numeric_limits<int>::max(), 9}, // bins + 1 would overflow
        {1.0f, 1.0f, false, -3, 1},                              // negative bins: off
    };
    for (const Case& c : cases) {
        QPixMappierColorTable table;
        table.Build(c.gamma, c.brightness, 1.0f, c.invert, c.bins, c.alphaBin);
        for (int i = 0; i < 256; ++i) {
            // Any comparison with NaN is false, so these two assertions also catch a NaN entry and
            // not just one out of range.
            ASSERT_GE(table.mTable[i], 0.0f) << "gamma " << c.gamma << " entry " << i;
            ASSERT_LE(table.mTable[i], 255.0f) << "gamma " << c.gamma << " entry " << i;
        }
    }
    QPixMappierColorTable huge;
    // 600 bins ask for 601 levels, more than the 256 that exist, so a step of 256 / 601 would fall
    // below one. Each level must then map to itself.
    huge.Build(1.0f, 1.0f, 1.0f, false, 600, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(huge.mPosterizeBins[i], i) << "every level keeps its own bin";
    QPixMappierColorTable negative;
    // Negative bins switch posterizing off as a whole: the count is 0, not bins + 1 = -2, and the
    // alpha bin of 1 has no effect.
    negative.Build(1.0f, 1.0f, 1.0f, false, -3, 1);
    EXPECT_EQ(negative.mPosterizeBinCount, 0);
    EXPECT_FALSE(negative.mfAlphaPosterizePunchOut);
}

TEST(QPixMappierColorTable, InvertAndPunchOutLevels)
{
    QPixMappierColorTable table;
    table.Build(1.0f, 1.0f, 1.0f, true, 0, 0);
    EXPECT_EQ(table.mTable[0], 255.0f);
    EXPECT_EQ(table.mTable[255], 0.0f);
    // Entries are floats and need not be exact between the ends, so the comparison is made on the
    // truncated level: 255 - 100 = 155.
    EXPECT_EQ(QPixMappierMath::TruncateUnsigned(table.mTable[100]), 155);

    // Building again on the same object must replace everything the inverted build left. Three
    // bins give four levels, each 64 wide. Alpha bins count from 1, so 2 selects the level with
    // index 1, which covers 63 < level < 128. Remapped alpha is 0 there and 255 on either side.
    table.Build(1.0f, 1.0f, 1.0f, false, 3, 2);
    EXPECT_TRUE(table.mfAlphaPosterizePunchOut);
    EXPECT_EQ(table.mPosterizeAlphaBin, 1);
    EXPECT_EQ(table.mRemapAlpha[63], 255.0f);
    EXPECT_EQ(table.mRemapAlpha[64], 0.0f);
    EXPECT_EQ(table.mRemapAlpha[127], 0.0f);
    EXPECT_EQ(table.mRemapAlpha[128], 255.0f);

    // An alpha bin past the last level punches out the last level.
    table.Build(1.0f, 1.0f, 1.0f, false, 1, 5);
    // One bin leaves only the indices 0 and 1, so the requested 5 is held to 1. That level covers
    // 128 to 255, which is why entry 200 is punched out.
    EXPECT_EQ(table.mPosterizeAlphaBin, 1);
    EXPECT_EQ(table.mRemapAlpha[200], 0.0f);
}

TEST(QPixMappierColorTable, LevelsAndStretch)
{
    // The stretch is 256 / (white - black), taken after white has been limited: 138 - 10 = 128
    // gives 2, and a white of 300 counts as 255. White is raised to black if it lies below, so the
    // difference can be 0 and the stretch infinite, but not negative. A negative black level is
    // kept as given.
    struct Case {
        int black, white;
        int wantWhite;
        float wantStretch;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0, 255, 255, 256.0f / 255.0f},
        {0, 300, 255, 256.0f / 255.0f},
        {-64, 191, 191, (1.0f / 255.0f) * 256.0f},
        {10, 138, 138, 2.0f},
        {40, 20, 40, inf}, // white below black becomes black
        {30, 30, 30, inf},
        {255, 255, 255, inf},
    };
    for (const Case& c : cases) {
        QPixMappierColorTable table;
        table.SetLevels(c.black, c.white);
        EXPECT_EQ(table.mBlackLevel, c.black);
        EXPECT_EQ(table.mWhiteLevel, c.wantWhite) << c.black << "/" << c.white;
        // An exact float comparison works here because infinity equals itself, and because (1 /
        // 255) * 256 matches 256 / 255 to the last bit, scaling by a power of two being exact.
        EXPECT_EQ(table.mBlackWhiteStretch, c.wantStretch) << c.black << "/" << c.white;
    }
}

// With every setting at its default and equalisation off, each level comes back unchanged.
TEST(QPixMappierPass, DefaultsGiveEveryLevelBack)
{
    // Red runs through all 256 levels, and so does blue in each row, since 7 has no factor in
    // common with 256. Alpha and green run the other way, so swapped channels would show up.
    Picture source(256, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 256; ++x)
            source.At(x, y) = Argb(uint32_t(255 - x), uint32_t(x), uint32_t(255 - x),
                                   uint32_t((x * 7 + y) & 255));
    for (int32_t colorMode : {0, 1}) {
        for (Path path : kPaths) {
            // The table is never built in this test, so the check also covers the state a
            // default-constructed table starts in.
            PassRig rig;
            rig.settings.colorMode = colorMode;
            // The default transform reads the rows bottom-up; only Direct lets the output be
            // compared with the source pixel for pixel.
            rig.settings.transform = kQPixTransform_Direct;
            Picture input = source;
            rig.Run(path, input);
            EXPECT_EQ(rig.dest.pixels, source.pixels) << PathName(path) << " mode " << colorMode;
        }
    }
}

TEST(QPixMappierPass, PunchOutJudgedOnTheMeanLevel)
{
    // Posterize 1 has levels 0 and 128 with the break at 128; the alpha bin 1 punches out level 0.
    struct Case {
        uint32_t r, g, b;
        uint32_t wantAlpha;
    };
    // The last two rows sit on either side of the break: 127 + 128 + 128 = 383 gives a mean of
    // 127.7, which must not be rounded up to 128.
    const Case cases[] = {
        {255, 0, 0, 0},     // mean 85: level 0, although red alone is in level 1
        {200, 200, 0, 255}, // mean 133.3: level 1, although blue alone is in level 0
        {127, 128, 128, 0}, // mean 127.7
        {128, 128, 128, 255},
    };
    for (Path path : kPaths) {
        for (const Case& c : cases) {
            PassRig rig;
            rig.settings.colorMode = 1;
            rig.table.Build(1.0f, 1.0f, 1.0f, false, 1, 1);
            Picture source = Uniform(2, 2, Argb(200, c.r, c.g, c.b));
            rig.Run(path, source);
            const uint32_t p = rig.dest.At(0, 0);
            // The remapped alpha is an upper limit and not a replacement: where the level is kept,
            // the limit is 255 and the source's own 200 comes through.
            EXPECT_EQ(A(p), std::min<uint32_t>(c.wantAlpha, 200)) << PathName(path) << " " << c.r;
            // Colour is still posterized channel by channel. Only the alpha decision uses the
            // mean, so (200, 200, 0) gives red 128 and blue 0 while alpha follows level 1.
            EXPECT_EQ(R(p), c.r >= 128 ? 128u : 0u);
            EXPECT_EQ(B(p), c.b >= 128 ? 128u : 0u);
        }
    }
}

TEST(QPixMappierPass, TransformsFlipMirrorAndKeep)
{
    const int32_t w = 6, h = 4;
    for (Path path : kPaths) {
        const Picture original = Labelled(w, h);
        for (QPixTransform transform :
             {kQPixTransform_Flip, kQPixTransform_FlipMirrorInPlace, kQPixTransform_Direct}) {
            PassRig rig;
            rig.settings.transform = transform;
            Picture source = original;
            rig.Run(path, source);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t p = rig.dest.At(x, y);
                    const uint32_t wantX =
                        transform == kQPixTransform_FlipMirrorInPlace ? uint32_t(w - 1 - x) : x;
                    // Both flipping transforms turn the rows over; Direct alone keeps their order.
                    const uint32_t wantY = transform == kQPixTransform_Direct ? y : h - 1 - y;
                    ASSERT_EQ(R(p), wantX) << PathName(path) << " transform " << transform;
                    ASSERT_EQ(LabelRow(p), wantY) << PathName(path) << " transform " << transform;
                }
            }
            if (transform == kQPixTransform_FlipMirrorInPlace) {
                // The source buffer is left mirrored, so a second pass with 1 undoes the mirror.
                for (int32_t x = 0; x < w; ++x)
                    EXPECT_EQ(source.At(x, 0), original.At(w - 1 - x, 0));
                // The first pass left the rows of the source mirrored. Mirroring them again
                // restores the original, so column 0 of the destination now reads label 0, where
                // the first pass gave w - 1 = 5.
                rig.Run(path, source);
                EXPECT_EQ(R(rig.dest.At(0, 0)), 0u);
                EXPECT_EQ(source.pixels, original.pixels);
            } else {
                EXPECT_EQ(source.pixels, original.pixels) << "the source stays as it was";
            }
        }
    }
}

TEST(QPixMappierPass, HoldsRollRowsAndColumns)
{
    // 480 rows go past what green alone can label, so the row checks depend on the high bits kept
    // in blue. The width of 8 keeps the column offsets easy to work out by hand.
    const int32_t w = 8, h = 480;
    struct Case {
        float vertical, horizontal;
        int32_t rowShift, columnShift; // destination (x, y) reads read-order (x + cs, y + rs)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An offset is the hold times the size, cut to a whole number, with its odd bit cleared and
    // then taken modulo the size. For 1.25 and width 8 that is 10, then 10 % 8 = 2; for 1.5 and
    // height 480 it is 720, then 240.
    const Case cases[] = {
        {0.5f, 0.0f, 240, 0},  {0.0f, 0.5f, 0, 4}, {0.25f, 0.25f, 120, 2},
        {0.003f, 0.3f, 0, 2},  // 1.44 rows: odd parts are cleared; 2.4 columns
        {-0.5f, -0.25f, 0, 0}, // negative holds roll nothing
        {1.5f, 1.25f, 240, 2}, // offsets past the size are reduced modulo the size
        {nan, inf, 0, 0},      // inf saturates, then reduces to an even remainder
    };
    const Picture original = Labelled(w, h);
    for (Path path : kPaths) {
        for (const Case& c : cases) {
            PassRig rig;
            rig.settings.transform = kQPixTransform_Direct;
            rig.settings.verticalHold = c.vertical;
            rig.settings.horizontalHold = c.horizontal;
            Picture source = original;
            rig.Run(path, source);
            const int32_t rowShift = c.rowShift;
            int32_t columnShift = c.columnShift;
            // An infinite hold does not use the column shift listed in its case. It saturates to
            // 2147483647, clearing the odd bit leaves 2147483646, and that modulo 8 is 6.
            if (std::isinf(c.horizontal))
                columnShift = (std::numeric_limits<int32_t>::max() & ~1) % w;
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t p = rig.dest.At(x, y);
                    // The roll wraps: columns pushed past the right edge come back in at the left,
                    // so no source pixel is lost.
                    ASSERT_EQ(R(p), uint32_t((x + columnShift) % w))
                        << PathName(path) << " hold " << c.vertical << "," << c.horizontal;
                    ASSERT_EQ(LabelRow(p), uint32_t((y + rowShift) % h))
                        << PathName(path) << " hold " << c.vertical << "," << c.horizontal;
                }
            }
        }
    }
    EXPECT_EQ(HoldOffset(0.5f, 480), 240);
    // 0.999 x 4 = 3.996 is cut to 3, and clearing the odd bit gives 2.
    EXPECT_EQ(HoldOffset(0.999f, 4), 2);
}

TEST(QPixMappierPass, GreyTintGivesGreyFromTheTable)
{
    for (Path path : kPaths) {
        for (int32_t histogramMode : {0, 1}) {
            PassRig rig;
            rig.settings.colorMode = 2;
            rig.settings.histogramMode = histogramMode;
            rig.settings.tintColor = 0x00808080;
            if (histogramMode == 1) {
                // An equalisation table that gives every level back.
                for (int k = 0; k < 256; ++k)
                    rig.equalisation.mSampleBin[k] = float(k) + 0.5f;
                // Bin k was loaded with k + 0.5, the form a pass itself leaves behind, running
                // from 0.5 for nothing counted to 255.5 for everything. Truncated, it gives k
                // back.
                rig.equalisation.mSampleCount = 1.0f;
            }
            rig.table.Build(1.0f, 1.0f, 1.0f, false, 0, 0);
            // Row 0 holds the pure greys. Row 1 mixes red and blue without green, so the result
            // must come from the luma and not from any one channel.
            Picture source(256, 2);
            for (int32_t x = 0; x < 256; ++x) {
                source.At(x, 0) = Argb(255, uint32_t(x), uint32_t(x), uint32_t(x));
                source.At(x, 1) = Argb(255, uint32_t(x), 0, uint32_t(255 - x));
            }
            const Picture input = source;
            rig.Run(path, source);
            for (int32_t y = 0; y < 2; ++y) {
                for (int32_t x = 0; x < 256; ++x) {
                    const uint32_t in = input.At(x, y);
                    const float luma =
                        QPixMappierMath::Luma601(int32_t(R(in)), int32_t(G(in)), int32_t(B(in)));
                    // The table index is the stretched luma, within a level of it (the contrast
                    // index is evaluated in double on a single-precision luma).
                    const int32_t index = int32_t(luma * (256.0f / 255.0f));
                    // A luma index of 100 allows 115, 116 and 117, the truncated products of 99,
                    // 100 and 101 with 1.164. The clamp is needed at both ends: for black, index -
                    // 1 is negative and could not be converted to an unsigned value, and for
                    // white, 220 x 1.164 = 256.08 would pass 255.
                    std::set<uint32_t> allowed;
                    for (int32_t i : {index - 1, index, index + 1})
                        allowed.insert(uint32_t(std::clamp(double(i) * 1.164, 0.0, 255.0)));
                    // Transform 0 reads the rows bottom-up.
                    const uint32_t p = rig.dest.At(x, 1 - y);
                    ASSERT_TRUE(allowed.count(R(p))) << PathName(path) << " x " << x;
                    // The tolerance above applies to the level alone. A grey tint may not shift
                    // the channels against each other by even one.
                    ASSERT_EQ(G(p), R(p));
                    ASSERT_EQ(B(p), R(p));
                }
            }
        }
    }
}

TEST(QPixMappierPass, MaskLimitsAlphaFromTheBottomRow)
{
    for (Path path : kPaths) {
        PassRig rig;
        rig.settings.transform = kQPixTransform_Direct;
        rig.settings.colorMode = 1;
        // Inversion, posterizing and punch-out may all change alpha here, so the expectations
        // below take the unmasked pixel (1, 1) as their base instead of a fixed number.
        rig.table.Build(0.5f, 1.5f, 2.0f, true, 4, 5); // other settings do not matter
        rig.mask = Mask(4, 4, 0);
        // Mask row y acts on destination row h - 1 - y, and a mask value m limits alpha to 255 -
        // m. So 255 clears the pixel and 100 leaves at most 155.
        rig.mask.At(0, 3) = 255; // bottom-left in mask coordinates: destination row 0
        rig.mask.At(3, 0) = 100; // top-right: destination row 3
        Picture source = Uniform(4, 4, Argb(255, 90, 200, 30));
        rig.Run(path, source);
        EXPECT_EQ(A(rig.dest.At(0, 0)), 0u) << PathName(path);
        // The mask can only lower alpha. If the table already gave less than 155, that smaller
        // value stays.
        EXPECT_EQ(A(rig.dest.At(3, 3)), std::min(155u, A(rig.dest.At(1, 1))));
        EXPECT_LE(A(rig.dest.At(3, 3)), 155u);
        EXPECT_EQ(A(rig.dest.At(0, 3)), A(rig.dest.At(1, 1))) << "mask 0 leaves alpha alone";
    }
}

TEST(QPixMappierPass, HistogramSkipsTransparentPixels)
{
    struct Case {
        int32_t colorMode, histogramMode;
        int wantBin;
    };
    // Opaque pixels (30, 60, 90) and transparent pixels (250, 250, 250).
    const Case cases[] = {
        {1, 0, 60}, // mean of the levelled channels
        {1, 1, 60}, // mean of the raw channels
        {2, 0, int(QPixMappierMath::Luma601(30, 60, 90))},
        {2, 1, int(QPixMappierMath::Luma601(30, 60, 90))},
    };
    for (Path path : kPaths) {
        for (const Case& c : cases) {
            PassRig rig;
            rig.settings.colorMode = c.colorMode;
            rig.settings.histogramMode = c.histogramMode;
            rig.settings.tintColor = 0x00102030;
            // A count unlike the expected one, so that the 4 found after the pass shows the old
            // count was replaced and not added to.
            rig.equalisation.mSampleCount = 1.0f;
            Picture source(4, 2);
            for (int32_t x = 0; x < 4; ++x) {
                // Alpha 1 is the smallest value that still counts as opaque enough for the
                // histogram. Row 1 with alpha 0 must be left out, so 4 of the 8 pixels are
                // counted.
                source.At(x, 0) = Argb(x == 0 ? 1 : 255, 30, 60, 90);
                source.At(x, 1) = Argb(0, 250, 250, 250);
            }
            rig.Run(path, source);
            EXPECT_EQ(rig.equalisation.mSampleCount, 4.0f) << PathName(path);
            // The gathered bins end up as shares of the count: all 4 counted pixels fall into one
            // bin, so it holds 4 / 4 = 1.
            EXPECT_EQ(rig.gathered.mSampleBin[c.wantBin], 1.0f) << PathName(path);
            // An equalisation bin is 0.5 plus 255 times the share of pixels at or below it. Below
            // the only filled bin that share is 0, and from that bin on it is 1, hence 0.5 and
            // 255.5.
            EXPECT_EQ(rig.equalisation.mSampleBin[c.wantBin - 1], 0.5f);
            EXPECT_EQ(rig.equalisation.mSampleBin[c.wantBin], 255.5f);
        }
        // Nothing counted: the count stays 0 and the bins stay unnormalised.
        PassRig rig;
        Picture clear = Uniform(2, 2, Argb(0, 1, 2, 3));
        rig.Run(path, clear);
        EXPECT_EQ(rig.equalisation.mSampleCount, 0.0f);
        // Dividing by a count of 0 would put NaN here. Without normalising, the running sum stays
        // 0 and just the 0.5 remains.
        EXPECT_EQ(rig.equalisation.mSampleBin[255], 0.5f);
    }
}

TEST(QPixMappierPass, HalfLevelIsTheTruncatedBlockMean)
{
    for (Path path : kPaths) {
        PassRig rig;
        rig.settings.transform = kQPixTransform_Direct;
        Picture source(4, 2);
        // The four pixels of the left block sum to alpha 512, red 5, green 4 and blue 515. Divided
        // by 4 and truncated, that is 128, 1, 1 and 128, where rounding would have made blue 129.
        // The pixel with alpha 0 weighs as much as the others.
        source.At(0, 0) = Argb(255, 0, 1, 2);
        source.At(1, 0) = Argb(254, 1, 1, 3);
        source.At(0, 1) = Argb(0, 2, 1, 255);
        source.At(1, 1) = Argb(3, 2, 1, 255);
        // A fully white block has the largest possible sums, 1020 per channel, and must come back
        // as 255 with nothing carried into a neighbouring channel.
        source.At(2, 0) = source.At(3, 0) = source.At(2, 1) = source.At(3, 1) =
            Argb(255, 255, 255, 255);
        rig.Run(path, source);
        EXPECT_EQ(rig.half.At(0, 0), Argb(128, 1, 1, 128)) << PathName(path);
        EXPECT_EQ(rig.half.At(1, 0), Argb(255, 255, 255, 255));
    }
}

// A white level equal to the black level is a hard threshold at the black level on every path.
TEST(QPixMappierPass, EqualLevelsThreshold)
{
    for (Path path : kPaths) {
        for (int32_t colorMode : {1, 2}) {
            for (int32_t histogramMode : {0, 1}) {
                PassRig rig;
                rig.settings.colorMode = colorMode;
                rig.settings.histogramMode = histogramMode;
                rig.settings.tintColor = 0x00808080;
                rig.settings.transform = kQPixTransform_Direct;
                for (int k = 0; k < 256; ++k)
                    rig.equalisation.mSampleBin[k] = float(k) + 0.5f;
                rig.equalisation.mSampleCount = 1.0f;
                // Equal levels make the stretch infinite. At the black level itself the product
                // would be 0 times infinity, which is NaN, so this input has to come out dark by
                // rule and not by plain arithmetic.
                rig.table.SetLevels(100, 100);
                // The pass with contrast 1 replaces the equalisation loaded above, so the contrast
                // 0 pass runs with a different one. Its expectation does not depend on that,
                // because contrast 0 maps all four pixels to the same level.
                for (float contrast : {1.0f, 0.0f}) {
                    rig.table.Build(1.0f, 1.0f, contrast, false, 0, 0);
                    Picture source(4, 2);
                    // Greys on both sides of the black level: the channels themselves, or for
                    // the tinted path their luma (0.859 x grey).
                    const uint32_t channelGreys[4] = {0, 99, 100, 101};
                    // With the factor 0.859, grey 115 has luma 98.8, 116 has 99.6 and 118 has
                    // 101.4, so only the last lies above 100.
                    const uint32_t lumaGreys[4] = {0, 115, 116, 118};
                    const uint32_t* grey = colorMode == 2 ? lumaGreys : channelGreys;
                    for (int32_t x = 0; x < 4; ++x)
                        source.At(x, 0) = source.At(x, 1) = Argb(255, grey[x], grey[x], grey[x]);
                    rig.Run(path, source);
                    const std::string what = std::string(PathName(path)) + " mode " +
                                             std::to_string(colorMode) + "/" +
                                             std::to_string(histogramMode);
                    const uint32_t dark = R(rig.dest.At(0, 0));
                    EXPECT_EQ(R(rig.dest.At(1, 0)), dark) << what;
                    EXPECT_EQ(R(rig.dest.At(2, 0)), dark) << what << " at the black level";
                    // The bright pixel must equal the dark ones exactly when contrast is 0, and
                    // differ from them when it is 1.
                    EXPECT_EQ(R(rig.dest.At(3, 0)) == dark, contrast == 0.0f) << what;
                    if (contrast == 1.0f) {
                        EXPECT_EQ(dark, 0u) << what;
                        EXPECT_GT(R(rig.dest.At(3, 0)), 250u) << what << " above the black level";
                    }
                }
            }
        }
    }
}

TEST(QPixMappierPass, DisagreeingSizesAreRefused)
{
    // The half level must be exactly half of the source in each direction, here 4 x 2 for 8 x 4.
    // An empty mask plane is accepted, but a mask that is present must have the full picture size.
    Picture source(8, 4), dest(8, 4), half(4, 2), smallDest(6, 4), smallHalf(3, 2), odd(7, 4);
    const Mask rightMask(8, 4), wrongMask(8, 2);
    EXPECT_TRUE(SurfacesAgree(dest.Surface(), source.Surface(), half.Surface(), {}));
    EXPECT_TRUE(SurfacesAgree(dest.Surface(), source.Surface(), half.Surface(), rightMask.Plane()));
    EXPECT_FALSE(
        SurfacesAgree(smallDest.Surface(), source.Surface(), half.Surface(), rightMask.Plane()));
    EXPECT_FALSE(
        SurfacesAgree(dest.Surface(), source.Surface(), smallHalf.Surface(), rightMask.Plane()));
    EXPECT_FALSE(
        SurfacesAgree(dest.Surface(), source.Surface(), half.Surface(), wrongMask.Plane()));
    EXPECT_FALSE(SurfacesAgree(dest.Surface(), odd.Surface(), half.Surface(), {}));
    Surface32 shortRows = source.Surface();
    // Eight pixels of four bytes need 32 bytes a row; 16 would make the rows overlap.
    shortRows.rowBytes = 16;
    EXPECT_FALSE(SurfacesAgree(dest.Surface(), shortRows, half.Surface(), {}));
}

// Random pictures and settings through both passes, several frames in a row so that each frame
// equalises with the table of the one before: identical bytes, histograms and source buffers.
TEST(QPixMappierPass, FastPassMatchesReference)
{
    // The fixed seed makes a failing round repeatable with the same build. Another standard
    // library may draw other numbers from it, since the distributions are not specified exactly.
    std::mt19937 random(20261217);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // The rigs live outside the loop, so each keeps its own equalisation from round to round, and
    // a difference in one frame can also surface in the next.
    PassRig reference;
    PassRig fast;
    PassRig scalar; // the table-driven pass without its vector kernel
    scalar.fast.UseScalarOnly();
    for (int round = 0; round < 240; ++round) {
        // Sizes are even because the half level is built from blocks of 2 x 2.
        const int32_t w = 2 * pick(1, 56);
        const int32_t h = 2 * pick(1, 24);
        Settings settings;
        settings.colorMode = pick(0, 2);
        settings.histogramMode = pick(0, 1);
        settings.transform = QPixTransform(pick(0, 2));
        settings.tintColor = pick(0, 3) == 0 ? 0x00808080u : uint32_t(random()) & 0x00FFFFFFu;
        settings.verticalHold = pick(0, 1) ? uniform(-0.5f, 1.5f) : 0.0f;
        settings.horizontalHold = pick(0, 1) ? uniform(-0.5f, 1.5f) : 0.0f;
        int black = pick(-64, 64);
        // One round in five uses the hard threshold of equal levels. The others may also draw a
        // white up to 20 below black, which SetLevels then raises.
        int white = pick(0, 4) == 0 ? black : pick(black - 20, 300);
        const bool posterize = pick(0, 1);
        reference.table.SetLevels(black, white);
        // The table is built once and copied to the other rigs. The order in which these arguments
        // draw their random numbers is left to the compiler, so building per rig would draw
        // different settings.
        reference.table.Build(pick(0, 3) ? 1.0f : uniform(0.2f, 3.0f),
                              pick(0, 3) ? 1.0f : uniform(0.0f, 2.0f),
                              pick(0, 2) ? 1.0f : uniform(-0.5f, 3.0f), pick(0, 3) == 0,
                              posterize ? pick(1, 8) : 0, posterize ? pick(0, 9) : 0);
        reference.settings = settings;
        fast.settings = settings;
        fast.table = reference.table;
        scalar.settings = settings;
        scalar.table = reference.table;
        const bool masked = pick(0, 1);
        reference.mask = masked ? Mask(w, h) : Mask();
        if (masked)
            for (uint8_t& m : reference.mask.bytes)
                m = pick(0, 3) == 0 ? uint8_t(random()) : uint8_t(pick(0, 1) * 255);
        fast.mask = reference.mask;
        scalar.mask = reference.mask;

        Picture source(w, h, 3);
        source.FillRandom(random, true);
        // Keeps alpha and squeezes each colour channel into the 16 values from 48 to 63.
        if (pick(0, 2) == 0) // few distinct values, so that histograms have peaks
            for (uint32_t& p : source.pixels)
                p = (p & 0xFF0F0F0Fu) | 0x00303030u;
        // The guards go in last because the loop above runs over all stored pixels, padding
        // included.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = w; x < source.stride; ++x)
                source.At(x, y) = kGuard;
        // Copied before any pass runs, since transform 1 mirrors the source in place and each pass
        // must start from the same picture.
        Picture sourceForFast = source;
        Picture sourceForScalar = source;

        // The output padding of 2 differs from the source's 3, so a pass that used one surface's
        // row length for another would go wrong.
        reference.Run(Path::Reference, source, 2);
        fast.Run(Path::Fast, sourceForFast, 2);
        scalar.Run(Path::Fast, sourceForScalar, 2);
        const std::string what = "round " + std::to_string(round) + " mode " +
                                 std::to_string(settings.colorMode) + "/" +
                                 std::to_string(settings.histogramMode) + " transform " +
                                 std::to_string(settings.transform);
        ASSERT_EQ(fast.dest.pixels, reference.dest.pixels) << what;
        ASSERT_EQ(fast.half.pixels, reference.half.pixels) << what;
        ASSERT_EQ(sourceForFast.pixels, source.pixels) << what;
        // Equal pictures are not enough: if both passes wrote the same value past a row, the
        // comparison would hold, and only the guards would tell.
        ASSERT_TRUE(reference.dest.GuardsIntact() && reference.half.GuardsIntact()) << what;
        ASSERT_TRUE(fast.dest.GuardsIntact() && fast.half.GuardsIntact()) << what;
        for (int k = 0; k < 256; ++k) {
            ASSERT_EQ(fast.gathered.mSampleBin[k], reference.gathered.mSampleBin[k]) << what;
            ASSERT_EQ(fast.equalisation.mSampleBin[k], reference.equalisation.mSampleBin[k])
                << what;
        }
        ASSERT_EQ(fast.equalisation.mSampleCount, reference.equalisation.mSampleCount) << what;
        ASSERT_EQ(scalar.dest.pixels, reference.dest.pixels) << what;
        ASSERT_EQ(scalar.half.pixels, reference.half.pixels) << what;
        ASSERT_EQ(sourceForScalar.pixels, source.pixels) << what;
        // Comparing bytes is stricter than the float comparison above: 0.0 and -0.0 would count as
        // different.
        ASSERT_EQ(0, std::memcmp(&scalar.equalisation, &reference.equalisation,
                                 sizeof(reference.equalisation)))
            << what;
    }
}

// Every even width up to 254, with and without the vector kernel, holds rolling the columns by
// an amount that splits the vector blocks: same bytes as the literal pass, nothing written past
// the end of a row.
TEST(QPixMappierPass, EveryWidthWritesItsRowsOnly)
{
    std::mt19937 random(254);
    for (int32_t width = 2; width <= 254; width += 2) {
        for (int32_t colorMode : {1, 2}) {
            // Index 0 is the literal pass, 1 the table-driven pass with its vector kernel, and 2
            // the same pass without it.
            PassRig rigs[3];
            rigs[2].fast.UseScalarOnly();
            const Path paths[3] = {Path::Reference, Path::Fast, Path::Fast};
            Picture sources[3];
            Picture source(width, 2, 5);
            source.FillRandom(random, true);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = width; x < source.stride; ++x)
                    source.At(x, y) = kGuard;
            for (int i = 0; i < 3; ++i) {
                rigs[i].settings.colorMode = colorMode;
                rigs[i].settings.tintColor = 0x00406080;
                // For width 100 this is 37, made even to 36, which splits a row into runs of 64
                // and 36 columns. Widths 2 and 4 get an offset of 0.
                rigs[i].settings.horizontalHold = 0.37f;
                // This transform also writes to the source, so the source's guards are checked
                // along with those of the two outputs.
                rigs[i].settings.transform = kQPixTransform_FlipMirrorInPlace;
                rigs[i].mask = Mask(width, 2, 40);
                rigs[i].table.Build(1.3f, 1.0f, 1.2f, false, 0, 0);
                sources[i] = source;
                rigs[i].Run(paths[i], sources[i], 3);
                ASSERT_TRUE(rigs[i].dest.GuardsIntact()) << "width " << width;
                ASSERT_TRUE(rigs[i].half.GuardsIntact()) << "width " << width;
                ASSERT_TRUE(sources[i].GuardsIntact()) << "width " << width;
            }
            for (int i = 1; i < 3; ++i) {
                ASSERT_EQ(rigs[i].dest.pixels, rigs[0].dest.pixels) << "width " << width;
                ASSERT_EQ(rigs[i].half.pixels, rigs[0].half.pixels) << "width " << width;
                ASSERT_EQ(sources[i].pixels, sources[0].pixels) << "width " << width;
            }
        }
    }
}
