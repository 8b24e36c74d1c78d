// The inspector panel: the generator's settings table row by row, binding, writing and applying
// designs (the stencil alias among them), the lock, the sets a reset reaches, the change routes,
// the view selection, the shared panel, and the lookups across the three settings tables.
#include "app/GeneratorControlParam.h"
#include "app/TessamoInspectorPanel.h"
#include "app/TessamoParams.h"

#include "AppKit/NSSlider.h"
#include "CocoaX/NSUIMaskController.h"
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
    std::vector<std::pair<std::string, QObject*>> calls;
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
    int resets = 0;
    QObject* lastSender = nullptr;
    Q_INVOKABLE void resetAllControls(QObject* sender)
    {
        ++resets;
        lastSender = sender;
    }
};

// The repetition box: ten sliders by outlet name.
class StubRepeats : public CountingBox, public TSShapeRepeatsCtrlOutlet {
    Q_OBJECT
public:
    static constexpr const char* kOutlets[10] = {
        "mOpGenShapeRepeatsCountSlider",         "mOpGenShapeRepeatsAngleSlider",
        "mOpGenShapeRepeatsScaleSlider",         "mOpGenShapeRepeatsOpacitySlider",
        "mOpGenShapeRepeatsOffsetXSlider",       "mOpGenShapeRepeatsOffsetYSlider",
        "mOpGenShapeRepeatsOffsetThetaSlider",   "mOpGenShapeRepeatsOffsetRadiusSlider",
        "mOpGenShapeRepeatsStrokeOpacitySlider", "mOpGenShapeRepeatsStrokeWidthSlider"};
    std::map<std::string, NSSlider*> sliders;
    StubRepeats() : CountingBox(QStringLiteral("Repetition"))
    {
        for (const char* outlet : kOutlets) {
            auto* slider = new NSSlider(this);
            slider->setMinValue(0);
            slider->setMaxValue(100);
            sliders[outlet] = slider;
        }
    }
    void getShapeRepeats(ShapeRepeats&) const override {}
    QObject* paramControl(const char* outletName) const override
    {
        const auto found = sliders.find(outletName);
        return found != sliders.end() ? found->second : nullptr;
    }
};

// A modulator as the design code sees it: its text form, nil while not set.
class StubModulator : public NSView {
    Q_OBJECT
public:
    QString text;
    int resets = 0;
    Q_INVOKABLE QVariant stringParamValue() const { return text.isEmpty() ? QVariant() : text; }
    Q_INVOKABLE void setStringParamValue(const QVariant& value) { text = value.toString(); }
    Q_INVOKABLE void resetAllControls(QObject*) { ++resets; }
};

// A mask controller with all twelve sliders.
struct MaskSet {
    NSUIMaskInstance box;
    NSUIContextMaskShapeTypeSlider shapeType;
    NSUIContextMaskScreenTypeSlider screenType;
    NSUIContextMaskOperatorTypeSlider operatorType;
    NSSlider shapeAngle, shapeParam0, shapeParam1, shapeOpacity;
    NSSlider screenAngle, screenParam0, screenParam1, screenParam2, screenOpacity;
    MaskSet()
    {
        box.setFrameSize(NSMakeSize(200, 200));
        box._MaskShapeTypeSlider = &shapeType;
        box._MaskScreenTypeSlider = &screenType;
        box._MaskCombineOperatorSlider = &operatorType;
        box._MaskShapeAngleSlider = &shapeAngle;
        box._MaskShapeParam0Slider = &shapeParam0;
        box._MaskShapeParam1Slider = &shapeParam1;
        box._MaskShapeOpacitySlider = &shapeOpacity;
        box._MaskScreenAngleSlider = &screenAngle;
        box._MaskScreenParam0Slider = &screenParam0;
        box._MaskScreenParam1Slider = &screenParam1;
        box._MaskScreenParam2Slider = &screenParam2;
        box._MaskScreenOpacitySlider = &screenOpacity;
        for (NSSlider* s : {&shapeAngle, &screenAngle}) {
            s->setMaxValue(360);
        }
        for (NSSlider* s : {&shapeParam0, &shapeParam1, &shapeOpacity, &screenParam0, &screenParam1,
                            &screenParam2, &screenOpacity})
            s->setMaxValue(1);
        shapeType.awakeFromNib();
        screenType.awakeFromNib();
        operatorType.awakeFromNib();
        box.awakeFromNib();
    }
    NSSlider* Slider(const std::string& name)
    {
        const std::map<std::string, NSSlider*> byName = {
            {"screenTypeSlider", &screenType},     {"screenOpacitySlider", &screenOpacity},
            {"screenAngleSlider", &screenAngle},   {"screenParam0Slider", &screenParam0},
            {"screenParam1Slider", &screenParam1}, {"screenParam2Slider", &screenParam2},
            {"shapeTypeSlider", &shapeType},       {"shapeOpacitySlider", &shapeOpacity},
            {"shapeAngleSlider", &shapeAngle},     {"shapeParam0Slider", &shapeParam0},
            {"shapeParam1Slider", &shapeParam1},   {"combineOperatorSlider", &operatorType}};
        return byName.at(name);
    }
};

