// Drawing shapes: how a draw is placed (translate, scale, rotate), what is filled and stroked
// with which colours, caps and joins, and a few pixel probes.
#include "CoreG/ShapeKinds.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "QuickTime/PixelARGB.h"

#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace CoreGraphics;
using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using ShapeTest::MakeShape;

constexpr double kPi = std::numbers::pi;

struct ContextReleaser {
    void operator()(CGContextRef context) const { CGContextRelease(context); }
};
using ContextOwner = std::unique_ptr<CGContext, ContextReleaser>;

// A transparent 64 × 64 premultiplied ARGB bitmap; points are in its y-up user space.
class Canvas {
public:
    static constexpr int kSize = 64;

    Canvas() : mPixels(kSize * kSize, 0)
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        mContext.reset(CGBitmapContextCreate(mPixels.data(), kSize, kSize, 8, kSize * 4, rgb,
                                             kCGImageAlphaPremultipliedFirst));
        CGColorSpaceRelease(rgb);
    }

    CGContextRef get() const { return mContext.get(); }

    // The pixel whose square spans (x, y) to (x + 1, y + 1) in user space.
    uint32_t At(int x, int y) const { return mPixels[(kSize - 1 - y) * kSize + x]; }
    uint32_t Alpha(int x, int y) const { return PixelARGB::Alpha(At(x, y)); }
    const std::vector<uint32_t>& Pixels() const { return mPixels; }

    int CountInked() const
    {
        int n = 0;
        for (uint32_t p : mPixels)
            n += PixelARGB::Alpha(p) != 0 ? 1 : 0;
        return n;
    }

private:
    std::vector<uint32_t> mPixels;
    ContextOwner mContext;
};

Shape::DrawWith Paint(color_4D fill, float strokeWidth = 0, color_4D stroke = color_4D())
{
    Shape::DrawWith with;
    with.mFillColor = fill;
    with.mStrokeWidth = strokeWidth;
    with.mStrokeColor = stroke;
    return with;
}

const color_4D kRed(1, 0, 0, 1);
const color_4D kGreen(0, 1, 0, 1);
const color_4D kNone(0, 0, 0, 0);

// A shape of the base alone that remembers how it was asked to draw.
class ProbeShape : public ShapeBase {
public:
    std::optional<float> rotatedBy;
    std::optional<CGAffineTransform> ctm;
    float drawScaleX = 0, drawScaleY = 0;
    int depth = -1;

    void SetAngleOffset(float degrees) { mAngleOffset = degrees; }

protected:
    bool ConstructSelf(const Constructor&) override { return true; }
    bool IsConstructedSelf() const override { return true; }
    rect_2D GetNaturalBoundsSelf() const override { return rect_2D(); }
    CGAffineTransform GetRotationMatrixSelf(const CGAffineTransform& t,
                                            float degrees) const override
    {
        const_cast<ProbeShape*>(this)->rotatedBy = degrees;
        return ShapeBase::GetRotationMatrixSelf(t, degrees);
    }
    void DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with) override
    {
        ctm = CGContextGetCTM(context);
        drawScaleX = with.mDrawScaleX;
        drawScaleY = with.mDrawScaleY;
        depth = CGContextGetGStateDepth(context);
    }
};

