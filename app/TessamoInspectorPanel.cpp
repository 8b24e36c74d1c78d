/*
 * Builds the inspector panel, routes changes from its control boxes to the camera view, and copies
 * generator settings between the controls and a settings dictionary. The builder makes or adopts
 * the boxes, sets the panel's outlets and wires the camera view before waking the panel, because
 * awakeFromNib checks those outlets and binds the parameter table from them. After that, a changed
 * box performs an action on the panel, which forwards the sender to the camera view under a
 * different selector. Saving and loading go through the shared GeneratorControlParam table, and
 * loading is refused while the pop-up box reports its controls locked.
 */
#include "app/TessamoInspectorPanel.h"

#include "app/GeneratorControlParam.h"
#include "app/NSUIShapeGeneratorCtrl.h"
#include "app/TSBackgroundLayerCtrl.h"
#include "app/TSCameraLayerCtrl.h"
#include "app/TSDividerLayerCtrl.h"
#include "app/NSUIHalftoneLayerCtrl.h"
#include "app/TSMaskViewHolder.h"
#include "app/TessamoCamView.h"
#include "app/TessamoCamViewMask.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIMaskController.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cstring>

NS_REGISTER_CLASS(TessamoInspectorPanel);

namespace {

// Weak: a destroyed panel reads as none rather than dangling.
QPointer<TessamoInspectorPanel> sSharedInspectorPanel;

// Index 0 is mask A, 1 is B and 2 is C. The same order holds in kMaskNames, MaskIndex and
// maskController, so a change to one must be made in all, or a mask's settings are stored under
// another mask's prefix.
const char* const kMaskPrefixes[3] = {"generator.modulator.mask.A.", "generator.modulator.mask.B.",
                                      "generator.modulator.mask.C."};
const char* const kMaskNames[3] = {"maskControllerA", "maskControllerB", "maskControllerC"};

// A repetition box's slider by its outlet name.
NSSlider* RepeatsSlider(const NSUIShapeRepeatsCtrl& box, const char* name)
{
    // Pairs an outlet's name with the slider the box holds under it, since a member can't be
    // looked up by string at run time.
    struct Entry {
        const char* name;
        NSSlider* slider;
    };
    // Filled on each call from the box's present members, so the lookup returns the current
    // sliders. A new slider needs a row here before a binding can reach it by name.
    const Entry entries[] = {
        {"mOpGenShapeRepeatsCountSlider", box.mOpGenShapeRepeatsCountSlider},
        {"mOpGenShapeRepeatsAngleSlider", box.mOpGenShapeRepeatsAngleSlider},
        {"mOpGenShapeRepeatsScaleSlider", box.mOpGenShapeRepeatsScaleSlider},
        {"mOpGenShapeRepeatsOpacitySlider", box.mOpGenShapeRepeatsOpacitySlider},
        {"mOpGenShapeRepeatsOffsetXSlider", box.mOpGenShapeRepeatsOffsetXSlider},
        {"mOpGenShapeRepeatsOffsetYSlider", box.mOpGenShapeRepeatsOffsetYSlider},
        {"mOpGenShapeRepeatsOffsetThetaSlider", box.mOpGenShapeRepeatsOffsetThetaSlider},
        {"mOpGenShapeRepeatsOffsetRadiusSlider", box.mOpGenShapeRepeatsOffsetRadiusSlider},
        {"mOpGenShapeRepeatsStrokeOpacitySlider", box.mOpGenShapeRepeatsStrokeOpacitySlider},
        {"mOpGenShapeRepeatsStrokeWidthSlider", box.mOpGenShapeRepeatsStrokeWidthSlider},
    };
    for (const Entry& entry : entries) {
        // Compares the characters, not the pointers: the binding's string and the one in this
        // table need not share an address.
        if (std::strcmp(entry.name, name) == 0)
            return entry.slider;
    }
    // An unknown name gives null, just as a known name with an unset slider does; mapParamControls
    // treats both as a missing control.
    return nullptr;
}

// A mask controller's slider by the name the settings tables use for it.
NSSlider* MaskSlider(const NSUIMaskController& mask, const char* name)
{
    struct Entry {
        const char* name;
        NSSlider* slider;
    };
    // The names on the left are the ones the bindings use and differ from the member names:
    // "screenTypeSlider" finds _MaskScreenTypeSlider. Changing a string here breaks the match with
    // the binding rows.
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

// Turns a holder into an index for the mask arrays. The result -1 stands for a holder that is not
// a mask and must not be used as an index, so mapParamControls branches off the Repeats and
// Modulator rows before it calls this.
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

// Sends resetAllControls: only to a target that answers it, so a box without that method is passed
// over. The sender handed on is whoever started the reset, not the panel.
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

// The panel keeps ownership through its unique_ptr, so the pointer returned here is good only
// while the panel lives.
TSMaskControllerOutlet* TessamoInspectorPanel::cameraMaskOutlet() const
{
    return mCameraMaskOutlet.get();
}

TSMaskControllerOutlet* TessamoInspectorPanel::pictureMaskOutlet() const
{
    return mPictureMaskOutlet.get();
}

TessamoInspectorPanel* TessamoInspectorPanel::sharedInspectorPanel()
{
    return sSharedInspectorPanel.data();
}

// Goes through the shared pointer, so it does nothing until a panel has been through awakeFromNib.
void TessamoInspectorPanel::applicationDidFinishLaunching(QObject*)
{
    if (TessamoInspectorPanel* panel = sharedInspectorPanel())
        panel->selectCameraAdjustPanel(nullptr);
}

void TessamoInspectorPanel::awakeFromNib()
{
    // The panel woken last becomes the shared one; constructing a panel alone does not register
    // it.
    sSharedInspectorPanel = this;
    setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));

