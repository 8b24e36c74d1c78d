// The rotary dial and the big controls of the overlay, driven by real mouse events: the dial's
// point table in y-up terms, angle offsets, typed and one-click angles, restore on cancel, the
// re-entry guard, deferred (Shift) drags, mirroring small sliders on the big ones, and the
// dial's picture.
#include "CocoaX/NSUIBigControlsView.h"
#include "CocoaX/NSUISliderBase.h"
#include "CocoaX/NSUISliderRotationView.h"
#include "ControlTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;
using ControlTest::RunEventPass;

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}
void Press(QWidget* w, QPointF p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
}
void Drag(QWidget* w, QPointF p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m);
}
void Release(QWidget* w, QPointF p)
{
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}
void Click(QWidget* w, QPointF p)
{
    Press(w, p);
    Release(w, p);
}
void ClickCentre(QWidget* w)
{
    Click(w, QPointF(w->width() / 2.0, w->height() / 2.0));
}

// The application's angle-delta slider turns the dial by half a turn.
class HalfTurnSlider : public NSUIClearSlider {
public:
    double radialSliderOffsetDegrees() override { return 180; }
};

// A 200 x 200 dial driving a 0..1 slider; the dial's target and the slider's target record.
struct DialFixture {
    NSUISliderRotationView dial;
    std::unique_ptr<NSUISliderBase> slider;
    Recorder dialTarget;
    Recorder sliderTarget;
    std::vector<double> sliderValues; // the slider's value as each of its actions runs

    explicit DialFixture(std::unique_ptr<NSUISliderBase> s = std::make_unique<NSUISliderBase>())
        : slider(std::move(s))
    {
        dial.setFrame(NSMakeRect(0, 0, 200, 200));
        dial.awakeFromNib();
        dial.setTarget(&dialTarget);
        dial.setAction(SEL("takeValue:"));
        slider->setFrameSize(NSMakeSize(200, 21));
        slider->setTarget(&sliderTarget);
        slider->setAction(SEL("sliderChanged:"));
        sliderTarget.onCall = [this](QObject*) { sliderValues.push_back(slider->doubleValue()); };
        dial.attachSlider(slider.get());
    }
    // The angles the dial's target heard (queued: run the event pass first).
    std::vector<float> heardDegrees()
    {
        RunEventPass();
        std::vector<float> degrees;
        for (const Recorder::Call& call : dialTarget.calls)
            degrees.push_back(call.value.toFloat());
        return degrees;
    }
};

} // namespace

TEST(RotaryDial, MousePointsTurnTheDialClockwiseFromTheTopAndTheCentreIsIgnored)
{
    // Qt points of a 200 x 200 dial; the view's y runs upward, so Qt's top row is the dial's top.
    const struct {
        const char* label;
        QPointF point;
        double wantNormal;
    } cases[] = {
        {"right", {190, 100}, 0.25},    {"up", {100, 10}, 0.0},
        {"down", {100, 190}, 0.5},      {"left", {10, 100}, 0.75},
        {"up right", {150, 50}, 0.125}, {"down left", {50, 150}, 0.625},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DialFixture f;
        f.slider->setDoubleValue(0.9);
        Click(&f.dial, c.point);
        EXPECT_NEAR(f.slider->doubleValue(), c.wantNormal, 1e-6);
        // The target hears degrees, from the event loop: press, release (as a move), up, end.
        const std::vector<float> heard = f.heardDegrees();
        ASSERT_FALSE(heard.empty());
        for (float degrees : heard)
            EXPECT_NEAR(degrees, 360 * c.wantNormal, 1e-3);
        EXPECT_EQ(f.sliderValues.size(), heard.size()) << "one slider action per turn";
    }

    // The exact centre has no direction: nothing moves, nothing is reported, no NaN anywhere.
    DialFixture f;
    f.slider->setDoubleValue(0.9);
    Click(&f.dial, QPointF(100, 100));
    EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 0.9);
    EXPECT_TRUE(f.heardDegrees().empty());
    EXPECT_TRUE(f.sliderValues.empty());
    // A drag through the centre skips only that point.
    Press(&f.dial, QPointF(190, 100));
    Drag(&f.dial, QPointF(100, 100));
    Release(&f.dial, QPointF(100, 190));
    EXPECT_NEAR(f.slider->doubleValue(), 0.5, 1e-6);
    for (double value : f.sliderValues)
        EXPECT_FALSE(std::isnan(value));
}

