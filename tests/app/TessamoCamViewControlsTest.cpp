// The camera view's control side: the reset button of each box, the control groups shown and
// hidden, the big controls overlay following the camera sliders, the control setters of the
// built-in designs, the colour-scheme hand-over, the design browser, and the start-up with the
// toolkit's mask controllers.
#include "CamViewTestSupport.h"

#include "LogCapture.h"
#include "app/TessamoCamViewMask.h"

#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "CocoaX/NSUIBigControlsView.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "CocoaX/NSUIColorizer.h"

#include <QWidget>

using namespace CamViewTest;

namespace {

// Hears the actions the controls send.
class ActionRecorder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void controlMoved(QObject* sender) { senders.push_back(sender); }
    std::vector<QObject*> senders;
};

// Boxes are QObjects that implement their outlets, as the real ones are; these count resets.
template <class Fake>
class CountingBox : public QObject, public Fake {
public:
    void resetAllControls() override
    {
        ++resets;
        Fake::resetAllControls();
    }
    int resets = 0;
};

class CountingGenerator : public CountingBox<FakeGenerator> {
public:
    void setLayerEnabled(bool on) override { enabled = on; }
};

class CountingMask : public QObject, public FakeMask {
public:
    void maskControlsReset() override { ++resets; }
    int resets = 0;
};

// The colour-scheme group box: a view that can be locked.
class LockBoxView : public NSView, public TSLockOutlet {
public:
    using NSView::NSView;
    bool controlsLocked() const override { return false; }
};

class FakeBrowser : public TSPresetsBrowserOutlet {
public:
    void menuSelectedDesignWithSelector(const SEL& selector) override
    {
        shown.push_back(selector.name().toStdString());
    }
    std::vector<std::string> shown;
};

// The camera window: a window with the timed snapshot's progress meter.
class MeterWindow : public NSWindow, public FakeWindow {
public:
    using NSWindow::NSWindow;
};

class FakeAppController : public TSAppControllerOutlet {
public:
    TSPresetsBrowserOutlet* browsePresetsPanel() const override { return browser; }
    TSPresetsBrowserOutlet* browser = nullptr;
};

class ControlsTest : public CamViewFixture {
protected:
    void SetUp() override
    {
        CamViewFixture::SetUp();
        view->mDividerGroupBox = &dividerBox;
        view->mBackgroundGroupBox = &backgroundBox;
        view->mHalftoneGroupBox = &halftoneBox;
        view->mCameraGroupBox = &cameraLayerBox;
        view->mOpGenShapeCtrl = &generatorBox;
        view->mImageMaskInstance = &pictureMaskBox;
        view->mVideoMaskReference = &cameraMaskBox;
    }

    std::vector<int> Resets() const
    {
        return {dividerBox.resets,     backgroundBox.resets, halftoneBox.resets,
                cameraLayerBox.resets, generatorBox.resets,  pictureMaskBox.resets,
                cameraMaskBox.resets};
    }

    CountingBox<FakeDivider> dividerBox;
    CountingBox<FakeBackground> backgroundBox;
    CountingBox<FakeHalftone> halftoneBox;
    CountingBox<FakeCameraBox> cameraLayerBox;
    CountingGenerator generatorBox;
    CountingMask pictureMaskBox;
    CountingMask cameraMaskBox;
};

} // namespace

