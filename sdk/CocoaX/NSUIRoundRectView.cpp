/*
 * Paints the preset colour views as fully rounded rectangles, rectangles rounded at two corners,
 * ellipses and one stroked outline. Colour and shape come from different places: the colour is
 * settled during construction, by the base class or by an initColorContentView override, and
 * drawRect later picks one shape helper inherited from the colour content family. No drawRect here
 * keeps state between calls, so a repaint depends on the view's current colour and bounds. The
 * stroked outline is the exception: it works on the graphics context itself instead of passing the
 * dirty rectangle to a helper.
 */
#include "CocoaX/NSUIRoundRectView.h"

#include "AppKit/NSGraphicsContext.h"

// The list matches the classes declared in the header one for one, so a class added there needs
// its own line here to be registered as the others are.
NS_REGISTER_CLASS(NSUIBlackRoundRectView);
NS_REGISTER_CLASS(NSUIDarkGreyRoundRectView);
NS_REGISTER_CLASS(NSUIGreyRoundRectView);
NS_REGISTER_CLASS(NSUIWhiteRoundRectView);
NS_REGISTER_CLASS(NSUIBlackRoundRectViewCorner10);
NS_REGISTER_CLASS(NSUIDarkGreyRoundRectViewCorner10);
NS_REGISTER_CLASS(NSUIGreyRoundRectViewCorner10);
NS_REGISTER_CLASS(NSUIMedGreyRoundRectViewCorner10);
NS_REGISTER_CLASS(NSUIWhiteRoundRectViewCorner10);
NS_REGISTER_CLASS(NSUIBlackRoundRectTopViewCorner10);
NS_REGISTER_CLASS(NSUIDarkGreyRoundRectTopViewCorner10);
NS_REGISTER_CLASS(NSUIGreyRoundRectTopViewCorner10);
NS_REGISTER_CLASS(NSUIMedGreyRoundRectTopViewCorner10);
NS_REGISTER_CLASS(NSUIWhiteRoundRectTopViewCorner10);
NS_REGISTER_CLASS(NSUIBlackRoundRectBottomViewCorner10);
NS_REGISTER_CLASS(NSUIDarkGreyRoundRectBottomViewCorner10);
NS_REGISTER_CLASS(NSUIGreyRoundRectBottomViewCorner10);
NS_REGISTER_CLASS(NSUIMedGreyRoundRectBottomViewCorner10);
NS_REGISTER_CLASS(NSUIWhiteRoundRectBottomViewCorner10);
NS_REGISTER_CLASS(NSUIAccentRoundRectView);
NS_REGISTER_CLASS(NSUIAccentRoundRectViewCorner10);
NS_REGISTER_CLASS(NSUIBlackCircleView);
NS_REGISTER_CLASS(NSUIDarkGreyCircleView);
NS_REGISTER_CLASS(NSUIGreyCircleView);
NS_REGISTER_CLASS(NSUIGreyStrokedRoundRectView);

// Nothing is set here: the black comes with the base class, and this class changes the shape
// alone. The other black, grey and white views below follow the same split.
NSUIBlackRoundRectView::NSUIBlackRoundRectView(NSRect frame, QWidget* parent)
    : NSUIBlackOpaqueView(frame, parent)
{
}

void NSUIBlackRoundRectView::drawRect(NSRect dirtyRect)
{
    // Replaces the base's drawing rather than adding to it. Calling the base's drawRect as well
    // would run its own painting in addition to the rounded shape.
    drawRect_roundRect(dirtyRect);
}

NSUIDarkGreyRoundRectView::NSUIDarkGreyRoundRectView(NSRect frame, QWidget* parent)
    : NSUIDarkGreyOpaqueView(frame, parent)
{
}

void NSUIDarkGreyRoundRectView::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect(dirtyRect);
}

NSUIGreyRoundRectView::NSUIGreyRoundRectView(NSRect frame, QWidget* parent)
    : NSUIGreyOpaqueView(frame, parent)
{
}

void NSUIGreyRoundRectView::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect(dirtyRect);
}

NSUIWhiteRoundRectView::NSUIWhiteRoundRectView(NSRect frame, QWidget* parent)
    : NSUIWhiteOpaqueView(frame, parent)
{
}

void NSUIWhiteRoundRectView::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect(dirtyRect);
}

NSUIBlackRoundRectViewCorner10::NSUIBlackRoundRectViewCorner10(NSRect frame, QWidget* parent)
    : NSUIBlackOpaqueView(frame, parent)
{
}

