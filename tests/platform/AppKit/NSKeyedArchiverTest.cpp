/*
 * Drives the keyed archiver and unarchiver with full round trips and with archives assembled by
 * hand. A small coded class is registered before the tests run, so its objects can travel as
 * variants inside dictionaries. The handmade archives fill the object table with plain property
 * list values and link them by UID, which allows references and shapes that an encoder would not
 * produce. A refused archive must give an empty optional and an error text, whereas a key that is
 * absent gives a present but invalid variant.
 */
#include "AppKit/NSKeyedArchiver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A coded class of the test's own: two strings and a number.
struct Sample {
    QString name;
    QString note;
    qlonglong count = 0;

    void encodeWithCoder(NSCoder& coder) const
    {
        coder.encodeObject(name, QStringLiteral("sample_name"));
        // A null note goes out as an invalid variant, not as an empty string.
        coder.encodeObject(note.isNull() ? QVariant() : QVariant(note),
                           QStringLiteral("sample_note"));
        coder.encodeObject(count, QStringLiteral("sample_count"));
    }
    static std::optional<Sample> initWithCoder(const NSCoder& coder)
    {
        Sample sample;
        const QVariant name = coder.decodeObjectForKey(QStringLiteral("sample_name"));
        // The type is tested before the conversion because QVariant would turn the number 12 into
        // the string "12" and let it pass as a name. The error text and the empty result together
        // make the whole decoding fail, as the case "coded object refused by its class" expects.
        if (name.metaType().id() != QMetaType::QString) {
            coder.failWithError(QStringLiteral("sample_name is not a string"));
            return std::nullopt;
        }
        sample.name = name.toString();
        // An invalid variant converts to a null string here and to 0 for the count, so an object
        // without these two fields still decodes. Only the name is required.
        sample.note = coder.decodeObjectForKey(QStringLiteral("sample_note")).toString();
        sample.count = coder.decodeObjectForKey(QStringLiteral("sample_count")).toLongLong();
        return sample;
    }
    // Qt treats a null and an empty QString as equal, so this comparison does not tell a missing
    // note from an empty one.
    friend bool operator==(const Sample& a, const Sample& b)
    {
        return a.name == b.name && a.note == b.note && a.count == b.count;
    }
};

} // namespace

// Qt needs this declaration at global scope and ahead of the first use of Sample in a QVariant,
// which is why the unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(Sample)

namespace {

class NSKeyedArchiverTest : public ::testing::Test {
protected:
    // Runs once, before the first test of this fixture. The archiver and unarchiver know Sample
    // only through this registration, so tests that use the class must belong to the fixture.
    static void SetUpTestSuite() { NSKeyedArchiverRegisterClass<Sample>(QStringLiteral("Sample")); }
};

std::optional<QVariant> Unarchive(const QByteArray& data, const QString& key, QString* error)
{
    return NSKeyedUnarchiver::unarchiveObjectWithData(data, key, error);
}

// Builds a reference to an entry of "$objects" in the form it has in an XML property list: a
// dictionary with the one key CF$UID.
QVariant UID(qlonglong index)
{
    return QVariantMap{{QStringLiteral("CF$UID"), index}};
}

// An archive written by hand: `objects` after "$null", the root under "root" at `rootUID`.
QByteArray HandArchive(const QVariantList& objects, const QVariant& rootUID = UID(1))
{
    // "$null" takes position 0, so the first entry of `objects` is UID 1, which is also the
    // default root.
    QVariantList all{QStringLiteral("$null")};
    all += objects;
    const QVariantMap archive{
        {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
        {QStringLiteral("$version"), 100000},
        {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), rootUID}}},
        {QStringLiteral("$objects"), all},
    };
    return *NSPropertyListSerialization::dataWithPropertyList(archive);
}

// Makes the table entry that a "$class" reference must lead to: the class name and the chain of
// classes up to NSObject.
QVariantMap ClassEntry(const QString& name)
{
    return {{QStringLiteral("$classname"), name},
            {QStringLiteral("$classes"), QStringList{name, QStringLiteral("NSObject")}}};
}

