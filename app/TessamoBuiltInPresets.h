// The built-in designs: one table of presets, each a colour scheme, a list of settings values
// (setting name, operation, text), three user sliders and a control set, applied to the camera
// view's controls through the settings tables' value forms (the same forms a design code goes
// through), so a preset leaves the controls exactly as the design code of the same values would.
//
// Running a preset (TessamoBuiltInPresets::perform):
//  1. the colour wells' class-wide colour lock follows the view's colorControlsLocked; with it
//     on, colours and the scheme stay the user's while the alphas of "rgba" values still apply;
//  2. the view's paint lock is taken;
//  3. a preset with a display name tells the view menuPresetSelected: with its own selector,
//     so the design browser shows it;
//  4. the controller's "bookmarkShowAllControls:" NO, then the view's resetAllControls:;
//  5. the colour scheme, through "bookmark.colorscheme";
//  6. the values, in table order, without their controls' actions, except the last value of
//     each box, whose control's action is sent with the view as the sender so the box reports
//     the change once. An operation Add adds the number to the control's current value;
//  7. after camera-mask values, the camera mask's updateMaskContext and the view's
//     updateVideoImageProcessing;
//  8. user sliders 0 to 2 attached by setting name (3 to 5 stay as the reset left them);
//  9. the controller's "bookmarkShowControlSet:" with the preset's set;
// 10. the paint lock released (one repaint) and the colour lock off, on every path.
// The controller is the one given, else the view's application controller (mAppController);
// without one, or one that does not answer, the controller steps go to the view's own
// showAllControls: / showColorControls: / showCustomizeControls:. A missing control skips its
// value.
//
// Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class TessamoCamView;

struct TessamoPresetValue {
    enum Operation { Set, Add };
    const char* name;    // settings name ("camera.image.posterize.level")
    Operation operation; // Set: the text as the control's value form reads it; Add: plus it
    const char* text;    // "8", "0.55", "rgb(0.1,0.1,0.1)", "rgba(1.0,1.0,1.0,0.9)"
};

struct TessamoBuiltInPreset {
    const char* selector;    // "bookmarkBasicPosterize:"
    const char* displayName; // null: offered by no panel
    int colorScheme;
    std::vector<TessamoPresetValue> values;
    const char* userSliders[3]; // settings names; null leaves the slider detached
    int controlSet;             // 3, or 1027; bit 0 shows both control groups
};

namespace TessamoBuiltInPresets {

// Every preset, named or not, in a fixed order.
const std::vector<TessamoBuiltInPreset>& all();
// The preset run by that selector; null when there is none.
const TessamoBuiltInPreset* find(const SEL& selector);
// Display name -> method name of every preset with a display name (31 rows).
QVariantMap displayNameToSelectorName();

// Runs the preset of `selector` on `view` (see the file comment); `controller` is the
// application controller, or null. False (logged) for an unknown selector or a null view.
bool perform(TessamoCamView* view, const SEL& selector, QObject* controller = nullptr);
// The same for a preset row.
void run(TessamoCamView& view, const TessamoBuiltInPreset& preset, QObject* controller = nullptr);

} // namespace TessamoBuiltInPresets
