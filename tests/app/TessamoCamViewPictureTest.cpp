// The camera view's picture source: still pictures from files and from the application's
// pictures, fitted to the composition and turned for a portrait one; files that hold no usable
// picture; the pause that keeps the last frame; back to live.
#include "CamViewTestSupport.h"

#include "LogCapture.h"
#include "PngBytes.h"
#include "TestSupport.h"

#include "AppKit/NSBitmapImageRepQt.h"
#include "CocoaX/NSImage_CocoaX.h"

#include <QFile>
#include <QImage>

#include <fstream>

using namespace CamViewTest;

namespace {

// A picture `width` x `height`, its top half red and its bottom half blue, saved as PNG.
std::string RedOverBlue(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    static const std::string folder = TessamoTest::MakeTempFolder("stills");
    const std::string path =
        folder + "/red-over-blue-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    return path;
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    static const std::string folder = TessamoTest::MakeTempFolder("files");
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file of `size` bytes that takes no room on the disk.
std::string SparseFile(const std::string& name, qint64 size)
{
    const std::string path = WriteFile(name, "");
    EXPECT_TRUE(QFile::resize(QString::fromStdString(path), size));
    return path;
}

// A small file whose header declares a PNG of 60000 x 60000 pixels (13 GiB decoded).
std::string HugePngHeader()
{
    return TessamoTest::PngHeaderOnly(60000, 60000);
}

QImage Pixels(const std::shared_ptr<NSImage>& image)
{
    const std::shared_ptr<NSBitmapImageRep> rep = firstBitmapImageRep(image.get());
    return rep != nullptr ? NSBitmapImageRepToQImage(*rep) : QImage();
}

bool Reddish(QRgb p)
{
    return qRed(p) > 200 && qBlue(p) < 60;
}
bool Bluish(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60;
}

// Saves a picture for people to look at, in $TESSAMO_KEEP_GRABS when set.
void Keep(const QImage& picture, const char* name)
{
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        picture.save(QString::fromUtf8(keep) + "/" + name + ".png");
}

} // namespace

// The still picture fills the composition keeping its proportions: a portrait picture in a
// landscape composition loses its top and bottom and is not turned; in a portrait composition
// (shown turned a quarter turn) it is turned the other way first, so it stands upright on the
// screen.
TEST_F(CamViewFixture, StillPictureIsFittedToTheCompositionAndTurnedOnlyForPortrait)
{
    const std::string path = RedOverBlue(60, 100);
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        ASSERT_EQ(Begin(kWidth, kHeight, portrait), noErr);
        pictureBox.source = 2;
        Tick();

        view->videoSourceOpenStillPictureURL(QUrl::fromLocalFile(QString::fromStdString(path)));
        EXPECT_EQ(pictureBox.source, 0);
        EXPECT_TRUE(view->isVideoSourceStillPicture());
        EXPECT_FALSE(view->isDefaultStillPictureImage());
        const QImage still = Pixels(view->cameraStillImage());
        ASSERT_EQ(still.size(), QSize(kWidth, kHeight));
        Keep(still, portrait ? "still-portrait" : "still-landscape");
        if (!portrait) {
            // Top red, bottom blue, the same across.
            EXPECT_TRUE(Reddish(still.pixel(5, 5)) && Reddish(still.pixel(kWidth - 5, 5)));
            EXPECT_TRUE(Bluish(still.pixel(5, kHeight - 5)) &&
                        Bluish(still.pixel(kWidth - 5, kHeight - 5)));
        } else {
            // Turned clockwise: the top is on the right.
            EXPECT_TRUE(Reddish(still.pixel(kWidth - 5, 5)) &&
                        Reddish(still.pixel(kWidth - 5, kHeight - 5)));
            EXPECT_TRUE(Bluish(still.pixel(5, 5)) && Bluish(still.pixel(5, kHeight - 5)));
        }

        // The composition shows it from the next tick on.
        Tick();
        Keep(QImage(view->composition().Bytes(), kWidth, kHeight,
                    static_cast<qsizetype>(view->composition().RowBytes()),
                    QImage::Format_ARGB32_Premultiplied),
             portrait ? "composition-portrait" : "composition-landscape");
        const std::uint32_t topLeft = CompositionPixel(5, 5);
        const std::uint32_t bottomRight = CompositionPixel(kWidth - 5, kHeight - 5);
        if (!portrait) {
            EXPECT_GT((topLeft >> 16) & 0xFF, topLeft & 0xFF) << std::hex << topLeft;
            EXPECT_GT(bottomRight & 0xFF, (bottomRight >> 16) & 0xFF) << std::hex << bottomRight;
        } else {
            EXPECT_GT(topLeft & 0xFF, (topLeft >> 16) & 0xFF) << std::hex << topLeft;
            EXPECT_GT((bottomRight >> 16) & 0xFF, bottomRight & 0xFF) << std::hex << bottomRight;
        }
        // On the screen the picture stands upright either way: red above blue.
        const QImage shown = view->grab().toImage();
        Keep(shown, portrait ? "view-portrait" : "view-landscape");
        const QRgb top = shown.pixel(shown.width() / 2, 3);
        const QRgb bottom = shown.pixel(shown.width() / 2, shown.height() - 3);
        EXPECT_GT(qRed(top), qBlue(top));
        EXPECT_GT(qBlue(bottom), qRed(bottom));
        view->cameraEndSequenceGrab();
    }
}

