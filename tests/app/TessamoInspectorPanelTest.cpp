// The inspector panel: the generator's settings table row by row, binding, writing and applying
// designs (the stencil alias among them), the lock, the sets a reset reaches, the change routes,
// the view selection, the shared panel, and the lookups across the three settings tables.
#include "app/GeneratorControlParam.h"
#include "app/TessamoInspectorPanel.h"
#include "app/TessamoCamView.h"
#include "app/TessamoParams.h"

#include "AppKit/NSSlider.h"
#include "CocoaX/NSUIMaskController.h"
#include "app/NSUIModControl.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The camera view's side: records each change message with its sender.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // Calls are kept in order of arrival, so `back()` is the latest report. The senders are
    // compared by address and not read, which makes it harmless if one has since been destroyed.
    std::vector<std::pair<std::string, QObject*>> calls;
    // Q_INVOKABLE enters these methods in Qt's meta-object data. The messages are sent by name,
    // and without the entry they would find no method here.
    Q_INVOKABLE void generatorLayerChanged(QObject* s) { calls.emplace_back("generator", s); }
    Q_INVOKABLE void halftoneLayerChanged(QObject* s) { calls.emplace_back("halftone", s); }
    Q_INVOKABLE void dividerLayerChanged(QObject* s) { calls.emplace_back("divider", s); }
    Q_INVOKABLE void backgroundLayerChanged(QObject* s) { calls.emplace_back("background", s); }
    Q_INVOKABLE void halftoneCameraLayerChanged(QObject* s) { calls.emplace_back("camera", s); }
    Q_INVOKABLE void videoMaskChanged(QObject* s) { calls.emplace_back("videoMask", s); }
};

// A layer box that counts its resets.
class CountingBox : public NSUIResetBox {
    Q_OBJECT
public:
    explicit CountingBox(const QString& title)
    {
        setTitle(title);
        setFrameSize(NSMakeSize(260, 60));
    }
    // Disturb() sets this back to zero, so a box that is reset twice by one request shows up as 2.
    int resets = 0;
    // Disturb() leaves this as it is, so it tells something just after a reset that reached this
    // box.
    QObject* lastSender = nullptr;
    Q_INVOKABLE void resetAllControls(QObject* sender)
    {
        ++resets;
        lastSender = sender;
    }
};

// The inspector built by its builder: the generator's pop-up box, repetition box and
// modulation view are the real ones; the five layer boxes are counting stand-ins.
struct InspectorFixture {
    // Stands first so that it is destroyed last: the panel keeps the camera view as its target and
    // goes before it.
    ChangeRecorder camView;
    CountingBox* generator = new CountingBox(QStringLiteral("Generator"));
    CountingBox* halftone = new CountingBox(QStringLiteral("Halftone"));
    CountingBox* divider = new CountingBox(QStringLiteral("Divider"));
    CountingBox* background = new CountingBox(QStringLiteral("Background"));
    CountingBox* camera = new CountingBox(QStringLiteral("Camera"));
    std::unique_ptr<TessamoInspectorPanel> panel;
    // This pointer and the next are borrowed from the panel and dangle as soon as the panel is
    // reset.
    NSUIShapeRepeatsCtrl* repeats = nullptr;
    TessamoGeneratorModulator* modulation = nullptr;

    InspectorFixture()
    {
        // `shapeRepeatsBox` and `modulatorView` stay unset, which makes the builder create the
        // real ones; they are picked up from the panel afterwards.
        TessamoInspectorParts parts;
        parts.shapeGeneratorBox = generator;
        parts.halftoneBox = halftone;
        parts.dividerBox = divider;
        parts.backgroundBox = background;
        parts.cameraBox = camera;
        panel.reset(TessamoInspectorPanel_Build(&camView, parts));
        repeats = panel->_shapeRepeatsBox;
        modulation = panel->_modulatorSubView;
    }
    // The repetition count serves as the witness for its whole box: a reset brings it to 0.
    NSSlider* count() const { return repeats->mOpGenShapeRepeatsCountSlider; }
    // The rotation modulator is the witness for the modulation view: a reset brings its operator
    // to -2.
    NSUIModControl* rotation() const { return modulation->rotationModulator(); }
    // Moves the repetition box and the modulation view off their defaults, and forgets counts.
    void Disturb()
    {
        // 5 and 3 differ from the reset values 0 and -2, so Resets() reads zero for both real
        // parts until a reset reaches them.
        count()->setIntValue(5);
        rotation()->setOperatorType(3);
        for (CountingBox* box : {generator, halftone, divider, background, camera})
            box->resets = 0;
        // Cleared last, so that reports caused by the moves above do not count as results of the
        // reset under test.
        camView.calls.clear();
    }
    // Which sets were reset since Disturb: camera, generator, repetition, modulation, halftone,
    // divider, background.
    std::vector<int> Resets() const
    {
        return {camera->resets,
                generator->resets,
                count()->intValue() == 0 ? 1 : 0,
                rotation()->operatorType() == -2 ? 1 : 0,
                halftone->resets,
                divider->resets,
                background->resets};
    }
};

