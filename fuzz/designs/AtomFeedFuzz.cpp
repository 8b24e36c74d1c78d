// Reads arbitrary bytes as a downloaded design feed, into its entries, and archives them as the
// feed cache does: the entries must archive and come back equal.
#include "designs/ATOM_FEED.h"
#include "designs/NSDictionary_PropertyListArchiving.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ATOM_FEED_ITEM::registerCodingClass();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::unique_ptr<ATOM_FEED> feed = ATOM_FEED::initWithData(bytes);
    if (!feed)
        return 0;
    (void)feed->titleText();
    const QVariantMap entries = feed->feedEntries();
    if (entries.size() > feed->newsItems().size())
        __builtin_trap();
    const QByteArray archived =
        NSDictionary_PropertyListArchiving::propertyListData(entries, QStringLiteral("k"));
    if (archived.isEmpty())
        return 0; // a text XML cannot carry, made by a character reference
    const std::optional<QVariantMap> back =
        NSDictionary_PropertyListArchiving::createDictionaryFromPropertyListData(
            archived, QStringLiteral("k"));
    if (!back || back->keys() != entries.keys())
        __builtin_trap();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!(back->value(it.key()).value<ATOM_FEED_ITEM>() == it.value().value<ATOM_FEED_ITEM>()))
            __builtin_trap();
    }
    return 0;
}
