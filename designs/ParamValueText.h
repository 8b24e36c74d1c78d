// Numbers in settings values, read and written without regard to any locale.
//
// Design codes reach the controls from outside (feeds, the pasteboard, typed text), so every
// number in a settings value is read here with std::from_chars and written with std::to_chars: a
// decimal-comma locale in the C library or in Qt changes nothing. Values that cannot reach a
// control as they are (NaN, infinities, numbers beyond an integer's or a float's range) are
// brought into range by the saturating helpers below, never by a plain cast.
//
// Pure functions; any thread.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ParamValueText {

// The number a whole text spells: optional ASCII white space, an optional sign, a decimal number
// (digits with an optional point and exponent), "inf", "infinity" or "nan", optional white space,
// and nothing else. Empty when the text is anything more or less ("0,5", "12abc", "", "0x10").
std::optional<double> NumberFromText(std::string_view text);
std::optional<double> NumberFromText(const QString& text);
inline std::optional<double> NumberFromText(const char* text)
{
    return NumberFromText(std::string_view(text));
}

// The number a value object holds: a number or a boolean as it is, a string through
// NumberFromText. Empty for an invalid value, a text that is not a number and any other type.
std::optional<double> NumberFromValue(const QVariant& value);

// Truncated toward zero; NaN gives 0 and numbers beyond 32 bits give the nearest limit.
std::int32_t SaturatingInt(double value);
// Narrowed to float; NaN gives 0 and numbers beyond float's range give the nearest finite limit.
float SaturatingFloat(double value);
// Clamped to low..high; NaN gives low.
double SaturatingClamp(double value, double low, double high);

// The number with `digits` digits after the point, as printf's "%1.<digits>f" writes it.
std::string FixedText(double value, int digits);
// The shortest text that reads back to the same float.
std::string ShortestText(float value);

// Scans `text` as sscanf scans "<prefix>%f,%f,...)" for `count` components: the prefix must
// match exactly; each component may be preceded by white space; components are separated by
// single commas. Scanning stops at the first character that does not fit, and the number of
// components read is returned; components not read keep the values they had. Each component
// read is a decimal number (see NumberFromText, without the whole-text rule) and is stored
// through SaturatingFloat.
int ScanComponents(std::string_view text, std::string_view prefix, float* components, int count);

} // namespace ParamValueText
