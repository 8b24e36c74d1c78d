#include "engine/LayerGenOpArt.h"
#include "engine/LayerGenOpArtCompositeMask.h"
#include "engine/QPixMappier.h"

#include "LayerTestSupport.h"
#include "PngWriterForTest.h"

#include "CoreGraphics/CGRecordingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;

// A mask of one value everywhere.
class ConstantMask : public LayerGenOpArtMask {
public:
    explicit ConstantMask(float value) : mValue(value) {}
    float NormalSampleAtNormalCoord(CGPoint, int) const override { return mValue; }

private:
    float mValue;
};

struct Recorder {
    Recorder(int width, int height)
        : context(CGRecordingContextCreate(static_cast<std::size_t>(width),
                                           static_cast<std::size_t>(height)))
    {
    }
    ~Recorder() { CGContextRelease(context); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Bounds of every painting operation of one kind, in drawing order.
    std::vector<CGRect> Painted(const std::string& kind) const
    {
        std::vector<CGRect> result;
        for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(context))
            if (op.kind == kind)
                result.push_back(op.deviceBounds);
        return result;
    }
    CGContextRef context;
};

// A generator of filled shapes without stroke.
LayerGenOpArt Generator(int type, int count, float size)
{
    LayerGenOpArt layer;
    layer.mGenShapeType = type;
    layer.mCount = count;
    layer.mSize = size;
    layer.mStrokeSize = 0;
    layer.mFillColor = color_4D(1, 0, 0, 1);
    layer.mStrokeColor = color_4D(0, 0, 0, 0);
    return layer;
}

// Rows of cells by their bottom edge, each row's cells by x.
std::map<float, std::vector<CGRect>> Rows(const std::vector<CGRect>& cells)
{
    std::map<float, std::vector<CGRect>> rows;
    for (const CGRect& cell : cells)
        rows[std::round(static_cast<float>(cell.origin.y) * 100) / 100].push_back(cell);
    return rows;
}

