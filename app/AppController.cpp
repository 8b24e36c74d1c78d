/*
 * Connects the menus to the camera view: a handler updates the check mark in its selector group,
 * then passes the matching value to the view. The menus also hold state, since control visibility
 * and the mirror type are read back from their check marks, so a mark has to be set before the
 * method that reads it runs. Frame changes go through one build routine that records size and
 * orientation, sizes the window and begins a grab; a rebuild wraps it in ending the old grab and
 * carrying the last frame across. Files reach the view as a URL sent with a selector.
 */
#include "app/AppController.h"

#include "app/AppSelectorGroups.h"
#include "app/TessamoBrowsePanel.h"
#include "app/TessamoCamView.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSOpenPanel.h"
#include "AppKit/NSWindow.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSUserDefaults.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "CocoaX/NSUISelectorGroup.h"
#include "CocoaX/NSUIVideoFrameWindow.h"
#include "CocoaX/PDFSkinWindow.h"
#include "CoreX/CoreUserFolder.h"

#include <string>

namespace {

// The quick-save folder's POSIX path, as set at start-up.
std::string sUserPictureTessamoPath;

// The number of chrome points the window's title bar takes above its frame on a desktop with a
// window manager; the fitted picture leaves room for it.
constexpr CGFloat kTitleBarAllowance = 24;

// Gives null for a null sender as well as for an object that is not a menu item, so callers can
// use one test for both.
NSMenuItem* AsMenuItem(QObject* sender)
{
    return qobject_cast<NSMenuItem*>(sender);
}

// The item's action has a receiver: its target when set, else someone along the responder
// chain, as the menu's automatic enabling decides.
bool ItemIsAnswered(NSMenuItem* item)
{
    // An explicit target is asked on its own: when it does not implement the action the item
    // counts as unanswered, and the responder chain is not tried.
    if (item->target() != nullptr)
        return respondsToSelector(item->target(), item->action());
    return NSApp->targetForAction_to_from(item->action(), nullptr, item) != nullptr;
}

// The group member a stored exclusive choice names: by selector name, else by title.
NSMenuItem* StoredItem(NSMenu* menu, const tagNSUISelectorGroup& group, const QString& stored)
{
    const QByteArray text = stored.toUtf8();
    // The selector reading wins. Once the stored text resolves to a selector of the group, titles
    // are not compared, even if no item in this menu carries that selector.
    const SEL selector = group.SelectorFromName(text.constData());
    if (!selector.isNull())
        return NSMenu_firstMenuItemWithSelector(menu, selector, group);
    // Titles are compared exactly and only among members of the group, so an item of another group
    // in the same menu with the same title is passed over.
    for (NSMenuItem* item : menu->itemArray()) {
        if (group.IsMember(item->action()) && item->title() == stored)
            return item;
    }
    return nullptr;
}

} // namespace

AppController::AppController(QObject* parent) : AppControllerBase(parent)
{
    CoreVerify(import_NSUISelectorGroup());
    CoreVerify(import_PDFSkinWindow());
}

AppController::~AppController() = default;

// ---- Start-up and quit ----

