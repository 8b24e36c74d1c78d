// The camera view with the application's own boxes, the toolkit's mask controllers and the
// picture box, built by their builders and reporting to the view, as the camera window wires
// them: random designs come back equal through design codes, and the picture box's still well
// drives the picture source.
#include "CamViewTestSupport.h"

#include "app/NSUIHalftoneLayerCtrl.h"
#include "app/NSUIShapeGeneratorCtrl.h"
#include "app/TSBackgroundLayerCtrl.h"
#include "app/TSCameraLayerCtrl.h"
#include "app/TSDividerLayerCtrl.h"
#include "app/TSPictureSnapBox.h"
#include "app/TessamoCamViewMask.h"
#include "CocoaX/NSUIColorizer.h"
#include "designs/NSUIDesignCodes.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>

using namespace CamViewTest;

namespace {

// Plugs the built control boxes and two mask controllers into the view's outlets and checks that
// values pass both ways between view and controls. The tests set sliders, wells or the picture
// source and ask the view about them, or apply something to the view and read the controls. The
// outlets must be filled before awakeFromNib, and Begin comes after that. Teardown runs the other
// way: capture stops, boxes and masks go, and the base fixture is taken down last.
class AssembledViewTest : public CamViewFixture {
protected:
    void SetUp() override
    {
        CamViewFixture::SetUp();
        camera = TSCameraLayerCtrl_Build(view.get(), &host);
        halftoneBox = NSUIHalftoneLayerCtrl_Build(view.get(), &host);
        generatorBox = NSUIShapeGeneratorCtrl_Build(view.get(), &host);
        dividerBox = TSDividerLayerCtrl_Build(view.get(), &host);
        backgroundBox = TSBackgroundLayerCtrl_Build(view.get(), &host);
        pictureBoxReal = TSPictureSnapBox_Build(view.get(), &host);
        cameraMaskBox = std::make_unique<MaskBox<NSUIMaskReference>>(view.get());
        pictureMaskBox = std::make_unique<MaskBox<NSUIMaskInstance>>(view.get());
        cameraMaskOutlet.setController(&cameraMaskBox->box);
        pictureMaskOutlet.setController(&pictureMaskBox->box);

        view->mCameraGroupBox = camera;
        view->mHalftoneGroupBox = halftoneBox;
        view->mOpGenShapeCtrl = generatorBox;
        view->mDividerGroupBox = dividerBox;
        view->mBackgroundGroupBox = backgroundBox;
        view->mPictureSnapBox = pictureBoxReal;
        view->mVideoMaskReference = &cameraMaskOutlet;
        view->mImageMaskInstance = &pictureMaskOutlet;
        // Waking connects the camera mask to the pixel processor and logs outlets that are null,
        // so the assignments above have to come first.
        view->awakeFromNib();
        ASSERT_EQ(Begin(), noErr);
    }
    void TearDown() override
    {
        // The boxes report to the view while they go: take them first.
        view->cameraEndSequenceGrab();
        // Direct children are enough: deleting a box deletes the controls inside it, and a
        // recursive list would still hold pointers to those freed controls.
        for (QWidget* child : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
        // As members the masks would otherwise live until the fixture's destructor, after the base
        // TearDown; they are let go here while the view is still there to hear them.
        pictureMaskBox.reset();
        cameraMaskBox.reset();
        CamViewFixture::TearDown();
    }

    // Every slider, switch and colour well of every box and mask at a random value within its
    // range.
    void Randomise(std::mt19937& random)
    {
        std::uniform_real_distribution<double> unit(0, 1);
        // The picture box is left out, so the picture source stays as it was while the designs
        // vary.
        std::vector<QObject*> boxes{
            camera,        halftoneBox,         generatorBox,        dividerBox,
            backgroundBox, &cameraMaskBox->box, &pictureMaskBox->box};
        for (QObject* box : boxes) {
            // findChildren searches the whole tree below a box. The draw is scaled into the
            // slider's own range: with limits 0 and 10, a draw of 0.25 gives 2.5.
            for (NSSlider* slider : box->findChildren<NSSlider*>())
                slider->setDoubleValue(slider->minValue() +
                                       unit(random) * (slider->maxValue() - slider->minValue()));
            for (NSButton* button : box->findChildren<NSButton*>())
                button->setState(unit(random) < 0.5 ? 1 : 0);
            // C++ leaves the order of these four draws open, so another compiler may put them in
            // different channels. The test needs no particular colours, only to get the same ones
            // back.
            for (NSColorWell* well : box->findChildren<NSColorWell*>())
                setColor4D(well, CoreGeometry::color_4D(static_cast<float>(unit(random)),
                                                        static_cast<float>(unit(random)),
                                                        static_cast<float>(unit(random)),
                                                        static_cast<float>(unit(random))));
        }
        cameraMaskBox->Randomise(random);
        pictureMaskBox->Randomise(random);
    }

    QWidget host;
    TSCameraLayerCtrl* camera = nullptr;
    NSUIHalftoneLayerCtrl* halftoneBox = nullptr;
    NSUIShapeGeneratorCtrl* generatorBox = nullptr;
    TSDividerLayerCtrl* dividerBox = nullptr;
    TSBackgroundLayerCtrl* backgroundBox = nullptr;
    TSPictureSnapBox* pictureBoxReal = nullptr;
    std::unique_ptr<MaskBox<NSUIMaskReference>> cameraMaskBox;
    std::unique_ptr<MaskBox<NSUIMaskInstance>> pictureMaskBox;
    TessamoCamViewMask cameraMaskOutlet;
    TessamoCamViewMask pictureMaskOutlet;
};

} // namespace

TEST_F(AssembledViewTest, RandomDesignsComeBackEqualThroughTheRealBoxes)
{
    std::mt19937 random(5);
    int halftoneOn = 0, generatorOn = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Randomise(random);
        halftoneOn += halftoneBox->layerEnabled() ? 1 : 0;
        generatorOn += generatorBox->layerEnabled() ? 1 : 0;
        // The design code is the yardstick: two states count as equal when they encode to the same
        // text, so rounding done by the first encoding is not held against the second.
        const QString code =
            NSUIDesignCodes::codeStringFromDictionary(view->currentSettingsDictionary(false));

        // The controls are moved away again because a setSettingsDictionary that did nothing would
        // otherwise find the old values still in place and pass.
        Randomise(random);
        EXPECT_TRUE(view->setSettingsDictionary(
            NSUIDesignCodes::codesWithCodeString(code).codeDictionary()));
        EXPECT_FALSE(view->paintLock());
        const QString again =
            NSUIDesignCodes::codeStringFromDictionary(view->currentSettingsDictionary(false));
        EXPECT_EQ(again.split("\r\n").join("\n").toStdString(),
                  code.split("\r\n").join("\n").toStdString());
    }
    // A layer that was off in all twenty rounds would have been tested very little, so each must
    // have been on at least once.
    EXPECT_GT(halftoneOn, 0);
    EXPECT_GT(generatorOn, 0);
}

