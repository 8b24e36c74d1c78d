// Colours: red, green, blue and alpha, or white and alpha, in a named colour space.
//
// A colour is an immutable value. The default value is nil: it answers 0 to every component
// request, nil to every conversion, and setting it draws nothing, as a message to nil does.
// Components are kept clamped to 0..1 (NaN becomes 0). Calibrated and device spaces draw alike.
// A colour travels in a QVariant (attribute dictionaries, sends by name) as itself.
//
// Component requests answer in any space: a white colour's red is its white, an RGB colour's
// white its luminance (0.3 R + 0.59 G + 0.11 B), as colorUsingColorSpaceName would give.
#pragma once

#include "AppKit/NSGraphics.h"

#include <QColor>
#include <QMetaType>
#include <QString>

class NSColor {
public:
    // Nil.
    NSColor() = default;

    static NSColor colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor colorWithCalibratedWhite(CGFloat white, CGFloat alpha);
    static NSColor colorWithDeviceWhite(CGFloat white, CGFloat alpha);

    // Named colours: black, white and the greys (white 1/3, 1/2, 2/3) and clear (white 0, alpha
    // 0) are calibrated white; the others calibrated RGB.
    static NSColor blackColor();
    static NSColor darkGrayColor();
    static NSColor grayColor();
    static NSColor lightGrayColor();
    static NSColor whiteColor();
    static NSColor clearColor();
    static NSColor redColor();
    static NSColor greenColor();
    static NSColor blueColor();
    static NSColor cyanColor();
    static NSColor magentaColor();
    static NSColor yellowColor();
    static NSColor orangeColor();
    static NSColor brownColor();
    static NSColor purpleColor();
    // Interface colours: window and control faces light grey, text black on white.
    static NSColor controlColor();
    static NSColor controlTextColor();
    static NSColor disabledControlTextColor();
    static NSColor windowBackgroundColor();
    static NSColor textColor();
    static NSColor textBackgroundColor();

    bool isNil() const { return mSpace == Space::None; }
    explicit operator bool() const { return !isNil(); }

    // One of the names of AppKit/NSGraphics.h; "" for nil.
    QString colorSpaceName() const;

    CGFloat redComponent() const;
    CGFloat greenComponent() const;
    CGFloat blueComponent() const;
    CGFloat whiteComponent() const;
    CGFloat alphaComponent() const { return mAlpha; }
    // Null pointers are skipped.
    void getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    void getWhite(CGFloat* white, CGFloat* alpha) const;

    // The colour in the named space (white <-> RGB converts); nil for a name other than the four
    // of AppKit/NSGraphics.h, or for nil.
    NSColor colorUsingColorSpaceName(const QString& name) const;
    // The same colour with another alpha; nil for nil.
    NSColor colorWithAlphaComponent(CGFloat alpha) const;
    // (1 - fraction) of this colour and fraction of `color`, every component and alpha, in
    // calibrated RGB; the fraction is clamped to 0..1. Nil when either colour is nil.
    NSColor blendedColorWithFraction(CGFloat fraction, const NSColor& color) const;

    // Sets the fill and stroke colour (setFill, setStroke: only one) of the current graphics
    // context (NSGraphicsContext). Nothing for nil or without a current context.
    void set() const;
    void setFill() const;
    void setStroke() const;

    // The colour for Qt drawing (an invalid QColor for nil).
    QColor qColor() const;

    friend bool operator==(const NSColor& a, const NSColor& b);

private:
    enum class Space { None, CalibratedRGB, DeviceRGB, CalibratedWhite, DeviceWhite };
    NSColor(Space space, CGFloat c0, CGFloat c1, CGFloat c2, CGFloat alpha);
    bool IsWhite() const
    {
        return mSpace == Space::CalibratedWhite || mSpace == Space::DeviceWhite;
    }

    Space mSpace = Space::None;
    CGFloat mComponents[3] = {0, 0, 0}; // red, green, blue; white in the first
    CGFloat mAlpha = 0;
};
Q_DECLARE_METATYPE(NSColor)

// The colour a QVariant holds; nil for anything else.
NSColor NSColorFromVariant(const QVariant& value);
