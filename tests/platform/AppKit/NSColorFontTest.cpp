// Colours (spaces, conversions, blending, nil, setting onto the current context) and fonts
// (system sizes, faces, names, metrics).
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "DrawingCanvas.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using AppKitTest::DrawingCanvas;
using AppKitTest::Near;

// Checks colour and font values by building them through static factory calls and reading them
// back through their accessors. Nil, a default-constructed NSColor or NSFont, runs through both
// halves: failed conversions and lookups return it, and it answers zero or an empty string. Where
// a colour has to reach a drawing, a DrawingCanvas comes first because it makes its context
// current. A set call then changes that context, Core Graphics paints with it, and canvas.at reads
// the pixels in y-up coordinates.
TEST(NSColor, ComponentsAreClampedAndAnsweredInEverySpace)
{
    // Red 1.5 and alpha 2 come down to 1 and green -0.2 goes up to 0, while blue 0.5 is in range
    // and stays exact.
    const NSColor rgb = NSColor::colorWithCalibratedRed(1.5f, -0.2f, 0.5f, 2);
    EXPECT_EQ(rgb.colorSpaceName(), NSCalibratedRGBColorSpace);
    EXPECT_EQ(rgb.redComponent(), 1);
    EXPECT_EQ(rgb.greenComponent(), 0);
    EXPECT_EQ(rgb.blueComponent(), 0.5f);
    EXPECT_EQ(rgb.alphaComponent(), 1);
    // The white level of an RGB colour is a weighted sum: red 1 gives 0.3 and blue 0.5 gives
    // 0.055, so 0.355. Green is 0 here and adds nothing.
    EXPECT_NEAR(rgb.whiteComponent(), 0.3 + 0.11 * 0.5, 1e-6);

    // NaN compares false with every number, so a clamp has to treat it as a case of its own; the
    // result must be 0.
    const NSColor nan =
        NSColor::colorWithDeviceWhite(std::numeric_limits<float>::quiet_NaN(), 0.25f);
    EXPECT_EQ(nan.colorSpaceName(), NSDeviceWhiteColorSpace);
    EXPECT_EQ(nan.whiteComponent(), 0);
    EXPECT_EQ(nan.alphaComponent(), 0.25f);

    const NSColor grey = NSColor::colorWithCalibratedWhite(0.75f, 1);
    // The start values lie outside 0..1, so an output that getRed left unwritten would fail the
    // checks below.
    CGFloat r = -1, g = -1, b = -1, a = -1;
    grey.getRed(&r, &g, &b, &a);
    EXPECT_EQ(r, 0.75f);
    EXPECT_EQ(g, 0.75f);
    EXPECT_EQ(b, 0.75f);
    EXPECT_EQ(a, 1);
    grey.getRed(nullptr, nullptr, nullptr, nullptr); // null pointers are skipped
}

TEST(NSColor, ConversionsBetweenSpaces)
{
    const NSColor grey = NSColor::colorWithCalibratedWhite(0.5f, 0.8f);
    const NSColor asRGB = grey.colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    ASSERT_TRUE(asRGB);
    EXPECT_EQ(asRGB.colorSpaceName(), NSCalibratedRGBColorSpace);
    EXPECT_EQ(asRGB.redComponent(), 0.5f);
    EXPECT_EQ(asRGB.alphaComponent(), 0.8f);
    // A grey RGB colour comes back to the same white level.
    const NSColor back = asRGB.colorUsingColorSpaceName(NSDeviceWhiteColorSpace);
    EXPECT_EQ(back.colorSpaceName(), NSDeviceWhiteColorSpace);
    // Equal channels give back their own value only if the luminance weights add up to 1; the
    // tolerance allows for float rounding in that sum.
    EXPECT_NEAR(back.whiteComponent(), 0.5f, 1e-6);
    // An unsupported space gives nil, and a nil colour stays nil even when the space is a valid
    // one.
    EXPECT_FALSE(grey.colorUsingColorSpaceName("NSPatternColorSpace"));
    EXPECT_FALSE(NSColor().colorUsingColorSpaceName(NSCalibratedRGBColorSpace));
}

