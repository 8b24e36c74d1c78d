// The repetition box: which slider fills which field of the echo record (stroke width and
// stroke opacity are read in one order and kept in the other), the clamps, the count's range,
// the reset and its reports, the logs of missing sliders and a grab of the built box.
#include "app/NSUIShapeRepeatsCtrl.h"

#include "../sdk/CocoaX/ControlTestSupport.h"
#include "CocoaX/NSUIBigControlsView.h"
#include "engine/ShapeRepeats.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;

namespace {

std::unique_ptr<NSUIShapeRepeatsCtrl> MakeBox(Recorder& recorder)
{
    return std::unique_ptr<NSUIShapeRepeatsCtrl>(
        NSUIShapeRepeatsCtrl_Build(&recorder, SEL("changedBoxControls:")));
}

// Each factor slider and the record field it must land in.
struct FieldCase {
    const char* name;
    QPointer<TessamoDefaultSlider> NSUIShapeRepeatsCtrl::*defaultOutlet;
    QPointer<TessamoAngleDeltaSlider> NSUIShapeRepeatsCtrl::*angleOutlet;
    float ShapeRepeats::*field;
};

const FieldCase kFields[] = {
    {"opacity", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsOpacitySlider, nullptr,
     &ShapeRepeats::mOpacity},
    {"scale", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsScaleSlider, nullptr, &ShapeRepeats::mScale},
    {"angle", nullptr, &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsAngleSlider, &ShapeRepeats::mAngle},
    {"offset x", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsOffsetXSlider, nullptr,
     &ShapeRepeats::mOffsetX},
    {"offset y", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsOffsetYSlider, nullptr,
     &ShapeRepeats::mOffsetY},
    {"offset theta", nullptr, &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsOffsetThetaSlider,
     &ShapeRepeats::mOffsetTheta},
    {"offset radius", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsOffsetRadiusSlider, nullptr,
     &ShapeRepeats::mOffsetRadius},
    {"stroke opacity", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsStrokeOpacitySlider, nullptr,
     &ShapeRepeats::mStrokeOpacity},
    {"stroke width", &NSUIShapeRepeatsCtrl::mOpGenShapeRepeatsStrokeWidthSlider, nullptr,
     &ShapeRepeats::mStrokeWidth},
};

NSSlider* SliderOf(NSUIShapeRepeatsCtrl& box, const FieldCase& c)
{
    if (c.defaultOutlet != nullptr)
        return (box.*(c.defaultOutlet)).data();
    return (box.*(c.angleOutlet)).data();
}

} // namespace

TEST(NSUIShapeRepeatsCtrlTest, EachSliderFillsItsOwnFieldOnly)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        // Every slider at 0.5, this one at 0.9: only its field may leave 0.5.
        for (const FieldCase& other : kFields)
            SliderOf(*box, other)->setDoubleValue(0.5);
        SliderOf(*box, c)->setDoubleValue(0.9);
        ShapeRepeats repeats(0);
        repeats.mStop = true;
        box->getShapeRepeats(repeats);
        EXPECT_TRUE(repeats.mStop);
        for (const FieldCase& other : kFields)
            EXPECT_FLOAT_EQ(repeats.*(other.field), &other == &c ? 0.9f : 0.5f) << other.name;
    }
}

TEST(NSUIShapeRepeatsCtrlTest, RecordKeepsStrokeWidthBeforeStrokeOpacity)
{
    // The record's layout, as the generator reads it: stop flag, count, then the factors with
    // stroke width ahead of stroke opacity.
    static_assert(offsetof(ShapeRepeats, mStop) < offsetof(ShapeRepeats, mRepeatCount));
    static_assert(offsetof(ShapeRepeats, mRepeatCount) < offsetof(ShapeRepeats, mOpacity));
    static_assert(offsetof(ShapeRepeats, mOffsetRadius) < offsetof(ShapeRepeats, mStrokeWidth));
    static_assert(offsetof(ShapeRepeats, mStrokeWidth) < offsetof(ShapeRepeats, mStrokeOpacity));
    Recorder recorder;
    auto box = MakeBox(recorder);
    box->mOpGenShapeRepeatsStrokeOpacitySlider->setDoubleValue(0.2);
    box->mOpGenShapeRepeatsStrokeWidthSlider->setDoubleValue(0.8);
    ShapeRepeats repeats(0);
    box->getShapeRepeats(repeats);
    EXPECT_FLOAT_EQ(repeats.mStrokeOpacity, 0.2f);
    EXPECT_FLOAT_EQ(repeats.mStrokeWidth, 0.8f);
}

