// The parameter mapping: the table that ties dotted settings names ("camera.image.gamma") to the
// interface controls and to the two messages that read and write each control's value as an
// object, and the value forms of the controls those messages name.
//
// A design is a settings dictionary. With a table the application turns its window of controls
// into a dictionary (AddParamsToDictionary) and applies a dictionary back to the controls in five
// passes (SetControlValuesFromDictionary). Values coming back from design codes are texts; the
// value forms read them locale-free and bring every number into range (ParamValueText.h) before
// it reaches a control, whose own range then bounds what a design can ask for.
//
// Nothing here throws: failed expectations go to the verify log and the row, key or value
// concerned is skipped. Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

// One row of a table. `paramAccess`: 1 saved but never applied, 2 applied but never saved, any
// other value both. `paramLoadPass`: the pass (0..4) in which the row is applied; any other value
// is never applied. A nil `paramName` ends the table. The control is not retained: a destroyed
// control reads as nil.
struct tagParamMapItem {
    std::int32_t paramAccess = 3;
    std::int32_t paramLoadPass = 2;
    const char* paramName = nullptr;
    QPointer<QObject> paramControl;
    SEL selGetValue;
    SEL selSetValue;
    Class paramMapperClass = nullptr;
};

class ParamMapping {
public:
    // The not-found row: every lookup that finds nothing returns it (compare addresses).
    static tagParamMapItem sBadParamItem;

    // Keeps `items` (not owned) and counts the rows before the first nil name; nil gives 0 rows.
    explicit ParamMapping(tagParamMapItem* items);
    void SetItems(tagParamMapItem* items);

    std::int32_t ItemCount() const { return mItemCount; }

    // The row at `index` clamped to 0..ItemCount() (the terminating row at or past the end);
    // sBadParamItem for a mapping without a table.
    tagParamMapItem& ParamFromIndex(int index);
    // The first row whose name equals `name` ignoring case; else sBadParamItem.
    tagParamMapItem& ParamFromName(const QString& name);
    const tagParamMapItem& ConstParamFromName(const QString& name) const;
    // The first row bound to this very object; else sBadParamItem.
    const tagParamMapItem& ConstParamFromControl(const QObject* control) const;

    // Binds `control` to the row of `name`, replacing an earlier binding; a nil control or an
    // unknown name is logged and binds nothing.
    void SetParamControl(const QString& name, QObject* control);
    // The control bound to `name`, or nil (logged).
    QObject* FindParamControl(const QString& name) const;
    // The name of the row bound to `control`, or a null string (logged).
    QString FindParamName(const QObject* control) const;

    // Writes every savable row's value into the dictionary; a later row with the same name
    // overwrites an earlier one.
    void AddParamsToDictionary(QVariantMap* dictionary) const;
    // The same for the rows whose names begin with `prefix` ignoring case (an empty prefix
    // matches every row). Nothing for a nil dictionary or a null prefix.
    void AddParamsWithPrefixToDictionary(QVariantMap* dictionary, const QString& prefix) const;
    // Applies the dictionary to the bound controls: pass 0 to 4, each key whose row is applied
    // and names that pass. Keys without a row are ignored; an empty dictionary is logged.
    void SetControlValuesFromDictionary(const QVariantMap& dictionary) const;

private:
    tagParamMapItem* mItem = nullptr;
    std::int32_t mItemCount = 0;
};

// Asks `control` for its value with the getter, or sets it with the setter. The control's own
// method answers when it has one; otherwise the value forms below that the selector names, when
// the control is of their class. Anything else is logged: invalid value / false.
QVariant ParamMapping_GetValue(QObject* control, const SEL& getter);
bool ParamMapping_SetValue(QObject* control, const SEL& setter, const QVariant& value);

// ---- Value forms ----
// Setters read numbers from numbers, booleans and texts (ParamValueText::NumberFromValue). A
// value that holds no number is logged and leaves the control as it was; nil sets 0.

// "intParam" / "setIntParam:": the control's intValue as a number; setIntValue: with the value
// truncated and saturated to 32 bits.
QVariant NSControl_intParam(QObject* control);
void NSControl_setIntParam(QObject* control, const QVariant& value);
// "floatParam" / "setFloatParam:": floatValue as a float number; setFloatValue: with the value
// narrowed to a finite float (NaN gives 0).
QVariant NSControl_floatParam(QObject* control);
void NSControl_setFloatParam(QObject* control, const QVariant& value);
// "boolParam" / "setBoolParam:": "true" when the low byte of intValue is not 0, else "false";
// setIntValue: 1 when the value's text is "true" ignoring case, else 0 ("1" and "yes" give 0).
QVariant NSControl_boolParam(QObject* control);
void NSControl_setBoolParam(QObject* control, const QVariant& value);
// "writeOnlyParam" answers ""; "setReadOnlyParam:" does nothing.
QVariant NSControl_writeOnlyParam(QObject* control);
void NSControl_setReadOnlyParam(QObject* control, const QVariant& value);

// "color3DParam": "rgb(r,g,b)" of the well's opaque colour, one digit after each point.
// "setColor3DParam:": scans "rgb(%f,%f,%f" from the text, starting from black (components not
// read stay 0); unless colours are locked, the well takes the colour, opaque. Components are
// clamped to 0..1 (NaN gives 0).
QVariant NSColorWell_color3DParam(QObject* well);
void NSColorWell_setColor3DParam(QObject* well, const QVariant& value);
// "color4DParam": "rgba(r,g,b,a)". "setColor4DParam:": scans "rgba(%f,%f,%f,%f" starting from
// opaque black; unless colours are locked the well takes all four, while locked only the alpha.
QVariant NSColorWell_color4DParam(QObject* well);
void NSColorWell_setColor4DParam(QObject* well, const QVariant& value);
// The class-wide colour lock (initially NO): while set, applied designs keep the wells' and the
// colorizer's colours.
void NSColorWell_setColorParamsLocked(bool locked);
bool NSColorWell_colorParamsLocked();

// "stringParamValue": the name the view's image was found under ("" for an image without one,
// nil without an image). "setStringParamValue:": the image of that name becomes the view's; a name
// without an image is logged ("imageNamed") and leaves the view as it was.
QVariant NSImageView_stringParamValue(QObject* view);
void NSImageView_setStringParamValue(QObject* view, const QVariant& value);

// "colorSchemeParam": the colorizer's scheme index (colorScheme) as a number.
// "setColorSchemeParam:": unless colours are locked, setColorScheme: with the value as an integer
// (the colorizer clamps it to its schemes).
QVariant NSUIColorizer_colorSchemeParam(QObject* colorizer);
void NSUIColorizer_setColorSchemeParam(QObject* colorizer, const QVariant& value);

// The class of that name; nil, logged as "objc_getClass(className)", when none is registered.
Class Cocoa_class_from_name(const char* name);

// Link-in function of the module; true.
bool import_NSUIParamMapping();
