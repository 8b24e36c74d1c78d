// The camera view's grab loop: pacing on a manual clock, begin and end, snapshots saved by the
// background saver, the pasteboard, and the frame kept across a rebuild.
#include "CamViewTestSupport.h"

#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "CoreX/CoreMachDebug.h"
#include "LogCapture.h"
#include "QClasses/QPixMap.h"
#include "TestSupport.h"

#include "AppKit/NSPasteboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace CamViewTest;

namespace {

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Searches the view's children at every depth and counts only the timers still running, so a
// stopped timer that is waiting for its deferred deletion does not add to the result.
int ValidTimers(const QObject& view)
{
    int n = 0;
    for (NSTimer* timer : view.findChildren<NSTimer*>())
        n += timer->isValid() ? 1 : 0;
    return n;
}

} // namespace

TEST(TessamoCamViewRate, FrameRateTable)
{
    TessamoCamView view;
    // A rate outside the accepted range falls back to 24 and is not clamped to the nearest limit:
    // 30 is kept, but 31 becomes 24, as do zero, negative, infinite and NaN rates. Fractions such
    // as 0.5 are kept as they are.
    const struct {
        double in;
        double stored;
    } cases[] = {{0, 24},  {-1, 24},    {std::numeric_limits<double>::quiet_NaN(), 24},
                 {31, 24}, {30, 30},    {0.5, 0.5},
                 {24, 24}, {1e300, 24}, {std::numeric_limits<double>::infinity(), 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        view.setCameraFramesPerSec(c.in);
        EXPECT_EQ(view.cameraFramesPerSec(), c.stored);
    }
}

TEST_F(CamViewFixture, PacingKeepsTheChosenRateOverManyTicks)
{
    ASSERT_EQ(Begin(), noErr);
    // The first tick after a begin always wants a frame.
    view->cameraTimer(nullptr);
    EXPECT_EQ(view->cameraGrabber().FramesGrabbedCount(), 1);

    // Each expected count is the rate times the clock time that the ticks cover, at 30 ticks a
    // second: 60 ticks are 2 seconds, so rate 24 gives 48 frames, and 120 ticks are 4 seconds, so
    // rate 0.5 gives 2.
    const struct {
        double rate;
        int ticks;
        int expectedFrames;
    } cases[] = {{30, 60, 60}, {24, 60, 48}, {15, 60, 30}, {10, 60, 20}, {0.5, 120, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        view->setCameraFramesPerSec(c.rate);
        // Start each rate from a fresh schedule.
        clock.advanceSeconds(10);
        // After the 10 second jump a frame is overdue at every rate in the table, even at 0.5.
        // This tick takes it outside the count, so the loop below starts from a schedule that has
        // caught up.
        view->cameraTimer(nullptr);
        int frames = 0;
        for (int i = 0; i < c.ticks; ++i) {
            Tick();
            // The grabber's count is for the latest tick, not a running total, which is why it is
            // summed here and may not exceed one per tick.
            frames += view->cameraGrabber().FramesGrabbedCount();
            EXPECT_LE(view->cameraGrabber().FramesGrabbedCount(), 1);
        }
        // One frame of slack allows for where the first and last due times fall against the ticks.
        EXPECT_NEAR(frames, c.expectedFrames, 1);
    }
}

TEST_F(CamViewFixture, BeginAndEndAreIdempotent)
{
    ASSERT_EQ(Begin(), noErr);
    // A QPointer turns null when its object is destroyed, so the test can tell a freed timer from
    // one that was merely stopped.
    QPointer<NSTimer> first = view->cameraTickTimer();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->intervalMilliseconds(), 33);

    ASSERT_EQ(Begin(), noErr);
    // No event loop runs here, so objects handed to deleteLater are freed only when their
    // deferred-delete events are sent by hand. Without this call the old timer could still exist
    // at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // the old tick was stopped and freed
    EXPECT_EQ(ValidTimers(*view), 1);
    EXPECT_TRUE(view->isGrabbing());

    view->cameraEndSequenceGrab();
    view->cameraEndSequenceGrab();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ValidTimers(*view), 0);
    EXPECT_FALSE(view->isGrabbing());
    view->cameraTimer(nullptr); // a late tick after the end is harmless
}

