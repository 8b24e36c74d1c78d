// Shapes whose picture is the processed camera picture itself: the whole picture in every cell
// from a pyramid level suited to the cell (ShapePixMapMipMap), or the part of the full picture
// that lies under each cell, so that the cells reassemble it as tiles (ShapePixMapSubImage).
//
// Neither owns pixels: every picture drawn is the caller's PixMap or an alias over it, and must
// outlive the shape. Main thread only.
#pragma once

#include "CoreG/ShapeBase.h"
#include "QClasses/QGWorld.h"
#include "QClasses/QRect.h"
#include "CoreX/CoreMachDebug.h"

#include <memory>

// Draws a PixMap, with its alpha, centred on the origin at the shape's size. The picture fades
// with the draw's opacity times its fill alpha; the stroke is not used.
class ShapePixMapBase : public CoreGraphics::ShapeBase {
public:
    // The picture for one draw; null when there is none.
    virtual PixMap** GetPixMapHandle(const DrawWith& drawWith) const = 0;
    virtual QClasses::QSize GetPixMapSizePixels() const = 0;
    virtual void DrawPixMapAtZeroZero(CGContextRef in_context, const DrawWith& drawWith,
                                      PixMap** hPixMap) const;

    bool HighQuality() const { return mHighQuality; }

protected:
    ShapePixMapBase() = default;

    // (0, 0, pixel width, pixel height).
    CoreGeometry::rect_2D GetNaturalBoundsSelf() const override;
    CGAffineTransform GetIdentityMatrixSelf(const CGAffineTransform& t) const override;
    CGAffineTransform GetRotationMatrixSelf(const CGAffineTransform& t,
                                            float degrees) const override;
    void DrawSelfAtZeroZero(CGContextRef in_context, const DrawWith& drawWith) override;

    // Interpolation quality high (3) instead of default (0).
    bool mHighQuality = false;
    // Flip the picture vertically and rotate the other way.
    bool mFlip = false;
};

// The whole picture in every cell, from the smallest pyramid level still more than four times the
// cell in both directions; a draw that enlarges the shape steps towards full resolution.
class ShapePixMapMipMap : public ShapePixMapBase {
public:
    enum MipMapLevel : int { MipMapLevel_0 = 0, MipMapLevel_1, MipMapLevel_2, MipMapLevel_3 };

    // The type is ShapeType_MipMapPixMap; the levels are full, half, quarter and eighth
    // resolution, not owned.
    struct Constructor : Shape::Constructor {
        bool fHigherQuality = false;
        PixMap** mPixMapLevel[4] = {nullptr, nullptr, nullptr, nullptr};
    };

    ShapePixMapMipMap() = default;

    PixMap** GetPixMapHandle(const DrawWith& drawWith) const override;
    // Level 0's size; (0, 0) without it.
    QClasses::QSize GetPixMapSizePixels() const override;

    // The level chosen at construction, for the shape's own size.
    int ChosenLevel() const { return mChosenLevel; }

protected:
    // `constructor` must be a ShapePixMapMipMap::Constructor.
    bool ConstructSelf(const Shape::Constructor& constructor) override;
    bool IsConstructedSelf() const override;

private:
    PixMap** mPixMapLevel[4] = {nullptr, nullptr, nullptr, nullptr};
    int mChosenLevel = 0;
};

// The part of the full-resolution picture under each cell. The picture is stored bottom-up, so
// rows are counted from the bottom of its memory.
class ShapePixMapSubImage : public ShapePixMapBase {
public:
    // The base record: type ShapeType_PixMapSubImage, the full picture in its PixMap handle, and
    // the high-quality flag in mFlag.
    using Constructor = Shape::Constructor;

    ShapePixMapSubImage() = default;
    ~ShapePixMapSubImage() override;

    // Cuts the part of the picture under `cell` (placed in the draw's layout rect), then draws it.
    void Draw(CGContextRef in_context, const DrawWith& drawWith,
              const CoreGeometry::rect_2D& cell) override;

    PixMap** GetPixMapHandle(const DrawWith& drawWith) const override;
    // The size of the part cut for the last draw; (0, 0) before any.
    QClasses::QSize GetPixMapSizePixels() const override;

    // Aliases the sample over the part of the picture under `cell`, both taken relative to
    // `layout`. A cell larger than the shape's size in both directions is first shrunk to it,
    // centred. Rows and columns are clamped to the picture. False (reported) without a sample.
    bool CreateSubImage(const CoreGeometry::rect_2D& cell, const CoreGeometry::rect_2D& layout);

protected:
    bool ConstructSelf(const Shape::Constructor& constructor) override;
    bool IsConstructedSelf() const override;
    // (0, 0, shape width, shape height).
    CoreGeometry::rect_2D GetNaturalBoundsSelf() const override;

private:
    CoreGeometry::size_2D mCellSize;
    QGWorld mGWorld;
    QGWorld mGWorldSample;
};

// Builds a T from its constructor record and constructs it. A failed construction is reported and
// the shape is still returned; it then draws nothing. The caller owns the result.
template <typename T>
std::unique_ptr<T> ShapeAbstractClassFactory(const typename T::Constructor& inConstructor)
{
    std::unique_ptr<T> resultShape = std::make_unique<T>();
    CoreX::Detail::VerifyCheck(
        resultShape->Construct(static_cast<const CoreGraphics::Shape::Constructor&>(inConstructor)),
        __func__, __FILE__, __LINE__,
        " code : resultShape->Construct((const Shape::Constructor&)inConstructor)");
    return resultShape;
}