TEST_F(AssembledViewTest, ThePictureBoxDrivesTheStillPicture)
{
    // The box starts live with the placeholder in its still well.
    EXPECT_EQ(view->currentVideoSource(), QNSViewForCamera::kLiveSource);
    EXPECT_TRUE(view->isDefaultStillPictureImage());

    // Choosing the still picture at once shows what the well shows.
    ASSERT_EQ(view->cameraStillImage(), nullptr);
    view->videoSourceSet(QNSViewForCamera::kStillSource);
    view->videoSourceChanged(pictureBoxReal);
    EXPECT_TRUE(view->isVideoSourceStillPicture());
    ASSERT_NE(view->cameraStillImage(), nullptr);
    EXPECT_EQ(view->cameraStillImage()->size().width, kWidth);
    // Back to live first, so that the still source found below can only come from naming the
    // picture.
    view->videoSourceSet(QNSViewForCamera::kLiveSource);
    view->videoSourceChanged(pictureBoxReal);

    view->cameraSetSourceImageNamed("PicImageSource");
    EXPECT_EQ(pictureBoxReal->pictureSource(), QNSViewForCamera::kStillSource);
    EXPECT_TRUE(view->isVideoSourceStillPicture());
    ASSERT_NE(view->cameraStillImage(), nullptr);
    EXPECT_EQ(view->cameraStillImage()->size().width, kWidth);

    // A halftone design over the still picture, for people to look at.
    view->setSettingsDictionary({{"bookmark.version", "1"},
                                 {"halftone.layer.visible", "true"},
                                 {"halftone.object.type", "3"},
                                 {"halftone.object.density", "30"}});
    Tick();
    const QImage shown = view->grab().toImage();
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        shown.save(QString::fromUtf8(keep) + "/assembled-halftone.png");
    EXPECT_EQ(shown.size(), QSize(kWidth, kHeight));

    view->videoSourceSet(QNSViewForCamera::kLiveSource);
    view->videoSourceChanged(pictureBoxReal);
    // Asked of the grabber rather than the view, to show that the switch got through to the camera
    // side.
    EXPECT_EQ(view->cameraGrabber().GetCameraSource(), QNSViewForCamera::kLiveSource);
}

