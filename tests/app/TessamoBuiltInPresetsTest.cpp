// The built-in presets, run through the design browser's "Built-in Set" on a camera view wired to
// fake boxes: every preset read back as a settings dictionary against a table of its own
// values, with the user sliders, the control groups and the single repaint; the colour lock;
// the relative size of "Black/White Comic Dots2".
#include "CamViewTestSupport.h"
#include "DecimalCommaLocale.h"

#include "AppKit/NSPopUpButton.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "app/TessamoBrowsePanel.h"
#include "app/TessamoBuiltInPresets.h"
#include "app/TessamoPresetsPanel.h"
#include "designs/ParamValueText.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

using namespace CamViewTest;

namespace {

// A halftone box whose reset leaves the size at 50, so that a value relative to the reset shows.
class SizedHalftone : public FakeHalftone {
public:
    // Runs the inherited reset and then moves the size slider, so a relative preset value has a
    // start other than zero to add to: "halftone.object.size=+4" must end at 54, which neither 4
    // nor 50 could be mistaken for.
    void resetAllControls() override
    {
        FakeHalftone::resetAllControls();
        // Has to follow the base reset, so that 50 replaces whatever value that reset leaves on
        // the slider.
        static_cast<NSSlider*>(controls.control("mHalftoneSizeSlider"))->setDoubleValue(50);
    }
};

} // namespace

// The colour-scheme chooser: schemes 0..296.
class FakeColorizer : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the getter and setter be found by name through Qt's meta-object system, as
    // a call by selector needs.
    Q_INVOKABLE int colorScheme() const { return scheme; }
    // Out-of-range schemes are pulled to the nearest end rather than refused: 300 is stored as 296
    // and -1 as 0.
    Q_INVOKABLE void setColorScheme(int i) { scheme = std::clamp(i, 0, 296); }
    // Public, so a test can put a scheme in place directly; such a write skips the clamp in
    // setColorScheme.
    int scheme = 0;
};

// The application controller's side of a preset: which control groups are shown, and the
// design browser the view tells which preset ran.
class FakeController : public QObject, public TSAppControllerOutlet {
    Q_OBJECT
public:
    // Hands out the raw pointer set by the fixture; it is null until SetUp has built the browser.
    TSPresetsBrowserOutlet* browsePresetsPanel() const override { return browser; }
    // Logs the call before changing the flags. The bool is formatted as a number, so hiding
    // everything is logged as "all:0".
    Q_INVOKABLE void bookmarkShowAllControls(bool show)
    {
        calls << QString("all:%1").arg(show);
        colorShown = customizeShown = show;
    }
    // Only bit 0 of the set decides the two flags here. Sets 3 and 1027 (1024 + 2 + 1) both have
    // it and show the groups; a set of 2 would hide them.
    Q_INVOKABLE void bookmarkShowControlSet(int set)
    {
        calls << QString("set:%1").arg(set);
        colorShown = customizeShown = (set & 1) != 0;
    }
    // Not owned: the fixture's unique_ptr holds the browser, and this only points at it.
    TSPresetsBrowserOutlet* browser = nullptr;
    // Keeps the calls in order, so a test can check the sequence as well as the arguments. It
    // grows until a test clears it.
    QStringList calls;
    // Both flags start true, so a true value at the end proves something only together with the
    // logged "all:0" that turned them off in between.
    bool colorShown = true;
    bool customizeShown = true;
};

