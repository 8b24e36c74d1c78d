// Views that fill themselves with one colour, the base of the plain shapes the window layouts are
// built from (grey and black backgrounds, rounded boxes, circles, lozenges), and the drawing
// helpers they share.
//
// A colour content view is not opaque: it fills with its red, green and blue at its opacity
// (source-over, in the device RGB space of the current context), so what lies behind shows
// through where the opacity is below 1. Colours are set when the view is made, by the class's
// colour hook (initColorContentView), and may be changed later; the setters do not ask for
// display. Every class is registered by name for the interface builders. Main thread only.
#pragma once

#include "AppKit/NSView.h"
#include "CoreGraphics/CGContext.h"

// Rounded fill flags: all four corners, the top two only, the bottom two only.
enum : int {
    kNSUIRoundRectTopCorners = 1,
    kNSUIRoundRectBottomCorners = 2,
    kNSUIRoundRectAllCorners = 3,
};

class NSUIColorContentView : public NSView {
    Q_OBJECT
public:
    // initWithFrame: the view, then its colour hook.
    Q_INVOKABLE explicit NSUIColorContentView(NSRect frame = NSRect{}, QWidget* parent = nullptr);

    // A new view (owned by the caller) with a zero frame and the three floats red, green, blue
    // as its colour; its opacity is the class's (1). Null `rgb` leaves the hook's colour.
    static NSUIColorContentView* colorViewWith(const float* rgb);

    // The colour hook: grey 1, opacity 1. Each subclass with a colour of its own overrides it and
    // calls it from its constructor, after its base's.
    virtual void initColorContentView();

    bool isOpaque() const override { return false; }
    bool acceptsFirstResponder() override { return false; }

    // Red, green and blue (0..1) and the opacity, as stored.
    const float* viewColorRGB() const { return mViewColorRGB; }
    float alphaOpacity() const { return mAlphaOpacity; }

    Q_INVOKABLE void setGreyColor(float grey);
    Q_INVOKABLE void setGreyColor_withOpacity(float grey, float opacity);
    // Three floats, red, green, blue; the opacity is kept. Null is ignored.
    void setColor(const float* rgb);
    Q_INVOKABLE void setOpacity(float opacity);

    // Presets: grey 0.05, 0.25, 0.5, 0.75 and 1 at full opacity; the accent is grey 0.5 at 0.25.
    Q_INVOKABLE void setBlackOpaque();
    Q_INVOKABLE void setDarkGreyOpaque();
    Q_INVOKABLE void setMedGreyOpaque();
    Q_INVOKABLE void setGreyOpaque();
    Q_INVOKABLE void setWhiteOpaque();
    Q_INVOKABLE void setAccentColors();

    // Fills the dirty rect with the colour.
    void drawRect(NSRect dirtyRect) override;
    // Clears the bounds, then fills the ellipse inscribed in them.
    void drawRect_EllipseRect(NSRect dirtyRect);
    // The rounded fill of the bounds, all corners, with a corner of a quarter of the shorter side
    // (drawRect_roundRect) or of 10 points (drawRect_roundRectCorner10).
    void drawRect_roundRect(NSRect dirtyRect);
    void drawRect_roundRectCorner10(NSRect dirtyRect);
    void drawRect_roundRect_withCornerPixels(NSRect dirtyRect, float corner);
    void drawRect_roundRect_withCorner(NSRect dirtyRect, float corner);
    // The rounded fill of the bounds with the corners the flags say (kNSUIRoundRect...): the top
    // ones are the bounds' own top corners (the rect runs a bounds' height below the view), the
    // bottom ones its bottom corners (the rect runs a bounds' height above it). Other flags draw
    // nothing. The dirty rect is not used.
    void drawRect_roundRect_withCorner_withFlags(NSRect dirtyRect, float corner, int flags);

protected:
    // Sets the context's fill and stroke colour to the view's colour at its opacity.
    void SetColours(CGContextRef context) const;

private:
    float mViewColorRGB[3] = {0, 0, 0};
    float mAlphaOpacity = 0;
};

// Grey presets over the whole view, and a transparent view (grey 1, opacity 0).
class NSUIBlackOpaqueView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBlackOpaqueView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIDarkGreyOpaqueView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyOpaqueView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIMedGreyOpaqueView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIMedGreyOpaqueView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIGreyOpaqueView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyOpaqueView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIWhiteOpaqueView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIWhiteOpaqueView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUITransparentView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUITransparentView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

// Fills (and, with a stroke width above 0, outlines `strokeWidth` points wide) the rounded
// `rect` with the context's colours. A corner below 1 is a fraction of the rect's shorter side.
// The rect is placed once, at its own origin.
void NSUIDrawRoundRect(CGContextRef context, const NSRect& rect, float strokeWidth, float corner);
// A pill in `rect` inset by 1 top and bottom: horizontal when wider than that inset height,
// vertical when narrower, the inscribed circle when both are equal; drawn in `rgb` at `alpha`.
void NSUIDrawLozenge(CGContextRef context, CGRect rect, const float* rgb, float alpha);

// Link-in function; true.
bool import_NSUIColorContentView();
