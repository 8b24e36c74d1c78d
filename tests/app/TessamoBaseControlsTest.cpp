// The slider family: the default and tint of every default slider, reset sending the action
// once, the scale range, the angle resets and dial offset, the track shortened by attached
// buttons (horizontal and vertical), real mouse presses on the reset button and on the track,
// and the logged refusals without a target or action.
#include "app/TessamoBaseControls.h"

#include "../sdk/CocoaX/ControlTestSupport.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;

namespace {

// Exercises the slider classes: their values and tints, their action reports, and the layout and
// mouse handling of attached buttons. A default slider is graphite while it holds its default and
// blue when it leaves it; a reset puts the default back and sends the action to the target, where
// a Recorder keeps the call and its sender. Tests therefore set target and action before the step
// they count. The layout test compares two coordinate systems, the slider's own rectangles with y
// up and the Qt geometry of the face, the widget for the track, with y down.
const SEL kSliderChanged("sliderChanged:");

// One slider class with the default it must report. The factory returns a new object that the
// caller has to own, so each case starts untouched.
struct DefaultCase {
    const char* name;
    std::function<TessamoDefaultSlider*()> make;
    double standard;
};

// Lists the classes handled through TessamoDefaultSlider. The opacity slider has its own test
// because it offers no reset.
std::vector<DefaultCase> DefaultCases()
{
    return {
        {"DefaultZero", [] { return new TessamoDefaultZeroSlider; }, 0.0},
        {"DefaultOne", [] { return new TessamoDefaultOneSlider; }, 1.0},
        {"Normal", [] { return new TessamoNormalSlider; }, 0.5},
        {"NormalOne", [] { return new TessamoNormalOneSlider; }, 1.0},
        {"NormalOneHalf", [] { return new TessamoNormalOneHalfSlider; }, 0.5},
        {"NormalZero", [] { return new TessamoNormalZeroSlider; }, 0.0},
        {"Delta", [] { return new TessamoDeltaSlider; }, 0.5},
        {"Scale", [] { return new TessamoScaleSlider; }, 1.0},
    };
}

TEST(TessamoDefaultSliderTest, EachLeafTintsByItsDefaultAndResetsToItOnce)
{
    for (const DefaultCase& c : DefaultCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TessamoDefaultSlider> slider(c.make());
        Recorder recorder;
        slider->setTarget(&recorder);
        slider->setAction(kSliderChanged);
        // The test later sets the default plus 0.25, which is 1.25 for a default of 1, so the
        // maximum must leave room. Taking the larger value keeps a wider range, such as the scale
        // slider's 6, as it is.
        slider->setMaxValue(std::max(slider->maxValue(), 2.0));

        const QVariant standard = slider->defaultObjectValue();
        EXPECT_EQ(standard.typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(standard.toDouble(), c.standard);

        slider->setDoubleValue(c.standard);
        EXPECT_TRUE(slider->hasDefaultValue());
        EXPECT_EQ(slider->controlTint(), NSGraphiteControlTint);

        slider->setFloatValue(static_cast<float>(c.standard) + 0.25f);
        EXPECT_FALSE(slider->hasDefaultValue());
        EXPECT_EQ(slider->controlTint(), NSBlueControlTint);

        // A sender other than the slider shows that the reset passes on the object it was given.
        QObject sender;
        slider->resetDefaultValue(&sender);
        EXPECT_DOUBLE_EQ(slider->doubleValue(), c.standard);
        EXPECT_EQ(slider->controlTint(), NSGraphiteControlTint);
        // The recorder is new for this case and never cleared, so one call also proves that the
        // setters above sent nothing.
        ASSERT_EQ(recorder.calls.size(), 1);
        EXPECT_EQ(recorder.calls[0].sender.data(), &sender);
    }
}

TEST(TessamoDefaultSliderTest, BaseDefaultIsTheIntegerZero)
{
    TessamoDefaultSlider slider;
    EXPECT_EQ(slider.defaultObjectValue().typeId(), QMetaType::Int);
    EXPECT_EQ(slider.defaultObjectValue().toInt(), 0);
    // Makes room for -0.5, a value that would truncate to the integer 0; blue shows it is still
    // told apart from the default.
    slider.setMinValue(-1);
    slider.setDoubleValue(-0.5);
    EXPECT_EQ(slider.controlTint(), NSBlueControlTint);
    slider.setObjectValue(QVariant(0));
    EXPECT_TRUE(slider.hasDefaultValue());
    EXPECT_EQ(slider.controlTint(), NSGraphiteControlTint);
}

TEST(TessamoScaleSliderTest, RangeIsTenthToSixAndResetGivesOne)
{
    TessamoScaleSlider slider;
    // The limit is the float 0.1 widened to double, which is not equal to the double 0.1, so the
    // expected value needs the same cast.
    EXPECT_DOUBLE_EQ(slider.minValue(), static_cast<double>(0.1f));
    EXPECT_DOUBLE_EQ(slider.maxValue(), 6.0);
    slider.setDoubleValue(0.0);
    EXPECT_GE(slider.doubleValue(), static_cast<double>(0.1f));
    slider.setDoubleValue(9.0);
    EXPECT_LE(slider.doubleValue(), 6.0);
    slider.resetDefaultValue(nullptr);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 1.0);
}

TEST(TessamoOpacitySliderTest, AnswersOneWithoutButtonsOrTint)
{
    TessamoOpacitySlider slider;
    EXPECT_DOUBLE_EQ(slider.defaultObjectValue().toDouble(), 1.0);
    // No particular tint is expected; it must only stay the same at the default 1.0 and away from
    // it.
    const int tint = slider.controlTint();
    slider.setDoubleValue(1.0);
    EXPECT_EQ(slider.controlTint(), tint);
    slider.setDoubleValue(0.3);
    EXPECT_EQ(slider.controlTint(), tint);
    // indexOfMethod searches the base classes too, so -1 means no class in the chain offers the
    // slot by that signature.
    EXPECT_EQ(slider.metaObject()->indexOfMethod("resetDefaultValue(QObject*)"), -1);
}

TEST(TessamoAngleSliderTest, ResetsToRangeStartOrMiddleAndOffsetsTheDial)
{
    struct Row {
        const char* name;
        std::function<TessamoAngleSlider*()> make;
        double resetValue;
        double offset;
    };
    const std::vector<Row> rows = {
        {"Angle", [] { return new TessamoAngleSlider; }, -180.0, 0.0},
        {"AngleDelta", [] { return new TessamoAngleDeltaSlider; }, 0.0, 180.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TessamoAngleSlider> slider(row.make());
        Recorder recorder;
        slider->setTarget(&recorder);
        slider->setAction(kSliderChanged);
        slider->setMinValue(-180);
        slider->setMaxValue(180);
        // 90 lies away from both expected results, -180 at the start of the range and 0 in its
        // middle, so a reset that did nothing would be caught.
        slider->setDoubleValue(90);
        QObject sender;
        slider->resetDefaultValue(&sender);
        EXPECT_DOUBLE_EQ(slider->doubleValue(), row.resetValue);
        EXPECT_DOUBLE_EQ(slider->radialSliderOffsetDegrees(), row.offset);
        ASSERT_EQ(recorder.calls.size(), 1);
        EXPECT_EQ(recorder.calls[0].sender.data(), &sender);
    }
}

TEST(TessamoBaseSliderTest, ButtonCellFactorySetsAPlainImageButton)
{
    auto up = std::make_shared<NSImage>(NSMakeSize(16, 16));
    auto down = std::make_shared<NSImage>(NSMakeSize(16, 16));
    Recorder recorder;
    for (const bool withDown : {false, true}) {
        SCOPED_TRACE(withDown);
        std::unique_ptr<NSButtonCell> cell(
            TessamoBaseSlider::buttonCellType_upImage_withDownImage_withAction_withTarget(
                NSMomentaryPushInButton, up, withDown ? down : nullptr, kSliderChanged, &recorder));
        EXPECT_EQ(cell->buttonType(), NSMomentaryPushInButton);
        EXPECT_EQ(cell->bezelStyle(), NSShadowlessSquareBezelStyle);
        EXPECT_EQ(cell->imagePosition(), NSImageOnly);
        EXPECT_FALSE(cell->isBezeled());
        EXPECT_FALSE(cell->isBordered());
        EXPECT_TRUE(cell->title().isEmpty());
        // Both images are 16 by 16, so only the identity of the pointer tells them apart.
        EXPECT_EQ(cell->image(), up);
        EXPECT_EQ(cell->alternateImage(), withDown ? down : nullptr);
        EXPECT_EQ(cell->highlightsBy(), 0);
        EXPECT_EQ(cell->action(), kSliderChanged);
        EXPECT_EQ(cell->target(), &recorder);
    }
}

TEST(TessamoBaseSliderTest, ReportWithoutTargetOrActionLogsAndSendsNothing)
{
    TessamoKindSlider slider;
    Recorder recorder;
    {
        // A separate log watch for each block keeps the first refusal from satisfying the check
        // for the second.
        LogWatch log;
        slider.setAction(kSliderChanged);
        slider.performTargetActionWithObject(&slider);
        EXPECT_TRUE(log.contains("[self target]"));
    }
    {
        LogWatch log;
        slider.setTarget(&recorder);
        slider.setAction(SEL());
        slider.performTargetActionWithObject(&slider);
        EXPECT_TRUE(log.contains(" code : [self action]"));
    }
    EXPECT_TRUE(recorder.calls.isEmpty());
    // With both parts in place the same call goes through, which shows that the earlier silence
    // came from the refusals.
    slider.setAction(kSliderChanged);
    slider.performTargetActionWithObject(&slider);
    EXPECT_EQ(recorder.calls.size(), 1);
}

TEST(TessamoCellSliderTest, AttachedButtonsShortenTheTrack)
{
    // Horizontal: one 16-point reset button, the track from x = 18 and 18 points narrower.
    TessamoNormalSlider horizontal;
    horizontal.setFrame(NSMakeRect(0, 0, 200, 20));
    horizontal.show();
    ASSERT_EQ(horizontal.attachments().pairs().size(), 1u);
    EXPECT_EQ(horizontal.attachments().pairs()[0].size.width, 16);
    // The button takes 16 and a gap of 2, so the track starts at 18 and keeps 200 - 18 = 182.
    NSRect track = horizontal.sliderCellBounds();
    EXPECT_EQ(track.origin.x, 18);
    EXPECT_EQ(track.size.width, 182);
    EXPECT_EQ(track.size.height, 20);
    EXPECT_EQ(horizontal.face()->geometry(), QRect(18, 0, 182, 20));

    // Vertical (made before its frame, as the interface loader makes it), with a second button:
    // the buttons stack edge to edge and the track is shorter by their total height.
    TessamoNormalSlider vertical;
    vertical.setFrame(NSMakeRect(0, 0, 20, 200));
    vertical.show();
    // The reset button is 16 high and this one 10, with no gap here: 16 + 10 = 26 for the stack
    // and 200 - 26 = 174 for the track.
    vertical.addPushButton_withAction(std::make_shared<NSImage>(NSMakeSize(16, 10)), SEL());
    ASSERT_TRUE(vertical.isVerticalSlider());
    EXPECT_EQ(vertical.buttonsOrigin().y, 26);
    EXPECT_EQ(vertical.attachments().pairs()[1].origin.x, 0);
    track = vertical.sliderCellBounds();
    EXPECT_EQ(track.origin.y, 0);
    EXPECT_EQ(track.size.height, 174);
    EXPECT_EQ(track.size.width, 20);
    // The track is the lower part: the face starts below the buttons.
    EXPECT_EQ(vertical.face()->geometry(), QRect(0, 26, 20, 174));
    EXPECT_EQ(vertical.buttonCellBounds().size.height, 26);
}

// Presses and releases the left button at `point` of `widget`, as the window system delivers it.
void Click(QWidget* widget, QPoint point)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

TEST(TessamoCellSliderTest, PressOnResetButtonLeavesTheKnobAndResetsOnRelease)
{
    TessamoDefaultOneSlider slider;
    slider.setMaxValue(2.0);
    slider.setFrame(NSMakeRect(0, 0, 200, 20));
    slider.show();
    Recorder recorder;
    slider.setTarget(&recorder);
    slider.setAction(kSliderChanged);
    slider.setDoubleValue(0.9);
    ASSERT_EQ(slider.controlTint(), NSBlueControlTint);
    // The face is a widget with its own position, so it is checked beside the slider's value.
    const int knobBefore = slider.face()->value();

    // The button's top-left 16 x 16 corner in widget pixels (it sits at the top, y up).
    const QPoint onButton(8, 10);
    QTest::mousePress(&slider, Qt::LeftButton, {}, onButton);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.9);
    EXPECT_EQ(slider.face()->value(), knobBefore);
    EXPECT_FALSE(slider.face()->isSliderDown());
    EXPECT_TRUE(recorder.calls.isEmpty()) << "the press must not report as a knob press";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, onButton);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 1.0);
    EXPECT_EQ(slider.controlTint(), NSGraphiteControlTint);
    ASSERT_EQ(recorder.calls.size(), 1);

    // A click on the track itself reports, moves the knob and retints.
    recorder.calls.clear();
    // An eighth of the width lies well below the 0.9 mark on a range that ends at 2, so the value
    // has to drop from 1.0.
    Click(slider.face(), QPoint(slider.face()->width() / 8, 10));
    EXPECT_LT(slider.doubleValue(), 0.9);
    EXPECT_EQ(slider.controlTint(), NSBlueControlTint);
    EXPECT_GE(recorder.calls.size(), 2) << "mouse-down report and the release";
    const QImage picture = GrabAndSave(slider, "default-one-slider-moved");
    EXPECT_EQ(picture.size(), QSize(200, 20));
}

TEST(TessamoCellSliderTest, VerticalResetButtonTakesThePressAtTheTop)
{
    TessamoNormalZeroSlider slider;
    // With the minimum at -1 the default 0 no longer sits at the lower end, so a knob pushed down
    // there cannot be mistaken for a reset.
    slider.setMinValue(-1);
    slider.setFrame(NSMakeRect(0, 0, 20, 160));
    slider.show();
    Recorder recorder;
    slider.setTarget(&recorder);
    slider.setAction(kSliderChanged);
    slider.setDoubleValue(0.75);
    GrabAndSave(slider, "normal-zero-vertical");
    // Qt counts y downwards, so 8, 8 falls in the top button. The click goes to the slider and not
    // to its face, and the single report is the reset's.
    Click(&slider, QPoint(8, 8));
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
    EXPECT_EQ(recorder.calls.size(), 1);
}

} // namespace
