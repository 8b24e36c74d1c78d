/*
 * Keeps a shape mask and a screen mask at the composite's own size and merges them into the
 * composite's bytes. Construct or SetMaskDimensions builds all three; Update then redraws both
 * masks and merges them, while Merge reuses them as last drawn. NormalSampleAtNormalCoord works
 * out one merged value straight from the two masks.
 */
#include "CoreG/CompositeMask.h"

#include "CoreG/MaskContextVerify.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>

namespace CoreGraphics {

CompositeMask::~CompositeMask()
{
    Destruct();
}

bool CompositeMask::Construct(std::uint32_t inWidth, std::uint32_t inHeight)
{
    if (!MaskContext::Construct(inWidth, inHeight))
        return false;
    bool fOk;
    return CompositeVerify(fOk = ConstructSelf(inWidth, inHeight));
}

bool CompositeMask::Construct(CGSize size)
{
    return Construct(SaturatingCast<std::uint32_t>(size.width),
                     SaturatingCast<std::uint32_t>(size.height));
}

bool CompositeMask::ConstructSelf(std::uint32_t inWidth, std::uint32_t inHeight)
{
    return CompositeVerify(mShapeContext.Construct(inWidth, inHeight)) &&
           CompositeVerify(mScreenContext.Construct(inWidth, inHeight));
}

void CompositeMask::Destruct()
{
    mShapeContext.Destruct();
    mScreenContext.Destruct();
    // Qualified, because the plain name would call this method again.
    MaskContext::Destruct();
}

bool CompositeMask::SetMaskDimensions(CGSize size, bool update)
{
    if (IsConstructed()) {
        // The comparison is exact, so a size with a fraction never matches and rebuilds the masks
        // at each call.
        if (IsConstructedSize(size))
            return false;
        Destruct();
    }
    bool fReconstructed;
    if (!CompositeVerify(fReconstructed = Construct(size))) {
        return false;
    }
    if (update && !CompositeVerify(fReconstructed = Update()))
        return false;
    return true;
}

void CompositeMask::SetMaskDefaults()
{
    mScreenType = MaskScreen_None;
    mShapeType = MaskShape_None;
    // A default-made Opacity holds 0, so full strength has to be set.
    mScreenOpacity = Opacity(1.0f);
    mShapeOpacity = Opacity(1.0f);
    mScreenParams.MakeDefault();
    mShapeParams.MakeDefault();
    mOperator = MaskOperator_Max;
}

bool CompositeMask::Update()
{
    // Both masks are redrawn before the merge, so that it combines the current kinds and
    // parameters.
    mShapeContext.MakeMaskShape(mShapeType, mShapeParams);
    mScreenContext.MakeMaskScreen(mScreenType, mScreenParams);
    return MaskContext::Merge(mScreenContext, mScreenOpacity, mShapeContext, mShapeOpacity,
                              mOperator);
}

bool CompositeMask::Merge(int op)
{
    if (op == 0)
        op = mOperator;
    return MaskContext::Merge(mScreenContext, mScreenOpacity, mShapeContext, mShapeOpacity, op);
}

float CompositeMask::NormalSampleAtNormalCoord(CGPoint point, int op) const
{
    // Unlike in Merge, 0 does not select mOperator here: it falls through to the maximum below.
    if (op < 0)
        op = mOperator;
    const std::int32_t a = mShapeType == MaskShape_None
                               ? 0
                               : mShapeContext.SafeGetPixel_BilinearInterpolatedSampleGrey(
                                     point.x, point.y, mShapeOpacity);
    const std::int32_t b = mScreenType == MaskScreen_None
                               ? 0
                               : mScreenContext.SafeGetPixel_BilinearInterpolatedSampleGrey(
                                     point.x, point.y, mScreenOpacity);
    // Stored designs rely on this operand order and on the maximum for unknown operators.
    const int sampleOp = op >= 1 && op <= MaskOperator_InverseB ? op : MaskOperator_Max;
    // For example, samples of 51 and 204 under the maximum give 204 / 255 = 0.8.
    return static_cast<float>(MaskKernels::MergeOperator(sampleOp, a, b)) / 255.0f;
}

} // namespace CoreGraphics
