/*
 * Checks a camera object against a scripted synthetic device: which frames are grabbed or dropped,
 * how the live, frozen and still sources behave, and how mirroring reaches the processed picture.
 * A grabbed frame lands in the frame buffer, and a pixel processor turns it into the current image
 * and its smaller levels; many tests compare both as pixel lists around a call. The camera has to
 * be opened, set recording and given its processor in that order, which the fixture's Open does.
 */
#include "engine/QNSViewForCamera.h"

#include "LayerTestSupport.h"

#include "CocoaX/NSImage_QGWorld.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace SGCapture;

namespace {

const Rect kFrame{0, 0, 120, 160}; // 160 x 120

std::uint32_t PixelAt(PixMapHandle pm, int x, int y)
{
    const Ptr row = GetPixBaseAddr(pm) + static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(pm);
    return PixelARGB::LoadAt(row, x);
}

std::uint32_t PixelAt(const QGWorld& world, int x, int y)
{
    return PixelAt(world.GetPixMapHandle(), x, y);
}

// Lists the visible pixels row by row without row padding, so lists from worlds of the same size
// are equal exactly when the pictures match.
std::vector<std::uint32_t> Pixels(const QGWorld& world)
{
    std::vector<std::uint32_t> out;
    const QClasses::QRect b = world.Bounds();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(PixelAt(world, x, y));
    return out;
}

// Copies the pixels of one 32-bit world into another of the same size.
bool CopyQGWorldPixelsForTest(const QGWorld& from, const QGWorld& to)
{
    const QClasses::QRect b = from.Bounds();
    if (to.Bounds().Width() != b.Width() || to.Bounds().Height() != b.Height())
        return false;
    PixMapHandle src = from.GetPixMapHandle();
    PixMapHandle dst = to.GetPixMapHandle();
    for (int y = 0; y < b.Height(); ++y)
        std::memcpy(GetPixBaseAddr(dst) + static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(dst),
                    GetPixBaseAddr(src) + static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(src),
                    static_cast<std::size_t>(b.Width()) * 4);
    return true;
}

class CountingView : public QCameraSourceView {
public:
    void setNeedsDisplay(bool on) override { redraws += on ? 1 : 0; }
    int redraws = 0;
};

class QNSViewForCameraTest : public ::testing::Test {
protected:
    // Limits the grabber to one scripted device, so results do not depend on real hardware. Its 64
    // x 48 frames have the same 4:3 shape as the 160 x 120 world.
    void SetUp() override
    {
        SetOnlySyntheticCameraForTesting(true);
        SyntheticDeviceScript script;
        script.name = "Cam";
        script.inputs = {"in"};
        script.width = 64;
        script.height = 48;
        SetSyntheticScript({script});
    }
    void TearDown() override
    {
        ResetSyntheticScript();
        SetOnlySyntheticCameraForTesting(false);
    }
    // Opens, records and builds the processor; equalisation off so that every pass depends on
    // its source alone.
    void Open(QNSViewForCamera& camera)
    {
        ASSERT_EQ(camera.OpenInitialize(kFrame, k32ARGBPixelFormat, nullptr), noErr);
        ASSERT_EQ(camera.StartRecord(), noErr);
        camera.SetBlackLevelWhiteLevel(false, 0.5f, 1.0f);
        camera.UpdateApplicator();
    }
};

} // namespace

// Mirror type 1 gives transform 1 for fresh data but 0 for a rerun, because a rerun works on a
// frame that already carries the flip and a second one would undo it. Type 2 gives 2 both times.
// Source 0 and mirror types outside 0 to 2 give no transform.
TEST(QNSViewForCameraRules, TransformRulesTable)
{
    struct Case {
        CamSourceType source;
        CamMirrorType mirror;
        int fresh;
        int rerun;
        int evenBuffer;
        int oddBuffer;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 1}, {1, 2, 2, 2, 2, 2}, {2, 0, 0, 0, 0, 0},  {2, 1, 1, 0, 0, 1},
        {2, 2, 2, 2, 2, 2}, {2, 3, 0, 0, 0, 0}, {2, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " mirror " << c.mirror);
        EXPECT_EQ(QNSViewForCamera::FreshDataTransform(c.source, c.mirror), c.fresh);
        EXPECT_EQ(QNSViewForCamera::RerunTransform(c.source, c.mirror), c.rerun);
    }
}

