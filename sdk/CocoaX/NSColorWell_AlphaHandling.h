// Colour wells read and written as color_3D / color_4D values in calibrated RGB, and the two
// well kinds that show or hide the shared colour panel's opacity slider when activated.
//
// A well may hold a colour of any space; it is read through its calibrated RGB conversion. A
// colour that has none (a nil colour) is reported (" code : currentRGB") and read as opaque
// black, and the setters that keep part of it change nothing. Main thread only.
#pragma once

#include "AppKit/NSColorWell.h"
#include "CoreG/CoreGeometry.h"

// (red, green, blue, alpha) of the well's colour in calibrated RGB.
CoreGeometry::color_4D getColor4D(const NSColorWell* well);
CoreGeometry::color_3D getColor3DOpaque(const NSColorWell* well);
float getColorAlpha(const NSColorWell* well);
// New calibrated RGB colours: getColor4D's, and its red, green and blue with alpha 1.
NSColor colorWithAlpha(const NSColorWell* well);
NSColor colorWithoutAlpha(const NSColorWell* well);
void setColor4D(NSColorWell* well, const CoreGeometry::color_4D& color);
// Red, green and blue with alpha 1.
void setColor3DOpaque(NSColorWell* well, const CoreGeometry::color_3D& color);
void setColor3D(NSColorWell* well, const CoreGeometry::color_3D& color);
// The arguments come in the order red, blue, green, alpha; YES.
bool setColorRed_Blue_Green_Alpha(NSColorWell* well, float red, float blue, float green,
                                  float alpha);
// The new red, green and blue with the well's current alpha.
void setColor3DPreserveAlpha(NSColorWell* well, const CoreGeometry::color_3D& color);
// `color`'s red, green and blue with the well's current alpha.
void setColorPreserveAlpha(NSColorWell* well, const NSColor& color);
// The current red, green and blue with the new alpha; YES (NO when the current colour has no
// RGB conversion).
bool setColorAlpha(NSColorWell* well, float alpha);

// Activating shows the panel's opacity slider, then activates the well.
class NSColorWellWithAlpha : public NSColorWell {
    Q_OBJECT
public:
    explicit NSColorWellWithAlpha(QWidget* parent = nullptr);
    void activate(bool exclusive) override;
};

// Activating activates the well, then hides the panel's opacity slider.
class NSColorWellWithoutAlpha : public NSColorWell {
    Q_OBJECT
public:
    explicit NSColorWellWithoutAlpha(QWidget* parent = nullptr);
    void activate(bool exclusive) override;
};

bool import_NSColorWell_AlphaHandling();
bool import_NSColorWellWithAlpha();
