// Mask controllers: what a slider change regenerates and merges, the change notices, the type
// sliders' clamps, the null mask, the angle conventions of the two drawing systems, the settings
// written through the parameter mapping, and the live preview over its checkerboard.
#include "CocoaX/NSUIMaskController.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "ControlTestSupport.h"
#include "designs/NSUIParamMapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using ControlTest::ColorDistance;
using ControlTest::GrabAndSave;
using ControlTest::LogWatch;

namespace {

using CoreGraphics::CompositeMask;
using CoreGraphics::MaskContext;

// Hears maskContextChanged: as the controller's target.
class MaskListener : public QObject {
    Q_OBJECT
public:
    int notices = 0;
    Q_INVOKABLE void maskContextChanged(QObject*) { ++notices; }
};

// Makes a slider that `keep` owns and returns a borrowed pointer. Each one is allocated
// separately, so the pointers stay valid when the vector grows.
NSSlider* MakeSlider(std::vector<std::unique_ptr<NSSlider>>& keep, double high, double value)
{
    keep.push_back(std::make_unique<NSSlider>());
    // The range comes first, since a slider holds its value within the range it has at that
    // moment.
    keep.back()->setMaxValue(high);
    keep.back()->setDoubleValue(value);
    return keep.back().get();
}

// A controller with every slider, wired as its interface builder wires it.
template <class Controller>
struct MaskBox {
    MaskListener listener;
    Controller box;
    std::vector<std::unique_ptr<NSSlider>> sliders;
    NSUIContextMaskShapeTypeSlider shapeType;
    NSUIContextMaskScreenTypeSlider screenType;
    NSUIContextMaskOperatorTypeSlider operatorType;

    // With `awake` false the outlets are connected but the controller is not woken, so a test can
    // look at its state before awakeFromNib.
    explicit MaskBox(bool awake = true)
    {
        box.setFrameSize(NSMakeSize(200, 200));
        box.setTarget(&listener);
        box._MaskShapeTypeSlider = &shapeType;
        box._MaskScreenTypeSlider = &screenType;
        box._MaskCombineOperatorSlider = &operatorType;
        // The operator slider is woken by hand and ahead of the controller, so that its own range
        // is ready when the controller wakes up.
        operatorType.awakeFromNib();
        // Angles run over a full turn from 0; parameters start at 0.5 and opacities at 1, the same
        // values the reset test expects to get back.
        box._MaskShapeAngleSlider = MakeSlider(sliders, 360, 0);
        box._MaskShapeParam0Slider = MakeSlider(sliders, 1, 0.5);
        box._MaskShapeParam1Slider = MakeSlider(sliders, 1, 0.5);
        box._MaskShapeOpacitySlider = MakeSlider(sliders, 1, 1);
        box._MaskScreenAngleSlider = MakeSlider(sliders, 360, 0);
        box._MaskScreenParam0Slider = MakeSlider(sliders, 1, 0.5);
        box._MaskScreenParam1Slider = MakeSlider(sliders, 1, 0.5);
        box._MaskScreenParam2Slider = MakeSlider(sliders, 1, 0.5);
        box._MaskScreenOpacitySlider = MakeSlider(sliders, 1, 1);
        if (awake)
            box.awakeFromNib();
    }
};

// Writes row by row through Row() and only `width` bytes in each, so it does not assume that rows
// follow one another without padding.
void Fill(const MaskContext& mask, std::uint8_t value)
{
    const auto plane = mask.MaskBytes();
    for (int y = 0; y < plane.height; ++y)
        std::memset(plane.Row(y), value, static_cast<size_t>(plane.width));
}

// True when every byte of the mask is `value`.
bool AllBytes(const MaskContext& mask, std::uint8_t value)
{
    const auto plane = mask.MaskBytes();
    // A mask without any bytes does not count as filled; otherwise a mask that was never built
    // would pass each check.
    if (plane.IsEmpty())
        return false;
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            if (plane.Row(y)[x] != value)
                return false;
        }
    }
    return true;
}

} // namespace

