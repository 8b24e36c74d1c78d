// The layer model: one drawable element of a composition (background picture, divider, halftone
// screen, shape generator, camera picture).
//
// A layer lives for one draw: the caller builds it (usually on the stack), sets it, draws it once
// with DrawWithExtents and destroys it. Layers own nothing; pictures handed to them belong to the
// caller and must outlive the draw. Main thread only.
#pragma once

#include "CoreG/ComputerGraphics.h"
#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGContext.h"

class Layer : public CoreGraphics::ComputerGraphics {
public:
    Layer() = default;
    Layer(const Layer&) = default;
    Layer& operator=(const Layer&) = default;
    virtual ~Layer() = default;

    // Draws the layer into `in_context` over `surfaceRect` (user space). The context's graphics
    // state is left as it was found. False when the layer could not be drawn (reported).
    virtual bool DrawWithExtents(CGContextRef in_context,
                                 const CoreGeometry::rect_2D& surfaceRect) = 0;
};

// The common base: an angle, a scale, an opacity and two flags applied around the drawing of the
// layer's own content (DrawWithExtentsSelf).
//
// DrawWithExtents runs BeginDraw, DrawWithExtentsSelf and EndDraw over a copy of the rect. The base
// BeginDraw saves the state, optionally flips to top-down coordinates, then moves the origin to the
// rect's centre, scales and rotates about it and sets the context alpha to the opacity; the content
// is drawn into a rect centred on (0, 0) (for a rect at the origin). Every BeginDraw saves exactly
// as often as the matching EndDraw restores.
class LayerBase : public Layer {
public:
    LayerBase() = default;

    bool DrawWithExtents(CGContextRef in_context,
                         const CoreGeometry::rect_2D& surfaceRect) override;

    // Degrees.
    virtual void SetAngle(float angle) { mAngle = angle; }
    virtual void RotateAngleDegrees(float degrees) { mAngle += degrees; }
    virtual void SetScale(CoreGeometry::size_2D scale) { mScale = scale; }
    // Kept for the caller; BeginDraw does not apply it.
    virtual void SetTranslate(CoreGeometry::size_2D translate) { mTranslate = translate; }
    // The context alpha of the draw, multiplying the content's own alpha.
    virtual void SetOpacity(float opacity) { mOpacity = opacity; }
    // Read by layers that draw at two qualities; set when the source is not the live camera.
    virtual void SetRenderHighQuality(bool highQuality) { mRenderHighQuality = highQuality; }
    // Draw in a vertically flipped space (y from the top of the rect down).
    virtual void SetQuickDrawCoordinates(bool quickDraw) { mQuickDrawCoordinates = quickDraw; }

    // Saves the state and sets up the layer's space (see above); moves the rect's origin by
    // minus half its size, in place. True on success.
    virtual bool BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect);
    // Draws the content into the rect prepared by BeginDraw.
    virtual bool DrawWithExtentsSelf(CGContextRef in_context,
                                     const CoreGeometry::rect_2D& surfaceRect) = 0;
    // Restores the state saved by BeginDraw. True on success.
    virtual bool EndDraw(CGContextRef in_context);

    // Concatenates a scale of (1, -1) and then a translation of (0, -rect height), so that y
    // becomes rect height - y.
    static void BeginQuickDraw(CGContextRef in_context, const CoreGeometry::rect_2D& rect);

    // Drawing aids, in the context's current stroke colour; the state is left as found.
    // Axes: segments from the centre down, up, right and left by 0.6666 of the size, and one
    // diagonal towards (width, height) of 0.44435555 of the size.
    static void DrawAxes(CGContextRef in_context, const CoreGeometry::point_2D& centre,
                         CoreGeometry::size_2D size, float lineWidth);
    // Grid: with count > 0, count horizontal and count vertical lines at steps of size / count
    // from the origin, then an ellipse one cell in size centred on the middle of the area.
    static void DrawGrid(CGContextRef in_context, const CoreGeometry::point_2D& origin,
                         CoreGeometry::size_2D size, float lineWidth, int count);

    bool RenderHighQuality() const { return mRenderHighQuality; }
    float Angle() const { return mAngle; }
    CoreGeometry::size_2D Translate() const { return mTranslate; }
    CoreGeometry::size_2D Scale() const { return mScale; }
    float Opacity() const { return mOpacity; }
    bool QuickDrawCoordinates() const { return mQuickDrawCoordinates; }

protected:
    bool mRenderHighQuality = true;
    float mAngle = 0;
    CoreGeometry::size_2D mTranslate{0, 0};
    CoreGeometry::size_2D mScale{1, 1};
    float mOpacity = 1.0f;
    bool mQuickDrawCoordinates = false;
};
