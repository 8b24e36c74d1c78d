// The built-in presets as data, and the one runner that applies any of them.
#include "app/TessamoBuiltInPresets.h"

#include "app/TessamoCamView.h"
#include "app/TessamoParams.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSControl.h"
#include "CocoaX/CocoaXVerify.h"
#include "designs/NSUIParamMapping.h"
#include "designs/ParamValueText.h"

#include <map>
#include <string>

namespace {

using V = TessamoPresetValue;
// Set replaces the control's value with the text of the entry.
constexpr V::Operation kSet = V::Set;
// Add reads the control's present value and adds the entry's number to it. One entry in the table
// uses it, the halftone size of "Black/White Comic Dots2".
constexpr V::Operation kAdd = V::Add;

// The base presets: shared value lists that the presets below fill in with their argument.
std::vector<V> BaseFoto(const char* tint, const char* contrast)
{
    // Four photo presets differ in just these two arguments and their names. The contrast stands
    // after the background colour, so it is the last camera value and its control sends the camera
    // box's action; the background colour sends the one for its own box.
    return {{"camera.image.tint.color", kSet, tint},
            {"background.layer.fill.color", kSet, "rgb(1.0,1.0,1.0)"},
            {"camera.image.contrast", kSet, contrast}};
}

// Both presets built on this share all values but the screen type. The contrast belongs to the
// "camera" box and the other nine to "camera.mask", so a run sends two actions: one from the
// contrast and one from the last shape parameter.
std::vector<V> BaseRetroNoise(const char* screenType)
{
    return {
        {"camera.image.contrast", kSet, "0.55"},      {"camera.mask.screen.type", kSet, screenType},
        {"camera.mask.screen.phase", kSet, "270"},    {"camera.mask.screen.param.0", kSet, "0.66"},
        {"camera.mask.screen.param.1", kSet, "0.29"}, {"camera.mask.screen.param.2", kSet, "0.1"},
        {"camera.mask.screen.opacity", kSet, "0.66"}, {"camera.mask.shape.type", kSet, "7"},
        {"camera.mask.shape.param.0", kSet, "0.75"},  {"camera.mask.shape.param.1", kSet, "0.1"}};
}

// Black halftone objects on a white background with the camera layer hidden; the argument picks
// the object type, "1", "19" or "21" in the table. The last entries per box are the background
// fill, the camera layer's visibility and the halftone layer's scale, and those three controls
// send the actions.
std::vector<V> BaseHalftone(const char* kind)
{
    return {{"background.layer.fill.argb", kSet, "rgba(1.0,1.0,1.0,1.0)"},
            {"camera.image.posterize.level", kSet, "3"},
            {"camera.layer.visible", kSet, "false"},
            {"halftone.object.fill.color", kSet, "rgba(0.0,0.0,0.0,1.0)"},
            {"halftone.object.stroke.color", kSet, "rgba(0.0,0.0,0.0,1.0)"},
            {"halftone.object.type", kSet, kind},
            {"halftone.object.size", kSet, "82"},
            {"halftone.object.density", kSet, "78"},
            {"halftone.layer.scale", kSet, "1.1"}};
}

// Each of these macros expands to three settings names separated by commas and fills slots 0 to 2
// of a row's user sliders, so the order of the names decides which slider drives what. The row
// supplies the braces. They are undefined again right after the table.
#define PICTURE_TONE "camera.image.brightness", "camera.image.contrast", "camera.image.gamma"
#define RETRO_NOISE_SLIDERS                                                                        \
    "camera.mask.screen.opacity", "camera.mask.screen.param.0", "camera.mask.shape.param.0"
// The same three settings as RETRO_NOISE_SLIDERS with the first two swapped: here slider 0 drives
// the screen parameter and slider 1 the opacity.
#define TUBE_SLIDERS                                                                               \
    "camera.mask.screen.param.0", "camera.mask.screen.opacity", "camera.mask.shape.param.0"
// Both contact sheet rows also set these three settings themselves, so their sliders start from
// values that the row has chosen.
#define CONTACT_SLIDERS                                                                            \
    "camera.mask.shape.param.0", "camera.mask.shape.param.1", "generator.object.density"
// Used by three rows. "Corvane Rockstars" sets no object rotation, so its third slider starts from
// what the reset leaves there.
#define GENERATOR_SLIDERS                                                                          \
    "generator.object.density", "generator.object.size", "generator.object.rotation"

// Switches are written as a design code writes them ("true" / "false"): the switch value form
// takes nothing else as on.
std::vector<TessamoBuiltInPreset> MakeTable()
{
    // A row holds the selector with its colon, the display name, the colour scheme, the values in
    // the order they are applied, the settings for the three user sliders and the control set. A
    // null display name keeps the row out of the name map and out of the menu notice, though it
    // can still be run by selector. The order of the values matters: the last entry of each box is
    // the one that sends an action, so moving entries can change which control reports.
    return {
        // Those calling a base preset.
        {"bookmarkBlackWhiteComicDots:",
         "Black/White Comic Dots",
         3,
         BaseHalftone("1"),
         {PICTURE_TONE},
         3},
        {"bookmarkBlackWhiteComicLines:",
         "Black/White Comic Lines",
         3,
         BaseHalftone("19"),
         {PICTURE_TONE},
         3},
        {"bookmarkBlackWhiteComicRadial:",
         "Black/White Comic Radial",
         3,
         BaseHalftone("21"),
         {PICTURE_TONE},
         3},
        {"bookmarkRetroFoxyGirl:",
         "60s A Foxy Retro Girl",
         256,
         BaseRetroNoise("6"),
         {RETRO_NOISE_SLIDERS},
         3},
        {"bookmarkRetroGroovyGuy:",
         "60s A Groovy Retro Guy",
         120,
         BaseRetroNoise("5"),
         {RETRO_NOISE_SLIDERS},
         3},
        {"bookmarkBasicBlackWhiteFoto:",
         "Basic B/W Photo",
         0,
         BaseFoto("rgb(0.1,0.1,0.1)", "1.0"),
         {PICTURE_TONE},
         3},
        {"bookmark60sBlackWhiteFoto:",
         "60s Black and White Photo",
         0,
         BaseFoto("rgb(0.1,0.1,0.1)", "0.7"),
         {PICTURE_TONE},
         3},
        {"bookmarkBasicColorFoto:",
         "Basic Color Photo",
         0,
         BaseFoto("rgb(0.0,0.0,0.0)", "1.0"),
         {PICTURE_TONE},
         3},
        {"bookmark60sColorFoto:",
         "60s Color Photo",
         0,
         BaseFoto("rgb(0.0,0.0,0.0)", "0.8"),
         {PICTURE_TONE},
         3},

        // Those with values of their own.
        {"bookmarkBasicPosterize:",
         "Basic Posterize",
         0,
         {{"camera.image.posterize.level", kSet, "8"},
          {"camera.image.posterize.punch", kSet, "2"},
          {"camera.image.tint.color", kSet, "rgb(0.1,0.1,0.1)"},
          {"camera.image.equalize", kSet, "true"},
          {"background.layer.fill.color", kSet, "rgb(1.0,1.0,1.0)"}},
         {"camera.image.posterize.level", "camera.image.posterize.punch", "camera.image.gamma"},
         3},
        {"bookmarkBlackWhitePosterDots:",
         nullptr,
         1,
         {{"camera.image.posterize.level", kSet, "6"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.1", kSet, "0.1"},
          {"camera.mask.shape.param.0", kSet, "0.75"},
          {"halftone.object.type", kSet, "2"}},
         {"camera.image.posterize.level", "camera.image.brightness", "camera.image.contrast"},
         3},
        {"bookmarkSciFiBoxSetInversion:",
         "SciFi Box Set Inversion",
         1,
         {{"camera.image.invert", kSet, "true"},
          {"camera.image.equalize", kSet, "true"},
          {"camera.layer.visible", kSet, "false"},
          {"camera.mask.screen.type", kSet, "7"},
          {"camera.mask.screen.param.2", kSet, "0.1519"},
          {"camera.mask.screen.param.1", kSet, "0.2405"},
          {"camera.mask.screen.param.0", kSet, "0"},
          {"camera.mask.screen.opacity", kSet, "0.5152"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "25"},
          {"generator.object.rotation", kSet, "2.386"},
          {"generator.object.density", kSet, "3"},
          {"generator.object.size", kSet, "74.02"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.scale", kSet, "0.9124"},
          {"generator.layer.opacity", kSet, "0.6"}},
         {nullptr, nullptr, nullptr},
         3},
        {"bookmarkSciFiDarkCityHeCanTune:",
         "SciFi Dark City He Can Tune!",
         108,
         {{"camera.image.contrast", kSet, "0.4"},
          {"camera.image.equalize", kSet, "true"},
          {"camera.image.blacklevel", kSet, "0.4"},
          {"camera.mask.screen.type", kSet, "14"},
          {"camera.mask.screen.param.0", kSet, "0.25"},
          {"camera.mask.screen.param.1", kSet, "0.4"},
          {"camera.mask.screen.param.2", kSet, "0.4"},
          {"camera.mask.screen.opacity", kSet, "0.9"},
          {"camera.mask.shape.type", kSet, "1"},
          {"camera.mask.shape.param.0", kSet, "0.7"}},
         {"camera.mask.screen.param.0", "camera.mask.screen.phase", "camera.image.gamma"},
         3},
        {"bookmarkSciFiMatrixNeoAndTheArchitect:",
         "SciFi Neo And the Architect",
         71,
         {{"camera.layer.visible", kSet, "false"},
          {"camera.mask.screen.type", kSet, "10"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.0", kSet, "0.66"},
          {"camera.mask.screen.param.1", kSet, "0.33"},
          {"camera.mask.screen.param.2", kSet, "0.5"},
          {"camera.mask.screen.opacity", kSet, "0.66"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0.6"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "23"},
          {"generator.object.density", kSet, "5"},
          {"generator.object.size", kSet, "100"},
          {"generator.layer.visible", kSet, "true"}},
         {"generator.object.density", "camera.image.gamma", nullptr},
         3},
        {"bookmark80sSpaceInvader:",
         "80s Space Invader",
         106,
         {{"camera.image.resolution", kSet, "2"},
          {"camera.mask.screen.type", kSet, "10"},
          {"camera.mask.screen.param.2", kSet, "0.2405"},
          {"camera.mask.screen.param.1", kSet, "0.9367"},
          {"camera.mask.screen.param.0", kSet, "0.9076"},
          {"camera.mask.screen.opacity", kSet, "0.66"},
          {"picture.mask.screen.type", kSet, "18"},
          {"picture.mask.screen.param.2", kSet, "1"},
          {"picture.mask.screen.param.1", kSet, "0.1127"},
          {"picture.mask.screen.param.0", kSet, "0.01124"},
          {"picture.mask.screen.opacity", kSet, "1"}},
         {"camera.image.posterize.level", "camera.image.brightness", "camera.image.contrast"},
         1027},
        {"bookmark80sBoobTube:",
         "80s Boob Tube",
         111,
         {{"camera.image.equalize", kSet, "true"},
          {"camera.image.contrast", kSet, "1.1"},
          {"camera.image.gamma", kSet, "0.5"},
          {"camera.mask.screen.type", kSet, "10"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.0", kSet, "0.2"},
          {"camera.mask.screen.param.1", kSet, "0.5"},
          {"camera.mask.screen.param.2", kSet, "0.8"},
          {"camera.mask.screen.opacity", kSet, "0.9"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0.3"},
          {"picture.mask.screen.type", kSet, "12"},
          {"picture.mask.screen.param.0", kSet, "0.01"},
          {"picture.mask.screen.param.1", kSet, "1"},
          {"picture.mask.screen.param.2", kSet, "0.85"},
          {"picture.mask.screen.opacity", kSet, "1"}},
         {TUBE_SLIDERS},
         1027},
        {"bookmark70sBoobTube:",
         "70s Boob Tube",
         59,
         {{"camera.mask.screen.type", kSet, "10"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.0", kSet, "0.4"},
          {"camera.mask.screen.param.1", kSet, "0.5"},
          {"camera.mask.screen.param.2", kSet, "0.7"},
          {"camera.mask.screen.opacity", kSet, "0.8"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0.7"},
          {"picture.mask.shape.type", kSet, "1"},
          {"picture.mask.shape.param.0", kSet, "0.8"}},
         {TUBE_SLIDERS},
         3},
        {"bookmark70sFlowerPower:",
         "70s Flower Power",
         49,
         {{"camera.image.posterize.level", kSet, "3"},
          {"camera.mask.shape.type", kSet, "15"},
          {"camera.mask.shape.rotation", kSet, "15"},
          {"camera.mask.shape.opacity", kSet, "0.66"},
          {"camera.mask.shape.param.0", kSet, "0.8485"},
          {"camera.mask.shape.param.1", kSet, "0.2405"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "17"},
          {"generator.object.stroke.width", kSet, "0.06522"},
          {"generator.object.size", kSet, "106.3"},
          {"generator.object.param.0", kSet, "0.3761"},
          {"generator.object.param.1", kSet, "0.3596"},
          {"generator.object.param.2", kSet, "0.5281"},
          {"generator.object.density", kSet, "21"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.draw.under", kSet, "true"},
          {"generator.layer.opacity", kSet, "0.5"}},
         {"camera.image.posterize.level", "generator.object.density", "camera.mask.shape.rotation"},
         3},
        {"bookmark70sOrangeWasTheNewPink:",
         "70s Orange Was the New Pink",
         56,
         {{"camera.image.posterize.level", kSet, "6"},
          {"generator.object.fill.color", kSet, "rgba(0.6,0.3,0.0,0.8)"},
          {"generator.object.stroke.color", kSet, "rgba(0.9,0.9,0.9,0.5)"},
          {"generator.object.stroke.width", kSet, "0"},
          {"generator.object.density", kSet, "5.261"},
          {"generator.object.size", kSet, "99.5"},
          {"generator.object.param.0", kSet, "0.2844"},
          {"generator.object.param.1", kSet, "0.3258"},
          {"generator.object.param.2", kSet, "99.85"},
          {"generator.object.type", kSet, "10"},
          {"generator.layer.opacity", kSet, "1"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.draw.stencil", kSet, "true"}},
         {"camera.image.posterize.level", "camera.image.gamma", "generator.object.density"},
         3},
        {"bookmark70sThirdEyeRadiance:",
         nullptr,
         88,
         {{"camera.image.posterize.level", kSet, "3"},
          {"camera.mask.screen.type", kSet, "15"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.0", kSet, "0.6"},
          {"camera.mask.screen.param.1", kSet, "0.33"},
          {"camera.mask.screen.param.2", kSet, "0.45"},
          {"camera.mask.screen.opacity", kSet, "0.8"},
          {"camera.mask.shape.type", kSet, "1"},
          {"camera.mask.shape.param.0", kSet, "0.699"}},
         {nullptr, nullptr, nullptr},
         3},
        {"bookmark70sTotalRockIcon:",
         "70s Total Rock Icon",
         40,
         {{"camera.image.posterize.level", kSet, "7"},
          {"camera.mask.screen.type", kSet, "1"},
          {"camera.mask.screen.param.2", kSet, "0.5"},
          {"camera.mask.screen.param.1", kSet, "0.33"},
          {"camera.mask.screen.param.0", kSet, "0.66"},
          {"camera.mask.screen.opacity", kSet, "0.8"},
          {"camera.mask.shape.type", kSet, "7"},
          {"camera.mask.shape.param.0", kSet, "0.75"},
          {"camera.mask.shape.param.1", kSet, "0.1"}},
         {"camera.image.posterize.level", "camera.mask.screen.param.0",
          "camera.mask.screen.opacity"},
         3},
        {"bookmark60sDotsDotsDots:",
         nullptr,
         99,
         {{"camera.image.posterize.level", kSet, "6"},
          {"camera.image.equalize", kSet, "true"},
          {"camera.mask.screen.type", kSet, "6"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.2", kSet, "0.1"},
          {"camera.mask.screen.param.1", kSet, "0.33"},
          {"camera.mask.screen.param.0", kSet, "0.2"},
          {"camera.mask.screen.opacity", kSet, "0.5"},
          {"camera.mask.shape.type", kSet, "3"},
          {"camera.mask.shape.param.0", kSet, "0.699"},
          {"generator.object.type", kSet, "2"},
          {"generator.object.stroke.width", kSet, "0"},
          {"generator.object.density", kSet, "33"},
          {"generator.object.size", kSet, "90"},
          {"generator.layer.opacity", kSet, "0.8"},
          {"generator.layer.rotation", kSet, "45"},
          {"generator.layer.scale", kSet, "3"},
          {"generator.layer.draw.under", kSet, "true"},
          {"generator.layer.visible", kSet, "true"}},
         {"camera.mask.screen.opacity", "camera.image.gamma", "generator.object.density"},
         3},
        {"bookmark60sPopLexsRenderingOfMe:",
         "60s Pop Lex",
         171,
         {{"camera.image.equalize", kSet, "true"},
          {"camera.image.posterize.level", kSet, "4"},
          {"camera.image.contrast", kSet, "0.55"},
          {"camera.image.blacklevel", kSet, "0.45"},
          {"camera.layer.visible", kSet, "true"},
          {"camera.mask.shape.type", kSet, "1"},
          {"camera.mask.shape.param.0", kSet, "0.699"},
          {"camera.mask.shape.param.1", kSet, "1"},
          {"generator.object.type", kSet, "2"},
          {"generator.object.fill.color", kSet, "rgba(0.0,0.0,0.0,1.0)"},
          {"generator.object.stroke.color", kSet, "rgba(0.0,0.0,0.0,0.1)"},
          {"generator.object.stroke.width", kSet, "0"},
          {"generator.object.density", kSet, "45"},
          {"generator.object.size", kSet, "45"},
          {"generator.layer.opacity", kSet, "1"},
          {"generator.layer.visible", kSet, "true"}},
         {"camera.image.posterize.level", "generator.object.size", "generator.object.density"},
         3},
        {"bookmark60sPopKipsThing:",
         "60s Pop Kip",
         152,
         {{"camera.image.posterize.level", kSet, "7"},
          {"camera.image.equalize", kSet, "true"},
          {"camera.layer.visible", kSet, "false"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0.1"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.density", kSet, "2.42"},
          {"generator.object.size", kSet, "97.7"},
          {"generator.object.type", kSet, "23"},
          {"generator.layer.visible", kSet, "true"}},
         {"camera.image.posterize.level", "camera.image.gamma", "camera.image.contrast"},
         3},
        {"bookmark60sColorContactSheet:",
         "60s Contact Sheet Color",
         0,
         {{"camera.image.tint.color", kSet, "rgb(0,0,0)"},
          {"camera.layer.visible", kSet, "false"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0.25"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "23"},
          {"generator.object.density", kSet, "4"},
          {"generator.object.size", kSet, "100"},
          {"generator.layer.visible", kSet, "true"}},
         {CONTACT_SLIDERS},
         3},
        {"bookmark60sBlackWhiteContactSheet:",
         "60s Contact Sheet B/W",
         0,
         {{"camera.layer.visible", kSet, "false"},
          {"camera.mask.shape.type", kSet, "9"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0.1"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "23"},
          {"generator.object.density", kSet, "4"},
          {"generator.object.size", kSet, "100"},
          {"generator.layer.visible", kSet, "true"}},
         {CONTACT_SLIDERS},
         3},
        {"bookmarkRetroPixelize:",
         "Retro Pixelize",
         106,
         {{"camera.image.posterize.level", kSet, "3"},
          {"camera.image.brightness", kSet, "0.6"},
          {"camera.image.contrast", kSet, "0.6"},
          {"camera.mask.screen.type", kSet, "5"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.0", kSet, "0.15"},
          {"camera.mask.screen.param.1", kSet, "0.25"},
          {"camera.mask.screen.param.2", kSet, "0.07"},
          {"camera.mask.screen.opacity", kSet, "0.9"},
          {"camera.mask.shape.type", kSet, "8"},
          {"camera.mask.shape.param.0", kSet, "0.75"},
          {"camera.mask.shape.param.1", kSet, "0.5"}},
         {"camera.image.posterize.level", "camera.image.contrast", "camera.image.gamma"},
         3},
        {"bookmarkButterflyGirl:",
         "Corvane ButterFlyGirl",
         252,
         {{"camera.image.blacklevel", kSet, "0.6"},
          {"camera.layer.visible", kSet, "false"},
          {"camera.mask.screen.type", kSet, "1"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.2", kSet, "0.8"},
          {"camera.mask.screen.param.1", kSet, "0.33"},
          {"camera.mask.screen.param.0", kSet, "0.7"},
          {"camera.mask.screen.opacity", kSet, "0.8"},
          {"camera.mask.shape.type", kSet, "15"},
          {"camera.mask.shape.param.1", kSet, "0.5"},
          {"camera.mask.shape.param.0", kSet, "0.6"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "23"},
          {"generator.object.rotation", kSet, "320"},
          {"generator.object.density", kSet, "4"},
          {"generator.object.size", kSet, "120"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.rotation", kSet, "20"}},
         {GENERATOR_SLIDERS},
         3},
        {"bookmarkSHeLovesMeNot:",
         "Corvane She Loves Me Not",
         259,
         {{"camera.mask.screen.type", kSet, "1"},
          {"camera.mask.screen.phase", kSet, "270"},
          {"camera.mask.screen.param.2", kSet, "0.8"},
          {"camera.mask.screen.param.1", kSet, "0.33"},
          {"camera.mask.screen.param.0", kSet, "0.7"},
          {"camera.mask.screen.opacity", kSet, "0.33"},
          {"camera.mask.shape.type", kSet, "11"},
          {"camera.mask.shape.rotation", kSet, "6"},
          {"camera.mask.shape.param.0", kSet, "0.6"},
          {"camera.mask.shape.param.1", kSet, "0.1"},
          {"generator.object.density", kSet, "25"},
          {"generator.object.size", kSet, "112"},
          {"generator.object.rotation", kSet, "33"},
          {"generator.object.type", kSet, "14"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.opacity", kSet, "0.4"},
          {"generator.layer.draw.under", kSet, "true"}},
         {GENERATOR_SLIDERS},
         3},
        {"bookmarkJeSuisLeRockstar:",
         "Corvane Rockstars",
         257,
         {{"camera.layer.visible", kSet, "false"},
          {"camera.mask.shape.type", kSet, "12"},
          {"camera.mask.shape.param.0", kSet, "0.8"},
          {"camera.mask.shape.param.1", kSet, "0"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "24"},
          {"generator.object.density", kSet, "5"},
          {"generator.object.size", kSet, "100"},
          {"generator.layer.visible", kSet, "true"}},
         {GENERATOR_SLIDERS},
         3},
        {"bookmarkSuperstars:",
         "Corvane Superstars",
         259,
         {{"camera.image.posterize.level", kSet, "1"},
          {"camera.image.equalize", kSet, "true"},
          {"camera.mask.shape.type", kSet, "12"},
          {"camera.mask.shape.opacity", kSet, "0.6"},
          {"camera.mask.shape.param.0", kSet, "0.82"},
          {"camera.mask.shape.param.1", kSet, "0.03797"},
          {"halftone.layer.visible", kSet, "false"},
          {"generator.object.type", kSet, "15"},
          {"generator.object.stroke.width", kSet, "0"},
          {"generator.object.size", kSet, "142"},
          {"generator.object.param.0", kSet, "0.1101"},
          {"generator.object.density", kSet, "70"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.draw.stencil", kSet, "true"},
          {"generator.layer.opacity", kSet, "1"}},
         {"generator.layer.opacity", "camera.image.posterize.level", "generator.object.density"},
         3},
        {"bookmarkBlackWhiteComicRadial2:",
         "Black/White Comic Radial2",
         0,
         {{"camera.layer.visible", kSet, "false"},
          {"camera.mask.shape.type", kSet, "3"},
          {"camera.mask.shape.param.1", kSet, "0.1"},
          {"camera.mask.shape.param.0", kSet, "0.9"},
          {"halftone.object.fill.color", kSet, "rgba(1.0,1.0,1.0,0.9)"},
          {"halftone.object.stroke.color", kSet, "rgba(1.0,1.0,1.0,0.9)"},
          {"halftone.object.type", kSet, "23"},
          {"halftone.object.size", kSet, "40"},
          {"halftone.object.density", kSet, "55.65"},
          {"halftone.object.stroke.width", kSet, "1"}},
         {PICTURE_TONE},
         3},
        {"bookmarkBlackWhiteComicLines2:",
         "Black/White Comic Lines2",
         0,
         {{"camera.image.resolution", kSet, "1"},
          {"camera.layer.visible", kSet, "true"},
          {"generator.object.density", kSet, "46"},
          {"generator.object.size", kSet, "78.33"},
          {"generator.object.stroke.width", kSet, "0.3913"},
          {"generator.object.stroke.color", kSet, "rgba(0.7,0.7,0.7,1.0)"},
          {"generator.object.type", kSet, "21"},
          {"generator.layer.visible", kSet, "true"},
          {"generator.layer.draw.stencil", kSet, "true"}},
         {PICTURE_TONE},
         3},
        {"bookmarkBlackWhiteComicDots2:",
         "Black/White Comic Dots2",
         0,
         {{"camera.image.resolution", kSet, "1"},
          {"camera.layer.visible", kSet, "false"},
          {"halftone.object.type", kSet, "4"},
          {"halftone.object.stroke.width", kSet, "6"},
          {"halftone.object.size", kAdd, "4"},
          {"halftone.object.density", kSet, "80"}},
         {PICTURE_TONE},
         3},
    };
}

#undef PICTURE_TONE
#undef RETRO_NOISE_SLIDERS
#undef TUBE_SLIDERS
#undef CONTACT_SLIDERS
#undef GENERATOR_SLIDERS

// The row of a settings name in the view's tables; null when neither has one.
const tagParamMapItem* RowOf(const char* name)
{
    const QString key = QString::fromLatin1(name);
    // The tables are asked in this order, so a name that both hold is answered by TessamoParam.
    for (ParamMapping* mapping : {&TessamoParam, &CameraLumaParam}) {
        const tagParamMapItem& row = mapping->ConstParamFromName(key);
        // An unknown name comes back as a reference to the shared bad item, not as null, so the
        // test has to compare addresses and not contents.
        if (&row != &ParamMapping::sBadParamItem)
            return &row;
    }
    return nullptr;
}

// The object that reports a change for the settings under a name: the box or mask controller
// whose control it is.
std::string BoxOf(const char* name)
{
    const std::string text(name);
    // rfind with position 0 looks at the very start only, which makes it a prefix test. The
    // prefixes end in a dot, so the second dot is certain to be found:
    // "camera.mask.screen.opacity" has dots at 6 and 11, and the first 11 characters give
    // "camera.mask".
    if (text.rfind("camera.mask.", 0) == 0 || text.rfind("picture.mask.", 0) == 0)
        return text.substr(0, text.find('.', text.find('.') + 1));
    // Other names are cut at the first dot: "camera.layer.visible" gives "camera" and
    // "generator.object.size" gives "generator". A name without a dot is returned whole, since
    // substr accepts npos as its length.
    return text.substr(0, text.find('.'));
}

// Takes the view's paint lock and the colour lock for one preset, and gives both back however
// the preset ends.
class PresetLocks {
public:
    // Keeps a reference, so the view must outlive this object; in run it is a local that ends with
    // the function.
    explicit PresetLocks(TessamoCamView& view) : mView(view)
    {
        // The colour wells are locked just when the view reports its colour controls as locked;
        // otherwise the preset may change the colours too.
        NSColorWell_setColorParamsLocked(mView.colorControlsLocked());
        mView.acquirePaintLock();
    }
    ~PresetLocks()
    {
        // Released in the reverse order of the constructor. Running in a destructor, this also
        // happens when a later step throws or a return is added to run.
        mView.releasePaintLock();
        // Goes back to unlocked whatever the state was before the preset, so these locks are not
        // meant to be nested.
        NSColorWell_setColorParamsLocked(false);
    }
    // A copy would release the paint lock a second time when it is destroyed.
    PresetLocks(const PresetLocks&) = delete;
    PresetLocks& operator=(const PresetLocks&) = delete;

private:
    TessamoCamView& mView;
};

// Sends `selector` with one argument to the controller when there is one and it answers;
// otherwise does nothing and answers false.
bool TellController(QObject* controller, const char* selector, const QVariant& argument)
{
    const SEL sel(selector);
    // The null test comes first, so the selector query is made on a real object. The false answer
    // is what tells ShowControlGroups to turn to the view.
    if (controller == nullptr || !respondsToSelector(controller, sel))
        return false;
    return NSInvokeSelector(controller, sel, {argument});
}

// Called twice in a run: first with hideAll set, before the values change, and at the end with the
// preset's control set. In both cases the controller is asked first, and the view serves as the
// fallback when the controller is null or does not take the message.
void ShowControlGroups(TessamoCamView& view, QObject* controller, bool hideAll, int controlSet)
{
    if (hideAll) {
        // The && makes the fallback conditional: when the controller has handled the message, the
        // view is not asked. The control set plays no part when hiding.
        if (!TellController(controller, "bookmarkShowAllControls:", false) &&
            respondsToSelector(&view, SEL("showAllControls:")))
            NSInvokeSelector(&view, SEL("showAllControls:"), {QVariant(false)});
        return;
    }
    // The controller receives the whole number and can tell sets such as 3 and 1027 apart; the
    // fallback below cannot.
    if (TellController(controller, "bookmarkShowControlSet:", controlSet))
        return;
    // The view's fallback looks at the lowest bit alone. 3 & 1 and 1027 & 1 are both 1, so all
    // rows of the table show both groups this way; an even set would hide them.
    const bool show = (controlSet & 1) != 0;
    for (const char* selector : {"showColorControls:", "showCustomizeControls:"}) {
        // Asked separately for the two selectors, so a view that answers just one of them still
        // gets that one.
        if (respondsToSelector(&view, SEL(selector)))
            NSInvokeSelector(&view, SEL(selector), {QVariant(show)});
    }
}

// Carries one entry from its settings name to the control: the row gives the control with its
// getter and setter, the text or the sum is written, and the control's action follows if asked
// for. Problems end this entry alone, and run goes on to the next.
void ApplyValue(const TessamoPresetValue& value, TessamoCamView& view, bool withAction)
{
    const tagParamMapItem* row = RowOf(value.name);
    // An unknown name is logged under the name itself, which points straight at the misspelled
    // table entry.
    if (!CocoaXVerifyText(row != nullptr, value.name))
        return;
    QObject* control = row->paramControl;
    if (control == nullptr)
        return; // a box that is not there: its values are messages to nil
    // Set passes the text on as a string, whether it stands for a number, a colour or a switch.
    QVariant argument = QString::fromLatin1(value.text);
    if (value.operation == TessamoPresetValue::Add) {
        // Read at this moment, so it is the value left by the reset and by the entries applied
        // before this one.
        const std::optional<double> current =
            ParamValueText::NumberFromValue(ParamMapping_GetValue(control, row->selGetValue));
        const std::optional<double> operand = ParamValueText::NumberFromText(value.text);
        // Replaces the string with a double. If the control reads 30 and the entry says "4", 34 is
        // written; if the control's value cannot be read as a number, it counts as 0 and 4 is
        // written.
        argument = current.value_or(0) + operand.value_or(0);
    }
    // Writing the value and sending the action are separate steps here, which is what lets run
    // write several values and report them once.
    ParamMapping_SetValue(control, row->selSetValue, argument);
    if (!withAction)
        return;
    // A mapped object that is not an NSControl, or a control without an action, has its value set
    // but sends nothing. The view is passed as the sender, so the action method must not expect to
    // find the changed control there.
    if (auto* sender = qobject_cast<NSControl*>(control); sender != nullptr && sender->action())
        NSApp->sendAction_to_from(sender->action(), sender->target(), &view);
}

} // namespace

namespace TessamoBuiltInPresets {

const std::vector<TessamoBuiltInPreset>& all()
{
    // Built on the first call and kept until the program ends. The vector is const and not changed
    // afterwards, so references to its rows and the pointers that find returns stay valid.
    static const std::vector<TessamoBuiltInPreset> table = MakeTable();
    return table;
}

// A linear search that compares the full selector name, with its trailing colon;
// "bookmarkSuperstars" without the colon finds nothing. The first matching row wins, so selectors
// in the table have to be unique.
const TessamoBuiltInPreset* find(const SEL& selector)
{
    for (const TessamoBuiltInPreset& preset : all()) {
        if (selector.name() == preset.selector)
            return &preset;
    }
    return nullptr;
}

// The map is sorted by display name and so loses the order of the table. Two rows with the same
// display name would leave just the later one, because insert replaces the value of an existing
// key.
QVariantMap displayNameToSelectorName()
{
    QVariantMap names;
    for (const TessamoBuiltInPreset& preset : all()) {
        // Rows without a display name are skipped here but remain reachable through find.
        if (preset.displayName != nullptr)
            names.insert(QString::fromUtf8(preset.displayName),
                         QString::fromLatin1(preset.selector));
    }
    return names;
}

// Runs a preset by its selector. False means that the selector is unknown or the view is null, and
// nothing has been touched; true means that the preset was run, even if single entries were
// skipped along the way.
bool perform(TessamoCamView* view, const SEL& selector, QObject* controller)
{
    const TessamoBuiltInPreset* preset = find(selector);
    // The preset is tested first, so for an unknown selector the view's check is not evaluated or
    // logged.
    if (!CocoaXVerifyText(preset != nullptr, " code : preset") ||
        !CocoaXVerifyText(view != nullptr, " code : cameraView"))
        return false;
    run(*view, *preset, controller);
    return true;
}

// Order of a run: take the locks, announce the preset, hide the control groups, reset, set the
// colour scheme, write the values, refresh the mask, assign the sliders and show the groups. The
// later steps build on the reset, so it cannot move behind any of them.
void run(TessamoCamView& view, const TessamoBuiltInPreset& preset, QObject* controller)
{
    // Declared first, so it is destroyed at the very end: the locks cover everything below,
    // including the last change to the control groups.
    PresetLocks locks(view);
    // Announced before any value changes. Rows without a display name are applied without this
    // notice.
    if (preset.displayName != nullptr)
        view.menuPresetSelected(SEL(preset.selector));
    // The cast gives null when the view has no controller or its controller is not a QObject;
    // ShowControlGroups then works through the view alone.
    if (controller == nullptr)
        controller = dynamic_cast<QObject*>(view.mAppController);
    ShowControlGroups(view, controller, true, 0);
    // Rows list just the settings they care about, so without the reset, values of the preset used
    // before would show through. Entries that add also take the reset value as their starting
    // point.
    view.resetAllControls(&view);

    // Written before the row's own values, so a colour that the row lists, such as the generator
    // fill of "70s Orange Was the New Pink", is written after the scheme and not before it. No
    // action is sent for it. The temporary string lives until the whole call has returned, so its
    // characters stay readable throughout.
    ApplyValue({"bookmark.colorscheme", TessamoPresetValue::Set,
                std::to_string(preset.colorScheme).c_str()},
               view, false);

    // The last value of each box goes with its control's action.
    std::map<std::string, std::size_t> lastOfBox;
    // Later entries overwrite earlier ones, which leaves the highest index per box. For "80s Space
    // Invader" that is 0 for "camera", 5 for "camera.mask" and 10 for "picture.mask", so eleven
    // values cause at most three actions. Entries of a box need not stand together.
    for (std::size_t i = 0; i < preset.values.size(); ++i)
        lastOfBox[BoxOf(preset.values[i].name)] = i;
    bool cameraMask = false;
    for (std::size_t i = 0; i < preset.values.size(); ++i) {
        const std::string box = BoxOf(preset.values[i].name);
        // Stays true once a camera mask value has been seen. Values of "picture.mask" do not set
        // it.
        cameraMask = cameraMask || box == "camera.mask";
        // The first loop has entered all boxes of this row, so the lookup with [] finds an
        // existing index and adds nothing.
        ApplyValue(preset.values[i], view, lastOfBox[box] == i);
    }
    // Done once after all values are in, so the mask is rebuilt from the complete set and not from
    // a half-written one. Rows without camera mask values, such as the photo presets, skip both
    // steps.
    if (cameraMask) {
        // Comes before the image processing update, so that the update meets the new mask. Without
        // a mask object just this step is left out.
        if (view.mVideoMaskReference != nullptr)
            view.mVideoMaskReference->updateMaskContext();
        view.updateVideoImageProcessing();
    }

    for (int slider = 0; slider < 3; ++slider) {
        // A null slot leaves that slider as it is at this point: "SciFi Neo And the Architect"
        // assigns sliders 0 and 1 and leaves 2 alone. A slider may name a setting that the row
        // does not list, such as the gamma in the comic presets.
        if (preset.userSliders[slider] != nullptr)
            view.setUserSliderParam(slider, QString::fromLatin1(preset.userSliders[slider]));
    }
    // Shown last, when values and sliders are already in place, so the groups reappear with their
    // final contents.
    ShowControlGroups(view, controller, false, preset.controlSet);
}

} // namespace TessamoBuiltInPresets