void AppController::awakeFromNib()
{
    // The folder and image type are set only when the quick-save import succeeds. If the folder
    // path cannot be had, the stored path keeps its earlier value but the PNG type is still set.
    if (import_NSBitmapImageRep_QuickSaveFile()) {
        const CoreUserFolder folder(kQuickSaveSubfolder, kPictureDocumentsFolderType, kUserDomain);
        CoreUnixPath path;
        if (CoreVerify(folder.GetUnixPath(path))) {
            sUserPictureTessamoPath = static_cast<const char*>(path);
            // The pointer is taken from the static string, not from the local path object, so it
            // stays valid after this block ends for as long as the string is not assigned again.
            CoreVerify(setQuickSaveFolderUnixPathUTF8(sUserPictureTessamoPath.c_str()));
        }
        setQuikSaveImageType(QuikSaveImageType_PNG);
    } else {
        CocoaXVerifyText(false, " code : import_NSBitmapImageRep_QuickSaveFile()");
    }

    // The About item carries the product and its version.
    if (_menuItemAboutApp != nullptr)
        _menuItemAboutApp->setTitle(
            QStringLiteral("About %1 %2").arg(QLatin1String(kProductName), kVersionText));

    // The menus are restored before anything reads them: the reflect step below takes the control
    // toggles from the View menu, and the build takes the mirror type from the Camera menu. Moving
    // either step above the restores would apply the check marks from before the restore.
    if (mViewMenu != nullptr)
        NSMenu_restoreToggleSelectorGroupPreferences(mViewMenu, ViewControlsGroup, false);
    if (mCameraMenu != nullptr) {
        restoreActionGroup(mCameraMenu, FrameOrientationGroup);
        // The mirror group is restored without its action, unlike the groups that go through
        // restoreActionGroup. Its check mark is enough, because the build at the end of this
        // method reads it through currentCameraMirrorTypeFromMenu.
        NSMenu_restoreMutexSelectorGroupPreferences(mCameraMenu, CameraOrientationGroup, false);
    }
    // With nothing usable stored, the group falls to 480x360. Its queued action arrives after the
    // build below, so a view built at 640x480 is then rebuilt at 480x360, while a view already at
    // the chosen size is left alone by menuFrameSize.
    if (mFrameSizeMenu != nullptr)
        restoreActionGroup(mFrameSizeMenu, FrameDimensionsGroup, SEL("menuFrameSize480x360:"));
    if (mFrameSpeedMenu != nullptr)
        restoreActionGroup(mFrameSpeedMenu, CameraFrameSpeedGroup);
    if (CoreVerifyNil(mSnapshotOptionsMenu))
        restoreActionGroup(mSnapshotOptionsMenu, CameraSnapshotOptionsGroup);

    startupReflectViewMenuStateToWindowControls();

    // These values last only when there is no camera view; otherwise the build below overwrites
    // them with the size of the view's bounds.
    mFrameSize = NSSize{640, 480};
    mFramePortrait = false;
    if (!CoreVerifyNil(cameraView))
        return;
    buildDecompressionForFrameSize_inPortraitMode(cameraView->bounds().size, false);
}

// Checks the stored choice first and then leaves the restoring itself to the selector-group
// function. A null stored string, or one that matches no item of the menu, goes to that function
// untouched.
void AppController::restoreActionGroup(NSMenu* menu, const tagNSUISelectorGroup& group,
                                       const SEL& defaultSelector)
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const QString key = QString::fromUtf8(group.Name);
    const QString stored = defaults->stringForKey(key);
    if (!stored.isNull()) {
        NSMenuItem* item = StoredItem(menu, group, stored);
        if (item != nullptr && !ItemIsAnswered(item)) {
            // The entry is disabled: restoring it would check an item nobody can choose and
            // queue an action nobody runs. Restore as though nothing were stored.
            CoreMachDebugLog("AppController: group %s falls back from \"%s\", which nothing "
                             "answers\n",
                             group.Name, stored.toUtf8().constData());
            // The key has to go before the restore call below, which works from the same
            // preferences and would otherwise find the unanswered choice again.
            defaults->removeObjectForKey(key);
        }
    }
    NSMenu_restoreMutexSelectorGroupPreferences(menu, group, true, defaultSelector);
}

void AppController::applicationDidFinishLaunching(QObject* notification)
{
    // The colorizer hears of the launch through the view that holds it, and it is asked first
    // whether it implements the selector, so one without the method is passed over.
    if (cameraView != nullptr && cameraView->mColorizer != nullptr) {
        const SEL selector("applicationDidFinishLaunching:");
        if (respondsToSelector(cameraView->mColorizer, selector))
            NSInvokeSelector(cameraView->mColorizer, selector, {notification});
    }
    if (CoreVerifyNil(cameraWindow))
        cameraWindow->orderFront(this);
}

// Ends the running grab and then writes the menu choices to the defaults. The saving stands
// outside the grab test, so a choice changed between two calls is still stored by the later one.
void AppController::applicationWillTerminate(QObject*)
{
    // The delegate tells the controller twice; the grab ends once.
    if (CoreVerifyNil(cameraView) && !mGrabEndedForQuit) {
        // beginGrab clears this flag, so a grab begun between two quit notifications would be
        // ended by the second one.
        mGrabEndedForQuit = true;
        endGrab();
    }
    saveGroup(mViewMenu, ViewControlsGroup, "mViewMenu");
    saveGroup(mCameraMenu, FrameOrientationGroup, "mCameraMenu");
    saveGroup(mCameraMenu, CameraOrientationGroup, "mCameraMenu");
    saveGroup(mFrameSizeMenu, FrameDimensionsGroup, "mFrameSizeMenu");
    saveGroup(mFrameSpeedMenu, CameraFrameSpeedGroup, "mFrameSpeedMenu");
    saveGroup(mSnapshotOptionsMenu, CameraSnapshotOptionsGroup, "mSnapshotOptionsMenu");
    NSUserDefaults::standardUserDefaults()->synchronize();
}

