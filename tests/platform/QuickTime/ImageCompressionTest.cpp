/*
 * Tests image descriptions, which are handles that grow by one atom for each extension, and the
 * decompression sequences that draw frames into offscreen worlds. Most decompression tests go the
 * same way: build a description and a frame in memory, fill a Destination with 0x77, start a
 * sequence with Begin, feed it through DecompressSequenceFrameS, then sample pixels or look for
 * marker bytes that changed. Destination and Sequence clean up after themselves, while description
 * handles are disposed of by hand. A Sequence declared after its Destination is destroyed first,
 * so it ends while its world still exists.
 */
#include "QuickTime/ImageCompression.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/PixelARGB.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const SInt32 kRowb = static_cast<SInt32>(FOUR_CHAR_CODE("rowb"));

// ---- Image descriptions ----------------------------------------------------------------------

ImageDescriptionHandle NewDescription(CodecType type, SInt16 width, SInt16 height)
{
    // The handle is cleared, so fields not set below are zero. idSize starts as the bare record
    // and grows as extensions are added. The caller disposes of the handle.
    Handle h = NewHandleClear(sizeof(ImageDescription));
    auto desc = reinterpret_cast<ImageDescriptionHandle>(h);
    (**desc).idSize = sizeof(ImageDescription);
    (**desc).cType = type;
    (**desc).width = width;
    (**desc).height = height;
    (**desc).depth = 24;
    return desc;
}

// The temporary handle is disposed of right after the call, so the description must hold its own
// copy of the bytes by then. Adding resizes the description, so a pointer taken from *desc earlier
// may no longer be good.
OSErr AddBytes(ImageDescriptionHandle desc, SInt32 type, const void* bytes, Size size)
{
    Handle ext = nullptr;
    EXPECT_EQ(PtrToHand(bytes, &ext, size), noErr);
    const OSErr err = AddImageDescriptionExtension(desc, ext, type);
    DisposeHandle(ext);
    return err;
}

// An extension that is not found gives an empty vector, the same as one without data. The bytes
// are copied out before the handle they came in is disposed of.
std::vector<unsigned char> Extension(ImageDescriptionHandle desc, SInt32 type, SInt32 index)
{
    Handle ext = nullptr;
    if (GetImageDescriptionExtension(desc, &ext, type, index) != noErr)
        return {};
    std::vector<unsigned char> bytes(*ext, *ext + GetHandleSize(ext));
    DisposeHandle(ext);
    return bytes;
}

TEST(ImageDescriptionExtensions, StoredAsBigEndianAtomsAndFoundByTypeAndIndex)
{
    ImageDescriptionHandle desc = NewDescription(k2vuyPixelFormat, 8, 2);
    const unsigned char rowb[4] = {0, 0, 0x05, 0x00};
    const unsigned char first[2] = {1, 2}, second[3] = {3, 4, 5};
    ASSERT_EQ(AddBytes(desc, kRowb, rowb, 4), noErr);
    ASSERT_EQ(AddBytes(desc, FOUR_CHAR_CODE("fiel"), first, 2), noErr);
    ASSERT_EQ(AddBytes(desc, FOUR_CHAR_CODE("fiel"), second, 3), noErr);
    // The record takes 86 bytes and each atom an 8-byte header plus its data, with no padding
    // after odd lengths: 4, 2 and 3 bytes give 12, 10 and 11, so 119 in all.
    EXPECT_EQ((**desc).idSize, 86 + 12 + 10 + 11);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(desc)), (**desc).idSize);
    // The first atom right after the record: size 12, 'rowb', value.
    const unsigned char* atom = reinterpret_cast<unsigned char*>(*desc) + 86;
    const unsigned char expected[12] = {0, 0, 0, 12, 'r', 'o', 'w', 'b', 0, 0, 5, 0};
    EXPECT_EQ(std::memcmp(atom, expected, 12), 0);

    EXPECT_EQ(Extension(desc, kRowb, 1), std::vector<unsigned char>(rowb, rowb + 4));
    // The index starts at 1 and counts within one type: 'fiel' 2 is the second 'fiel', although it
    // is the third atom.
    EXPECT_EQ(Extension(desc, FOUR_CHAR_CODE("fiel"), 2), std::vector<unsigned char>({3, 4, 5}));
    // Starts as a non-null value, so that the check below shows a failed lookup clears the handle.
    Handle missing = reinterpret_cast<Handle>(1);
    EXPECT_EQ(GetImageDescriptionExtension(desc, &missing, FOUR_CHAR_CODE("fiel"), 3),
              codecExtensionNotFoundErr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(GetImageDescriptionExtension(desc, &missing, FOUR_CHAR_CODE("gama"), 1),
              codecExtensionNotFoundErr);

    SInt32 type = 0;
    std::vector<SInt32> types;
    // Type 0 starts the walk and also marks its end. Each type is reported once, so the two 'fiel'
    // atoms give one entry.
    while (GetNextImageDescriptionExtensionType(desc, &type) == noErr && type != 0)
        types.push_back(type);
    EXPECT_EQ(types, std::vector<SInt32>({kRowb, static_cast<SInt32>(FOUR_CHAR_CODE("fiel"))}));

    Handle ext = nullptr;
    ASSERT_EQ(PtrToHand(rowb, &ext, 4), noErr);
    // 0 cannot be used as a type, as the walk above needs it for its start and end.
    EXPECT_EQ(AddImageDescriptionExtension(desc, ext, 0), paramErr);
    EXPECT_EQ(AddImageDescriptionExtension(desc, nullptr, kRowb), paramErr);
    DisposeHandle(ext);
    DisposeHandle(reinterpret_cast<Handle>(desc));
}

