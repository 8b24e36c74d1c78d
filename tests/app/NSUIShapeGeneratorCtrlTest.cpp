// The generator box: its kind clamp and switch, filling a layer (placement turning with the
// slider, the shape settings, the shape parameters' clamp, the first words of the parameter
// block kept), the masked filling, a missing placement slider, the defaults after reset, the
// outlets the settings bind, and the built box clicked with real mouse events.
#include "app/NSUIShapeGeneratorCtrl.h"

#include "LayerBoxTestSupport.h"

#include "engine/LayerGenOpArt.h"

#include <QTest>

#include <memory>

using namespace LayerBoxTest;
using ControlTest::LogWatch;

namespace {

// Exercises the generator box from both ends: tests set its controls and read what the box fills
// into a LayerGenOpArt, or act on the box and read the reports that a ViewRecorder collects. Each
// test gets a freshly built box wired to its own recorder, so no control state passes from one
// test to the next. Reports pile up in the recorder, so tests that count them clear it after
// setting up the controls. Sliders are widened where a value must get past their own range to the
// box's clamp. The last test uses a bare box without the builder.
class GeneratorBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.reset(NSUIShapeGeneratorCtrl_Build(&view)); }
    // Declared before the box on purpose: members are destroyed in reverse order, so the box goes
    // first and never outlives the view it was built with.
    ViewRecorder view;
    std::unique_ptr<NSUIShapeGeneratorCtrl> box;
};

TEST_F(GeneratorBoxTest, KindIsClampedAndKindZeroSwitchesTheLayerOff)
{
    // With the wider range 35 and -1 can reach the box's own clamp instead of being stopped by the
    // slider.
    Widen(box->mOpGenTypeSlider.data(), -5, 40);
    // The switch stays on through the whole table, so a disabled layer there can only come from
    // the kind being 0.
    box->mOpGenEnabledButton->setIntValue(1);
    const struct {
        double slider;
        int kind;
        bool enabled;
    } cases[] = {{35, 28, true}, {28, 28, true}, {3, 3, true}, {0, 0, false}, {-1, 0, false}};
    // Both ends are covered: 35 comes back as 28, and -1 comes back as 0, which also turns the
    // layer off although the switch is on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        box->mOpGenTypeSlider->setDoubleValue(c.slider);
        EXPECT_EQ(box->currentGeneratorShape(), c.kind);
        EXPECT_EQ(box->layerEnabled(), c.enabled);
    }
    // The reverse case: a valid kind does not enable the layer when the switch is off, so both
    // conditions are needed.
    box->mOpGenTypeSlider->setDoubleValue(3);
    box->mOpGenEnabledButton->setIntValue(0);
    EXPECT_FALSE(box->layerEnabled());
    // The kind slider takes every kind, one step each.
    EXPECT_EQ(box->mOpGenTypeSlider->numberOfTickMarks(), 29);
}

