// A picture held as pixels: meshed (not planar) samples of 8 or 16 bits, rows of bytesPerRow.
//
// Pixel memory is either the representation's own (allocated zeroed, or a decoded QImage) or the
// caller's, which must outlive the representation and is never freed by it. Layouts:
// - 32 bits per pixel: the pixel is the native word whose channels, from the high byte down, are
//   the samples in order (the platform's "bytes in memory order"). With 4 samples and
//   NSAlphaFirstBitmapFormat that is 0xAARRGGBB, the word of QuickTime/PixelARGB.h and of
//   QImage::Format_ARGB32; without it 0xRRGGBBAA. With 3 samples the unused channel is first
//   (alpha-first format) or last.
// - any other pixel size: the samples are bytes in memory order (24-bit R, G, B; 8-bit grey).
// Main thread only.
#pragma once

#include "AppKit/NSData.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSImageRep.h"
#include "CoreGraphics/CGImage.h"

#include <memory>
#include <string>
#include <vector>

using NSBitmapFormat = NSUInteger;
enum : NSBitmapFormat {
    NSAlphaFirstBitmapFormat = 1 << 0,
    NSAlphaNonpremultipliedBitmapFormat = 1 << 1,
    NSFloatingPointSamplesBitmapFormat = 1 << 2,
};

// The file formats a representation encodes itself into.
using NSBitmapImageFileType = NSUInteger;
enum : NSBitmapImageFileType {
    NSTIFFFileType = 0,
    NSBMPFileType = 1,
    NSGIFFileType = 2,
    NSJPEGFileType = 3,
    NSPNGFileType = 4,
    NSJPEG2000FileType = 5,
};

// The encoding properties, one field per property key. A negative compression factor is unset.
struct NSBitmapImageRepProperties {
    // NSImageCompressionFactor: JPEG quality, 0 (smallest) to 1 (best), clamped.
    float compressionFactor = -1.0f;
    // NSImageInterlaced: Adam7 for PNG. Not written by this encoder: a request for it gives no
    // data rather than a file that is silently different.
    bool interlaced = false;
};

class NSBitmapImageRep : public NSImageRep {
public:
    // An empty representation: no pixels, every count 0. initWithBitmapDataPlanes gives it some.
    NSBitmapImageRep() = default;
    ~NSBitmapImageRep() override;

    // Describes width x height pixels. With `planes` null (or its first entry null) the
    // representation allocates bytesPerRow x height zeroed bytes of its own; otherwise it
    // describes planes[0], which the caller keeps alive. bitsPerPixel 0 means bitsPerSample x
    // samplesPerPixel, bytesPerRow 0 the shortest row. The size in points becomes the pixel
    // size. False, leaving the representation as it was, for sizes of 0 or less, samples other
    // than 8 or 16 bits, 1 to 5 samples, alpha without a second sample, planar data, pixels
    // narrower than their samples, rows shorter than a row of pixels, or no memory.
    [[nodiscard]] bool initWithBitmapDataPlanes(unsigned char* const* planes, NSInteger width,
                                                NSInteger height, NSInteger bitsPerSample,
                                                NSInteger samplesPerPixel, bool hasAlpha,
                                                bool isPlanar, const char* colorSpaceName,
                                                NSBitmapFormat bitmapFormat, NSInteger bytesPerRow,
                                                NSInteger bitsPerPixel);

    // Describes a copy of the image's pixels, laid out as imageRepWithData describes. False,
    // leaving the representation as it was, for a null or unreadable image.
    [[nodiscard]] bool initWithCGImage(CGImageRef image);

    // Describes a copy of the pixels that the view whose focus is locked (NSView lockFocus)
    // shows inside `rect` (the view's bounds coordinates): premultiplied, alpha-first 32-bit
    // words, one pixel per device pixel. False, leaving the representation as it was, when no
    // focus is locked or the rect misses the view.
    [[nodiscard]] bool initWithFocusedViewRect(NSRect rect);

    // A representation of a decoded picture (PNG, JPEG, TIFF and the other formats Qt reads),
    // holding its own pixels: 8-bit grey stays one byte per pixel, pictures with alpha become
    // alpha-first, not premultiplied 32-bit words, the others 24-bit R, G, B. Null when the data
    // is not a picture. (AppKit/NSBitmapImageRepQt.h makes one of a QImage.)
    static std::shared_ptr<NSBitmapImageRep> imageRepWithData(const NSData& data);

    NSInteger bitsPerSample() const override { return mBitsPerSample; }
    bool hasAlpha() const override { return mHasAlpha; }
    NSInteger samplesPerPixel() const { return mSamplesPerPixel; }
    bool isPlanar() const { return false; }
    NSInteger bitsPerPixel() const { return mBitsPerPixel; }
    NSInteger bytesPerRow() const { return mBytesPerRow; }
    NSBitmapFormat bitmapFormat() const { return mBitmapFormat; }
    const std::string& colorSpaceName() const { return mColorSpaceName; }
    // The first byte of the pixels; null for an empty representation.
    unsigned char* bitmapData() const { return mBitmapData; }

    // The pixels as a TIFF file; empty when they cannot be encoded.
    NSData TIFFRepresentation() const;

    // The pixels encoded as a file of `type`: TIFF as TIFFRepresentation; JPEG at the
    // compression factor (0.75 when unset), transparent pixels flattened onto opaque black, as
    // JPEG keeps no alpha; PNG with its alpha, not interlaced, at zlib level
    // kPNGCompressionLevel. Empty for another type, an interlaced PNG, or pixels that cannot be
    // encoded.
    NSData representationUsingType(NSBitmapImageFileType type,
                                   const NSBitmapImageRepProperties& properties) const;

    // The zlib level of PNG files (1, the fastest): a snapshot burst writes a frame at camera
    // rate, and the few percent a higher level saves are not worth several times the time.
    static constexpr int kPNGCompressionLevel = 1;

    bool drawInRect(CGContextRef context, NSRect rect) const override;

private:
    unsigned char* mBitmapData = nullptr;
    NSInteger mBitsPerSample = 0;
    NSInteger mSamplesPerPixel = 0;
    NSInteger mBitsPerPixel = 0;
    NSInteger mBytesPerRow = 0;
    NSBitmapFormat mBitmapFormat = 0;
    bool mHasAlpha = false;
    std::string mColorSpaceName;
    // The representation's own pixels, when it has them.
    std::vector<unsigned char> mOwned;
};
