/*
 * Keeps values in a QSettings INI file and moves large byte arrays to files of their own, leaving
 * a marker string under the key. The typed getters call objectForKey, which holds mMutex only
 * while it fetches the value, and then interpret their own copy. The typed setters all end in
 * setObject, which turns numbers into text before storing them. A data file that is no longer
 * named is queued in mUnusedFiles, and synchronize deletes it after the INI file has been written.
 */
#include "AppKit/NSUserDefaults.h"

#include "CoreFoundation/PlatformLog.h"
#include "QuickTime/SaturatingCast.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

namespace {

const QString kDataFileMarkerStart = QStringLiteral("@DataFile(");

std::unique_ptr<NSUserDefaults> sStandard;
std::mutex sStandardMutex;

QString ConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is ignored, as the XDG base directory rules ask.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return qEnvironmentVariable("HOME") + QStringLiteral("/.config");
}

bool IsNumberType(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text that is exactly one number, read locale-free. Whole numbers keep their integer value.
struct ParsedNumber {
    // Set for whole numbers too, so callers that want a double need not look at isInteger.
    double value = 0;
    // Meaningful only when isInteger is true: parsing "2.75" leaves 2 here from the first attempt.
    long long integer = 0;
    bool isInteger = false;
};

std::optional<ParsedNumber> ParseNumber(const QString& text)
{
    const std::string bytes = text.toStdString();
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    if (first == last)
        return std::nullopt;
    ParsedNumber number;
    // Tried as an integer first, and the whole text must be used up. "12" ends here; "2.75" stops
    // at the point and is read again as a double, as is a whole number too large for long long.
    // "12 kg", " 12" and "+3" fail both ways, since from_chars skips neither spaces nor a plus
    // sign.
    auto [end, error] = std::from_chars(first, last, number.integer);
    if (error == std::errc() && end == last) {
        number.isInteger = true;
        number.value = static_cast<double>(number.integer);
        return number;
    }
    auto [doubleEnd, doubleError] =
        std::from_chars(first, last, number.value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which must not count as numbers here.
    if (doubleError != std::errc() || doubleEnd != last || !std::isfinite(number.value))
        return std::nullopt;
    return number;
}

// The number a stored value stands for: a number, or text that is one.
std::optional<ParsedNumber> NumberOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    if (IsNumberType(value.metaType())) {
        ParsedNumber number;
        if (value.metaType().id() == QMetaType::Double ||
            value.metaType().id() == QMetaType::Float) {
            number.value = value.toDouble();
            if (!std::isfinite(number.value))
                return std::nullopt;
        } else {
            number.isInteger = true;
            number.integer = value.toLongLong();
            number.value = static_cast<double>(number.integer);
        }
        return number;
    }
    if (value.metaType().id() == QMetaType::QString)
        return ParseNumber(value.toString());
    return std::nullopt;
}

template <class T>
QString NumberText(T value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same value.
    // The longest double takes 24 characters, so the buffer has room.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer));
}

// The value as it goes into the INI file: numbers become their locale-free text.
QVariant StoredForm(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Float:
        // Formatted as a float on purpose: widened to double first, 0.1f would be stored as
        // 0.10000000149011612 instead of 0.1.
        return NumberText(value.toFloat());
    case QMetaType::Double:
        return NumberText(value.toDouble());
    default:
        break;
    }
    if (IsNumberType(value.metaType()))
        return NumberText(value.toLongLong());
    return value;
}

} // namespace

NSUserDefaults* NSUserDefaults::standardUserDefaults()
{
    // Held over both the test and the creation, so two threads asking first still share one
    // object.
    std::lock_guard<std::mutex> lock(sStandardMutex);
    if (sStandard == nullptr)
        sStandard = std::make_unique<NSUserDefaults>(defaultIniPath(), defaultDataFolder());
    return sStandard.get();
}

void NSUserDefaults::resetStandardUserDefaults()
{
    std::lock_guard<std::mutex> lock(sStandardMutex);
    if (sStandard != nullptr)
        sStandard->synchronize();
    // Pointers handed out by standardUserDefaults are dangling from here on, so callers must ask
    // again after a reset.
    sStandard.reset();
}

QString NSUserDefaults::defaultIniPath()
{
    return ConfigHome() + QStringLiteral("/Corvane/Tessamo.conf");
}

