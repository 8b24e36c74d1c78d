/*
 * Drives one frame through the pixel pass and keeps the smaller pyramid levels behind it.
 * ConstructForSurface sizes the mask and the reduced worlds to the source and builds the colour
 * table from the current parameters. Apply then checks the pictures, picks the modes, runs the
 * fast or the literal pass and derives the quarter, eighth and sixteenth levels from the half
 * level that the pass wrote. The two histograms carry state between frames, so what one pass
 * gathers shapes the equalisation of the next. ConstructForSurface has to come first, because a
 * pass without a half world is refused.
 */
#include "engine/QPixMappier.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"

namespace {

using QPixMappierPass::MaskPlane;
using QPixMappierPass::Surface32;

// The camera mask's bytes as the pass reads them (row 0 first in memory).
MaskPlane CameraMaskPlane(const CoreGraphics::CompositeMask& mask)
{
    const CoreGraphics::MaskKernels::Plane bytes = mask.MaskBytes();
    return {bytes.base, bytes.rowBytes, bytes.width, bytes.height};
}

// The pass's view of a 32-bit PixMap; an empty view for a null handle or a world not built.
Surface32 SurfaceOf(PixMap** pixMap)
{
    if (pixMap == nullptr || *pixMap == nullptr)
        return {};
    const PixMap& map = **pixMap;
    return {reinterpret_cast<uint8_t*>(map.baseAddr), ptrdiff_t(map.rowBytes),
            int32_t(map.bounds.right) - int32_t(map.bounds.left),
            int32_t(map.bounds.bottom) - int32_t(map.bounds.top)};
}

// A null handle counts as not 32-bit, so one test in Apply covers a missing picture as well as a
// wrong depth.
bool Is32Bit(PixMap** pixMap)
{
    return pixMap != nullptr && *pixMap != nullptr && (*pixMap)->pixelSize == 32;
}

// A verify report with a fixed expression text, for checks whose text names more than the code
// tests; yields `ok`.
bool Report(bool ok, const char* function, int line, const char* expression)
{
    // Function and line come from the caller, so the log points at the failed check and not at
    // this helper.
    if (!ok)
        _CoreMachDebugVerifyBody(function, __FILE__, line, expression);
    return ok;
}

// One reduction of the pyramid, `to` from `from`. The table-driven path copies exact halvings
// (which is what the bilinear resample gives there); anything else goes to the resample. A level
// whose world could not be made (reported when it was made) is skipped.
void Reduce(PixMap** to, PixMap** from, bool literal)
{
    if (to == nullptr || from == nullptr)
        return;
    const Surface32 dest = SurfaceOf(to);
    const Surface32 source = SurfaceOf(from);
    // Exact halving needs an even size at the larger level. A 640 by 360 source gives 320 by 180,
    // 160 by 90 and 80 by 45, all exact; the sixteenth level is 40 by 22, and since 45 is not 2 x
    // 22 that step goes to the resample.
    if (!literal && Is32Bit(to) && Is32Bit(from) && dest.base != nullptr &&
        source.base != nullptr && dest.width > 0 && dest.height > 0 &&
        source.width == 2 * dest.width && source.height == 2 * dest.height)
        QPixMappierPass::HalveExactly(dest, source);
    else
        QPixMap_Resize_ARGB32_Bilinear(to, from);
}

} // namespace

QPixMappier::QPixMappier()
    : mGamma(1.0f), mBrightness(1.0f), mContrast(1.0f), mTintColor(0), mInvertLuma(false),
      mPosterizeBins(0), mPosterizeAlphaBin(0), mFullResolution(nullptr), mBlackLevel(0),
      mWhiteLevel(255), mVerticalHold(0.0f), mHorizontalHold(0.0f), mfHistogramEqualization(true)
{
    // SetToDefault does not touch the colour table, so its levels, stretch and identity entries
    // are set here.
    mColorRemapTable.mBlackLevel = 0;
    mColorRemapTable.mWhiteLevel = 255;
    mColorRemapTable.mBlackWhiteStretch = 256.0f / 255.0f;
    mColorRemapTable.ResetIdentity();
    mPreviousHistogram.Clear();
    mCurrentHistogram.Clear();
    SetToDefault();
}

QPixMappier::~QPixMappier()
{
    mSixteenthWorld.Destruct();
    mEighthWorld.Destruct();
    mQuarterWorld.Destruct();
    mHalfWorld.Destruct();
}

