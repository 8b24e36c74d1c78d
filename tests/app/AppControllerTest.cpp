// The application: launch, quit and relaunch over the real main interface with only the
// synthetic camera and a fresh user-defaults file per test; the menu actions' tables; the
// snapshot keys; open requests; the screen fitting.
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/AppSelectorGroups.h"
#include "app/TessamoCamView.h"
#include "app/TessamoMainInterface.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSUserDefaults.h"
#include "CocoaX/NSUICamMenuController.h"
#include "CocoaX/NSUIVideoFrameWindow.h"
#include "QuickTime/SequenceGrabberBackend.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Records the URLs the desktop is asked to open instead of starting a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    Q_INVOKABLE void handle(const QUrl& url) { urls << url; }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SGCapture::SetOnlySyntheticCameraForTesting(true);
        SGCapture::SyntheticDeviceScript script;
        script.paced = false;
        SGCapture::SetSyntheticScript({script});
        // A user-defaults file of this test's own: every test is a first launch.
        mConfig = TessamoTest::MakeTempFolder("config");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(mConfig));
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        ui.reset();
        NSUserDefaults::resetStandardUserDefaults();
        SGCapture::ResetSyntheticScript();
        SGCapture::SetOnlySyntheticCameraForTesting(false);
    }

    // Builds the interface, announces the launch as NSApp does, then lets the queued menu
    // actions run.
    void Launch()
    {
        ui = TessamoMainInterface_Build();
        ASSERT_NE(ui, nullptr);
        ui->delegate->applicationDidFinishLaunching(nullptr);
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The quit notice as NSApp sends it, then the interface closed and the defaults written.
    void Quit()
    {
        ui->delegate->applicationWillTerminate(nullptr);
        ui.reset();
        NSUserDefaults::resetStandardUserDefaults();
    }
    void Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            view()->cameraTimer(nullptr);
    }
    AppController* controller() const { return ui->controller; }
    TessamoCamView* view() const { return ui->cameraView; }
    NSMenuItem* Item(NSMenu* menu, const char* action) const
    {
        for (NSMenuItem* item : menu->itemArray())
            if (item->action() == SEL(action))
                return item;
        ADD_FAILURE() << "no item " << action;
        return nullptr;
    }
    // Chooses the item as a click does (its action through NSApp).
    void Choose(NSMenu* menu, const char* action)
    {
        NSMenuItem* item = Item(menu, action);
        ASSERT_NE(item, nullptr);
        menu->update();
        ASSERT_TRUE(item->isEnabled()) << action;
        item->activate(QAction::Trigger);
    }
    QString Stored(const char* key) const
    {
        return NSUserDefaults::standardUserDefaults()->stringForKey(QString::fromLatin1(key));
    }

    std::string mConfig;
    std::unique_ptr<TessamoMainInterface> ui;
};

} // namespace

TEST_F(AppTest, FirstLaunchRebuildsOnceAt480x360WithOneGrabRunning)
{
    ui = TessamoMainInterface_Build();
    // Start-up builds at the view's size from the interface and queues the default size.
    EXPECT_EQ(controller()->frameSize().width, 640);
    EXPECT_EQ(controller()->grabBeginCount(), 1);
    EXPECT_EQ(controller()->grabEndCount(), 0);
    ui->delegate->applicationDidFinishLaunching(nullptr);
    Settle();

    EXPECT_EQ(controller()->frameSize().width, 480);
    EXPECT_EQ(controller()->frameSize().height, 360);
    EXPECT_FALSE(controller()->framePortrait());
    // The rebuild ended the first grab before it began the second: one grab runs.
    EXPECT_EQ(controller()->grabBeginCount(), 2);
    EXPECT_EQ(controller()->grabEndCount(), 1);
    EXPECT_TRUE(view()->isGrabbing());
    EXPECT_EQ(Item(controller()->mFrameSizeMenu, "menuFrameSize480x360:")->state(), NSOnState);
    EXPECT_EQ(Item(controller()->mFrameSizeMenu, "menuFrameSize640x480:")->state(), NSOffState);
    // Every begin puts the pacing back to 24 frames a second.
    EXPECT_EQ(view()->cameraFramesPerSec(), 24);

    Tick(3);
    EXPECT_EQ(view()->composition().Width(), 480u);
    EXPECT_EQ(view()->composition().Height(), 360u);
    EXPECT_TRUE(ui->cameraWindow->isVisible());
}