TEST_F(GeneratorBoxTest, FillsTheLayerFromItsControls)
{
    box->mOpGenLayerAngleSlider->setDoubleValue(30);
    box->mOpGenLayerScaleSlider->setDoubleValue(2.5);
    box->mOpGenLayerOpacitySlider->setDoubleValue(0.3);
    box->mOpGenTypeSlider->setDoubleValue(7);
    // The fraction is there to show that the count is cut, not rounded: 12.7 must arrive as 12.
    box->mOpGenDensitySlider->setDoubleValue(12.7);
    box->mOpGenSizeSlider->setDoubleValue(80);
    // The stroke size goes in as its place along the slider's range.
    Widen(box->mOpGenStrokeSizeSlider.data(), 0, 2);
    // On the range 0 to 2 the value 0.5 lies a quarter of the way along, so the layer must get
    // 0.25 and not 0.5.
    box->mOpGenStrokeSizeSlider->setDoubleValue(0.5);
    box->mOpGenObjectAngleSlider->setDoubleValue(45);
    // Parameters 0 and 1 get room on both sides of 0..1, so 1.7 must be clamped to 1 and -0.2 to
    // 0. Parameter 2 stays within the range and passes through as 0.4.
    Widen(box->mOpGenObjectParam0Slider.data(), -1, 2);
    Widen(box->mOpGenObjectParam1Slider.data(), -1, 2);
    box->mOpGenObjectParam0Slider->setDoubleValue(1.7);
    box->mOpGenObjectParam1Slider->setDoubleValue(-0.2);
    box->mOpGenObjectParam2Slider->setDoubleValue(0.4);
    setColor4D(box->mOpGenFillColorWell, CoreGeometry::color_4D(1, 0, 0, 0.8f));
    setColor4D(box->mOpGenStrokeColorWell, CoreGeometry::color_4D(0, 0, 1, 0.5f));

    LayerGenOpArt layer;
    // Only the address of this int matters, as a recognisable non-null pointer; the test never
    // reads through it. Together with the words 11 and 13 it shows that filling writes the
    // parameters without wiping the rest of the block.
    int dummy = 0;
    layer.mObjectParam.mPixMap = reinterpret_cast<PixMap**>(&dummy);
    layer.mObjectParam.mWord[0] = 11;
    layer.mObjectParam.mWord[2] = 13;
    // Starts away from zero, so the zero found after filling proves that the box writes the
    // translation rather than leaving it.
    layer.SetTranslate(CoreGeometry::size_2D(5, 5));
    ASSERT_TRUE(box->getLayerUI(layer, false));

    EXPECT_FLOAT_EQ(layer.Angle(), 30); // the generator turns with its slider
    EXPECT_FLOAT_EQ(layer.Scale().width, 2.5f);
    EXPECT_FLOAT_EQ(layer.Scale().height, 2.5f);
    EXPECT_FLOAT_EQ(layer.Translate().width, 0);
    EXPECT_FLOAT_EQ(layer.Opacity(), 0.3f);
    EXPECT_TRUE(layer.RenderHighQuality());
    EXPECT_EQ(layer.mGenShapeType, 7);
    EXPECT_EQ(layer.mCount, 12);
    EXPECT_FLOAT_EQ(layer.mSize, 80);
    EXPECT_FLOAT_EQ(layer.mStrokeSize, 0.25f);
    EXPECT_FLOAT_EQ(layer.mObjectAngle, 45);
    EXPECT_FLOAT_EQ(layer.mObjectParam.mParam[0], 1.0f);
    EXPECT_FLOAT_EQ(layer.mObjectParam.mParam[1], 0.0f);
    EXPECT_FLOAT_EQ(layer.mObjectParam.mParam[2], 0.4f);
    EXPECT_EQ(layer.mObjectParam.mPixMap, reinterpret_cast<PixMap**>(&dummy));
    EXPECT_EQ(layer.mObjectParam.mWord[0], 11);
    EXPECT_EQ(layer.mObjectParam.mWord[2], 13);
    EXPECT_TRUE(ColorNear(layer.mFillColor, CoreGeometry::color_4D(1, 0, 0, 0.8f)));
    EXPECT_TRUE(ColorNear(layer.mStrokeColor, CoreGeometry::color_4D(0, 0, 1, 0.5f)));

    // The live camera is drawn at the faster quality.
    ASSERT_TRUE(box->getLayerUI(layer, true));
    EXPECT_FALSE(layer.RenderHighQuality());
}

TEST_F(GeneratorBoxTest, MaskedFillingKeepsOnlyTheAlphasAtFullOpacity)
{
    // An opacity other than 1, so that the full opacity expected below cannot have come from the
    // slider.
    box->mOpGenLayerOpacitySlider->setDoubleValue(0.3);
    setColor4D(box->mOpGenFillColorWell, CoreGeometry::color_4D(1, 0, 0, 0.8f));
    setColor4D(box->mOpGenStrokeColorWell, CoreGeometry::color_4D(0, 0, 1, 0.5f));
    box->mOpGenMaskedButton->setIntValue(1);
    EXPECT_TRUE(box->layerDrawMasked());

    LayerGenOpArt layer;
    ASSERT_TRUE(box->getLayerUI(layer, false));
    // Red, green and blue drop to zero while each colour keeps its own alpha, 0.8 for the fill and
    // 0.5 for the stroke.
    EXPECT_TRUE(ColorNear(layer.mFillColor, CoreGeometry::color_4D(0, 0, 0, 0.8f)));
    EXPECT_TRUE(ColorNear(layer.mStrokeColor, CoreGeometry::color_4D(0, 0, 0, 0.5f)));
    EXPECT_FLOAT_EQ(layer.Opacity(), 1.0f);
    // The wells keep their colours.
    EXPECT_TRUE(
        ColorNear(getColor4D(box->mOpGenFillColorWell), CoreGeometry::color_4D(1, 0, 0, 0.8f)));
}

