#include "engine/Layer.h"
#include "engine/LayerDivider.h"
#include "engine/LayerNSImage.h"
#include "engine/LayerPixMap.h"

#include "LayerTestSupport.h"

#include "AppKit/NSImage.h"
#include "CoreGraphics/CGRecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using CoreGeometry::point_2D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using LayerTest::Canvas;
using LayerTest::Picture;
namespace Pixel = PixelARGB;

// What a layer's content step saw: its transform, its rect, the state depth and the alpha in
// force (read back from one recorded fill).
struct Seen {
    bool called = false;
    CGAffineTransform ctm = CGAffineTransformIdentity;
    rect_2D rect;
    int depth = -1;
    float alpha = -1;
};

void Observe(CGContextRef context, const rect_2D& rect, Seen& seen)
{
    seen.called = true;
    seen.ctm = CGContextGetCTM(context);
    seen.rect = rect;
    seen.depth = CGContextGetGStateDepth(context);
    CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    const auto* ops = CGRecordingContextGetOperations(context);
    if (ops != nullptr && !ops->empty() && ops->back().kind == "fill")
        seen.alpha = static_cast<float>(ops->back().alpha);
}

class ProbeLayer : public LayerBase {
public:
    bool DrawWithExtentsSelf(CGContextRef in_context, const rect_2D& surfaceRect) override
    {
        Observe(in_context, surfaceRect, seen);
        return selfResult;
    }
    bool BeginDraw(CGContextRef in_context, rect_2D& surfaceRect) override
    {
        if (!beginResult)
            return false;
        return LayerBase::BeginDraw(in_context, surfaceRect);
    }

    Seen seen;
    bool selfResult = true;
    bool beginResult = true;
};

class ProbeCamera : public LayerCamera {
public:
    ProbeCamera() : LayerCamera(nullptr) {}
    bool DrawWithExtentsSelf(CGContextRef in_context, const rect_2D& surfaceRect) override
    {
        Observe(in_context, surfaceRect, seen);
        return true;
    }
    Seen seen;
};

CGPoint Apply(const CGAffineTransform& t, float x, float y)
{
    return CGPointApplyAffineTransform(CGPointMake(x, y), t);
}

// A CGImage of a picture with four different quadrants.
std::unique_ptr<CGImage, void (*)(CGImageRef)> MakeImage(int width, int height)
{
    Canvas canvas(width, height);
    CGContextSetRGBFillColor(canvas.Context(), 1, 0, 0, 1);
    CGContextFillRect(canvas.Context(), CGRectMake(0, 0, width / 2.0, height / 2.0));
    CGContextSetRGBFillColor(canvas.Context(), 0, 1, 0, 1);
    CGContextFillRect(canvas.Context(), CGRectMake(width / 2.0, 0, width / 2.0, height / 2.0));
    CGContextSetRGBFillColor(canvas.Context(), 0, 0, 1, 0.5);
    CGContextFillRect(canvas.Context(), CGRectMake(0, height / 2.0, width / 2.0, height / 2.0));
    return {CGBitmapContextCreateImage(canvas.Context()), CGImageRelease};
}

struct RecordingContext {
    RecordingContext(int width, int height)
        : context(CGRecordingContextCreate(static_cast<std::size_t>(width),
                                           static_cast<std::size_t>(height)))
    {
    }
    ~RecordingContext() { CGContextRelease(context); }
    RecordingContext(const RecordingContext&) = delete;
    RecordingContext& operator=(const RecordingContext&) = delete;
    const std::vector<CGRecordedOperation>& Ops() const
    {
        return *CGRecordingContextGetOperations(context);
    }
    CGContextRef context;
};

// The layer's space is built as: move to the middle of the surface, scale, rotate (a point is
// rotated first). The stored translation is not applied; the QuickDraw flag flips y over the
// whole surface before anything else.
TEST(LayerBeginDraw, CentresScalesThenRotatesAndFlipsFirst)
{
    struct Case {
        const char* name;
        rect_2D surface;
        size_2D scale;
        float angle;
        size_2D translate;
        bool quickDraw;
        point_2D in;
        CGPoint expected;
        rect_2D expectedRect;
    };
    const rect_2D r(0, 0, 100, 50);
    const rect_2D centred(-50, -25, 100, 50);
    const Case cases[] = {
        {"defaults", r, {1, 1}, 0, {0, 0}, false, {10, 5}, {60, 30}, centred},
        // Rotate before scaling: (1, 0) turns to (0, 1), then stretches to (0, 3).
        {"scale then rotate", r, {2, 3}, 90, {0, 0}, false, {1, 0}, {50, 28}, centred},
        {"scale then rotate, y", r, {2, 3}, 90, {0, 0}, false, {0, 1}, {48, 25}, centred},
        {"translation is stored only", r, {1, 1}, 0, {7, 9}, false, {0, 0}, {50, 25}, centred},
        {"quickdraw flip", r, {1, 1}, 0, {0, 0}, true, {0, 10}, {50, 15}, centred},
        {"quickdraw flip, rotated", r, {1, 1}, 90, {0, 0}, true, {1, 0}, {50, 24}, centred},
        // The rect's own origin is not added to the centring move, only taken off the rect.
        {"offset surface",
         {20, 10, 100, 50},
         {1, 1},
         0,
         {0, 0},
         false,
         {0, 0},
         {50, 25},
         {-30, -15, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext recorder(100, 50);
        ProbeLayer layer;
        layer.SetScale(c.scale);
        layer.SetAngle(c.angle);
        layer.SetTranslate(c.translate);
        layer.SetQuickDrawCoordinates(c.quickDraw);
        layer.SetOpacity(0.75f);
        ASSERT_TRUE(layer.DrawWithExtents(recorder.context, c.surface));
        ASSERT_TRUE(layer.seen.called);
        const CGPoint p = Apply(layer.seen.ctm, c.in.x, c.in.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3);
        EXPECT_FLOAT_EQ(layer.seen.rect.origin.x, c.expectedRect.origin.x);
        EXPECT_FLOAT_EQ(layer.seen.rect.origin.y, c.expectedRect.origin.y);
        EXPECT_FLOAT_EQ(layer.seen.rect.size.width, c.expectedRect.size.width);
        EXPECT_FLOAT_EQ(layer.seen.rect.size.height, c.expectedRect.size.height);
        EXPECT_FLOAT_EQ(layer.seen.alpha, 0.75f);
        EXPECT_EQ(layer.seen.depth, 1);
        EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 0);
        EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(recorder.context)));
    }
}

TEST(LayerBeginDraw, FailuresAreReportedAndTheStateStaysBalanced)
{
    struct Case {
        bool begin;
        bool self;
        bool expectedResult;
        bool expectedSelfCalled;
        const char* expectedLog;
    };
    const Case cases[] = {
        {false, true, false, false, " code : BeginDraw(in_context,surfaceRect)"},
        {true, false, false, true, " code : fOk = DrawWithExtentsSelf(in_context,surfaceRect)"},
        {true, true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        RecordingContext recorder(10, 10);
        ProbeLayer layer;
        layer.beginResult = c.begin;
        layer.selfResult = c.self;
        EXPECT_EQ(layer.DrawWithExtents(recorder.context, rect_2D(0, 0, 10, 10)), c.expectedResult);
        EXPECT_EQ(layer.seen.called, c.expectedSelfCalled);
        EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 0);
        if (c.expectedLog != nullptr)
            EXPECT_NE(log.Text().find(c.expectedLog), std::string::npos) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
    }
}

