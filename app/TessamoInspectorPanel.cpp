#include "app/TessamoInspectorPanel.h"

#include "app/GeneratorControlParam.h"
#include "app/TessamoCamView.h"

#include "AppKit/NSPopUpButton.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIMaskController.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cstring>

NS_REGISTER_CLASS(TessamoInspectorPanel);

namespace {

// Weak: a destroyed panel reads as none rather than dangling.
QPointer<TessamoInspectorPanel> sSharedInspectorPanel;

const char* const kMaskPrefixes[3] = {"generator.modulator.mask.A.", "generator.modulator.mask.B.",
                                      "generator.modulator.mask.C."};
const char* const kMaskSelectors[3] = {"maskControllerA", "maskControllerB", "maskControllerC"};

// A mask controller's slider by the name the settings tables use for it.
NSSlider* MaskSlider(const NSUIMaskController& mask, const char* name)
{
    struct Entry {
        const char* name;
        NSSlider* slider;
    };
    const Entry entries[] = {
        {"screenTypeSlider", mask._MaskScreenTypeSlider},
        {"screenOpacitySlider", mask._MaskScreenOpacitySlider},
        {"screenAngleSlider", mask._MaskScreenAngleSlider},
        {"screenParam0Slider", mask._MaskScreenParam0Slider},
        {"screenParam1Slider", mask._MaskScreenParam1Slider},
        {"screenParam2Slider", mask._MaskScreenParam2Slider},
        {"shapeTypeSlider", mask._MaskShapeTypeSlider},
        {"shapeOpacitySlider", mask._MaskShapeOpacitySlider},
        {"shapeAngleSlider", mask._MaskShapeAngleSlider},
        {"shapeParam0Slider", mask._MaskShapeParam0Slider},
        {"shapeParam1Slider", mask._MaskShapeParam1Slider},
        {"combineOperatorSlider", mask._MaskCombineOperatorSlider},
    };
    for (const Entry& entry : entries) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.slider;
    }
    return nullptr;
}

int MaskIndex(GeneratorControlHolder holder)
{
    switch (holder) {
    case GeneratorControlHolder::MaskA:
        return 0;
    case GeneratorControlHolder::MaskB:
        return 1;
    case GeneratorControlHolder::MaskC:
        return 2;
    default:
        return -1;
    }
}

void SendReset(QObject* target, QObject* sender)
{
    static const SEL kReset("resetAllControls:");
    if (respondsToSelector(target, kReset))
        NSInvokeSelector(target, kReset, {sender});
}

} // namespace

TessamoInspectorPanel::TessamoInspectorPanel(NSRect contentRect)
    : NSPanel(contentRect, NSTitledWindowMask | NSClosableWindowMask | NSUtilityWindowMask,
              NSBackingStoreBuffered, false)
{
    setTitle(QStringLiteral("Inspector"));
}

TessamoInspectorPanel::~TessamoInspectorPanel() = default;

TessamoInspectorPanel* TessamoInspectorPanel::sharedInspectorPanel()
{
    return sSharedInspectorPanel.data();
}

void TessamoInspectorPanel::applicationDidFinishLaunching(QObject*)
{
    if (TessamoInspectorPanel* panel = sharedInspectorPanel())
        panel->selectCameraAdjustPanel(nullptr);
}

void TessamoInspectorPanel::awakeFromNib()
{
    sSharedInspectorPanel = this;
    setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));

    CocoaXVerifyText(import_NSUIMaskController(), " code : import_NSUIMaskController()");
    CocoaXVerifyText(import_NSUIMultiViewBox(), " code : import_NSUIMultiViewBox()");

    CoreVerifyNil(_inspectorResetBox);

    struct BoxAction {
        NSUIResetBox* box;
        const char* action;
        const char* expression;
    };
    const BoxAction actions[] = {
        {_shapeGeneratorBox, "generatorControlsChanged:", "_shapeGeneratorBox"},
        {_shapeRepeatsBox, "generatorControlsChanged:", "_shapeRepeatsBox"},
        {_backgroundBox, "backgroundControlsChanged:", "_backgroundBox"},
        {_dividerBox, "dividerControlsChanged:", "_dividerBox"},
        {_halftoneBox, "halftoneControlsChanged:", "_halftoneBox"},
        {_cameraBox, "cameraControlsChanged:", "_cameraBox"},
    };
    for (const BoxAction& entry : actions) {
        if (CocoaXVerifyText(entry.box != nullptr, entry.expression))
            entry.box->setAction(SEL(entry.action));
    }

    if (CoreVerifyNil(_modulatorSubView))
        mapParamControls();
    if (NSView* content = contentView())
        content->setNeedsDisplay(true);
}

