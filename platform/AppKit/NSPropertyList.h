// XML property lists (the "<plist version="1.0">" form) read and written as Foundation values.
//
// Values map to QVariant as everywhere in the toolkit stand-in:
//   dict -> QVariantMap (keys are strings)      array -> QVariantList (QStringList written too)
//   string -> QString                           data -> QByteArray (base64 in the text)
//   date -> QDateTime (UTC, whole seconds)      integer -> qlonglong (quint64 above its range)
//   real -> double                              true / false -> bool
// Any other QVariant type cannot be written. Strings must hold only characters XML 1.0 can carry
// (a string with another control character or a lone surrogate is refused, not changed); a
// carriage return is written as a character reference so that it comes back as it went in.
//
// The reader takes outside input: it refuses documents larger than `maxBytes`, nested deeper than
// `maxDepth`, not well-formed, with an unknown element, or with a value that does not read as its
// type, and says why in `error`. Nothing is read partly: a refused document gives no value.
// Thread-safe (no shared state).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <optional>

struct NSPropertyListLimits {
    qsizetype maxBytes = 128 << 20;
    int maxDepth = 512;
};

namespace NSPropertyListSerialization {

// NSPropertyListXMLFormat_v1_0: the only format written.
inline constexpr int kNSPropertyListXMLFormat_v1_0 = 100;

// The XML property list of `plist`; nullopt (with the reason in `error`) when a value has no
// property-list type, a string cannot be carried by XML, or the nesting is deeper than
// `limits.maxDepth`.
std::optional<QByteArray> dataWithPropertyList(const QVariant& plist, QString* error = nullptr,
                                               const NSPropertyListLimits& limits = {});

// The value of an XML property list; nullopt (with the reason in `error`) when it is refused.
std::optional<QVariant> propertyListWithData(const QByteArray& data, QString* error = nullptr,
                                             const NSPropertyListLimits& limits = {});

} // namespace NSPropertyListSerialization