TEST(NSUIShapeRepeatsCtrlTest, FactorsClampAndTheCountFollowsItsSlider)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    // Sliders wider than the factor range: the record still gets 0..1.
    NSSlider* opacity = box->mOpGenShapeRepeatsOpacitySlider;
    opacity->setMinValue(-2);
    opacity->setMaxValue(2);
    const struct {
        double slider;
        float factor;
    } clamps[] = {{1.4, 1.0f}, {-0.3, 0.0f}, {0.25, 0.25f}};
    for (const auto& c : clamps) {
        opacity->setDoubleValue(c.slider);
        ShapeRepeats repeats(0);
        box->getShapeRepeats(repeats);
        EXPECT_FLOAT_EQ(repeats.mOpacity, c.factor) << c.slider;
    }

    // The count is read as the slider gives it; the built slider's range is the bound.
    NSSlider* count = box->mOpGenShapeRepeatsCountSlider;
    EXPECT_DOUBLE_EQ(count->minValue(), 0);
    EXPECT_DOUBLE_EQ(count->maxValue(), NSUIShapeRepeatsCtrl::kRepeatCountMax);
    count->setIntValue(40);
    ShapeRepeats capped(0);
    box->getShapeRepeats(capped);
    EXPECT_EQ(capped.mRepeatCount, NSUIShapeRepeatsCtrl::kRepeatCountMax);
    count->setMaxValue(100);
    count->setAllowsTickMarkValuesOnly(false);
    count->setIntValue(40);
    ShapeRepeats wide(0);
    box->getShapeRepeats(wide);
    EXPECT_EQ(wide.mRepeatCount, 40);
}

TEST(NSUIShapeRepeatsCtrlTest, MissingSlidersLogAndLeaveTheRecordOrAFactorAlone)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    LogWatch log;
    delete box->mOpGenShapeRepeatsScaleSlider.data();
    ShapeRepeats repeats(3);
    box->getShapeRepeats(repeats);
    EXPECT_FLOAT_EQ(repeats.mScale, 0.0f);
    EXPECT_FLOAT_EQ(repeats.mOpacity, 0.5f);
    EXPECT_TRUE(log.contains("mOpGenShapeRepeatsScaleSlider"));

    delete box->mOpGenShapeRepeatsCountSlider.data();
    ShapeRepeats untouched(7);
    untouched.mOpacity = 0.125f;
    box->getShapeRepeats(untouched);
    EXPECT_EQ(untouched.mRepeatCount, 7);
    EXPECT_FLOAT_EQ(untouched.mOpacity, 0.125f);
    EXPECT_TRUE(log.contains("mOpGenShapeRepeatsCountSlider"));
}

TEST(NSUIShapeRepeatsCtrlTest, AwakeLogsTheFirstMissingSliderOfEachPair)
{
    Recorder recorder;
    LogWatch log;
    NSUIShapeRepeatsCtrl bare;
    bare.awakeFromNib();
    const std::string text = log.text();
    for (const char* logged :
         {"mOpGenShapeRepeatsCountSlider", "mOpGenShapeRepeatsOpacitySlider",
          "mOpGenShapeRepeatsOffsetXSlider", "mOpGenShapeRepeatsOffsetThetaSlider",
          "mOpGenShapeRepeatsStrokeOpacitySlider", "[self target]"})
        EXPECT_NE(text.find(logged), std::string::npos) << logged;
    for (const char* quiet :
         {"mOpGenShapeRepeatsScaleSlider", "mOpGenShapeRepeatsAngleSlider",
          "mOpGenShapeRepeatsOffsetYSlider", "mOpGenShapeRepeatsOffsetRadiusSlider",
          "mOpGenShapeRepeatsStrokeWidthSlider"})
        EXPECT_EQ(text.find(quiet), std::string::npos) << quiet;
}