    CocoaXVerifyText(import_NSUIMaskController(), " code : import_NSUIMaskController()");
    CocoaXVerifyText(import_NSUIMultiViewBox(), " code : import_NSUIMultiViewBox()");
    CocoaXVerifyText(import_NSUIShapeRepeatsCtrl(), " code : import_NSUIShapeRepeatsCtrl()");
    CocoaXVerifyText(import_TessamoGeneratorModulator(),
                     " code : import_TessamoGeneratorModulator()");

    CoreVerifyNil(_inspectorResetBox);

    struct BoxAction {
        NSUIResetBox* box;
        const char* action;
        const char* expression;
    };
    // Only the actions are set here; the targets come from the builder. The generator and
    // repetition boxes share one action because a change in either ends as the same
    // generatorLayerChanged: message. The string in the last column is what gets reported when a
    // box is missing, and the loop then goes on with the next one.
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

    // CoreVerifyNil yields true when the pointer is set. Without the modulation view no row at all
    // is bound, not even those of the repetition box.
    if (CoreVerifyNil(_modulatorSubView))
        mapParamControls();
    if (NSView* content = contentView())
        content->setNeedsDisplay(true);
}

// ---- Settings ----

NSUIMaskController* TessamoInspectorPanel::maskController(int index) const
{
    // The masks belong to the modulation view, so without it each index gives null. Otherwise 0, 1
    // and 2 give A, B and C.
    if (_modulatorSubView == nullptr)
        return nullptr;
    switch (index) {
    case 0:
        return _modulatorSubView->maskControllerA();
    case 1:
        return _modulatorSubView->maskControllerB();
    case 2:
        return _modulatorSubView->maskControllerC();
    default:
        return nullptr;
    }
}

// Binds each parameter name of the table to the live control that edits it. The row's holder
// decides where to look: in the repetition box by slider name, in the modulation view by message,
// or in one of the three masks by slider name. It must run after the outlets are set, since it
// reads them only at this moment.
void TessamoInspectorPanel::mapParamControls()
{
    NSUIMaskController* masks[3] = {maskController(0), maskController(1), maskController(2)};
    for (const GeneratorControlBinding& row : GeneratorControlParam_Bindings()) {
        QObject* control = nullptr;
        if (row.holder == GeneratorControlHolder::Repeats) {
            if (_shapeRepeatsBox != nullptr)
                control = RepeatsSlider(*_shapeRepeatsBox, row.control);
        } else if (row.holder == GeneratorControlHolder::Modulator) {
            // The modulation view answers each modulator by its message.
            if (respondsToSelector(_modulatorSubView, SEL(row.control)))
                control = NSVariantToObject(performSelector(_modulatorSubView, SEL(row.control)));
        } else if (NSUIMaskController* mask = masks[MaskIndex(row.holder)]) {
            // For a MaskB row, MaskIndex gives 1, so masks[1] is controller B and the row's name
            // picks one of its sliders.
            control = MaskSlider(*mask, row.control);
        }
        // A row whose control is missing keeps its binding; the table skips an unbound row.
        if (control != nullptr)
            GeneratorControlParam.SetParamControl(QString::fromLatin1(row.paramName), control);
    }
}