// The layout of each type: cells per row, rows, row step, odd-row offset and the first cell,
// laid out straight into a 100 x 100 rect.
TEST(LayerGenOpArtLayout, CountsStepsAndOffsetsPerType)
{
    struct Case {
        const char* name;
        int type, count;
        float size;
        int cells, rows;
        float rowStep, oddOffset;
        CGRect first;
    };
    const float hex = 0.5f * std::tan(static_cast<float>(M_PI / 3)) * 25; // about 21.65
    const Case cases[] = {
        {"circles on a square grid", 1, 4, 50, 16, 4, 25, 0, {6.25, 6.25, 12.5, 12.5}},
        // A circle in a box lower than wide takes the box's height, centred.
        {"hexagonal packing",
         2,
         4,
         50,
         14,
         4,
         hex,
         12.5f,
         {6.25 + (12.5 - 0.5 * hex) / 2, (hex - 0.5f * hex) / 2, 0.5f * hex, 0.5f * hex}},
        {"full-size squares touch", 5, 4, 100, 16, 4, 25, 0, {0, 0, 25, 25}},
        // Odd rows start half a column in, so they hold one square less.
        {"offset squares", 6, 4, 100, 14, 4, 25, 12.5f, {0, 0, 25, 25}},
        {"horizontal lines: one per row", 21, 2, 100, 4, 4, 25, 0, {0, 0, 100, 25}},
        {"vertical lines: one row", 22, 2, 100, 4, 1, 0, 0, {0, 0, 25, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGenOpArt layer = Generator(c.type, c.count, c.size);
        if (c.type >= 21) { // lines are stroked: give them a stroke to count them by
            layer.mStrokeSize = 0.01f;
            layer.mStrokeColor = color_4D(0, 0, 0, 1);
        }
        Recorder recorder(100, 100);
        const rect_2D r(0, 0, 100, 100);
        ASSERT_TRUE(layer.DrawOrGetExtents(recorder.context, r, r, nullptr));
        const std::vector<CGRect> cells = recorder.Painted(c.type >= 21 ? "stroke" : "fill");
        ASSERT_EQ(static_cast<int>(cells.size()), c.cells);
        const auto rows = Rows(cells);
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
        if (c.type >= 21)
            continue; // a stroke's bounds include its width
        EXPECT_NEAR(cells[0].origin.x, c.first.origin.x, 0.01);
        EXPECT_NEAR(cells[0].origin.y, c.first.origin.y, 0.01);
        EXPECT_NEAR(cells[0].size.width, c.first.size.width, 0.01);
        EXPECT_NEAR(cells[0].size.height, c.first.size.height, 0.01);
        if (rows.size() >= 2) {
            const auto row0 = rows.begin();
            const auto row1 = std::next(row0);
            EXPECT_NEAR(row1->first - row0->first, c.rowStep, 0.02);
            EXPECT_NEAR(row1->second.front().origin.x - row0->second.front().origin.x, c.oddOffset,
                        0.01);
        }
    }
}

// A visible stroke insets the layout by the stroke width, which is also the shapes' stroke; an
// invisible one leaves no inset but still sets the context's line width.
TEST(LayerGenOpArtLayout, StrokeInset)
{
    struct Case {
        float strokeAlpha;
        CGRect first;
    };
    for (const Case c : {Case{1, {15, 15, 12.5, 12.5}}, Case{0, {0, 0, 25, 25}}}) {
        SCOPED_TRACE(c.strokeAlpha);
        LayerGenOpArt layer = Generator(5, 4, 100);
        layer.mStrokeSize = 0.4f; // 10 pixels
        layer.mStrokeColor = color_4D(0, 0, 1, c.strokeAlpha);
        Recorder recorder(100, 100);
        const rect_2D r(0, 0, 100, 100);
        layer.DrawOrGetExtents(recorder.context, r, r, nullptr);
        const auto fills = recorder.Painted("fill");
        ASSERT_EQ(fills.size(), 16u);
        EXPECT_NEAR(fills[0].origin.x, c.first.origin.x, 0.01);
        EXPECT_NEAR(fills[0].origin.y, c.first.origin.y, 0.01);
        EXPECT_NEAR(fills[0].size.width, c.first.size.width, 0.01);
        for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(recorder.context))
            EXPECT_FLOAT_EQ(op.lineWidth, 10);
    }
}

// The grid comes out centred: equal margins left and right, top and bottom.
TEST(LayerGenOpArtLayout, GridIsCentredInTheLayer)
{
    LayerGenOpArt layer = Generator(5, 4, 50);
    Recorder recorder(110, 100);
    ASSERT_TRUE(layer.DrawWithExtents(recorder.context, rect_2D(0, 0, 110, 100)));
    const auto fills = recorder.Painted("fill");
    ASSERT_EQ(fills.size(), 12u); // 4 columns, 3 rows
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const CGRect& f : fills) {
        left = std::min(left, static_cast<double>(f.origin.x));
        bottom = std::min(bottom, static_cast<double>(f.origin.y));
        right = std::max(right, static_cast<double>(f.origin.x + f.size.width));
        top = std::max(top, static_cast<double>(f.origin.y + f.size.height));
    }
    EXPECT_NEAR(left, 110 - right, 0.01);
    EXPECT_NEAR(bottom, 100 - top, 0.01);
    EXPECT_GT(bottom, 10); // the rows were really moved up
    EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 0);
}