// The menu's name is passed along so that the report of a missing outlet says which one it was;
// the groups of the other menus are still saved.
void AppController::saveGroup(NSMenu* menu, const tagNSUISelectorGroup& group, const char* menuName)
{
    if (!CocoaXVerifyText(menu != nullptr, menuName))
        return;
    NSMenu_saveSelectorGroupPreferences(menu, group);
}

void AppController::startupReflectViewMenuStateToWindowControls()
{
    updateViewControlsFromMenuState();
}

// The result comes up through openStillPictureFilePath, so it is false both for a file that does
// not decode and for a picture the view turned down.
bool AppController::openFile(const QString& path)
{
    return openStillPictureFilePath(path);
}

bool AppController::openFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    return openFile(paths.first());
}

// Hands out a pointer to a member of this controller, so the caller must not delete it or keep it
// beyond the controller's life. The cast is needed because this method is const while the outlet's
// method is not; the forwarder itself reads the controller through a const reference.
TSPresetsBrowserOutlet* AppController::browsePresetsPanel() const
{
    if (qobject_cast<TessamoBrowsePanel*>(mBrowsePresetsPanel.data()) == nullptr)
        return nullptr;
    return const_cast<BrowserForwarder*>(&mBrowserForwarder);
}

void AppController::BrowserForwarder::menuSelectedDesignWithSelector(const SEL& selector)
{
    // The panel is looked up again on each call, because it may have been destroyed after the
    // forwarder was handed out. The QPointer is then null and the choice is dropped.
    if (auto* browser = qobject_cast<TessamoBrowsePanel*>(mController.mBrowsePresetsPanel.data()))
        browser->menuSelectedDesignWithSelector(selector);
}

void AppController::orderFrontTessamoAboutPanel(QObject* sender)
{
    if (!CoreVerifyNil(aboutPanelTessamo))
        return;
    aboutPanelTessamo->setLevel(CGWindowLevelForKey(kCGFloatingWindowLevelKey));
    aboutPanelTessamo->makeKeyAndOrderFront(sender);
}

// ---- File and Edit ----

void AppController::menuFileNew(QObject* sender)
{
    if (CoreVerifyNil(cameraView))
        cameraView->resetAllControls(sender);
}

void AppController::menuFileSnapPicture(QObject* sender)
{
    menuCameraSnapshotBeginNow(sender);
}

void AppController::menuEditCopyPictureCodes(QObject* sender)
{
    if (CoreVerifyNil(cameraView))
        cameraView->copyDesignToClipboard(sender);
}

void AppController::menuEditCopyCodes(QObject* sender)
{
    if (CoreVerifyNil(cameraView))
        cameraView->copyCodesToClipboard(sender);
}

// ---- View ----

void AppController::menuViewColorSchemeControls(QObject* sender)
{
    if (!CocoaXVerifyText(AsMenuItem(sender) != nullptr, "sender"))
        return;
    // The toggle has to change before the update below, which reads the new state back from the
    // menu instead of being told it.
    NSMenuItem_selectSelfFromSelectorGroup(sender, ViewControlsGroup);
    updateViewColorControlsFromMenuState();
}

void AppController::menuViewCustomizeControls(QObject* sender)
{
    if (!CocoaXVerifyText(AsMenuItem(sender) != nullptr, "sender"))
        return;
    NSMenuItem_selectSelfFromSelectorGroup(sender, ViewControlsGroup);
    updateViewCustomizeFromMenuState();
}

void AppController::menuViewAllControls(QObject*)
{
    viewAllWithShowControls(true);
}

void AppController::menuViewNoneControls(QObject*)
{
    viewAllWithShowControls(false);
}

// Sets the group's toggles and the view side by side, without reading the menu back. Because of
// that, the view still follows when the View menu is missing.
void AppController::viewAllWithShowControls(bool show)
{
    if (mViewMenu != nullptr)
        NSMenu_setGroupToggleState(mViewMenu, show, ViewControlsGroup);
    if (CoreVerifyNil(cameraView))
        cameraView->showAllControls(show);
}

void AppController::updateViewColorControlsFromMenuState()
{
    const bool on = NSMenu_isMenuItemToggleOn(mViewMenu, SEL("menuViewColorSchemeControls:"),
                                              ViewControlsGroup);
    if (CoreVerifyNil(cameraView))
        cameraView->showColorControls(on);
}