// ---- Settings ----

QObject* TessamoInspectorPanel::askObject(QObject* receiver, const char* selector) const
{
    const SEL message(selector);
    if (!respondsToSelector(receiver, message))
        return nullptr;
    return NSVariantToObject(performSelector(receiver, message));
}

NSUIMaskController* TessamoInspectorPanel::maskController(int index) const
{
    if (index < 0 || index > 2)
        return nullptr;
    return qobject_cast<NSUIMaskController*>(askObject(_modulatorSubView, kMaskSelectors[index]));
}

void TessamoInspectorPanel::mapParamControls()
{
    const auto* repeats = dynamic_cast<const TSShapeRepeatsCtrlOutlet*>(_shapeRepeatsBox.data());
    NSUIMaskController* masks[3] = {maskController(0), maskController(1), maskController(2)};
    for (const GeneratorControlBinding& row : GeneratorControlParam_Bindings()) {
        QObject* control = nullptr;
        if (row.holder == GeneratorControlHolder::Repeats) {
            if (repeats != nullptr)
                control = repeats->paramControl(row.control);
        } else if (row.holder == GeneratorControlHolder::Modulator) {
            control = askObject(_modulatorSubView, row.control);
        } else if (NSUIMaskController* mask = masks[MaskIndex(row.holder)]) {
            control = MaskSlider(*mask, row.control);
        }
        // A row whose control is missing keeps its binding; the table skips an unbound row.
        if (control != nullptr)
            GeneratorControlParam.SetParamControl(QString::fromLatin1(row.paramName), control);
    }
}

bool TessamoInspectorPanel::addControlParamsToDictionary_includeAllParameters(QVariantMap* settings,
                                                                              bool includeAll)
{
    if (!CoreVerifyNil(settings))
        return false;
    settings->insert(QStringLiteral("generator.modulator.refines"), QStringLiteral("defaults"));
    GeneratorControlParam.AddParamsWithPrefixToDictionary(settings,
                                                          QStringLiteral("generator.shapetition."));
    GeneratorControlParam.AddParamsWithPrefixToDictionary(
        settings, QStringLiteral("generator.modulator.control."));
    for (int i = 0; i < 3; ++i) {
        NSUIMaskController* mask = maskController(i);
        if (!CocoaXVerifyText(mask != nullptr, kMaskSelectors[i]))
            continue;
        mask->addControlParamsForPrefix(&GeneratorControlParam, settings,
                                        QString::fromLatin1(kMaskPrefixes[i]), includeAll);
        (void)mask->updateMaskContext();
    }
    return true;
}

bool TessamoInspectorPanel::applyControlParamsFromDictionary(const QVariantMap& settings)
{
    if (inspectorControlsLocked())
        return false;
    GeneratorControlParam.SetControlValuesFromDictionary(settings);
    return true;
}

bool TessamoInspectorPanel::inspectorControlsLocked() const
{
    return _inspectorResetBox != nullptr && _inspectorResetBox->controlsLocked();
}

// ---- Resets ----

void TessamoInspectorPanel::resetAllControls(QObject* sender)
{
    if (!inspectorControlsLocked())
        resetBoxControlSets_resetAll(sender, true);
}

void TessamoInspectorPanel::resetBoxControls(QObject* sender)
{
    resetBoxControlSets_resetAll(sender, false);
}

void TessamoInspectorPanel::resetBoxControlSets_resetAll(QObject* box, bool all)
{
    // The pop-up box stands for every set it shows.
    const bool everySet = all || (box != nullptr && box == _inspectorResetBox);
    if (everySet || (box != nullptr && box == _cameraAdjustSubView))
        SendReset(_cameraBox, box);
    if (everySet || (box != nullptr && box == _shapeGeneratorBox))
        SendReset(_shapeGeneratorBox, box);
    if (everySet || (box != nullptr && box == _shapeRepeatsBox))
        SendReset(_shapeRepeatsBox, box);
    if (everySet || (box != nullptr && box == _modulatorSubView)) {
        SendReset(_modulatorSubView, box);
        if (everySet)
            SendReset(_inspectorResetBox, box);
    }
    generatorControlsChanged(box);
}