TEST_F(NSKeyedArchiverTest, DictionariesArraysStringsAndCodedObjectsComeBackEqual)
{
    // The name holds an accented letter and a character beyond 16 bits, which QString stores as
    // two units. The note holds a carriage return and line feed; XML parsers reduce a raw pair to
    // one line feed, so it comes back equal only if the writer escapes the return.
    const Sample full{QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x8E\xA8"), QStringLiteral("a\r\nb"),
                      7};
    const Sample noNote{QStringLiteral("bare"), QString(), -1};
    const QVariantMap root{
        {QStringLiteral("full"), QVariant::fromValue(full)},
        {QStringLiteral("no note"), QVariant::fromValue(noNote)},
        {QStringLiteral("shared"), QStringLiteral("bare")}, // the same string as noNote.name
        {QStringLiteral("list"),
         QVariantList{QStringLiteral("x"), 2.5, true, QByteArray("\x01\x02", 2), QVariantList()}},
        {QStringLiteral("inner"), QVariantMap{{QStringLiteral("deeper"), QVariantMap()}}},
        {QStringLiteral("empty"), QString(QLatin1String(""))},
    };
    QString error;
    const std::optional<QByteArray> data =
        NSKeyedArchiver::archivedDataWithRootObject(root, QStringLiteral("the key"), &error);
    ASSERT_TRUE(data) << error.toStdString();
    // These three texts show that the output is an XML property list, that references are written
    // as CF$UID dictionaries, and that the coded object is stored under its registered name.
    EXPECT_TRUE(data->contains("<string>NSKeyedArchiver</string>"));
    EXPECT_TRUE(data->contains("<key>CF$UID</key>"));
    EXPECT_TRUE(data->contains("<string>Sample</string>"));

    const std::optional<QVariant> back = Unarchive(*data, QStringLiteral("the key"), &error);
    ASSERT_TRUE(back) << error.toStdString();
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.value(QStringLiteral("full")).value<Sample>(), full);
    EXPECT_EQ(map.value(QStringLiteral("no note")).value<Sample>(), noNote);
    EXPECT_EQ(map.value(QStringLiteral("shared")), root.value(QStringLiteral("shared")));
    EXPECT_EQ(map.value(QStringLiteral("list")), root.value(QStringLiteral("list")));
    EXPECT_EQ(map.value(QStringLiteral("inner")), root.value(QStringLiteral("inner")));
    // Compared as strings, because QString() equals both a null and an empty string; either form
    // may come back.
    EXPECT_EQ(map.value(QStringLiteral("empty")).toString(), QString());

    // Another key of the same archive holds nothing: no error, no object.
    const std::optional<QVariant> other = Unarchive(*data, QStringLiteral("other"), &error);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isValid());

    // An empty dictionary is an object too.
    const std::optional<QByteArray> empty =
        NSKeyedArchiver::archivedDataWithRootObject(QVariantMap(), QStringLiteral("k"));
    ASSERT_TRUE(empty);
    const std::optional<QVariant> emptyBack = Unarchive(*empty, QStringLiteral("k"), &error);
    ASSERT_TRUE(emptyBack);
    // The type is checked as well as the emptiness, since toMap() on an invalid variant would also
    // give an empty map.
    EXPECT_EQ(emptyBack->metaType().id(), QMetaType::QVariantMap);
    EXPECT_TRUE(emptyBack->toMap().isEmpty());
}

