// Foundation's ranges of characters (UTF-16 units, as QString counts them) and of items.
#pragma once

#include "AppKit/NSGeometry.h"

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;

    friend bool operator==(const NSRange& a, const NSRange& b)
    {
        return a.location == b.location && a.length == b.length;
    }
};

inline NSRange NSMakeRange(NSUInteger location, NSUInteger length)
{
    return NSRange{location, length};
}

// One past the last index; computed in 64 bits so that it cannot wrap.
inline std::uint64_t NSMaxRange(NSRange range)
{
    return std::uint64_t(range.location) + range.length;
}
