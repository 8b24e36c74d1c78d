// Value buttons, graphic buttons and colour wells, driven by clicks under the offscreen
// platform, with their pictures grabbed and probed.
#include "AppKit/NSBitmapImageRepQt.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSView.h"
#include "CocoaX/NSButtonValued.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSUINfoGraffik.h"
#include "ControlTestSupport.h"

#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

using ControlTest::ColorDistance;
using ControlTest::DragTo;
using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;

namespace {

// The plate colours: grey 0.1 at alpha 0.5 when off, the blue tint opaque when on.
const QRgb kOffPlate = qRgba(26, 26, 26, 128);
const QRgb kOnPlate = NSColorForControlTint(NSBlueControlTint).rgba();

QRgb Pixel(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The pixels of a rendered image (its bitmap representation); null when it has none.
QImage PictureOf(const std::shared_ptr<NSImage>& image)
{
    const auto* rep = image != nullptr && !image->representations().empty()
                          ? dynamic_cast<const NSBitmapImageRep*>(image->representations()[0].get())
                          : nullptr;
    return rep != nullptr ? NSBitmapImageRepToQImage(*rep) : QImage();
}

QRgb Pixel(const std::shared_ptr<NSImage>& image, int x, int y)
{
    return Pixel(PictureOf(image), x, y);
}

// The first column of `row` whose alpha reaches half of the plate's.
int FirstCoveredColumn(const QImage& image, int row, int plateAlpha)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < argb.width(); ++x)
        if (qAlpha(argb.pixel(x, row)) * 2 >= plateAlpha)
            return x;
    return -1;
}

} // namespace

TEST(ValueButtons, TitleValueExactValueAndConstants)
{
    const struct {
        const char* title;
        double want;
    } titles[] = {{"45", 45}, {" 2.5 points", 2.5}, {"-7", -7}, {"none", 0}};
    for (const auto& c : titles) {
        SCOPED_TRACE(c.title);
        NSButtonValued button;
        button.setTitle(QString::fromUtf8(c.title));
        EXPECT_FLOAT_EQ(button.floatValue(), static_cast<float>(c.want));
        EXPECT_DOUBLE_EQ(button.doubleValue(), c.want);
        // Asked by name, as takeFloatValueFrom: asks.
        EXPECT_FLOAT_EQ(performSelector(&button, SEL("floatValue")).toFloat(),
                        static_cast<float>(c.want));
    }
    NSButtonValued button;
    button.setTitle("45");
    button.setExactFloatValue(30);
    EXPECT_FLOAT_EQ(button.floatValue(), 30);
    EXPECT_DOUBLE_EQ(button.doubleValue(), 30);
    button.awakeFromNib();
    EXPECT_FLOAT_EQ(button.floatValue(), 45) << "loading again clears the exact value";
    {
        LogWatch log;
        button.setExactValue(QVariant());
        EXPECT_TRUE(log.contains(" code : inValue"));
        EXPECT_FLOAT_EQ(button.floatValue(), 45);
    }
    {
        NSButtonValued untitled;
        LogWatch log;
        EXPECT_EQ(untitled.stringValue(), "0.0");
        EXPECT_EQ(untitled.floatValue(), 0);
        EXPECT_TRUE(log.contains(" code : title"));
    }
    NSButtonValuedZero zero;
    NSButtonValuedOne one;
    EXPECT_EQ(zero.stringValue(), "0.0");
    EXPECT_EQ(one.stringValue(), "1.0");
    EXPECT_EQ(zero.doubleValue(), 0);
    EXPECT_EQ(one.floatValue(), 1);
    EXPECT_EQ(one.intValue(), 1);
}

TEST(Buttons, TrackAClickOverTheirBoundsFromPressToRelease)
{
    // The cell tracks in the button's bounds, whatever they are: the default ones and ones moved
    // and scaled by setBounds:.
    const NSRect boundsCases[] = {NSMakeRect(0, 0, 80, 24), NSMakeRect(100, 50, 160, 48)};
    for (const NSRect b : boundsCases) {
        SCOPED_TRACE(b.origin.x);
        NSButton button;
        button.setFrameSize(NSMakeSize(80, 24));
        button.setBounds(b);
        button.setTitle("Go");
        Recorder recorder;
        button.setTarget(&recorder);
        button.setAction(SEL("buttonClicked:"));
        button.show();

        // Pressed inside it lights; dragged out it goes dark; released outside nothing is sent.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 12));
        EXPECT_TRUE(button.cell()->isHighlighted());
        DragTo(&button, QPoint(40, 30));
        EXPECT_FALSE(button.cell()->isHighlighted());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 30));
        EXPECT_FALSE(button.cell()->isHighlighted());
        EXPECT_TRUE(recorder.calls.isEmpty());

        // From the top pixel row, out and back in, released on the bottom-right pixel: one
        // click, from the button.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(0, 0));
        EXPECT_TRUE(button.cell()->isHighlighted()) << "the top row is inside";
        DragTo(&button, QPoint(-5, 12));
        DragTo(&button, QPoint(79, 23));
        EXPECT_TRUE(button.cell()->isHighlighted());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(79, 23));
        ASSERT_EQ(recorder.calls.size(), 1);
        EXPECT_EQ(recorder.calls[0].sender, &button);

        // A toggle keeps its state from click to click; a disabled button ignores clicks.
        button.setButtonType(NSToggleButton);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
        EXPECT_EQ(button.state(), NSOnState);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
        EXPECT_EQ(button.state(), NSOffState);
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
        EXPECT_EQ(button.state(), NSOffState);
        EXPECT_EQ(recorder.calls.size(), 3);
    }
}

