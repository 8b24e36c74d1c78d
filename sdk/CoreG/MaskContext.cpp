/*
 * Builds 8-bit grey masks and changes them in two ways: fills, remaps and merges work on the bytes
 * described by MaskBytes, while MakeOpacity draws through the bitmap's own context. Most
 * operations first check that the mask is constructed and report if it is not. Free functions set
 * fill colours on a given context, and the PDF list turns clip-art indexes into bundle URLs.
 */
#include "CoreG/MaskContext.h"

#include "CoreG/ImageData.h"
#include "CoreG/MaskContextVerify.h"
#include "CoreFoundation/CFString.h"
#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGImage.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cstring>

namespace CoreGraphics {

namespace {

float Clamp01(float v)
{
    return CoreGeometry::T_clamped_value<float>::clamp(v);
}

} // namespace

// PDFList_Count depends on the single null at the end; names added before it are counted
// automatically.
const char* const MaskContext::s640x480PDFList[] = {
    "MaskLipsInc", "MaskPeaceSign", "MaskButterfly", "MaskMaleSign", "MaskFemaleSign", nullptr,
};

bool MaskContext::Construct(std::uint32_t inWidth, std::uint32_t inHeight)
{
    if (!MaskVerify(BitmapContext::Construct(inWidth, inHeight, BitmapType_Device_Greyscale)))
        return false;
    // A new mask is defined from the start: a reserved screen or a merge may read it before any
    // generator has written it.
    MaskKernels::Fill(MaskBytes(), 0);
    return true;
}

bool MaskContext::Construct(CGSize size)
{
    return Construct(SaturatingCast<std::uint32_t>(size.width),
                     SaturatingCast<std::uint32_t>(size.height));
}

bool MaskContext::SetMaskDimensions(CGSize size)
{
    if (IsConstructed()) {
        // An unchanged size also answers false, so the result alone does not tell it from a failed
        // rebuild.
        if (IsConstructedSize(size))
            return false;
        // The old mask goes before the new one is tried, so a failed rebuild does not bring it
        // back.
        Destruct();
    }
    return MaskVerify(Construct(size));
}

CGImageRef MaskContext::ConstructCGImage()
{
    if (!MaskVerify(IsConstructed()))
        return nullptr;
    // The provider shares the pixels' ownership, so the image stays valid after the mask goes.
    CGDataProviderRef provider = CreatePixelProvider();
    if (!MaskVerify(provider))
        return nullptr;
    // The null decode array leaves the sample values unmapped, and true allows interpolation when
    // the mask is drawn scaled.
    CGImageRef image =
        CGImageMaskCreate(Width(), Height(), 8, 8, RowBytes(), provider, nullptr, true);
    // The image keeps its own reference to the provider, so this one is dropped whether or not the
    // image was made.
    CGDataProviderRelease(provider);
    MaskVerify(image);
    return image;
}

CGImageRef MaskContext::AsNewGreyCGImage()
{
    // The base class is named because this class's override would return an image mask instead of
    // a grey image.
    return BitmapContext::ConstructCGImage();
}

bool MaskContext::MakeOpaque()
{
    return MakeOpaque(1.0f);
}

bool MaskContext::MakeOpaque(float opacity)
{
    if (!MaskVerify(IsConstructed()))
        return false;
    // The product is truncated: opacity 0.5 gives 127.5, stored as 127.
    MaskKernels::Fill(MaskBytes(),
                      SaturatingCastClamped<std::uint8_t>(Clamp01(opacity) * 255.0f, 0, 255));
    return true;
}

bool MaskContext::MakeTransparent()
{
    if (!MaskVerify(IsConstructed()))
        return false;
    MaskKernels::Fill(MaskBytes(), 0);
    return true;
}

bool MaskContext::MakeOpacity(float x)
{
    if (!MaskVerify(IsConstructed()))
        return false;
    CGContextRef context = GetCGContext();
    const MaskKernels::Plane plane = MaskBytes();
    // The saved state keeps the fill colour set here from leaking into later drawing.
    CGContextSaveGState(context);
    // x = 1 gives alpha 0 and leaves the bytes alone; x = 0 paints everything white. At x = 0.25 a
    // zero byte becomes about 0.75 × 0.75 × 255, or 143.
    SetFillColorOpacity(context, x);
    CGContextFillRect(context, CGRectMake(0, 0, static_cast<CGFloat>(plane.width),
                                          static_cast<CGFloat>(plane.height)));
    CGContextRestoreGState(context);
    return true;
}

bool MaskContext::RemapGreyValues(const std::uint16_t (&table)[256])
{
    if (!MaskVerify(IsConstructed()))
        return false;
    const MaskKernels::Plane plane = MaskBytes();
    for (std::int32_t y = 0; y < plane.height; ++y) {
        std::uint8_t* row = plane.Row(y);
        for (std::int32_t x = 0; x < plane.width; ++x)
            row[x] = static_cast<std::uint8_t>(table[row[x]] & 0xFFu);
    }
    return true;
}

void MaskContext::MakeBezierWavesMask(const MaskParams&) {}

bool MaskContext::SameDimensions(const MaskContext& other) const
{
    return MaskBytes().SameDimensions(other.MaskBytes());
}

bool MaskContext::Merge(const MaskContext& first, float firstOpacity, const MaskContext& second,
                        float secondOpacity, int op)
{
    // A mismatch with the first mask returns quietly, while one with the second is reported; both
    // are checked before anything is written.
    if (!SameDimensions(first))
        return false;
    const MaskContext& inMask2 = second;
    if (!MaskVerify(SameDimensions(inMask2)))
        return false;
    // An unknown operator is only logged: the kernel then fills the receiver with 0 and the merge
    // still returns true.
    if (op < MaskOperator_Max || op > MaskOperator_InverseB)
        CoreMachDebugLogNull("Unimplemented MaskOperator: %d\n", op);
    // Each pixel's operands are read before its result is written, so the receiver may also be one
    // of the inputs.
    MaskKernels::Merge(MaskBytes(), first.MaskBytes(), firstOpacity, second.MaskBytes(),
                       secondOpacity, op);
    return true;
}

bool MaskContext::Merge(const MaskContext& first, const MaskContext& second)
{
    return Merge(first, 1.0f, second, 1.0f, MaskOperator_Max);
}

int MaskContext::PDFList_Count()
{
    // Six slots less the null, less one to turn a count into a last index, gives 4. A loop over
    // the list must therefore include this value.
    return static_cast<int>(std::size(s640x480PDFList)) - 2;
}

CFURLRef MaskContext::PDFList_GetURL(int index)
{
    // Index -3 becomes 0 and 9 becomes 4, so the null terminator is not reached.
    const char* utf8_filename = s640x480PDFList[std::clamp(index, 0, PDFList_Count())];
    if (!MaskVerify(utf8_filename))
        return nullptr;
    return ImageData::ResourceURL(utf8_filename, CFSTR("pdf"));
}

void SetFillColorOpacity(CGContextRef context, float x)
{
    const float c = Clamp01(1.0f - x);
    CGContextSetRGBFillColor(context, c, c, c, c);
}

void SetFillColorOpaque(CGContextRef context)
{
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
}

void SetFillColorTransparent(CGContextRef context)
{
    CGContextSetRGBFillColor(context, 0, 0, 0, 0);
}

// Consumes the caller's reference, so the path must not be released again afterwards. The black
// fill colour stays set in the context.
void ContextFillAndReleasePath(CGContextRef context, CGPathRef path, float alpha)
{
    if (path == nullptr)
        return;
    CGContextSetGrayFillColor(context, 0, alpha);
    CGContextAddPath(context, path);
    // Filling also clears the context's current path, so the next call starts with an empty one.
    CGContextFillPath(context);
    CGPathRelease(path);
}

RGBColor maskColorQDFromNormalizedValue(float v)
{
    return MaskKernels::QDColorFromNormalizedValue(v);
}

MaskKernels::Plane MaskContext::MaskBytes() const
{
    if (!IsConstructed())
        return MaskKernels::Plane{};
    return MaskKernels::Plane{Bytes(), static_cast<std::int32_t>(RowBytes()),
                              static_cast<std::int32_t>(Width()),
                              static_cast<std::int32_t>(Height())};
}

} // namespace CoreGraphics
