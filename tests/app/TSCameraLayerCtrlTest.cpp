// The camera box: the posterise mapping and the other clamps, the smoothing turned off from the
// quarter-size level down, the opacity falling back to 1, the tint (black without a well), the
// tint reset, and the defaults after reset keeping the layer angle and scale, also under the
// colour lock.
#include "app/TSCameraLayerCtrl.h"

#include "LayerBoxTestSupport.h"

#include "designs/NSUIParamMapping.h"
#include "engine/LayerPixMap.h"

#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

// Checks that the camera layer's control box turns slider, button and well settings into the
// values a LayerCamera receives. Each test gets a new box built against a recording view, moves
// the controls directly, then reads the box's accessors or passes a fresh layer to getLayerUI.
// Actions the box sends end up in view.calls, so the tint test empties that list before counting.
// The view is declared before the box, so the box, which was built with the view's address, is
// destroyed first.
class CameraBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.reset(TSCameraLayerCtrl_Build(&view)); }
    ViewRecorder view;
    std::unique_ptr<TSCameraLayerCtrl> box;
};

TEST_F(CameraBoxTest, PosteriseResolutionAndPunchAreClamped)
{
    // The range is opened past every value in the table; otherwise the slider's own limits could
    // do the clamping and hide what the box does with -1 or 12.
    Widen(box->mVideoPosterizeBinsSlider.data(), -2, 20);
    const struct {
        double slider;
        int bins;
    } posterise[] = {{0, 0}, {1, 8}, {5, 4}, {8, 1}, {9, 0}, {12, 0}, {-1, 0}};
    // From 1 to 8 the count runs backwards as 9 minus the slider: 1 gives 8, 5 gives 4, 8 gives 1.
    // The values tried outside that range, -1, 0, 9 and 12, give 0.
    for (const auto& c : posterise) {
        box->mVideoPosterizeBinsSlider->setDoubleValue(c.slider);
        EXPECT_EQ(box->currentVideoPosterizeBinCount(), c.bins) << c.slider;
    }
    Widen(box->mVideoPosterizeAlphaSlider.data(), -2, 20);
    Widen(box->mVideoResolutionSlider.data(), -2, 20);
    const struct {
        double slider;
        int punch;
        int resolution;
    } clamps[] = {{-1, 0, 0}, {3, 3, 3}, {8, 8, 4}, {15, 8, 4}};
    // Both sliders get the same number, yet their upper limits differ: 15 becomes 8 for the punch
    // and 4 for the resolution, while 3 passes through both.
    for (const auto& c : clamps) {
        box->mVideoPosterizeAlphaSlider->setDoubleValue(c.slider);
        box->mVideoResolutionSlider->setDoubleValue(c.slider);
        EXPECT_EQ(box->currentVideoAlphaPosterizeBinValue(), c.punch) << c.slider;
        EXPECT_EQ(box->currentVideoResolution(), c.resolution) << c.slider;
    }
}

TEST_F(CameraBoxTest, FillsTheLayerAndSmoothsOnlyTheLargerLevels)
{
    box->mVideoLayerOpacitySlider->setDoubleValue(0.4);
    box->mHalftoneLayerAngleSlider->setDoubleValue(30);
    box->mHalftoneLayerScaleSlider->setDoubleValue(2);
    const struct {
        int resolution;
        int quality;
    } cases[] = {{0, 3}, {1, 3}, {2, 1}, {4, 1}};
    // Levels 0 and 1 expect quality 3, levels 2 and 4 expect 1, so the change lies between 1 and
    // 2. A new layer for each row keeps an earlier row's value from passing the checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        box->mVideoResolutionSlider->setDoubleValue(c.resolution);
        LayerCamera layer(nullptr);
        ASSERT_TRUE(box->getLayerUI(layer, true));
        EXPECT_EQ(layer.InterpolationQuality(), c.quality);
        EXPECT_FLOAT_EQ(layer.Opacity(), 0.4f);
        EXPECT_FALSE(layer.RenderHighQuality());
        EXPECT_FLOAT_EQ(layer.Scale().width, 2);
        // The box hands the camera layer -30, the halftone's turn; the camera layer stores
        // angles negated, so the two pictures line up.
        EXPECT_FLOAT_EQ(layer.Angle(), 30);
    }
}

TEST_F(CameraBoxTest, MissingControlsAreLoggedAndFallBack)
{
    LogWatch log;
    // Deleting the widget imitates an outlet that was never connected. The fill still answers
    // true, but the opacity becomes 1 and not the slider's 0.4 or the layer's earlier 0.1.
    delete box->mVideoTintColorWell.data();
    box->mVideoLayerOpacitySlider->setDoubleValue(0.4);
    LayerCamera layer(nullptr);
    layer.SetOpacity(0.1f);
    EXPECT_TRUE(box->getLayerUI(layer, false));
    EXPECT_FLOAT_EQ(layer.Opacity(), 1.0f);
    // Without a well the tint is black, which tints nothing.
    EXPECT_TRUE(ColorNear(box->imageTintColor(), CoreGeometry::color_4D(0, 0, 0, 1)));
    EXPECT_TRUE(log.contains("mVideoTintColorWell"));

    delete box->mHalftoneLayerAngleSlider.data();
    // The quality table expects 1 at levels 2 and 4, so the 3 read below at level 3 shows that the
    // fill gave up at the missing angle slider before it set the quality.
    box->mVideoResolutionSlider->setDoubleValue(3);
    LayerCamera unplaced(nullptr);
    EXPECT_FALSE(box->getLayerUI(unplaced, false));
    EXPECT_EQ(unplaced.InterpolationQuality(), 3);
    EXPECT_TRUE(log.contains("layerAngleSlider"));
}