TEST_F(ControlsTest, ResetButtonResetsOnlyTheBoxThatSentIt)
{
    QObject stranger;
    const struct {
        QObject* sender;
        int box; // index into Resets(); -1 for none
    } cases[] = {
        {&dividerBox, 0},     {&backgroundBox, 1}, {&halftoneBox, 2},
        {&cameraLayerBox, 3}, {&generatorBox, 4},  {&pictureMaskBox, 5},
        {&cameraMaskBox, 6},  {&stranger, -1},     {nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        std::vector<int> expected = Resets();
        if (c.box >= 0)
            ++expected[static_cast<std::size_t>(c.box)];
        view->resetBoxControls(c.sender);
        EXPECT_EQ(Resets(), expected);
    }
}

TEST_F(ControlsTest, ControlGroupsShowAndHideTogetherAndADesignShowsThemAll)
{
    QWidget host; // never shown: isHidden() reads each control's own flag
    LockBoxView group(NSMakeRect(0, 0, 10, 10), &host);
    NSSlider slider(&host);
    NSView swatch(NSMakeRect(0, 0, 10, 10), &host);
    NSButton next(&host), prev(&host), nextGroup(&host), prevGroup(&host);
    NSView customize(NSMakeRect(0, 0, 10, 10), &host);
    FakeUserSlider userSliders[6];
    view->mColorSchemeGroupBox = &group;
    view->mColorSchemeSlider = &slider;
    view->mColorSchemeSwatch = &swatch;
    view->mColorSchemeNext = &next;
    view->mColorSchemePrev = &prev;
    view->mColorSchemeNextGroup = &nextGroup;
    view->mColorSchemePrevGroup = &prevGroup;
    view->mCustomizeBox = &customize;
    // The sliders start shown, as the customise box does.
    for (int i = 0; i < 6; ++i) {
        userSliders[i].hidden = false;
        view->mAttachedLinearSlider[i] = &userSliders[i];
    }
    const std::vector<QWidget*> colour{&group, &slider,    &swatch,   &next,
                                       &prev,  &nextGroup, &prevGroup};
    const auto hidden = [&](const std::vector<QWidget*>& widgets) {
        std::vector<bool> flags;
        for (QWidget* w : widgets)
            flags.push_back(w->isHidden());
        return flags;
    };
    const auto customizeHidden = [&] {
        std::vector<bool> flags{customize.isHidden()};
        for (const FakeUserSlider& s : userSliders)
            flags.push_back(s.hidden);
        return flags;
    };
    // Seven flags each: the colour controls; the customise box and its six sliders.
    const std::vector<bool> allHidden(7, true), allShown(7, false);

    view->showColorControls(false);
    EXPECT_EQ(hidden(colour), allHidden);
    EXPECT_EQ(customizeHidden(), allShown);
    view->showCustomizeControls(false);
    EXPECT_EQ(customizeHidden(), allHidden);
    view->showAllControls(true);
    EXPECT_EQ(hidden(colour), allShown);
    EXPECT_EQ(customizeHidden(), allShown);

    // A built-in design hides both groups; applying a design code shows them again.
    view->showAllControls(false);
    EXPECT_EQ(hidden(colour), allHidden);
    EXPECT_TRUE(view->setSettingsDictionary({{"bookmark.version", "1"}}));
    EXPECT_EQ(hidden(colour), allShown);
    EXPECT_EQ(customizeHidden(), allShown);
}

TEST_F(ControlsTest, BigControlsFollowTheCameraSliders)
{
    QWidget host;
    NSUIBigControlsView* big = NSUIBigControlsView_Build(NSMakeRect(0, 0, 400, 300), &host);
    ASSERT_NE(big, nullptr);
    big->setHidden(true);
    NSUIBigLinearSliderPanel panel;
    NSUIBigLinearSliderPanel_BuildContent(&panel);
    view->mBigControlsView = big;
    NSSlider angle(&host), brightness(&host), repeatAngle(&host);
    for (NSSlider* s : {&angle, &brightness, &repeatAngle}) {
        s->setMinValue(0);
        s->setMaxValue(360);
    }
    ASSERT_EQ(Begin(), noErr);
    Tick();

    // A rotation shows the overlay with the dial on that slider, and redraws.
    view->cameraRotationChanged(&angle);
    EXPECT_FALSE(big->isHidden());
    EXPECT_EQ(big->mSliderView->synchronizedSlider(), &angle);
    EXPECT_TRUE(view->needsComposition());

    // Any other camera slider goes to the big slider panel and puts the overlay away.
    Tick();
    view->cameraSliderChanged(&brightness);
    EXPECT_EQ(panel.attachedSlider(), &brightness);
    EXPECT_TRUE(big->isHidden());
    EXPECT_EQ(big->mSliderView->synchronizedSlider(), nullptr);
    EXPECT_TRUE(view->needsComposition());

    // A shape-repeats rotation dials too, and switches a generator that was off on.
    generatorBox.enabled = false;
    view->generatorShapeRepeatsChanged(&repeatAngle);
    EXPECT_FALSE(big->isHidden());
    EXPECT_EQ(big->mSliderView->synchronizedSlider(), &repeatAngle);
    EXPECT_TRUE(generatorBox.enabled);
    EXPECT_TRUE(view->isGeneratorLayerDirty());

    // Without the overlay the notices still redraw; the missing outlet is logged.
    LogCapture log;
    view->mBigControlsView = nullptr;
    Tick();
    view->cameraRotationChanged(&angle);
    EXPECT_TRUE(view->needsComposition());
    EXPECT_NE(log.Text().find(" code : mBigControlsView != nullptr"), std::string::npos);
}

TEST_F(ControlsTest, ControlSettersSetValuesAndSendActionsOnlyWhenAsked)
{
    ActionRecorder recorder;
    NSSlider slider;
    slider.setMinValue(0);
    slider.setMaxValue(10);
    NSButton button;
    button.setButtonType(NSSwitchButton);
    for (NSControl* c : {static_cast<NSControl*>(&slider), static_cast<NSControl*>(&button)}) {
        c->setTarget(&recorder);
        c->setAction(SEL("controlMoved:"));
    }

    view->setControlFloatValue_floatValue_withPerformAction(&slider, 2.5f, false);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 2.5);
    EXPECT_TRUE(recorder.senders.empty());

    view->addControlFloatValue_floatValue_withPerformAction(&slider, 1.5f, true);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 4);
    view->setControlIntValue_intValue_withPerformAction(&slider, 7, false);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 7);
    view->setControlTypeValue_typeValue_withPerformAction(&button, 1, true);
    EXPECT_EQ(button.intValue(), 1);
    // The view is the sender, so that the boxes know the change came from a design.
    EXPECT_EQ(recorder.senders, (std::vector<QObject*>{view.get(), view.get()}));

    // The slider's range still holds.
    view->addControlFloatValue_floatValue_withPerformAction(&slider, 100, false);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 10);

    LogCapture log;
    QObject notAControl;
    view->setControlFloatValue_floatValue_withPerformAction(&notAControl, 1, true);
    view->forwardControlActionFrom_sender(nullptr, view.get());
    EXPECT_EQ(recorder.senders.size(), 2u);
    EXPECT_NE(log.Text().find(" code : target != nullptr"), std::string::npos);
}

