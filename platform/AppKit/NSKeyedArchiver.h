// Keyed archives: an object graph written as an XML property list of the form
//
//   { "$archiver" = "NSKeyedArchiver"; "$version" = 100000;
//     "$top" = { <key> = UID; }; "$objects" = ( "$null", object, object, ... ); }
//
// where a UID is the dictionary { "CF$UID" = <index into $objects> } and UID 0 is nil. Objects
// are Foundation values (QVariant): NSDictionary (QVariantMap, "NS.keys" / "NS.objects"),
// NSArray (QVariantList, "NS.objects"), NSString (QString, stored as the plain string), numbers
// and booleans (stored as plain integers, reals and true/false), NSData (QByteArray, plain data),
// and instances of the classes registered with NSKeyedArchiverRegisterClass, which encode
// themselves key by key through an NSCoder (their class name and keys are the archived form, so
// they must not change once archives exist).
//
// The unarchiver takes outside input (caches that a damaged or foreign file may replace): besides
// the property-list limits it refuses UIDs out of range, UID cycles, object graphs nested deeper
// than the depth limit, objects of the wrong type (a key that is not a string, an array where a
// dictionary is due, a class entry that is not one), and classes that are neither built in nor
// registered. A refused archive gives no value at all, with the reason. Thread-safe once every
// class is registered (registration is guarded too, but is meant for start-up).
#pragma once

#include "AppKit/NSPropertyList.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// What an object sees of the archive while it encodes or decodes itself.
class NSCoder {
public:
    virtual ~NSCoder() = default;

    // Encodes `object` (any archivable value; an invalid QVariant is nil) under `key`.
    virtual void encodeObject(const QVariant& object, const QString& key) = 0;
    // The object under `key`; an invalid QVariant when the key is missing or holds nil.
    virtual QVariant decodeObjectForKey(const QString& key) const = 0;
    virtual bool containsValueForKey(const QString& key) const = 0;
    // Marks the archive as refused (a decoder that met a value of the wrong type).
    virtual void failWithError(const QString& reason) const = 0;
};

// A class whose instances archive themselves. `type` is the QVariant type that carries them.
struct NSKeyedCodingClass {
    QString className;
    // "$classes": the class and its superclasses, most derived first.
    QStringList classes;
    QMetaType type;
    std::function<void(const QVariant& object, NSCoder& coder)> encode;
    // Gives the decoded object; an invalid QVariant, or a call to failWithError, refuses it.
    std::function<QVariant(const NSCoder& coder)> decode;
};

// Registers (or replaces) a class by its name and its QVariant type.
void NSKeyedArchiverRegisterClass(const NSKeyedCodingClass& codingClass);

// Registers T by `className`: T has `void encodeWithCoder(NSCoder&) const` and
// `static std::optional<T> initWithCoder(const NSCoder&)`, and is a QVariant type.
template <class T>
void NSKeyedArchiverRegisterClass(const QString& className)
{
    NSKeyedCodingClass codingClass;
    codingClass.className = className;
    codingClass.classes = {className, QStringLiteral("NSObject")};
    codingClass.type = QMetaType::fromType<T>();
    codingClass.encode = [](const QVariant& object, NSCoder& coder) {
        object.value<T>().encodeWithCoder(coder);
    };
    codingClass.decode = [](const NSCoder& coder) -> QVariant {
        std::optional<T> object = T::initWithCoder(coder);
        return object ? QVariant::fromValue(*object) : QVariant();
    };
    NSKeyedArchiverRegisterClass(codingClass);
}

struct NSKeyedUnarchiverLimits {
    NSPropertyListLimits plist;
    // How deep objects may hold objects (a dictionary of items of strings is 3).
    int maxObjectDepth = 256;
};

namespace NSKeyedArchiver {

// The archive of `root` under `key` in the XML property-list form; nullopt (with the reason)
// when a value cannot be archived.
std::optional<QByteArray> archivedDataWithRootObject(const QVariant& root, const QString& key,
                                                     QString* error = nullptr);

} // namespace NSKeyedArchiver

namespace NSKeyedUnarchiver {

// The object under `key` of the archive: nullopt (with the reason) when the archive is refused;
// an invalid QVariant when it holds nothing (or nil) under `key`.
std::optional<QVariant> unarchiveObjectWithData(const QByteArray& data, const QString& key,
                                                QString* error = nullptr,
                                                const NSKeyedUnarchiverLimits& limits = {});

} // namespace NSKeyedUnarchiver
