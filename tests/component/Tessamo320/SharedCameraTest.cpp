// The module's functions behind their exports: buffers lent in turn, frames published on the
// scripted device, and other programs allowed or refused.
#include "ScriptedLoopbackSystem.h"

#include "Tessamo320/ARGBToYUYV.h"
#include "Tessamo320/SharedCamera.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Tessamo320::SharedCamera;
using Tessamo320Test::ScriptedLoopbackSystem;
using Tessamo320Test::ScriptedNode;

// Runs SharedCamera against a scripted device whose output is a plain file, so a test can read
// back what the camera wrote. A test adds a node if it wants one, builds the camera on mSystem,
// borrows buffers with GetBuffer, fills them and hands them to Publish. Frames are then counted by
// file size: each is 640 x 480 pixels at two bytes, 614400 bytes. Luma at the even offsets tells
// white (235) from black (16).
constexpr std::size_t kFrameBytes = 640 * 2 * 480;

Tessamo320BufferRecord Record()
{
    Tessamo320BufferRecord record{};
    record.size = sizeof record;
    return record;
}

// The braces fill the record in order: its size, the allowed flag as 1 or 0, then a zero.
Tessamo320ConnectionRecord Connections(bool allowed)
{
    return {sizeof(Tessamo320ConnectionRecord), static_cast<std::uint16_t>(allowed ? 1 : 0), 0};
}

class SharedCameraTest : public ::testing::Test {
protected:
    // The node keeps pipeFd at -1, so Open appends to the file and frames add up across a close
    // and a reopen.
    void AddDevice()
    {
        ScriptedNode node;
        node.path = "/dev/video9";
        node.file = mFolder + "/video9";
        mSystem.nodes.push_back(node);
    }
    std::string Written() const { return TessamoTest::ReadFile(mFolder + "/video9"); }

    const std::string mFolder = TessamoTest::MakeTempFolder("shared");
    // The camera holds on to this system until its destructor has run. As a fixture member it
    // outlives a camera declared in a test body.
    ScriptedLoopbackSystem mSystem;
};

TEST_F(SharedCameraTest, TwoBuffersAreLentAndPublishedOnTheDevice)
{
    AddDevice();
    SharedCamera camera(mSystem);
    Tessamo320BufferRecord zero = Record();
    Tessamo320BufferRecord one = Record();
    ASSERT_EQ(camera.GetBuffer(0, &zero), 1);
    ASSERT_EQ(camera.GetBuffer(1, &one), 1);
    ASSERT_NE(zero.baseAddress, nullptr);
    ASSERT_NE(one.baseAddress, nullptr);
    EXPECT_NE(zero.baseAddress, one.baseAddress);
    // Buffers are 32-bit pixels: 640 x 4 = 2560 bytes a row, twice the device's 1280.
    EXPECT_EQ(zero.rowBytes, 2560u);
    EXPECT_EQ(zero.status, kTessamo320StatusOK);

    // A white picture in buffer 1, published: one frame of white on the device.
    auto* rows = static_cast<std::uint8_t*>(one.baseAddress);
    std::memset(rows, 0xFF, 2560 * 480);
    EXPECT_EQ(camera.Publish(one.baseAddress), 1);
    const std::string written = Written();
    ASSERT_EQ(written.size(), kFrameBytes);
    EXPECT_EQ(static_cast<std::uint8_t>(written[0]), 235);
    // The last four bytes are Y U Y V, so the last luma sits two bytes before the end, at 614398.
    EXPECT_EQ(static_cast<std::uint8_t>(written[kFrameBytes - 2]), 235);

    Tessamo320StateRecord state{};
    state.size = sizeof state;
    ASSERT_EQ(camera.GetState(&state), 1);
    EXPECT_EQ(state.framesWritten, 1u);
    EXPECT_STREQ(state.device, "/dev/video9");
}

