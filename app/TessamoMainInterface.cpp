/*
 * Builds the application's menus, windows and controllers in one pass and ties them together with
 * plain pointers. The build function hands each window to an owning list and then copies its
 * address to the interface and, where needed, to the controller or the camera view. The order of
 * steps matters: the camera view comes before the boxes and panels that take it as an argument,
 * and the awake calls come after the outlets are set. From then on control runs from menu items,
 * by selector name, to the controller or straight to a window. The destructor takes NSApp's
 * pointers back before it deletes anything.
 */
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
#include "app/TessamoColorizerPanel.h"
#include "app/TessamoInspectorPanel.h"
#include "app/TessamoWindow.h"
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

// A null target leaves the item without a fixed receiver, which Copy relies on. The item is
// returned so that the caller can set its first state or keep it in a controller field.
NSMenuItem* AddItem(NSMenu* menu, const char* title, const char* action, QObject* target,
                    const char* key = "")
{
    // Titles are decoded as UTF-8 because some hold characters outside ASCII, such as the ellipsis
    // in "Open Still Picture…".
    NSMenuItem* item =
        menu->addItemWithTitle(QString::fromUtf8(title), SEL(action), QString::fromUtf8(key));
    item->setTarget(target);
    return item;
}

// The item gets an empty selector because it only opens its submenu. The submenu is returned, not
// the item, so callers fill it directly; code that needs the item later has to look it up by
// title.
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
    // Besides building the menu, this function fills the controller's menu and item fields, so the
    // controller must exist already, though it need not be awake.
    auto* mainMenu = new NSMenu(QStringLiteral("Main"));

    NSMenu* app = AddSubmenu(mainMenu, "Tessamo");
    c->_menuItemAboutApp = AddItem(app, "About Tessamo", "orderFrontTessamoAboutPanel:", c);
    AddSeparator(app);
    // Quit goes to NSApp itself and not to the controller, so NSApp must exist before the menu is
    // built.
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
    // The rows come from the shared selector table and end at the first null name, so a row added
    // to that table gets its menu item without a change here.
    for (const tagNSUISelectorItem* row = CameraActionSamplerGroup.Selectors;
         row->SelectorName != nullptr; ++row) {
        QString title = QString::fromUtf8(row->SelectorName);
        // The title is cut out of the selector name: the prefix goes first, then the last
        // character, which is the colon. "menuCamera_ActionSampler_Abc:" becomes "Abc".
        title.remove(QStringLiteral("menuCamera_ActionSampler_")).chop(1);
        // The temporary byte array lives until the end of this statement, and AddItem makes its
        // own string from it, so the pointer is not used after the bytes are gone.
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

// Works on the top edge and turns it into a bottom-left origin only at the end, because y grows
// upwards. With an area of 1280 x 800 at 0,0, a 640 x 500 window asked for at 900,780 gets x =
// min(900, 640) = 640 and keeps its top at 780, so the result is 640,280.
NSPoint TessamoPlaceWindowOrigin(NSSize size, NSPoint topLeft, NSRect area)
{
    const CGFloat right = area.origin.x + area.size.width;
    const CGFloat top = area.origin.y + area.size.height;
    CGFloat x = std::min(topLeft.x, right - size.width);
    CGFloat yTop = std::max(topLeft.y, area.origin.y + size.height);
    // These two limits come second so that they win when the window does not fit. A 1400 x 900
    // window in a 1280 x 800 area first gets x = -120 or less and a top of at least 900; here they
    // become 0 and 800, and the excess hangs over the right and bottom edges.
    x = std::max(x, area.origin.x);
    yTop = std::min(yTop, top);
    return NSPoint{x, yTop - size.height};
}

TessamoMainInterface::TessamoMainInterface() = default;

TessamoMainInterface::~TessamoMainInterface()
{
    // NSApp is used without a check, so it must outlive the interface. The delegate and the menu
    // are taken back only while they are still this interface's own; ones installed later by other
    // code stay.
    if (NSApp->delegate() == delegate)
        NSApp->setDelegate(nullptr);
    if (NSApp->mainMenu() == mainMenu)
        NSApp->setMainMenu(nullptr);
    // The camera window first (the camera view stops its tick with it), then the panels whose
    // boxes it read, then the menus they show.
    mOwnedWindows.clear();
    mMainMenu.reset();
    // The controller and the delegate are plain owning pointers. They go last because menu items
    // are aimed at the controller and two windows have the delegate as theirs. The broadcast
    // outlet is a member and is destroyed after this body, so it outlives the camera view that
    // points to it.
    delete controller;
    delete delegate;
}

// The list follows the order of building, which puts the camera window first. The pointers are
// borrowed: they hold only as long as the interface lives, and callers must not delete them.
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
    // Controller and delegate know each other before a window or NSApp is given the delegate.
    ui->delegate->appController = c;
    c->mDelegateOutlet = ui->delegate;

    ui->mMainMenu.reset(BuildMainMenu(c));
    ui->mainMenu = ui->mMainMenu.get();
    NSApp->setMainMenu(ui->mainMenu);

    // ---- The camera window: the menu bar over the camera view ----
    auto* menuBar = new NSMenuBarView(NSRect{{0, 0}, {kCameraViewSize.width, 24}});
    // The height of 24 is only a start. The bar gets its menu first, is then asked for the height
    // it prefers, and is resized before the window is built around it.
    menuBar->setMainMenu(ui->mainMenu);
    const CGFloat barHeight = menuBar->preferredHeight();
    menuBar->setFrameSize(NSSize{kCameraViewSize.width, barHeight});
    auto* cameraView = new TessamoCamView(NSRect{{0, 0}, kCameraViewSize});
    TessamoWindow* cameraWindow = TessamoWindow_Build(cameraView, menuBar);
    ui->mOwnedWindows.emplace_back(cameraWindow);
    ui->cameraWindow = cameraWindow;
    ui->menuBarView = menuBar;
    ui->cameraView = cameraView;
    cameraWindow->setTitle(QStringLiteral("Tessamo"));
    cameraWindow->setDelegate(ui->delegate);

    // ---- The inspector with the layer boxes (it adds the generator's repetition and
    // modulation panels and the two masks) and connects them to the camera view ----
    TessamoInspectorParts parts;
    // The repetition box and the modulation view stay null in the parts, so the inspector uses the
    // ones that its pop-up box makes.
    parts.backgroundBox = TSBackgroundLayerCtrl_Build(cameraView);
    parts.cameraBox = TSCameraLayerCtrl_Build(cameraView);
    parts.dividerBox = TSDividerLayerCtrl_Build(cameraView);
    parts.halftoneBox = NSUIHalftoneLayerCtrl_Build(cameraView);
    parts.shapeGeneratorBox = NSUIShapeGeneratorCtrl_Build(cameraView);
    TessamoInspectorPanel* inspector = TessamoInspectorPanel_Build(cameraView, parts);
    ui->mOwnedWindows.emplace_back(inspector);
    ui->inspectorPanel = inspector;
    cameraView->mAppController = c;

    // ---- The colour-scheme panel, handing each scheme to the camera view ----
    TessamoColorizerPanel* colorizer = TessamoColorizerPanel_Build(cameraView);
    ui->mOwnedWindows.emplace_back(colorizer);
    ui->colorizerPanel = colorizer;
    // The camera view gets the colorizer inside the panel, while the controller gets the panel
    // itself.
    cameraView->mColorizer = colorizer->colorizer();
    c->mColorizePanel = colorizer;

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
    // The panel is as wide as the wider of its two parts and as high as both together. A 260 x 200
    // picture box gives a 300 x 264 panel; a 320 x 200 box gives 320 x 264.
    const NSSize picturePanelSize{std::max(pictureBoxSize.width, kBroadcastControlSize.width),
                                  pictureBoxSize.height + kBroadcastControlSize.height};
    auto* broadcastPanel =
        new NSPanel(NSRect{{0, 0}, picturePanelSize}, NSTitledWindowMask | NSUtilityWindowMask,
                    NSBackingStoreBuffered, false);
    ui->mOwnedWindows.emplace_back(broadcastPanel);
    broadcastPanel->setTitle(QStringLiteral("Picture"));
    broadcastPanel->setDelegate(ui->delegate);
    // With y growing upwards, the box is lifted by the control's height of 64 and the control
    // fills the strip below it.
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
    // The menu is found by its title, which must match the text in BuildMainMenu. Without a match
    // the pointer stays null, and the presets builder then makes a menu of its own that is not
    // part of the main menu.
    for (NSMenuItem* item : ui->mainMenu->itemArray())
        if (item->title() == QStringLiteral("Designs"))
            designsMenu = item->submenu();
    auto* presets = new TessamoPresetsPanel();
    ui->mOwnedWindows.emplace_back(presets);
    // The presets panel has to be finished before the browser's builder, which takes it as an
    // argument. This call also runs the panel's awake step.
    TessamoPresetsPanel_Build(presets, cameraView, designsMenu, c);
    auto* browse = new TessamoBrowsePanel();
    ui->mOwnedWindows.emplace_back(browse);
    TessamoBrowsePanel_Build(browse, presets);
    ui->presetsPanel = presets;
    ui->browsePanel = browse;
    c->mPresetPanel = presets;
    c->mBrowsePresetsPanel = browse;
    ui->panels = {inspector, presets, browse, colorizer};
    // These items are added late because their targets, the windows themselves, exist only now.
    // They call the window's own method and bypass the controller.
    for (NSMenuItem* item : ui->mainMenu->itemArray()) {
        if (item->title() != QStringLiteral("Window"))
            continue;
        AddItem(item->submenu(), "Inspector", "makeKeyAndOrderFront:", inspector);
        AddItem(item->submenu(), "Colour Schemes", "makeKeyAndOrderFront:", colorizer);
        AddItem(item->submenu(), "Designs", "makeKeyAndOrderFront:", presets);
        AddItem(item->submenu(), "Design Browser", "makeKeyAndOrderFront:", browse);
        AddItem(item->submenu(), "Picture", "makeKeyAndOrderFront:", broadcastPanel);
    }

    // ---- Outlets ----
    c->cameraView = cameraView;
    c->cameraWindow = cameraWindow;
    c->aboutPanelTessamo = about;

    // ---- Places, inside the screen's available area: the camera window at the top left, the
    // inspector beside it, the presets panel and the browser at the right-hand edge, the
    // picture and colour-scheme panels under the camera window ----
    NSScreen* screen = NSScreen::mainScreen();
    // Without a screen a 1280 x 800 area is assumed, so the build can still place its windows.
    const NSRect area = screen != nullptr ? screen->visibleFrame() : NSRect{{0, 0}, {1280, 800}};
    const CGFloat right = area.origin.x + area.size.width;
    const NSPoint top{area.origin.x + kGap, area.origin.y + area.size.height - kTitleBar};
    // Returns the frame after the move, not the place asked for, so windows placed next to this
    // one follow where it really went.
    auto place = [&area](NSWindow* window, NSPoint topLeft) {
        window->setFrameOrigin(TessamoPlaceWindowOrigin(window->frame().size, topLeft, area));
        return window->frame();
    };
    const NSRect cameraFrame = place(cameraWindow, top);
    // Steps down by the gap and by the title bar of the next window. A 504 high camera window with
    // its top at 772 has its bottom at 268, so the next top is 268 - 8 - 28 = 232. A 300 high
    // picture panel does not fit under that in an area starting at 0 and is pushed up to 300, over
    // the camera window's lower part.
    const NSPoint underCamera{cameraFrame.origin.x, cameraFrame.origin.y - kGap - kTitleBar};
    const NSRect pictureFrame = place(broadcastPanel, underCamera);
    place(colorizer,
          NSPoint{pictureFrame.origin.x + pictureFrame.size.width + kGap, underCamera.y});
    place(inspector, NSPoint{cameraFrame.origin.x + cameraFrame.size.width + kGap, top.y});
    const NSRect presetsFrame =
        place(presets, NSPoint{right - presets->frame().size.width - kGap, top.y});
    place(browse, NSPoint{presetsFrame.origin.x, presetsFrame.origin.y - kGap - kTitleBar});
    // Centred over the camera window: with that window 640 wide at x = 8, the About box starts at
    // 8 + (640 - 440) / 2 = 108. It is only placed here and not shown with the other windows.
    place(about,
          NSPoint{cameraFrame.origin.x + (cameraFrame.size.width - kAboutPanelSize.width) / 2,
                  cameraFrame.origin.y + cameraFrame.size.height - 60});

    // ---- Awake: the view (tables bound), the windows, the delegate, the controller ----
    if (respondsToSelector(cameraView, SEL("awakeFromNib")))
        NSInvokeSelector(cameraView, SEL("awakeFromNib"), {});
    else
        cameraView->mapParamControls();
    // The inspector and the presets panel are absent from this pass because their builders have
    // already awakened them; waking them here would repeat that work.
    aboutView->awakeFromNib();
    ui->delegate->awakeFromNib();
    c->awakeFromNib();

    // NSApp gets the delegate only after the awake pass, so application messages sent through it
    // find the delegate and the controller ready.
    NSApp->setDelegate(ui->delegate);
    // On a small screen the presets panel may lie under the inspector, which stays on top.
    presets->orderFront(nullptr);
    inspector->orderFront(nullptr);
    colorizer->orderFront(nullptr);
    browse->orderFront(nullptr);
    broadcastPanel->orderFront(nullptr);
    // Comes last so that the camera window, and not one of the panels, ends up as the key window.
    cameraWindow->makeKeyAndOrderFront(nullptr);
    return ui;
}