TEST(ImageDescriptionExtensions, DamagedAtomsEndTheWalkWithoutReadingPastTheHandle)
{
    struct Case {
        const char* name;
        std::uint32_t atomSize;
        SInt32 idSizeExtra; // added to the true idSize
    };
    // The intact description is 86 + 12 = 98 bytes. An atom of 1000 runs past that, one of 4 is
    // shorter than its own 8-byte header, an idSize of 598 claims more than the handle holds, and
    // taking 100 away leaves less than the record.
    const Case cases[] = {
        {"atom larger than the rest", 1000, 0},
        {"atom smaller than its header", 4, 0},
        {"idSize past the handle", 12, 500},
        {"idSize below the record", 12, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDescriptionHandle desc = NewDescription(kJPEGCodecType, 8, 8);
        const unsigned char value[4] = {0, 0, 0, 32};
        ASSERT_EQ(AddBytes(desc, kRowb, value, 4), noErr);
        // Taken after AddBytes, which resizes the handle. The size is then written by hand, high
        // byte first: 1000 becomes 00 00 03 E8.
        unsigned char* atom = reinterpret_cast<unsigned char*>(*desc) + 86;
        atom[0] = static_cast<unsigned char>(c.atomSize >> 24);
        atom[1] = static_cast<unsigned char>(c.atomSize >> 16);
        atom[2] = static_cast<unsigned char>(c.atomSize >> 8);
        atom[3] = static_cast<unsigned char>(c.atomSize);
        (**desc).idSize += c.idSizeExtra;
        // With a sound atom and an idSize that is too large, the extension is still found, because
        // the walk is also bounded by the handle's real size. The other three cases find nothing.
        const bool intact = c.atomSize == 12 && c.idSizeExtra > 0;
        EXPECT_EQ(Extension(desc, kRowb, 1).size(), intact ? 4u : 0u);
        DisposeHandle(reinterpret_cast<Handle>(desc));
    }
}

TEST(ImageDescriptionForPixMap, DescribesFormatSizeAndData)
{
    GWorldPtr world = nullptr;
    // A Rect is top, left, bottom, right, so this one is 640 wide and 480 high.
    const Rect bounds{0, 0, 480, 640};
    ASSERT_EQ(QTNewGWorld(&world, k8IndexedGrayPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    ImageDescriptionHandle desc = nullptr;
    ASSERT_EQ(MakeImageDescriptionForPixMap(GetGWorldPixMap(world), &desc), noErr);
    EXPECT_EQ((**desc).cType, k8IndexedGrayPixelFormat);
    // QuickTime writes grey depths as 32 plus the bits per pixel, so 40 means 8-bit grey.
    EXPECT_EQ((**desc).depth, 40);
    EXPECT_EQ((**desc).width, 640);
    EXPECT_EQ((**desc).height, 480);
    // One byte per pixel makes 307200. No extension is added, so idSize below stays at the bare 86
    // bytes.
    EXPECT_EQ((**desc).dataSize, 640 * 480);
    EXPECT_EQ((**desc).idSize, 86);
    DisposeHandle(reinterpret_cast<Handle>(desc));
    DisposeGWorld(world);
}

// ---- Decompression ---------------------------------------------------------------------------

struct Rgb {
    int r, g, b;
};

// BT.601 video-range YCbCr of the test colours and the RGB they stand for.
struct YCbCr {
    unsigned char y, cb, cr;
    Rgb rgb;
};
const YCbCr kRed{81, 90, 240, {255, 0, 0}};
const YCbCr kGreen{145, 54, 34, {0, 255, 0}};
const YCbCr kBlue{41, 240, 110, {0, 0, 255}};
// Video range puts black at 16 and white at 235, so luma 126 becomes (126 - 16) * 255 / 219, about
// 128; chroma of 128 means no colour.
const YCbCr kGrey{126, 128, 128, {128, 128, 128}};

// Colour of the quadrant of (x, y) in a width × height test picture.
template <typename T>
const T& Quadrant(const T (&colours)[4], int x, int y, int width, int height)
{
    // The lower half adds 2 and the right half adds 1: in 64 x 48, (40, 10) is entry 1 and (40,
    // 30) is entry 3. For a width of 1 the middle is 0, so its one column counts as the right
    // half. The result refers into the caller's array.
    return colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

// A 4:2:2 frame of four coloured quadrants ('2vuy' order unless `yuvs`).
std::vector<unsigned char> QuadrantFrame422(int width, int height, SInt32 rowBytes, bool yuvs)
{
    const YCbCr colours[4] = {kRed, kGreen, kBlue, kGrey};
    // Padding between rows keeps 0xEE, so a decoder that took it for pixels would show a wrong
    // colour.
    std::vector<unsigned char> frame(static_cast<std::size_t>(rowBytes) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 2) {
            // Two neighbouring pixels share one Cb and one Cr, so a pair takes the colour of its
            // left pixel. An odd width still writes a whole last pair: width 5 needs rows of 12
            // bytes.
            const YCbCr& c = Quadrant(colours, x, y, width, height);
            unsigned char* p = frame.data() + y * rowBytes + 2 * x;
            const unsigned char uyvy[4] = {c.cb, c.y, c.cr, c.y};
            const unsigned char yuyv[4] = {c.y, c.cb, c.y, c.cr};
            std::memcpy(p, yuvs ? yuyv : uyvy, 4);
        }
    return frame;
}

// A 32-bit destination world filled with a marker colour.
struct Destination {
    GWorldPtr world = nullptr;
    Destination(SInt16 width, SInt16 height, OSType format = k32ARGBPixelFormat)
    {
        const Rect bounds{0, 0, height, width};
        EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
        PixMap& pm = Map();
        // The fill covers whole rows, including any padding after the last pixel, so that a stray
        // write there can be seen too.
        std::memset(pm.baseAddr, 0x77, static_cast<std::size_t>(pm.rowBytes) * height);
    }
    // The struct owns its world, so it is passed by reference: a copy would dispose of the same
    // world again.
    ~Destination() { DisposeGWorld(world); }
    PixMap& Map() const { return **GetGWorldPixMap(world); }
    Rgb At(int x, int y) const
    {
        const unsigned char* row =
            reinterpret_cast<unsigned char*>(Map().baseAddr) + y * Map().rowBytes;
        // 24-bit rows hold R, G, B in three bytes; everything else is read as a 32-bit ARGB word,
        // so At suits those two kinds of world only.
        if (Map().pixelFormat == k24RGBPixelFormat)
            return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        const std::uint32_t p = PixelARGB::LoadAt(row, x);
        return {static_cast<int>(PixelARGB::Red(p)), static_cast<int>(PixelARGB::Green(p)),
                static_cast<int>(PixelARGB::Blue(p))};
    }
    std::uint32_t Word(int x, int y) const
    {
        return PixelARGB::LoadAt(
            reinterpret_cast<unsigned char*>(Map().baseAddr) + y * Map().rowBytes, x);
    }
    Rect Bounds() const { return Map().bounds; }
};

void ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const char* where)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// Checks the centre of each quadrant of the destination.
void ExpectQuadrants(const Destination& d, const Rgb (&colours)[4], int tolerance)
{
    const Rect b = d.Bounds();
    const int w = b.right - b.left, h = b.bottom - b.top;
    // The centres lie away from the borders between colours, where scaling and shared chroma blend
    // neighbours. A 30 x 20 picture is sampled at x 7 and 22 and y 5 and 15.
    const int xs[2] = {w / 4, 3 * w / 4}, ys[2] = {h / 4, 3 * h / 4};
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx)
            ExpectNear(d.At(xs[qx], ys[qy]), colours[2 * qy + qx], tolerance, "quadrant");
}

// Ends the sequence on every way out of a test, including a failed ASSERT. An id of 0 means none
// was begun, and then there is nothing to end.
struct Sequence {
    ImageSequence id = 0;
    ~Sequence()
    {
        if (id != 0) {
            EXPECT_EQ(CDSequenceEnd(id), noErr);
        }
    }
};

OSErr Begin(Sequence& seq, ImageDescriptionHandle desc, const Destination& dest,
            const Rect* into = nullptr)
{
    MatrixRecord matrix;
    // The matrix maps the whole source picture onto the target rectangle, which is how scaling is
    // asked for: 64 x 48 into 160 x 120 is a factor of 2.5 both ways. Without a rectangle the
    // whole destination is used.
    const Rect source{0, 0, (**desc).height, (**desc).width};
    const Rect bounds = dest.Bounds();
    RectMatrix(&matrix, &source, into != nullptr ? into : &bounds);
    return DecompressSequenceBegin(&seq.id, desc, dest.world, nullptr, nullptr, &matrix, srcCopy,
                                   nullptr, 0, codecMaxQuality, bestFidelityCodec);
}

// Video-range 4:2:2 converts with rounding and chroma filtering: a few levels of slack.
constexpr int kYuvTolerance = 6;
// Same order as the colours in QuadrantFrame422, so that entry i is what quadrant i must decode
// to.
const Rgb kQuadrantRgb[4] = {kRed.rgb, kGreen.rgb, kBlue.rgb, kGrey.rgb};

TEST(Decompression, PackedYuvFramesDecodeToTheirColoursAtAnySize)
{
    struct Case {
        CodecType type;
        SInt16 destWidth, destHeight;
        OSType destFormat;
    };
    const Case cases[] = {
        {k2vuyPixelFormat, 64, 48, k32ARGBPixelFormat},
        {kYUVSPixelFormat, 64, 48, k32ARGBPixelFormat},
        {k2vuyPixelFormat, 160, 120, k32ARGBPixelFormat}, // scaled up
        {k2vuyPixelFormat, 30, 20, k32ARGBPixelFormat},   // scaled down
        {k2vuyPixelFormat, 64, 48, k24RGBPixelFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destWidth << "x" << c.destHeight);
        ImageDescriptionHandle desc = NewDescription(c.type, 64, 48);
        // 64 pixels of two bytes make rows of 128 bytes, without padding and without a 'rowb'
        // extension.
        std::vector<unsigned char> frame =
            QuadrantFrame422(64, 48, 128, c.type == kYUVSPixelFormat);
        Destination dest(c.destWidth, c.destHeight, c.destFormat);
        Sequence seq;
        ASSERT_EQ(Begin(seq, desc, dest), noErr);
        // The second round shows that a sequence can draw again after its first frame.
        for (int repeat = 0; repeat < 2; ++repeat)
            ASSERT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(frame.data()),
                                               static_cast<SInt32>(frame.size()), 0, nullptr,
                                               nullptr),
                      noErr);
        ExpectQuadrants(dest, kQuadrantRgb, kYuvTolerance);
        // The source has no alpha, so 255 must come from the decoder; the fill would have left
        // 0x77. A 24-bit world has no alpha to check.
        if (c.destFormat == k32ARGBPixelFormat) {
            EXPECT_EQ(PixelARGB::Alpha(dest.Word(0, 0)), 255u);
        }
        DisposeHandle(reinterpret_cast<Handle>(desc));
    }
}