TEST(RotaryDial, PolarAngleOfPoints)
{
    using CoreGraphics::CGPolarAngleDegreesFromPoint;
    EXPECT_DOUBLE_EQ(CGPolarAngleDegreesFromPoint(CGPointMake(1, 0)), 0);
    EXPECT_DOUBLE_EQ(CGPolarAngleDegreesFromPoint(CGPointMake(0, 5)), 90);
    EXPECT_DOUBLE_EQ(CGPolarAngleDegreesFromPoint(CGPointMake(0, -5)), -90);
    EXPECT_DOUBLE_EQ(CGPolarAngleDegreesFromPoint(CGPointMake(-3, 0)), -180);
    EXPECT_DOUBLE_EQ(CGPolarAngleDegreesFromPoint(CGPointMake(-1, 1)), -225);
    EXPECT_TRUE(std::isnan(CGPolarAngleDegreesFromPoint(CGPointMake(0, 0))));
    // About the centre of a 200 x 100 rect at the origin.
    EXPECT_DOUBLE_EQ(NSUISliderRotationLarge_AngleFromPoint(nullptr, CGRectMake(50, 50, 200, 100),
                                                            CGPointMake(100, 90)),
                     90);
}

TEST(RotaryDial, AngleOffsetTurnsTheDialAndCancelPutsTheSliderBackAndTellsItsTarget)
{
    DialFixture f(std::make_unique<HalfTurnSlider>());
    f.dial.detachSliderControl(false);
    f.slider->setDoubleValue(0.5);
    f.dial.attachSlider(f.slider.get());
    // Half a turn plus the offset's half a turn: the dial shows 0, the hand points up.
    EXPECT_NEAR(f.dial.radialSliderNormalValue(f.slider.get()), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(f.dial.synchronizedSliderInitialValue(), 0.5);

    Click(&f.dial, QPointF(190, 100)); // 90 degrees on the dial
    EXPECT_NEAR(f.slider->doubleValue(), 0.75, 1e-6);
    const std::vector<float> heard = f.heardDegrees();
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back(), 90, 1e-3) << "the target hears the dial's angle, not the slider's";

    // Attaching the same slider again only tells the target the present angle once more.
    f.dialTarget.calls.clear();
    f.dial.attachSlider(f.slider.get());
    ASSERT_EQ(f.heardDegrees().size(), 1u);
    EXPECT_NEAR(f.heardDegrees().front(), 90, 1e-3);
    EXPECT_DOUBLE_EQ(f.dial.synchronizedSliderInitialValue(), 0.5);

    f.sliderValues.clear();
    f.dial.detachSliderControl(true);
    EXPECT_NEAR(f.slider->doubleValue(), 0.5, 1e-6);
    EXPECT_EQ(f.sliderValues, std::vector<double>{0.5}) << "the setting follows the restore";
    EXPECT_EQ(f.dial.synchronizedSlider(), nullptr);
    // A detached dial ignores the mouse.
    Click(&f.dial, QPointF(10, 100));
    EXPECT_NEAR(f.slider->doubleValue(), 0.5, 1e-6);
}

