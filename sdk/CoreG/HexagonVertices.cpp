/*
 * Computes the six corners of a regular hexagon from a box and turns them into a closed path. The
 * constructor runs the calculation, which places the corners around a start point and stores them.
 * AsCGPathRef only reads the stored corners, so one hexagon can give many paths at different
 * offsets.
 */
#include "CoreG/HexagonVertices.h"

#include "CoreG/VertexPathSupport.h"

#include <cmath>
#include <numbers>

namespace CoreGraphics {

namespace {

constexpr const char* kHexagonSource = "ShapeHexagon";

} // namespace

HexagonVertices::HexagonVertices(const CoreGeometry::size_2D& size, bool pointy)
{
    CalculateVerticesForSize(size, pointy);
}

float HexagonVertices::CalculateH() const
{
    return static_cast<float>(s * std::sin(30 * std::numbers::pi / 180));
}

float HexagonVertices::CalculateR() const
{
    return static_cast<float>(s * std::cos(30 * std::numbers::pi / 180));
}

void HexagonVertices::CalculateVerticesForSize(const CoreGeometry::size_2D& size, bool pointy)
{
    using CoreGeometry::point_2D;
    // s must be set first, because CalculateH and CalculateR read it. Width 100 gives s = 50, H =
    // 25 and R about 43.3.
    s = size.width / 2;
    H = CalculateH();
    R = CalculateR();
    if (pointy) {
        x = 0;
        y = -size.height / 2;
        vertex[0] = point_2D(x, y);
        vertex[1] = point_2D(x + R, y + H);
        vertex[2] = point_2D(x + R, y + s + H);
        vertex[3] = point_2D(x, y + s + 2 * H);
        vertex[4] = point_2D(x - R, y + s + H);
        vertex[5] = point_2D(x - R, y + H);
    } else {
        // Since 2H = s, the corners run from x - H = -width / 2 to x + s + H = width / 2.
        x = -size.width / 2 + H;
        // This reduces to -R for any height, which centres the figure vertically.
        y = -size.height / 2 + (size.height - 2 * R) * 0.5f;
        vertex[0] = point_2D(x, y);
        vertex[1] = point_2D(x + s, y);
        vertex[2] = point_2D(x + s + H, y + R);
        vertex[3] = point_2D(x + s, y + 2 * R);
        vertex[4] = point_2D(x, y + 2 * R);
        vertex[5] = point_2D(x - H, y + R);
    }
}

CGPathRef HexagonVertices::AsCGPathRef(const CoreGeometry::point_2D& offset) const
{
    using CoreGeometry::point_2D;
    using CoreGeometry::Detail::Offset;
    using CoreGeometry::Detail::Verify;
    CGMutablePathOwner mutablePath(::CGPathCreateMutable());
    if (!Verify(mutablePath != nullptr, __func__, kHexagonSource, __LINE__, " code : mutablePath"))
        return nullptr;
    const point_2D first = Offset(vertex[0], offset);
    ::CGPathMoveToPoint(mutablePath.get(), nullptr, first.x, first.y);
    // The sixth step wraps to vertex 0, so the last side is drawn before the subpath is closed.
    for (int i = 1; i <= 6; ++i) {
        const point_2D p = Offset(vertex[i % 6], offset);
        ::CGPathAddLineToPoint(mutablePath.get(), nullptr, p.x, p.y);
    }
    ::CGPathCloseSubpath(mutablePath.get());
    return CoreGeometry::Detail::FinishPath(std::move(mutablePath), __func__, kHexagonSource,
                                            __LINE__);
}

} // namespace CoreGraphics