// The modulation view: 17 modulators and three mask controllers, answered by their messages.
class StubModulationView : public NSView {
    Q_OBJECT
public:
    std::map<std::string, StubModulator*> modulators;
    MaskSet masks[3];
    int resets = 0;
    StubModulationView()
    {
        setFrameSize(NSMakeSize(260, 200));
        for (const char* name :
             {"sizeXModulator", "sizeYModulator", "sizeXYModulator", "polarThetaModulator",
              "polarRadiusModulator", "positionXModulator", "positionYModulator",
              "positionXYModulator", "fillOpacityModulator", "fillBrightnessModulator",
              "strokeWidthModulator", "strokeOpacityModulator", "strokeBrightnessModulator",
              "rotationModulator", "stencilDrawModulator", "stencilEchoModulator",
              "stencilModModulator"})
            modulators[name] = new StubModulator();
    }
    ~StubModulationView() override
    {
        for (auto& entry : modulators)
            delete entry.second;
    }
    Q_INVOKABLE void resetAllControls(QObject*) { ++resets; }
    Q_INVOKABLE QObject* maskControllerA() { return &masks[0].box; }
    Q_INVOKABLE QObject* maskControllerB() { return &masks[1].box; }
    Q_INVOKABLE QObject* maskControllerC() { return &masks[2].box; }
    Q_INVOKABLE QObject* sizeXModulator() { return modulators["sizeXModulator"]; }
    Q_INVOKABLE QObject* sizeYModulator() { return modulators["sizeYModulator"]; }
    Q_INVOKABLE QObject* sizeXYModulator() { return modulators["sizeXYModulator"]; }
    Q_INVOKABLE QObject* polarThetaModulator() { return modulators["polarThetaModulator"]; }
    Q_INVOKABLE QObject* polarRadiusModulator() { return modulators["polarRadiusModulator"]; }
    Q_INVOKABLE QObject* positionXModulator() { return modulators["positionXModulator"]; }
    Q_INVOKABLE QObject* positionYModulator() { return modulators["positionYModulator"]; }
    Q_INVOKABLE QObject* positionXYModulator() { return modulators["positionXYModulator"]; }
    Q_INVOKABLE QObject* fillOpacityModulator() { return modulators["fillOpacityModulator"]; }
    Q_INVOKABLE QObject* fillBrightnessModulator() { return modulators["fillBrightnessModulator"]; }
    Q_INVOKABLE QObject* strokeWidthModulator() { return modulators["strokeWidthModulator"]; }
    Q_INVOKABLE QObject* strokeOpacityModulator() { return modulators["strokeOpacityModulator"]; }
    Q_INVOKABLE QObject* strokeBrightnessModulator()
    {
        return modulators["strokeBrightnessModulator"];
    }
    Q_INVOKABLE QObject* rotationModulator() { return modulators["rotationModulator"]; }
    Q_INVOKABLE QObject* stencilDrawModulator() { return modulators["stencilDrawModulator"]; }
    Q_INVOKABLE QObject* stencilEchoModulator() { return modulators["stencilEchoModulator"]; }
    Q_INVOKABLE QObject* stencilModModulator() { return modulators["stencilModModulator"]; }
};

