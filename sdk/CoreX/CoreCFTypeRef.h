// Holders of CoreFoundation references that know whether they own them, and conversions from
// any CoreFoundation value to text and numbers.
#pragma once

#include "CoreFoundation/CoreFoundation.h"
#include "CoreX/CoreException.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

enum CFTypeRef_Ownership {
    kCFTypeRefBorrowed = 0, // the holder never releases
    kCFTypeRefOwned = 1,    // the holder releases once when it lets go
};

// The type identifier a typed holder checks; 0 (no check) for the untyped CFTypeRef.
template <class T>
struct T_CFTypeID {
    static constexpr CFTypeID sTypeID = 0;
};
template <>
struct T_CFTypeID<CFStringRef> {
    static constexpr CFTypeID sTypeID = kCFStandInTypeIDString;
};
template <>
struct T_CFTypeID<CFNumberRef> {
    static constexpr CFTypeID sTypeID = kCFStandInTypeIDNumber;
};
template <>
struct T_CFTypeID<CFBooleanRef> {
    static constexpr CFTypeID sTypeID = kCFStandInTypeIDBoolean;
};
template <>
struct T_CFTypeID<CFURLRef> {
    static constexpr CFTypeID sTypeID = kCFStandInTypeIDURL;
};
template <>
struct T_CFTypeID<CFBundleRef> {
    static constexpr CFTypeID sTypeID = kCFStandInTypeIDBundle;
};

// One CoreFoundation reference and whether this holder owns it. Not copyable (two owners would
// release twice); movable.
template <class T>
class T_CFTypeRef {
public:
    T_CFTypeRef() = default;
    // Stores both without a type test.
    T_CFTypeRef(T ref, CFTypeRef_Ownership ownership) : mRef(ref), mOwnership(ownership) {}
    T_CFTypeRef(const T_CFTypeRef&) = delete;
    T_CFTypeRef& operator=(const T_CFTypeRef&) = delete;
    T_CFTypeRef(T_CFTypeRef&& other) noexcept
        : mRef(std::exchange(other.mRef, nullptr)),
          mOwnership(std::exchange(other.mOwnership, kCFTypeRefBorrowed))
    {
    }
    T_CFTypeRef& operator=(T_CFTypeRef&& other) noexcept
    {
        if (this != &other) {
            destruct();
            mRef = std::exchange(other.mRef, nullptr);
            mOwnership = std::exchange(other.mOwnership, kCFTypeRefBorrowed);
        }
        return *this;
    }
    ~T_CFTypeRef() { destruct(); }

    // Lets go of the reference held, then stores the new one. False for null. Throws
    // CFTypeRefClass::TypeException when a typed holder is given a reference of another type.
    bool construct(T ref, CFTypeRef_Ownership ownership)
    {
        destruct();
        if (ref == nullptr)
            return false;
        if constexpr (T_CFTypeID<T>::sTypeID != 0)
            CFTypeRefClass::ThrowIfNotTypeMatch(ref, T_CFTypeID<T>::sTypeID);
        mRef = ref;
        mOwnership = ownership;
        return true;
    }

    // Releases an owned reference, then empties the holder (borrowed). Gives the reference
    // held, which an owning holder has just released.
    T destruct()
    {
        T held = mRef;
        if (mRef != nullptr && mOwnership == kCFTypeRefOwned)
            CFRelease(mRef);
        mRef = nullptr;
        mOwnership = kCFTypeRefBorrowed;
        return held;
    }

    T Get() const { return mRef; }
    operator T() const { return mRef; }
    CFTypeRef_Ownership Ownership() const { return mOwnership; }

private:
    T mRef = nullptr;
    CFTypeRef_Ownership mOwnership = kCFTypeRefBorrowed;
};

// The CFNumberType used to read a number into each arithmetic type.
template <class T>
struct T_numeric;
#define TESSAMO_NUMERIC(type, number)                                                              \
    template <>                                                                                    \
    struct T_numeric<type> {                                                                       \
        static constexpr CFNumberType sNumberType = number;                                        \
    }