// The sub-masks are overwritten with known bytes after an update: a regeneration replaces them,
// a merge alone leaves them and writes their combination into the composite.
TEST(MaskController, OnlyWhatChangedIsRegeneratedAndEveryMergeIsAnnounced)
{
    MaskBox<NSUIMaskInstance> m;
    CompositeMask& mask = m.box.compositeMask();
    // This controller has a mask of its own, built by the time it has been woken. The test goes on
    // to write into its planes, so it ends here if they do not exist.
    ASSERT_TRUE(m.box.isContextConstructed());
    EXPECT_EQ(mask.Width(), 320u);
    m.shapeType.setIntValue(CoreGraphics::MaskShape_Circle);
    m.screenType.setIntValue(1);
    EXPECT_TRUE(m.box.updateMaskContext());
    EXPECT_EQ(m.listener.notices, 1);
    EXPECT_EQ(mask.mShapeType, 3);

    // Two different values, neither likely to be left by a whole regenerated mask, and with a sum
    // of 140 that stays below 255, so the add operator is not cut off.
    auto poison = [&] {
        Fill(mask.ScreenContext(), 40);
        Fill(mask.ShapeContext(), 100);
    };
    poison();
    // The operator alone: both sub-masks stay as they are and are merged again (add: 40 + 100).
    m.operatorType.setOperatorType(CoreGraphics::MaskOperator_Add);
    // The shape opacity is still 1 here, so the shape mask enters the sum with its full 100.
    m.box.maskCombinerChanged(&m.operatorType);
    EXPECT_EQ(m.listener.notices, 2);
    EXPECT_TRUE(AllBytes(mask.ScreenContext(), 40));
    EXPECT_TRUE(AllBytes(mask.ShapeContext(), 100));
    EXPECT_TRUE(AllBytes(mask, 140));
    // An opacity is the operator's too: 40 + trunc(100 x 0.5).
    m.box._MaskShapeOpacitySlider->setDoubleValue(0.5);
    // The slider was moved without sending its action, so the update itself must notice the new
    // opacity. 40 + 50 = 90 also shows that both sub-masks still hold their test bytes.
    EXPECT_TRUE(m.box.updateMaskContext());
    EXPECT_TRUE(AllBytes(mask, 90));

    // A shape parameter regenerates the shape mask only.
    m.box._MaskShapeParam0Slider->setDoubleValue(0.25);
    m.box.maskShapeChanged(m.box._MaskShapeParam0Slider.data());
    EXPECT_FALSE(AllBytes(mask.ShapeContext(), 100));
    EXPECT_TRUE(AllBytes(mask.ScreenContext(), 40));
    // One notice for each update so far: the types, the operator, the opacity and the shape
    // parameter.
    EXPECT_EQ(m.listener.notices, 4);

    // Forced: both, though nothing changed.
    poison();
    // The flag redoes both sub-masks even though no slider has moved since the last update.
    EXPECT_TRUE(m.box.updateMaskContext(true));
    EXPECT_FALSE(AllBytes(mask.ShapeContext(), 100));
    EXPECT_FALSE(AllBytes(mask.ScreenContext(), 40));
}

TEST(MaskController, ASliderSetToItsPresentValueChangesNothing)
{
    MaskBox<NSUIMaskInstance> m;
    m.screenType.setIntValue(2);
    // Applies everything still pending, so the loop starts from a controller with nothing marked
    // as changed.
    ASSERT_TRUE(m.box.updateMaskContext());
    const int notices = m.listener.notices;
    // The casts give the list one element type, as the type and operator sliders are of classes
    // derived from NSSlider.
    for (NSSlider* slider :
         {static_cast<NSSlider*>(m.box._MaskScreenTypeSlider.data()),
          m.box._MaskScreenAngleSlider.data(), m.box._MaskShapeParam1Slider.data(),
          m.box._MaskScreenOpacitySlider.data(),
          static_cast<NSSlider*>(m.box._MaskCombineOperatorSlider.data())}) {
        // Setting the same value again must not mark anything as changed; the update then returns
        // false and, as checked after the loop, sends no notice.
        slider->setDoubleValue(slider->doubleValue());
        EXPECT_FALSE(m.box.isMaskDirty());
        EXPECT_FALSE(m.box.updateMaskContext());
    }
    EXPECT_EQ(m.listener.notices, notices);

    // A flag set by hand is a change until applied.
    m.box.setMaskScreenDirty(nullptr);
    EXPECT_TRUE(m.box.isMaskScreenDirty());
    EXPECT_TRUE(m.box.updateMaskContext());
    EXPECT_FALSE(m.box.isMaskDirty());

    // The reset puts every slider back and updates once.
    m.box.maskControlsReset(nullptr);
    EXPECT_EQ(m.box.currentScreenType(), 0);
    EXPECT_EQ(m.box._MaskScreenParam2Slider->doubleValue(), 0.5);
    EXPECT_EQ(m.box._MaskShapeOpacitySlider->doubleValue(), 1.0);
    // One notice for the flag set by hand and one for the reset, although the reset puts back a
    // whole set of sliders.
    EXPECT_EQ(m.listener.notices, notices + 2);
}

