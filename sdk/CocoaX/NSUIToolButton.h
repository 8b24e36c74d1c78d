// Flat image buttons: a shadowless square, image-only cell with no border, no title and no
// highlight of its own. The toggle shows its on state with its alternate image; the oval kind
// paints a tinted ellipse behind a single image.
//
// The design's initialisation hooks (initToolAttributes, initCellAttributes:) run in the
// constructors, base first. Main thread only.
#pragma once

#include "AppKit/NSButton.h"

class NSUIToolButton : public NSButton {
    Q_OBJECT
public:
    explicit NSUIToolButton(QWidget* parent = nullptr);

    // Applies the tool-button cell settings; a nil cell logs "buttonCell" and answers NO.
    static bool setDefaultCellAttributes(NSButtonCell* buttonCell);
    // YES when the button has no alternate image.
    Q_INVOKABLE bool hasOnlyOneImage() const;

protected:
    // The tool defaults (a failure logs " code : [NSUIToolButton
    // setDefaultCellAttributes:buttonCell]").
    void initCellAttributes(NSButtonCell* buttonCell);
};

class NSUIToggleButton : public NSUIToolButton {
    Q_OBJECT
public:
    explicit NSUIToggleButton(QWidget* parent = nullptr);

protected:
    // The tool defaults, then lights-by-contents and changes-contents on.
    void initToggleAttributes(NSButtonCell* buttonCell);
};

class NSUIOvalToolButton : public NSUIToolButton {
    Q_OBJECT
public:
    explicit NSUIOvalToolButton(QWidget* parent = nullptr);

    // With only one image, the background first; then the button's own drawing.
    void drawRect(NSRect dirtyRect) override;
    // An ellipse inscribed in `rect` at alpha 0.8, through the current context: the current
    // tint's colour when the state is non-zero, else grey 0.1.
    void drawBackground(NSRect rect, int state);
};

bool import_NSUIToolButton();
