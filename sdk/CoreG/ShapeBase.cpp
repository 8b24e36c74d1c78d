/*
 * Turns a draw into any cell into a draw at the nominal size about the origin. Construct stores
 * type and size and lets the subclass build its geometry; DrawSelf then places, stretches and
 * rotates the context around DrawSelfAtZeroZero. GetBoundingBox answers without a context, and its
 * scale runs opposite to the draw's unless the cell first goes through LegacySizeMapHack.
 */
#include "CoreG/ShapeBase.h"

#include "CoreG/VertexPathSupport.h"

#include <numbers>

namespace CoreGraphics {

namespace {

constexpr const char* kShapeBaseSource = "ShapeBase";
constexpr float kRadiansPerDegree = static_cast<float>(std::numbers::pi / 180);

using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;

bool SameSize(const size_2D& a, const size_2D& b)
{
    return a.width == b.width && a.height == b.height;
}

// numerator / denominator per axis; an axis whose denominator is 0 keeps the factor 1, so that
// a shape or cell without extent on one axis (a line, an empty cell) is not blown up to
// infinity on it.
size_2D SafeRatio(const size_2D& numerator, const size_2D& denominator)
{
    return size_2D(denominator.width != 0 ? numerator.width / denominator.width : 1.0f,
                   denominator.height != 0 ? numerator.height / denominator.height : 1.0f);
}

} // namespace

bool ShapeBase::Construct(const Constructor& constructor)
{
    // Type and size must be stored before ConstructSelf, because the kinds end it by returning
    // IsConstructed(), which tests both.
    mShapeType = constructor.mShapeType;
    mShapeSize = constructor.mSize;
    return ConstructSelf(constructor);
}

bool ShapeBase::IsConstructed() const
{
    // One non-zero side is enough, so a line of size 100 × 0 still counts as constructed.
    const bool hasSize = mShapeSize.width != 0 || mShapeSize.height != 0;
    return mShapeType != ShapeType_None && hasSize && IsConstructedSelf();
}

void ShapeBase::Draw(CGContextRef context, const DrawWith& with, const rect_2D& rect)
{
    DrawSelf(context, with, rect);
}

void ShapeBase::DrawSelf(CGContextRef context, const DrawWith& with, const rect_2D& rect)
{
    if (!IsConstructed())
        return;
    DrawWith copy = with;
    CGAffineTransform t = GetIdentityMatrixSelf(CGAffineTransformIdentity);
    const CoreGeometry::point_2D centre = rect.CenterOf();
    // Each later call applies nearer to the shape, so points are rotated first, then scaled, then
    // moved. A turned shape in a cell of other proportions is therefore skewed, not just enlarged.
    t = CGAffineTransformTranslate(t, centre.x, centre.y);
    if (!SameSize(rect.size, mShapeSize)) {
        const size_2D scale = SafeRatio(rect.size, mShapeSize);
        t = CGAffineTransformScale(t, scale.width, scale.height);
        // Nominal 100 × 50 in a 200 × 50 cell gives 2 and 1. With equal sizes the caller's own
        // values stay.
        copy.mDrawScaleX = scale.width;
        copy.mDrawScaleY = scale.height;
    }
    // A sum of a whole turn is still applied: only exactly 0 skips the rotation.
    const float degrees = with.mRotation + mAngleOffset;
    if (degrees != 0)
        t = GetRotationMatrixSelf(t, degrees);
    ::CGContextSaveGState(context);
    ::CGContextConcatCTM(context, t);
    DrawSelfAtZeroZero(context, copy);
    ::CGContextRestoreGState(context);
}

bool ShapeBase::GetBoundingBox(const DrawWith&, const rect_2D& rect, rect_2D& out) const
{
    if (!CoreGeometry::Detail::Verify(IsConstructed(), __func__, kShapeBaseSource, __LINE__,
                                      " code : IsConstructed()")) {
        out = rect;
        return false;
    }
    rect_2D box = GetNaturalBoundsSelf();
    // Only the size of the rect counts here; its origin never enters the box.
    box.origin.x += mShapeSize.width / 2;
    box.origin.y += mShapeSize.height / 2;
    if (!SameSize(rect.size, mShapeSize))
        box = box.ScaledBy(SafeRatio(mShapeSize, rect.size));
    out = box;
    return true;
}

rect_2D ShapeBase::LegacySizeMapHack(const rect_2D& rect) const
{
    // For nominal width 100 and cell width 200 the ratio is 0.5 and the mapped width 50;
    // GetBoundingBox then scales by 100 / 50 = 2, the factor DrawSelf uses.
    const size_2D ratio = SafeRatio(mShapeSize, rect.size);
    return rect_2D(rect.origin,
                   size_2D(mShapeSize.width * ratio.width, mShapeSize.height * ratio.height));
}

CGAffineTransform ShapeBase::GetIdentityMatrixSelf(const CGAffineTransform& t) const
{
    return t;
}

CGAffineTransform ShapeBase::GetRotationMatrixSelf(const CGAffineTransform& t, float degrees) const
{
    if (degrees == 0)
        return t;
    return CGAffineTransformRotate(t, degrees * kRadiansPerDegree);
}

} // namespace CoreGraphics
