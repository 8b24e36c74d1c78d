// A checkerboard of light (grey 0.9) and dark (grey 0.5) squares, shown behind colour samples so
// that their opacity can be seen. The square at the view's bottom-left corner is light. The view
// is opaque. Main thread only.
#pragma once

#include "AppKit/NSView.h"

inline constexpr int sDefaultGridViewSizePixels = 40;

class NSUIOpacityGridView : public NSView {
    Q_OBJECT
public:
    // initWithFrame: squares of sDefaultGridViewSizePixels.
    Q_INVOKABLE explicit NSUIOpacityGridView(NSRect frame = NSRect{}, QWidget* parent = nullptr);

    Q_INVOKABLE int gridSizePixels() const { return _gridSizePixels; }
    // The side of a square, in points; below 1 is refused (logged) and the size kept, since such
    // squares could never cover the view. No redisplay.
    Q_INVOKABLE void setGridSizePixels(int size);

    bool isOpaque() const override { return true; }
    // The squares that meet the dirty rect, counted from the bounds' (0, 0).
    void drawRect(NSRect dirtyRect) override;

private:
    int _gridSizePixels = sDefaultGridViewSizePixels;
};

// Link-in function; true.
bool import_NSUIOpacityGridView();
