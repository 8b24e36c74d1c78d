// The colorizer: points of the scheme table, the slider, buttons and wells of the box, the link
// button, and the strip behind the slider (painted bottom-up, clicked and dragged, rebuilt on
// resize).
#include "CocoaX/NSUIColorizer.h"
#include "ControlTestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using ControlTest::ColorDistance;
using ControlTest::GrabAndSave;
using ControlTest::LogWatch;

namespace {

// The camera view's side: reads the three colours at each notice.
class SchemeReceiver : public QObject {
    Q_OBJECT
public:
    int notices = 0;
    NSColor dominant, secondary, highlight;
    Q_INVOKABLE void takeColorSchemeFrom(QObject* sender)
    {
        // Counted before the sender is checked, so a notice from a wrong sender still shows in the
        // count. The colours are read during the call, which means the colorizer must have its new
        // colours ready before it sends.
        ++notices;
        auto* colorizer = qobject_cast<NSUIColorizer*>(sender);
        ASSERT_NE(colorizer, nullptr);
        dominant = colorizer->dominantColor();
        secondary = colorizer->secondaryColor();
        highlight = colorizer->highlightColor();
    }
};

// A colorizer wired as its interface builder wires it.
struct ColorizerPanel {
    SchemeReceiver receiver;
    NSUIColorizer box;
    NSSlider slider;
    NSColorWellWithoutAlpha dominant, secondary, highlight;
    NSButton link;

    // Outlets, target and action are all connected before awakeFromNib, because waking up sets the
    // slider's range, fills the wells and sends the first notice through them. Connecting one
    // later would leave it out of that first pass.
    ColorizerPanel()
    {
        box.setFrameSize(NSMakeSize(200, 120));
        box.setColorSchemeSlider(&slider);
        box.setDominantColorWell(&dominant);
        box.setSecondaryColorWell(&secondary);
        box.setHighlightColorWell(&highlight);
        box.setColorWellLinkButton(&link);
        box.setTakesColorScheme(&receiver);
        link.setButtonType(NSPushOnPushOffButton);
        // The slider reaches the box only through this action; the strip tests depend on it, since
        // the strip knows the slider and not the box.
        slider.setTarget(&box);
        slider.setAction(SEL("schemeSliderChanged:"));
        box.awakeFromNib();
    }
};

void ExpectRgb(const scheme_rgb_t& c, float red, float green, float blue)
{
    EXPECT_NEAR(c.red, red, 1e-6);
    EXPECT_NEAR(c.green, green, 1e-6);
    EXPECT_NEAR(c.blue, blue, 1e-6);
}

// The alpha is passed separately because a scheme colour has only three components. The tests
// expect 1 for the dominant and secondary wells and 0.5 for the highlight.
void ExpectWell(const NSColorWell& well, const scheme_rgb_t& c, float alpha)
{
    const NSColor got = well.color();
    EXPECT_NEAR(got.redComponent(), c.red, 1e-6);
    EXPECT_NEAR(got.greenComponent(), c.green, 1e-6);
    EXPECT_NEAR(got.blueComponent(), c.blue, 1e-6);
    EXPECT_NEAR(got.alphaComponent(), alpha, 1e-6);
}

scheme_color_t Scheme(int i)
{
    // The success check sits inside the helper, so even a call whose result is dropped tests that
    // the index was accepted.
    scheme_color_t s;
    EXPECT_TRUE(NSUIColorizer::getColorSchemeByIntegerIndex(i, &s));
    return s;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint pos)
{
    // Follows Qt's convention: a move names no causing button but still reports the left one as
    // held, and a release names the left button but no longer counts it as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    // The event is delivered before sendEvent returns, so results can be checked at once. It goes
    // straight to the widget, which also allows positions outside its bounds, as a drag needs.
    QApplication::sendEvent(w, &event);
}

void Click(QWidget* w, QPoint pos)
{
    Mouse(w, QEvent::MouseButtonPress, pos);
    Mouse(w, QEvent::MouseButtonRelease, pos);
}

QRgb Rgb(const scheme_rgb_t& c)
{
    // Rounds to the nearest byte: 0.33 x 255 = 84.15 gives 84, and 0.5 x 255 = 127.5 gives 128.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return qRgb(byte(c.red), byte(c.green), byte(c.blue));
}

} // namespace