TEST_F(ControlsTest, ColourSchemeGoesToTheWellsKeepingTheirAlphas)
{
    NSColorWell dominant, secondary, highlight;
    dominant.setColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    secondary.setColor(NSColor::colorWithCalibratedRed(0, 1, 0, 1));
    highlight.setColor(NSColor::colorWithCalibratedRed(0, 0, 1, 1));
    NSUIColorizer colorizer;
    colorizer.setDominantColorWell(&dominant);
    colorizer.setSecondaryColorWell(&secondary);

    const struct {
        const ControlSet* box;
        const char* well;
        CoreGeometry::color_4D expected; // with no highlight well
        CoreGeometry::color_4D withHighlight;
    } wells[] = {
        {&backgroundBox.controls, "mBackgroundColorWell", {1, 0, 0, 1}, {1, 0, 0, 1}},
        {&dividerBox.controls, "mDividerLColorWell", {1, 0, 0, 0.3f}, {1, 0, 0, 0.3f}},
        {&cameraLayerBox.controls, "mVideoTintColorWell", {0, 1, 0, 1}, {0, 1, 0, 1}},
        {&generatorBox.controls, "mOpGenFillColorWell", {0, 1, 0, 0.3f}, {0, 1, 0, 0.3f}},
        {&halftoneBox.controls, "mHalftoneFillColorWell", {0, 1, 0, 0.3f}, {0, 1, 0, 0.3f}},
        {&dividerBox.controls, "mDividerRColorWell", {0, 1, 0, 0.3f}, {0, 1, 0, 0.3f}},
        {&halftoneBox.controls, "mHalftoneStrokeColorWell", {.5f, .5f, .5f, .3f}, {0, 0, 1, .3f}},
        {&generatorBox.controls, "mOpGenStrokeColorWell", {.5f, .5f, .5f, .3f}, {0, 0, 1, .3f}},
    };
    const auto paint = [&] {
        for (const auto& w : wells)
            setColor4D(qobject_cast<NSColorWell*>(w.box->control(w.well)),
                       CoreGeometry::color_4D(0.5f, 0.5f, 0.5f, 0.3f));
    };
    const auto check = [&](bool withHighlight) {
        for (const auto& w : wells) {
            SCOPED_TRACE(w.well);
            const CoreGeometry::color_4D e = withHighlight ? w.withHighlight : w.expected;
            const CoreGeometry::color_4D c =
                getColor4D(qobject_cast<NSColorWell*>(w.box->control(w.well)));
            EXPECT_NEAR(c.red, e.red, 0.01f);
            EXPECT_NEAR(c.green, e.green, 0.01f);
            EXPECT_NEAR(c.blue, e.blue, 0.01f);
            EXPECT_NEAR(c.alpha, e.alpha, 0.01f);
        }
    };

    // A scheme without its highlight colour leaves the stroke wells alone (logged).
    paint();
    {
        LogCapture log;
        view->takeColorSchemeFrom(&colorizer);
        EXPECT_NE(log.Text().find("highlightColor"), std::string::npos);
    }
    check(false);
    EXPECT_TRUE(view->isGeneratorLayerDirty());

    colorizer.setHighlightColorWell(&highlight);
    paint();
    view->takeColorSchemeFrom(&colorizer);
    check(true);

    // Anything but a colour-scheme source changes nothing.
    paint();
    QObject stranger;
    view->takeColorSchemeFrom(&stranger);
    for (const auto& w : wells)
        EXPECT_NEAR(getColor4D(qobject_cast<NSColorWell*>(w.box->control(w.well))).red, 0.5f,
                    0.01f);
}