TEST_F(AppTest, QuitSavesTheGroupsOnceEndedAndASecondLaunchRestoresThem)
{
    Launch();
    Choose(controller()->mFrameSizeMenu, "menuFrameSize320x240:");
    Choose(controller()->mFrameSpeedMenu, "menuCamera_15_fps:");
    Choose(controller()->mCameraMenu, "menuCameraFlipVertical:");
    Choose(controller()->mCameraMenu, "menuFramePortrait:");
    Choose(controller()->mSnapshotOptionsMenu, "menuCameraSnapshotModeTimed3s:");
    // The design applied at launch may have shown control groups: start from none shown.
    controller()->viewAllWithShowControls(false);
    Choose(controller()->mViewMenu, "menuViewColorSchemeControls:");
    EXPECT_EQ(view()->cameraFramesPerSec(), 15);

    // The delegate's two quit passes end the grab once and save the same states.
    const int begun = controller()->grabBeginCount();
    ASSERT_EQ(controller()->grabEndCount(), begun - 1);
    ui->delegate->applicationWillTerminate(nullptr);
    EXPECT_EQ(controller()->grabEndCount(), begun);
    EXPECT_FALSE(view()->isGrabbing());
    EXPECT_EQ(Stored("FrameDimensionsGroup"), "menuFrameSize320x240:");
    EXPECT_EQ(Stored("CameraFrameSpeedGroup"), "menuCamera_15_fps:");
    EXPECT_EQ(Stored("CameraOrientationGroup"), "menuCameraFlipVertical:");
    EXPECT_EQ(Stored("CameraSnapshotOptionsGroup"), "menuCameraSnapshotModeTimed3s:");
    EXPECT_EQ(Stored("menuViewColorSchemeControls:"), "1");
    EXPECT_EQ(Stored("menuViewCustomizeControls:"), "0");
    ui.reset();
    NSUserDefaults::resetStandardUserDefaults();

    // What reached the file comes back.
    QSettings file(NSUserDefaults::defaultIniPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("FrameDimensionsGroup").toString(), "menuFrameSize320x240:");

    ui = TessamoMainInterface_Build();
    // The groups are restored at once; their actions come after the launch.
    EXPECT_TRUE(NSMenu_isMenuItemToggleOn(controller()->mViewMenu,
                                          SEL("menuViewColorSchemeControls:"), ViewControlsGroup));
    EXPECT_FALSE(NSMenu_isMenuItemToggleOn(controller()->mViewMenu,
                                           SEL("menuViewCustomizeControls:"), ViewControlsGroup));
    ui->delegate->applicationDidFinishLaunching(nullptr);
    Settle();
    EXPECT_EQ(controller()->frameSize().width, 320);
    EXPECT_EQ(controller()->frameSize().height, 240);
    EXPECT_EQ(controller()->currentCameraMirrorTypeFromMenu(), 2);
    EXPECT_EQ(view()->cameraMode().SnapshotMode(), kCameraSnapshotTimed);
    EXPECT_FALSE(view()->cameraMode().IsActive());
    EXPECT_EQ(Item(controller()->mFrameSpeedMenu, "menuCamera_15_fps:")->state(), NSOnState);
    // The orientation is saved through its group but shown by its two items.
    EXPECT_EQ(Stored("FrameOrientationGroup"), "menuFramePortrait:");
    // The size came back by one rebuild from the interface's size.
    EXPECT_EQ(controller()->grabBeginCount(), controller()->grabEndCount() + 1);
    Quit();
}

