#include "engine/ShapeRepeats.h"

#include "CoreG/Shape.h"
#include "CoreG/ShapeBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using CoreGraphics::Shape;

struct Echo {
    rect_2D rect;
    Shape::DrawWith with;
};

Shape::DrawWith BaseDrawWith()
{
    Shape::DrawWith with;
    with.mFillColor = color_4D(1, 0, 0, 0.5f);
    with.mStrokeColor = color_4D(0, 0, 1, 0.5f);
    with.mStrokeWidth = 2;
    with.mRotation = 10;
    return with;
}

// The shape is built at the cell's size, as the generator builds it.
Echo Iterate(const ShapeRepeats& repeats, int i)
{
    const rect_2D cell(100, 50, 20, 10);
    auto shape = Shape::ClassFactory(Shape::Constructor(CoreGraphics::ShapeType_Square, cell.size));
    Echo echo{cell, BaseDrawWith()};
    echo.rect = repeats.Iterate(i, cell, *shape, echo.with);
    return echo;
}

TEST(ShapeRepeats, EveryFactorAtOneHalfRepeatsTheCellUnchanged)
{
    const ShapeRepeats repeats(3);
    EXPECT_FALSE(repeats.mStop);
    EXPECT_EQ(repeats.mRepeatCount, 3);
    for (int i = 0; i <= repeats.mRepeatCount; ++i) {
        const Echo echo = Iterate(repeats, i);
        EXPECT_FLOAT_EQ(echo.rect.origin.x, 100);
        EXPECT_FLOAT_EQ(echo.rect.origin.y, 50);
        EXPECT_FLOAT_EQ(echo.rect.size.width, 20);
        EXPECT_FLOAT_EQ(echo.rect.size.height, 10);
        EXPECT_FLOAT_EQ(echo.with.mFillColor.alpha, 0.5f);
        EXPECT_FLOAT_EQ(echo.with.mStrokeColor.alpha, 0.5f);
        EXPECT_FLOAT_EQ(echo.with.mStrokeWidth, 2);
        EXPECT_FLOAT_EQ(echo.with.mRotation, 10);
    }
}

