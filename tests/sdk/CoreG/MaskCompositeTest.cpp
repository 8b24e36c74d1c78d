// Composite masks: sizing, defaults, Update and Merge, and the point samples with their own
// operand order.
#include "CoreG/CompositeMask.h"

#include "MaskTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace CoreGraphics;
using MaskTest::AllBytes;
using MaskTest::ByteAt;
using MaskTest::EveryByte;

// 16 × 16: the screen is horizontal lines of 5 rows every 6 (255 on rows 0–4, 6–10, 12–15);
// the shape is a centred square hole (0) of side 10.4 in an opaque mask (255).
void Configure(CompositeMask& composite)
{
    composite.mScreenType = MaskScreen_HorizontalLines;
    composite.mScreenParams = MaskParams(1.0f, 0.0f, 1.0f);
    composite.mShapeType = MaskShape_Square;
    composite.mShapeParams = MaskParams(0.5f, 0.5f, 0.5f);
}

TEST(MaskComposite, ConstructSizesAllThreeMasks)
{
    CompositeMask composite;
    EXPECT_EQ(composite.mScreenType, 0);
    EXPECT_EQ(composite.mShapeType, 0);
    EXPECT_EQ(composite.mScreenOpacity.Value(), 1.0f);
    EXPECT_EQ(composite.mShapeOpacity.Value(), 1.0f);
    EXPECT_EQ(composite.mOperator, 0);
    EXPECT_TRUE(composite.mShapeParams.EqualParams(MaskParams(), 3, 3));

    ASSERT_TRUE(composite.Construct(CGSizeMake(20.5f, 10.0f)));
    for (const MaskContext* m : {static_cast<const MaskContext*>(&composite),
                                 &composite.ScreenContext(), &composite.ShapeContext()}) {
        EXPECT_EQ(m->MaskBytes().width, 20);
        EXPECT_EQ(m->MaskBytes().height, 10);
        EXPECT_TRUE(AllBytes(*m, 0));
    }

    EXPECT_FALSE(composite.SetMaskDimensions(CGSizeMake(20, 10), true));
    EXPECT_TRUE(composite.SetMaskDimensions(CGSizeMake(16, 16), false));
    EXPECT_EQ(composite.ShapeContext().MaskBytes().width, 16);
    EXPECT_TRUE(AllBytes(composite, 0));

    composite.Destruct();
    EXPECT_TRUE(composite.MaskBytes().IsEmpty());
    EXPECT_TRUE(composite.ScreenContext().MaskBytes().IsEmpty());
    EXPECT_TRUE(composite.ShapeContext().MaskBytes().IsEmpty());
}

TEST(MaskComposite, UnconstructedUpdateWritesNothing)
{
    CompositeMask composite;
    Configure(composite);
    EXPECT_TRUE(composite.Update());
    EXPECT_TRUE(composite.MaskBytes().IsEmpty());
}

TEST(MaskComposite, SetMaskDimensionsWithUpdateRegenerates)
{
    CompositeMask composite;
    Configure(composite);
    composite.mOperator = MaskOperator_A;
    ASSERT_TRUE(composite.SetMaskDimensions(CGSizeMake(16, 16), true));
    EXPECT_EQ(ByteAt(composite, 0, 0), 255);
    EXPECT_EQ(ByteAt(composite, 0, 5), 0);
}

// With no shape and operator 0 the composite is the screen times its opacity.
TEST(MaskComposite, ScreenAloneTimesItsOpacity)
{
    CompositeMask composite;
    ASSERT_TRUE(composite.Construct(16, 16));
    composite.mScreenType = MaskScreen_Blocks;
    composite.mScreenParams = MaskParams(0.0f, 0.0f, 0.6f);
    composite.mScreenOpacity = CompositeMask::Opacity(0.5f);
    ASSERT_TRUE(composite.Update());
    EXPECT_TRUE(EveryByte(composite, [&](int x, int y, std::uint8_t b) {
        return b == static_cast<int>(ByteAt(composite.ScreenContext(), x, y) * 0.5f);
    }));
    EXPECT_EQ(ByteAt(composite, 1, 1), 127); // a gap: 255 × 0.5
    EXPECT_EQ(ByteAt(composite, 2, 2), 76);  // a cell: 153 × 0.5 (153 the QuickDraw byte of 0.6)
}

