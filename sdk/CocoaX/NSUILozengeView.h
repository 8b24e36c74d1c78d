// Pill-shaped lozenges of the colour content family: a horizontal pill in a view wider than it
// is high (less 2), a vertical one in a narrower view, a circle when both match (NSUIDrawLozenge).
// The base lozenge is grey 0.75 at opacity 0.8. Main thread only.
#pragma once

#include "CocoaX/NSUIColorContentView.h"

class NSUIBaseLozengeView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBaseLozengeView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
    void drawRect(NSRect dirtyRect) override;
};

class NSUIGreyLozengeView : public NSUIBaseLozengeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyLozengeView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
};

class NSUIDarkGreyLozengeView : public NSUIBaseLozengeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyLozengeView(NSRect frame = NSRect{},
                                                 QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIMedGreyLozengeView : public NSUIBaseLozengeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIMedGreyLozengeView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIBlackLozengeView : public NSUIBaseLozengeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBlackLozengeView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

class NSUIAccentLozengeView : public NSUIBaseLozengeView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIAccentLozengeView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void initColorContentView() override;
};

// Link-in function; true.
bool import_NSUILozengeView();