TEST_F(GeneratorBoxTest, AMissingPlacementSliderIsLoggedAndTheShapeIsStillFilled)
{
    LogWatch log;
    delete box->mOpGenLayerAngleSlider.data();
    box->mOpGenTypeSlider->setDoubleValue(5);
    box->mOpGenSizeSlider->setDoubleValue(70);
    LayerGenOpArt layer;
    // Differs from the opacity slider's default of 1, so an overwrite would show. That slider
    // still exists: losing the angle slider alone makes the box skip opacity along with the
    // placement.
    layer.SetOpacity(0.25f);
    EXPECT_TRUE(box->getLayerUI(layer, false));
    // The text looked for is not the outlet's name, mOpGenLayerAngleSlider, so renaming the outlet
    // does not change what is expected here.
    EXPECT_TRUE(log.contains("layerAngleSlider"));
    EXPECT_FLOAT_EQ(layer.Angle(), 0);
    EXPECT_FLOAT_EQ(layer.Opacity(), 0.25f); // placement and opacity left as they were
    EXPECT_EQ(layer.mGenShapeType, 5);
    EXPECT_FLOAT_EQ(layer.mSize, 70);
}

TEST_F(GeneratorBoxTest, ResetPutsTheDefaultsAndKeepsParametersAndColours)
{
    // Everything the reset must change is first moved off its default; otherwise a reset that did
    // nothing could pass.
    for (NSButton* button : {box->mOpGenEnabledButton.data(), box->mOpGenMaskedButton.data(),
                             box->mOpGenDrawUnderButton.data()})
        button->setIntValue(1);
    box->mOpGenLayerOpacitySlider->setDoubleValue(0.2);
    box->mOpGenLayerAngleSlider->setDoubleValue(90);
    box->mOpGenLayerScaleSlider->setDoubleValue(3);
    box->mOpGenTypeSlider->setDoubleValue(12);
    box->mOpGenDensitySlider->setDoubleValue(30);
    box->mOpGenSizeSlider->setDoubleValue(120);
    box->mOpGenStrokeSizeSlider->setDoubleValue(0.7);
    box->mOpGenObjectAngleSlider->setDoubleValue(200);
    box->mOpGenObjectParam0Slider->setDoubleValue(0.1);
    box->mOpGenObjectParam1Slider->setDoubleValue(0.2);
    box->mOpGenObjectParam2Slider->setDoubleValue(0.9);
    // The alphas differ from the defaults as well, since the reset treats them apart from the
    // colour: 0.1 must become 0.8 for the fill and 1.0 must become 0.5 for the stroke, with red,
    // green and blue kept.
    setColor4D(box->mOpGenFillColorWell, CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 0.1f));
    setColor4D(box->mOpGenStrokeColorWell, CoreGeometry::color_4D(0.9f, 0.8f, 0.7f, 1.0f));
    view.calls.clear();

    box->resetAllControls(nullptr);

    EXPECT_EQ(box->mOpGenEnabledButton->intValue(), 0);
    EXPECT_EQ(box->mOpGenMaskedButton->intValue(), 0);
    EXPECT_EQ(box->mOpGenDrawUnderButton->intValue(), 0);
    // The last three rows are not defaults but the values set above, because the shape parameters
    // must survive the reset.
    const struct {
        NSSlider* slider;
        double value;
    } defaults[] = {
        {box->mOpGenLayerOpacitySlider, 1.0}, {box->mOpGenLayerAngleSlider, 0.0},
        {box->mOpGenLayerScaleSlider, 1.0},   {box->mOpGenTypeSlider, 0.0},
        {box->mOpGenDensitySlider, 5.0},      {box->mOpGenSizeSlider, 50.0},
        {box->mOpGenStrokeSizeSlider, 0.1},   {box->mOpGenObjectAngleSlider, 0.0},
        {box->mOpGenObjectParam0Slider, 0.1}, {box->mOpGenObjectParam1Slider, 0.2},
        {box->mOpGenObjectParam2Slider, 0.9},
    };
    for (const auto& d : defaults)
        EXPECT_NEAR(d.slider->doubleValue(), d.value, 1e-6) << d.slider->metaObject()->className();
    EXPECT_TRUE(ColorNear(getColor4D(box->mOpGenFillColorWell),
                          CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 0.8f), 1e-3f));
    EXPECT_TRUE(ColorNear(getColor4D(box->mOpGenStrokeColorWell),
                          CoreGeometry::color_4D(0.9f, 0.8f, 0.7f, 0.5f), 1e-3f));
    // One report, with the box.
    ASSERT_EQ(view.calls.size(), 1);
    // Indexing is covered by the size assertion before it, which ends the test if there is no
    // report.
    EXPECT_EQ(view.calls[0].selector, "generatorLayerChanged:");
    EXPECT_EQ(view.calls[0].sender, box.get());
}

