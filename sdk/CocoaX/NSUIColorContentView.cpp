/*
 * Fills views with one stored colour and opacity, as a plain rectangle, an ellipse or a rounded
 * box. The constructors run the colour hook, the setters only store numbers, and the drawing
 * methods load those numbers through SetColours into the current context just before they fill.
 * The rounded variants pass their corner along until one method shapes the rect by the corner
 * flags and hands it to NSUIDrawRoundRect. The two free helpers draw into a context the caller
 * gives them; NSUIDrawLozenge also takes its colour from the caller.
 */
#include "CocoaX/NSUIColorContentView.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreG/RoundRectPath.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>

NS_REGISTER_CLASS(NSUIColorContentView);
NS_REGISTER_CLASS(NSUIBlackOpaqueView);
NS_REGISTER_CLASS(NSUIDarkGreyOpaqueView);
NS_REGISTER_CLASS(NSUIMedGreyOpaqueView);
NS_REGISTER_CLASS(NSUIGreyOpaqueView);
NS_REGISTER_CLASS(NSUIWhiteOpaqueView);
NS_REGISTER_CLASS(NSUITransparentView);

NSUIColorContentView::NSUIColorContentView(NSRect frame, QWidget* parent) : NSView(frame, parent)
{
    // A virtual call made inside a constructor cannot reach a subclass's override, so the call
    // names this class outright. A preset's constructor body runs later and stores its own colour
    // over this one.
    NSUIColorContentView::initColorContentView();
}

NSUIColorContentView* NSUIColorContentView::colorViewWith(const float* rgb)
{
    auto* newView = new NSUIColorContentView();
    if (!CoreVerify(newView))
        return nullptr;
    // Must follow the constructor, whose hook would otherwise overwrite the colour. The hook's
    // opacity stays.
    newView->setColor(rgb);
    return newView;
}

void NSUIColorContentView::initColorContentView()
{
    setGreyColor_withOpacity(1, 1);
}

void NSUIColorContentView::setGreyColor(float grey)
{
    mViewColorRGB[0] = mViewColorRGB[1] = mViewColorRGB[2] = grey;
}

void NSUIColorContentView::setGreyColor_withOpacity(float grey, float opacity)
{
    setGreyColor(grey);
    setOpacity(opacity);
}

void NSUIColorContentView::setColor(const float* rgb)
{
    if (rgb == nullptr)
        return;
    // The values are copied, so the caller's array may go away afterwards; it must hold at least
    // three floats.
    std::copy(rgb, rgb + 3, mViewColorRGB);
}

void NSUIColorContentView::setOpacity(float opacity)
{
    mAlphaOpacity = opacity;
}

void NSUIColorContentView::setBlackOpaque()
{
    setGreyColor_withOpacity(0.05f, 1);
}

void NSUIColorContentView::setDarkGreyOpaque()
{
    setGreyColor_withOpacity(0.25f, 1);
}

void NSUIColorContentView::setMedGreyOpaque()
{
    setGreyColor_withOpacity(0.5f, 1);
}

void NSUIColorContentView::setGreyOpaque()
{
    setGreyColor_withOpacity(0.75f, 1);
}

void NSUIColorContentView::setWhiteOpaque()
{
    setGreyColor_withOpacity(1, 1);
}

void NSUIColorContentView::setAccentColors()
{
    setMedGreyOpaque();
    // Has to come second: the grey preset also sets the opacity, to 1.
    setOpacity(0.25f);
}

void NSUIColorContentView::SetColours(CGContextRef context) const
{
    CGContextSetRGBFillColor(context, mViewColorRGB[0], mViewColorRGB[1], mViewColorRGB[2],
                             mAlphaOpacity);
    CGContextSetRGBStrokeColor(context, mViewColorRGB[0], mViewColorRGB[1], mViewColorRGB[2],
                               mAlphaOpacity);
}

void NSUIColorContentView::drawRect(NSRect dirtyRect)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    // Without the save and restore, the colours set here would stay in the context for whatever is
    // drawn next.
    CGContextSaveGState(context);
    SetColours(context);
    CGContextFillRect(context, dirtyRect);
    CGContextRestoreGState(context);
}

void NSUIColorContentView::drawRect_EllipseRect(NSRect)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    const NSRect b = bounds();
    CGContextSaveGState(context);
    // The ellipse does not reach the corners of the bounds, and a fill below full opacity blends
    // with the pixels under it. Clearing first keeps earlier drawing out of both.
    CGContextClearRect(context, b);
    SetColours(context);
    CGContextFillEllipseInRect(context, b);
    CGContextRestoreGState(context);
}

void NSUIColorContentView::drawRect_roundRect(NSRect dirtyRect)
{
    // Being below 1, the corner is a fraction: bounds of 80 by 40 get corners of 10 points.
    drawRect_roundRect_withCorner(dirtyRect, 0.25f);
}

void NSUIColorContentView::drawRect_roundRectCorner10(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner(dirtyRect, 10);
}

void NSUIColorContentView::drawRect_roundRect_withCornerPixels(NSRect dirtyRect, float corner)
{
    drawRect_roundRect_withCorner(dirtyRect, corner);
}

void NSUIColorContentView::drawRect_roundRect_withCorner(NSRect dirtyRect, float corner)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, corner, kNSUIRoundRectAllCorners);
}