TEST(ValueButtons, ClickFeedsItsValueIntoASlider)
{
    NSSlider slider;
    slider.setMaxValue(90);
    NSButtonValued button;
    button.setTitle("45");
    button.setFrameSize(NSMakeSize(60, 24));
    button.setTarget(&slider);
    button.setAction(SEL("takeFloatValueFrom:"));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 45);
    button.setExactDoubleValue(12.25);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 12.25);
    // A release outside the button sends nothing.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 12));
    button.setExactDoubleValue(80);
    QTest::mouseMove(&button, QPoint(100, 40));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 12.25);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}

TEST(GraphicButtons, PlatesOffAndOnWithArtwork)
{
    // Kind 1, 40 points: a circle of diameter 36 (margin 2), artwork 28.8 square in its middle.
    NSUINfoGraffikRadio radio("MaskPeaceSign", QSize(40, 40));
    radio.show();
    Recorder recorder;
    radio.setTarget(&recorder);
    radio.setAction(SEL("buttonClicked:"));
    const QImage off = GrabAndSave(radio, "graffik-radio-off");
    QTest::mouseClick(&radio, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(radio.state(), 1);
    EXPECT_EQ(recorder.count("buttonClicked:"), 1);
    const QImage on = GrabAndSave(radio, "graffik-radio-on");

    // The plate between the circle's edge and the artwork square; outside the circle, nothing.
    EXPECT_LE(ColorDistance(Pixel(radio.image(), 20, 3), kOffPlate), 3);
    EXPECT_LE(ColorDistance(Pixel(radio.alternateImage(), 20, 3), kOnPlate), 3);
    EXPECT_EQ(qAlpha(Pixel(radio.image(), 2, 2)), 0);
    EXPECT_EQ(qAlpha(Pixel(radio.image(), 20, 1)), 0) << "margin 2";
    EXPECT_GT(qAlpha(Pixel(radio.image(), 20, 2)), 0);
    EXPECT_LE(ColorDistance(Pixel(on, 20, 3), kOnPlate), 3) << "the on picture is what shows";
    EXPECT_LE(ColorDistance(Pixel(off, 20, 3), kOffPlate), 3);

    // The artwork changes the pixels inside the artwork square, and only there.
    const QImage bare =
        PictureOf(NSUINfoGraffikImage::imageForSizeState("NoSuchArtwork", {40, 40}, 0, 1));
    const QImage drawn = PictureOf(radio.image());
    ASSERT_EQ(drawn.size(), QSize(40, 40));
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool differs = ColorDistance(Pixel(bare, x, y), Pixel(drawn, x, y)) > 8;
            const bool inside = x >= 5 && x < 35 && y >= 5 && y < 35;
            (inside ? changedInside : changedOutside) += differs ? 1 : 0;
        }
    EXPECT_GT(changedInside, 40) << "the symbol shows";
    EXPECT_EQ(changedOutside, 0) << "the symbol stays in its 28.8-point square";
}

TEST(GraphicButtons, CornerRadiusFollowsThePlateSide)
{
    // Kind 0 has no margin: the plate is the picture. Radius 8 up to a side of 64, then 12; in
    // the top row the plate starts where the corner arc crosses it (about 5.2 and 8.6).
    const QImage side64 = PictureOf(NSUINfoGraffikImage::imageForSizeState("x", {64, 64}, 0, 0));
    const QImage side65 = PictureOf(NSUINfoGraffikImage::imageForSizeState("x", {65, 65}, 0, 0));
    EXPECT_NEAR(FirstCoveredColumn(side64, 0, 128), 5, 1);
    EXPECT_NEAR(FirstCoveredColumn(side65, 0, 128), 8, 1);
    EXPECT_LE(ColorDistance(Pixel(side64, 32, 32), kOffPlate), 3);

    // Kind 2 (round rect) has margin 2 and is moved by one point down-left.
    NSUINfoGraffikRoundRect roundRect("x", QSize(40, 40));
    EXPECT_EQ(roundRect.buttonKind(), 2);
    EXPECT_EQ(qAlpha(Pixel(roundRect.image(), 20, 2)), 0);
    EXPECT_GT(qAlpha(Pixel(roundRect.image(), 20, 3)), 100);
    EXPECT_GT(qAlpha(Pixel(roundRect.image(), 1, 20)), 100);
    EXPECT_EQ(qAlpha(Pixel(roundRect.image(), 37, 20)), 0);
}

