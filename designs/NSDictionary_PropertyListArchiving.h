// Dictionaries as keyed-archive data: how the design feeds keep their designs in the user
// defaults. The data is a keyed archive in the XML property-list form whose root object is the
// dictionary, stored under a key the caller names (the feeds use their user-defaults key).
// Thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace NSDictionary_PropertyListArchiving {

// The archive of `dictionary` under `key`; an empty QByteArray, logged, when a value cannot be
// archived.
QByteArray propertyListData(const QVariantMap& dictionary, const QString& key);

// The dictionary archived under `key` in `data`. nullopt when there is none: no object under
// that key (silently), or data that is not a readable keyed archive, or an object under the key
// that is not a dictionary (both logged with the reason). Nothing is raised.
std::optional<QVariantMap> createDictionaryFromPropertyListData(const QByteArray& data,
                                                                const QString& key);

} // namespace NSDictionary_PropertyListArchiving

// Link-in function of the module; always true.
bool import_NSDictionary_PropertyListArchiving();