TEST_F(CamViewFixture, RebuildKeepsTheLastFrameAndTheChosenRate)
{
    ASSERT_EQ(Begin(), noErr);
    view->setCameraFramesPerSec(10);
    view->cameraTimer(nullptr);
    const QGWorld& buffer = view->cameraGrabber().FrameBuffer();
    // Samples halfway down and a quarter of the way across. After the rebuild at twice the size,
    // the same spot of the picture is at row kHeight and column kWidth / 2, which is where the
    // second sample is read.
    const std::uint32_t before =
        PixelARGB::LoadAt(GetPixBaseAddr(buffer.GetPixMapHandle()) +
                              (kHeight / 2) * GetPixRowBytes(buffer.GetPixMapHandle()),
                          kWidth / 4);

    QGWorld kept;
    // The frame has to be recorded before the grab ends and restored after the new begin, because
    // the rebuild brings a new frame buffer of another size.
    view->cameraRecordSequenceGrabFrame(kept);
    ASSERT_TRUE(kept.IsConstructed());
    view->cameraEndSequenceGrab();
    ASSERT_EQ(Begin(kWidth * 2, kHeight * 2), noErr);
    view->cameraRestoreSequenceGrabFrame(kept);

    const QGWorld& rebuilt = view->cameraGrabber().FrameBuffer();
    EXPECT_EQ(rebuilt.Bounds().Width(), kWidth * 2);
    const std::uint32_t after =
        PixelARGB::LoadAt(GetPixBaseAddr(rebuilt.GetPixMapHandle()) +
                              kHeight * GetPixRowBytes(rebuilt.GetPixMapHandle()),
                          kWidth / 2);
    // The kept frame is scaled to the new size, so its colours may shift slightly; a difference of
    // up to 8 is accepted.
    EXPECT_TRUE(PixelNear(after, before, 8));
    EXPECT_EQ(view->cameraFramesPerSec(), 10);
    EXPECT_EQ(view->composition().Width(), static_cast<std::uint32_t>(kWidth * 2));
    EXPECT_EQ(background.constructed.h, kWidth * 2);
    EXPECT_EQ(background.constructed.v, kHeight * 2);

    QGWorld empty;
    view->cameraRestoreSequenceGrabFrame(empty); // nothing for an empty world
}

TEST_F(CamViewFixture, ContinuousModeSavesNumberedFilesAndEndsAtTheLimitWithOneLogLine)
{
    LogCapture log;
    const std::string folder = TessamoTest::MakeTempFolder("Pictures");
    ASSERT_TRUE(setQuickSaveFolderUnixPathUTF8(folder.c_str()));
    setQuikSaveImageType(QuikSaveImageType_PNG);
    // Every name but the last three is taken.
    for (int i = 0; i < 997; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/Tessamo %04d.png", i);
        std::ofstream(folder + name) << "x";
    }
    ASSERT_EQ(Begin(), noErr);
    int saved = 0, failed = 0;
    QObject::connect(view.get(), &TessamoCamView::snapshotSaved,
                     [&](bool ok) { (ok ? saved : failed) += 1; });

    view->cameraMode().SetCameraSnapshotMode(kCameraSnapshotContinuous, 0);
    view->cameraMode().ModeBeginsNow();
    for (int i = 0; i < 10; ++i) {
        Tick();
        // Waiting after every tick lets each save finish before the next one is due, so the three
        // successes and the one failure come in a fixed order.
        view->waitForSnapshotSaves();
    }
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(view->cameraMode().IsActive());
    for (const char* name : {"/Tessamo 0997.png", "/Tessamo 0998.png", "/Tessamo 0999.png"}) {
        SCOPED_TRACE(name);
        const QImage picture(QString::fromStdString(folder + name));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), kWidth);
        EXPECT_EQ(picture.height(), kHeight);
    }
    EXPECT_EQ(Count(log.Text(), "Snapshot mode ended"), 1);
    // Three saved pictures and the one whose save failed: the well is given the picture whether or
    // not a file gets written.
    EXPECT_EQ(pictureBox.recentCount, 4); // the recent-image well shows each picture

    const std::string logBefore = log.Text();
    for (int i = 0; i < 5; ++i)
        Tick();
    view->waitForSnapshotSaves();
    EXPECT_EQ(log.Text(), logBefore); // nothing more is tried or logged
    // The image type is set through a free function and not on the view, so PNG would otherwise
    // carry over into tests that run later in the same process.
    setQuikSaveImageType(QuikSaveImageType_JPEG);
}

