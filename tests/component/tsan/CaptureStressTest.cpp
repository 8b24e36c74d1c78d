// The capture thread against the host, built with ThreadSanitizer: frames stream in as fast as a
// scripted camera can make them while the host takes frames and reads them whole, and the device
// is connected and disconnected under the running capture.
#include "component/LeopardCamDevice.h"
#include "component/QLeopardCam.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace {

constexpr std::size_t kFrame = LEOPARD_CAM_DEVICE::kFrameSizeBytes;

bool IsBlack2vuy(const char* frame)
{
    return std::memcmp(frame, "\x80\x10\x80\x10", 4) == 0 &&
           std::memcmp(frame, frame + 4, kFrame - 4) == 0;
}

class CaptureStress : public ::testing::Test {
protected:
    void SetUp() override
    {
        mCamera = std::make_shared<ScriptedCaptureSource>(
            "Fast camera",
            [](UInt64 index, std::vector<UInt8>& frame) {
                std::memset(frame.data(), static_cast<int>(index & 0xFF), frame.size());
            },
            200);
        QTCaptureDeviceSetSourceLookupForTesting([this] { return mCamera; });
    }
    void TearDown() override { QTCaptureDeviceSetSourceLookupForTesting({}); }

    std::shared_ptr<ScriptedCaptureSource> mCamera;
};

TEST_F(CaptureStress, TheHostNeverReadsATornFrame)
{
    LEOPARD_CAM_DEVICE device;
    ASSERT_TRUE(device.Connect());
    std::set<int> values;
    int torn = 0;
    // Runs until enough frames went by, not for a fixed time: on a loaded machine (CI runs the
    // tests in parallel) the capture thread gets fewer turns, and a timed run would prove nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((mCamera->framesDelivered.load() <= 100 || values.size() <= 10) &&
           std::chrono::steady_clock::now() < deadline) {
        UInt8 count = 0;
        Ptr data = nullptr;
        SInt32 size = 0;
        ASSERT_EQ(device.GetFrame(&count, &data, &size), noErr);
        ASSERT_EQ(count, 1);
        if (IsBlack2vuy(data))
            continue; // nothing has arrived yet
        // A whole frame has every byte equal; a torn one mixes two frames.
        if (std::memcmp(data, data + 1, kFrame - 1) != 0)
            ++torn;
        values.insert(static_cast<UInt8>(data[0]));
    }
    device.Disconnect();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(values.size(), 10u) << "too few frames went by to show anything";
    EXPECT_GT(mCamera->framesDelivered.load(), 100u);
}

TEST_F(CaptureStress, DisconnectingUnderARunningCaptureIsSafe)
{
    for (int round = 0; round < 10; ++round) {
        LEOPARD_CAM_DEVICE device;
        ASSERT_TRUE(device.Connect());
        const UInt64 before = mCamera->framesDelivered.load();
        while (mCamera->framesDelivered.load() < before + 3)
            std::this_thread::yield();
        UInt8 count = 0;
        Ptr data = nullptr;
        SInt32 size = 0;
        ASSERT_EQ(device.GetFrame(&count, &data, &size), noErr);
        if (round % 2 == 0)
            device.Disconnect(); // else the destructor disconnects
    }
    EXPECT_FALSE(mCamera->isStreaming.load());
}

} // namespace
