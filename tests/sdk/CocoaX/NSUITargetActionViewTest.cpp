// Target-action views, slider bases and the change-reporting rules: waiting and queued sends,
// the slider's report on mouse-down before tracking, forwarders, normal values.
#include "AppKit/NSEvent.h"
#include "CocoaX/NSControl_NormalValue.h"
#include "CocoaX/NSUISliderBase.h"
#include "CocoaX/NSUITargetActionView.h"
#include "ControlTestSupport.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using ControlTest::LogWatch;
using ControlTest::Recorder;
using ControlTest::RunEventPass;

namespace {

// Answers only floatValue.
class FloatOnly : public QObject {
    Q_OBJECT
public:
    // The value 0.75 is exact in a float, so the test can expect exactly 75 on a range of 0 to
    // 100.
    Q_INVOKABLE float floatValue() const { return 0.75f; }
};

// Answers no value message.
class Mute : public QObject {
    Q_OBJECT
};

// A slider whose mouse-down hook records the event and lets the click through or swallows it.
class HookedSlider : public NSSlider {
    Q_OBJECT
public:
    // When false, the override keeps the event from the base class, and the click goes no further.
    bool passOn = true;
    QList<NSPoint> downs;
    QList<NSUInteger> flags;

    // The event is recorded before the base is called, so a swallowed click is still counted.
    void mouseDown(NSEvent* event) override
    {
        downs.append(event->locationInWindow());
        flags.append(event->modifierFlags());
        if (passOn)
            NSSlider::mouseDown(event);
    }
};

// At 200 points wide and 21 high the slider lies horizontally, and on a range of 0 to 100 a click
// at x is worth roughly x / 2. The tests use loose bounds because the knob's own size shifts the
// exact value.
std::unique_ptr<NSUISliderBase> MakeSlider(double minValue, double maxValue)
{
    auto slider = std::make_unique<NSUISliderBase>();
    slider->setMinValue(minValue);
    slider->setMaxValue(maxValue);
    slider->setFrameSize(NSMakeSize(200, 21));
    return slider;
}

} // namespace

// The normal value n stands for min + n * (max - min): on 10 to 20, 0.25 gives 12.5. Results
// outside the range are pulled to the nearer end, and NaN gives the minimum.
TEST(NormalValue, FractionOfTheRangeInsideOutsideNaNAndEmpty)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* label;
        double minValue, maxValue;
        double setNormal;  // setNormalValue: argument
        double wantValue;  // doubleValue after it
        double wantNormal; // normalValue after it
    } cases[] = {
        {"inside", 10, 20, 0.25, 12.5, 0.25},   {"above one", 10, 20, 1.7, 20, 1.0},
        {"below zero", 10, 20, -0.2, 10, 0.0},  {"NaN", 10, 20, nan, 10, 0.0},
        {"negative range", -1, 1, 0.5, 0, 0.5}, {"empty range answers 0", 5, 5, 0.8, 5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto slider = MakeSlider(c.minValue, c.maxValue);
        slider->setNormalValue(c.setNormal);
        EXPECT_DOUBLE_EQ(slider->doubleValue(), c.wantValue);
        EXPECT_DOUBLE_EQ(slider->normalValue(), c.wantNormal);
        // On the range 5 to 5 the fraction would be 0 / 0, so the answer has to be fixed at 0
        // instead of computed.
        EXPECT_FALSE(std::isnan(NSSlider_GetNormalValue(slider.get())));
        EXPECT_DOUBLE_EQ(slider->inverseNormalValue(), 1.0 - c.wantNormal);
    }
    // Not clamped when asked for a value outside the range.
    auto slider = MakeSlider(10, 20);
    // (25 - 10) / 10 is 1.5; this function only does the conversion and does not move the slider.
    EXPECT_DOUBLE_EQ(NSSlider_GetNormalValueForDoubleValue(slider.get(), 25), 1.5);
    EXPECT_DOUBLE_EQ(NSSlider_GetSliderRange(slider.get()), 10);
    // Inverse and param forms go through the same value.
    slider->setInverseNormalValue(0.25);
    // An inverse of 0.25 is a normal value of 0.75, and 10 + 0.75 * 10 is 17.5.
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 17.5);
    slider->setNormalParam(QVariant(0.5f));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 15);
    EXPECT_EQ(slider->normalParam().toFloat(), 0.5f);
    // An invalid variant acts as 0 and moves the slider to its minimum.
    slider->setNormalParam(QVariant());
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 10);
    EXPECT_EQ(slider->radialSliderOffsetDegrees(), 0.0);
}