// The quit signals take the normal path: the grab ends and the groups are written. Runs in a
// fresh process, which signals itself once the application has launched.
TEST_F(AppTest, SigtermStillWritesTheGroups)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child (which runs this test again from the start, in a home of its own) copies its
    // settings file to the parent's folder for the check.
    if (!qEnvironmentVariableIsSet("TESSAMO_TEST_SETTINGS_COPY")) {
        const std::string folder = TessamoTest::MakeTempFolder("sigterm");
        qputenv("TESSAMO_TEST_SETTINGS_COPY", QByteArray::fromStdString(folder + "/t.conf"));
    }
    const QString copy = qEnvironmentVariable("TESSAMO_TEST_SETTINGS_COPY");
    EXPECT_EXIT(
        {
            ui = TessamoMainInterface_Build();
            QTimer::singleShot(200, [] { ::kill(::getpid(), SIGTERM); });
            const int code = NSApp->run();
            const bool ended = !ui->cameraView->isGrabbing();
            ui.reset();
            NSUserDefaults::resetStandardUserDefaults();
            const bool copied = QFile::copy(NSUserDefaults::defaultIniPath(),
                                            qEnvironmentVariable("TESSAMO_TEST_SETTINGS_COPY"));
            std::_Exit(code == 0 && ended && copied ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    qunsetenv("TESSAMO_TEST_SETTINGS_COPY");
    QSettings file(copy, QSettings::IniFormat);
    EXPECT_EQ(file.value("FrameDimensionsGroup").toString(), "menuFrameSize480x360:");
    EXPECT_EQ(file.value("CameraSnapshotOptionsGroup").toString(), "menuCameraSnapshotModeNormal:");
    EXPECT_EQ(file.value("CameraFrameSpeedGroup").toString(), "menuCamera_00_fps:");
}

TEST_F(AppTest, EntriesNobodyAnswersAreDisabledAndAStoredOneFallsBack)
{
    NSUserDefaults::standardUserDefaults()->setObject("menuCameraSnapshotModeContinuous:",
                                                      "CameraSnapshotOptionsGroup");
    NSUserDefaults::standardUserDefaults()->setObject("menuFrameSize1024x768:",
                                                      "FrameDimensionsGroup");
    Launch();
    NSMenu* snapshots = controller()->mSnapshotOptionsMenu;
    snapshots->update();
    EXPECT_FALSE(Item(snapshots, "menuCameraSnapshotModeContinuous:")->isEnabled());
    EXPECT_TRUE(Item(snapshots, "menuCameraSnapshotModeNormal:")->isEnabled());
    NSMenu* sizes = controller()->mFrameSizeMenu;
    sizes->update();
    EXPECT_FALSE(Item(sizes, "menuFrameSize1280x960:")->isEnabled());
    EXPECT_TRUE(Item(sizes, "menuFrameSize800x600:")->isEnabled());

    // The stored choices fell back to the groups' defaults.
    EXPECT_EQ(Item(snapshots, "menuCameraSnapshotModeNormal:")->state(), NSOnState);
    EXPECT_EQ(Item(snapshots, "menuCameraSnapshotModeContinuous:")->state(), NSOffState);
    EXPECT_EQ(view()->cameraMode().SnapshotMode(), kCameraSnapshotNormal);
    EXPECT_EQ(controller()->frameSize().width, 480);
    EXPECT_EQ(Item(sizes, "menuFrameSize1024x768:")->state(), NSOffState);
    Quit();
}

TEST_F(AppTest, ReturnKeypadEnterAndSpaceEachTakeOneSnapshot)
{
    Launch();
    Tick(2);
    QSignalSpy saved(view(), &TessamoCamView::snapshotSaved);
    NSWindow* window = ui->cameraWindow;
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int snapshots;
    } keys[] = {
        {Qt::Key_Return, Qt::NoModifier, 1}, {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Space, Qt::NoModifier, 1},  {Qt::Key_A, Qt::NoModifier, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        const qsizetype before = saved.count();
        QTest::keyClick(window, k.key, k.modifiers);
        view()->waitForSnapshotSaves();
        Tick();
        Settle();
        EXPECT_EQ(saved.count() - before, k.snapshots);
    }
    for (const QList<QVariant>& result : saved)
        EXPECT_TRUE(result.at(0).toBool());
    Quit();
}

TEST_F(AppTest, OpenRequestsAnswerFromTheDecode)
{
    Launch();
    const std::string folder = TessamoTest::MakeTempFolder("pictures");
    const QString first = QString::fromStdString(folder + "/first.png");
    const QString second = QString::fromStdString(folder + "/second.png");
    const QString broken = QString::fromStdString(folder + "/broken.png");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(first));
    ASSERT_TRUE(picture.save(second));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG not really");
    file.close();

    // None: a failure, sent as the request it is.
    ui->delegate->application_openFiles(NSApp, {});
    EXPECT_EQ(NSApp->lastOpenOrPrintReply(), NSApplicationDelegateReplyFailure);
    // Unreadable and missing files fail, whatever the view would do.
    ui->delegate->application_openFiles(NSApp, {broken, first});
    EXPECT_EQ(NSApp->lastOpenOrPrintReply(), NSApplicationDelegateReplyFailure);
    EXPECT_FALSE(
        ui->delegate->application_openFile(NSApp, QString::fromStdString(folder + "/none.png")));
    EXPECT_FALSE(controller()->openFile(QString()));
    // Three pictures: the first is opened, when the view takes still pictures.
    if (!respondsToSelector(view(), SEL("videoSourceOpenStillPictureURL:")))
        GTEST_SKIP() << "the camera view takes no still pictures yet";
    ui->delegate->application_openFiles(NSApp, {first, second, broken});
    EXPECT_EQ(NSApp->lastOpenOrPrintReply(), NSApplicationDelegateReplySuccess);
    Quit();
}

TEST_F(AppTest, FrameRateTable)
{
    Launch();
    const struct {
        const char* action;
        double framesPerSec;
    } rates[] = {
        {"menuCamera_00_fps:", 24},       {"menuCamera_01_fpm:", 1.0 / 60},
        {"menuCamera_02_fpm:", 2.0 / 60}, {"menuCamera_04_fpm:", 4.0 / 60},
        {"menuCamera_08_fpm:", 8.0 / 60}, {"menuCamera_01_fps:", 1},
        {"menuCamera_02_fps:", 2},        {"menuCamera_04_fps:", 4},
        {"menuCamera_08_fps:", 8},        {"menuCamera_12_fps:", 12},
        {"menuCamera_15_fps:", 15},       {"menuCamera_24_fps:", 24},
        {"menuCamera_25_fps:", 25},       {"menuCamera_30_fps:", 30},
    };
    NSMenu* menu = controller()->mFrameSpeedMenu;
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.action);
        Choose(menu, rate.action);
        EXPECT_DOUBLE_EQ(view()->cameraFramesPerSec(), rate.framesPerSec);
        for (NSMenuItem* item : menu->itemArray())
            EXPECT_EQ(item->state(), item->action() == SEL(rate.action) ? NSOnState : NSOffState);
    }
    // A rebuild keeps the rate's check mark.
    Choose(controller()->mFrameSizeMenu, "menuFrameSize320x240:");
    EXPECT_EQ(Item(menu, "menuCamera_30_fps:")->state(), NSOnState);
    Quit();
}