void AppController::updateViewCustomizeFromMenuState()
{
    const bool on =
        NSMenu_isMenuItemToggleOn(mViewMenu, SEL("menuViewCustomizeControls:"), ViewControlsGroup);
    if (CoreVerifyNil(cameraView))
        cameraView->showCustomizeControls(on);
}

void AppController::updateViewControlsFromMenuState()
{
    // Testing the view here first means that a missing one is reported once, not by each of the
    // two updates below.
    if (!CoreVerifyNil(cameraView))
        return;
    updateViewColorControlsFromMenuState();
    updateViewCustomizeFromMenuState();
}

// Writes the toggle and then lets the menu-driven update act on it, so a call from code takes the
// same path as a click and the check mark agrees with what is shown.
void AppController::showColorControls(bool show)
{
    NSMenu_setMenuItemToggle(mViewMenu, SEL("menuViewColorSchemeControls:"), show,
                             ViewControlsGroup);
    updateViewColorControlsFromMenuState();
}

void AppController::showCustomizeControls(bool show)
{
    NSMenu_setMenuItemToggle(mViewMenu, SEL("menuViewCustomizeControls:"), show, ViewControlsGroup);
    updateViewCustomizeFromMenuState();
}

void AppController::bookmarkShowAllControls(bool show)
{
    viewAllWithShowControls(show);
}

void AppController::bookmarkShowControlSet(int controlSet)
{
    // Only the lowest bit counts: 3 shows both control groups, while 2 hides both.
    const bool show = (controlSet & 1) != 0;
    showColorControls(show);
    showCustomizeControls(show);
}

void AppController::menuResetAllControls(QObject* sender)
{
    if (CoreVerifyNil(cameraView))
        cameraView->resetAllControls(sender);
}

void AppController::menuWindowShowCamera(QObject* sender)
{
    if (CoreVerifyNil(cameraWindow))
        cameraWindow->makeKeyAndOrderFront(sender);
}

// ---- Picture source ----

void AppController::setVideoSource(int source, QObject* sender)
{
    if (!CoreVerifyNil(cameraView))
        return;
    cameraView->videoSourceSet(source);
    cameraView->videoSourceChanged(sender);
}

void AppController::menuCameraModePlay(QObject* sender)
{
    setVideoSource(2, sender);
}

void AppController::menuCameraModePause(QObject* sender)
{
    setVideoSource(1, sender);
}

void AppController::menuCameraModeStillPicture(QObject* sender)
{
    // While the view still holds its default still image there is no chosen picture to show, so
    // the open panel is offered instead. In that case the source is not switched here; that is
    // left to the view's handling of the chosen URL.
    if (cameraView != nullptr && cameraView->isDefaultStillPictureImage()) {
        menuCameraOpenStillPicture(sender);
        return;
    }
    setVideoSource(0, sender);
}

void AppController::menuCameraOpenStillPicture(QObject* sender)
{
    fileOpenPanelPerformTargetURL_performWithTarget_withSelector(
        sender, cameraView, SEL("videoSourceOpenStillPictureURL:"));
}

void AppController::menuCameraOpenBackgroundPicture(QObject* sender)
{
    fileOpenPanelPerformTargetURL_performWithTarget_withSelector(
        sender, cameraView, SEL("backgroundOpenStillPictureURL:"));
}

// The decoded image serves only as a test and is dropped; the view is given the file's URL, not
// the image. The path is checked for being empty first, so no decode is tried for it.
bool AppController::openStillPictureFilePath(const QString& path)
{
    // The answer comes from the decode: a file that is not a picture (or cannot be read) is
    // refused before the view sees it.
    if (path.isEmpty() || NSImage::imageWithContentsOfFile(path) == nullptr) {
        CoreMachDebugLog("AppController: \"%s\" is not a picture that can be opened\n",
                         path.toUtf8().constData());
        return false;
    }
    return performActionOnURL_performWithTarget_withSelector(
        path, cameraView, SEL("videoSourceOpenStillPictureURL:"));
}

void AppController::menuCameraModeStockPhoto_SP1(QObject* sender)
{
    cameraModeStockPhotoNamed_imageNamed(sender, QStringLiteral("SP1-640x480"));
}

void AppController::menuCameraModeStockPhoto_SP2(QObject* sender)
{
    cameraModeStockPhotoNamed_imageNamed(sender, QStringLiteral("SP2-640x480"));
}

