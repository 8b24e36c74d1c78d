/*
 * Makes shape objects from a type value. ClassFactory has NewShapeOfType choose the class and
 * sub-type, then passes the same Constructor record, with its type, box size and optional
 * parameters, to the new object's Construct. The caller becomes the sole owner of the result,
 * which is null only when no object was made.
 */
#include "CoreG/Shape.h"

#include "CoreG/ShapeKinds.h"
#include "CoreG/VertexPathSupport.h"

#include <new>

namespace CoreGraphics {

namespace {

constexpr const char* kFactorySource = "ShapeAbstract";

using CoreGeometry::Detail::Verify;

// The class and sub-type of each vector type, or null for a type outside the table. A failed
// allocation is reported with the expression that made it.
Shape* NewShapeOfType(ShapeType shapeType)
{
    // Stays null both for a type outside the table and after a failed allocation, so the caller
    // has one test for both.
    Shape* resultShape = nullptr;
// The expansion ends in a break, so no case falls through into the next. The function name is
// spelled out because __func__ would give NewShapeOfType here, and __LINE__ gives the line of the
// case that used the macro.
#define TESSAMO_NEW_SHAPE(expression)                                                              \
    Verify((resultShape = new (std::nothrow) expression) != nullptr, "ClassFactory",               \
           kFactorySource, __LINE__, " code : resultShape = new " #expression);                    \
    break
    // Only the sub-type is fixed here; size and parameters reach the object later, through
    // Construct.
    switch (shapeType) {
    case ShapeType_Circle:
        TESSAMO_NEW_SHAPE(ShapeRectBounds(ShapeRectBounds::ShapeRect_Circle));
    case ShapeType_Arc:
        TESSAMO_NEW_SHAPE(ShapeRectBounds(ShapeRectBounds::ShapeRect_Arc));
    case ShapeType_Ellipse:
        TESSAMO_NEW_SHAPE(ShapeRectBounds(ShapeRectBounds::ShapeRect_Ellipse));
    case ShapeType_Square:
        TESSAMO_NEW_SHAPE(ShapeRectBounds(ShapeRectBounds::ShapeRect_Square));
    case ShapeType_Rectangle:
        TESSAMO_NEW_SHAPE(ShapeRectBounds(ShapeRectBounds::ShapeRect_Rectangle));
    case ShapeType_RoundSquare:
        TESSAMO_NEW_SHAPE(ShapeRoundRect(ShapeRoundRect::RndRect_Square));
    case ShapeType_RoundRectangle:
        TESSAMO_NEW_SHAPE(ShapeRoundRect(ShapeRoundRect::RndRect_Rectangle));
    case ShapeType_Hexagon_Flat:
        TESSAMO_NEW_SHAPE(ShapeHexagon(ShapeHexagon::HexagonType_Flat));
    case ShapeType_Hexagon_Pointy:
        TESSAMO_NEW_SHAPE(ShapeHexagon(ShapeHexagon::HexagonType_Pointy));
    case ShapeType_Equilateral_Polygon:
        TESSAMO_NEW_SHAPE(ShapePolygon(ShapePolygon::SubType_Equilateral));
    case ShapeType_Equilateral_Star:
        TESSAMO_NEW_SHAPE(ShapePolygon(ShapePolygon::SubType_Star));
    case ShapeType_Equilateral_DiamondStar:
        TESSAMO_NEW_SHAPE(ShapePolygon(ShapePolygon::SubType_DiamondStar));
    case ShapeType_Equilateral_Pinwheel:
        TESSAMO_NEW_SHAPE(ShapePolygon(ShapePolygon::SubType_Pinwheel));
    case ShapeType_Equilateral_Flower:
        TESSAMO_NEW_SHAPE(ShapePolygon(ShapePolygon::SubType_Flower));
    case ShapeType_LineHorizontal:
        TESSAMO_NEW_SHAPE(ShapeLine(ShapeLine::SubType_Horizontal));
    case ShapeType_LineVertical:
        TESSAMO_NEW_SHAPE(ShapeLine(ShapeLine::SubType_Vertical));
    // Both values make the same object. ShapeType_Equilateral_Flower is a different shape, built
    // by ShapePolygon above.
    case ShapeType_Flower:
    case ShapeType_BezierFlower:
        TESSAMO_NEW_SHAPE(ShapeBezier(ShapeBezier::SubType_Flower));
    case ShapeType_Heart:
    case ShapeType_BezierHeart:
        TESSAMO_NEW_SHAPE(ShapeBezier(ShapeBezier::SubType_Heart));
    case ShapeType_Spiral:
        TESSAMO_NEW_SHAPE(ShapeSpiral(ShapeSpiral::SubType_Spiral));
    case ShapeType_Squiral:
        TESSAMO_NEW_SHAPE(ShapeSpiral(ShapeSpiral::SubType_Squiral));
    // Nothing is reported here for an unknown type; ClassFactory reports the null.
    default:
        break;
    }
#undef TESSAMO_NEW_SHAPE
    return resultShape;
}

} // namespace

Shape::Constructor::Constructor(ShapeType shapeType, const CoreGeometry::size_2D& size,
                                const ObjectParam* objectParam)
    : mShapeType(shapeType), mSize(size)
{
    // Without parameters, mObjectParam stays as its own initialisation left it.
    if (objectParam != nullptr)
        mObjectParam = *objectParam;
}

CoreGeometry::rect_2D Shape::Constructor::GetConstructBox() const
{
    // Centres the box on the origin: a 100 × 60 size starts at (-50, -30).
    return CoreGeometry::rect_2D(-mSize.width / 2, -mSize.height / 2, mSize.width, mSize.height);
}

std::unique_ptr<Shape> Shape::ClassFactory(const Constructor& inConstructor)
{
    // The raw pointer gets its owner at once, so the object is freed if Construct throws.
    std::unique_ptr<Shape> resultShape(NewShapeOfType(inConstructor.mShapeType));
    // This test must come before Construct is called through the pointer. A failed allocation is
    // reported a second time here, after the report that names its expression.
    if (!Verify(resultShape != nullptr, __func__, kFactorySource, __LINE__, " code : resultShape"))
        return nullptr;
    // A shape that did not construct is still handed out: it draws nothing, and the caller's
    // layout goes on without it.
    Verify(resultShape->Construct(inConstructor), __func__, kFactorySource, __LINE__,
           " code : resultShape->Construct(inConstructor)");
    return resultShape;
}

} // namespace CoreGraphics
