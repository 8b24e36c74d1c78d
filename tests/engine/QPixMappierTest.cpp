// The pixel processor over pixel worlds: mode choice, the pyramid, checks before writing, and the
// table-driven pass against the literal one across every level of the pyramid.
#include "engine/QPixMappier.h"

#include "QPixMappierTestSupport.h"

#include "CoreX/CoreMachDebug.h"
#include "TestSupport.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace QPixMappierTest;

namespace {

// Point holds the vertical value first, so the arguments swap places: SizeOf(64, 32) gives v = 32
// and h = 64. Both are narrowed to 16 bits, so sizes must stay below 32768.
Point SizeOf(int32_t width, int32_t height)
{
    return Point{SInt16(height), SInt16(width)};
}

// The pixel rows of a 32-bit world, without row padding.
std::vector<uint32_t> PixelsOf(PixMap** pixMap)
{
    std::vector<uint32_t> pixels;
    // A null handle reads as an empty picture. Levels relies on this for a level whose world could
    // not be made.
    if (pixMap == nullptr)
        return pixels;
    const PixMap& map = **pixMap;
    const int32_t width = map.bounds.right - map.bounds.left;
    const int32_t height = map.bounds.bottom - map.bounds.top;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stepped by rowBytes rather than by width times 4, since a world may pad its
        // rows. The padding never reaches the result, so two worlds with different padding still
        // compare equal.
        const auto* row =
            reinterpret_cast<const uint8_t*>(map.baseAddr) + ptrdiff_t(y) * map.rowBytes;
        for (int32_t x = 0; x < width; ++x)
            pixels.push_back(PixelARGB::LoadAt(row, x));
    }
    return pixels;
}

// Calls pixel once for each position, left to right and top to bottom, so a callback that draws
// from a random generator gives a repeatable picture. The handle must not be null, and the world
// must have 32-bit pixels because each store writes a whole ARGB word.
void Fill(PixMap** pixMap, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    const PixMap& map = **pixMap;
    const int32_t width = map.bounds.right - map.bounds.left;
    const int32_t height = map.bounds.bottom - map.bounds.top;
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(map.baseAddr) + ptrdiff_t(y) * map.rowBytes;
        for (int32_t x = 0; x < width; ++x)
            PixelARGB::StoreAt(row, x, pixel(x, y));
    }
}

// Every level of the pyramid after the last pass.
std::vector<std::vector<uint32_t>> Levels(const QPixMappier& processor)
{
    // Entry 0 is read through mFullResolution, which is still null until a pass has gone through;
    // entries 1 to 4 come from worlds the processor itself holds. Call this while the pass's
    // destination world is still alive.
    return {PixelsOf(processor.mFullResolution), PixelsOf(processor.mHalfWorld.GetPixMapHandle()),
            PixelsOf(processor.mQuarterWorld.GetPixMapHandle()),
            PixelsOf(processor.mEighthWorld.GetPixMapHandle()),
            PixelsOf(processor.mSixteenthWorld.GetPixMapHandle())};
}

std::string LogText()
{
    // The file is read afresh on each call, so a search also sees what was logged since the
    // previous one.
    return TessamoTest::ReadFile(CoreMachDebugLogFilePath());
}

} // namespace

