// Colour spaces, colours, data providers and images.
#include "CoreGraphics/CGInternal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace CGDetail;

// ---- Colour spaces ----

CGColorSpaceRef CGColorSpaceCreateDeviceGray()
{
    auto* space = new CGColorSpace;
    space->model = kCGColorSpaceModelMonochrome;
    return space;
}

// The RGB model comes from the default in CGColorSpace. Each call makes a separate object that
// starts with one reference, which the caller must release.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    return new CGColorSpace;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
    return Retain(space);
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    Release(space);
}

// Counts colour components without alpha: 1 for monochrome, 3 for any other model, 0 for null.
// CGColorCreate adds one for alpha.
std::size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space)
{
    if (!space)
        return 0;
    return space->model == kCGColorSpaceModelMonochrome ? 1 : 3;
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space)
{
    return space ? space->model : kCGColorSpaceModelUnknown;
}

// ---- Colours ----

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components)
{
    if (!space || !components)
        return nullptr;
    auto* color = new CGColor;
    // The colour holds its own reference to the space, dropped by its destructor, so the caller
    // may release the space straight away.
    color->space = CGColorSpaceRetain(space);
    // The caller's array must hold this many values: 2 for grey (level, alpha), 4 for RGB.
    color->count = CGColorSpaceGetNumberOfComponents(space) + 1;
    // Out-of-range input is clamped rather than refused: 1.5 is stored as 1, and -0.2 or NaN as 0.
    for (std::size_t i = 0; i < color->count; ++i)
        color->components[i] = CGFloat(Unit(components[i]));
    // `rgba` holds the RGB form whatever the space, with alpha in slot 3. Grey {0.5, 1} keeps
    // those two components and gets rgba {0.5, 0.5, 0.5, 1}.
    if (color->count == 2) {
        color->rgba[0] = color->rgba[1] = color->rgba[2] = color->components[0];
        color->rgba[3] = color->components[1];
    } else {
        std::copy(color->components, color->components + 4, color->rgba);
    }
    return color;
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGFloat c[4] = {red, green, blue, alpha};
    CGColorRef color = CGColorCreate(space, c);
    // Drops only this function's reference; the one taken by the colour keeps the space alive.
    CGColorSpaceRelease(space);
    return color;
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceGray();
    const CGFloat c[2] = {gray, alpha};
    CGColorRef color = CGColorCreate(space, c);
    CGColorSpaceRelease(space);
    return color;
}

CGColorRef CGColorRetain(CGColorRef color)
{
    return Retain(color);
}

void CGColorRelease(CGColorRef color)
{
    Release(color);
}

// Includes alpha, so an RGB colour gives 4 where its colour space gives 3.
std::size_t CGColorGetNumberOfComponents(CGColorRef color)
{
    return color ? color->count : 0;
}

// The pointer leads into the colour object itself and is valid only while the colour lives.
const CGFloat* CGColorGetComponents(CGColorRef color)
{
    return color ? color->components : nullptr;
}

// Reads `rgba`, where alpha is in slot 3 for grey colours too; in `components` a grey colour has
// it in slot 1.
CGFloat CGColorGetAlpha(CGColorRef color)
{
    return color ? color->rgba[3] : CGFloat(0);
}

// ---- Data providers ----

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
                                               CGDataProviderReleaseDataCallback releaseData)
{
    // The bytes are borrowed, not copied: they must stay valid until the provider is destroyed,
    // when its destructor passes info, data and size to the callback, if there is one.
    auto* provider = new CGDataProvider;
    provider->info = info;
    provider->data = data;
    // Null data forces the size to 0, so size checks such as the one in MakeImage cannot count
    // bytes that do not exist. The callback then receives 0 as well.
    provider->size = data ? size : 0;
    provider->release = releaseData;
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, std::size_t size)
{
    // Null data with size 0 is accepted and makes an empty provider.
    if (!data && size)
        return nullptr;
    auto* provider = new CGDataProvider;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    provider->owned.assign(bytes, bytes + size);
    // Points into the provider's own vector, so `owned` must not be resized after this.
    provider->data = provider->owned.data();
    provider->size = size;
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename)
{
    if (!filename)
        return nullptr;
    std::FILE* file = std::fopen(filename, "rb");
    if (!file)
        return nullptr;
    auto* provider = new CGDataProvider;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        provider->owned.insert(provider->owned.end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        // A direct delete is enough because nobody else holds a reference yet, and no release
        // callback has been set.
        delete provider;
        return nullptr;
    }
    // Set only after the loop, since growing the vector may move its storage. An empty file still
    // gives a provider, of size 0.
    provider->data = provider->owned.data();
    provider->size = provider->owned.size();
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url)
{
    if (!url)
        return nullptr;
    const std::string& path = CFStandIn::URLPath(url);
    return path.empty() ? nullptr : CGDataProviderCreateWithFilename(path.c_str());
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider)
{
    return Retain(provider);
}

// Dropping the last reference runs the release callback, on whichever thread drops it.
void CGDataProviderRelease(CGDataProviderRef provider)
{
    Release(provider);
}