TEST(RotaryDial, TypedAndOneClickAnglesWrapToAFullTurn)
{
    std::unique_ptr<NSUIBigControlsView> view(
        NSUIBigControlsView_Build(NSMakeRect(0, 0, 480, 520)));
    ASSERT_EQ(NSUIBigControlsView::sharedBigControlsView(), view.get());
    NSUISliderBase slider;
    slider.setMinValue(0);
    slider.setMaxValue(360);
    Recorder dialTarget;
    view->mSliderView->setTarget(&dialTarget);
    view->mSliderView->setAction(SEL("takeValue:"));

    EXPECT_FALSE(NSUIBigControlsView::attachRadial(&slider));
    EXPECT_FALSE(view->mSliderView->isHidden());
    EXPECT_TRUE(view->mVerticalSlider->isHidden());
    EXPECT_EQ(view->mSliderView->synchronizedSlider(), &slider);

    const struct {
        const char* typed;
        double wantDegrees;
    } typed[] = {{"725.5", 5.5}, {"-90", 270}, {"360", 0}, {"45", 45}, {"nonsense", 0}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        dialTarget.calls.clear();
        view->mExactAngleTextView->setStringValue(QString::fromUtf8(c.typed));
        ClickCentre(view->mAngleButtonSet);
        EXPECT_NEAR(slider.doubleValue(), c.wantDegrees, 1e-4);
        RunEventPass();
        ASSERT_EQ(dialTarget.calls.size(), 1u);
        EXPECT_NEAR(dialTarget.calls.front().value.toFloat(), c.wantDegrees, 1e-4);
    }

    const struct {
        NSButton* button;
        double wantDegrees;
    } buttons[] = {{view->mAngleButton_90, 270}, {view->mAngleButton_45, 315},
                   {view->mAngleButton0, 0},     {view->mAngleButton45, 45},
                   {view->mAngleButton90, 90},   {view->mAngleButton180, 180}};
    for (const auto& c : buttons) {
        SCOPED_TRACE(c.button->title().toStdString());
        ClickCentre(c.button);
        EXPECT_NEAR(slider.doubleValue(), c.wantDegrees, 1e-4);
    }

    // The dial refuses to take a value from itself or from nil.
    LogWatch log;
    view->mSliderView->takeFloatValueFrom(view->mSliderView);
    view->mSliderView->takeFloatValueFrom(nullptr);
    EXPECT_TRUE(log.contains(" code : sender!=self"));
    EXPECT_TRUE(log.contains("VERIFY FAILED: sender in"));
    EXPECT_NEAR(slider.doubleValue(), 180, 1e-4);
}

TEST(RotaryDial, AShiftDragMovesTheDialOnlyAtPressAndRelease)
{
    DialFixture f;
    Press(&f.dial, QPointF(190, 100), Qt::ShiftModifier); // right: 0.25
    Drag(&f.dial, QPointF(100, 190), Qt::ShiftModifier);  // down
    QCoreApplication::processEvents();
    Drag(&f.dial, QPointF(10, 100), Qt::ShiftModifier); // left
    QCoreApplication::processEvents();
    EXPECT_NEAR(f.slider->doubleValue(), 0.25, 1e-6) << "no move while the drag is deferred";
    Release(&f.dial, QPointF(100, 10)); // up: 0
    EXPECT_NEAR(f.slider->doubleValue(), 0.0, 1e-6);
    for (double value : f.sliderValues)
        EXPECT_TRUE(std::abs(value - 0.25) < 1e-6 || std::abs(value) < 1e-6) << value;

    // Without Shift every drag turns the dial.
    DialFixture plain;
    Press(&plain.dial, QPointF(190, 100));
    Drag(&plain.dial, QPointF(100, 190));
    EXPECT_NEAR(plain.slider->doubleValue(), 0.5, 1e-6);
    Drag(&plain.dial, QPointF(10, 100));
    EXPECT_NEAR(plain.slider->doubleValue(), 0.75, 1e-6);
    Release(&plain.dial, QPointF(10, 100));
}

TEST(RotaryDial, TheSlidersOwnActionCannotTurnTheDialAgainNorLockItAfterADetach)
{
    DialFixture f;
    int nested = 0;
    f.sliderTarget.onCall = [&](QObject*) {
        ++nested;
        // The slider's target moves the dial back while the dial is writing: ignored.
        f.dial.setSynchronizedSliderNormalValue(0.9);
        // ... and lets the dial go from inside the action.
        f.dial.detachSliderControl(false);
    };
    Click(&f.dial, QPointF(190, 100));
    EXPECT_EQ(nested, 1) << "the detach ends the drag's writes";
    EXPECT_NEAR(f.slider->doubleValue(), 0.25, 1e-6);

    // Attached again, the dial turns as before: the nested detach left no write marked open.
    f.sliderTarget.onCall = nullptr;
    f.dial.attachSlider(f.slider.get());
    Click(&f.dial, QPointF(100, 190));
    EXPECT_NEAR(f.slider->doubleValue(), 0.5, 1e-6);
}

