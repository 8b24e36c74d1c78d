// The common base of the layer boxes: the answers of a box without a layer, reset and change
// reports, the slider hand-overs to the big slider panel, and the shared functions (colours from
// wells, the layer placement with its angle multiplier) with their missing-control paths.
#include "app/NSUILayerCtrlBase.h"

#include "LayerBoxTestSupport.h"

#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "engine/LayerDivider.h"

#include <limits>
#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

TEST(LayerCtrlBase, ABoxWithoutALayerAnswersTheBaseAndReportsItsResets)
{
    ViewRecorder view;
    NSUILayerCtrlBase box;
    box.setTarget(&view);
    box.setAction(SEL("dividerLayerChanged:"));
    // The box is made without a builder, so its awakening is called by hand.
    box.awakeFromNib();
    EXPECT_FALSE(box.layerEnabled());
    EXPECT_FALSE(box.layerDrawMasked());
    EXPECT_FALSE(box.layerDrawUnderneath());
    EXPECT_FLOAT_EQ(box.layerOpacity(), 1);
    EXPECT_FLOAT_EQ(box.layerAngleDegrees(), 0);
    // There is no layer to switch on, so the call has no effect and layerEnabled still answers
    // false.
    box.setLayerEnabled(true);
    box.layerShowIfNecessary();
    EXPECT_FALSE(box.layerEnabled());

    // The reset button and resetAllControls: each report once, with the box, before returning.
    NSInvokeSelector(&box, SEL("buttonResetBoxControls:"), {box.resetButton()});
    // Asserted, because the next line reads the first entry.
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_EQ(view.calls[0].sender, &box);
    NSInvokeSelector(&box, SEL("resetAllControls:"), {nullptr});
    box.layerControlsChanged(nullptr);
    // One report each from the reset button, resetAllControls and the direct call of
    // layerControlsChanged.
    EXPECT_EQ(view.count("dividerLayerChanged:"), 3);

    // Without a target the report is logged and goes nowhere.
    LogWatch log;
    box.setTarget(nullptr);
    box.layerControlsChanged(nullptr);
    EXPECT_TRUE(log.contains("[self target]"));
}

TEST(LayerCtrlBase, SlidersGoToTheBigSliderPanelAndTheChangeIsReported)
{
    ViewRecorder view;
    NSUILayerCtrlBase box;
    box.setTarget(&view);
    box.setAction(SEL("generatorLayerChanged:"));
    NSSlider slider;
    slider.setMaxValue(10);

    // No panel yet: only the report.
    box.layerLinearSliderChanged(&slider);
    EXPECT_EQ(view.count("generatorLayerChanged:"), 1);

    // The panel is never handed to the box: that one exists is enough for the box to find it.
    // Declared after the slider, it is also destroyed before the slider it is attached to.
    auto panel = std::make_unique<NSUIBigLinearSliderPanel>();
    NSUIBigLinearSliderPanel_BuildContent(panel.get());
    // Attaching a slider counts as a change too, which makes this the second report.
    box.layerAttachLinearSlider(&slider);
    EXPECT_TRUE(panel->isAttachedSlider(&slider));
    EXPECT_EQ(view.count("generatorLayerChanged:"), 2);
    // A stepped slider stays with its steps.
    NSSlider stepped;
    stepped.setNumberOfTickMarks(5);
    stepped.setAllowsTickMarkValuesOnly(true);
    // The panel keeps the earlier slider, but the change of the stepped one is still reported.
    box.layerLinearSliderChanged(&stepped);
    EXPECT_TRUE(panel->isAttachedSlider(&slider));

    box.layerRadialSliderChanged(&slider);
    // The four reports are the change without a panel, the attaching, the stepped slider and this
    // radial one.
    EXPECT_EQ(view.count("generatorLayerChanged:"), 4);
}