TEST(ShapeDraw, PlacesTheShapeAtTheRectCentreScaledAndRotated)
{
    const double c210 = std::cos(210 * kPi / 180), s210 = std::sin(210 * kPi / 180);
    const struct {
        rect_2D rect;
        float rotation, offset;
        std::optional<float> rotatedBy;
        float scaleX, scaleY;
        double a, b, c, d, tx, ty;
    } cases[] = {
        // Its own size: moved only, and not scaled.
        {rect_2D(20, 30, 10, 10), 0, 0, std::nullopt, 1, 1, 1, 0, 0, 1, 25, 35},
        {rect_2D(0, 0, 20, 40), 0, 0, std::nullopt, 2, 4, 2, 0, 0, 4, 10, 20},
        // The rotation and the angle offset add up.
        {rect_2D(0, 0, 10, 10), 30, 180, 210.0f, 1, 1, c210, s210, -s210, c210, 5, 5},
        // A whole turn is still applied (and comes back to the identity, up to rounding).
        {rect_2D(0, 0, 10, 10), 180, 180, 360.0f, 1, 1, 1, 0, 0, 1, 5, 5},
        // A sum of exactly 0 is not.
        {rect_2D(0, 0, 10, 10), -180, 180, std::nullopt, 1, 1, 1, 0, 0, 1, 5, 5},
        // The shape turns in its own frame, before it is stretched to the rect: (x, y) goes
        // to (−2y + 10, x + 5).
        {rect_2D(0, 0, 20, 10), 90, 0, 90.0f, 2, 1, 0, 1, -2, 0, 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.size.width) + " " + std::to_string(c.rotation) + "+" +
                     std::to_string(c.offset));
        Canvas canvas;
        ProbeShape shape;
        ASSERT_TRUE(shape.Construct(Shape::Constructor(ShapeType_Circle, size_2D(10, 10))));
        shape.SetAngleOffset(c.offset);
        Shape::DrawWith with;
        with.mRotation = c.rotation;
        shape.Draw(canvas.get(), with, c.rect);

        ASSERT_TRUE(shape.ctm.has_value());
        EXPECT_EQ(shape.rotatedBy, c.rotatedBy);
        EXPECT_FLOAT_EQ(shape.drawScaleX, c.scaleX);
        EXPECT_FLOAT_EQ(shape.drawScaleY, c.scaleY);
        const CGAffineTransform& m = *shape.ctm;
        EXPECT_NEAR(m.a, c.a, 1e-5);
        EXPECT_NEAR(m.b, c.b, 1e-5);
        EXPECT_NEAR(m.c, c.c, 1e-5);
        EXPECT_NEAR(m.d, c.d, 1e-5);
        EXPECT_NEAR(m.tx, c.tx, 1e-4);
        EXPECT_NEAR(m.ty, c.ty, 1e-4);
        // Drawn inside one saved state, which is restored afterwards.
        EXPECT_EQ(shape.depth, 1);
        EXPECT_EQ(CGContextGetGStateDepth(canvas.get()), 0);
        EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(canvas.get())));
    }
}

TEST(ShapeDraw, AShapeNotConstructedDrawsNothing)
{
    Canvas canvas;
    ProbeShape shape; // never constructed: no type, no size
    shape.Draw(canvas.get(), Paint(kRed), rect_2D(0, 0, 10, 10));
    EXPECT_FALSE(shape.ctm.has_value());

    ShapeSpiral path; // a path kind without its path
    path.Draw(canvas.get(), Paint(kRed, 2, kGreen), rect_2D(0, 0, 64, 64));
    EXPECT_EQ(canvas.CountInked(), 0);
}

struct RecordingContext {
    ContextOwner context{CGRecordingContextCreate(64, 64)};

    std::string Kinds() const
    {
        std::string kinds;
        for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(context.get()))
            if (op.kind != "save" && op.kind != "restore")
                kinds += (kinds.empty() ? "" : " ") + op.kind;
        return kinds;
    }
    std::optional<CGRecordedOperation> Find(const std::string& kind) const
    {
        for (const CGRecordedOperation& op : *CGRecordingContextGetOperations(context.get()))
            if (op.kind == kind)
                return op;
        return std::nullopt;
    }
};

