/*
 * Turns settings into design-code text and back, and answers questions about single settings. Both
 * setters end in setCodeString(): setCodeDictionary() first writes its map as text with
 * mIdentifier, and the parser then rebuilds mDictionary from that text. The parser stores strings,
 * so the number or flag in a value is worked out when a question is asked, by NumberOfText() or
 * IntValueOf(). codeDictionary() also hands out the map for direct changes, which is why the
 * conversions switch on the type of the value instead of assuming a string.
 */
#include "designs/NSUIDesignCodes.h"

#include "CoreX/CoreMachDebug.h"

#include <QMetaType>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

const QString NSUIDesignCodes::kDefaultIdentifier = QStringLiteral("com.corvane.bookmark");
const QString NSUIDesignCodes::kDefaultTitle = QStringLiteral("Bookmark");

namespace {

template <typename Number>
QString NumberText(Number value)
{
    // Shortest text that reads back to the same value; never uses the locale's decimal mark.
    char buffer[64];
    // The overload follows the type of the value, so the float 0.1f gives "0.1"; widened to double
    // first, it would give 0.10000000149011612.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// Drops the fraction and clamps: 12.9 gives 12, -12.9 gives -12 and 3e9 gives 2147483647. The
// range tests must come before the cast, because casting a NaN or a double outside the int32_t
// range is undefined behaviour.
int32_t SaturateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t SaturateToInt32(long long value)
{
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// Reads a leading integer and ignores what follows it: " -12abc" gives -12, "12.000000" gives 12
// and "yes" gives 0.
int32_t IntValueOfText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < length && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long magnitude = 0;
    for (; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        // The cap of 4294967296 keeps the multiplication from overflowing however many digits
        // follow, yet lies outside the int32_t range for either sign, so "99999999999" still ends
        // as 2147483647 and "-99999999999" as -2147483648.
        magnitude = std::min<long long>(magnitude * 10 + (c - u'0'), 1LL << 32);
    }
    return SaturateToInt32(negative ? -magnitude : magnitude);
}

// Case-insensitive order with a case-sensitive tie-break, so that keys differing only in case
// still come out in one fixed order.
// The whole text, blanks around it aside, read locale-free as a finite number.
std::optional<double> NumberOfText(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value);
    // The number must reach the end of the text, so "1.2.3" is refused because reading stops at
    // the second point. A leading "+" is refused too, while "1e3" is read as 1000. The finite test
    // turns away "inf" and "nan", which from_chars accepts.
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// For "b", "A" and "a" the order is "A", "a", "b": case is ignored first, then the capital goes
// first because its code is lower. It returns 0 < 0, that is false, for equal keys, as std::sort
// requires.
bool KeyLess(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

QString NSUIDesignCodes::beginCodeMarker(const QString& identifier)
{
    return identifier + QStringLiteral(".begin;\r\n");
}

QString NSUIDesignCodes::endCodeMarker(const QString& identifier)
{
    return identifier + QStringLiteral(".end;\r\n");
}

QString NSUIDesignCodes::DescriptionOfValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return NumberText(value.toDouble());
    case QMetaType::Float:
        return NumberText(value.toFloat());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return NumberText(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return NumberText(value.toULongLong());
    default:
        return value.toString();
    }
}

int32_t NSUIDesignCodes::IntValueOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return SaturateToInt32(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return SaturateToInt32(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Limited while still unsigned: a value above the long long range would turn negative in
        // the cast and saturate at the wrong end.
        return SaturateToInt32(static_cast<long long>(
            std::min<qulonglong>(value.toULongLong(), std::numeric_limits<int32_t>::max())));
    default:
        return IntValueOfText(value.toString());
    }
}

QString NSUIDesignCodes::codeStringFromDictionary(const QVariantMap& dictionary,
                                                  const QString& identifier)
{
    QStringList keys = dictionary.keys();
    // QVariantMap returns its keys in case-sensitive order, with "B" before "a", so they are
    // sorted again for the written form.
    std::sort(keys.begin(), keys.end(), KeyLess);

    QString text = beginCodeMarker(identifier);
    for (const QString& key : keys) {
        const QVariant value = dictionary.value(key);
        // A null value has no text; the entry is reported and left out.
        if (!CoreX::Detail::VerifyCheck(value.isValid(), __func__, __FILE__, __LINE__,
                                        "objectAtKey"))
            continue;
        text += key;
        text += u'=';
        text += DescriptionOfValue(value);
        text += QStringLiteral(";\r\n");
    }
    text += endCodeMarker(identifier);
    return text;
}

NSUIDesignCodes NSUIDesignCodes::codesWithCodeString(const QString& text, const QString& title,
                                                     const QString& identifier)
{
    return NSUIDesignCodes(text, title, identifier);
}

NSUIDesignCodes NSUIDesignCodes::codesWithCodeDictionary(const QVariantMap& dictionary)
{
    NSUIDesignCodes codes;
    codes.setCodeDictionary(dictionary);
    return codes;
}

NSUIDesignCodes::NSUIDesignCodes() : mIdentifier(kDefaultIdentifier), mTitle(kDefaultTitle) {}

NSUIDesignCodes::NSUIDesignCodes(const QString& text, const QString& title,
                                 const QString& identifier)
    : mIdentifier(identifier), mTitle(title)
{
    // mDictionary is empty at this point, so a null text leaves a design without entries.
    setCodeString(text);
}

QString NSUIDesignCodes::codeString() const
{
    return codeStringFromDictionary(mDictionary, mIdentifier);
}

void NSUIDesignCodes::setCodeString(const QString& text)
{
    if (text.isNull())
        return;
    // Nothing of the old dictionary survives, even when the new text holds no entry.
    mDictionary.clear();

    QString joined = text;
    // A break inside a value closes up: "a=1\n2;" is read as a = "12". A missing ";" is not made
    // good by a line break, so "a=1\nb=2;" becomes the single piece "a=1b=2", which has three
    // parts and is dropped.
    joined.remove(QStringLiteral("\r\n"));
    joined.remove(u'\r');
    joined.remove(u'\n');

    const QStringList pieces = joined.split(u';', Qt::KeepEmptyParts);
    for (const QString& piece : pieces) {
        // Empty parts are kept so that "a=" still counts as two parts and stores an empty value
        // for "a".
        const QStringList parts = piece.split(u'=', Qt::KeepEmptyParts);
        if (parts.size() == 2)
            mDictionary.insert(parts.at(0), parts.at(1));
    }
}

void NSUIDesignCodes::setCodeDictionary(const QVariantMap& dictionary)
{
    // The text is complete before setCodeString() clears mDictionary, so this design's own
    // codeDictionary() may be passed in. The markers keep the text from being null, so even an
    // empty map replaces the old entries.
    setCodeString(codeStringFromDictionary(dictionary, mIdentifier));
}

bool NSUIDesignCodes::isVersionRequiredAndNotMet(const QString& key, const QString& version) const
{
    const auto found = mDictionary.constFind(key);
    // A missing key means there is no requirement, so nothing is unmet. An equal value counts as
    // met as well, since both comparisons below are strict.
    if (found == mDictionary.constEnd())
        return false;
    const QString required = DescriptionOfValue(found.value());
    // "16" cores or version "10" must count as more than "8.000000" or "1.601": numbers are
    // compared as numbers; anything else keeps the case-insensitive text comparison.
    const std::optional<double> requiredNumber = NumberOfText(required);
    const std::optional<double> haveNumber = NumberOfText(version);
    if (requiredNumber && haveNumber)
        return *requiredNumber > *haveNumber;
    return QString::compare(required, version, Qt::CaseInsensitive) > 0;
}

bool NSUIDesignCodes::isDoubleValueRequiredAndNotMet(const QString& key, double value) const
{
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters, so 400 are enough.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    const QString text =
        result.ec == std::errc() ? QString::fromLatin1(buffer, result.ptr - buffer) : QString();
    return isVersionRequiredAndNotMet(key, text);
}

bool NSUIDesignCodes::hasBooleanValue(const QString& key, bool flag) const
{
    const auto found = mDictionary.constFind(key);
    if (found == mDictionary.constEnd())
        return false;
    // A missing key has already given false for either flag, so a false answer for true does not
    // imply a true answer for false. Text without leading digits, such as "yes", reads as 0 and
    // therefore matches false.
    return (IntValueOf(found.value()) != 0) == flag;
}

QString NSUIDesignCodes::description() const
{
    return QStringLiteral("<NSUIDesignCodes title:") + mTitle + u'>';
}

bool import_NSUIDesignCodes()
{
    return true;
}
