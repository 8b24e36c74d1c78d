// The halftone layer: cell sizes and row shifts of the rectangular screens, marks sized and faded
// by the picture, rings of 6k + 1 arcs and the clamps of the radial screens, and counts that
// draw nothing.
#include "engine/LayerHalftoneImage.h"

#include "CoreGraphics/CGRecordingContext.h"
#include "QClasses/QGWorld.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;

// A 32-bit picture of one colour (the picture level a halftone samples).
struct Picture {
    explicit Picture(std::uint32_t argb, SInt16 width = 64, SInt16 height = 48)
    {
        // Googletest's ASSERT macros return from the function they are in, which a constructor
        // does not allow, so a failed Construct is only recorded here and the test goes on.
        EXPECT_TRUE(world.Construct(QClasses::QSize(width, height), k32ARGBPixelFormat));
        QPixMap_FillPixelARGB32(world.GetPixMapHandle(), argb);
    }
    // The handle still belongs to world, so the Picture has to outlive the layer that draws from
    // it. The tests declare the Picture before the layer for that reason.
    PixMapHandle Handle() const { return world.GetPixMapHandle(); }
    QGWorld world;
};

// A recording context over width x height; the operations of one draw.
struct Recording {
    Recording(int width, int height)
        : context(CGRecordingContextCreate(std::size_t(width), std::size_t(height)))
    {
    }
    ~Recording() { CGContextRelease(context); }
    // Copies the operations of one kind and keeps their recorded order, so front() of the result
    // is the first mark drawn.
    std::vector<CGRecordedOperation> Ops(const char* kind) const
    {
        std::vector<CGRecordedOperation> out;
        for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(context))
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
    std::size_t Count() const { return CGRecordingContextGetOperations(context)->size(); }
    CGContextRef context;
};

// Colours stay at the layer's defaults. A test that depends on the fill colour sets mFillColor
// afterwards.
LayerHalftoneImage Layer(PixMapHandle picture, int kind, int count, float size,
                         float strokeSize = 1)
{
    LayerHalftoneImage layer(picture);
    layer.mObjectType = kind;
    layer.mObjectCount = count;
    layer.mObjectSize = size;
    layer.mStrokeSize = strokeSize;
    return layer;
}

// Marks grouped into rows by their bottom edge (device y), each row's left edges in order.
std::map<float, std::vector<float>> Rows(const std::vector<CGRecordedOperation>& ops)
{
    // The key is the bottom edge rounded to hundredths, so float noise such as 29.999998 against
    // 30.000002 does not split one row in two. The map sorts its keys, so iteration runs from the
    // bottom row up, while the left edges stay in drawing order.
    std::map<float, std::vector<float>> rows;
    for (const CGRecordedOperation& op : ops)
        rows[std::round(op.deviceBounds.origin.y * 100) / 100].push_back(op.deviceBounds.origin.x);
    return rows;
}

TEST(LayerHalftoneImage, RectangularCellsRowsAndShifts)
{
    const Picture black(0xFF000000u);
    struct Case {
        int kind, count;
        float size, width, height;
        int rows, evenDots, oddDots;
        float oddShift, dotW, dotH;
    };
    // A dot is size / 100 of the cell's width, and size / 100 x 4/3 of its height. Odd rows of
    // kind 13 start half a cell in and lose a dot that would cross the right edge. With count 4
    // over 100 x 100 the cell is 25 x 25 and the shift 12.5: a fourth dot would span 87.5..112.5,
    // so three remain, and a fourth row would span 75..108.3, so three rows remain. At size 50
    // over 400 the last shifted dot spans 380..400 and just fits.
    const Case cases[] = {
        // 40 x 30 cells; dots 40 x 40 (30 x 4/3), so the tenth row would pass the top edge.
        {13, 10, 100, 400, 300, 9, 10, 9, 20, 40, 40},
        {12, 10, 100, 400, 300, 9, 10, 10, 0, 40, 40}, // kind 12 keeps its rows straight
        {13, 10, 50, 400, 300, 10, 10, 10, 20, 20, 20},
        {13, 4, 100, 100, 100, 3, 4, 3, 12.5f, 25, 33.333f},
        // One cell larger than the rect still draws its first row and first dot.
        {13, 1, 200, 100, 60, 1, 1, 0, 0, 200, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count << " size "
                                        << c.size << " over " << c.width << "x" << c.height);
        Recording rec(int(c.width), int(c.height));
        LayerHalftoneImage layer = Layer(black.Handle(), c.kind, c.count, c.size);
        // Calling the content step directly skips the centring done by DrawWithExtents, so device
        // bounds can be compared with rect coordinates as they are.
        ASSERT_TRUE(layer.DrawWithExtentsSelf(rec.context, rect_2D(0, 0, c.width, c.height)));
        const std::vector<CGRecordedOperation> fills = rec.Ops("fill");
        const auto rows = Rows(fills);
        ASSERT_EQ(int(rows.size()), c.rows);
        // Rows come in ascending y, so index is the row number counted from the bottom, and its
        // parity picks the shifted rows.
        int index = 0;
        for (const auto& [y, xs] : rows) {
            const bool odd = index % 2 == 1;
            EXPECT_NEAR(y, index * c.height / float(c.count), 0.01f) << "row " << index;
            EXPECT_EQ(int(xs.size()), odd ? c.oddDots : c.evenDots) << "row " << index;
            EXPECT_NEAR(xs.front(), odd ? c.oddShift : 0, 0.01f) << "row " << index;
            // The one-cell case leaves a single dot in its row, so there is no spacing to measure.
            if (xs.size() > 1) {
                EXPECT_NEAR(xs[1] - xs[0], c.width / float(c.count), 0.01f);
            }
            ++index;
        }
        for (const CGRecordedOperation& op : fills) {
            EXPECT_NEAR(op.deviceBounds.size.width, c.dotW, 0.01f);
            EXPECT_NEAR(op.deviceBounds.size.height, c.dotH, 0.01f);
        }
    }
}

