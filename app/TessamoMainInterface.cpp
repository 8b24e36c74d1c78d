#include "app/TessamoMainInterface.h"

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/AppSelectorGroups.h"
#include "app/NSUIHalftoneLayerCtrl.h"
#include "app/NSUIShapeGeneratorCtrl.h"
#include "app/TSBackgroundLayerCtrl.h"
#include "app/TSCameraLayerCtrl.h"
#include "app/TSDividerLayerCtrl.h"
#include "app/TSPictureSnapBox.h"
#include "app/TessamoBrowsePanel.h"
#include "app/TessamoCamView.h"
#include "app/TessamoCamViewBroadcast.h"
#include "app/TessamoPresetsPanel.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuBarView.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSScreen.h"
#include "CocoaX/NSUIVideoFrameWindow.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"
#include "CocoaX/PDFSkinWindow.h"
#include "CoreX/CoreMachDebug.h"
#include "QVDigitizer/NSUICamBroadcastControl.h"

#include <algorithm>

namespace {

// The camera view's size as laid out; the controller fits the window to the frame size later.
constexpr NSSize kCameraViewSize{640, 480};
constexpr NSSize kBroadcastControlSize{300, 64};
constexpr NSSize kAboutPanelSize{440, 300};
// Room between windows, and what a window manager's title bar takes above a window.
constexpr CGFloat kGap = 8;
constexpr CGFloat kTitleBar = 28;

// The camera window: the camera view and the menu bar. Every key press is offered to the
// delegate first, which turns Return, keypad Enter and Space into snapshots.
class CameraWindow : public NSUIVideoFramePanel {
public:
    using NSUIVideoFramePanel::NSUIVideoFramePanel;
    void keyDown(NSEvent* event) override { delegatedKeyDown(this, event); }
};

NSMenuItem* AddItem(NSMenu* menu, const char* title, const char* action, QObject* target,
                    const char* key = "")
{
    NSMenuItem* item =
        menu->addItemWithTitle(QString::fromUtf8(title), SEL(action), QString::fromUtf8(key));
    item->setTarget(target);
    return item;
}

NSMenu* AddSubmenu(NSMenu* menu, const char* title)
{
    NSMenuItem* item = menu->addItemWithTitle(QString::fromUtf8(title), SEL(), QString());
    auto* submenu = new NSMenu(QString::fromUtf8(title));
    item->setSubmenu(submenu);
    return submenu;
}

void AddSeparator(NSMenu* menu)
{
    menu->addItem(NSMenuItem::separatorItem());
}

// The main menu, its items aimed at the controller. Marks the items the camera view's first
// build matches: 640 x 480, landscape, horizontal mirror, normal snapshots.
NSMenu* BuildMainMenu(AppController* c)
{
    auto* mainMenu = new NSMenu(QStringLiteral("Main"));

    NSMenu* app = AddSubmenu(mainMenu, "Tessamo");
    c->_menuItemAboutApp = AddItem(app, "About Tessamo", "orderFrontTessamoAboutPanel:", c);
    AddSeparator(app);
    AddItem(app, "Quit Tessamo", "terminate:", NSApp, "q");

    NSMenu* file = AddSubmenu(mainMenu, "File");
    AddItem(file, "New", "menuFileNew:", c, "n");
    AddItem(file, "Open Still Picture…", "menuCameraOpenStillPicture:", c, "o");
    AddItem(file, "Open Background Picture…", "menuCameraOpenBackgroundPicture:", c);
    AddSeparator(file);
    AddItem(file, "Snap Picture", "menuFileSnapPicture:", c, "s");

    NSMenu* edit = AddSubmenu(mainMenu, "Edit");
    // Copy goes along the responder chain: the camera window copies picture and design.
    AddItem(edit, "Copy", "copy:", nullptr, "c");
    AddItem(edit, "Copy Picture and Design Code", "menuEditCopyPictureCodes:", c);
    AddItem(edit, "Copy Design Code", "menuEditCopyCodes:", c);

    NSMenu* view = AddSubmenu(mainMenu, "View");
    c->mViewMenu = view;
    AddItem(view, "Colour Scheme Controls", "menuViewColorSchemeControls:", c);
    AddItem(view, "Customise Controls", "menuViewCustomizeControls:", c);
    AddSeparator(view);
    AddItem(view, "Show All Controls", "menuViewAllControls:", c);
    AddItem(view, "Hide All Controls", "menuViewNoneControls:", c);
    AddSeparator(view);
    AddItem(view, "Reset All Controls", "menuResetAllControls:", c, "r");

    NSMenu* camera = AddSubmenu(mainMenu, "Camera");
    c->mCameraMenu = camera;
    AddItem(camera, "Live Camera", "menuCameraModePlay:", c, "l");
    AddItem(camera, "Pause", "menuCameraModePause:", c, "p");
    AddItem(camera, "Still Picture", "menuCameraModeStillPicture:", c);
    NSMenu* stock = AddSubmenu(camera, "Stock Photos");
    AddItem(stock, "Stock Photo 1", "menuCameraModeStockPhoto_SP1:", c, "1");
    AddItem(stock, "Stock Photo 2", "menuCameraModeStockPhoto_SP2:", c, "2");
    AddItem(stock, "Stock Photo 3", "menuCameraModeStockPhoto_SP3:", c, "3");
    AddItem(stock, "Stock Photo 4", "menuCameraModeStockPhoto_SP4:", c, "4");
    AddItem(stock, "Stock Photo 5", "menuCameraModeStockPhoto_SP5:", c, "5");
    AddSeparator(camera);
    AddItem(camera, "Next Camera", "menuCameraSelectNext:", c);
    AddItem(camera, "Previous Camera", "menuCameraSelectPrev:", c);
    AddSeparator(camera);
    AddItem(camera, "Mirror Left to Right", "menuCameraFlipHorizontal:", c)->setState(NSOnState);
    AddItem(camera, "Mirror Top to Bottom", "menuCameraFlipVertical:", c);
    AddItem(camera, "No Mirror", "menuCameraFlippedNOT:", c);
    AddSeparator(camera);
    c->mMenuItemLandscape = AddItem(camera, "Landscape", "menuFrameLandscape:", c);
    c->mMenuItemLandscape->setState(NSOnState);
    c->mMenuItemPortrait = AddItem(camera, "Portrait", "menuFramePortrait:", c);
    AddSeparator(camera);

    NSMenu* sizes = AddSubmenu(camera, "Frame Size");
    c->mFrameSizeMenu = sizes;
    AddItem(sizes, "320 x 240", "menuFrameSize320x240:", c);
    AddItem(sizes, "480 x 360", "menuFrameSize480x360:", c);
    AddItem(sizes, "640 x 480", "menuFrameSize640x480:", c)->setState(NSOnState);
    AddItem(sizes, "800 x 600", "menuFrameSize800x600:", c);
    AddItem(sizes, "1024 x 768", "menuFrameSize1024x768:", c);
    AddItem(sizes, "1280 x 960", "menuFrameSize1280x960:", c);

    NSMenu* rates = AddSubmenu(camera, "Frame Rate");
    c->mFrameSpeedMenu = rates;
    AddItem(rates, "As Fast as Possible", "menuCamera_00_fps:", c);
    AddItem(rates, "1 Frame a Minute", "menuCamera_01_fpm:", c);
    AddItem(rates, "2 Frames a Minute", "menuCamera_02_fpm:", c);
    AddItem(rates, "4 Frames a Minute", "menuCamera_04_fpm:", c);
    AddItem(rates, "8 Frames a Minute", "menuCamera_08_fpm:", c);
    AddItem(rates, "1 Frame a Second", "menuCamera_01_fps:", c);
    AddItem(rates, "2 Frames a Second", "menuCamera_02_fps:", c);
    AddItem(rates, "4 Frames a Second", "menuCamera_04_fps:", c);
    AddItem(rates, "8 Frames a Second", "menuCamera_08_fps:", c);
    AddItem(rates, "12 Frames a Second", "menuCamera_12_fps:", c);
    AddItem(rates, "15 Frames a Second", "menuCamera_15_fps:", c);
    AddItem(rates, "24 Frames a Second", "menuCamera_24_fps:", c);
    AddItem(rates, "25 Frames a Second", "menuCamera_25_fps:", c);
    AddItem(rates, "30 Frames a Second", "menuCamera_30_fps:", c);

    NSMenu* snapshots = AddSubmenu(camera, "Snapshot");
    c->mSnapshotOptionsMenu = snapshots;
    AddItem(snapshots, "One Picture", "menuCameraSnapshotModeNormal:", c)->setState(NSOnState);
    AddItem(snapshots, "After 3 Seconds", "menuCameraSnapshotModeTimed3s:", c);
    AddItem(snapshots, "Continuous", "menuCameraSnapshotModeContinuous:", c);
    AddSeparator(snapshots);
    AddItem(snapshots, "Take Snapshot", "menuCameraSnapshotBeginNow:", c, "t");

    NSMenu* sampler = AddSubmenu(camera, "Action Sampler");
    for (const tagNSUISelectorItem* row = CameraActionSamplerGroup.Selectors;
         row->SelectorName != nullptr; ++row) {
        QString title = QString::fromUtf8(row->SelectorName);
        title.remove(QStringLiteral("menuCamera_ActionSampler_")).chop(1);
        AddItem(sampler, title.toUtf8().constData(), row->SelectorName, c);
    }

    // Filled by the presets panel: its start-up switch, the refresh and the design feeds.
    AddSubmenu(mainMenu, "Designs");

    NSMenu* window = AddSubmenu(mainMenu, "Window");
    AddItem(window, "Camera", "menuWindowShowCamera:", c, "0");

    NSMenu* help = AddSubmenu(mainMenu, "Help");
    AddItem(help, "Tessamo Help", "menuHelpApplicationHelp:", c, "?");
    AddItem(help, "Tutorials", "menuHelpTutorials:", c);
    AddItem(help, "Blog", "menuHelpBlog:", c);
    AddSeparator(help);
    AddItem(help, "Share Your Photos", "menuHelpSharePhotos:", c);
    AddItem(help, "Submit Your Designs", "menuHelpSubmitYourDesigns:", c);
    AddItem(help, "Become a Featured Designer", "menuHelpBecomeFeaturedDesigner:", c);
    AddSeparator(help);
    AddItem(help, "Technical Support", "menuHelpTechSupport:", c);
    AddItem(help, "Check for Updates", "menuHelpCheckForUpdates:", c);
    return mainMenu;
}

} // namespace

