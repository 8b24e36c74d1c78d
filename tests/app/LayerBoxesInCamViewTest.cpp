// The layer boxes wired into the camera view as its builder wires them: a design lands in the
// boxes' controls and comes back out, a design of nothing but its version resets every box, and
// the view composes from the boxes (the divider turning against its slider).
#include "CamViewTestSupport.h"

#include "app/NSUIHalftoneLayerCtrl.h"
#include "app/NSUIShapeGeneratorCtrl.h"
#include "app/TSBackgroundLayerCtrl.h"
#include "app/TSCameraLayerCtrl.h"
#include "app/TSDividerLayerCtrl.h"
#include "app/TSPictureSnapBox.h"

#include "AppKit/NSBitmapImageRepQt.h"

#include <QImage>

#include <memory>

using namespace CamViewTest;

namespace {

// Gives the camera view six real layer boxes in place of none, so that designs and drawing go
// through the same controls the user moves.
class BoxesInViewTest : public CamViewFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first because each builder below is handed the view that its box
        // reports to.
        CamViewFixture::SetUp();
        generatorBox.reset(NSUIShapeGeneratorCtrl_Build(view.get()));
        halftoneBox.reset(NSUIHalftoneLayerCtrl_Build(view.get()));
        dividerBox.reset(TSDividerLayerCtrl_Build(view.get()));
        backgroundBox.reset(TSBackgroundLayerCtrl_Build(view.get()));
        cameraLayerBox.reset(TSCameraLayerCtrl_Build(view.get()));
        snapBox.reset(TSPictureSnapBox_Build(view.get()));
        // The view gets plain pointers; the unique_ptr members of the fixture remain the owners.
        view->mOpGenShapeCtrl = generatorBox.get();
        view->mHalftoneGroupBox = halftoneBox.get();
        view->mDividerGroupBox = dividerBox.get();
        view->mBackgroundGroupBox = backgroundBox.get();
        view->mCameraGroupBox = cameraLayerBox.get();
        view->mPictureSnapBox = snapBox.get();
        // The controls are mapped only once all six boxes are in place, so that the view can reach
        // the controls inside them.
        view->mapParamControls();
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // view that did not begin.
        ASSERT_EQ(Begin(), noErr);
    }
    void TearDown() override
    {
        // The view goes first, as the window takes it down before the inspector's boxes.
        CamViewFixture::TearDown();
    }

    // These are destroyed with the fixture object, which happens after TearDown has run. That is
    // what lets the boxes outlive the view.
    std::unique_ptr<NSUIShapeGeneratorCtrl> generatorBox;
    std::unique_ptr<NSUIHalftoneLayerCtrl> halftoneBox;
    std::unique_ptr<TSDividerLayerCtrl> dividerBox;
    std::unique_ptr<TSBackgroundLayerCtrl> backgroundBox;
    std::unique_ptr<TSCameraLayerCtrl> cameraLayerBox;
    std::unique_ptr<TSPictureSnapBox> snapBox;
};

TEST_F(BoxesInViewTest, ADesignLandsInTheBoxesAndComesBackOut)
{
    // The values come in the mixed forms a design may hold: whole numbers, fractions, "true" as
    // text and a colour as an rgba string. Each one differs from what the box shows after a reset,
    // or is read back below through the box or the view.
    const QVariantMap design{
        {"bookmark.version", 1},
        {"generator.object.type", 6},
        {"generator.layer.visible", "true"},
        {"generator.object.density", 9},
        {"generator.object.param.1", 0.75},
        {"halftone.object.type", 4},
        {"halftone.layer.visible", "true"},
        {"halftone.layer.rotation", 30},
        {"camera.image.posterize.level", 3},
        {"camera.image.gamma", 1.5},
        {"camera.layer.opacity", 0.5},
        {"divider.layer.visible", "true"},
        {"divider.layer.position", 0.25},
        {"background.layer.fill.argb", "rgba(1.0,0.0,0.0,1.0)"},
    };
    ASSERT_TRUE(view->setSettingsDictionary(design));

    EXPECT_EQ(view->currentGeneratorShape(), 6);
    EXPECT_TRUE(generatorBox->layerEnabled());
    EXPECT_EQ(generatorBox->mOpGenDensitySlider->intValue(), 9);
    EXPECT_EQ(view->currentHalftoneScreenType(), 4);
    EXPECT_FLOAT_EQ(halftoneBox->layerAngleDegrees(), 30);
    // The posterize level and the bin count are different numbers: level 3 gives 6 bins, yet the
    // design written below holds 3 again.
    EXPECT_EQ(view->currentVideoPosterizeBinCount(), 6);
    EXPECT_FLOAT_EQ(cameraLayerBox->imageGamma(), 1.5f);
    EXPECT_TRUE(dividerBox->layerEnabled());
    EXPECT_FLOAT_EQ(dividerBox->mDividerPositionSlider->floatValue(), 0.25f);
    // The colour is handed back through the reference, and the return value tells whether it could
    // be read, so it is asserted before the channels are compared.
    CoreGeometry::color_4D color;
    ASSERT_TRUE(backgroundBox->backgroundColor(color));
    EXPECT_FLOAT_EQ(color.red, 1);
    EXPECT_FLOAT_EQ(color.green, 0);

    // The way back: the dictionary is built anew from the controls. Fractions are compared with a
    // small tolerance because they have passed through sliders, whole numbers and text exactly.
    const QVariantMap written = view->currentSettingsDictionary(false);
    EXPECT_EQ(written.value("generator.object.type").toInt(), 6);
    EXPECT_EQ(written.value("generator.object.density").toInt(), 9);
    EXPECT_NEAR(written.value("generator.object.param.1").toDouble(), 0.75, 1e-6);
    EXPECT_EQ(written.value("halftone.object.type").toInt(), 4);
    EXPECT_EQ(written.value("camera.image.posterize.level").toInt(), 3);
    EXPECT_NEAR(written.value("camera.image.gamma").toDouble(), 1.5, 1e-6);
    EXPECT_NEAR(written.value("camera.layer.opacity").toDouble(), 0.5, 1e-6);
    EXPECT_NEAR(written.value("divider.layer.position").toDouble(), 0.25, 1e-6);
    // Visibility is written as the text "true", the form in which the design above gave it, and
    // not as a boolean.
    EXPECT_EQ(written.value("divider.layer.visible").toString(), "true");

    // A design of nothing but its version: every box at its defaults.
    ASSERT_TRUE(view->setSettingsDictionary({{"bookmark.version", 1}}));
    // Keys that a design lacks do not keep their last value: the density goes from 9 to 5, the
    // gamma from 1.5 to 1 and the divider position from 0.25 to 0.5.
    EXPECT_EQ(view->currentGeneratorShape(), 0);
    EXPECT_FALSE(generatorBox->layerEnabled());
    EXPECT_EQ(generatorBox->mOpGenDensitySlider->intValue(), 5);
    EXPECT_NEAR(generatorBox->mOpGenObjectParam1Slider->doubleValue(), 0.75, 1e-6);
    EXPECT_EQ(view->currentHalftoneScreenType(), 0);
    EXPECT_EQ(halftoneBox->mHalftoneDensitySlider->intValue(), 50);
    EXPECT_EQ(view->currentVideoPosterizeBinCount(), 0);
    EXPECT_FLOAT_EQ(cameraLayerBox->imageGamma(), 1.0f);
    // The camera layer is on by default, while the generator and the divider are off.
    EXPECT_TRUE(cameraLayerBox->layerEnabled());
    EXPECT_FALSE(dividerBox->layerEnabled());
    EXPECT_FLOAT_EQ(dividerBox->mDividerPositionSlider->floatValue(), 0.5f);
    EXPECT_EQ(backgroundBox->backgroundImage()->name(), "PicImageSource");
    const QVariantMap reset = view->currentSettingsDictionary(false);
    // A halftone of type 0 is left out of the written design altogether, whereas a hidden divider
    // is still written, as "false".
    EXPECT_FALSE(reset.contains("halftone.object.type"));
    EXPECT_EQ(reset.value("divider.layer.visible").toString(), "false");
}