namespace {

// One preset as written down from its description: display name, method, scheme, the values
// ("name=value", a leading '+' adds to the reset value; switches as 0 and 1), the three user
// sliders and the control set.
struct PresetCase {
    const char* displayName;
    // The selector name with its trailing colon, since it is compared as text with the panel's
    // table and also turned into a SEL.
    const char* method;
    // Expected under "bookmark.colorscheme". It is kept apart from the values because it is
    // compared directly and not passed through a scratch control.
    int scheme;
    // Pairs are separated by ';' with none at the end. A setting that is not listed is expected at
    // its reset value, so leaving one out is itself a claim about the preset.
    std::string values;
    // Position matters: entry i belongs to user slider i. A shorter list means that the remaining
    // sliders must end up detached.
    std::vector<std::string> sliders;
    // The exact number expected in the controller's log, as "set:3" or "set:1027"; the fake acts
    // on its lowest bit alone.
    int controlSet;
};

// Ends in an open "halftone.object.type=", so each user must append the number: adding "1" gives
// the dots, "19" the lines and "21" the radial variant. Any new shared value has to go before that
// last name.
const std::string kHalftoneBase = "background.layer.fill.argb=rgba(1.0,1.0,1.0,1.0);"
                                  "camera.image.posterize.level=3;camera.layer.visible=0;"
                                  "halftone.object.fill.color=rgba(0.0,0.0,0.0,1.0);"
                                  "halftone.object.stroke.color=rgba(0.0,0.0,0.0,1.0);"
                                  "halftone.object.size=82;halftone.object.density=78;"
                                  "halftone.layer.scale=1.1;halftone.object.type=";
// Open-ended in the same way, here for the screen type: the two retro presets append "6" and "5"
// and otherwise share every value in this string.
const std::string kRetroBase =
    "camera.image.contrast=0.55;camera.mask.screen.phase=270;camera.mask.screen.param.0=0.66;"
    "camera.mask.screen.param.1=0.29;camera.mask.screen.param.2=0.1;"
    "camera.mask.screen.opacity=0.66;camera.mask.shape.type=7;camera.mask.shape.param.0=0.75;"
    "camera.mask.shape.param.1=0.1;camera.mask.screen.type=";
// Builds the value list shared by the photo presets, which differ in tint and contrast only. Both
// arguments are inserted as text, so "0.7" yields "camera.image.contrast=0.7" at the end of the
// list.
std::string Foto(const char* tint, const char* contrast)
{
    return std::string("camera.image.tint.color=") + tint +
           ";background.layer.fill.color=rgb(1.0,1.0,1.0);camera.image.contrast=" + contrast;
}
// The order is the order of the user sliders: brightness on slider 0, contrast on 1, gamma on 2,
// and nothing on 3 to 5.
const std::vector<std::string> kTone = {"camera.image.brightness", "camera.image.contrast",
                                        "camera.image.gamma"};
// The same three names as the tube list below with the first two swapped. The lists can't be
// merged, because each position is checked.
const std::vector<std::string> kRetroSliders = {
    "camera.mask.screen.opacity", "camera.mask.screen.param.0", "camera.mask.shape.param.0"};
// Screen parameter 0 comes first here and opacity second, the reverse of the retro list.
const std::vector<std::string> kTubeSliders = {
    "camera.mask.screen.param.0", "camera.mask.screen.opacity", "camera.mask.shape.param.0"};
// Shared by the two contact sheet presets, whose values differ in the tint and in shape parameter
// 1 but whose sliders are the same.
const std::vector<std::string> kContactSliders = {
    "camera.mask.shape.param.0", "camera.mask.shape.param.1", "generator.object.density"};
// Density, size and rotation in this order, for presets where the user mainly adjusts the
// generator.
const std::vector<std::string> kGeneratorSliders = {
    "generator.object.density", "generator.object.size", "generator.object.rotation"};

// Returns the same table on every call, so references to its rows stay good for the whole run. The
// rows are found by display name, so their order is free, but each name must be unique.
const std::vector<PresetCase>& Cases()
{
    // Built on the first call, which comes after the namespace-level strings and slider lists
    // above have been initialised. Values are written as the preset gives them, even beyond a
    // control's range: "generator.object.param.2=99.85" stays as it is here and is limited only
    // when Expected passes it through a control.
    static const std::vector<PresetCase> cases = {
        {"Basic Posterize",
         "bookmarkBasicPosterize:",
         0,
         "camera.image.posterize.level=8;camera.image.posterize.punch=2;"
         "camera.image.tint.color=rgb(0.1,0.1,0.1);camera.image.equalize=1;"
         "background.layer.fill.color=rgb(1.0,1.0,1.0)",
         {"camera.image.posterize.level", "camera.image.posterize.punch", "camera.image.gamma"},
         3},
        {"Basic B/W Photo", "bookmarkBasicBlackWhiteFoto:", 0, Foto("rgb(0.1,0.1,0.1)", "1.0"),
         kTone, 3},
        {"Basic Color Photo", "bookmarkBasicColorFoto:", 0, Foto("rgb(0.0,0.0,0.0)", "1.0"), kTone,
         3},
        {"Black/White Comic Dots", "bookmarkBlackWhiteComicDots:", 3, kHalftoneBase + "1", kTone,
         3},
        {"Black/White Comic Dots2", "bookmarkBlackWhiteComicDots2:", 0,
         "camera.image.resolution=1;camera.layer.visible=0;halftone.object.type=4;"
         "halftone.object.stroke.width=6;halftone.object.size=+4;halftone.object.density=80",
         kTone, 3},
        {"Black/White Comic Lines", "bookmarkBlackWhiteComicLines:", 3, kHalftoneBase + "19", kTone,
         3},
        {"Black/White Comic Lines2", "bookmarkBlackWhiteComicLines2:", 0,
         "camera.image.resolution=1;camera.layer.visible=1;generator.object.density=46;"
         "generator.object.size=78.33;generator.object.stroke.width=0.3913;"
         "generator.object.stroke.color=rgba(0.7,0.7,0.7,1.0);generator.object.type=21;"
         "generator.layer.visible=1;generator.layer.draw.stencil=1",
         kTone, 3},
        {"Black/White Comic Radial", "bookmarkBlackWhiteComicRadial:", 3, kHalftoneBase + "21",
         kTone, 3},
        {"Black/White Comic Radial2", "bookmarkBlackWhiteComicRadial2:", 0,
         "camera.layer.visible=0;camera.mask.shape.type=3;camera.mask.shape.param.1=0.1;"
         "camera.mask.shape.param.0=0.9;halftone.object.fill.color=rgba(1.0,1.0,1.0,0.9);"
         "halftone.object.stroke.color=rgba(1.0,1.0,1.0,0.9);halftone.object.type=23;"
         "halftone.object.size=40;halftone.object.density=55.65;halftone.object.stroke.width=1",
         kTone, 3},
        {"60s Black and White Photo", "bookmark60sBlackWhiteFoto:", 0,
         Foto("rgb(0.1,0.1,0.1)", "0.7"), kTone, 3},
        {"60s Color Photo", "bookmark60sColorFoto:", 0, Foto("rgb(0.0,0.0,0.0)", "0.8"), kTone, 3},
        {"60s Contact Sheet B/W", "bookmark60sBlackWhiteContactSheet:", 0,
         "camera.layer.visible=0;camera.mask.shape.type=9;camera.mask.shape.param.0=0.8;"
         "camera.mask.shape.param.1=0.1;halftone.layer.visible=0;generator.object.type=23;"
         "generator.object.density=4;generator.object.size=100;generator.layer.visible=1",
         kContactSliders, 3},
        {"60s Contact Sheet Color", "bookmark60sColorContactSheet:", 0,
         "camera.image.tint.color=rgb(0,0,0);camera.layer.visible=0;camera.mask.shape.type=9;"
         "camera.mask.shape.param.0=0.8;camera.mask.shape.param.1=0.25;halftone.layer.visible=0;"
         "generator.object.type=23;generator.object.density=4;generator.object.size=100;"
         "generator.layer.visible=1",
         kContactSliders, 3},
        {"60s Pop Kip",
         "bookmark60sPopKipsThing:",
         152,
         "camera.image.posterize.level=7;camera.image.equalize=1;camera.layer.visible=0;"
         "camera.mask.shape.type=9;camera.mask.shape.param.0=0.8;camera.mask.shape.param.1=0.1;"
         "halftone.layer.visible=0;generator.object.density=2.42;generator.object.size=97.7;"
         "generator.object.type=23;generator.layer.visible=1",
         {"camera.image.posterize.level", "camera.image.gamma", "camera.image.contrast"},
         3},
        {"60s Pop Lex",
         "bookmark60sPopLexsRenderingOfMe:",
         171,
         "camera.image.equalize=1;camera.image.posterize.level=4;camera.image.contrast=0.55;"
         "camera.image.blacklevel=0.45;camera.layer.visible=1;camera.mask.shape.type=1;"
         "camera.mask.shape.param.0=0.699;camera.mask.shape.param.1=1;generator.object.type=2;"
         "generator.object.fill.color=rgba(0.0,0.0,0.0,1.0);"
         "generator.object.stroke.color=rgba(0.0,0.0,0.0,0.1);generator.object.stroke.width=0;"
         "generator.object.density=45;generator.object.size=45;generator.layer.opacity=1;"
         "generator.layer.visible=1",
         {"camera.image.posterize.level", "generator.object.size", "generator.object.density"},
         3},
        {"60s A Foxy Retro Girl", "bookmarkRetroFoxyGirl:", 256, kRetroBase + "6", kRetroSliders,
         3},
        {"60s A Groovy Retro Guy", "bookmarkRetroGroovyGuy:", 120, kRetroBase + "5", kRetroSliders,
         3},
        {"70s Flower Power",
         "bookmark70sFlowerPower:",
         49,
         "camera.image.posterize.level=3;camera.mask.shape.type=15;camera.mask.shape.rotation=15;"
         "camera.mask.shape.opacity=0.66;camera.mask.shape.param.0=0.8485;"
         "camera.mask.shape.param.1=0.2405;halftone.layer.visible=0;generator.object.type=17;"
         "generator.object.stroke.width=0.06522;generator.object.size=106.3;"
         "generator.object.param.0=0.3761;generator.object.param.1=0.3596;"
         "generator.object.param.2=0.5281;generator.object.density=21;"
         "generator.layer.visible=1;generator.layer.draw.under=1;generator.layer.opacity=0.5",
         {"camera.image.posterize.level", "generator.object.density", "camera.mask.shape.rotation"},
         3},
        {"70s Total Rock Icon",
         "bookmark70sTotalRockIcon:",
         40,
         "camera.image.posterize.level=7;camera.mask.screen.type=1;camera.mask.screen.param.2=0.5;"
         "camera.mask.screen.param.1=0.33;camera.mask.screen.param.0=0.66;"
         "camera.mask.screen.opacity=0.8;camera.mask.shape.type=7;camera.mask.shape.param.0=0.75;"
         "camera.mask.shape.param.1=0.1",
         {"camera.image.posterize.level", "camera.mask.screen.param.0",
          "camera.mask.screen.opacity"},
         3},
        {"70s Boob Tube", "bookmark70sBoobTube:", 59,
         "camera.mask.screen.type=10;camera.mask.screen.phase=270;camera.mask.screen.param.0=0.4;"
         "camera.mask.screen.param.1=0.5;camera.mask.screen.param.2=0.7;"
         "camera.mask.screen.opacity=0.8;camera.mask.shape.type=9;camera.mask.shape.param.0=0.8;"
         "camera.mask.shape.param.1=0.7;picture.mask.shape.type=1;picture.mask.shape.param.0=0.8",
         kTubeSliders, 3},
        {"70s Orange Was the New Pink",
         "bookmark70sOrangeWasTheNewPink:",
         56,
         "camera.image.posterize.level=6;generator.object.fill.color=rgba(0.6,0.3,0.0,0.8);"
         "generator.object.stroke.color=rgba(0.9,0.9,0.9,0.5);generator.object.stroke.width=0;"
         "generator.object.density=5.261;generator.object.size=99.5;"
         "generator.object.param.0=0.2844;generator.object.param.1=0.3258;"
         "generator.object.param.2=99.85;generator.object.type=10;generator.layer.opacity=1;"
         "generator.layer.visible=1;generator.layer.draw.stencil=1",
         {"camera.image.posterize.level", "camera.image.gamma", "generator.object.density"},
         3},
        {"80s Boob Tube", "bookmark80sBoobTube:", 111,
         "camera.image.equalize=1;camera.image.contrast=1.1;camera.image.gamma=0.5;"
         "camera.mask.screen.type=10;camera.mask.screen.phase=270;camera.mask.screen.param.0=0.2;"
         "camera.mask.screen.param.1=0.5;camera.mask.screen.param.2=0.8;"
         "camera.mask.screen.opacity=0.9;camera.mask.shape.type=9;camera.mask.shape.param.0=0.8;"
         "camera.mask.shape.param.1=0.3;picture.mask.screen.type=12;"
         "picture.mask.screen.param.0=0.01;picture.mask.screen.param.1=1;"
         "picture.mask.screen.param.2=0.85;picture.mask.screen.opacity=1",
         kTubeSliders, 1027},
        {"80s Space Invader",
         "bookmark80sSpaceInvader:",
         106,
         "camera.image.resolution=2;camera.mask.screen.type=10;camera.mask.screen.param.2=0.2405;"
         "camera.mask.screen.param.1=0.9367;camera.mask.screen.param.0=0.9076;"
         "camera.mask.screen.opacity=0.66;picture.mask.screen.type=18;"
         "picture.mask.screen.param.2=1;picture.mask.screen.param.1=0.1127;"
         "picture.mask.screen.param.0=0.01124;picture.mask.screen.opacity=1",
         {"camera.image.posterize.level", "camera.image.brightness", "camera.image.contrast"},
         1027},
        {"Retro Pixelize",
         "bookmarkRetroPixelize:",
         106,
         "camera.image.posterize.level=3;camera.image.brightness=0.6;camera.image.contrast=0.6;"
         "camera.mask.screen.type=5;camera.mask.screen.phase=270;camera.mask.screen.param.0=0.15;"
         "camera.mask.screen.param.1=0.25;camera.mask.screen.param.2=0.07;"
         "camera.mask.screen.opacity=0.9;camera.mask.shape.type=8;camera.mask.shape.param.0=0.75;"
         "camera.mask.shape.param.1=0.5",
         {"camera.image.posterize.level", "camera.image.contrast", "camera.image.gamma"},
         3},
        {"SciFi Neo And the Architect",
         "bookmarkSciFiMatrixNeoAndTheArchitect:",
         71,
         "camera.layer.visible=0;camera.mask.screen.type=10;camera.mask.screen.phase=270;"
         "camera.mask.screen.param.0=0.66;camera.mask.screen.param.1=0.33;"
         "camera.mask.screen.param.2=0.5;camera.mask.screen.opacity=0.66;camera.mask.shape.type=9;"
         "camera.mask.shape.param.0=0.8;camera.mask.shape.param.1=0.6;halftone.layer.visible=0;"
         "generator.object.type=23;generator.object.density=5;generator.object.size=100;"
         "generator.layer.visible=1",
         {"generator.object.density", "camera.image.gamma"},
         3},
        {"SciFi Dark City He Can Tune!",
         "bookmarkSciFiDarkCityHeCanTune:",
         108,
         "camera.image.contrast=0.4;camera.image.equalize=1;camera.image.blacklevel=0.4;"
         "camera.mask.screen.type=14;camera.mask.screen.param.0=0.25;"
         "camera.mask.screen.param.1=0.4;camera.mask.screen.param.2=0.4;"
         "camera.mask.screen.opacity=0.9;camera.mask.shape.type=1;camera.mask.shape.param.0=0.7",
         {"camera.mask.screen.param.0", "camera.mask.screen.phase", "camera.image.gamma"},
         3},
        {"SciFi Box Set Inversion",
         "bookmarkSciFiBoxSetInversion:",
         1,
         "camera.image.invert=1;camera.image.equalize=1;camera.layer.visible=0;"
         "camera.mask.screen.type=7;camera.mask.screen.param.2=0.1519;"
         "camera.mask.screen.param.1=0.2405;camera.mask.screen.param.0=0;"
         "camera.mask.screen.opacity=0.5152;halftone.layer.visible=0;generator.object.type=25;"
         "generator.object.rotation=2.386;generator.object.density=3;"
         "generator.object.size=74.02;generator.layer.visible=1;generator.layer.scale=0.9124;"
         "generator.layer.opacity=0.6",
         {},
         3},
        {"Corvane ButterFlyGirl", "bookmarkButterflyGirl:", 252,
         "camera.image.blacklevel=0.6;camera.layer.visible=0;camera.mask.screen.type=1;"
         "camera.mask.screen.phase=270;camera.mask.screen.param.2=0.8;"
         "camera.mask.screen.param.1=0.33;camera.mask.screen.param.0=0.7;"
         "camera.mask.screen.opacity=0.8;camera.mask.shape.type=15;"
         "camera.mask.shape.param.1=0.5;camera.mask.shape.param.0=0.6;halftone.layer.visible=0;"
         "generator.object.type=23;generator.object.rotation=320;generator.object.density=4;"
         "generator.object.size=120;generator.layer.visible=1;generator.layer.rotation=20",
         kGeneratorSliders, 3},
        {"Corvane She Loves Me Not", "bookmarkSHeLovesMeNot:", 259,
         "camera.mask.screen.type=1;camera.mask.screen.phase=270;camera.mask.screen.param.2=0.8;"
         "camera.mask.screen.param.1=0.33;camera.mask.screen.param.0=0.7;"
         "camera.mask.screen.opacity=0.33;camera.mask.shape.type=11;"
         "camera.mask.shape.rotation=6;camera.mask.shape.param.0=0.6;"
         "camera.mask.shape.param.1=0.1;generator.object.density=25;generator.object.size=112;"
         "generator.object.rotation=33;generator.object.type=14;generator.layer.visible=1;"
         "generator.layer.opacity=0.4;generator.layer.draw.under=1",
         kGeneratorSliders, 3},
        {"Corvane Rockstars", "bookmarkJeSuisLeRockstar:", 257,
         "camera.layer.visible=0;camera.mask.shape.type=12;camera.mask.shape.param.0=0.8;"
         "camera.mask.shape.param.1=0;halftone.layer.visible=0;generator.object.type=24;"
         "generator.object.density=5;generator.object.size=100;generator.layer.visible=1",
         kGeneratorSliders, 3},
        {"Corvane Superstars",
         "bookmarkSuperstars:",
         259,
         "camera.image.posterize.level=1;camera.image.equalize=1;camera.mask.shape.type=12;"
         "camera.mask.shape.opacity=0.6;camera.mask.shape.param.0=0.82;"
         "camera.mask.shape.param.1=0.03797;halftone.layer.visible=0;generator.object.type=15;"
         "generator.object.stroke.width=0;generator.object.size=142;"
         "generator.object.param.0=0.1101;generator.object.density=70;"
         "generator.layer.visible=1;generator.layer.draw.stencil=1;generator.layer.opacity=1",
         {"generator.layer.opacity", "camera.image.posterize.level", "generator.object.density"},
         3},
    };
    // A reference to the static table, so no row is copied.
    return cases;
}

// The row of a settings name in the view's tables.
const tagParamMapItem* RowOf(const QString& name)
{
    // The two tables are tried in this order, and the first one that knows the name wins.
    for (ParamMapping* mapping : {&TessamoParam, &CameraLumaParam}) {
        const tagParamMapItem& row = mapping->ConstParamFromName(name);
        // An unknown name comes back as a shared marker row, not as null, so the test is on the
        // row's address. Without it the search would stop at the first table and never reach the
        // second.
        if (&row != &ParamMapping::sBadParamItem)
            return &row;
    }
    // Null tells the caller that neither table has the name; Expected turns that into a test
    // failure, which catches a misspelt setting.
    return nullptr;
}

// A fresh control like `control` (same kind and range) holding `start`.
std::unique_ptr<QObject> ScratchLike(QObject* control)
{
    // The range is copied but not the current value. The scratch slider then limits a preset's
    // value just as the view's own slider does, without the real control being touched.
    if (auto* slider = qobject_cast<NSSlider*>(control)) {
        auto scratch = std::make_unique<NSSlider>();
        scratch->setMinValue(slider->minValue());
        scratch->setMaxValue(slider->maxValue());
        return scratch;
    }
    // A colour well has no range to carry over, so a new one is enough.
    if (qobject_cast<NSColorWell*>(control) != nullptr)
        return std::make_unique<NSColorWell>();
    if (qobject_cast<NSButton*>(control) != nullptr) {
        auto button = std::make_unique<NSButton>();
        // Makes the button an on/off switch, the kind that the boolean settings are written to and
        // read from.
        button->setButtonType(NSSwitchButton);
        return button;
    }
    // Everything that is not a slider, colour well or button ends here, as the colour-scheme
    // chooser is the one other kind provided for. A null control would land here too, so callers
    // check for that first.
    return std::make_unique<FakeColorizer>();
}

bool SameValue(const QVariant& actual, const QVariant& expected)
{
    // Both sides are tried as numbers first, because the same value may be held as a number on one
    // side and as text on the other.
    const std::optional<double> a = ParamValueText::NumberFromValue(actual);
    const std::optional<double> e = ParamValueText::NumberFromValue(expected);
    // The tolerance is 1e-4 for expected values up to 1 and grows with larger ones: for 78.33 it
    // is about 0.0078. A purely absolute limit would be too strict for large values that have been
    // through text or a float.
    if (a && e)
        return std::abs(*a - *e) <= 1e-4 * std::max(1.0, std::abs(*e));
    // Reached when at least one side is not a number, as with a colour; the texts must then match
    // exactly, down to "1.0" against "1".
    return actual.toString() == expected.toString();
}

} // namespace