// Writes the current control values into the caller's dictionary. The includeAll flag reaches only
// the mask controllers; the repetition and modulator groups are added by prefix whatever its
// value.
bool TessamoInspectorPanel::addControlParamsToDictionary_includeAllParameters(QVariantMap* settings,
                                                                              bool includeAll)
{
    // The result is false only for a null dictionary; a missing mask controller still leaves it
    // true.
    if (!CoreVerifyNil(settings))
        return false;
    settings->insert(QStringLiteral("generator.modulator.refines"), QStringLiteral("defaults"));
    GeneratorControlParam.AddParamsWithPrefixToDictionary(settings,
                                                          QStringLiteral("generator.shapetition."));
    GeneratorControlParam.AddParamsWithPrefixToDictionary(
        settings, QStringLiteral("generator.modulator.control."));
    for (int i = 0; i < 3; ++i) {
        NSUIMaskController* mask = maskController(i);
        // A missing mask is reported by name and skipped, so the remaining masks are still
        // written.
        if (!CocoaXVerifyText(mask != nullptr, kMaskNames[i]))
            continue;
        mask->addControlParamsForPrefix(&GeneratorControlParam, settings,
                                        QString::fromLatin1(kMaskPrefixes[i]), includeAll);
        (void)mask->updateMaskContext();
    }
    return true;
}

// Returns false and leaves the controls as they are while the inspector is locked; otherwise
// passes the whole dictionary to the parameter table.
bool TessamoInspectorPanel::applyControlParamsFromDictionary(const QVariantMap& settings)
{
    if (inspectorControlsLocked())
        return false;
    GeneratorControlParam.SetControlValuesFromDictionary(settings);
    return true;
}

bool TessamoInspectorPanel::inspectorControlsLocked() const
{
    // Without a pop-up box there is nothing to hold a lock, so the controls count as unlocked.
    return _inspectorResetBox != nullptr && _inspectorResetBox->controlsLocked();
}

// ---- Resets ----

void TessamoInspectorPanel::resetAllControls(QObject* sender)
{
    // A locked inspector ignores the request completely: no box is reset and no change is sent to
    // the camera view.
    if (!inspectorControlsLocked())
        resetBoxControlSets_resetAll(sender, true);
}

void TessamoInspectorPanel::resetBoxControls(QObject* sender)
{
    // Resets only the set that belongs to the sender, unless the sender is the pop-up box, which
    // stands for all of them.
    resetBoxControlSets_resetAll(sender, false);
}

void TessamoInspectorPanel::resetBoxControlSets_resetAll(QObject* box, bool all)
{
    // The pop-up box stands for every set it shows.
    const bool everySet = all || (box != nullptr && box == _inspectorResetBox);
    // The null test matters because a null sender would otherwise equal an outlet that is null
    // too. The sender for the camera set is the adjustment view, while the reset itself goes to
    // the camera box inside it.
    if (everySet || (box != nullptr && box == _cameraAdjustSubView))
        SendReset(_cameraBox, box);
    if (everySet || (box != nullptr && box == _shapeGeneratorBox))
        SendReset(_shapeGeneratorBox, box);
    if (everySet || (box != nullptr && box == _shapeRepeatsBox))
        SendReset(_shapeRepeatsBox, box);
    if (everySet || (box != nullptr && box == _modulatorSubView)) {
        SendReset(_modulatorSubView, box);
        // The pop-up box gets its own reset only when every set is reset, and after the others;
        // resetting the modulation view alone leaves it untouched.
        if (everySet)
            SendReset(_inspectorResetBox, box);
    }
    // Runs whatever was matched above, so the camera view hears of one generator change at the end
    // of the reset, even when the sender matched no set.
    generatorControlsChanged(box);
}

// ---- Change routing ----

