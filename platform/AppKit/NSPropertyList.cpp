/*
 * Converts between QVariant trees and property lists in XML. Writer walks a tree recursively and
 * picks an element by the exact type each variant stores; Reader pulls tokens from the XML and
 * builds the tree back, one method per kind of element. Both count nesting from 1 at the root
 * value and refuse to go past maxDepth, so they agree on what is too deep under equal limits. A
 * refusal unwinds the recursion as false or nullopt, and no partial result reaches the caller.
 */
#include "AppKit/NSPropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Callers may pass no error string. A text already there is overwritten, unlike in Reader::Fail,
// which keeps the first one.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Characters XML 1.0 can carry: tab, line feed, carriage return, everything from U+0020 but
// U+FFFE and U+FFFF, and surrogates only in pairs.
bool IsCarriable(const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate must have its low half right after it: D83D DE00 passes as one
        // character, D83D alone is refused. The size test comes first so that at() is not asked
        // for an index past the end.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= size || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            // Steps over the low half, which the next round would otherwise refuse as unpaired.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Gives the text of a real element, with the three non-finite values spelled in forms that
// ReadReal recognises.
QString RealText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale: 0.1 gives "0.1" and 5.0 gives "5". Such a text is far shorter than the
    // buffer. It has no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Builds the document in the caller's string, which must outlive the writer. After a refusal that
// string holds a half-written document and is of no use.
class Writer {
public:
    // Written into a QString, which grows geometrically (a QByteArray device grows by each
    // write), and turned into UTF-8 once at the end.
    Writer(QString& out, QString* error, const NSPropertyListLimits& limits)
        : mXml(&out), mError(error), mLimits(limits)
    {
        mXml.setAutoFormatting(true);
        // A negative indent means tabs, here one for each level.
        mXml.setAutoFormattingIndent(-1);
    }

    bool Write(const QVariant& root)
    {
        mXml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
        mXml.writeStartElement(QStringLiteral("plist"));
        mXml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        // The root value is level 1; the plist element itself does not count.
        if (!WriteValue(root, 1))
            return false;
        mXml.writeEndElement();
        mXml.writeEndDocument();
        return !mXml.hasError();
    }

private:
    bool Fail(const QString& why)
    {
        SetError(mError, why);
        return false;
    }

    bool WriteString(const QString& element, const QString& text)
    {
        // Checked before the element is opened. Dict keys come through here as well, so they
        // follow the same rule as string values.
        if (!IsCarriable(text))
            return Fail(QStringLiteral("a string holds a character XML cannot carry"));
        mXml.writeStartElement(element);
        // A bare carriage return would come back as a line feed (XML folds line ends).
        qsizetype start = 0;
        // Cuts the text at each carriage return and writes that character as a numeric reference.
        // "a\rb" becomes "a", the reference, then "b" from start 2.
        for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', start)) {
            if (cr > start)
                mXml.writeCharacters(text.mid(start, cr - start));
            mXml.writeEntityReference(QStringLiteral("#13"));
            start = cr + 1;
        }
        // Writes what follows the last carriage return. "a\r" leaves start at 2, the size, so
        // nothing more is written; an empty text has start 0 and still goes through
        // writeCharacters.
        if (start < text.size() || start == 0)
            mXml.writeCharacters(text.mid(start));
        mXml.writeEndElement();
        return true;
    }

    bool WriteValue(const QVariant& value, int depth)
    {
        // With maxDepth 2, a dict (1) holding an array (2) is accepted, but a string inside that
        // array (3) is refused.
        if (depth > mLimits.maxDepth)
            return Fail(QStringLiteral("values nest deeper than %1").arg(mLimits.maxDepth));
        // Goes by the stored type and not by what the variant could convert to, so a QUrl or a
        // QVariantHash ends in the default case and is refused.
        switch (value.metaType().id()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            mXml.writeStartElement(QStringLiteral("dict"));
            // QVariantMap iterates in key order, so equal maps give the same text however they
            // were filled.
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                if (!WriteString(QStringLiteral("key"), it.key()) ||
                    !WriteValue(it.value(), depth + 1))
                    return false;
            }
            mXml.writeEndElement();
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            // A QStringList becomes a list of string variants here, and reads back as a
            // QVariantList.
            const QVariantList list = value.toList();
            mXml.writeStartElement(QStringLiteral("array"));
            for (const QVariant& item : list) {
                if (!WriteValue(item, depth + 1))
                    return false;
            }
            mXml.writeEndElement();
            return true;
        }
        case QMetaType::QString:
            return WriteString(QStringLiteral("string"), value.toString());
        case QMetaType::QByteArray:
            mXml.writeTextElement(QStringLiteral("data"),
                                  QString::fromLatin1(value.toByteArray().toBase64()));
            return true;
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            // An invalid date has no text that ReadDate could take back, so the whole list is
            // refused.
            if (!date.isValid())
                return Fail(QStringLiteral("an invalid date"));
            // The trailing Z is literal text, which is true only because of toUTC. Fractions of a
            // second are dropped: 14:30:05.250 at +02:00 is written as 12:30:05Z.
            mXml.writeTextElement(QStringLiteral("date"),
                                  date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
            return true;
        }
        // Kept apart from the integers so that true comes back as a bool and not as 1.
        case QMetaType::Bool:
            mXml.writeEmptyElement(value.toBool() ? QStringLiteral("true")
                                                  : QStringLiteral("false"));
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            // A float is widened first, so 0.1f is written with the digits of its double value,
            // 0.10000000149011612.
            mXml.writeTextElement(QStringLiteral("real"), RealText(value.toDouble()));
            return true;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // Unsigned 64-bit values have their own case because those above 9223372036854775807
            // do not fit the signed conversion used below.
            mXml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
            return true;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            mXml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return true;
        default:
            // An invalid QVariant lands here too; it may have no type name, hence the "(none)".
            return Fail(
                QStringLiteral("a value of type %1 has no property-list form")
                    .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "(none)")));
        }
    }

    QXmlStreamWriter mXml;
    QString* mError;
    NSPropertyListLimits mLimits;
};