void NSUIColorContentView::drawRect_roundRect_withCorner_withFlags(NSRect, float corner, int flags)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    NSRect rect = bounds();
    // Two square corners are made by moving them out of the view, which relies on drawing being
    // clipped to the view. With bounds 100 wide and 40 high at y 0, the top-corners case gives a
    // rect from y -40 to 40. A corner below 1 is then a fraction of this taller rect: 0.25 gives
    // 20 points here, against 10 with all corners.
    switch (flags) {
    case kNSUIRoundRectAllCorners:
        break;
    case kNSUIRoundRectBottomCorners:
        // Twice as high, upward: the top corners fall above the view.
        rect.size.height *= 2;
        break;
    case kNSUIRoundRectTopCorners:
        // Twice as high, downward: the bottom corners fall below the view.
        rect.origin.y -= rect.size.height;
        rect.size.height *= 2;
        break;
    default:
        // Leaves before the state is saved, so the save and restore below stay paired.
        return;
    }
    CGContextSaveGState(context);
    SetColours(context);
    NSUIDrawRoundRect(context, rect, 0, corner);
    CGContextRestoreGState(context);
}

// ---- Presets ----

NSUIBlackOpaqueView::NSUIBlackOpaqueView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    // The base constructor has already stored white; this replaces it. The other presets work the
    // same way, and a further subclass with its own colour must again call its own hook.
    NSUIBlackOpaqueView::initColorContentView();
}

void NSUIBlackOpaqueView::initColorContentView()
{
    setBlackOpaque();
}

NSUIDarkGreyOpaqueView::NSUIDarkGreyOpaqueView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    NSUIDarkGreyOpaqueView::initColorContentView();
}

void NSUIDarkGreyOpaqueView::initColorContentView()
{
    setDarkGreyOpaque();
}

NSUIMedGreyOpaqueView::NSUIMedGreyOpaqueView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    NSUIMedGreyOpaqueView::initColorContentView();
}

void NSUIMedGreyOpaqueView::initColorContentView()
{
    setMedGreyOpaque();
}

NSUIGreyOpaqueView::NSUIGreyOpaqueView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    NSUIGreyOpaqueView::initColorContentView();
}

void NSUIGreyOpaqueView::initColorContentView()
{
    setGreyOpaque();
}

NSUIWhiteOpaqueView::NSUIWhiteOpaqueView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    NSUIWhiteOpaqueView::initColorContentView();
}

void NSUIWhiteOpaqueView::initColorContentView()
{
    setWhiteOpaque();
}

NSUITransparentView::NSUITransparentView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    NSUITransparentView::initColorContentView();
}

void NSUITransparentView::initColorContentView()
{
    // At opacity 0 the source-over fill leaves what lies behind unchanged; the grey shows once the
    // opacity is raised.
    setGreyColor_withOpacity(1, 0);
}

// ---- Drawing helpers ----

void NSUIDrawRoundRect(CGContextRef context, const NSRect& rect, float strokeWidth, float corner)
{
    // Resolved against both sides, so the smaller product wins: 0.25 in a rect of 80 by 40 gives
    // min(10, 20) = 10. A corner of exactly 1 is already taken as points.
    if (corner < 1)
        corner = std::min(corner * rect.size.height, corner * rect.size.width);
    // The path keeps the rect, origin included, and places itself there: it is drawn at (0, 0)
    // so that the origin counts once. Its stroke width is taken in oval units.
    const CoreGraphics::RoundRectPath path(rect, corner, corner);
    // Points become oval units by dividing by the corner: a stroke of 2 with a corner of 10 is
    // passed as 0.2. An unrounded path takes its width as given.
    const float width = strokeWidth > 0 && path.IsRounded() ? strokeWidth / corner : strokeWidth;
    path.Draw(context, CGPointMake(0, 0), width);
}

void NSUIDrawLozenge(CGContextRef context, CGRect rect, const float* rgb, float alpha)
{
    if (context == nullptr || rgb == nullptr)
        return;
    const CGFloat x = rect.origin.x;
    const CGFloat y = rect.origin.y + 1;
    const CGFloat w = rect.size.width;
    const CGFloat h = rect.size.height - 2;
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, rgb[0], rgb[1], rgb[2], alpha);
    CGContextSetRGBFillColor(context, rgb[0], rgb[1], rgb[2], alpha);
    CGContextSetLineCap(context, kCGLineCapRound);
    if (w > h) {
        CGContextSetLineWidth(context, h);
        const CGPoint segment[2] = {{x + h / 2, y + h / 2}, {x + h / 2 + (w - h), y + h / 2}};
        CGContextStrokeLineSegments(context, segment, 2);
    } else if (w < h) {
        CGContextSetLineWidth(context, w);
        const CGPoint segment[2] = {{x + w / 2, y + w / 2}, {x + w / 2, y + w / 2 + (h - w)}};
        CGContextStrokeLineSegments(context, segment, 2);
    } else {
        // Here the segment would have no length, so the circle is filled instead; this is the one
        // branch that uses the fill colour.
        CGContextFillEllipseInRect(context, CGRectMake(x, y, w, h));
    }
    CGContextRestoreGState(context);
}

bool import_NSUIColorContentView()
{
    return true;
}