QString NSUserDefaults::defaultDataFolder()
{
    return ConfigHome() + QStringLiteral("/Corvane/Tessamo");
}

NSUserDefaults::NSUserDefaults(const QString& iniPath, const QString& dataFolder)
    : mSettings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)), mDataFolder(dataFolder)
{
    if (mSettings->status() != QSettings::NoError)
        PlatformLog("NSUserDefaults: %s cannot be read; starting from empty defaults\n",
                    qPrintable(iniPath));
}

NSUserDefaults::~NSUserDefaults()
{
    // QSettings would write its pending changes by itself when destroyed, but the queued data
    // files are deleted only by synchronize.
    synchronize();
}

QString NSUserDefaults::iniPath() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSettings->fileName();
}

QString NSUserDefaults::DataFileName(const QString& key)
{
    // Encoding the key keeps a grouped key in one plain file name: "feeds/top" becomes
    // "feeds%2Ftop.data". A bare '/' would make MarkedFileName reject the name when it is read
    // back.
    return QString::fromLatin1(QUrl::toPercentEncoding(key)) + QStringLiteral(".data");
}

QString NSUserDefaults::DataFilePath(const QString& fileName) const
{
    return mDataFolder + QLatin1Char('/') + fileName;
}

QString NSUserDefaults::MarkedFileName(const QVariant& stored)
{
    if (stored.metaType().id() != QMetaType::QString)
        return QString();
    const QString text = stored.toString();
    if (!text.startsWith(kDataFileMarkerStart) || !text.endsWith(QLatin1Char(')')))
        return QString();
    // Cuts off the marker start and the closing parenthesis: "@DataFile(a.data)" has 17
    // characters, of which 10 are the start, so 17 - 10 - 1 = 6 remain, "a.data".
    const QString name =
        text.mid(kDataFileMarkerStart.size(), text.size() - kDataFileMarkerStart.size() - 1);
    // Only a plain file name inside the data folder: a hand-edited marker cannot point elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return QString();
    return name;
}

// The caller must hold mMutex. The mutex is not recursive, so this must not call a method that
// locks it again.
QVariant NSUserDefaults::ValueLocked(const QString& key) const
{
    if (key.isEmpty())
        return QVariant();
    const QVariant stored = mSettings->value(key);
    // A registered default is returned as it was given, without StoredForm or the marker check.
    // That is why the getters handle real number types as well as text.
    if (!stored.isValid())
        return mRegistered.value(key);
    const QString fileName = MarkedFileName(stored);
    if (fileName.isEmpty())
        return stored;
    QFile file(DataFilePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        PlatformLog("NSUserDefaults: the data of \"%s\" cannot be read from %s\n", qPrintable(key),
                    qPrintable(file.fileName()));
        // The key does hold a value, so the registered default does not step in for an unreadable
        // file.
        return QVariant();
    }
    return file.readAll();
}

QVariant NSUserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValueLocked(key);
}

QString NSUserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    // Set numbers are already text, so this serves registered defaults: a registered 5 gives "5"
    // and true gives "true".
    if (IsNumberType(value.metaType()))
        return StoredForm(value).toString();
    return QString();
}

NSInteger NSUserDefaults::integerForKey(const QString& key) const
{
    const std::optional<ParsedNumber> number = NumberOf(objectForKey(key));
    if (!number)
        return 0;
    // Whole numbers stay clear of double, which is exact only up to 2^53: 9007199254740993 would
    // come back as 9007199254740992. The comparisons clamp values that NSInteger cannot hold.
    if (number->isInteger) {
        if (number->integer < std::numeric_limits<NSInteger>::min())
            return std::numeric_limits<NSInteger>::min();
        if (number->integer > std::numeric_limits<NSInteger>::max())
            return std::numeric_limits<NSInteger>::max();
        return static_cast<NSInteger>(number->integer);
    }
    return SaturatingCast<NSInteger>(number->value);
}

double NSUserDefaults::doubleForKey(const QString& key) const
{
    const std::optional<ParsedNumber> number = NumberOf(objectForKey(key));
    return number ? number->value : 0.0;
}

float NSUserDefaults::floatForKey(const QString& key) const
{
    return static_cast<float>(doubleForKey(key));
}

