// Echo settings of the shape generator: each cell's shape may be drawn again several times, each
// echo i stepping its opacity, size, rotation, position and stroke by i times a factor. Every
// factor at 0.5 leaves the echoes identical to the cell; echo 0 is always the cell itself.
#pragma once

#include "CoreG/Shape.h"

namespace CoreGraphics {
class ShapeBase;
}

struct ShapeRepeats {
    // Only echo 0 is drawn while set.
    bool mStop = false;
    // Echoes 0 to mRepeatCount are drawn.
    int mRepeatCount = 0;
    // Factors 0..1; 0.5 changes nothing.
    float mOpacity = 0.5f;       // fill alpha
    float mScale = 0.5f;         // size
    float mAngle = 0.5f;         // rotation
    float mOffsetX = 0.5f;       // horizontal shift
    float mOffsetY = 0.5f;       // vertical shift
    float mOffsetTheta = 0.5f;   // direction of the polar shift
    float mOffsetRadius = 0.5f;  // length of the polar shift
    float mStrokeWidth = 0.5f;   // stroke width
    float mStrokeOpacity = 0.5f; // stroke alpha

    explicit ShapeRepeats(int count) : mRepeatCount(count) {}

    // The rect of echo i of a cell whose shape rect is `rect`, and the draw settings changed for
    // it. A change is made only when its amount is at least 0.001 in size. The size step goes
    // through the shape's LegacySizeMapHack when the shape has one.
    CoreGeometry::rect_2D Iterate(int i, const CoreGeometry::rect_2D& rect,
                                  const CoreGraphics::Shape& shape,
                                  CoreGraphics::Shape::DrawWith& drawWith) const;
    // The same for a shape whose ShapeBase (null where it is none) the caller already has: a
    // cell's echoes are of one shape, and the look-up would be made again for each.
    CoreGeometry::rect_2D Iterate(int i, const CoreGeometry::rect_2D& rect,
                                  const CoreGraphics::ShapeBase* base,
                                  CoreGraphics::Shape::DrawWith& drawWith) const;
};