TEST_F(QNSViewForCameraTest, UseImageTransformFollowsSourceMirrorAndBufferParity)
{
    QNSViewForCamera camera;
    struct Case {
        CamSourceType source;
        CamMirrorType mirror;
        int even;
        int odd;
        bool mirrored;
    };
    // The source 2 rows rely on the live source a new camera starts with, and the source 0 rows
    // come last because the loop never switches back. Mirror type 5 gives transform 0, yet
    // IsMirroredImage still answers true; for source 0 it answers false.
    const Case cases[] = {{2, 0, 0, 0, false}, {2, 1, 0, 1, true},  {2, 2, 2, 2, true},
                          {2, 5, 0, 0, true},  {0, 1, 0, 0, false}, {0, 2, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " mirror " << c.mirror);
        if (c.source == 0)
            (void)camera.SetCameraSource(0, nullptr);
        camera.SetCameraMirror(c.mirror);
        EXPECT_EQ(camera.UseImageTransform(0), c.even);
        EXPECT_EQ(camera.UseImageTransform(7), c.odd);
        EXPECT_EQ(camera.IsMirroredImage(), c.mirrored);
        EXPECT_EQ(camera.IsCameraSource(), c.source != 0);
    }
}

TEST_F(QNSViewForCameraTest, BlackAndWhiteNormalsBecomeLevels)
{
    struct Case {
        float black;
        float white;
        int blackLevel;
        int whiteLevel;
    };
    // The expected black levels fit black * 128 - 64, and the second number places white between
    // that level and 255. For 0.5 and 0.5, black is 0 and white is 0.5 * 255 = 127.5, cut to 127.
    // For 0.25 and 0, black is 32 - 64 = -32 and white falls on the same level. Inputs are
    // clamped, so -3 and 7 act as 0 and 1.
    const Case cases[] = {{0, 1, -64, 255},
                          {1, 0, 64, 64},
                          {0.5f, 0.5f, 0, 127},
                          {-3, 7, -64, 255},
                          {0.25f, 0, -32, -32}};
    QNSViewForCamera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.black << " " << c.white);
        camera.SetBlackLevelWhiteLevel(true, c.black, c.white);
        EXPECT_EQ(camera.PixMappier().mColorRemapTable.mBlackLevel, c.blackLevel);
        EXPECT_EQ(camera.PixMappier().mColorRemapTable.mWhiteLevel,
                  std::max(c.whiteLevel, c.blackLevel));
    }
}

TEST_F(QNSViewForCameraTest, AllowanceCountsGrabbedAndFlushedFrames)
{
    QNSViewForCamera camera;
    CountingView view;
    camera.SetView(&view);
    Open(camera);
    ASSERT_EQ(camera.FlushIdle(1), noErr);
    EXPECT_EQ(camera.FramesGrabbedCount(), 1);
    EXPECT_EQ(camera.FramesFlushedCount(), 0);
    EXPECT_EQ(camera.GrabFrameCount(), 0);
    const int redrawsAfterFrame = view.redraws;
    EXPECT_GT(redrawsAfterFrame, 0);

    // A frame over the allowance is counted and dropped: the buffer and picture stay.
    const auto buffer = Pixels(camera.FrameBuffer());
    const auto picture = Pixels(camera.CurrentImage());
    ASSERT_EQ(camera.FlushIdle(0), noErr);
    EXPECT_EQ(camera.FramesGrabbedCount(), 0);
    EXPECT_EQ(camera.FramesFlushedCount(), 1);
    EXPECT_EQ(Pixels(camera.FrameBuffer()), buffer);
    EXPECT_EQ(Pixels(camera.CurrentImage()), picture);
    EXPECT_EQ(view.redraws, redrawsAfterFrame);

    // The allowance not used is kept; the counters describe the last idle only.
    ASSERT_EQ(camera.FlushIdle(3), noErr);
    EXPECT_EQ(camera.FramesGrabbedCount(), 1);
    EXPECT_EQ(camera.GrabFrameCount(), 2);
    // Successive synthetic frames differ, which the checks for an unchanged buffer rely on.
    EXPECT_NE(Pixels(camera.FrameBuffer()), buffer);
    // 3 - 1 = 2 frames were left over; -2 cancels them, so this idle has no allowance and its
    // frame is flushed.
    ASSERT_EQ(camera.CallSuperclassIdle(-2), noErr);
    EXPECT_EQ(camera.FramesGrabbedCount(), 0);
    EXPECT_EQ(camera.FramesFlushedCount(), 1);

    // Live while live grabs nothing.
    const auto before = Pixels(camera.FrameBuffer());
    EXPECT_FALSE(camera.SetCameraSource(2, nullptr));
    EXPECT_EQ(Pixels(camera.FrameBuffer()), before);
}

