// The inspector panel: the one panel that holds the layer control boxes and the generator's
// repetition and modulation controls. It routes the boxes' change reports to the camera view,
// resets sets of boxes, and owns the generator's settings table (GeneratorControlParam): it adds
// those settings to a design dictionary and applies them from one.
//
// There is one panel per process: the one whose awakeFromNib ran last (sharedInspectorPanel).
// The reference is weak, so a destroyed panel reads as none.
//
// The inspector's pop-up box (the multi-view box with the lock button) shows one of four views:
// the camera adjustment view, the picture controls view, the repetition panel and the modulation
// panel. While its lock button is on, designs leave the inspector's controls alone
// (setControlParamsFromDictionary answers NO) and full resets skip them; a box's own reset button
// still resets its set.
//
// Every outlet is held weakly and set by the builder before awakeFromNib; every box answers
// "resetAllControls:". A missing outlet is a logged check and the step that needs it is skipped.
//
// Main thread only.
#pragma once

#include "app/NSUIShapeRepeatsCtrl.h"
#include "app/TessamoCamViewOutlets.h"
#include "app/TessamoGeneratorCtrl.h"
#include "app/TessamoGeneratorModulator.h"

#include "AppKit/NSPanel.h"
#include "CocoaX/NSUIMultiViewBox.h"
#include "CocoaX/NSUIRetroBox.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class NSUIMaskController;
class NSUIMaskInstance;
class NSUIMaskReference;
class TessamoCamViewMask;
struct TessamoInspectorParts;

class TessamoInspectorPanel : public NSPanel, public TSInspectorOutlet {
    Q_OBJECT
public:
    explicit TessamoInspectorPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}});
    ~TessamoInspectorPanel() override;

    // ---- Outlets ----
    // The camera view that receives the changes (anything answering the change messages).
    QPointer<QObject> _camView;
    // The pop-up box of views, with the lock button.
    QPointer<TessamoGeneratorCtrl> _inspectorResetBox;
    QPointer<NSUIMultiViewHolder> _cameraAdjustSubView;
    QPointer<TessamoGeneratorModulator> _modulatorSubView;
    QPointer<NSUIMultiViewHolder> _pictureControlsSubView;
    QPointer<NSUIResetBox> _shapeGeneratorBox;
    QPointer<NSUIShapeRepeatsCtrl> _shapeRepeatsBox;
    QPointer<NSUIResetBox> _backgroundBox;
    QPointer<NSUIResetBox> _dividerBox;
    QPointer<NSUIResetBox> _halftoneBox;
    QPointer<NSUIResetBox> _cameraBox;
    // The camera mask (in the camera adjustment view) and the picture mask (in the picture
    // controls view), made by the builder.
    QPointer<NSUIMaskReference> _cameraMask;
    QPointer<NSUIMaskInstance> _pictureMask;

    // The panel whose interface has loaded, or nil (before, and once it is destroyed).
    static TessamoInspectorPanel* sharedInspectorPanel();
    // selectCameraAdjustPanel: to the shared panel.
    static void applicationDidFinishLaunching(QObject* notification);

    // In order: becomes the shared panel; the normal window level; links in the modules it
    // uses; checks the pop-up box; gives each box its action (generatorControlsChanged: for the
    // generator and repetition boxes, backgroundControlsChanged:, dividerControlsChanged:,
    // halftoneControlsChanged:, cameraControlsChanged: for the others; their target, this panel,
    // comes from the builder); binds the table when the modulation view exists; marks the
    // content for redrawing.
    Q_INVOKABLE void awakeFromNib();

    // ---- Settings ----
    // Binds every row of GeneratorControlParam to its control (rows whose holder or control is
    // missing stay as they were). Binding twice is harmless.
    Q_INVOKABLE void mapParamControls();
    // Adds the generator's repetition, modulator and mask settings to `settings`: the refinement
    // marker, the saved "generator.shapetition." and "generator.modulator.control." rows (a
    // modulator that is not set adds nothing), then each mask controller's own rows under
    // "generator.modulator.mask.A." .. "C." (all twelve with `includeAll`), each mask brought up
    // to date. NO (logged) for a nil dictionary.
    bool addControlParamsToDictionary_includeAllParameters(QVariantMap* settings, bool includeAll);
    // Applies the table's settings to the controls and answers YES; while locked, does nothing
    // and answers NO.
    [[nodiscard]] bool applyControlParamsFromDictionary(const QVariantMap& settings);
    Q_INVOKABLE bool inspectorControlsLocked() const;

    // ---- Resets ----
    // Unless locked, resetBoxControlSets:resetAll: with YES.
    Q_INVOKABLE void resetAllControls(QObject* sender);
    // resetBoxControlSets:resetAll: with NO (a box's reset button whose target is the panel).
    Q_INVOKABLE void resetBoxControls(QObject* sender);
    // resetAllControls: with `box` to the camera layer box, the generator box, the repetition
    // box and the modulation view (with the pop-up box after it), each when `all` or when `box`
    // names that set (the pop-up box names them all); then generatorControlsChanged: once. The
    // halftone, divider and background boxes reset through their own reset buttons.
    Q_INVOKABLE void resetBoxControlSets_resetAll(QObject* box, bool all);

    // ---- Change routing: each passes its sender on to the camera view ----
    Q_INVOKABLE void generatorControlsChanged(QObject* sender);
    Q_INVOKABLE void halftoneControlsChanged(QObject* sender);
    Q_INVOKABLE void dividerControlsChanged(QObject* sender);
    Q_INVOKABLE void backgroundControlsChanged(QObject* sender);
    Q_INVOKABLE void cameraControlsChanged(QObject* sender);
    Q_INVOKABLE void cameraMaskControlsChanged(QObject* sender);

    // ---- Panel selection ----
    Q_INVOKABLE void orderFrontShapeGeneratorPanel(QObject* sender);
    Q_INVOKABLE void orderFrontShapeModulationPanel(QObject* sender);
    Q_INVOKABLE void orderFrontPictureMaskPanel(QObject* sender);
    Q_INVOKABLE void orderFrontCameraMaskAdjustPanel(QObject* sender);
    // Shows the camera adjustment view without ordering the panel front.
    Q_INVOKABLE void selectCameraAdjustPanel(QObject* sender);
    // Orders the panel front showing the view it showed, after passing through another view.
    Q_INVOKABLE void orderFrontInspector(QObject* sender);

    // The pop-up box's repetition and modulation panels (nil, logged, when missing).
    NSView* repetitionPanel() const;
    NSView* modulationPanel() const;
    // The modulation view's mask controller 0 (A), 1 (B) or 2 (C); nil when missing.
    NSUIMaskController* maskController(int index) const;

    // ---- TSInspectorOutlet: the camera view's side ----
    void addControlParamsToDictionary(QVariantMap& settings, bool includeAll) override;
    void setControlParamsFromDictionary(const QVariantMap& settings) override;
    // resetAllControls: with the camera view as the sender.
    void resetAllControls() override;
    // The GeneratorControlParam row's control; nil for a name the table lacks.
    QObject* controlFromParamName(const QString& name) const override;

    // The two masks as the camera view's mask outlets (owned by the panel).
    TSMaskControllerOutlet* cameraMaskOutlet() const;
    TSMaskControllerOutlet* pictureMaskOutlet() const;

