// Panels: windows that serve another window (inspectors, palettes, floating controls).
//
// A panel is an NSWindow with the panel flags: a floating panel sits at the floating level
// (above ordinary windows); becomesKeyOnlyIfNeeded and worksWhenModal are kept for whoever asks.
// A panel whose style has NSUtilityWindowMask floats from the start.
//
// Main thread only.
#pragma once

#include "AppKit/NSWindow.h"

class NSPanel : public NSWindow {
    Q_OBJECT
public:
    explicit NSPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    NSPanel(NSRect contentRect, NSWindowStyleMask styleMask, NSBackingStoreType backing, bool defer,
            QWidget* parent = nullptr);
    ~NSPanel() override;

    bool isFloatingPanel() const { return level() > NSNormalWindowLevel; }
    // The floating level, or back to the normal level.
    void setFloatingPanel(bool flag);
    bool becomesKeyOnlyIfNeeded() const { return mBecomesKeyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool flag) { mBecomesKeyOnlyIfNeeded = flag; }
    bool worksWhenModal() const { return mWorksWhenModal; }
    void setWorksWhenModal(bool flag) { mWorksWhenModal = flag; }

private:
    bool mBecomesKeyOnlyIfNeeded = false;
    bool mWorksWhenModal = false;
};
