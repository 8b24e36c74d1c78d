// The camera view's broadcast wiring: the tick hands each rendered frame to the broadcast
// control, which publishes it through the recording module in place of Tessamo320.
#include "BroadcastTestSupport.h"
#include "CamViewTestSupport.h"

#include "app/TessamoCamViewBroadcast.h"

#include <QTest>

#include <algorithm>
#include <cstring>

using namespace CamViewTest;
using BroadcastTest::TheRecorder;

namespace {

void Click(NSButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QRect(QPoint(0, 0), button->size()).center());
}

// The buffer numbers of the frames published, in order.
std::vector<int> PublishedBuffers()
{
    std::vector<int> buffers;
    for (const std::string& call : TheRecorder().calls)
        if (call.rfind("fn1 ", 0) == 0)
            buffers.push_back(call.back() - '0');
    return buffers;
}

} // namespace

TEST_F(CamViewFixture, TickHandsEachRenderedFrameToTheBroadcastModule)
{
    BroadcastTest::FolderPlaces places;
    BroadcastTest::PlaceModule(places.Resource());
    SharedCameraBundle bundle{places};
    TheRecorder().Reset();
    auto control =
        std::make_unique<NSUICamBroadcastControl>(NSMakeRect(0, 0, 300, 60), nullptr, bundle);
    TessamoCamViewBroadcast broadcast(control.get());
    view->mBroadcastControl = &broadcast;
    // A plain picture: the background colour alone.
    cameraBox.enabled = false;
    background.color = CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 1);
    ASSERT_EQ(Begin(640, 480), noErr);

    // Until the user switches the broadcast on, frames go nowhere.
    Tick();
    Tick();
    EXPECT_TRUE(TheRecorder().published.empty());

    Click(control->rebroadcastButton());
    ASSERT_TRUE(control->isBroadcasting()) << control->broadcastProblem().toStdString();
    for (int i = 0; i < 4; ++i)
        Tick();
    // One frame a tick, into the two buffers in turn.
    EXPECT_EQ(PublishedBuffers(), (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(TheRecorder().published.size(), 4u);
    // A 640 x 480 composition goes row by row as it is.
    const CoreGraphics::BitmapContext& frame = view->composition();
    const std::vector<std::uint8_t>& last = TheRecorder().published.back();
    const std::size_t rowBytes = std::min<std::size_t>(frame.RowBytes(), TheRecorder().rowBytes);
    for (int row : {0, 240, 479})
        EXPECT_EQ(std::memcmp(last.data() + std::size_t(row) * TheRecorder().rowBytes,
                              frame.Bytes() + std::size_t(row) * frame.RowBytes(), rowBytes),
                  0)
            << "row " << row;
    EXPECT_TRUE(PixelNear(CompositionPixel(320, 240), 0xFF336699, 2));

    // Switched off, or gone, the control takes no more frames.
    Click(control->rebroadcastButton());
    Tick();
    control.reset();
    Tick();
    EXPECT_EQ(TheRecorder().published.size(), 4u);
}
