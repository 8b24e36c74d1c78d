/*
 * Decides whether a host application may open the component by matching its bundle identifier
 * against two fixed lists. Each CoreBundleyes object pairs one list with a copy of the identifier
 * taken at construction, and later answers come from that copy. The gate function then combines
 * two such objects with the system version and the instance count. Only the list's address is
 * kept, so a list must outlive its object.
 */
#include "component/CoreBundleyes.h"

#include <cstring>

// The edition words equal the suffixes of the effects application's own bundle identifiers.
// The first two editions also appear wrapped in double quotes, as they always have.
const char* const sExcludeList[] = {
    "com.apple.quicktimeplayer",
    "com.apple.PhotoBooth",
    CoreBundleyes::kEndOfList,
};

// Entries are matched as whole strings, so a quoted entry matches only an identifier that contains
// the quotes itself.
const char* const sIncludeList[] = {
    "com.corvane.Pellow",           "\"com.corvane.Tessamo.Studio\"",
    "\"com.corvane.Tessamo.Home\"", "com.corvane.Tessamo.Lite",
    "com.corvane.Tessamo.Studio",   "com.corvane.Tessamo.Home",
    "com.yahoo.messenger3",         "com.skype.skype",
    CoreBundleyes::kEndOfList,
};

namespace {

bool EqualIgnoringAsciiCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        // Only A to Z are folded, so the result does not depend on the locale: 'P' (80) becomes
        // 'p' (112), and other bytes must be equal.
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace

CoreBundleyes::CoreBundleyes(const char* const* list) : mList(list)
{
    char identifier[1024];
    mHasMain = GetComponentHostBundleIdentifier(identifier, sizeof(identifier));
    if (mHasMain)
        mMain = identifier;
}

CoreBundleyes::CoreBundleyes(const char* const* list, const char* hostIdentifier)
    : mList(list), mMain(hostIdentifier != nullptr ? hostIdentifier : ""),
      mHasMain(hostIdentifier != nullptr)
{
}

bool CoreBundleyes::IsMainMember() const
{
    if (!mHasMain || mList == nullptr)
        return false;
    // The end is found by the null pointer, not by an empty string; a list without it would be
    // read past its end.
    for (const char* const* entry = mList; *entry != kEndOfList; ++entry)
        if (EqualIgnoringAsciiCase(mMain, *entry))
            return true;
    return false;
}

QVDigHostGate QVDigCheckHostGates(const CoreBundleyes& exclude, const CoreBundleyes& include,
                                  OSErr systemVersionError, SInt32 systemVersion,
                                  SInt32 instanceCount)
{
    // Exclusion is asked first, so a host on both lists is refused.
    if (exclude.IsMainMember())
        return QVDigHostGate::kExcluded;
    if (!include.IsMainMember())
        return QVDigHostGate::kNotIncluded;
    // The version is binary-coded decimal: 10.4.9 is 0x1049 and is refused, 10.5.0 is 0x1050 and
    // passes.
    if (systemVersionError != noErr || systemVersion <= 0x104F)
        return QVDigHostGate::kSystemTooOld;
    if (instanceCount > 1)
        return QVDigHostGate::kAlreadyOpen;
    return QVDigHostGate::kAccepted;
}