// The expected table, written from the settings names the designs use.
struct ExpectedRow {
    std::string name;
    // 3 marks a row that is loaded and saved. 2 marks one that is loaded but left out when saving;
    // the stencil alias is the one row of that kind.
    int access;
    std::string getter, setter;
};

// Ten repetition rows, three masks of twelve, the alias and seventeen modulators: 10 + 36 + 1 + 17
// = 64. The positions matter, because the binding test below computes row numbers from this
// layout.
std::vector<ExpectedRow> ExpectedGeneratorRows()
{
    std::vector<ExpectedRow> rows;
    const std::string intForm[2] = {"intParam", "setIntParam:"};
    const std::string floatForm[2] = {"floatParam", "setFloatParam:"};
    const std::string textForm[2] = {"stringParamValue", "setStringParamValue:"};
    rows.push_back({"generator.shapetition.count", 3, intForm[0], intForm[1]});
    for (const char* ending :
         {"angle", "scale", "opacity", "position.x", "position.y", "position.theta",
          "position.radius", "stroke.opacity", "stroke.width"})
        rows.push_back(
            {std::string("generator.shapetition.") + ending, 3, floatForm[0], floatForm[1]});
    for (const char* mask : {"A", "B", "C"}) {
        const std::string prefix = std::string("generator.modulator.mask.") + mask + ".";
        // The flag picks the integer accessors, which the two types and the operator use; the
        // other nine settings of a mask are floats. Mask B's `screen.type` comes to index 10 + 12
        // = 22.
        const std::pair<const char*, bool> endings[] = {
            {"screen.type", true},     {"screen.opacity", false}, {"screen.phase", false},
            {"screen.param.0", false}, {"screen.param.1", false}, {"screen.param.2", false},
            {"shape.type", true},      {"shape.opacity", false},  {"shape.rotation", false},
            {"shape.param.0", false},  {"shape.param.1", false},  {"operator", true}};
        for (const auto& [ending, integer] : endings)
            rows.push_back({prefix + ending, 3, integer ? intForm[0] : floatForm[0],
                            integer ? intForm[1] : floatForm[1]});
    }
    // The alias sits at index 46, directly before its twin `draw.stencil`. A search by control
    // meets it first, and the last check of the lookup test relies on that.
    rows.push_back({"generator.modulator.control.stencil", 2, "writeOnlyParam", textForm[1]});
    // This is the order of the table, not of the modulation types: `scale` comes before `size.x`,
    // and `fill.brightness` closes the list.
    for (const char* ending :
         {"draw.stencil", "echo.stencil", "modulation.stencil", "polar.theta", "polar.radius",
          "scale", "size.x", "size.y", "translate", "position.x", "position.y", "rotation",
          "fill.opacity", "stroke.width", "stroke.opacity", "stroke.brightness", "fill.brightness"})
        rows.push_back(
            {std::string("generator.modulator.control.") + ending, 3, textForm[0], textForm[1]});
    return rows;
}

// The modulator each modulator row drives, in row order from row 47.
const char* const kModulatorOfRow[18] = {"stencilDrawModulator",
                                         "stencilDrawModulator",
                                         "stencilEchoModulator",
                                         "stencilModModulator",
                                         "polarThetaModulator",
                                         "polarRadiusModulator",
                                         "sizeXYModulator",
                                         "sizeXModulator",
                                         "sizeYModulator",
                                         "positionXYModulator",
                                         "positionXModulator",
                                         "positionYModulator",
                                         "rotationModulator",
                                         "fillOpacityModulator",
                                         "strokeWidthModulator",
                                         "strokeOpacityModulator",
                                         "strokeBrightnessModulator",
                                         "fillBrightnessModulator"};

} // namespace

TEST(InspectorTable, HasTheSixtyFourGeneratorRowsInOrderEndedByANilName)
{
    const std::vector<ExpectedRow> expected = ExpectedGeneratorRows();
    // The loop reads `expected` by index up to 63, so a wrong length must end the test here.
    ASSERT_EQ(expected.size(), 64u);
    ASSERT_EQ(GeneratorControlParam.ItemCount(), 64);
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(i);
        ASSERT_NE(row.paramName, nullptr);
        // Wrapping the name in a string compares the text; two plain character pointers would be
        // compared by address.
        EXPECT_EQ(std::string(row.paramName), expected[i].name);
        EXPECT_EQ(row.paramAccess, expected[i].access);
        EXPECT_EQ(row.paramLoadPass, 2);
        EXPECT_EQ(row.selGetValue.name().toStdString(), expected[i].getter);
        EXPECT_EQ(row.selSetValue.name().toStdString(), expected[i].setter);
    }
    // The count leaves out the closing row, so index 64 can still be read and is recognised by its
    // null name.
    EXPECT_EQ(GeneratorControlParam.ParamFromIndex(64).paramName, nullptr);
}

