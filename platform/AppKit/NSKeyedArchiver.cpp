/*
 * Turns a tree of QVariants into a keyed archive and back. Writing flattens the tree: values go
 * into the $objects list and are referred to by UID, a small dictionary holding their index there.
 * Reading checks the outer shape of the property list, then follows UIDs from the $top entry and
 * remembers what each slot decoded to. Both directions look up custom classes in one table guarded
 * by a mutex, so a class must be registered before a value of it is met. Both keep the first error
 * and give up on the whole archive.
 */
#include "AppKit/NSKeyedArchiver.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace {

// Sits in slot 0 of $objects, so that UID 0 stands for no value.
const QString kNull = QStringLiteral("$null");
const QString kUIDKey = QStringLiteral("CF$UID");
const QString kClassKey = QStringLiteral("$class");
const QString kKeysKey = QStringLiteral("NS.keys");
const QString kObjectsKey = QStringLiteral("NS.objects");
const QString kStringKey = QStringLiteral("NS.string");
constexpr qlonglong kArchiveVersion = 100000;

std::mutex sClassesMutex;
// The table of registered classes, built on first use. A caller must hold sClassesMutex for as
// long as it uses the reference.
QHash<QString, NSKeyedCodingClass>& ClassesByName()
{
    static QHash<QString, NSKeyedCodingClass> classes;
    return classes;
}

// Searches by type, since the table is keyed by name; if one type is registered under two names,
// either may be found. The result is a copy, so the lock is released before the class's encode
// runs. That call can come back here for a nested object, and std::mutex cannot be locked twice by
// one thread.
std::optional<NSKeyedCodingClass> ClassOfType(QMetaType type)
{
    const std::lock_guard lock(sClassesMutex);
    for (const NSKeyedCodingClass& codingClass : ClassesByName()) {
        if (codingClass.type == type)
            return codingClass;
    }
    return std::nullopt;
}

// Returns a copy for the same reason as ClassOfType: decode may look up further classes.
std::optional<NSKeyedCodingClass> ClassNamed(const QString& name)
{
    const std::lock_guard lock(sClassesMutex);
    const auto it = ClassesByName().constFind(name);
    if (it == ClassesByName().constEnd())
        return std::nullopt;
    return *it;
}

// UID(3) is the dictionary {"CF$UID": 3}.
QVariant UID(qlonglong index)
{
    return QVariantMap{{kUIDKey, index}};
}

// The index of a UID dictionary, or -1 when `value` is not one.
qlonglong UIDIndex(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return -1;
    const QVariantMap map = value.toMap();
    // A dictionary with further entries is not a reference, even if it holds the UID key.
    if (map.size() != 1)
        return -1;
    // A missing key gives an invalid value, which the type test below turns away.
    const QVariant index = map.value(kUIDKey);
    if (index.metaType().id() != QMetaType::LongLong)
        return -1;
    // Folds every negative index into -1, so callers need only test the sign.
    return std::max<qlonglong>(index.toLongLong(), -1);
}

