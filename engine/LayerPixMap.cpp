/*
 * Draws a PixMap as a layer, with one shared routine doing the drawing for both layer classes.
 * BeginDraw saves the graphics state and EndDraw restores it, so the calls must be paired. The
 * camera layer differs only in flipping the space in between.
 */
#include "engine/LayerPixMap.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMapCoreGraphics.h"

namespace {

// The content of both picture layers: the PixMap drawn into the rect at the layer's opacity.
bool DrawPixMapSelf(CGContextRef in_context, const CoreGeometry::rect_2D& inSurfaceRect,
                    PixMap** mhPixMap, float opacity, int interpolationQuality,
                    bool mfImageHasAlphaChannel)
{
    // Answers true for a missing picture too; false is never returned here.
    if (!CoreVerifyNil(mhPixMap))
        return true;
    // This inner save keeps the opacity and interpolation quality from reaching later drawing; it
    // is separate from the one made in BeginDraw.
    CGContextSaveGState(in_context);
    CGContextSetAlpha(in_context, opacity);
    CGContextSetInterpolationQuality(in_context,
                                     static_cast<CGInterpolationQuality>(interpolationQuality));
    // A failure is reported without an early return, so the restore below still balances the save.
    CoreX::Detail::VerifyCheck(QPixMap_DrawCGContext(mhPixMap, in_context, inSurfaceRect.AsCGRect(),
                                                     mfImageHasAlphaChannel),
                               __func__, __FILE__, __LINE__,
                               " code : QPixMap_DrawCGContext(mhPixMap, in_context, inSurfaceRect, "
                               "mfImageHasAlphaChannel)");
    CGContextRestoreGState(in_context);
    return true;
}

} // namespace

bool LayerPixMap::BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect)
{
    // Matched by the restore in EndDraw, which drops whatever the base class sets up in this
    // state.
    CGContextSaveGState(in_context);
    return LayerBase::BeginDraw(in_context, surfaceRect);
}

bool LayerPixMap::DrawWithExtentsSelf(CGContextRef in_context,
                                      const CoreGeometry::rect_2D& surfaceRect)
{
    return DrawPixMapSelf(in_context, surfaceRect, mhPixMap, mOpacity, mInterpolationQuality,
                          mfImageHasAlphaChannel);
}

bool LayerPixMap::EndDraw(CGContextRef in_context)
{
    CGContextRestoreGState(in_context);
    return LayerBase::EndDraw(in_context);
}

bool LayerCamera::BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect)
{
    // Must come before the flip; saved after it, the flipped space would survive EndDraw.
    CGContextSaveGState(in_context);
    // Undoes the bottom-up row order of the processed picture.
    BeginQuickDraw(in_context, surfaceRect);
    return LayerBase::BeginDraw(in_context, surfaceRect);
}

bool LayerCamera::DrawWithExtentsSelf(CGContextRef in_context,
                                      const CoreGeometry::rect_2D& surfaceRect)
{
    return DrawPixMapSelf(in_context, surfaceRect, mhPixMap, mOpacity, mInterpolationQuality,
                          mfImageHasAlphaChannel);
}

bool LayerCamera::EndDraw(CGContextRef in_context)
{
    CGContextRestoreGState(in_context);
    return LayerBase::EndDraw(in_context);
}