TEST(ColorSchemes, TablePointsAcrossGreysMajorsSaturationsAndArrangements)
{
    // Nine greys come first, then 12 majors x 3 saturations x 8 arrangements = 288, together 297.
    EXPECT_EQ(NSUIColorizer::countMaximumColorSchemes(), 297);
    // The white, black and grey that the arrangements mix in; the white and black are softened to
    // 0.9 and 0.1, unlike the pure 1 and 0 found among the greys.
    const float w = 0.9f, k = 0.1f, g = 0.5f;
    struct Case {
        int index;
        scheme_rgb_t dominant, secondary, highlight;
    };
    // Past the greys an index is 9 + major x 24 + saturation x 8 + arrangement. So 20 is 9 + 0 + 8
    // + 3: red, the second saturation, arrangement 3; and 296 is 9 + 264 + 16 + 7. A is the major
    // colour times its saturation.
    const Case cases[] = {
        {0, {0, 0, 0}, {k, k, k}, {g, g, g}},
        {3, {1, 1, 1}, {0, 0, 0}, {g, g, g}},
        {8, {0, 0, 0}, {k, k, k}, {1, 1, 1}},
        // Red at 0.33, arrangement 0: A, B = A x 0.66, white.
        {9, {0.33f, 0, 0}, {0.33f * 0.66f, 0, 0}, {w, w, w}},
        // Red at 0.66, arrangement 3: B, black, white.
        {20, {0.66f * 0.66f, 0, 0}, {k, k, k}, {w, w, w}},
        // Orange (major 1) at 0.33, arrangement 0.
        {33, {0.33f, 0.165f, 0}, {0.33f * 0.66f, 0.165f * 0.66f, 0}, {w, w, w}},
        // Blue (major 4) at 0.99, arrangement 5: grey, A, black.
        {9 + 4 * 24 + 16 + 5, {g, g, g}, {0, 0, 0.99f}, {k, k, k}},
        // Green (major 2) at 0.66, arrangement 4: A, white, black.
        {9 + 2 * 24 + 8 + 4, {0, 0.66f, 0}, {w, w, w}, {k, k, k}},
        // Major 8 (cyan) at 0.33, arrangement 6: black, B, white.
        {9 + 8 * 24 + 6, {k, k, k}, {0, 0.33f * 0.66f, 0.33f * 0.66f}, {w, w, w}},
        // The last scheme: major 11 at 0.99, arrangement 7: white, A, black.
        {296, {w, w, w}, {0.99f, 0.495f, 0.99f}, {k, k, k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const scheme_color_t s = Scheme(c.index);
        ExpectRgb(s.dominant, c.dominant.red, c.dominant.green, c.dominant.blue);
        ExpectRgb(s.secondary, c.secondary.red, c.secondary.green, c.secondary.blue);
        ExpectRgb(s.highlight, c.highlight.red, c.highlight.green, c.highlight.blue);
    }
    // Indexes past either end still name a scheme (each part clamps), without overflow.
    for (const int i : {-1, -2147483647 - 1, 297, 2147483647})
        Scheme(i);
    // A null result pointer is refused with false, even for a valid index.
    EXPECT_FALSE(NSUIColorizer::getColorSchemeByIntegerIndex(0, nullptr));

    scheme_color_t derived;
    derived.SetUniform(7);
    ExpectRgb(derived.highlight, 1, 1, 1);
    derived.dominant = NSColor::colorWithCalibratedRed(1, 0.5, 0.25, 1);
    // The secondary becomes 0.33 and the highlight 0.66 of the dominant, component by component:
    // green 0.5 gives 0.165 and 0.33. The dominant must therefore be set before this call.
    derived.ApplyDominantToSecondaryHighlight();
    ExpectRgb(derived.secondary, 0.33f, 0.165f, 0.0825f);
    ExpectRgb(derived.highlight, 0.66f, 0.33f, 0.165f);
}

TEST(Colorizer, WakeUpShowsSchemeZeroAndTellsTheReceiver)
{
    ColorizerPanel panel;
    // The slider holds the scheme index itself, 0 to 296, with one tick for each scheme.
    EXPECT_EQ(panel.slider.maxValue(), 296);
    EXPECT_EQ(panel.slider.numberOfTickMarks(), 297);
    EXPECT_EQ(panel.box.colorScheme(), 0);
    // Waking up sets several controls but must tell the receiver just once.
    EXPECT_EQ(panel.receiver.notices, 1);
    const scheme_color_t zero = Scheme(0);
    ExpectWell(panel.dominant, zero.dominant, 1);
    ExpectWell(panel.secondary, zero.secondary, 1);
    ExpectWell(panel.highlight, zero.highlight, 0.5f);
    // Scheme 0 has 0.1 as its secondary grey. Reading it at the receiver, along with the
    // highlight's alpha, shows that the colours were in place when the notice went out.
    EXPECT_NEAR(panel.receiver.secondary.redComponent(), 0.1, 1e-6);
    EXPECT_NEAR(panel.receiver.highlight.alphaComponent(), 0.5, 1e-6);

    NSUIColorizer bare;
    LogWatch log;
    // With no outlet connected, waking up must get through and log each missing one by name, not
    // stop at the first.
    bare.awakeFromNib();
    for (const char* outlet :
         {"mColorWellLinkButton", "mDominantColorWell", "mColorSchemeSlider", "mTakesColorScheme"})
        EXPECT_TRUE(log.contains(std::string(" code : ") + outlet)) << outlet;
}

TEST(Colorizer, SchemeChangesClampAtBothEndsAndEachSendsOneNotice)
{
    ColorizerPanel panel;
    struct Step {
        int start;
        void (NSUIColorizer::*button)(QObject*); // null: setColorScheme: with `start`
        int expected;
    };
    // "Next" lowers the index and "Prev" raises it. The skip buttons move by 8, one full set of
    // arrangements, so 20 goes to 12 and keeps arrangement 3. Steps that would pass an end stop
    // there: 3 goes to 0 and 290 to 296.
    const Step steps[] = {
        {400, nullptr, 296},
        {-5, nullptr, 0},
        {0, &NSUIColorizer::schemeNextButton, 0},
        {10, &NSUIColorizer::schemeNextButton, 9},
        {10, &NSUIColorizer::schemePrevButton, 11},
        {296, &NSUIColorizer::schemePrevButton, 296},
        {20, &NSUIColorizer::schemeNextSkipButton, 12},
        {3, &NSUIColorizer::schemeNextSkipButton, 0},
        {290, &NSUIColorizer::schemePrevSkipButton, 296},
        {100, &NSUIColorizer::schemePrevSkipButton, 108},
    };
    NSButton button;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.start);
        panel.box.setColorScheme(step.start);
        // Counted after the starting scheme is set, so that only the button's own notice is
        // measured.
        const int before = panel.receiver.notices;
        if (step.button != nullptr)
            (panel.box.*step.button)(&button);
        EXPECT_EQ(panel.box.colorScheme(), step.expected);
        EXPECT_EQ(panel.slider.intValue(), step.expected);
        // A button sends its notice even when the scheme is already at the end and stays the same,
        // as in the steps starting at 0 and 296.
        EXPECT_EQ(panel.receiver.notices, before + (step.button != nullptr ? 1 : 0));
        const scheme_color_t shown = Scheme(step.expected);
        ExpectWell(panel.dominant, shown.dominant, 1);
        ExpectWell(panel.highlight, shown.highlight, 0.5f);
    }

    // The slider's own action; and the reset.
    panel.slider.setIntValue(150);
    const int before = panel.receiver.notices;
    // performClick sends the slider's action to the box, which then takes up the value 150 set
    // above.
    panel.slider.performClick(nullptr);
    EXPECT_EQ(panel.receiver.notices, before + 1);
    ExpectWell(panel.secondary, Scheme(150).secondary, 1);
    panel.box.resetColorSchemeControls(nullptr);
    EXPECT_EQ(panel.box.colorScheme(), 0);
}

