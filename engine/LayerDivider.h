// A two-colour divider: a square as wide as the surface, centred on it vertically, split from its
// left edge at a fraction of its width into a left and a right colour. On a wide surface the
// square reaches beyond the top and bottom, so that after a rotation it still covers the surface.
#pragma once

#include "engine/Layer.h"

class LayerDivider : public LayerBase {
public:
    LayerDivider() = default;

    // Fills the two parts; a colour whose alpha is 0 or less is not drawn at all.
    bool DrawWithExtentsSelf(CGContextRef in_context,
                             const CoreGeometry::rect_2D& surfaceRect) override;

    // Fraction of the width given to the left colour, 0..1 (values outside are taken as 0 or 1).
    float mPosition = 0;
    CoreGeometry::color_4D mLeftColor{0, 0, 0, 1};
    CoreGeometry::color_4D mRightColor{0, 0, 0, 1};
};
