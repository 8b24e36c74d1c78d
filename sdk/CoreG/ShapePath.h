// A shape whose outline is one path, built once when the shape is constructed and then filled,
// stroked or both on every draw.
#pragma once

#include "CoreG/ShapeBase.h"
#include "CoreGraphics/CGPath.h"

namespace CoreGraphics {

class ShapePath : public ShapeBase {
public:
    ~ShapePath() override = default;

    // The base box grown by the draw's stroke width (half on each side) when it is above 0.
    bool GetBoundingBox(const DrawWith& with, const CoreGeometry::rect_2D& rect,
                        CoreGeometry::rect_2D& out) const override;

    // The path as built (null before), centred on the origin at the nominal size. Owned by the
    // shape.
    CGPathRef GetPath() const { return mPath.get(); }

protected:
    ShapePath() = default;

    bool IsConstructedSelf() const override { return mPath != nullptr; }
    // The path's box, curve control points included.
    CoreGeometry::rect_2D GetNaturalBoundsSelf() const override;
    // The stroke is on when the stroke width and the stroke alpha are above 0. A fill alpha
    // above 0 fills (and strokes when on); otherwise only the stroke, or nothing, is drawn.
    void DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with) override;

    virtual void DrawFilledStrokedAtZeroZero(CGContextRef context, const DrawWith& with);
    virtual void DrawFilledAtZeroZero(CGContextRef context, const DrawWith& with);
    virtual void DrawStrokedAtZeroZero(CGContextRef context, const DrawWith& with);
    // Fill colour = the draw's fill colour.
    virtual void SetFilledParams(CGContextRef context, const DrawWith& with);
    // Stroke colour and line width from the draw, round caps and round joins.
    virtual void SetStrokeParams(CGContextRef context, const DrawWith& with);

    // Takes over a newly built path (null leaves the shape unconstructed).
    void SetPath(CGPathRef path) { mPath.reset(path); }

private:
    CGPathOwner mPath;
};

} // namespace CoreGraphics
