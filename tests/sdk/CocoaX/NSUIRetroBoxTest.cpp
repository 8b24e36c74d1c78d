// Retro boxes and their attached cells: layout along the top edge, title, fill and border,
// clicks on the reset and lock cells, reset and change reports direct or through the target.
#include "CocoaX/NSUIRetroBox.h"
#include "ControlTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using ControlTest::ColorDistance;
using ControlTest::DragTo;
using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;
using ControlTest::RunEventPass;

namespace {

// A box that handles its own resets and changes.
class SelfResettingBox : public NSUIResetBox {
    Q_OBJECT
public:
    QList<QObject*> resets;
    QList<QObject*> changes;
    Q_INVOKABLE void resetBoxControls(QObject* sender) { resets.append(sender); }
    Q_INVOKABLE void changedBoxControls(QObject* object) { changes.append(object); }
};

// A reset lock box filling a host view that counts the clicks reaching it: the box's normal
// handling of a click passes it up the responder chain, to its superview.
class ClickCountingHost : public NSView {
    Q_OBJECT
public:
    explicit ClickCountingHost(NSSize size)
        : NSView(NSMakeRect(0, 0, size.width, size.height)), box(new NSUIResetLockBox)
    {
        addSubview(box);
        box->setFrame(NSMakeRect(0, 0, size.width, size.height));
    }
    int plainClicks = 0;
    NSUIResetLockBox* box;

    void mouseDown(NSEvent*) override { ++plainClicks; }
};

QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

// The top-down centre of a cell attached to `box`.
QPoint CellCentre(const NSUIRetroBox& box, const NSCell* cell)
{
    const NSPoint origin = box.attachmentOrigin(cell);
    const NSSize size = cell->cellSize();
    return QPoint(static_cast<int>(origin.x + size.width / 2),
                  static_cast<int>(box.height() - origin.y - size.height / 2));
}

} // namespace