TEST(NormalValue, NonSliderIsReportedAndAnswersOneHalf)
{
    Mute other;
    LogWatch log;
    EXPECT_EQ(NSSlider_GetNormalValue(&other), 0.5);
    NSSlider_SetNormalValue(&other, 0.2);
    EXPECT_TRUE(log.contains("VERIFY FAILED: slider in"));
}

// The sender is asked for the most fitting value first. A plain double or float is used as a
// normal value too, so the 0.75 of FloatOnly becomes 75.
TEST(NormalValue, TakeNormalValueFromAsksNormalThenDoubleThenFloat)
{
    auto slider = MakeSlider(0, 100);
    auto source = MakeSlider(0, 10);
    source->setDoubleValue(2); // normal 0.2, double 2: the normal value wins
    slider->takeNormalValueFrom(source.get());
    // The normal value is narrowed to a float on its way in.
    EXPECT_NEAR(slider->doubleValue(), 20, 1e-5);

    FloatOnly floatOnly;
    slider->takeNormalValueFrom(&floatOnly);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 75);

    Mute mute;
    slider->takeNormalValueFrom(&mute);
    // The slider still stands at 75 from the step before, so a mute sender that reset it would be
    // noticed.
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 75) << "a sender with no value changes nothing";

    // By name, as the rotary dial and the parameter mapping send it.
    performSelector(slider.get(), SEL("setNormalValue:"), QVariant(0.5));
    EXPECT_DOUBLE_EQ(performSelector(slider.get(), SEL("normalValue")).toDouble(), 0.5);
}

TEST(TargetAction, WaitingRunsInsideQueuedRunsAfterAndDeadTargetIsNeverCalled)
{
    NSUITargetActionView view;
    // The recorder is held by pointer so that it can be destroyed in the middle of the test, while
    // a send to it is still queued.
    auto recorder = std::make_unique<Recorder>();
    view.setTarget(recorder.get());
    view.setAction(SEL("takeValue:"));

    performTargetActionWithObject(&view, QVariant(7));
    ASSERT_EQ(recorder->calls.size(), 1) << "a waiting send is done when it returns";
    EXPECT_EQ(recorder->calls[0].value.toInt(), 7);

    queueTargetActionWithObject(&view, QVariant(8));
    EXPECT_EQ(recorder->calls.size(), 1) << "a queued send returns before the action runs";
    RunEventPass();
    ASSERT_EQ(recorder->calls.size(), 2);
    EXPECT_EQ(recorder->calls[1].value.toInt(), 8);

    // By selector, as subclasses and presets send it.
    performSelector(&view, SEL("performTargetActionWithObject:"), QVariant(9));
    ASSERT_EQ(recorder->calls.size(), 3);

    // A target destroyed before the event pass is never called and reads as nil afterwards.
    queueTargetActionWithObject(&view, QVariant(10));
    // The recorder goes away between queueing and delivery. Its list goes with it, so what can be
    // checked is that the event pass survives and that the view's target now reads as null.
    recorder.reset();
    RunEventPass();
    EXPECT_EQ(view.target(), nullptr);
    LogWatch log;
    performTargetActionWithObject(&view, QVariant(11));
    EXPECT_TRUE(log.contains("VERIFY FAILED: [self target] in"));
}

// A target without an action is reported as a mistake, while a plain widget that has neither is
// simply passed over.
TEST(TargetAction, MissingActionIsReportedAndPlainViewsAreSilent)
{
    NSUITargetActionView view;
    Recorder recorder;
    view.setTarget(&recorder);
    {
        LogWatch log;
        performTargetActionWithObject(&view, nullptr);
        EXPECT_TRUE(log.contains("VERIFY FAILED:  code : [self action] in"));
        EXPECT_TRUE(recorder.calls.isEmpty());
    }
    {
        QWidget plain;
        LogWatch log;
        performTargetActionWithObject(&plain, nullptr);
        queueTargetActionWithObject(&plain, nullptr);
        // The queued send gets its turn before the log is read, so a late message would be seen
        // too.
        RunEventPass();
        EXPECT_EQ(log.text(), "") << "a view without target and action is silent";
    }
}