// Puts the panel, the browser and the fake controller around the base fixture's view. Tests start
// a preset through ChooseInBrowser, a menu item or perform, then read the view's settings back;
// Expected works out separately what those settings should be. GoogleTest makes a new object for
// each test, so the fakes start fresh, while the parameter tables and the colour lock flag are
// reached without the fixture and need setting or clearing here.
class BuiltInPresetsTest : public CamViewFixture {
protected:
    void SetUp() override
    {
        // Runs first, so that the outlets assigned below replace the base fixture's wiring and are
        // not overwritten by it.
        CamViewFixture::SetUp();
        // Swapped in before the controls are mapped, so that the table rows refer to this box's
        // sliders and not to those of the plain fake.
        view->mHalftoneGroupBox = &sizedHalftone;
        // All six outlets are filled, although no preset in the table names more than three
        // sliders, so that the unused ones can be checked as well.
        for (int i = 0; i < 6; ++i)
            view->mAttachedLinearSlider[i] = &userSliders[i];
        view->mColorSchemeGroupBox = &colorLock;
        view->mColorizer = &colorizer;
        // Must come after the outlets are set and before the loop below, which reads each row's
        // paramControl.
        view->mapParamControls();
        // Ranges wide enough for the presets' values, but the shape parameters of the
        // generator are 0..1 and its density is whole (a value beyond either is brought in by
        // the control, as the real boxes do).
        for (ParamMapping* mapping : {&TessamoParam, &CameraLumaParam}) {
            for (int i = 0; i < mapping->ItemCount(); ++i) {
                // Gives null both for a row with no control and for one whose control is of
                // another kind; neither has a range to set.
                auto* slider = qobject_cast<NSSlider*>(mapping->ParamFromIndex(i).paramControl);
                if (slider == nullptr)
                    continue;
                const QString name = QString::fromLatin1(mapping->ParamFromIndex(i).paramName);
                slider->setMinValue(0);
                // 400 leaves room for the largest listed values, such as a rotation of 320 or a
                // phase of 270. With a limit of 1, a generator parameter of 99.85 ends at 1, and
                // ScratchLike copies the same limit for the expected side.
                slider->setMaxValue(name.startsWith("generator.object.param.") ? 1 : 400);
            }
        }
        // A failure here leaves SetUp at once. GoogleTest then skips the test body but still calls
        // TearDown, which copes because resetting an empty unique_ptr does nothing.
        ASSERT_EQ(Begin(), noErr);
        // Made before the browser, which is built on a raw pointer to it.
        presets = std::make_unique<TessamoPresetsPanel>();
        // The presets reach the controller through the view.
        TessamoPresetsPanel_Build(presets.get(), view.get(), nullptr);
        browse = std::make_unique<TessamoBrowsePanel>();
        TessamoBrowsePanel_Build(browse.get(), presets.get());
        // Closes the loop: the view has the controller, and the controller leads to the browser,
        // which is how a preset started elsewhere can move the browser's popups.
        controller.browser = browse.get();
        view->mAppController = &controller;
    }
    void TearDown() override
    {
        // The browser goes first, since it was built with a pointer to the presets panel.
        browse.reset();
        presets.reset();
        // The lock belongs to no single object, so a value left on by a failed test would carry
        // over into the next one.
        NSColorWell_setColorParamsLocked(false);
        // Last, so that the panels built on the view are gone before the base fixture cleans up.
        CamViewFixture::TearDown();
    }

