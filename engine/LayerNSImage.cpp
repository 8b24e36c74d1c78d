/*
 * Draws a still image as one layer, between a graphics state saved in BeginDraw and restored in
 * EndDraw. The two calls must come in pairs, or the flip would leak into whatever is drawn next.
 */
#include "engine/LayerNSImage.h"

#include "AppKit/NSImage.h"
#include "CoreX/CoreMachDebug.h"

bool LayerNSImage::BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect)
{
    // Saved before the flip, so that the restore in EndDraw removes it.
    CGContextSaveGState(in_context);
    if (CoreVerifyNil(mImage))
        BeginQuickDraw(in_context, surfaceRect);
    return LayerBase::BeginDraw(in_context, surfaceRect);
}

bool LayerNSImage::DrawWithExtentsSelf(CGContextRef in_context,
                                       const CoreGeometry::rect_2D& surfaceRect)
{
    if (!CoreVerifyNil(mImage))
        return true;
    NSImageRep* bestImageRep = mImage->bestRepresentationForDevice(nullptr);
    if (!CoreVerifyNil(bestImageRep))
        return true;
    const NSRect drawRect = surfaceRect.AsCGRect();
    // A failed draw is only reported; the layer still answers true.
    CoreX::Detail::VerifyCheck(mImage->drawRepresentation(bestImageRep, drawRect, in_context),
                               __func__, __FILE__, __LINE__,
                               " code : [mImage drawRepresentation:bestImageRep inRect:drawRect]");
    return true;
}

bool LayerNSImage::EndDraw(CGContextRef in_context)
{
    CGContextRestoreGState(in_context);
    return LayerBase::EndDraw(in_context);
}
