/*
 * Defines the menu selector groups and registers them during static initialisation. Each group
 * points to an array of rows, one per menu action, that ends with a row whose name is null. The
 * order of definitions matters: objects in one source file are initialised from top to bottom, so
 * the rows come first, then the groups that point to them, then the registration that uses both.
 * AppSelectorGroups gives callers the same list that was registered.
 */
#include "app/AppSelectorGroups.h"

namespace {

tagNSUISelectorItem sSnapshotOptionsRows[] = {
    {"menuCameraSnapshotModeNormal:", SEL()},
    {"menuCameraSnapshotModeTimed3s:", SEL()},
    {"menuCameraSnapshotModeContinuous:", SEL()},
    {nullptr, SEL()},
};

// Off and sixteen grids. A grid and its transpose are separate rows, such as 3x2 and 2x3.
tagNSUISelectorItem sActionSamplerRows[] = {
    {"menuCamera_ActionSampler_Off:", SEL()}, {"menuCamera_ActionSampler_2x2:", SEL()},
    {"menuCamera_ActionSampler_3x3:", SEL()}, {"menuCamera_ActionSampler_4x4:", SEL()},
    {"menuCamera_ActionSampler_5x5:", SEL()}, {"menuCamera_ActionSampler_1x2:", SEL()},
    {"menuCamera_ActionSampler_2x1:", SEL()}, {"menuCamera_ActionSampler_1x3:", SEL()},
    {"menuCamera_ActionSampler_3x1:", SEL()}, {"menuCamera_ActionSampler_1x4:", SEL()},
    {"menuCamera_ActionSampler_4x1:", SEL()}, {"menuCamera_ActionSampler_1x5:", SEL()},
    {"menuCamera_ActionSampler_5x1:", SEL()}, {"menuCamera_ActionSampler_3x2:", SEL()},
    {"menuCamera_ActionSampler_4x2:", SEL()}, {"menuCamera_ActionSampler_2x4:", SEL()},
    {"menuCamera_ActionSampler_2x3:", SEL()}, {nullptr, SEL()},
};

// The number alone does not identify a row: 01, 02, 04 and 08 occur with both the fpm and the fps
// suffix.
tagNSUISelectorItem sFrameSpeedRows[] = {
    {"menuCamera_00_fps:", SEL()}, {"menuCamera_01_fpm:", SEL()}, {"menuCamera_02_fpm:", SEL()},
    {"menuCamera_04_fpm:", SEL()}, {"menuCamera_08_fpm:", SEL()}, {"menuCamera_01_fps:", SEL()},
    {"menuCamera_02_fps:", SEL()}, {"menuCamera_04_fps:", SEL()}, {"menuCamera_08_fps:", SEL()},
    {"menuCamera_12_fps:", SEL()}, {"menuCamera_15_fps:", SEL()}, {"menuCamera_24_fps:", SEL()},
    {"menuCamera_25_fps:", SEL()}, {"menuCamera_30_fps:", SEL()}, {nullptr, SEL()},
};

// The group is exclusive, so the horizontal and the vertical flip cannot both be the choice.
tagNSUISelectorItem sCameraOrientationRows[] = {
    {"menuCameraFlipHorizontal:", SEL()},
    {"menuCameraFlipVertical:", SEL()},
    {"menuCameraFlippedNOT:", SEL()},
    {nullptr, SEL()},
};

tagNSUISelectorItem sFrameDimensionsRows[] = {
    {"menuFrameSize640x480:", SEL()},
    {"menuFrameSize480x360:", SEL()},
    {"menuFrameSize320x240:", SEL()},
    {"menuFrameSize800x600:", SEL()},
    {"menuFrameSize1024x768:", SEL()},
    {"menuFrameSize1280x960:", SEL()},
    {nullptr, SEL()},
};

tagNSUISelectorItem sFrameOrientationRows[] = {
    {"menuFrameLandscape:", SEL()},
    {"menuFramePortrait:", SEL()},
    {nullptr, SEL()},
};

tagNSUISelectorItem sViewControlsRows[] = {
    {"menuViewColorSchemeControls:", SEL()},
    {"menuViewCustomizeControls:", SEL()},
    {nullptr, SEL()},
};

} // namespace

tagNSUISelectorGroup CameraSnapshotOptionsGroup{true, "CameraSnapshotOptionsGroup",
                                                sSnapshotOptionsRows};
tagNSUISelectorGroup CameraActionSamplerGroup{true, "CameraActionSamplerGroup", sActionSamplerRows};
tagNSUISelectorGroup CameraFrameSpeedGroup{true, "CameraFrameSpeedGroup", sFrameSpeedRows};
tagNSUISelectorGroup CameraOrientationGroup{true, "CameraOrientationGroup", sCameraOrientationRows};
tagNSUISelectorGroup FrameDimensionsGroup{true, "FrameDimensionsGroup", sFrameDimensionsRows};
tagNSUISelectorGroup FrameOrientationGroup{true, "FrameOrientationGroup", sFrameOrientationRows};
// The false makes these rows independent check boxes; the true in the groups above makes their
// rows one choice.
tagNSUISelectorGroup ViewControlsGroup{false, "ViewControlsGroup", sViewControlsRows};

namespace {

const tagNSUISelectorGroup* const sAllGroups[] = {
    &CameraSnapshotOptionsGroup, &CameraActionSamplerGroup, &CameraFrameSpeedGroup,
    &CameraOrientationGroup,     &FrameDimensionsGroup,     &FrameOrientationGroup,
    &ViewControlsGroup,
};

// The flag is never read; it exists so that its initialiser registers the groups. The const_cast
// is allowed because the groups themselves are defined without const and only the list adds it.
[[maybe_unused]] const bool sGroupsRegistered = [] {
    for (const tagNSUISelectorGroup* group : sAllGroups)
        NSUISelectorGroupRegister(*const_cast<tagNSUISelectorGroup*>(group));
    return true;
}();

} // namespace

const tagNSUISelectorGroup* const* AppSelectorGroups(int& count)
{
    // Taken from the array, so a group added to sAllGroups is registered and counted with no other
    // change.
    count = static_cast<int>(std::size(sAllGroups));
    return sAllGroups;
}