    // Chooses the design in the browser's "Built-in Set" as a user does: category, then item.
    void ChooseInBrowser(const QString& name)
    {
        // Looked up by title, as a user would find it. The ASSERT lines leave only this helper and
        // not the calling test, so after a failure here the test goes on and its own checks are
        // likely to fail too.
        NSMenuItem* category = browse->_CategoryPopup->itemWithTitle("Built-in Set");
        ASSERT_NE(category, nullptr);
        browse->_CategoryPopup->selectItem(category);
        // Selecting an item from code does not send the popup's action, so the names menu has to
        // be rebuilt by hand. Without this the lookup below would search the previous category's
        // names.
        browse->rebuildDesignNamePopUpButtonMenu();
        NSMenuItem* item = browse->_DesignPopup->itemWithTitle(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // The menu item is passed as the sender, the role it has when a user picks it.
        browse->selectDesignNameFromSenderTitle(item);
    }

    // What the settings dictionary should hold after the preset: the reset state with the
    // preset's values applied to controls like the real ones through the same value forms.
    QVariantMap Expected(const PresetCase& preset, const QVariantMap& reset)
    {
        // Starting from the whole reset state makes every unlisted setting an expectation too: a
        // slider the preset failed to reset shows up as a difference.
        QVariantMap expected = reset;
        expected.insert("bookmark.colorscheme", preset.scheme);
        for (const QString& pair : QString::fromStdString(preset.values).split(';')) {
            // The name is the part before the first '=', and the text is everything after it:
            // "halftone.object.size=+4" gives "halftone.object.size" and "+4".
            const QString name = pair.section('=', 0, 0);
            QString text = pair.section('=', 1);
            const tagParamMapItem* row = RowOf(name);
            EXPECT_NE(row, nullptr) << name.toStdString();
            // An unknown name has already been reported as a failure; a known row without a
            // control is passed over, and its reset value stays expected.
            if (row == nullptr || row->paramControl == nullptr)
                continue;
            std::unique_ptr<QObject> scratch = ScratchLike(row->paramControl);
            // The table writes switches as 1 and 0, while the boolean setter is given words: "1"
            // becomes "true" and any other text "false".
            if (row->selSetValue.name() == "setBoolParam:")
                text = text == "1" ? "true" : "false";
            QVariant value = text;
            if (text.startsWith('+')) {
                // The start is the reset value, not the result of an earlier pair in the list.
                // With the halftone size at 50, "+4" gives 54. The text after the '+' must be a
                // number, as it is dereferenced without a check.
                const double start = ParamValueText::NumberFromValue(reset.value(name)).value_or(0);
                value = start + *ParamValueText::NumberFromText(text.mid(1));
            }
            // Uses the setter named in the row, so that conversion and limits apply to the
            // expected value as they do to the view's.
            ParamMapping_SetValue(scratch.get(), row->selSetValue, value);
            // Such a row is not expected under its own name. For example
            // "background.layer.fill.color=rgb(1.0,1.0,1.0)" is read back with an alpha and stored
            // under the "argb" key, replacing the reset value there.
            if (row->paramAccess == 2) {
                // The background's opaque colour is written as its "rgba" twin.
                expected.insert("background.layer.fill.argb",
                                ParamMapping_GetValue(scratch.get(), SEL("color4DParam")));
                continue;
            }
            // Read back through the getter instead of storing the text, so that the different
            // spellings "rgb(0,0,0)" and "rgb(0.0,0.0,0.0)" both take the form that the settings
            // dictionary uses.
            expected.insert(name, ParamMapping_GetValue(scratch.get(), row->selGetValue));
        }
        return expected;
    }

    // The fakes are plain members, since the view is given their addresses and they have to
    // outlive its use of them.
    SizedHalftone sizedHalftone;
    FakeUserSlider userSliders[6];
    FakeLock colorLock;
    FakeColorizer colorizer;
    FakeController controller;
    // Declared before the browser, so that the browser would be destroyed first even without the
    // explicit resets in TearDown.
    std::unique_ptr<TessamoPresetsPanel> presets;
    std::unique_ptr<TessamoBrowsePanel> browse;
};

// Each round brings the view to a known wrong state, runs one preset and compares everything it
// should have changed. The checks are EXPECTs, so one faulty preset does not hide the results of
// those after it.
TEST_F(BuiltInPresetsTest, EveryNamedPresetLeavesItsValuesSlidersAndGroupsWithOneRepaint)
{
    const QVariantMap table = presets->presetDefaultsMapsNameToSelectorName();
    // Together with the lookup of each name in the loop, equal sizes mean that the panel offers
    // exactly the presets listed here; a new one in the panel fails until a row is added.
    ASSERT_EQ(table.size(), static_cast<qsizetype>(Cases().size()));

    for (const PresetCase& preset : Cases()) {
        // Adds the preset's name to any failure message inside this round.
        SCOPED_TRACE(preset.displayName);
        EXPECT_EQ(table.value(preset.displayName).toString(), preset.method);
        // Every control away from its default, so the reset is seen too.
        view->resetAllControls(view.get());
        // The reference state must be taken after the reset and before the sliders are pushed to
        // their maximum, or Expected would start from the wrong values.
        const QVariantMap reset = view->currentSettingsDictionary(true);
        for (ParamMapping* mapping : {&TessamoParam, &CameraLumaParam}) {
            for (int i = 0; i < mapping->ItemCount(); ++i) {
                // Only sliders are moved; a preset that skipped the reset would leave its unlisted
                // ones at 1 or 400.
                if (auto* slider = qobject_cast<NSSlider*>(mapping->ParamFromIndex(i).paramControl))
                    slider->setDoubleValue(slider->maxValue());
            }
        }
        // Gives all six sliders an old attachment, so that unused ones must really be cleared.
        // "SciFi Box Set Inversion" names none and has to detach them all.
        for (FakeUserSlider& slider : userSliders)
            slider.attachSlider(&colorizer, "stale");
        controller.calls.clear();
        // Carries out any repaint still pending from the changes above, so that it is not counted
        // against the preset.
        view->displayIfNeeded();
        const int compositions = view->compositionCount();

        ChooseInBrowser(preset.displayName);

        // Exactly one more: a preset changes many controls, but they must be gathered into a
        // single composition.
        EXPECT_EQ(view->compositionCount(), compositions + 1);
        // A lock left on after the preset would hold back later repaints.
        EXPECT_FALSE(view->paintLock());
        const QVariantMap settings = view->currentSettingsDictionary(true);
        const QVariantMap expected = Expected(preset, reset);
        // Walks the expected keys only, so a setting that the dictionary holds beyond them is not
        // compared.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            EXPECT_TRUE(SameValue(settings.value(it.key()), it.value()))
                << it.key().toStdString() << ": "
                << settings.value(it.key()).toString().toStdString() << " expected "
                << it.value().toString().toStdString();
        }
        // Goes through all six sliders, not just the listed ones; past the end of the list the
        // name must be empty and the attached control null.
        for (int i = 0; i < 6; ++i) {
            const QString name =
                i < static_cast<int>(preset.sliders.size())
                    ? QString::fromStdString(preset.sliders[static_cast<std::size_t>(i)])
                    : QString();
            EXPECT_EQ(userSliders[i].paramName, name) << "user slider " << i;
            EXPECT_EQ(userSliders[i].attached,
                      name.isEmpty() ? nullptr : view->controlFromParamName(name));
        }
        // Compares the complete log, so the order counts as well: everything is hidden first, and
        // then the preset's set is shown. A repeated call would fail too.
        EXPECT_EQ(controller.calls,
                  QStringList({"all:0", QString("set:%1").arg(preset.controlSet)}));
        // "all:0" turned both flags off, so it is the following set call, with its lowest bit on,
        // that made them true again.
        EXPECT_TRUE(controller.colorShown && controller.customizeShown);
        EXPECT_EQ(browse->designCategory(), "Built-in Set");
        EXPECT_EQ(browse->designName(), preset.displayName);
        // The reverse lookup, from method back to display name, must agree with the table checked
        // at the top of the loop.
        EXPECT_EQ(presets->designNameFromSelector(SEL(preset.method)), preset.displayName);
    }
}