TEST(SliderBase, OneReportOnMouseDownBeforeTrackingThenTrackingReports)
{
    auto slider = MakeSlider(0, 100);
    slider->show();
    Recorder recorder;
    slider->setTarget(&recorder);
    slider->setAction(SEL("sliderChanged:"));
    slider->setContinuous(true);
    QList<double> seen;
    // The value is read at the moment of each call, which shows whether a report came before or
    // after the knob moved.
    recorder.onCall = [&](QObject* sender) {
        EXPECT_EQ(sender, slider.get());
        seen.append(slider->doubleValue());
    };

    QSlider* face = slider->face();
    EXPECT_EQ(face->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
    QTest::mousePress(face, Qt::LeftButton, {}, QPoint(150, 10));
    // This has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_GE(seen.size(), 1);
    EXPECT_EQ(seen.first(), 0.0) << "the listener hears of the click before anything moves";
    EXPECT_GT(slider->doubleValue(), 60.0) << "the knob jumps to the click";
    QTest::mouseMove(face, QPoint(50, 10));
    QTest::mouseRelease(face, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_LT(slider->doubleValue(), 40.0);
    // The press, the drag and the release each have to be heard, so fewer than three reports would
    // mean one was lost. More are allowed.
    EXPECT_GE(seen.size(), 3);
    EXPECT_DOUBLE_EQ(seen.last(), slider->doubleValue()) << "the release reports the end value";

    // Not continuous: the press report and one at the release.
    seen.clear();
    slider->setContinuous(false);
    QTest::mousePress(face, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(face, QPoint(120, 10));
    QTest::mouseMove(face, QPoint(140, 10));
    QTest::mouseRelease(face, Qt::LeftButton, {}, QPoint(140, 10));
    // The count is exact here: the two moves in between must not report anything.
    EXPECT_EQ(seen.size(), 2);
}

// The report on mouse-down fails for lack of an action, but that must not stop the click from
// reaching the face: at 190 of 200 the knob still ends above 90.
TEST(SliderBase, TargetWithoutActionLogsSendsNothingAndStillTracks)
{
    auto slider = MakeSlider(0, 100);
    slider->show();
    Recorder recorder;
    slider->setTarget(&recorder);
    LogWatch log;
    QTest::mousePress(slider->face(), Qt::LeftButton, {}, QPoint(190, 10));
    QTest::mouseRelease(slider->face(), Qt::LeftButton, {}, QPoint(190, 10));
    EXPECT_TRUE(log.contains("VERIFY FAILED:  code : [self action] in"));
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_GT(slider->doubleValue(), 90.0);
}

// No tint is set by the test, so the values come from constructing each class; the base keeps 0.
TEST(SliderBase, TintsAndFirstMouse)
{
    NSUIBlueSlider blue;
    NSUIGraphiteSlider graphite;
    NSUIClearSlider clear;
    NSUISliderBase plain;
    EXPECT_EQ(blue.controlTint(), 1);
    EXPECT_EQ(graphite.controlTint(), 6);
    EXPECT_EQ(clear.controlTint(), 7);
    EXPECT_EQ(plain.controlTint(), 0);
    EXPECT_TRUE(plain.acceptsFirstMouse(nullptr));
    EXPECT_NE(NSClassFromString("NSUIGraphiteSlider"), nullptr);
}

// A forwarder takes over the value and then sends its own action with the source as sender, so the
// target sees the control the value came from.
TEST(Forwarders, PassTheSourceAsSender)
{
    auto source = MakeSlider(0, 10);
    source->setDoubleValue(4);
    Recorder recorder;

    NSUISliderForwarder slider;
    slider.setMaxValue(10);
    slider.setTarget(&recorder);
    slider.setAction(SEL("sliderChanged:"));
    performSelector(&slider, SEL("takeDoubleValueFrom:"), source.get());
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 4);

    NSUITextFieldForwarder field;
    field.setTarget(&recorder);
    field.setAction(SEL("sliderChanged:"));
    field.takeStringValueFrom(source.get());
    // The source's double 4 arrives as "4", without a decimal part.
    EXPECT_EQ(field.stringValue(), "4");

    ASSERT_EQ(recorder.calls.size(), 2);
    EXPECT_EQ(recorder.calls[0].sender, source.get());
    EXPECT_EQ(recorder.calls[1].sender, source.get());
}

// Five ticks on 0 to 4 sit at 0, 1, 2, 3 and 4, so 2.6 snaps to 3, but only when tick values alone
// are allowed. Three ticks on 10 to 20 sit at 10, 15 and 20; 12.4 is 2.4 from 10 and 2.6 from 15,
// so it goes to 10.
TEST(Slider, ValueIsADoubleKeptInsideItsRange)
{
    const struct {
        const char* label;
        double minValue, maxValue;
        int ticks;
        bool ticksOnly;
        double set, want;
    } cases[] = {
        {"inside keeps the fraction", 0, 1, 0, false, 0.123456789, 0.123456789},
        {"above", 0, 1, 0, false, 3, 1},
        {"below", -5, 5, 0, false, -9, -5},
        {"NaN", 2, 4, 0, false, std::numeric_limits<double>::quiet_NaN(), 2},
        {"ticks without snapping", 0, 4, 5, false, 2.6, 2.6},
        {"ticks only snaps to the closest", 0, 4, 5, true, 2.6, 3},
        {"ticks only, between ticks", 10, 20, 3, true, 12.4, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NSSlider slider;
        slider.setMinValue(c.minValue);
        slider.setMaxValue(c.maxValue);
        slider.setNumberOfTickMarks(c.ticks);
        slider.setAllowsTickMarkValuesOnly(c.ticksOnly);
        // The value is set last, so that it is fitted to the case's own range and ticks and not to
        // the defaults.
        slider.setDoubleValue(c.set);
        EXPECT_DOUBLE_EQ(slider.doubleValue(), c.want);
    }
    NSSlider slider;
    // The direction follows from the frame: taller than wide is vertical, and resizing the same
    // slider turns it back.
    slider.setFrameSize(NSMakeSize(20, 120));
    EXPECT_TRUE(slider.isVertical());
    slider.setFrameSize(NSMakeSize(120, 20));
    EXPECT_FALSE(slider.isVertical());
}

TEST(Slider, MouseDownHookTakesTheEventAndMaySwallowTheClick)
{
    HookedSlider slider;
    slider.setMinValue(0);
    slider.setMaxValue(100);
    slider.setFrameSize(NSMakeSize(200, 21));
    Recorder recorder;
    slider.setTarget(&recorder);
    slider.setAction(SEL("sliderChanged:"));
    slider.show();

    // The press 5 pixels below the top of a 21-high slider is 16 up in y-up window points.
    QTest::mousePress(slider.face(), Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 5));
    QTest::mouseRelease(slider.face(), Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 5));
    ASSERT_EQ(slider.downs.size(), 1);
    EXPECT_EQ(slider.downs[0].x, 150);
    EXPECT_EQ(slider.downs[0].y, 16);
    // The mask picks out the shift bit, so other bits in the flags do not matter.
    EXPECT_EQ(slider.flags[0] & NSShiftKeyMask, NSShiftKeyMask);
    EXPECT_GT(slider.doubleValue(), 60.0) << "the base let the face track";
    EXPECT_GE(recorder.calls.size(), 1);

    // An override that does not call the base swallows the click: nothing moves or reports.
    slider.passOn = false;
    slider.setDoubleValue(10);
    // The list is emptied after the value is set, so that whatever was reported earlier does not
    // count against the swallowed click.
    recorder.calls.clear();
    QTest::mousePress(slider.face(), Qt::LeftButton, {}, QPoint(20, 10));
    // The press at 20 lands near the value of 10 already set, so it is the drag to 190 that would
    // clearly move a slider that still tracked.
    QTest::mouseMove(slider.face(), QPoint(190, 10));
    QTest::mouseRelease(slider.face(), Qt::LeftButton, {}, QPoint(190, 10));
    // The count covers both clicks: the hook heard the second one although it did not pass it on.
    EXPECT_EQ(slider.downs.size(), 2);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 10);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

#include "NSUITargetActionViewTest.moc"
#include "moc_ControlTestSupport.cpp"