// Reads one document from start to end and is used for a single Read. The read methods share one
// convention: they are entered with mXml on the element's start and, on success, leave it on that
// element's end. NextSignificant relies on this to step to the next sibling or to the parent's
// end.
class Reader {
public:
    Reader(const QByteArray& data, QString* error, const NSPropertyListLimits& limits)
        : mXml(data), mError(error), mLimits(limits)
    {
    }

    std::optional<QVariant> Read()
    {
        if (!NextSignificant() || !mXml.isStartElement() || mXml.name() != u"plist") {
            Fail(QStringLiteral("the root element is not plist"));
            return std::nullopt;
        }
        // An end element here means an empty plist, such as <plist/>.
        if (!NextSignificant() || !mXml.isStartElement()) {
            Fail(QStringLiteral("the plist holds no value"));
            return std::nullopt;
        }
        std::optional<QVariant> value = ReadValue(1);
        if (!value)
            return std::nullopt;
        // ReadValue stopped on the end of the value, so the next element must be the end of plist;
        // a start element is a second value.
        if (!NextSignificant() || !mXml.isEndElement()) {
            Fail(QStringLiteral("the plist holds more than one value"));
            return std::nullopt;
        }
        // Only comments, instructions and white space may follow the root element.
        while (!mXml.atEnd()) {
            mXml.readNext();
            if (mXml.isStartElement() ||
                (mXml.isCharacters() && !mXml.isWhitespace() && !mXml.isComment())) {
                Fail(QStringLiteral("content after the plist element"));
                return std::nullopt;
            }
        }
        // atEnd is also true after an XML error, so leaving the loop does not yet mean that the
        // document was well formed.
        if (mXml.hasError()) {
            Fail(mXml.errorString());
            return std::nullopt;
        }
        return value;
    }

private:
    bool Fail(const QString& why)
    {
        // The first reason wins. A nested failure is reported again, in vaguer words, by the
        // methods around it, and those calls must not replace it. This needs the string to be
        // empty at the start, which propertyListWithData sees to.
        if (mError && mError->isEmpty()) {
            *mError = QStringLiteral("%1 (line %2, column %3)")
                          .arg(why)
                          .arg(mXml.lineNumber())
                          .arg(mXml.columnNumber());
        }
        mFailed = true;
        return false;
    }