TEST_F(BuiltInPresetsTest, ColourLockKeepsTheUsersColoursButNotTheirPosterize)
{
    // The wells are fetched from the fake boxes by outlet name, so the colours are set on the
    // controls themselves, as a user would do it.
    auto* tint = static_cast<NSColorWell*>(cameraBox.controls.control("mVideoTintColorWell"));
    auto* backdrop = static_cast<NSColorWell*>(background.controls.control("mBackgroundColorWell"));
    setColor4D(tint, CoreGeometry::color_4D(0.8f, 0.2f, 0.4f, 1));
    setColor4D(backdrop, CoreGeometry::color_4D(0.1f, 0.6f, 0.3f, 1));
    // Differs from the preset's own scheme of 0, so that keeping it and overwriting it can be told
    // apart.
    colorizer.scheme = 42;
    // Has to be on before the preset is chosen, since it is consulted while the preset runs.
    colorLock.locked = true;

    ChooseInBrowser("Basic Posterize");

    const QVariantMap settings = view->currentSettingsDictionary(true);
    // Without the lock the preset would set the tint to rgb(0.1,0.1,0.1), the background to white
    // and the scheme to 0; all three must keep the user's values.
    EXPECT_EQ(settings.value("camera.image.tint.color").toString(), "rgb(0.8,0.2,0.4)");
    EXPECT_EQ(settings.value("background.layer.fill.argb").toString(), "rgba(0.1,0.6,0.3,1.0)");
    EXPECT_EQ(settings.value("bookmark.colorscheme").toInt(), 42);
    // Settings that are not colours still come from the preset, here levels of 8 and 2 and the
    // equalize switch, so the lock has not simply stopped it.
    EXPECT_EQ(settings.value("camera.image.posterize.level").toInt(), 8);
    EXPECT_EQ(settings.value("camera.image.posterize.punch").toInt(), 2);
    EXPECT_EQ(settings.value("camera.image.equalize").toString(), "true");
    // The lock is the preset's only while it runs.
    EXPECT_FALSE(NSColorWell_colorParamsLocked());
}

