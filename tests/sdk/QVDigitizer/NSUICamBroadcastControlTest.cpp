// The broadcast control's view: its buttons clicked with the mouse, the application's launch and
// quit notices restoring and keeping them in the user defaults, and a frame handed in as the
// camera view hands it, against the recording module in temporary folders.
#include "BroadcastTestSupport.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSUserDefaults.h"
#include "QVDigitizer/NSUICamBroadcastControl.h"
#include "QuickTime/PixelARGB.h"
#include "TestSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace BroadcastTest;
using Calls = std::vector<std::string>;

// Saves a grab for people to look at: in the test's temporary folder, and in
// $TESSAMO_KEEP_GRABS when set.
void SaveGrab(QWidget& widget, const char* name)
{
    const QImage picture = widget.grab().toImage();
    static const std::string folder = TessamoTest::MakeTempFolder("grabs");
    picture.save(QString::fromStdString(folder + "/" + name + ".png"));
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        picture.save(QString::fromUtf8(keep) + "/" + name + ".png");
}

class NSUICamBroadcastControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TheRecorder().Reset();
        PlaceModule(mPlaces.Resource());
        for (const char* key : {"_allowCameraButton", "_rebroadcastButton"})
            Defaults()->removeObjectForKey(QString::fromLatin1(key));
    }

    static NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }
    static void Post(const QString& name)
    {
        NSNotificationCenter::defaultCenter()->postNotificationName(
            name, NSApplication::sharedApplication());
    }
    // A click in the middle of a button, as the user makes it.
    static void Click(NSButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QRect(QPoint(0, 0), button->size()).center());
    }

    FolderPlaces mPlaces;
    SharedCameraBundle mBundle{mPlaces};
};

TEST_F(NSUICamBroadcastControlTest, LaunchAndQuitNoticesRestoreAndKeepTheButtons)
{
    {
        NSUICamBroadcastControl control(NSMakeRect(0, 0, 300, 60), nullptr, mBundle);
        control.show();
        // A first launch: allow on, rebroadcast off, nothing installed or loaded.
        Post(NSApplicationDidFinishLaunchingNotification);
        EXPECT_TRUE(control.areCameraConnectionAllowed());
        EXPECT_FALSE(control.isBroadcastEnabled());
        EXPECT_TRUE(control.allowCameraButton()->isHidden());
        EXPECT_FALSE(control.isBroadcasting());
        EXPECT_EQ(Entry(mPlaces.InUser()), "none");
        EXPECT_TRUE(TheRecorder().calls.empty());

        // The user switches the broadcast on and refuses connections.
        Click(control.rebroadcastButton());
        EXPECT_TRUE(control.isBroadcasting());
        EXPECT_FALSE(control.allowCameraButton()->isHidden());
        EXPECT_EQ(Entry(mPlaces.InUser()), "link to " + mPlaces.Resource());
        Click(control.allowCameraButton());
        EXPECT_FALSE(control.areCameraConnectionAllowed());
        EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn0 1", "fn_ 1", "fn_ 0"}));
        SaveGrab(control, "broadcast-control-on");

        // Quitting stops the broadcast, removes our link and keeps both states.
        Post(NSApplicationWillTerminateNotification);
        EXPECT_FALSE(control.isBroadcasting());
        EXPECT_EQ(Entry(mPlaces.InUser()), "none");
        EXPECT_EQ(Defaults()->stringForKey("_allowCameraButton"), "0");
        EXPECT_EQ(Defaults()->stringForKey("_rebroadcastButton"), "1");
    }

    // The next launch starts again from them.
    TheRecorder().calls.clear();
    NSUICamBroadcastControl next(NSMakeRect(0, 0, 300, 60), nullptr, mBundle);
    Post(NSApplicationDidFinishLaunchingNotification);
    EXPECT_FALSE(next.areCameraConnectionAllowed());
    EXPECT_TRUE(next.isBroadcastEnabled());
    EXPECT_TRUE(next.isBroadcasting());
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn0 1", "fn_ 0"}));
    // Switched off by a click: the link goes and the allow button hides.
    Click(next.rebroadcastButton());
    EXPECT_FALSE(next.isBroadcasting());
    EXPECT_TRUE(next.allowCameraButton()->isHidden());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
}

