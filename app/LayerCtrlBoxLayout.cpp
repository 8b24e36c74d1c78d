/*
 * Lays out a layer box's controls and makes the ones that mark layers share. The layout collects
 * views with tops measured down from the box's upper edge, a running top moving down as rows are
 * added, and finish() turns these into bottom-up frames once the total height is known.
 * BuildMarkLayerControls makes each control as a child of the box, stores it through the outlet
 * references, wires it to a box action and adds its row. It leaves finish() to its caller, so more
 * rows can follow; a view added after finish() gets no frame.
 */
#include "app/LayerCtrlBoxLayout.h"

#include "app/TessamoBaseControls.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSTextField.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"

#include <QFont>
#include <QPalette>

#include <algorithm>

LayerCtrlBoxLayout::LayerCtrlBoxLayout(NSView* box, double width, double topRoom)
    : mBox(box), mWidth(width), mTop(topRoom)
{
}

// At the default width the control starts at 6 + 62 + 2 = 70 and is 256 - 70 - 6 = 180 wide,
// ending at the right margin. The next row's top is then 18 + 3 = 21 lower.
void LayerCtrlBoxLayout::row(const QString& label, NSView* control, double height)
{
    NSTextField* text = makeLabel(label);
    mPlaces.push_back({text, kMargin, mTop, kLabelWidth, height});
    const double x = kMargin + kLabelWidth + 2;
    mPlaces.push_back({control, x, mTop, mWidth - x - kMargin, height});
    mTop += height + kRowGap;
}

void LayerCtrlBoxLayout::cells(std::initializer_list<NSView*> controls, double height)
{
    // Three controls in a 256 wide box get a step of 244 / 3, about 81.3, and a width of about
    // 79.3: the 2 taken off is the gap to the next cell.
    const double step = (mWidth - 2 * kMargin) / static_cast<double>(controls.size());
    double x = kMargin;
    for (NSView* control : controls) {
        mPlaces.push_back({control, x, mTop, step - 2, height});
        x += step;
    }
    mTop += height + kRowGap;
}

void LayerCtrlBoxLayout::labelledCells(std::initializer_list<std::pair<QString, NSView*>> cells,
                                       double controlWidth, double height)
{
    const double step = (mWidth - 2 * kMargin) / static_cast<double>(cells.size());
    double x = kMargin;
    for (const auto& [label, control] : cells) {
        // The 4 is two gaps of 2, one between label and control and one before the next cell. With
        // two cells in a 256 wide box and controls of 44, the step is 122 and the label 74: the
        // first label runs from 6 to 80, its control from 82 to 126, and the next cell starts at
        // 128. The lower limit of 0 keeps a wide control from giving its label a negative width.
        const double labelWidth = std::max(0.0, step - controlWidth - 4);
        mPlaces.push_back({makeLabel(label), x, mTop, labelWidth, height});
        mPlaces.push_back({control, x + labelWidth + 2, mTop, controlWidth, height});
        x += step;
    }
    mTop += height + kRowGap;
}

// The running top stays put, so successive blocks share one top; the lowest bottom edge so far is
// remembered for endBlocks(). Without that call, the next row would start at the same top as the
// blocks.
void LayerCtrlBoxLayout::block(NSView* control, double x, double width, double height)
{
    mPlaces.push_back({control, kMargin + x, mTop, width, height});
    mBlockBottom = std::max(mBlockBottom, mTop + height);
}

void LayerCtrlBoxLayout::endBlocks()
{
    mTop = std::max(mTop, mBlockBottom) + kRowGap;
    // Cleared so that the next group of blocks is measured afresh.
    mBlockBottom = 0;
}

// The running top already includes the gap after the last row, so that gap is taken off and the
// bottom margin put in its place. The ten rows of BuildMarkLayerControls move the top from 20 to
// 230, giving a height of 233; the first row lands at y = 233 - 20 - 18 = 195 and the last, with
// top 209, at y = 6, the margin.
void LayerCtrlBoxLayout::finish()
{
    // The box first: its children's frames are kept bottom-up against its height.
    const double height = mTop + kMargin - kRowGap;
    mBox->setFrameSize(NSMakeSize(mWidth, height));
    for (const Place& place : mPlaces)
        place.view->setFrame(
            NSMakeRect(place.x, height - place.top - place.height, place.width, place.height));
}

// The label gets no frame here; row() and labelledCells() record its place themselves, and another
// caller has to place it too.
NSTextField* LayerCtrlBoxLayout::makeLabel(const QString& text)
{
    auto* label = new NSTextField(mBox);
    label->setEditable(false);
    label->setBordered(false);
    label->setStringValue(text);
    QFont font = label->font();
    font.setPointSizeF(8.5);
    label->setFont(font);
    // Labels sit on the box's own fill.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    label->setPalette(palette);
    return label;
}

NSButton* MakeLayerSwitch(NSView* box, const QString& title)
{
    auto* button = new NSButton(box);
    // An on-off push button: its face stays pushed in and shaded while the layer is on.
    button->setButtonType(NSPushOnPushOffButton);
    button->setTitle(title);
    button->setState(NSOffState);
    return button;
}