    // Moves to the next start or end element, past comments, instructions, the document type and
    // white space; false (refused) at the end of the input, on an XML error or on other text.
    bool NextSignificant()
    {
        while (true) {
            const QXmlStreamReader::TokenType token = mXml.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                if (!mXml.isWhitespace())
                    return Fail(QStringLiteral("text where an element belongs"));
                break;
            case QXmlStreamReader::Invalid:
                return Fail(mXml.errorString());
            case QXmlStreamReader::EndDocument:
                return Fail(QStringLiteral("the document ends early"));
            default:
                break;
            }
        }
    }

    // The text of a leaf element (the reader stands on its start); null on refusal.
    std::optional<QString> LeafText()
    {
        // Leaves the reader on the element's end. A child element raises an error instead of being
        // skipped or merged, so <string><b/></string> is refused.
        QString text = mXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (mXml.hasError()) {
            Fail(mXml.errorString());
            return std::nullopt;
        }
        // An empty string is a string, never a null one.
        if (text.isNull())
            text = QLatin1String("");
        return text;
    }

    std::optional<QVariant> ReadValue(int depth)
    {
        // Every nested dict or array adds calls to the stack, so this limit also bounds how deep
        // outside data can drive the recursion.
        if (depth > mLimits.maxDepth) {
            Fail(QStringLiteral("values nest deeper than %1").arg(mLimits.maxDepth));
            return std::nullopt;
        }
        // A view into the reader's own storage, good only until the reader moves on.
        const QStringView name = mXml.name();
        if (name == u"dict")
            return ReadDict(depth);
        if (name == u"array")
            return ReadArray(depth);
        if (name == u"true" || name == u"false") {
            // Worked out before NextSignificant moves the reader, since name cannot be relied on
            // after that.
            const bool flag = name == u"true";
            if (!NextSignificant() || !mXml.isEndElement()) {
                Fail(QStringLiteral("true and false hold nothing"));
                return std::nullopt;
            }
            return QVariant(flag);
        }
        if (name == u"string") {
            std::optional<QString> text = LeafText();
            if (!text)
                return std::nullopt;
            return QVariant(*text);
        }
        if (name == u"data")
            return ReadData();
        if (name == u"date")
            return ReadDate();
        if (name == u"integer")
            return ReadInteger();
        if (name == u"real")
            return ReadReal();
        Fail(QStringLiteral("unknown element <%1>").arg(name.toString()));
        return std::nullopt;
    }

    std::optional<QVariant> ReadDict(int depth)
    {
        QVariantMap map;
        while (true) {
            if (!NextSignificant())
                return std::nullopt;
            // ReadValue and LeafText consume the ends of what they read, so an end element seen
            // here is the dict's own.
            if (mXml.isEndElement())
                return QVariant(map);
            if (mXml.name() != u"key") {
                Fail(QStringLiteral("a dict entry without its key"));
                return std::nullopt;
            }
            std::optional<QString> key = LeafText();
            if (!key)
                return std::nullopt;
            // A key that is followed by the end of the dict has no value and is refused.
            if (!NextSignificant() || !mXml.isStartElement()) {
                Fail(QStringLiteral("a dict key without its value"));
                return std::nullopt;
            }
            std::optional<QVariant> value = ReadValue(depth + 1);
            if (!value)
                return std::nullopt;
            // When a key occurs twice, the later value replaces the earlier one.
            map.insert(*key, *value);
        }
    }

    std::optional<QVariant> ReadArray(int depth)
    {
        QVariantList list;
        while (true) {
            if (!NextSignificant())
                return std::nullopt;
            if (mXml.isEndElement())
                return QVariant(list);
            std::optional<QVariant> value = ReadValue(depth + 1);
            if (!value)
                return std::nullopt;
            // The value is appended as one item, so an array inside an array stays nested.
            list.append(*value);
        }
    }

    std::optional<QVariant> ReadData()
    {
        std::optional<QString> text = LeafText();
        if (!text)
            return std::nullopt;
        // A character outside Latin-1 turns into a question mark, which is not in the base64
        // alphabet, so the decoder still refuses it.
        QByteArray base64 = text->toLatin1();
        // The strict decoding below stops at white space, while data is commonly wrapped and
        // indented in a document. "aGVs", a line break and "bG8=" join to "aGVsbG8=", which
        // decodes to "hello".
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            Fail(QStringLiteral("data that is not base64"));
            return std::nullopt;
        }
        return QVariant(decoded.decoded);
    }

    std::optional<QVariant> ReadDate()
    {
        std::optional<QString> text = LeafText();
        if (!text)
            return std::nullopt;
        // An offset in the text is honoured, so 10:00:00+02:00 comes out as 08:00:00 UTC. A text
        // without one is taken as local time.
        QDateTime date = QDateTime::fromString(text->trimmed(), Qt::ISODate);
        if (!date.isValid()) {
            Fail(QStringLiteral("a date that does not read as one"));
            return std::nullopt;
        }
        return QVariant(date.toUTC());
    }

    std::optional<QVariant> ReadInteger()
    {
        std::optional<QString> text = LeafText();
        if (!text)
            return std::nullopt;
        // Has to stay alive while first, last and the end pointers are in use, as they point into
        // it.
        const std::string digits = text->trimmed().toStdString();
        const char* first = digits.data();
        const char* last = first + digits.size();
        // std::from_chars does not accept a leading plus sign.
        if (first != last && *first == '+')
            ++first;
        long long value = 0;
        auto [end, ec] = std::from_chars(first, last, value);
        // end must reach last, so "12abc" is refused and not read as 12. The result is a qlonglong
        // whatever integer type was written, so an int 5 comes back as a 64-bit 5.
        if (ec == std::errc() && end == last && first != last)
            return QVariant(static_cast<qlonglong>(value));
        // A second try for values only the unsigned type can hold: 18446744073709551615 is out of
        // range above and accepted here. A negative number too low for the first try fails here
        // too, as the unsigned form takes no minus sign.
        unsigned long long big = 0;
        auto [bigEnd, bigEc] = std::from_chars(first, last, big);
        if (bigEc == std::errc() && bigEnd == last && first != last)
            return QVariant(static_cast<qulonglong>(big));
        Fail(QStringLiteral("an integer that does not read as one"));
        return std::nullopt;
    }

    std::optional<QVariant> ReadReal()
    {
        std::optional<QString> text = LeafText();
        if (!text)
            return std::nullopt;
        const QString trimmed = text->trimmed();
        // The names of the non-finite values are matched without regard to case.
        const QString lower = trimmed.toLower();
        if (lower == u"nan")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (lower == u"+infinity" || lower == u"infinity" || lower == u"inf")
            return QVariant(std::numeric_limits<double>::infinity());
        if (lower == u"-infinity" || lower == u"-inf")
            return QVariant(-std::numeric_limits<double>::infinity());
        const std::string digits = trimmed.toStdString();
        const char* first = digits.data();
        const char* last = first + digits.size();
        if (first != last && *first == '+')
            ++first;
        double value = 0;
        // The decimal separator is a point in any locale. A number beyond the range of a double,
        // such as 1e400, is refused and does not become infinity.
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || first == last) {
            Fail(QStringLiteral("a real that does not read as one"));
            return std::nullopt;
        }
        return QVariant(value);
    }

    QXmlStreamReader mXml;
    QString* mError;
    NSPropertyListLimits mLimits;
    bool mFailed = false;
};

} // namespace

