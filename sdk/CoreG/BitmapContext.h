// Pixel memory that is at once a drawing context (origin at the bottom-left, the last row in
// memory) and a QuickDraw pixel world alias (row 0 first), so that both kinds of drawing, and
// direct byte writes, reach the same bytes.
#pragma once

#include "CoreG/CoreGraphicsContext.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "QClasses/QGWorld.h"

#include <cstdint>
#include <memory>

namespace CoreGraphics {

enum BitmapType : int {
    BitmapType_None = 0,
    BitmapType_Device_Greyscale = 1, // 1 byte per pixel, device grey
    BitmapType_Device_ARGB = 2,      // the native word 0xAARRGGBB, premultiplied
    BitmapType_Device_XRGB = 3,      // the word 0xFFRRGGBB (top byte skipped)
    BitmapType_Device_RGBX = 4,      // the bytes R, G, B, X
};

class BitmapContext : public Context {
public:
    BitmapContext() = default;
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;
    // Destructs. A derived class that overrides DeleteImageData must call Destruct in its own
    // destructor, while its override can still run.
    virtual ~BitmapContext();

    // Builds the pixels, the context and the pixel-world alias for width x height of `type`.
    // Row bytes are channels x width; a larger `rowBytes` is used, a smaller one is reported and
    // ignored. A bitmap already constructed is destructed first. False (reported) when a step
    // fails; Destruct then clears what was built.
    bool Construct(std::uint32_t width, std::uint32_t height, int type, std::uint32_t rowBytes = 0);
    // Releases the context, the alias, the colour space and this object's hold on the pixels,
    // then clears every field. Harmless twice.
    void Destruct();

    bool IsConstructed() const
    {
        return mImageWidth && mImageHeight && mContext && mImageDataBytes;
    }
    bool IsConstructedSize(const CGSize& size) const;

    // A new image over the pixels (no copy; the caller releases it). The image holds the pixel
    // memory too, so it stays valid after Destruct; later drawing into the bitmap shows through.
    virtual CGImageRef ConstructCGImage();

    // The first byte of `row` (0 = first row in memory); null outside 0 .. height - 1.
    std::uint8_t* QDGetStartOfScanline(std::int32_t row) const;

    // The bilinear grey sample at (width x nx, height x ny), times `scale`, truncated, low 8 bits.
    std::uint8_t SafeGetPixel_BilinearInterpolatedSampleGrey(float nx, float ny, float scale) const;

    // Fills the bitmap with blocks of Perlin noise of `cell` pixels (clamped to 1..64) scaled by
    // `amount`; the value's low 8 bits are stored, so negative noise wraps into high bytes.
    void FillPerlinNoise(int cell, float amount);

    // A new image of the crop (measured from the bottom-left) reading the pixels in place; the
    // whole bitmap gives ConstructCGImage. A crop not wholly inside the bitmap gives null.
    CGImageRef GetCroppedImageRef(const CGRect& crop);

    // Draws the bitmap's image into `rect` of `context`.
    void Draw(CGContextRef context, const CGRect& rect);

    int GetBitmapType() const { return mImageType; }
    std::uint32_t Width() const { return mImageWidth; }
    std::uint32_t Height() const { return mImageHeight; }
    std::uint32_t RowBytes() const { return mImageRowBytes; }
    std::uint32_t DataSize() const { return mImageDataSize; }
    std::uint32_t Channels() const { return mImageChannels; }
    std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(mImageDataBytes); }
    QGWorld& GetGWorld() { return mGWorld; }
    const QGWorld& GetGWorld() const { return mGWorld; }

protected:
    // Pixel memory; the base uses the C heap. Bytes that outlive Destruct (held by images) are
    // released with OrphanedImageDataReleaser(), which must not depend on this object.
    virtual void* CreateImageData(std::uint32_t size);
    virtual void DeleteImageData(void* bytes);
    virtual void (*OrphanedImageDataReleaser() const)(void*);
    virtual bool ConstructGWorld();

    // A data provider over the whole pixel memory that shares its ownership (for images made by
    // ConstructCGImage and its overrides). Null when not constructed.
    CGDataProviderRef CreatePixelProvider() const;

    int mImageType = BitmapType_None;
    std::uint32_t mImageWidth = 0;
    std::uint32_t mImageHeight = 0;
    std::uint32_t mImageBitsPerPixel = 0;
    std::uint32_t mImageChannels = 0;
    std::uint32_t mImageRowBytes = 0;
    std::uint32_t mImageDataSize = 0;
    std::uint32_t mImageBitmapInfo = 0;
    CGColorSpaceRef mImageColorspace = nullptr;
    QGWorld mGWorld;
    void* mImageDataBytes = nullptr;

private:
    struct PixelHold;
    std::shared_ptr<PixelHold> mPixelHold;
};

} // namespace CoreGraphics
