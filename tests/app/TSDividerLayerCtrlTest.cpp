// The divider box: the layer turning against its slider, its colours and position, a missing
// well ending the fill, the defaults after reset keeping the under button and the colours, and
// the position slider's action showing the layer.
#include "app/TSDividerLayerCtrl.h"

#include "LayerBoxTestSupport.h"

#include "engine/LayerDivider.h"

#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

// Checks how the divider's control box fills a LayerDivider and how it reports changes. Each test
// starts from a freshly built box with a recording view, sets its controls, then calls getLayerUI
// on a new layer or calls an action method and counts dividerLayerChanged: in the view. The view
// outlives the box because members are destroyed in reverse order of declaration.
class DividerBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.reset(TSDividerLayerCtrl_Build(&view)); }
    ViewRecorder view;
    std::unique_ptr<TSDividerLayerCtrl> box;
};

TEST_F(DividerBoxTest, FillsTheLayer)
{
    box->mDividerLayerAngleSlider->setDoubleValue(30);
    box->mDividerLayerScaleSlider->setDoubleValue(1.5);
    box->mDividerLayerOpacitySlider->setDoubleValue(0.7);
    box->mDividerPositionSlider->setDoubleValue(0.25);
    setColor4D(box->mDividerLColorWell, CoreGeometry::color_4D(1, 0, 0, 0.8f));
    setColor4D(box->mDividerRColorWell, CoreGeometry::color_4D(0, 1, 0, 0.2f));
    LayerDivider layer;
    ASSERT_TRUE(box->getLayerUI(layer, false));
    // The box negates its slider, so 30 arrives as -30.
    EXPECT_FLOAT_EQ(layer.Angle(), -30);
    EXPECT_FLOAT_EQ(layer.Scale().height, 1.5f);
    EXPECT_FLOAT_EQ(layer.Opacity(), 0.7f);
    EXPECT_FLOAT_EQ(layer.mPosition, 0.25f);
    EXPECT_TRUE(ColorNear(layer.mLeftColor, CoreGeometry::color_4D(1, 0, 0, 0.8f)));
    EXPECT_TRUE(ColorNear(layer.mRightColor, CoreGeometry::color_4D(0, 1, 0, 0.2f)));
    // The divider has no masked form.
    EXPECT_FALSE(box->layerDrawMasked());
}

TEST_F(DividerBoxTest, AMissingWellEndsTheFillWithNo)
{
    LogWatch log;
    delete box->mDividerRColorWell.data();
    LayerDivider layer;
    // 0.9 is a marker: the fill ends at the missing right well before it writes the position, so
    // the failed call leaves the marker in place.
    layer.mPosition = 0.9f;
    EXPECT_FALSE(box->getLayerUI(layer, false));
    EXPECT_TRUE(log.contains(" code : colorWell"));
    EXPECT_FLOAT_EQ(layer.mPosition, 0.9f);
}

TEST_F(DividerBoxTest, ResetKeepsTheUnderButtonAndTheColours)
{
    box->mDividerLayerEnabledButton->setIntValue(1);
    box->mDividerLayerDrawUnderButton->setIntValue(1);
    box->mDividerLayerOpacitySlider->setDoubleValue(0.9);
    box->mDividerLayerAngleSlider->setDoubleValue(45);
    box->mDividerLayerScaleSlider->setDoubleValue(2);
    box->mDividerPositionSlider->setDoubleValue(0.1);
    setColor4D(box->mDividerLColorWell, CoreGeometry::color_4D(0.1f, 0.2f, 0.3f, 0.4f));
    view.calls.clear();

    // The reset touches several controls but must tell the view once, which is why the calls were
    // cleared just before and are counted at the end.
    box->resetAllControls(nullptr);

    EXPECT_EQ(box->mDividerLayerEnabledButton->intValue(), 0);
    // Both buttons were set to 1 above; the reset turns off the enabled one and leaves this one.
    EXPECT_EQ(box->mDividerLayerDrawUnderButton->intValue(), 1);
    EXPECT_NEAR(box->mDividerLayerOpacitySlider->doubleValue(), 0.5, 1e-6);
    EXPECT_NEAR(box->mDividerLayerAngleSlider->doubleValue(), 0, 1e-6);
    EXPECT_NEAR(box->mDividerLayerScaleSlider->doubleValue(), 1, 1e-6);
    EXPECT_NEAR(box->mDividerPositionSlider->doubleValue(), 0.5, 1e-6);
    EXPECT_TRUE(ColorNear(getColor4D(box->mDividerLColorWell),
                          CoreGeometry::color_4D(0.1f, 0.2f, 0.3f, 0.4f), 1e-3f));
    EXPECT_EQ(view.count("dividerLayerChanged:"), 1);
}

TEST_F(DividerBoxTest, MovingThePositionShowsTheLayerAndReports)
{
    EXPECT_FALSE(box->layerEnabled());
    // Called directly, without moving the slider: the action itself turns the layer on, whatever
    // value the slider holds.
    box->dividerSliderChanged(box->mDividerPositionSlider);
    EXPECT_TRUE(box->layerEnabled());
    EXPECT_EQ(view.count("dividerLayerChanged:"), 1);
    // The view is not cleared in between, so the count of 2 means one more report for the
    // rotation.
    box->dividerRotationChanged(box->mDividerLayerAngleSlider);
    EXPECT_EQ(view.count("dividerLayerChanged:"), 2);
}

TEST_F(DividerBoxTest, TheBuiltBoxLooksRight)
{
    // The builder's wells show the awake alphas: left 0.8, right 0.2.
    EXPECT_NEAR(getColorAlpha(box->mDividerLColorWell), 0.8, 1e-3);
    EXPECT_NEAR(getColorAlpha(box->mDividerRColorWell), 0.2, 1e-3);
    const QImage picture = ControlTest::GrabAndSave(*box, "DividerBox");
    ASSERT_FALSE(picture.isNull());
}

} // namespace
