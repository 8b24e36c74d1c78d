// Every resource the application asks its bundle for by name is in the built share/tessamo and
// decodes: pictures at the sizes their buttons and wells are laid out for, sounds as short,
// unclipped 16-bit PCM, and PDF pages at their page size. A picture or sound that goes missing
// from resources/ (or from the copy step) fails here rather than as a blank button at run time.
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGPDFDocument.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The bundle's file for a resource name and extension, through the lookup the application
// uses; "" when the bundle has none.
std::string BundlePath(const std::string& name, const char* extension)
{
    CFStringRef cfName = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    CFStringRef cfType = CFStringCreateWithCString(nullptr, extension, kCFStringEncodingUTF8);
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), cfName, cfType, nullptr);
    const std::string path = CFStandIn::URLPath(url);
    if (url != nullptr)
        CFRelease(url);
    CFRelease(cfType);
    CFRelease(cfName);
    return path;
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Alpha { Opaque, Transparent };

// The named images, with the size in points their controls are laid out for. Buttons and the
// wells' placeholder also come at twice the size ("@2x") for dense screens.
struct Picture {
    const char* name;
    const char* extension;
    int width, height;
    Alpha alpha;
    bool doubleSize;
};

const Picture kPictures[] = {
    // Stock photos of the picture-source menu.
    {"SP1-640x480", "jpg", 640, 480, Alpha::Opaque, false},
    {"SP2-640x480", "jpg", 640, 480, Alpha::Opaque, false},
    {"SP3-640x480", "jpg", 640, 480, Alpha::Opaque, false},
    {"SP4-640x480", "jpg", 640, 480, Alpha::Opaque, false},
    {"SP5-640x480", "jpg", 640, 480, Alpha::Opaque, false},
    // The timed snapper's faces: idle, counting, firing.
    {"ButtonSnapshotNormal", "png", 64, 64, Alpha::Transparent, true},
    {"ButtonSnapshotTimer", "png", 64, 64, Alpha::Transparent, true},
    {"ButtonSnapshotOne", "png", 64, 64, Alpha::Transparent, true},
    {"ButtonSnapshotTwo", "png", 64, 64, Alpha::Transparent, true},
    {"ButtonSnapshotFire", "png", 64, 64, Alpha::Transparent, true},
    // The reset and lock buttons of the control boxes, and the sliders' reset button: 16 points
    // wide, which is what the boxes' and sliders' button rows are spaced for.
    {"ResetButton", "png", 16, 16, Alpha::Transparent, true},
    {"ResetButtonDown", "png", 16, 16, Alpha::Transparent, true},
    {"LockButton", "png", 16, 16, Alpha::Transparent, true},
    {"LockedButton", "png", 16, 16, Alpha::Transparent, true},
    {"SliderMiniReset", "png", 16, 16, Alpha::Transparent, true},
    // The placeholder that the picture wells show while they hold no picture.
    {"PicImageSource", "png", 128, 96, Alpha::Transparent, true},
    // The design browser's buttons.
    {"BrowsePrev", "png", 20, 20, Alpha::Transparent, true},
    {"BrowseNext", "png", 20, 20, Alpha::Transparent, true},
    {"BrowseReload", "png", 20, 20, Alpha::Transparent, true},
    {"BrowseClose", "png", 20, 20, Alpha::Transparent, true},
    // The application icon of the desktop entry.
    {"TessamoIcon", "png", 256, 256, Alpha::Transparent, false},
};

void ExpectPicture(const std::string& name, const char* extension, int width, int height,
                   Alpha alpha)
{
    SCOPED_TRACE(name + "." + extension);
    const std::string path = BundlePath(name, extension);
    ASSERT_FALSE(path.empty()) << "missing from the bundle";
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.size(), QSize(width, height));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(width, height));
    if (alpha == Alpha::Opaque) {
        EXPECT_FALSE(image.hasAlphaChannel());
    } else {
        // A button's face is drawn on nothing: its corners let the window show through.
        ASSERT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(width - 1, height - 1)), 0);
    }
}

TEST(BundleResources, PicturesDecodeAtTheirSizes)
{
    for (const Picture& p : kPictures) {
        ExpectPicture(p.name, p.extension, p.width, p.height, p.alpha);
        if (p.doubleSize)
            ExpectPicture(std::string(p.name) + "@2x", p.extension, 2 * p.width, 2 * p.height,
                          p.alpha);
    }
}

// The stock photos are what the halftone, comic and op-art designs are tried on: each must
// span dark to light, and stay small enough to load at once.
TEST(BundleResources, StockPhotosSpanTheTonalRange)
{
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "SP" + std::to_string(i) + "-640x480";
        SCOPED_TRACE(name);
        const std::string path = BundlePath(name, "jpg");
        ASSERT_FALSE(path.empty());
        EXPECT_LT(std::filesystem::file_size(path), 200u * 1024u);
        const QImage grey =
            QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(grey.isNull());
        std::vector<int> levels;
        levels.reserve(std::size_t(grey.width() * grey.height()));
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* row = grey.constScanLine(y);
            levels.insert(levels.end(), row, row + grey.width());
        }
        std::sort(levels.begin(), levels.end());
        const int dark = levels[levels.size() / 50], light = levels[levels.size() * 49 / 50];
        EXPECT_LT(dark, 48);
        EXPECT_GT(light, 150);
    }
}