TEST_F(AppTest, SnapshotModeTable)
{
    Launch();
    CameraMode& mode = view()->cameraMode();
    const struct {
        const char* action;
        CameraSnapshotMode mode;
        double delay; // 0: not checked
    } table[] = {
        {"menuCameraSnapshotModeTimed3s:", kCameraSnapshotTimed, 3},
        {"menuCameraSnapshotModeTimed10s:", kCameraSnapshotTimed, 10},
        {"menuCameraSnapshotModeTimed30s:", kCameraSnapshotTimed, 30},
        {"menuCameraSnapshotModeContinuous:", kCameraSnapshotContinuous, 0},
        {"menuCameraSnapshotModeBurstOf3:", kCameraSnapshotBurst, 0},
        {"menuCameraSnapshotModeNormal:", kCameraSnapshotNormal, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.action);
        mode.ModeBeginsNow();
        controller()->menuSelectCameraSnapshotAction(SEL(row.action));
        EXPECT_EQ(mode.SnapshotMode(), row.mode);
        EXPECT_FALSE(mode.IsActive());
        if (row.delay > 0) {
            EXPECT_EQ(mode.TimerDelay(), row.delay);
        }
    }
    // Any other selector leaves the state alone.
    controller()->menuSelectCameraSnapshotAction(SEL("menuCameraSnapshotModeBurstOf9:"));
    controller()->menuSelectCameraSnapshotAction(SEL("copy:"));
    EXPECT_EQ(mode.SnapshotMode(), kCameraSnapshotBurst);

    // Beginning a mode other than normal starts it instead of taking a picture at once.
    QSignalSpy saved(view(), &TessamoCamView::snapshotSaved);
    Choose(controller()->mSnapshotOptionsMenu, "menuCameraSnapshotModeTimed3s:");
    controller()->menuCameraSnapshotBeginNow(nullptr);
    EXPECT_TRUE(mode.IsActive());
    view()->waitForSnapshotSaves();
    EXPECT_EQ(saved.count(), 0);
    Quit();
}

