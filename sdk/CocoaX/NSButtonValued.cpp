/*
 * Gives a button a number to report: an exact value held in a variant when one is set, otherwise
 * the number at the start of its title. The float and double getters follow the same route, and
 * setting an invalid variant sends them back to the title.
 */
#include "CocoaX/NSButtonValued.h"

#include "CocoaX/CocoaXVerify.h"

#include <charconv>
#include <string>

namespace {

// The number a text starts with (after blanks), locale-free; 0 when it starts with none.
double LeadingNumber(const QString& text)
{
    const std::string bytes = text.trimmed().toStdString();
    const char* first = bytes.c_str();
    // std::from_chars accepts a minus sign but no plus, so a plus is stepped over first: "+2.5x"
    // gives 2.5, while "x2" gives 0.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, bytes.c_str() + bytes.size(), value);
    (void)end;
    // A number too large for a double also ends as 0, not as infinity.
    return error == std::errc() ? value : 0.0;
}

} // namespace

NSButtonValued::NSButtonValued(QWidget* parent) : NSButton(parent) {}

QString NSButtonValued::stringValue() const
{
    const QString title = attributedTitle();
    // The fallback text parses to 0, so an untitled button without an exact value counts as zero.
    if (!CocoaXVerifyText(!title.isEmpty(), " code : title"))
        return QStringLiteral("0.0");
    return title;
}

float NSButtonValued::floatValue() const
{
    if (mExactValue.isValid())
        return mExactValue.toFloat();
    return static_cast<float>(LeadingNumber(stringValue()));
}

double NSButtonValued::doubleValue() const
{
    if (mExactValue.isValid())
        return mExactValue.toDouble();
    return LeadingNumber(stringValue());
}

void NSButtonValued::setExactValue(const QVariant& value)
{
    CocoaXVerifyText(value.isValid(), " code : inValue");
    mExactValue = value;
}

void NSButtonValued::setExactFloatValue(float value)
{
    setExactValue(QVariant(value));
}

void NSButtonValued::setExactDoubleValue(double value)
{
    setExactValue(QVariant(value));
}

void NSButtonValued::awakeFromNib()
{
    mExactValue = QVariant();
}

NSButtonValuedZero::NSButtonValuedZero(QWidget* parent) : NSButton(parent) {}

NSButtonValuedOne::NSButtonValuedOne(QWidget* parent) : NSUIToolButton(parent) {}

NS_REGISTER_CLASS(NSButtonValued);
NS_REGISTER_CLASS(NSButtonValuedZero);
NS_REGISTER_CLASS(NSButtonValuedOne);

bool import_NSButtonValued()
{
    return true;
}