void AppController::menuCameraModeStockPhoto_SP3(QObject* sender)
{
    cameraModeStockPhotoNamed_imageNamed(sender, QStringLiteral("SP3-640x480"));
}

void AppController::menuCameraModeStockPhoto_SP4(QObject* sender)
{
    cameraModeStockPhotoNamed_imageNamed(sender, QStringLiteral("SP4-640x480"));
}

void AppController::menuCameraModeStockPhoto_SP5(QObject* sender)
{
    cameraModeStockPhotoNamed_imageNamed(sender, QStringLiteral("SP5-640x480"));
}

void AppController::cameraModeStockPhotoNamed_imageNamed(QObject* sender, const QString& name)
{
    // The named image has to be in place before the still mode is chosen, because
    // menuCameraModeStillPicture asks the view whether it still has its default image and would
    // open the file panel if so.
    if (CoreVerifyNil(cameraView))
        cameraView->cameraSetSourceImageNamed(name);
    menuCameraModeStillPicture(sender);
}

void AppController::menuCameraSelectNext(QObject* sender)
{
    if (CoreVerifyNil(cameraView))
        cameraView->cameraSwitchToNextDevice(sender);
}

void AppController::menuCameraSelectPrev(QObject* sender)
{
    if (CoreVerifyNil(cameraView))
        cameraView->cameraSwitchToPrevDevice(sender);
}

// ---- Camera mirror ----

void AppController::selectMirror(QObject* sender, int mirrorType)
{
    // A sender that is not a menu item changes nothing at all, neither check mark nor mirror. The
    // mark matters beyond display: each build reads the mirror type back from it, so a mirror set
    // on the view alone would be lost at the next build.
    if (!CocoaXVerifyText(AsMenuItem(sender) != nullptr, "sender"))
        return;
    NSMenuItem_selectSelfFromSelectorGroup(sender, CameraOrientationGroup);
    if (CoreVerifyNil(cameraView))
        cameraView->cameraSetMirrorType(mirrorType);
}

void AppController::menuCameraFlipHorizontal(QObject* sender)
{
    selectMirror(sender, 1);
}

void AppController::menuCameraFlipVertical(QObject* sender)
{
    selectMirror(sender, 2);
}

void AppController::menuCameraFlippedNOT(QObject* sender)
{
    selectMirror(sender, 0);
}

int AppController::currentCameraMirrorTypeFromMenu() const
{
    // Compares selectors, so renaming one of the flip handlers means changing the string here as
    // well; a selector that no longer matches would silently read as horizontal.
    const SEL selected = NSMenu_selectedMenuItemSelector(mCameraMenu, CameraOrientationGroup);
    if (selected == SEL("menuCameraFlipVertical:"))
        return 2;
    if (selected == SEL("menuCameraFlippedNOT:"))
        return 0;
    return 1;
}

// ---- Frame rate ----

void AppController::setFramesPerSecond(QObject* sender, double framesPerSec)
{
    if (CoreVerifyNil(cameraView))
        cameraView->setCameraFramesPerSec(framesPerSec);
    if (AsMenuItem(sender) != nullptr)
        NSMenuItem_selectSelfFromSelectorGroup(sender, CameraFrameSpeedGroup);
}

void AppController::menuCamera_00_fps(QObject* sender)
{
    setFramesPerSecond(sender, 0);
}

void AppController::menuCamera_01_fpm(QObject* sender)
{
    // Per-minute rates are turned into frames per second: 1 per minute is 1/60, about 0.0167, and
    // 4 per minute is 4/60, or one frame every 15 seconds. The divisions use doubles; with
    // integers they would give 0.
    setFramesPerSecond(sender, 1.0 / 60.0);
}

void AppController::menuCamera_02_fpm(QObject* sender)
{
    setFramesPerSecond(sender, 2.0 / 60.0);
}

void AppController::menuCamera_04_fpm(QObject* sender)
{
    setFramesPerSecond(sender, 4.0 / 60.0);
}

void AppController::menuCamera_08_fpm(QObject* sender)
{
    setFramesPerSecond(sender, 8.0 / 60.0);
}

void AppController::menuCamera_01_fps(QObject* sender)
{
    setFramesPerSecond(sender, 1);
}

void AppController::menuCamera_02_fps(QObject* sender)
{
    setFramesPerSecond(sender, 2);
}

void AppController::menuCamera_04_fps(QObject* sender)
{
    setFramesPerSecond(sender, 4);
}

void AppController::menuCamera_08_fps(QObject* sender)
{
    setFramesPerSecond(sender, 8);
}