TEST_F(CamViewFixture, TimedSnapshotWithoutCameraShowsTheMeterButNeverFires)
{
    // With an empty script there is no camera, so the begin reports an error, yet the view still
    // starts its tick.
    SGCapture::SetSyntheticScript({});
    EXPECT_NE(Begin(), noErr);
    EXPECT_TRUE(view->isGrabbing()); // the tick runs without a camera
    view->cameraMode().SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    view->cameraMode().SetTimerDelay(1);
    view->cameraMode().ModeBeginsNow();
    for (int i = 0; i < 60; ++i)
        Tick();
    view->waitForSnapshotSaves();
    ASSERT_EQ(window.shown.size(), 60u);
    // Index 14 is the fifteenth tick, 15/30 of a second into a delay of one second, hence 50
    // percent. From the thirtieth tick on the meter stays at 100, because no frame arrives to
    // complete the snapshot and end the mode.
    EXPECT_NEAR(window.shown[14], 50, 1);
    EXPECT_EQ(window.shown.back(), 100);
    EXPECT_EQ(pictureBox.recentCount, 0);
    EXPECT_TRUE(view->cameraMode().IsActive());
}

TEST_F(CamViewFixture, PasteboardOffersExactlyThePictureAndUtf8Text)
{
    ASSERT_EQ(Begin(), noErr);
    // With the camera layer off, the composition shows the plain red background, so the pixel read
    // back from each format has one exact expected value.
    cameraBox.enabled = false;
    background.color = CoreGeometry::color_4D(1, 0, 0, 1);
    view->setNeedsDisplay(true);
    view->cameraTimer(nullptr);
    NSPasteboard* pboard = NSPasteboard::generalPasteboard();

    const auto rep = view->cameraGrabBitmapRepresentation();
    ASSERT_NE(rep, nullptr);
    // The text holds characters beyond ASCII, and the cup is outside Latin-1 as well, so it comes
    // back equal only if it was written as UTF-8.
    const QString codes = QStringLiteral("com.corvane.bookmark.begin;\r\nnote=café ☕;\r\n");
    view->copyToPasteboardBitmapRep(rep.get(), codes, pboard);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    QStringList formats = data->formats();
    // Sorted so that the comparison checks the exact set of formats and not the order in which
    // they were offered.
    formats.sort();
    EXPECT_EQ(formats, (QStringList{"image/png", "image/tiff", "text/plain"}));
    EXPECT_EQ(QString::fromUtf8(data->data("text/plain")), codes);
    for (const char* type : {"PNG", "TIFF"}) {
        SCOPED_TRACE(type);
        const QImage picture =
            QImage::fromData(data->data(QString("image/") + QString(type).toLower()), type);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(picture.pixel(10, 10), 0xFFFF0000u);
    }
    QClipboard* board = QGuiApplication::clipboard();

    view->copyCodesToClipboard(nullptr);
    // Copying the codes replaces the whole clipboard content, so the picture formats from the copy
    // before must be gone.
    EXPECT_EQ(board->mimeData()->formats(), QStringList{"text/plain"});
    EXPECT_TRUE(
        QString::fromUtf8(board->mimeData()->data("text/plain")).contains("bookmark.version=1;"));

    view->copyDesignToClipboard(nullptr);
    EXPECT_EQ(board->mimeData()->formats().size(), 3);
    // Of the three copies made here, only one adds to the recent-image well.
    EXPECT_EQ(pictureBox.recentCount, 1);
}