TEST_F(CamViewFixture, FilesWithoutAUsablePictureChangeNothing)
{
    ASSERT_EQ(Begin(), noErr);
    view->videoSourceOpenStillPictureURL(
        QUrl::fromLocalFile(QString::fromStdString(RedOverBlue(40, 30))));
    const std::shared_ptr<NSImage> kept = view->cameraStillImage();
    ASSERT_NE(kept, nullptr);
    const std::shared_ptr<NSImage> inWell = pictureBox.stillWell.image();
    pictureBox.source = 2;

    const struct {
        const char* what;
        QUrl url;
        const char* logged;
    } cases[] = {
        {"text",
         QUrl::fromLocalFile(QString::fromStdString(WriteFile("notes.png", "not a picture"))),
         " code : newImage != nullptr"},
        {"13 GiB when decoded",
         QUrl::fromLocalFile(QString::fromStdString(WriteFile("huge.png", HugePngHeader()))),
         " code : newImage != nullptr"},
        {"missing", QUrl::fromLocalFile("/nonexistent/picture.png"), " code : newImage != nullptr"},
        {"larger than the limit",
         QUrl::fromLocalFile(QString::fromStdString(
             SparseFile("big.png", TessamoCamView::kStillPictureFileLimit + 1))),
         " code : file.size() <= kStillPictureFileLimit"},
        {"not a local file", QUrl("http://example.com/picture.png"),
         " code : inStillPictureFileURL.isLocalFile()"},
        {"empty", QUrl(), " code : inStillPictureFileURL.isLocalFile()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        view->videoSourceOpenStillPictureURL(c.url);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        EXPECT_EQ(view->cameraStillImage(), kept);
        EXPECT_EQ(pictureBox.stillWell.image(), inWell);
        EXPECT_EQ(pictureBox.source, 2);
    }

    // A well without a picture is logged, and nothing changes.
    LogCapture log;
    pictureBox.stillWell.setImage(nullptr);
    EXPECT_TRUE(view->isDefaultStillPictureImage());
    view->videoStillImageChanged(nullptr);
    EXPECT_NE(log.Text().find(" code : newStillImage != nullptr"), std::string::npos);
    EXPECT_EQ(view->cameraStillImage(), kept);
    EXPECT_EQ(pictureBox.source, 2);

    // The application's placeholder picture is a still picture like any other, but counts as
    // none chosen; a name without a picture is logged.
    view->cameraSetSourceImageNamed("PicImageSource");
    EXPECT_NE(view->cameraStillImage(), kept);
    EXPECT_TRUE(view->isDefaultStillPictureImage());
    view->cameraSetSourceImageNamed("NoSuchPicture");
    EXPECT_NE(log.Text().find(" code : image != nullptr"), std::string::npos);
}

TEST_F(CamViewFixture, PauseKeepsTheFrameInTheRecentWellAndLiveResumes)
{
    ASSERT_EQ(Begin(), noErr);
    for (int i = 0; i < 3; ++i)
        Tick();
    const int recent = pictureBox.recentCount;
    const auto composition = [&] {
        const CoreGraphics::BitmapContext& c = view->composition();
        return std::vector<std::uint8_t>(c.Bytes(), c.Bytes() + c.RowBytes() * c.Height());
    };

    view->videoSourceSet(1);
    view->videoSourceChanged(nullptr);
    EXPECT_EQ(view->cameraGrabber().GetCameraSource(), QNSViewForCamera::kFrozenSource);
    EXPECT_FALSE(view->isCameraLiveInput());
    EXPECT_EQ(pictureBox.recentCount, recent + 1);
    ASSERT_NE(pictureBox.recent, nullptr);
    EXPECT_EQ(pictureBox.recent->size().width, kWidth);
    // Paused, the moving test picture stands still.
    Tick();
    const std::vector<std::uint8_t> paused = composition();
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_TRUE(composition() == paused);

    view->videoSourceSet(2);
    view->videoSourceChanged(nullptr);
    EXPECT_EQ(view->cameraGrabber().GetCameraSource(), QNSViewForCamera::kLiveSource);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_FALSE(composition() == paused);
}
