/*
 * Packs a dictionary into keyed-archive data and unpacks it again. Both directions hand the
 * caller's key and an error string to the archiver, log a failure with them and give back an empty
 * value instead of raising.
 */
#include "designs/NSDictionary_PropertyListArchiving.h"

#include "AppKit/NSKeyedArchiver.h"
#include "CoreX/CoreMachDebug.h"

namespace NSDictionary_PropertyListArchiving {

QByteArray propertyListData(const QVariantMap& dictionary, const QString& key)
{
    QString error;
    std::optional<QByteArray> data =
        NSKeyedArchiver::archivedDataWithRootObject(dictionary, key, &error);
    if (!data) {
        CoreMachDebugLog("propertyListData: \"%s\" cannot be archived: %s\n", qPrintable(key),
                         qPrintable(error));
        return {};
    }
    return *data;
}

std::optional<QVariantMap> createDictionaryFromPropertyListData(const QByteArray& data,
                                                                const QString& key)
{
    QString error;
    std::optional<QVariant> object = NSKeyedUnarchiver::unarchiveObjectWithData(data, key, &error);
    if (!object) {
        CoreMachDebugLog("createDictionaryFromPropertyListData: \"%s\" is not a readable keyed "
                         "archive: %s\n",
                         qPrintable(key), qPrintable(error));
        return std::nullopt;
    }
    // The archive was readable here but gave no object, which counts as a plain absence, so this
    // returns before the logged type check.
    if (!object->isValid())
        return std::nullopt;
    // toMap() on a string, say, would give an empty map, which a caller could not tell from an
    // archived empty dictionary.
    if (object->metaType().id() != QMetaType::QVariantMap) {
        CoreMachDebugLog("createDictionaryFromPropertyListData: \"%s\" holds a %s, not a "
                         "dictionary\n",
                         qPrintable(key), object->typeName());
        return std::nullopt;
    }
    return object->toMap();
}

} // namespace NSDictionary_PropertyListArchiving

bool import_NSDictionary_PropertyListArchiving()
{
    return true;
}
