// Lists of bundle identifiers that decide which host applications may open the component.
#pragma once

#include "QuickTime/Components.h"

#include <string>

class CoreBundleyes {
public:
    static constexpr const char* kEndOfList = nullptr;

    // `list` ends with kEndOfList. The host's main-bundle identifier is read once, here.
    explicit CoreBundleyes(const char* const* list);
    // With a given host identifier (null: the host has none).
    CoreBundleyes(const char* const* list, const char* hostIdentifier);

    // Whether the host's identifier is in the list, ignoring ASCII case. A host without an
    // identifier is in no list.
    bool IsMainMember() const;
    bool IsMember() const { return false; }

    bool HasMainIdentifier() const { return mHasMain; }
    const std::string& MainIdentifier() const { return mMain; }

private:
    const char* const* mList;
    std::string mMain;
    bool mHasMain = false;
};

// The hosts refused outright, and the hosts served; both end with kEndOfList.
extern const char* const sExcludeList[];
extern const char* const sIncludeList[];

enum class QVDigHostGate {
    kAccepted,
    kExcluded,     // on the exclusion list
    kNotIncluded,  // not on the inclusion list (or no identifier)
    kSystemTooOld, // system version unknown or older than 10.5
    kAlreadyOpen,  // another instance is open in this process
};

// The host gates in their order; the first that refuses decides. `instanceCount` counts the
// instance being opened.
QVDigHostGate QVDigCheckHostGates(const CoreBundleyes& exclude, const CoreBundleyes& include,
                                  OSErr systemVersionError, SInt32 systemVersion,
                                  SInt32 instanceCount);
