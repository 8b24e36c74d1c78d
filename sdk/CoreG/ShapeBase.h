// The sized, centred and rotated base of every concrete shape: it keeps the type, the nominal
// size and an angle offset, and maps a draw into a cell onto a draw at the nominal size centred
// on the origin (DrawSelfAtZeroZero).
#pragma once

#include "CoreG/Shape.h"
#include "CoreGraphics/CGAffineTransform.h"

namespace CoreGraphics {

class ShapeBase : public Shape {
public:
    ~ShapeBase() override = default;

    // Stores the type and the size, then builds the kind (ConstructSelf).
    bool Construct(const Constructor& constructor) override;
    // A type other than 0, a size other than 0 × 0, and the kind built.
    bool IsConstructed() const override;
    ShapeType GetShapeType() const override { return mShapeType; }
    CoreGeometry::size_2D GetShapeSize() const override { return mShapeSize; }
    float GetAngleOffset() const { return mAngleOffset; }

    // DrawSelf.
    void Draw(CGContextRef context, const DrawWith& with,
              const CoreGeometry::rect_2D& rect) override;

    // The natural bounds moved by half the shape size (so (0, 0, w, h) for a shape that fills
    // its construct box), then scaled about their centre by shape size / rect size when the
    // two differ. Pass LegacySizeMapHack(cell) as `rect` to have the box in the cell's scale.
    // Not constructed: a verify report, `rect` in `out`, false.
    bool GetBoundingBox(const DrawWith& with, const CoreGeometry::rect_2D& rect,
                        CoreGeometry::rect_2D& out) const override;

    // For a constructed shape: a transform that moves the origin to the rect's centre, scales
    // the nominal size to the rect's size (when they differ; the scale goes into the copy's
    // mDrawScaleX/Y) and rotates by the draw's rotation plus the angle offset (when the sum is
    // not 0), concatenated inside a saved graphics state around DrawSelfAtZeroZero. An axis on
    // which the nominal size is 0 is not scaled.
    void DrawSelf(CGContextRef context, const DrawWith& with,
                  const CoreGeometry::rect_2D& rect) override;

    // The rect with its origin kept and its size replaced by shape size × (shape size / rect
    // size), component-wise: what GetBoundingBox needs to answer in the rect's scale. A rect
    // axis of size 0 keeps the shape size on that axis.
    CoreGeometry::rect_2D LegacySizeMapHack(const CoreGeometry::rect_2D& rect) const;

protected:
    ShapeBase() = default;

    virtual bool ConstructSelf(const Constructor& constructor) = 0;
    virtual bool IsConstructedSelf() const = 0;
    // The box of the shape as built, about the origin.
    virtual CoreGeometry::rect_2D GetNaturalBoundsSelf() const = 0;
    // The first step of every draw's transform; the base returns `t` unchanged.
    virtual CGAffineTransform GetIdentityMatrixSelf(const CGAffineTransform& t) const;
    // `t` rotated by `degrees` (counter-clockwise with y upward); unchanged for 0.
    virtual CGAffineTransform GetRotationMatrixSelf(const CGAffineTransform& t,
                                                    float degrees) const;
    // Draws the shape at its nominal size centred on the origin.
    virtual void DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with) = 0;

    ShapeType mShapeType = ShapeType_None;
    CoreGeometry::size_2D mShapeSize;
    float mAngleOffset = 0; // degrees, added to every draw's rotation
};

} // namespace CoreGraphics
