// Layers that draw a PixMap over the whole surface: a picture as it is stored (LayerPixMap), and
// the processed camera picture, whose rows are stored bottom-up (LayerCamera).
#pragma once

#include "engine/Layer.h"

#include "QuickTime/QuickDraw.h"

class LayerPixMap : public LayerBase {
public:
    // The PixMap is not owned and may be null (the layer then reports and draws nothing).
    explicit LayerPixMap(PixMap** hPixMap) : mhPixMap(hPixMap) {}

    bool BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect) override;
    // Draws the picture, upright, into the rect. A missing picture is reported and counts as
    // drawn, so the rest of the composition goes on.
    bool DrawWithExtentsSelf(CGContextRef in_context,
                             const CoreGeometry::rect_2D& surfaceRect) override;
    bool EndDraw(CGContextRef in_context) override;

    // Interpolation quality high (3) when true, none (1) when false.
    void SetInterpolationQualityHigh(bool high) { mInterpolationQuality = high ? 3 : 1; }
    int InterpolationQuality() const { return mInterpolationQuality; }

    // Read the picture's alpha channel; opaque otherwise.
    bool mfImageHasAlphaChannel = false;
    PixMap** mhPixMap;

protected:
    int mInterpolationQuality = 3;
};

// The processed camera picture. It is stored bottom-up, so the layer draws in a vertically flipped
// space; to turn the same way on screen as the other layers, its angle is stored negated.
class LayerCamera : public LayerBase {
public:
    explicit LayerCamera(PixMap** hPixMap) : mhPixMap(hPixMap) {}

    // Stores -angle. RotateAngleDegrees adds its argument unchanged.
    void SetAngle(float angle) override { mAngle = -angle; }

    bool BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect) override;
    bool DrawWithExtentsSelf(CGContextRef in_context,
                             const CoreGeometry::rect_2D& surfaceRect) override;
    bool EndDraw(CGContextRef in_context) override;

    void SetInterpolationQualityHigh(bool high) { mInterpolationQuality = high ? 3 : 1; }
    int InterpolationQuality() const { return mInterpolationQuality; }

    bool mfImageHasAlphaChannel = false;
    PixMap** mhPixMap;

protected:
    int mInterpolationQuality = 3;
};