TEST_F(BuiltInPresetsTest, PresetRunFromAMenuMovesTheBrowserAndRunsOnce)
{
    // Starts in another category, as the move to "Built-in Set" could not be seen if the browser
    // were already there. The handler is called by hand because selecting from code does not
    // trigger it.
    browse->_CategoryPopup->selectItemWithTitle("Basic");
    browse->designCategoryChanged(browse.get());
    ASSERT_EQ(browse->designCategory(), "Basic");
    view->displayIfNeeded();
    const int compositions = view->compositionCount();

    NSMenuItem* builtIns = presets->mBookmarkMenu->itemWithTitle("Built-in Set");
    ASSERT_NE(builtIns, nullptr);
    // One item for each row of Cases; this number has to change along with that table.
    ASSERT_EQ(builtIns->submenu()->numberOfItems(), 31);
    NSMenuItem* item = builtIns->submenu()->itemWithTitle("Corvane Superstars");
    ASSERT_NE(item, nullptr);
    // Runs the preset from the panel's own menu and not through the browser, which therefore has
    // to be told about it.
    NSMenuItem_performAction(item, item);
    EXPECT_EQ(browse->designCategory(), "Built-in Set");
    EXPECT_EQ(browse->designName(), "Corvane Superstars");
    // The second popup must have been refilled with the names of the new category, not just given
    // a new title.
    EXPECT_EQ(browse->_DesignPopup->numberOfItems(), 31);
    // Moving the browser to the design must not make it run that design again, which would show as
    // a second composition.
    EXPECT_EQ(view->compositionCount(), compositions + 1);
    // The log is not cleared in this test, so it also shows that switching the browser to "Basic"
    // touched no control groups.
    EXPECT_EQ(controller.calls, QStringList({"all:0", "set:3"}));
}

