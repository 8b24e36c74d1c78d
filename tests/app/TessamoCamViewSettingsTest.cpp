// Designs in and out of the camera view: random control states written as a settings
// dictionary, turned into design-code text, applied and written again (also with the toolkit's
// mask controllers, which write only the groups they use); the reset of an applied
// design; the colour lock; the paint and colour locks released however applying ends; disabled
// layers; the user sliders.
#include "CamViewTestSupport.h"

#include "DecimalCommaLocale.h"
#include "app/TessamoCamViewMask.h"
#include "designs/NSUIDesignCodes.h"

#include <random>
#include <stdexcept>

using namespace CamViewTest;

namespace {

// A divider box whose reset fails with an exception, to show that the locks come off.
class ThrowingDivider : public FakeDivider {
public:
    void resetAllControls() override { throw std::runtime_error("reset failed"); }
};

class SettingsTest : public CamViewFixture {
protected:
    void SetUp() override
    {
        CamViewFixture::SetUp();
        for (int i = 0; i < 6; ++i)
            view->mAttachedLinearSlider[i] = &userSliders[i];
        view->mColorSchemeGroupBox = &colorLock;
        view->mapParamControls();
        ASSERT_EQ(Begin(), noErr);
    }
    std::vector<const ControlSet*> AllControls() const
    {
        return {&background.controls, &divider.controls,   &cameraBox.controls,
                &halftone.controls,   &generator.controls, &pictureMask.controls,
                &cameraMask.controls};
    }
    // Every control of every box at a random value within its range.
    void Randomise(std::mt19937& random)
    {
        std::uniform_real_distribution<double> unit(0, 1);
        for (const ControlSet* set : AllControls()) {
            for (const auto& [name, control] : set->all()) {
                if (auto* slider = qobject_cast<NSSlider*>(control.get()))
                    slider->setDoubleValue(slider->minValue() +
                                           unit(random) *
                                               (slider->maxValue() - slider->minValue()));
                else if (auto* well = qobject_cast<NSColorWell*>(control.get()))
                    setColor4D(well, CoreGeometry::color_4D(static_cast<float>(unit(random)),
                                                            static_cast<float>(unit(random)),
                                                            static_cast<float>(unit(random)),
                                                            static_cast<float>(unit(random))));
                else if (auto* button = qobject_cast<NSButton*>(control.get()))
                    button->setState(unit(random) < 0.5 ? 1 : 0);
            }
        }
        // The layer switches the view reads come from the fakes' own flags.
        halftone.enabled = unit(random) < 0.5;
        generator.enabled = unit(random) < 0.5;
        divider.enabled = unit(random) < 0.5;
    }
    QObject* Control(const ControlSet& set, const char* outlet) { return set.control(outlet); }

    FakeUserSlider userSliders[6];
    FakeLock colorLock;
};

} // namespace

TEST_F(SettingsTest, RandomDesignsComeBackEqualThroughDesignCodes)
{
    for (bool decimalComma : {false, true}) {
        SCOPED_TRACE(decimalComma ? "decimal comma" : "C locale");
        std::optional<TessamoTest::DecimalCommaLocale> locale;
        if (decimalComma)
            locale.emplace();
        std::mt19937 random(decimalComma ? 7 : 3);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            Randomise(random);
            const QVariantMap written = view->currentSettingsDictionary(false);
            const QString code = NSUIDesignCodes::codeStringFromDictionary(written);
            EXPECT_TRUE(code.contains("bookmark.version=1;"));

            Randomise(random); // the design must overwrite everything it names
            EXPECT_TRUE(view->setSettingsDictionary(
                NSUIDesignCodes::codesWithCodeString(code).codeDictionary()));
            EXPECT_FALSE(view->paintLock());
            // Line by line, so that a difference names its setting.
            const QStringList again =
                NSUIDesignCodes::codeStringFromDictionary(view->currentSettingsDictionary(false))
                    .split("\r\n");
            const QStringList lines = code.split("\r\n");
            EXPECT_EQ(again.join("\n").toStdString(), lines.join("\n").toStdString());
        }
    }
}

TEST_F(SettingsTest, EmptyDictionaryChangesNothingAndVersionAloneResetsEverything)
{
    auto* contrast = qobject_cast<NSSlider*>(Control(cameraBox.controls, "mVideoContrastSlider"));
    ASSERT_NE(contrast, nullptr);
    contrast->setDoubleValue(3);
    view->setCameraFramesPerSec(10);
    const int composed = view->compositionCount();

    EXPECT_TRUE(view->setSettingsDictionary({}));
    EXPECT_EQ(contrast->doubleValue(), 3);
    EXPECT_EQ(view->cameraFramesPerSec(), 10);
    EXPECT_EQ(view->compositionCount(), composed); // nothing applied, nothing composed

    EXPECT_TRUE(view->setSettingsDictionary({{"bookmark.version", "1"}}));
    EXPECT_EQ(contrast->doubleValue(), 0);
    EXPECT_EQ(view->cameraFramesPerSec(), 24);
    EXPECT_EQ(view->actionCamGeometry(), 0);
    EXPECT_EQ(view->compositionCount(), composed + 1); // one composition for the whole design
}