void AppController::menuCamera_12_fps(QObject* sender)
{
    setFramesPerSecond(sender, 12);
}

void AppController::menuCamera_15_fps(QObject* sender)
{
    setFramesPerSecond(sender, 15);
}

void AppController::menuCamera_24_fps(QObject* sender)
{
    setFramesPerSecond(sender, 24);
}

void AppController::menuCamera_25_fps(QObject* sender)
{
    setFramesPerSecond(sender, 25);
}

void AppController::menuCamera_30_fps(QObject* sender)
{
    setFramesPerSecond(sender, 30);
}

// ---- Frame size and orientation ----

void AppController::selectFrameSize(QObject* sender, NSSize size)
{
    // The mark is set even when the size turns out to be the current one, in which case
    // menuFrameSize returns without touching the grab.
    menuSelectFrameSize(sender);
    menuFrameSize(size);
}

void AppController::menuFrameSize800x600(QObject* sender)
{
    selectFrameSize(sender, NSSize{800, 600});
}

void AppController::menuFrameSize640x480(QObject* sender)
{
    selectFrameSize(sender, NSSize{640, 480});
}

void AppController::menuFrameSize480x360(QObject* sender)
{
    selectFrameSize(sender, NSSize{480, 360});
}

void AppController::menuFrameSize320x240(QObject* sender)
{
    selectFrameSize(sender, NSSize{320, 240});
}

void AppController::menuSelectFrameSize(QObject* sender)
{
    if (AsMenuItem(sender) != nullptr)
        NSMenuItem_selectSelfFromSelectorGroup(sender, FrameDimensionsGroup);
}

void AppController::menuFrameSize(NSSize size)
{
    // Skips the costly end and begin of a grab when nothing changes. An exact comparison works
    // here because the menu sizes are whole numbers; the orientation is passed on as it stands.
    if (size.width == mFrameSize.width && size.height == mFrameSize.height)
        return;
    rebuildDecompressionForFrameSize_inPortraitMode(size, mFramePortrait);
}

void AppController::menuFramePortrait(QObject*)
{
    // The guard reads the recorded orientation, not the check marks. The two marks are set by hand
    // here, and mFramePortrait itself changes later, inside the build.
    if (mFramePortrait)
        return;
    if (mMenuItemPortrait != nullptr)
        mMenuItemPortrait->setState(NSOnState);
    if (mMenuItemLandscape != nullptr)
        mMenuItemLandscape->setState(NSOffState);
    rebuildDecompressionForFrameSize_inPortraitMode(mFrameSize, true);
}

void AppController::menuFrameLandscape(QObject*)
{
    if (!mFramePortrait)
        return;
    if (mMenuItemLandscape != nullptr)
        mMenuItemLandscape->setState(NSOnState);
    if (mMenuItemPortrait != nullptr)
        mMenuItemPortrait->setState(NSOffState);
    rebuildDecompressionForFrameSize_inPortraitMode(mFrameSize, false);
}

// Needs a camera view that the caller has already checked. The count rises before the view is
// asked, so it counts attempts, including those where the view returns an error.
void AppController::beginGrab(NSSize size, bool portrait)
{
    ++mGrabBeginCount;
    mGrabEndedForQuit = false;
    CoreVerifyOSErr(cameraView->cameraBeginSequenceGrabWithRect(NSRect{{0, 0}, size}, portrait));
}

void AppController::endGrab()
{
    // Like beginGrab, this does not test the view; both callers do so beforehand.
    ++mGrabEndCount;
    cameraView->cameraEndSequenceGrab();
}

// Begins a grab without ending one, so while a grab is running use
// rebuildDecompressionForFrameSize_inPortraitMode instead. The full size is recorded, set as the
// view's bounds and used for the grab; only the window gets the size fitted to the screen.
void AppController::buildDecompressionForFrameSize_inPortraitMode(NSSize size, bool portrait)
{
    mFrameSize = size;
    mFramePortrait = portrait;
    const NSSize fitted = maximumViewBoundsForCurrentScreen(size);
    // False keeps width and height as they are, so the window has the same shape in both
    // orientations; the portrait flag is passed to the grab alone.
    resizeFrameForCameraViewSize_inPortraitMode(fitted, false);
    if (!CoreVerifyNil(cameraView))
        return;
    // The view keeps drawing in frame coordinates whatever size the window gives it.
    cameraView->setBounds(NSRect{{0, 0}, size});
    // The mirror is set from the menu before the grab begins, so the grab starts with the mirror
    // type the Camera menu shows.
    cameraView->cameraSetMirrorType(currentCameraMirrorTypeFromMenu());
    beginGrab(size, portrait);
}