TEST(Colorizer, TheLinkButtonDecidesWhetherTheDominantWellLeads)
{
    ColorizerPanel panel;
    panel.box.setColorScheme(40);
    const scheme_color_t shown = Scheme(40);
    const int before = panel.receiver.notices;

    // With the link off, a new dominant colour stays on its own: the other two wells keep scheme
    // 40 and no notice goes out, neither for the well nor for the link button.
    panel.link.setState(NSOffState);
    panel.dominant.setColor(NSColor::colorWithCalibratedRed(1, 0.5, 0.25, 1));
    panel.box.dominantColorWellChanged(&panel.dominant); // the well's action
    panel.box.colorWellLinkChanged(&panel.link);
    EXPECT_EQ(panel.receiver.notices, before);
    ExpectWell(panel.secondary, shown.secondary, 1);
    ExpectWell(panel.highlight, shown.highlight, 0.5f);

    panel.link.setState(NSOnState);
    // Switching the link on applies the dominant colour already in the well at once, without
    // waiting for the next change of that well.
    panel.box.colorWellLinkChanged(&panel.link);
    EXPECT_EQ(panel.receiver.notices, before + 1);
    ExpectWell(panel.secondary, scheme_rgb_t{0.33f, 0.165f, 0.0825f}, 1);
    ExpectWell(panel.highlight, scheme_rgb_t{0.66f, 0.33f, 0.165f}, 0.5f);
    EXPECT_NEAR(panel.receiver.secondary.greenComponent(), 0.165, 1e-6);

    panel.dominant.setColor(NSColor::colorWithCalibratedRed(0, 1, 0, 1));
    // With the link on, each change of the dominant well derives the other two again and sends one
    // notice; pure green gives a highlight of 0.66 green.
    panel.box.dominantColorWellChanged(&panel.dominant);
    EXPECT_EQ(panel.receiver.notices, before + 2);
    ExpectWell(panel.highlight, scheme_rgb_t{0, 0.66f, 0}, 0.5f);
}

