/*
 * Builds one block of pixel memory and puts a Core Graphics bitmap context and a QuickDraw alias
 * over it, so both draw into the same bytes. Construct must succeed before drawing, sampling or
 * image making; Destruct takes everything down and also runs at the start of Construct and in the
 * destructor. Images made here read the live pixels without a copy and share ownership of the
 * memory, so they can outlive the bitmap. Cropping and drawing go through the virtual
 * ConstructCGImage, so an override serves them too.
 */
#include "CoreG/BitmapContext.h"

#include "CoreG/PerlinNoise.h"
#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SaturatingCast.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace CoreGraphics {

// The pixel memory, shared by the bitmap and the images made over it. Whoever lets go last
// frees it: the bitmap through DeleteImageData, or an image through the orphan releaser.
struct BitmapContext::PixelHold {
    void* bytes = nullptr;
    // Null while the bitmap itself is to free the pixels. Destruct sets it only when images still
    // share the hold; without it the destructor below frees nothing, so the bytes are not freed
    // twice.
    void (*release)(void*) = nullptr;
    ~PixelHold()
    {
        if (release && bytes)
            release(bytes);
    }
};

BitmapContext::~BitmapContext()
{
    Destruct();
}

// Each step stores its result at once, and a failure returns with the earlier results in place. Go
// by the return value, not by IsConstructed, which is already true when only the alias fails.
bool BitmapContext::Construct(std::uint32_t width, std::uint32_t height, int type,
                              std::uint32_t rowBytes)
{
    // Constructing over a constructed bitmap must not leak its pixels, context or alias.
    Destruct();
    mImageType = type;
    mImageWidth = width;
    mImageHeight = height;
    switch (type) {
    case BitmapType_Device_Greyscale:
        mImageChannels = 1;
        mImageColorspace = CGColorSpaceCreateDeviceGray();
        mImageBitmapInfo = kCGImageAlphaNone;
        break;
    case BitmapType_Device_ARGB:
        mImageChannels = 4;
        mImageColorspace = CGColorSpaceCreateDeviceRGB();
        mImageBitmapInfo = kCGImageAlphaPremultipliedFirst;
        break;
    case BitmapType_Device_XRGB:
        mImageChannels = 4;
        mImageColorspace = CGColorSpaceCreateDeviceRGB();
        mImageBitmapInfo = kCGImageAlphaNoneSkipFirst;
        break;
    case BitmapType_Device_RGBX:
        mImageChannels = 4;
        mImageColorspace = CGColorSpaceCreateDeviceRGB();
        mImageBitmapInfo = kCGImageAlphaNoneSkipLast;
        break;
    default:
        return false;
    }
    mImageBitsPerPixel = 8 * mImageChannels;
    // Worked out in 64 bits, since 4 channels x a width of 1073741824 would wrap to 0 in 32 bits
    // and pass as a tiny row.
    const std::uint64_t minimumRow = std::uint64_t(mImageChannels) * width;
    if (minimumRow > std::numeric_limits<std::uint32_t>::max())
        return CoreVerify(minimumRow <= std::numeric_limits<std::uint32_t>::max());
    mImageRowBytes = std::uint32_t(minimumRow);
    const std::uint32_t inUseRowBytes = rowBytes;
    // For ARGB at width 100 the least row is 400 bytes: a request of 416 is used and leaves 16
    // bytes of padding per row; a request of 300 is reported and 400 stays.
    if (inUseRowBytes != 0 && CoreVerify(inUseRowBytes >= mImageRowBytes))
        mImageRowBytes = inUseRowBytes;
    // 416 bytes x 50 rows gives 20800. A height of 0 gives 0 and is refused, as is a total too
    // large for the 32-bit size field.
    const std::uint64_t size = std::uint64_t(mImageRowBytes) * height;
    if (!CoreVerify(size > 0 && size <= std::numeric_limits<std::uint32_t>::max()))
        return false;
    mImageDataSize = std::uint32_t(size);
    mImageDataBytes = CreateImageData(mImageDataSize);
    if (!CoreVerify(mImageDataBytes))
        return false;
    mPixelHold = std::make_shared<PixelHold>();
    mPixelHold->bytes = mImageDataBytes;
    mContext = CGBitmapContextCreate(mImageDataBytes, width, height, 8, mImageRowBytes,
                                     mImageColorspace, mImageBitmapInfo);
    if (!CoreVerify(mContext))
        return false;
    if (!CoreVerify(ConstructGWorld()))
        return false;
    return true;
}

