#include "CocoaX/NSColorWell_AlphaHandling.h"

using CoreGeometry::color_3D;
using CoreGeometry::color_4D;

color_4D getColor4D(const NSColorWell* well)
{
    const NSCalibratedRGB c = well->color();
    return color_4D(c.red, c.green, c.blue, c.alpha);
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

NSCalibratedRGB colorWithAlpha(const NSColorWell* well)
{
    return well->color();
}

NSCalibratedRGB colorWithoutAlpha(const NSColorWell* well)
{
    NSCalibratedRGB c = well->color();
    c.alpha = 1;
    return c;
}

void setColor4D(NSColorWell* well, const color_4D& color)
{
    well->setColor(NSCalibratedRGB{color.red, color.green, color.blue, color.alpha});
}

void setColor3DOpaque(NSColorWell* well, const color_3D& color)
{
    well->setColor(NSCalibratedRGB{color.red, color.green, color.blue, 1});
}

void setColor3D(NSColorWell* well, const color_3D& color)
{
    setColor3DOpaque(well, color);
}

bool setColorRed_Blue_Green_Alpha(NSColorWell* well, float red, float blue, float green,
                                  float alpha)
{
    well->setColor(NSCalibratedRGB{red, green, blue, alpha});
    return true;
}

void setColor3DPreserveAlpha(NSColorWell* well, const color_3D& color)
{
    well->setColor(NSCalibratedRGB{color.red, color.green, color.blue, well->color().alpha});
}

void setColorPreserveAlpha(NSColorWell* well, const NSCalibratedRGB& color)
{
    well->setColor(NSCalibratedRGB{color.red, color.green, color.blue, well->color().alpha});
}

bool setColorAlpha(NSColorWell* well, float alpha)
{
    NSCalibratedRGB c = well->color();
    c.alpha = alpha;
    well->setColor(c);
    return true;
}

NSColorWellWithAlpha::NSColorWellWithAlpha(QWidget* parent) : NSColorWell(parent) {}

void NSColorWellWithAlpha::activate(bool exclusive)
{
    NSColorPanel::sharedColorPanel()->setShowsAlpha(true);
    NSColorWell::activate(exclusive);
}

NSColorWellWithoutAlpha::NSColorWellWithoutAlpha(QWidget* parent) : NSColorWell(parent) {}

void NSColorWellWithoutAlpha::activate(bool exclusive)
{
    NSColorWell::activate(exclusive);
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