TEST(RetroBox, CellsLineUpAlongTheTopEdge)
{
    Recorder target;
    NSUIResetLockBox box;
    box.setFrameSize(NSMakeSize(200, 80));
    box.setTarget(&target);
    box.awakeFromNib();
    ASSERT_NE(box.resetButton(), nullptr);
    ASSERT_NE(box.lockButton(), nullptr);
    EXPECT_EQ(box.resetButton()->cellSize().width, 16);
    EXPECT_EQ(box.attachmentOrigin(box.resetButton()).x, 4);
    EXPECT_EQ(box.attachmentOrigin(box.lockButton()).x, 24);
    EXPECT_EQ(box.leftButtonX(), 44) << "a further cell would go at 44";
    // Placed 4 below the top at first: height - 16 - 4 + (-4).
    EXPECT_EQ(box.attachmentOrigin(box.resetButton()).y, 80 - 16 - 4 - 4);

    // A slider of 5 values is 80 wide and 12 high, values 0 to 4 only.
    NSSliderCell* slider = box.addIntSliderCell(5, SEL("sliderChanged:"));
    EXPECT_EQ(box.attachmentOrigin(slider).x, 44);
    EXPECT_EQ(box.leftButtonX(), 124);
    EXPECT_EQ(slider->numberOfTickMarks(), 5);
    EXPECT_EQ(slider->maxValue(), 4);
    slider->setDoubleValue(2.4);
    EXPECT_EQ(slider->doubleValue(), 2);

    // Slider cells of one value or fewer take no room.
    const double maxima[] = {0, -3};
    for (double maximum : maxima) {
        auto* empty = NSUIRetroBox::kindSliderCell(1, SEL("sliderChanged:"), &box);
        empty->setMaxValue(maximum);
        const float before = box.leftButtonX();
        box.addSliderCell(empty);
        EXPECT_EQ(box.leftButtonX(), before) << maximum;
    }
    {
        LogWatch log;
        EXPECT_EQ(box.addSliderCell(nullptr), nullptr);
        EXPECT_TRUE(log.contains("VERIFY FAILED: sliderCell in"));
    }

    // Drawing moves every cell to the top less 2.
    box.show();
    const QImage row = GrabAndSave(box, "resetlockbox-row");
    // The slider's tick marks stand over its own cell (from x 44), not at the left of the box.
    const auto tickColumns = [&row](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 5; ++y) {
                const QRgb pixel = row.pixel(x, y);
                count += qBlue(pixel) > qRed(pixel) + 20 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(tickColumns(0, 44), 0);
    EXPECT_GT(tickColumns(44, 124), 0);
    EXPECT_EQ(box.attachmentOrigin(box.resetButton()).y, 80 - 16 - 2);
    EXPECT_EQ(box.attachmentOrigin(slider).y, 80 - slider->cellSize().height - 2);
}

TEST(RetroBox, FillBorderAndTitle)
{
    NSUIRetroBox box;
    box.setFrameSize(NSMakeSize(160, 60));
    box.setTitle("Halftone");
    box.setAutoFillBackground(false);
    box.show();
    const QImage plain = GrabAndSave(box, "retrobox-default");
    // Default border grey 0.6 at 0.462, a one-point line centred on the rectangle inset by 1, so
    // half of it covers the outermost row; fill grey 0.1 at 0.1 inside. The grab is over the
    // widget's own transparent background.
    EXPECT_LE(ColorDistance(Pixel(plain, 80, 0), qRgba(153, 153, 153, 59)), 6);
    EXPECT_LE(ColorDistance(Pixel(plain, 0, 30), qRgba(153, 153, 153, 59)), 6);
    EXPECT_LE(ColorDistance(Pixel(plain, 80, 40), qRgba(26, 26, 26, 26)), 4);

    // The title ends 2 points from the right edge, at the top.
    const NSRect title = box.lastTitleRect();
    EXPECT_FLOAT_EQ(title.origin.x + title.size.width, 158);
    EXPECT_FLOAT_EQ(title.origin.y + title.size.height, 58);
    int darkest = 255;
    for (int x = static_cast<int>(title.origin.x); x < 158; ++x)
        for (int y = 2; y < 2 + static_cast<int>(title.size.height); ++y)
            darkest = std::min(darkest, qAlpha(Pixel(plain, x, y)));
    EXPECT_EQ(darkest, 26) << "rows outside the glyphs keep the fill";
    int inked = 0;
    for (int x = static_cast<int>(title.origin.x); x < 158; ++x)
        for (int y = 2; y < 2 + static_cast<int>(title.size.height); ++y)
            inked += qAlpha(Pixel(plain, x, y)) > 100 ? 1 : 0;
    EXPECT_GT(inked, 20) << "the title is written";

    // Alpha 0 draws no fill and no border.
    box.setBoxFillColor({0.1f, 0.1f, 0.1f, 0});
    box.setBoxBorderColor({1, 0, 0, 0});
    box.setTitle(QString());
    const QImage bare = GrabAndSave(box, "retrobox-clear");
    EXPECT_EQ(qAlpha(Pixel(bare, 80, 0)), 0);
    EXPECT_EQ(qAlpha(Pixel(bare, 80, 1)), 0);
    EXPECT_EQ(qAlpha(Pixel(bare, 80, 40)), 0);
}

TEST(RetroBox, LongTitleIsElidedWithinTheBox)
{
    NSUIRetroBox box;
    box.setFrameSize(NSMakeSize(70, 40));
    box.setTitle("Generator modulation and repetition");
    box.show();
    const QImage picture = GrabAndSave(box, "retrobox-long-title");
    const NSRect title = box.lastTitleRect();
    EXPECT_FLOAT_EQ(title.size.width, 60) << "cut to the box less 10";
    EXPECT_FLOAT_EQ(title.origin.x, 8);
    // Nothing of the title is drawn left of its rectangle.
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 8; ++x)
            EXPECT_LE(qAlpha(Pixel(picture, x, y)), 30) << x << "," << y;
}

