// The background box: the picture drawn into a world of the composition size (fitted, and
// rebuilt with the size), the placeholder and a cleared well leaving it transparent, the well's
// action reporting, still-picture files (a picture too large to decode refused unread), the
// colour, and the reset that shows the placeholder.
#include "app/TSBackgroundLayerCtrl.h"

#include "LayerBoxTestSupport.h"

#include "AppKit/NSBitmapImageRepQt.h"
#include "QuickTime/PixelARGB.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <array>
#include <cstdint>
#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

std::shared_ptr<NSImage> SolidImage(int width, int height, QColor color)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(color);
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(NSBitmapImageRepFromQImage(pixels));
    return image;
}

// A PNG whose header declares width x height pixels and that holds no pixels.
QByteArray PNGHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    const auto crc32 = [](const QByteArray& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (char c : bytes) {
            crc ^= static_cast<std::uint8_t>(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto be32 = [](std::uint32_t v) {
        QByteArray out(4, 0);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
        return out;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return be32(static_cast<std::uint32_t>(data.size())) + typed + be32(crc32(typed));
    };
    QByteArray header = be32(width) + be32(height);
    header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    // The reader learns the size from the chunks before the first pixel data (an empty stream).
    const QByteArray pixelData("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixelData) +
           chunk("IEND", {});
}

class BackgroundBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.reset(TSBackgroundLayerCtrl_Build(&view)); }

    std::uint32_t WorldPixel(int x, int row) const
    {
        PixMapHandle pixMap = box->backgroundPixMap();
        const char* base = GetPixBaseAddr(pixMap);
        return PixelARGB::LoadAt(base + static_cast<std::ptrdiff_t>(row) * GetPixRowBytes(pixMap),
                                 x);
    }
    std::string WriteFile(const char* name, const QByteArray& bytes) const
    {
        static const std::string folder = TessamoTest::MakeTempFolder("background");
        const std::string path = folder + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    ViewRecorder view;
    std::unique_ptr<TSBackgroundLayerCtrl> box;
};

TEST_F(BackgroundBoxTest, ThePictureIsDrawnIntoAWorldOfTheFrameSize)
{
    // The builder's well shows the placeholder: a world, but a transparent one.
    box->constructSize(Point{30, 40});
    ASSERT_NE(box->backgroundPixMap(), nullptr);
    EXPECT_EQ(box->mBackgroundImage.SizePixels().width, 40);
    EXPECT_EQ(box->mBackgroundImage.SizePixels().height, 30);
    EXPECT_EQ(WorldPixel(20, 15), 0u);

    box->mBackgroundImageView->setImage(SolidImage(80, 60, QColor(255, 0, 0)));
    view.calls.clear();
    box->backgroundImageChanged(box->mBackgroundImageView);
    EXPECT_EQ(WorldPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(WorldPixel(39, 29), 0xFFFF0000u);
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_EQ(view.calls[0].selector, "backgroundLayerChanged:");

    // A new frame size rebuilds the world with the same picture.
    box->constructSize(Point{12, 16});
    EXPECT_EQ(box->mBackgroundImage.SizePixels().width, 16);
    EXPECT_EQ(WorldPixel(8, 6), 0xFFFF0000u);

    // Cleared: empty well, transparent world, no report.
    view.calls.clear();
    box->backgroundImageClear(box->mBackgroundImageClear);
    EXPECT_EQ(box->backgroundImage(), nullptr);
    EXPECT_EQ(WorldPixel(8, 6), 0u);
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(BackgroundBoxTest, AWiderPictureFillsTheHeightAndLosesItsSides)
{
    // 120 x 30: blue at the sides, green in the middle third.
    QImage pixels(120, 30, QImage::Format_ARGB32);
    pixels.fill(QColor(0, 0, 255));
    for (int y = 0; y < 30; ++y)
        for (int x = 40; x < 80; ++x)
            pixels.setPixel(x, y, qRgb(0, 255, 0));
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(NSBitmapImageRepFromQImage(pixels));
    box->constructSize(Point{30, 40});
    box->setBackgroundImageWithNSImage(image);
    // The middle third is what fits a 40 x 30 world at full height.
    EXPECT_EQ(WorldPixel(0, 15) & 0xFFFFFF00u, 0xFF00FF00u & 0xFFFFFF00u);
    EXPECT_EQ(WorldPixel(39, 0), 0xFF00FF00u);
}

TEST_F(BackgroundBoxTest, ThePlaceholderAndAMissingWorldLeaveNothingDrawn)
{
    LogWatch log;
    // No world yet: logged, nothing drawn.
    box->setBackgroundImageWithNSImage(SolidImage(4, 4, Qt::red));
    EXPECT_TRUE(log.contains("mBackgroundImage.IsConstructed()"));
    EXPECT_EQ(box->backgroundPixMap(), nullptr);

    box->constructSize(Point{8, 8});
    box->setBackgroundImageWithNSImage(SolidImage(8, 8, Qt::red));
    ASSERT_EQ(WorldPixel(4, 4), 0xFFFF0000u);
    box->setBackgroundImageWithNSImage(NSImage::imageNamed("PicImageSource"));
    EXPECT_EQ(WorldPixel(4, 4), 0u);

    // A well without a picture: logged, nothing reported.
    box->mBackgroundImageView->setImage(nullptr);
    view.calls.clear();
    box->backgroundImageChanged(box->mBackgroundImageView);
    EXPECT_TRUE(log.contains(" code : newImage"));
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(BackgroundBoxTest, StillPictureFilesOpenIntoTheWellAndHugeOnesAreRefused)
{
    LogWatch log;
    box->constructSize(Point{30, 40});
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    const std::string good = WriteFile("blue.png", png);
    view.calls.clear();
    box->backgroundOpenStillPictureURL(QUrl::fromLocalFile(QString::fromStdString(good)));
    const std::shared_ptr<NSImage> shown = box->backgroundImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(WorldPixel(20, 15), 0xFF0000FFu);
    EXPECT_TRUE(view.calls.isEmpty());

    // 20000 x 20000 would take 1.5 GiB decoded: refused from its header, and nothing changes.
    const std::string huge = WriteFile("huge.png", PNGHeaderOnly(20000, 20000));
    box->backgroundOpenStillPictureURL(QUrl::fromLocalFile(QString::fromStdString(huge)));
    EXPECT_TRUE(log.contains("20000 x 20000"));
    EXPECT_TRUE(log.contains(" code : newImage"));
    EXPECT_EQ(box->backgroundImage(), shown);
    EXPECT_EQ(WorldPixel(20, 15), 0xFF0000FFu);

    const std::array<QUrl, 3> refused = {QUrl(), QUrl("https://example.com/a.png"),
                                         QUrl::fromLocalFile("/nonexistent/picture.png")};
    for (const QUrl& url : refused) {
        box->backgroundOpenStillPictureURL(url);
        EXPECT_EQ(box->backgroundImage(), shown) << url.toString().toStdString();
    }
    EXPECT_TRUE(log.contains(" code : inStillPictureFileURL"));
}

TEST_F(BackgroundBoxTest, APictureDroppedOnTheWellBecomesTheBackground)
{
    box->constructSize(Point{30, 40});
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(0, 255, 0));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(WriteFile("green.png", png)))});
    view.calls.clear();
    ASSERT_TRUE(DropOn(*box->mBackgroundImageView, file));
    EXPECT_EQ(WorldPixel(20, 15), 0xFF00FF00u);
    EXPECT_EQ(view.count("backgroundLayerChanged:"), 1);

    // A file too large to decode is not taken: well, world and view stay as they were.
    const std::shared_ptr<NSImage> shown = box->backgroundImage();
    QMimeData huge;
    huge.setUrls({QUrl::fromLocalFile(
        QString::fromStdString(WriteFile("huge-drop.png", PNGHeaderOnly(20000, 20000))))});
    EXPECT_FALSE(DropOn(*box->mBackgroundImageView, huge));
    EXPECT_EQ(box->backgroundImage(), shown);
    EXPECT_EQ(view.count("backgroundLayerChanged:"), 1);
}

TEST_F(BackgroundBoxTest, ColourAndReset)
{
    setColor4D(box->mBackgroundColorWell, CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 0.5f));
    CoreGeometry::color_4D color;
    ASSERT_TRUE(box->backgroundColor(color));
    EXPECT_TRUE(ColorNear(color, CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 0.5f), 1e-3f));

    box->mBackgroundImageView->setImage(SolidImage(4, 4, Qt::red));
    view.calls.clear();
    box->resetAllControls(nullptr);
    ASSERT_NE(box->backgroundImage(), nullptr);
    EXPECT_EQ(box->backgroundImage()->name(), "PicImageSource");
    // The colour is kept; the reset reports from the defaults and once more for itself.
    ASSERT_TRUE(box->backgroundColor(color));
    EXPECT_TRUE(ColorNear(color, CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 0.5f), 1e-3f));
    EXPECT_EQ(view.count("backgroundLayerChanged:"), 2);
    EXPECT_EQ(box->paramControl("mBackgroundColorWell"), box->mBackgroundColorWell.data());

    delete box->mBackgroundColorWell.data();
    EXPECT_FALSE(box->backgroundColor(color));
}

TEST_F(BackgroundBoxTest, TheBuiltBoxLooksRight)
{
    setColor4D(box->mBackgroundColorWell, CoreGeometry::color_4D(1, 0.5f, 0, 1));
    const QImage picture = ControlTest::GrabAndSave(*box, "BackgroundBox");
    ASSERT_FALSE(picture.isNull());
}

} // namespace