TEST_F(BuiltInPresetsTest, PresetNumbersIgnoreTheLocale)
{
    // Stays in force until the end of the test, so it covers both applying the presets and writing
    // the settings as text.
    TessamoTest::DecimalCommaLocale german;
    ChooseInBrowser("Black/White Comic Radial2");
    QVariantMap settings = view->currentSettingsDictionary(true);
    EXPECT_NEAR(settings.value("halftone.object.density").toString().toDouble(), 55.65, 1e-4);
    // In a colour the commas separate the components, so a decimal comma would make the text
    // ambiguous.
    EXPECT_EQ(settings.value("halftone.object.fill.color").toString(), "rgba(1.0,1.0,1.0,0.9)");
    ChooseInBrowser("Black/White Comic Dots2");
    settings = view->currentSettingsDictionary(true);
    // Also checks the relative value: the preset before set the size to 40, so adding 4 without a
    // reset would give 44 instead of 50 + 4 = 54.
    EXPECT_NEAR(settings.value("halftone.object.size").toString().toDouble(), 54, 1e-4);
}

TEST_F(BuiltInPresetsTest, ComicDotsAndRadialDifferOnlyInTheHalftoneKind)
{
    ChooseInBrowser("Black/White Comic Dots");
    QVariantMap dots = view->currentSettingsDictionary(true);
    ChooseInBrowser("Black/White Comic Radial");
    QVariantMap radial = view->currentSettingsDictionary(true);
    // take removes the key as it returns the value, which leaves the two maps without the one
    // setting that may differ.
    EXPECT_EQ(dots.take("halftone.object.type").toInt(), 1);
    EXPECT_EQ(radial.take("halftone.object.type").toInt(), 21);
    // The second preset ran on top of the first, so equality also shows that the result does not
    // depend on what ran before.
    EXPECT_EQ(dots, radial);
}