void NSUIBlackRoundRectViewCorner10::drawRect(NSRect dirtyRect)
{
    // The fixed-corner helper is the one difference from the plain round rect view, so the corners
    // keep their size when the view is resized.
    drawRect_roundRectCorner10(dirtyRect);
}

NSUIDarkGreyRoundRectViewCorner10::NSUIDarkGreyRoundRectViewCorner10(NSRect frame, QWidget* parent)
    : NSUIDarkGreyOpaqueView(frame, parent)
{
}

void NSUIDarkGreyRoundRectViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRectCorner10(dirtyRect);
}

NSUIGreyRoundRectViewCorner10::NSUIGreyRoundRectViewCorner10(NSRect frame, QWidget* parent)
    : NSUIGreyOpaqueView(frame, parent)
{
}

void NSUIGreyRoundRectViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRectCorner10(dirtyRect);
}

// Medium grey exists in the 10 point shapes alone; there is no quarter-rounded or circular view of
// that colour.
NSUIMedGreyRoundRectViewCorner10::NSUIMedGreyRoundRectViewCorner10(NSRect frame, QWidget* parent)
    : NSUIMedGreyOpaqueView(frame, parent)
{
}

void NSUIMedGreyRoundRectViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRectCorner10(dirtyRect);
}

NSUIWhiteRoundRectViewCorner10::NSUIWhiteRoundRectViewCorner10(NSRect frame, QWidget* parent)
    : NSUIWhiteOpaqueView(frame, parent)
{
}

void NSUIWhiteRoundRectViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRectCorner10(dirtyRect);
}

NSUIBlackRoundRectTopViewCorner10::NSUIBlackRoundRectTopViewCorner10(NSRect frame, QWidget* parent)
    : NSUIBlackOpaqueView(frame, parent)
{
}

void NSUIBlackRoundRectTopViewCorner10::drawRect(NSRect dirtyRect)
{
    // The corner size is passed in points and the flag picks the rounded pair, so the two lower
    // corners stay square. A top view can thus sit flush on a bottom view of the same colour.
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectTopCorners);
}

NSUIDarkGreyRoundRectTopViewCorner10::NSUIDarkGreyRoundRectTopViewCorner10(NSRect frame,
                                                                           QWidget* parent)
    : NSUIDarkGreyOpaqueView(frame, parent)
{
}

void NSUIDarkGreyRoundRectTopViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectTopCorners);
}

NSUIGreyRoundRectTopViewCorner10::NSUIGreyRoundRectTopViewCorner10(NSRect frame, QWidget* parent)
    : NSUIGreyOpaqueView(frame, parent)
{
}

void NSUIGreyRoundRectTopViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectTopCorners);
}

NSUIMedGreyRoundRectTopViewCorner10::NSUIMedGreyRoundRectTopViewCorner10(NSRect frame,
                                                                         QWidget* parent)
    : NSUIMedGreyOpaqueView(frame, parent)
{
}

void NSUIMedGreyRoundRectTopViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectTopCorners);
}

NSUIWhiteRoundRectTopViewCorner10::NSUIWhiteRoundRectTopViewCorner10(NSRect frame, QWidget* parent)
    : NSUIWhiteOpaqueView(frame, parent)
{
}

void NSUIWhiteRoundRectTopViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectTopCorners);
}

NSUIBlackRoundRectBottomViewCorner10::NSUIBlackRoundRectBottomViewCorner10(NSRect frame,
                                                                           QWidget* parent)
    : NSUIBlackOpaqueView(frame, parent)
{
}

void NSUIBlackRoundRectBottomViewCorner10::drawRect(NSRect dirtyRect)
{
    // The mirror of the top views: same 10 points, with the flag for the lower pair. The two
    // numbers must stay equal if a top and a bottom view are to look like one box.
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectBottomCorners);
}

NSUIDarkGreyRoundRectBottomViewCorner10::NSUIDarkGreyRoundRectBottomViewCorner10(NSRect frame,
                                                                                 QWidget* parent)
    : NSUIDarkGreyOpaqueView(frame, parent)
{
}

void NSUIDarkGreyRoundRectBottomViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectBottomCorners);
}

NSUIGreyRoundRectBottomViewCorner10::NSUIGreyRoundRectBottomViewCorner10(NSRect frame,
                                                                         QWidget* parent)
    : NSUIGreyOpaqueView(frame, parent)
{
}

void NSUIGreyRoundRectBottomViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectBottomCorners);
}

NSUIMedGreyRoundRectBottomViewCorner10::NSUIMedGreyRoundRectBottomViewCorner10(NSRect frame,
                                                                               QWidget* parent)
    : NSUIMedGreyOpaqueView(frame, parent)
{
}

void NSUIMedGreyRoundRectBottomViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectBottomCorners);
}

NSUIWhiteRoundRectBottomViewCorner10::NSUIWhiteRoundRectBottomViewCorner10(NSRect frame,
                                                                           QWidget* parent)
    : NSUIWhiteOpaqueView(frame, parent)
{
}

void NSUIWhiteRoundRectBottomViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect_withCorner_withFlags(dirtyRect, 10, kNSUIRoundRectBottomCorners);
}

NSUIAccentRoundRectView::NSUIAccentRoundRectView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    // The qualified name makes plain which version runs: during this constructor a virtual call
    // would not reach an override in a subclass either. A subclass with another colour has to set
    // it in its own constructor.
    NSUIAccentRoundRectView::initColorContentView();
}

void NSUIAccentRoundRectView::initColorContentView()
{
    // Takes the accent colours where the other filled views get a fixed preset from their base
    // class. The override also lets a later call through the base pointer choose the same colours
    // again.
    setAccentColors();
}

void NSUIAccentRoundRectView::drawRect(NSRect dirtyRect)
{
    drawRect_roundRect(dirtyRect);
}

// Derives from the accent view and not from the colour content view, so the accent colours are
// already set when this empty body runs.
NSUIAccentRoundRectViewCorner10::NSUIAccentRoundRectViewCorner10(NSRect frame, QWidget* parent)
    : NSUIAccentRoundRectView(frame, parent)
{
}

void NSUIAccentRoundRectViewCorner10::drawRect(NSRect dirtyRect)
{
    drawRect_roundRectCorner10(dirtyRect);
}

NSUIBlackCircleView::NSUIBlackCircleView(NSRect frame, QWidget* parent)
    : NSUIBlackOpaqueView(frame, parent)
{
}

void NSUIBlackCircleView::drawRect(NSRect dirtyRect)
{
    // The ellipse follows the view's proportions, so it is a circle when width and height are
    // equal; a 60 by 30 view shows a flattened one.
    drawRect_EllipseRect(dirtyRect);
}

NSUIDarkGreyCircleView::NSUIDarkGreyCircleView(NSRect frame, QWidget* parent)
    : NSUIDarkGreyOpaqueView(frame, parent)
{
}

void NSUIDarkGreyCircleView::drawRect(NSRect dirtyRect)
{
    drawRect_EllipseRect(dirtyRect);
}

NSUIGreyCircleView::NSUIGreyCircleView(NSRect frame, QWidget* parent)
    : NSUIGreyOpaqueView(frame, parent)
{
}

void NSUIGreyCircleView::drawRect(NSRect dirtyRect)
{
    drawRect_EllipseRect(dirtyRect);
}

NSUIGreyStrokedRoundRectView::NSUIGreyStrokedRoundRectView(NSRect frame, QWidget* parent)
    : NSUITransparentView(frame, parent)
{
    // Runs after the transparent base is built, so the grey set here replaces the base's colour
    // while the base's opacity is left alone.
    NSUIGreyStrokedRoundRectView::initColorContentView();
}

void NSUIGreyStrokedRoundRectView::initColorContentView()
{
    // This grey is what drawRect reads back for the outline, so changing it here changes the
    // stroke too.
    setGreyColor(0.75f);
}

// The dirty rectangle is ignored and the whole outline is drawn on each call, since its geometry
// depends on the full bounds.
void NSUIGreyStrokedRoundRectView::drawRect(NSRect)
{
    CGContextRef context = NSCurrentCGContext();
    // Outside a drawing pass there may be no current context; then nothing is painted.
    if (context == nullptr)
        return;
    // The colours set below belong to the shared context, so they are bracketed by this save and
    // the restore at the end. A return added between the two would leave the state stack
    // unbalanced for later drawing.
    CGContextSaveGState(context);
    // Must come before the stroke colour is set: the explicit stroke below is meant to win over
    // whatever this call puts in the context.
    SetColours(context);
    // One component is enough because a grey has equal red, green and blue; a tinted colour would
    // be reduced to its red part here.
    const float grey = viewColorRGB()[0];
    // Alpha is 1 and not the view's own opacity, which is 0 and would make the outline invisible.
    CGContextSetRGBStrokeColor(context, grey, grey, grey, 1);
    // The 3 is the line width and 0.25 the share of the shorter side used for the corners: bounds
    // of 80 by 40 give 40 x 0.25 = 10 points.
    NSUIDrawRoundRect(context, bounds(), 3, 0.25f);
    CGContextRestoreGState(context);
}

bool import_NSUIRoundRectView()
{
    return true;
}