// The range goes in before the value, so that the value is set against its final limits.
void SetUpLayerSlider(NSSlider* slider, double minValue, double maxValue, double value)
{
    slider->setMinValue(minValue);
    slider->setMaxValue(maxValue);
    slider->setDoubleValue(value);
    slider->setContinuous(true);
}

void SetUpKindSlider(NSSlider* slider, int minValue, int maxValue, int value)
{
    SetUpLayerSlider(slider, minValue, maxValue, value);
    // Both ends count: 0..23 needs 24 ticks. With that number the ticks fall on the whole numbers,
    // and stopping at ticks alone keeps the value whole.
    slider->setNumberOfTickMarks(maxValue - minValue + 1);
    slider->setAllowsTickMarkValuesOnly(true);
}

void WireLayerControl(NSControl* control, NSView* box, const SEL& action)
{
    control->setTarget(box);
    control->setAction(action);
}

void BuildMarkLayerControls(NSView* box, LayerCtrlBoxLayout& layout,
                            const MarkLayerOutlets& outlets, const MarkLayerLook& look)
{
    // The four actions differ in what the box does before it reports: the first reports at once,
    // the second also switches the layer on, and the last two switch it on and attach the slider
    // to the big linear or radial control.
    const SEL changed("layerControlsChanged:");
    const SEL show("layerControlChangedShowIfNecessary:");
    const SEL linear("layerLinearSliderChanged:");
    const SEL radial("layerRadialSliderChanged:");

    outlets.enabled = MakeLayerSwitch(box, QStringLiteral("On"));
    outlets.masked = MakeLayerSwitch(box, QStringLiteral("Stencil"));
    outlets.drawUnder = MakeLayerSwitch(box, QStringLiteral("Under"));
    // The switches use the action that does not show the layer. With the showing one, switching
    // "On" off would find the layer off and switch it straight back on.
    for (NSButton* button :
         {outlets.enabled.data(), outlets.masked.data(), outlets.drawUnder.data()})
        WireLayerControl(button, box, changed);
    layout.cells({outlets.enabled, outlets.masked, outlets.drawUnder});

    auto* kind = new TessamoKindSlider(box);
    SetUpKindSlider(kind, 0, look.maxKind, 0);
    WireLayerControl(kind, box, show);
    outlets.kind = kind;
    layout.row(look.kindLabel, kind);

    auto* opacity = new TessamoOpacitySlider(box);
    SetUpLayerSlider(opacity, 0, 1, 1);
    WireLayerControl(opacity, box, linear);
    outlets.opacity = opacity;
    layout.row(QStringLiteral("Opacity"), opacity);

    auto* angle = new TessamoAngleSlider(box);
    SetUpLayerSlider(angle, 0, 360, 0);
    WireLayerControl(angle, box, radial);
    outlets.angle = angle;
    layout.row(QStringLiteral("Rotation"), angle);

    // No range is set here, unlike for the other sliders: this one keeps the range its class gives
    // it.
    auto* scale = new TessamoScaleSlider(box);
    scale->setDoubleValue(1);
    scale->setContinuous(true);
    WireLayerControl(scale, box, linear);
    outlets.scale = scale;
    layout.row(QStringLiteral("Scale"), scale);

    // Both wells start with their alpha in the colour; the stroke is half transparent black in
    // each box, while the fill comes from the look.
    outlets.fill = new NSColorWellWithAlpha(box);
    outlets.stroke = new NSColorWellWithAlpha(box);
    setColor4D(outlets.fill, look.fillColor);
    setColor4D(outlets.stroke, CoreGeometry::color_4D(0, 0, 0, 0.5f));
    WireLayerControl(outlets.fill, box, show);
    WireLayerControl(outlets.stroke, box, show);
    layout.labelledCells({{QStringLiteral("Fill"), outlets.fill.data()},
                          {QStringLiteral("Stroke"), outlets.stroke.data()}},
                         44);

    auto* density = new TessamoBaseSlider(box);
    SetUpLayerSlider(density, look.densityMin, look.densityMax, look.densityValue);
    WireLayerControl(density, box, linear);
    outlets.density = density;
    layout.row(look.densityLabel, density);

    auto* size = new TessamoBaseSlider(box);
    SetUpLayerSlider(size, 1, 200, 50);
    WireLayerControl(size, box, linear);
    outlets.size = size;
    layout.row(QStringLiteral("Size"), size);

    auto* stroke = new TessamoBaseSlider(box);
    SetUpLayerSlider(stroke, 0, look.strokeMax, look.strokeValue);
    WireLayerControl(stroke, box, linear);
    outlets.strokeSize = stroke;
    layout.row(look.strokeLabel, stroke);

    auto* objectAngle = new TessamoAngleSlider(box);
    SetUpLayerSlider(objectAngle, 0, 360, 0);
    WireLayerControl(objectAngle, box, radial);
    outlets.objectAngle = objectAngle;
    layout.row(QStringLiteral("Turn"), objectAngle);
}