TEST(ColorizerStrip, PaintsSchemeZeroAtTheBottomAndTheLastAtTheTop)
{
    // The height is 297 x 2, so each scheme gets exactly two rows and the sampled rows do not fall
    // on a border between bands.
    NSUIColorizerSliderUnderwear strip(NSMakeRect(0, 0, 60, 594));
    strip.show();
    const QImage picture = GrabAndSave(strip, "colorizer-strip");
    // The pixel positions below hold only if the picture has one pixel per unit of the view, so a
    // different height ends the test.
    ASSERT_EQ(picture.height(), 594);
    // Two pixels per band: row 593 (the bottom) is scheme 0, row 0 (the top) scheme 296.
    const scheme_color_t first = Scheme(0), last = Scheme(296), middle = Scheme(148);
    // The dominant colour fills the left part of each band and the secondary the right part; x =
    // 10 and x = 50 lie well inside them.
    EXPECT_LE(ColorDistance(picture.pixel(10, 593), Rgb(first.dominant)), 2);
    EXPECT_LE(ColorDistance(picture.pixel(50, 593), Rgb(first.secondary)), 2);
    EXPECT_LE(ColorDistance(picture.pixel(10, 0), Rgb(last.dominant)), 2);
    EXPECT_LE(ColorDistance(picture.pixel(50, 0), Rgb(last.secondary)), 2);
    // Scheme 148 covers rows 296 and 297 from the bottom: top-down rows 297 and 296.
    EXPECT_LE(ColorDistance(picture.pixel(10, 296), Rgb(middle.dominant)), 2);
    // The split lies at 0.666 of the width (x = 39.96).
    EXPECT_LE(ColorDistance(picture.pixel(38, 0), Rgb(last.dominant)), 2);
    EXPECT_LE(ColorDistance(picture.pixel(41, 0), Rgb(last.secondary)), 2);
}