void BitmapContext::Destruct()
{
    // The context and the alias both point into the pixels, so they go before the memory does.
    CGContextRelease(mContext);
    mContext = nullptr;
    mGWorld.Destruct();
    CGColorSpaceRelease(mImageColorspace);
    mImageColorspace = nullptr;
    if (mPixelHold) {
        // A count of 1 means no image shares the hold, so the bytes go back through the virtual
        // DeleteImageData. With one image alive the count is 2: the releaser is set, and the last
        // holder to go frees the memory, perhaps long after this object is gone.
        if (mPixelHold.use_count() == 1)
            DeleteImageData(mPixelHold->bytes);
        else
            mPixelHold->release = OrphanedImageDataReleaser(); // images still read the pixels
        mPixelHold.reset();
    } else if (mImageDataBytes) {
        DeleteImageData(mImageDataBytes);
    }
    mImageDataBytes = nullptr;
    mImageType = BitmapType_None;
    mImageWidth = mImageHeight = 0;
    mImageBitsPerPixel = mImageChannels = 0;
    mImageRowBytes = mImageDataSize = 0;
    mImageBitmapInfo = 0;
}

bool BitmapContext::IsConstructedSize(const CGSize& size) const
{
    return IsConstructed() && CGFloat(mImageWidth) == size.width &&
           CGFloat(mImageHeight) == size.height;
}

// malloc does not clear the bytes. An override needs matching overrides of DeleteImageData and
// OrphanedImageDataReleaser, because either may end up freeing the block.
void* BitmapContext::CreateImageData(std::uint32_t size)
{
    return std::malloc(size);
}

void BitmapContext::DeleteImageData(void* bytes)
{
    std::free(bytes);
}

void (*BitmapContext::OrphanedImageDataReleaser() const)(void*)
{
    return &std::free;
}

bool BitmapContext::ConstructGWorld()
{
    // Point keeps signed 16-bit coordinates, vertical first, so a side of 32768 would not fit the
    // casts below.
    if (mImageWidth > 32767 || mImageHeight > 32767)
        return false;
    const Point size{SInt16(mImageHeight), SInt16(mImageWidth)};
    // Only the ARGB type is drawn through its alias; the others alias as 8-bit grey.
    const OSType format =
        mImageType == BitmapType_Device_ARGB ? k32ARGBPixelFormat : k8IndexedGrayPixelFormat;
    return CoreVerify(mGWorld.ConstructAlias(static_cast<char*>(mImageDataBytes),
                                             SInt32(mImageRowBytes), size, format));
}

CGDataProviderRef BitmapContext::CreatePixelProvider() const
{
    if (!mPixelHold)
        return nullptr;
    // The provider takes a plain pointer, so it gets a heap-made shared_ptr of its own. That
    // raises the count Destruct looks at; the callback deletes it when the provider goes, which
    // may free the pixels.
    auto* hold = new std::shared_ptr<PixelHold>(mPixelHold);
    return CGDataProviderCreateWithData(hold, mImageDataBytes, mImageDataSize,
                                        [](void* info, const void*, std::size_t) {
                                            delete static_cast<std::shared_ptr<PixelHold>*>(info);
                                        });
}

