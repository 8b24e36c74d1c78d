// The shape factory, the constructor record, and the geometry of the shape base and path shapes
// (bounding boxes, construct boxes, the size map).
#include "CoreG/ShapeKinds.h"

#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <typeinfo>

namespace {

using namespace CoreGraphics;
using CoreGeometry::rect_2D;
using CoreGeometry::size_2D;
using ShapeTest::LogOf;
using ShapeTest::MakeShape;
using ShapeTest::PathOf;

// "Class sub-type" of a factory-built shape.
std::string KindOf(const Shape* shape)
{
    // The casts look at the object's real class, so the answer comes from what the factory built
    // and not from the type number that was asked for.
    if (auto s = dynamic_cast<const ShapeRectBounds*>(shape))
        return "RectBounds " + std::to_string(s->GetSubType());
    if (auto s = dynamic_cast<const ShapeRoundRect*>(shape))
        return "RoundRect " + std::to_string(s->GetSubType());
    if (auto s = dynamic_cast<const ShapeHexagon*>(shape))
        return "Hexagon " + std::to_string(s->GetSubType());
    if (auto s = dynamic_cast<const ShapePolygon*>(shape))
        return "Polygon " + std::to_string(s->GetSubType());
    if (auto s = dynamic_cast<const ShapeLine*>(shape))
        return "Line " + std::to_string(s->GetSubType());
    if (auto s = dynamic_cast<const ShapeBezier*>(shape))
        return "Bezier " + std::to_string(s->GetSubType());
    if (auto s = dynamic_cast<const ShapeSpiral*>(shape))
        return "Spiral " + std::to_string(s->GetSubType());
    // A null shape ends here too, because a dynamic_cast of a null pointer gives null; it then
    // fails a comparison instead of being dereferenced.
    return "?";
}

// The tolerance is absolute, not relative to the size. All four checks are non-fatal, so one wrong
// box reports each side that is off.
void ExpectRect(const rect_2D& r, float x, float y, float w, float h, float tolerance = 1e-4f)
{
    EXPECT_NEAR(r.origin.x, x, tolerance);
    EXPECT_NEAR(r.origin.y, y, tolerance);
    EXPECT_NEAR(r.size.width, w, tolerance);
    EXPECT_NEAR(r.size.height, h, tolerance);
}

// The type numbers do not run in step with the sub-types: 3 and 4 give sub-types 4 and 3, and 13
// and 14 give 3 and 2. A plain offset from the first type of a class would therefore pick wrong
// kinds.
TEST(ShapeFactory, BuildsTheClassAndSubTypeOfEveryVectorType)
{
    const struct {
        int type;
        const char* kind;
    } cases[] = {
        {2, "RectBounds 2"}, {3, "RectBounds 4"}, {4, "RectBounds 3"}, {5, "RectBounds 0"},
        {6, "RectBounds 1"}, {7, "RoundRect 0"},  {8, "RoundRect 1"},  {9, "Hexagon 0"},
        {10, "Hexagon 1"},   {11, "Polygon 0"},   {12, "Polygon 1"},   {13, "Polygon 3"},
        {14, "Polygon 2"},   {15, "Polygon 4"},   {16, "Line 0"},      {17, "Line 1"},
        {18, "Bezier 1"},    {19, "Bezier 0"},    {20, "Bezier 1"},    {21, "Bezier 0"},
        {22, "Spiral 0"},    {23, "Spiral 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string log;
        std::unique_ptr<Shape> shape;
        // The build runs inside LogOf so that its reports are captured; the pointer is declared
        // outside the lambda so that the shape survives it.
        log = LogOf([&] { shape = MakeShape(c.type, size_2D(20, 10), 0.5f, 0.5f, 0.5f); });
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(log, "");
        EXPECT_EQ(KindOf(shape.get()), c.kind);
        EXPECT_TRUE(shape->IsConstructed());
        EXPECT_EQ(shape->GetShapeType(), c.type);
        // The size kept is the one asked for, even by kinds that draw in the smaller square: a
        // circle in a 20 × 10 shape has a 10 × 10 path but still answers 20 × 10.
        EXPECT_EQ(shape->GetShapeSize().width, 20);
        EXPECT_EQ(shape->GetShapeSize().height, 10);
    }
}

TEST(ShapeFactory, BezierTypesBuildTheSameShapesAsTheirTwins)
{
    for (const auto& [alias, twin] : {std::pair{20, 18}, std::pair{21, 19}}) {
        SCOPED_TRACE(alias);
        const auto a = MakeShape(alias, size_2D(30, 20), 0.3f, 0.2f, 0.7f);
        const auto b = MakeShape(twin, size_2D(30, 20), 0.3f, 0.2f, 0.7f);
        ASSERT_NE(PathOf(a.get()), nullptr);
        EXPECT_TRUE(CGPathEqualToPath(PathOf(a.get()), PathOf(b.get())));
        // The angle offset is held beside the path and not drawn into it, so equal paths alone
        // would not show that a heart keeps its half turn.
        EXPECT_EQ(static_cast<ShapeBase*>(a.get())->GetAngleOffset(),
                  static_cast<ShapeBase*>(b.get())->GetAngleOffset());
    }
}

TEST(ShapeFactory, TypesOutsideTheTableGiveNullWithAReport)
{
    // The values sit just below the first vector type, 2, and just above the last, 23, with
    // negative and extreme numbers to catch an index used before its range is checked.
    for (int type : {0, 1, 24, 25, 26, -1, 1000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(type);
        std::unique_ptr<Shape> shape;
        const std::string log = LogOf([&] { shape = MakeShape(type, size_2D(10, 10)); });
        EXPECT_EQ(shape, nullptr);
        // One report, the factory's own.
        EXPECT_EQ(log.rfind("VERIFY FAILED:  code : resultShape in ShapeAbstract:", 0), 0u) << log;
        // Only the start and the end of the report are compared; the text between them is free to
        // change.
        EXPECT_TRUE(log.ends_with(" (ClassFactory)\n")) << log;
        EXPECT_EQ(ShapeTest::CountOf(log, '\n'), 1u) << log;
    }
}

// An unknown type gives null, but a known type that cannot be constructed gives an object. Callers
// have to test both the pointer and IsConstructed.
TEST(ShapeFactory, AShapeThatFailsToConstructIsStillHandedOutAndDrawsNothing)
{
    std::unique_ptr<Shape> shape;
    const std::string log = LogOf([&] { shape = MakeShape(ShapeType_Circle, size_2D(0, 0)); });
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->IsConstructed());
    // A search is used instead of a prefix match, so other reports may stand around the factory's
    // one.
    EXPECT_NE(log.find("VERIFY FAILED:  code : resultShape->Construct(inConstructor) in "
                       "ShapeAbstract:"),
              std::string::npos)
        << log;
    rect_2D box;
    // The call returns false and still writes the rect it was given, so a caller that ignores the
    // result gets the cell's own rect and not an unset box.
    EXPECT_FALSE(shape->GetBoundingBox(Shape::DrawWith(), rect_2D(1, 2, 3, 4), box));
    ExpectRect(box, 1, 2, 3, 4);
}

// Counts the destructor runs of a kind it derives from.
template <class Kind>
class CountedKind : public Kind {
public:
    // Each kind has its own sub-type enum, so the constructor deduces that type and passes the
    // value on unchanged.
    template <class SubType>
    CountedKind(SubType subType, int& destroyed) : Kind(subType), mDestroyed(destroyed)
    {
    }
    // This body runs before the destructor of Kind, and only if the delete reaches the most
    // derived class.
    ~CountedKind() override { ++mDestroyed; }

private:
    // A reference to the caller's counter, which must outlive the object because the destructor
    // writes to it.
    int& mDestroyed;
};

// Kind is named at the call, while SubType is deduced from the argument.
template <class Kind, class SubType>
void ExpectDeletedThroughTheInterface(SubType subType, ShapeType type)
{
    int destroyed = 0;
    Shape* shape = new CountedKind<Kind>(subType, destroyed);
    Shape::Constructor constructor;
    constructor.mShapeType = type;
    constructor.mSize = size_2D(8, 8);
    // Construct comes before the delete so that the destructor has a path to release. The check is
    // non-fatal: a failed Construct must not return early and leak the shape.
    EXPECT_TRUE(shape->Construct(constructor)) << typeid(Kind).name();
    delete shape;
    EXPECT_EQ(destroyed, 1) << typeid(Kind).name();
}

TEST(ShapeFactory, ShapesAreDeletedThroughTheInterface)
{
    // Every kind owns a path; deleting through Shape* must run the kind's destructor (the
    // sanitizer build also reports the leak otherwise).
    for (int type = 2; type <= 23; ++type) {
        // Releasing the unique_ptr leaves a plain Shape pointer, so the delete below is the one
        // under test.
        Shape* shape = MakeShape(type, size_2D(8, 8), 0.5f, 0.5f, 0.5f).release();
        delete shape;
    }
    // What holds in every build: the destructor is reached through the interface, for each of
    // the seven kinds.
    static_assert(std::has_virtual_destructor_v<Shape>);
    // The factory builds the plain kinds, which count nothing, so the counting class is created
    // directly here, with a type that fits its sub-type.
    ExpectDeletedThroughTheInterface<ShapeRectBounds>(ShapeRectBounds::ShapeRect_Square,
                                                      ShapeType_Square);
    ExpectDeletedThroughTheInterface<ShapeRoundRect>(ShapeRoundRect::RndRect_Square,
                                                     ShapeType_RoundSquare);
    ExpectDeletedThroughTheInterface<ShapeHexagon>(ShapeHexagon::HexagonType_Flat,
                                                   ShapeType_Hexagon_Flat);
    ExpectDeletedThroughTheInterface<ShapePolygon>(ShapePolygon::SubType_Star,
                                                   ShapeType_Equilateral_Star);
    ExpectDeletedThroughTheInterface<ShapeLine>(ShapeLine::SubType_Horizontal,
                                                ShapeType_LineHorizontal);
    ExpectDeletedThroughTheInterface<ShapeBezier>(ShapeBezier::SubType_Heart,
                                                  ShapeType_BezierHeart);
    ExpectDeletedThroughTheInterface<ShapeSpiral>(ShapeSpiral::SubType_Spiral, ShapeType_Spiral);
}

TEST(ShapeConstructor, CopiesTheObjectParametersAndGivesTheConstructBox)
{
    int dummy = 0;
    Shape::ObjectParam block;
    // The pointer is only compared in this test and never followed, so the address of any local
    // object will do.
    block.mPixMap = reinterpret_cast<PixMap**>(&dummy);
    block.mWord[2] = 7;
    block.mParam[1] = 0.25f;
    const Shape::Constructor withBlock(ShapeType_Square, size_2D(10, 6), &block);
    EXPECT_EQ(withBlock.mObjectParam.mPixMap, block.mPixMap);
    EXPECT_EQ(withBlock.mObjectParam.mWord[2], 7);
    EXPECT_EQ(withBlock.Param(1), 0.25f);
    // The box is centred on the origin: a 10 × 6 size starts at -10 / 2 = -5 and -6 / 2 = -3.
    ExpectRect(withBlock.GetConstructBox(), -5, -3, 10, 6);

    // Without a block the pointer is null and the parameters read as zero, so a shape can be built
    // without supplying them.
    const Shape::Constructor bare(ShapeType_Square, size_2D(1, 1));
    EXPECT_EQ(bare.mObjectParam.mPixMap, nullptr);
    EXPECT_EQ(bare.Param(0), 0);
    EXPECT_EQ(bare.Param(2), 0);
}

TEST(ShapeBase, IsConstructedNeedsATypeASizeAndThePath)
{
    const struct {
        int type;
        size_2D size;
        bool constructed;
    } cases[] = {
        {ShapeType_Rectangle, size_2D(4, 4), true},
        {ShapeType_Rectangle, size_2D(4, 0), true}, // a flat box still has a size
        {ShapeType_Rectangle, size_2D(0, 0), false},
        {ShapeType_None, size_2D(4, 4), false},
    };
    for (const auto& c : cases) {
        // Creating the class directly bypasses the factory, which lets a rectangle be paired with
        // ShapeType_None and shows that the shape checks its type itself.
        ShapeRectBounds shape(ShapeRectBounds::ShapeRect_Rectangle);
        // LogOf is called only to capture the reports of the failing cases; its text is dropped.
        LogOf([&] {
            EXPECT_EQ(shape.Construct(Shape::Constructor(static_cast<ShapeType>(c.type), c.size)),
                      c.constructed)
                << c.type << " " << c.size.width << "x" << c.size.height;
        });
        EXPECT_EQ(shape.IsConstructed(), c.constructed);
    }
}

TEST(ShapeBoundingBox, IsInCellCoordinatesAndGrowsByTheStrokeWidth)
{
    const auto shape = MakeShape(ShapeType_Rectangle, size_2D(10, 6));
    Shape::DrawWith with;
    rect_2D box;

    // Drawn at its own size: the natural bounds moved by half the size.
    ASSERT_TRUE(shape->GetBoundingBox(with, rect_2D(100, 100, 10, 6), box));
    // The path spans -5 to 5 and -3 to 3, and adding half the size puts its corner at 0, 0. The
    // cell's origin of 100, 100 does not enter the result.
    ExpectRect(box, 0, 0, 10, 6);

    with.mStrokeWidth = 4;
    ASSERT_TRUE(shape->GetBoundingBox(with, rect_2D(100, 100, 10, 6), box));
    // Half the stroke lies outside each edge: a width of 4 moves the origin by -2 and adds 4 to
    // both the width and the height.
    ExpectRect(box, -2, -2, 14, 10);

    // A non-positive stroke width leaves the box alone.
    with.mStrokeWidth = -3;
    ASSERT_TRUE(shape->GetBoundingBox(with, rect_2D(100, 100, 10, 6), box));
    ExpectRect(box, 0, 0, 10, 6);
}

TEST(ShapeBoundingBox, TheSizeMapBringsTheBoxToTheCellsScale)
{
    const auto shape = MakeShape(ShapeType_Rectangle, size_2D(10, 6));
    const auto base = static_cast<ShapeBase*>(shape.get());
    const rect_2D cell(3, 4, 20, 12);
    const rect_2D mapped = base->LegacySizeMapHack(cell);
    ExpectRect(mapped, 3, 4, 5, 3); // 10 × (10 / 20), 6 × (6 / 12)

    rect_2D box;
    ASSERT_TRUE(shape->GetBoundingBox(Shape::DrawWith(), mapped, box));
    // The box is scaled by shape size over rect size, so the mapped rect gives 10 × (10 / 5) = 20
    // and 6 × (6 / 3) = 12, the size of the original cell.
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 12, 1e-4);
    EXPECT_NEAR(box.CenterOf().x, 5, 1e-4); // scaled about its own centre
    EXPECT_NEAR(box.CenterOf().y, 3, 1e-4);

    // Without the map the box is scaled the other way.
    ASSERT_TRUE(shape->GetBoundingBox(Shape::DrawWith(), cell, box));
    // Passing the cell itself gives 10 × (10 / 20) = 5 and 6 × (6 / 12) = 3, so the shrunken box
    // shows why callers map the cell first.
    EXPECT_NEAR(box.size.width, 5, 1e-4);
    EXPECT_NEAR(box.size.height, 3, 1e-4);

    // A cell with no width keeps the width finite.
    const rect_2D flat = base->LegacySizeMapHack(rect_2D(0, 0, 0, 12));
    // The zero width cannot be divided by, and the shape's own width of 10 comes back. The height
    // is still mapped, to 6 × (6 / 12) = 3.
    ExpectRect(flat, 0, 0, 10, 3);
    ASSERT_TRUE(shape->GetBoundingBox(Shape::DrawWith(), rect_2D(0, 0, 0, 12), box));
    EXPECT_TRUE(std::isfinite(box.size.width));
}

TEST(ShapeBoundingBox, CurveShapesCountTheirControlPoints)
{
    // Two petals with p1 = p2 = 0: unit controls at (±0.1, ±0.1), loops reaching ±0.075. The
    // box follows the control points, as the layout of the generator expects.
    const auto flower = MakeShape(ShapeType_BezierFlower, size_2D(100, 100), 0, 0, 0);
    rect_2D box;
    ASSERT_TRUE(flower->GetBoundingBox(Shape::DrawWith(), rect_2D(0, 0, 100, 100), box));
    // Controls at ±0.1 of a 100-unit side span 2 × 0.1 × 100 = 20.
    EXPECT_NEAR(box.size.height, 20, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    const CGRect tight = CGPathGetPathBoundingBox(PathOf(flower.get()));
    // The tight box leaves control points out. A loop whose two controls are at the same height
    // reaches three quarters of it, so the height is 2 × 0.075 × 100 = 15.
    EXPECT_NEAR(tight.size.height, 15, 1e-2);

    // The heart's box reaches its outer control points: 0.5 × 1.5 = 0.75 of the width.
    const auto heart = MakeShape(ShapeType_Heart, size_2D(100, 100));
    ASSERT_TRUE(heart->GetBoundingBox(Shape::DrawWith(), rect_2D(0, 0, 100, 100), box));
    // Both sides reach 0.75 of the width from the centre, so the box is 2 × 0.75 × 100 = 150 wide,
    // wider than the shape's own size.
    EXPECT_NEAR(box.size.width, 150, 1e-3);
}

TEST(ShapeBoundingBox, AShapeNotConstructedReportsAndAnswersTheRect)
{
    ShapeSpiral shape;
    // The box starts with values that differ from the rect, so the check below proves that the
    // failing call wrote to it.
    rect_2D box(9, 9, 9, 9);
    const std::string log = LogOf(
        [&] { EXPECT_FALSE(shape.GetBoundingBox(Shape::DrawWith(), rect_2D(1, 2, 3, 4), box)); });
    ExpectRect(box, 1, 2, 3, 4);
    EXPECT_NE(log.find("VERIFY FAILED:  code : IsConstructed() in ShapeBase:"), std::string::npos)
        << log;
}

} // namespace

namespace {

// A shape of the class and sub-type `make` gives, constructed from `type`, `size` and the
// parameters.
struct SharedPathShape {
    // A function and not a finished shape, so that Build can create a new object on each call.
    std::unique_ptr<ShapePath> (*make)();
    ShapeType type;
    size_2D size;
    // Parameters left out of a case's braces are zero.
    float p[3];