TEST(LayerCtrlBase, PlacementTurnsByTheMultiplierAndNeedsBothSliders)
{
    NSSlider angle, scale;
    // The ranges are set before the values, because a slider holds its value within its range and
    // would cut 30 and 2.5 short.
    angle.setMinValue(-360);
    angle.setMaxValue(360);
    scale.setMaxValue(6);
    angle.setDoubleValue(30);
    scale.setDoubleValue(2.5);
    // The layer's angle is the slider's 30 times the multiplier, so -1 gives -30. Any live value
    // other than 0, 2 as well as 1, turns high quality off.
    const struct {
        float multiplier;
        signed char live;
        float angle;
        bool highQuality;
    } cases[] = {{+1, 0, 30, true}, {-1, 0, -30, true}, {-1, 1, -30, false}, {+1, 2, 30, false}};
    for (const auto& c : cases) {
        LayerDivider layer;
        // Starts off zero to show that the placement also clears the translation.
        layer.SetTranslate(CoreGeometry::size_2D(3, 4));
        ASSERT_TRUE(LayerBase_GetUIParameters(layer, c.live, &angle, &scale, c.multiplier));
        EXPECT_FLOAT_EQ(layer.Angle(), c.angle);
        EXPECT_EQ(layer.RenderHighQuality(), c.highQuality);
        // A single slider feeds both width and height, so the layer keeps its proportions.
        EXPECT_FLOAT_EQ(layer.Scale().width, 2.5f);
        EXPECT_FLOAT_EQ(layer.Scale().height, 2.5f);
        EXPECT_FLOAT_EQ(layer.Translate().width, 0);
        EXPECT_FLOAT_EQ(layer.Translate().height, 0);
    }

    LogWatch log;
    LayerDivider untouched;
    // Both start values differ from what a successful call would leave, an angle of 30 and high
    // quality on, so any write would be seen.
    untouched.SetAngle(7);
    untouched.SetRenderHighQuality(false);
    EXPECT_FALSE(LayerBase_GetUIParameters(untouched, 0, nullptr, &scale, 1));
    EXPECT_TRUE(log.contains("layerAngleSlider"));
    // The angle slider is present here, yet the angle stays 7: both sliders are checked before the
    // layer is touched.
    EXPECT_FALSE(LayerBase_GetUIParameters(untouched, 0, &angle, nullptr, 1));
    EXPECT_TRUE(log.contains("layerScaleSlider"));
    EXPECT_FLOAT_EQ(untouched.Angle(), 7);
    EXPECT_FALSE(untouched.RenderHighQuality());
}

TEST(LayerCtrlBase, ColoursComeFromWellsAndSliders)
{
    NSColorWellWithAlpha well;
    setColor4D(&well, CoreGeometry::color_4D(0.25f, 0.5f, 0.75f, 0.4f));
    NSSlider alpha;
    alpha.setDoubleValue(0.9);

    // No colour channel can be -1, so a value still at -1 was not written.
    float r = -1, g = -1, b = -1, a = -1;
    ASSERT_TRUE(RGBColorFromWell(&well, r, g, b));
    EXPECT_NEAR(r, 0.25f, 1e-3);
    EXPECT_NEAR(b, 0.75f, 1e-3);
    EXPECT_FLOAT_EQ(a, -1); // alpha only when asked
    ASSERT_TRUE(RGBAColorFromWellSlider(&well, r, g, b, a));
    EXPECT_NEAR(a, 0.4f, 1e-3);
    // With a slider given, the alpha comes from it, 0.9, and not from the well's own 0.4.
    ASSERT_TRUE(RGBAColorFromWellSlider(static_cast<NSColorWell*>(&well), &alpha, r, g, b, a));
    EXPECT_NEAR(a, 0.9f, 1e-6);

    LogWatch log;
    // The markers are put back so that the failing calls below can be seen to leave them alone.
    r = g = b = a = -1;
    EXPECT_FALSE(RGBColorFromWell(nullptr, r, g, b, &a));
    EXPECT_TRUE(log.contains(" code : colorWell"));
    EXPECT_FLOAT_EQ(r, -1);
    EXPECT_FLOAT_EQ(a, -1);
    // No slider: logged and NO, but the colour is set.
    EXPECT_FALSE(RGBAColorFromWellSlider(static_cast<NSColorWell*>(&well), nullptr, r, g, b, a));
    EXPECT_NEAR(g, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(a, -1);
}

TEST(LayerCtrlBase, ClampsTakeNaNAsTheLowEnd)
{
    // NaN compares false with both limits, so a clamp that only tests for too low and too high
    // would let it through.
    EXPECT_FLOAT_EQ(ClampControlValue(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0);
    EXPECT_FLOAT_EQ(ClampControlValue(1.7f, 0.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(ClampControlValue(-0.2f, 0.0f, 1.0f), 0);
    // The clamp serves whole numbers too: 35 is cut to the upper limit of 28.
    EXPECT_EQ(ClampControlValue(35, 0, 28), 28);
}

} // namespace

#include "moc_LayerBoxTestSupport.cpp"