// Degenerate layouts: the first cell is always placed, even larger than the rect; a row step of
// 0 lays out nothing, and so does a count of 0 or less; a tiny step is held at half a pixel.
TEST(LayerGenOpArtLayout, DegenerateLayouts)
{
    struct Case {
        const char* name;
        int type, count;
        float size, strokeSize;
        int minCells, maxCells;
    };
    const Case cases[] = {
        {"first cell larger than the rect", 1, 1, 300, 0, 1, 1},
        {"type 11 with stroke 0", 11, 4, 100, 0, 0, 0},
        {"count 0", 1, 0, 50, 0, 0, 0},
        {"negative count", 1, -3, 50, 0, 0, 0},
        {"type 0", 0, 4, 50, 0, 0, 0},
        {"type beyond 28", 29, 4, 50, 0, 0, 0},
        // Row step 0.1 would give 1,000 rows; at 0.5 pixel it is about 200 rows of 10 lines.
        {"tiny row step", 11, 10, 100, 0.01f, 1000, 11 * 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LayerGenOpArt layer = Generator(c.type, c.count, c.size);
        layer.mStrokeSize = c.strokeSize;
        layer.mStrokeColor = color_4D(0, 0, 0, c.strokeSize > 0 ? 1 : 0);
        Recorder recorder(100, 100);
        EXPECT_TRUE(layer.DrawWithExtents(recorder.context, rect_2D(0, 0, 100, 100)));
        // Lines are counted by their strokes, filled shapes by their fills.
        const int cells =
            static_cast<int>(recorder.Painted(c.strokeSize > 0 ? "stroke" : "fill").size());
        EXPECT_GE(cells, c.minCells);
        EXPECT_LE(cells, c.maxCells);
        EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 0);
    }
}

// One 50 x 50 square in the middle of a 100 x 100 rect, drawn as the walk draws it.
struct OneCell {
    LayerGenOpArt layer = Generator(5, 1, 50);
    std::vector<CGRect> Draw()
    {
        Recorder recorder(100, 100);
        const rect_2D r(0, 0, 100, 100);
        layer.DrawOrGetExtents(recorder.context, r, r, nullptr);
        return recorder.Painted("fill");
    }
};

// Stencil draw triggers at 2 x amount x sample >= 0.4999: amount 0.25 over white skips the cell,
// 0.2 does not. Stencil echo keeps only echo 0.
TEST(LayerGenOpArtModulation, StencilThreshold)
{
    const ConstantMask white(1);
    struct Case {
        unsigned long slot;
        float amount;
        std::size_t drawn; // of 1 + 2 echoes
    };
    for (const Case c : {Case{15, 0.25f, 0}, Case{15, 0.2f, 3}, Case{16, 0.25f, 1},
                         Case{16, 0.2f, 3}, Case{17, 0.25f, 3}}) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " amount " << c.amount);
        OneCell cell;
        cell.layer.mRepeats = ShapeRepeats(2);
        cell.layer.SetModulationForType(c.slot, 0, white, c.amount);
        EXPECT_EQ(cell.Draw().size(), c.drawn);
    }
}

// Repeat 3 with every factor 0.5 draws the cell four times in place; offset x 1 moves echo j
// right by half the width j times; the stop flag keeps echo 0 only.
TEST(LayerGenOpArtModulation, Echoes)
{
    struct Case {
        const char* name;
        float offsetX;
        bool stop;
        std::vector<double> xs;
    };
    for (const Case& c :
         {Case{"in place", 0.5f, false, {25, 25, 25, 25}},
          Case{"offset x", 1, false, {25, 50, 75, 100}}, Case{"stopped", 1, true, {25}}}) {
        SCOPED_TRACE(c.name);
        OneCell cell;
        cell.layer.mRepeats = ShapeRepeats(3);
        cell.layer.mRepeats.mOffsetX = c.offsetX;
        cell.layer.mRepeats.mStop = c.stop;
        const auto fills = cell.Draw();
        ASSERT_EQ(fills.size(), c.xs.size());
        for (std::size_t j = 0; j < fills.size(); ++j) {
            EXPECT_NEAR(fills[j].origin.x, c.xs[j], 0.01) << "echo " << j;
            EXPECT_NEAR(fills[j].origin.y, 25, 0.01);
        }
    }
}

