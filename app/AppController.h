// The application controller: start-up and quit, and the target of the main menu's actions.
//
// Start-up (awakeFromNib, once the camera view is awake with its tables bound): quick-save
// folder "~/Pictures/Tessamo" (made when missing) with PNG pictures; the About item's title;
// the menu selector groups restored from the user defaults, their actions queued for the first
// event passes after launching; the control groups shown as the View menu says; then the camera
// picture built at the camera view's size, which begins the one grab of start-up. A stored
// choice that names a menu entry nobody answers (its item is disabled) is not restored: the
// group falls back to its default as when nothing is stored.
//
// Frame state: mFrameSize and mFramePortrait change only through
// buildDecompressionForFrameSize_inPortraitMode, so they always describe the running grab. A
// rebuild ends the running grab before the next begin: a begin never happens without an end.
//
// Quit (applicationWillTerminate, sent twice by the delegate around the presets panel's own
// quit): the first pass ends the grab, every pass saves the selector groups.
//
// The panels are told by name (one that does not answer is skipped). Missing outlets are logged
// and their step skipped. Main thread only.
#pragma once

#include "app/AppControllerBase.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class NSMenu;
struct tagNSUISelectorGroup;
class NSMenuItem;
class NSWindow;
class NSUIVideoFramePanel;
class TessamoCamView;

class AppController : public AppControllerBase, public TSAppControllerOutlet {
    Q_OBJECT
public:
    // The quick-save subfolder inside the user's Pictures folder.
    static constexpr const char* kQuickSaveSubfolder = "Tessamo";
    // The size every first launch asks for (the frame-size group's default).
    static constexpr NSSize kDefaultFrameSize{480, 360};

    // init: the base, then the link-in functions of the selector groups and the skinned window.
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // ---- Outlets (set by the main interface) ----
    QPointer<QObject> mDelegateOutlet;
    QPointer<NSWindow> aboutPanelTessamo;
    QPointer<NSMenuItem> _menuItemAboutApp;
    QPointer<TessamoCamView> cameraView;
    QPointer<NSUIVideoFramePanel> cameraWindow;
    QPointer<QObject> mPresetPanel;
    QPointer<QObject> mColorizePanel;
    QPointer<QObject> mBrowsePresetsPanel;
    QPointer<NSMenu> mViewMenu;
    QPointer<NSMenuItem> mViewMenuItem;
    QPointer<NSMenu> mCameraMenu;
    QPointer<NSMenu> mFrameSizeMenu;
    QPointer<NSMenu> mFrameSpeedMenu;
    QPointer<NSMenu> mSnapshotOptionsMenu;
    QPointer<NSMenuItem> mMenuItemLandscape;
    QPointer<NSMenuItem> mMenuItemPortrait;

    NSSize frameSize() const { return mFrameSize; }
    bool framePortrait() const { return mFramePortrait; }
    // Grabs begun and ended through this controller (start-up, rebuilds, quit).
    int grabBeginCount() const { return mGrabBeginCount; }
    int grabEndCount() const { return mGrabEndCount; }

    // ---- Start-up and quit ----
    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void applicationDidFinishLaunching(QObject* notification);
    Q_INVOKABLE void applicationWillTerminate(QObject* notification);
    Q_INVOKABLE void startupReflectViewMenuStateToWindowControls();
    // Opens the picture as the still picture; YES when it could be read as one.
    Q_INVOKABLE bool openFile(const QString& path);
    // NO for an empty list; otherwise openFile with the first path only.
    Q_INVOKABLE bool openFiles(const QStringList& paths);
    Q_INVOKABLE QObject* delegate() const { return mDelegateOutlet.data(); }
    Q_INVOKABLE QObject* presetsPanel() const { return mPresetPanel.data(); }
    // The design browser as the camera view asks for it; null while there is none.
    TSPresetsBrowserOutlet* browsePresetsPanel() const override;
    Q_INVOKABLE bool allowBigRotationToBeVisible() const override { return true; }
    Q_INVOKABLE void appTimer(QObject*) {}
    Q_INVOKABLE void orderFrontTessamoAboutPanel(QObject* sender);

