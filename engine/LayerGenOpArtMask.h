// What the shape generator needs of a modulation mask: its value at a point given in fractions of
// its size, merged with a merge operator. The composite masks of the drawing kernel provide it.
#pragma once

#include "CoreGraphics/CGGeometry.h"

class LayerGenOpArtMask {
public:
    LayerGenOpArtMask() = default;
    LayerGenOpArtMask(const LayerGenOpArtMask&) = default;
    LayerGenOpArtMask& operator=(const LayerGenOpArtMask&) = default;
    virtual ~LayerGenOpArtMask() = default;

    // The value 0..1 at `point` (0..1 on both axes) merged with `op`; a negative operator uses the
    // mask's own merge operator.
    virtual float NormalSampleAtNormalCoord(CGPoint point, int op) const = 0;
};
