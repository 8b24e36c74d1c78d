// The picture source box: the source clamped (no selection is the still picture), setting it
// answering the source before, a real click on a segment reaching the view with the control as
// the sender, the grab button, the wells, and the built box's look.
#include "app/TSPictureSnapBox.h"

#include "LayerBoxTestSupport.h"

#include <QTest>
#include <QToolButton>

#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

// Checks the box that chooses where the picture comes from: its source number, the messages its
// controls send to the view, and its image wells. The fixture builds the box against a recording
// view, and the tests drive the segmented control in code or with simulated clicks. The last test
// leaves the fixture aside and wakes a box that has no controls.
class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.reset(TSPictureSnapBox_Build(&view)); }
    ViewRecorder view;
    std::unique_ptr<TSPictureSnapBox> box;
};

TEST_F(PictureBoxTest, SourceIsTheSelectedSegmentClamped)
{
    EXPECT_EQ(box->pictureSource(), 2); // built live
    NSSegmentedControl* control = box->mImageSourceType;
    // A sixth segment makes index 5 selectable, so the limit of 4 is seen to come from the box.
    control->setSegmentCount(6);
    const struct {
        int segment;
        int source;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 4}, {-1, 0}};
    for (const auto& c : cases) {
        control->setSelectedSegment(c.segment);
        EXPECT_EQ(box->pictureSource(), c.source) << c.segment;
    }
    control->setSelectedSegment(1);
    // The return value is the source before the call, hence 1 here and 0 on the next; the 9 then
    // reads back as 4.
    EXPECT_EQ(box->setPictureSource(0), 1);
    EXPECT_EQ(box->pictureSource(), 0);
    EXPECT_EQ(box->setPictureSource(9), 0);
    EXPECT_EQ(box->pictureSource(), 4);
}

TEST_F(PictureBoxTest, AClickOnASegmentReachesTheView)
{
    box->show();
    QToolButton* pause = box->mImageSourceType->segmentButton(1);
    ASSERT_NE(pause, nullptr);
    QTest::mouseClick(pause, Qt::LeftButton, {}, pause->rect().center());
    EXPECT_EQ(box->pictureSource(), 1);
    // Ends the test if nothing was recorded, since last() needs a non-empty list.
    ASSERT_EQ(view.count("videoSourceChanged:"), 1);
    EXPECT_EQ(view.calls.last().sender, box->mImageSourceType.data());

    NSButton* grab = box->mImageGrabButton;
    QTest::mouseClick(grab, Qt::LeftButton, {}, QPoint(grab->QWidget::width() / 2, 10));
    ASSERT_EQ(view.count("cameraGrabToRecentImageWell:"), 1);
    EXPECT_EQ(view.calls.last().sender, grab);
}

TEST_F(PictureBoxTest, WellsAndTint)
{
    EXPECT_EQ(box->mImageSourceType->controlTint(), NSGraphiteControlTint);
    ASSERT_NE(box->stillInputView(), nullptr);
    ASSERT_NE(box->stillInputView()->image(), nullptr);
    EXPECT_EQ(box->stillInputView()->image()->name(), "PicImageSource");
    auto recent = NSImage::imageNamed("SP1-640x480");
    ASSERT_NE(recent, nullptr);
    box->setRecentImage(recent);
    // Compares pointers: the well must hold the very image it was given.
    EXPECT_EQ(box->mImageGrabView->image(), recent);
    box->stillInputView()->setImage(recent);
    EXPECT_EQ(box->stillInputView()->image(), recent);
    const QImage picture = ControlTest::GrabAndSave(*box, "PictureSnapBox");
    ASSERT_FALSE(picture.isNull());
}

TEST(PictureBoxAwake, WithoutItsControlTheSourceIsTheStillPicture)
{
    LogWatch log;
    TSPictureSnapBox box;
    box.awakeFromNib();
    EXPECT_EQ(box.pictureSource(), 0);
    // The request for 2 has nowhere to go without the control, so it answers 0 and the missing
    // outlet is logged.
    EXPECT_EQ(box.setPictureSource(2), 0);
    EXPECT_TRUE(log.contains(" code : mImageSourceType"));
}

} // namespace