TEST(Decompression, RowBytesExtensionAndRawFormats)
{
    // A padded '2vuy' frame: 'rowb' says where rows start.
    ImageDescriptionHandle desc = NewDescription(k2vuyPixelFormat, 16, 8);
    // A row of 16 pixels uses 32 bytes and 16 bytes of padding follow. A decoder that ignored the
    // value would start the second row inside the padding and miss the colours.
    const unsigned char rowb[4] = {0, 0, 0, 48};
    ASSERT_EQ(AddBytes(desc, kRowb, rowb, 4), noErr);
    std::vector<unsigned char> frame = QuadrantFrame422(16, 8, 48, false);
    Destination dest(16, 8);
    Sequence seq;
    ASSERT_EQ(Begin(seq, desc, dest), noErr);
    ASSERT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(frame.data()),
                                       static_cast<SInt32>(frame.size()), 0, nullptr, nullptr),
              noErr);
    ExpectQuadrants(dest, kQuadrantRgb, kYuvTolerance);
    DisposeHandle(reinterpret_cast<Handle>(desc));

    // Raw 32-bit ARGB copies exactly, alpha included; raw 24-bit becomes opaque.
    ImageDescriptionHandle argb = NewDescription(k32ARGBPixelFormat, 3, 2);
    // The alphas differ, with 0 and 255 among them, so a decoder that forced them to opaque or
    // multiplied the colours by them would fail.
    const std::uint32_t words[6] = {0x80102030, 0x11223344, 0x00FFFFFF,
                                    0xFF000000, 0x01020304, 0xA0B0C0D0};
    Destination exact(3, 2);
    Sequence rawSeq;
    ASSERT_EQ(Begin(rawSeq, argb, exact), noErr);
    ASSERT_EQ(DecompressSequenceFrameS(rawSeq.id,
                                       reinterpret_cast<Ptr>(const_cast<std::uint32_t*>(words)),
                                       sizeof words, 0, nullptr, nullptr),
              noErr);
    // Three words make a row, so word 4 is the pixel at (1, 1).
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(exact.Word(i % 3, i / 3), words[i]);
    DisposeHandle(reinterpret_cast<Handle>(argb));

    ImageDescriptionHandle rgb = NewDescription(kRawCodecType, 2, 1);
    unsigned char rgbBytes[6] = {10, 20, 30, 200, 100, 50};
    Destination fromRgb(2, 1);
    Sequence rgbSeq;
    ASSERT_EQ(Begin(rgbSeq, rgb, fromRgb), noErr);
    ASSERT_EQ(DecompressSequenceFrameS(rgbSeq.id, reinterpret_cast<Ptr>(rgbBytes), 6, 0, nullptr,
                                       nullptr),
              noErr);
    // The bytes 10, 20, 30 are 0A 14 1E in hexadecimal and 200, 100, 50 are C8 64 32, with alpha
    // FF in front. Nothing is converted or scaled, so the match is exact.
    EXPECT_EQ(fromRgb.Word(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(fromRgb.Word(1, 0), 0xFFC86432u);
    DisposeHandle(reinterpret_cast<Handle>(rgb));
}

// A packed frame that ends where readable memory ends: the decoder reads nothing past the
// frame, even where its rows are so narrow that the scaler's reads from one row would run past
// all the rows after it. The frame is laid against a page the process may not read, so that a
// read past it faults.
TEST(Decompression, NarrowFramesAreNotReadPastTheirEnd)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* pages = mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The second page loses all access, so the first byte after the first page already faults.
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, static_cast<std::size_t>(page), PROT_NONE),
              0);
    struct Format {
        OSType type;
        int bytesPerPixel;
    };
    for (const Format format : {Format{k24RGBPixelFormat, 3}, Format{k32ARGBPixelFormat, 4},
                                Format{k2vuyPixelFormat, 2}, Format{kYUVSPixelFormat, 2}})
        for (SInt16 width = 1; width <= 9; ++width)
            for (SInt16 height = 1; height <= 5; ++height) {
                SCOPED_TRACE(testing::Message()
                             << "format " << format.type << ", " << width << " x " << height);
                ImageDescriptionHandle desc = NewDescription(format.type, width, height);
                // The 4:2:2 formats store pixels in pairs of four bytes, so an odd width is
                // rounded up: 5 pixels take 12 bytes, against 15 in 24-bit RGB.
                const int rowBytes = format.bytesPerPixel == 2 ? 4 * ((width + 1) / 2)
                                                               : format.bytesPerPixel * width;
                const std::size_t size = static_cast<std::size_t>(rowBytes) * height;
                // Placed by its end rather than its start, so the last byte of the frame is the
                // last readable one. The largest frame, 9 x 5 at four bytes, takes 180 bytes and
                // fits in the page.
                unsigned char* frame = static_cast<unsigned char*>(pages) + page - size;
                std::memset(frame, 0x80, size);
                // Larger than every source in both directions, so each frame goes through the
                // scaler.
                Destination dest(53, 37);
                Sequence seq;
                ASSERT_EQ(Begin(seq, desc, dest), noErr);
                EXPECT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(frame),
                                                   static_cast<SInt32>(size), 0, nullptr, nullptr),
                          noErr);
                DisposeHandle(reinterpret_cast<Handle>(desc));
            }
    // The pages go last: every sequence that was given a frame in them has ended with its loop
    // pass.
    munmap(pages, static_cast<std::size_t>(2 * page));
}