    // ---- File and Edit ----
    Q_INVOKABLE void menuFileNew(QObject* sender);
    Q_INVOKABLE void menuFileSnapPicture(QObject* sender);
    Q_INVOKABLE void menuEditCopyPictureCodes(QObject* sender);
    Q_INVOKABLE void menuEditCopyCodes(QObject* sender);

    // ---- View ----
    Q_INVOKABLE void menuViewColorSchemeControls(QObject* sender);
    Q_INVOKABLE void menuViewCustomizeControls(QObject* sender);
    Q_INVOKABLE void menuViewAllControls(QObject* sender);
    Q_INVOKABLE void menuViewNoneControls(QObject* sender);
    Q_INVOKABLE void viewAllWithShowControls(bool show);
    Q_INVOKABLE void updateViewColorControlsFromMenuState();
    Q_INVOKABLE void updateViewCustomizeFromMenuState();
    Q_INVOKABLE void updateViewControlsFromMenuState();
    Q_INVOKABLE void showColorControls(bool show);
    Q_INVOKABLE void showCustomizeControls(bool show);
    Q_INVOKABLE void bookmarkShowAllControls(bool show);
    // Bit 0 of the set shows (1) or hides (0) both control groups.
    Q_INVOKABLE void bookmarkShowControlSet(int controlSet);
    Q_INVOKABLE void menuResetAllControls(QObject* sender);
    Q_INVOKABLE void menuWindowShowCamera(QObject* sender);

    // ---- Picture source ----
    Q_INVOKABLE void menuCameraModePlay(QObject* sender);
    Q_INVOKABLE void menuCameraModePause(QObject* sender);
    Q_INVOKABLE void menuCameraModeStillPicture(QObject* sender);
    Q_INVOKABLE void menuCameraOpenStillPicture(QObject* sender);
    Q_INVOKABLE void menuCameraOpenBackgroundPicture(QObject* sender);
    // YES when the view took the picture.
    Q_INVOKABLE bool openStillPictureFilePath(const QString& path);
    Q_INVOKABLE void menuCameraModeStockPhoto_SP1(QObject* sender);
    Q_INVOKABLE void menuCameraModeStockPhoto_SP2(QObject* sender);
    Q_INVOKABLE void menuCameraModeStockPhoto_SP3(QObject* sender);
    Q_INVOKABLE void menuCameraModeStockPhoto_SP4(QObject* sender);
    Q_INVOKABLE void menuCameraModeStockPhoto_SP5(QObject* sender);
    Q_INVOKABLE void cameraModeStockPhotoNamed_imageNamed(QObject* sender, const QString& name);
    Q_INVOKABLE void menuCameraSelectNext(QObject* sender);
    Q_INVOKABLE void menuCameraSelectPrev(QObject* sender);

    // ---- Camera mirror ----
    Q_INVOKABLE void menuCameraFlipHorizontal(QObject* sender);
    Q_INVOKABLE void menuCameraFlipVertical(QObject* sender);
    Q_INVOKABLE void menuCameraFlippedNOT(QObject* sender);
    // 1 horizontal, 2 vertical, 0 none, from the Camera menu's check mark; 1 when none is checked.
    Q_INVOKABLE int currentCameraMirrorTypeFromMenu() const;

    // ---- Frame rate ----
    Q_INVOKABLE void menuCamera_00_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_01_fpm(QObject* sender);
    Q_INVOKABLE void menuCamera_02_fpm(QObject* sender);
    Q_INVOKABLE void menuCamera_04_fpm(QObject* sender);
    Q_INVOKABLE void menuCamera_08_fpm(QObject* sender);
    Q_INVOKABLE void menuCamera_01_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_02_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_04_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_08_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_12_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_15_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_24_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_25_fps(QObject* sender);
    Q_INVOKABLE void menuCamera_30_fps(QObject* sender);