// One factor moved at a time; echo 0 is always the cell itself.
TEST(ShapeRepeats, EachFactorStepsItsPropertyByTheEchoNumber)
{
    struct Case {
        const char* name;
        std::function<void(ShapeRepeats&)> set;
        std::function<float(const Echo&)> read;
        float expected[4]; // echoes 0..3
    };
    const Case cases[] = {
        {"offset x 1 moves right by half the width per echo",
         [](ShapeRepeats& r) { r.mOffsetX = 1; },
         [](const Echo& e) { return e.rect.origin.x; },
         {100, 110, 120, 130}},
        {"offset y 0 moves down by half the height per echo",
         [](ShapeRepeats& r) { r.mOffsetY = 0; },
         [](const Echo& e) { return e.rect.origin.y; },
         {50, 45, 40, 35}},
        {"opacity 1 adds a quarter per echo, clamped",
         [](ShapeRepeats& r) { r.mOpacity = 1; },
         [](const Echo& e) { return e.with.mFillColor.alpha; },
         {0.5f, 0.75f, 1, 1}},
        {"stroke opacity 0 takes a quarter per echo, clamped",
         [](ShapeRepeats& r) { r.mStrokeOpacity = 0; },
         [](const Echo& e) { return e.with.mStrokeColor.alpha; },
         {0.5f, 0.25f, 0, 0}},
        {"angle 1 turns 90 degrees per echo",
         [](ShapeRepeats& r) { r.mAngle = 1; },
         [](const Echo& e) { return e.with.mRotation; },
         {10, 100, 190, 280}},
        {"stroke width 1 grows by half per echo",
         [](ShapeRepeats& r) { r.mStrokeWidth = 1; },
         [](const Echo& e) { return e.with.mStrokeWidth; },
         {2, 3, 4, 5}},
        // Polar radius 1 shifts by a quarter of (w + h) per echo, in the direction of theta.
        {"polar, theta 0.75: 90 degrees, along x",
         [](ShapeRepeats& r) {
             r.mOffsetRadius = 1;
             r.mOffsetTheta = 0.75f;
         },
         [](const Echo& e) { return e.rect.origin.x; },
         {100, 107.5f, 100, 77.5f}},
        {"polar, theta 0.5: along y",
         [](ShapeRepeats& r) { r.mOffsetRadius = 1; },
         [](const Echo& e) { return e.rect.origin.y; },
         {50, 57.5f, 65, 72.5f}},
        // Below a thousandth the change is not made: 0.0007 per echo counts from echo 2.
        {"tiny opacity steps are dropped",
         [](ShapeRepeats& r) { r.mOpacity = 0.5014f; },
         [](const Echo& e) { return e.with.mFillColor.alpha; },
         {0.5f, 0.5f, 0.5014f, 0.5021f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeRepeats repeats(3);
        c.set(repeats);
        for (int i = 0; i <= 3; ++i)
            EXPECT_NEAR(c.read(Iterate(repeats, i)), c.expected[i], 1e-4) << "echo " << i;
    }
}

// The size step scales the rect by 1 + f about its centre and maps it through the shape's
// legacy size map, which for a shape built at the cell's size inverts the factor.
TEST(ShapeRepeats, SizeStepKeepsTheCentre)
{
    ShapeRepeats repeats(2);
    repeats.mScale = 1; // f = 0.375 per echo
    for (int i = 0; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const Echo echo = Iterate(repeats, i);
        const float factor = 1.0f / (1.0f + 0.375f * static_cast<float>(i));
        EXPECT_NEAR(echo.rect.size.width, 20 * factor, 1e-3);
        EXPECT_NEAR(echo.rect.size.height, 10 * factor, 1e-3);
        EXPECT_NEAR(echo.rect.CenterOf().x, 110, 1e-3);
        EXPECT_NEAR(echo.rect.CenterOf().y, 55, 1e-3);
    }
}

// A caller that has the shape's ShapeBase hands it over in place of the shape: the echoes are
// the same to the bit; without one, the size step is not mapped back.
TEST(ShapeRepeats, EchoesOfAShapeGivenAsItsBaseAreThoseOfTheShape)
{
    ShapeRepeats repeats(3);
    repeats.mScale = 1;
    repeats.mOffsetX = 0.8f;
    repeats.mOffsetRadius = 0.9f;
    repeats.mOffsetTheta = 0.3f;
    repeats.mAngle = 0.7f;
    repeats.mOpacity = 0.2f;
    repeats.mStrokeWidth = 0.9f;
    const rect_2D cell(100, 50, 20, 10);
    auto shape = Shape::ClassFactory(Shape::Constructor(CoreGraphics::ShapeType_Square, cell.size));
    const auto* base = dynamic_cast<const CoreGraphics::ShapeBase*>(shape.get());
    ASSERT_NE(base, nullptr);
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Shape::DrawWith fromShape = BaseDrawWith(), fromBase = BaseDrawWith(),
                        fromNone = BaseDrawWith();
        const rect_2D a = repeats.Iterate(i, cell, *shape, fromShape);
        const rect_2D b = repeats.Iterate(i, cell, base, fromBase);
        EXPECT_EQ(a.origin.x, b.origin.x);
        EXPECT_EQ(a.origin.y, b.origin.y);
        EXPECT_EQ(a.size.width, b.size.width);
        EXPECT_EQ(a.size.height, b.size.height);
        EXPECT_EQ(fromShape.mFillColor.alpha, fromBase.mFillColor.alpha);
        EXPECT_EQ(fromShape.mStrokeWidth, fromBase.mStrokeWidth);
        EXPECT_EQ(fromShape.mRotation, fromBase.mRotation);
        const rect_2D unmapped = repeats.Iterate(i, cell, nullptr, fromNone);
        EXPECT_NEAR(unmapped.size.width, 20 * (1 + 0.375f * float(i)), 1e-3);
        EXPECT_NEAR(unmapped.CenterOf().y, a.CenterOf().y, 1e-3);
    }
}

} // namespace
