// Reads arbitrary bytes as a design feed's cache entry (a keyed archive of feed items): it either
// gives a dictionary or nothing, never crashes, and what it gives archives again.
#include "designs/ATOM_FEED.h"
#include "designs/NSDictionary_PropertyListArchiving.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ATOM_FEED_ITEM::registerCodingClass();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString key = QStringLiteral("feed.basic");
    const std::optional<QVariantMap> designs =
        NSDictionary_PropertyListArchiving::createDictionaryFromPropertyListData(bytes, key);
    if (!designs)
        return 0;
    const QByteArray archived = NSDictionary_PropertyListArchiving::propertyListData(*designs, key);
    if (!archived.isEmpty() &&
        !NSDictionary_PropertyListArchiving::createDictionaryFromPropertyListData(archived, key))
        __builtin_trap();
    return 0;
}
