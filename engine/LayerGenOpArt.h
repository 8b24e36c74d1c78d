// The op-art shape generator: a grid of one shape laid over the layer, its cell steps and odd-row
// offset chosen by the generator shape type; each cell drawn again as echoes (ShapeRepeats) and
// modulated by up to 17 masks sampled at the cell (size, position, rotation, colours, opacities,
// stroke, or stencilled out). The grid is measured first and then drawn centred in the layer.
//
// Generator shape types: 0 draws nothing; 1-22 vector shapes; 23, 24 the camera picture from the
// pixel processor's pyramid in every cell; 25-28 the part of the camera picture under each cell.
// Modulation slots 1-17: size x, size y, size, polar angle, polar radius, position x, position y,
// position, fill opacity, fill brightness, stroke width, stroke opacity, stroke brightness,
// rotation, stencil draw, stencil echo, stencil modulation. Slot 0 is not used.
//
// Built for one draw, like every layer. Masks and the pixel processor belong to the caller and
// must outlive the draw. Main thread only.
#pragma once

#include "engine/Layer.h"
#include "engine/LayerGenOpArtMask.h"
#include "engine/ShapeRepeats.h"

#include "CoreG/Shape.h"

#include <iterator>
#include <memory>

class QPixMappier;

using GenShapeType = int;

class LayerGenOpArt : public LayerBase {
public:
    // The factor of the doubled modulations.
    static const float sStandardScaleAmount;
    // The smallest column and row step the cell walk takes, in pixels: a tiny stroke size or size
    // cannot make the number of cells explode (at most 4 cells per square pixel of the layout).
    static constexpr float kMinimumCellStep = 0.5f;

    using Amount = CoreGeometry::T_normal_value<CoreGeometry::T_clamped_value<float>>;

    LayerGenOpArt();

    // Measures, then draws the grid centred in the rect. True at once for type 0.
    bool DrawWithExtentsSelf(CGContextRef in_context,
                             const CoreGeometry::rect_2D& surfaceRect) override;
    // With `extents` given, measures the grid laid out in `layoutRect` and draws nothing; without,
    // draws it. `layerRect` is the rect masks are sampled over. Always true; a count of 0 or less
    // lays out nothing.
    bool DrawOrGetExtents(CGContextRef in_context, const CoreGeometry::rect_2D& layerRect,
                          const CoreGeometry::rect_2D& layoutRect, CoreGeometry::size_2D* extents);

    // Every slot: no mask, operator 0, amount 0.5.
    void ClearModulators();
    // Slot 1..17 modulates its property by `mask` (kept by address) merged with `op`.
    void SetModulationForType(unsigned long slot, int op, const LayerGenOpArtMask& mask,
                              const Amount& amount);
    // The slot's amount; 0.5 with a report for an empty slot.
    float NormalModulationAmountForType(unsigned long slot) const;
    // The slot's mask at the normalised point p, times factor x amount when factor is not 0,
    // clamped to 0..1; 0.5 with a report for an empty slot.
    float NormalModulationForType(unsigned long slot, CoreGeometry::point_2D p, float factor) const;
    // A mask is set and the operator is not -2. Asked for each echo of each cell.
    bool IsModulationActive(unsigned long slot) const
    {
        return slot < std::size(mModulation) && mModulation[slot].mask != nullptr &&
               mModulation[slot].op != -2;
    }

    // The picture types (above 22), which need the live camera.
    static bool RequiresLiveCameraInput(GenShapeType type) { return type > 22; }
    // The shape of the current type at `inSize`; null (reported) when it cannot be built, or for
    // a type without a shape.
    std::unique_ptr<CoreGraphics::Shape>
    ShapeFromGenShapeType(const CoreGeometry::size_2D& inSize) const;

    GenShapeType mGenShapeType = 0;
    CoreGeometry::color_4D mStrokeColor{0, 0, 0, 1};
    CoreGeometry::color_4D mFillColor{0, 0, 0, 1};
    float mSize = 100;      // percent of the cell
    float mStrokeSize = 0;  // fraction of one column width
    int mCount = 1;         // columns across the layout
    float mObjectAngle = 0; // degrees
    CoreGraphics::Shape::ObjectParam mObjectParam;
    float mHalftoneAngle = 0; // degrees; added for types 23 and 24
    QPixMappier* mMipMaps = nullptr;
    ShapeRepeats mRepeats{0};

    struct ModulationSlot {
        const LayerGenOpArtMask* mask = nullptr;
        int op = 0;
        Amount amount{0.5f};
    };
    ModulationSlot mModulation[18];

private:
    void DrawCell(CGContextRef in_context, CoreGraphics::Shape& shape,
                  const CoreGraphics::Shape::DrawWith& base, const CoreGeometry::rect_2D& layerRect,
                  const CoreGeometry::rect_2D& cell) const;
    bool StencilTriggers(unsigned long slot, CoreGeometry::point_2D p) const;
};