private:
    friend TessamoInspectorPanel* TessamoInspectorPanel_Build(QObject*,
                                                              const TessamoInspectorParts&);
    std::unique_ptr<TessamoCamViewMask> mCameraMaskOutlet;
    std::unique_ptr<TessamoCamViewMask> mPictureMaskOutlet;

    // selectView: on the pop-up box; a nil view logs and is passed on.
    void selectInspectorView(NSView* view, const char* expression);
    void routeToCamView(const char* selector, QObject* sender);
};

// The layer boxes the inspector holds; a nil one is made by its own builder.
struct TessamoInspectorParts {
    NSUIResetBox* shapeGeneratorBox = nullptr;
    NSUIResetBox* backgroundBox = nullptr;
    NSUIResetBox* dividerBox = nullptr;
    NSUIResetBox* halftoneBox = nullptr;
    NSUIResetBox* cameraBox = nullptr;
    // A repetition box (NSUIShapeRepeatsCtrl) to show in place of the one the pop-up box makes.
    NSUIResetBox* shapeRepeatsBox = nullptr;
    // Not needed: the modulation panel makes its modulation view together with its masks. One
    // passed in is taken and deleted.
    NSView* modulatorView = nullptr;
};

// Builds the inspector for `camView` (may be nil). The panel holds the generator's pop-up box
// (TessamoGeneratorCtrl_Build, with its repetition and modulation panels) and shows in it:
// - "Camera": the camera layer box, the background box and the camera mask (whose changes reach
//   the camera view as cameraMaskControlsChanged:);
// - "Picture": the halftone and divider boxes and the picture mask (whose changes go to the
//   camera view as imageMaskChanged:);
// - "Repetition": the generator box above the repetition box;
// - "Modulation": the modulation view and its masks.
// Every box reports to the panel. The builder sets the panel's outlets and, for a camera view of
// the application, the view's outlets to these boxes and to the panel; then the two views join
// the pop-up box and the panel awakes (binding its table). The camera view is shown first. The
// panel is hidden; the caller places and shows it.
TessamoInspectorPanel* TessamoInspectorPanel_Build(QObject* camView,
                                                   const TessamoInspectorParts& parts = {});

bool import_TessamoInspectorPanel();