TEST(ColorizerStrip, ClicksAndDragsMoveTheSliderThroughItsAction)
{
    ColorizerPanel panel;
    NSUIColorizerSliderUnderwear strip(NSMakeRect(0, 0, 40, 300));
    // The strip is given the slider alone. A click has to set the slider and fire its action for
    // the box to change.
    strip.setColorSchemeSlider(&panel.slider);
    strip.show();

    Click(&strip, QPoint(20, 0)); // the top row
    EXPECT_EQ(panel.box.colorScheme(), 296);
    ExpectWell(panel.dominant, Scheme(296).dominant, 1);
    // One row is left below the top of this pixel: 296 x 1 / 300 = 0.99, whose fraction is
    // dropped, giving 0.
    Click(&strip, QPoint(20, 299)); // the bottom row
    EXPECT_EQ(panel.box.colorScheme(), 0);
    Click(&strip, QPoint(20, 150)); // half way: 296 x 0.5
    EXPECT_EQ(panel.box.colorScheme(), 148);

    // A drag that leaves the strip below its bottom edge is ignored there (and logged).
    const int before = panel.receiver.notices;
    LogWatch log;
    Mouse(&strip, QEvent::MouseButtonPress, QPoint(20, 200));
    // At y = 340 the pointer is 40 below the strip, so the slider fraction is negative: (300 -
    // 340) / 300 = -0.13.
    Mouse(&strip, QEvent::MouseMove, QPoint(20, 340));
    Mouse(&strip, QEvent::MouseButtonRelease, QPoint(20, 340));
    EXPECT_EQ(panel.box.colorScheme(), 98); // 296 x 100 / 300
    // Only the press counts; neither the move nor the release outside the strip may change the
    // scheme or send a notice.
    EXPECT_EQ(panel.receiver.notices, before + 1);
    EXPECT_TRUE(log.contains("sliderNormal>=0.0 && sliderNormal<=1.0"));

    strip.resetBoxControls(nullptr);
    EXPECT_EQ(panel.box.colorScheme(), 0);
}

TEST(ColorizerStrip, TheStripIsRebuiltWhenTheViewChangesSize)
{
    NSView holder(NSMakeRect(0, 0, 100, 300));
    // The holder is the parent and deletes the strip, so the test must not.
    auto* strip = new NSUIColorizerSliderUnderwear(NSMakeRect(0, 0, 40, 297), &holder);
    strip->setAutoresizingMask(NSViewHeightSizable | NSViewWidthSizable);
    EXPECT_EQ(strip->stripBitmap().Height(), 297u);
    // The holder grows by 30 and 297. The strip is stretchable both ways and takes up all of it,
    // 40 + 30 = 70 wide and 297 + 297 = 594 high, while its margins stay as they were.
    holder.setFrameSize(NSMakeSize(130, 597));
    EXPECT_EQ(strip->frame().size.height, 594);
    EXPECT_EQ(strip->stripBitmap().Width(), 70u);
    EXPECT_EQ(strip->stripBitmap().Height(), 594u);

    // A size set directly is caught when the view draws.
    strip->setFrameSize(NSMakeSize(20, 100));
    holder.show();
    const QImage picture = GrabAndSave(*strip, "colorizer-strip-resized");
    // Checked after the grab, because for a size set directly it is the drawing that rebuilds the
    // bitmap.
    EXPECT_EQ(strip->stripBitmap().Height(), 100u);
    EXPECT_EQ(picture.height(), 100);
}

#include "NSUIColorizerTest.moc"
