/*
 * Tests how a sampler spreads successive camera frames over a grid of tiles and joins them into
 * one picture. Solid-colour frames pass through the sampler's decoders into its sample worlds, and
 * the composite is then probed for each colour where its tile should lie. Sample buffers have to
 * be built from a camera description before frames are accepted, while the grid code can change
 * between frames. The geometry test needs no buffers, since it reads tile positions from alias
 * worlds alone.
 */
#include "engine/QActionSampler.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Tile {
    int top, left, bottom, right;
    bool operator==(const Tile&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tile& t)
{
    return out << "(" << t.top << "," << t.left << "," << t.bottom << "," << t.right << ")";
}

// Recovers each tile's place from addresses: an alias shares the composite's pixels, so the
// distance between the two base addresses gives its top left corner. With 2560 bytes a row, an
// offset of 614400 + 1280 means row 240 and column 1280 / 4 = 320. The composite must be a 32-bit
// world.
std::vector<Tile> Tiles(QActionSampler& sampler, QGWorld& composite)
{
    std::vector<Tile> tiles;
    const int n = QActionSampler::SamplesForGeometry(sampler.GetActionCamGeometry());
    for (int i = 0; i < n; ++i) {
        QGWorld alias;
        // A refused index ends the list early, which the caller sees as a wrong tile count.
        if (!sampler.CreateDestWorldForIndex(composite, i, alias))
            break;
        PixMapHandle base = composite.GetPixMapHandle();
        PixMapHandle pm = alias.GetPixMapHandle();
        const std::ptrdiff_t offset = GetPixBaseAddr(pm) - GetPixBaseAddr(base);
        const int top = static_cast<int>(offset / GetPixRowBytes(base));
        const int left = static_cast<int>(offset % GetPixRowBytes(base)) / 4;
        const QClasses::QRect b = alias.Bounds();
        tiles.push_back({top, left, top + b.Height(), left + b.Width()});
    }
    return tiles;
}

std::uint32_t PixelAt(const QGWorld& world, int x, int y)
{
    PixMapHandle pm = world.GetPixMapHandle();
    return PixelARGB::LoadAt(
        GetPixBaseAddr(pm) + static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(pm), x);
}

// A camera that sends plain 32-bit frames of one colour each.
class ColourCamera {
public:
    ColourCamera(SInt16 width, SInt16 height)
    {
        EXPECT_TRUE(mSource.Construct(QClasses::QSize(width, height), k32ARGBPixelFormat));
        EXPECT_TRUE(mDescription.Construct(mSource.GetPixMapHandle()));
    }
    const QImageDescription& Description() const { return mDescription; }
    QClasses::QRect Rect() const { return mSource.Bounds(); }
    // The frame's bytes, filled with `argb`.
    std::pair<char*, SInt32> Frame(std::uint32_t argb)
    {
        // Every call repaints the same world, so a pointer from an earlier call then shows the new
        // colour. Hand a frame to the sampler before asking for the next.
        QPixMap_FillPixelARGB32(mSource.GetPixMapHandle(), argb);
        PixMapHandle pm = mSource.GetPixMapHandle();
        // The size counts full rows, padding included, to match the description made from the same
        // pixel map.
        return {GetPixBaseAddr(pm), GetPixRowBytes(pm) * mSource.Bounds().Height()};
    }

private:
    QGWorld mSource;
    QImageDescription mDescription;
};

// Allows a difference of 2 in each of the four channels, alpha included, so small rounding does
// not fail a test: 0xFF against 0xFD passes, 0xFF against 0xFC does not.
bool Near(std::uint32_t a, std::uint32_t b)
{
    for (unsigned c = 0; c < 4; ++c)
        if (std::abs(static_cast<int>(PixelARGB::Get(a, c)) -
                     static_cast<int>(PixelARGB::Get(b, c))) > 2)
            return false;
    return true;
}

constexpr std::uint32_t kColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

} // namespace

