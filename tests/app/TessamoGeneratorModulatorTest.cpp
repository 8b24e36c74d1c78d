// The modulation view: each modulation type's modulator and the mask it uses (mask source 1 is
// B, 2 is C, anything else A), what the camera view is handed, the reset order and the reports
// of modulators and masks.
#include "app/TSModulatorSplitPanel.h"
#include "app/TessamoGeneratorModulator.h"

#include "../sdk/CocoaX/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using ControlTest::LogWatch;
using ControlTest::Recorder;
using CoreGraphics::CompositeMask;

namespace {

using ModulatorMessage = NSUIModControl* (TessamoGeneratorModulator::*)() const;
using MaskMessage = const CompositeMask* (TessamoGeneratorModulator::*)() const;

// The getters are kept as pointers to const member functions, so one row can be tried on whatever
// view a fixture made: `(f.view->*(c.modulator))()` calls the row's getter on that view.
struct TypeCase {
    int type;
    ModulatorMessage modulator;
    MaskMessage mask;
};

// The types run from 1 to 17 without a gap, so 0, 18 and -1 below lie just outside. A new type
// needs its row here, or the reset and independence loops pass it by.
const TypeCase kTypes[] = {
    {1, &TessamoGeneratorModulator::sizeXModulator, &TessamoGeneratorModulator::sizeXMask},
    {2, &TessamoGeneratorModulator::sizeYModulator, &TessamoGeneratorModulator::sizeYMask},
    {3, &TessamoGeneratorModulator::sizeXYModulator, &TessamoGeneratorModulator::sizeXYMask},
    {4, &TessamoGeneratorModulator::polarThetaModulator,
     &TessamoGeneratorModulator::polarThetaMask},
    {5, &TessamoGeneratorModulator::polarRadiusModulator,
     &TessamoGeneratorModulator::polarRadiusMask},
    {6, &TessamoGeneratorModulator::positionXModulator, &TessamoGeneratorModulator::positionXMask},
    {7, &TessamoGeneratorModulator::positionYModulator, &TessamoGeneratorModulator::positionYMask},
    {8, &TessamoGeneratorModulator::positionXYModulator,
     &TessamoGeneratorModulator::positionXYMask},
    {9, &TessamoGeneratorModulator::fillOpacityModulator,
     &TessamoGeneratorModulator::fillOpacityMask},
    {10, &TessamoGeneratorModulator::fillBrightnessModulator,
     &TessamoGeneratorModulator::fillBrightnessMask},
    {11, &TessamoGeneratorModulator::strokeWidthModulator,
     &TessamoGeneratorModulator::strokeWidthMask},
    {12, &TessamoGeneratorModulator::strokeOpacityModulator,
     &TessamoGeneratorModulator::strokeOpacityMask},
    {13, &TessamoGeneratorModulator::strokeBrightnessModulator,
     &TessamoGeneratorModulator::strokeBrightnessMask},
    {14, &TessamoGeneratorModulator::rotationModulator, &TessamoGeneratorModulator::rotationMask},
    {15, &TessamoGeneratorModulator::stencilDrawModulator,
     &TessamoGeneratorModulator::stencilDrawMask},
    {16, &TessamoGeneratorModulator::stencilEchoModulator,
     &TessamoGeneratorModulator::stencilEchoMask},
    {17, &TessamoGeneratorModulator::stencilModModulator,
     &TessamoGeneratorModulator::stencilModMask},
};

// The modulation view with its three masks, as the inspector gets it, reporting to `recorder`.
struct Fixture {
    // Declared before the panel because members are destroyed in reverse order: the panel goes
    // first and its target is still there while it does.
    Recorder recorder;
    std::unique_ptr<TSModulatorSplitPanel> panel;
    TessamoGeneratorModulator* view = nullptr;

    Fixture()
    {
        // The recorder is the target of the whole modulation view, so its call list holds the
        // reports of modulators, masks and full resets in the order they were made.
        panel.reset(TSModulatorSplitPanel_Build(NSMakeRect(0, 0, 250, 600), &recorder,
                                                SEL("sliderChanged:"), nullptr));
        view = panel->modulator();
    }
};

} // namespace