TEST(Decompression, WritesOnlyTheDestinationRectangle)
{
    // Widths around the scaler's write blocks, into a rectangle one pixel inside a larger world:
    // every byte around the rectangle, up to the end of each row, stays as it was.
    std::vector<SInt16> widths;
    // Every width from 1 to 41 leaves a different remainder after whole write blocks; 48 and 64
    // add two wider even cases.
    for (SInt16 w = 1; w <= 41; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {48, 64});
    for (const OSType format : {k32ARGBPixelFormat, k24RGBPixelFormat})
        for (const SInt16 width : widths) {
            SCOPED_TRACE(testing::Message() << "format " << format << " width " << width);
            const SInt16 height = 3;
            ImageDescriptionHandle desc = NewDescription(k2vuyPixelFormat, width, height);
            const SInt32 rowBytes = 4 * ((width + 1) / 2);
            std::vector<unsigned char> frame = QuadrantFrame422(width, height, rowBytes, false);
            // One pixel of margin on each side: a picture of width 5 and height 3 goes into a
            // world of 7 x 5, at columns 1 to 5 and rows 1 to 3.
            Destination dest(static_cast<SInt16>(width + 2), height + 2, format);
            const Rect into{1, 1, static_cast<SInt16>(height + 1), static_cast<SInt16>(width + 1)};
            Sequence seq;
            ASSERT_EQ(Begin(seq, desc, dest, &into), noErr);
            ASSERT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(frame.data()),
                                               static_cast<SInt32>(frame.size()), 0, nullptr,
                                               nullptr),
                      noErr);
            const PixMap& pm = dest.Map();
            const int bpp = pm.pixelSize / 8;
            for (int y = 0; y < height + 2; ++y)
                for (int i = 0; i < pm.rowBytes; ++i) {
                    // Counted in bytes, so the check also covers a write that ends inside a pixel.
                    // For width 5 at four bytes, bytes 4 to 23 belong to the rectangle; 0 to 3 and
                    // everything from 24 to the end of the row must still be 0x77.
                    const bool inside = y >= 1 && y <= height && i >= bpp && i < (width + 1) * bpp;
                    const auto byte = static_cast<unsigned char>(pm.baseAddr[y * pm.rowBytes + i]);
                    if (!inside) {
                        ASSERT_EQ(byte, 0x77) << "row " << y << " byte " << i;
                    }
                }
            // The first and last pixels of the rectangle must be drawn, which rules out a decoder
            // that leaves the margin alone by stopping short.
            if (format == k32ARGBPixelFormat) {
                EXPECT_EQ(PixelARGB::Alpha(dest.Word(1, 1)), 255u);
                EXPECT_EQ(PixelARGB::Alpha(dest.Word(width, height)), 255u);
            }
            DisposeHandle(reinterpret_cast<Handle>(desc));
        }
}

