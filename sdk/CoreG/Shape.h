// The abstract vector shape. A shape is built once from a Shape::Constructor (its type, a
// nominal size and a few parameters) and then drawn many times into cell rectangles of any size,
// each time with a Shape::DrawWith record of colours, stroke width and rotation.
//
// Shapes are main-thread drawing objects; one shape may be drawn any number of times but not
// from two threads at once. A shape that failed to construct is harmless: it draws nothing.
#pragma once

#include "CoreG/ComputerGraphics.h"
#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGContext.h"

#include <cstdint>
#include <memory>

struct PixMap;

namespace CoreGraphics {

// The vector kinds 2..23 are built by Shape::ClassFactory; 25 and 26 are the picture tiles
// built by the effect engine on ShapeBase. Stored as a 32-bit value; any value may arrive from
// a caller, and the factory refuses the ones it does not know.
enum ShapeType : int32_t {
    ShapeType_None = 0,
    ShapeType_Circle = 2,
    ShapeType_Arc = 3,
    ShapeType_Ellipse = 4,
    ShapeType_Square = 5,
    ShapeType_Rectangle = 6,
    ShapeType_RoundSquare = 7,
    ShapeType_RoundRectangle = 8,
    ShapeType_Hexagon_Flat = 9,
    ShapeType_Hexagon_Pointy = 10,
    ShapeType_Equilateral_Polygon = 11,
    ShapeType_Equilateral_Star = 12,
    ShapeType_Equilateral_DiamondStar = 13,
    ShapeType_Equilateral_Pinwheel = 14,
    ShapeType_Equilateral_Flower = 15,
    ShapeType_LineHorizontal = 16,
    ShapeType_LineVertical = 17,
    ShapeType_Flower = 18,
    ShapeType_Heart = 19,
    ShapeType_BezierFlower = 20,
    ShapeType_BezierHeart = 21,
    ShapeType_Spiral = 22,
    ShapeType_Squiral = 23,
    ShapeType_MipMapPixMap = 25,
    ShapeType_PixMapSubImage = 26,
};

class Shape : public ComputerGraphics {
public:
    // The block of object parameters a layer copies into every constructor it makes. The
    // picture and the three words are read by the picture tiles only; every vector kind reads
    // the three parameters p0, p1, p2 (meant to lie in 0..1).
    struct ObjectParam {
        PixMap** mPixMap = nullptr; // not owned
        int32_t mWord[3] = {0, 0, 0};
        float mParam[3] = {0, 0, 0};
    };

    // What a shape is built from. Records of the picture tiles derive from it.
    struct Constructor {
        ShapeType mShapeType = ShapeType_None;
        CoreGeometry::size_2D mSize;
        ObjectParam mObjectParam;
        uint8_t mFlag = 0; // read by the picture tiles only

        Constructor() = default;
        // Copies *objectParam when given; the parameters are all zero otherwise.
        Constructor(ShapeType shapeType, const CoreGeometry::size_2D& size,
                    const ObjectParam* objectParam = nullptr);

        float Param(int index) const { return mObjectParam.mParam[index]; }

        // The box the shape is built in, centred on the origin: (−w/2, −h/2, w, h).
        CoreGeometry::rect_2D GetConstructBox() const;
    };

    // How one draw looks. A fill alpha of 0 means no fill; a stroke width of 0 or a stroke alpha
    // of 0 means no stroke. Rotation is in degrees, counter-clockwise with y upward.
    struct DrawWith {
        CoreGeometry::rect_2D mRect;           // the cell
        CoreGeometry::size_2D mScale = {1, 1}; // the layer's scale (picture tiles)
        float mOpacity = 1;                    // overall opacity factor (picture tiles)
        CoreGeometry::color_4D mFillColor;     // alpha 0: no fill
        float mStrokeWidth = 0;                // 0: no stroke
        CoreGeometry::color_4D mStrokeColor;   // alpha 0: no stroke
        float mRotation = 0;                   // degrees
        float mDrawScaleX = 1;                 // written by DrawSelf into its own copy:
        float mDrawScaleY = 1;                 // the scale it applied to reach the cell
    };

    // A new shape of the constructor's type 2..23, already constructed, owned by the caller.
    // Any other type gives null with a verify report. A shape whose construction failed is
    // still returned (after a report); it draws nothing.
    static std::unique_ptr<Shape> ClassFactory(const Constructor& constructor);

    virtual ~Shape() = default;

    // Builds the shape; true when it is now usable.
    virtual bool Construct(const Constructor& constructor) = 0;
    virtual bool IsConstructed() const = 0;
    virtual ShapeType GetShapeType() const = 0;
    virtual CoreGeometry::size_2D GetShapeSize() const = 0;
    // Draws the shape into `rect` of the context with the draw's colours and rotation.
    virtual void Draw(CGContextRef context, const DrawWith& with,
                      const CoreGeometry::rect_2D& rect) = 0;
    // The box the shape covers, rotation not taken into account; false (and `rect` in `out`)
    // for a shape that is not constructed.
    virtual bool GetBoundingBox(const DrawWith& with, const CoreGeometry::rect_2D& rect,
                                CoreGeometry::rect_2D& out) const = 0;
    virtual void DrawSelf(CGContextRef context, const DrawWith& with,
                          const CoreGeometry::rect_2D& rect) = 0;

protected:
    Shape() = default;
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;
};

} // namespace CoreGraphics