// What a WAV file's header and samples say.
struct WavFormat {
    bool ok = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t frames = 0;
    int peak = 0;
};

std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Le16(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// Walks the RIFF chunks; every read is bounded by the file's size.
WavFormat ParseWav(const std::vector<unsigned char>& b)
{
    WavFormat wav;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return wav;
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::size_t size = Le32(b, at + 4);
        const std::size_t body = at + 8;
        if (size > b.size() - body)
            return wav;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav.format = Le16(b, body);
            wav.channels = Le16(b, body + 2);
            wav.rate = Le32(b, body + 4);
            wav.bits = Le16(b, body + 14);
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFormat && wav.bits == 16 &&
                   wav.channels > 0) {
            wav.frames = size / 2 / wav.channels;
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wav.peak = std::max(wav.peak, std::abs(int(std::int16_t(Le16(b, body + i)))));
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    wav.ok = haveFormat && haveData;
    return wav;
}

// The snapper asks for its sounds as "<name>.aiff"; the bundle serves each as "<name>.wav". A
// click must be over before the next count-down second, and loud without clipping.
TEST(BundleResources, SoundsAreShortUnclippedMonoPcm)
{
    for (const char* askedFor : {"CameraClick.aiff", "CountClick.aiff"}) {
        SCOPED_TRACE(askedFor);
        const std::string base = std::filesystem::path(askedFor).stem().string();
        const std::string path = BundlePath(base, "wav");
        ASSERT_FALSE(path.empty()) << "missing from the bundle";
        const WavFormat wav = ParseWav(ReadBytes(path));
        ASSERT_TRUE(wav.ok);
        EXPECT_EQ(wav.format, 1); // PCM
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_TRUE(wav.rate == 44100 || wav.rate == 48000) << wav.rate;
        ASSERT_GT(wav.rate, 0u);
        const double seconds = double(wav.frames) / wav.rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LE(seconds, 0.3);
        // Audible, with headroom left below full scale.
        EXPECT_GT(wav.peak, 32767 / 8);
        EXPECT_LT(wav.peak, 32767 * 9 / 10);
    }
}

// PDF resources: the about box's skin and the clip-art masks, each opened as the application
// opens it, one page of the size it is laid out on.
TEST(BundleResources, PdfPagesOpenAtTheirPageSize)
{
    const struct {
        const char* name;
        double width, height;
    } pdfs[] = {{"AboutTessamo", 440, 300},  {"MaskLipsInc", 640, 480},
                {"MaskPeaceSign", 640, 480}, {"MaskButterfly", 640, 480},
                {"MaskMaleSign", 640, 480},  {"MaskFemaleSign", 640, 480}};
    for (const auto& pdf : pdfs) {
        SCOPED_TRACE(pdf.name);
        CFStringRef name = CFStringCreateWithCString(nullptr, pdf.name, kCFStringEncodingUTF8);
        CFURLRef url =
            CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, CFSTR("pdf"), nullptr);
        CFRelease(name);
        ASSERT_NE(url, nullptr) << "missing from the bundle";
        CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
        CFRelease(url);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 1u);
        const CGRect box = CGPDFPageGetBoxRect(CGPDFDocumentGetPage(document, 1), kCGPDFMediaBox);
        EXPECT_NEAR(box.size.width, pdf.width, 0.5);
        EXPECT_NEAR(box.size.height, pdf.height, 0.5);
        CGPDFDocumentRelease(document);
    }
}

// The about box is a borderless window painted only by its skin: the page must be transparent
// round its rounded card, so the box has no square corners, and opaque inside it.
TEST(BundleResources, AboutSkinIsShapedByItsPage)
{
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("AboutTessamo"),
                                           CFSTR("pdf"), nullptr);
    ASSERT_NE(url, nullptr);
    CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
    CFRelease(url);
    ASSERT_NE(document, nullptr);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, 440, 300, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    ASSERT_NE(context, nullptr);
    CGContextDrawPDFPage(context, CGPDFDocumentGetPage(document, 1));
    const auto* pixels = static_cast<const std::uint32_t*>(CGBitmapContextGetData(context));
    const std::size_t stride = CGBitmapContextGetBytesPerRow(context) / 4;
    auto alphaAt = [&](std::size_t x, std::size_t y) { return pixels[y * stride + x] >> 24; };
    EXPECT_EQ(alphaAt(0, 0), 0u);
    EXPECT_EQ(alphaAt(439, 0), 0u);
    EXPECT_EQ(alphaAt(0, 299), 0u);
    EXPECT_EQ(alphaAt(439, 299), 0u);
    EXPECT_EQ(alphaAt(220, 150), 255u);
    EXPECT_EQ(alphaAt(30, 150), 255u);
    CGContextRelease(context);
    CGPDFDocumentRelease(document);
}

} // namespace