TEST_F(SettingsTest, ColourLockKeepsColoursButTakesAlphas)
{
    auto* fill = qobject_cast<NSColorWell*>(Control(halftone.controls, "mHalftoneFillColorWell"));
    ASSERT_NE(fill, nullptr);
    const QVariantMap design{{"bookmark.version", "1"},
                             {"halftone.object.fill.color", "rgba(1.0,0.0,0.0,0.5)"}};
    colorLock.locked = true;
    setColor4D(fill, CoreGeometry::color_4D(0, 0, 1, 1));
    view->setSettingsDictionary(design);
    CoreGeometry::color_4D c = getColor4D(fill);
    EXPECT_FLOAT_EQ(c.blue, 1);
    EXPECT_FLOAT_EQ(c.red, 0);
    EXPECT_NEAR(c.alpha, 0.5f, 0.01f);
    EXPECT_FALSE(NSColorWell_colorParamsLocked());

    colorLock.locked = false;
    view->setSettingsDictionary(design);
    c = getColor4D(fill);
    EXPECT_FLOAT_EQ(c.red, 1);
    EXPECT_FLOAT_EQ(c.blue, 0);
}

TEST_F(SettingsTest, LocksAreReleasedWhenApplyingFails)
{
    ThrowingDivider throwing;
    view->mDividerGroupBox = &throwing;
    colorLock.locked = true;
    EXPECT_THROW(view->setSettingsDictionary({{"bookmark.version", "1"}}), std::runtime_error);
    EXPECT_FALSE(view->paintLock());
    EXPECT_FALSE(NSColorWell_colorParamsLocked());
    view->mDividerGroupBox = &divider;
}

TEST_F(SettingsTest, DisabledLayersWriteOnlyTheirSwitch)
{
    halftone.enabled = false;
    generator.enabled = false;
    divider.enabled = false;
    const QVariantMap off = view->currentSettingsDictionary(false);
    for (const QString& key : off.keys()) {
        SCOPED_TRACE(key.toStdString());
        if (key.startsWith("halftone.")) {
            EXPECT_EQ(key, "halftone.refines");
        }
        if (key.startsWith("generator.")) {
            EXPECT_EQ(key, "generator.refines");
        }
        if (key.startsWith("divider.")) {
            EXPECT_TRUE(key == "divider.refines" || key == "divider.layer.visible");
        }
        EXPECT_FALSE(key.startsWith("camera.action.")); // the action sampler is off
        EXPECT_FALSE(key.startsWith("user.control."));  // applied, never written
    }
    EXPECT_EQ(off.value("divider.layer.visible").toString(), "false");
    EXPECT_TRUE(off.contains("camera.image.gamma"));
    EXPECT_TRUE(off.contains("picture.mask.refines"));

    const QVariantMap all = view->currentSettingsDictionary(true);
    EXPECT_TRUE(all.contains("halftone.object.size"));
    EXPECT_TRUE(all.contains("generator.object.param.2"));
    EXPECT_TRUE(all.contains("divider.layer.position"));
}

TEST_F(SettingsTest, UserSlidersAttachBySettingName)
{
    const QVariantMap design{{"bookmark.version", "1"},
                             {"user.control.2.slider", "camera.image.contrast"},
                             {"user.control.3.slider", "halftone.object.fill.color"},
                             {"user.control.4.slider", "no.such.setting"}};
    view->setSettingsDictionary(design);
    EXPECT_EQ(userSliders[2].attached, Control(cameraBox.controls, "mVideoContrastSlider"));
    EXPECT_EQ(userSliders[2].paramName, "camera.image.contrast");
    EXPECT_FALSE(userSliders[2].hidden);
    EXPECT_EQ(userSliders[3].attached, nullptr); // a colour well is no slider
    EXPECT_EQ(userSliders[4].attached, nullptr);

    view->setSettingsDictionary({{"bookmark.version", "1"}});
    EXPECT_EQ(userSliders[2].attached, nullptr); // a new design detaches them
}

// The same round trip with the toolkit's mask controllers behind the mask outlets: each writes
// its screen rows only with a screen chosen, its shape rows only with a shape chosen, so a
// design must come back equal whichever groups it holds.
TEST_F(SettingsTest, RandomDesignsWithTheToolkitMasksComeBackEqual)
{
    ToolkitMasks masks(view.get());
    view->awakeFromNib();

    std::mt19937 random(11);
    const auto randomise = [&] {
        Randomise(random);
        masks.camera.Randomise(random);
        masks.picture.Randomise(random);
    };
    int withScreen = 0, withoutShape = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        randomise();
        const QString code =
            NSUIDesignCodes::codeStringFromDictionary(view->currentSettingsDictionary(false));
        withScreen += code.contains("camera.mask.screen.param.0=") ? 1 : 0;
        withoutShape += code.contains("picture.mask.shape.opacity=") ? 0 : 1;

        randomise();
        EXPECT_TRUE(view->setSettingsDictionary(
            NSUIDesignCodes::codesWithCodeString(code).codeDictionary()));
        const QString again =
            NSUIDesignCodes::codeStringFromDictionary(view->currentSettingsDictionary(false));
        EXPECT_EQ(again.split("\r\n").join("\n").toStdString(),
                  code.split("\r\n").join("\n").toStdString());
    }
    // Both kinds of design came up.
    EXPECT_GT(withScreen, 0);
    EXPECT_GT(withoutShape, 0);
}
