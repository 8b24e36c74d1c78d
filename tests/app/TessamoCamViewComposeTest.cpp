// The camera view's composition: the fixed layer order, the stencils, the paint lock, portrait
// and the picture settings handed to the pixel processor. Pixels are probed with a tolerance for
// edges and blending; the compositions are also written as PNGs (TESSAMO_KEEP_TEMP keeps them).
#include "CamViewTestSupport.h"

#include "TestSupport.h"

#include <QImage>
#include <QPixmap>

#include <limits>
#include <string>

using namespace CamViewTest;

namespace {

// Sets layer values straight on the fixture's boxes, makes the view compose, and probes single
// pixels or compares whole pictures. Compose is the common path: it marks the view and the
// generator cache, composes at once, and returns a copy that later compositions can't alter. The
// camera frame stays the same until a test ticks, so a camera-only picture can serve as the
// yardstick. Other tests count compositions and generator draws, or read the dirty flags, to pin
// down the paint lock and the change notices.
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;
// The background colour given in SetUp: 0.25 x 255 = 63.75, which rounds to 64, or 0x40, in each
// channel.
constexpr std::uint32_t kGrey = 0xFF404040u;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;

QImage CompositionImage(const CoreGraphics::BitmapContext& c)
{
    // A QImage built over existing memory only refers to it, so without the copy the next
    // composition would change pictures already taken.
    return QImage(c.Bytes(), static_cast<int>(c.Width()), static_cast<int>(c.Height()),
                  static_cast<qsizetype>(c.RowBytes()), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

void SavePng(const QImage& image, const std::string& name)
{
    static const std::string folder = TessamoTest::MakeTempFolder("compositions");
    image.save(QString::fromStdString(folder + "/" + name + ".png"));
}

class ComposeTest : public CamViewFixture {
protected:
    void SetUp() override
    {
        CamViewFixture::SetUp();
        background.color = CoreGeometry::color_4D(0.25f, 0.25f, 0.25f, 1);
        ASSERT_EQ(Begin(), noErr);
        // The background picture: plain magenta at the frame size.
        ASSERT_TRUE(picture.Construct(Point{kHeight, kWidth}, k32ARGBPixelFormat));
        PixMapHandle pm = picture.GetPixMapHandle();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                PixelARGB::StoreAt(GetPixBaseAddr(pm) + y * GetPixRowBytes(pm), x, kMagenta);
        background.pixMap = pm;
        // An empty image is enough: being non-null it switches the picture on, while the pixels
        // come from pixMap. Setting it to null, as the divider test does, takes the picture away.
        background.image = std::make_shared<NSImage>();
        view->cameraTimer(nullptr); // one frame from the camera
    }
    // Composes now, as the tick does when the view is marked.
    QImage Compose(const std::string& name)
    {
        view->setNeedsDisplay(true);
        // The tests change the boxes without sending a change notice, so the cached generator
        // layer has to be marked by hand, or an old drawing would be reused.
        view->setGeneratorLayerDirty(true);
        view->displayIfNeeded();
        QImage image = CompositionImage(view->composition());
        SavePng(image, name);
        return image;
    }
    QGWorld picture;
};

std::uint32_t At(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

} // namespace

TEST_F(ComposeTest, DividerUnderTheCameraOrOnTop)
{
    divider.enabled = true;
    divider.under = false;
    QImage top = Compose("divider-top");
    EXPECT_TRUE(PixelNear(At(top, 20, 60), 0xFFFF0000u, 2));
    EXPECT_TRUE(PixelNear(At(top, 140, 60), 0xFF0000FFu, 2));

    divider.under = true;
    QImage under = Compose("divider-under");
    // Beneath the background picture too: without one and without the camera it shows.
    cameraBox.enabled = false;
    background.image = nullptr;
    QImage uncovered = Compose("divider-under-no-camera");
    EXPECT_TRUE(PixelNear(At(uncovered, 20, 60), 0xFFFF0000u, 2));
    // Beneath the opaque camera picture, the divider does not show.
    EXPECT_FALSE(PixelNear(At(under, 20, 60), 0xFFFF0000u, 40));
    // A wide tolerance makes a negative check stricter: even a colour within 40 of the divider's
    // counts as showing through.
    EXPECT_FALSE(PixelNear(At(under, 140, 60), 0xFF0000FFu, 40));
}

TEST_F(ComposeTest, GeneratorStencilAndUnderneathCombinations)
{
    const QImage cameraOnly = Compose("camera-only");
    generator.enabled = true;
    // Centre: inside the one circle. Corner: outside it. A stencil shows what it clips where
    // no shape is drawn.
    const int cx = kWidth / 2, cy = kHeight / 2, ox = 3, oy = 3;
    // Inside the circle a plain generator shows yellow over the camera, and nothing when it lies
    // under it. As a stencil it cuts the camera away and the magenta picture appears; as a stencil
    // underneath it cuts that picture too, leaving the grey background colour. The corner is
    // outside the circle and stays camera in all four cases.
    const struct {
        const char* name;
        bool stencil;
        bool under;
        std::uint32_t centre; // 0: the camera's own pixel
        std::uint32_t corner;
    } cases[] = {
        {"direct", false, false, kYellow, 0},
        {"under", false, true, 0, 0},
        {"stencil", true, false, kMagenta, 0},
        {"stencil-under", true, true, kGrey, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generator.stencil = c.stencil;
        generator.under = c.under;
        const QImage image = Compose(std::string("generator-") + c.name);
        EXPECT_TRUE(PixelNear(At(image, cx, cy), c.centre ? c.centre : At(cameraOnly, cx, cy), 4));
        EXPECT_TRUE(PixelNear(At(image, ox, oy), c.corner ? c.corner : At(cameraOnly, ox, oy), 4));
    }
}

TEST_F(ComposeTest, HalftoneScreenTypeZeroDrawsNoHalftoneAndNoClip)
{
    const QImage cameraOnly = Compose("halftone-none");
    halftone.enabled = true;
    halftone.count = 2;
    for (bool stencil : {false, true}) {
        SCOPED_TRACE(stencil);
        halftone.stencil = stencil;
        halftone.screenType = 0;
        EXPECT_EQ(Compose("halftone-type0"), cameraOnly);
        halftone.screenType = 3;
        // Type 3 must differ, otherwise the equality above could come from a halftone that never
        // drew at all.
        EXPECT_NE(Compose(stencil ? "halftone-stencil" : "halftone-direct"), cameraOnly);
    }
}

TEST_F(ComposeTest, PaintLockComposesNothingUntilTheLastRelease)
{
    const int before = view->compositionCount();
    EXPECT_TRUE(view->acquirePaintLock());
    EXPECT_TRUE(view->acquirePaintLock());
    view->setDisplayNeedsRefresh();
    view->setNeedsDisplay(true);
    view->displayIfNeeded();
    Tick();
    EXPECT_EQ(view->compositionCount(), before);
    EXPECT_TRUE(view->releasePaintLock()); // 2 -> 1: nothing
    EXPECT_EQ(view->compositionCount(), before);
    // The last release composes by itself, making up for the requests held back while locked, and
    // uses up the mark, so the displayIfNeeded after it adds nothing.
    EXPECT_FALSE(view->releasePaintLock()); // 1 -> 0: one composition
    EXPECT_EQ(view->compositionCount(), before + 1);
    view->displayIfNeeded();
    EXPECT_EQ(view->compositionCount(), before + 1);
}

TEST_F(ComposeTest, GeneratorCacheIsRedrawnOnlyWhenSomethingChanged)
{
    generator.enabled = true;
    Compose("generator-cache");
    const int drawn = view->generatorDrawCount();
    for (int i = 0; i < 10; ++i)
        Tick();
    // Shows that composing went on during the ticks; without that, an unchanged draw count would
    // say nothing about the cache.
    EXPECT_GT(view->compositionCount(), 5);
    EXPECT_EQ(view->generatorDrawCount(), drawn);
    view->setGeneratorLayerDirty(true);
    Tick();
    EXPECT_EQ(view->generatorDrawCount(), drawn + 1);
}

TEST_F(CamViewFixture, PortraitShowsTheWholeTurnedPicture)
{
    divider.enabled = true;
    // Portrait is chosen when the session begins, so this test uses the plain fixture; ComposeTest
    // has already begun without it.
    ASSERT_EQ(Begin(kWidth, kHeight, true), noErr);
    view->cameraTimer(nullptr);
    EXPECT_EQ(view->frame().size.width, kHeight);
    EXPECT_EQ(view->frame().size.height, kWidth);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    SavePng(shown, "portrait-window");
    ASSERT_EQ(shown.size(), QSize(kHeight, kWidth));
    // The left (red) half of the composition is turned to the bottom, the right (blue) to the
    // top; every corner is covered.
    EXPECT_TRUE(PixelNear(shown.pixel(2, kWidth - 3), 0xFFFF0000u, 2));
    EXPECT_TRUE(PixelNear(shown.pixel(kHeight - 3, kWidth - 3), 0xFFFF0000u, 2));
    EXPECT_TRUE(PixelNear(shown.pixel(2, 2), 0xFF0000FFu, 2));
    EXPECT_TRUE(PixelNear(shown.pixel(kHeight - 3, 2), 0xFF0000FFu, 2));
    // Snapshots keep the composition's own (landscape) orientation.
    EXPECT_EQ(view->composition().Width(), static_cast<std::uint32_t>(kWidth));
}

TEST(TessamoCamViewSettings, TintAndLevelsTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Red sits in the lowest byte: 1, 0.5, 0 packs to 0x007FFF, as 0.5 x 255 = 127.5 is cut to
    // 127, or 7F. Values outside 0 to 1 are clamped, and NaN counts as 0.
    const struct {
        CoreGeometry::color_4D tint;
        unsigned long packed;
    } tints[] = {
        {{0, 0, 0, 1}, 0x000000},       {{1, 1, 1, 1}, 0xFFFFFF},   {{1, 0.5f, 0, 1}, 0x007FFF},
        {{nan, nan, nan, 1}, 0x000000}, {{-1, 2, -1, 1}, 0x00FF00}, {{2, -1, 2, 1}, 0xFF00FF},
    };
    for (const auto& t : tints) {
        SCOPED_TRACE(testing::Message() << std::hex << t.packed);
        EXPECT_EQ(TessamoCamView::packTintColor(t.tint), t.packed);
    }
    // One minus the input, held between 0 and 1: 0.25 gives 0.75 and 2 gives 0. NaN gives 1, as an
    // input of 0 does.
    const struct {
        float in;
        float level;
    } levels[] = {{0, 1}, {1, 0}, {0.25f, 0.75f}, {nan, 1}, {-1, 1}, {2, 0}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.in);
        EXPECT_FLOAT_EQ(TessamoCamView::invertedLevel(l.in), l.level);
    }
}

TEST_F(ComposeTest, NanHoldsAndTintReachTheProcessorSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cameraBox.vhold = nan;
    cameraBox.hhold = nan;
    cameraBox.black = nan;
    cameraBox.white = 2;
    cameraBox.tint = CoreGeometry::color_4D(nan, 2, -1, 1);
    // Passes the box's values on for processing; the tick then brings a frame. The test asks only
    // that a full-size picture comes out, not what it looks like.
    view->updateVideoImageProcessing();
    Tick();
    const QImage image = Compose("nan-settings");
    EXPECT_EQ(image.size(), QSize(kWidth, kHeight));
}

TEST_F(ComposeTest, PictureMaskClipsEverythingButTheBackgroundColour)
{
    const QImage cameraOnly = Compose("picture-mask-off");
    ASSERT_EQ(pictureMask.mask.Width(), static_cast<std::uint32_t>(kWidth));
    // Shows the left half (first columns in memory), hides the right half.
    for (int row = 0; row < kHeight; ++row) {
        std::uint8_t* bytes = pictureMask.mask.QDGetStartOfScanline(row);
        for (int x = 0; x < kWidth; ++x)
            bytes[x] = x < kWidth / 2 ? 255 : 0;
    }
    divider.enabled = true; // on top: clipped as well
    pictureMask.enabled = true;
    const QImage masked = Compose("picture-mask-on");
    EXPECT_TRUE(PixelNear(At(masked, 20, 60), 0xFFFF0000u, 2));
    // On the hidden side the divider, the camera and the magenta picture are all gone; the
    // background colour is not subject to the mask.
    EXPECT_TRUE(PixelNear(At(masked, 140, 60), kGrey, 2));
    pictureMask.enabled = false;
    divider.enabled = false;
    EXPECT_EQ(Compose("picture-mask-off-again"), cameraOnly);
}

TEST_F(ComposeTest, ChangeNotificationsMarkTheLayerAndRefreshUnlessLocked)
{
    Compose("notifications");
    // Pairs each notice with the flag it must raise. The generator's mask raises the generator's
    // own flag, and a camera change raises the sample-source flag, since a generator may sample
    // the picture.
    const struct {
        const char* name;
        void (TessamoCamView::*notify)(QObject*);
        bool (TessamoCamView::*dirty)() const;
    } cases[] = {
        {"halftone", &TessamoCamView::halftoneLayerChanged, &TessamoCamView::isHalftoneLayerDirty},
        {"generator", &TessamoCamView::generatorLayerChanged,
         &TessamoCamView::isGeneratorLayerDirty},
        {"generator mask", &TessamoCamView::generatorMaskChanged,
         &TessamoCamView::isGeneratorLayerDirty},
        {"divider", &TessamoCamView::dividerLayerChanged, &TessamoCamView::isDividerLayerDirty},
        {"camera", &TessamoCamView::cameraLayerChanged,
         &TessamoCamView::isGeneratorSampleSourceDirty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are cleared so that the one read later comes from the notice under test;
        // displayIfNeeded then uses up any composition still pending.
        view->setHalftoneLayerDirty(false);
        view->setGeneratorLayerDirty(false);
        view->setDividerLayerDirty(false);
        view->setGeneratorSampleSourceDirty(false);
        view->displayIfNeeded();
        EXPECT_FALSE(view->needsComposition());
        view->acquirePaintLock();
        const int composed = view->compositionCount();
        (view.get()->*c.notify)(nullptr);
        EXPECT_TRUE((view.get()->*c.dirty)());
        view->displayIfNeeded();
        EXPECT_EQ(view->compositionCount(), composed); // locked: nothing composed
        view->releasePaintLock();
        EXPECT_EQ(view->compositionCount(), composed + 1);
        (view.get()->*c.notify)(nullptr);
        // Unlocked, a notice only marks the view; the composing itself waits.
        EXPECT_TRUE(view->needsComposition());
    }

    // A camera mask that changed makes the picture-sampling generator draw again.
    cameraMask.changes = true;
    view->setGeneratorSampleSourceDirty(false);
    view->videoMaskChanged(nullptr);
    EXPECT_TRUE(view->isGeneratorSampleSourceDirty());
    EXPECT_EQ(cameraMask.updates, 1);

    // White first, so that a channel sum of 0 afterwards shows a real reset and not a tint that
    // was black all along.
    cameraBox.tint = CoreGeometry::color_4D(1, 1, 1, 1);
    view->defaultVideoControls(nullptr);
    EXPECT_EQ(cameraBox.tint.red + cameraBox.tint.green + cameraBox.tint.blue, 0);
}