// The inspector built around stub boxes, as the application builds it.
struct InspectorFixture {
    ChangeRecorder camView;
    CountingBox* generator = new CountingBox(QStringLiteral("Generator"));
    CountingBox* halftone = new CountingBox(QStringLiteral("Halftone"));
    CountingBox* divider = new CountingBox(QStringLiteral("Divider"));
    CountingBox* background = new CountingBox(QStringLiteral("Background"));
    CountingBox* camera = new CountingBox(QStringLiteral("Camera"));
    StubRepeats* repeats = new StubRepeats();
    StubModulationView* modulation = new StubModulationView();
    std::unique_ptr<TessamoInspectorPanel> panel;

    InspectorFixture()
    {
        TessamoInspectorParts parts;
        parts.shapeGeneratorBox = generator;
        parts.halftoneBox = halftone;
        parts.dividerBox = divider;
        parts.backgroundBox = background;
        parts.cameraBox = camera;
        parts.shapeRepeatsBox = repeats;
        parts.modulatorView = modulation;
        panel.reset(TessamoInspectorPanel_Build(&camView, parts));
    }
    std::vector<int> Resets() const
    {
        return {camera->resets,   generator->resets, repeats->resets,   modulation->resets,
                halftone->resets, divider->resets,   background->resets};
    }
    void ClearCounts()
    {
        for (CountingBox* box :
             {generator, halftone, divider, background, camera, static_cast<CountingBox*>(repeats)})
            box->resets = 0;
        modulation->resets = 0;
        camView.calls.clear();
    }
};

// The expected table, written from the settings names the designs use.
struct ExpectedRow {
    std::string name;
    int access;
    std::string getter, setter;
};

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
        const std::pair<const char*, bool> endings[] = {
            {"screen.type", true},     {"screen.opacity", false}, {"screen.phase", false},
            {"screen.param.0", false}, {"screen.param.1", false}, {"screen.param.2", false},
            {"shape.type", true},      {"shape.opacity", false},  {"shape.rotation", false},
            {"shape.param.0", false},  {"shape.param.1", false},  {"operator", true}};
        for (const auto& [ending, integer] : endings)
            rows.push_back({prefix + ending, 3, integer ? intForm[0] : floatForm[0],
                            integer ? intForm[1] : floatForm[1]});
    }
    rows.push_back({"generator.modulator.control.stencil", 2, "writeOnlyParam", textForm[1]});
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
    ASSERT_EQ(expected.size(), 64u);
    ASSERT_EQ(GeneratorControlParam.ItemCount(), 64);
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(i);
        ASSERT_NE(row.paramName, nullptr);
        EXPECT_EQ(std::string(row.paramName), expected[i].name);
        EXPECT_EQ(row.paramAccess, expected[i].access);
        EXPECT_EQ(row.paramLoadPass, 2);
        EXPECT_EQ(row.selGetValue.name().toStdString(), expected[i].getter);
        EXPECT_EQ(row.selSetValue.name().toStdString(), expected[i].setter);
    }
    EXPECT_EQ(GeneratorControlParam.ParamFromIndex(64).paramName, nullptr);
}

TEST(InspectorTable, EveryRowIsBoundToItsControlAndTheAliasSharesTheDrawModulator)
{
    InspectorFixture f;
    const auto bindings = GeneratorControlParam_Bindings();
    ASSERT_EQ(bindings.size(), 64u);
    for (int i = 0; i < 10; ++i) {
        const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(i);
        EXPECT_EQ(row.paramControl.data(), f.repeats->paramControl(StubRepeats::kOutlets[i]))
            << row.paramName;
    }
    const char* const maskEndings[12] = {
        "screenTypeSlider",   "screenOpacitySlider", "screenAngleSlider", "screenParam0Slider",
        "screenParam1Slider", "screenParam2Slider",  "shapeTypeSlider",   "shapeOpacitySlider",
        "shapeAngleSlider",   "shapeParam0Slider",   "shapeParam1Slider", "combineOperatorSlider"};
    for (int mask = 0; mask < 3; ++mask) {
        for (int k = 0; k < 12; ++k) {
            const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(10 + 12 * mask + k);
            EXPECT_EQ(row.paramControl.data(), f.modulation->masks[mask].Slider(maskEndings[k]))
                << row.paramName;
        }
    }
    for (int k = 0; k < 18; ++k) {
        const tagParamMapItem& row = GeneratorControlParam.ParamFromIndex(46 + k);
        EXPECT_EQ(row.paramControl.data(), f.modulation->modulators.at(kModulatorOfRow[k]))
            << row.paramName;
    }
    // Binding again changes nothing.
    f.panel->mapParamControls();
    EXPECT_EQ(GeneratorControlParam.ParamFromIndex(0).paramControl.data(),
              f.repeats->sliders.at("mOpGenShapeRepeatsCountSlider"));
}

