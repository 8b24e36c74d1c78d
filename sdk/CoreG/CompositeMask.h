// A composite mask: a screen mask and a shape mask, each with its own kind, parameters and
// opacity, merged by one operator into the composite's own bytes (its MaskContext base). The
// three masks always have one size.
//
// Owners fill in the fields and call Update whenever one changes; between updates the bytes are
// stable and may be shared as an image mask. Main thread only.
#pragma once

#include "CoreG/MaskContext.h"

namespace CoreGraphics {

class CompositeMask : public MaskContext {
public:
    CompositeMask() { SetMaskDefaults(); }
    ~CompositeMask() override;

    // The composite, then its shape and screen masks, at one size (all 0). False, reported, when
    // any cannot be made; Destruct clears a partly built composite.
    bool Construct(std::uint32_t inWidth, std::uint32_t inHeight);
    bool Construct(CGSize size);
    void Destruct();

    // Rebuilds all three masks at a new size and, when `update`, regenerates them. False, with
    // nothing changed, when the composite already has that size; false, reported, on failure.
    bool SetMaskDimensions(CGSize size, bool update);

    // Both kinds 0, both opacities 1, both parameter sets the defaults, operator 0.
    void SetMaskDefaults();

    // Regenerates the shape mask, then the screen mask, then merges screen (first) and shape
    // (second) into the composite's bytes. The merge's result.
    bool Update();
    // The merge alone, with `op`; 0 means mOperator.
    bool Merge(int op);

    // The composite's value (0..1) at a point given in fractions of the size (rows counted from
    // the first row in memory), from bilinear samples of the two masks; the bytes are not
    // touched. Note the operands: A is the shape sample and B the screen sample, the other way
    // round from Update, and an operator outside 1..11 gives the maximum. A negative operator
    // means mOperator.
    float NormalSampleAtNormalCoord(CGPoint point, int op) const;

    const MaskContext& ScreenContext() const { return mScreenContext; }
    const MaskContext& ShapeContext() const { return mShapeContext; }

    using Opacity = CoreGeometry::T_normal_value<CoreGeometry::T_clamped_value<float>>;

    int mScreenType = MaskScreen_None;
    Opacity mScreenOpacity;
    MaskParams mScreenParams;
    MaskContext mScreenContext;
    int mShapeType = MaskShape_None;
    Opacity mShapeOpacity;
    MaskParams mShapeParams;
    MaskContext mShapeContext;
    int mOperator = MaskOperator_Max;

private:
    bool ConstructSelf(std::uint32_t inWidth, std::uint32_t inHeight);
};

} // namespace CoreGraphics
