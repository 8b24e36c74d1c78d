// The menu selector groups of the application's menus: which menu items act as one choice (or
// as check boxes), and under which user-defaults keys the choices are kept across launches.
// The rows are filled from their names before main runs. AppController restores and saves
// them; its menu actions keep their check marks.
#pragma once

#include "CocoaX/NSUISelectorGroup.h"

// Exclusive: normal, timed 3 s, continuous.
extern tagNSUISelectorGroup CameraSnapshotOptionsGroup;
// Exclusive, not kept: the action sampler's grids.
extern tagNSUISelectorGroup CameraActionSamplerGroup;
// Exclusive: the camera frame rates, from "as fast as it comes" to 30 per second.
extern tagNSUISelectorGroup CameraFrameSpeedGroup;
// Exclusive: the camera mirror.
extern tagNSUISelectorGroup CameraOrientationGroup;
// Exclusive: the camera frame sizes.
extern tagNSUISelectorGroup FrameDimensionsGroup;
// Exclusive: landscape or portrait frames.
extern tagNSUISelectorGroup FrameOrientationGroup;
// Toggle: the colour-scheme and customise control groups shown.
extern tagNSUISelectorGroup ViewControlsGroup;

// Every group above, in the order of this list.
const tagNSUISelectorGroup* const* AppSelectorGroups(int& count);