TEST(InspectorTable, TheStencilAliasLoadsIntoTheDrawModulatorAndIsSavedUnderItsTwin)
{
    InspectorFixture f;
    StubModulator* draw = f.modulation->modulators.at("stencilDrawModulator");
    QVariantMap design{{"generator.modulator.control.stencil", "SOA(1,3,0.5)"}};
    EXPECT_TRUE(f.panel->applyControlParamsFromDictionary(design));
    EXPECT_EQ(draw->text, "SOA(1,3,0.5)");

    QVariantMap saved;
    EXPECT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&saved, false));
    EXPECT_EQ(saved.value("generator.modulator.control.draw.stencil").toString(), "SOA(1,3,0.5)");
    EXPECT_FALSE(saved.contains("generator.modulator.control.stencil"));
    EXPECT_EQ(saved.value("generator.modulator.refines").toString(), "defaults");
    // A modulator that is not set (nil text) writes nothing.
    EXPECT_FALSE(saved.contains("generator.modulator.control.rotation"));
    // Every repetition row is saved, with the slider's value.
    f.repeats->sliders.at("mOpGenShapeRepeatsCountSlider")->setIntValue(40);
    saved.clear();
    ASSERT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&saved, false));
    EXPECT_EQ(saved.value("generator.shapetition.count").toInt(), 40);
    int repetitionKeys = 0;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        repetitionKeys += it.key().startsWith("generator.shapetition.") ? 1 : 0;
    EXPECT_EQ(repetitionKeys, 10);
}

