// The design browser: a small floating panel with a category pop-up, a design pop-up and next,
// previous, reload and close buttons. It steps through the designs of one category, applying
// each through the presets panel, and follows designs chosen from the menus so that it always
// names the design in use.
//
// Showing a design chosen elsewhere (menuSelectedDesignFromCategory:categoryName:) only shows
// it: the chooser has applied it or is applying it, so the browser never applies it again.
// Stepping stops at both ends of the category and never wraps; the design at the end is
// applied again.
//
// Main thread only.
#pragma once

#include "CocoaX/NSUIAlphaWindow.h"
#include "app/TessamoCamViewOutlets.h"

#include <QPointer>
#include <QStringList>

class NSEvent;
class NSMenu;
class NSPopUpButton;
class NSUIToolButton;
class TessamoPresetsPanel;

class TessamoBrowsePanel : public NSAlphaPanelWithShadow, public TSPresetsBrowserOutlet {
    Q_OBJECT
public:
    explicit TessamoBrowsePanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                QWidget* parent = nullptr);
    ~TessamoBrowsePanel() override;

    // ---- Outlets (set by TessamoBrowsePanel_Build) ----
    QPointer<TessamoPresetsPanel> _PresetsPanel;
    QPointer<NSPopUpButton> _CategoryPopup;
    QPointer<NSPopUpButton> _DesignPopup;
    QPointer<NSUIToolButton> _closeButton;
    QPointer<NSUIToolButton> _nextButton;
    QPointer<NSUIToolButton> _prevButton;
    QPointer<NSUIToolButton> _reloadButton;

    // The category shown: the title of the category pop-up's selected item.
    QString designCategory() const;
    // The design shown: the checked item of the design pop-up ("" when there is none).
    QString designName() const;
    // Checks the design's item without applying it.
    void setDesignName(const QString& name);

    Q_INVOKABLE void reloadDesign(QObject* sender);
    Q_INVOKABLE void nextDesign(QObject* sender);
    Q_INVOKABLE void prevDesign(QObject* sender);
    // Moves `step` designs within the category (stopping at the ends) and applies the design.
    void stepDesignBy(int step, QObject* sender);
    // The design pop-up's menu: exactly the category's names, in order.
    void rebuildDesignNamePopUpButtonMenu();
    // The action of the design items: shows and applies the item's design.
    Q_INVOKABLE void selectDesignNameFromSenderTitle(QObject* sender);
    // The action of the category items: the category's first design; applied unless the sender
    // is this panel.
    Q_INVOKABLE void designCategoryChanged(QObject* sender);
    // Rebuilds the designs, shows `name` and applies it.
    Q_INVOKABLE void designCategoryAndNameChanged(const QString& name);
    // Shows a design chosen elsewhere (see the file comment).
    Q_INVOKABLE void menuSelectedDesignFromCategory_categoryName(const QString& name,
                                                                 const QString& category);
    // Shows the built-in preset of `selector` (sent by the camera view when one runs).
    Q_INVOKABLE void menuSelectedDesignWithSelector(const SEL& selector) override;
    // Empties `menu` and adds one category item per title; false (logged) without a menu.
    bool buildCategoryPopupMenu(NSMenu* menu, const QStringList& titles);

    virtual void awakeFromNib();
    // Queues the default selection: the first design of the shown category, applied.
    Q_INVOKABLE void applicationDidFinishLaunching(QObject* notification);
    Q_INVOKABLE void deferredSelectionOfDefaultPreset();
    void keyDown(NSEvent* event) override;

    void NSAlphaWindow_initSubclass() override;

private:
    // The category and design names shown, without applying anything.
    void ShowDesign(const QString& name, const QString& category);
};

// Lays out the panel (background, the two pop-ups and the four buttons), connects it with the
// presets panel (both ways), then the awake pass. Build the presets panel first.
void TessamoBrowsePanel_Build(TessamoBrowsePanel* panel, TessamoPresetsPanel* presetsPanel);

bool import_TessamoBrowsePanel();
