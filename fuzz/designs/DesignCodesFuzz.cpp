// Reads arbitrary bytes as design-code text, writes the result and reads it again: the reader
// must never fail, and what it read must survive its own round trip unchanged.
#include "designs/DesignRequirements.h"
#include "designs/NSUIDesignCodes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const NSUIDesignCodes codes = NSUIDesignCodes::codesWithCodeString(text);
    const NSUIDesignCodes again = NSUIDesignCodes::codesWithCodeString(codes.codeString());
    if (again.codeDictionary() != codes.codeDictionary())
        __builtin_trap();
    (void)DesignRequirements::ShouldFilterDesign(codes, 4.0);
    return 0;
}