CGImageRef BitmapContext::ConstructCGImage()
{
    CGDataProviderRef provider = CreatePixelProvider();
    if (!CoreVerify(provider))
        return nullptr;
    CGImageRef image = CGImageCreate(mImageWidth, mImageHeight, 8, mImageBitsPerPixel,
                                     mImageRowBytes, mImageColorspace, mImageBitmapInfo, provider,
                                     nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    CoreVerify(image);
    return image;
}

std::uint8_t* BitmapContext::QDGetStartOfScanline(std::int32_t row) const
{
    if (!mImageDataBytes || row < 0 || std::uint32_t(row) >= mImageHeight)
        return nullptr;
    return Bytes() + std::size_t(row) * mImageRowBytes;
}

std::uint8_t BitmapContext::SafeGetPixel_BilinearInterpolatedSampleGrey(float nx, float ny,
                                                                        float scale) const
{
    if (!mGWorld.IsConstructed())
        return 0;
    const std::uint32_t sample = QPixMap_SafeGetPixel_BilinearInterpolatedSampleGrey(
        mGWorld.GetPixMapHandle(), double(mImageWidth) * nx, double(mImageHeight) * ny);
    const float scaled = float(std::uint16_t(sample)) * scale;
    // A grey of 200 at scale 1.5 gives 300, and its low 8 bits are 44: results past 255 wrap, they
    // do not stop at white.
    return std::uint8_t(SaturatingCast<std::int32_t>(scaled) & 0xFF);
}

void BitmapContext::FillPerlinNoise(int cell, float amount)
{
    const bool grey = mImageType == BitmapType_Device_Greyscale;
    const bool word = mImageType == BitmapType_Device_ARGB ||
                      mImageType == BitmapType_Device_XRGB || mImageType == BitmapType_Device_RGBX;
    if (!grey && !word) {
        CoreVerify(false);
        return;
    }
    cell = cell < 1 ? 1 : (cell > 64 ? 64 : cell);
    const CoreGeometry::PerlinNoise& noise = CoreGeometry::PerlinNoise::Singleton();
    const std::uint32_t rows = mImageHeight & 0xFFFF, columns = mImageWidth & 0xFFFF;
    const float width = float(mImageWidth), height = float(mImageHeight);
    const std::uint32_t step = std::uint32_t(cell);
    const std::size_t rowBytes = grey ? columns : std::size_t(columns) * 4;
    // The noise is sampled at each cell's corner, so a cell is one value: each value is worked
    // out once per band of `cell` rows, written along its run of columns, and the band's first
    // row is copied down the rest.
    for (std::uint32_t top = 0; top < rows; top += step) {
        std::uint8_t* first = Bytes() + std::size_t(top) * mImageRowBytes;
        const float cornerY = float(top);
        for (std::uint32_t left = 0; left < columns; left += step) {
            const float cornerX = float(left);
            // The bitmap spans 256 noise units on each axis whatever its size: at width 512,
            // column 8 samples at 4. A noise value of 0.5 with amount 1 gives 127.5, stored as
            // 127.
            const float v =
                noise.Noise2(cornerX / width * 256.0f, cornerY / height * 256.0f) * amount * 255.0f;
            // Only the low 8 bits are kept: negative noise wraps (-1 becomes 255).
            const std::uint32_t byte = std::uint32_t(SaturatingCast<std::int32_t>(v)) & 0xFF;
            const std::uint32_t end = std::min(columns, left + step);
            if (grey) {
                std::memset(first + left, int(byte), end - left);
            } else {
                const std::uint32_t word = PixelARGB::Make(255, byte, byte, byte);
                for (std::uint32_t x = left; x < end; ++x)
                    PixelARGB::StoreAt(first, std::int32_t(x), word);
            }
        }
        // The last band is cut at the edge: with 10 rows and cells of 4 it starts at row 8 and
        // copies only into row 9.
        const std::uint32_t bottom = std::min(rows, top + step);
        for (std::uint32_t y = top + 1; y < bottom; ++y)
            std::memcpy(Bytes() + std::size_t(y) * mImageRowBytes, first, rowBytes);
    }
}

CGImageRef BitmapContext::GetCroppedImageRef(const CGRect& crop)
{
    if (!CoreVerify(IsConstructed()))
        return nullptr;
    const float w = float(mImageWidth), h = float(mImageHeight);
    if (crop.origin.x == 0 && crop.origin.y == 0 && crop.size.width == w && crop.size.height == h)
        return ConstructCGImage();
    const std::int64_t x = SaturatingCast<std::int64_t>(crop.origin.x);
    const std::int64_t y = SaturatingCast<std::int64_t>(crop.origin.y);
    const std::int64_t cw = SaturatingCast<std::int64_t>(crop.size.width);
    const std::int64_t ch = SaturatingCast<std::int64_t>(crop.size.height);
    // Only crops wholly inside the bitmap are served.
    if (x < 0 || y < 0 || cw <= 0 || ch <= 0 || x + cw > std::int64_t(mImageWidth) ||
        y + ch > std::int64_t(mImageHeight))
        return nullptr;
    // The crop counts rows up from the bottom, the image down from the first row in memory: in a
    // bitmap 100 high, a crop at y 10 with height 30 starts at row 100 - 40 = 60.
    const std::int64_t firstRow = std::int64_t(mImageHeight) - (ch + y);
    CGImageRef whole = ConstructCGImage();
    CGImageRef part = CGImageCreateWithImageInRect(
        whole, CGRectMake(CGFloat(x), CGFloat(firstRow), CGFloat(cw), CGFloat(ch)));
    // The cropped image keeps its own reference to the whole one, so the pixels stay held after
    // this release.
    CGImageRelease(whole);
    return part;
}

void BitmapContext::Draw(CGContextRef context, const CGRect& rect)
{
    if (!CoreVerify(IsConstructed()) || !CoreVerify(context))
        return;
    CGImageRef image = ConstructCGImage();
    if (!CoreVerify(image))
        return;
    CGContextDrawImage(context, rect, image);
    CGImageRelease(image);
}

} // namespace CoreGraphics