// Update merges the screen as the first operand and the shape as the second; the point sample
// takes the shape first. At a pixel on a screen line inside the hole (screen 255, shape 0) and at
// a corner on a line (both 255).
TEST(MaskComposite, UpdateAndSampleTakeTheirOperandsInOppositeOrder)
{
    CompositeMask composite;
    ASSERT_TRUE(composite.Construct(16, 16));
    Configure(composite);
    const CGPoint inHole = CGPointMake(8.0f / 16, 8.0f / 16);
    const CGPoint cornerLine = CGPointMake(0, 2.0f / 16);
    const CGPoint cornerGap = CGPointMake(0, 5.0f / 16);
    const struct {
        int op;
        int updateInHole;   // op(screen, shape)
        float sampleInHole; // op(shape, screen) / 255
    } cases[] = {
        {MaskOperator_SubtractAFromB, 0, 1.0f},   // B − A
        {MaskOperator_SubtractBFromA, 255, 0.0f}, // A − B
        {MaskOperator_A, 255, 0.0f},
        {MaskOperator_B, 0, 1.0f},
        {MaskOperator_InverseA, 0, 1.0f},
        {MaskOperator_Intersect, 0, 0.0f},
        {MaskOperator_Max, 255, 1.0f},
    };
    for (const auto& c : cases) {
        composite.mOperator = c.op;
        ASSERT_TRUE(composite.Update());
        EXPECT_EQ(ByteAt(composite, 8, 8), c.updateInHole) << "op " << c.op;
        EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(inHole, c.op), c.sampleInHole)
            << "op " << c.op;
        // A negative operator means the composite's own.
        EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(inHole, -1), c.sampleInHole);
    }
    // Intersect where both are 255; the gap row (screen 0) at the corner leaves the shape.
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(cornerLine, MaskOperator_Intersect), 1.0f);
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(cornerGap, MaskOperator_B), 0.0f);
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(cornerGap, MaskOperator_A), 1.0f);
}

// Out-of-range operators: the merge stores 0, the sample answers the maximum (operator 0 too).
TEST(MaskComposite, UnknownOperatorsDifferBetweenMergeAndSample)
{
    CompositeMask composite;
    ASSERT_TRUE(composite.Construct(16, 16));
    Configure(composite);
    composite.mOperator = 13;
    ASSERT_TRUE(composite.Update());
    EXPECT_TRUE(AllBytes(composite, 0));
    const CGPoint inHole = CGPointMake(8.0f / 16, 8.0f / 16);
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(inHole, 13), 1.0f);
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(inHole, 0), 1.0f);
}

TEST(MaskComposite, SamplesUseOpacitiesAndIgnoreKindZero)
{
    CompositeMask composite;
    ASSERT_TRUE(composite.Construct(16, 16));
    Configure(composite);
    ASSERT_TRUE(composite.Update());
    const CGPoint cornerLine = CGPointMake(0, 2.0f / 16);
    composite.mShapeOpacity = CompositeMask::Opacity(0.5f);
    // Shape 255 × 0.5 = 127 against screen 255.
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(cornerLine, MaskOperator_A),
                    127.0f / 255.0f);
    // A kind of 0 samples as 0 whatever its mask holds.
    composite.mShapeType = MaskShape_None;
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(cornerLine, MaskOperator_A), 0.0f);
    composite.mScreenType = MaskScreen_None;
    EXPECT_FLOAT_EQ(composite.NormalSampleAtNormalCoord(cornerLine, MaskOperator_InverseB), 1.0f);
    // The composite's own bytes are untouched by sampling.
    EXPECT_EQ(ByteAt(composite, 0, 2), 255);
}

// Merge(op) merges the present masks again without regenerating; 0 means the composite's own.
TEST(MaskComposite, MergeAloneUsesThePresentMasks)
{
    CompositeMask composite;
    ASSERT_TRUE(composite.Construct(16, 16));
    Configure(composite);
    composite.mOperator = MaskOperator_B;
    ASSERT_TRUE(composite.Update());
    composite.mScreenType = MaskScreen_None; // not regenerated by Merge
    ASSERT_TRUE(composite.Merge(MaskOperator_A));
    EXPECT_EQ(ByteAt(composite, 8, 8), 255);
    ASSERT_TRUE(composite.Merge(0));
    EXPECT_EQ(ByteAt(composite, 8, 8), 0);
    EXPECT_EQ(ByteAt(composite, 0, 0), 255);
}

} // namespace
