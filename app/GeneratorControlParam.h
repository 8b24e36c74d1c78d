// The generator's settings table and the two lookups across the application's three settings
// tables.
//
// GeneratorControlParam binds the settings of the generator that live in the inspector panel to
// their controls: 10 repetition rows ("generator.shapetition."), 36 mask rows (12 for each of the
// modulation masks A, B and C, "generator.modulator.mask.A." ...) and 18 modulator rows
// ("generator.modulator.control."), in that order, ended by a nil-named row. Every row is applied
// in load pass 2. Row 47, "generator.modulator.control.stencil", is a second name of the stencil
// draw modulator: a design that carries it loads into that modulator, but it is never saved
// (access 2); the modulator is saved under "generator.modulator.control.draw.stencil".
//
// The controls are bound at run time (TessamoInspectorPanel::mapParamControls); each row says
// where its control lives (GeneratorControlParam_Bindings).
//
// Main thread only.
#pragma once

#include "designs/NSUIParamMapping.h"

#include <QObject>
#include <QString>

#include <span>

extern ParamMapping GeneratorControlParam;

// Where the control of a row lives.
enum class GeneratorControlHolder {
    // An outlet of the repetition box (`control` is the outlet's name).
    Repeats,
    // A slider of the modulation view's mask controller A, B or C (`control` is the slider's
    // name in the mask controller: "screenTypeSlider" ... "combineOperatorSlider").
    MaskA,
    MaskB,
    MaskC,
    // A modulator of the modulation view (`control` is the message that answers it:
    // "stencilDrawModulator" ...).
    Modulator,
};

struct GeneratorControlBinding {
    const char* paramName;
    GeneratorControlHolder holder;
    const char* control;
};

// The 64 rows' bindings, in the table's order.
std::span<const GeneratorControlBinding> GeneratorControlParam_Bindings();

// The control bound to a settings name: TessamoParam, then CameraLumaParam, then
// GeneratorControlParam; the first table that has the name answers (its control may be unbound:
// nil). Nil for a name in no table.
QObject* TessamoControlFromParamName(const QString& name);
// The settings name bound to a control, searched in the same order: the first row bound to that
// very object. "" for nil or a control bound nowhere.
QString TessamoParamNameFromControl(const QObject* control);