// ---- MJPEG -----------------------------------------------------------------------------------

// Full-range BT.601 as JPEG uses it.
void ToJpegYCbCr(const Rgb& c, unsigned char& y, unsigned char& cb, unsigned char& cr)
{
    // Adding 0.5 before the cast rounds to the nearest level: (200, 40, 40) gives 88, 101 and 208.
    // There is no clamping, so the colours must keep the results within a byte; pure red would
    // give a Cr of 256.
    y = static_cast<unsigned char>(0.299 * c.r + 0.587 * c.g + 0.114 * c.b + 0.5);
    cb = static_cast<unsigned char>(128 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 0.5);
    cr = static_cast<unsigned char>(128 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 0.5);
}

// Less saturated than the colours of the 4:2:2 tests, which keeps every converted value within a
// byte.
const Rgb kJpegQuadrants[4] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 220}};

// A baseline JPEG of four coloured quadrants, encoded with the standard Huffman tables.
std::vector<unsigned char> EncodeQuadrantJpeg(int width, int height)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    EXPECT_NE(codec, nullptr);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    // Full-range planes with chroma halved across but not down, so each chroma row serves one row
    // of pixels.
    ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
    ctx->time_base = AVRational{1, 25};
    // Together with global_quality this fixes the quantiser at 2, a fine step that keeps the
    // coding loss small.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 2;
    // Must be set before the codec is opened. Tables fitted to this picture would be lost for good
    // when WithoutHuffmanTables cuts them out, while a decoder can supply the standard ones
    // itself.
    av_opt_set(ctx->priv_data, "huffman", "default", 0);
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVFrame* frame = av_frame_alloc();
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char Y, cb, cr;
            ToJpegYCbCr(Quadrant(kJpegQuadrants, x, y, width, height), Y, cb, cr);
            // Rows are addressed through linesize, because the encoder's planes may be wider than
            // the picture.
            frame->data[0][y * frame->linesize[0] + x] = Y;
            if (x % 2 == 0) {
                frame->data[1][y * frame->linesize[1] + x / 2] = cb;
                frame->data[2][y * frame->linesize[2] + x / 2] = cr;
            }
        }
    AVPacket* packet = av_packet_alloc();
    std::vector<unsigned char> jpeg;
    EXPECT_EQ(avcodec_send_frame(ctx, frame), 0);
    // A null frame tells the encoder that no more input follows, so the packet below comes out
    // without waiting for another picture.
    EXPECT_EQ(avcodec_send_frame(ctx, nullptr), 0);
    // On failure the vector stays empty; the tests that use it would then stop or fail on their
    // own checks.
    if (avcodec_receive_packet(ctx, packet) == 0)
        jpeg.assign(packet->data, packet->data + packet->size);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return jpeg;
}