TEST_F(NSKeyedArchiverTest, RefusesDamagedArchives)
{
    // In the dictionary cases below, the table holds the dictionary at 1, its class entry at 2
    // and, where there is one, the key at 3. The order of the arguments to HandArchive must match
    // these numbers.
    const QVariant dictClass = UID(2);
    // The only value is UID 1, the dictionary itself, so following the reference would never end.
    const QVariantMap selfDict{{QStringLiteral("$class"), dictClass},
                               {QStringLiteral("NS.keys"), QVariantList{UID(3)}},
                               {QStringLiteral("NS.objects"), QVariantList{UID(1)}}};
    // The table built for this one has four entries, 0 to 3, so 99 points far past its end.
    const QVariantMap farDict{{QStringLiteral("$class"), dictClass},
                              {QStringLiteral("NS.keys"), QVariantList{UID(3)}},
                              {QStringLiteral("NS.objects"), QVariantList{UID(99)}}};
    // Entry 3 is the number 12 in the table used below, and it serves as both key and value; only
    // its use as a key is wrong.
    const QVariantMap numberKey{{QStringLiteral("$class"), dictClass},
                                {QStringLiteral("NS.keys"), QVariantList{UID(3)}},
                                {QStringLiteral("NS.objects"), QVariantList{UID(3)}}};
    const QVariantMap unevenDict{{QStringLiteral("$class"), dictClass},
                                 {QStringLiteral("NS.keys"), QVariantList{UID(3)}},
                                 {QStringLiteral("NS.objects"), QVariantList{}}};
    const QVariantMap keysNotArray{{QStringLiteral("$class"), dictClass},
                                   {QStringLiteral("NS.keys"), QStringLiteral("k")},
                                   {QStringLiteral("NS.objects"), QVariantList{}}};
    const QVariantMap classIsString{{QStringLiteral("$class"), UID(3)},
                                    {QStringLiteral("NS.objects"), QVariantList{}}};
    const QVariantMap sampleWithNumberName{
        {QStringLiteral("$class"), dictClass},
        {QStringLiteral("sample_name"), UID(3)},
    };
    const QVariant dictEntry = ClassEntry(QStringLiteral("NSDictionary"));
    const QVariant sampleEntry = ClassEntry(QStringLiteral("Sample"));
    // The entry is well formed, so the refusal has to come from the class name, which this test
    // has not registered.
    const QVariant evilEntry = ClassEntry(QStringLiteral("NSTask"));
    // An empty dictionary in the same handmade form as the damaged ones. It is cut short for the
    // first case and decoded whole at the end of the test.
    const QByteArray good =
        HandArchive({QVariantMap{{QStringLiteral("$class"), dictClass},
                                 {QStringLiteral("NS.keys"), QVariantList{}},
                                 {QStringLiteral("NS.objects"), QVariantList{}}},
                     dictEntry});
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case must fail on its own account. The root UID 5 meets a table of two entries; the
    // class reference to an object points back at the object itself, which has no "$classname";
    // and the bare array lacks the dictionary with "$class" and "NS.objects" that an archived
    // array needs.
    const Case cases[] = {
        {"truncated", good.left(good.size() - 20)},
        {"not a plist", QByteArray("<html><body>maintenance</body></html>")},
        {"plist but no archive", *NSPropertyListSerialization::dataWithPropertyList(
                                     QVariantMap{{QStringLiteral("root"), 1}})},
        {"cycle", HandArchive({selfDict, dictEntry, QStringLiteral("k")})},
        {"out-of-range UID", HandArchive({farDict, dictEntry, QStringLiteral("k")})},
        {"root UID out of range", HandArchive({QStringLiteral("x")}, UID(5))},
        {"negative UID", HandArchive({QStringLiteral("x")}, UID(-1))},
        {"root not a UID", HandArchive({QStringLiteral("x")}, QStringLiteral("x"))},
        {"key not a string", HandArchive({numberKey, dictEntry, 12})},
        {"keys and objects differ", HandArchive({unevenDict, dictEntry, QStringLiteral("k")})},
        {"keys not an array", HandArchive({keysNotArray, dictEntry})},
        {"class reference to a string",
         HandArchive({classIsString, dictEntry, QStringLiteral("k")})},
        {"class reference to an object",
         HandArchive({QVariantMap{{QStringLiteral("$class"), UID(1)}}})},
        {"unknown class",
         HandArchive({QVariantMap{{QStringLiteral("$class"), UID(2)}}, evilEntry})},
        {"coded object of the wrong type",
         HandArchive({QVariantMap{{QStringLiteral("$class"), UID(2)},
                                  {QStringLiteral("sample_name"), UID(3)}},
                      sampleEntry, QVariantList{}})},
        {"coded object refused by its class",
         HandArchive({QVariantMap{{QStringLiteral("$class"), UID(2)},
                                  {QStringLiteral("sample_name"), UID(3)}},
                      sampleEntry, 12})},
        {"bare array object", HandArchive({QVariantList{UID(0)}})},
        {"dictionary class inside a sample", HandArchive({sampleWithNumberName, sampleEntry})},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that the text of an earlier failure cannot satisfy the
        // check below.
        QString error;
        EXPECT_FALSE(Unarchive(c.bytes, QStringLiteral("root"), &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    QString error;
    // The control: the intact archive decodes, so the refusals above do not come from the way
    // HandArchive builds its data.
    EXPECT_TRUE(Unarchive(good, QStringLiteral("root"), &error)) << error.toStdString();
}

TEST_F(NSKeyedArchiverTest, DeepChainsAreRefusedAndSharedObjectsDecodeOnce)
{
    // 20,000 arrays, each holding the next: refused at the object depth limit.
    constexpr int kDeep = 20000;
    QVariantList chain;
    for (int i = 1; i <= kDeep; ++i) {
        // The class entry is put in front of the arrays afterwards and takes UID 1. Array i
        // therefore becomes UID i + 1 and its successor UID i + 2; the last array is empty and
        // ends the chain.
        const QVariantList next = i < kDeep ? QVariantList{UID(i + 2)} : QVariantList{};
        chain.append(
            QVariantMap{{QStringLiteral("$class"), UID(1)}, {QStringLiteral("NS.objects"), next}});
    }
    chain.prepend(ClassEntry(QStringLiteral("NSArray")));
    QString error;
    // Passed as constructed, so the test holds for the default limits. If the default depth were
    // raised above 20,000, the chain would have to grow with it.
    NSKeyedUnarchiverLimits limits;
    EXPECT_FALSE(NSKeyedUnarchiver::unarchiveObjectWithData(
        HandArchive(chain, UID(2)), QStringLiteral("root"), &error, limits));
    // Looks for the wording of the depth error, because a refusal for another reason, such as a
    // wrong UID in the chain, would otherwise pass unnoticed.
    EXPECT_TRUE(error.contains(QStringLiteral("deeper"))) << error.toStdString();

    // 60 levels, each array holding the next one twice: 2^60 paths, 60 objects.
    QVariantList shared{ClassEntry(QStringLiteral("NSArray"))};
    // The class entry is already in the list here, so array i is UID i + 2 and both of its
    // references go to UID i + 3.
    for (int i = 0; i < 60; ++i) {
        const QVariantList next =
            i < 59 ? QVariantList{UID(i + 3), UID(i + 3)} : QVariantList{QStringLiteral("leaf")};
        shared.append(
            QVariantMap{{QStringLiteral("$class"), UID(1)}, {QStringLiteral("NS.objects"), next}});
    }
    // The leaf string is stored inline for brevity: arrays hold UIDs only, so use a UID to it.
    shared.last() =
        QVariantMap{{QStringLiteral("$class"), UID(1)},
                    {QStringLiteral("NS.objects"), QVariantList{UID(shared.size() + 1)}}};
    // The list holds the class entry and 60 arrays, 61 in all, and "$null" comes before them. The
    // leaf thus becomes UID 62, which is the size() + 1 given to the last array just above.
    // Nothing may be appended in between.
    shared.append(QStringLiteral("leaf"));
    const auto start = std::chrono::steady_clock::now();
    const std::optional<QVariant> value = NSKeyedUnarchiver::unarchiveObjectWithData(
        HandArchive(shared, UID(2)), QStringLiteral("root"), &error);
    ASSERT_TRUE(value) << error.toStdString();
    // Decoding an object anew for each reference would mean walking 2^60 paths, which would never
    // finish. Staying within two seconds, with the building of the archive included, shows that an
    // object decoded once is reused.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace
