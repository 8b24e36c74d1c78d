/*
 * Reads and writes a colour well as red, green, blue and alpha in calibrated RGB. The readers
 * build on getColor4D, so the fallback for a colour without an RGB form is chosen in one place;
 * the setters make a new colour and hand it to the well. The two well classes switch the opacity
 * slider of the one shared colour panel, so they act on the same setting.
 */
#include "CocoaX/NSColorWell_AlphaHandling.h"

#include "CocoaX/CocoaXVerify.h"

using CoreGeometry::color_3D;
using CoreGeometry::color_4D;

namespace {

// The well's colour in calibrated RGB; nil (and reported) when it has no such conversion.
NSColor CurrentRGB(const NSColorWell* well)
{
    const NSColor rgb = well->color().colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    CocoaXVerifyText(!rgb.isNil(), " code : currentRGB");
    return rgb;
}

NSColor MakeColor(float red, float green, float blue, float alpha)
{
    return NSColor::colorWithCalibratedRed(red, green, blue, alpha);
}

} // namespace

color_4D getColor4D(const NSColorWell* well)
{
    const NSColor rgb = CurrentRGB(well);
    // Because the other readers build on this value, getColorAlpha answers 1 in this case.
    if (rgb.isNil())
        return color_4D(0, 0, 0, 1);
    return color_4D(rgb.redComponent(), rgb.greenComponent(), rgb.blueComponent(),
                    rgb.alphaComponent());
}

color_3D getColor3DOpaque(const NSColorWell* well)
{
    const color_4D c = getColor4D(well);
    return color_3D(c.red, c.green, c.blue);
}

float getColorAlpha(const NSColorWell* well)
{
    return getColor4D(well).alpha;
}

NSColor colorWithAlpha(const NSColorWell* well)
{
    const color_4D c = getColor4D(well);
    return MakeColor(c.red, c.green, c.blue, c.alpha);
}

NSColor colorWithoutAlpha(const NSColorWell* well)
{
    const color_3D c = getColor3DOpaque(well);
    return MakeColor(c.red, c.green, c.blue, 1);
}

void setColor4D(NSColorWell* well, const color_4D& color)
{
    well->setColor(MakeColor(color.red, color.green, color.blue, color.alpha));
}

void setColor3DOpaque(NSColorWell* well, const color_3D& color)
{
    well->setColor(MakeColor(color.red, color.green, color.blue, 1));
}

void setColor3D(NSColorWell* well, const color_3D& color)
{
    setColor3DOpaque(well, color);
}

bool setColorRed_Blue_Green_Alpha(NSColorWell* well, float red, float blue, float green,
                                  float alpha)
{
    // Blue and green change places here: the arguments (1, 0.2, 0.6, 1) give green 0.6 and blue
    // 0.2. All four are floats, so the compiler cannot catch a caller that mixes up the order.
    well->setColor(MakeColor(red, green, blue, alpha));
    return true;
}

void setColor3DPreserveAlpha(NSColorWell* well, const color_3D& color)
{
    well->setColor(MakeColor(color.red, color.green, color.blue, getColorAlpha(well)));
}

void setColorPreserveAlpha(NSColorWell* well, const NSColor& color)
{
    const NSColor current = CurrentRGB(well);
    // Without a conversion there is no alpha to keep, so the function leaves before the well is
    // touched.
    if (current.isNil())
        return;
    well->setColor(NSColor::colorWithCalibratedRed(color.redComponent(), color.greenComponent(),
                                                   color.blueComponent(),
                                                   current.alphaComponent()));
}

bool setColorAlpha(NSColorWell* well, float alpha)
{
    const NSColor current = CurrentRGB(well);
    if (current.isNil())
        return false;
    // Built from the converted colour, so a well that held another colour space holds calibrated
    // RGB afterwards.
    well->setColor(current.colorWithAlphaComponent(alpha));
    return true;
}

NSColorWellWithAlpha::NSColorWellWithAlpha(QWidget* parent) : NSColorWell(parent) {}

void NSColorWellWithAlpha::activate(bool exclusive)
{
    // Switched on first, so the base activation already runs with the slider enabled.
    NSColorPanel::sharedColorPanel()->setShowsAlpha(true);
    NSColorWell::activate(exclusive);
}

NSColorWellWithoutAlpha::NSColorWellWithoutAlpha(QWidget* parent) : NSColorWell(parent) {}

void NSColorWellWithoutAlpha::activate(bool exclusive)
{
    NSColorWell::activate(exclusive);
    // Switched off last, so the slider ends up hidden whatever the base activation did to that
    // setting.
    NSColorPanel::sharedColorPanel()->setShowsAlpha(false);
}

NS_REGISTER_CLASS(NSColorWellWithAlpha);
NS_REGISTER_CLASS(NSColorWellWithoutAlpha);

bool import_NSColorWell_AlphaHandling()
{
    return true;
}

bool import_NSColorWellWithAlpha()
{
    return true;
}
