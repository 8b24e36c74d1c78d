// The broadcast control driven as its buttons and the application drive it, against the
// recording module in temporary resources and component folders.
#include "BroadcastTestSupport.h"

#include "QuickTime/PixelARGB.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace {

using namespace BroadcastTest;
using CoreGraphics::BitmapContext;

using Calls = std::vector<std::string>;

class NSUICamBroadcasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TheRecorder().Reset();
        PlaceModule(mPlaces.Resource());
    }

    // The user switches broadcasting on or off.
    void Switch(bool on)
    {
        mButtons.rebroadcast = on;
        mControl.broadcastButtonChanged();
    }
    void Launch() { mControl.applicationDidFinishLaunching(mDefaults); }

    FolderPlaces mPlaces;
    SharedCameraBundle mBundle{mPlaces};
    FakeButtons mButtons;
    MapDefaults mDefaults;
    NSUICamBroadcaster mControl{mButtons, mBundle};
};

// An ARGB picture of the size, every pixel from `pixel(x, y)` (row 0 first in memory).
template <class F>
void Paint(BitmapContext& bitmap, std::uint32_t width, std::uint32_t height, F pixel)
{
    ASSERT_TRUE(bitmap.Construct(width, height, CoreGraphics::BitmapType_Device_ARGB));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            PixelARGB::StoreAt(bitmap.QDGetStartOfScanline(static_cast<std::int32_t>(y)),
                               static_cast<std::int32_t>(x), pixel(x, y));
}

TEST_F(NSUICamBroadcasterTest, AFirstLaunchAllowsConnectionsAndDoesNotBroadcast)
{
    Launch();
    EXPECT_TRUE(mButtons.allow);
    EXPECT_FALSE(mButtons.rebroadcast);
    EXPECT_TRUE(mButtons.allowHidden);
    EXPECT_FALSE(mControl.isBroadcasting());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    EXPECT_TRUE(TheRecorder().calls.empty());
}

TEST_F(NSUICamBroadcasterTest, OnWithTheModuleOnlyInTheLocalFolderLinksItAndLoadsTheLink)
{
    PlaceModule(mPlaces.InLocal());
    Launch();
    Switch(true);
    EXPECT_TRUE(mControl.isBroadcasting());
    EXPECT_EQ(Entry(mPlaces.InUser()), "link to " + mPlaces.Resource());
    EXPECT_EQ(TheRecorder().loadedFrom, mPlaces.InUser());
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn0 1", "fn_ 1"}));
    EXPECT_FALSE(mButtons.allowHidden);
    EXPECT_TRUE(mButtons.problems.empty());
}

TEST_F(NSUICamBroadcasterTest, OnWithTheModuleInTheSystemFolderLoadsItThereWithoutALink)
{
    PlaceModule(mPlaces.InSystem());
    Launch();
    Switch(true);
    EXPECT_TRUE(mControl.isBroadcasting());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    EXPECT_EQ(TheRecorder().loadedFrom, mPlaces.InSystem());
    Switch(false);
    EXPECT_FALSE(mControl.isBroadcasting());
    EXPECT_TRUE(std::filesystem::exists(mPlaces.InSystem()));
}

TEST_F(NSUICamBroadcasterTest, OffRemovesOurLinkAndKeepsAUsersRealFile)
{
    Launch();
    for (int round = 0; round < 2; ++round) {
        Switch(true);
        ASSERT_TRUE(mControl.isBroadcasting());
        EXPECT_EQ(Entry(mPlaces.InUser()), "link to " + mPlaces.Resource());
        Switch(false);
        EXPECT_FALSE(mControl.isBroadcasting());
        EXPECT_TRUE(mButtons.allowHidden);
        EXPECT_EQ(Entry(mPlaces.InUser()), "none") << "round " << round;
    }

    PlaceModule(mPlaces.InUser());
    Switch(true);
    EXPECT_TRUE(mControl.isBroadcasting());
    EXPECT_EQ(TheRecorder().loadedFrom, mPlaces.InUser());
    Switch(false);
    EXPECT_FALSE(mControl.isBroadcasting());
    EXPECT_EQ(Entry(mPlaces.InUser()), "file");
}