TEST_F(ControlsTest, BuiltInDesignChosenFromAMenuIsShownByTheBrowser)
{
    FakeBrowser browser;
    FakeAppController controller;
    view->mAppController = &controller;
    LogCapture log;
    view->menuPresetSelected(SEL("bookmarkComicStrip:")); // the browser is not built yet
    EXPECT_NE(log.Text().find("browser != nullptr"), std::string::npos);
    controller.browser = &browser;
    view->menuPresetSelected(SEL("bookmarkComicStrip:"));
    // The built-in designs send it by selector.
    EXPECT_TRUE(NSInvokeSelector(view.get(), SEL("menuPresetSelected:"),
                                 {QVariant::fromValue(SEL("bookmarkPopArt:"))}));
    EXPECT_EQ(browser.shown, (std::vector<std::string>{"bookmarkComicStrip:", "bookmarkPopArt:"}));
}

// Inside the camera window the view finds the window's progress meter itself, and answers the
// window without a log.
TEST_F(CamViewFixture, InsideTheCameraWindowTheTickFindsItsMeter)
{
    MeterWindow cameraWindow(NSMakeRect(0, 0, kWidth, kHeight));
    cameraWindow.contentView()->addSubview(view.get());
    view->mAppWindow = nullptr;
    ASSERT_EQ(Begin(), noErr);
    view->cameraMode().SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    view->cameraMode().SetTimerDelay(1);
    view->cameraMode().ModeBeginsNow();
    LogCapture log;
    EXPECT_EQ(view->appWindow(), &cameraWindow);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(cameraWindow.shown.size(), 3u);
    EXPECT_EQ(window.shown.size(), 0u);
    EXPECT_EQ(log.Text().find("appWindow"), std::string::npos);
    view->cameraEndSequenceGrab();
    view->removeFromSuperview();
}