// The camera layer stores its angle negated, because it draws in a flipped space; so on screen
// it turns the same way as every other layer given the same angle.
TEST(LayerCamera, StoresTheAngleNegatedAndTurnsLikeTheOtherLayers)
{
    LayerCamera camera(nullptr);
    camera.SetAngle(30);
    EXPECT_FLOAT_EQ(camera.Angle(), -30);
    camera.RotateAngleDegrees(10);
    EXPECT_FLOAT_EQ(camera.Angle(), -20);

    LayerPixMap plain(nullptr);
    plain.SetAngle(30);
    EXPECT_FLOAT_EQ(plain.Angle(), 30);

    for (const float angle : {90.0f, 30.0f, -45.0f}) {
        SCOPED_TRACE(angle);
        RecordingContext a(100, 50);
        RecordingContext b(100, 50);
        ProbeCamera cameraProbe;
        cameraProbe.SetAngle(angle);
        ProbeLayer plainProbe;
        plainProbe.SetAngle(angle);
        const rect_2D surface(0, 0, 100, 50);
        ASSERT_TRUE(cameraProbe.DrawWithExtents(a.context, surface));
        ASSERT_TRUE(plainProbe.DrawWithExtents(b.context, surface));
        // The same point of the layers' spaces that lies off the axes...
        const CGPoint onCamera = Apply(cameraProbe.seen.ctm, 10, 0);
        const CGPoint onPlain = Apply(plainProbe.seen.ctm, 10, 0);
        // ...lands at the same place, measured from the centre; the camera's y runs down.
        EXPECT_NEAR(onCamera.x, onPlain.x, 1e-3);
        EXPECT_NEAR(onCamera.y, onPlain.y, 1e-3);
        EXPECT_NEAR(Apply(cameraProbe.seen.ctm, 0, 10).y, 25 - 10 * std::cos(angle * M_PI / 180),
                    1e-3);
    }
}

// An 8 x 8 picture whose four quadrants differ: the camera layer, whose picture is stored
// bottom-up, shows memory row 0 at the bottom; a plain picture layer shows it at the top. Neither
// mirrors left and right.
TEST(LayerPicture, CameraPictureComesOutUprightAndPlainPictureAsStored)
{
    constexpr std::uint32_t kRed = 0xFFFF0000u;
    constexpr std::uint32_t kGreen = 0xFF00FF00u;
    constexpr std::uint32_t kBlue = 0xFF0000FFu;
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    Picture picture(8, 8);
    picture.FillBox(0, 0, 4, 4, kRed); // memory rows 0-3: first in memory
    picture.FillBox(4, 0, 8, 4, kGreen);
    picture.FillBox(0, 4, 4, 8, kBlue);
    picture.FillBox(4, 4, 8, 8, kWhite);

    struct Case {
        const char* name;
        bool camera;
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    for (const Case& c : {Case{"camera", true, kBlue, kWhite, kRed, kGreen},
                          Case{"pixmap", false, kRed, kGreen, kBlue, kWhite}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8);
        std::unique_ptr<LayerBase> layer;
        if (c.camera)
            layer = std::make_unique<LayerCamera>(picture.Handle());
        else
            layer = std::make_unique<LayerPixMap>(picture.Handle());
        ASSERT_TRUE(layer->DrawWithExtents(canvas.Context(), rect_2D(0, 0, 8, 8)));
        // Memory row 1 of the canvas is near the top of the device.
        EXPECT_EQ(canvas.At(1, 1), c.topLeft);
        EXPECT_EQ(canvas.At(6, 1), c.topRight);
        EXPECT_EQ(canvas.At(1, 6), c.bottomLeft);
        EXPECT_EQ(canvas.At(6, 6), c.bottomRight);
        EXPECT_EQ(CGContextGetGStateDepth(canvas.Context()), 0);
    }
}

// The opacity is the context alpha, so it multiplies with the alpha of whatever the layer draws.
TEST(LayerOpacity, MultipliesTheContentsAlpha)
{
    struct Case {
        float opacity;
        int expectedAlpha; // of a half-transparent picture and of a half-transparent colour
    };
    for (const Case c : {Case{1.0f, 128}, Case{0.5f, 64}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.opacity);
        Picture picture(4, 4, Pixel::Make(128, 255, 255, 255));
        Canvas pictureCanvas(4, 4);
        LayerPixMap pixMapLayer(picture.Handle());
        pixMapLayer.mfImageHasAlphaChannel = true;
        pixMapLayer.SetOpacity(c.opacity);
        ASSERT_TRUE(pixMapLayer.DrawWithExtents(pictureCanvas.Context(), rect_2D(0, 0, 4, 4)));
        EXPECT_NEAR(static_cast<int>(Pixel::Alpha(pictureCanvas.At(2, 2))), c.expectedAlpha, 2);

        Canvas dividerCanvas(4, 4);
        LayerDivider divider;
        divider.mRightColor = {1, 1, 1, 128.0f / 255};
        divider.SetOpacity(c.opacity);
        ASSERT_TRUE(divider.DrawWithExtents(dividerCanvas.Context(), rect_2D(0, 0, 4, 4)));
        EXPECT_NEAR(static_cast<int>(Pixel::Alpha(dividerCanvas.At(2, 2))), c.expectedAlpha, 2);
    }
}

// Every layer leaves the state depth where it found it, whatever it drew or failed to draw, and
// saves exactly as often as it restores.
TEST(LayerStateDepth, BalancedAfterEveryDraw)
{
    Picture picture(4, 4, 0xFF808080u);
    LayerPixMap pixMap(picture.Handle());
    LayerPixMap missingPixMap(nullptr);
    LayerCamera camera(picture.Handle());
    LayerCamera missingCamera(nullptr);
    LayerDivider divider;
    divider.mPosition = 0.5f;
    NSImage image(MakeImage(4, 4).get());
    LayerNSImage pictureLayer(&image);
    LayerNSImage missingPicture(nullptr);
    NSImage emptyImage;
    LayerNSImage pictureWithoutRepresentation(&emptyImage);
    LayerBase* layers[] = {
        &pixMap,  &missingPixMap, &camera,         &missingCamera,
        &divider, &pictureLayer,  &missingPicture, &pictureWithoutRepresentation};
    for (LayerBase* layer : layers) {
        LogCapture log;
        RecordingContext recorder(8, 8);
        CGContextSaveGState(recorder.context); // the caller's own state
        layer->SetAngle(20);
        layer->SetQuickDrawCoordinates(true);
        EXPECT_TRUE(layer->DrawWithExtents(recorder.context, rect_2D(0, 0, 8, 8)));
        EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 1);
        int saves = 0;
        int restores = 0;
        for (const CGRecordedOperation& op : recorder.Ops()) {
            saves += op.kind == "save";
            restores += op.kind == "restore";
            if (op.kind != "save" && op.kind != "restore") {
                EXPECT_GT(op.stateDepth, 1) << op.kind; // drawn inside the layer's own state
            }
        }
        EXPECT_EQ(saves, restores + 1);
        CGContextRestoreGState(recorder.context);
    }
}