TEST_F(NSUICamBroadcasterTest, FramesGoToBuffersZeroOneZero)
{
    Launch();
    Switch(true);
    TheRecorder().calls.clear();
    BitmapContext frame;
    Paint(frame, 640, 480, [](std::uint32_t, std::uint32_t) { return 0xFF336699u; });
    for (int i = 0; i < 3; ++i)
        mControl.broadcastFrame(frame);
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn1 0", "fn0 1", "fn1 1", "fn0 0", "fn1 0"}));
    EXPECT_EQ(mControl.SharedCameraBufferNumber(), 1);
    // Stopping and starting again begins at buffer 0.
    Switch(false);
    Switch(true);
    EXPECT_EQ(mControl.SharedCameraBufferNumber(), 0);
}

// Each row goes to the buffer at the buffer's stride; a buffer with longer rows keeps its
// padding, one with shorter rows gets only what fits.
TEST_F(NSUICamBroadcasterTest, A640x480FrameIsCopiedRowByRow)
{
    Launch();
    Switch(true);
    std::mt19937 random(11);
    BitmapContext frame;
    Paint(frame, 640, 480, [&](std::uint32_t, std::uint32_t) { return random(); });
    for (std::size_t rowBytes : {2560u, 2600u, 2000u}) {
        SCOPED_TRACE(rowBytes);
        TheRecorder().Reset(rowBytes, 0xA5);
        mControl.broadcastFrame(frame);
        ASSERT_EQ(TheRecorder().published.size(), 1u);
        const std::vector<std::uint8_t>& buffer = TheRecorder().published[0];
        const std::size_t copied = std::min<std::size_t>(rowBytes, 2560);
        for (std::size_t row = 0; row < 480; ++row) {
            const std::uint8_t* source = frame.QDGetStartOfScanline(static_cast<int>(row));
            ASSERT_EQ(std::memcmp(buffer.data() + row * rowBytes, source, copied), 0) << row;
            for (std::size_t i = copied; i < rowBytes; ++i)
                ASSERT_EQ(buffer[row * rowBytes + i], 0xA5) << "padding of row " << row;
        }
    }
}

// A quarter-size picture fills the whole frame, each quarter where it was.
TEST_F(NSUICamBroadcasterTest, A320x240FrameIsStretchedTo640x480)
{
    Launch();
    Switch(true);
    const std::uint32_t colours[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    BitmapContext frame;
    Paint(frame, 320, 240,
          [&](std::uint32_t x, std::uint32_t y) { return colours[y / 120][x / 160]; });
    mControl.broadcastFrame(frame);
    ASSERT_EQ(TheRecorder().published.size(), 1u);
    const std::vector<std::uint8_t>& buffer = TheRecorder().published[0];
    // Away from the seams, where the stretch blends neighbours.
    for (std::uint32_t y : {8u, 100u, 230u, 250u, 380u, 470u}) {
        for (std::uint32_t x : {8u, 200u, 310u, 330u, 500u, 630u}) {
            const std::uint32_t pixel = PixelARGB::LoadAt(buffer.data() + y * 2560, x);
            EXPECT_EQ(pixel, colours[y / 240][x / 320]) << x << "," << y;
        }
    }
    // The same frame again is drawn on a cleared bitmap: a transparent picture stays clear.
    BitmapContext clear;
    Paint(clear, 320, 240, [](std::uint32_t, std::uint32_t) { return 0u; });
    mControl.broadcastFrame(clear);
    ASSERT_EQ(TheRecorder().published.size(), 2u);
    EXPECT_EQ(PixelARGB::LoadAt(TheRecorder().published[1].data() + 100 * 2560, 100), 0u);
}

TEST_F(NSUICamBroadcasterTest, NothingIsSentWhileNotBroadcasting)
{
    Launch();
    BitmapContext frame;
    Paint(frame, 640, 480, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; });
    mControl.broadcastFrame(frame);
    EXPECT_TRUE(TheRecorder().calls.empty());
    EXPECT_FALSE(mControl.isBroadcasting());
}

// Without a loopback device the component lends no buffer: the user is told why, the button
// goes back off, and the start leaves nothing behind.
TEST_F(NSUICamBroadcasterTest, WithoutALoopbackDeviceTheStartIsReportedAndUndone)
{
    Launch();
    TheRecorder().getBufferResult = 0;
    TheRecorder().failStatus = kTessamo320StatusNoLoopbackDevice;
    Switch(true);
    EXPECT_FALSE(mControl.isBroadcasting());
    EXPECT_FALSE(mButtons.rebroadcast);
    EXPECT_TRUE(mButtons.allowHidden);
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    ASSERT_EQ(mButtons.problems.size(), 1u);
    EXPECT_NE(mButtons.problems[0].find("v4l2loopback"), std::string::npos);
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0"}));

    // Once a device exists the next switch works and the problem is cleared.
    TheRecorder().getBufferResult = 1;
    Switch(true);
    EXPECT_TRUE(mControl.isBroadcasting());
    EXPECT_EQ(mButtons.problems.back(), "");
}