TEST(MaskController, TypeSlidersClampToTheirKinds)
{
    MaskBox<NSUIMaskInstance> m;
    // There is one tick per kind: 16 shapes numbered 0 to 15, and 12 operators. The screens run
    // from 0 to 19.
    EXPECT_EQ(m.shapeType.numberOfTickMarks(), 16);
    EXPECT_EQ(m.screenType.maxValue(), 19);
    EXPECT_EQ(m.operatorType.numberOfTickMarks(), 12);
    struct Case {
        double set;
        int shape, screen;
    };
    // Values past an end stop at the last or first kind and fractions are cut off, 7.9 giving 7.
    // 1e300 does not fit an int, so the clamp has to come before the conversion.
    const Case cases[] = {{25, 15, 19}, {-3, 0, 0}, {7.9, 7, 7}, {1e300, 15, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        m.shapeType.setDoubleValue(c.set);
        m.screenType.setDoubleValue(c.set);
        EXPECT_EQ(m.box.currentShapeType(), c.shape);
        EXPECT_EQ(m.box.currentScreenType(), c.screen);
        EXPECT_EQ(m.shapeType.shapeType(), c.shape);
    }
    m.shapeType.setIntValue(0);
    m.screenType.setIntValue(0);
    // Type 0 means no mask for both sliders; a single one above 0 is enough to count as enabled.
    EXPECT_FALSE(m.box.hasEitherMaskEnabled());
    m.screenType.setIntValue(4);
    EXPECT_TRUE(m.box.hasEitherMaskEnabled());
}

TEST(MaskController, TheNullMaskHasAFixedSizeAndRefusesWork)
{
    // This kind of controller owns no mask. Until it is given one it points at a shared null mask,
    // which reports 320 x 240 but is never built.
    MaskBox<NSUIMaskReference> m;
    LogWatch log;
    EXPECT_TRUE(m.box.isPrivateNullContext());
    EXPECT_EQ(m.box.maskDimensions().width, 320);
    EXPECT_EQ(m.box.maskDimensions().height, 240);
    EXPECT_FALSE(m.box.setMaskDimensions(NSMakeSize(64, 48)));
    EXPECT_FALSE(m.box.isContextConstructed());
    // An update on a mask that is not built fails, sends no notice and logs the condition that did
    // not hold.
    EXPECT_FALSE(m.box.updateMaskContext());
    EXPECT_EQ(m.listener.notices, 0);
    EXPECT_TRUE(log.contains(" code : &sCompositeMask!=&_CompositeMask"));
    EXPECT_TRUE(log.contains(" code : [self isContextConstructed]"));
    EXPECT_FALSE(NSUIMaskController::nullCompositeMask().IsConstructed());

    // Pointed at a mask, the owner sizes it; the present size is refused.
    CompositeMask owned;
    m.box.setCompositeMask(&owned);
    EXPECT_FALSE(m.box.isPrivateNullContext());
    EXPECT_TRUE(m.box.setMaskDimensions(NSMakeSize(64, 48)));
    // False here means that nothing had to change, not that the size is unusable.
    EXPECT_FALSE(m.box.setMaskDimensions(NSMakeSize(64, 48)));
    EXPECT_EQ(m.box.maskDimensions().width, 64);
    m.screenType.setIntValue(3);
    EXPECT_TRUE(m.box.updateMaskContext());
    EXPECT_EQ(owned.mScreenType, 3);
    // The controller is detached before the mask is destroyed, so it does not keep pointing at a
    // dead one; null takes it back to the shared null mask.
    m.box.setCompositeMask(nullptr);
    EXPECT_TRUE(m.box.isPrivateNullContext());
    owned.Destruct();

    // The base class has no mask to offer: asking it logs a failed check and falls back to the
    // null mask.
    NSUIMaskController base;
    LogWatch baseLog;
    EXPECT_TRUE(base.isPrivateNullContext());
    EXPECT_TRUE(baseLog.contains(" code : false"));
}

TEST(MaskController, ShapeAnglesFollowTheDrawingSystem)
{
    MaskBox<NSUIMaskInstance> m(false);
    // The factor is still 0 before waking up, and awakeFromNib sets it to 1; angles are meaningful
    // only after that.
    EXPECT_EQ(m.box.shapeRotationMultConst(), 0);
    m.box.awakeFromNib();
    EXPECT_EQ(m.box.shapeRotationMultConst(), 1);
    struct Case {
        void (NSUIMaskController::*defaults)();
        double slider;
        float degrees;
    };
    // The QuickDraw setting negates the slider, 30 giving -30. The CoreGraphics setting adds half
    // a turn, 30 giving 210 and 270 giving 450, so the result is not wrapped at this stage.
    const Case cases[] = {
        {&NSUIMaskController::setQuickDrawMaskDefaults, 30, -30},
        {&NSUIMaskController::setCoreGraphicsMaskDefaults, 30, 210},
        {&NSUIMaskController::setQuickDrawMaskDefaults, 0, 0},
        {&NSUIMaskController::setCoreGraphicsMaskDefaults, 270, 450},
    };
    for (const Case& c : cases) {
        (m.box.*c.defaults)();
        m.box._MaskShapeAngleSlider->setDoubleValue(c.slider);
        EXPECT_FLOAT_EQ(m.box.shapeAngleDegrees(), c.degrees) << c.slider;
    }
    // The mask keeps the angle wrapped into a turn.
    m.box.setQuickDrawMaskDefaults();
    m.box._MaskShapeAngleSlider->setDoubleValue(30);
    m.shapeType.setIntValue(CoreGraphics::MaskShape_Star);
    ASSERT_TRUE(m.box.updateMaskContext());
    // The update wraps the angle when it stores it: -30 + 360 = 330.
    EXPECT_FLOAT_EQ(m.box.compositeMask().mShapeParams.AngleDegrees[0].Value(), 330);
}

TEST(MaskController, SettingsCarryOnlyTheGroupsInUse)
{
    MaskBox<NSUIMaskInstance> m;
    // Each entry ties a settings key to a control with the selectors that read and write it; the
    // entry with a null key ends the table. "other.screen.angle" uses the same slider as the first
    // entry but lies outside the "mask." prefix, so it must never show up in the settings.
    tagParamMapItem items[] = {
        {3, 2, "mask.screen.angle", m.box._MaskScreenAngleSlider.data(), SEL("floatParam"),
         SEL("setFloatParam:"), nullptr},
        {3, 2, "mask.shape.param0", m.box._MaskShapeParam0Slider.data(), SEL("floatParam"),
         SEL("setFloatParam:"), nullptr},
        {3, 2, "mask.operator", &m.operatorType, SEL("intParam"), SEL("setIntParam:"), nullptr},
        {3, 2, "mask.operator.opacity", m.box._MaskShapeOpacitySlider.data(), SEL("floatParam"),
         SEL("setFloatParam:"), nullptr},
        {3, 2, "other.screen.angle", m.box._MaskScreenAngleSlider.data(), SEL("floatParam"),
         SEL("setFloatParam:"), nullptr},
        {3, 2, nullptr, nullptr, SEL(), SEL(), nullptr},
    };
    ParamMapping mapping(items);
    struct Case {
        int shape, screen;
        bool all;
        QStringList keys;
    };
    // These three keys are written in each case, although the table has no entry for them.
    const QStringList base{"mask.refines", "mask.screen.type", "mask.shape.type"};
    // A screen or shape type above 0 brings in that group's keys, and either one also brings in
    // the operator's. With `all` set, every group is written even though both types are 0.
    const Case cases[] = {
        {0, 0, false, base},
        {0, 5, false,
         base + QStringList{"mask.screen.angle", "mask.operator", "mask.operator.opacity"}},
        {4, 0, false,
         base + QStringList{"mask.shape.param0", "mask.operator", "mask.operator.opacity"}},
        {0, 0, true,
         base + QStringList{"mask.screen.angle", "mask.shape.param0", "mask.operator",
                            "mask.operator.opacity"}},
    };
    for (const Case& c : cases) {
        // Shape and screen share one number in the trace: shape 4 with screen 0 reads 400, and
        // shape 0 with screen 5 reads 5.
        SCOPED_TRACE(c.shape * 100 + c.screen);
        m.shapeType.setIntValue(c.shape);
        m.screenType.setIntValue(c.screen);
        QVariantMap settings;
        m.box.addControlParamsForPrefix(&mapping, &settings, "mask.", c.all);
        QStringList expected = c.keys;
        // The map returns its keys in sorted order, so the expected list is sorted to match. The
        // comparison is exact, which also catches keys that should have stayed out.
        expected.sort();
        EXPECT_EQ(settings.keys(), expected);
        EXPECT_EQ(settings.value("mask.refines"), QVariant(QString("defaults")));
        EXPECT_EQ(settings.value("mask.screen.type"), QVariant(c.screen));
    }
}

TEST(MaskController, AMovedSliderIsAttachedToTheBigSliderPanel)
{
    MaskBox<NSUIMaskInstance> m;
    // The panel is never handed to the controller, which finds it by itself; it must therefore
    // exist before the slider's action runs.
    NSUIBigLinearSliderPanel panel;
    NSUIBigLinearSliderPanel_BuildContent(&panel);
    NSSlider* param = m.box._MaskScreenParam1Slider.data();
    param->setDoubleValue(0.75);
    m.box.maskScreenChanged(param);
    EXPECT_EQ(panel.attachedSlider(), param);
    // The second parameter slider ends up in Param[1]. 0.75 is exact in a float, so plain equality
    // is enough.
    EXPECT_EQ(m.box.compositeMask().mScreenParams.Param[1].Value(), 0.75f);
    // Anything but a slider leaves the panel as it is.
    m.box.maskCombinerChanged(&m.listener);
    EXPECT_EQ(panel.attachedSlider(), param);
    EXPECT_TRUE(import_NSUIMaskController());
}

TEST(MaskControllerView, PreviewShowsTheMaskWhiteOnBlackOverACheckerboard)
{
    MaskBox<NSUIMaskInstance> m;
    NSUIMaskControllerView view;
    view.setFrameSize(NSMakeSize(160, 120));
    view.setMaskController(&m.box);
    // The view takes the listener's place as target, so the update below reaches it and no longer
    // the counter.
    m.box.setTarget(&view);
    m.screenType.setIntValue(1);
    ASSERT_TRUE(m.box.updateMaskContext()); // the view hears it and takes the mask's size
    // The bounds take the mask's width of 320 while the frame stays 160 wide, so the preview is
    // drawn at half size.
    EXPECT_EQ(view.bounds().size.width, 320);

    // The mask's first rows in memory show, the rest hide.
    CompositeMask& mask = m.box.compositeMask();
    const auto plane = mask.MaskBytes();
    // The bytes are written straight into the composite and no update follows, since a new merge
    // would overwrite them.
    for (int y = 0; y < plane.height; ++y)
        std::memset(plane.Row(y), y < plane.height / 2 ? 255 : 0, static_cast<size_t>(plane.width));
    view.show();
    const QImage shown = GrabAndSave(view, "mask-preview");
    // The picture is 120 high, so y = 30 lies in the shown upper half and y = 90 in the hidden
    // lower half. Pure white and pure black mean that the checkerboard does not show through.
    EXPECT_LE(ColorDistance(shown.pixel(80, 30), qRgb(255, 255, 255)), 2);
    EXPECT_LE(ColorDistance(shown.pixel(80, 90), qRgb(0, 0, 0)), 2);

    // A controller without a mask draws nothing over the checkerboard: 10 x 10 squares from the
    // bottom-left corner, the corner square light.
    MaskBox<NSUIMaskReference> empty;
    NSUIMaskControllerView bare;
    bare.setFrameSize(NSMakeSize(100, 100));
    bare.setMaskController(&empty.box);
    bare.show();
    const QImage checker = GrabAndSave(bare, "mask-preview-empty");
    // Picture rows count from the top, so y = 95 is in the lowest row of squares: x = 5 hits the
    // light corner and x = 15 its dark neighbour. One square up, at y = 85, x = 15 is light again.
    EXPECT_LE(ColorDistance(checker.pixel(5, 95), qRgb(204, 204, 204)), 2);
    EXPECT_LE(ColorDistance(checker.pixel(15, 95), qRgb(128, 128, 128)), 2);
    EXPECT_LE(ColorDistance(checker.pixel(15, 85), qRgb(204, 204, 204)), 2);
}

#include "NSUIMaskControllerTest.moc"