// ---- Change routing ----

void TessamoInspectorPanel::routeToCamView(const char* selector, QObject* sender)
{
    if (!CoreVerifyNil(_camView))
        return;
    NSInvokeSelector(_camView, SEL(selector), {sender});
}

void TessamoInspectorPanel::generatorControlsChanged(QObject* sender)
{
    routeToCamView("generatorLayerChanged:", sender);
}

void TessamoInspectorPanel::halftoneControlsChanged(QObject* sender)
{
    routeToCamView("halftoneLayerChanged:", sender);
}

void TessamoInspectorPanel::dividerControlsChanged(QObject* sender)
{
    routeToCamView("dividerLayerChanged:", sender);
}

void TessamoInspectorPanel::backgroundControlsChanged(QObject* sender)
{
    routeToCamView("backgroundLayerChanged:", sender);
}

void TessamoInspectorPanel::cameraControlsChanged(QObject* sender)
{
    routeToCamView("halftoneCameraLayerChanged:", sender);
}

void TessamoInspectorPanel::cameraMaskControlsChanged(QObject* sender)
{
    routeToCamView("videoMaskChanged:", sender);
}

// ---- Panel selection ----

NSView* TessamoInspectorPanel::repetitionPanel() const
{
    if (auto* panel = qobject_cast<NSView*>(askObject(_inspectorResetBox, "repetitionPanel")))
        return panel;
    return mRepetitionPanel.data();
}

NSView* TessamoInspectorPanel::modulationPanel() const
{
    if (auto* panel = qobject_cast<NSView*>(askObject(_inspectorResetBox, "modulationPanel")))
        return panel;
    return mModulationPanel.data();
}

void TessamoInspectorPanel::selectInspectorView(NSView* view, const char* expression)
{
    CocoaXVerifyText(view != nullptr, expression);
    if (CoreVerifyNil(_inspectorResetBox))
        _inspectorResetBox->selectView(view);
}

void TessamoInspectorPanel::orderFrontShapeGeneratorPanel(QObject*)
{
    selectInspectorView(repetitionPanel(), "repetitionPanel");
    orderFront(this);
}

void TessamoInspectorPanel::orderFrontShapeModulationPanel(QObject*)
{
    selectInspectorView(modulationPanel(), "modulationPanel");
    orderFront(this);
}

void TessamoInspectorPanel::orderFrontPictureMaskPanel(QObject*)
{
    selectInspectorView(_pictureControlsSubView, "_pictureControlsSubView");
    orderFront(this);
}

void TessamoInspectorPanel::orderFrontCameraMaskAdjustPanel(QObject*)
{
    selectInspectorView(_cameraAdjustSubView, "_cameraAdjustSubView");
    orderFront(this);
}

void TessamoInspectorPanel::selectCameraAdjustPanel(QObject*)
{
    selectInspectorView(_cameraAdjustSubView, "_cameraAdjustSubView");
}

void TessamoInspectorPanel::orderFrontInspector(QObject*)
{
    if (!CoreVerifyNil(_inspectorResetBox))
        return;
    const QPointer<NSView> shown = _inspectorResetBox->selectedView();
    NSView* other = shown != nullptr && shown == _cameraAdjustSubView
                        ? _pictureControlsSubView.data()
                        : _cameraAdjustSubView.data();
    selectInspectorView(other, "view");
    orderFront(this);
    selectInspectorView(shown, "view");
}

// ---- The camera view's side ----

void TessamoInspectorPanel::addControlParamsToDictionary(QVariantMap& settings, bool includeAll)
{
    (void)addControlParamsToDictionary_includeAllParameters(&settings, includeAll);
}

void TessamoInspectorPanel::setControlParamsFromDictionary(const QVariantMap& settings)
{
    (void)applyControlParamsFromDictionary(settings);
}

void TessamoInspectorPanel::resetAllControls()
{
    resetAllControls(_camView.data());
}

