#include "engine/ShapePixMap.h"

#include "LayerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using CoreGraphics::Shape;
using LayerTest::Canvas;
using LayerTest::Picture;
namespace Pixel = PixelARGB;

// The four levels of a 640 x 480 pyramid.
struct Pyramid {
    Picture level0{640, 480, 0xFFFF0000u};
    Picture level1{320, 240, 0xFF00FF00u};
    Picture level2{160, 120, 0xFF0000FFu};
    Picture level3{80, 60, 0xFFFFFFFFu};

    ShapePixMapMipMap::Constructor Record(size_2D size, bool highQuality) const
    {
        ShapePixMapMipMap::Constructor record;
        record.mShapeType = CoreGraphics::ShapeType_MipMapPixMap;
        record.mSize = size;
        record.fHigherQuality = highQuality;
        record.mPixMapLevel[0] = level0.Handle();
        record.mPixMapLevel[1] = level1.Handle();
        record.mPixMapLevel[2] = level2.Handle();
        record.mPixMapLevel[3] = level3.Handle();
        return record;
    }
    PixMap** Level(int i) const
    {
        const Picture* levels[] = {&level0, &level1, &level2, &level3};
        return levels[i]->Handle();
    }
};

// The chosen level is the smallest one still more than four times the shape in both directions;
// without one, full resolution for high quality and half otherwise.
TEST(ShapePixMapMipMap, ChoosesTheSmallestLevelMoreThanFourTimesTheShape)
{
    const Pyramid pyramid;
    struct Case {
        size_2D size;
        bool highQuality;
        int expected;
    };
    const Case cases[] = {
        {{30, 20}, true, 2},                          // 160 x 120 beats 120 x 80; 80 x 60 does not
        {{40, 30}, true, 1},                          // 160 is not more than 4 x 40
        {{40, 30}, false, 1},   {{10, 10}, false, 3}, // every level qualifies
        {{200, 150}, true, 0},                        // none qualifies
        {{200, 150}, false, 1}, {{1, 1}, true, 0},    // a shape of 1 pixel or less chooses nothing
        {{1, 1}, false, 1},     {{60, 10}, true, 1},  // both directions must qualify
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width << " x " << c.size.height << " hq " << c.highQuality);
        auto shape =
            ShapeAbstractClassFactory<ShapePixMapMipMap>(pyramid.Record(c.size, c.highQuality));
        ASSERT_TRUE(shape->IsConstructed());
        EXPECT_EQ(shape->ChosenLevel(), c.expected);
        EXPECT_EQ(shape->HighQuality(), c.highQuality);
        EXPECT_EQ(shape->GetPixMapSizePixels().width, 640);
    }
}

// A draw that enlarges the shape steps one level finer for each of 1, 2 and 3 passed on either
// axis, never below full resolution.
TEST(ShapePixMapMipMap, StepsTowardsFullResolutionAsTheDrawEnlarges)
{
    const Pyramid pyramid;
    auto shape = ShapeAbstractClassFactory<ShapePixMapMipMap>(pyramid.Record({30, 20}, true));
    ASSERT_EQ(shape->ChosenLevel(), 2);
    struct Case {
        float layerScale;
        float drawScaleX, drawScaleY;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 1, 2},    {0.5f, 1, 1, 2}, {1.5f, 1, 1, 1}, {1, 2, 1, 1}, // 2 is not above 2
        {1, 1, 2.5f, 0}, {3.5f, 1, 1, 0}, {2, 2, 1, 0}, // 4: clamped at full resolution
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.layerScale << " " << c.drawScaleX << " " << c.drawScaleY);
        Shape::DrawWith with;
        with.mScale = size_2D(c.layerScale, c.layerScale);
        with.mDrawScaleX = c.drawScaleX;
        with.mDrawScaleY = c.drawScaleY;
        EXPECT_EQ(shape->GetPixMapHandle(with), pyramid.Level(c.expected));
    }
}