NSPoint TessamoPlaceWindowOrigin(NSSize size, NSPoint topLeft, NSRect area)
{
    const CGFloat right = area.origin.x + area.size.width;
    const CGFloat top = area.origin.y + area.size.height;
    CGFloat x = std::min(topLeft.x, right - size.width);
    CGFloat yTop = std::max(topLeft.y, area.origin.y + size.height);
    x = std::max(x, area.origin.x);
    yTop = std::min(yTop, top);
    return NSPoint{x, yTop - size.height};
}

TessamoMainInterface::TessamoMainInterface() = default;

TessamoMainInterface::~TessamoMainInterface()
{
    if (NSApp->delegate() == delegate)
        NSApp->setDelegate(nullptr);
    if (NSApp->mainMenu() == mainMenu)
        NSApp->setMainMenu(nullptr);
    // Windows first (the camera view stops its tick with them), then the boxes it read, then
    // the menus they show.
    mOwnedWindows.clear();
    mLooseViews.clear();
    mMainMenu.reset();
    delete controller;
    delete delegate;
}

std::vector<NSWindow*> TessamoMainInterface::windows() const
{
    std::vector<NSWindow*> all;
    for (const auto& window : mOwnedWindows)
        all.push_back(window.get());
    return all;
}

std::unique_ptr<TessamoMainInterface> TessamoMainInterface_Build()
{
    auto ui = std::make_unique<TessamoMainInterface>();
    ui->delegate = new AppDelegate();
    ui->controller = new AppController();
    AppController* c = ui->controller;
    ui->delegate->appController = c;
    c->mDelegateOutlet = ui->delegate;

    ui->mMainMenu.reset(BuildMainMenu(c));
    ui->mainMenu = ui->mMainMenu.get();
    NSApp->setMainMenu(ui->mainMenu);

    // ---- The camera window: the menu bar over the camera view ----
    auto* menuBar = new NSMenuBarView(NSRect{{0, 0}, {kCameraViewSize.width, 24}});
    menuBar->setMainMenu(ui->mainMenu);
    const CGFloat barHeight = menuBar->preferredHeight();
    const NSSize windowSize{kCameraViewSize.width, kCameraViewSize.height + barHeight};
    auto* cameraWindow =
        new CameraWindow(NSRect{{0, 0}, windowSize},
                         NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask,
                         NSBackingStoreBuffered, false);
    ui->mOwnedWindows.emplace_back(cameraWindow);
    ui->cameraWindow = cameraWindow;
    cameraWindow->setTitle(QStringLiteral("Tessamo"));
    cameraWindow->setDelegate(ui->delegate);
    NSView* content = cameraWindow->contentView();
    menuBar->setFrame(NSRect{{0, kCameraViewSize.height}, {kCameraViewSize.width, barHeight}});
    menuBar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    content->addSubview(menuBar);
    ui->menuBarView = menuBar;
    auto* cameraView = new TessamoCamView(NSRect{{0, 0}, kCameraViewSize});
    cameraView->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    content->addSubview(cameraView);
    ui->cameraView = cameraView;
    cameraWindow->setVideoFrameView(cameraView);

    // ---- The layer boxes: they answer the camera view's outlets and report to it ----
    auto* backgroundBox = TSBackgroundLayerCtrl_Build(cameraView);
    auto* cameraBox = TSCameraLayerCtrl_Build(cameraView);
    auto* dividerBox = TSDividerLayerCtrl_Build(cameraView);
    auto* halftoneBox = NSUIHalftoneLayerCtrl_Build(cameraView);
    auto* generatorBox = NSUIShapeGeneratorCtrl_Build(cameraView);
    for (QWidget* box : std::initializer_list<QWidget*>{backgroundBox, cameraBox, dividerBox,
                                                        halftoneBox, generatorBox})
        ui->mLooseViews.emplace_back(box);
    cameraView->mBackgroundGroupBox = backgroundBox;
    cameraView->mCameraGroupBox = cameraBox;
    cameraView->mDividerGroupBox = dividerBox;
    cameraView->mHalftoneGroupBox = halftoneBox;
    cameraView->mOpGenShapeCtrl = generatorBox;
    cameraView->mAppController = c;

    // ---- The About box ----
    auto* about = new PDFSkinAboutBox(NSRect{{0, 0}, kAboutPanelSize});
    ui->mOwnedWindows.emplace_back(about);
    about->setTitle(QStringLiteral("AboutTessamo.pdf"));
    auto* aboutView = new PDFSkinAboutBoxView(NSRect{{0, 0}, kAboutPanelSize});
    about->setContentView(aboutView);
    ui->aboutPanel = about;

    // ---- The picture panel: the picture source box over the broadcast control ----
    auto* pictureBox = TSPictureSnapBox_Build(cameraView);
    const NSSize pictureBoxSize = pictureBox->frame().size;
    const NSSize picturePanelSize{std::max(pictureBoxSize.width, kBroadcastControlSize.width),
                                  pictureBoxSize.height + kBroadcastControlSize.height};
    auto* broadcastPanel =
        new NSPanel(NSRect{{0, 0}, picturePanelSize}, NSTitledWindowMask | NSUtilityWindowMask,
                    NSBackingStoreBuffered, false);
    ui->mOwnedWindows.emplace_back(broadcastPanel);
    broadcastPanel->setTitle(QStringLiteral("Picture"));
    broadcastPanel->setDelegate(ui->delegate);
    pictureBox->setFrameOrigin(NSPoint{0, kBroadcastControlSize.height});
    broadcastPanel->contentView()->addSubview(pictureBox);
    auto* broadcast = new NSUICamBroadcastControl(NSRect{{0, 0}, kBroadcastControlSize});
    broadcastPanel->contentView()->addSubview(broadcast);
    ui->broadcastPanel = broadcastPanel;
    ui->broadcastControl = broadcast;
    ui->pictureBox = pictureBox;
    cameraView->mPictureSnapBox = pictureBox;
    ui->broadcastOutlet = std::make_unique<TessamoCamViewBroadcast>(broadcast);
    cameraView->mBroadcastControl = ui->broadcastOutlet.get();

    // ---- The presets panel (its feeds fill the Designs menu) and the design browser ----
    NSMenu* designsMenu = nullptr;
    for (NSMenuItem* item : ui->mainMenu->itemArray())
        if (item->title() == QStringLiteral("Designs"))
            designsMenu = item->submenu();
    auto* presets = new TessamoPresetsPanel();
    ui->mOwnedWindows.emplace_back(presets);
    TessamoPresetsPanel_Build(presets, cameraView, designsMenu, c);
    auto* browse = new TessamoBrowsePanel();
    ui->mOwnedWindows.emplace_back(browse);
    TessamoBrowsePanel_Build(browse, presets);
    ui->presetsPanel = presets;
    ui->browsePanel = browse;
    c->mPresetPanel = presets;
    c->mBrowsePresetsPanel = browse;
    ui->panels = {presets, browse};
    for (NSMenuItem* item : ui->mainMenu->itemArray()) {
        if (item->title() != QStringLiteral("Window"))
            continue;
        AddItem(item->submenu(), "Designs", "makeKeyAndOrderFront:", presets);
        AddItem(item->submenu(), "Design Browser", "makeKeyAndOrderFront:", browse);
        AddItem(item->submenu(), "Picture", "makeKeyAndOrderFront:", broadcastPanel);
    }

    // ---- Outlets ----
    c->cameraView = cameraView;
    c->cameraWindow = cameraWindow;
    c->aboutPanelTessamo = about;

    // ---- Places: the camera window at the top left of the screen's available area, the
    // panels down its right-hand side, the broadcast panel under it ----
    NSScreen* screen = NSScreen::mainScreen();
    const NSRect area = screen != nullptr ? screen->visibleFrame() : NSRect{{0, 0}, {1280, 800}};
    const NSPoint top{area.origin.x + kGap, area.origin.y + area.size.height - kTitleBar};
    cameraWindow->setFrameOrigin(TessamoPlaceWindowOrigin(windowSize, top, area));
    const NSRect cameraFrame = cameraWindow->frame();
    broadcastPanel->setFrameOrigin(TessamoPlaceWindowOrigin(
        picturePanelSize, NSPoint{cameraFrame.origin.x, cameraFrame.origin.y - kGap - kTitleBar},
        area));
    const NSRect presetsFrame = presets->frame();
    presets->setFrameOrigin(TessamoPlaceWindowOrigin(
        presetsFrame.size, NSPoint{cameraFrame.origin.x + cameraFrame.size.width + kGap, top.y},
        area));
    const NSRect placedPresets = presets->frame();
    browse->setFrameOrigin(TessamoPlaceWindowOrigin(
        browse->frame().size,
        NSPoint{placedPresets.origin.x, placedPresets.origin.y - kGap - kTitleBar}, area));
    about->setFrameOrigin(TessamoPlaceWindowOrigin(
        kAboutPanelSize,
        NSPoint{cameraFrame.origin.x + (cameraFrame.size.width - kAboutPanelSize.width) / 2,
                cameraFrame.origin.y + cameraFrame.size.height - 60},
        area));

    // ---- Awake: the view (tables bound), the windows, the delegate, the controller ----
    if (respondsToSelector(cameraView, SEL("awakeFromNib")))
        NSInvokeSelector(cameraView, SEL("awakeFromNib"), {});
    else
        cameraView->mapParamControls();
    cameraWindow->awakeFromNib();
    aboutView->awakeFromNib();
    ui->delegate->awakeFromNib();
    c->awakeFromNib();

    NSApp->setDelegate(ui->delegate);
    presets->orderFront(nullptr);
    browse->orderFront(nullptr);
    broadcastPanel->orderFront(nullptr);
    cameraWindow->makeKeyAndOrderFront(nullptr);
    return ui;
}