TEST(QActionSamplerGeometry, TilesOfEachCodeOn640x480)
{
    QGWorld composite;
    ASSERT_TRUE(composite.Construct(QClasses::QSize(640, 480), k32ARGBPixelFormat));
    struct Case {
        QActionCamGeometry code;
        bool mirror;
        int samples;
        std::vector<Tile> first; // the first tiles, in index order
    };
    // Tiles keep the composite's 4:3 shape and the grid is centred. For 0x1032, three across gives
    // 640 / 3 = 213 wide and 160 high, so two rows take 320 lines and start at (480 - 320) / 2 =
    // 80. For 0x1013, three rows of 160 form one column 213 wide, starting at 213. Mirroring swaps
    // the columns but keeps the rows.
    const Case cases[] = {
        {0, false, 1, {{0, 0, 480, 640}}},
        {0x1022,
         false,
         4,
         {{0, 0, 240, 320}, {0, 320, 240, 640}, {240, 0, 480, 320}, {240, 320, 480, 640}}},
        {0x1022,
         true,
         4,
         {{0, 320, 240, 640}, {0, 0, 240, 320}, {240, 320, 480, 640}, {240, 0, 480, 320}}},
        {0x1032,
         false,
         6,
         {{80, 0, 240, 213}, {80, 213, 240, 426}, {80, 426, 240, 639}, {240, 0, 400, 213}}},
        {0x1013, false, 3, {{0, 213, 160, 426}, {160, 213, 320, 426}, {320, 213, 480, 426}}},
        {0x1055, false, 25, {{0, 0, 96, 128}, {0, 128, 96, 256}}},
        {0x0005, false, 25, {{0, 0, 480, 640}, {0, 0, 480, 640}}},
        // Unusable grids show as off.
        {0x1000, false, 1, {{0, 0, 480, 640}}},
        {0x1050, false, 1, {{0, 0, 480, 640}}},
        {0x1066, false, 1, {{0, 0, 480, 640}}},
    };
    for (const Case& c : cases) {
        QActionSampler sampler;
        sampler.SetMirrorImage(c.mirror);
        sampler.SetActionCamGeometry(c.code);
        EXPECT_EQ(QActionSampler::SamplesForGeometry(c.code), c.samples) << std::hex << c.code;
        const std::vector<Tile> tiles = Tiles(sampler, composite);
        // Must stop the test on a mismatch, because the loop below indexes tiles by the expected
        // list.
        ASSERT_EQ(static_cast<int>(tiles.size()), c.samples) << std::hex << c.code;
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(tiles[i], c.first[i]) << std::hex << c.code << " tile " << i;
        QGWorld alias;
        // Valid indices run from 0 to samples - 1, so both neighbours of that range are refused.
        EXPECT_FALSE(sampler.CreateDestWorldForIndex(composite, c.samples, alias));
        EXPECT_FALSE(sampler.CreateDestWorldForIndex(composite, -1, alias));
    }
    QActionSampler full;
    full.SetActionCamGeometry(0x1055);
    const std::vector<Tile> tiles = Tiles(full, composite);
    EXPECT_EQ(tiles.back(), (Tile{384, 512, 480, 640})); // nothing left uncovered
}

TEST(QActionSampler, FramesFillTilesInOrderAndSetsComplete)
{
    ColourCamera camera(64, 48);
    QGWorld composite;
    ASSERT_TRUE(composite.Construct(QClasses::QSize(128, 96), k32ARGBPixelFormat));
    QActionSampler sampler;
    ASSERT_EQ(sampler.CreateFrameSampleBuffers(camera.Description(), camera.Rect(), composite),
              noErr);
    sampler.ClearFrameSampleBuffers();
    EXPECT_EQ(sampler.SampleSize().width, 64);
    EXPECT_EQ(sampler.SampleSize().height, 48);

    sampler.SetActionCamGeometry(0x1022);
    // Only the fourth frame fills the 2 by 2 grid, so the flag turns true there.
    const bool complete[] = {false, false, false, true};
    for (int i = 0; i < 4; ++i) {
        auto [data, size] = camera.Frame(kColours[i]);
        ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
        EXPECT_EQ(sampler.IsFrameSetComplete(), complete[i]) << i;
    }
    ASSERT_EQ(sampler.CompositeSamplesToFrame(composite), noErr);
    const int centres[4][2] = {{32, 24}, {96, 24}, {32, 72}, {96, 72}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(PixelAt(composite, centres[i][0], centres[i][1]), kColours[i]))
            << i << " " << std::hex << PixelAt(composite, centres[i][0], centres[i][1]);

    // Unchanged size and camera: nothing is rebuilt, samples and counter stay.
    auto [data, size] = camera.Frame(kColours[0]);
    // The fifth frame starts a new set in sample 0 and moves the counter to 1, which gives a
    // needless rebuild something to lose.
    ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
    ASSERT_EQ(sampler.CurrentSample(), 1);
    ASSERT_EQ(sampler.CreateFrameSampleBuffers(camera.Description(), camera.Rect(), composite),
              noErr);
    EXPECT_EQ(sampler.CurrentSample(), 1);
    EXPECT_TRUE(Near(PixelAt(sampler.SampleWorld(1), 10, 10), kColours[1]));

    // A smaller grid while the counter is past it: the frame goes to counter mod n, then wraps.
    sampler.SetActionCamGeometry(0x1055);
    // Sixteen more frames take the counter from 1 to 17, legal in a grid of 25 but past the end of
    // one of 4.
    for (int i = 1; i < 17; ++i)
        ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
    ASSERT_EQ(sampler.CurrentSample(), 17);
    sampler.SetActionCamGeometry(0x1022);
    std::tie(data, size) = camera.Frame(kColours[3]);
    // 17 mod 4 = 1, so sample 1, red from the previous loop, turns yellow. The counter goes on
    // from 17 rather than from 1, so it passes 4 and returns to 0 instead of 2.
    ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
    EXPECT_TRUE(Near(PixelAt(sampler.SampleWorld(1), 10, 10), kColours[3]));
    EXPECT_EQ(sampler.CurrentSample(), 0);
}