TEST(ShapePixMapMipMap, MissingLevelsAreReported)
{
    const Pyramid pyramid;
    LogCapture log;
    ShapePixMapMipMap::Constructor record = pyramid.Record({30, 20}, true);
    record.mPixMapLevel[2] = nullptr;
    auto shape = ShapeAbstractClassFactory<ShapePixMapMipMap>(record);
    ASSERT_NE(shape, nullptr); // still returned
    EXPECT_FALSE(shape->IsConstructed());
    EXPECT_NE(log.Text().find(" code : mPixMapLevel[i]=constructSelf.mPixMapLevel[i]"),
              std::string::npos);
    EXPECT_NE(log.Text().find("resultShape->Construct"), std::string::npos);
    Canvas canvas(8, 8);
    Shape::DrawWith with;
    with.mFillColor.alpha = 1;
    shape->Draw(canvas.Context(), with, rect_2D(0, 0, 8, 8));
    for (const std::uint32_t pixel : canvas.Pixels())
        EXPECT_EQ(pixel, 0u);
}

// The picture fades with the draw's opacity times its fill alpha (at most 1); 0 draws nothing.
TEST(ShapePixMapMipMap, FillAlphaAndOpacityFadeThePicture)
{
    Picture level0(16, 16, 0xFFFF0000u);
    Picture level1(8, 8, 0xFF00FF00u);
    Picture level2(4, 4, 0xFF0000FFu);
    Picture level3(2, 2, 0xFFFFFFFFu);
    ShapePixMapMipMap::Constructor record;
    record.mShapeType = CoreGraphics::ShapeType_MipMapPixMap;
    record.mSize = size_2D(8, 8);
    record.fHigherQuality = true;
    record.mPixMapLevel[0] = level0.Handle();
    record.mPixMapLevel[1] = level1.Handle();
    record.mPixMapLevel[2] = level2.Handle();
    record.mPixMapLevel[3] = level3.Handle();
    auto shape = ShapeAbstractClassFactory<ShapePixMapMipMap>(record);
    ASSERT_TRUE(shape->IsConstructed());

    struct Case {
        float fillAlpha;
        float opacity;
        int expectedAlpha;
    };
    for (const Case c : {Case{1, 1, 255}, Case{0.5f, 1, 128}, Case{1, 0.5f, 128}, Case{2, 1, 255},
                         Case{0, 1, 0}, Case{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.fillAlpha << " " << c.opacity);
        Canvas canvas(8, 8);
        Shape::DrawWith with;
        with.mFillColor = CoreGeometry::color_4D(0, 0, 0, c.fillAlpha);
        with.mOpacity = c.opacity;
        shape->Draw(canvas.Context(), with, rect_2D(0, 0, 8, 8));
        EXPECT_NEAR(static_cast<int>(Pixel::Alpha(canvas.At(4, 4))), c.expectedAlpha, 2);
        if (c.expectedAlpha == 255) {
            EXPECT_EQ(canvas.At(4, 4), 0xFFFF0000u); // level 0 (the draw does not shrink)
        }
        EXPECT_EQ(CGContextGetGStateDepth(canvas.Context()), 0);
    }
}

// Each pixel of a 10 x 10 picture names its memory row and column.
std::uint32_t Named(int row, int col)
{
    return Pixel::Make(255, static_cast<std::uint32_t>(row * 20),
                       static_cast<std::uint32_t>(col * 20), 7);
}

// Rows are counted from the bottom of the picture's memory and clamped to the picture; a cell
// larger than the shape in both directions is first shrunk to it about its centre.
TEST(ShapePixMapSubImage, CutsThePartUnderTheCellCountingRowsFromTheBottom)
{
    Picture picture(10, 10);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col)
            picture.At(col, row) = Named(row, col);

    struct Case {
        const char* name;
        size_2D shapeSize;
        rect_2D layout;
        rect_2D cell;
        bool ok;
        int firstRow, firstCol, height, width;
    };
    const Case cases[] = {
        {"origin takes the last rows",
         {10, 10},
         {0, 0, 100, 100},
         {0, 0, 10, 10},
         true,
         9,
         0,
         1,
         1},
        {"layout origin is taken off",
         {10, 10},
         {100, 50, 100, 100},
         {100, 50, 10, 10},
         true,
         9,
         0,
         1,
         1},
        {"taller cell", {10, 10}, {0, 0, 100, 100}, {20, 50, 10, 30}, true, 2, 2, 3, 1},
        {"larger cell is shrunk", {10, 10}, {0, 0, 100, 100}, {0, 0, 30, 20}, true, 9, 1, 1, 1},
        {"beyond the layout is clamped",
         {40, 40},
         {0, 0, 100, 100},
         {80, 80, 30, 30},
         true,
         1,
         8,
         1,
         1},
        {"wholly outside is empty",
         {40, 40},
         {0, 0, 100, 100},
         {150, 150, 30, 30},
         false,
         0,
         0,
         0,
         0},
        // Infinite and NaN positions saturate into the picture.
        {"empty layout", {10, 10}, {0, 0, 0, 0}, {0, 0, 10, 10}, true, 1, 0, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape::ObjectParam param;
        param.mPixMap = picture.Handle();
        const Shape::Constructor record(CoreGraphics::ShapeType_PixMapSubImage, c.shapeSize,
                                        &param);
        auto shape = ShapeAbstractClassFactory<ShapePixMapSubImage>(record);
        ASSERT_TRUE(shape->IsConstructed());
        LogCapture log;
        EXPECT_EQ(shape->CreateSubImage(c.cell, c.layout), c.ok);
        const QClasses::QSize size = shape->GetPixMapSizePixels();
        if (!c.ok) {
            EXPECT_EQ(size.width, 0);
            EXPECT_NE(log.Text().find("mGWorldSample.IsConstructed()"), std::string::npos);
            continue;
        }
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.width, c.width);
        PixMap** sample = shape->GetPixMapHandle(Shape::DrawWith());
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(Pixel::Load((*sample)->baseAddr), Named(c.firstRow, c.firstCol));
    }
}