TEST(NSColor, NilAnswersZeroAndSetsNothing)
{
    const NSColor nil;
    EXPECT_TRUE(nil.isNil());
    EXPECT_EQ(nil.redComponent(), 0);
    EXPECT_EQ(nil.alphaComponent(), 0);
    EXPECT_EQ(nil.colorSpaceName(), QString());
    EXPECT_FALSE(nil.colorWithAlphaComponent(1));
    EXPECT_FALSE(nil.blendedColorWithFraction(0.5f, NSColor::redColor()));
    // Nil on either side makes the whole blend nil; the other colour is not returned in its place.
    EXPECT_FALSE(NSColor::redColor().blendedColorWithFraction(0.5f, nil));
    nil.set(); // no context, no colour: nothing happens
    NSColor::redColor().set();

    // From here on a context is current, so the same calls have something to act on.
    DrawingCanvas canvas(4, 4);
    NSColor::blueColor().set();
    nil.set(); // keeps blue
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(canvas.at(1, 1), QColor(0, 0, 255));
}

TEST(NSColor, BlendAndAlpha)
{
    const NSColor mixed =
        NSColor::blackColor().blendedColorWithFraction(0.25f, NSColor::redColor());
    // Black is held in the white space and red in RGB, so the blend has to bring both into RGB
    // before mixing. A quarter of the way from 0 to 1 gives red 0.25.
    EXPECT_EQ(mixed.colorSpaceName(), NSCalibratedRGBColorSpace);
    EXPECT_FLOAT_EQ(mixed.redComponent(), 0.25f);
    EXPECT_FLOAT_EQ(mixed.greenComponent(), 0);
    EXPECT_FLOAT_EQ(mixed.alphaComponent(), 1);
    // The fraction is clamped.
    EXPECT_EQ(
        NSColor::blackColor().blendedColorWithFraction(7, NSColor::whiteColor()).redComponent(), 1);
    const NSColor faint = NSColor::orangeColor().colorWithAlphaComponent(0.3f);
    EXPECT_EQ(faint.alphaComponent(), 0.3f);
    EXPECT_EQ(faint.greenComponent(), 0.5f);
    EXPECT_EQ(faint.colorSpaceName(), NSColor::orangeColor().colorSpaceName());
}

TEST(NSColor, NamedColours)
{
    // The grey shades are stored in the white space but must still answer red, green and blue,
    // each equal to the white level.
    const struct {
        NSColor colour;
        float r, g, b, a;
        const char* space;
    } cases[] = {
        {NSColor::blackColor(), 0, 0, 0, 1, NSCalibratedWhiteColorSpace},
        {NSColor::whiteColor(), 1, 1, 1, 1, NSCalibratedWhiteColorSpace},
        {NSColor::grayColor(), 0.5f, 0.5f, 0.5f, 1, NSCalibratedWhiteColorSpace},
        {NSColor::clearColor(), 0, 0, 0, 0, NSCalibratedWhiteColorSpace},
        {NSColor::redColor(), 1, 0, 0, 1, NSCalibratedRGBColorSpace},
        {NSColor::yellowColor(), 1, 1, 0, 1, NSCalibratedRGBColorSpace},
        {NSColor::orangeColor(), 1, 0.5f, 0, 1, NSCalibratedRGBColorSpace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        // QString compares the name as text, so the check does not depend on both sides pointing
        // to the same literal.
        EXPECT_EQ(c.colour.colorSpaceName(), c.space);
        EXPECT_FLOAT_EQ(c.colour.redComponent(), c.r);
        EXPECT_FLOAT_EQ(c.colour.greenComponent(), c.g);
        EXPECT_FLOAT_EQ(c.colour.blueComponent(), c.b);
        EXPECT_FLOAT_EQ(c.colour.alphaComponent(), c.a);
    }
}

TEST(NSColor, SetFillAndStrokeGoToTheCurrentContext)
{
    DrawingCanvas canvas(20, 20);
    NSColor::colorWithCalibratedRed(1, 0, 0.5f, 1).setFill();
    NSColor::colorWithDeviceRed(0, 1, 0, 1).setStroke();
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 10, 20));
    CGContextSetLineWidth(canvas.context, 4);
    // A width of 4 is centred on the outline: the left edge at x = 12 covers 10 to 14, the right
    // edge at x = 18 covers 16 to 20. The stroke therefore starts where the fill ends, and the
    // inside from 14 to 16 stays white.
    CGContextStrokeRect(canvas.context, CGRectMake(12, 2, 6, 16));
    EXPECT_TRUE(Near(canvas.at(5, 5), QColor(255, 0, 128), 1));
    EXPECT_TRUE(Near(canvas.at(12, 10), QColor(0, 255, 0), 1));

    NSColor::colorWithCalibratedWhite(0, 0.5f).set(); // both, half alpha
    CGContextFillRect(canvas.context, CGRectMake(0, 0, 20, 20));
    // x = 15 is in that unpainted gap, so half-alpha black lands on white: 255 * 0.5 is about 128.
    EXPECT_TRUE(Near(canvas.at(15, 10), QColor(128, 128, 128), 2));
}