// The black and white levels and the pyramid worlds also keep their state; only the parameters,
// the mask bytes and the histograms go back.
void QPixMappier::SetToDefault()
{
    mGamma = 1.0f;
    mBrightness = 1.0f;
    mContrast = 1.0f;
    mTintColor = 0;
    mInvertLuma = false;
    mPosterizeBins = 0;
    mPosterizeAlphaBin = 0;
    // Level 0 counts as missing in QPixMappier_GetMipMaps until the next pass or
    // SetFullResolutionPixMap names a destination.
    mFullResolution = nullptr;
    mMaskContext.SetMaskDefaults();
    mPreviousHistogram.Clear();
    mCurrentHistogram.Clear();
    mfHistogramEqualization = true;
    mVerticalHold = 0.0f;
    mHorizontalHold = 0.0f;
}

bool QPixMappier::IsSetToDefault() const
{
    // The comparison is exact, so a gamma of 1.001 already selects colour mode 1. The alpha bin,
    // the levels, the holds and the equalisation switch are not looked at.
    return mBrightness == 1.0f && mContrast == 1.0f && mGamma == 1.0f && mTintColor == 0 &&
           !mInvertLuma && mPosterizeBins == 0;
}

void QPixMappier::SetVerticalHorizontalHold(float vertical, float horizontal)
{
    mVerticalHold = vertical;
    mHorizontalHold = horizontal;
}

// A black level of -64 arrives as 4294967232, and the cast back to int restores it. The values go
// straight into the colour table, which is why they need no ConstructForSurface.
void QPixMappier::SetBlackLevelWhiteLevel(bool equalize, unsigned black, unsigned white)
{
    mfHistogramEqualization = equalize;
    // The callers pass signed levels (black -64..64) through unsigned parameters.
    mColorRemapTable.SetLevels(static_cast<int>(black), static_cast<int>(white));
}

void QPixMappier::ConstructForSurface(PixMap** hPixMap)
{
    if (!CoreVerify(hPixMap))
        return;
    const Surface32 source = SurfaceOf(hPixMap);
    const int32_t SourceWidth = source.width;
    const int32_t SourceHeight = source.height;
    mMaskContext.SetMaskDimensions(
        CGSizeMake(static_cast<CGFloat>(SourceWidth), static_cast<CGFloat>(SourceHeight)), true);

    // Only the half world is measured, because the four worlds are made and dropped as a group.
    // For a 640 by 480 source it must be 320 by 240; any other size drops all four.
    if (mHalfWorld.IsConstructed()) {
        const Point halfSize = mHalfWorld.Dimensions();
        if (halfSize.v != (SourceHeight >> 1) || halfSize.h != (SourceWidth >> 1)) {
            mHalfWorld.Destruct();
            mQuarterWorld.Destruct();
            mEighthWorld.Destruct();
            mSixteenthWorld.Destruct();
        }
    }
    if (!mHalfWorld.IsConstructed()) {
        // Point takes the vertical coordinate first, hence height before width, and holds 16-bit
        // values.
        auto size = [](int32_t width, int32_t height) {
            return Point{static_cast<SInt16>(height), static_cast<SInt16>(width)};
        };
        // A world that fails is reported and the others are still made.
        Report(mHalfWorld.Construct(size(SourceWidth >> 1, SourceHeight >> 1), k32ARGBPixelFormat),
               __func__, __LINE__,
               " code : mHalfWorld.Construct(QClasses::QPoint(SourceWidth>>1,SourceHeight>>1))");
        Report(
            mQuarterWorld.Construct(size(SourceWidth >> 2, SourceHeight >> 2), k32ARGBPixelFormat),
            __func__, __LINE__,
            " code : mQuarterWorld.Construct(QClasses::QPoint(SourceWidth>>2,SourceHeight>>2))");
        Report(
            mEighthWorld.Construct(size(SourceWidth >> 3, SourceHeight >> 3), k32ARGBPixelFormat),
            __func__, __LINE__,
            " code : mEighthWorld.Construct(QClasses::QPoint(SourceWidth>>3,SourceHeight>>3))");
        Report(
            mSixteenthWorld.Construct(size(SourceWidth >> 4, SourceHeight >> 4),
                                      k32ARGBPixelFormat),
            __func__, __LINE__,
            " code : mSixteenthWorld.Construct(QClasses::QPoint(SourceWidth>>4,SourceHeight>>4))");
    }
    // Rebuilt even when the size is unchanged, since a change of gamma or posterize comes through
    // here as well.
    mColorRemapTable.Build(mGamma, mBrightness, mContrast, mInvertLuma, mPosterizeBins,
                           mPosterizeAlphaBin);
}

void QPixMappier::ApplyOperators(PixMap** hDest, PixMap** hPixMap, QPixTransform transform)
{
    Apply<false>(hDest, hPixMap, transform);
}