TEST(ShapeDraw, FillsAndStrokesAsTheColoursAndStrokeWidthSay)
{
    const struct {
        float fillAlpha, strokeWidth, strokeAlpha;
        const char* drawn;
    } cases[] = {
        {1, 2, 1, "fill stroke"},
        {1, 0, 1, "fill"},
        {1, 2, 0, "fill"},
        {0.5f, -2, 1, "fill"},
        {0, 2, 1, "stroke"},
        {-1, 2, 0.5f, "stroke"},
        {0, 2, 0, ""},
        {0, 0, 0, ""},
        {0, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fillAlpha) + " " + std::to_string(c.strokeWidth) + " " +
                     std::to_string(c.strokeAlpha));
        RecordingContext recording;
        const auto square = MakeShape(ShapeType_Square, size_2D(20, 20));
        square->Draw(
            recording.context.get(),
            Paint(color_4D(1, 0, 0, c.fillAlpha), c.strokeWidth, color_4D(0, 0, 1, c.strokeAlpha)),
            rect_2D(10, 10, 20, 20));
        EXPECT_EQ(recording.Kinds(), c.drawn);
    }

    // The fill takes the draw's fill colour; the stroke its colour and width.
    RecordingContext recording;
    const auto square = MakeShape(ShapeType_Square, size_2D(20, 20));
    square->Draw(recording.context.get(), Paint(color_4D(1, 0.5f, 0, 0.75f), 3, kGreen),
                 rect_2D(10, 10, 20, 20));
    const auto fill = recording.Find("fill");
    const auto stroke = recording.Find("stroke");
    ASSERT_TRUE(fill && stroke);
    EXPECT_FLOAT_EQ(fill->fill[1], 0.5f);
    EXPECT_FLOAT_EQ(fill->fill[3], 0.75f);
    EXPECT_FLOAT_EQ(stroke->stroke[1], 1);
    EXPECT_FLOAT_EQ(stroke->lineWidth, 3);
}

TEST(ShapeDraw, CapsJoinsAndStrokeSourcesOfEveryKind)
{
    // The context starts with a stroke of its own (as the generator sets before drawing a
    // grid): blue, width 7, square caps, bevel joins. Kinds that stroke from the draw replace
    // all of it; polygons and lines keep the context's colour and width.
    enum Source { FromDraw, FromContext };
    const struct {
        int type;
        float p1;
        CGLineCap cap;
        CGLineJoin join;
        Source source;
    } cases[] = {
        {ShapeType_Circle, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Arc, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Ellipse, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Square, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Rectangle, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_RoundSquare, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_RoundRectangle, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Hexagon_Flat, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Hexagon_Pointy, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Equilateral_Polygon, 0, kCGLineCapButt, kCGLineJoinMiter, FromContext},
        {ShapeType_Equilateral_Star, 0, kCGLineCapButt, kCGLineJoinMiter, FromContext},
        {ShapeType_Equilateral_DiamondStar, 0, kCGLineCapButt, kCGLineJoinMiter, FromContext},
        {ShapeType_Equilateral_Pinwheel, 0, kCGLineCapButt, kCGLineJoinMiter, FromContext},
        {ShapeType_Equilateral_Flower, 0, kCGLineCapButt, kCGLineJoinRound, FromContext},
        {ShapeType_LineHorizontal, 0, kCGLineCapButt, kCGLineJoinBevel, FromContext},
        {ShapeType_LineHorizontal, 0.5f, kCGLineCapRound, kCGLineJoinBevel, FromContext},
        {ShapeType_LineVertical, 1, kCGLineCapSquare, kCGLineJoinBevel, FromContext},
        {ShapeType_Flower, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Heart, 0, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Spiral, 0.5f, kCGLineCapRound, kCGLineJoinRound, FromDraw},
        {ShapeType_Squiral, 0.5f, kCGLineCapRound, kCGLineJoinMiter, FromDraw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " p1=" + std::to_string(c.p1));
        RecordingContext recording;
        CGContextRef context = recording.context.get();
        CGContextSetRGBStrokeColor(context, 0, 0, 1, 1);
        CGContextSetLineWidth(context, 7);
        CGContextSetLineCap(context, kCGLineCapSquare);
        CGContextSetLineJoin(context, kCGLineJoinBevel);
        const auto shape = MakeShape(c.type, size_2D(20, 20), 0.5f, c.p1, 0.5f);
        shape->Draw(context, Paint(kRed, 2, kGreen), rect_2D(10, 10, 20, 20));
        const auto stroke = recording.Find("stroke");
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->lineCap, c.cap);
        EXPECT_EQ(stroke->lineJoin, c.join);
        EXPECT_FLOAT_EQ(stroke->lineWidth, c.source == FromDraw ? 2 : 7);
        EXPECT_FLOAT_EQ(stroke->stroke[1], c.source == FromDraw ? 1 : 0); // green or blue
        // The kind's set-up ends with its draw: the context's own state is back.
        EXPECT_EQ(CGContextGetGStateDepth(context), 0);
    }
}