// Position and polar slots move the cell from (25, 25); an inactive partner counts as 0.5, and
// an empty polar angle slot is not reported once per cell.
TEST(LayerGenOpArtModulation, PositionAndPolarSlots)
{
    const ConstantMask white(1);
    const ConstantMask grey(0.5f);
    struct Case {
        const char* name;
        unsigned long slot;
        const LayerGenOpArtMask* mask;
        float amount;
        double x, y;
    };
    const Case cases[] = {
        // 3 x 0.2 x 1 = 0.6 of the width; y, inactive, moves by half the height.
        {"position x", 6, &white, 0.2f, 25 + 30, 25 + 25},
        {"position y", 7, &white, 0.2f, 25 + 25, 25 + 30},
        {"position x and y neutral", 8, &white, 0.5f, 25, 25},
        {"position x and y full", 8, &white, 1, 25 + 75, 25 + 75},
        // Radius 1: |(1 - 0.5) x (50 + 50)| = 50 along the angle 0.5 -> 0 degrees, that is +y.
        {"polar radius alone", 5, &white, 1, 25, 25 + 50},
        {"polar radius neutral", 5, &grey, 1, 25, 25},
        {"polar angle alone has no radius", 4, &white, 1, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        OneCell cell;
        cell.layer.SetModulationForType(c.slot, 0, *c.mask, c.amount);
        const auto fills = cell.Draw();
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_NEAR(fills[0].origin.x, c.x, 0.01);
        EXPECT_NEAR(fills[0].origin.y, c.y, 0.01);
        EXPECT_EQ(log.Text(), "");
    }
}

TEST(LayerGenOpArtModulation, SlotsReportWhenEmptyAndClampTheirValues)
{
    LayerGenOpArt layer;
    const ConstantMask white(1);
    {
        LogCapture log;
        EXPECT_FLOAT_EQ(layer.NormalModulationAmountForType(4), 0.5f);
        EXPECT_FLOAT_EQ(layer.NormalModulationForType(4, {0.5f, 0.5f}, 1), 0.5f);
        EXPECT_FLOAT_EQ(layer.NormalModulationForType(99, {0.5f, 0.5f}, 1), 0.5f);
        EXPECT_NE(log.Text().find("modulationMask"), std::string::npos);
    }
    layer.SetModulationForType(9, 0, white, 0.75f);
    EXPECT_TRUE(layer.IsModulationActive(9));
    EXPECT_FLOAT_EQ(layer.NormalModulationForType(9, {0, 0}, 0), 1);     // factor 0: the sample
    EXPECT_FLOAT_EQ(layer.NormalModulationForType(9, {0, 0}, 1), 0.75f); // times the amount
    EXPECT_FLOAT_EQ(layer.NormalModulationForType(9, {0, 0}, 2), 1);     // clamped
    layer.SetModulationForType(9, -2, white, 0.75f);
    EXPECT_FALSE(layer.IsModulationActive(9));
    layer.ClearModulators();
    EXPECT_FALSE(layer.IsModulationActive(9));
}

TEST(LayerGenOpArtShapes, PictureTypesWithoutAPixelProcessorDrawNothing)
{
    for (const int type : {23, 24, 25, 28}) {
        SCOPED_TRACE(type);
        LogCapture log;
        LayerGenOpArt layer = Generator(type, 4, 50);
        EXPECT_TRUE(LayerGenOpArt::RequiresLiveCameraInput(type));
        Recorder recorder(100, 100);
        EXPECT_TRUE(layer.DrawWithExtents(recorder.context, rect_2D(0, 0, 100, 100)));
        EXPECT_TRUE(recorder.Painted("image").empty());
        EXPECT_NE(log.Text().find("mMipMaps"), std::string::npos);
    }
    EXPECT_FALSE(LayerGenOpArt::RequiresLiveCameraInput(22));
}

// With a pixel processor, the picture types draw one picture per cell: the whole picture from a
// pyramid level (23, 24) or the part under the cell (25 to 28).
TEST(LayerGenOpArtShapes, PictureTypesDrawOnePicturePerCell)
{
    LayerTest::Picture source(64, 48, 0xFF336699u);
    LayerTest::Picture processed(64, 48);
    QPixMappier pyramid;
    pyramid.ConstructForSurface(source.Handle());
    pyramid.ApplyOperators(processed.Handle(), source.Handle(), kQPixTransform_Flip);
    pyramid.SetFullResolutionPixMap(processed.Handle());
    for (const int type : {23, 24, 25, 26, 27, 28}) {
        SCOPED_TRACE(type);
        LogCapture log;
        LayerGenOpArt layer = Generator(type, 4, 100);
        layer.mMipMaps = &pyramid;
        Recorder recorder(64, 48);
        EXPECT_TRUE(layer.DrawWithExtents(recorder.context, rect_2D(0, 0, 64, 48)));
        EXPECT_FALSE(recorder.Painted("image").empty());
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 0);
    }
}

} // namespace