QObject* TessamoInspectorPanel::controlFromParamName(const QString& name) const
{
    const tagParamMapItem& item = GeneratorControlParam.ConstParamFromName(name);
    return &item != &ParamMapping::sBadParamItem ? item.paramControl.data() : nullptr;
}

bool import_TessamoInspectorPanel()
{
    return true;
}

// ---- Builder ----

namespace {

constexpr CGFloat kMargin = 8;
constexpr CGFloat kGap = 6;
constexpr CGFloat kPopUpHeight = 26;
constexpr CGFloat kMinHolderWidth = 280;
constexpr CGFloat kMinHolderHeight = 120;

// The size a holder needs for `boxes` stacked top to bottom.
NSSize StackSize(std::initializer_list<NSView*> boxes)
{
    CGFloat width = kMinHolderWidth;
    CGFloat height = 0;
    for (NSView* box : boxes) {
        if (box == nullptr)
            continue;
        width = std::max(width, box->frame().size.width);
        height += box->frame().size.height + (height > 0 ? kGap : 0);
    }
    return NSMakeSize(width, std::max(height, kMinHolderHeight));
}

// Places `boxes` in `holder` from its top edge down, left aligned, each keeping its size and
// staying at the top when the holder grows.
void Stack(NSView* holder, std::initializer_list<NSView*> boxes)
{
    CGFloat top = holder->frame().size.height;
    for (NSView* box : boxes) {
        if (box == nullptr)
            continue;
        const NSSize size = box->frame().size;
        top -= size.height;
        box->setFrameOrigin(NSMakePoint(0, top));
        box->setAutoresizingMask(NSViewMinYMargin);
        holder->addSubview(box);
        box->setHidden(false);
        top -= kGap;
    }
}

NSUIMultiViewHolder* MakeHolder(const QString& title, NSSize size, NSUIMultiViewBox* box)
{
    auto* holder = new NSUIMultiViewHolder(NSRect{{0, 0}, size});
    holder->setToolTip(title);
    holder->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    holder->setMultiViewBox(box);
    return holder;
}

} // namespace