TEST_F(QNSViewForCameraTest, FrozenAndStillSourcesIgnoreTheCameraTick)
{
    QNSViewForCamera camera;
    Open(camera);
    EXPECT_TRUE(camera.SetCameraSource(1, nullptr));
    EXPECT_EQ(camera.FramesGrabbedCount(), 1);
    const auto buffer = Pixels(camera.FrameBuffer());
    const auto picture = Pixels(camera.CurrentImage());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(camera.FlushIdle(1), noErr);
        // A real grab would also leave the count at 1; the pixel comparisons after the loop are
        // what show that no frame came in.
        EXPECT_EQ(camera.FramesGrabbedCount(), 1) << "counters untouched";
    }
    EXPECT_EQ(Pixels(camera.FrameBuffer()), buffer);
    EXPECT_EQ(Pixels(camera.CurrentImage()), picture);

    // Back to live: one frame at once, then one per tick.
    EXPECT_TRUE(camera.SetCameraSource(2, nullptr));
    EXPECT_NE(Pixels(camera.FrameBuffer()), buffer);
    EXPECT_EQ(camera.FlushIdle(1), noErr);
    EXPECT_EQ(camera.FramesGrabbedCount(), 1);
}

// Takes one frozen frame through changing mirror types and compares each result with a separate
// processor run on a copy of that frame. A flip applied twice, or left over from an earlier step,
// would give a different picture.
TEST_F(QNSViewForCameraTest, FrozenFrameShowsTheCurrentMirrorExactlyOnce)
{
    QNSViewForCamera camera;
    Open(camera);
    // Mirror type 0 has to be set before freezing, so the frozen frame is stored unflipped and can
    // serve as the raw reference.
    camera.SetCameraMirror(0);
    ASSERT_TRUE(camera.SetCameraSource(1, nullptr));
    // The camera's own rows: the pass with transform 0 leaves its source alone.
    const QGWorld& fb = camera.FrameBuffer();
    QGWorld raw;
    ASSERT_TRUE(raw.Construct(fb));
    ASSERT_TRUE(CopyQGWorldPixelsForTest(fb, raw));

    // What a processor with the same settings makes of the raw frame with transform t.
    auto expected = [&](int t) {
        QGWorld source, dest;
        EXPECT_TRUE(source.Construct(raw));
        EXPECT_TRUE(CopyQGWorldPixelsForTest(raw, source));
        EXPECT_TRUE(dest.Construct(raw));
        QPixMappier reference;
        // Levels 0 and 255 are what the camera derives from the 0.5 and 1.0 passed in Open, so
        // both processors agree.
        reference.SetBlackLevelWhiteLevel(false, 0, 255);
        reference.ConstructForSurface(source.GetPixMapHandle());
        reference.ApplyOperators(dest.GetPixMapHandle(), source.GetPixMapHandle(),
                                 static_cast<QPixTransform>(t));
        return Pixels(dest);
    };
    const auto plain = expected(0);
    const auto mirrored = expected(1);
    const auto upsideDown = expected(2);
    // If the synthetic frame were symmetric, the steps below could pass without any flip taking
    // place.
    ASSERT_NE(plain, mirrored);
    ASSERT_NE(plain, upsideDown);
    EXPECT_EQ(Pixels(camera.CurrentImage()), plain);

    struct Step {
        CamMirrorType mirror;
        const std::vector<std::uint32_t>* picture;
    };
    // A repeated 1 catches a second flip on a rerun, a 0 after 1 checks that the flip is taken
    // back, and moving between 1 and 2 checks that the two do not add up.
    const Step steps[] = {{1, &mirrored},   {1, &mirrored}, {0, &plain},    {1, &mirrored},
                          {2, &upsideDown}, {1, &mirrored}, {1, &mirrored}, {0, &plain}};
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << " mirror " << step.mirror);
        camera.SetCameraMirror(step.mirror);
        camera.UpdateApplicator();
        EXPECT_TRUE(Pixels(camera.CurrentImage()) == *step.picture);
    }
}