// Drawn cell by cell over a grid that covers the layout in the top-down space the generator
// draws in, the tiles reassemble a picture stored bottom-up the right way up.
TEST(ShapePixMapSubImage, TilesReassembleThePicture)
{
    // Memory rows 0-3 red: stored bottom-up, red is the bottom half of the picture.
    Picture picture(8, 8, 0xFF0000FFu);
    picture.FillBox(0, 0, 8, 4, 0xFFFF0000u);
    Shape::ObjectParam param;
    param.mPixMap = picture.Handle();
    auto shape = ShapeAbstractClassFactory<ShapePixMapSubImage>(
        Shape::Constructor(CoreGraphics::ShapeType_PixMapSubImage, size_2D(4, 4), &param));
    Canvas canvas(8, 8);
    CGContextScaleCTM(canvas.Context(), 1, -1);
    CGContextTranslateCTM(canvas.Context(), 0, -8);
    Shape::DrawWith with;
    with.mRect = rect_2D(0, 0, 8, 8);
    with.mFillColor = CoreGeometry::color_4D(0, 0, 0, 1);
    for (const float y : {0.0f, 4.0f})
        for (const float x : {0.0f, 4.0f})
            shape->Draw(canvas.Context(), with, rect_2D(x, y, 4, 4));
    EXPECT_EQ(canvas.At(1, 1), 0xFF0000FFu); // device top
    EXPECT_EQ(canvas.At(6, 1), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(1, 6), 0xFFFF0000u); // device bottom
    EXPECT_EQ(canvas.At(6, 6), 0xFFFF0000u);
}

TEST(ShapePixMapSubImage, WithoutAPictureNothingIsDrawn)
{
    LogCapture log;
    auto shape = ShapeAbstractClassFactory<ShapePixMapSubImage>(
        Shape::Constructor(CoreGraphics::ShapeType_PixMapSubImage, size_2D(4, 4)));
    EXPECT_NE(log.Text().find(" code : hPixMap"), std::string::npos);
    Canvas canvas(8, 8);
    Shape::DrawWith with;
    with.mRect = rect_2D(0, 0, 8, 8);
    with.mFillColor = CoreGeometry::color_4D(0, 0, 0, 1);
    shape->Draw(canvas.Context(), with, rect_2D(0, 0, 4, 4));
    for (const std::uint32_t pixel : canvas.Pixels())
        EXPECT_EQ(pixel, 0u);
}

} // namespace