TEST(ResetBox, PressHighlightsReleaseInsideReportsOnceOutsideNone)
{
    Recorder target;
    ClickCountingHost host(NSMakeSize(160, 60));
    NSUIResetLockBox& box = *host.box;
    box.setTarget(&target);
    box.awakeFromNib();
    host.show();
    NSButtonCell* reset = box.resetButton();
    const QPoint centre = CellCentre(box, reset);
    const QImage before = GrabAndSave(box, "resetbox-up");

    QTest::mousePress(&box, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(reset->isHighlighted());
    const QImage pressed = GrabAndSave(box, "resetbox-pressed");
    EXPECT_EQ(reset->displayedImage(), reset->alternateImage());
    EXPECT_GT(ColorDistance(Pixel(before, centre.x(), centre.y()),
                            Pixel(pressed, centre.x(), centre.y())) +
                  ColorDistance(Pixel(before, centre.x() - 4, centre.y()),
                                Pixel(pressed, centre.x() - 4, centre.y())),
              20)
        << "the pressed picture shows";
    QTest::mouseRelease(&box, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(reset->isHighlighted());
    EXPECT_EQ(target.count("resetBoxControls:"), 0) << "the reset goes out queued";
    RunEventPass();
    ASSERT_EQ(target.count("resetBoxControls:"), 1);
    EXPECT_EQ(target.calls.last().sender, &box);

    // Released outside the cell: no report.
    QTest::mousePress(&box, Qt::LeftButton, {}, centre);
    QTest::mouseMove(&box, QPoint(100, 40));
    EXPECT_FALSE(reset->isHighlighted());
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(100, 40));
    RunEventPass();
    EXPECT_EQ(target.count("resetBoxControls:"), 1);

    // A click away from every cell reaches the box's normal handling.
    EXPECT_EQ(host.plainClicks, 0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(host.plainClicks, 1);
}

TEST(RetroBox, AnAttachedSliderFollowsADragInItsTopRowFrame)
{
    Recorder target;
    ClickCountingHost host(NSMakeSize(200, 80));
    NSUIResetLockBox& box = *host.box;
    NSSliderCell* slider =
        box.addSliderCell(NSUIRetroBox::kindSliderCell(5, SEL("sliderChanged:"), &target));
    host.show();
    GrabAndSave(box, "retrobox-slider");
    // Drawn 2 below the top: y-up 66..78, which are pixel rows 2 to 13; x 4 to 84.
    ASSERT_EQ(box.attachmentOrigin(slider).y, 66);
    ASSERT_EQ(box.attachmentOrigin(slider).x, 4);

    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 13));
    EXPECT_TRUE(slider->isHighlighted());
    EXPECT_EQ(slider->doubleValue(), 0);
    DragTo(&box, QPoint(60, 2));
    EXPECT_EQ(slider->doubleValue(), 3);
    DragTo(&box, QPoint(150, 40));
    EXPECT_EQ(slider->doubleValue(), 4) << "a drag past the end holds the last tick";
    const int whileDragging = target.count("sliderChanged:");
    EXPECT_GE(whileDragging, 2) << "a continuous cell reports as it moves";
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(150, 40));
    EXPECT_FALSE(slider->isHighlighted());
    EXPECT_EQ(target.count("sliderChanged:"), whileDragging + 1) << "and once on the release";
    EXPECT_EQ(host.plainClicks, 0);

    // Just below the cell's bottom row the box has the click, not the cell.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_EQ(host.plainClicks, 1);
    EXPECT_EQ(slider->doubleValue(), 4);

    // The value under a point runs left to right, or bottom to top for a vertical cell.
    const NSRect frame = NSMakeRect(10, 20, 100, 100);
    NSSliderCell cell;
    cell.setMaxValue(10);
    const struct {
        bool vertical;
        NSPoint point;
        double want;
    } cases[] = {
        {false, {16, 50}, 0},  {false, {104, 50}, 10}, {false, {60, 90}, 5},  {true, {50, 26}, 0},
        {true, {50, 114}, 10}, {true, {90, 70}, 5},    {true, {50, 500}, 10}, {false, {-50, 50}, 0},
    };
    for (const auto& c : cases) {
        cell.setVertical(c.vertical);
        EXPECT_DOUBLE_EQ(cell.valueForPoint(c.point, frame), c.want)
            << c.vertical << " " << c.point.x << "," << c.point.y;
    }
}

