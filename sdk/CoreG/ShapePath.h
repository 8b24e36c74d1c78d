// A shape whose outline is one path, built once when the shape is constructed and then filled,
// stroked or both on every draw.
#pragma once

#include "CoreG/ShapeBase.h"
#include "CoreGraphics/CGPath.h"

#include <cstdint>
#include <typeinfo>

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

    // Sets the path that `build` makes (a new path, or null) for this kind and sub-type of shape
    // from `constructor`. Paths are immutable, so shapes built alike share one: a path built on
    // this thread from an equal type, size and parameters, and still among the few most recently
    // built, is taken instead of calling `build`. The path may depend on nothing else.
    template <class Build>
    void SetSharedPath(int32_t subType, const Constructor& constructor, Build&& build)
    {
        const SharedPathKey key = KeyFor(subType, constructor);
        CGPathRef path = FindSharedPath(key);
        if (path == nullptr) {
            path = build();
            KeepSharedPath(key, path);
        }
        SetPath(path);
    }

private:
    // What a built path depends on, compared bit for bit (a parameter that is not a number
    // matches only itself).
    struct SharedPathKey {
        const std::type_info* kind = nullptr;
        int32_t subType = 0;
        int32_t shapeType = 0;
        uint32_t bits[5] = {};
        bool operator==(const SharedPathKey&) const = default;
    };

    // The paths this thread keeps (ShapePath.cpp).
    struct SharedPathTable;
    static SharedPathTable& SharedPaths();

    SharedPathKey KeyFor(int32_t subType, const Constructor& constructor) const;
    // A new reference to the kept path for `key`, or null.
    static CGPathRef FindSharedPath(const SharedPathKey& key);
    // Keeps a reference to `path` (when not null) for later shapes built alike.
    static void KeepSharedPath(const SharedPathKey& key, CGPathRef path);

    CGPathOwner mPath;
};

} // namespace CoreGraphics