TEST(NSUIShapeRepeatsCtrlTest, ResetZeroesTheCountAndDefaultsEachFactorWithOneReportEach)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    EXPECT_TRUE(recorder.calls.isEmpty()) << "building reports nothing";
    box->mOpGenShapeRepeatsCountSlider->setIntValue(9);
    for (const FieldCase& c : kFields)
        SliderOf(*box, c)->setDoubleValue(0.05);
    // With the application's rotation dial present, the angle sliders' reports (sent on the
    // box's behalf) hand the dial nothing: there is no slider to attach.
    NSUIBigControlsView dial;
    dial.awakeFromNib();
    LogWatch log;
    box->resetAllControls(nullptr);
    EXPECT_EQ(log.text().find("attachRadial"), std::string::npos) << log.text();

    ShapeRepeats repeats(5);
    box->getShapeRepeats(repeats);
    EXPECT_EQ(repeats.mRepeatCount, 0);
    for (const FieldCase& c : kFields)
        EXPECT_FLOAT_EQ(repeats.*(c.field), 0.5f) << c.name;
    // One report per factor slider (through its own action), none for the count.
    EXPECT_EQ(recorder.count("changedBoxControls:"), 9);
    for (const Recorder::Call& call : recorder.calls)
        EXPECT_EQ(call.sender, box.get());
}

TEST(NSUIShapeRepeatsCtrlTest, ResetButtonAsksTheTargetToResetTheBox)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    box->mOpGenShapeRepeatsCountSlider->setIntValue(3);
    box->buttonResetBoxControls(box->resetButton());
    ControlTest::RunEventPass();
    // The box has no reset of its own: the target (the inspector) resets its set.
    ASSERT_EQ(recorder.count("resetBoxControls:"), 1);
    EXPECT_EQ(recorder.calls.last().sender, box.get());
    EXPECT_EQ(box->mOpGenShapeRepeatsCountSlider->intValue(), 3);
}

TEST(NSUIShapeRepeatsCtrlTest, CountSliderClickReportsAndTheBoxDraws)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    box->resize(int(NSUIShapeRepeatsCtrl_Size.width), int(NSUIShapeRepeatsCtrl_Size.height));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    NSSlider* count = box->mOpGenShapeRepeatsCountSlider;
    QWidget* face = count->face();
    const QPoint end(face->width() - 2, face->height() / 2);
    QTest::mousePress(face, Qt::LeftButton, Qt::NoModifier, end);
    QTest::mouseRelease(face, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_GE(recorder.count("changedBoxControls:"), 1);
    EXPECT_EQ(count->intValue(), NSUIShapeRepeatsCtrl::kRepeatCountMax);

    box->mOpGenShapeRepeatsOffsetXSlider->setDoubleValue(0.9);
    const QImage picture = GrabAndSave(*box, "NSUIShapeRepeatsCtrl");
    EXPECT_EQ(picture.height(), int(NSUIShapeRepeatsCtrl_Size.height));
    // The builder's layout fills exactly the size the inspector plans with.
    EXPECT_DOUBLE_EQ(box->frame().size.width, NSUIShapeRepeatsCtrl_Size.width);
    EXPECT_DOUBLE_EQ(box->frame().size.height, NSUIShapeRepeatsCtrl_Size.height);
    // The moved factor slider is tinted away from its default; the others are not.
    EXPECT_EQ(box->mOpGenShapeRepeatsOffsetXSlider->controlTint(), NSBlueControlTint);
    EXPECT_EQ(box->mOpGenShapeRepeatsOffsetYSlider->controlTint(), NSGraphiteControlTint);
}
