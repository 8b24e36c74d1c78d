/*
 * Builds, converts and applies clamped colour values. The factories go through the private
 * constructor, which clamps its inputs, so the later arithmetic can count on components in 0..1. A
 * white colour stores its level in the first slot and the component getters hide that, so
 * conversion, blending, Qt output and the context calls read through them and need no case of
 * their own for white. No state is shared between colours; setting one writes to whichever
 * graphics context is current at that moment.
 */
#include "AppKit/NSColor.h"

#include "AppKit/NSGraphicsContext.h"

#include <QVariant>

#include <cstring>

namespace {

CGFloat Unit(CGFloat value)
{
    // Negated on purpose: every comparison with NaN is false, so NaN takes this branch and becomes
    // 0, where `value <= 0` would let it through. Examples: -0.2 gives 0, 0.4 stays, 1.7 gives 1.
    if (!(value > 0))
        return 0;
    return value < 1 ? value : 1;
}

} // namespace

NSColor::NSColor(Space space, CGFloat c0, CGFloat c1, CGFloat c2, CGFloat alpha)
    : mSpace(space), mComponents{Unit(c0), Unit(c1), Unit(c2)}, mAlpha(Unit(alpha))
{
}

NSColor NSColor::colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return NSColor(Space::CalibratedRGB, red, green, blue, alpha);
}

NSColor NSColor::colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return NSColor(Space::DeviceRGB, red, green, blue, alpha);
}

NSColor NSColor::colorWithCalibratedWhite(CGFloat white, CGFloat alpha)
{
    // The two unused slots are always zero, which operator== relies on because it compares all
    // three slots even for white colours.
    return NSColor(Space::CalibratedWhite, white, 0, 0, alpha);
}

NSColor NSColor::colorWithDeviceWhite(CGFloat white, CGFloat alpha)
{
    return NSColor(Space::DeviceWhite, white, 0, 0, alpha);
}

NSColor NSColor::blackColor()
{
    return colorWithCalibratedWhite(0, 1);
}
NSColor NSColor::darkGrayColor()
{
    // The float literal matters: 1 / 3 in integers would be 0, which is black.
    return colorWithCalibratedWhite(1.0f / 3, 1);
}
NSColor NSColor::grayColor()
{
    return colorWithCalibratedWhite(0.5f, 1);
}
NSColor NSColor::lightGrayColor()
{
    return colorWithCalibratedWhite(2.0f / 3, 1);
}
NSColor NSColor::whiteColor()
{
    return colorWithCalibratedWhite(1, 1);
}
// Not the same as nil: setting this colour replaces the context's colour with a transparent one,
// while setting nil leaves the previous colour in place.
NSColor NSColor::clearColor()
{
    return colorWithCalibratedWhite(0, 0);
}
NSColor NSColor::redColor()
{
    return colorWithCalibratedRed(1, 0, 0, 1);
}
NSColor NSColor::greenColor()
{
    return colorWithCalibratedRed(0, 1, 0, 1);
}
NSColor NSColor::blueColor()
{
    return colorWithCalibratedRed(0, 0, 1, 1);
}
NSColor NSColor::cyanColor()
{
    return colorWithCalibratedRed(0, 1, 1, 1);
}
NSColor NSColor::magentaColor()
{
    return colorWithCalibratedRed(1, 0, 1, 1);
}
NSColor NSColor::yellowColor()
{
    return colorWithCalibratedRed(1, 1, 0, 1);
}
NSColor NSColor::orangeColor()
{
    return colorWithCalibratedRed(1, 0.5f, 0, 1);
}
NSColor NSColor::brownColor()
{
    return colorWithCalibratedRed(0.6f, 0.4f, 0.2f, 1);
}
NSColor NSColor::purpleColor()
{
    return colorWithCalibratedRed(0.5f, 0, 0.5f, 1);
}
NSColor NSColor::controlColor()
{
    return colorWithCalibratedWhite(0.91f, 1);
}
NSColor NSColor::controlTextColor()
{
    return blackColor();
}
NSColor NSColor::disabledControlTextColor()
{
    return colorWithCalibratedWhite(0.5f, 1);
}
NSColor NSColor::windowBackgroundColor()
{
    return colorWithCalibratedWhite(0.91f, 1);
}
NSColor NSColor::textColor()
{
    return blackColor();
}
NSColor NSColor::textBackgroundColor()
{
    return whiteColor();
}

QString NSColor::colorSpaceName() const
{
    switch (mSpace) {
    case Space::CalibratedRGB:
        return NSCalibratedRGBColorSpace;
    case Space::DeviceRGB:
        return NSDeviceRGBColorSpace;
    case Space::CalibratedWhite:
        return NSCalibratedWhiteColorSpace;
    case Space::DeviceWhite:
        return NSDeviceWhiteColorSpace;
    // Nil leaves the switch here and gets the empty string below.
    case Space::None:
        break;
    }
    return QString();
}

CGFloat NSColor::redComponent() const
{
    return mComponents[0];
}

