/*
 * Covers a rect with a grid of one repeated shape and lets masks vary it from cell to cell.
 * DrawWithExtentsSelf runs DrawOrGetExtents twice, first to measure the grid and then to draw it
 * from an origin that centres it; the second pass hands the cells to DrawCell, which applies
 * repeats and modulation slots before the shape draws. LayoutForType gives the steps and
 * ShapeFromGenShapeType the shape, both chosen by mGenShapeType. Slots hold only the address of a
 * mask, so masks have to be set before the draw and outlive it.
 */
#include "engine/LayerGenOpArt.h"

#include "engine/QPixMappier.h"
#include "engine/ShapePixMap.h"

#include "CoreG/ShapeBase.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cmath>

using CoreGeometry::color_4D;
using CoreGeometry::point_2D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using CoreGraphics::Shape;
using CoreGraphics::ShapeType;

const float LayerGenOpArt::sStandardScaleAmount = 2.0f;

namespace {

enum Slot : unsigned long {
    kSizeX = 1,
    kSizeY = 2,
    kSizeXY = 3,
    kPolarAngle = 4,
    kPolarRadius = 5,
    kPositionX = 6,
    kPositionY = 7,
    kPositionXY = 8,
    kFillOpacity = 9,
    kFillBrightness = 10,
    kStrokeWidth = 11,
    kStrokeOpacity = 12,
    kStrokeBrightness = 13,
    kRotation = 14,
    kStencilDraw = 15,
    kStencilEcho = 16,
    kStencilModulation = 17,
    kSlotCount = 18,
};

constexpr float kRadiansPerDegree = 0.017453292f;

bool Verify(bool ok, const char* function, int line, const char* expression)
{
    return CoreX::Detail::VerifyCheck(ok, function, __FILE__, line, expression);
}

float Clamp01(float x)
{
    // NaN fails the comparison and gives 0.
    return x > 0 ? std::min(x, 1.0f) : 0.0f;
}

rect_2D CentredOn(const point_2D& centre, const size_2D& size)
{
    return rect_2D(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width,
                   size.height);
}

// A brightness modulation: the colour's chroma kept, its luma replaced by 1 - value.
void SetBrightness(color_4D& colour, float value)
{
    // For a grey the weights of Cr and of Cb each add up to 0, so all three channels become (1 -
    // value) * 1.164: a value of 1 gives 0 and a value of 0 gives 1.164. The results are not
    // clamped here.
    const float Y = (1 - value) * 1.164f;
    const float r = colour.red;
    const float g = colour.green;
    const float b = colour.blue;
    const float Cr = 0.439f * r - 0.368f * g - 0.071f * b;
    const float Cb = -0.148f * r - 0.291f * g + 0.439f * b;
    colour.red = Y + 1.596f * Cr;
    colour.green = Y - 0.813f * Cr - 0.391f * Cb;
    colour.blue = Y + 2.018f * Cb;
}

bool IsFinite(const rect_2D& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

ShapeType VectorShapeForType(GenShapeType type)
{
    switch (type) {
    case 1:
    case 2:
        return CoreGraphics::ShapeType_Circle;
    case 3:
        return CoreGraphics::ShapeType_Ellipse;
    case 4:
        return CoreGraphics::ShapeType_Arc;
    case 5:
    case 6:
        return CoreGraphics::ShapeType_Square;
    case 7:
        return CoreGraphics::ShapeType_Rectangle;
    case 8:
    case 9:
        return CoreGraphics::ShapeType_RoundSquare;
    case 10:
        return CoreGraphics::ShapeType_RoundRectangle;
    case 11:
    case 21:
        return CoreGraphics::ShapeType_LineHorizontal;
    case 12:
        return CoreGraphics::ShapeType_Hexagon_Flat;
    case 13:
        return CoreGraphics::ShapeType_Hexagon_Pointy;
    case 14:
        return CoreGraphics::ShapeType_BezierHeart;
    case 15:
        return CoreGraphics::ShapeType_Equilateral_Star;
    case 16:
        return CoreGraphics::ShapeType_Equilateral_Polygon;
    case 17:
        return CoreGraphics::ShapeType_Flower;
    case 18:
        return CoreGraphics::ShapeType_Equilateral_Pinwheel;
    case 19:
        return CoreGraphics::ShapeType_Spiral;
    case 20:
        return CoreGraphics::ShapeType_Squiral;
    case 22:
        return CoreGraphics::ShapeType_LineVertical;
    // Types 23 to 28 do not get this far, since ShapeFromGenShapeType builds them from pixel maps;
    // any other number yields no shape.
    default:
        return CoreGraphics::ShapeType_None;
    }
}

// The column and row steps, the shape's size before the inset and the odd-row offset of a type.
struct CellLayout {
    float columnStep = 0;
    float rowStep = 0;
    float width = 0;
    float height = 0;
    float oddRowOffset = 0;
};

CellLayout LayoutForType(GenShapeType type, float cw, float ch0, float m, float sf, float sw,
                         float p, float innerWidth, float innerHeight, float n)
{
    // Half the tangent of 60 degrees is about 0.866. With cw = 100, rows 86.6 apart and odd rows
    // moved by 50 put neighbouring centres 100 apart in every direction, since 50² + 86.6² is
    // about 100².
    const float hexRow = 0.5f * std::tan(static_cast<float>(M_PI / 3)) * cw;
    switch (type) {
    case 1:
    case 5:
    case 8:
        return {cw, cw / m, sf * cw, sf * cw, 0};
    case 2:
    case 17:
        return {cw, hexRow, sf * cw, sf * hexRow, cw / 2};
    case 3:
    case 7:
    case 10:
    case 23:
    case 28:
        return {cw, ch0, sf * cw, sf * ch0, 0};
    case 4:
        return {0.75f * cw, 0.75f * cw, sf * 0.75f * cw, sf * 0.75f * cw, 0.375f * cw};
    case 6:
    case 9:
    case 12:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
        return {cw, cw / m, sf * cw, sf * cw / m, cw / 2};
    case 11: {
        // The rows follow the stroke width and not the column width: sw = 2 and p = 1.5 put them 5
        // apart.
        const float row = sw * (1 + p);
        return {cw, row, sf * cw, sf * row, cw / 2};
    }
    case 13:
        return {cw, m * cw, sf * cw, sf * m * cw, cw / 2};
    case 21:
        // A single column of bars, two steps per count: n = 5 over an inner height of 100 gives a
        // step of 10, and sf = 0.5 fills half of it. Type 22 does the same with columns.
        return {innerWidth, innerHeight / (2 * n), innerWidth, sf * innerHeight / (2 * n), 0};
    case 22:
        return {innerWidth / (2 * n), innerHeight, sf * innerWidth / (2 * n), innerHeight, 0};
    case 24:
        return {cw, ch0, sf * cw, sf * ch0, cw / 2};
    case 25:
        // The steps are shorter than the shape at full size: with cw = 100 and sf = 1, shapes 100
        // wide stand 75 apart and overlap by 25.
        return {0.75f * cw, 0.75f * cw, sf * cw, sf * cw, 0};
    case 26:
        return {innerWidth, ch0, innerWidth, sf * ch0, 0};
    case 27:
        return {cw, innerHeight, sf * cw, innerHeight, 0};
    default:
        // Steps of 0 make DrawOrGetExtents lay out no cells.
        return {};
    }
}

} // namespace

LayerGenOpArt::LayerGenOpArt()
{
    ClearModulators();
}

void LayerGenOpArt::ClearModulators()
{
    for (ModulationSlot& slot : mModulation)
        slot = ModulationSlot();
}

void LayerGenOpArt::SetModulationForType(unsigned long slot, int op, const LayerGenOpArtMask& mask,
                                         const Amount& amount)
{
    if (!Verify(slot < kSlotCount, __func__, __LINE__, " code : slot < kSlotCount"))
        return;
    mModulation[slot].mask = &mask;
    mModulation[slot].op = op;
    mModulation[slot].amount = amount;
}

float LayerGenOpArt::NormalModulationAmountForType(unsigned long slot) const
{
    // The bound is tested before the array is read, so a slot out of range is treated like one
    // without a mask: reported, and answered with 0.5.
    const LayerGenOpArtMask* modulationMask = slot < kSlotCount ? mModulation[slot].mask : nullptr;
    if (!CoreVerify(modulationMask))
        return 0.5f;
    return Clamp01(mModulation[slot].amount);
}

float LayerGenOpArt::NormalModulationForType(unsigned long slot, point_2D p, float factor) const
{
    const LayerGenOpArtMask* modulationMask = slot < kSlotCount ? mModulation[slot].mask : nullptr;
    if (!CoreVerify(modulationMask))
        return 0.5f;
    float sample = modulationMask->NormalSampleAtNormalCoord(p.AsCGPoint(), mModulation[slot].op);
    // A factor of 0 returns the plain sample and leaves the amount out. Otherwise a sample of 0.4
    // with amount 0.5 and factor 2 stays 0.4, while 0.8 with amount 1 and factor 2 gives 1.6 and
    // is clamped to 1.
    if (factor != 0)
        sample *= factor * mModulation[slot].amount;
    return Clamp01(sample);
}

bool LayerGenOpArt::StencilTriggers(unsigned long slot, point_2D p) const
{
    if (!IsModulationActive(slot))
        return false;
    const ModulationSlot& s = mModulation[slot];
    const float sample = Clamp01(s.mask->NormalSampleAtNormalCoord(p.AsCGPoint(), s.op));
    // With amount 0.5, a sample of 0.5 gives 0.5 and triggers, while 0.4 does not. An amount below
    // about 0.25 never triggers, even for a sample of 1.
    return 2 * Clamp01(s.amount) * sample >= 0.4999f;
}

std::unique_ptr<Shape> LayerGenOpArt::ShapeFromGenShapeType(const size_2D& inSize) const
{
    const GenShapeType type = mGenShapeType;
    if (type == 23 || type == 24) {
        if (!CoreVerify(mMipMaps))
            return nullptr;
        PixMap** mipMaps[4] = {nullptr, nullptr, nullptr, nullptr};
        if (!CoreVerify(QPixMappier_GetMipMaps(*mMipMaps, mipMaps)))
            return nullptr;
        ShapePixMapMipMap::Constructor constructor;
        static_cast<Shape::Constructor&>(constructor) =
            Shape::Constructor(CoreGraphics::ShapeType_MipMapPixMap, inSize, &mObjectParam);
        constructor.fHigherQuality = mRenderHighQuality;
        for (int i = 0; i < 4; ++i)
            constructor.mPixMapLevel[i] = mipMaps[i];
        return ShapeAbstractClassFactory<ShapePixMapMipMap>(constructor);
    }
    if (type >= 25 && type <= 28) {
        if (!CoreVerify(mMipMaps) || !CoreVerify(mMipMaps->mFullResolution))
            return nullptr;
        // The picture goes into a local copy, so mObjectParam keeps its own mPixMap.
        Shape::ObjectParam param = mObjectParam;
        param.mPixMap = mMipMaps->mFullResolution;
        Shape::Constructor constructor(CoreGraphics::ShapeType_PixMapSubImage, inSize, &param);
        constructor.mFlag = mRenderHighQuality ? 1 : 0;
        return ShapeAbstractClassFactory<ShapePixMapSubImage>(constructor);
    }
    const ShapeType shapeType = VectorShapeForType(type);
    // Ends quietly, without a report; DrawOrGetExtents then keeps its ratio at 1 and draws no
    // cell.
    if (shapeType == CoreGraphics::ShapeType_None)
        return nullptr;
    std::unique_ptr<Shape> constructShape =
        Shape::ClassFactory(Shape::Constructor(shapeType, inSize, &mObjectParam));
    Verify(constructShape != nullptr, __func__, __LINE__,
           " code : constructShape = "
           "Shape::ClassFactory(Shape::Constructor(ShapeType_Circle,inSize,&mObjectParam))");
    return constructShape;
}

bool LayerGenOpArt::DrawWithExtentsSelf(CGContextRef in_context, const rect_2D& surfaceRect)
{
    if (mGenShapeType == 0)
        return true;
    // Starts at zero because the measuring pass leaves it untouched when it returns early.
    size_2D extents(0, 0);
    rect_2D layout = surfaceRect;
    DrawOrGetExtents(in_context, surfaceRect, layout, &extents);
    // If the surface starts at 0 and is 100 wide, cells running from 5 to 85 measure 90, the near
    // margin counted in. The shift is (100 - 90) / 2 = 5, so they run from 10 to 90 with equal
    // margins.
    layout.origin.x += (surfaceRect.size.width - extents.width) * 0.5f;
    layout.origin.y += (surfaceRect.size.height - extents.height) * 0.5f;
    return DrawOrGetExtents(in_context, surfaceRect, layout, nullptr);
}

bool LayerGenOpArt::DrawOrGetExtents(CGContextRef in_context, const rect_2D& layerRect,
                                     const rect_2D& R, size_2D* extents)
{
    // No columns lay out nothing (a count of 0 would otherwise make one infinite cell).
    if (mCount <= 0 || !IsFinite(R))
        return true;
    const bool drawing = extents == nullptr;
    const GenShapeType type = mGenShapeType;
    const float n = static_cast<float>(mCount);
    const float sf = mSize * 0.01f;
    const float aspect = R.size.width / R.size.height;

    // The stroke size is a fraction of a column: a width of 300, 10 columns and 0.1 give a stroke
    // of 3.
    float sw = R.size.width / n * mStrokeSize;
    if (type >= 23 && type <= 27)
        sw = 0;
    // An invisible stroke takes no room from the shapes.
    const float inset = mStrokeColor.alpha > 0 ? sw : 0.0f;
    if (drawing) {
        CGContextSetRGBFillColor(in_context, mFillColor.red, mFillColor.green, mFillColor.blue,
                                 mFillColor.alpha);
        CGContextSetRGBStrokeColor(in_context, mStrokeColor.red, mStrokeColor.green,
                                   mStrokeColor.blue, mStrokeColor.alpha);
        CGContextSetLineWidth(in_context, sw);
    }
    const float innerWidth = R.size.width - inset;
    const float innerHeight = R.size.height - inset;
    const float cw = innerWidth / n;
    const float ch0 = cw / aspect;

    Shape::DrawWith base;
    base.mRect = R;
    base.mScale = mScale;
    base.mOpacity = mOpacity;
    base.mFillColor = mFillColor;
    base.mStrokeWidth = inset;
    base.mStrokeColor = mStrokeColor;
    base.mRotation = mObjectAngle + ((type == 23 || type == 24) ? mHalftoneAngle : 0.0f);
    base.mDrawScaleX = 1;
    base.mDrawScaleY = 1;

    // Width over height of the shape's bounds at unit size, used by some types to fit the row
    // step: a shape twice as wide as tall gives 2 and rows half a column apart. If the bounds have
    // no height, m is infinite or NaN, and the step and size tests below leave the types that use
    // it without cells.
    float m = 1;
    if (std::unique_ptr<Shape> unitShape = ShapeFromGenShapeType(size_2D(1, 1))) {
        const rect_2D unitRect(0, 0, 1, 1);
        rect_2D unitBounds;
        if (Verify(unitShape->GetBoundingBox(base, unitRect, unitBounds), __func__, __LINE__,
                   " code : unitShape->GetBoundingBox(drawWith, unitRect, unitBounds )"))
            m = std::fabs(unitBounds.size.width) / std::fabs(unitBounds.size.height);
    }

    const CellLayout layout =
        LayoutForType(type, cw, ch0, m, sf, sw, mObjectParam.mParam[0], innerWidth, innerHeight, n);
    if (type == 21 || type == 22)
        CGContextSetLineCap(in_context, kCGLineCapSquare);
    // A stroke lies half outside the outline on each side, so taking one stroke width off keeps
    // its outer edge within the layout's size.
    const size_2D shapeSize(layout.width - inset, layout.height - inset);
    std::unique_ptr<Shape> shape = ShapeFromGenShapeType(shapeSize);

    float lowX = R.origin.x + R.size.width;
    float lowY = R.origin.y + R.size.height;
    float highX = 0;
    float highY = 0;
    // Steps of at least kMinimumCellStep bound the number of cells; a shape size that is not a
    // number could never pass the edges, so it lays out nothing.
    const bool finiteShape = std::isfinite(shapeSize.width) && std::isfinite(shapeSize.height);
    if (layout.columnStep > 0 && layout.rowStep > 0 && finiteShape) {
        const float columnStep = std::max(layout.columnStep, kMinimumCellStep);
        const float rowStep = std::max(layout.rowStep, kMinimumCellStep);
        const float right = R.origin.x + R.size.width;
        const float top = R.origin.y + R.size.height;
        // Centres the shape in its step. The offset is negative when the shape is the larger: a
        // step of 75 and a shape of 100 give -12.5.
        const float dx = columnStep != shapeSize.width ? (columnStep - shapeSize.width) / 2 : 0;
        const float dy = rowStep != shapeSize.height ? (rowStep - shapeSize.height) / 2 : 0;
        float y = R.origin.y + inset;
        float x = R.origin.x + inset;
        int row = 0;
        // The first cell is laid out even when it passes an edge, so a shape larger than the
        // surface still appears once. Later cells must fit entirely: one beyond the right ends its
        // row, and a row beyond the top ends the grid.
        bool first = true;
        for (;;) {
            const float shapeY = y + dy;
            const bool rowBeyondTop = shapeY + shapeSize.height > top;
            if (!first && rowBeyondTop)
                break;
            for (;;) {
                const rect_2D cell(x + dx, shapeY, shapeSize.width, shapeSize.height);
                const bool beyondRight = cell.origin.x + cell.size.width > right;
                if (!first && beyondRight)
                    break;
                first = false;
                if (drawing) {
                    if (shape)
                        DrawCell(in_context, *shape, base, layerRect, cell);
                } else {
                    lowX = std::min(lowX, cell.origin.x);
                    lowY = std::min(lowY, cell.origin.y);
                    highX = std::max(highX, cell.origin.x + cell.size.width);
                    highY = std::max(highY, cell.origin.y + cell.size.height);
                }
                x += columnStep;
                if (beyondRight)
                    break;
            }
            y += rowStep;
            if (rowBeyondTop)
                break;
            ++row;
            // Odd rows start shifted for the types with a brick or honeycomb pattern; each row
            // starts afresh from the left edge, so the shift does not add up.
            x = R.origin.x + inset + ((row & 1) != 0 ? layout.oddRowOffset : 0.0f);
        }
    }
    // The far edge of the cells plus their near margin, both measured from R's origin, which is
    // the form DrawWithExtentsSelf needs for centring.
    if (!drawing) {
        *extents =
            size_2D(highX - R.origin.x + lowX - R.origin.x, highY - R.origin.y + lowY - R.origin.y);
    }
    return true;
}

void LayerGenOpArt::DrawCell(CGContextRef in_context, Shape& shape, const Shape::DrawWith& base,
                             const rect_2D& L, const rect_2D& cell) const
{
    // Maps a point to fractions of the layer rect, not of the shifted layout, so masks stay fixed
    // to the surface: in (-100, -50, 200, 100) the point (0, 0) becomes (0.5, 0.5).
    const auto normalised = [&L](const point_2D& p) {
        return point_2D((p.x - L.origin.x) / L.size.width, (p.y - L.origin.y) / L.size.height);
    };
    const point_2D centre = normalised(cell.CenterOf());
    // The stencils read the cell centre, so they agree for every echo of the cell.
    const bool stencilDraw = StencilTriggers(kStencilDraw, centre);
    const bool stencilEcho = StencilTriggers(kStencilEcho, centre);
    const bool stencilModulation = StencilTriggers(kStencilModulation, centre);
    const auto* shapeBase = dynamic_cast<const CoreGraphics::ShapeBase*>(&shape);
    const auto active = [this](unsigned long slot) { return IsModulationActive(slot); };

    // Echo 0 is always visited; then echoes up to the repeat count while not stopped.
    bool stop = mRepeats.mStop;
    // A repeat count of 3 gives four passes, 0 to 3, because the test stands after the drawing.
    for (int j = 0;; ++j) {
        if (!stencilDraw) {
            rect_2D rect = cell;
            if (!stencilModulation && active(kSizeXY)) {
                const float v = NormalModulationForType(kSizeXY, centre, 1);
                // The amount acts twice, here and inside v. Amount 1 and sample 0.5 give v = 0.5
                // and k = 1, the shape's own size; amount 0.5 and the same sample give v = 0.25
                // and k = 0.75. This comes before Iterate, so echoes start from the resized rect.
                const float k = 2 * Clamp01(mModulation[kSizeXY].amount) * (1 - v);
                rect = CentredOn(cell.CenterOf(), size_2D(shape.GetShapeSize().width * k,
                                                          shape.GetShapeSize().height * k));
            }
            // A fresh copy for each echo keeps colour, stroke and rotation changes from piling up
            // from one echo to the next.
            Shape::DrawWith with = base;
            // A triggered echo stencil leaves the rect as it is and ends the loop after this one
            // drawing.
            if (stencilEcho)
                stop = true;
            else
                rect = mRepeats.Iterate(j, rect, shapeBase, with);

            if (!stencilModulation) {
                // Taken after Iterate and before the moves below, so each echo reads the masks at
                // its own centre and all slots of one echo read the same point.
                const point_2D p = normalised(rect.CenterOf());
                const auto single = [&](unsigned long slot) {
                    return NormalModulationForType(slot, p, 1);
                };
                const auto doubled = [&](unsigned long slot) {
                    return NormalModulationForType(slot, p, sStandardScaleAmount);
                };
                if (active(kSizeX) || active(kSizeY)) {
                    // The factor runs from 0.5 to 1.5; with amount 1 a sample of 0.25 gives 0.5 +
                    // 0.5 = 1 and keeps the size.
                    const float fw = active(kSizeX) ? doubled(kSizeX) + 0.5f : 1.0f;
                    const float fh = active(kSizeY) ? doubled(kSizeY) + 0.5f : 1.0f;
                    const point_2D c = rect.CenterOf();
                    rect_2D scaled = rect.ScaledBy(size_2D(fw, fh));
                    if (shapeBase != nullptr)
                        scaled = shapeBase->LegacySizeMapHack(scaled);
                    // Only the size of the scaled rect is used, so the shape stays on its centre
                    // whatever origin the calls above return.
                    rect = CentredOn(c, scaled.size);
                }
                if (active(kFillBrightness))
                    SetBrightness(with.mFillColor, single(kFillBrightness));
                // The mask replaces the colour's own alpha, whereas the stroke width below is
                // multiplied and so cannot grow beyond its base.
                if (active(kFillOpacity))
                    with.mFillColor.alpha = doubled(kFillOpacity);
                if (active(kStrokeOpacity))
                    with.mStrokeColor.alpha = doubled(kStrokeOpacity);
                if (active(kStrokeWidth))
                    with.mStrokeWidth *= doubled(kStrokeWidth);
                if (active(kStrokeBrightness))
                    SetBrightness(with.mStrokeColor, single(kStrokeBrightness));
                // Added to the rotation already set: amount 1 and a sample of 0.25 give 0.5, a
                // turn of 180 degrees.
                if (active(kRotation))
                    with.mRotation += 360 * doubled(kRotation);
                if (active(kPositionXY)) {
                    const float v = single(kPositionXY);
                    // A v of 0.5 leaves the shape in place, 0 moves it back by 1.5 times its size
                    // and 1 forward by as much. Both axes use the same v, so it moves along its
                    // diagonal.
                    rect.origin.x += (3 * v - 1.5f) * rect.size.width;
                    rect.origin.y += (3 * v - 1.5f) * rect.size.height;
                }
                if (active(kPolarAngle) || active(kPolarRadius)) {
                    // An inactive partner counts as the neutral 0.5, quietly.
                    const float a = active(kPolarAngle) ? single(kPolarAngle) : 0.5f;
                    const float q = active(kPolarRadius) ? single(kPolarRadius) : 0.5f;
                    // The distance grows either side of 0.5: a 10 by 10 shape moves 5 for q = 0.25
                    // as for 0.75. The angle alone moves nothing, since q is then 0.5. An a of 0.5
                    // points along +y and 0.75 along +x.
                    const float r = std::fabs((q - 0.5f) * (rect.size.width + rect.size.height));
                    if (r > 0) {
                        const float angle = (360 * a - 180) * kRadiansPerDegree;
                        rect.origin.x += r * std::sin(angle);
                        rect.origin.y += r * std::cos(angle);
                    }
                }
                if (active(kPositionX) || active(kPositionY)) {
                    // Factor 3 with amount 1 turns a sample of 0.1 into a shift of 0.3 widths, and
                    // samples from a third upward reach the limit of one full width.
                    const float vx =
                        active(kPositionX) ? NormalModulationForType(kPositionX, p, 3) : 0.5f;
                    const float vy =
                        active(kPositionY) ? NormalModulationForType(kPositionY, p, 3) : 0.5f;
                    rect.origin.x += vx * rect.size.width;
                    rect.origin.y += vy * rect.size.height;
                }
            }
            shape.Draw(in_context, with, rect);
        }
        if (stop || j >= mRepeats.mRepeatCount)
            break;
    }
}