TEST_F(AppTest, TheSameSizeRebuildsNothingAndAnOrientationFlipRebuildsOnce)
{
    Launch();
    NSMenu* camera = controller()->mCameraMenu;
    const int begun = controller()->grabBeginCount();
    Choose(controller()->mFrameSizeMenu, "menuFrameSize480x360:");
    EXPECT_EQ(controller()->grabBeginCount(), begun);

    Choose(camera, "menuFramePortrait:");
    EXPECT_EQ(controller()->grabBeginCount(), begun + 1);
    EXPECT_EQ(controller()->grabEndCount(), begun);
    EXPECT_TRUE(controller()->framePortrait());
    EXPECT_EQ(controller()->frameSize().width, 480);
    EXPECT_EQ(Item(camera, "menuFramePortrait:")->state(), NSOnState);
    EXPECT_EQ(Item(camera, "menuFrameLandscape:")->state(), NSOffState);
    Choose(camera, "menuFramePortrait:");
    EXPECT_EQ(controller()->grabBeginCount(), begun + 1);
    Tick(2);
    EXPECT_TRUE(view()->isCompositionPortrait());

    Choose(camera, "menuFrameLandscape:");
    EXPECT_EQ(controller()->grabBeginCount(), begun + 2);
    EXPECT_FALSE(controller()->framePortrait());

    // A mirror menu with nothing checked mirrors left to right.
    for (NSMenuItem* item : camera->itemArray())
        if (CameraOrientationGroup.IsMember(item->action()))
            item->setState(NSOffState);
    EXPECT_EQ(controller()->currentCameraMirrorTypeFromMenu(), 1);
    Quit();
}

TEST(AppControllerFit, ScreenFittingTable)
{
    const struct {
        NSSize size, screen, chrome, fitted;
    } cases[] = {
        // Height-bound: 600 - 40 - 24 = 536 high, 536 x 4/3 wide.
        {{800, 600}, {1024, 600}, {0, 40}, {536.0 * 800 / 600, 536}},
        // 768 - 40 - 24 = 704 leaves room for 600: a frame that fits is never enlarged.
        {{800, 600}, {1024, 768}, {0, 40}, {800, 600}},
        {{640, 480}, {300, 200}, {0, 40}, {640, 480}},
        {{320, 240}, {300, 200}, {0, 40}, {320, 240}},
        // Only one side above 640 x 480: never fitted.
        {{1280, 480}, {300, 200}, {0, 40}, {1280, 480}},
        // Width-bound: 1000 - 16 = 984 wide.
        {{1280, 960}, {1000, 2000}, {16, 0}, {984, 738}},
        // Fits as it is.
        {{1024, 768}, {1920, 1080}, {0, 24}, {1024, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height);
        const NSSize fitted = AppController::FitViewSizeToScreen(c.size, c.screen, c.chrome);
        EXPECT_NEAR(fitted.width, c.fitted.width, 1e-9);
        EXPECT_NEAR(fitted.height, c.fitted.height, 1e-9);
    }
}

TEST(AppControllerPlace, WindowsStayInsideTheAvailableArea)
{
    const NSRect area{{0, 40}, {1280, 760}}; // a panel takes the bottom 40
    const struct {
        NSSize size;
        NSPoint topLeft, origin;
    } cases[] = {
        {{640, 500}, {8, 772}, {8, 272}},
        {{640, 500}, {900, 772}, {640, 272}}, // pushed left
        {{640, 500}, {8, 300}, {8, 40}},      // pushed up
        {{2000, 900}, {8, 772}, {0, -100}},   // too large: the top-left corner of the area
    };
    for (const auto& c : cases) {
        const NSPoint origin = TessamoPlaceWindowOrigin(c.size, c.topLeft, area);
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
    }
}

TEST_F(AppTest, ViewMenuControlSetsAndWebPages)
{
    Launch();
    NSMenu* viewMenu = controller()->mViewMenu;
    auto on = [viewMenu](const char* action) {
        return NSMenu_isMenuItemToggleOn(viewMenu, SEL(action), ViewControlsGroup);
    };
    const struct {
        int set;
        bool shown;
    } sets[] = {{2, false}, {1, true}, {0, false}, {3, true}};
    for (const auto& s : sets) {
        controller()->bookmarkShowControlSet(s.set);
        EXPECT_EQ(on("menuViewColorSchemeControls:"), s.shown) << s.set;
        EXPECT_EQ(on("menuViewCustomizeControls:"), s.shown) << s.set;
    }
    // A View item needs a menu item as its sender.
    controller()->menuViewCustomizeControls(controller());
    EXPECT_TRUE(on("menuViewCustomizeControls:"));

    // Help pages go to the desktop with the page, version and product in the query.
    NSMenu* help = nullptr;
    for (NSMenuItem* item : ui->mainMenu->itemArray())
        if (item->title() == "Help")
            help = item->submenu();
    ASSERT_NE(help, nullptr);
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("http", &recorder, "handle");
    Choose(help, "menuHelpSubmitYourDesigns:");
    NSUserDefaults::standardUserDefaults()->setObject("help.example.org",
                                                      AppController::kWebSiteHostKey);
    Choose(help, "menuHelpApplicationHelp:");
    // A host setting that is not a host name makes no address, and nothing is opened.
    NSUserDefaults::standardUserDefaults()->setObject("example.org/x?page=",
                                                      AppController::kWebSiteHostKey);
    Choose(help, "menuHelpTechSupport:");
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0].toString(),
              "http://www.tessamo.invalid/redirect.php?page=udesigns&version=1.601&bundle=Tessamo");
    EXPECT_EQ(recorder.urls[1].toString(),
              "http://help.example.org/redirect.php?page=help&version=1.601&bundle=Tessamo");
    Quit();
}