// No grid code is set at first, so a new sampler starts in the off state: one sample makes a full
// set, and each new frame replaces the last. The opposite corners (0, 0) and (127, 95) show that
// the 64 x 48 sample covers the whole composite.
TEST(QActionSampler, OffSendsEveryFrameToTheFirstSampleStretchedOverTheFrame)
{
    ColourCamera camera(64, 48);
    QGWorld composite;
    ASSERT_TRUE(composite.Construct(QClasses::QSize(128, 96), k32ARGBPixelFormat));
    QActionSampler sampler;
    ASSERT_EQ(sampler.CreateFrameSampleBuffers(camera.Description(), camera.Rect(), composite),
              noErr);
    for (std::uint32_t colour : kColours) {
        auto [data, size] = camera.Frame(colour);
        ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
        EXPECT_TRUE(sampler.IsFrameSetComplete());
        ASSERT_EQ(sampler.CompositeSamplesToFrame(composite), noErr);
        EXPECT_TRUE(Near(PixelAt(composite, 0, 0), colour));
        EXPECT_TRUE(Near(PixelAt(composite, 127, 95), colour));
    }
    // An unusable grid code acts the same way.
    sampler.SetActionCamGeometry(0x1077);
    auto [data, size] = camera.Frame(kColours[2]);
    ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
    EXPECT_TRUE(sampler.IsFrameSetComplete());
    ASSERT_EQ(sampler.CompositeSamplesToFrame(composite), noErr);
    EXPECT_TRUE(Near(PixelAt(composite, 64, 48), kColours[2]));
}

// Size and rectangle match in both calls, so the description alone tells the cameras apart. Were
// the '2vuy' decoders kept, the 32-bit bytes would be read as YUV and the green would come out
// wrong.
TEST(QActionSampler, NewCameraFormatAtTheSameSizeRebuildsTheDecoders)
{
    QGWorld composite;
    ASSERT_TRUE(composite.Construct(QClasses::QSize(128, 96), k32ARGBPixelFormat));
    // First a '2vuy' camera, then a 32-bit one of the same size.
    QGWorld yuv;
    ASSERT_TRUE(yuv.Construct(QClasses::QSize(64, 48), k2vuyPixelFormat));
    QImageDescription yuvDescription;
    ASSERT_TRUE(yuvDescription.Construct(yuv.GetPixMapHandle()));
    QActionSampler sampler;
    ASSERT_EQ(sampler.CreateFrameSampleBuffers(yuvDescription, yuv.Bounds(), composite), noErr);

    ColourCamera camera(64, 48);
    ASSERT_EQ(sampler.CreateFrameSampleBuffers(camera.Description(), camera.Rect(), composite),
              noErr);
    auto [data, size] = camera.Frame(kColours[1]);
    ASSERT_EQ(sampler.SampleNextFrameWithImageData(data, size), noErr);
    EXPECT_TRUE(Near(PixelAt(sampler.SampleWorld(0), 20, 20), kColours[1]))
        << std::hex << PixelAt(sampler.SampleWorld(0), 20, 20);
}

TEST(QActionSampler, ErrorsAreReportedAndAnswered)
{
    QGWorld composite;
    ASSERT_TRUE(composite.Construct(QClasses::QSize(128, 96), k32ARGBPixelFormat));
    QActionSampler sampler;
    sampler.SetActionCamGeometry(0x1022);
    // Nothing built yet: the frame is cleared, then the missing sample stops compositing.
    QPixMap_FillPixelARGB32(composite.GetPixMapHandle(), 0xFFFFFFFFu);
    EXPECT_EQ(sampler.CompositeSamplesToFrame(composite), paramErr);
    EXPECT_EQ(PixelAt(composite, 5, 5), 0u);
    char byte = 0;
    EXPECT_EQ(sampler.SampleNextFrameWithImageData(&byte, 1), paramErr);
    EXPECT_EQ(sampler.CurrentSample(), 1); // advances even after an error

    // A camera format no decoder takes: the error comes back.
    ColourCamera camera(64, 48);
    // Takes a copy to alter; the camera's own description has to stay intact for the successful
    // call further down.
    QImageDescription odd(camera.Description());
    (**odd.GetImageDescriptionHandle()).cType = FOUR_CHAR_CODE("zzzz");
    EXPECT_EQ(sampler.CreateFrameSampleBuffers(odd, camera.Rect(), composite), noCodecErr);

    // A frame shorter than its format is refused.
    ASSERT_EQ(sampler.CreateFrameSampleBuffers(camera.Description(), camera.Rect(), composite),
              noErr);
    auto [data, size] = camera.Frame(kColours[0]);
    EXPECT_NE(sampler.SampleNextFrameWithImageData(data, size / 2), noErr);
}
