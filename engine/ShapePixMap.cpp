/*
 * Draws pixel maps as Core Graphics shapes, using either one of four supplied levels or a cut from
 * a single picture. DrawSelfAtZeroZero asks the derived class for a handle through GetPixMapHandle
 * and passes it to DrawPixMapAtZeroZero, which skips a null one. The mip-map shape settles on a
 * level in ConstructSelf and refines it per draw without changing its state. The sub-image shape
 * replaces mGWorldSample for each cell, so the cut has to come before the handle and size queries
 * that read it.
 */
#include "engine/ShapePixMap.h"

#include "QClasses/QPixMapCoreGraphics.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>

using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;

namespace {

constexpr float kCoreGraphicsAngleMultiper = -1.0f;

// Returns the outcome as well as passing on the expression text, so a caller can branch on a check
// or merely report it and carry on.
bool Verify(bool ok, const char* function, int line, const char* expression)
{
    return CoreX::Detail::VerifyCheck(ok, function, __FILE__, line, expression);
}

} // namespace

// ---- ShapePixMapBase ----

void ShapePixMapBase::DrawPixMapAtZeroZero(CGContextRef in_context, const DrawWith& drawWith,
                                           PixMap** hPixMap) const
{
    if (hPixMap == nullptr)
        return;
    float alpha = drawWith.mOpacity * drawWith.mFillColor.alpha;
    if (!(alpha > 0)) // NaN as well
        return;
    // Opacity times fill alpha may exceed 1, for example 2.0 x 0.75 = 1.5, which is held at 1.
    alpha = std::min(alpha, 1.0f);
    // The alpha and interpolation set below must not leak into later drawing. A failed draw is
    // only reported, so control still reaches the matching restore.
    CGContextSaveGState(in_context);
    CGContextSetAlpha(in_context, alpha);
    CGContextSetInterpolationQuality(in_context,
                                     mHighQuality ? kCGInterpolationHigh : kCGInterpolationDefault);
    // Half the size is subtracted on each axis to centre the picture: a 100 x 50 shape gives the
    // rectangle (-50, -25, 100, 50).
    const CGRect imageRect = CGRectMake(-mShapeSize.width / 2, -mShapeSize.height / 2,
                                        mShapeSize.width, mShapeSize.height);
    Verify(QPixMap_DrawCGContext(hPixMap, in_context, imageRect, true), __func__, __LINE__,
           " code : QPixMap_DrawCGContext(hPixMap, in_context, imageRect, true)");
    CGContextRestoreGState(in_context);
}

rect_2D ShapePixMapBase::GetNaturalBoundsSelf() const
{
    const QClasses::QSize size = GetPixMapSizePixels();
    return rect_2D(0, 0, size.width, size.height);
}

CGAffineTransform ShapePixMapBase::GetIdentityMatrixSelf(const CGAffineTransform& t) const
{
    return mFlip ? CGAffineTransformScale(t, 1, -1) : t;
}

// Mirroring one axis reverses the sense of a rotation, so the angle is negated exactly when
// GetIdentityMatrixSelf flips; the two must stay in step.
CGAffineTransform ShapePixMapBase::GetRotationMatrixSelf(const CGAffineTransform& t,
                                                         float degrees) const
{
    return ShapeBase::GetRotationMatrixSelf(t,
                                            degrees * (mFlip ? kCoreGraphicsAngleMultiper : 1.0f));
}

void ShapePixMapBase::DrawSelfAtZeroZero(CGContextRef in_context, const DrawWith& drawWith)
{
    DrawPixMapAtZeroZero(in_context, drawWith, GetPixMapHandle(drawWith));
}

// ---- ShapePixMapMipMap ----