TESSAMO_NUMERIC(char, kCFNumberSInt8Type);
TESSAMO_NUMERIC(unsigned char, kCFNumberCharType);
TESSAMO_NUMERIC(short, kCFNumberSInt16Type);
TESSAMO_NUMERIC(unsigned short, kCFNumberShortType);
TESSAMO_NUMERIC(int, kCFNumberSInt32Type);
TESSAMO_NUMERIC(unsigned int, kCFNumberIntType);
TESSAMO_NUMERIC(long, kCFNumberSInt32Type);
TESSAMO_NUMERIC(unsigned long, kCFNumberLongType);
TESSAMO_NUMERIC(long long, kCFNumberSInt64Type);
TESSAMO_NUMERIC(unsigned long long, kCFNumberLongLongType);
TESSAMO_NUMERIC(float, kCFNumberFloatType);
TESSAMO_NUMERIC(double, kCFNumberDoubleType);
#undef TESSAMO_NUMERIC

struct T_numeric_base {
    // The constant's name ("kCFNumberSInt8Type"...), or "Unknown".
    static const char* name_of(CFNumberType type);
};

// A CoreFoundation number, owned or borrowed.
class TCFNumber {
public:
    TCFNumber() = default;
    TCFNumber(CFNumberRef ref, CFTypeRef_Ownership ownership) : mNumber(ref, ownership) {}

    // Reads the number as T's CFNumberType. The read goes through a value of exactly that
    // type's width, so a `long` wider than the design's 32 bits is never half written. False
    // when the reference is null or not a number, or the value did not convert exactly.
    template <class T>
    bool GetValue(T& out) const
    {
        CFTypeRef ref = mNumber.Get();
        if (ref == nullptr || CFGetTypeID(ref) != CFNumberGetTypeID())
            return false;
        constexpr CFNumberType type = T_numeric<T>::sNumberType;
        const auto number = static_cast<CFNumberRef>(ref);
        bool ok = false;
        if constexpr (std::is_floating_point_v<T>) {
            T value{};
            ok = CFNumberGetValue(number, type, &value);
            out = value;
        } else {
            switch (CFNumberGetByteSizeOfType(type)) {
            case 1:
                ok = Read<std::int8_t>(number, type, out);
                break;
            case 2:
                ok = Read<std::int16_t>(number, type, out);
                break;
            case 4:
                ok = Read<std::int32_t>(number, type, out);
                break;
            default:
                ok = Read<std::int64_t>(number, type, out);
                break;
            }
        }
        return ok;
    }

    CFNumberRef Get() const { return mNumber.Get(); }

private:
    template <class W, class T>
    static bool Read(CFNumberRef number, CFNumberType type, T& out)
    {
        // An unsigned target reads the bits as unsigned of the same width, as the design's
        // 32-bit `unsigned long` would.
        using Wide = std::conditional_t<std::is_unsigned_v<T>, std::make_unsigned_t<W>, W>;
        Wide value{};
        const bool ok = CFNumberGetValue(number, type, &value);
        out = static_cast<T>(value);
        return ok;
    }

    T_CFTypeRef<CFNumberRef> mNumber;
};

// Static conversions of any CoreFoundation value (ThrowIfNotTypeMatch is in CoreException.h).
namespace CFTypeRefClass {

template <class T>
bool ConvertTo(CFTypeRef ref, T& out)
{
    static_assert(std::is_arithmetic_v<T>);
    return TCFNumber(static_cast<CFNumberRef>(ref), kCFTypeRefBorrowed).GetValue(out);
}
// A string's text (UTF-8 by the encoding fallback), or any other value's description. False
// for null.
bool ConvertTo(CFTypeRef ref, std::string& out);
// The text of CFCopyDescription.
bool GetDescription(CFTypeRef ref, std::string& out);
// The text of CFCopyTypeIDDescription.
bool GetTypeDescription(CFTypeID typeID, std::string& out);

} // namespace CFTypeRefClass