TEST(ShapeDrawPixels, AFilledStarKeepsItsCentre)
{
    // A five-pointed star polygon crosses itself; the nonzero rule fills its inner pentagon.
    Canvas canvas;
    const auto star = MakeShape(ShapeType_Equilateral_Star, size_2D(60, 60), 0.1f);
    star->Draw(canvas.get(), Paint(kRed), rect_2D(2, 2, 60, 60));
    EXPECT_EQ(canvas.At(31, 31), PixelARGB::Make(255, 255, 0, 0));
    // A point tip is filled too (vertex 0 lies on the right at (62, 32)), the corners are not.
    EXPECT_EQ(canvas.Alpha(57, 31), 255u);
    EXPECT_EQ(canvas.Alpha(3, 60), 0u);
}

TEST(ShapeDrawPixels, MiterJoinsReachFurtherThanRoundJoins)
{
    // A square's corner under the draw's round join, and the same corner region of a triangle
    // under the polygon's miter join. The stroke is 8 wide: a round join reaches 4 from the
    // corner, a miter of a right angle reaches 4·√2 and of a 60° angle 8.
    {
        Canvas canvas;
        const auto square = MakeShape(ShapeType_Square, size_2D(20, 20));
        square->Draw(canvas.get(), Paint(kNone, 8, kGreen), rect_2D(22, 22, 20, 20));
        // Corner (42, 42): the pixel (44, 44) spans distances 2.8..4.2, inside the cap.
        EXPECT_EQ(canvas.Alpha(43, 43), 255u);
        // The pixel (45, 45) spans 4.2..5.7 from the corner: outside the round join, inside
        // where a miter would have been.
        EXPECT_EQ(canvas.Alpha(45, 45), 0u);
        EXPECT_EQ(canvas.Alpha(41, 45), 255u); // the edge itself
    }
    {
        Canvas canvas;
        CGContextSetRGBStrokeColor(canvas.get(), 0, 1, 0, 1);
        CGContextSetLineWidth(canvas.get(), 8);
        const auto triangle = MakeShape(ShapeType_Equilateral_Polygon, size_2D(30, 30), 0);
        triangle->Draw(canvas.get(), Paint(kNone, 8, kGreen), rect_2D(17, 17, 30, 30));
        // Vertex 0 at (47, 32); its miter reaches to (55, 32). Pixel (52, 31) spans 5..6
        // beyond the vertex, along the bisector: past a round join, inside the miter.
        EXPECT_EQ(canvas.Alpha(52, 31), 255u);
        EXPECT_EQ(canvas.Alpha(56, 31), 0u);
    }
    {
        // The squiral keeps square corners too: three segments through (0, 0), (0, 3.14),
        // (-6.28, 0), (0, -9.42) at twice that scale; at the corner (-6.28, 0)·2 the miter
        // reaches about 6 along the outward bisector (-0.966, 0.257), a round join 4.
        Canvas canvas;
        const auto squiral =
            MakeShape(ShapeType_Squiral, size_2D(80, 80), static_cast<float>(kPi / 2 - 1), 0);
        squiral->Draw(canvas.get(), Paint(kNone, 8, kGreen), rect_2D(-8, -8, 80, 80));
        const double cx = 32 - 12.566, cy = 32;
        const int px = static_cast<int>(std::floor(cx - 5.2 * 0.966));
        const int py = static_cast<int>(std::floor(cy + 5.2 * 0.257));
        EXPECT_GT(canvas.Alpha(px, py), 128u);
    }
}

TEST(ShapeDrawPixels, LineCapsAtTheEnds)
{
    // A horizontal line from (22, 32) to (42, 32), 8 wide, with the context's stroke.
    const struct {
        float p1;
        uint32_t beyondEnd;    // pixel (44, 31): 2..3 past the end, near the axis
        uint32_t beyondCorner; // pixel (45, 35): (3..4, 3..4) past the end
    } cases[] = {{0, 0, 0}, {0.4f, 255, 0}, {1, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p1);
        Canvas canvas;
        CGContextSetRGBStrokeColor(canvas.get(), 0, 1, 0, 1);
        CGContextSetLineWidth(canvas.get(), 8);
        const auto line = MakeShape(ShapeType_LineHorizontal, size_2D(20, 20), 0, c.p1);
        line->Draw(canvas.get(), Paint(kNone, 8, kGreen), rect_2D(22, 22, 20, 20));
        EXPECT_EQ(canvas.Alpha(38, 31), 255u);
        EXPECT_EQ(canvas.Alpha(44, 31), c.beyondEnd);
        EXPECT_EQ(canvas.Alpha(45, 35), c.beyondCorner);
    }
}

TEST(ShapeDrawPixels, ScaledRotatedAndEmptyDraws)
{
    {
        // A 10 × 10 square drawn into a 40 × 20 rect covers it.
        Canvas canvas;
        const auto square = MakeShape(ShapeType_Square, size_2D(10, 10));
        square->Draw(canvas.get(), Paint(kRed), rect_2D(10, 20, 40, 20));
        EXPECT_EQ(canvas.Alpha(11, 21), 255u);
        EXPECT_EQ(canvas.Alpha(48, 38), 255u);
        EXPECT_EQ(canvas.Alpha(51, 30), 0u);
        EXPECT_EQ(canvas.Alpha(30, 41), 0u);
    }
    {
        // A 40 × 8 bar turned a quarter turn stands upright in its rect's centre.
        Canvas canvas;
        const auto bar = MakeShape(ShapeType_Rectangle, size_2D(40, 8));
        Shape::DrawWith with = Paint(kRed);
        with.mRotation = 90;
        bar->Draw(canvas.get(), with, rect_2D(12, 28, 40, 8));
        EXPECT_EQ(canvas.Alpha(31, 50), 255u);
        EXPECT_EQ(canvas.Alpha(45, 31), 0u);
    }
    {
        // The arc of p0 = 1 (like p0 = 0) has no sweep: nothing shows, round caps or not.
        for (float p0 : {0.0f, 1.0f}) {
            Canvas canvas;
            const auto arc = MakeShape(ShapeType_Arc, size_2D(40, 40), p0);
            arc->Draw(canvas.get(), Paint(kRed, 6, kGreen), rect_2D(12, 12, 40, 40));
            EXPECT_EQ(canvas.CountInked(), 0) << p0;
        }
        // The half arc of p0 = 0.5 runs over the left side only.
        Canvas canvas;
        const auto arc = MakeShape(ShapeType_Arc, size_2D(40, 40), 0.5f);
        arc->Draw(canvas.get(), Paint(kNone, 4, kGreen), rect_2D(12, 12, 40, 40));
        EXPECT_EQ(canvas.Alpha(12, 31), 255u);
        EXPECT_EQ(canvas.Alpha(51, 31), 0u);
    }
}

// A circle or ellipse drawn through its path alone, as the reference for the direct road.
class PathDrawnRectBounds : public ShapeRectBounds {
public:
    using ShapeRectBounds::ShapeRectBounds;

protected:
    void DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with) override
    {
        ShapePath::DrawSelfAtZeroZero(context, with);
    }
};

