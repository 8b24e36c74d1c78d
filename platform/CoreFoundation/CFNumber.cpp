/*
 * Stores a number as either a 64-bit integer or a double, together with the type it was made with.
 * InfoOf maps each type to a kind and a byte width, and creation, reading and the size queries all
 * follow that table. Reading converts to the requested type, clamps integers that do not fit and
 * reports whether the value survived. Equality goes through CFNumberCompare, so it looks at values
 * and not at stored types. The two booleans are static objects that are never deleted.
 */
#include "CoreFoundation/CFNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

enum class Kind { Invalid, Signed, Float };

struct TypeInfo {
    Kind kind;
    std::size_t size;
};

// A type added here also needs a width that CFNumberCreate and CFNumberGetValue handle: 1, 2, 4 or
// 8 for integers, 4 or 8 for floats. Any unlisted value is Invalid with size 0.
TypeInfo InfoOf(CFNumberType type)
{
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return {Kind::Signed, 1};
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return {Kind::Signed, 2};
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberLongType:
        return {Kind::Signed, 4};
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return {Kind::Signed, 8};
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return {Kind::Signed, sizeof(CFIndex)};
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return {Kind::Float, 4};
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        return {Kind::Float, 8};
    // kCFNumberMaxType has the same value as this type and therefore lands here too.
    case kCFNumberCGFloatType:
        return {Kind::Float, sizeof(void*) == 8 ? 8u : 4u};
    default:
        return {Kind::Invalid, 0};
    }
}

// NaN-safe saturating conversion of a double to an integer range.
std::int64_t SaturateToInt(double v, std::int64_t lo, std::int64_t hi)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(lo))
        return lo;
    // For 64 bits, `hi` rounds up to 2^63 as a double, so the test must be >= to stop 2^63 itself
    // from reaching the cast.
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<std::int64_t>(v);
}

} // namespace

struct __CFNumber final : CFStandIn::CFObject {
    __CFNumber(CFNumberType type, std::int64_t i, double d)
        : CFObject(kCFStandInTypeIDNumber), mType(type), mInteger(i), mFloat(d)
    {
    }

    bool IsFloat() const { return InfoOf(mType).kind == Kind::Float; }
    double AsDouble() const { return IsFloat() ? mFloat : static_cast<double>(mInteger); }

    std::string Description() const override
    {
        if (IsFloat()) {
            // Locale-free: a decimal point whatever the process locale says.
            char text[64];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double. It adds no terminating null, so result.ptr marks the end.
            const auto result = std::to_chars(text, text + sizeof(text), mFloat);
            return std::string(text, result.ptr);
        }
        return std::to_string(mInteger);
    }
    bool Equals(const CFObject& other) const override
    {
        // The downcast relies on CFEqual having matched the type identifiers first.
        return CFNumberCompare(this, static_cast<const __CFNumber*>(&other), nullptr) ==
               kCFCompareEqualTo;
    }

    const CFNumberType mType;
    // Holds the value for integer types; 0 for float types, whose value is in mFloat.
    const std::int64_t mInteger;
    const double mFloat;
};

CFTypeID CFNumberGetTypeID()
{
    return kCFStandInTypeIDNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    const TypeInfo info = InfoOf(theType);
    if (info.kind == Kind::Invalid || valuePtr == nullptr)
        return nullptr;
    if (info.kind == Kind::Float) {
        double d = 0;
        if (info.size == 4) {
            float f = 0;
            // Copying bytes asks for no alignment of `valuePtr`. Widening a float to double loses
            // nothing.
            std::memcpy(&f, valuePtr, 4);
            d = f;
        } else {
            std::memcpy(&d, valuePtr, 8);
        }
        return new __CFNumber(theType, 0, d);
    }
    std::int64_t i = 0;
    switch (info.size) {
    case 1: {
        // Reading through a signed type of the exact width carries the sign over: the byte 0xFF
        // becomes -1, not 255.
        std::int8_t v;
        std::memcpy(&v, valuePtr, 1);
        i = v;
        break;
    }
    case 2: {
        std::int16_t v;
        std::memcpy(&v, valuePtr, 2);
        i = v;
        break;
    }
    case 4: {
        std::int32_t v;
        std::memcpy(&v, valuePtr, 4);
        i = v;
        break;
    }
    default:
        std::memcpy(&i, valuePtr, 8);
        break;
    }
    return new __CFNumber(theType, i, 0);
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    return number != nullptr ? number->mType : 0;
}

