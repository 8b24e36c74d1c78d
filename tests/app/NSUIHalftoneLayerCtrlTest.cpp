// The halftone box: its screen-kind clamp and switch, the layer turning against its slider while
// the box answers the slider's own angle, the masked filling chosen by the caller, a missing
// placement slider ending the fill, and the defaults after reset.
#include "app/NSUIHalftoneLayerCtrl.h"

#include "LayerBoxTestSupport.h"

#include "engine/LayerHalftoneImage.h"

#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

// Holds a halftone box from its real builder, with a recorder standing where the camera view would
// be.
class HalftoneBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.reset(NSUIHalftoneLayerCtrl_Build(&view)); }
    // Declared before the box and so destroyed after it: the box never outlives the target it
    // reports to.
    ViewRecorder view;
    std::unique_ptr<NSUIHalftoneLayerCtrl> box;
};

TEST_F(HalftoneBoxTest, KindIsClampedAndKindZeroSwitchesTheLayerOff)
{
    // The slider's own range would stop 30 and -3 before the box saw them; widened, it passes them
    // on and the box's clamp does the work.
    Widen(box->mHalftoneKindSlider.data(), -5, 40);
    box->mHalftoneEnabledButton->setIntValue(1);
    // The button stays on for all cases, so a layer that is off is off because of its kind. Kind
    // 30 is cut to 23 and -3 is raised to 0, and the clamped 0 switches the layer off just as a
    // plain 0 does.
    const struct {
        double slider;
        int kind;
        bool enabled;
    } cases[] = {{30, 23, true}, {23, 23, true}, {1, 1, true}, {0, 0, false}, {-3, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        box->mHalftoneKindSlider->setDoubleValue(c.slider);
        EXPECT_EQ(box->currentHalftoneScreenType(), c.kind);
        EXPECT_EQ(box->layerEnabled(), c.enabled);
    }
}

TEST_F(HalftoneBoxTest, FillsTheLayerTurningAgainstItsSlider)
{
    // Each control gets a value of its own, so a value read from the wrong slider would show up in
    // the layer.
    box->mHalftoneLayerAngleSlider->setDoubleValue(30);
    box->mHalftoneLayerScaleSlider->setDoubleValue(2);
    box->mHalftoneLayerOpacitySlider->setDoubleValue(0.6);
    box->mHalftoneKindSlider->setDoubleValue(9);
    box->mHalftoneDensitySlider->setDoubleValue(40.9);
    box->mHalftoneSizeSlider->setDoubleValue(75);
    box->mHalftoneStrokeSizeSlider->setDoubleValue(4.5); // a width, not a place on the slider
    box->mHalftoneObjectAngleSlider->setDoubleValue(15);
    setColor4D(box->mHalftoneFillColorWell, CoreGeometry::color_4D(1, 0, 0, 0.8f));
    setColor4D(box->mHalftoneStrokeColorWell, CoreGeometry::color_4D(0, 0, 1, 0.5f));
    // The masked button is the view's business when the halftone draws as a stencil.
    box->mHalftoneMaskedButton->setIntValue(1);

    LayerHalftoneImage layer;
    // The second argument marks a live drawing, which turns high quality off; the third asks for
    // the masked filling. With the third false the colours stay as the wells have them, although
    // the masked button is on.
    ASSERT_TRUE(box->getLayerUI(layer, true, false));
    EXPECT_FLOAT_EQ(layer.Angle(), -30);
    EXPECT_FLOAT_EQ(box->layerAngleDegrees(), 30);
    EXPECT_FLOAT_EQ(layer.Scale().width, 2);
    EXPECT_FLOAT_EQ(layer.Opacity(), 0.6f);
    EXPECT_FALSE(layer.RenderHighQuality());
    EXPECT_EQ(layer.mObjectType, 9);
    // The density of 40.9 is cut to a whole number, not rounded, which would give 41.
    EXPECT_EQ(layer.mObjectCount, 40);
    EXPECT_FLOAT_EQ(layer.mObjectSize, 75);
    EXPECT_FLOAT_EQ(layer.mStrokeSize, 4.5f);
    EXPECT_FLOAT_EQ(layer.mObjectAngle, 15);
    EXPECT_TRUE(ColorNear(layer.mFillColor, CoreGeometry::color_4D(1, 0, 0, 0.8f)));
    EXPECT_TRUE(ColorNear(layer.mStrokeColor, CoreGeometry::color_4D(0, 0, 1, 0.5f)));

    LayerHalftoneImage mask;
    ASSERT_TRUE(box->getLayerUI(mask, false, true));
    // The masked filling turns both colours black but keeps their alphas of 0.8 and 0.5. The layer
    // opacity becomes 1 in place of the slider's 0.6.
    EXPECT_TRUE(ColorNear(mask.mFillColor, CoreGeometry::color_4D(0, 0, 0, 0.8f)));
    EXPECT_TRUE(ColorNear(mask.mStrokeColor, CoreGeometry::color_4D(0, 0, 0, 0.5f)));
    EXPECT_FLOAT_EQ(mask.Opacity(), 1.0f);
    EXPECT_TRUE(mask.RenderHighQuality());
}

TEST_F(HalftoneBoxTest, AMissingPlacementSliderEndsTheFill)
{
    LogWatch log;
    // With the slider deleted, the box finds none when it fills the layer, and names it in the
    // log.
    delete box->mHalftoneLayerScaleSlider.data();
    box->mHalftoneKindSlider->setDoubleValue(4);
    LayerHalftoneImage layer;
    // Marker values that the box would overwrite with its own, such as kind 4 from the slider.
    layer.mObjectType = 17;
    layer.mObjectCount = 3;
    EXPECT_FALSE(box->getLayerUI(layer, false, false));
    EXPECT_TRUE(log.contains("layerScaleSlider"));
    // The placement is read before the halftone's own values, so a failure there returns before
    // the kind and the count are written.
    EXPECT_EQ(layer.mObjectType, 17);
    EXPECT_EQ(layer.mObjectCount, 3);
}

TEST_F(HalftoneBoxTest, ResetPutsTheDefaults)
{
    // The buttons, and the sliders below, are first moved off their defaults, so that a control
    // the reset forgets keeps a wrong value and fails its check.
    for (NSButton* button : {box->mHalftoneEnabledButton.data(), box->mHalftoneMaskedButton.data(),
                             box->mHalftoneDrawUnderButton.data()})
        button->setIntValue(1);
    box->mHalftoneLayerOpacitySlider->setDoubleValue(0.1);
    box->mHalftoneLayerAngleSlider->setDoubleValue(100);
    box->mHalftoneLayerScaleSlider->setDoubleValue(4);
    box->mHalftoneKindSlider->setDoubleValue(20);
    box->mHalftoneDensitySlider->setDoubleValue(9);
    box->mHalftoneSizeSlider->setDoubleValue(9);
    box->mHalftoneStrokeSizeSlider->setDoubleValue(9);
    box->mHalftoneObjectAngleSlider->setDoubleValue(9);
    // These have the same red, green and blue as the defaults; it is the alphas that the reset has
    // to change, from 0.1 to 0.8 here and from 0.9 to 0.5 for the stroke.
    setColor4D(box->mHalftoneFillColorWell, CoreGeometry::color_4D(0, 1, 0, 0.1f));
    setColor4D(box->mHalftoneStrokeColorWell, CoreGeometry::color_4D(0, 0, 1, 0.9f));
    // Drops whatever was reported while the controls were moved, so that the count below is the
    // reset's alone.
    view.calls.clear();

    box->resetAllControls(nullptr);

    EXPECT_EQ(box->mHalftoneEnabledButton->intValue(), 0);
    EXPECT_EQ(box->mHalftoneMaskedButton->intValue(), 0);
    EXPECT_EQ(box->mHalftoneDrawUnderButton->intValue(), 0);
    const struct {
        NSSlider* slider;
        double value;
    } defaults[] = {
        {box->mHalftoneLayerOpacitySlider, 1.0}, {box->mHalftoneLayerAngleSlider, 0.0},
        {box->mHalftoneLayerScaleSlider, 1.0},   {box->mHalftoneKindSlider, 0.0},
        {box->mHalftoneDensitySlider, 50.0},     {box->mHalftoneSizeSlider, 50.0},
        {box->mHalftoneStrokeSizeSlider, 3.0},   {box->mHalftoneObjectAngleSlider, 0.0},
    };
    for (const auto& d : defaults)
        EXPECT_NEAR(d.slider->doubleValue(), d.value, 1e-6);
    EXPECT_TRUE(ColorNear(getColor4D(box->mHalftoneFillColorWell),
                          CoreGeometry::color_4D(0, 1, 0, 0.8f), 1e-3f));
    EXPECT_TRUE(ColorNear(getColor4D(box->mHalftoneStrokeColorWell),
                          CoreGeometry::color_4D(0, 0, 1, 0.5f), 1e-3f));
    // Eight sliders, three buttons and two wells go back to their defaults, but the target hears
    // of it once. The size is asserted because the next lines index the list.
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_EQ(view.calls[0].selector, "halftoneLayerChanged:");
    EXPECT_EQ(view.calls[0].sender, box.get());
}

TEST_F(HalftoneBoxTest, TheBuiltBoxLooksRight)
{
    box->mHalftoneKindSlider->setDoubleValue(5);
    box->mHalftoneEnabledButton->setIntValue(1);
    const QImage picture = ControlTest::GrabAndSave(*box, "HalftoneBox");
    // Without a picture the checks below mean nothing, so the test stops here.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 256);
    // paramControl finds a control by the text of its field name, so renaming a field means
    // keeping these names in step.
    for (const char* name : {"mHalftoneKindSlider", "mHalftoneFillColorWell",
                             "mHalftoneObjectAngleSlider", "mHalftoneDrawUnderButton"})
        EXPECT_NE(box->paramControl(name), nullptr) << name;
}

} // namespace
