#include "CoreX/CoreCFTypeRef.h"

#include "CoreX/TCFString.h"

void CFTypeRefClass::ThrowIfNotTypeMatch(CFTypeRef ref, CFTypeID expected)
{
    if (ref != nullptr && CFGetTypeID(ref) == expected)
        return;
    throw CFTypeRefClass::TypeException();
}

const char* T_numeric_base::name_of(CFNumberType type)
{
    switch (type) {
    case kCFNumberSInt8Type:
        return "kCFNumberSInt8Type";
    case kCFNumberSInt16Type:
        return "kCFNumberSInt16Type";
    case kCFNumberSInt32Type:
        return "kCFNumberSInt32Type";
    case kCFNumberSInt64Type:
        return "kCFNumberSInt64Type";
    case kCFNumberCharType:
        return "kCFNumberCharType";
    case kCFNumberShortType:
        return "kCFNumberShortType";
    case kCFNumberIntType:
        return "kCFNumberIntType";
    case kCFNumberLongType:
        return "kCFNumberLongType";
    case kCFNumberLongLongType:
        return "kCFNumberLongLongType";
    case kCFNumberFloatType:
        return "kCFNumberFloatType";
    case kCFNumberDoubleType:
        return "kCFNumberDoubleType";
    case kCFNumberCFIndexType:
        return "kCFNumberCFIndexType";
    default:
        return "Unknown";
    }
}

bool CFTypeRefClass::ConvertTo(CFTypeRef ref, std::string& out)
{
    if (ref == nullptr)
        return false;
    if (CFGetTypeID(ref) == CFStringGetTypeID())
        return TCFString(static_cast<CFStringRef>(ref), kCFTypeRefBorrowed).GetValue(out);
    return GetDescription(ref, out);
}

bool CFTypeRefClass::GetDescription(CFTypeRef ref, std::string& out)
{
    out.clear();
    TCFString text(CFCopyDescription(ref), kCFTypeRefOwned);
    return text.Get() != nullptr && text.GetValue(out);
}

bool CFTypeRefClass::GetTypeDescription(CFTypeID typeID, std::string& out)
{
    out.clear();
    TCFString text(CFCopyTypeIDDescription(typeID), kCFTypeRefOwned);
    return text.Get() != nullptr && text.GetValue(out);
}