TEST(InspectorTable, MaskRowsFollowTheMaskControllerAndAllTwelvePerMaskWithIncludeAll)
{
    InspectorFixture f;
    QVariantMap some;
    ASSERT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&some, false));
    QVariantMap all;
    ASSERT_TRUE(f.panel->addControlParamsToDictionary_includeAllParameters(&all, true));
    for (const char* mask : {"A", "B", "C"}) {
        const QString prefix = QString("generator.modulator.mask.%1.").arg(mask);
        int someRows = 0, allRows = 0;
        for (const ExpectedRow& row : ExpectedGeneratorRows()) {
            const QString name = QString::fromStdString(row.name);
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
    EXPECT_FALSE(f.panel->addControlParamsToDictionary_includeAllParameters(nullptr, true));
}

TEST(InspectorLock, ALockedInspectorRefusesDesignsAndFullResetsButNotABoxReset)
{
    InspectorFixture f;
    NSSlider* count = f.repeats->sliders.at("mOpGenShapeRepeatsCountSlider");
    count->setIntValue(5);
    f.panel->_inspectorResetBox->setControlsLocked(true);
    ASSERT_TRUE(f.panel->inspectorControlsLocked());

    const QVariantMap design{{"generator.shapetition.count", "12"},
                             {"generator.modulator.control.rotation", "SOA(2,4,0.25)"}};
    EXPECT_FALSE(f.panel->applyControlParamsFromDictionary(design));
    EXPECT_EQ(count->intValue(), 5);
    EXPECT_TRUE(f.modulation->modulators.at("rotationModulator")->text.isEmpty());

    f.ClearCounts();
    f.panel->resetAllControls(&f.camView);
    EXPECT_EQ(f.Resets(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(f.camView.calls.empty());

    f.panel->resetBoxControls(f.repeats);
    EXPECT_EQ(f.Resets(), (std::vector<int>{0, 0, 1, 0, 0, 0, 0}));

    f.panel->_inspectorResetBox->setControlsLocked(false);
    EXPECT_TRUE(f.panel->applyControlParamsFromDictionary(design));
    EXPECT_EQ(count->intValue(), 12);
    EXPECT_EQ(f.modulation->modulators.at("rotationModulator")->text, "SOA(2,4,0.25)");
}

TEST(InspectorResets, EachSenderResetsItsSetThenReportsOneGeneratorChange)
{
    InspectorFixture f;
    struct Case {
        const char* what;
        QObject* sender;
        bool all;
        std::vector<int> resets; // camera, generator, repetition, modulation, halftone, divider,
                                 // background
    };
    NSUIMultiViewBox* popUp = f.panel->_inspectorResetBox;
    const Case cases[] = {
        {"everything", &f.camView, true, {1, 1, 1, 1, 0, 0, 0}},
        {"the pop-up box", popUp, false, {1, 1, 1, 1, 0, 0, 0}},
        {"the repetition box", f.repeats, false, {0, 0, 1, 0, 0, 0, 0}},
        {"the generator box", f.generator, false, {0, 1, 0, 0, 0, 0, 0}},
        {"the modulation view", f.modulation, false, {0, 0, 0, 1, 0, 0, 0}},
        {"the camera adjustment view", f.panel->_cameraAdjustSubView, false, {1, 0, 0, 0, 0, 0, 0}},
        {"the halftone box", f.halftone, false, {0, 0, 0, 0, 0, 0, 0}},
        {"the camera box itself", f.camera, false, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.ClearCounts();
        f.panel->resetBoxControlSets_resetAll(c.sender, c.all);
        EXPECT_EQ(f.Resets(), c.resets);
        ASSERT_EQ(f.camView.calls.size(), 1u);
        EXPECT_EQ(f.camView.calls[0].first, "generator");
        EXPECT_EQ(f.camView.calls[0].second, c.sender);
    }
    // Each box is told who asked.
    f.panel->resetBoxControls(f.repeats);
    EXPECT_EQ(f.repeats->lastSender, f.repeats);
    // The camera view's full reset goes through the outlet with the view as sender.
    f.ClearCounts();
    static_cast<TSInspectorOutlet*>(f.panel.get())->resetAllControls();
    EXPECT_EQ(f.Resets(), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(f.camera->lastSender, &f.camView);
}

TEST(InspectorRouting, EachBoxChangeReachesTheCameraViewWithItsSender)
{
    InspectorFixture f;
    struct Case {
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"generatorControlsChanged:", "generator"}, {"halftoneControlsChanged:", "halftone"},
        {"dividerControlsChanged:", "divider"},     {"backgroundControlsChanged:", "background"},
        {"cameraControlsChanged:", "camera"},       {"cameraMaskControlsChanged:", "videoMask"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        f.camView.calls.clear();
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
    f.panel->_camView = nullptr;
    f.panel->generatorControlsChanged(f.generator);
    EXPECT_NE(log.Text().find("_camView"), std::string::npos);
}

TEST(InspectorViews, SelectionShowsTheAskedViewAndOrderFrontKeepsTheViewShown)
{
    InspectorFixture f;
    NSUIMultiViewBox* box = f.panel->_inspectorResetBox;
    EXPECT_EQ(box->selectedView(), f.panel->_cameraAdjustSubView.data());
    EXPECT_FALSE(f.panel->isVisible());

    f.panel->orderFrontShapeGeneratorPanel(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->repetitionPanel());
    EXPECT_TRUE(f.panel->isVisible());
    EXPECT_TRUE(f.repeats->isVisibleTo(f.panel.get()));
    EXPECT_FALSE(f.generator->isVisibleTo(f.panel.get()));

    f.panel->orderFrontShapeModulationPanel(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->modulationPanel());
    f.panel->orderFrontPictureMaskPanel(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_pictureControlsSubView.data());
    EXPECT_TRUE(f.generator->isVisibleTo(f.panel.get()));
    EXPECT_TRUE(f.background->isVisibleTo(f.panel.get()));

    f.panel->orderFrontInspector(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_pictureControlsSubView.data());
    f.panel->orderFrontCameraMaskAdjustPanel(nullptr);
    f.panel->orderFrontInspector(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_cameraAdjustSubView.data());

    f.panel->orderFrontShapeGeneratorPanel(nullptr);
    f.panel->orderOut(nullptr);
    TessamoInspectorPanel::applicationDidFinishLaunching(nullptr);
    EXPECT_EQ(box->selectedView(), f.panel->_cameraAdjustSubView.data());
    EXPECT_FALSE(f.panel->isVisible());

    // The four views are in the pop-up box under their titles.
    EXPECT_EQ(box->memberTitles(), (QStringList{"Camera", "Modulation", "Picture", "Repetition"}));

    const QImage picture = f.panel->grab().toImage();
    const std::string folder = TessamoTest::MakeTempFolder("grabs");
    picture.save(QString::fromStdString(folder + "/inspector.png"));
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        picture.save(QString::fromUtf8(keep) + "/inspector.png");
    EXPECT_FALSE(picture.isNull());
}

TEST(InspectorShared, TheSharedPanelIsTheLastLoadedAndReadsAsNoneOnceDestroyed)
{
    auto f = std::make_unique<InspectorFixture>();
    EXPECT_EQ(TessamoInspectorPanel::sharedInspectorPanel(), f->panel.get());
    f->panel.reset();
    EXPECT_EQ(TessamoInspectorPanel::sharedInspectorPanel(), nullptr);
    // The class message has no panel to reach.
    TessamoInspectorPanel::applicationDidFinishLaunching(nullptr);
}

TEST(ParamLookups, NamesAndControlsAreSearchedInTheThreeTablesInOrder)
{
    InspectorFixture f;
    NSSlider tessamoSlider, lumaSlider, unbound;
    TessamoParam.SetParamControl("halftone.layer.opacity", &tessamoSlider);
    CameraLumaParam.SetParamControl("camera.image.gamma", &lumaSlider);
    NSSlider* opacity = f.repeats->sliders.at("mOpGenShapeRepeatsOpacitySlider");

    EXPECT_EQ(TessamoControlFromParamName("halftone.layer.opacity"), &tessamoSlider);
    EXPECT_EQ(TessamoControlFromParamName("camera.image.gamma"), &lumaSlider);
    EXPECT_EQ(TessamoControlFromParamName("generator.shapetition.opacity"), opacity);
    EXPECT_EQ(TessamoControlFromParamName("Generator.Shapetition.Opacity"), opacity);
    EXPECT_EQ(TessamoControlFromParamName("no.such.setting"), nullptr);
    EXPECT_EQ(TessamoControlFromParamName(QString()), nullptr);
    EXPECT_EQ(f.panel->controlFromParamName("generator.shapetition.opacity"), opacity);
    EXPECT_EQ(f.panel->controlFromParamName("halftone.layer.opacity"), nullptr);

    EXPECT_EQ(TessamoParamNameFromControl(&tessamoSlider), "halftone.layer.opacity");
    EXPECT_EQ(TessamoParamNameFromControl(&lumaSlider), "camera.image.gamma");
    EXPECT_EQ(TessamoParamNameFromControl(opacity), "generator.shapetition.opacity");
    EXPECT_EQ(TessamoParamNameFromControl(&unbound), "");
    EXPECT_FALSE(TessamoParamNameFromControl(&unbound).isNull());
    EXPECT_EQ(TessamoParamNameFromControl(nullptr), "");

    // A control in two tables answers the first table's name.
    TessamoParam.SetParamControl("divider.layer.opacity", opacity);
    EXPECT_EQ(TessamoParamNameFromControl(opacity), "divider.layer.opacity");
    // The alias comes before its twin in the generator's table.
    EXPECT_EQ(TessamoParamNameFromControl(f.modulation->modulators.at("stencilDrawModulator")),
              "generator.modulator.control.stencil");
}

#include "TessamoInspectorPanelTest.moc"