namespace NSPropertyListSerialization {

// Writes the tree as UTF-8 XML, or gives nullopt when a value in it has no property-list form.
// Only the depth limit applies here; maxBytes is not checked for output.
std::optional<QByteArray> dataWithPropertyList(const QVariant& plist, QString* error,
                                               const NSPropertyListLimits& limits)
{
    // Writer adds its text after this line and writes no XML declaration of its own. The encoding
    // named here has to match the toUtf8 call below.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    Writer writer(out, error, limits);
    if (!writer.Write(plist))
        return std::nullopt;
    return out.toUtf8();
}

std::optional<QVariant> propertyListWithData(const QByteArray& data, QString* error,
                                             const NSPropertyListLimits& limits)
{
    // Reader::Fail writes only into an empty string, so a text left from an earlier call would
    // hide the new reason.
    if (error)
        error->clear();
    // Tested before any parsing, so oversized input costs nothing more. Data of exactly maxBytes
    // is still accepted.
    if (data.size() > limits.maxBytes) {
        SetError(error, QStringLiteral("%1 bytes, more than the %2 a property list may have")
                            .arg(data.size())
                            .arg(limits.maxBytes));
        return std::nullopt;
    }
    Reader reader(data, error, limits);
    return reader.Read();
}

} // namespace NSPropertyListSerialization