CGFloat NSColor::greenComponent() const
{
    // Only the first slot holds a white colour's level; reading the second would give 0 for every
    // grey.
    return IsWhite() ? mComponents[0] : mComponents[1];
}

CGFloat NSColor::blueComponent() const
{
    return IsWhite() ? mComponents[0] : mComponents[2];
}

CGFloat NSColor::whiteComponent() const
{
    if (IsWhite() || isNil())
        return mComponents[0];
    // Computed in double so that a grey RGB colour gives back exactly its level.
    return Unit(
        static_cast<CGFloat>(0.3 * mComponents[0] + 0.59 * mComponents[1] + 0.11 * mComponents[2]));
}

void NSColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const
{
    if (red != nullptr)
        *red = redComponent();
    if (green != nullptr)
        *green = greenComponent();
    if (blue != nullptr)
        *blue = blueComponent();
    if (alpha != nullptr)
        *alpha = mAlpha;
}

void NSColor::getWhite(CGFloat* white, CGFloat* alpha) const
{
    if (white != nullptr)
        *white = whiteComponent();
    if (alpha != nullptr)
        *alpha = mAlpha;
}

// Rebuilds the colour from its component getters, so they do the conversion and alpha passes
// through unchanged. Going from RGB to white loses the hue: red becomes white 0.3, and converting
// that back gives the grey (0.3, 0.3, 0.3).
NSColor NSColor::colorUsingColorSpaceName(const QString& name) const
{
    if (isNil())
        return NSColor();
    const QByteArray space = name.toLatin1();
    // Compares text, not pointers, and is case-sensitive, so a name must match exactly.
    const auto is = [&](const char* known) { return std::strcmp(space.constData(), known) == 0; };
    if (is(NSCalibratedRGBColorSpace))
        return colorWithCalibratedRed(redComponent(), greenComponent(), blueComponent(), mAlpha);
    if (is(NSDeviceRGBColorSpace))
        return colorWithDeviceRed(redComponent(), greenComponent(), blueComponent(), mAlpha);
    if (is(NSCalibratedWhiteColorSpace))
        return colorWithCalibratedWhite(whiteComponent(), mAlpha);
    if (is(NSDeviceWhiteColorSpace))
        return colorWithDeviceWhite(whiteComponent(), mAlpha);
    return NSColor();
}

NSColor NSColor::colorWithAlphaComponent(CGFloat alpha) const
{
    if (isNil())
        return NSColor();
    // Copying keeps the colour space and components; only alpha is replaced, clamped like a
    // constructor argument.
    NSColor copy = *this;
    copy.mAlpha = Unit(alpha);
    return copy;
}

NSColor NSColor::blendedColorWithFraction(CGFloat fraction, const NSColor& color) const
{
    if (isNil() || color.isNil())
        return NSColor();
    // Clamping the fraction keeps the mix between the two colours. Black blended with white at
    // 0.25 gives 0 * 0.75 + 1 * 0.25 = 0.25 in each channel. The result is RGB even at fraction 0,
    // so a white-space colour blended that way no longer equals itself under operator==.
    const CGFloat f = Unit(fraction);
    const auto mix = [f](CGFloat a, CGFloat b) { return a * (1 - f) + b * f; };
    return colorWithCalibratedRed(
        mix(redComponent(), color.redComponent()), mix(greenComponent(), color.greenComponent()),
        mix(blueComponent(), color.blueComponent()), mix(mAlpha, color.mAlpha));
}

void NSColor::set() const
{
    setFill();
    setStroke();
}

void NSColor::setFill() const
{
    // The context is looked up on each call, so a colour set before the current context changes
    // does not carry over to the new one.
    CGContextRef context = NSCurrentCGContext();
    if (isNil() || context == nullptr)
        return;
    CGContextSetRGBFillColor(context, redComponent(), greenComponent(), blueComponent(), mAlpha);
}

void NSColor::setStroke() const
{
    CGContextRef context = NSCurrentCGContext();
    if (isNil() || context == nullptr)
        return;
    CGContextSetRGBStrokeColor(context, redComponent(), greenComponent(), blueComponent(), mAlpha);
}

QColor NSColor::qColor() const
{
    if (isNil())
        return QColor();
    return QColor::fromRgbF(static_cast<float>(redComponent()),
                            static_cast<float>(greenComponent()),
                            static_cast<float>(blueComponent()), static_cast<float>(mAlpha));
}

// Exact comparison, space included: calibrated white 0 and calibrated RGB black look the same but
// are not equal. Two nils are equal, and since NaN is never stored, a colour always equals itself.
bool operator==(const NSColor& a, const NSColor& b)
{
    return a.mSpace == b.mSpace && a.mAlpha == b.mAlpha && a.mComponents[0] == b.mComponents[0] &&
           a.mComponents[1] == b.mComponents[1] && a.mComponents[2] == b.mComponents[2];
}

NSColor NSColorFromVariant(const QVariant& value)
{
    // The type must match exactly. A variant holding a QColor or a string is not converted; it
    // yields nil.
    return value.metaType() == QMetaType::fromType<NSColor>() ? value.value<NSColor>() : NSColor();
}
