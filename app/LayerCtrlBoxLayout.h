// The layout the layer box builders share: rows from the top of the box down, each a small label
// at the left and its control across the rest, or several controls side by side. Rows are
// collected first and placed by finish(), which sizes the box to hold them; so a builder reads
// like the box from top to bottom.
//
// Main thread only.
#pragma once

#include "AppKit/NSView.h"
#include "CoreG/CoreGeometry.h"

#include <QPointer>
#include <QString>

#include <initializer_list>
#include <vector>

class NSButton;
class NSColorWellWithAlpha;
class NSControl;
class NSSlider;
class NSTextField;

class LayerCtrlBoxLayout {
public:
    static constexpr double kBoxWidth = 256;
    static constexpr double kRowHeight = 18;
    static constexpr double kRowGap = 3;
    static constexpr double kLabelWidth = 62;
    static constexpr double kMargin = 6;
    // Room above the first row for the box's title and its reset button.
    static constexpr double kTopRoom = 20;

    explicit LayerCtrlBoxLayout(NSView* box, double width = kBoxWidth, double topRoom = kTopRoom);

    // A label and a control across the rest of the row.
    void row(const QString& label, NSView* control, double height = kRowHeight);
    // Controls side by side, sharing the row's width equally.
    void cells(std::initializer_list<NSView*> controls, double height = kRowHeight);
    // Labelled controls side by side: each label takes the start of its cell, its control the rest
    // up to `controlWidth`.
    void labelledCells(std::initializer_list<std::pair<QString, NSView*>> cells,
                       double controlWidth, double height = kRowHeight);
    // A control of its own width and height at the left of a new row (x from the margin).
    void block(NSView* control, double x, double width, double height);
    // Ends a row of blocks: the next row starts below the tallest of them.
    void endBlocks();
    // Sizes the box to its rows and places every control.
    void finish();

    // A small label in the box.
    NSTextField* makeLabel(const QString& text);

private:
    struct Place {
        NSView* view;
        double x, top, width, height;
    };
    NSView* mBox;
    double mWidth;
    double mTop;
    double mBlockBottom = 0;
    std::vector<Place> mPlaces;
};

// An on-off button titled `title` in the box, off.
NSButton* MakeLayerSwitch(NSView* box, const QString& title);
// Range, value and live reporting for a slider the builders make.
void SetUpLayerSlider(NSSlider* slider, double minValue, double maxValue, double value);
// A stepped slider of the values minValue..maxValue, one tick each.
void SetUpKindSlider(NSSlider* slider, int minValue, int maxValue, int value);

// The controls the halftone and the generator boxes share, top to bottom: the on, stencil and
// under switches; the kind; the layer's opacity, rotation and scale; the fill and stroke wells;
// how many marks, their size and line width; the turn of each mark. The references are the
// box's outlets, which the builder fills.
struct MarkLayerOutlets {
    QPointer<NSButton>& enabled;
    QPointer<NSButton>& masked;
    QPointer<NSButton>& drawUnder;
    QPointer<NSSlider>& kind;
    QPointer<NSSlider>& opacity;
    QPointer<NSSlider>& angle;
    QPointer<NSSlider>& scale;
    QPointer<NSColorWellWithAlpha>& fill;
    QPointer<NSColorWellWithAlpha>& stroke;
    QPointer<NSSlider>& density;
    QPointer<NSSlider>& size;
    QPointer<NSSlider>& strokeSize;
    QPointer<NSSlider>& objectAngle;
};

// Where the two boxes differ: the kind's label and last value, the fill colour, and the label,
// range and start of the mark count and the line width.
struct MarkLayerLook {
    QString kindLabel;
    int maxKind;
    CoreGeometry::color_4D fillColor;
    QString densityLabel;
    double densityMin, densityMax, densityValue;
    QString strokeLabel;
    double strokeMax, strokeValue;
};

// Makes the shared controls into `layout`, each reporting to `box` as the layer boxes' controls do.
void BuildMarkLayerControls(NSView* box, LayerCtrlBoxLayout& layout,
                            const MarkLayerOutlets& outlets, const MarkLayerLook& look);
// The control reports to the box with `action`.
void WireLayerControl(NSControl* control, NSView* box, const SEL& action);