const void* CGDataProviderGetBytePointer(CGDataProviderRef provider)
{
    return provider ? provider->data : nullptr;
}

std::size_t CGDataProviderGetSize(CGDataProviderRef provider)
{
    return provider ? provider->size : 0;
}

// ---- Images ----

namespace CGDetail {

// Maps a pixel layout to the QImage format that reads the same bytes in place; Format_Invalid is
// how callers learn that a layout is refused. `forceOpaque` may be null.
QImage::Format FormatFor(std::size_t bitsPerPixel, CGColorSpaceRef space, CGBitmapInfo info,
                         bool* forceOpaque)
{
    // Cleared before any early return, so the caller's flag is defined even when the layout is
    // refused.
    if (forceOpaque)
        *forceOpaque = false;
    if (!space)
        return QImage::Format_Invalid;
    const auto alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
    // Byte-order flags of the platform are not supported: the layouts are fixed (see CGImage.h).
    if (info & ~kCGBitmapAlphaInfoMask)
        return QImage::Format_Invalid;
    if (space->model == kCGColorSpaceModelMonochrome)
        return bitsPerPixel == 8 && alpha == kCGImageAlphaNone ? QImage::Format_Grayscale8
                                                               : QImage::Format_Invalid;
    if (bitsPerPixel == 24)
        return alpha == kCGImageAlphaNone ? QImage::Format_RGB888 : QImage::Format_Invalid;
    if (bitsPerPixel != 32)
        return QImage::Format_Invalid;
    switch (alpha) {
    case kCGImageAlphaPremultipliedFirst:
        return QImage::Format_ARGB32_Premultiplied;
    case kCGImageAlphaFirst:
        return QImage::Format_ARGB32;
    case kCGImageAlphaNoneSkipFirst:
        // RGB32 keeps the skipped byte in the word's top byte; the flag makes ImageView replace it
        // with full alpha.
        if (forceOpaque)
            *forceOpaque = true;
        return QImage::Format_RGB32;
    case kCGImageAlphaPremultipliedLast:
        return QImage::Format_RGBA8888_Premultiplied;
    case kCGImageAlphaLast:
        return QImage::Format_RGBA8888;
    case kCGImageAlphaNoneSkipLast:
        return QImage::Format_RGBX8888;
    default:
        return QImage::Format_Invalid;
    }
}

// Unless a conversion is needed, the result borrows the provider's bytes, so the image must
// outlive it. The const pointer makes the QImage read-only: changing it detaches a copy and leaves
// the provider's bytes alone.
QImage ImageView(const CGImage& image, bool asCoverage)
{
    const auto* bytes = static_cast<const uchar*>(CGDataProviderGetBytePointer(image.provider));
    if (!bytes)
        return QImage();
    bytes += image.offset;
    const int w = int(image.width), h = int(image.height);
    const auto bpl = qsizetype(image.bytesPerRow);
    // Masks and grey images already have one byte per pixel, so the same bytes are simply labelled
    // as coverage or as grey levels, without conversion.
    if (image.mask || (asCoverage && image.format == QImage::Format_Grayscale8))
        return QImage(bytes, w, h, bpl,
                      asCoverage ? QImage::Format_Alpha8 : QImage::Format_Grayscale8);
    QImage view(bytes, w, h, bpl, image.format);
    if (asCoverage) {
        // A colour image used as coverage is first reduced to grey levels in a new picture; those
        // bytes are then relabelled as alpha, so white shows fully and black hides.
        QImage grey = view.convertToFormat(QImage::Format_Grayscale8);
        if (!grey.reinterpretAsFormat(QImage::Format_Alpha8))
            return QImage();
        return grey;
    }
    if (image.forceOpaque)
        return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return view;
}

} // namespace CGDetail

namespace {

// Checks and setup shared by CGImageCreate and CGImageMaskCreate. The callers check bitsPerPixel
// first and afterwards fill in the format, and the colour space or mask flag.
CGImageRef MakeImage(std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                     std::size_t bitsPerPixel, std::size_t bytesPerRow, CGDataProviderRef provider,
                     bool interpolate)
{
    if (!provider || width == 0 || height == 0 || bitsPerComponent != 8 || width > 32767 ||
        height > 32767 || bytesPerRow < width * (bitsPerPixel / 8))
        return nullptr;
    // The last row needs only its pixels, not its padding: 10 by 4 pixels at 32 bits with 64-byte
    // rows need 64 * 3 + 40 = 232 bytes, not 256.
    if (CGDataProviderGetSize(provider) < bytesPerRow * (height - 1) + width * (bitsPerPixel / 8))
        return nullptr;
    auto* image = new CGImage;
    image->width = width;
    image->height = height;
    image->bitsPerComponent = bitsPerComponent;
    image->bitsPerPixel = bitsPerPixel;
    image->bytesPerRow = bytesPerRow;
    image->provider = CGDataProviderRetain(provider);
    image->interpolate = interpolate;
    return image;
}

} // namespace

CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                         std::size_t bitsPerPixel, std::size_t bytesPerRow, CGColorSpaceRef space,
                         CGBitmapInfo bitmapInfo, CGDataProviderRef provider, const CGFloat*,
                         bool shouldInterpolate, CGColorRenderingIntent)
{
    bool forceOpaque = false;
    const QImage::Format format = FormatFor(bitsPerPixel, space, bitmapInfo, &forceOpaque);
    if (format == QImage::Format_Invalid)
        return nullptr;
    CGImageRef image = MakeImage(width, height, bitsPerComponent, bitsPerPixel, bytesPerRow,
                                 provider, shouldInterpolate);
    if (!image)
        return nullptr;
    // Retained only once nothing can fail any more, so the early returns have nothing to undo.
    image->space = CGColorSpaceRetain(space);
    image->bitmapInfo = bitmapInfo;
    image->format = format;
    image->forceOpaque = forceOpaque;
    return image;
}

CGImageRef CGImageMaskCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                             std::size_t bitsPerPixel, std::size_t bytesPerRow,
                             CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate)
{
    if (bitsPerPixel != 8)
        return nullptr;
    CGImageRef image = MakeImage(width, height, bitsPerComponent, bitsPerPixel, bytesPerRow,
                                 provider, shouldInterpolate);
    if (!image)
        return nullptr;
    // The colour space stays null and the bitmap info 0. ImageView tests this flag before it looks
    // at the format.
    image->mask = true;
    image->format = QImage::Format_Alpha8;
    return image;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef source, CGRect rect)
{
    // Refuses infinite and NaN values, which covers CGRectNull, and bounds the rest so that the
    // conversion to whole pixels stays within int.
    if (!source || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height) ||
        std::fabs(rect.origin.x) > 1e6f || std::fabs(rect.origin.y) > 1e6f ||
        std::fabs(rect.size.width) > 1e6f || std::fabs(rect.size.height) > 1e6f)
        return nullptr;
    // Partly covered pixels are included: x 1.2 with width 2.5 spans 1.2 to 3.7 and becomes
    // columns 1 to 3. A negative width or height is normalised first.
    const QRect cut = QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height)
                          .normalized()
                          .toAlignedRect() &
                      QRect(0, 0, int(source->width), int(source->height));
    if (cut.isEmpty())
        return nullptr;
    auto* image = new CGImage;
    image->bitsPerComponent = source->bitsPerComponent;
    image->bitsPerPixel = source->bitsPerPixel;
    image->bytesPerRow = source->bytesPerRow;
    image->bitmapInfo = source->bitmapInfo;
    image->mask = source->mask;
    image->interpolate = source->interpolate;
    image->format = source->format;
    image->forceOpaque = source->forceOpaque;
    image->space = CGColorSpaceRetain(source->space);
    // The cut holds the provider, not the source image, so the source may be released first.
    image->provider = CGDataProviderRetain(source->provider);
    image->width = std::size_t(cut.width());
    image->height = std::size_t(cut.height());
    // Measured from the provider's first byte, so cuts of cuts add up. With 40-byte rows at 32
    // bits, a cut at (2, 3) adds 3 * 40 + 2 * 4 = 128. The row stride stays the source's, which
    // steps over the pixels outside the cut.
    image->offset = source->offset + std::size_t(cut.y()) * source->bytesPerRow +
                    std::size_t(cut.x()) * (source->bitsPerPixel / 8);
    return image;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    return Retain(image);
}

// Destroying the image also drops its references to the colour space and provider.
void CGImageRelease(CGImageRef image)
{
    Release(image);
}

std::size_t CGImageGetWidth(CGImageRef image)
{
    return image ? image->width : 0;
}

std::size_t CGImageGetHeight(CGImageRef image)
{
    return image ? image->height : 0;
}

std::size_t CGImageGetBitsPerComponent(CGImageRef image)
{
    return image ? image->bitsPerComponent : 0;
}

std::size_t CGImageGetBitsPerPixel(CGImageRef image)
{
    return image ? image->bitsPerPixel : 0;
}

// For a sub-image this is still the source's stride, which may be far more than its width needs.
std::size_t CGImageGetBytesPerRow(CGImageRef image)
{
    return image ? image->bytesPerRow : 0;
}

CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image)
{
    return image ? image->bitmapInfo : 0;
}

// Null gives the same answer as an image without alpha, so the result cannot tell them apart.
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image)
{
    return image ? CGImageAlphaInfo(image->bitmapInfo & kCGBitmapAlphaInfoMask) : kCGImageAlphaNone;
}

CGColorSpaceRef CGImageGetColorSpace(CGImageRef image)
{
    return image ? image->space : nullptr;
}

// For a sub-image this is the source's whole provider, whose first byte need not be the first
// pixel of the cut.
CGDataProviderRef CGImageGetDataProvider(CGImageRef image)
{
    return image ? image->provider : nullptr;
}

bool CGImageIsMask(CGImageRef image)
{
    return image && image->mask;
}

bool CGImageGetShouldInterpolate(CGImageRef image)
{
    return image && image->interpolate;
}