TEST(LayerHalftoneImage, MarksSizedAndFadedByThePicture)
{
    // dot box 40 x 40 (count 10, size 100 over 400 x 300).
    struct Case {
        const char* name;
        std::uint32_t picture;
        int kind;
        color_4D fill;
        float markWidth;  // of the first mark
        color_4D painted; // fill colour in force for it
    };
    // Sizes follow from the 40-wide box: white has luma 3 x 0.333 = 0.999, so a light dot is 39.96
    // wide and a dark one 0.04. Alphas come from bytes: 0x40 is 64 / 255 = 0.251, and grey 0x80
    // fades kind 3 to 0.502 x 0.999 = 0.5015.
    const Case cases[] = {
        {"black, dark dots full size", 0xFF000000u, 1, {0, 0, 1, 1}, 40, {0, 0, 1, 1}},
        // Luma is the channel sum x 0.333: white leaves 0.001 of the box.
        {"white, dark dots almost gone", 0xFFFFFFFFu, 1, {0, 0, 1, 1}, 0.04f, {0, 0, 1, 1}},
        {"white, light dots full", 0xFFFFFFFFu, 2, {0, 0, 1, 1}, 39.96f, {0, 0, 1, 1}},
        {"fill alpha caps the dot", 0xFF000000u, 1, {0, 1, 0, 0.5f}, 40, {0, 1, 0, 0.5f}},
        {"picture alpha caps the dot", 0x40000000u, 11, {0, 1, 0, 1}, 40, {0, 1, 0, 0.2509804f}},
        {"kind 3 fades by luma", 0xFF808080u, 3, {1, 0, 0, 1}, 40, {1, 0, 0, 0.5019608f * 0.999f}},
        {"kind 4 takes the picture's colour",
         0xFFFF0000u,
         4,
         {0, 0, 1, 0.75f},
         40,
         {1, 0, 0, 0.75f}},
        {"kind 13 takes the picture's colour", 0xFF00FF00u, 13, {0, 0, 0, 1}, 40, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture(c.picture);
        Recording rec(400, 300);
        LayerHalftoneImage layer = Layer(picture.Handle(), c.kind, 10, 100);
        layer.mFillColor = c.fill;
        ASSERT_TRUE(layer.DrawWithExtentsSelf(rec.context, rect_2D(0, 0, 400, 300)));
        const auto fills = rec.Ops("fill");
        ASSERT_FALSE(fills.empty());
        // The first mark belongs to the lower left cell, whose dot box spans 0..40 across. That is
        // why its centre is expected at 20 whatever the mark's width.
        const CGRecordedOperation& first = fills.front();
        EXPECT_NEAR(first.deviceBounds.size.width, c.markWidth, 0.01f);
        // A centred mark stays centred in its cell's dot box.
        EXPECT_NEAR(first.deviceBounds.origin.x + first.deviceBounds.size.width / 2, 20, 0.01f);
        // Same channel order as the recorded fill: red, green, blue, alpha. The tolerance of 0.002
        // is about half of one 8-bit step.
        const float painted[4] = {c.painted.red, c.painted.green, c.painted.blue, c.painted.alpha};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(first.fill[i], painted[i], 0.002f) << "channel " << i;
    }
}

TEST(LayerHalftoneImage, FillAlphaZeroSkipsTheFadedKinds)
{
    // Mid grey gives a luma and a darkness both near 0.5, so neither can fade the mark to nothing.
    // Only the fill's alpha of 0 can empty the drawing.
    const Picture grey(0xFF808080u);
    for (int kind : {3, 9, 12, 17}) {
        SCOPED_TRACE(kind);
        Recording rec(100, 100);
        LayerHalftoneImage layer = Layer(grey.Handle(), kind, 5, 100);
        layer.mFillColor = color_4D(1, 1, 1, 0);
        ASSERT_TRUE(layer.DrawWithExtentsSelf(rec.context, rect_2D(0, 0, 100, 100)));
        EXPECT_TRUE(rec.Ops("fill").empty());
        // Kinds 9 and 17 also stroke their outline, so a fill alpha of 0 has to suppress the
        // stroke as well.
        EXPECT_TRUE(rec.Ops("stroke").empty());
    }
}

TEST(LayerHalftoneImage, PictureRowZeroIsAtTheBottomOfTheRect)
{
    // Rows 0..23 black, 24..47 white: the lower half of the rect gets the big dark dots.
    Picture picture(0xFFFFFFFFu);
    // Memory rows 0..23 are half of the default 48 rows, and 64 is the default width. A layer that
    // read the picture the other way up would put the tiny dots below 120 and fail the first
    // branch.
    for (int row = 0; row < 24; ++row)
        for (int x = 0; x < 64; ++x)
            PixelARGB::StoreAt(QPixMap_GetStartOfScanLine(picture.Handle(), row), x, 0xFF000000u);
    Recording rec(400, 300);
    LayerHalftoneImage layer = Layer(picture.Handle(), 1, 10, 50);
    ASSERT_TRUE(layer.DrawWithExtentsSelf(rec.context, rect_2D(0, 0, 400, 300)));
    for (const CGRecordedOperation& op : rec.Ops("fill")) {
        const float cy = op.deviceBounds.origin.y + op.deviceBounds.size.height / 2;
        // Cells are 30 high and dots 20, so dot centres lie at 10, 40, 70 and so on. Those at 130
        // and 160, within one cell of the black and white border at 150, are left unchecked.
        if (cy < 120) {
            EXPECT_NEAR(op.deviceBounds.size.width, 20, 0.01f) << "at " << cy;
        } else if (cy > 180) {
            // A dark dot over white keeps 0.001 of its 20-wide box, about 0.02.
            EXPECT_LT(op.deviceBounds.size.width, 0.1f) << "at " << cy;
        }
    }
}

// Σ (6k + 1) for k below `rings`.
int Arcs(int rings)
{
    // Closed form of the sum: five rings give 3 x 5 x 4 + 5 = 65, which is 1 + 7 + 13 + 19 + 25.
    return 3 * rings * (rings - 1) + rings;
}

TEST(LayerHalftoneImage, RadialRingsOfSixKPlusOneArcsAndTheClamps)
{
    const Picture black(0xFF000000u);
    struct Case {
        const char* name;
        int kind, count;
        float size, side; // over side x side, centred: half = side / 2
        // The number of whole steps that fit in half the side, with the centre counted as a ring:
        // 20 / 3.636 = 5.5 gives 5, and 30 / 0.5333 = 56.25 gives 56.
        int rings;
        float step; // size / 100 x 2 / count x half, at least 0.5
    };
    // Sizes below 30 count as 30 and counts above 90 as 90, before the step is worked out. For
    // count 90, size 30 and half 20 the formula gives 0.133, which the lower limit raises to 0.5,
    // hence 40 rings.
    const Case cases[] = {
        {"size 100, count 11", 22, 11, 100, 40, 5, 3.6363637f},
        {"size 60, count 10", 22, 10, 60, 40, 8, 2.4f},
        {"size 30", 22, 10, 30, 40, 16, 1.2f},
        {"size 10 is size 30", 22, 10, 10, 40, 16, 1.2f},
        {"count 90", 22, 90, 80, 60, 56, 0.5333333f},
        {"count 200 is count 90", 22, 200, 80, 60, 56, 0.5333333f},
        {"small steps are half a unit", 23, 90, 30, 40, 40, 0.5f},
        {"kind 21", 21, 11, 100, 40, 5, 3.6363637f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording rec(int(c.side), int(c.side));
        // A stroke size of 2 differs from the helper's default of 1 and from kind 21's width of
        // 3.636 x 1.33 = 4.84, so the width shows which rule was used.
        LayerHalftoneImage layer = Layer(black.Handle(), c.kind, c.count, c.size, 2);
        // A rect centred on the origin is what DrawWithExtents would pass on after moving the
        // origin to the middle of the surface.
        ASSERT_TRUE(layer.DrawWithExtentsSelf(rec.context,
                                              rect_2D(-c.side / 2, -c.side / 2, c.side, c.side)));
        const auto strokes = rec.Ops("stroke");
        ASSERT_EQ(int(strokes.size()), Arcs(c.rings));
        for (const CGRecordedOperation& op : strokes) {
            if (c.kind == 21) {
                // Black: dark 1, so every arc is as wide as 1.33 steps, with a round cap.
                EXPECT_NEAR(op.lineWidth, c.step * 1.33f, 0.001f);
                EXPECT_EQ(op.lineCap, kCGLineCapRound);
            } else {
                // Kinds 22 and 23 take their width from mStrokeSize, however large the step is.
                EXPECT_EQ(op.lineWidth, 2);
                EXPECT_EQ(op.lineCap, kCGLineCapButt);
            }
            EXPECT_EQ(op.stroke[3], 1);
        }
    }
}

TEST(LayerHalftoneImage, RingZeroIsOneArcOfRadiusZero)
{
    const Picture black(0xFF000000u);
    Recording rec(40, 40);
    LayerHalftoneImage layer = Layer(black.Handle(), 21, 11, 100);
    ASSERT_TRUE(layer.DrawWithExtentsSelf(rec.context, rect_2D(-20, -20, 40, 40)));
    const auto strokes = rec.Ops("stroke");
    // Stops the test before strokes[0] and strokes[1] are read if the arcs are missing.
    ASSERT_EQ(strokes.size(), std::size_t(Arcs(5)));
    // The dot at the centre is the smallest mark; the next seven lie on the first ring.
    EXPECT_LE(strokes[0].deviceBounds.size.width, strokes[1].deviceBounds.size.width);
    const float centre = strokes[0].deviceBounds.origin.x + strokes[0].deviceBounds.size.width / 2;
    EXPECT_NEAR(centre, 0, 0.01f);
}

TEST(LayerHalftoneImage, CountsOfZeroOrLessAndEmptyRectsDrawNothing)
{
    const Picture black(0xFF000000u);
    struct Case {
        int kind, count;
        float size;
        rect_2D rect;
    };
    // Comparisons with NaN are false, so a plain "<= 0" check would let it through. It therefore
    // gets cases of its own, as a size and as a rect width.
    const float nan = std::nanf("");
    const Case cases[] = {
        {1, 0, 100, {0, 0, 100, 100}},    {1, -1, 100, {0, 0, 100, 100}},
        {13, -50, 100, {0, 0, 100, 100}}, {21, 0, 100, {0, 0, 100, 100}},
        {22, -3, 100, {0, 0, 100, 100}},  {1, 10, 100, {0, 0, 0, 100}},
        {1, 10, 100, {0, 0, 100, -5}},    {1, 10, nan, {0, 0, 100, 100}},
        {21, 10, nan, {0, 0, 100, 100}},  {13, 10, 100, {0, 0, nan, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        Recording rec(100, 100);
        LayerHalftoneImage layer = Layer(black.Handle(), c.kind, c.count, c.size);
        // Having nothing to draw counts as success. A false result would make DrawWithExtents
        // report a failed draw.
        EXPECT_TRUE(layer.DrawWithExtentsSelf(rec.context, c.rect));
        EXPECT_TRUE(rec.Ops("fill").empty());
        EXPECT_TRUE(rec.Ops("stroke").empty());
    }
}

TEST(LayerHalftoneImage, DrawsCentredThroughTheLayerProtocol)
{
    const Picture black(0xFF000000u);
    Recording rec(400, 300);
    LayerHalftoneImage layer = Layer(black.Handle(), 13, 10, 100);
    layer.SetOpacity(0.5f);
    // The origin moves to (200, 150) and the content step gets the rect (-200, -150, 400, 300), so
    // the first dot must land back at device (0, 0).
    ASSERT_TRUE(layer.DrawWithExtents(rec.context, rect_2D(0, 0, 400, 300)));
    const auto fills = rec.Ops("fill");
    ASSERT_FALSE(fills.empty());
    EXPECT_NEAR(fills.front().deviceBounds.origin.x, 0, 0.01f);
    EXPECT_NEAR(fills.front().deviceBounds.origin.y, 0, 0.01f);
    // Opacity reaches the marks as the context's alpha, separate from the alpha of the fill
    // colour.
    EXPECT_EQ(fills.front().alpha, 0.5f);
    // The state saved for the layer's transform and opacity must be restored by the time the draw
    // returns.
    EXPECT_EQ(CGContextGetGStateDepth(rec.context), 0);
}

} // namespace