TessamoInspectorPanel* TessamoInspectorPanel_Build(QObject* camView,
                                                   const TessamoInspectorParts& parts)
{
    const NSSize cameraSize = StackSize({parts.cameraBox});
    const NSSize pictureSize = StackSize(
        {parts.shapeGeneratorBox, parts.halftoneBox, parts.dividerBox, parts.backgroundBox});
    const NSSize repetitionSize = StackSize({parts.shapeRepeatsBox});
    const NSSize modulationSize = StackSize({parts.modulatorView});
    NSSize area = cameraSize;
    for (const NSSize size : {pictureSize, repetitionSize, modulationSize}) {
        area.width = std::max(area.width, size.width);
        area.height = std::max(area.height, size.height);
    }

    // The pop-up box: the popup above the placeholder in which the views are shown.
    NSUIMultiViewBox* resetBox = parts.resetBox;
    if (resetBox == nullptr) {
        auto* popUpBox = new NSUIMultiViewPopUpBox();
        popUpBox->setFrameSize(
            NSMakeSize(area.width + 2 * kMargin, area.height + kPopUpHeight + 3 * kMargin + 14));
        auto* placeholder =
            new NSUIViewPlaceholder(NSMakeRect(kMargin, kMargin, area.width, area.height));
        placeholder->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        popUpBox->addSubview(placeholder);
        auto* popUp = new NSPopUpButton(NSMakeRect(
            kMargin, area.height + 2 * kMargin, std::min(area.width, CGFloat(200)), kPopUpHeight));
        popUp->setAutoresizingMask(NSViewMinYMargin);
        popUpBox->addSubview(popUp);
        popUpBox->setViewPlaceholder(placeholder);
        popUpBox->setPopupButton(popUp);
        resetBox = popUpBox;
    }
    const NSSize boxSize = resetBox->frame().size;

    auto* panel = new TessamoInspectorPanel(
        NSRect{{0, 0}, {boxSize.width + 2 * kMargin, boxSize.height + 2 * kMargin}});
    panel->contentView()->addSubview(resetBox);
    resetBox->setFrameOrigin(NSMakePoint(kMargin, kMargin));
    resetBox->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    resetBox->setTarget(panel);
    resetBox->setAction(SEL("generatorControlsChanged:"));

    NSUIMultiViewHolder* camera = MakeHolder(QStringLiteral("Camera"), area, resetBox);
    Stack(camera, {parts.cameraBox});
    NSUIMultiViewHolder* picture = MakeHolder(QStringLiteral("Picture"), area, resetBox);
    Stack(picture,
          {parts.shapeGeneratorBox, parts.halftoneBox, parts.dividerBox, parts.backgroundBox});
    QList<NSUIMultiViewHolder*> madeHolders{camera, picture};

    NSView* repetition = parts.repetitionPanel;
    if (repetition == nullptr) {
        NSUIMultiViewHolder* holder = MakeHolder(QStringLiteral("Repetition"), area, resetBox);
        Stack(holder, {parts.shapeRepeatsBox});
        madeHolders.append(holder);
        repetition = holder;
    }
    NSView* modulation = parts.modulationPanel;
    if (modulation == nullptr) {
        NSUIMultiViewHolder* holder = MakeHolder(QStringLiteral("Modulation"), area, resetBox);
        Stack(holder, {parts.modulatorView});
        madeHolders.append(holder);
        modulation = holder;
    }

    // Outlets.
    panel->_camView = camView;
    panel->_inspectorResetBox = resetBox;
    panel->_cameraAdjustSubView = camera;
    panel->_pictureControlsSubView = picture;
    panel->_modulatorSubView = parts.modulatorView;
    panel->_shapeGeneratorBox = parts.shapeGeneratorBox;
    panel->_shapeRepeatsBox = parts.shapeRepeatsBox;
    panel->_backgroundBox = parts.backgroundBox;
    panel->_dividerBox = parts.dividerBox;
    panel->_halftoneBox = parts.halftoneBox;
    panel->_cameraBox = parts.cameraBox;
    panel->mRepetitionPanel = repetition;
    panel->mModulationPanel = modulation;
    for (NSUIResetBox* box : {parts.shapeGeneratorBox, parts.shapeRepeatsBox, parts.backgroundBox,
                              parts.dividerBox, parts.halftoneBox, parts.cameraBox}) {
        if (box != nullptr)
            box->setTarget(panel);
    }
    if (auto* modulator = qobject_cast<NSView*>(parts.modulatorView);
        modulator != nullptr && respondsToSelector(modulator, SEL("setTarget:")))
        NSInvokeSelector(modulator, SEL("setTarget:"), {panel});

    // The camera view's outlets to what the inspector holds.
    if (auto* view = qobject_cast<TessamoCamView*>(camView)) {
        view->mInspector = panel;
        if (auto* box = dynamic_cast<TSShapeGeneratorCtrlOutlet*>(parts.shapeGeneratorBox))
            view->mOpGenShapeCtrl = box;
        if (auto* box = dynamic_cast<TSShapeRepeatsCtrlOutlet*>(parts.shapeRepeatsBox))
            view->mOpGenShapeRepeatsBox = box;
        if (auto* box = dynamic_cast<TSBackgroundLayerCtrlOutlet*>(parts.backgroundBox))
            view->mBackgroundGroupBox = box;
        if (auto* box = dynamic_cast<TSDividerLayerCtrlOutlet*>(parts.dividerBox))
            view->mDividerGroupBox = box;
        if (auto* box = dynamic_cast<TSHalftoneLayerCtrlOutlet*>(parts.halftoneBox))
            view->mHalftoneGroupBox = box;
        if (auto* box = dynamic_cast<TSCameraLayerCtrlOutlet*>(parts.cameraBox))
            view->mCameraGroupBox = box;
        if (auto* modulator = dynamic_cast<TSGeneratorModulatorOutlet*>(parts.modulatorView))
            view->mOpGenModulatorController = modulator;
    }

    // Awake: the views join the pop-up box, the box adds its reset and lock buttons and lists
    // the views, then the panel binds its table; the camera adjustment view is shown first.
    for (NSUIMultiViewHolder* holder : madeHolders)
        holder->awakeFromNib();
    if (parts.resetBox == nullptr)
        resetBox->awakeFromNib();
    panel->awakeFromNib();
    resetBox->selectView(camera);
    return panel;
}