TEST(TessamoGeneratorModulatorTest, EachTypeHasItsOwnModulatorAndUsesTheMaskItChooses)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    // Masks are told apart by address, and the index in this array is the mask source number:
    // `masks[1]` is B and `masks[2]` is C.
    const CompositeMask* masks[] = {&f.view->maskControllerA()->compositeMask(),
                                    &f.view->maskControllerB()->compositeMask(),
                                    &f.view->maskControllerC()->compositeMask()};
    EXPECT_NE(masks[0], masks[1]);
    EXPECT_NE(masks[1], masks[2]);
    // Collects the modulators met so far, which catches two types answering with the same box.
    QSet<NSUIModControl*> seen;
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.type);
        NSUIModControl* modulator = (f.view->*(c.modulator))();
        ASSERT_NE(modulator, nullptr);
        EXPECT_EQ(f.view->modulatorOfType(c.type), modulator);
        EXPECT_FALSE(seen.contains(modulator));
        seen.insert(modulator);
        // The box says what it modulates.
        EXPECT_EQ(modulator->title(), TessamoGeneratorModulator::modulatorTitleOfType(c.type));
        // The direct mask getter and the record filled by modulatorForType must agree for each
        // source. The loop ends on source 2, so this modulator is on mask C when the others are
        // checked next.
        for (int source = 0; source < 3; ++source) {
            modulator->setMaskSource(source);
            EXPECT_EQ((f.view->*(c.mask))(), masks[source]) << source;
            TSGeneratorModulatorOutlet::Modulation modulation;
            ASSERT_TRUE(f.view->modulatorForType(c.type, modulation));
            EXPECT_EQ(modulation.mask, masks[source]);
        }
        // Only this modulator moved: the others still use mask A.
        for (const TypeCase& other : kTypes) {
            if (other.type != c.type) {
                EXPECT_EQ((f.view->*(other.mask))(), masks[0]) << other.type;
            }
        }
        // Back to mask A for the next round. If type 1 stayed on source 2, the round of type 2
        // would find `sizeXMask` still answering mask C and fail.
        modulator->setMaskSource(0);
    }
    // Sources outside 1 and 2 fall back to mask A.
    for (int source : {0, 3, 7, -1})
        EXPECT_EQ(f.view->maskControllerForSource(source), f.view->maskControllerA()) << source;
    EXPECT_EQ(f.view->maskControllerForSource(1), f.view->maskControllerB());
    EXPECT_EQ(f.view->maskControllerForSource(2), f.view->maskControllerC());
    // Asking for the mask of no modulator gives mask A here. A view without mask controllers has
    // no such fallback and answers null, as the bare view further down shows.
    EXPECT_EQ(f.view->maskForModulator(nullptr), masks[0]);
}

TEST(TessamoGeneratorModulatorTest, CameraViewGetsOperatorAmountAndNothingOutsideTheTypes)
{
    Fixture f;
    // The text carries source, operator and amount in that order: 1 selects mask B, 6 is the
    // operator and 0.3 the amount. Type 16 reads the same three values back below.
    f.view->stencilEchoModulator()->setStringParamValue(QStringLiteral("SOA(1,6,0.3)"));
    TSGeneratorModulatorOutlet::Modulation modulation;
    ASSERT_TRUE(f.view->modulatorForType(16, modulation));
    EXPECT_EQ(modulation.operatorType, 6);
    EXPECT_FLOAT_EQ(modulation.modulationAmount, 0.3f);
    EXPECT_EQ(modulation.mask, &f.view->maskControllerB()->compositeMask());
    // A fresh modulator hands over its reset operator.
    ASSERT_TRUE(f.view->modulatorForType(1, modulation));
    // The call succeeded although no operator was chosen, so a true result means that the
    // modulator exists; the caller has to look at the operator for -2 itself.
    EXPECT_EQ(modulation.operatorType, -2);
    for (int type : {0, 18, -1}) {
        TSGeneratorModulatorOutlet::Modulation untouched;
        // 42 is a marker: finding it unchanged shows that a refused type leaves the caller's
        // record as it was.
        untouched.operatorType = 42;
        EXPECT_FALSE(f.view->modulatorForType(type, untouched)) << type;
        EXPECT_EQ(untouched.operatorType, 42);
    }
    // A modulator that is gone is left out rather than read.
    delete f.view->rotationModulator();
    // Type 14 is the rotation modulator just deleted, so the view must notice that its pointer has
    // gone. Qt takes a deleted child out of its parent, which keeps the panel from deleting it
    // again at the end.
    EXPECT_FALSE(f.view->modulatorForType(14, modulation));
}

TEST(TessamoGeneratorModulatorTest, MasksAwakeWithQuickDrawDefaultsAndMissingOnesLog)
{
    Fixture f;
    for (NSUIMaskInstance* controller :
         {f.view->maskControllerA(), f.view->maskControllerB(), f.view->maskControllerC()}) {
        ASSERT_NE(controller, nullptr);
        EXPECT_FLOAT_EQ(controller->shapeRotationMultConst(), -1.0f);
        EXPECT_FLOAT_EQ(controller->shapeRotationAddConst(), 0.0f);
        EXPECT_TRUE(controller->isContextConstructed());
    }
    // Capture starts before the bare view is made and awakened, since the messages about
    // unconnected masks come from awakeFromNib.
    LogWatch log;
    TessamoGeneratorModulator bare;
    bare.awakeFromNib();
    EXPECT_TRUE(log.contains("_maskControllerA"));
    EXPECT_TRUE(log.contains("_maskControllerC"));
    TSGeneratorModulatorOutlet::Modulation modulation;
    EXPECT_FALSE(bare.modulatorForType(1, modulation));
    EXPECT_EQ(bare.maskForModulator(nullptr), nullptr);
}