TEST_F(BuiltInPresetsTest, UnnamedPresetsRunByMethodAndUnknownOnesApplyNothing)
{
    // Not offered by name, but still a preset of the view.
    for (const char* method : {"bookmarkBlackWhitePosterDots:", "bookmark70sThirdEyeRadiance:",
                               "bookmark60sDotsDotsDots:"}) {
        // A method without a display name is reported as "unknown", yet perform still accepts it
        // on the next line, so the list of names does not limit what can be run.
        EXPECT_EQ(presets->designNameFromSelector(SEL(method)), "unknown");
        EXPECT_TRUE(TessamoBuiltInPresets::perform(view.get(), SEL(method), &controller));
    }
    // Read after the loop, so it shows the state left by the last method in the list; reordering
    // the methods could change the number.
    EXPECT_EQ(view->currentSettingsDictionary(true).value("generator.object.density").toInt(), 33);

    const int compositions = view->compositionCount();
    // An unrecognised method is reported by the return value, and the checks below require that it
    // caused no repaint.
    EXPECT_FALSE(TessamoBuiltInPresets::perform(view.get(), SEL("bookmarkNothing:")));
    // A name not in the category and an empty name must both be ignored, without falling back to
    // some other design.
    presets->selectDesign_fromCategory("No Such Design", "Built-in Set");
    presets->selectDesign_fromCategory("", "Built-in Set");
    // Covers all three attempts above at once: none of them may lead to a composition.
    EXPECT_EQ(view->compositionCount(), compositions);
    // A refused preset must not leave the view's painting locked either.
    EXPECT_FALSE(view->paintLock());
}

#include "TessamoBuiltInPresetsTest.moc"
