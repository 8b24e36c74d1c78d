// The main interface: the objects the program's interface file holds, built in code.
//
// TessamoMainInterface_Build makes, in this order: the application delegate and controller;
// the main menu (hung in a menu bar at the top of the camera window, so its key equivalents
// work from every window of the application); the camera window with the camera view; the
// inspector holding the layer boxes, the generator's panels and the masks; the colour-scheme
// panel; the About box; the picture panel (picture source box and broadcast control); the
// presets panel (which fills the Designs menu) and the design browser. It then connects the
// outlets, places every window inside the screen's available area (a display may have no
// window manager to do it), and runs the awake pass in this order: the camera view (its
// settings tables bound), the windows, the delegate, and last the controller, whose start-up
// needs the view awake. Finally NSApp's delegate is set and the windows are shown.
//
// The interface owns everything it made; destroying it closes the windows. Menu items are
// aimed at the controller (or, for the window's Copy and the panels' items, along the
// responder chain), so entries nobody answers are disabled by the menus' automatic enabling.
// Main thread only; a QApplication must exist.
#pragma once

#include "AppKit/NSGeometry.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class AppController;
class AppDelegate;
class NSMenu;
class NSMenuBarView;
class NSPanel;
class NSUICamBroadcastControl;
class NSUIVideoFramePanel;
class TessamoColorizerPanel;
class TessamoInspectorPanel;
class NSWindow;
class TessamoCamView;
class TSPictureSnapBox;
class TessamoBrowsePanel;
class TessamoCamViewBroadcast;
class TessamoPresetsPanel;
class QWidget;

class TessamoMainInterface : public QObject {
    Q_OBJECT
public:
    TessamoMainInterface();
    ~TessamoMainInterface() override;

    AppDelegate* delegate = nullptr;
    AppController* controller = nullptr;
    NSMenu* mainMenu = nullptr;
    NSUIVideoFramePanel* cameraWindow = nullptr;
    NSMenuBarView* menuBarView = nullptr;
    TessamoCamView* cameraView = nullptr;
    NSWindow* aboutPanel = nullptr;
    NSPanel* broadcastPanel = nullptr;
    NSUICamBroadcastControl* broadcastControl = nullptr;
    // The floating panels (inspector, presets, browse, colorizer) as they are built.
    std::vector<NSWindow*> panels;

    // Every window the interface shows, the camera window first.
    std::vector<NSWindow*> windows() const;

    TSPictureSnapBox* pictureBox = nullptr;
    TessamoPresetsPanel* presetsPanel = nullptr;
    TessamoInspectorPanel* inspectorPanel = nullptr;
    TessamoColorizerPanel* colorizerPanel = nullptr;
    TessamoBrowsePanel* browsePanel = nullptr;
    std::unique_ptr<TessamoCamViewBroadcast> broadcastOutlet;

private:
    // Owned windows: deleted (with their views) when the interface goes.
    std::vector<std::unique_ptr<NSWindow>> mOwnedWindows;
    std::unique_ptr<NSMenu> mMainMenu;
    friend std::unique_ptr<TessamoMainInterface> TessamoMainInterface_Build();
};

// Builds, connects and wakes the main interface (see above); the windows are shown.
std::unique_ptr<TessamoMainInterface> TessamoMainInterface_Build();

// Where a window of `size` goes: its top-left corner at `topLeft` (y-up screen coordinates),
// moved left and down as needed to keep the window inside `area` when it fits there (a window
// larger than the area keeps to the area's top-left corner).
NSPoint TessamoPlaceWindowOrigin(NSSize size, NSPoint topLeft, NSRect area);