// The JPEG without its Huffman table segments, as many cameras send MJPEG.
std::vector<unsigned char> WithoutHuffmanTables(const std::vector<unsigned char>& jpeg)
{
    std::vector<unsigned char> out(jpeg.begin(), jpeg.begin() + 2); // SOI
    std::size_t at = 2;
    // Four bytes must remain for the marker and the length that follows it.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const unsigned char marker = jpeg[at + 1];
        if (marker == 0xDA) // start of scan: the rest is entropy-coded data
            break;
        // The length counts its own two bytes but not the marker's two: a length field of 00 1F is
        // 31, so the next segment starts 33 bytes on.
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        // 0xC4 marks a Huffman table segment; it is stepped over and every other segment is copied
        // whole.
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    // From the start of scan on, everything is copied as it is, because the coded data is not
    // divided into segments with lengths.
    out.insert(out.end(), jpeg.begin() + at, jpeg.end());
    return out;
}

// JPEG is lossy and chroma is halved: within 12 levels at the quadrant centres.
constexpr int kJpegTolerance = 12;

TEST(Decompression, MotionJpegWithAndWithoutHuffmanTables)
{
    const std::vector<unsigned char> jpeg = EncodeQuadrantJpeg(64, 48);
    ASSERT_GT(jpeg.size(), 100u);
    const std::vector<unsigned char> bare = WithoutHuffmanTables(jpeg);
    // Shows that tables were really removed, without which the second case would test the same
    // data as the first.
    ASSERT_LT(bare.size(), jpeg.size());
    struct Case {
        CodecType type;
        const std::vector<unsigned char>* data;
        SInt16 width, height;
    };
    const Case cases[] = {
        {kJPEGCodecType, &jpeg, 64, 48},
        {kDVCameraMJPEGCodecType, &bare, 64, 48},
        {kDVCameraMJPEGCodecType, &bare, 200, 150}, // scaled into a larger world
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ImageDescriptionHandle desc = NewDescription(c.type, 64, 48);
        Destination dest(c.width, c.height);
        Sequence seq;
        ASSERT_EQ(Begin(seq, desc, dest), noErr);
        // The call takes a pointer to writable data, so each case works on its own copy and the
        // shared JPEGs stay as encoded.
        std::vector<unsigned char> copy = *c.data;
        for (int repeat = 0; repeat < 3; ++repeat)
            ASSERT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(copy.data()),
                                               static_cast<SInt32>(copy.size()), 0, nullptr,
                                               nullptr),
                      noErr);
        ExpectQuadrants(dest, kJpegQuadrants, kJpegTolerance);
        EXPECT_EQ(PixelARGB::Alpha(dest.Word(1, 1)), 255u);
        DisposeHandle(reinterpret_cast<Handle>(desc));
    }
}

