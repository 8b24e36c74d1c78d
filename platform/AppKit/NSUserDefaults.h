// The user defaults: one QSettings INI file, ${XDG_CONFIG_HOME:-~/.config}/Corvane/Tessamo.conf.
//
// Values are Foundation values (QVariant): numbers, strings (QString), data (QByteArray), arrays
// (QVariantList) and dictionaries (QVariantMap). The INI file keeps numbers and strings as text,
// so in a later process a number comes back as its text; the typed getters therefore parse
// strictly, locale-free: what is not a number is absent (0). Data, arrays and dictionaries come
// back with their types.
//
// Data values larger than 64 KiB (the feed caches) are written with QSaveFile to a file of their
// own in ${XDG_CONFIG_HOME:-~/.config}/Corvane/Tessamo/, named after the key ("<key>.data", with
// characters other than letters, digits, '-', '_', '.' and '~' percent-encoded); the INI keeps
// "@DataFile(<file name>)" under the key. A write that cannot be done completely leaves the old
// value in place and is logged. Start-up reads only the INI; the files are read on request.
//
// Keys may hold any character but must not be empty (an empty key is refused); '/' groups keys
// in the INI file as QSettings does. Values set are visible at once to every reader in the
// process and reach the file at the next synchronize (or when the event loop next runs, or at
// exit).
//
// Every entry point may be called from any thread (one lock guards the settings).
#pragma once

#include "AppKit/NSGeometry.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

class NSUserDefaults : public QObject {
    Q_OBJECT
public:
    // The shared defaults of the process, made on first use over the file of the environment of
    // that moment. Lives until resetStandardUserDefaults or the end of the process.
    static NSUserDefaults* standardUserDefaults();
    // Synchronizes and drops the shared defaults; the next standardUserDefaults reads the file
    // again (for tests that change the environment).
    static void resetStandardUserDefaults();

    // A defaults object over the INI file at `iniPath`, with large data values in `dataFolder`.
    NSUserDefaults(const QString& iniPath, const QString& dataFolder);
    ~NSUserDefaults() override;

    // The INI file and the folder of large data values of the environment: under
    // $XDG_CONFIG_HOME when it is an absolute path, else under $HOME/.config.
    static QString defaultIniPath();
    static QString defaultDataFolder();
    QString iniPath() const;

    // The value under `key` as stored (a large data value read from its file), else the
    // registered default, else an invalid QVariant. A data file that cannot be read is logged and
    // reads as absent.
    QVariant objectForKey(const QString& key) const;
    // A string, or a number as its text; a null QString for anything else or when absent.
    QString stringForKey(const QString& key) const;
    // A number, or text that is a whole decimal number ("12", "-3"), or a decimal fraction
    // ("2.75", truncated toward zero and saturated); 0 otherwise.
    NSInteger integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // A number (non-zero is YES), "true"/"YES" (YES) or "false"/"NO" in any letter case, or a
    // number's text; NO otherwise.
    bool boolForKey(const QString& key) const;
    // Data; a null QByteArray for anything else or when absent.
    QByteArray dataForKey(const QString& key) const;
    // An array; an empty list for anything else.
    QVariantList arrayForKey(const QString& key) const;
    // A dictionary; an empty map for anything else.
    QVariantMap dictionaryForKey(const QString& key) const;

    // Stores the value (an invalid QVariant removes the key). Numbers are stored as their
    // locale-free text. Data above 64 KiB goes to its own file first; when that fails, nothing
    // changes and the call is logged.
    void setObject(const QVariant& value, const QString& key);
    void setInteger(NSInteger value, const QString& key);
    void setFloat(float value, const QString& key);
    void setDouble(double value, const QString& key);
    void setBool(bool value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Values answered for keys that hold nothing (the registration domain); not written to disk.
    void registerDefaults(const QVariantMap& defaults);

    // Writes pending changes to the INI file; false (logged) when it cannot be written or read.
    bool synchronize();

    // Larger data values than this many bytes get a file of their own.
    static constexpr qsizetype kLargeDataBytes = 64 * 1024;

private:
    QVariant ValueLocked(const QString& key) const;
    QString DataFilePath(const QString& fileName) const;
    static QString DataFileName(const QString& key);
    // The data file named by a stored marker, else "".
    static QString MarkedFileName(const QVariant& stored);

    mutable std::mutex mMutex;
    std::unique_ptr<QSettings> mSettings;
    QString mDataFolder;
    QVariantMap mRegistered;
    // Data files of replaced or removed values, deleted at the next successful synchronize.
    QSet<QString> mUnusedFiles;
};
