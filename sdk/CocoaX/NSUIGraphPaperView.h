// A placeholder view of the window layouts: it draws nothing. Main thread only.
#pragma once

#include "AppKit/NSView.h"

class NSUIGraphPaperView : public NSView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGraphPaperView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Link-in function; true.
bool import_NSUIGraphPaperView();