// Values that stand in $objects as they are. Strings are left out because they need their own
// handling: they are shared when written, and one of them marks null when read.
bool IsScalar(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

class Archiver final : public NSCoder {
public:
    // The null marker must be the first object appended, because UID(0) is returned for an invalid
    // value.
    explicit Archiver(QString* error) : mError(error) { mObjects.append(kNull); }

    std::optional<QByteArray> Archive(const QVariant& root, const QString& key)
    {
        // Encoding fills mObjects as it goes, so it has to finish before the list is copied into
        // the archive below. A root list of 2 and 8 gives the objects $null, 2, 8, the NSArray
        // class entry and the array itself, and $top refers to UID 4.
        const QVariant top = QVariantMap{{key, Encode(root, 0)}};
        if (mFailed)
            return std::nullopt;
        const QVariantMap archive{
            {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$version"), kArchiveVersion},
            {QStringLiteral("$top"), top},
            {QStringLiteral("$objects"), mObjects},
        };
        return NSPropertyListSerialization::dataWithPropertyList(archive, mError);
    }

    // Works only during a class's encode call, while Encode has mCurrent pointing at that object's
    // fields. Even plain numbers are stored as separate objects and referred to by UID.
    void encodeObject(const QVariant& object, const QString& key) override
    {
        mCurrent->insert(key, Encode(object, mDepth));
    }
    QVariant decodeObjectForKey(const QString&) const override { return {}; }
    bool containsValueForKey(const QString& key) const override
    {
        return mCurrent && mCurrent->contains(key);
    }
    void failWithError(const QString& reason) const override { Fail(reason); }

private:
    // Only the first reason is kept, as later ones tend to follow from it. It is const because
    // failWithError is, which is why mFailed is mutable.
    void Fail(const QString& reason) const
    {
        if (!mFailed && mError)
            *mError = reason;
        mFailed = true;
    }

    qlonglong Append(const QVariant& object)
    {
        mObjects.append(object);
        return mObjects.size() - 1;
    }

    // One class entry serves all objects of that name; the class list given with the first of them
    // is the one stored.
    QVariant ClassUID(const QString& name, const QStringList& classes)
    {
        const auto it = mClassUIDs.constFind(name);
        if (it != mClassUIDs.constEnd())
            return UID(*it);
        const qlonglong index = Append(QVariantMap{
            {QStringLiteral("$classname"), name}, {QStringLiteral("$classes"), QVariant(classes)}});
        mClassUIDs.insert(name, index);
        return UID(index);
    }

    // The UID of `object` in $objects (strings are stored once).
    QVariant Encode(const QVariant& object, int depth)
    {
        // Once something has failed, this lets the remaining recursion run out quickly; Archive
        // then discards the result.
        if (mFailed || !object.isValid())
            return UID(0);
        // Bounds the recursion by the reader's default limit; the root has depth 0.
        if (depth > NSKeyedUnarchiverLimits().maxObjectDepth) {
            Fail(QStringLiteral("objects nest too deep to be archived"));
            return UID(0);
        }
        // Registered classes are tried before the built-in kinds, so a registration wins over the
        // handling below.
        if (std::optional<NSKeyedCodingClass> codingClass = ClassOfType(object.metaType())) {
            QVariantMap fields;
            // encode may store another coded object, which comes back through here and redirects
            // mCurrent to its own fields. Restoring the outer pointer and depth lets the outer
            // object's remaining fields land in its own map.
            QVariantMap* outer = mCurrent;
            const int outerDepth = mDepth;
            mCurrent = &fields;
            mDepth = depth + 1;
            codingClass->encode(object, *this);
            mCurrent = outer;
            mDepth = outerDepth;
            // Inserted after encode, so it replaces anything the class stored under "$class"
            // itself.
            fields.insert(kClassKey, ClassUID(codingClass->className, codingClass->classes));
            // The object is appended after its contents, so what it refers to has lower indexes
            // than its own.
            return UID(Append(fields));
        }
        switch (object.metaType().id()) {
        case QMetaType::QString: {
            const QString text = object.toString();
            // Equal strings share one slot, which pays off for dictionary keys that repeat from
            // one dictionary to the next.
            const auto it = mStringUIDs.constFind(text);
            if (it != mStringUIDs.constEnd())
                return UID(*it);
            const qlonglong index = Append(text);
            mStringUIDs.insert(text, index);
            return UID(index);
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = object.toMap();
            QVariantList keys;
            QVariantList values;
            // Keys and values go into two parallel lists, matched by position when read.
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                keys.append(Encode(it.key(), depth + 1));
                values.append(Encode(it.value(), depth + 1));
            }
            const QVariant classUID =
                ClassUID(QStringLiteral("NSDictionary"),
                         {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")});
            return UID(Append(
                QVariantMap{{kClassKey, classUID}, {kKeysKey, keys}, {kObjectsKey, values}}));
        }
        case QMetaType::QVariantList: {
            QVariantList values;
            for (const QVariant& item : object.toList())
                values.append(Encode(item, depth + 1));
            const QVariant classUID = ClassUID(
                QStringLiteral("NSArray"), {QStringLiteral("NSArray"), QStringLiteral("NSObject")});
            return UID(Append(QVariantMap{{kClassKey, classUID}, {kObjectsKey, values}}));
        }
        default:
            if (IsScalar(object))
                return UID(Append(object));
            // A type that is neither built in nor registered fails the whole archive; it is not
            // left out or written as null.
            Fail(QStringLiteral("a value of type %1 cannot be archived")
                     .arg(QString::fromLatin1(object.typeName())));
            return UID(0);
        }
    }

    QString* mError;
    mutable bool mFailed = false;
    QVariantList mObjects;
    QHash<QString, qlonglong> mStringUIDs;
    QHash<QString, qlonglong> mClassUIDs;
    // The fields of the object being encoded, null outside an encode call. It points at a local of
    // Encode, hence the restore there.
    QVariantMap* mCurrent = nullptr;
    int mDepth = 0;
};

class Unarchiver final : public NSCoder {
public:
    Unarchiver(const QVariantList& objects, QString* error, const NSKeyedUnarchiverLimits& limits)
        : mObjects(objects), mError(error), mLimits(limits),
          mState(static_cast<size_t>(objects.size()), State::Unseen),
          mDecoded(static_cast<size_t>(objects.size()))
    {
    }

    // The object a UID value refers to; nullopt when refused.
    std::optional<QVariant> DecodeReference(const QVariant& reference)
    {
        const qlonglong index = UIDIndex(reference);
        if (index < 0) {
            Fail(QStringLiteral("an object reference that is not a UID"));
            return std::nullopt;
        }
        return Decode(index);
    }

    bool Failed() const { return mFailed; }

    // A missing key, a stored null and a refused object all give an invalid value. A refusal is
    // also remembered in mFailed, so the object being decoded is refused even if its class ignores
    // the empty result.
    QVariant decodeObjectForKey(const QString& key) const override
    {
        if (mFailed || !mFields)
            return {};
        const auto it = mFields->constFind(key);
        if (it == mFields->constEnd())
            return {};
        // Objects are referenced by UID; plain numbers may stand in the object itself.
        if (IsScalar(*it))
            return *it;
        // The coder interface makes this call const, but following a reference updates the slot
        // states and the depth. The cast is valid because unarchiveObjectWithData creates the
        // Unarchiver as a non-const object.
        std::optional<QVariant> value = const_cast<Unarchiver*>(this)->DecodeReference(*it);
        return value.value_or(QVariant());
    }
    bool containsValueForKey(const QString& key) const override
    {
        return mFields && mFields->contains(key);
    }
    void encodeObject(const QVariant&, const QString&) override {}
    void failWithError(const QString& reason) const override { Fail(reason); }

private:
    // A slot goes from Unseen to InProgress to Done. Meeting one that is InProgress means the
    // object was reached again from its own contents.
    enum class State : unsigned char { Unseen, InProgress, Done };

    void Fail(const QString& reason) const
    {
        if (!mFailed && mError)
            *mError = reason;
        mFailed = true;
    }

    std::optional<QVariant> Decode(qlonglong index)
    {
        if (mFailed)
            return std::nullopt;
        if (index >= mObjects.size()) {
            Fail(QStringLiteral("UID %1 is out of range (%2 objects)")
                     .arg(index)
                     .arg(mObjects.size()));
            return std::nullopt;
        }
        const size_t slot = static_cast<size_t>(index);
        // An object referred to from many places is decoded once. Without this, a chain of arrays
        // that each refer twice to the next would double the decoding work at every level.
        if (mState[slot] == State::Done)
            return mDecoded[slot];
        if (mState[slot] == State::InProgress) {
            Fail(QStringLiteral("object %1 holds itself").arg(index));
            return std::nullopt;
        }
        // Counts the objects open at this moment, not all those read, so a long flat list stays
        // within the limit.
        if (mDepth >= mLimits.maxObjectDepth) {
            Fail(QStringLiteral("objects nest deeper than %1").arg(mLimits.maxObjectDepth));
            return std::nullopt;
        }
        // Marked before the contents are followed; a reference back to this slot would otherwise
        // recurse until the depth limit.
        mState[slot] = State::InProgress;
        ++mDepth;
        std::optional<QVariant> value = DecodeObject(mObjects.at(index), index);
        --mDepth;
        // If something inside has already given a reason, this one is dropped; it shows only when
        // nothing did. The slot stays InProgress, which has no effect because mFailed turns away
        // later calls.
        if (!value || mFailed) {
            Fail(QStringLiteral("object %1 cannot be read").arg(index));
            return std::nullopt;
        }
        mState[slot] = State::Done;
        mDecoded[slot] = *value;
        return value;
    }

    std::optional<QVariant> DecodeObject(const QVariant& object, qlonglong index)
    {
        if (object.metaType().id() == QMetaType::QString) {
            // Only slot 0 can be the null marker. The same text in another slot is an ordinary
            // string, and the archiver stores it that way.
            if (index == 0 && object.toString() == kNull)
                return QVariant();
            return object;
        }
        if (IsScalar(object))
            return object;
        if (object.metaType().id() != QMetaType::QVariantMap) {
            Fail(QStringLiteral("object %1 is neither a value nor a coded object").arg(index));
            return std::nullopt;
        }
        const QVariantMap fields = object.toMap();
        std::optional<QString> className = ClassName(fields.value(kClassKey));
        if (!className)
            return std::nullopt;

        if (*className == u"NSDictionary" || *className == u"NSMutableDictionary") {
            const QVariant keys = fields.value(kKeysKey);
            const QVariant values = fields.value(kObjectsKey);
            // The lengths must agree before the loop below indexes both lists with one counter.
            if (keys.metaType().id() != QMetaType::QVariantList ||
                values.metaType().id() != QMetaType::QVariantList ||
                keys.toList().size() != values.toList().size()) {
                Fail(QStringLiteral("a dictionary without matching keys and objects"));
                return std::nullopt;
            }
            const QVariantList keyList = keys.toList();
            const QVariantList valueList = values.toList();
            QVariantMap map;
            for (qsizetype i = 0; i < keyList.size(); ++i) {
                std::optional<QVariant> key = DecodeReference(keyList.at(i));
                if (!key)
                    return std::nullopt;
                // The result is a QVariantMap, whose keys can only be strings.
                if (key->metaType().id() != QMetaType::QString) {
                    Fail(QStringLiteral("a dictionary key that is not a string"));
                    return std::nullopt;
                }
                std::optional<QVariant> value = DecodeReference(valueList.at(i));
                if (!value)
                    return std::nullopt;
                // If a key occurs twice, the later value replaces the earlier one. A null value
                // stays in the map as an invalid QVariant.
                map.insert(key->toString(), *value);
            }
            return QVariant(map);
        }
        if (*className == u"NSArray" || *className == u"NSMutableArray") {
            const QVariant values = fields.value(kObjectsKey);
            if (values.metaType().id() != QMetaType::QVariantList) {
                Fail(QStringLiteral("an array without its objects"));
                return std::nullopt;
            }
            QVariantList list;
            for (const QVariant& reference : values.toList()) {
                std::optional<QVariant> value = DecodeReference(reference);
                if (!value)
                    return std::nullopt;
                list.append(*value);
            }
            return QVariant(list);
        }
        // Archiver stores strings bare, but the object form is read too. Its text stands directly
        // in the object, not behind a UID.
        if (*className == u"NSString" || *className == u"NSMutableString") {
            const QVariant text = fields.value(kStringKey);
            if (text.metaType().id() != QMetaType::QString) {
                Fail(QStringLiteral("a string object without its text"));
                return std::nullopt;
            }
            return text;
        }
        // The name comes from the archive, so only registered classes are decoded; an unknown one
        // refuses the whole archive.
        std::optional<NSKeyedCodingClass> codingClass = ClassNamed(*className);
        if (!codingClass) {
            Fail(QStringLiteral("class %1 is not one the archive may hold").arg(*className));
            return std::nullopt;
        }
        // decode asks for its fields through decodeObjectForKey, which can reach another coded
        // object and land here again. The outer fields are put back so that the outer class goes
        // on reading its own.
        const QVariantMap* outer = mFields;
        mFields = &fields;
        QVariant value = codingClass->decode(*this);
        mFields = outer;
        // An invalid value is how a class reports refusal, so it cannot be used as a decoded
        // result. The mFailed test catches a class that returned a value although one of its
        // fields was refused.
        if (!value.isValid() || mFailed) {
            Fail(QStringLiteral("a %1 that does not decode").arg(*className));
            return std::nullopt;
        }
        return value;
    }

    // The class name of a "$class" reference: a UID of a dictionary with a string "$classname".
    std::optional<QString> ClassName(const QVariant& reference)
    {
        const qlonglong index = UIDIndex(reference);
        // Index 0 is the null slot and -1 means the value was no UID, so neither can name a class.
        if (index <= 0 || index >= mObjects.size()) {
            Fail(QStringLiteral("a coded object without a valid class reference"));
            return std::nullopt;
        }
        const QVariant entry = mObjects.at(index);
        // toMap gives an empty map for anything but a dictionary, so taking the name before the
        // type tests does no harm.
        const QVariant name = entry.toMap().value(QStringLiteral("$classname"));
        if (entry.metaType().id() != QMetaType::QVariantMap ||
            name.metaType().id() != QMetaType::QString) {
            Fail(QStringLiteral("a class reference to something that is not a class"));
            return std::nullopt;
        }
        return name.toString();
    }

    // A reference, not a copy: the caller's list must outlive the Unarchiver. Indexes into it also
    // index mState and mDecoded.
    const QVariantList& mObjects;
    QString* mError;
    NSKeyedUnarchiverLimits mLimits;
    mutable bool mFailed = false;
    std::vector<State> mState;
    // An entry is meaningful only once its state is Done.
    std::vector<QVariant> mDecoded;
    const QVariantMap* mFields = nullptr;
    int mDepth = 0;
};

} // namespace

void NSKeyedArchiverRegisterClass(const NSKeyedCodingClass& codingClass)
{
    const std::lock_guard lock(sClassesMutex);
    // Registering a name again replaces the earlier entry.
    ClassesByName().insert(codingClass.className, codingClass);
}

namespace NSKeyedArchiver {

std::optional<QByteArray> archivedDataWithRootObject(const QVariant& root, const QString& key,
                                                     QString* error)
{
    // Each call has its own Archiver, so indexes and shared strings do not carry over between
    // archives.
    Archiver archiver(error);
    return archiver.Archive(root, key);
}

} // namespace NSKeyedArchiver

namespace NSKeyedUnarchiver {

std::optional<QVariant> unarchiveObjectWithData(const QByteArray& data, const QString& key,
                                                QString* error,
                                                const NSKeyedUnarchiverLimits& limits)
{
    // A local string receives the reader's message, so the caller's error is written only on
    // failure.
    QString plistError;
    std::optional<QVariant> plist =
        NSPropertyListSerialization::propertyListWithData(data, &plistError, limits.plist);
    if (!plist) {
        if (error)
            *error = plistError;
        return std::nullopt;
    }
    const auto refuse = [&](const QString& why) -> std::optional<QVariant> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (plist->metaType().id() != QMetaType::QVariantMap)
        return refuse(QStringLiteral("the property list is not a keyed archive"));
    const QVariantMap archive = plist->toMap();
    const QVariant archiver = archive.value(QStringLiteral("$archiver"));
    const QVariant objects = archive.value(QStringLiteral("$objects"));
    const QVariant top = archive.value(QStringLiteral("$top"));
    // Types are checked along with values, since toList and toMap would quietly turn a wrong type
    // into an empty container.
    if (archiver.metaType().id() != QMetaType::QString ||
        archiver.toString() != u"NSKeyedArchiver" ||
        objects.metaType().id() != QMetaType::QVariantList ||
        top.metaType().id() != QMetaType::QVariantMap)
        return refuse(QStringLiteral("the property list is not a keyed archive"));

    const QVariantList objectList = objects.toList();
    const QVariantMap topMap = top.toMap();
    const auto rootIt = topMap.constFind(key);
    // A missing key is not an error: the result is set but holds an invalid QVariant, the same as
    // for a stored null. Callers that need an object must test for that.
    if (rootIt == topMap.constEnd())
        return QVariant();
    Unarchiver unarchiver(objectList, error, limits);
    std::optional<QVariant> root = unarchiver.DecodeReference(*rootIt);
    // The Unarchiver writes to the same error string, so the reason is already there and refuse is
    // not needed.
    if (!root || unarchiver.Failed())
        return std::nullopt;
    return root;
}

} // namespace NSKeyedUnarchiver