    std::unique_ptr<ShapePath> Build() const
    {
        Shape::ObjectParam params;
        for (int i = 0; i < 3; ++i)
            params.mParam[i] = p[i];
        std::unique_ptr<ShapePath> shape = make();
        // The result is not checked here; the test asserts on the paths before it compares them.
        shape->Construct(Shape::Constructor(type, size, &params));
        return shape;
    }
};

// The auto parameter accepts the sub-type enum of whichever kind is named, so all these makers
// have one signature and fit the same function pointer.
template <class Kind, auto subType>
std::unique_ptr<ShapePath> Make()
{
    return std::make_unique<Kind>(subType);
}

// The shape's path as built on a thread that has built no shape before.
CGPathOwner FreshPathOf(const SharedPathShape& s)
{
    CGPathOwner path;
    // The shape is a temporary that dies on the thread, so its path is retained for the owner to
    // release later. The join ends the thread before the path is read and before the captured
    // references go out of scope.
    std::thread([&] { path.reset(CGPathRetain(s.Build()->GetPath())); }).join();
    return path;
}

} // namespace

// Shapes built alike share one path; a shape that differs in anything its path is built from
// (class, sub-type, width, height, any parameter) gets the path it would get on its own.
TEST(ShapePath, ShapesBuiltAlikeShareOnePathAndNoOtherShapeGetsIt)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const auto circle = Make<ShapeRectBounds, ShapeRectBounds::ShapeRect_Circle>;
    const auto ellipse = Make<ShapeRectBounds, ShapeRectBounds::ShapeRect_Ellipse>;
    const auto square = Make<ShapeRectBounds, ShapeRectBounds::ShapeRect_Square>;
    const auto flatHexagon = Make<ShapeHexagon, ShapeHexagon::HexagonType_Flat>;
    const auto roundSquare = Make<ShapeRoundRect, ShapeRoundRect::RndRect_Square>;
    const auto polygon = Make<ShapePolygon, ShapePolygon::SubType_Equilateral>;
    const auto flower = Make<ShapeBezier, ShapeBezier::SubType_Flower>;
    const auto spiral = Make<ShapeSpiral, ShapeSpiral::SubType_Spiral>;
    const auto squiral = Make<ShapeSpiral, ShapeSpiral::SubType_Squiral>;
    const auto arc = Make<ShapeRectBounds, ShapeRectBounds::ShapeRect_Arc>;
    struct Case {
        const char* name;
        SharedPathShape first, second;
    };
    // Each pair differs in one input only. The sub-type and class pairs therefore pass the same
    // ShapeType on both sides, even where it does not suit the second shape.
    const Case cases[] = {
        {"width",
         {ellipse, ShapeType_Ellipse, {16, 12}, {}},
         {ellipse, ShapeType_Ellipse, {12, 12}, {}}},
        {"height",
         {ellipse, ShapeType_Ellipse, {16, 12}, {}},
         {ellipse, ShapeType_Ellipse, {16, 9}, {}}},
        {"sub-type",
         {circle, ShapeType_Circle, {16, 12}, {}},
         {square, ShapeType_Circle, {16, 12}, {}}},
        {"class",
         {flatHexagon, ShapeType_Hexagon_Flat, {16, 12}, {}},
         {roundSquare, ShapeType_Hexagon_Flat, {16, 12}, {}}},
        {"p0",
         {polygon, ShapeType_Equilateral_Polygon, {16, 16}, {0.1f}},
         {polygon, ShapeType_Equilateral_Polygon, {16, 16}, {0.9f}}},
        {"p1",
         {flower, ShapeType_Flower, {16, 16}, {0.5f, 0.2f, 0.5f}},
         {flower, ShapeType_Flower, {16, 16}, {0.5f, 0.7f, 0.5f}}},
        {"p2",
         {flower, ShapeType_Flower, {16, 16}, {0.5f, 0.5f, 0.2f}},
         {flower, ShapeType_Flower, {16, 16}, {0.5f, 0.5f, 0.7f}}},
        {"spiral length",
         {spiral, ShapeType_Spiral, {16, 16}, {0.5f, 0.2f}},
         {spiral, ShapeType_Spiral, {16, 16}, {0.5f, 0.8f}}},
        {"squiral step",
         {squiral, ShapeType_Squiral, {16, 16}, {0.2f, 0.5f}},
         {squiral, ShapeType_Squiral, {16, 16}, {0.7f, 0.5f}}},
        {"arc sweep not a number",
         {arc, ShapeType_Arc, {16, 16}, {0.25f}},
         {arc, ShapeType_Arc, {16, 16}, {kNaN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first shape is built before the second and stays alive, so its path is there to be
        // picked by mistake if the lookup ignores the input that differs.
        const std::unique_ptr<ShapePath> first = c.first.Build();
        std::unique_ptr<ShapePath> second = c.second.Build();
        const CGPathOwner fresh = FreshPathOf(c.second);
        ASSERT_NE(second->GetPath(), nullptr);
        ASSERT_NE(fresh, nullptr);
        // The pair must really draw differently; otherwise handing out the wrong path would go
        // unnoticed.
        EXPECT_FALSE(CGPathEqualToPath(first->GetPath(), second->GetPath()));
        EXPECT_TRUE(CGPathEqualToPath(second->GetPath(), fresh.get()));

        // Alike: the very same path, which outlives the shape that built it.
        const CGPathRef shared = second->GetPath();
        // The pointer taken above is not retained. With the shape gone it is only compared as an
        // address.
        second.reset();
        // The not-a-number case must match here as well, although NaN is unequal to itself: a
        // lookup that compared parameters with == would build a new path each time.
        EXPECT_EQ(c.second.Build()->GetPath(), shared);
        // An equal address says nothing about the contents, so the path is also compared with the
        // one built independently.
        EXPECT_TRUE(CGPathEqualToPath(c.second.Build()->GetPath(), fresh.get()));
    }
}