TEST_F(NSUICamBroadcasterTest, WithoutAnyComponentTheStartIsReportedAndUndone)
{
    std::filesystem::remove(mPlaces.Resource());
    Launch();
    Switch(true);
    EXPECT_FALSE(mControl.isBroadcasting());
    EXPECT_FALSE(mButtons.rebroadcast);
    ASSERT_EQ(mButtons.problems.size(), 1u);
    EXPECT_NE(mButtons.problems[0].find("Tessamo320.component"), std::string::npos);
}

// A device lost while broadcasting drops frames (the buffer number stays) and is reported once;
// frames that flow again clear the report.
TEST_F(NSUICamBroadcasterTest, ALostDeviceIsReportedOnceAndClearedWhenFramesFlowAgain)
{
    Launch();
    Switch(true);
    BitmapContext frame;
    Paint(frame, 640, 480, [](std::uint32_t, std::uint32_t) { return 0xFF000000u; });
    mControl.broadcastFrame(frame);
    TheRecorder().getBufferResult = 0;
    TheRecorder().failStatus = kTessamo320StatusDeviceLost;
    for (int i = 0; i < 3; ++i)
        mControl.broadcastFrame(frame);
    EXPECT_EQ(mControl.SharedCameraBufferNumber(), 1);
    EXPECT_EQ(mButtons.problems.size(), 1u);
    EXPECT_TRUE(mControl.isBroadcasting());
    TheRecorder().getBufferResult = 1;
    mControl.broadcastFrame(frame);
    EXPECT_EQ(mControl.SharedCameraBufferNumber(), 0);
    ASSERT_EQ(mButtons.problems.size(), 2u);
    EXPECT_EQ(mButtons.problems[1], "");
}

// A component without the publish and connection functions still gets its buffers filled.
TEST_F(NSUICamBroadcasterTest, AComponentWithoutNoticesStillGetsFrames)
{
    PlaceModule(mPlaces.Resource(), false);
    Launch();
    Switch(true);
    ASSERT_TRUE(mControl.isBroadcasting());
    BitmapContext frame;
    Paint(frame, 640, 480, [](std::uint32_t, std::uint32_t) { return 0xFF123456u; });
    mControl.broadcastFrame(frame);
    mControl.broadcastFrame(frame);
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn0 1", "fn0 0", "fn0 1"}));
    EXPECT_EQ(PixelARGB::Load(TheRecorder().buffers[1].get()), 0xFF123456u);
    EXPECT_EQ(mControl.SharedCameraBufferNumber(), 0);
}

TEST_F(NSUICamBroadcasterTest, TheAllowButtonReachesTheComponentOnlyWhileBroadcasting)
{
    Launch();
    mButtons.allow = false;
    mControl.cameraConnectChanged();
    EXPECT_TRUE(TheRecorder().calls.empty());
    Switch(true);
    EXPECT_EQ(TheRecorder().calls.back(), "fn_ 0");
    mButtons.allow = true;
    mControl.cameraConnectChanged();
    EXPECT_EQ(TheRecorder().calls.back(), "fn_ 1");
}

// Quitting stops the broadcast and keeps both buttons; the next launch starts again from them.
TEST_F(NSUICamBroadcasterTest, QuitKeepsTheButtonsAndTheNextLaunchRestartsFromThem)
{
    Launch();
    mButtons.allow = false;
    Switch(true);
    mControl.applicationWillTerminate(mDefaults);
    EXPECT_FALSE(mControl.isBroadcasting());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    EXPECT_EQ(mDefaults.values,
              (std::map<std::string, long>{{"_allowCameraButton", 0}, {"_rebroadcastButton", 1}}));

    FakeButtons buttons;
    NSUICamBroadcaster next(buttons, mBundle);
    TheRecorder().calls.clear();
    next.applicationDidFinishLaunching(mDefaults);
    EXPECT_FALSE(buttons.allow);
    EXPECT_TRUE(buttons.rebroadcast);
    EXPECT_TRUE(next.isBroadcasting());
    EXPECT_EQ(TheRecorder().calls, (Calls{"fn0 0", "fn0 1", "fn_ 0"}));
    next.applicationWillTerminate(mDefaults);
}

} // namespace
