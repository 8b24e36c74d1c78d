// The grey opaque backing of the application's panels: the panels are transparent windows that
// show only what their views draw, so each lays this view under its controls.
//
// Main thread only.
#pragma once

#include "CocoaX/NSUIColorContentView.h"

class TessamoUnderwear : public NSUIGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TessamoUnderwear(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    ~TessamoUnderwear() override;
};

// A backing of `frame` in `parent`, filling it as it resizes.
TessamoUnderwear* TessamoUnderwear_Build(NSRect frame, QWidget* parent = nullptr);