TEST(InspectorTable, EveryRowIsBoundToItsControlAndTheAliasSharesTheDrawModulator)
{
    // Building the panel binds the rows. The table is global and not part of the panel, so it
    // shows the bindings of the panel made last.
    InspectorFixture f;
    ASSERT_NE(f.repeats, nullptr);
    ASSERT_NE(f.modulation, nullptr);
    ASSERT_EQ(GeneratorControlParam_Bindings().size(), 64u);
    NSUIShapeRepeatsCtrl& r = *f.repeats;
    // Listed in row order, so the index is the row number as well. X and Y stand before theta and
    // radius, and stroke opacity before stroke width.
    const NSSlider* repetition[10] = {
        r.mOpGenShapeRepeatsCountSlider,         r.mOpGenShapeRepeatsAngleSlider,
        r.mOpGenShapeRepeatsScaleSlider,         r.mOpGenShapeRepeatsOpacitySlider,
        r.mOpGenShapeRepeatsOffsetXSlider,       r.mOpGenShapeRepeatsOffsetYSlider,
        r.mOpGenShapeRepeatsOffsetThetaSlider,   r.mOpGenShapeRepeatsOffsetRadiusSlider,
        r.mOpGenShapeRepeatsStrokeOpacitySlider, r.mOpGenShapeRepeatsStrokeWidthSlider};
    for (int i = 0; i < 10; ++i) {
        const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(i);
        // Needed before the comparison: a missing slider would equal the null control of an
        // unbound row and let the check pass.
        ASSERT_NE(repetition[i], nullptr);
        EXPECT_EQ(row.paramControl.data(), repetition[i]) << row.paramName;
    }
    NSUIMaskController* masks[3] = {f.modulation->maskControllerA(),
                                    f.modulation->maskControllerB(),
                                    f.modulation->maskControllerC()};
    for (int m = 0; m < 3; ++m) {
        ASSERT_NE(masks[m], nullptr);
        const NSUIMaskController& c = *masks[m];
        const NSSlider* sliders[12] = {
            c._MaskScreenTypeSlider,   c._MaskScreenOpacitySlider, c._MaskScreenAngleSlider,
            c._MaskScreenParam0Slider, c._MaskScreenParam1Slider,  c._MaskScreenParam2Slider,
            c._MaskShapeTypeSlider,    c._MaskShapeOpacitySlider,  c._MaskShapeAngleSlider,
            c._MaskShapeParam0Slider,  c._MaskShapeParam1Slider,   c._MaskCombineOperatorSlider};
        for (int k = 0; k < 12; ++k) {
            // The masks start after the ten repetition rows and take twelve rows each. Mask C's
            // operator is 10 + 12 * 2 + 11 = 45, the last row before the modulators start at 46.
            const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(10 + 12 * m + k);
            ASSERT_NE(sliders[k], nullptr);
            EXPECT_EQ(row.paramControl.data(), sliders[k]) << row.paramName;
        }
    }
    for (int k = 0; k < 18; ++k) {
        const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(46 + k);
        // The getter is called by its name, so the names in `kModulatorOfRow` must match invokable
        // methods of the modulation view. Entries 0 and 1 are the same name: the alias and its
        // twin.
        QObject* modulator =
            NSVariantToObject(performSelector(f.modulation, SEL(kModulatorOfRow[k])));
        ASSERT_NE(modulator, nullptr);
        EXPECT_EQ(row.paramControl.data(), modulator) << row.paramName;
    }
    EXPECT_EQ(GeneratorControlParam.ParamFromIndex(46).paramControl.data(),
              f.modulation->stencilDrawModulator());
    // Binding again changes nothing.
    f.panel->mapParamControls();
    // A second binding must leave the first row on the same slider, so mapParamControls may be
    // called again on a live panel.
    EXPECT_EQ(GeneratorControlParam.ParamFromIndex(0).paramControl.data(), f.count());
}

TEST(InspectorTable, TheStencilAliasLoadsIntoTheDrawModulatorAndIsSavedUnderItsTwin)
{
    InspectorFixture f;
    NSUIModControl* draw = f.modulation->stencilDrawModulator();
    // The design names the alias alone, so the draw modulator can get source 1, operator 3 and
    // amount 0.5 by no other way.
    const QVariantMap design{{"generator.modulator.control.stencil", "SOA(1,3,0.5)"}};
    EXPECT_TRUE(f.panel->applyControlParamsFromDictionary(design));
    EXPECT_EQ(draw->maskSource(), 1);
    EXPECT_EQ(draw->operatorType(), 3);
    EXPECT_FLOAT_EQ(draw->modulationAmount(), 0.5f);

    QVariantMap saved;
    // With `false`, settings that have nothing to say are left out; the absent rotation row below
    // is one of them.
    EXPECT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&saved, false));
    EXPECT_EQ(saved.value("generator.modulator.control.draw.stencil").toString(),
              draw->stringParamValue().toString());
    // Just the start of the text is compared, so the number of decimals is left open: `0.5` and
    // `0.500000` both pass.
    EXPECT_TRUE(saved.value("generator.modulator.control.draw.stencil")
                    .toString()
                    .startsWith("SOA(1,3,0.5"));
    // A saved design holds the draw modulator once, under the twin's name, though both rows are
    // bound to it.
    EXPECT_FALSE(saved.contains("generator.modulator.control.stencil"));
    EXPECT_EQ(saved.value("generator.modulator.refines").toString(), "defaults");
    // A modulator left at its reset operator (-2) writes nothing.
    EXPECT_EQ(f.rotation()->operatorType(), -2);
    EXPECT_FALSE(saved.contains("generator.modulator.control.rotation"));
    // Every repetition row is saved, with its slider's value.
    f.count()->setIntValue(6);
    // Emptied so that the checks below cannot be met by entries of the first save.
    saved.clear();
    ASSERT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&saved, false));
    EXPECT_EQ(saved.value("generator.shapetition.count").toInt(), 6);
    int repetitionKeys = 0;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        repetitionKeys += it.key().startsWith("generator.shapetition.") ? 1 : 0;
    // All ten are there although just the count was moved: repetition rows are written at their
    // default values too, unlike modulators at -2.
    EXPECT_EQ(repetitionKeys, 10);
    // What was saved applies back to the same controls.
    f.count()->setIntValue(0);
    // The count and the draw modulator are both put back first, so 6, 3 and 1 below can come from
    // the dictionary alone. It also holds the `refines` entry, which has no row in the table, and
    // is accepted all the same.
    draw->resetAllControls(nullptr);
    ASSERT_TRUE(f.panel->applyControlParamsFromDictionary(saved));
    EXPECT_EQ(f.count()->intValue(), 6);
    EXPECT_EQ(draw->operatorType(), 3);
    EXPECT_EQ(draw->maskSource(), 1);
}

TEST(InspectorTable, MaskRowsFollowTheMaskControllerAndAllTwelvePerMaskWithIncludeAll)
{
    InspectorFixture f;
    // The two saves run on the same untouched inspector, so the difference between them comes from
    // the flag alone.
    QVariantMap some;
    ASSERT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&some, false));
    QVariantMap all;
    ASSERT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&all, true));
    for (const char* mask : {"A", "B", "C"}) {
        const QString prefix = QString("generator.modulator.mask.%1.").arg(mask);
        int someRows = 0, allRows = 0;
        for (const ExpectedRow& row : ExpectedGeneratorRows()) {
            const QString name = QString::fromStdString(row.name);
            // The prefix ends in a dot and names one mask, so twelve of the 64 expected rows are
            // counted for each round.
            if (!name.startsWith(prefix))
                continue;
            someRows += some.contains(name) ? 1 : 0;
            allRows += all.contains(name) ? 1 : 0;
        }
        SCOPED_TRACE(mask);
        // Without a shape or screen chosen only the two types are written.
        EXPECT_EQ(someRows, 2);
        EXPECT_EQ(allRows, 12);
    }
    // A nil dictionary is refused.
    LogCapture log;
    // The refusal is a false result; nothing is written through the null pointer.
    EXPECT_FALSE(f.panel->addControlParamsToDictionary_includeAllParameters(nullptr, true));
}