// Changes size or orientation while a grab is running, keeping the last picture over the gap. With
// no view it returns before anything is recorded, ended or begun.
void AppController::rebuildDecompressionForFrameSize_inPortraitMode(NSSize size, bool portrait)
{
    if (!CoreVerifyNil(cameraView))
        return;
    QGWorld kept;
    // The frame has to be copied out while the old grab still exists, and it can go back only
    // after the build has begun the new one, which is why the two calls enclose the end and the
    // build.
    cameraView->cameraRecordSequenceGrabFrame(kept);
    endGrab();
    cameraView->cameraSetMirrorType(currentCameraMirrorTypeFromMenu());
    buildDecompressionForFrameSize_inPortraitMode(size, portrait);
    cameraView->cameraRestoreSequenceGrabFrame(kept);
    // The view is told last, when the new grab and the restored frame are in place. A still
    // picture is announced as a changed image and a live source as a changed source.
    if (cameraView->isVideoSourceStillPicture())
        cameraView->videoStillImageChanged(this);
    else
        cameraView->videoSourceChanged(this);
}

NSSize AppController::FitViewSizeToScreen(NSSize size, NSSize screen, NSSize chrome)
{
    // Being small in one direction is enough to pass unchanged, so 1000x480 is returned as it is.
    // Of the sizes in the frame menu, only 800x600 goes further.
    if (size.width <= 640 || size.height <= 480)
        return size;
    const CGFloat aspect = size.width / size.height;
    // For 800x600 on a 1024x600 area with chrome of 20x40, the height left is 600 - 40 - 24 = 536,
    // which gives about 714.7x536.
    const CGFloat availableHeight = screen.height - chrome.height - kTitleBarAllowance;
    if (size.height > availableHeight)
        return NSSize{aspect * availableHeight, availableHeight};
    // Reached when the height fits. For 800x600 on an 800x1000 area with chrome of 20x40, the
    // height left is 936, but the width left is 780, which gives 780x585.
    const CGFloat availableWidth = screen.width - chrome.width;
    if (size.width > availableWidth)
        return NSSize{availableWidth, availableWidth / aspect};
    return size;
}

// Repeats the small-size test of FitViewSizeToScreen so that such sizes need neither window nor
// screen. When either is missing, the size comes back unfitted.
NSSize AppController::maximumViewBoundsForCurrentScreen(NSSize size) const
{
    if (size.width <= 640 || size.height <= 480)
        return size;
    if (!CoreVerifyNil(cameraWindow))
        return size;
    NSScreen* screen = cameraWindow->screen();
    if (!CoreVerifyNil(screen))
        return size;
    // The area the desktop leaves to windows, since windows are placed inside it.
    return FitViewSizeToScreen(size, screen->visibleFrame().size,
                               cameraWindow->videoWindowFrameSizeDifference());
}

void AppController::resizeFrameForCameraViewSize_inPortraitMode(NSSize size, bool portrait)
{
    if (!CoreVerifyNil(cameraWindow))
        return;
    // With portrait set, the sides are swapped, so 480x360 becomes a window for 360x480.
    cameraWindow->resizeWindowForVideoFrameSize(portrait ? NSSize{size.height, size.width} : size);
}

// ---- Snapshots ----

void AppController::menuCameraSnapshotModeNormal(QObject* sender)
{
    menuSelectCameraSnapshotModeForMenuItem(sender);
}

void AppController::menuCameraSnapshotModeTimed3s(QObject* sender)
{
    menuSelectCameraSnapshotModeForMenuItem(sender);
}

// The handlers of the single modes share this method: the mode comes from the item's own action,
// not from which handler was called. An item whose action is not listed in
// menuSelectCameraSnapshotAction gets its check mark but leaves the mode as it was.
void AppController::menuSelectCameraSnapshotModeForMenuItem(QObject* menuItem)
{
    NSMenuItem* item = AsMenuItem(menuItem);
    if (!CocoaXVerifyText(item != nullptr, "menuItem"))
        return;
    NSMenuItem_selectSelfFromSelectorGroup(item, CameraSnapshotOptionsGroup);
    menuSelectCameraSnapshotAction(item->action());
}