TEST(GraphicButtons, RoundPushOnPushOffGetsItsRoundPlateAndToggles)
{
    NSUINfoGraffikRoundPushOnPushOff button("MaskPeaceSign", QSize(40, 40));
    button.show();
    // Kind 4: a circle, so the corners stay clear.
    EXPECT_EQ(qAlpha(Pixel(button.image(), 3, 3)), 0);
    EXPECT_LE(ColorDistance(Pixel(button.image(), 20, 3), kOffPlate), 3);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(button.state(), 1);
    const QImage on = GrabAndSave(button, "graffik-pushonoff-on");
    EXPECT_LE(ColorDistance(Pixel(on, 20, 3), kOnPlate), 3);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(button.state(), 0);
}

TEST(GraphicButtons, TitleNamesTheArtworkAndSameNameRendersNothing)
{
    NSUINfoGraffikRound round("MaskPeaceSign", QSize(30, 30));
    EXPECT_EQ(round.buttonKind(), 3);
    EXPECT_TRUE(round.isButtonNamed("maskpeacesign"));
    const std::shared_ptr<NSImage> before = round.image();
    round.setTitle("MASKPEACESIGN");
    EXPECT_EQ(round.image(), before) << "the same name in another case renders nothing";
    round.setTitle("LockButton");
    EXPECT_NE(round.image(), before);
    // A named picture (no PDF of that name) is composited source-in at the artwork square's
    // bottom-left: it shows on the plate and nowhere off it. On a 16-point kind-1 plate (a circle
    // of 12 about (8, 8)) the 16-point lock reaches the top-right corner, which stays clear.
    const QImage named =
        PictureOf(NSUINfoGraffikImage::imageForSizeState("LockButton", {16, 16}, 0, 1));
    const QImage bare =
        PictureOf(NSUINfoGraffikImage::imageForSizeState("NoSuchArtwork", {16, 16}, 0, 1));
    int changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            changed += ColorDistance(Pixel(named, x, y), Pixel(bare, x, y)) > 8 ? 1 : 0;
    EXPECT_GT(changed, 5);
    for (int y = 2; y <= 4; ++y)
        EXPECT_EQ(qAlpha(Pixel(named, 15, y)), 0) << "off the plate, under the lock, row " << y;
    EXPECT_TRUE(round.isButtonNamed("LockButton"));
    EXPECT_EQ(round.focusRingType(), 1);
    EXPECT_TRUE(round.title() == "LockButton");
}

