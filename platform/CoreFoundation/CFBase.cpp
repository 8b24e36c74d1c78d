/*
 * Implements the calls that work on an object of any type: counting references, comparing and
 * describing. Each call turns the untyped reference into a CFObject, deals with null first, then
 * uses the object's count or its virtual methods. Immortal objects skip the counting altogether,
 * so they are never deleted here.
 */
#include "CoreFoundation/CFBase.h"

#include "CoreFoundation/CFString.h"

#include <limits>

namespace {

// The cast from a void pointer adjusts no address, so CFObject must sit at the very start of each
// object: a derived type needs it as its first base. Null stays null.
const CFStandIn::CFObject* AsObject(CFTypeRef ref)
{
    return static_cast<const CFStandIn::CFObject*>(ref);
}

} // namespace

CFTypeRef CFRetain(CFTypeRef ref)
{
    const auto* object = AsObject(ref);
    if (object == nullptr)
        return nullptr;
    // Relaxed order is enough because the caller already holds a reference, so the object cannot
    // go away meanwhile.
    if (!object->Immortal())
        object->mRetainCount.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

void CFRelease(CFTypeRef ref)
{
    const auto* object = AsObject(ref);
    if (object == nullptr || object->Immortal())
        return;
    // fetch_sub gives the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes writes by other threads visible before the delete.
    if (object->mRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

CFTypeID CFGetTypeID(CFTypeRef ref)
{
    const auto* object = AsObject(ref);
    return object != nullptr ? object->TypeID() : kCFStandInTypeIDNone;
}

CFIndex CFGetRetainCount(CFTypeRef ref)
{
    const auto* object = AsObject(ref);
    if (object == nullptr)
        return 0;
    if (object->Immortal())
        return std::numeric_limits<CFIndex>::max();
    return object->mRetainCount.load(std::memory_order_relaxed);
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    // Two null references are not equal.
    if (a == b)
        return a != nullptr;
    const auto* first = AsObject(a);
    const auto* second = AsObject(b);
    // Matching identifiers come first because Equals may cast `other` to its own type.
    if (first == nullptr || second == nullptr || first->TypeID() != second->TypeID())
        return false;
    return first->Equals(*second);
}

CFStringRef CFCopyDescription(CFTypeRef ref)
{
    const auto* object = AsObject(ref);
    if (object == nullptr)
        return nullptr;
    const std::string text = object->Description();
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID)
{
    const char* name = nullptr;
    // A new type identifier needs its own case here, or its description is null.
    switch (typeID) {
    case kCFStandInTypeIDString:
        name = "CFString";
        break;
    case kCFStandInTypeIDNumber:
        name = "CFNumber";
        break;
    case kCFStandInTypeIDBoolean:
        name = "CFBoolean";
        break;
    case kCFStandInTypeIDURL:
        name = "CFURL";
        break;
    case kCFStandInTypeIDBundle:
        name = "CFBundle";
        break;
    case kCFStandInTypeIDArray:
        name = "CFArray";
        break;
    case kCFStandInTypeIDDictionary:
        name = "CFDictionary";
        break;
    case kCFStandInTypeIDData:
        name = "CFData";
        break;
    case kCFStandInTypeIDSet:
        name = "CFSet";
        break;
    case kCFStandInTypeIDBag:
        name = "CFBag";
        break;
    default:
        return nullptr;
    }
    return CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
}