TEST(Decompression, ShortAndCorruptFramesAreRefusedAndDrawNothing)
{
    const std::vector<unsigned char> jpeg = EncodeQuadrantJpeg(64, 48);
    std::vector<unsigned char> noise(4096);
    // A fixed seed gives the same noise on every run with the same library, so a failure can be
    // repeated.
    std::srand(7);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(std::rand());
    std::vector<unsigned char> headerOnly(jpeg.begin(), jpeg.begin() + 20);
    // Keeps the first six tenths of the file: from 1000 bytes, 600 would remain. A picture that
    // starts well but breaks off must be refused like the rest.
    std::vector<unsigned char> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() * 6 / 10);
    struct Case {
        const char* name;
        CodecType type;
        std::vector<unsigned char> data;
    };
    // A full '2vuy' frame here is 64 * 2 * 48 = 6144 bytes, so the first case has 6143 and the
    // second just one row of 128.
    const Case cases[] = {
        {"2vuy one byte short", k2vuyPixelFormat,
         std::vector<unsigned char>(64 * 2 * 48 - 1, 0x80)},
        {"2vuy one row", k2vuyPixelFormat, std::vector<unsigned char>(128, 0x80)},
        {"noise as JPEG", kJPEGCodecType, noise},
        {"JPEG header only", kDVCameraMJPEGCodecType, headerOnly},
        {"one byte", kJPEGCodecType, std::vector<unsigned char>(1, 0xFF)},
        {"JPEG cut short", kJPEGCodecType, truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDescriptionHandle desc = NewDescription(c.type, 64, 48);
        Destination dest(64, 48);
        Sequence seq;
        ASSERT_EQ(Begin(seq, desc, dest), noErr);
        // An exact-size copy on the heap, so that a read past its end is caught by the sanitizer.
        auto* bytes = new unsigned char[c.data.size()];
        std::memcpy(bytes, c.data.data(), c.data.size());
        EXPECT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(bytes),
                                           static_cast<SInt32>(c.data.size()), 0, nullptr, nullptr),
                  codecBadDataErr);
        delete[] bytes;
        // The pixel in the middle still has the fill colour, so the refused frame was not drawn
        // even in part at that point.
        EXPECT_EQ(dest.Word(32, 24), 0x77777777u);
        // The sequence goes on with the next good frame.
        std::vector<unsigned char> good =
            c.type == k2vuyPixelFormat ? std::vector<unsigned char>(64 * 2 * 48, 0x80) : jpeg;
        EXPECT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(good.data()),
                                           static_cast<SInt32>(good.size()), 0, nullptr, nullptr),
                  noErr);
        DisposeHandle(reinterpret_cast<Handle>(desc));
    }
}