bool ShapePixMapMipMap::ConstructSelf(const Shape::Constructor& inConstructor)
{
    // The cast is unchecked: given a plain base record, the reads below would run past its end.
    const auto& constructSelf = static_cast<const Constructor&>(inConstructor);
    for (int i = 0; i < 4; ++i) {
        // The assignment is made inside the checked expression, so a null level is stored as well
        // as reported, and the loop goes on to the next one.
        Verify((mPixMapLevel[i] = constructSelf.mPixMapLevel[i]) != nullptr, __func__, __LINE__,
               " code : mPixMapLevel[i]=constructSelf.mPixMapLevel[i]");
    }
    mHighQuality = constructSelf.fHigherQuality;
    // This choice stands when the shape is not larger than 1 in both directions or when no level
    // passes the size test.
    mChosenLevel = mHighQuality ? MipMapLevel_0 : MipMapLevel_1;
    // The smallest level still more than four times the shape in both directions.
    if (mShapeSize.width > 1 && mShapeSize.height > 1) {
        // There is no break, so the last passing level wins, which is the smallest only if the
        // levels run from large to small. With levels of 1920x1080, 960x540, 480x270 and 240x135,
        // a 50x50 shape needs more than 200 both ways: level 2 passes, level 3 fails on height,
        // and 2 is chosen.
        for (int i = 0; i < 4; ++i) {
            if (mPixMapLevel[i] == nullptr)
                continue;
            const Rect& bounds = (*mPixMapLevel[i])->bounds;
            const float width = static_cast<float>(bounds.right - bounds.left);
            const float height = static_cast<float>(bounds.bottom - bounds.top);
            if (width > 4 * mShapeSize.width && height > 4 * mShapeSize.height)
                mChosenLevel = i;
        }
    }
    return IsConstructed();
}

bool ShapePixMapMipMap::IsConstructedSelf() const
{
    if (mShapeType == CoreGraphics::ShapeType_None)
        return false;
    // One zero dimension is accepted; only a size of zero in both is refused.
    if (mShapeSize.width == 0 && mShapeSize.height == 0)
        return false;
    // Levels 1 to 3 are required only when level 0 is present; without it the type and size checks
    // alone decide.
    if (mPixMapLevel[0] != nullptr)
        return mPixMapLevel[1] != nullptr && mPixMapLevel[2] != nullptr &&
               mPixMapLevel[3] != nullptr;
    return true;
}

QClasses::QSize ShapePixMapMipMap::GetPixMapSizePixels() const
{
    if (mPixMapLevel[0] == nullptr)
        return QClasses::QSize(0, 0);
    const Rect& bounds = (*mPixMapLevel[0])->bounds;
    return QClasses::QSize(static_cast<SInt16>(bounds.right - bounds.left),
                           static_cast<SInt16>(bounds.bottom - bounds.top));
}

PixMap** ShapePixMapMipMap::GetPixMapHandle(const DrawWith& drawWith) const
{
    if (!Verify(mChosenLevel >= 0 && mChosenLevel <= 3, __func__, __LINE__, " code : false"))
        return nullptr;
    // The draw's own enlargement of the shape: each threshold passed takes one level finer.
    const float sx = drawWith.mDrawScaleX * drawWith.mScale.width;
    const float sy = drawWith.mDrawScaleY * drawWith.mScale.height;
    int mipMapIndex = mChosenLevel;
    // Either axis is enough to pass a threshold. From level 3, a scale of 2.5 passes 1 and 2 and
    // gives level 1; from level 1, a scale of 3.5 gives -2, which the clamp below turns into 0.
    for (const float threshold : {1.0f, 2.0f, 3.0f}) {
        if (sx > threshold || sy > threshold)
            --mipMapIndex;
    }
    mipMapIndex = std::clamp(mipMapIndex, 0, 3);
    PixMap** hPixMap = mPixMapLevel[mipMapIndex];
    // A missing level is reported but still returned as null, and DrawPixMapAtZeroZero then draws
    // nothing; no other level is tried.
    Verify(hPixMap != nullptr, __func__, __LINE__, " code : hPixMap = mPixMapLevel[mipMapIndex]");
    return hPixMap;
}

// ---- ShapePixMapSubImage ----

ShapePixMapSubImage::~ShapePixMapSubImage()
{
    // The sample is an alias built over mGWorld, so it is released first.
    mGWorldSample.DisposeIF();
    mGWorld.DisposeIF();
}

bool ShapePixMapSubImage::ConstructSelf(const Shape::Constructor& constructor)
{
    mCellSize = constructor.mSize;
    mHighQuality = constructor.mFlag != 0;
    PixMap** hPixMap = constructor.mObjectParam.mPixMap;
    if (Verify(hPixMap != nullptr, __func__, __LINE__, " code : hPixMap"))
        Verify(mGWorld.ConstructAlias(hPixMap), __func__, __LINE__,
               " code : mGWorld.ConstructAlias(hPixMap)");
    return IsConstructed();
}

