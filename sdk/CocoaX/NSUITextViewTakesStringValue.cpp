/*
 * Moves text between objects, plain strings and attributed strings. The view takes its text from a
 * sender that answers stringValue; the transformer turns model values into attributed text and
 * back. Both rely on AskText to query an object by selector, and the transformer falls back on
 * NumberText and then Described, so a valid value of an unexpected type still gives some text. No
 * state is shared except the default attributes, which are built once.
 */
#include "CocoaX/NSUITextViewTakesStringValue.h"

#include "CocoaX/CocoaXVerify.h"

#include <QLocale>

namespace {

// Tests the stored type, not convertibility: a string such as "12" could convert to a number but
// has to stay a string.
bool IsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// An NSNumber's stringValue: whole numbers without a fraction, others at their shortest.
QString NumberText(const QVariant& value)
{
    // The C locale keeps the decimal point whatever the user's region. A double 3.0 gives "3" and
    // 0.5 gives "0.5".
    if (value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double)
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Handled apart because QVariant would spell a bool "true" or "false", where a number's text
    // is 1 or 0.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// The answer of an object to a text message by name; false when it has none.
bool AskText(const QVariant& value, const char* selector, QString& text)
{
    // On a false return the caller's text is left untouched, which lets callers chain several
    // selectors with || and use the first answer.
    QObject* object = NSVariantToObject(value);
    if (object == nullptr || !respondsToSelector(object, SEL(selector)))
        return false;
    text = performSelector(object, SEL(selector)).toString();
    return true;
}

// "<description>(<class>)" between the markers.
QString Described(const QVariant& value, const char* marker)
{
    QString description;
    QString className;
    // An object is described by class and address, so a QTimer could read "!!!<QTimer:
    // 0x1f40>(QTimer)!!!". A plain value uses its own text, which is empty when the type has no
    // string form: a QPointF gives "!!!(QPointF)!!!".
    if (QObject* object = NSVariantToObject(value)) {
        className = QString::fromLatin1(object->metaObject()->className());
        description = QStringLiteral("<%1: 0x%2>")
                          .arg(className)
                          .arg(reinterpret_cast<quintptr>(object), 0, 16);
    } else {
        className = QString::fromLatin1(value.typeName());
        description = value.toString();
    }
    const QString mark = QString::fromLatin1(marker);
    return mark + description + QLatin1Char('(') + className + QLatin1Char(')') + mark;
}

} // namespace

NSUITextViewTakesStringValue::NSUITextViewTakesStringValue(QWidget* parent) : NSTextView(parent) {}

QString NSUITextViewTakesStringValue::stringValue() const
{
    return QString(string());
}

void NSUITextViewTakesStringValue::setStringValue(const QString& value)
{
    try {
        setString(value);
    } catch (...) {
        CocoaXVerifyText(false, " code : setString");
    }
}

void NSUITextViewTakesStringValue::takeStringValueFrom(QObject* sender)
{
    QString text;
    // Text is replaced only when the sender answers. An empty answer still counts and clears the
    // view.
    if (AskText(NSObjectToVariant(sender), "stringValue", text))
        setStringValue(text);
}

const NSAttributeDictionary& NSAttributedString_NSCFString_ValueTransformer::defaultTextAttributes()
{
    static const NSAttributeDictionary sDefaultTextAttributes{
        {NSFontAttributeName,
         QVariant::fromValue(NSFont::userFixedPitchFontOfSize(NSFont::smallSystemFontSize()))}};
    return sDefaultTextAttributes;
}

QVariant
NSAttributedString_NSCFString_ValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    NSMutableAttributedString result;
    QString text;
    // The exact types come first, then objects, then numbers; the description is the last resort.
    // An object answering both selectors is read through string.
    if (value.typeId() == QMetaType::QString)
        result = NSMutableAttributedString(value.toString());
    else if (value.canConvert<NSAttributedString>() &&
             value.typeId() == qMetaTypeId<NSAttributedString>())
        result = NSMutableAttributedString(value.value<NSAttributedString>());
    else if (AskText(value, "string", text) || AskText(value, "stringValue", text))
        result = NSMutableAttributedString(text);
    else if (IsNumber(value))
        result = NSMutableAttributedString(NumberText(value));
    else
        result = NSMutableAttributedString(Described(value, "!!!"));
    // Setting replaces attributes instead of merging them, so styling carried in by an attributed
    // string is dropped and the shown text is uniform.
    result.setAttributes(defaultTextAttributes(), NSMakeRange(0, result.length()));
    return QVariant::fromValue(static_cast<NSAttributedString>(result));
}

QVariant
NSAttributedString_NSCFString_ValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    // Only the characters survive the way back; the font added for display is not part of the
    // model value.
    if (value.typeId() == qMetaTypeId<NSAttributedString>())
        return QString(value.value<NSAttributedString>().string());
    if (value.typeId() == QMetaType::QString)
        return value;
    QString text;
    if (AskText(value, "string", text) || AskText(value, "stringValue", text))
        return text;
    if (IsNumber(value))
        return NumberText(value);
    return Described(value, "###");
}

NS_REGISTER_CLASS(NSUITextViewTakesStringValue);
NS_REGISTER_CLASS(NSAttributedString_NSCFString_ValueTransformer);

bool import_NSUITextViewTakesStringValue()
{
    return true;
}

bool import_NSAttributedString_NSCFString_ValueTransformer()
{
    return true;
}