TEST(Decompression, RefusesWhatItCannotDo)
{
    ImageDescriptionHandle desc = NewDescription(k2vuyPixelFormat, 64, 48);
    Destination dest(64, 48);
    Destination grey(64, 48, k8IndexedGrayPixelFormat);
    // Starts as a value that is not 0, so that the check after the first refusal shows the id was
    // cleared.
    ImageSequence id = 99;
    // Transfer mode 1 is not srcCopy, and that alone is refused here; the next call uses srcCopy
    // and fails over its 8-bit grey world instead.
    EXPECT_EQ(DecompressSequenceBegin(&id, desc, dest.world, nullptr, nullptr, nullptr, 1, nullptr,
                                      0, 0, nullptr),
              paramErr);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(DecompressSequenceBegin(&id, desc, grey.world, nullptr, nullptr, nullptr, srcCopy,
                                      nullptr, 0, 0, nullptr),
              cDepthErr);
    const Rect tooBig{0, 0, 100, 100};
    Sequence seq;
    // The rectangle of 100 x 100 reaches outside the world of 64 x 48. The same Sequence serves
    // all three refused starts, and its id has to stay 0, or its destructor would try to end it.
    EXPECT_EQ(Begin(seq, desc, dest, &tooBig), paramErr);
    (**desc).cType = FOUR_CHAR_CODE("avc1");
    EXPECT_EQ(Begin(seq, desc, dest), noCodecErr);
    (**desc).cType = k2vuyPixelFormat;
    // 100 bytes cannot hold a row of 64 pixels at two bytes each, which takes 128. The codec type
    // has been put back before this, so the row length is what gets refused.
    const unsigned char shortRows[4] = {0, 0, 0, 100}; // below 2 × 64
    ASSERT_EQ(AddBytes(desc, kRowb, shortRows, 4), noErr);
    EXPECT_EQ(Begin(seq, desc, dest), paramErr);
    // An id that no sequence has is an error both for ending and for drawing.
    EXPECT_EQ(CDSequenceEnd(12345), paramErr);
    EXPECT_EQ(DecompressSequenceFrameS(12345, nullptr, 0, 0, nullptr, nullptr), paramErr);
    DisposeHandle(reinterpret_cast<Handle>(desc));
}

TEST(Decompression, SequenceStopsDrawingOnceItsWorldIsGone)
{
    ImageDescriptionHandle desc = NewDescription(k2vuyPixelFormat, 4, 2);
    std::vector<unsigned char> frame = QuadrantFrame422(4, 2, 8, false);
    // On the heap, so that the world can go while the sequence is still open, against the usual
    // order.
    auto* dest = new Destination(4, 2);
    Sequence seq;
    ASSERT_EQ(Begin(seq, desc, *dest), noErr);
    delete dest;
    // The frame is complete, two rows of 8 bytes, so the error comes from the lost world and not
    // from the data. The id remains valid: the destructor of seq still expects to end it with
    // noErr.
    EXPECT_EQ(DecompressSequenceFrameS(seq.id, reinterpret_cast<Ptr>(frame.data()),
                                       static_cast<SInt32>(frame.size()), 0, nullptr, nullptr),
              paramErr);
    DisposeHandle(reinterpret_cast<Handle>(desc));
}

} // namespace