TEST(LayerPixMap, MissingPictureIsReportedAndCountsAsDrawn)
{
    for (const bool camera : {false, true}) {
        LogCapture log;
        Canvas canvas(4, 4);
        std::unique_ptr<LayerBase> layer;
        if (camera)
            layer = std::make_unique<LayerCamera>(nullptr);
        else
            layer = std::make_unique<LayerPixMap>(nullptr);
        EXPECT_TRUE(layer->DrawWithExtents(canvas.Context(), rect_2D(0, 0, 4, 4)));
        EXPECT_NE(log.Text().find("mhPixMap"), std::string::npos) << log.Text();
        for (const std::uint32_t pixel : canvas.Pixels())
            EXPECT_EQ(pixel, 0u);
    }
}

// The divider splits a square as wide as the surface, centred on it vertically, at a fraction of
// its width; a colour with alpha 0 is not painted at all.
TEST(LayerDivider, SplitsTheSquareAndSkipsTransparentColours)
{
    constexpr std::uint32_t kLeft = 0xFFFF0000u;
    constexpr std::uint32_t kRight = 0xFF0000FFu;
    const CoreGeometry::color_4D red(1, 0, 0, 1);
    const CoreGeometry::color_4D blue(0, 0, 1, 1);
    const CoreGeometry::color_4D clear(0, 1, 0, 0);
    struct Case {
        const char* name;
        float position;
        CoreGeometry::color_4D left, right;
        int fills;                       // painting operations recorded
        std::uint32_t column2, column37; // colours near the left and right edges
    };
    const Case cases[] = {
        {"quarter", 0.25f, red, blue, 2, kLeft, kRight},
        {"position 0: all right", 0, red, blue, 2, kRight, kRight},
        {"position 1: all left", 1, red, blue, 2, kLeft, kLeft},
        {"clear left is not drawn", 0.5f, clear, blue, 1, 0, kRight},
        {"clear right is not drawn", 0.5f, red, clear, 1, kLeft, 0},
        {"both clear", 0.5f, clear, clear, 0, 0, 0},
        {"beyond 1 is all left", 3, red, blue, 2, kLeft, kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerDivider divider;
        divider.mPosition = c.position;
        divider.mLeftColor = c.left;
        divider.mRightColor = c.right;
        // A wide surface: the square reaches beyond its top and bottom.
        RecordingContext recorder(40, 20);
        ASSERT_TRUE(divider.DrawWithExtents(recorder.context, rect_2D(0, 0, 40, 20)));
        int fills = 0;
        for (const CGRecordedOperation& op : recorder.Ops())
            fills += op.kind == "fill";
        EXPECT_EQ(fills, c.fills);
        const auto* bytes =
            static_cast<const std::uint32_t*>(CGBitmapContextGetData(recorder.context));
        for (const int row : {0, 10, 19}) {
            EXPECT_EQ(bytes[row * 40 + 2], c.column2) << "row " << row;
            EXPECT_EQ(bytes[row * 40 + 37], c.column37) << "row " << row;
        }
    }

    // A tall surface: the square is centred on it and leaves the top and bottom uncovered.
    RecordingContext recorder(20, 40);
    LayerDivider divider;
    divider.mPosition = 0.5f;
    divider.mLeftColor = red;
    divider.mRightColor = blue;
    ASSERT_TRUE(divider.DrawWithExtents(recorder.context, rect_2D(0, 0, 20, 40)));
    const auto* bytes = static_cast<const std::uint32_t*>(CGBitmapContextGetData(recorder.context));
    EXPECT_EQ(bytes[5 * 20 + 2], 0u);
    EXPECT_EQ(bytes[34 * 20 + 17], 0u);
    EXPECT_EQ(bytes[11 * 20 + 2], kLeft);
    EXPECT_EQ(bytes[28 * 20 + 17], kRight);
}

TEST(LayerNSImage, DrawsTheSamePictureEachTimeAndReportsWhatIsMissing)
{
    NSImage image(MakeImage(8, 8).get());
    LayerNSImage layer(&image);
    layer.SetAngle(90);
    Canvas first(8, 8);
    Canvas second(8, 8);
    ASSERT_TRUE(layer.DrawWithExtents(first.Context(), rect_2D(0, 0, 8, 8)));
    ASSERT_TRUE(layer.DrawWithExtents(second.Context(), rect_2D(0, 0, 8, 8)));
    EXPECT_EQ(first.Pixels(), second.Pixels());
    EXPECT_FLOAT_EQ(layer.Angle(), 90); // the flip negates it for the draw only
    int painted = 0;
    for (const std::uint32_t pixel : first.Pixels())
        painted += Pixel::Alpha(pixel) != 0;
    EXPECT_EQ(painted, 48); // three quadrants of the picture

    NSImage emptyImage;
    struct Case {
        NSImage* image;
        const char* expectedLog;
    };
    for (const Case c : {Case{nullptr, "mImage"}, Case{&emptyImage, "bestImageRep"}}) {
        LogCapture log;
        Canvas canvas(8, 8);
        LayerNSImage missing(c.image);
        EXPECT_TRUE(missing.DrawWithExtents(canvas.Context(), rect_2D(0, 0, 8, 8)));
        EXPECT_NE(log.Text().find(c.expectedLog), std::string::npos) << log.Text();
        EXPECT_EQ(CGContextGetGStateDepth(canvas.Context()), 0);
    }
}

TEST(LayerDrawingAids, StrokeInsideTheirOwnState)
{
    RecordingContext recorder(40, 40);
    LayerBase::DrawGrid(recorder.context, point_2D(0, 0), size_2D(30, 30), 2, 3);
    LayerBase::DrawAxes(recorder.context, point_2D(20, 20), size_2D(10, 10), 1);
    int strokes = 0;
    for (const CGRecordedOperation& op : recorder.Ops()) {
        if (op.kind == "stroke") {
            ++strokes;
            EXPECT_EQ(op.stateDepth, 1);
        }
    }
    EXPECT_EQ(strokes, 3); // the grid's lines, its ellipse, the axes
    EXPECT_EQ(CGContextGetGStateDepth(recorder.context), 0);
}

} // namespace