TEST(InspectorLock, ALockedInspectorRefusesDesignsAndFullResetsButNotABoxReset)
{
    InspectorFixture f;
    f.Disturb();
    f.panel->_inspectorResetBox->setControlsLocked(true);
    ASSERT_TRUE(f.panel->inspectorControlsLocked());

    // The values are texts, also for the integer row: `"7"` has to arrive at the slider as 7 once
    // the lock is off.
    const QVariantMap design{{"generator.shapetition.count", "7"},
                             {"generator.modulator.control.rotation", "SOA(2,4,0.25)"}};
    // A refused design changes nothing at all: both controls keep the 5 and 3 that Disturb() gave
    // them.
    EXPECT_FALSE(f.panel->applyControlParamsFromDictionary(design));
    EXPECT_EQ(f.count()->intValue(), 5);
    EXPECT_EQ(f.rotation()->operatorType(), 3);

    f.panel->resetAllControls(&f.camView);
    EXPECT_EQ(f.Resets(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    // A locked full reset ends before its closing report as well, so the camera view hears
    // nothing.
    EXPECT_TRUE(f.camView.calls.empty());

    // The repetition box's reset button reaches the panel as its target.
    f.panel->resetBoxControls(f.repeats);
    // A box's own reset ignores the lock. The count fell from 5 to 0, while the rotation operator
    // still holds 3 and so reads as not reset.
    EXPECT_EQ(f.Resets(), (std::vector<int>{0, 0, 1, 0, 0, 0, 0}));

    f.panel->_inspectorResetBox->setControlsLocked(false);
    // The same design passes once the lock is off, which shows that the earlier refusal came from
    // the lock and not from the contents.
    EXPECT_TRUE(f.panel->applyControlParamsFromDictionary(design));
    EXPECT_EQ(f.count()->intValue(), 7);
    EXPECT_EQ(f.rotation()->operatorType(), 4);
    EXPECT_EQ(f.rotation()->maskSource(), 2);
}

TEST(InspectorResets, EachSenderResetsItsSetThenReportsAGeneratorChange)
{
    InspectorFixture f;
    struct Case {
        const char* what;
        QObject* sender;
        bool all;
        std::vector<int> resets; // camera, generator, repetition, modulation, halftone, divider,
                                 // background
    };
    // A full reset covers the same four sets as the pop-up box and leaves halftone, divider and
    // background alone. The camera set is reached through its surrounding view: the camera box as
    // sender resets nothing, just like the halftone box.
    const Case cases[] = {
        {"everything", &f.camView, true, {1, 1, 1, 1, 0, 0, 0}},
        {"the pop-up box", f.panel->_inspectorResetBox, false, {1, 1, 1, 1, 0, 0, 0}},
        {"the repetition box", f.repeats, false, {0, 0, 1, 0, 0, 0, 0}},
        {"the generator box", f.generator, false, {0, 1, 0, 0, 0, 0, 0}},
        {"the modulation view", f.modulation, false, {0, 0, 0, 1, 0, 0, 0}},
        {"the camera adjustment view", f.panel->_cameraAdjustSubView, false, {1, 0, 0, 0, 0, 0, 0}},
        {"the halftone box", f.halftone, false, {0, 0, 0, 0, 0, 0, 0}},
        {"the camera box itself", f.camera, false, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts disturbed again. After a case that reset the count to 0, the next one
        // would otherwise read as having reset it too.
        f.Disturb();
        f.panel->resetBoxControlSets_resetAll(c.sender, c.all);
        EXPECT_EQ(f.Resets(), c.resets);
        // The panel's own report comes last, once, naming the sender (the boxes that reset
        // report their own changes before it).
        ASSERT_FALSE(f.camView.calls.empty());
        EXPECT_EQ(f.camView.calls.back().first, "generator");
        EXPECT_EQ(f.camView.calls.back().second, c.sender);
        // The real repetition box and modulation view report their own changes before the panel
        // does, so the exact number is checked just for cases that touch neither, such as the
        // generator box.
        if (c.resets[2] == 0 && c.resets[3] == 0) {
            EXPECT_EQ(f.camView.calls.size(), 1u);
        }
    }
    // Each box is told who asked.
    f.panel->resetBoxControls(f.generator);
    // The box is told its own name here because it is both the one that asked and the one being
    // reset.
    EXPECT_EQ(f.generator->lastSender, f.generator);
    // The camera view's full reset goes through the outlet with the view as sender.
    f.Disturb();
    // The cast selects the outlet's resetAllControls without an argument; called on the panel
    // directly, that form can be hidden by the one that takes a sender.
    static_cast<TSInspectorOutlet*>(f.panel.get())->resetAllControls();
    EXPECT_EQ(f.Resets(), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    // The caller gave no sender, so the panel filled in its camera view. An earlier case had left
    // another sender in this field, so the value is new.
    EXPECT_EQ(f.camera->lastSender, &f.camView);
}

TEST(InspectorRouting, EachBoxChangeReachesTheCameraViewWithItsSender)
{
    InspectorFixture f;
    struct Case {
        const char* message;
        const char* expected;
    };
    // The left side is what the boxes send, the right side the recorder's tag. The two camera
    // messages take different ways: layer changes arrive as `camera`, changes of the camera's mask
    // as `videoMask`.
    const Case cases[] = {
        {"generatorControlsChanged:", "generator"}, {"halftoneControlsChanged:", "halftone"},
        {"dividerControlsChanged:", "divider"},     {"backgroundControlsChanged:", "background"},
        {"cameraControlsChanged:", "camera"},       {"cameraMaskControlsChanged:", "videoMask"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        f.camView.calls.clear();
        // Sent by name, the way a box reaches its target. The divider box is the sender in all six
        // cases because the route depends on the message, not on who sends it.
        ASSERT_TRUE(NSInvokeSelector(f.panel.get(), SEL(c.message), {f.divider}));
        ASSERT_EQ(f.camView.calls.size(), 1u);
        EXPECT_EQ(f.camView.calls[0].first, c.expected);
        EXPECT_EQ(f.camView.calls[0].second, f.divider);
    }
    // The boxes report to the panel with the actions it gave them.
    struct BoxAction {
        NSUIResetBox* box;
        const char* action;
    };
    // The generator box and the repetition box share one action, so the camera view gets a
    // generator change from both.
    for (const BoxAction& b : {BoxAction{f.generator, "generatorControlsChanged:"},
                               BoxAction{f.repeats, "generatorControlsChanged:"},
                               BoxAction{f.background, "backgroundControlsChanged:"},
                               BoxAction{f.divider, "dividerControlsChanged:"},
                               BoxAction{f.halftone, "halftoneControlsChanged:"},
                               BoxAction{f.camera, "cameraControlsChanged:"}}) {
        EXPECT_EQ(b.box->target(), f.panel.get());
        EXPECT_EQ(b.box->action().name().toStdString(), b.action);
    }
    // Without a camera view a change is logged and goes nowhere.
    LogCapture log;
    // The outlet is cleared on a live panel, with the log capture already running. The change must
    // then end in a message that names the outlet and not in a call through null.
    f.panel->_camView = nullptr;
    f.panel->generatorControlsChanged(f.generator);
    EXPECT_NE(log.Text().find("_camView"), std::string::npos);
}

TEST(InspectorViews, SelectionShowsTheAskedViewAndOrderFrontKeepsTheViewShown)
{
    InspectorFixture f;
    NSUIMultiViewBox* box = f.panel->_inspectorResetBox;
    // The state straight after building: the camera view is selected and the panel itself is not
    // on screen.
    EXPECT_EQ(box->selectedView(), f.panel->_cameraAdjustSubView.data());
    EXPECT_FALSE(f.panel->isVisible());

    f.panel->orderFrontShapeGeneratorPanel(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->repetitionPanel());
    EXPECT_TRUE(f.panel->isVisible());
    // isVisibleTo asks whether a box would show if the panel did, which comes down to no hidden
    // view between the two. The halftone box fails this because it lies in a view that is not
    // selected.
    EXPECT_TRUE(f.repeats->isVisibleTo(f.panel.get()));
    EXPECT_TRUE(f.generator->isVisibleTo(f.panel.get()));
    EXPECT_FALSE(f.halftone->isVisibleTo(f.panel.get()));

    f.panel->orderFrontShapeModulationPanel(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->modulationPanel());
    f.panel->orderFrontPictureMaskPanel(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_pictureControlsSubView.data());
    EXPECT_FALSE(f.generator->isVisibleTo(f.panel.get()));
    EXPECT_TRUE(f.divider->isVisibleTo(f.panel.get()));
    // The picture view and the camera view have a mask controller each, so switching views must
    // show one and hide the other.
    EXPECT_TRUE(f.panel->_pictureMask->isVisibleTo(f.panel.get()));
    EXPECT_FALSE(f.panel->_cameraMask->isVisibleTo(f.panel.get()));

    f.panel->orderFrontInspector(nullptr);
    // orderFrontInspector selects nothing itself. It is tried with two different views, so a fixed
    // choice of either one would fail.
    EXPECT_EQ(box->selectedView(), f.panel->_pictureControlsSubView.data());
    f.panel->orderFrontCameraMaskAdjustPanel(nullptr);
    f.panel->orderFrontInspector(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_cameraAdjustSubView.data());

    // Moves away from the camera view and hides the panel first, so the two checks after the
    // launch message can tell a real change of view from the starting state.
    f.panel->orderFrontShapeGeneratorPanel(nullptr);
    f.panel->orderOut(nullptr);
    // A static method called without a panel; it finds this one through the shared panel.
    TessamoInspectorPanel::applicationDidFinishLaunching(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_cameraAdjustSubView.data());
    EXPECT_FALSE(f.panel->isVisible());

    // The four views are in the pop-up box under their titles.
    EXPECT_EQ(box->memberTitles(), (QStringList{"Camera", "Modulation", "Picture", "Repetition"}));

    const std::string folder = TessamoTest::MakeTempFolder("grabs");
    for (const char* view : {"Picture", "Repetition", "Modulation"}) {
        ASSERT_TRUE(box->selectViewByMultiViewTitle(view));
        // Qt can render a widget that is not on screen, so the grab works although the panel was
        // hidden above.
        const QImage picture = f.panel->grab().toImage();
        const QString name = QString("inspector-%1.png").arg(QString(view).toLower());
        picture.save(QString::fromStdString(folder) + "/" + name);
        // Set this variable to keep the pictures after the run. The folder must exist already,
        // because saving an image does not create it.
        if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
            picture.save(QString::fromUtf8(keep) + "/" + name);
        EXPECT_FALSE(picture.isNull());
    }
}

TEST(InspectorShared, TheSharedPanelIsTheLastLoadedAndReadsAsNoneOnceDestroyed)
{
    // On the heap, and with the panel reset by hand below, so that the camera view outlives the
    // panel and the shared pointer can be asked in between.
    auto f = std::make_unique<InspectorFixture>();
    EXPECT_EQ(TessamoInspectorPanel::sharedInspectorPanel(), f->panel.get());
    // From here on the fixture's `repeats`, `modulation` and box pointers dangle, so Disturb() and
    // Resets() may not be called any more.
    f->panel.reset();
    EXPECT_EQ(TessamoInspectorPanel::sharedInspectorPanel(), nullptr);
    // The class message has no panel to reach.
    TessamoInspectorPanel::applicationDidFinishLaunching(nullptr);
}

TEST(ParamLookups, NamesAndControlsAreSearchedInTheThreeTablesInOrder)
{
    // The fixture binds the generator's table. The other two tables get one row each by hand,
    // which is enough to see which table gave an answer.
    InspectorFixture f;
    NSSlider tessamoSlider, lumaSlider, unbound;
    TessamoParam.SetParamControl("halftone.layer.opacity", &tessamoSlider);
    CameraLumaParam.SetParamControl("camera.image.gamma", &lumaSlider);
    NSSlider* opacity = f.repeats->mOpGenShapeRepeatsOpacitySlider;

    EXPECT_EQ(TessamoControlFromParamName("halftone.layer.opacity"), &tessamoSlider);
    EXPECT_EQ(TessamoControlFromParamName("camera.image.gamma"), &lumaSlider);
    EXPECT_EQ(TessamoControlFromParamName("generator.shapetition.opacity"), opacity);
    // Names are compared without regard to case.
    EXPECT_EQ(TessamoControlFromParamName("Generator.Shapetition.Opacity"), opacity);
    EXPECT_EQ(TessamoControlFromParamName("no.such.setting"), nullptr);
    EXPECT_EQ(TessamoControlFromParamName(QString()), nullptr);
    EXPECT_EQ(f.panel->controlFromParamName("generator.shapetition.opacity"), opacity);
    // The panel's own lookup knows the generator's table alone, so it misses a name that the
    // lookup across all three tables found above.
    EXPECT_EQ(f.panel->controlFromParamName("halftone.layer.opacity"), nullptr);

    EXPECT_EQ(TessamoParamNameFromControl(&tessamoSlider), "halftone.layer.opacity");
    EXPECT_EQ(TessamoParamNameFromControl(&lumaSlider), "camera.image.gamma");
    EXPECT_EQ(TessamoParamNameFromControl(opacity), "generator.shapetition.opacity");
    EXPECT_EQ(TessamoParamNameFromControl(&unbound), "");
    // Checked apart from the line before, because Qt treats a null string and an empty one as
    // equal. An unknown control must give an empty string that is not null.
    EXPECT_FALSE(TessamoParamNameFromControl(&unbound).isNull());
    EXPECT_EQ(TessamoParamNameFromControl(nullptr), "");

    // A control in two tables answers the first table's name.
    TessamoParam.SetParamControl("divider.layer.opacity", opacity);
    // The slider is now bound in two tables. `TessamoParam` is searched before the generator's
    // table, so its name hides the one that was answered a few lines earlier.
    EXPECT_EQ(TessamoParamNameFromControl(opacity), "divider.layer.opacity");
    // The alias comes before its twin in the generator's table.
    EXPECT_EQ(TessamoParamNameFromControl(f.modulation->stencilDrawModulator()),
              "generator.modulator.control.stencil");
}

TEST(InspectorBuild, TheApplicationsInspectorHoldsTheRealBoxesAndConnectsTheCameraView)
{
    // A real camera view and no parts given, so the builder makes all the boxes itself. The view
    // is declared first and outlives the panel.
    TessamoCamView view;
    std::unique_ptr<TessamoInspectorPanel> panel(TessamoInspectorPanel_Build(&view));
    EXPECT_EQ(view.mInspector, panel.get());
    EXPECT_NE(view.mOpGenShapeCtrl, nullptr);
    EXPECT_NE(view.mHalftoneGroupBox, nullptr);
    EXPECT_NE(view.mDividerGroupBox, nullptr);
    EXPECT_NE(view.mBackgroundGroupBox, nullptr);
    EXPECT_NE(view.mCameraGroupBox, nullptr);
    // The view and the panel must hold the same box. Two separate ones would look right, yet
    // changes made in the inspector would not be those the view reads.
    EXPECT_EQ(view.mOpGenShapeRepeatsBox, panel->_shapeRepeatsBox.data());
    EXPECT_EQ(view.mOpGenModulatorController, panel->_modulatorSubView.data());
    ASSERT_NE(view.mVideoMaskReference, nullptr);
    ASSERT_NE(view.mImageMaskInstance, nullptr);
    // The two masks are easily swapped: the video mask belongs to the camera's controller, the
    // image mask to the picture's.
    EXPECT_EQ(view.mVideoMaskReference->controllerObject(), panel->_cameraMask.data());
    EXPECT_EQ(view.mImageMaskInstance->controllerObject(), panel->_pictureMask.data());
    for (NSUIResetBox* box :
         {panel->_shapeGeneratorBox.data(), panel->_halftoneBox.data(), panel->_dividerBox.data(),
          panel->_backgroundBox.data(), panel->_cameraBox.data()}) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->target(), panel.get());
    }
    // The view finds the inspector's controls by settings name.
    EXPECT_EQ(view.controlFromParamName("generator.shapetition.opacity"),
              panel->_shapeRepeatsBox->mOpGenShapeRepeatsOpacitySlider.data());
    // Every view fits in the panel: nothing sticks out of the pop-up box.
    const NSRect place = panel->_inspectorResetBox->viewPlaceholder()->bounds();
    // Frames are measured against the placeholder's bounds without selecting a view first, so all
    // four views are checked whichever one is shown.
    for (NSView* member : {static_cast<NSView*>(panel->_cameraAdjustSubView.data()),
                           static_cast<NSView*>(panel->_pictureControlsSubView.data()),
                           panel->repetitionPanel(), panel->modulationPanel()}) {
        ASSERT_NE(member, nullptr);
        for (NSView* box : member->subviews()) {
            const NSRect f = box->frame();
            EXPECT_GE(f.origin.y, 0) << NSView_multiViewTitle(member).toStdString();
            // Half a unit is allowed for rounding: in a place 260 wide, a box ending at 260.4
            // passes and one ending at 260.6 fails.
            EXPECT_LE(f.origin.x + f.size.width, place.size.width + 0.5);
            EXPECT_LE(f.origin.y + f.size.height, place.size.height + 0.5);
        }
    }
    const std::string folder = TessamoTest::MakeTempFolder("grabs");
    for (const char* title : {"Camera", "Picture", "Repetition"}) {
        ASSERT_TRUE(panel->_inspectorResetBox->selectViewByMultiViewTitle(title));
        const QImage picture = panel->grab().toImage();
        const QString name = QString("inspector-app-%1.png").arg(QString(title).toLower());
        picture.save(QString::fromStdString(folder) + "/" + name);
        if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
            picture.save(QString::fromUtf8(keep) + "/" + name);
    }
    // The view's outlets go before the boxes they point at.
    view.mInspector = nullptr;
    view.mOpGenShapeCtrl = nullptr;
    view.mHalftoneGroupBox = nullptr;
    view.mDividerGroupBox = nullptr;
    view.mBackgroundGroupBox = nullptr;
    view.mCameraGroupBox = nullptr;
    view.mOpGenShapeRepeatsBox = nullptr;
    view.mOpGenModulatorController = nullptr;
    // The two mask references are cleared as well, since the controllers they point back to are
    // destroyed with the panel.
    view.mVideoMaskReference = nullptr;
    view.mImageMaskInstance = nullptr;
    // The panel is destroyed here and not at the end of the scope, so that the shared pointer can
    // be checked while the view is still alive.
    panel.reset();
    EXPECT_EQ(TessamoInspectorPanel::sharedInspectorPanel(), nullptr);
}

TEST(InspectorBuild, AGivenRepetitionBoxTakesThePlaceOfTheMadeOne)
{
    ChangeRecorder camView;
    TessamoInspectorParts parts;
    // Built with the camera view as its target. The builder has to redirect it to the panel, or
    // its changes would bypass the panel; the target check below proves that it did.
    NSUIShapeRepeatsCtrl* given = NSUIShapeRepeatsCtrl_Build(&camView);
    // A QPointer turns null when its object is destroyed, which is how the test sees that the
    // builder disposed of the spare view.
    const QPointer<NSView> spareModulator = TessamoGeneratorModulator_Build(&camView);
    parts.shapeRepeatsBox = given;
    parts.modulatorView = spareModulator;
    std::unique_ptr<TessamoInspectorPanel> panel(TessamoInspectorPanel_Build(&camView, parts));
    EXPECT_EQ(panel->_shapeRepeatsBox.data(), given);
    EXPECT_EQ(panel->_inspectorResetBox->shapeRepeatsBox(), given);
    // The given box now lies inside the repetition panel and is destroyed with it, so the test
    // does not delete it.
    EXPECT_EQ(given->superview(), panel->repetitionPanel());
    EXPECT_EQ(given->target(), panel.get());
    // The first row must be bound to the given box's slider and not to that of the box it
    // replaced.
    EXPECT_EQ(GeneratorControlParam.ParamFromIndex(0).paramControl.data(),
              given->mOpGenShapeRepeatsCountSlider.data());
    // The repetition panel holds one repetition box, and the spare modulation view is gone.
    int repetitionBoxes = 0;
    // qobject_cast gives null for views of other kinds, so the generator box on the same panel is
    // not counted.
    for (NSView* view : panel->repetitionPanel()->subviews())
        repetitionBoxes += qobject_cast<NSUIShapeRepeatsCtrl*>(view) != nullptr ? 1 : 0;
    EXPECT_EQ(repetitionBoxes, 1);
    EXPECT_TRUE(spareModulator.isNull());
    // The spare went, but the panel still has a modulation view: the one the builder made itself.
    ASSERT_NE(panel->_modulatorSubView, nullptr);
    // Its changes reach the camera view through the panel.
    given->mOpGenShapeRepeatsCountSlider->setIntValue(3);
    // Moving the slider does not report by itself; the action method does. The last call is
    // checked and not their number.
    given->shapeRepeatCountChanged(given->mOpGenShapeRepeatsCountSlider);
    ASSERT_FALSE(camView.calls.empty());
    EXPECT_EQ(camView.calls.back().first, "generator");
}

#include "TessamoInspectorPanelTest.moc"
