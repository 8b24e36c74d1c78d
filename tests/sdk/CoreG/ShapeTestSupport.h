// Helpers shared by the shape tests.
#pragma once

#include "CoreG/Shape.h"
#include "CoreG/ShapePath.h"
#include "CoreGraphics/CGPath.h"
#include "CoreX/CoreMachDebug.h"

#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace ShapeTest {

// The text the debug log gained while `action` ran.
template <typename Action>
std::string LogOf(Action action)
{
    CoreMachDebugLogClassInitialize();
    const std::string path = CoreMachDebugLogFilePath();
    const size_t before = TessamoTest::ReadFile(path).size();
    action();
    return TessamoTest::ReadFile(path).substr(before);
}

// One letter per path element: M move, L line, Q quadratic, C cubic, Z close.
inline std::string ElementsOf(CGPathRef path)
{
    std::string s;
    CGPathApply(path, &s, [](void* info, const CGPathElement* e) {
        *static_cast<std::string*>(info) += "MLQCZ"[e->type];
    });
    return s;
}

// The end point of every move, line and curve, in order.
inline std::vector<CGPoint> EndPointsOf(CGPathRef path)
{
    std::vector<CGPoint> points;
    CGPathApply(path, &points, [](void* info, const CGPathElement* e) {
        static const int kLast[] = {0, 0, 1, 2, -1};
        if (kLast[e->type] >= 0)
            static_cast<std::vector<CGPoint>*>(info)->push_back(e->points[kLast[e->type]]);
    });
    return points;
}

inline size_t CountOf(const std::string& s, char c)
{
    size_t n = 0;
    for (char x : s)
        n += x == c ? 1 : 0;
    return n;
}

// A factory-built shape of `type` at `size` with the parameters p0, p1, p2.
inline std::unique_ptr<CoreGraphics::Shape> MakeShape(int type, CoreGeometry::size_2D size,
                                                      float p0 = 0, float p1 = 0, float p2 = 0)
{
    CoreGraphics::Shape::ObjectParam params;
    params.mParam[0] = p0;
    params.mParam[1] = p1;
    params.mParam[2] = p2;
    return CoreGraphics::Shape::ClassFactory(CoreGraphics::Shape::Constructor(
        static_cast<CoreGraphics::ShapeType>(type), size, &params));
}

// The path of a factory-built path shape (null for any other).
inline CGPathRef PathOf(const CoreGraphics::Shape* shape)
{
    auto path = dynamic_cast<const CoreGraphics::ShapePath*>(shape);
    return path != nullptr ? path->GetPath() : nullptr;
}

} // namespace ShapeTest