TEST_F(QNSViewForCameraTest, StillPictureIsScaledToTheWorldAndNeverMirrored)
{
    QNSViewForCamera camera;
    Open(camera);
    // 64 x 48 (the frame's ratio): red, green / blue, white quadrants, opaque.
    const int w = 64, h = 48;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y * w + x)] =
                y < h / 2 ? (x < w / 2 ? 0xFFFF0000u : 0xFF00FF00u)
                          : (x < w / 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
    tagQGWorldData data;
    data.pixelFormat = k32ARGBPixelFormat;
    data.width = w;
    data.height = h;
    data.rowBytes = static_cast<UInt32>(w * 4);
    data.baseAddr = pixels.data();
    const auto image = imageWithGWorldData(&data);
    ASSERT_NE(image, nullptr);

    // Without a picture the call returns false, yet the source still changes to 0; giving a
    // picture while already on source 0 returns true.
    EXPECT_FALSE(camera.SetCameraSource(0, nullptr));
    EXPECT_EQ(camera.GetCameraSource(), 0);
    EXPECT_TRUE(camera.SetCameraSource(0, image.get()));
    EXPECT_FALSE(camera.IsMirroredImage()); // mirror type 1 (the default) is for cameras only

    // The still world holds the picture as it stands, stretched to 160 x 120.
    EXPECT_EQ(PixelAt(camera.StillImage(), 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(camera.StillImage(), 155, 115), 0xFFFFFFFFu);
    // The processed picture is stored bottom row first, not mirrored.
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    // The point (5, 5) is red in the still world but here shows the blue of the bottom left
    // quadrant. A left-right mirror would put white there instead. The mask below drops alpha,
    // leaving only colour to compare.
    const Probe probes[] = {
        {5, 5, 0x0000FF}, {155, 5, 0xFFFFFF}, {5, 115, 0xFF0000}, {155, 115, 0x00FF00}};
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(camera.CurrentImage(), p.x, p.y) & 0xFFFFFFu, p.rgb) << p.x << "," << p.y;

    // A square picture keeps its shape: full height, centred, transparent bars at the sides,
    // and nothing of the previous picture left behind.
    std::vector<std::uint32_t> square(48 * 48, 0xFF00FF00u);
    tagQGWorldData squareData = data;
    squareData.width = 48;
    squareData.height = 48;
    squareData.rowBytes = 48 * 4;
    squareData.baseAddr = square.data();
    const auto squareImage = imageWithGWorldData(&squareData);
    ASSERT_NE(squareImage, nullptr);
    EXPECT_TRUE(camera.SetCameraSource(0, squareImage.get()));
    // The 48 x 48 picture grows to 120 x 120 and sits at columns 20 to 139 of 160, so x = 5 and x
    // = 155 lie in the bars and x = 80 in the picture. The earlier picture was opaque there, so a
    // zero also proves the world was cleared.
    for (int y : {0, 60, 119}) {
        EXPECT_EQ(PixelAt(camera.StillImage(), 5, y), 0u) << y;
        EXPECT_EQ(PixelAt(camera.StillImage(), 155, y), 0u) << y;
        EXPECT_EQ(PixelAt(camera.StillImage(), 80, y), 0xFF00FF00u) << y;
        EXPECT_EQ(PixelARGB::Alpha(PixelAt(camera.CurrentImage(), 5, y)), 0u) << y;
    }

    // The camera tick leaves a still picture alone.
    const auto picture = Pixels(camera.CurrentImage());
    EXPECT_EQ(camera.FlushIdle(1), noErr);
    EXPECT_EQ(Pixels(camera.CurrentImage()), picture);
}