TEST(ShapeDrawPixels, CirclesAndEllipsesDrawTheBytesOfTheirPaths)
{
    // Circles and ellipses are painted straight from their box where the context can; the bytes
    // are those of their path filled and stroked, at any size, place, scale and pen, and under
    // the flip the generator draws in. Turned ones take the path.
    const color_4D kBlue(0.1f, 0.3f, 0.8f, 0.4f);
    const struct {
        const char* name;
        int type;
        size_2D size;
        rect_2D rect;
        Shape::DrawWith with;
        float rotation;
        bool flipped;
    } cases[] = {
        {"the generator's cell and its echo", ShapeType_Circle, size_2D(15.96f, 15.96f),
         rect_2D(20.3f, 11.7f, 15.96f, 15.96f), Paint(color_4D(0.9f, 0.2f, 0.1f, 1), 1.6f, kBlue),
         0, true},
        {"an echo at a third", ShapeType_Circle, size_2D(15.96f, 15.96f),
         rect_2D(25.62f, 17.02f, 5.32f, 5.32f),
         Paint(color_4D(0.9f, 0.2f, 0.1f, 0.4f), 1.6f, kBlue), 0, true},
        {"a circle in a wide rect", ShapeType_Circle, size_2D(30, 18), rect_2D(4.5f, 9.25f, 50, 30),
         Paint(kRed, 2, kGreen), 0, false},
        {"an ellipse scaled evenly", ShapeType_Ellipse, size_2D(20, 9),
         rect_2D(7.1f, 20.4f, 44, 19.8f), Paint(kRed, 1.2f, kGreen), 0, false},
        {"an ellipse stretched (its pen too)", ShapeType_Ellipse, size_2D(20, 9),
         rect_2D(7.1f, 20.4f, 30, 30), Paint(kRed, 1.2f, kGreen), 0, true},
        {"fill alone", ShapeType_Ellipse, size_2D(13, 7.5f), rect_2D(30.2f, 40.9f, 13, 7.5f),
         Paint(color_4D(0.2f, 0.6f, 0.9f, 0.7f)), 0, false},
        {"stroke alone", ShapeType_Circle, size_2D(9, 9), rect_2D(40.4f, 3.3f, 18, 18),
         Paint(kNone, 0.7f, kGreen), 0, true},
        {"a pen wider than the dot", ShapeType_Circle, size_2D(2.2f, 2.2f),
         rect_2D(10.6f, 50.1f, 2.2f, 2.2f), Paint(kRed, 3, kBlue), 0, false},
        {"over the canvas's edge", ShapeType_Circle, size_2D(40, 40), rect_2D(40, -10, 40, 40),
         Paint(kRed, 2, kGreen), 0, true},
        {"turned", ShapeType_Ellipse, size_2D(30, 12), rect_2D(17, 26, 30, 12),
         Paint(kRed, 1.5f, kGreen), 35, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas direct, path;
        const auto shape = MakeShape(c.type, c.size);
        PathDrawnRectBounds reference(c.type == ShapeType_Circle
                                          ? ShapeRectBounds::ShapeRect_Circle
                                          : ShapeRectBounds::ShapeRect_Ellipse);
        ASSERT_TRUE(reference.Construct(Shape::Constructor(ShapeType(c.type), c.size, nullptr)));
        Shape::DrawWith with = c.with;
        with.mRotation = c.rotation;
        for (CGContextRef context : {direct.get(), path.get()}) {
            CGContextSetRGBFillColor(context, 0.5f, 0.5f, 0.5f, 0.5f);
            CGContextFillRect(context, CGRectMake(0, 0, 64, 20));
            if (c.flipped) {
                CGContextTranslateCTM(context, 0, Canvas::kSize);
                CGContextScaleCTM(context, 1, -1);
            }
        }
        shape->Draw(direct.get(), with, c.rect);
        reference.Draw(path.get(), with, c.rect);
        EXPECT_NE(path.CountInked(), 64 * 20) << "nothing drawn";
        EXPECT_EQ(direct.Pixels(), path.Pixels());
    }
}

} // namespace
