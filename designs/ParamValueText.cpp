#include "designs/ParamValueText.h"

#include "QuickTime/SaturatingCast.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace ParamValueText {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads one number at the front of [first, last): an optional sign, then what from_chars reads in
// its general form. A number beyond double's range reads as an infinity (or 0 when its exponent is
// negative), as strtod would give it. Returns the end of the number, or `first` when there is none.
const char* ReadNumber(const char* first, const char* last, double& out)
{
    const char* p = first;
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a minus sign but not a plus; with the sign already taken, a second sign is
    // refused here rather than read.
    if (p == last || *p == '+' || *p == '-')
        return first;
    double magnitude = 0;
    const auto result = std::from_chars(p, last, magnitude, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return first;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the exponent's sign tells which.
        bool tiny = false;
        for (const char* q = p; q != result.ptr; ++q) {
            if ((*q == 'e' || *q == 'E') && q + 1 != result.ptr && q[1] == '-')
                tiny = true;
        }
        magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    out = negative ? -magnitude : magnitude;
    return result.ptr;
}

} // namespace

std::optional<double> NumberFromText(std::string_view text)
{
    const char* p = text.data();
    const char* last = p + text.size();
    while (p != last && IsSpace(*p))
        ++p;
    double value = 0;
    const char* end = ReadNumber(p, last, value);
    if (end == p)
        return std::nullopt;
    while (end != last && IsSpace(*end))
        ++end;
    if (end != last)
        return std::nullopt;
    return value;
}

std::optional<double> NumberFromText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return NumberFromText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::optional<double> NumberFromValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return NumberFromText(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return NumberFromText(
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    default:
        return std::nullopt;
    }
}

std::int32_t SaturatingInt(double value)
{
    return SaturatingCast<std::int32_t>(value);
}

float SaturatingFloat(double value)
{
    if (std::isnan(value))
        return 0.0f;
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value >= kMax)
        return std::numeric_limits<float>::max();
    if (value <= -kMax)
        return std::numeric_limits<float>::lowest();
    return static_cast<float>(value);
}

double SaturatingClamp(double value, double low, double high)
{
    if (std::isnan(value) || value <= low)
        return low;
    return value >= high ? high : value;
}

std::string FixedText(double value, int digits)
{
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, digits);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

std::string ShortestText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

int ScanComponents(std::string_view text, std::string_view prefix, float* components, int count)
{
    if (text.substr(0, prefix.size()) != prefix)
        return 0;
    const char* p = text.data() + prefix.size();
    const char* last = text.data() + text.size();
    int read = 0;
    while (read < count) {
        if (read > 0) {
            if (p == last || *p != ',')
                break;
            ++p;
        }
        while (p != last && IsSpace(*p))
            ++p;
        double value = 0;
        const char* end = ReadNumber(p, last, value);
        if (end == p)
            break;
        components[read++] = SaturatingFloat(value);
        p = end;
    }
    return read;
}

} // namespace ParamValueText
