// A still picture through the camera source and the pixel processor, then the camera view's
// layers drawn into one bitmap, written out as a PNG and probed.
#include "engine/LayerGenOpArt.h"
#include "engine/LayerHalftoneImage.h"
#include "engine/LayerPixMap.h"
#include "engine/QNSViewForCamera.h"

#include "CocoaX/NSImage_QGWorld.h"
#include "CoreG/BitmapContext.h"
#include "PngWriterForTest.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SequenceGrabberBackend.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

using namespace CoreGeometry;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

int Luma(std::uint32_t p)
{
    return (299 * static_cast<int>(PixelARGB::Red(p)) +
            587 * static_cast<int>(PixelARGB::Green(p)) +
            114 * static_cast<int>(PixelARGB::Blue(p))) /
           1000;
}

} // namespace

TEST(EngineEndToEnd, StillPictureThroughProcessorAndLayersIntoOneBitmap)
{
    SGCapture::SetOnlySyntheticCameraForTesting(true);
    QNSViewForCamera camera;
    ASSERT_EQ(camera.OpenInitialize(Rect{0, 0, kHeight, kWidth}, k32ARGBPixelFormat, nullptr),
              noErr);

    // Quadrants as seen: red, green / blue, yellow; each luma apart.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<std::size_t>(y * kWidth + x)] =
                y < kHeight / 2 ? (x < kWidth / 2 ? 0xFFFF0000u : 0xFF00FF00u)
                                : (x < kWidth / 2 ? 0xFF0000FFu : 0xFFFFFF00u);
    tagQGWorldData data;
    data.pixelFormat = k32ARGBPixelFormat;
    data.width = kWidth;
    data.height = kHeight;
    data.rowBytes = kWidth * 4;
    data.baseAddr = pixels.data();
    const auto image = imageWithGWorldData(&data);
    ASSERT_NE(image, nullptr);

    // Four posterize levels, the darkest punched out, an orange tint (0x00BBGGRR).
    camera.SetPosterizeBinsAlpha(4, 1);
    camera.SetColorTint(0x000080FFu);
    camera.SetBlackLevelWhiteLevel(false, 0.5f, 1.0f);
    camera.UpdateApplicator();
    ASSERT_TRUE(camera.SetCameraSource(0, image.get()));

    CoreGraphics::BitmapContext bitmap;
    ASSERT_TRUE(bitmap.Construct(kWidth, kHeight, CoreGraphics::BitmapType_Device_ARGB));
    CGContextRef context = bitmap.GetCGContext();
    const rect_2D surface(0, 0, kWidth, kHeight);

    // Background, generator, halftone, camera.
    CGContextSetRGBFillColor(context, 0.5, 0.5, 0.5, 1);
    CGContextFillRect(context, CGRect{{0, 0}, {kWidth, kHeight}});
    LayerGenOpArt generator;
    generator.mGenShapeType = 5;
    generator.mCount = 8;
    generator.mSize = 60;
    generator.mStrokeSize = 0;
    generator.mFillColor = color_4D(0, 0, 1, 1);
    generator.mStrokeColor = color_4D(0, 0, 0, 0);
    EXPECT_TRUE(generator.DrawWithExtents(context, surface));
    LayerHalftoneImage halftone(camera.GetHalftoneImage(0));
    halftone.mObjectType = 3;
    halftone.mObjectCount = 40;
    halftone.mObjectSize = 80;
    halftone.mFillColor = color_4D(0, 0, 0, 1);
    halftone.mStrokeColor = color_4D(0, 0, 0, 1);
    EXPECT_TRUE(halftone.DrawWithExtents(context, surface));
    LayerCamera cameraLayer(camera.GetCameraImage(0));
    cameraLayer.mfImageHasAlphaChannel = true;
    EXPECT_TRUE(cameraLayer.DrawWithExtents(context, surface));

    const std::filesystem::path folder = TessamoTest::MakeTempFolder("endtoend");
    const std::string png = (folder / "composition.png").string();
    ASSERT_TRUE(WriteArgbPngForTest(png, bitmap.Bytes(), kWidth, kHeight,
                                    static_cast<int>(bitmap.RowBytes())));
    EXPECT_GT(std::filesystem::file_size(png), 100u);

    // Memory row 0 is the top of the picture as seen.
    auto at = [&](int x, int row) {
        return PixelARGB::LoadAt(
            reinterpret_cast<char*>(bitmap.Bytes() +
                                    static_cast<std::ptrdiff_t>(row) * bitmap.RowBytes()),
            x);
    };
    const std::uint32_t red = at(160, 120), green = at(480, 120), yellow = at(480, 360);
    for (std::uint32_t p : {red, green, yellow}) {
        SCOPED_TRACE(testing::Message() << std::hex << p);
        EXPECT_EQ(PixelARGB::Alpha(p), 255u);
        // The tint's channels in their order: red above green above blue.
        EXPECT_GT(PixelARGB::Red(p), PixelARGB::Green(p));
        EXPECT_GE(PixelARGB::Green(p), PixelARGB::Blue(p));
    }
    // Upright and not mirrored: the quadrants keep their brightness order.
    EXPECT_LT(Luma(red), Luma(green));
    EXPECT_LT(Luma(green), Luma(yellow));

    // The blue quadrant is punched out: the layers beneath show, never the tinted picture.
    // The halftone marks of the picture's edge show dark over the grey background.
    int generatorBlue = 0, tinted = 0, halftoneDark = 0;
    for (int row = 250; row < 470; row += 3) {
        for (int x = 10; x < 319; x += 2) {
            const std::uint32_t p = at(x, row);
            generatorBlue += PixelARGB::Blue(p) > 200 && PixelARGB::Red(p) < 40;
            tinted += PixelARGB::Red(p) > PixelARGB::Green(p) + 40;
            halftoneDark += PixelARGB::Red(p) < 110 && PixelARGB::Blue(p) < 110;
        }
    }
    EXPECT_GT(generatorBlue, 100);
    EXPECT_EQ(tinted, 0);
    EXPECT_GT(halftoneDark, 0);
    SGCapture::SetOnlySyntheticCameraForTesting(false);
}