TEST_F(CameraBoxTest, TintIsTheWellsColourAndItsResetIsBlack)
{
    box->setImageTintColor(CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 1));
    EXPECT_TRUE(
        ColorNear(box->imageTintColor(), CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 1), 1e-3f));
    // Drops whatever setting the colour recorded, so the single call expected below comes from the
    // reset.
    view.calls.clear();
    box->imageTintColorReset(box->mVideoTintResetButton);
    EXPECT_TRUE(ColorNear(box->imageTintColor(), CoreGeometry::color_4D(0, 0, 0, 1)));
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_EQ(view.calls[0].selector, "halftoneCameraLayerChanged:");
    // The box names itself as the sender, not the reset button it was handed.
    EXPECT_EQ(view.calls[0].sender, box.get());
    EXPECT_FALSE(box->layerControlsLocked());
}

TEST_F(CameraBoxTest, ResetPutsTheDefaultsAndKeepsAngleAndScale)
{
    box->mVideoEnabledButton->setIntValue(0);
    box->mVideoInvertButton->setIntValue(1);
    box->mVideoEqualizeButton->setIntValue(1);
    // Every row but the last two moves its control away from the default, so a reset that skipped
    // one would show. Angle and scale carry the same number twice, 60 and 2, because they have to
    // survive.
    const struct {
        NSSlider* slider;
        double changed;
        double standard;
    } sliders[] = {
        {box->mVideoGammaSlider, 2.0, 1.0},          {box->mVideoBrightnessSlider, 0.3, 1.0},
        {box->mVideoContrastSlider, 1.7, 1.0},       {box->mVideoBlackLevelSlider, 0.1, 0.5},
        {box->mVideoWhiteLevelSlider, 0.6, 0.0},     {box->mVideoLayerOpacitySlider, 0.2, 1.0},
        {box->mVideoVerticalHoldSlider, 0.3, 0.0},   {box->mVideoHorizontalHoldSlider, 0.4, 0.0},
        {box->mVideoPosterizeAlphaSlider, 5.0, 0.0}, {box->mVideoPosterizeBinsSlider, 3.0, 0.0},
        {box->mVideoResolutionSlider, 2.0, 0.0},     {box->mHalftoneLayerAngleSlider, 60.0, 60.0},
        {box->mHalftoneLayerScaleSlider, 2.0, 2.0},
    };
    for (const auto& s : sliders)
        s.slider->setDoubleValue(s.changed);
    box->setImageTintColor(CoreGeometry::color_4D(1, 0, 0, 1));

    box->resetAllControls(nullptr);

    for (const auto& s : sliders)
        EXPECT_NEAR(s.slider->doubleValue(), s.standard, 1e-6);
    EXPECT_EQ(box->mVideoEnabledButton->intValue(), 1);
    EXPECT_FALSE(box->imageInvertPixels());
    EXPECT_FALSE(box->imageEqualize());
    EXPECT_TRUE(ColorNear(box->imageTintColor(), CoreGeometry::color_4D(0, 0, 0, 1)));
    // What the view reads after a reset: black level 0.5 and white level 0 as box values.
    EXPECT_FLOAT_EQ(box->imageBlackLevelNormal(), 0.5f);
    EXPECT_FLOAT_EQ(box->imageWhiteLevelNormal(), 0.0f);

    // While designs may not change colours, a reset keeps the tint too.
    box->setImageTintColor(CoreGeometry::color_4D(0, 1, 0, 1));
    // The lock is set through a free function and not on this box, so it is lifted again before
    // the check; left on, it could change what later tests see.
    NSColorWell_setColorParamsLocked(true);
    box->resetAllControls(nullptr);
    NSColorWell_setColorParamsLocked(false);
    EXPECT_TRUE(ColorNear(box->imageTintColor(), CoreGeometry::color_4D(0, 1, 0, 1), 1e-3f));
}

TEST_F(CameraBoxTest, TheBuiltBoxBindsEveryTableOutletAndLooksRight)
{
    for (const char* name :
         {"mVideoGammaSlider", "mVideoBrightnessSlider", "mVideoContrastSlider",
          "mVideoBlackLevelSlider", "mVideoWhiteLevelSlider", "mVideoEqualizeButton",
          "mVideoVerticalHoldSlider", "mVideoHorizontalHoldSlider", "mVideoResolutionSlider",
          "mVideoPosterizeBinsSlider", "mVideoPosterizeAlphaSlider", "mVideoTintColorWell",
          "mVideoInvertButton", "mVideoEnabledButton", "mVideoLayerOpacitySlider"})
        EXPECT_NE(box->paramControl(name), nullptr) << name;
    box->setImageTintColor(CoreGeometry::color_4D(0, 0.5f, 1, 1));
    const QImage picture = ControlTest::GrabAndSave(*box, "CameraBox");
    ASSERT_FALSE(picture.isNull());
}

} // namespace