TEST(ColorWells, AlphaHandlingKeepsOrReplacesAlpha)
{
    NSColorWellWithAlpha well;
    setColor4D(&well, {1, 0, 0, 0.25f});
    setColorPreserveAlpha(&well, NSColor::colorWithCalibratedRed(0, 0, 1, 1));
    const auto c = getColor4D(&well);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.blue, 1);
    EXPECT_EQ(c.alpha, 0.25f);
    EXPECT_TRUE(setColorAlpha(&well, 0.5f));
    EXPECT_EQ(getColorAlpha(&well), 0.5f);
    EXPECT_EQ(getColor4D(&well).blue, 1);
    setColor3DPreserveAlpha(&well, {0.2f, 0.3f, 0.4f});
    EXPECT_EQ(getColorAlpha(&well), 0.5f);
    EXPECT_EQ(getColor3DOpaque(&well).green, 0.3f);
    setColor3DOpaque(&well, {0.2f, 0.3f, 0.4f});
    EXPECT_EQ(getColorAlpha(&well), 1.0f);
    // Red, blue, green in that order.
    EXPECT_TRUE(setColorRed_Blue_Green_Alpha(&well, 0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(well.color(), NSColor::colorWithCalibratedRed(0.1f, 0.3f, 0.2f, 0.4f));
    EXPECT_EQ(colorWithoutAlpha(&well), NSColor::colorWithCalibratedRed(0.1f, 0.3f, 0.2f, 1));
    EXPECT_EQ(colorWithAlpha(&well), well.color());

    // A colour of another space is read through its RGB conversion; a colour without one (nil)
    // is reported and read as opaque black, and the setters that keep part of it change nothing.
    well.setColor(NSColor::colorWithCalibratedWhite(0.5f, 0.75f));
    EXPECT_EQ(getColor4D(&well).green, 0.5f);
    EXPECT_EQ(getColorAlpha(&well), 0.75f);
    {
        LogWatch log;
        well.setColor(NSColor());
        const auto black = getColor4D(&well);
        EXPECT_EQ(black.red + black.green + black.blue, 0);
        EXPECT_EQ(black.alpha, 1);
        EXPECT_TRUE(log.contains(" code : currentRGB"));
        EXPECT_FALSE(setColorAlpha(&well, 0.5f));
        setColorPreserveAlpha(&well, NSColor::blueColor());
        EXPECT_TRUE(well.color().isNil()) << "nothing changed";
    }
}

TEST(ColorWells, ClickActivatesAndThePanelShowsAlphaPerWell)
{
    NSColorWellWithAlpha withAlpha;
    NSColorWellWithoutAlpha withoutAlpha;
    Recorder recorder;
    for (NSColorWell* well :
         {static_cast<NSColorWell*>(&withAlpha), static_cast<NSColorWell*>(&withoutAlpha)}) {
        well->setFrameSize(NSMakeSize(44, 24));
        well->setTarget(&recorder);
        well->setAction(SEL("buttonClicked:"));
        well->show();
    }
    setColor4D(&withAlpha, {1, 0, 0, 0.25f});
    setColor4D(&withoutAlpha, {0, 1, 0, 0.25f});
    GrabAndSave(withAlpha, "colorwell-translucent-red");

    QTest::mouseClick(&withoutAlpha, Qt::LeftButton, {}, QPoint(20, 12));
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    EXPECT_TRUE(withoutAlpha.isActive());
    EXPECT_FALSE(panel->showsAlpha());
    EXPECT_TRUE(panel->isVisible());
    // A colour picked in the panel without its opacity slider is opaque: the well's alpha is
    // replaced.
    panel->dialog()->setCurrentColor(QColor(0, 0, 255));
    EXPECT_EQ(getColor4D(&withoutAlpha).alpha, 1.0f);
    EXPECT_EQ(getColor4D(&withoutAlpha).blue, 1.0f);
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].sender, &withoutAlpha);

    QTest::mouseClick(&withAlpha, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(withAlpha.isActive());
    EXPECT_FALSE(withoutAlpha.isActive()) << "one well at a time";
    EXPECT_TRUE(panel->showsAlpha());
    EXPECT_NEAR(panel->color().alphaComponent(), 0.25f, 1.0f / 255)
        << "the panel shows the well's colour";
    panel->dialog()->setCurrentColor(QColor(0, 0, 255, 128));
    EXPECT_NEAR(getColorAlpha(&withAlpha), 128.0f / 255, 1e-3) << "the picked alpha is kept";
    EXPECT_EQ(getColor4D(&withoutAlpha).blue, 1.0f) << "the inactive well is untouched";

    QTest::mouseClick(&withoutAlpha, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_FALSE(panel->showsAlpha());
    panel->close();
}

TEST(ControlsInAView, PlacedByYUpFramesDrawnAndClickedWhereTheyShow)
{
    NSView host(NSMakeRect(0, 0, 200, 100));
    Recorder recorder;
    // A well 60 up from the bottom of a 100-high view: its top is 16 pixels down.
    auto* well = new NSColorWellWithoutAlpha;
    host.addSubview(well);
    well->setFrame(NSMakeRect(10, 60, 40, 24));
    well->setBordered(false);
    well->setColor(NSColor::redColor());
    auto* button = new NSButtonValued;
    host.addSubview(button);
    button->setFrame(NSMakeRect(100, 10, 80, 24));
    button->setTitle("Apply");
    button->setTarget(&recorder);
    button->setAction(SEL("buttonClicked:"));
    host.show();

    EXPECT_EQ(well->geometry(), QRect(10, 16, 40, 24));
    EXPECT_EQ(button->geometry(), QRect(100, 66, 80, 24));
    const QImage picture = GrabAndSave(host, "controls-in-view");
    EXPECT_LE(ColorDistance(Pixel(picture, 30, 28), qRgb(255, 0, 0)), 3) << "the well shows there";
    EXPECT_GT(ColorDistance(Pixel(picture, 30, 80), qRgb(255, 0, 0)), 100) << "not mirrored";

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(recorder.count("buttonClicked:"), 1);
    // The superview grows upward: the frames keep their bottom distances.
    host.setFrameSize(NSMakeSize(200, 150));
    EXPECT_EQ(well->geometry().top(), 150 - 60 - 24);
    EXPECT_EQ(button->frame().origin.y, 10);
}