TEST_F(GeneratorBoxTest, ShowingAndEnablingTouchTheSwitchOnly)
{
    box->layerShowIfNecessary();
    EXPECT_EQ(box->mOpGenEnabledButton->intValue(), 1);
    box->setLayerEnabled(false);
    EXPECT_EQ(box->mOpGenEnabledButton->intValue(), 0);
    // A control that shows the layer when moved: the layer comes on and the view hears of it.
    view.calls.clear();
    // The well is only named as the sender and its colour is not touched; the call itself must
    // switch the layer on.
    box->layerControlChangedShowIfNecessary(box->mOpGenFillColorWell);
    EXPECT_EQ(box->mOpGenEnabledButton->intValue(), 1);
    EXPECT_EQ(view.count("generatorLayerChanged:"), 1);
}

TEST_F(GeneratorBoxTest, TheBoundOutletsAreTheBoxControls)
{
    const struct {
        const char* name;
        QObject* control;
    } outlets[] = {
        {"mOpGenEnabledButton", box->mOpGenEnabledButton},
        {"mOpGenMaskedButton", box->mOpGenMaskedButton},
        {"mOpGenDrawUnderButton", box->mOpGenDrawUnderButton},
        {"mOpGenLayerOpacitySlider", box->mOpGenLayerOpacitySlider},
        {"mOpGenLayerAngleSlider", box->mOpGenLayerAngleSlider},
        {"mOpGenLayerScaleSlider", box->mOpGenLayerScaleSlider},
        {"mOpGenTypeSlider", box->mOpGenTypeSlider},
        {"mOpGenFillColorWell", box->mOpGenFillColorWell},
        {"mOpGenStrokeColorWell", box->mOpGenStrokeColorWell},
        {"mOpGenDensitySlider", box->mOpGenDensitySlider},
        {"mOpGenSizeSlider", box->mOpGenSizeSlider},
        {"mOpGenStrokeSizeSlider", box->mOpGenStrokeSizeSlider},
        {"mOpGenObjectAngleSlider", box->mOpGenObjectAngleSlider},
        {"mOpGenObjectParam0Slider", box->mOpGenObjectParam0Slider},
        {"mOpGenObjectParam1Slider", box->mOpGenObjectParam1Slider},
        {"mOpGenObjectParam2Slider", box->mOpGenObjectParam2Slider},
    };
    for (const auto& o : outlets) {
        SCOPED_TRACE(o.name);
        // Checked first because a null outlet would equal the null that an unknown name returns,
        // and the comparison below would then pass for nothing.
        ASSERT_NE(o.control, nullptr);
        EXPECT_EQ(box->paramControl(o.name), o.control);
    }
    // A name that is none of this box's outlets, and a null name, must both give null.
    EXPECT_EQ(box->paramControl("mHalftoneKindSlider"), nullptr);
    EXPECT_EQ(box->paramControl(nullptr), nullptr);
}