CFIndex CFNumberGetByteSizeOfType(CFNumberType theType)
{
    return static_cast<CFIndex>(InfoOf(theType).size);
}

CFIndex CFNumberGetByteSize(CFNumberRef number)
{
    return number != nullptr ? CFNumberGetByteSizeOfType(number->mType) : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    return number != nullptr && number->IsFloat();
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    const TypeInfo info = InfoOf(theType);
    if (number == nullptr || valuePtr == nullptr || info.kind == Kind::Invalid)
        return false;
    if (info.kind == Kind::Float) {
        const double d = number->AsDouble();
        // Checks that an integer survives the trip through double. 2^53 + 1 comes back as 2^53, so
        // it is reported as inexact.
        bool exact = number->IsFloat() || static_cast<std::int64_t>(d) == number->mInteger;
        if (info.size == 4) {
            const float f = static_cast<float>(d);
            // NaN never equals itself, so it is let through by name. A double 0.1 changes when
            // narrowed to float and gives false.
            exact = exact && (std::isnan(d) || static_cast<double>(f) == d);
            std::memcpy(valuePtr, &f, 4);
        } else {
            std::memcpy(valuePtr, &d, 8);
        }
        return exact;
    }
    const int bits = static_cast<int>(info.size * 8);
    // For 8 bits this is (1 << 7) - 1 = 127, and `lo` becomes -128. 64 bits is taken apart because
    // the shift would reach the sign bit.
    const std::int64_t hi =
        bits == 64 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << (bits - 1)) - 1;
    const std::int64_t lo = -hi - 1;
    std::int64_t v = 0;
    bool exact = true;
    if (number->IsFloat()) {
        v = SaturateToInt(number->mFloat, lo, hi);
        // A lost fraction or a clamp shows up here: 3.5 gives 3, which differs. NaN gives 0 and
        // compares unequal, so it is inexact too.
        exact = static_cast<double>(v) == number->mFloat;
    } else {
        // 300 read as an 8-bit type writes 127 and returns false, so a false result can still come
        // with a written value.
        v = number->mInteger < lo ? lo : number->mInteger > hi ? hi : number->mInteger;
        exact = v == number->mInteger;
    }
    // Narrowing into a local of the right width first makes the copy independent of byte order and
    // writes no byte beyond the requested type.
    switch (info.size) {
    case 1: {
        const auto out = static_cast<std::int8_t>(v);
        std::memcpy(valuePtr, &out, 1);
        break;
    }
    case 2: {
        const auto out = static_cast<std::int16_t>(v);
        std::memcpy(valuePtr, &out, 2);
        break;
    }
    case 4: {
        const auto out = static_cast<std::int32_t>(v);
        std::memcpy(valuePtr, &out, 4);
        break;
    }
    default:
        std::memcpy(valuePtr, &v, 8);
        break;
    }
    return exact;
}

CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void*)
{
    // Null sorts before any number, and two nulls are equal.
    if (a == nullptr || b == nullptr)
        return a == b ? kCFCompareEqualTo
                      : (a == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan);
    // Integers are compared as integers because double would merge large neighbours such as 2^53
    // and 2^53 + 1.
    if (!a->IsFloat() && !b->IsFloat()) {
        if (a->mInteger == b->mInteger)
            return kCFCompareEqualTo;
        return a->mInteger < b->mInteger ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    // With a float on either side both become doubles, so integer 3 equals 3.0.
    const double x = a->AsDouble();
    const double y = b->AsDouble();
    if (x == y)
        return kCFCompareEqualTo;
    return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
}

struct __CFBoolean final : CFStandIn::CFObject {
    explicit __CFBoolean(bool value) : CFObject(kCFStandInTypeIDBoolean, true), mValue(value) {}

    std::string Description() const override
    {
        return mValue ? "<CFBoolean>{value = true}" : "<CFBoolean>{value = false}";
    }

    const bool mValue;
};

namespace {
// Built as immortal because they are statics: a surplus CFRelease must not reach delete.
const __CFBoolean sTrue(true);
const __CFBoolean sFalse(false);
} // namespace

const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;

CFTypeID CFBooleanGetTypeID()
{
    return kCFStandInTypeIDBoolean;
}

// Reads the stored value, and a null reference counts as false.
Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    return boolean != nullptr && boolean->mValue;
}