// The Camera menu ends with the cameras. After start-up it lists the test cameras with the one
// in use checked; a pick switches to it, picking it again changes nothing, "No Camera" closes
// the camera for good (the ticks do not reopen it), and a camera picked then opens again. The
// Next Camera item moves the check mark too. Start-up logs neither a missing camera menu nor a
// dial attached to something that is no slider.
TEST_F(AppTest, CameraMenuListsTheCamerasAndSwitchesBetweenThem)
{
    SGCapture::SyntheticDeviceScript first;
    first.paced = false;
    SGCapture::SyntheticDeviceScript second = first;
    second.name = "Studio Camera";
    second.inputs = {"Composite"};
    SGCapture::SetSyntheticScript({first, second});
    LogCapture log;
    Launch();
    Tick(3);
    const std::string startUp = log.Text();
    EXPECT_EQ(startUp.find("mCamMenuController"), std::string::npos) << startUp;
    EXPECT_EQ(startUp.find("attachRadial"), std::string::npos) << startUp;

    NSUICamMenuController* camMenu = ui->camMenuController;
    ASSERT_NE(camMenu, nullptr);
    NSMenuItem* separator = camMenu->cameraMenuSeparator();
    ASSERT_NE(separator, nullptr);
    NSMenu* cameraMenu = controller()->mCameraMenu;
    ASSERT_EQ(separator->menu(), cameraMenu);
    // The entries after the separator: "-" a separator, "*" before a checked title.
    auto entries = [&] {
        QStringList list;
        const QList<NSMenuItem*> items = cameraMenu->itemArray();
        for (qsizetype i = cameraMenu->indexOfItem(separator) + 1; i < items.size(); ++i) {
            NSMenuItem* item = items[i];
            list << (item->isSeparatorItem()
                         ? QStringLiteral("-")
                         : (item->state() == NSOnState ? "*" : "") + item->title());
        }
        return list;
    };
    auto pick = [&](const QString& title) {
        cameraMenu->update();
        for (NSMenuItem* item : cameraMenu->itemArray()) {
            if (item->title() != title)
                continue;
            ASSERT_TRUE(item->isEnabled()) << title.toStdString();
            item->activate(QAction::Trigger);
            return;
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    };
    const QString test = QStringLiteral("Tessamo Test Camera: Test Pattern");
    const QString studio = QStringLiteral("Studio Camera: Composite");
    const QString none = QStringLiteral("No Camera");
    QNSViewForCamera& grabber = view()->cameraGrabber();

    EXPECT_EQ(entries(), QStringList({none, "-", "*" + test, studio}));
    EXPECT_TRUE(grabber.IsVideoChannelOpen());

    struct Step {
        const char* what;
        QString pick;
        QStringList menu;
        bool open;
    };
    const Step steps[] = {
        {"switch", studio, {none, "-", test, "*" + studio}, true},
        {"same camera again", studio, {none, "-", test, "*" + studio}, true},
        {"no camera", none, {"*" + none, "-", test, studio}, false},
        {"a camera after none", test, {none, "-", "*" + test, studio}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pick(step.pick);
        EXPECT_EQ(entries(), step.menu);
        Tick(3);
        EXPECT_EQ(grabber.IsVideoChannelOpen(), step.open);
        EXPECT_EQ(entries(), step.menu);
        EXPECT_EQ(camMenu->cameraDeviceInputName(), step.pick);
    }

    Choose(cameraMenu, "menuCameraSelectNext:");
    Tick();
    EXPECT_EQ(entries(), QStringList({none, "-", test, "*" + studio}));
    Quit();
}

#include "AppControllerTest.moc"
