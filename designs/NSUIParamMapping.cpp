/*
 * Turns a window's controls into a settings dictionary and applies such a dictionary back, using a
 * table of rows that the caller owns. Saving walks the rows and gets each value through
 * ParamMapping_GetValue; loading walks the dictionary once per pass, finds the row by name and
 * hands the value to ParamMapping_SetValue. Both sends try the control's own method first, then
 * the selector tables, which lead to the conversion functions further down. Failed lookups share
 * one static row and the colour setters share one static lock, so both reach across mapping
 * objects.
 */
#include "designs/NSUIParamMapping.h"

#include "AppKit/NSColorWell.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSImageView.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CoreX/CoreMachDebug.h"
#include "designs/ParamValueText.h"

#include <QByteArray>

#include <array>
#include <string_view>

// A macro rather than a function, so that __func__, __FILE__ and __LINE__ name the place of the
// failed expectation. It yields the result of the check, which callers use to skip the row or
// value.
#define ParamVerifyText(condition, text)                                                           \
    ::CoreX::Detail::VerifyCheck(static_cast<bool>(condition), __func__, __FILE__, __LINE__, text)

// Name, control and selectors are null, so code that tests those fields skips this row without
// comparing addresses. The row is shared and writable: anything stored in it would turn up in
// later failed lookups.
tagParamMapItem ParamMapping::sBadParamItem{3, 2, nullptr, nullptr, SEL(), SEL(), nullptr};