TEST_F(AssembledViewTest, ResetButtonsAndTheColourSchemeReachTheRealControls)
{
    // A box's reset button resets that box alone.
    camera->mVideoContrastSlider->setDoubleValue(1.7);
    halftoneBox->mHalftoneDensitySlider->setDoubleValue(12);
    cameraMaskBox->screenType.setDoubleValue(3);
    view->resetBoxControls(camera);
    EXPECT_DOUBLE_EQ(camera->mVideoContrastSlider->doubleValue(), 1.0);
    EXPECT_DOUBLE_EQ(halftoneBox->mHalftoneDensitySlider->doubleValue(), 12);
    view->resetBoxControls(&cameraMaskBox->box);
    EXPECT_EQ(cameraMaskBox->screenType.intValue(), 0);
    EXPECT_DOUBLE_EQ(halftoneBox->mHalftoneDensitySlider->doubleValue(), 12);

    // The colour scheme reaches the boxes' own wells, keeping the alphas of wells that have one.
    NSColorWell dominant, secondary, highlight;
    // One pure primary for each role, so the channel that reads 1 tells which scheme colour a well
    // received: red for dominant, green for secondary, blue for highlight.
    dominant.setColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    secondary.setColor(NSColor::colorWithCalibratedRed(0, 1, 0, 1));
    highlight.setColor(NSColor::colorWithCalibratedRed(0, 0, 1, 1));
    NSUIColorizer colorizer;
    colorizer.setDominantColorWell(&dominant);
    colorizer.setSecondaryColorWell(&secondary);
    colorizer.setHighlightColorWell(&highlight);
    // The highlight well has alpha 1, so reading back 0.25 shows that only red, green and blue
    // were taken over.
    setColor4D(halftoneBox->mHalftoneStrokeColorWell, CoreGeometry::color_4D(1, 1, 1, 0.25f));
    view->takeColorSchemeFrom(&colorizer);
    const CoreGeometry::color_4D background = getColor4D(backgroundBox->mBackgroundColorWell);
    EXPECT_NEAR(background.red, 1, 0.01);
    EXPECT_NEAR(background.green, 0, 0.01);
    const CoreGeometry::color_4D tint = camera->imageTintColor();
    EXPECT_NEAR(tint.green, 1, 0.01);
    EXPECT_NEAR(tint.red, 0, 0.01);
    const CoreGeometry::color_4D stroke = getColor4D(halftoneBox->mHalftoneStrokeColorWell);
    EXPECT_NEAR(stroke.blue, 1, 0.01);
    EXPECT_NEAR(stroke.red, 0, 0.01);
    EXPECT_NEAR(stroke.alpha, 0.25, 0.01);
}