TEST(NSColor, TravelsInAVariant)
{
    const NSColor colour = NSColor::colorWithCalibratedRed(0.1f, 0.2f, 0.3f, 0.4f);
    const QVariant held = QVariant::fromValue(colour);
    EXPECT_EQ(NSColorFromVariant(held), colour);
    // A variant holding another type is not converted to a colour; it gives nil, as an empty one
    // does.
    EXPECT_TRUE(NSColorFromVariant(QVariant(3)).isNil());
    EXPECT_TRUE(NSColorFromVariant(QVariant()).isNil());
}

TEST(NSFont, SystemSizesByControlSize)
{
    EXPECT_EQ(NSFont::systemFontSizeForControlSize(NSRegularControlSize), 13);
    EXPECT_EQ(NSFont::systemFontSizeForControlSize(NSSmallControlSize), 11);
    EXPECT_EQ(NSFont::systemFontSizeForControlSize(NSMiniControlSize), 9);
    // A value that matches none of the control sizes falls back to the regular size.
    EXPECT_EQ(NSFont::systemFontSizeForControlSize(77), 13);
    EXPECT_EQ(NSFont::systemFontSize(), 13);
    EXPECT_EQ(NSFont::smallSystemFontSize(), 11);
}

TEST(NSFont, FacesAndSizes)
{
    const NSFont system = NSFont::systemFontOfSize(13);
    const NSFont bold = NSFont::boldSystemFontOfSize(9);
    const NSFont fixed = NSFont::userFixedPitchFontOfSize(11);
    ASSERT_TRUE(system);
    ASSERT_TRUE(bold);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(system.pointSize(), 13);
    // One point is one Qt pixel, so the size does not vary with the screen's dots per inch.
    EXPECT_EQ(system.qFont().pixelSize(), 13);
    EXPECT_EQ(bold.pointSize(), 9);
    EXPECT_TRUE(bold.qFont().bold());
    EXPECT_TRUE(bold.fontName().endsWith("-Bold"));
    EXPECT_FALSE(system.qFont().bold());
    EXPECT_TRUE(fixed.isFixedPitch());
    EXPECT_EQ(fixed.pointSize(), 11);
    // 0 (and nonsense) sizes mean the default size.
    EXPECT_EQ(NSFont::systemFontOfSize(0).pointSize(), 13);
    EXPECT_EQ(NSFont::systemFontOfSize(std::nanf("")).pointSize(), 13);
    // The fixed-pitch font has its own default of 10, not the 13 of the system font.
    EXPECT_EQ(NSFont::userFixedPitchFontOfSize(-1).pointSize(), 10);

    // A bigger font is taller and wider.
    const NSFont big = NSFont::systemFontOfSize(26);
    EXPECT_GT(big.ascender(), system.ascender());
    // The descender is measured from the baseline with y up, so it is negative.
    EXPECT_LT(big.descender(), 0);
    EXPECT_GT(NSLayoutManager::defaultLineHeightForFont(big),
              NSLayoutManager::defaultLineHeightForFont(system));
    EXPECT_EQ(NSLayoutManager::defaultLineHeightForFont(NSFont()), 0);
}

TEST(NSFont, FontsByName)
{
    // Asking the system font for its family gives a name this machine can resolve, so the lookups
    // below do not depend on a particular font being installed.
    const QString family = NSFont::systemFontOfSize(12).familyName();
    ASSERT_FALSE(family.isEmpty());
    const NSFont plain = NSFont::fontWithName(family, 12);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.familyName(), family);
    // The part after the hyphen picks the style, and the part before it must still resolve as a
    // family.
    const NSFont boldItalic = NSFont::fontWithName(family + "-BoldItalic", 20);
    ASSERT_TRUE(boldItalic);
    EXPECT_TRUE(boldItalic.qFont().bold());
    EXPECT_TRUE(boldItalic.qFont().italic());
    EXPECT_EQ(boldItalic.pointSize(), 20);
    EXPECT_TRUE(NSFont::fontWithName("monospace", 10).isFixedPitch());
    // A family the machine does not have is nil, as is an empty name.
    EXPECT_FALSE(NSFont::fontWithName("No Such Family Anywhere", 12));
    EXPECT_FALSE(NSFont::fontWithName("", 12));
    // A style with no family in front of it is refused; it does not fall back to a bold system
    // font.
    EXPECT_FALSE(NSFont::fontWithName("-Bold", 12));
    EXPECT_EQ(NSFont().pointSize(), 0);
    EXPECT_EQ(NSFont().fontName(), QString());
}