bool ShapePixMapSubImage::IsConstructedSelf() const
{
    const bool typeAndSize = mShapeType != CoreGraphics::ShapeType_None &&
                             (mShapeSize.width != 0 || mShapeSize.height != 0);
    // Either half suffices: a shape with a type and size but no picture passes, and
    // GetPixMapHandle then returns null.
    return typeAndSize || mGWorld.IsConstructed();
}

// Uses the shape's size instead of the base class's pixel size, which here would vary with each
// cut and be zero before the first.
rect_2D ShapePixMapSubImage::GetNaturalBoundsSelf() const
{
    return rect_2D(0, 0, mShapeSize.width, mShapeSize.height);
}

QClasses::QSize ShapePixMapSubImage::GetPixMapSizePixels() const
{
    return mGWorldSample.IsConstructed() ? mGWorldSample.SizePixels() : QClasses::QSize(0, 0);
}

PixMap** ShapePixMapSubImage::GetPixMapHandle(const DrawWith&) const
{
    // The current cut is preferred; if there is none, the whole picture is returned in its place.
    if (mGWorldSample.IsConstructed())
        return mGWorldSample.GetPixMapHandle();
    return mGWorld.IsConstructed() ? mGWorld.GetPixMapHandle() : nullptr;
}

void ShapePixMapSubImage::Draw(CGContextRef in_context, const DrawWith& drawWith,
                               const rect_2D& cell)
{
    // Must precede the base draw, since GetPixMapHandle reads the sample made here. The result is
    // ignored because a failed cut is already reported and the handle falls back.
    CreateSubImage(cell, drawWith.mRect);
    ShapeBase::Draw(in_context, drawWith, cell);
}

bool ShapePixMapSubImage::CreateSubImage(const rect_2D& inCell, const rect_2D& layout)
{
    if (mGWorld.IsConstructed()) {
        // The previous cell's alias is dropped first, so a failed cut leaves no sample rather than
        // a stale one.
        mGWorldSample.DisposeIF();
        if (Verify(!mGWorldSample.IsConstructed(), __func__, __LINE__,
                   " code : !mGWorldSample.IsConstructed()")) {
            rect_2D cell = inCell;
            // Both dimensions must exceed the cell size. A 200x120 cell at (0, 0) with a cell size
            // of 100x80 becomes 100x80 at (50, 20).
            if (cell.size.width > mCellSize.width && cell.size.height > mCellSize.height)
                cell = rect_2D(cell.origin.x + (cell.size.width - mCellSize.width) / 2,
                               cell.origin.y + (cell.size.height - mCellSize.height) / 2,
                               mCellSize.width, mCellSize.height);
            const QClasses::QSize size = mGWorld.SizePixels();
            const int H = size.height;
            const int W = size.width;
            // Limits an index to 0..count-1; the inner max keeps the upper limit at 0 for an empty
            // picture.
            const auto index = [](float value, int count) {
                return SaturatingCastClamped<int>(value, 0, std::max(count - 1, 0));
            };
            const int row0 = index((cell.origin.y - layout.origin.y) / layout.size.height * H, H);
            // The extent is added to the already truncated row0, not to the exact position. With H
            // = 480, a layout height of 400 and a cell 100 high at offset 100, row0 is 120 and
            // row1 is 120 + 120 = 240.
            const int row1 = index(row0 + cell.size.height / layout.size.height * H, H);
            const int col0 = index((cell.origin.x - layout.origin.x) / layout.size.width * W, W);
            const int col1 = index(col0 + cell.size.width / layout.size.width * W, W);
            // The picture is stored bottom-up: rows counted from the bottom of memory.
            const QClasses::QRect aliasRect(
                static_cast<SInt16>(H - row1), static_cast<SInt16>(col0),
                static_cast<SInt16>(H - row0), static_cast<SInt16>(col1));
            Verify(mGWorldSample.ConstructAliasOverRect(mGWorld, aliasRect), __func__, __LINE__,
                   " code : mGWorldSample.ConstructAliasOverRect(mGWorld, aliasRect)");
        }
    }
    // Also reached when mGWorld was never constructed, so that case is reported and returns false
    // too.
    return Verify(mGWorldSample.IsConstructed(), __func__, __LINE__,
                  " code : mGWorldSample.IsConstructed()");
}