namespace {

bool sColorParamsLocked = false;

// Passes run from 0 to 4, so a row whose paramLoadPass is 5 or -1 matches none of them.
constexpr int kPassCount = 5;

bool NameEquals(const char* rowName, const QString& name)
{
    return rowName != nullptr &&
           QString::compare(QString::fromUtf8(rowName), name, Qt::CaseInsensitive) == 0;
}

// Unlike NameEquals, this does not test rowName for null; the caller has to do that first.
bool NameHasPrefix(const char* rowName, const QString& prefix)
{
    const QString name = QString::fromUtf8(rowName);
    if (name.size() < prefix.size())
        return false;
    return QStringView(name).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// The number a setter's value object holds: nil is 0; a value without a number is logged and
// gives nothing, so the control keeps its state.
std::optional<double> SetterNumber(const QVariant& value)
{
    if (!value.isValid())
        return 0.0;
    const std::optional<double> number = ParamValueText::NumberFromValue(value);
    if (!number) {
        const QByteArray text = value.toString().toUtf8();
        // The precision limits the logged text to 64 bytes, however long the value is.
        CoreMachDebugLog("settings value \"%.64s\" is not a number; the control keeps its value\n",
                         text.constData());
    }
    return number;
}

// The cast gives null both for a null object and for one of another class, so callers need a
// single test.
NSControl* AsControl(QObject* object)
{
    return qobject_cast<NSControl*>(object);
}

NSColorWell* AsWell(QObject* object)
{
    return qobject_cast<NSColorWell*>(object);
}

// Recognised by its methods, not by its class. Both are required because the getter form sends one
// and the setter form the other.
bool IsColorizer(QObject* object)
{
    return respondsToSelector(object, SEL("setColorScheme:")) &&
           respondsToSelector(object, SEL("colorScheme"));
}

// The colour components of a text after `prefix`, scanned from `start`; a nil value is not
// scanned and a text without UTF-8 form is logged.
template <int N>
std::array<float, N> ScanColor(const QVariant& value, std::string_view prefix,
                               std::array<float, N> start)
{
    if (!value.isValid())
        return start;
    const QString text = value.toString();
    if (!ParamVerifyText(!text.isNull(), " code : utf8_string"))
        return start;
    const QByteArray utf8 = text.toUtf8();
    ParamValueText::ScanComponents(std::string_view(utf8.constData(), utf8.size()), prefix,
                                   start.data(), N);
    // Clamping comes after the scan because the scan only brings numbers into float range. For
    // example, "rgb(2,0.5" scanned from black leaves 2, 0.5 and 0, which become 1, 0.5 and 0.
    for (float& component : start)
        component = static_cast<float>(ParamValueText::SaturatingClamp(component, 0.0, 1.0));
    return start;
}

// The head has to bring the opening parenthesis, since only the closing one is added here. One
// digit is kept after the point, so a component of 0.33 is saved as 0.3 and comes back as 0.3.
QString ColorText(const char* head, std::initializer_list<float> components)
{
    std::string text = head;
    bool first = true;
    for (const float component : components) {
        if (!first)
            text += ',';
        text += ParamValueText::FixedText(component, 1);
        first = false;
    }
    text += ')';
    return QString::fromStdString(text);
}

using Getter = QVariant (*)(QObject*);
using Setter = void (*)(QObject*, const QVariant&);

enum class FormKind { Control, Well, ImageView, Colorizer };

// Ties a selector name to the function that stands in for it and to the kind of object that
// function can handle.
struct GetterForm {
    const char* selector;
    FormKind kind;
    Getter function;
};

struct SetterForm {
    const char* selector;
    FormKind kind;
    Setter function;
};

constexpr GetterForm kGetters[] = {
    {"intParam", FormKind::Control, NSControl_intParam},
    {"floatParam", FormKind::Control, NSControl_floatParam},
    {"boolParam", FormKind::Control, NSControl_boolParam},
    {"writeOnlyParam", FormKind::Control, NSControl_writeOnlyParam},
    {"color3DParam", FormKind::Well, NSColorWell_color3DParam},
    {"color4DParam", FormKind::Well, NSColorWell_color4DParam},
    {"stringParamValue", FormKind::ImageView, NSImageView_stringParamValue},
    {"colorSchemeParam", FormKind::Colorizer, NSUIColorizer_colorSchemeParam},
};

// Setter names include the trailing colon, as the lookup compares the whole selector name.
constexpr SetterForm kSetters[] = {
    {"setIntParam:", FormKind::Control, NSControl_setIntParam},
    {"setFloatParam:", FormKind::Control, NSControl_setFloatParam},
    {"setBoolParam:", FormKind::Control, NSControl_setBoolParam},
    {"setReadOnlyParam:", FormKind::Control, NSControl_setReadOnlyParam},
    {"setColor3DParam:", FormKind::Well, NSColorWell_setColor3DParam},
    {"setColor4DParam:", FormKind::Well, NSColorWell_setColor4DParam},
    {"setStringParamValue:", FormKind::ImageView, NSImageView_setStringParamValue},
    {"setColorSchemeParam:", FormKind::Colorizer, NSUIColorizer_setColorSchemeParam},
};

// Checked before a form is called, so that a row naming a selector for the wrong kind of control
// ends in the log instead of a call that does nothing.
bool IsOfKind(QObject* object, FormKind kind)
{
    switch (kind) {
    case FormKind::Control:
        return AsControl(object) != nullptr;
    case FormKind::Well:
        return AsWell(object) != nullptr;
    case FormKind::ImageView:
        return qobject_cast<NSImageView*>(object) != nullptr;
    case FormKind::Colorizer:
        return IsColorizer(object);
    }
    return false;
}

} // namespace

// ---- ParamMapping ----

ParamMapping::ParamMapping(tagParamMapItem* items)
{
    SetItems(items);
}

// The table has to end with a row whose name is null, or the count runs past its end. The rows are
// not copied, so they must outlive this mapping, and rows added later are not seen until SetItems
// is called again.
void ParamMapping::SetItems(tagParamMapItem* items)
{
    mItem = items;
    mItemCount = 0;
    if (items != nullptr) {
        while (items[mItemCount].paramName != nullptr)
            ++mItemCount;
    }
}

tagParamMapItem& ParamMapping::ParamFromIndex(int index)
{
    if (mItem == nullptr)
        return sBadParamItem;
    if (index < 0)
        index = 0;
    // The upper bound is the count itself, not the count minus one, because the terminating row
    // exists. With 3 rows, index 7 gives row 3, the terminator.
    if (index > mItemCount)
        index = mItemCount;
    return mItem[index];
}

// Casting const away is allowed here, as both the table rows and sBadParamItem are non-const
// objects. Compare the result with sBadParamItem before writing to it.
tagParamMapItem& ParamMapping::ParamFromName(const QString& name)
{
    return const_cast<tagParamMapItem&>(ConstParamFromName(name));
}

const tagParamMapItem& ParamMapping::ConstParamFromName(const QString& name) const
{
    if (!ParamVerifyText(!name.isNull(), " code : inParamName"))
        return sBadParamItem;
    for (int i = 0; i < mItemCount; ++i) {
        if (NameEquals(mItem[i].paramName, name))
            return mItem[i];
    }
    return sBadParamItem;
}

const tagParamMapItem& ParamMapping::ConstParamFromControl(const QObject* control) const
{
    // Rows that are not bound hold a null control, so a search for null would return the first of
    // them as if it had been found.
    if (!ParamVerifyText(control != nullptr, " code : inParamControl"))
        return sBadParamItem;
    for (int i = 0; i < mItemCount; ++i) {
        if (mItem[i].paramControl.data() == control)
            return mItem[i];
    }
    return sBadParamItem;
}

void ParamMapping::SetParamControl(const QString& name, QObject* control)
{
    if (!ParamVerifyText(control != nullptr, "inParamControl"))
        return;
    tagParamMapItem& item = ParamFromName(name);
    // Without this check an unknown name would bind the control to the shared row, and later
    // failed lookups would then appear to have found that control.
    if (!ParamVerifyText(&item != &sBadParamItem, " code : &item != &sBadParamItem"))
        return;
    item.paramControl = control;
}

QObject* ParamMapping::FindParamControl(const QString& name) const
{
    // An unknown name and a row without a control both give null here, so they are logged alike.
    QObject* control = ConstParamFromName(name).paramControl.data();
    ParamVerifyText(control != nullptr, "ConstParamFromName(inParamName).paramControl");
    return control;
}

QString ParamMapping::FindParamName(const QObject* control) const
{
    const char* name = ConstParamFromControl(control).paramName;
    if (!ParamVerifyText(name != nullptr, "ConstParamFromControl(inControl).paramName"))
        return QString();
    return QString::fromUtf8(name);
}

void ParamMapping::AddParamsToDictionary(QVariantMap* dictionary) const
{
    if (dictionary == nullptr)
        return;
    for (int i = 0; i < mItemCount; ++i) {
        const tagParamMapItem& item = mItem[i];
        if (item.paramAccess == 2)
            continue;
        if (!ParamVerifyText(item.paramName != nullptr, " code : mItem[i].paramName"))
            continue;
        if (!ParamVerifyText(!item.paramControl.isNull(), " code : mItem[i].paramControl"))
            continue;
        if (!ParamVerifyText(!item.selGetValue.isNull(), " code : item.selGetValue"))
            continue;
        const QVariant value = ParamMapping_GetValue(item.paramControl.data(), item.selGetValue);
        // An invalid value writes nothing, so an entry that the dictionary already holds under
        // this name stays.
        if (value.isValid())
            dictionary->insert(QString::fromUtf8(item.paramName), value);
    }
}

// Rows without a name or a control are skipped silently here, whereas AddParamsToDictionary logs
// them.
void ParamMapping::AddParamsWithPrefixToDictionary(QVariantMap* dictionary,
                                                   const QString& prefix) const
{
    if (dictionary == nullptr || prefix.isNull())
        return;
    for (int i = 0; i < mItemCount; ++i) {
        const tagParamMapItem& item = mItem[i];
        if (item.paramAccess == 2 || item.paramName == nullptr || item.paramControl.isNull())
            continue;
        if (!NameHasPrefix(item.paramName, prefix))
            continue;
        if (!ParamVerifyText(!item.selGetValue.isNull(), " code : item.selGetValue"))
            continue;
        const QVariant value = ParamMapping_GetValue(item.paramControl.data(), item.selGetValue);
        if (value.isValid())
            dictionary->insert(QString::fromUtf8(item.paramName), value);
    }
}

// Within a pass the order is that of the dictionary's sorted keys, not of the table, so a control
// that must be set after another needs a higher paramLoadPass. Keys that differ only in case reach
// the same row, and the later one wins. If a name is repeated in the table, only its first row is
// reached.
void ParamMapping::SetControlValuesFromDictionary(const QVariantMap& dictionary) const
{
    if (!ParamVerifyText(!dictionary.isEmpty(), " code : [dictionary count]>0"))
        return;
    for (int pass = 0; pass < kPassCount; ++pass) {
        for (auto entry = dictionary.cbegin(); entry != dictionary.cend(); ++entry) {
            const tagParamMapItem& item = ConstParamFromName(entry.key());
            // A key without a row yields sBadParamItem, whose null control ends it here.
            if (item.paramAccess == 1 || item.paramLoadPass != pass || item.paramControl.isNull() ||
                item.selSetValue.isNull())
                continue;
            // Tested after the pass has matched, so a bad entry is logged once and not five times.
            // Skipping it also matters because SetterNumber would read an invalid value as 0.
            if (!ParamVerifyText(entry.value().isValid(), " code : paramValue"))
                continue;
            ParamMapping_SetValue(item.paramControl.data(), item.selSetValue, entry.value());
        }
    }
}

// ---- Sends ----

QVariant ParamMapping_GetValue(QObject* control, const SEL& getter)
{
    if (control == nullptr || getter.isNull())
        return QVariant();
    // The control's own method comes first, so a class can replace the form below by implementing
    // the selector itself.
    if (respondsToSelector(control, getter))
        return performSelector(control, getter);
    for (const GetterForm& form : kGetters) {
        if (getter.name() == form.selector && IsOfKind(control, form.kind))
            return form.function(control);
    }
    ParamVerifyText(false, " code : respondsToSelector(selGetValue)");
    return QVariant();
}

bool ParamMapping_SetValue(QObject* control, const SEL& setter, const QVariant& value)
{
    if (control == nullptr || setter.isNull())
        return false;
    if (respondsToSelector(control, setter))
        return NSInvokeSelector(control, setter, {NSArg(value)});
    for (const SetterForm& form : kSetters) {
        if (setter.name() == form.selector && IsOfKind(control, form.kind)) {
            form.function(control, value);
            // True means that a form took the value, not that the control changed: a text that is
            // no number is logged by the form and still ends here.
            return true;
        }
    }
    return ParamVerifyText(false, " code : respondsToSelector(selSetValue)");
}

// ---- Value forms ----

QVariant NSControl_intParam(QObject* control)
{
    NSControl* c = AsControl(control);
    return c != nullptr ? QVariant(c->intValue()) : QVariant();
}

void NSControl_setIntParam(QObject* control, const QVariant& value)
{
    NSControl* c = AsControl(control);
    if (c == nullptr)
        return;
    // The text "2.9" sets 2, and 3e10 sets 2147483647.
    if (const std::optional<double> number = SetterNumber(value))
        c->setIntValue(ParamValueText::SaturatingInt(*number));
}

QVariant NSControl_floatParam(QObject* control)
{
    NSControl* c = AsControl(control);
    return c != nullptr ? QVariant(c->floatValue()) : QVariant();
}

void NSControl_setFloatParam(QObject* control, const QVariant& value)
{
    NSControl* c = AsControl(control);
    if (c == nullptr)
        return;
    // A number too large for a float becomes the largest finite one, so 1e39 does not reach the
    // control as infinity.
    if (const std::optional<double> number = SetterNumber(value))
        c->setFloatValue(ParamValueText::SaturatingFloat(*number));
}

// Answers text rather than a boolean, in the form NSControl_setBoolParam reads back. An intValue
// of 256 has a zero low byte and gives "false".
QVariant NSControl_boolParam(QObject* control)
{
    NSControl* c = AsControl(control);
    if (c == nullptr)
        return QVariant();
    // Only the low byte counts, as a BOOL made from the value would keep it.
    const bool on = (c->intValue() & 0xff) != 0;
    return QString::fromLatin1(on ? "true" : "false");
}

void NSControl_setBoolParam(QObject* control, const QVariant& value)
{
    NSControl* c = AsControl(control);
    if (c == nullptr)
        return;
    // The comparison is on text: a boolean true converts to "true" and sets 1, while the number 1
    // converts to "1" and sets 0.
    const bool on = value.isValid() && QString::compare(value.toString(), QLatin1String("true"),
                                                        Qt::CaseInsensitive) == 0;
    c->setIntValue(on ? 1 : 0);
}

// The answer is a valid value that does not depend on the control, so saving still writes the key.
QVariant NSControl_writeOnlyParam(QObject*)
{
    return QString::fromLatin1("");
}

// Gives a row a setter that accepts its key without a log entry and leaves the control alone.
void NSControl_setReadOnlyParam(QObject*, const QVariant&) {}

QVariant NSColorWell_color3DParam(QObject* well)
{
    NSColorWell* w = AsWell(well);
    if (w == nullptr)
        return QVariant();
    const CoreGeometry::color_3D c = getColor3DOpaque(w);
    return ColorText("rgb(", {c.red, c.green, c.blue});
}

void NSColorWell_setColor3DParam(QObject* well, const QVariant& value)
{
    NSColorWell* w = AsWell(well);
    if (w == nullptr)
        return;
    // Scanning starts from black, not from the well's present colour, so "rgb(0.2,0.4" gives 0.2,
    // 0.4, 0 and a text with another prefix gives black.
    const std::array<float, 3> c = ScanColor<3>(value, "rgb(", {0, 0, 0});
    if (!sColorParamsLocked)
        setColor3DOpaque(w, CoreGeometry::color_3D(c[0], c[1], c[2]));
}

QVariant NSColorWell_color4DParam(QObject* well)
{
    NSColorWell* w = AsWell(well);
    if (w == nullptr)
        return QVariant();
    const CoreGeometry::color_4D c = getColor4D(w);
    return ColorText("rgba(", {c.red, c.green, c.blue, c.alpha});
}

void NSColorWell_setColor4DParam(QObject* well, const QVariant& value)
{
    NSColorWell* w = AsWell(well);
    if (w == nullptr)
        return;
    // Alpha starts at 1, so "rgba(1,0,0" gives opaque red.
    const std::array<float, 4> c = ScanColor<4>(value, "rgba(", {0, 0, 0, 1});
    if (!sColorParamsLocked)
        setColor4D(w, CoreGeometry::color_4D(c[0], c[1], c[2], c[3]));
    else
        setColorAlpha(w, c[3]);
}

void NSColorWell_setColorParamsLocked(bool locked)
{
    sColorParamsLocked = locked;
}

bool NSColorWell_colorParamsLocked()
{
    return sColorParamsLocked;
}

QVariant NSImageView_stringParamValue(QObject* view)
{
    auto* v = qobject_cast<NSImageView*>(view);
    // Without an image the value is invalid, so saving leaves the key out.
    if (v == nullptr || !v->image())
        return QVariant();
    return v->image()->name();
}

void NSImageView_setStringParamValue(QObject* view, const QVariant& value)
{
    auto* v = qobject_cast<NSImageView*>(view);
    if (v == nullptr)
        return;
    std::shared_ptr<NSImage> image = NSImage::imageNamed(value.toString());
    if (!ParamVerifyText(image != nullptr, "imageNamed"))
        return;
    v->setImage(std::move(image));
}

QVariant NSUIColorizer_colorSchemeParam(QObject* colorizer)
{
    if (!IsColorizer(colorizer))
        return QVariant();
    const QVariant scheme = performSelector(colorizer, SEL("colorScheme"));
    // Converted to an int whatever type the colorizer answers with; an answer that cannot be
    // converted becomes 0.
    return QVariant(scheme.toInt());
}

void NSUIColorizer_setColorSchemeParam(QObject* colorizer, const QVariant& value)
{
    // The lock is tested before the value is read, so a bad number is not logged while colours are
    // locked.
    if (!IsColorizer(colorizer) || sColorParamsLocked)
        return;
    if (const std::optional<double> number = SetterNumber(value))
        performSelector(colorizer, SEL("setColorScheme:"),
                        NSArg(QVariant(ParamValueText::SaturatingInt(*number))));
}

// A null name skips the lookup and is logged in the same way as a name that is not registered.
Class Cocoa_class_from_name(const char* name)
{
    const Class cls = name != nullptr ? NSClassFromString(QString::fromUtf8(name)) : nullptr;
    ParamVerifyText(cls != nullptr, "objc_getClass(className)");
    return cls;
}

bool import_NSUIParamMapping()
{
    // The colour forms depend on that module's alpha functions. A failure is only logged and does
    // not change the result.
    ParamVerifyText(import_NSColorWellWithAlpha(), " code : import_NSColorWellWithAlpha()");
    return true;
}