bool NSUserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // setBool stores the words "true" and "false", so words are tried before numbers. Other text
    // falls through to NumberOf: "1" and "0.5" are true, while "0" and "maybe" are false.
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const std::optional<ParsedNumber> number = NumberOf(value);
    return number && number->value != 0;
}

QByteArray NSUserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList NSUserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QVariantList)
        return value.toList();
    // QSettings hands a list of plain strings back as a QStringList, so an array written as a
    // QVariantList may return with this type.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toList();
    return QVariantList();
}

QVariantMap NSUserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void NSUserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (key.isEmpty()) {
        PlatformLog("NSUserDefaults: a value without a key is not stored\n");
        return;
    }
    if (!value.isValid()) {
        // Called before the lock is taken, because removeObjectForKey locks the same mutex.
        removeObjectForKey(key);
        return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // Read before the key is overwritten, since the marker is the only record of which file the
    // old value used.
    const QString oldFile = MarkedFileName(mSettings->value(key));
    // The limit itself still fits in the INI file: 65536 bytes stay there and 65537 go to a file.
    const bool large = value.metaType().id() == QMetaType::QByteArray &&
                       value.toByteArray().size() > kLargeDataBytes;
    if (large) {
        const QString fileName = DataFileName(key);
        const QString path = DataFilePath(fileName);
        QSaveFile file(path);
        const QByteArray bytes = value.toByteArray();
        // QSaveFile writes to a temporary file and replaces the real one only in commit, so a
        // failure at any of these steps leaves the old data whole. The marker is set only
        // afterwards and so never names a file that was not written.
        const bool written = QDir().mkpath(mDataFolder) && file.open(QIODevice::WriteOnly) &&
                             file.write(bytes) == bytes.size() && file.commit();
        if (!written) {
            PlatformLog("NSUserDefaults: the data of \"%s\" cannot be written to %s (%s); the "
                        "old value is kept\n",
                        qPrintable(key), qPrintable(path), qPrintable(file.errorString()));
            return;
        }
        mSettings->setValue(key, QString(kDataFileMarkerStart + fileName + QLatin1Char(')')));
        // The same key may have gone from large to small and back to large since the last
        // synchronize. Its file name is then still queued, and without this line the next
        // synchronize would delete the data just written.
        mUnusedFiles.remove(fileName);
        // A large value replacing another under the same key normally reuses the file name, and
        // that file is in use again. Only a marker that named some other file leaves one behind.
        if (!oldFile.isEmpty() && oldFile != fileName)
            mUnusedFiles.insert(oldFile);
        return;
    }
    mSettings->setValue(key, StoredForm(value));
    if (!oldFile.isEmpty())
        mUnusedFiles.insert(oldFile);
}

void NSUserDefaults::setInteger(NSInteger value, const QString& key)
{
    setObject(QVariant(value), key);
}

void NSUserDefaults::setFloat(float value, const QString& key)
{
    setObject(QVariant(value), key);
}

void NSUserDefaults::setDouble(double value, const QString& key)
{
    setObject(QVariant(value), key);
}

void NSUserDefaults::setBool(bool value, const QString& key)
{
    setObject(QVariant(value), key);
}

void NSUserDefaults::removeObjectForKey(const QString& key)
{
    if (key.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    // The marker must be read before the key goes, or its data file could no longer be found for
    // deletion.
    const QString oldFile = MarkedFileName(mSettings->value(key));
    mSettings->remove(key);
    if (!oldFile.isEmpty())
        mUnusedFiles.insert(oldFile);
}

void NSUserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Merges into what is registered: a later call replaces the same keys and keeps the others.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        mRegistered.insert(it.key(), it.value());
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSettings->sync();
    // On failure the queue is left as it is, because the INI file on disk may still name those
    // files; a later successful call deletes them.
    if (mSettings->status() != QSettings::NoError) {
        PlatformLog("NSUserDefaults: %s cannot be written\n", qPrintable(mSettings->fileName()));
        return false;
    }
    // Data files no key names any more go only once the INI file on disk has stopped naming them.
    for (const QString& fileName : std::as_const(mUnusedFiles))
        QFile::remove(DataFilePath(fileName));
    mUnusedFiles.clear();
    return true;
}
