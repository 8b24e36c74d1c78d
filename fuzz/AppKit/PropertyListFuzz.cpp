// Reads arbitrary bytes as an XML property list. Whatever is read must write, and writing what
// that writes reads back to the same bytes again: the reader and the writer agree on every value.
#include "AppKit/NSPropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QVariant> value = NSPropertyListSerialization::propertyListWithData(bytes);
    if (!value)
        return 0;
    const std::optional<QByteArray> written =
        NSPropertyListSerialization::dataWithPropertyList(*value);
    if (!written)
        return 0; // a string XML cannot carry came in through a character reference
    const std::optional<QVariant> again =
        NSPropertyListSerialization::propertyListWithData(*written);
    if (!again)
        __builtin_trap();
    const std::optional<QByteArray> rewritten =
        NSPropertyListSerialization::dataWithPropertyList(*again);
    if (!rewritten || *rewritten != *written)
        __builtin_trap();
    return 0;
}
