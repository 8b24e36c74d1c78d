// A composite mask of the drawing kernel seen as a generator modulation mask. The drawing kernel
// cannot derive from an engine type, so the modulators hand their masks to the generator through
// this view. It does not own the mask, which must outlive the draw.
#pragma once

#include "CoreG/CompositeMask.h"
#include "engine/LayerGenOpArtMask.h"

class LayerGenOpArtCompositeMask final : public LayerGenOpArtMask {
public:
    explicit LayerGenOpArtCompositeMask(const CoreGraphics::CompositeMask& mask) : mMask(&mask) {}

    float NormalSampleAtNormalCoord(CGPoint point, int op) const override
    {
        return mMask->NormalSampleAtNormalCoord(point, op);
    }

private:
    const CoreGraphics::CompositeMask* mMask;
};