TEST_F(CamViewFixture, AwakeConnectsTheToolkitMasksAndLogsMissingOutlets)
{
    ToolkitMasks masks(view.get());
    view->acquirePaintLock();

    LogCapture log;
    view->awakeFromNib();
    EXPECT_FALSE(view->paintLock());
    // The camera mask edits the pixel processor's own mask.
    EXPECT_EQ(&masks.camera.box.compositeMask(), &view->cameraGrabber().PixMappier().mMaskContext);
    EXPECT_FALSE(masks.pictureOutlet.setCompositeMask(nullptr)); // the picture mask owns its mask
    for (NSUIMaskController* c : {static_cast<NSUIMaskController*>(&masks.camera.box),
                                  static_cast<NSUIMaskController*>(&masks.picture.box)})
        EXPECT_EQ(c->shapeRotationMultConst(), -1); // QuickDraw surfaces
    // The settings tables reach each controller's own sliders.
    for (const auto& [prefix, c] :
         {std::pair<QString, NSUIMaskController*>{"camera.mask.", &masks.camera.box},
          std::pair<QString, NSUIMaskController*>{"picture.mask.", &masks.picture.box}}) {
        const std::pair<const char*, QObject*> rows[] = {
            {"screen.type", c->_MaskScreenTypeSlider},
            {"screen.opacity", c->_MaskScreenOpacitySlider},
            {"screen.phase", c->_MaskScreenAngleSlider},
            {"screen.param.0", c->_MaskScreenParam0Slider},
            {"screen.param.1", c->_MaskScreenParam1Slider},
            {"screen.param.2", c->_MaskScreenParam2Slider},
            {"shape.type", c->_MaskShapeTypeSlider},
            {"shape.opacity", c->_MaskShapeOpacitySlider},
            {"shape.rotation", c->_MaskShapeAngleSlider},
            {"shape.param.0", c->_MaskShapeParam0Slider},
            {"shape.param.1", c->_MaskShapeParam1Slider},
            {"operator", c->_MaskCombineOperatorSlider},
        };
        for (const auto& [name, slider] : rows) {
            EXPECT_NE(slider, nullptr);
            EXPECT_EQ(view->controlFromParamName(prefix + name), slider)
                << (prefix + name).toStdString();
        }
    }
    const std::string text = log.Text();
    for (const char* missing : {"mCamMenuController", "mBigControlsView"})
        EXPECT_NE(text.find(std::string(" code : ") + missing + " != nullptr"), std::string::npos)
            << missing;
    EXPECT_EQ(text.find("mDividerGroupBox"), std::string::npos);

    // A view outside the camera window answers its window, logged.
    EXPECT_EQ(view->appWindow(), nullptr);
    EXPECT_NE(log.Text().find(" code : appWindow"), std::string::npos);
}

TEST_F(CamViewFixture, MaskNoticesAreToldApartByTheirController)
{
    ToolkitMasks masks(view.get());
    ASSERT_EQ(Begin(), noErr);
    Tick();

    // The picture mask's notice only redraws; the camera mask's reprocesses the picture, which
    // a picture-sampling generator must then sample again.
    view->setGeneratorSampleSourceDirty(false);
    view->maskContextChanged(&masks.picture.box);
    EXPECT_TRUE(view->needsComposition());
    EXPECT_FALSE(view->isGeneratorSampleSourceDirty());
    Tick();
    view->maskContextChanged(&masks.camera.box);
    EXPECT_TRUE(view->needsComposition());
    EXPECT_TRUE(view->isGeneratorSampleSourceDirty());

    QObject stranger;
    Tick();
    view->setGeneratorSampleSourceDirty(false);
    view->maskContextChanged(&stranger);
    EXPECT_FALSE(view->needsComposition());
    EXPECT_FALSE(view->isGeneratorSampleSourceDirty());

    // A destroyed controller leaves an outlet that answers "no mask" and does nothing.
    TessamoCamViewMask gone;
    {
        MaskBox<NSUIMaskInstance> shortLived(view.get());
        gone.setController(&shortLived.box);
        EXPECT_NE(gone.compositeMask(), nullptr);
    }
    EXPECT_EQ(gone.compositeMask(), nullptr);
    EXPECT_EQ(gone.paramControl("screenTypeSlider"), nullptr);
    EXPECT_FALSE(gone.updateMaskContext());
}

#include "TessamoCamViewControlsTest.moc"