TEST(RotaryDial, ASliderDestroyedWhileAttachedLeavesTheDialIdle)
{
    DialFixture f;
    f.slider.reset();
    EXPECT_EQ(f.dial.synchronizedSlider(), nullptr);
    Click(&f.dial, QPointF(190, 100));
    EXPECT_TRUE(f.heardDegrees().empty());
    f.dial.detachSliderControl(true);
    GrabAndSave(f.dial, "dial-slider-gone");
}

TEST(RotaryDial, ObjectValuesForTheDial)
{
    NSUISliderRotationView dial;
    NSUISliderBase slider;
    slider.setMinValue(-10);
    slider.setMaxValue(10);
    slider.setDoubleValue(5);
    EXPECT_DOUBLE_EQ(dial.objectNormalValue(&slider), 0.75);
    NSSlider plain;
    plain.setDoubleValue(0.4);
    EXPECT_NEAR(dial.objectNormalValue(&plain), 0.4, 1e-9) << "every slider reads as its fraction";
    NSTextField field;
    field.setStringValue("-450");
    EXPECT_NEAR(dial.objectNormalValue(&field), 270.0 / 360.0, 1e-9);
    QObject mute;
    LogWatch log;
    EXPECT_EQ(dial.objectNormalValue(&mute), 0);
    EXPECT_TRUE(
        log.contains(" code : [[object class]instancesRespondToSelector:@selector(floatValue)]"));
}

TEST(RotaryDial, TheDialDrawsItsHandAtTheSlidersAngle)
{
    DialFixture f;
    f.dial.setFrame(NSMakeRect(0, 0, 300, 300));
    // Nothing is drawn without a slider: the whole picture is the window's background.
    f.dial.detachSliderControl(false);
    const QImage empty = GrabAndSave(f.dial, "dial-detached");
    const QRgb background = empty.pixel(0, 0);
    for (int y = 0; y < empty.height(); y += 5)
        for (int x = 0; x < empty.width(); x += 5)
            ASSERT_EQ(empty.pixel(x, y), background) << x << "," << y;

    f.dial.attachSlider(f.slider.get());
    f.slider->setDoubleValue(0.125); // 45 degrees: the hand points up and to the right
    const QImage picture = GrabAndSave(f.dial, "dial-45");
    // Dial diameter 0.9 x 0.9 x 300 = 243 about the centre (150, 150).
    const double radius = 243 / 2.0;
    auto probe = [&](double degreesFromTop, double fraction) {
        const double a = degreesFromTop * std::numbers::pi / 180;
        const int x = static_cast<int>(std::lround(150 + fraction * radius * std::sin(a)));
        const int y = static_cast<int>(std::lround(150 - fraction * radius * std::cos(a)));
        return picture.pixel(x, y);
    };
    // The hand: black half way out along 45 degrees, background along 225 and 0 degrees.
    EXPECT_LE(qGray(probe(45, 0.5)), 40);
    EXPECT_EQ(probe(225, 0.5), background);
    EXPECT_EQ(probe(0, 0.5), background);
    // The hand's arc runs along the circle from the top to 45 degrees, not beyond.
    EXPECT_LE(qGray(probe(30, 1.0)), 40);
    // The ring: a quarter of grey 0.25 over the background, between the ticks.
    const QRgb ring = probe(180 + 11.25, 1.0);
    const int wantRing = (3 * qGray(background) + 64) / 4;
    EXPECT_NEAR(qGray(ring), wantRing, 8);
    EXPECT_NEAR(qGray(probe(90 + 11.25, 1.15)), wantRing, 8) << "the ring is 64 wide";
    // A tick every 22.5 degrees: a thin dark mark across the ring.
    EXPECT_LT(qGray(probe(180, 1.1)), qGray(ring) - 40);
    EXPECT_LT(qGray(probe(270, 0.9)), qGray(ring) - 40);
}