TEST_F(NSUICamBroadcastControlTest, StoredValuesThatAreNotWholeNumbersCountAsAbsent)
{
    const struct {
        const char* allow;
        const char* rebroadcast;
        bool wantAllow, wantRebroadcast;
    } cases[] = {
        {"0", "0", false, false},
        {"yes", "on", true, false},
        {"2.5", "", true, false},
        {" 1 ", "7", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.allow) + "/" + c.rebroadcast);
        Defaults()->setObject(QString::fromLatin1(c.allow), "_allowCameraButton");
        Defaults()->setObject(QString::fromLatin1(c.rebroadcast), "_rebroadcastButton");
        NSUICamBroadcastControl control(NSMakeRect(0, 0, 300, 60), nullptr, mBundle);
        control.applicationDidFinishLaunching(nullptr);
        EXPECT_EQ(control.areCameraConnectionAllowed(), c.wantAllow);
        EXPECT_EQ(control.isBroadcastEnabled(), c.wantRebroadcast);
        EXPECT_EQ(control.isBroadcasting(), c.wantRebroadcast);
        control.stopBroadcasting();
    }
}

// The camera view's one call: a frame handed in goes to buffers 0 and 1 in turn, unchanged, and
// nothing goes while the broadcast is off.
TEST_F(NSUICamBroadcastControlTest, AHandFedFrameIsPublishedOnlyWhileBroadcasting)
{
    NSUICamBroadcastControl control(NSMakeRect(0, 0, 300, 60), nullptr, mBundle);
    control.show();
    control.applicationDidFinishLaunching(nullptr);
    CoreGraphics::BitmapContext frame;
    ASSERT_TRUE(frame.Construct(640, 480, CoreGraphics::BitmapType_Device_ARGB));
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            PixelARGB::StoreAt(frame.QDGetStartOfScanline(y), x,
                               0xFF000000u | static_cast<std::uint32_t>(y * 640 + x));

    control.broadcastFrame(frame);
    EXPECT_TRUE(TheRecorder().calls.empty());

    Click(control.rebroadcastButton());
    ASSERT_TRUE(control.isBroadcasting());
    TheRecorder().calls.clear();
    control.broadcastFrame(frame);
    control.broadcastFrame(frame);
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn1 0", "fn0 1", "fn1 1"}));
    ASSERT_EQ(TheRecorder().published.size(), 2u);
    for (int row : {0, 239, 479})
        EXPECT_EQ(std::memcmp(TheRecorder().published[1].data() + row * 2560,
                              frame.QDGetStartOfScanline(row), 2560),
                  0)
            << row;
    EXPECT_EQ(control.sharedCameraBufferNumber(), 0);
    control.stopBroadcasting();
}

// Without a loopback device the start is refused: the line says why, the button goes back off.
TEST_F(NSUICamBroadcastControlTest, WithoutALoopbackDeviceTheLineSaysWhy)
{
    NSUICamBroadcastControl control(NSMakeRect(0, 0, 300, 60), nullptr, mBundle);
    control.show();
    control.applicationDidFinishLaunching(nullptr);
    TheRecorder().getBufferResult = 0;
    TheRecorder().failStatus = kTessamo320StatusNoLoopbackDevice;
    EXPECT_TRUE(control.broadcastProblem().isEmpty());
    Click(control.rebroadcastButton());
    EXPECT_FALSE(control.isBroadcasting());
    EXPECT_FALSE(control.isBroadcastEnabled());
    EXPECT_TRUE(control.broadcastProblem().contains("v4l2loopback"));
    EXPECT_TRUE(control.allowCameraButton()->isHidden());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    SaveGrab(control, "broadcast-control-no-device");
}

} // namespace
