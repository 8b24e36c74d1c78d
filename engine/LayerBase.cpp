/*
 * Wraps a layer's own drawing in a saved graphics state whose origin is the middle of the surface.
 * DrawWithExtents calls BeginDraw, DrawWithExtentsSelf and EndDraw in that order on one context,
 * and EndDraw undoes the save made by BeginDraw. The axes and grid aids save and restore for
 * themselves and use none of the layer's fields.
 */
#include "engine/Layer.h"

#include "CoreX/CoreMachDebug.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Reports the failed expression text exactly as given and yields `ok`.
bool Verify(bool ok, const char* function, int line, const char* expression)
{
    return CoreX::Detail::VerifyCheck(ok, function, __FILE__, line, expression);
}

} // namespace

bool LayerBase::DrawWithExtents(CGContextRef in_context, const CoreGeometry::rect_2D& inRect)
{
    CoreGeometry::rect_2D surfaceRect = inRect;
    // A failed BeginDraw returns without EndDraw, so an override that answers false must leave no
    // saved state behind.
    if (!Verify(BeginDraw(in_context, surfaceRect), __func__, __LINE__,
                " code : BeginDraw(in_context,surfaceRect)"))
        return false;
    const bool fOk = DrawWithExtentsSelf(in_context, surfaceRect);
    Verify(fOk, __func__, __LINE__, " code : fOk = DrawWithExtentsSelf(in_context,surfaceRect)");
    // Runs even when the content failed, or the saved state would stay on the context's stack; a
    // failure here is reported but does not change the result.
    Verify(EndDraw(in_context), __func__, __LINE__, " code : EndDraw(in_context)");
    return fOk;
}

bool LayerBase::BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect)
{
    CGContextSaveGState(in_context);
    if (mQuickDrawCoordinates)
        BeginQuickDraw(in_context, surfaceRect);

    const float halfWidth = surfaceRect.size.width / 2;
    const float halfHeight = surfaceRect.size.height / 2;
    // A 200 by 100 rect at the origin becomes (-100, -50, 200, 100), while the translation below
    // carries (0, 0) to (100, 50), so the content still lands on the surface.
    surfaceRect.origin.x -= halfWidth;
    surfaceRect.origin.y -= halfHeight;

    // Centre first, then scale and rotate about the centre: a point of the layer's space is
    // rotated, scaled and then moved to the middle of the surface.
    CGAffineTransform transform = CGAffineTransformMakeTranslation(halfWidth, halfHeight);
    transform = CGAffineTransformScale(transform, mScale.width, mScale.height);
    // The rotation is added last and so acts first on a point, which means an uneven scale
    // stretches along the surface's axes, not along the rotated ones.
    transform =
        CGAffineTransformRotate(transform, static_cast<CGFloat>(mAngle * kDegreesToRadians));
    CGContextConcatCTM(in_context, transform);
    CGContextSetAlpha(in_context, mOpacity);
    return true;
}

bool LayerBase::EndDraw(CGContextRef in_context)
{
    CGContextRestoreGState(in_context);
    return true;
}

void LayerBase::BeginQuickDraw(CGContextRef in_context, const CoreGeometry::rect_2D& rect)
{
    // Saves nothing itself, so the caller must have saved the state. With a height of 100, y = 0
    // maps to 100 and y = 100 to 0.
    CGContextScaleCTM(in_context, 1, -1);
    CGContextTranslateCTM(in_context, 0, -rect.size.height);
}

void LayerBase::DrawAxes(CGContextRef in_context, const CoreGeometry::point_2D& centre,
                         CoreGeometry::size_2D size, float lineWidth)
{
    CGContextSaveGState(in_context);
    CGContextSetLineWidth(in_context, lineWidth);
    const float dx = 0.6666f * size.width;
    const float dy = 0.6666f * size.height;
    const CGPoint segments[] = {
        {centre.x, centre.y},
        {centre.x, centre.y - dy},
        {centre.x, centre.y},
        {centre.x, centre.y + dy},
        {centre.x, centre.y},
        {centre.x + dx, centre.y},
        {centre.x, centre.y},
        {centre.x - dx, centre.y},
        {centre.x, centre.y},
        {centre.x + 0.44435555f * size.width, centre.y + 0.44435555f * size.height},
    };
    CGContextStrokeLineSegments(in_context, segments, sizeof segments / sizeof segments[0]);
    CGContextRestoreGState(in_context);
}

void LayerBase::DrawGrid(CGContextRef in_context, const CoreGeometry::point_2D& origin,
                         CoreGeometry::size_2D size, float lineWidth, int count)
{
    CGContextSaveGState(in_context);
    CGContextSetLineWidth(in_context, lineWidth);
    // Without a positive count the cell stays the whole area, so only the ellipse is drawn, and it
    // fills the area.
    float cellWidth = size.width;
    float cellHeight = size.height;
    if (count > 0) {
        cellWidth = size.width / static_cast<float>(count);
        cellHeight = size.height / static_cast<float>(count);
        CGContextBeginPath(in_context);
        // Lines stand at the start of each cell, so the far edges get none: 4 cells over a width
        // of 200 give x offsets of 0, 50, 100 and 150.
        for (int i = 0; i < count; ++i) {
            const float y = origin.y + static_cast<float>(i) * cellHeight;
            CGContextMoveToPoint(in_context, origin.x, y);
            CGContextAddLineToPoint(in_context, origin.x + size.width, y);
            const float x = origin.x + static_cast<float>(i) * cellWidth;
            CGContextMoveToPoint(in_context, x, origin.y);
            CGContextAddLineToPoint(in_context, x, origin.y + size.height);
        }
        CGContextStrokePath(in_context);
    }
    const float midX = origin.x + size.width / 2;
    const float midY = origin.y + size.height / 2;
    CGContextStrokeEllipseInRect(
        in_context, CGRectMake(midX - cellWidth / 2, midY - cellHeight / 2, cellWidth, cellHeight));
    CGContextRestoreGState(in_context);
}