void QPixMappier::ApplyOperatorsReference(PixMap** hDest, PixMap** hPixMap, QPixTransform transform)
{
    Apply<true>(hDest, hPixMap, transform);
}

template <bool Literal>
void QPixMappier::Apply(PixMap** hDest, PixMap** hPixMap, QPixTransform transform)
{
    if (!CoreVerify(hDest) || !CoreVerify(hPixMap))
        return;
    // Only the handle is kept, so the caller's picture has to outlive its use as level 0. It is
    // recorded before the checks below, hence also when they refuse the pass.
    mFullResolution = hDest;

    QPixMappierPass::Settings settings;
    // With cleared histograms there are no samples to equalise with, so that pass runs in mode 0
    // and only gathers them.
    settings.histogramMode =
        (mCurrentHistogram.mSampleCount != 0.0f && mfHistogramEqualization) ? 1 : 0;
    const bool operatorsActive = !IsSetToDefault();
    // A tint alone makes IsSetToDefault false, so a nonzero tint leads to mode 2 whatever the
    // other parameters are.
    settings.colorMode = operatorsActive ? (mTintColor != 0 ? 2 : 1) : 0;
    settings.transform = transform;
    settings.tintColor = mTintColor;
    settings.verticalHold = mVerticalHold;
    settings.horizontalHold = mHorizontalHold;

    // Nothing is written unless every picture is 32-bit and the sizes fit one another.
    PixMap** hHalf = mHalfWorld.GetPixMapHandle();
    // The half level is tested with the others because the pass writes it in the same sweep as the
    // destination.
    if (!CoreVerify(Is32Bit(hDest) && Is32Bit(hPixMap) && Is32Bit(hHalf)))
        return;
    const Surface32 dest = SurfaceOf(hDest);
    const Surface32 source = SurfaceOf(hPixMap);
    const Surface32 half = SurfaceOf(hHalf);
    const MaskPlane mask = CameraMaskPlane(mMaskContext);
    // The fast pass addresses rows, half rows and mask bytes without bounds checks of its own and
    // relies on this test.
    if (!QPixMappierPass::SurfacesAgree(dest, source, half, mask))
        return;

    if constexpr (Literal)
        QPixMappierPass::ReferencePass(settings, mColorRemapTable, mPreviousHistogram,
                                       mCurrentHistogram, dest, source, half, mask);
    else
        mFastPass.Run(settings, mColorRemapTable, mPreviousHistogram, mCurrentHistogram, dest,
                      source, half, mask);

    // The order matters: each level is read from the one just written. Made before the quarter
    // level, the eighth would still show the frame before.
    Reduce(mQuarterWorld.GetPixMapHandle(), hHalf, Literal);
    Reduce(mEighthWorld.GetPixMapHandle(), mQuarterWorld.GetPixMapHandle(), Literal);
    Reduce(mSixteenthWorld.GetPixMapHandle(), mEighthWorld.GetPixMapHandle(), Literal);
}

bool QPixMappier_GetMipMaps(const QPixMappier& inPixMappier, PixMap** (&pixMapLevels)[4])
{
    pixMapLevels[0] = inPixMappier.mFullResolution;
    pixMapLevels[1] = inPixMappier.mHalfWorld.GetPixMapHandle();
    pixMapLevels[2] = inPixMappier.mQuarterWorld.GetPixMapHandle();
    pixMapLevels[3] = inPixMappier.mEighthWorld.GetPixMapHandle();
    // The results are joined with &= and not with a short-circuit test, so that each missing level
    // gets its own report before the summary one.
    bool valid = Report(pixMapLevels[0] != nullptr, __func__, __LINE__,
                        " code : pixMapLevels[ShapePixMapMipMap::MipMapLevel_0]=inPixMappier."
                        "mFullResolution");
    valid &= Report(pixMapLevels[1] != nullptr, __func__, __LINE__,
                    " code : pixMapLevels[ShapePixMapMipMap::MipMapLevel_1]=inPixMappier."
                    "mHalfWorld.GetPixMapHandle()");
    valid &= Report(pixMapLevels[2] != nullptr, __func__, __LINE__,
                    " code : pixMapLevels[ShapePixMapMipMap::MipMapLevel_2]=inPixMappier."
                    "mQuarterWorld.GetPixMapHandle()");
    valid &= Report(pixMapLevels[3] != nullptr, __func__, __LINE__,
                    " code : pixMapLevels[ShapePixMapMipMap::MipMapLevel_3]=inPixMappier."
                    "mEighthWorld.GetPixMapHandle()");
    return Report(valid, __func__, __LINE__,
                  " code : ShapePixMapMipMap::PixMapMipMap_IsValid(pixMapLevels)");
}