TEST_F(BoxesInViewTest, TheViewComposesFromTheBoxes)
{
    // With the camera layer off, the background colour is what remains to be seen.
    cameraLayerBox->mVideoEnabledButton->setIntValue(0);
    setColor4D(backgroundBox->mBackgroundColorWell, CoreGeometry::color_4D(1, 0, 0, 1));
    // displayIfNeeded draws only a view that is marked, so the mark is set first. The drawing is
    // done when the call returns, and the pixels can be read straight after.
    const auto compose = [this] {
        view->setNeedsDisplay(true);
        view->displayIfNeeded();
    };
    compose();
    // Expected pixels are written as alpha, red, green, blue, two hex digits each, so this one is
    // opaque red.
    EXPECT_TRUE(PixelNear(CompositionPixel(80, 60), 0xFFFF0000u, 2));

    // The divider on top: green at the left, blue at the right.
    dividerBox->mDividerLayerEnabledButton->setIntValue(1);
    // At full opacity nothing of the red background mixes into the divider's colours.
    dividerBox->mDividerLayerOpacitySlider->setDoubleValue(1);
    setColor4D(dividerBox->mDividerLColorWell, CoreGeometry::color_4D(0, 1, 0, 1));
    setColor4D(dividerBox->mDividerRColorWell, CoreGeometry::color_4D(0, 0, 1, 1));
    compose();
    // The two sample points lie 60 pixels to either side of x = 80, one well inside each half,
    // clear of the dividing edge.
    EXPECT_TRUE(PixelNear(CompositionPixel(20, 60), 0xFF00FF00u, 2));
    EXPECT_TRUE(PixelNear(CompositionPixel(140, 60), 0xFF0000FFu, 2));
    // Half a turn swaps the sides.
    dividerBox->mDividerLayerAngleSlider->setDoubleValue(180);
    compose();
    // Turns of 180 and -180 degrees end in the same place, so the swap does not depend on the
    // direction of the turn.
    EXPECT_TRUE(PixelNear(CompositionPixel(20, 60), 0xFF0000FFu, 2));
    EXPECT_TRUE(PixelNear(CompositionPixel(140, 60), 0xFF00FF00u, 2));

    // A background picture shows over the colour, under the divider.
    dividerBox->mDividerLayerEnabledButton->setIntValue(0);
    // A picture of one colour gives the same sample however it is scaled or placed, as long as it
    // covers the point.
    QImage yellow(32, 24, QImage::Format_ARGB32);
    yellow.fill(QColor(255, 255, 0));
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(NSBitmapImageRepFromQImage(yellow));
    backgroundBox->mBackgroundImageView->setImage(image);
    // The box's change handler is called by hand, with the image view as its sender. The image has
    // to be set before, since the sender is where the new picture is found.
    backgroundBox->backgroundImageChanged(backgroundBox->mBackgroundImageView);
    compose();
    EXPECT_TRUE(PixelNear(CompositionPixel(80, 60), 0xFFFFFF00u, 2));
}

} // namespace