TEST_F(GeneratorBoxTest, ClicksOnTheBuiltBoxReachTheView)
{
    box->show();
    NSButton* on = box->mOpGenEnabledButton;
    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(8, on->QWidget::height() / 2));
    EXPECT_EQ(on->intValue(), 1);
    ASSERT_EQ(view.count("generatorLayerChanged:"), 1);
    EXPECT_EQ(view.calls.last().sender, box.get());

    // The reset button in the box's top row resets and reports once.
    box->mOpGenTypeSlider->setDoubleValue(4);
    // Drops the report of the first click, so the count at the end belongs to the reset alone.
    view.calls.clear();
    const NSPoint origin = box->attachmentOrigin(box->resetButton());
    const NSRect frame = box->frame();
    // The origin is measured from the bottom of the box and Qt counts from the top, so y is
    // flipped. With a box 300 high and an origin at y 280, the click lands at 300 - 280 - 4 = 16,
    // four pixels inside the button's lower left corner.
    const QPoint onReset(static_cast<int>(origin.x) + 4,
                         static_cast<int>(frame.size.height - origin.y) - 4);
    // The event goes to the box itself, which has to find the reset button from the position.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, onReset);
    EXPECT_EQ(box->mOpGenTypeSlider->intValue(), 0);
    EXPECT_EQ(on->intValue(), 0);
    EXPECT_EQ(view.count("generatorLayerChanged:"), 1);
}

TEST_F(GeneratorBoxTest, TheBuiltBoxShowsItsControlsInsideItsFrame)
{
    setColor4D(box->mOpGenFillColorWell, CoreGeometry::color_4D(1, 0, 0, 1));
    box->mOpGenEnabledButton->setIntValue(1);
    const QImage picture = ControlTest::GrabAndSave(*box, "GeneratorBox");
    ASSERT_FALSE(picture.isNull());
    // Every control lies inside the box, none on top of another's row.
    const NSRect bounds = box->bounds();
    // Only direct children, because their frames are in the box's coordinates; a deeper child's
    // frame is relative to its own parent.
    for (NSView* child : box->findChildren<NSView*>(Qt::FindDirectChildrenOnly)) {
        const NSRect f = child->frame();
        EXPECT_GE(f.origin.x, 0);
        EXPECT_GE(f.origin.y, 0);
        // Half a unit of slack lets fractional layout sizes pass.
        EXPECT_LE(f.origin.x + f.size.width, bounds.size.width + 0.5);
        EXPECT_LE(f.origin.y + f.size.height, bounds.size.height + 0.5);
    }
    // The fill well shows its red in the middle of its face.
    const NSRect well = box->mOpGenFillColorWell->frame();
    // Flipped from bottom-up to the picture's top-down rows: in a box 200 high, a well at y 100
    // and 20 high has its centre on row 200 - 100 - 10 = 90.
    const QPoint centre(
        static_cast<int>(well.origin.x + well.size.width / 2),
        static_cast<int>(bounds.size.height - well.origin.y - well.size.height / 2));
    EXPECT_LE(ControlTest::ColorDistance(picture.pixel(centre), qRgb(255, 0, 0)), 8);
}

TEST(GeneratorBoxAwake, LogsEveryMissingOutletAndGoesOn)
{
    LogWatch log;
    // Constructed directly instead of through the builder, so no outlet is connected when it
    // awakes.
    NSUIShapeGeneratorCtrl box;
    box.awakeFromNib();
    for (const char* name : {"mOpGenEnabledButton", "mOpGenTypeSlider", "mOpGenFillColorWell",
                             "mOpGenObjectParam2Slider"})
        EXPECT_TRUE(log.contains(std::string(" code : ") + name)) << name;
    EXPECT_FALSE(box.layerEnabled());
    EXPECT_EQ(box.currentGeneratorShape(), 0);
    LayerGenOpArt layer;
    // Filling still reports success without a single control, so a true result does not mean that
    // the layer's values were set.
    EXPECT_TRUE(box.getLayerUI(layer, false));
}

} // namespace