TEST(ResetBox, ReportsGoDirectToABoxThatImplementsThem)
{
    Recorder target;
    SelfResettingBox box;
    box.setFrameSize(NSMakeSize(120, 50));
    box.setTarget(&target);
    box.awakeFromNib();
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, CellCentre(box, box.resetButton()));
    ASSERT_EQ(box.resets.size(), 1) << "a direct call, done when the click returns";
    EXPECT_EQ(box.resets[0], box.resetButton()) << "the button is the sender";
    box.performChangedBoxControlsNotification(&target);
    ASSERT_EQ(box.changes.size(), 1);
    EXPECT_EQ(box.changes[0], &target);
    RunEventPass();
    EXPECT_TRUE(target.calls.isEmpty()) << "the target hears nothing";
}

TEST(ResetBox, ChangeReportWaitsAndMissingTargetsAreReported)
{
    Recorder target;
    NSUIResetBox box;
    box.setTarget(&target);
    box.performChangedBoxControlsNotification(nullptr);
    ASSERT_EQ(target.count("changedBoxControls:"), 1) << "the change report waits";
    EXPECT_EQ(target.calls[0].sender, &box);

    box.setAction(SEL("takeValue:"));
    box.performTargetActionWithObject(QVariant(3));
    EXPECT_EQ(target.calls.last().value.toInt(), 3);

    const struct {
        const char* label;
        QObject* target;
        const char* logged;
    } cases[] = {
        {"no target", nullptr, " code : mTarget"},
        {"mute target", &box, "respondsToSelector: @selector(resetBoxControls:)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NSUIResetBox orphan;
        QObject mute;
        orphan.setTarget(c.target == nullptr ? nullptr : &mute);
        LogWatch log;
        orphan.awakeFromNib();
        orphan.buttonResetBoxControls(orphan.resetButton());
        RunEventPass();
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

TEST(ResetLockBox, TheLockButtonStateIsTheLock)
{
    Recorder target;
    NSUIResetLockBox box;
    box.setFrameSize(NSMakeSize(120, 50));
    box.setTarget(&target);
    {
        LogWatch log;
        EXPECT_FALSE(box.controlsLocked()) << "no lock button before awakeFromNib";
        box.setControlsLocked(true);
        EXPECT_TRUE(log.contains(" code : mLockButton!=nil"));
    }
    box.awakeFromNib();
    box.show();
    EXPECT_FALSE(box.controlsLocked());
    const QPoint lock = CellCentre(box, box.lockButton());
    const QImage open = GrabAndSave(box, "resetlockbox-open");
    QTest::mouseClick(&box, Qt::LeftButton, {}, lock);
    EXPECT_TRUE(box.controlsLocked());
    const QImage locked = GrabAndSave(box, "resetlockbox-locked");
    int changed = 0;
    for (int y = lock.y() - 8; y < lock.y() + 8; ++y)
        for (int x = lock.x() - 8; x < lock.x() + 8; ++x)
            changed += ColorDistance(Pixel(open, x, y), Pixel(locked, x, y)) > 30 ? 1 : 0;
    EXPECT_GT(changed, 10) << "the locked picture shows";
    QTest::mouseClick(&box, Qt::LeftButton, {}, lock);
    EXPECT_FALSE(box.controlsLocked());
    box.setControlsLocked(true);
    EXPECT_TRUE(box.controlsLocked());
    EXPECT_EQ(box.lockButton()->state(), 1);
    RunEventPass();
    EXPECT_TRUE(target.calls.isEmpty()) << "the lock tells nobody; readers ask";
}

#include "NSUIRetroBoxTest.moc"