    // ---- Frame size and orientation ----
    Q_INVOKABLE void menuFrameSize800x600(QObject* sender);
    Q_INVOKABLE void menuFrameSize640x480(QObject* sender);
    Q_INVOKABLE void menuFrameSize480x360(QObject* sender);
    Q_INVOKABLE void menuFrameSize320x240(QObject* sender);
    // Checks the sender in the frame-size group.
    Q_INVOKABLE void menuSelectFrameSize(QObject* sender);
    // Rebuilds at that size (keeping the orientation) when it differs from the current one.
    void menuFrameSize(NSSize size);
    Q_INVOKABLE void menuFramePortrait(QObject* sender);
    Q_INVOKABLE void menuFrameLandscape(QObject* sender);
    void buildDecompressionForFrameSize_inPortraitMode(NSSize size, bool portrait);
    void rebuildDecompressionForFrameSize_inPortraitMode(NSSize size, bool portrait);
    // The view size that fits the camera window's screen (see FitViewSizeToScreen).
    NSSize maximumViewBoundsForCurrentScreen(NSSize size) const;
    // Sizes up to 640 wide or 480 high unchanged. A larger one keeps its aspect and is fitted
    // to the screen's height less the window chrome's height and 24 (room for the title bar),
    // then to the screen's width less the chrome's width.
    static NSSize FitViewSizeToScreen(NSSize size, NSSize screen, NSSize chromeDifference);
    void resizeFrameForCameraViewSize_inPortraitMode(NSSize size, bool portrait);

    // ---- Snapshots ----
    Q_INVOKABLE void menuCameraSnapshotModeNormal(QObject* sender);
    Q_INVOKABLE void menuCameraSnapshotModeTimed3s(QObject* sender);
    Q_INVOKABLE void menuSelectCameraSnapshotModeForMenuItem(QObject* menuItem);
    // Arms the view's snapshot state for a snapshot-mode selector (inactive until begun); any
    // other selector does nothing.
    void menuSelectCameraSnapshotAction(const SEL& action);
    Q_INVOKABLE void menuCameraSnapshotBeginNow(QObject* sender);

    // ---- Files ----
    // The open panel for pictures, then `target` `selector` with the first chosen file's URL;
    // nothing when cancelled.
    void fileOpenPanelPerformTargetURL_performWithTarget_withSelector(QObject* sender,
                                                                      QObject* target,
                                                                      const SEL& selector);
    // `target` `selector` with the path's file URL; the selector's answer (NO when it answered
    // nothing or could not be sent).
    bool performActionOnURL_performWithTarget_withSelector(const QString& path, QObject* target,
                                                           const SEL& selector);
    // The picture types the open panel lists.
    static QStringList stillPictureFileTypes();

    // ---- Web pages ----
    Q_INVOKABLE void menuHelpTutorials(QObject* sender);
    Q_INVOKABLE void menuHelpSharePhotos(QObject* sender);
    Q_INVOKABLE void menuHelpSubmitYourDesigns(QObject* sender);
    Q_INVOKABLE void menuHelpBecomeFeaturedDesigner(QObject* sender);

private:
    void setFramesPerSecond(QObject* sender, double framesPerSec);
    void selectMirror(QObject* sender, int mirrorType);
    void selectFrameSize(QObject* sender, NSSize size);
    void beginGrab(NSSize size, bool portrait);
    void endGrab();
    // Restores an exclusive group with its action; a stored choice naming an entry nobody
    // answers falls back to the default.
    void restoreActionGroup(NSMenu* menu, const tagNSUISelectorGroup& group,
                            const SEL& defaultSelector = SEL());
    void saveGroup(NSMenu* menu, const tagNSUISelectorGroup& group, const char* menuName);
    void setVideoSource(int source, QObject* sender);

    // Hands the camera view's built-in design choices to the browse panel.
    class BrowserForwarder final : public TSPresetsBrowserOutlet {
    public:
        explicit BrowserForwarder(const AppController& controller) : mController(controller) {}
        void menuSelectedDesignWithSelector(const SEL& selector) override;

    private:
        const AppController& mController;
    };
    BrowserForwarder mBrowserForwarder{*this};

    NSSize mFrameSize{0, 0};
    bool mFramePortrait = false;
    int mGrabBeginCount = 0;
    int mGrabEndCount = 0;
    bool mGrabEndedForQuit = false;
};