void TessamoInspectorPanel::routeToCamView(const char* selector, QObject* sender)
{
    // A missing camera view is reported and the change is dropped; it is not kept for later.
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

// The selector does not follow the pattern of the others: camera changes arrive at the camera view
// as halftoneCameraLayerChanged:, not under a name built from "camera" alone.
void TessamoInspectorPanel::cameraControlsChanged(QObject* sender)
{
    routeToCamView("halftoneCameraLayerChanged:", sender);
}

// Only the camera mask passes through the panel. The picture mask's box is built with the camera
// view as its target and sends imageMaskChanged: there directly.
void TessamoInspectorPanel::cameraMaskControlsChanged(QObject* sender)
{
    routeToCamView("videoMaskChanged:", sender);
}

// ---- Panel selection ----

NSView* TessamoInspectorPanel::repetitionPanel() const
{
    // The repetition and modulation panels are held by the pop-up box, unlike the camera and
    // picture views, which the inspector keeps as its own outlets.
    return _inspectorResetBox != nullptr ? _inspectorResetBox->repetitionPanel() : nullptr;
}

NSView* TessamoInspectorPanel::modulationPanel() const
{
    return _inspectorResetBox != nullptr ? _inspectorResetBox->modulationPanel() : nullptr;
}

void TessamoInspectorPanel::selectInspectorView(NSView* view, const char* expression)
{
    // A missing view is reported under the given expression but does not stop the call: the null
    // is still passed to selectView. Only a missing pop-up box ends it here.
    CocoaXVerifyText(view != nullptr, expression);
    if (CoreVerifyNil(_inspectorResetBox))
        _inspectorResetBox->selectView(view);
}

void TessamoInspectorPanel::orderFrontShapeGeneratorPanel(QObject*)
{
    // Selecting comes before ordering front, so the panel appears with the right view already in
    // place.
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

// Changes the selected view without ordering the panel front, which lets
// applicationDidFinishLaunching choose the first view without raising the panel.
void TessamoInspectorPanel::selectCameraAdjustPanel(QObject*)
{
    selectInspectorView(_cameraAdjustSubView, "_cameraAdjustSubView");
}

// Brings the panel forward with the same view selected as before, after switching briefly to
// another one. If the camera view is showing, the order is picture, order front, camera; for any
// other view it is camera, order front, then that view again.
void TessamoInspectorPanel::orderFrontInspector(QObject*)
{
    if (!CoreVerifyNil(_inspectorResetBox))
        return;
    // Held weakly across the two selections, so a view destroyed in between reads as null instead
    // of dangling.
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

// The result is dropped, so a caller on this side is not told when a locked inspector has ignored
// its settings.
void TessamoInspectorPanel::setControlParamsFromDictionary(const QVariantMap& settings)
{
    (void)applyControlParamsFromDictionary(settings);
}

// Names the camera view as the sender and takes the same path as the action, so the lock applies
// here as well.
void TessamoInspectorPanel::resetAllControls()
{
    resetAllControls(_camView.data());
}

QObject* TessamoInspectorPanel::controlFromParamName(const QString& name) const
{
    // An unknown name yields a reference to the shared sBadParamItem, so the test compares
    // addresses, not contents. A known name whose control was never bound, or has since been
    // destroyed, also gives null.
    const tagParamMapItem& item = GeneratorControlParam.ConstParamFromName(name);
    return &item != &ParamMapping::sBadParamItem ? item.paramControl.data() : nullptr;
}

// ---- Builder ----

namespace {

constexpr CGFloat kMargin = 8;
constexpr CGFloat kGap = 6;
// The pop-up box's own rows above its panels, and its inset around them.
constexpr CGFloat kPopUpBoxTop = 50;
constexpr CGFloat kPopUpBoxInset = 4;
constexpr CGFloat kMinPanelHeight = 420;

// The size `boxes` take stacked top to bottom.
NSSize StackSize(std::initializer_list<NSView*> boxes)
{
    // Width is the widest box and height the sum with a gap between boxes. Two boxes of 200 x 100
    // and 240 x 50 give 240 x 156, as the gap of 6 is added only once some height is present. Null
    // boxes take no space, and with no boxes the size is 0 x 0.
    CGFloat width = 0;
    CGFloat height = 0;
    for (NSView* box : boxes) {
        if (box == nullptr)
            continue;
        width = std::max(width, box->frame().size.width);
        height += box->frame().size.height + (height > 0 ? kGap : 0);
    }
    return NSMakeSize(width, height);
}

// Places `boxes` in `holder` from its top edge down, left aligned, each keeping its size and
// staying at the top when the holder grows.
void Stack(NSView* holder, std::initializer_list<NSView*> boxes)
{
    // Origins are at a view's lower left, so the walk starts at the holder's height and subtracts.
    // In a holder 300 high, boxes of 100 and 50 land at y = 200 and y = 144, the second after the
    // gap of 6. StackSize must use the same gap, or the last box would not fit the computed
    // height.
    CGFloat top = holder->frame().size.height;
    for (NSView* box : boxes) {
        if (box == nullptr)
            continue;
        const NSSize size = box->frame().size;
        top -= size.height;
        holder->addSubview(box);
        box->setFrameOrigin(NSMakePoint(0, top));
        box->setAutoresizingMask(NSViewMinYMargin);
        box->setHidden(false);
        top -= kGap;
    }
}

// The holder only learns its pop-up box here; it joins that box's views later, when the builder
// calls awakeFromNib on it. Both size masks make it grow with the box around it.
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
    // This rectangle is provisional: setContentSize replaces its size once the boxes have been
    // measured.
    auto* panel = new TessamoInspectorPanel(NSMakeRect(0, 0, 300, 600));
    NSUIResetBox* camera =
        parts.cameraBox != nullptr ? parts.cameraBox : TSCameraLayerCtrl_Build(panel);
    NSUIResetBox* generator = parts.shapeGeneratorBox != nullptr
                                  ? parts.shapeGeneratorBox
                                  : NSUIShapeGeneratorCtrl_Build(panel);
    NSUIResetBox* halftone =
        parts.halftoneBox != nullptr ? parts.halftoneBox : NSUIHalftoneLayerCtrl_Build(panel);
    NSUIResetBox* divider =
        parts.dividerBox != nullptr ? parts.dividerBox : TSDividerLayerCtrl_Build(panel);
    NSUIResetBox* background =
        parts.backgroundBox != nullptr ? parts.backgroundBox : TSBackgroundLayerCtrl_Build(panel);

    // The two masks differ in type and in routing: the camera mask is an NSUIMaskReference that
    // reports to the panel, the picture mask an NSUIMaskInstance that reports to the camera view.
    auto* cameraMask = new NSUIMaskReference();
    TSMaskViewHolder* cameraMaskBox = TSMaskViewHolder_Build(
        cameraMask, QStringLiteral("Camera Mask"), panel, SEL("cameraMaskControlsChanged:"));
    auto* pictureMask = new NSUIMaskInstance();
    TSMaskViewHolder* pictureMaskBox = TSMaskViewHolder_Build(
        pictureMask, QStringLiteral("Picture Mask"), camView, SEL("imageMaskChanged:"));

    // Every view of the pop-up box has the size of the largest: the repetition panel holds the
    // generator box above the repetition box.
    NSSize area = NSUIShapeRepeatsCtrl_Size;
    // Starts from the repetition box's fixed size and makes room for the generator box above it
    // with a gap. The loop below then widens or heightens this for the camera and picture stacks.
    area.height += kGap + generator->frame().size.height;
    for (const NSSize size : {StackSize({camera, background, cameraMaskBox}),
                              StackSize({halftone, divider, pictureMaskBox})}) {
        area.width = std::max(area.width, size.width);
        area.height = std::max(area.height, size.height);
    }
    area.width = std::max(area.width, generator->frame().size.width);
    area.height = std::max(area.height, kMinPanelHeight);

    // Adds the pop-up box's inset on both sides and its top rows. An area of 300 x 420 gives a box
    // of 308 x 474 and, with the outer margins, a panel content of 324 x 490.
    const NSSize boxSize{area.width + 2 * kPopUpBoxInset,
                         area.height + kPopUpBoxTop + kPopUpBoxInset};
    panel->setContentSize(NSSize{boxSize.width + 2 * kMargin, boxSize.height + 2 * kMargin});
    NSView* content = panel->contentView();
    TessamoGeneratorCtrl* popUpBox =
        TessamoGeneratorCtrl_Build(NSRect{{kMargin, kMargin}, boxSize}, panel, content);
    popUpBox->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    NSUIShapeRepeatsCtrl* made = popUpBox->shapeRepeatsBox();
    // A box supplied by the caller replaces the one the pop-up box made, but only if it really is
    // an NSUIShapeRepeatsCtrl; otherwise the pop-up box keeps its own.
    if (auto* given = qobject_cast<NSUIShapeRepeatsCtrl*>(parts.shapeRepeatsBox);
        given != nullptr && given != made) {
        if (NSView* repetition = popUpBox->repetitionPanel()) {
            repetition->addSubview(given);
            // Takes over the old box's place, so the old box must still exist here.
            given->setFrameOrigin(made != nullptr ? made->frame().origin : NSMakePoint(0, 0));
            given->setAutoresizingMask(NSViewMaxYMargin);
            given->setHidden(false);
        }
        given->setTarget(panel);
        // The pop-up box is pointed at the new box before the old one is deleted, so it is not
        // left referring to a destroyed object.
        popUpBox->setShapeRepeatsBox(given);
        delete made;
    }
    // The pop-up box brings its own modulation view, and that one is used. A different one passed
    // in is destroyed here, so the caller must not touch it after the call.
    if (parts.modulatorView != nullptr && parts.modulatorView != popUpBox->modulator())
        delete parts.modulatorView;
    if (NSView* repetition = popUpBox->repetitionPanel()) {
        repetition->addSubview(generator);
        // Puts the generator box at the top edge: in a panel 420 high, a box 150 high gets y =
        // 270. The flexible bottom margin keeps it there when the panel grows.
        generator->setFrameOrigin(
            NSMakePoint(0, repetition->frame().size.height - generator->frame().size.height));
        generator->setAutoresizingMask(NSViewMinYMargin);
    }
    NSUIMultiViewHolder* cameraView = MakeHolder(QStringLiteral("Camera"), area, popUpBox);
    Stack(cameraView, {camera, background, cameraMaskBox});
    NSUIMultiViewHolder* picture = MakeHolder(QStringLiteral("Picture"), area, popUpBox);
    Stack(picture, {halftone, divider, pictureMaskBox});

    // Outlets.
    panel->_camView = camView;
    // These outlets must all be in place before the panel's awakeFromNib below, which checks the
    // boxes, sets their actions and binds the parameter table through them.
    panel->_inspectorResetBox = popUpBox;
    panel->_cameraAdjustSubView = cameraView;
    panel->_pictureControlsSubView = picture;
    panel->_modulatorSubView = popUpBox->modulator();
    panel->_shapeGeneratorBox = generator;
    panel->_shapeRepeatsBox = popUpBox->shapeRepeatsBox();
    panel->_backgroundBox = background;
    panel->_dividerBox = divider;
    panel->_halftoneBox = halftone;
    panel->_cameraBox = camera;
    panel->_cameraMask = cameraMask;
    panel->_pictureMask = pictureMask;
    // These adapters let the camera view reach the masks through its outlet interface. The panel
    // owns them, and the camera view is handed only the pointers.
    panel->mCameraMaskOutlet = std::make_unique<TessamoCamViewMask>(cameraMask);
    panel->mPictureMaskOutlet = std::make_unique<TessamoCamViewMask>(pictureMask);
    // The repetition box is absent here because its target is dealt with where it is made or
    // swapped in.
    for (NSUIResetBox* box : {camera, generator, halftone, divider, background})
        box->setTarget(panel);

    // The camera view's outlets to what the inspector holds.
    if (auto* view = qobject_cast<TessamoCamView*>(camView)) {
        view->mInspector = panel;
        // The outlet interface is not part of NSUIResetBox, so a box passed in by the caller may
        // lack it. The cast then gives null and the camera view's outlet keeps its earlier value.
        if (auto* box = dynamic_cast<TSShapeGeneratorCtrlOutlet*>(generator))
            view->mOpGenShapeCtrl = box;
        if (auto* box = dynamic_cast<TSBackgroundLayerCtrlOutlet*>(background))
            view->mBackgroundGroupBox = box;
        if (auto* box = dynamic_cast<TSDividerLayerCtrlOutlet*>(divider))
            view->mDividerGroupBox = box;
        if (auto* box = dynamic_cast<TSHalftoneLayerCtrlOutlet*>(halftone))
            view->mHalftoneGroupBox = box;
        if (auto* box = dynamic_cast<TSCameraLayerCtrlOutlet*>(camera))
            view->mCameraGroupBox = box;
        view->mOpGenShapeRepeatsBox = popUpBox->shapeRepeatsBox();
        view->mOpGenModulatorController = popUpBox->modulator();
        view->mVideoMaskReference = panel->mCameraMaskOutlet.get();
        view->mImageMaskInstance = panel->mPictureMaskOutlet.get();
    }

    // Awake: the two views join the pop-up box, then the panel gives the boxes their actions
    // and binds its table. The camera adjustment view is shown first.
    cameraView->awakeFromNib();
    picture->awakeFromNib();
    panel->awakeFromNib();
    // Comes after both holders have joined the pop-up box, since a view has to be among its views
    // before it can be shown.
    popUpBox->selectView(cameraView);
    return panel;
}

// The value says nothing about any state. A call from another file makes the linker take in this
// object file, and the class registration with it, when it sits in a static library.
bool import_TessamoInspectorPanel()
{
    return true;
}