TEST(BigControls, SmallSlidersAreMirroredOnTheBigSliderThatMatchesTheirShape)
{
    std::unique_ptr<NSUIBigControlsView> view(
        NSUIBigControlsView_Build(NSMakeRect(0, 0, 480, 520)));
    const struct {
        const char* label;
        NSSize size;
        bool vertical;
    } cases[] = {
        {"tall", {20, 200}, true}, {"wide", {200, 20}, false}, {"square", {50, 50}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NSUISliderBase small;
        small.setFrameSize(c.size);
        small.setMinValue(-5);
        small.setMaxValue(15);
        small.setDoubleValue(7.5);
        view->attachRadialSlider(&small);
        view->attachLinearSlider(&small);
        NSSlider* want = c.vertical ? view->mVerticalSlider.data() : view->mHorizontalSlider.data();
        NSSlider* other =
            c.vertical ? view->mHorizontalSlider.data() : view->mVerticalSlider.data();
        EXPECT_EQ(view->syncLinearSlider(), want);
        EXPECT_FALSE(want->isHidden());
        EXPECT_TRUE(other->isHidden());
        EXPECT_TRUE(view->mSliderView->isHidden()) << "the dial is put away";
        EXPECT_EQ(view->mSliderView->synchronizedSlider(), nullptr);
        EXPECT_DOUBLE_EQ(want->minValue(), -5);
        EXPECT_DOUBLE_EQ(want->maxValue(), 15);
        EXPECT_DOUBLE_EQ(want->doubleValue(), 7.5);
    }
    // Anything but a slider stops the mirroring.
    view->attachLinearSlider(view->mAngleButton0);
    EXPECT_EQ(view->attachedLinearSlider(), nullptr);
    EXPECT_TRUE(view->mVerticalSlider->isHidden());
    EXPECT_TRUE(view->mHorizontalSlider->isHidden());
}

TEST(BigControls, MovingTheBigSliderSetsTheSmallOneAndPerformsItsAction)
{
    std::unique_ptr<NSUIBigControlsView> view(
        NSUIBigControlsView_Build(NSMakeRect(0, 0, 480, 520)));
    view->show();
    NSSlider* big = view->mHorizontalSlider;
    // Where a click lands on the big slider's face for a fraction of its range.
    auto clickAt = [&](double fraction) {
        QSlider* face = big->face();
        QStyleOptionSlider option;
        option.initFrom(face);
        option.orientation = Qt::Horizontal;
        option.minimum = face->minimum();
        option.maximum = face->maximum();
        const QRect groove = face->style()->subControlRect(QStyle::CC_Slider, &option,
                                                           QStyle::SC_SliderGroove, face);
        const QPointF point(groove.left() + fraction * groove.width(), face->height() / 2.0);
        Click(face, point);
    };

    NSUISliderBase smooth;
    smooth.setFrameSize(NSMakeSize(120, 21));
    smooth.setMinValue(0);
    smooth.setMaxValue(100);
    Recorder target;
    std::vector<double> heard;
    target.onCall = [&](QObject* sender) {
        heard.push_back(qobject_cast<NSSlider*>(sender)->doubleValue());
    };
    smooth.setTarget(&target);
    smooth.setAction(SEL("sliderChanged:"));
    view->attachLinearSlider(&smooth);
    clickAt(0.3);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(smooth.doubleValue(), 30, 3);
    EXPECT_DOUBLE_EQ(smooth.doubleValue(), big->doubleValue());
    EXPECT_DOUBLE_EQ(heard.back(), big->doubleValue());
    EXPECT_EQ(target.calls.back().sender, &smooth) << "the small slider's own action";

    // A stepped slider: 5 ticks over 0..4, values only. The big slider takes its steps and
    // both land on the tick closest to the mouse.
    NSUISliderBase stepped;
    stepped.setFrameSize(NSMakeSize(120, 21));
    stepped.setMinValue(0);
    stepped.setMaxValue(4);
    stepped.setNumberOfTickMarks(5);
    stepped.setAllowsTickMarkValuesOnly(true);
    stepped.setTarget(&target);
    stepped.setAction(SEL("sliderChanged:"));
    view->attachLinearSlider(&stepped);
    EXPECT_EQ(big->numberOfTickMarks(), 5);
    EXPECT_TRUE(big->allowsTickMarkValuesOnly());
    heard.clear();
    clickAt(2.6 / 4);
    ASSERT_FALSE(heard.empty());
    EXPECT_DOUBLE_EQ(stepped.doubleValue(), 3);
    EXPECT_DOUBLE_EQ(big->doubleValue(), 3);
    for (double value : heard)
        EXPECT_DOUBLE_EQ(value, 3);

    // Called with a value between ticks (a face moved by other means), both still snap.
    big->setAllowsTickMarkValuesOnly(false);
    big->setDoubleValue(1.4);
    view->linearSliderValueChanged(big);
    EXPECT_DOUBLE_EQ(big->doubleValue(), 1);
    EXPECT_DOUBLE_EQ(stepped.doubleValue(), 1);

    // The small slider going away ends the mirroring quietly.
    {
        NSUISliderBase gone;
        gone.setFrameSize(NSMakeSize(120, 21));
        view->attachLinearSlider(&gone);
    }
    EXPECT_EQ(view->attachedLinearSlider(), nullptr);
    view->linearSliderValueChanged(big);
}

TEST(BigControls, MissingOutletsAndWrongSendersAreLogged)
{
    LogWatch log;
    NSUIBigControlsView bare(NSMakeRect(0, 0, 100, 100));
    bare.awakeFromNib();
    for (const char* outlet :
         {" code : mSliderView", " code : mExactAngleTextView", " code : mVerticalSlider",
          " code : mHorizontalSlider", " code : mAngleButtonSet", " code : mAngleButton_90",
          " code : mAngleButton180"})
        EXPECT_TRUE(log.contains(outlet)) << outlet;
    NSSlider slider;
    bare.attachRadialSlider(&slider);
    bare.attachLinearSlider(&slider);
    EXPECT_EQ(bare.attachedLinearSlider(), nullptr);
    QObject notASlider;
    EXPECT_FALSE(NSUIBigControlsView::attachRadial(&notASlider));
    EXPECT_TRUE(log.contains("VERIFY FAILED: sender in"));
}

TEST(BigControls, TheOverlayPictureShowsOneToolAtATime)
{
    std::unique_ptr<NSUIBigControlsView> view(
        NSUIBigControlsView_Build(NSMakeRect(0, 0, 480, 520)));
    NSUISliderBase angle;
    angle.setDoubleValue(0.3);
    NSUIBigControlsView::attachRadial(&angle);
    const QImage radial = GrabAndSave(*view, "big-controls-radial");
    NSUISliderBase tall;
    tall.setFrameSize(NSMakeSize(20, 200));
    tall.setDoubleValue(0.7);
    view->attachLinearSlider(&tall);
    const QImage linear = GrabAndSave(*view, "big-controls-linear");
    // The dial's ring shows only in the radial picture; the right edge shows the vertical big
    // slider only in the linear one. The overlay clears its own area, so the background is
    // whatever the grab puts under a clear view, and the faint ring (a quarter of grey 0.25)
    // is told from it by a small distance.
    const QRgb background = radial.pixel(0, 0);
    auto drawnIn = [&](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += ControlTest::ColorDistance(image.pixel(x, y), background) > 8 ? 1 : 0;
        return n;
    };
    const QRect dialArea(140, 80, 200, 200);
    const QRect rightEdge(440, 40, 24, 400);
    EXPECT_GT(drawnIn(radial, dialArea), 100);
    EXPECT_EQ(drawnIn(linear, dialArea), 0);
    EXPECT_EQ(drawnIn(radial, rightEdge), 0);
    EXPECT_GT(drawnIn(linear, rightEdge), 200);
}
