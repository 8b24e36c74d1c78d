// Mask contexts: 8-bit grey bitmaps that say, pixel by pixel, how much of a layer shows (255
// shows it fully, 0 hides it; a mask value v in 0..1 is the byte v × 255), regenerated as one of
// the screen kinds (full-frame patterns) or shape kinds, and merged two into one by operator.
//
// Orientation: CoreGraphics drawing into a mask has its origin at the bottom-left (the last row
// in memory), y upward; QuickDraw drawing through the pixel-world alias and the generators that
// write bytes directly address row 0 as the first row in memory.
//
// A new mask is all 0 until a generator or a fill writes it. Every operation on a mask that is
// not constructed writes nothing (fills and merges report it). Main thread only.
#pragma once

#include "CoreG/BitmapContext.h"
#include "CoreG/MaskContextKernels.h"
#include "CoreG/MaskParams.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGContext.h"

#include <cstdint>

namespace CoreGraphics {

enum ContextMaskScreen : int {
    MaskScreen_None = 0,
    MaskScreen_OpArtCenterRays = 1,
    MaskScreen_OpArtCornerRays = 2,
    MaskScreen_OpArtSpiral = 3,
    MaskScreen_OpArtParabola = 4,
    MaskScreen_PerlinNoiseBlocks = 5,
    MaskScreen_PerlinNoiseDots = 6,
    MaskScreen_PerlinNoiseRows = 7,
    MaskScreen_PerlinNoiseColumns = 8,
    MaskScreen_GraphFunction1D = 9,
    MaskScreen_HorizontalFunction1D = 10,
    MaskScreen_VerticalFunction1D = 11,
    MaskScreen_RadialFunction1D = 12, // 12 to 15: radial types 0 to 3
    MaskScreen_HorizontalLines = 16,
    MaskScreen_VerticalLines = 17,
    MaskScreen_GridLines = 18,
    MaskScreen_Blocks = 19,
    // 20 clears the mask, as 0 does.
    MaskScreen_PerlinNoiseBlobs = 21,
    MaskScreen_Reserved = 22, // the mask keeps its bytes
};

enum ContextMaskShape : int {
    MaskShape_None = 0,
    MaskShape_Radial = 1,
    MaskShape_ConcentricCircles = 2,
    MaskShape_Circle = 3,
    MaskShape_Ellipse = 4,
    MaskShape_ConcentricEllipses = 5,
    MaskShape_Square = 6,
    MaskShape_RoundedSquare = 7,
    MaskShape_Rectangle = 8,
    MaskShape_RoundRect = 9,
    MaskShape_Polygon = 10,
    MaskShape_Heart = 11,
    MaskShape_Star = 12,
    MaskShape_Flower = 13,
    MaskShape_Pinwheel = 14,
    MaskShape_ClipArt = 15,
};

// With A the first mask's byte and B the second's, each times its opacity and truncated; the
// result is clamped to 0..255.
enum ContextMaskOperator : int {
    MaskOperator_Max = 0,                 // max(A, B)
    MaskOperator_Add = 1,                 // A + B
    MaskOperator_SubtractAFromB = 2,      // B − A
    MaskOperator_SubtractBFromA = 3,      // A − B
    MaskOperator_Intersect = 4,           // A + B − 255
    MaskOperator_IntersectToo = 5,        // the same as 4
    MaskOperator_InverseDifferenceAB = 6, // 255 + A − B
    MaskOperator_InverseDifferenceBA = 7, // 255 + B − A
    MaskOperator_A = 8,
    MaskOperator_InverseA = 9, // 255 − A
    MaskOperator_B = 10,
    MaskOperator_InverseB = 11, // 255 − B
};

class MaskContext : public BitmapContext {
public:
    using MaskParams = CoreGraphics::MaskParams;

    MaskContext() = default;
    ~MaskContext() override = default;
    MaskContext(const MaskContext&) = delete;
    MaskContext& operator=(const MaskContext&) = delete;

    // An 8-bit grey mask of that size, all 0. False (reported) when it cannot be made; the
    // size is truncated to whole pixels.
    bool Construct(std::uint32_t inWidth, std::uint32_t inHeight);
    bool Construct(CGSize size);

    // Rebuilds the mask at a new size (all 0). False, with the bytes kept, when it already has
    // that size; false (reported) when it cannot be made.
    bool SetMaskDimensions(CGSize size);

    // A new image mask over the mask's own bytes (caller releases, before the mask goes); null,
    // reported, when it cannot be made.
    CGImageRef ConstructCGImage() override;
    // The plain grey image of the same bytes.
    CGImageRef AsNewGreyCGImage();

    // Every byte 255, trunc(opacity × 255), or 0. False (reported) when not constructed.
    bool MakeOpaque();
    bool MakeOpaque(float opacity);
    bool MakeTransparent();
    // Grey c at alpha c over the present bytes, c = clamp01(1 − x).
    bool MakeOpacity(float x);
    // Every byte b becomes the low 8 bits of table[b].
    bool RemapGreyValues(const std::uint16_t (&table)[256]);

    // Regenerates the whole mask as a screen kind (ContextMaskScreen; above 22 clears it).
    void MakeMaskScreen(int screen, const MaskParams& params);
    // Regenerates the whole mask as a shape kind (ContextMaskShape; above 15 clears it).
    void MakeMaskShape(int shape, const MaskParams& params);
    // Draws nothing.
    void MakeBezierWavesMask(const MaskParams& params);

    // The receiver's bytes from two masks of its size, merged by operator (an operator outside
    // 0..11 gives 0). False, with the receiver unchanged, when either mask has another size.
    bool Merge(const MaskContext& first, float firstOpacity, const MaskContext& second,
               float secondOpacity, int op);
    bool Merge(const MaskContext& first, const MaskContext& second);

    bool SameDimensions(const MaskContext& other) const;

    // The mask's bytes for readers outside the drawing kernel: row y (0 = the first row in
    // memory) starts at base + y × rowBytes. An empty plane when not constructed. The bytes
    // stay where they are until the mask is resized or destructed.
    MaskKernels::Plane MaskBytes() const;

    // The clip-art list: the index of its last entry (4), and the bundle URL of entry `index`
    // (clamped to 0..4) with the extension "pdf" (caller releases; null, reported, when missing).
    static int PDFList_Count();
    static CFURLRef PDFList_GetURL(int index);
    // The resource names of the list, null-terminated.
    static const char* const s640x480PDFList[];

private:
    void MakeOpArtRays(const MaskParams& params, bool corner);
    void MakePerlinGridScreen(int screen, const MaskParams& params);
    void MakeFunctionScreen(int screen, const MaskParams& params);
    void MakeRadialMask(float angleRadians, float scale, float b, bool invert);
    void MakeConcentricShapesMask(CGContextRef context, const CoreGeometry::rect_2D& box,
                                  const MaskParams& params, bool square);
    void MakeRoundRectMask(CGContextRef context, const CoreGeometry::rect_2D& box, float p1);
};

// Fill colours of a context: (c, c, c, c) with c = clamp01(1 − x); opaque white; transparent.
void SetFillColorOpacity(CGContextRef context, float x);
void SetFillColorOpaque(CGContextRef context);
void SetFillColorTransparent(CGContextRef context);
// Fills the path in black at `alpha` and releases it; a null path does nothing.
void ContextFillAndReleasePath(CGContextRef context, CGPathRef path, float alpha);
// The QuickDraw colour of a mask value (see MaskKernels::QDColorFromNormalizedValue).
RGBColor maskColorQDFromNormalizedValue(float v);

} // namespace CoreGraphics