// Compares handles, not pixels, so each level has to be the very world the processor holds.
// Picture level 0 is the full image and each step halves it; level 7, past the last, gives the
// sixteenth. Halftone levels start one step smaller: 0 is the half world and 3 already the
// sixteenth.
TEST_F(QNSViewForCameraTest, PictureLevelsComeFromThePyramid)
{
    QNSViewForCamera camera;
    EXPECT_EQ(camera.GetCameraImage(0), nullptr);
    EXPECT_EQ(camera.GetCameraImage(2), nullptr);
    Open(camera);
    ASSERT_EQ(camera.FlushIdle(1), noErr);
    const QPixMappier& p = camera.PixMappier();
    EXPECT_EQ(camera.GetCameraImage(0), camera.CurrentImage().GetPixMapHandle());
    EXPECT_EQ(camera.GetCameraImage(1), p.mHalfWorld.GetPixMapHandle());
    EXPECT_EQ(camera.GetCameraImage(2), p.mQuarterWorld.GetPixMapHandle());
    EXPECT_EQ(camera.GetCameraImage(3), p.mEighthWorld.GetPixMapHandle());
    EXPECT_EQ(camera.GetCameraImage(7), p.mSixteenthWorld.GetPixMapHandle());
    EXPECT_EQ(camera.GetHalftoneImage(3), p.mSixteenthWorld.GetPixMapHandle());
    EXPECT_EQ(camera.GetHalftoneImage(0), p.mHalfWorld.GetPixMapHandle());
    const CoreGeometry::size_2D size = camera.GetDimensions();
    EXPECT_EQ(size.width, 160.0f);
    EXPECT_EQ(size.height, 120.0f);
}

namespace {

// Calls that log and go on: the dimensions, the source and the applicator before any open, and
// the applicator of a frame too small for a pyramid, answer without throwing and draw nothing.
TEST_F(QNSViewForCameraTest, BeforeAnyOpenAndUnderTwoPixelsCallsLogAndGoOn)
{
    // Declared outside the camera's scope, so anything logged while the camera is destroyed is
    // captured as well.
    LogCapture log;
    {
        QNSViewForCamera camera;
        CountingView view;
        camera.SetView(&view);
        // Starts at 1 x 1, so the zeros below must come from the call.
        CoreGeometry::size_2D size(1, 1);
        EXPECT_NO_THROW(size = camera.GetDimensions());
        EXPECT_EQ(size.width, 0);
        EXPECT_EQ(size.height, 0);
        EXPECT_NO_THROW(camera.UpdateApplicator());
        EXPECT_NO_THROW((void)camera.SetCameraSource(QNSViewForCamera::kFrozenSource));
        EXPECT_NO_THROW((void)camera.SetCameraSource(QNSViewForCamera::kLiveSource));
        EXPECT_NO_THROW(camera.SetCameraMirror(1));
        EXPECT_NO_THROW(camera.ClearActionCam());
        EXPECT_EQ(camera.GetCameraImage(0), nullptr);
    }
    EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos) << log.Text();
    // Rect takes top, left, bottom, right, so these are 1 x 1, 160 x 1 and 1 x 120: a side of one
    // pixel cannot be halved for the first pyramid level. The result of opening is ignored, as
    // only the later calls are under test.
    for (const Rect frame : {Rect{0, 0, 1, 1}, Rect{0, 0, 1, 160}, Rect{0, 0, 120, 1}}) {
        SCOPED_TRACE(testing::Message() << frame.right << " x " << frame.bottom);
        QNSViewForCamera camera;
        (void)camera.OpenInitialize(frame, k32ARGBPixelFormat, nullptr);
        EXPECT_NO_THROW(camera.UpdateApplicator());
        EXPECT_NO_THROW((void)camera.SetCameraSource(QNSViewForCamera::kFrozenSource));
        EXPECT_NO_THROW(camera.SetCameraMirror(1));
        EXPECT_NO_THROW(camera.UpdateApplicator());
    }
}

} // namespace