void AppController::menuSelectCameraSnapshotAction(const SEL& action)
{
    if (!CocoaXVerifyText(cameraView != nullptr, " code : cameraView"))
        return;
    // A reference, so the changes below act on the view's own state and not on a copy.
    CameraMode& mode = cameraView->cameraMode();
    const QByteArray& name = action.name();
    // Names are compared in full, including the closing colon. The last argument is the number of
    // pictures in a burst and is 0 for the other modes.
    if (name == "menuCameraSnapshotModeNormal:") {
        mode.SetCameraSnapshotMode(kCameraSnapshotNormal, 0);
    } else if (name == "menuCameraSnapshotModeTimed3s:") {
        // Timed modes differ only in this delay, which is set before the mode is switched to
        // timed.
        mode.SetTimerDelay(3);
        mode.SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    } else if (name == "menuCameraSnapshotModeTimed10s:") {
        mode.SetTimerDelay(10);
        mode.SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    } else if (name == "menuCameraSnapshotModeTimed30s:") {
        mode.SetTimerDelay(30);
        mode.SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    } else if (name == "menuCameraSnapshotModeContinuous:") {
        mode.SetCameraSnapshotMode(kCameraSnapshotContinuous, 0);
    } else if (name == "menuCameraSnapshotModeBurstOf3:") {
        mode.SetCameraSnapshotMode(kCameraSnapshotBurst, 3);
    } else if (name == "menuCameraSnapshotModeBurstOf6:") {
        mode.SetCameraSnapshotMode(kCameraSnapshotBurst, 6);
    } else if (name == "menuCameraSnapshotModeBurstOf9:") {
        mode.SetCameraSnapshotMode(kCameraSnapshotBurst, 9);
    }
}

void AppController::menuCameraSnapshotBeginNow(QObject* sender)
{
    if (!CoreVerifyNil(cameraView))
        return;
    CameraMode& mode = cameraView->cameraMode();
    // The normal mode has nothing to run, so the picture is taken at once; timed, continuous and
    // burst modes start from the settings armed earlier by the menu.
    if (mode.SnapshotMode() == kCameraSnapshotNormal)
        cameraView->quickImageGrab(sender);
    else
        mode.ModeBeginsNow();
}

// ---- Files ----

QStringList AppController::stillPictureFileTypes()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("tif"),
            QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("gif"),
            QStringLiteral("****")};
}

void AppController::fileOpenPanelPerformTargetURL_performWithTarget_withSelector(
    QObject*, QObject* target, const SEL& selector)
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setAllowsMultipleSelection(true);
    if (panel.runModalForDirectory_file_types(QString(), QString(), stillPictureFileTypes()) !=
        NSOKButton)
        return;
    // Read only after the panel was confirmed. If several files were chosen, the first is sent and
    // the rest are ignored; the receiver's answer is not looked at, unlike in
    // performActionOnURL_performWithTarget_withSelector.
    const QList<QUrl> urls = panel.URLs();
    if (!CocoaXVerifyText(!urls.isEmpty(), " code : stillPictureURL"))
        return;
    NSInvokeSelector(target, selector, {QVariant(urls.first())});
}

bool AppController::performActionOnURL_performWithTarget_withSelector(const QString& path,
                                                                      QObject* target,
                                                                      const SEL& selector)
{
    // An empty path is made into an empty, invalid URL on purpose, so that the check below refuses
    // it before anything is sent.
    const QUrl url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    if (!CocoaXVerifyText(url.isValid(), " code : stillPictureURL"))
        return false;
    // Starts invalid and stays so when the receiver returns no value, which keeps "no answer"
    // apart from a returned false. The first counts as success, the second is passed up as a
    // refusal, and a selector that could not be sent gives false as well.
    QVariant answer;
    if (!NSInvokeSelector(target, selector, {QVariant(url)}, &answer))
        return false;
    // A receiver that answers nothing has taken the URL.
    return !answer.isValid() || answer.toBool();
}

// ---- Web pages ----

void AppController::menuHelpTutorials(QObject*)
{
    // The help handlers differ only in the page id they pass; no address is put together here.
    launchAppWebPageByID(QStringLiteral("tutorials"));
}

void AppController::menuHelpSharePhotos(QObject*)
{
    launchAppWebPageByID(QStringLiteral("share"));
}

void AppController::menuHelpSubmitYourDesigns(QObject*)
{
    launchAppWebPageByID(QStringLiteral("udesigns"));
}

void AppController::menuHelpBecomeFeaturedDesigner(QObject*)
{
    launchAppWebPageByID(QStringLiteral("becomefeatured"));
}
