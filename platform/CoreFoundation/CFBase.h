// CoreFoundation stand-in: reference-counted objects with type identifiers.
//
// Every CoreFoundation object is a C++ object derived from CFObject. References are plain pointers
// to const objects; CFRetain and CFRelease count them (thread-safe) and the last release deletes
// the object. Constant objects (the two booleans, CFSTR literals) are immortal: retain and release
// leave them alone. A function whose name holds "Create" or "Copy" gives a reference that the
// caller must release; any other reference is borrowed.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

using CFIndex = std::intptr_t;
using CFTypeID = std::uintptr_t;
using CFOptionFlags = std::uintptr_t;
using CFHashCode = std::uintptr_t;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    return CFRange{location, length};
}

enum CFComparisonResult : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

// The stand-in has one allocator; the argument is accepted and ignored.
struct CFAllocator;
using CFAllocatorRef = const CFAllocator*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFAllocatorRef kCFAllocatorSystemDefault = nullptr;

// The type identifiers, fixed for the life of the process.
enum : CFTypeID {
    kCFStandInTypeIDNone = 0,
    kCFStandInTypeIDString = 7,
    kCFStandInTypeIDNumber = 22,
    kCFStandInTypeIDBoolean = 21,
    kCFStandInTypeIDURL = 29,
    kCFStandInTypeIDBundle = 31,
    kCFStandInTypeIDArray = 19,
    kCFStandInTypeIDDictionary = 18,
    kCFStandInTypeIDData = 20,
    kCFStandInTypeIDSet = 17,
    kCFStandInTypeIDBag = 16,
};

namespace CFStandIn {

// Base of every object. Derived classes give their type identifier and description.
class CFObject {
public:
    explicit CFObject(CFTypeID typeID, bool immortal = false) : mTypeID(typeID), mImmortal(immortal)
    {
    }
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject() = default;

    CFTypeID TypeID() const { return mTypeID; }
    bool Immortal() const { return mImmortal; }
    // The text of CFCopyDescription.
    virtual std::string Description() const = 0;
    // Value equality within one type (CFEqual); identity by default.
    virtual bool Equals(const CFObject& other) const { return this == &other; }

    mutable std::atomic<CFIndex> mRetainCount{1};

private:
    CFTypeID mTypeID;
    bool mImmortal;
};

} // namespace CFStandIn

using CFTypeRef = const void*;

// Adds one reference and gives `ref` back. A null reference is a programming error: it is
// ignored and null is given.
CFTypeRef CFRetain(CFTypeRef ref);
// Drops one reference; the last one deletes the object. A null reference is ignored.
void CFRelease(CFTypeRef ref);
// The object's type identifier; 0 for null.
CFTypeID CFGetTypeID(CFTypeRef ref);
// The number of references held; immortal objects give a large constant, null gives 0.
CFIndex CFGetRetainCount(CFTypeRef ref);
// True when both are the same object or equal values of one type (strings, numbers, URLs).
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

struct __CFString;
using CFStringRef = const __CFString*;
using CFMutableStringRef = __CFString*;

// A new string describing the object (caller releases); null for null.
CFStringRef CFCopyDescription(CFTypeRef ref);
// A new string naming the type ("CFString", "CFNumber"...); null for an unknown identifier.
CFStringRef CFCopyTypeIDDescription(CFTypeID typeID);