TEST(TessamoGeneratorModulatorTest, ResetGoesMasksFirstThenModulatorsInOrderThenReportsOnce)
{
    Fixture f;
    // Every modulator gets a valid text first. One that the reset skipped would still have that
    // text at the end and fail the last loop.
    for (const TypeCase& c : kTypes)
        (f.view->*(c.modulator))()->setStringParamValue(QStringLiteral("SOA(2,5,0.9)"));
    f.view->maskControllerB()->_MaskShapeTypeSlider->setIntValue(3);
    // Drops whatever the set-up reported, so that the comparison below sees the calls of the reset
    // alone.
    f.recorder.calls.clear();

    QObject sender;
    f.view->resetAllControls(&sender);

    // Three masks, seventeen modulators and the closing report make 21 calls. Comparing whole
    // lists checks order, omissions and repeats at once. The order is the reset's own and not that
    // of the type numbers: the stencil types 15, 16 and 17 lead.
    QList<QObject*> expected = {f.view->maskControllerA(), f.view->maskControllerB(),
                                f.view->maskControllerC()};
    for (ModulatorMessage message :
         {&TessamoGeneratorModulator::stencilDrawModulator,
          &TessamoGeneratorModulator::stencilEchoModulator,
          &TessamoGeneratorModulator::stencilModModulator,
          &TessamoGeneratorModulator::polarThetaModulator,
          &TessamoGeneratorModulator::polarRadiusModulator,
          &TessamoGeneratorModulator::positionXYModulator,
          &TessamoGeneratorModulator::positionXModulator,
          &TessamoGeneratorModulator::positionYModulator,
          &TessamoGeneratorModulator::sizeXYModulator, &TessamoGeneratorModulator::sizeXModulator,
          &TessamoGeneratorModulator::sizeYModulator, &TessamoGeneratorModulator::rotationModulator,
          &TessamoGeneratorModulator::fillOpacityModulator,
          &TessamoGeneratorModulator::fillBrightnessModulator,
          &TessamoGeneratorModulator::strokeWidthModulator,
          &TessamoGeneratorModulator::strokeOpacityModulator,
          &TessamoGeneratorModulator::strokeBrightnessModulator})
        expected.append((f.view->*message)());
    // The closing report names the object that asked for the reset, not the view.
    expected.append(&sender);

    QList<QObject*> heard;
    for (const Recorder::Call& call : f.recorder.calls)
        heard.append(call.sender.data());
    EXPECT_EQ(heard, expected);
    for (const TypeCase& c : kTypes)
        EXPECT_FALSE((f.view->*(c.modulator))()->stringParamValue().isValid()) << c.type;
    EXPECT_EQ(f.view->maskControllerB()->currentShapeType(), 0);
}

TEST(TessamoGeneratorModulatorTest, ModulatorAndMaskChangesReachTheTargetWithTheirSender)
{
    Fixture f;
    NSUIModControl* rotation = f.view->rotationModulator();
    // The argument is null, yet the report names the modulator: it passes itself on as the sender.
    rotation->maskSourceChanged(nullptr);
    ASSERT_EQ(f.recorder.calls.size(), 1);
    EXPECT_EQ(f.recorder.calls[0].sender, rotation);

    // A mask slider's change rebuilds that mask and reports it through the view.
    f.recorder.calls.clear();
    NSUIMaskInstance* c = f.view->maskControllerC();
    // Setting the value just moves the slider; the action method called next rebuilds the mask and
    // reports. One recorded call for the two steps shows that setIntValue itself reports nothing.
    c->_MaskScreenTypeSlider->setIntValue(2);
    c->maskScreenChanged(c->_MaskScreenTypeSlider);
    ASSERT_EQ(f.recorder.calls.size(), 1);
    EXPECT_EQ(f.recorder.calls[0].sender, c);
    EXPECT_EQ(c->compositeMask().mScreenType, 2);

    // updateMaskContext brings every dirty mask up to date.
    f.recorder.calls.clear();
    NSUIMaskInstance* a = f.view->maskControllerA();
    a->_MaskShapeTypeSlider->setIntValue(4);
    // No action method was called for this slider, so updateMaskContext has to find the change
    // itself. A single report means that the unchanged masks B and C stay silent.
    f.view->updateMaskContext();
    EXPECT_EQ(a->compositeMask().mShapeType, 4);
    ASSERT_EQ(f.recorder.calls.size(), 1);
    EXPECT_EQ(f.recorder.calls[0].sender, a);
}