namespace {

// A composite mask handed to the generator answers what the mask itself answers, with the
// mask's own operator for a negative one; a square shape tells the middle from the corner.
TEST(LayerGenOpArtModulation, CompositeMasksServeAsModulationMasks)
{
    CoreGraphics::CompositeMask composite;
    ASSERT_TRUE(composite.Construct(16, 16));
    composite.mShapeType = CoreGraphics::MaskShape_Square;
    ASSERT_TRUE(composite.Update());
    const LayerGenOpArtCompositeMask view(composite);
    const LayerGenOpArtMask& mask = view;
    for (const CGPoint point : {CGPointMake(0.5f, 0.5f), CGPointMake(0.0f, 0.0f)})
        for (const int op : {-1, 0, 1, 4})
            EXPECT_EQ(mask.NormalSampleAtNormalCoord(point, op),
                      composite.NormalSampleAtNormalCoord(point, op));
    EXPECT_GT(std::fabs(mask.NormalSampleAtNormalCoord(CGPointMake(0.5f, 0.5f), -1) -
                        mask.NormalSampleAtNormalCoord(CGPointMake(0.0f, 0.0f), -1)),
              0.9f);
}

} // namespace

namespace {

// Saves a drawing for a person to look at when TESSAMO_TEST_PICTURES names a folder.
void SaveForLooking(const LayerTest::Canvas& canvas, int width, int height, const std::string& name)
{
    const char* folder = std::getenv("TESSAMO_TEST_PICTURES");
    if (folder == nullptr)
        return;
    EXPECT_TRUE(WriteArgbPngForTest(std::string(folder) + "/" + name + ".png",
                                    reinterpret_cast<const std::uint8_t*>(canvas.Pixels().data()),
                                    width, height, width * 4));
}

// The layouts of the remaining shape types over a 100 x 100 rect with 4 columns at size 50,
// shape parameters 0.5 and a stroke of 1: cells, rows, row step and odd-row offset, and the first
// cell's box. The stroke insets the layout by 1 (cw = 24.75, shapes 12.375 - 1 wide) and also
// widens the unit box that gives m, so the hexagons step by 23.09, not by 21.43. The arc and the
// lines are measured by their strokes, whose bounds include the stroke's reach. Every picture
// was looked at: rows shift by half a column for 9 and 12 to 20, by 0.375 column for the arcs.
TEST(LayerGenOpArtLayout, LayoutsOfTheOtherShapeTypes)
{
    struct Case {
        int type;
        int cells, rows;
        float rowStep, oddOffset;
        CGRect first;
        const char* layout;
    };
    const Case cases[] = {
        {3, 16, 4, 24.75f, 0, {7.688, 7.688, 11.375, 11.375}, "ellipse"},
        {4, 25, 5, 18.56f, 9.281f, {2.641, 2.641, 11.141, 15.281}, "arc"},
        {7, 16, 4, 24.75f, 0, {7.688, 7.688, 11.375, 11.375}, "rectangle"},
        {8, 16, 4, 24.75f, 0, {7.688, 7.688, 11.375, 11.375}, "round square"},
        {9, 14, 4, 24.75f, 12.375f, {7.688, 7.688, 11.375, 11.375}, "round square"},
        {10, 16, 4, 24.75f, 0, {7.688, 7.688, 11.375, 11.375}, "round rectangle"},
        {11, 231, 66, 1.5f, 12.375f, {-4.312, -10.25, 35.375, 24}, "horizontal line"},
        {12, 14, 4, 23.09f, 12.375f, {7.688, 7.621, 11.375, 9.851}, "flat hexagon"},
        {13, 14, 4, 23.1f, 12.375f, {8.449, 7.273, 9.851, 11.375}, "pointy hexagon"},
        {14, 14, 4, 23.27f, 12.375f, {4.844, 3.462, 17.062, 14.354}, "heart"},
        {15, 14, 4, 24.81f, 12.375f, {7.812, 7.736, 11.251, 11.346}, "star"},
        {16, 14, 4, 24.75f, 12.375f, {7.688, 7.688, 11.375, 11.375}, "polygon"},
        {17, 14, 4, 21.44f, 12.375f, {3.842, 3.573, 19.066, 16.287}, "flower"},
        {18, 14, 4, 24.75f, 12.375f, {7.688, 7.688, 11.375, 11.375}, "pinwheel"},
        {19, 14, 4, 26.53f, 12.375f, {8.066, 7.605, 12.353, 15.134}, "spiral"},
        {20, 14, 4, 22.92f, 12.375f, {2.199, 5.39, 20.002, 16.258}, "squiral"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " (" << c.layout << ")");
        LayerGenOpArt layer = Generator(c.type, 4, 50);
        // A thin visible stroke: lines are stroked only, and it insets the layout by 1.
        layer.mStrokeSize = 0.04f;
        layer.mStrokeColor = color_4D(0, 0, 1, 1);
        for (float& p : layer.mObjectParam.mParam)
            p = 0.5f;
        const rect_2D r(0, 0, 100, 100);
        Recorder recorder(100, 100);
        ASSERT_TRUE(layer.DrawOrGetExtents(recorder.context, r, r, nullptr));
        LayerTest::Canvas canvas(100, 100);
        ASSERT_TRUE(layer.DrawOrGetExtents(canvas.Context(), r, r, nullptr));
        SaveForLooking(canvas, 100, 100, "generator-type-" + std::to_string(c.type));

        const std::vector<CGRect> cells =
            recorder.Painted(c.type == 11 || c.type == 4 ? "stroke" : "fill");
        const auto rows = Rows(cells);
        float rowStep = 0, oddOffset = 0;
        if (rows.size() >= 2) {
            const auto row0 = rows.begin();
            const auto row1 = std::next(row0);
            rowStep = row1->first - row0->first;
            oddOffset =
                static_cast<float>(row1->second.front().origin.x - row0->second.front().origin.x);
        }
        ASSERT_EQ(static_cast<int>(cells.size()), c.cells);
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
        EXPECT_NEAR(rowStep, c.rowStep, 0.02);
        EXPECT_NEAR(oddOffset, c.oddOffset, 0.02);
        EXPECT_NEAR(cells[0].origin.x, c.first.origin.x, 0.02);
        EXPECT_NEAR(cells[0].origin.y, c.first.origin.y, 0.02);
        EXPECT_NEAR(cells[0].size.width, c.first.size.width, 0.02);
        EXPECT_NEAR(cells[0].size.height, c.first.size.height, 0.02);
    }
}

// A mask of 0.5 over one square cell (44 x 44 at (30, 30) once the 4-pixel blue stroke insets
// it) with a red fill, for each of the size, colour, stroke and rotation slots. Doubled slots
// give 2 x amount x 0.5: size x at 1 scales the width by 1.5, which the legacy size map turns
// into 44 x 44 / 66; size x and y at 0.5 gives 44 x (1 - 0.25); rotation 0.125 turns by 45
// degrees. Brightness runs through the YCbCr sums (red at 0.25 brightens to (1.57, 0.574,
// 0.574), shown clamped).
TEST(LayerGenOpArtModulation, SizeColourStrokeAndRotationSlots)
{
    const ConstantMask half(0.5f);
    struct Case {
        unsigned long slot;
        float amount;
        CGRect box;      // of the fill
        float fill[4];   // fill colour in force
        float stroke[4]; // stroke colour in force
        float lineWidth;
        const char* property;
    };
    const Case cases[] = {
        {0, 0.5f, {30, 30, 44, 44}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "no slot"},
        {1, 0.5f, {30, 30, 44, 44}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "size x"},
        {1, 1, {37.333, 30, 29.333, 44}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "size x"},
        {2, 0.5f, {30, 30, 44, 44}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "size y"},
        {3, 0.5f, {35.5, 35.5, 33, 33}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "size x and y"},
        {3, 1, {30, 30, 44, 44}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "size x and y"},
        {9, 0.5f, {30, 30, 44, 44}, {1, 0, 0, 0.5f}, {0, 0, 1, 1}, 4, "fill opacity"},
        {10, 0.5f, {30, 30, 44, 44}, {1, 0.574f, 0.5743f, 1}, {0, 0, 1, 1}, 4, "fill brightness"},
        {11, 0.5f, {30, 30, 44, 44}, {1, 0, 0, 1}, {0, 0, 1, 1}, 2, "stroke width"},
        {12, 0.25f, {30, 30, 44, 44}, {1, 0, 0, 1}, {0, 0, 1, 0.25f}, 4, "stroke opacity"},
        {13, 1, {30, 30, 44, 44}, {1, 0, 0, 1}, {0.4687f, 0.4681f, 1, 1}, 4, "stroke brightness"},
        {14, 0.125f, {20.887, 20.887, 62.225, 62.225}, {1, 0, 0, 1}, {0, 0, 1, 1}, 4, "rotation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slot " << c.slot << " (" << c.property << ") amount " << c.amount);
        LayerGenOpArt layer = Generator(5, 1, 50);
        layer.mStrokeSize = 0.04f;
        layer.mStrokeColor = color_4D(0, 0, 1, 1);
        if (c.slot != 0)
            layer.SetModulationForType(c.slot, 0, half, c.amount);
        const rect_2D r(0, 0, 100, 100);
        Recorder recorder(100, 100);
        ASSERT_TRUE(layer.DrawOrGetExtents(recorder.context, r, r, nullptr));
        LayerTest::Canvas canvas(100, 100);
        ASSERT_TRUE(layer.DrawOrGetExtents(canvas.Context(), r, r, nullptr));
        SaveForLooking(canvas, 100, 100,
                       "generator-slot-" + std::to_string(c.slot) + "-" +
                           std::to_string(int(c.amount * 1000)));
        std::vector<CGRecordedOperation> fills, strokes;
        for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(recorder.context)) {
            if (op.kind == "fill")
                fills.push_back(op);
            if (op.kind == "stroke")
                strokes.push_back(op);
        }
        ASSERT_EQ(fills.size(), 1u);
        ASSERT_EQ(strokes.size(), 1u);
        const CGRecordedOperation& f = fills[0];
        const CGRecordedOperation& st = strokes[0];
        EXPECT_NEAR(f.deviceBounds.origin.x, c.box.origin.x, 0.02);
        EXPECT_NEAR(f.deviceBounds.origin.y, c.box.origin.y, 0.02);
        EXPECT_NEAR(f.deviceBounds.size.width, c.box.size.width, 0.02);
        EXPECT_NEAR(f.deviceBounds.size.height, c.box.size.height, 0.02);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(f.fill[i], c.fill[i], 0.001) << "fill channel " << i;
            EXPECT_NEAR(st.stroke[i], c.stroke[i], 0.001) << "stroke channel " << i;
        }
        EXPECT_NEAR(st.lineWidth, c.lineWidth, 0.001);
    }
}

} // namespace