TEST_F(SharedCameraTest, BadRequestsAreRefusedWithoutTouchingMemory)
{
    AddDevice();
    SharedCamera camera(mSystem);
    // A record of the old 24-byte layout is not written at all.
    std::uint32_t oldRecord[6] = {24, 0, 0, 0, 0, 0};
    EXPECT_EQ(camera.GetBuffer(0, reinterpret_cast<Tessamo320BufferRecord*>(oldRecord)), 0);
    for (std::uint32_t word : {oldRecord[1], oldRecord[2], oldRecord[3], oldRecord[4]})
        EXPECT_EQ(word, 0u);
    EXPECT_EQ(camera.GetBuffer(0, nullptr), 0);

    Tessamo320BufferRecord record = Record();
    EXPECT_EQ(camera.GetBuffer(2, &record), 0);
    // The record has the right size here, so the refusal can be reported in it.
    EXPECT_EQ(record.status, kTessamo320StatusBadRequest);
    EXPECT_EQ(record.baseAddress, nullptr);
    EXPECT_EQ(camera.GetBuffer(-1, &record), 0);

    // One row only, and never filled: Publish has to refuse it by its address, before reading 480
    // rows from it.
    std::uint8_t foreign[2560];
    EXPECT_EQ(camera.Publish(foreign), 0);
    EXPECT_EQ(camera.Publish(nullptr), 0);
    const Tessamo320ConnectionRecord wrongSize{4, 0, 0};
    EXPECT_EQ(camera.SetConnections(&wrongSize), 0);
    EXPECT_EQ(camera.SetConnections(nullptr), 0);
    EXPECT_TRUE(Written().empty());
}

TEST_F(SharedCameraTest, WithoutALoopbackDeviceNoBufferIsLentAndTheStatusSaysWhy)
{
    SharedCamera camera(mSystem);
    Tessamo320BufferRecord record = Record();
    EXPECT_EQ(camera.GetBuffer(0, &record), 0);
    EXPECT_EQ(record.status, kTessamo320StatusNoLoopbackDevice);
    EXPECT_EQ(record.baseAddress, nullptr);
}

// Refused: a black frame, the device let go, frames dropped, and no device needed for buffers.
// Allowed again: the device is found at the next buffer.
TEST_F(SharedCameraTest, RefusingConnectionsLetsTheDeviceGoUntilAllowedAgain)
{
    AddDevice();
    SharedCamera camera(mSystem);
    Tessamo320BufferRecord record = Record();
    ASSERT_EQ(camera.GetBuffer(0, &record), 1);
    // White, so that sending this buffer in place of a black frame would show as 235 below.
    std::memset(record.baseAddress, 0xFF, 2560 * 480);

    const Tessamo320ConnectionRecord refuse = Connections(false);
    EXPECT_EQ(camera.SetConnections(&refuse), 1);
    // Only Close removes an entry, so an empty map means the descriptor was closed.
    EXPECT_TRUE(mSystem.openNodes.empty());
    EXPECT_EQ(Written().size(), kFrameBytes);
    EXPECT_EQ(static_cast<std::uint8_t>(Written()[0]), 16) << "the frame left behind is black";
    EXPECT_EQ(camera.Publish(record.baseAddress), 0);
    // openNodes holds indexes into nodes, so the list may be cleared only once nothing is open.
    mSystem.nodes.clear();
    EXPECT_EQ(camera.GetBuffer(1, &record), 1);
    EXPECT_EQ(Written().size(), kFrameBytes);

    AddDevice();
    const Tessamo320ConnectionRecord allow = Connections(true);
    EXPECT_EQ(camera.SetConnections(&allow), 1);
    ASSERT_EQ(camera.GetBuffer(0, &record), 1);
    EXPECT_EQ(camera.Publish(record.baseAddress), 1);
    // The same path and file again: the new frame is appended to the black one.
    EXPECT_EQ(Written().size(), 2 * kFrameBytes);
}

TEST_F(SharedCameraTest, UnloadingLeavesABlackFrame)
{
    AddDevice();
    {
        // The inner scope ends the camera's life before the file is read, so its last frame is in
        // it.
        SharedCamera camera(mSystem);
        Tessamo320BufferRecord record = Record();
        ASSERT_EQ(camera.GetBuffer(0, &record), 1);
        std::memset(record.baseAddress, 0xFF, 2560 * 480);
        ASSERT_EQ(camera.Publish(record.baseAddress), 1);
    }
    const std::string written = Written();
    ASSERT_EQ(written.size(), 2 * kFrameBytes);
    // The first luma of the second frame, the one written by the destructor.
    EXPECT_EQ(static_cast<std::uint8_t>(written[kFrameBytes]), 16);
    EXPECT_TRUE(mSystem.openNodes.empty());
}

} // namespace
