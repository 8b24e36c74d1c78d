#include "CoreG/ShapePath.h"

#include <array>
#include <bit>
#include <cstddef>

namespace CoreGraphics {

// Enough for the shapes one layer draws (its unit shape and its cell shape, under a few
// modulations) without holding many paths per thread.
struct ShapePath::SharedPathTable {
    static constexpr std::size_t kCount = 8;
    struct Entry {
        SharedPathKey key;
        CGPathOwner path;
    };
    std::array<Entry, kCount> entries;
    std::size_t next = 0; // the entry replaced next
};

// Each thread keeps its own paths, so building shapes needs no lock; the paths' reference
// counts are atomic, so a shape may still be handed to another thread.
ShapePath::SharedPathTable& ShapePath::SharedPaths()
{
    thread_local SharedPathTable table;
    return table;
}

ShapePath::SharedPathKey ShapePath::KeyFor(int32_t subType, const Constructor& constructor) const
{
    SharedPathKey key;
    key.kind = &typeid(*this);
    key.subType = subType;
    key.shapeType = constructor.mShapeType;
    key.bits[0] = std::bit_cast<uint32_t>(constructor.mSize.width);
    key.bits[1] = std::bit_cast<uint32_t>(constructor.mSize.height);
    for (int i = 0; i < 3; ++i)
        key.bits[2 + i] = std::bit_cast<uint32_t>(constructor.mObjectParam.mParam[i]);
    return key;
}

CGPathRef ShapePath::FindSharedPath(const SharedPathKey& key)
{
    for (const auto& entry : SharedPaths().entries) {
        if (entry.path != nullptr && entry.key == key)
            return ::CGPathRetain(entry.path.get());
    }
    return nullptr;
}

void ShapePath::KeepSharedPath(const SharedPathKey& key, CGPathRef path)
{
    if (path == nullptr)
        return;
    auto& table = SharedPaths();
    auto& entry = table.entries[table.next];
    entry.key = key;
    entry.path.reset(::CGPathRetain(path));
    table.next = (table.next + 1) % SharedPathTable::kCount;
}

bool ShapePath::GetBoundingBox(const DrawWith& with, const CoreGeometry::rect_2D& rect,
                               CoreGeometry::rect_2D& out) const
{
    if (!ShapeBase::GetBoundingBox(with, rect, out))
        return false;
    if (with.mStrokeWidth > 0)
        out = out.InflateBy(with.mStrokeWidth);
    return true;
}

CoreGeometry::rect_2D ShapePath::GetNaturalBoundsSelf() const
{
    return CoreGeometry::rect_2D(::CGPathGetBoundingBox(mPath.get()));
}

void ShapePath::DrawSelfAtZeroZero(CGContextRef context, const DrawWith& with)
{
    if (!IsConstructed())
        return;
    const bool stroke = with.mStrokeWidth > 0 && with.mStrokeColor.alpha > 0;
    if (with.mFillColor.alpha > 0) {
        if (stroke)
            DrawFilledStrokedAtZeroZero(context, with);
        else
            DrawFilledAtZeroZero(context, with);
    } else if (stroke) {
        DrawStrokedAtZeroZero(context, with);
    }
}

void ShapePath::DrawFilledStrokedAtZeroZero(CGContextRef context, const DrawWith& with)
{
    ::CGContextBeginPath(context);
    ::CGContextAddPath(context, mPath.get());
    SetFilledParams(context, with);
    SetStrokeParams(context, with);
    ::CGContextDrawPath(context, kCGPathFillStroke);
}

void ShapePath::DrawFilledAtZeroZero(CGContextRef context, const DrawWith& with)
{
    ::CGContextBeginPath(context);
    ::CGContextAddPath(context, mPath.get());
    SetFilledParams(context, with);
    ::CGContextFillPath(context);
}

void ShapePath::DrawStrokedAtZeroZero(CGContextRef context, const DrawWith& with)
{
    ::CGContextBeginPath(context);
    ::CGContextAddPath(context, mPath.get());
    SetStrokeParams(context, with);
    ::CGContextStrokePath(context);
}

void ShapePath::SetFilledParams(CGContextRef context, const DrawWith& with)
{
    const CoreGeometry::color_4D& c = with.mFillColor;
    ::CGContextSetRGBFillColor(context, c.red, c.green, c.blue, c.alpha);
}

void ShapePath::SetStrokeParams(CGContextRef context, const DrawWith& with)
{
    const CoreGeometry::color_4D& c = with.mStrokeColor;
    ::CGContextSetRGBStrokeColor(context, c.red, c.green, c.blue, c.alpha);
    ::CGContextSetLineWidth(context, with.mStrokeWidth);
    ::CGContextSetLineCap(context, kCGLineCapRound);
    ::CGContextSetLineJoin(context, kCGLineJoinRound);
}

} // namespace CoreGraphics
