// Reads arbitrary bytes as a keyed archive (the root under "root"). What is read must archive
// again and read back from that archive.
#include "AppKit/NSKeyedArchiver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString key = QStringLiteral("root");
    const std::optional<QVariant> object = NSKeyedUnarchiver::unarchiveObjectWithData(bytes, key);
    if (!object || !object->isValid())
        return 0;
    const std::optional<QByteArray> archived =
        NSKeyedArchiver::archivedDataWithRootObject(*object, key);
    if (!archived)
        return 0; // a string XML cannot carry came in through a character reference
    if (!NSKeyedUnarchiver::unarchiveObjectWithData(*archived, key))
        __builtin_trap();
    return 0;
}