TEST(QPixMappier, StartsAtItsDefaults)
{
    QPixMappier processor;
    EXPECT_TRUE(processor.IsSetToDefault());
    EXPECT_TRUE(processor.mfHistogramEqualization);
    EXPECT_EQ(processor.mColorRemapTable.mBlackLevel, 0);
    EXPECT_EQ(processor.mColorRemapTable.mWhiteLevel, 255);
    // Exact float equality is meant here: the expected value is the same single-precision
    // quotient, about 1.0039.
    EXPECT_EQ(processor.mColorRemapTable.mBlackWhiteStretch, 256.0f / 255.0f);
    EXPECT_EQ(processor.mCurrentHistogram.mSampleCount, 0.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(processor.mColorRemapTable.mTable[i], float(i));

    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no std::function.
    struct Case {
        const char* what;
        void (*change)(QPixMappier&);
    };
    const Case cases[] = {
        {"gamma", [](QPixMappier& p) { p.mGamma = 0.9f; }},
        {"brightness", [](QPixMappier& p) { p.mBrightness = 1.1f; }},
        {"contrast", [](QPixMappier& p) { p.mContrast = 2.0f; }},
        {"tint", [](QPixMappier& p) { p.mTintColor = 0x10; }},
        {"invert", [](QPixMappier& p) { p.mInvertLuma = true; }},
        {"posterize", [](QPixMappier& p) { p.mPosterizeBins = 2; }},
    };
    for (const Case& c : cases) {
        // A new processor for each case, so that the one changed setting alone has to turn
        // IsSetToDefault false, and SetToDefault has to restore that same setting.
        QPixMappier changed;
        c.change(changed);
        EXPECT_FALSE(changed.IsSetToDefault()) << c.what;
        changed.SetToDefault();
        EXPECT_TRUE(changed.IsSetToDefault()) << c.what;
    }
}

// Equalising takes its table from the histogram of an earlier pass. The first pass therefore only
// counts its samples, and the second, over the same picture, is the first to spread the levels.
TEST(QPixMappier, FirstPassNeverEqualises)
{
    const int32_t w = 16, h = 8;
    QGWorld source(SizeOf(w, h), k32ARGBPixelFormat);
    QGWorld dest(SizeOf(w, h), k32ARGBPixelFormat);
    // A dark picture, so that equalising would spread it.
    Fill(source.GetPixMapHandle(), [](int32_t x, int32_t y) {
        // The grey runs from 0 at the first pixel to 15 + 7 = 22 at the last, so most of the range
        // above it is free for equalising to spread into.
        const uint32_t v = uint32_t(x + y);
        return PixelARGB::Make(255, v, v, v);
    });
    const std::vector<uint32_t> original = PixelsOf(source.GetPixMapHandle());

    QPixMappier processor;
    processor.ConstructForSurface(source.GetPixMapHandle());
    processor.ApplyOperators(dest.GetPixMapHandle(), source.GetPixMapHandle(),
                             kQPixTransform_Direct);
    EXPECT_EQ(PixelsOf(dest.GetPixMapHandle()), original) << "no table yet: the levels come back";
    // All 16 x 8 = 128 pixels are counted, although the pass changed none of them.
    EXPECT_EQ(processor.mCurrentHistogram.mSampleCount, float(w * h));

    processor.ApplyOperators(dest.GetPixMapHandle(), source.GetPixMapHandle(),
                             kQPixTransform_Direct);
    const std::vector<uint32_t> equalised = PixelsOf(dest.GetPixMapHandle());
    EXPECT_NE(equalised, original);
    // The last pixel holds level 22, the highest in the picture, so it must land on 255.
    EXPECT_EQ(PixelARGB::Red(equalised.back()), 255u) << "the brightest level spreads to white";

    // A histogram is available by now, so only the false flag can bring the original back; 0 and
    // 255 are the levels a new processor starts with.
    processor.SetBlackLevelWhiteLevel(false, 0, 255);
    processor.ApplyOperators(dest.GetPixMapHandle(), source.GetPixMapHandle(),
                             kQPixTransform_Direct);
    EXPECT_EQ(PixelsOf(dest.GetPixMapHandle()), original) << "equalisation off";
}

TEST(QPixMappier, PyramidOfAConstantPictureIsConstant)
{
    QGWorld source(SizeOf(64, 32), k32ARGBPixelFormat);
    QGWorld dest(SizeOf(64, 32), k32ARGBPixelFormat);
    // Four different channel values, so a pass that swapped two channels would be noticed, and an
    // alpha below 255 shows that it is kept as well.
    const uint32_t colour = PixelARGB::Make(200, 10, 120, 250);
    Fill(source.GetPixMapHandle(), [&](int32_t, int32_t) { return colour; });
    QPixMappier processor;
    processor.SetBlackLevelWhiteLevel(false, 0, 255);
    processor.ConstructForSurface(source.GetPixMapHandle());
    // With a single colour the flip cannot show, so any difference below comes from the colour
    // path or the halving.
    processor.ApplyOperators(dest.GetPixMapHandle(), source.GetPixMapHandle(), kQPixTransform_Flip);

    const auto levels = Levels(processor);
    // Each level halves both sides, a quarter of the pixels: 2048, 512, 128, 32 and 8.
    const size_t wantSizes[5] = {64 * 32, 32 * 16, 16 * 8, 8 * 4, 4 * 2};
    for (int level = 0; level < 5; ++level) {
        // The count is asserted first because an empty level would pass the pixel loop without a
        // single comparison.
        ASSERT_EQ(levels[level].size(), wantSizes[level]) << "level " << level;
        for (uint32_t p : levels[level])
            ASSERT_EQ(p, colour) << "level " << level;
    }
    PixMap** mipMaps[4];
    EXPECT_TRUE(QPixMappier_GetMipMaps(processor, mipMaps));
    // Slot 0 is the caller's destination itself, not a copy, so the list is of use only while that
    // world lives. Four levels are handed out; the sixteenth is not among them.
    EXPECT_EQ(mipMaps[0], dest.GetPixMapHandle());
    EXPECT_EQ(mipMaps[3], processor.mEighthWorld.GetPixMapHandle());
}

TEST(QPixMappier, RefusesPicturesThatDoNotFit)
{
    QGWorld source(SizeOf(32, 16), k32ARGBPixelFormat);
    QGWorld bigger(SizeOf(64, 32), k32ARGBPixelFormat);
    QGWorld dest(SizeOf(64, 32), k32ARGBPixelFormat);
    QGWorld grey(SizeOf(64, 32), k8IndexedGrayPixelFormat);
    Fill(source.GetPixMapHandle(), [](int32_t, int32_t) { return PixelARGB::Make(255, 1, 2, 3); });
    Fill(bigger.GetPixMapHandle(), [](int32_t, int32_t) { return PixelARGB::Make(255, 4, 5, 6); });
    Fill(dest.GetPixMapHandle(), [](int32_t, int32_t) { return kGuard; });

    QPixMappier processor;
    PixMap** mipMaps[4];
    // Nothing has been constructed or drawn yet, so there are no levels to hand out.
    EXPECT_FALSE(QPixMappier_GetMipMaps(processor, mipMaps));
    EXPECT_NE(LogText().find(" code : ShapePixMapMipMap::PixMapMipMap_IsValid(pixMapLevels)"),
              std::string::npos);

    processor.ConstructForSurface(nullptr);
    EXPECT_NE(LogText().find(" code : hPixMap"), std::string::npos);
    processor.ConstructForSurface(source.GetPixMapHandle());
    processor.ApplyOperators(nullptr, source.GetPixMapHandle(), kQPixTransform_Flip);
    EXPECT_NE(LogText().find(" code : hDest"), std::string::npos);
    // The null destination is refused before the full-resolution handle is set.
    EXPECT_EQ(processor.mFullResolution, nullptr);

    const std::vector<uint32_t> untouched = PixelsOf(dest.GetPixMapHandle());
    // A source of another size than the pyramid was built for, a destination too small, a
    // destination of another pixel size: nothing is written anywhere.
    processor.ApplyOperators(dest.GetPixMapHandle(), bigger.GetPixMapHandle(), kQPixTransform_Flip);
    // The 32 x 16 source world serves as the destination that is too small. Its red is 1 and the
    // bigger picture's is 4, so the check of its first pixel below would reveal a write.
    processor.ApplyOperators(source.GetPixMapHandle(), bigger.GetPixMapHandle(),
                             kQPixTransform_Flip);
    // Here the source fits the pyramid and the grey world is large enough, which leaves the pixel
    // size as the reason to refuse.
    processor.ApplyOperators(grey.GetPixMapHandle(), source.GetPixMapHandle(), kQPixTransform_Flip);
    EXPECT_EQ(PixelsOf(dest.GetPixMapHandle()), untouched);
    EXPECT_EQ(PixelARGB::Red(PixelsOf(source.GetPixMapHandle())[0]), 1u);
    // The refused calls must not count samples either, or a later pass would equalise from a
    // picture that was never drawn.
    EXPECT_EQ(processor.mCurrentHistogram.mSampleCount, 0.0f);

    // Built for the new size, the same call goes through.
    processor.ConstructForSurface(bigger.GetPixMapHandle());
    // This is the first pass to go through, so equalisation, though on, has no table yet and the
    // colours come back unchanged.
    processor.ApplyOperators(dest.GetPixMapHandle(), bigger.GetPixMapHandle(), kQPixTransform_Flip);
    EXPECT_EQ(PixelsOf(dest.GetPixMapHandle()), PixelsOf(bigger.GetPixMapHandle()));
}

// Random pictures and settings, frame after frame, through the table-driven and the literal pass
// of two processors: every level of the pyramid and both histograms identical.
TEST(QPixMappier, FastPyramidMatchesReference)
{
    // Fixed seed, so a failing round can be run again with the same pictures.
    std::mt19937 random(4101);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // 96 x 64 halves evenly down to 6 x 4. 34 x 18 becomes 17 x 9 and 50 x 126 becomes 25 x 63, so
    // their next levels start from odd sides.
    const Point sizes[] = {SizeOf(96, 64), SizeOf(34, 18), SizeOf(50, 126)};
    // Both processors live through all the rounds, so state they keep between passes has to agree
    // as well.
    QPixMappier fast;
    QPixMappier reference;
    for (int round = 0; round < 36; ++round) {
        // Twelve rounds for each size: 0 to 11, 12 to 23 and 24 to 35. More rounds need more
        // sizes, or the index runs past the array.
        const Point size = sizes[round / 12];
        QGWorld source(size, k32ARGBPixelFormat);
        QGWorld destFast(size, k32ARGBPixelFormat);
        QGWorld destReference(size, k32ARGBPixelFormat);
        Picture picture(size.h, size.v);
        picture.FillRandom(random, true);
        Fill(source.GetPixMapHandle(), [&](int32_t x, int32_t y) { return picture.At(x, y); });
        // The reference pass reads its own copy, so the comparison of the two sources after the
        // passes shows whether one of them altered its input.
        QGWorld sourceCopy(size, k32ARGBPixelFormat);
        Fill(sourceCopy.GetPixMapHandle(), [&](int32_t x, int32_t y) { return picture.At(x, y); });

        for (QPixMappier* p : {&fast, &reference}) {
            // Seeded by the round alone, so both processors draw the same settings and mask. Take
            // settings from this generator, not from the outer one, which would give each
            // processor different values.
            std::mt19937 same{uint32_t(round)};
            auto pickSame = [&](int lo, int hi) {
                return std::uniform_int_distribution<int>(lo, hi)(same);
            };
            // Two times in three gamma stays at 1; otherwise it lies between 0.5 and 2.5. Keeping
            // many settings neutral lets rounds exercise different mixes of operators.
            p->mGamma = pickSame(0, 2) ? 1.0f : 0.5f + float(pickSame(0, 20)) / 10.0f;
            p->mBrightness = pickSame(0, 2) ? 1.0f : float(pickSame(0, 20)) / 10.0f;
            p->mContrast = pickSame(0, 2) ? 1.0f : float(pickSame(0, 30)) / 10.0f;
            p->mTintColor = pickSame(0, 2) ? 0u : uint32_t(same()) & 0x00FFFFFF;
            p->mInvertLuma = pickSame(0, 4) == 0;
            p->mPosterizeBins = pickSame(0, 1) ? 0 : pickSame(1, 8);
            p->mPosterizeAlphaBin = pickSame(0, 9);
            // Black may be negative and is passed as its unsigned wrap. White equals black in at
            // least one round in five on average, a range of no width, and is never below it.
            const int black = pickSame(-64, 64);
            p->SetBlackLevelWhiteLevel(
                pickSame(0, 3) != 0, unsigned(black),
                unsigned(pickSame(0, 4) == 0 ? black : pickSame(black, 255)));
            p->SetVerticalHorizontalHold(pickSame(0, 1) ? 0.0f : float(pickSame(0, 30)) / 20.0f,
                                         pickSame(0, 1) ? 0.0f : float(pickSame(0, 30)) / 20.0f);
            p->ConstructForSurface(source.GetPixMapHandle());
            if (pickSame(0, 1)) {
                // The plane is a view of the processor's own mask, so writing through Row changes
                // the mask that the next pass uses.
                const CoreGraphics::MaskKernels::Plane plane = p->mMaskContext.MaskBytes();
                for (int32_t y = 0; y < plane.height; ++y)
                    for (int32_t x = 0; x < plane.width; ++x)
                        plane.Row(y)[x] = uint8_t(same());
            } else {
                p->SetMaskDefaults();
            }
        }
        // Drawn once, outside the loop over the processors, so both passes get the same transform.
        const QPixTransform transform = QPixTransform(pick(0, 2));
        fast.ApplyOperators(destFast.GetPixMapHandle(), source.GetPixMapHandle(), transform);
        reference.ApplyOperatorsReference(destReference.GetPixMapHandle(),
                                          sourceCopy.GetPixMapHandle(), transform);
        const std::string what = "round " + std::to_string(round);
        const auto fastLevels = Levels(fast);
        const auto referenceLevels = Levels(reference);
        for (int level = 0; level < 5; ++level)
            ASSERT_EQ(fastLevels[level], referenceLevels[level]) << what << " level " << level;
        ASSERT_EQ(PixelsOf(source.GetPixMapHandle()), PixelsOf(sourceCopy.GetPixMapHandle()))
            << what;
        // Compared as bytes, so the floats must agree to the last bit; even 0 against -0 would
        // fail.
        ASSERT_EQ(0, std::memcmp(&fast.mCurrentHistogram, &reference.mCurrentHistogram,
                                 sizeof(QPixMappierHistogram)))
            << what;
        ASSERT_EQ(0, std::memcmp(&fast.mPreviousHistogram, &reference.mPreviousHistogram,
                                 sizeof(QPixMappierHistogram)))
            << what;
    }
}

// Halving a level exactly gives the bilinear resample's bytes, at every size the pyramid meets.
TEST(QPixMappier, ExactHalvingMatchesTheBilinearResample)
{
    std::mt19937 random(2105);
    // These are the target sizes. 1 x 1 is the smallest possible, from a 2 x 2 source, and 3 x 2
    // and 17 x 9 have odd sides.
    const Point halves[] = {SizeOf(1, 1), SizeOf(3, 2), SizeOf(17, 9), SizeOf(160, 120),
                            SizeOf(40, 30)};
    for (const Point& half : halves) {
        // The source is made from the target, so it is exactly twice as large in both directions,
        // the only ratio this test gives HalveExactly.
        const Point full = SizeOf(half.h * 2, half.v * 2);
        QGWorld source(full, k32ARGBPixelFormat);
        QGWorld resampled(half, k32ARGBPixelFormat);
        QGWorld copied(half, k32ARGBPixelFormat);
        // All 32 bits are random, so alpha is halved and compared like the colours.
        Fill(source.GetPixMapHandle(), [&](int32_t, int32_t) { return uint32_t(random()); });
        QPixMap_Resize_ARGB32_Bilinear(resampled.GetPixMapHandle(), source.GetPixMapHandle());
        // Describes a world's pixels without owning them: base address, row step in bytes, width,
        // height. The world must outlive the surface.
        auto surface = [](PixMap** map) {
            return QPixMappierPass::Surface32{reinterpret_cast<uint8_t*>((*map)->baseAddr),
                                              (*map)->rowBytes,
                                              (*map)->bounds.right - (*map)->bounds.left,
                                              (*map)->bounds.bottom - (*map)->bounds.top};
        };
        QPixMappierPass::HalveExactly(surface(copied.GetPixMapHandle()),
                                      surface(source.GetPixMapHandle()));
        EXPECT_EQ(PixelsOf(copied.GetPixMapHandle()), PixelsOf(resampled.GetPixMapHandle()))
            << half.h << "x" << half.v;
    }
}

// A picture too small for the lower levels: those worlds cannot be made; the pass and the levels
// that exist still work, and the mip-map request reports the missing level.
TEST(QPixMappier, SmallPictureLacksTheLowerLevels)
{
    // 6 x 4 shrinks to 3 x 2 and then 1 x 1; the eighth would be 6 >> 3 = 0 by 4 >> 3 = 0, which
    // cannot be made.
    QGWorld source(SizeOf(6, 4), k32ARGBPixelFormat);
    QGWorld dest(SizeOf(6, 4), k32ARGBPixelFormat);
    const uint32_t colour = PixelARGB::Make(255, 1, 2, 3);
    Fill(source.GetPixMapHandle(), [&](int32_t, int32_t) { return colour; });
    QPixMappier processor;
    processor.ConstructForSurface(source.GetPixMapHandle());
    EXPECT_NE(
        LogText().find(
            " code : mEighthWorld.Construct(QClasses::QPoint(SourceWidth>>3,SourceHeight>>3))"),
        std::string::npos);
    processor.ApplyOperators(dest.GetPixMapHandle(), source.GetPixMapHandle(), kQPixTransform_Flip);
    const auto levels = Levels(processor);
    // The expected counts are 6 x 4 = 24, 3 x 2 = 6 and a single pixel.
    EXPECT_EQ(levels[0], std::vector<uint32_t>(24, colour));
    EXPECT_EQ(levels[1], std::vector<uint32_t>(6, colour));
    EXPECT_EQ(levels[2], std::vector<uint32_t>(1, colour));
    EXPECT_TRUE(levels[3].empty());
    PixMap** mipMaps[4];
    // The array starts uninitialised, so the null in slot 3 must have been written by the call.
    // Even on false the slots are filled in, with null marking the missing level.
    EXPECT_FALSE(QPixMappier_GetMipMaps(processor, mipMaps));
    EXPECT_EQ(mipMaps[2], processor.mQuarterWorld.GetPixMapHandle());
    EXPECT_EQ(mipMaps[3], nullptr);
}
