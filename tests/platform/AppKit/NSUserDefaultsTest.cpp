// User defaults: typed getters that parse strictly, numbers locale-free, keys with ':', large data
// values in files of their own, and everything read back by a fresh QSettings in a new process.
#include "AppKit/NSUserDefaults.h"

#include "DecimalCommaLocale.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Environment variable through which the parent test tells its child process which folder to read.
const char* kChildVariable = "TESSAMO_DEFAULTS_CHILD_FOLDER";

// A 1 MiB value whose every byte depends on its place.
QByteArray MegabyteOfData()
{
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern: byte 0 is 0,
    // but byte 256 is 1793 & 0xFF = 1. A block that is moved or repeated therefore tends to show.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A fresh temporary folder for each test. The members initialise in order and the two paths are
// built from root, so root must stay first.
struct Folder {
    QString root = QString::fromStdString(TessamoTest::MakeTempFolder("defaults"));
    QString ini = root + "/Corvane/Tessamo.conf";
    QString data = root + "/Corvane/Tessamo";
};

} // namespace

TEST(NSUserDefaults, LivesInTheConfigHomeOfTheEnvironment)
{
    // The expected paths come from the environment of the test run, which must therefore set this
    // variable to an absolute path.
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(NSUserDefaults::defaultIniPath(), home + "/Corvane/Tessamo.conf");
    EXPECT_EQ(NSUserDefaults::defaultDataFolder(), home + "/Corvane/Tessamo");
    // The environment belongs to the whole process, so the value is put back before the shared
    // defaults below are compared with it.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // A relative path does not count as a config home, so the lookup falls back to .config under
    // HOME.
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(NSUserDefaults::defaultIniPath(),
              qEnvironmentVariable("HOME") + "/.config/Corvane/Tessamo.conf");
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->iniPath(), NSUserDefaults::defaultIniPath());
}

TEST(NSUserDefaults, TypedGettersParseStrictly)
{
    Folder folder;
    NSUserDefaults defaults(folder.ini, folder.data);
    // Each row gives one stored value and what every getter must return for it. Fractions are cut
    // toward zero, so "-2.75" gives -2. "99999999999" does not fit the integer and stops at
    // 2147483647, while the double keeps it. "true" is a true flag but no number. Trailing
    // letters, a leading space or a decimal comma make the whole text count as 0. Bytes are
    // neither number nor string, even when they spell "12".
    const struct {
        QVariant stored;
        NSInteger integer;
        double real;
        bool flag;
        QString string;
    } cases[] = {
        {QVariant(QString("42")), 42, 42.0, true, "42"},
        {QVariant(QString("-3")), -3, -3.0, true, "-3"},
        {QVariant(QString("2.75")), 2, 2.75, true, "2.75"},
        {QVariant(QString("-2.75")), -2, -2.75, true, "-2.75"},
        {QVariant(QString("1e3")), 1000, 1000.0, true, "1e3"},
        {QVariant(QString("12abc")), 0, 0.0, false, "12abc"},
        {QVariant(QString(" 12")), 0, 0.0, false, " 12"},
        {QVariant(QString("2,5")), 0, 0.0, false, "2,5"},
        {QVariant(QString("nan")), 0, 0.0, false, "nan"},
        {QVariant(QString("")), 0, 0.0, false, ""},
        {QVariant(QString("99999999999")), 2147483647, 99999999999.0, true, "99999999999"},
        {QVariant(QString("true")), 0, 0.0, true, "true"},
        {QVariant(QString("NO")), 0, 0.0, false, "NO"},
        {QVariant(7), 7, 7.0, true, "7"},
        {QVariant(0.5), 0, 0.5, true, "0.5"},
        {QVariant(QByteArray("12")), 0, 0.0, false, QString()},
    };
    // Every pass overwrites the same key, so the byte array of the last row is still stored after
    // the loop. The checks on "key" below rely on that.
    for (const auto& c : cases) {
        defaults.setObject(c.stored, "key");
        // Adds the stored value to any failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(defaults.integerForKey("key"), c.integer);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.real);
        EXPECT_FLOAT_EQ(defaults.floatForKey("key"), static_cast<float>(c.real));
        EXPECT_EQ(defaults.boolForKey("key"), c.flag);
        EXPECT_EQ(defaults.stringForKey("key"), c.string);
    }
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_FALSE(defaults.objectForKey("absent").isValid());
    EXPECT_TRUE(defaults.stringForKey("absent").isNull());
    EXPECT_TRUE(defaults.dataForKey("key").size() == 2);
    EXPECT_TRUE(defaults.arrayForKey("key").isEmpty());

    // Registered defaults answer for absent keys only and are not stored.
    defaults.registerDefaults({{"_allowCameraButton", 1}, {"key", 5}});
    EXPECT_EQ(defaults.integerForKey("_allowCameraButton"), 1);
    EXPECT_EQ(defaults.integerForKey("key"), 0); // the stored data wins
    // A stored 0 counts as a value and hides the registered 1. Only removing the key lets the 1
    // answer again.
    defaults.setInteger(0, "_allowCameraButton");
    EXPECT_EQ(defaults.integerForKey("_allowCameraButton"), 0);
    defaults.removeObjectForKey("_allowCameraButton");
    EXPECT_EQ(defaults.integerForKey("_allowCameraButton"), 1);
    // An empty key stores nothing.
    defaults.setObject(QVariant(1), "");
    EXPECT_FALSE(defaults.objectForKey("").isValid());
}

TEST(NSUserDefaults, NumbersAreWrittenLocaleFree)
{
    Folder folder;
    {
        // Covers writing and reading in this block. If the numbers followed the locale, the file
        // would hold 0,033333335.
        TessamoTest::DecimalCommaLocale german;
        NSUserDefaults defaults(folder.ini, folder.data);
        defaults.setFloat(0.033333335f, "interval");
        defaults.setDouble(-2.5, "offset");
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_FLOAT_EQ(defaults.floatForKey("interval"), 0.033333335f);
    }
    // Looks at the raw text, because a getter that made the same locale mistake as the setter
    // would hide it.
    const QString text = QString::fromStdString(TessamoTest::ReadFile(folder.ini.toStdString()));
    EXPECT_TRUE(text.contains("interval=0.033333335")) << text.toStdString();
    EXPECT_TRUE(text.contains("offset=-2.5")) << text.toStdString();
}

TEST(NSUserDefaults, LargeDataLivesBesideTheIniAndSmallDataInside)
{
    Folder folder;
    NSUserDefaults defaults(folder.ini, folder.data);
    const QByteArray large = MegabyteOfData();
    // Exactly at the limit, which still counts as small. Only larger values get a file of their
    // own.
    const QByteArray limit(NSUserDefaults::kLargeDataBytes, 'x');
    defaults.setObject(large, "UserDesigns");
    defaults.setObject(limit, "Small");
    ASSERT_TRUE(defaults.synchronize());
    const QString file = folder.data + "/UserDesigns.data";
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), large.size());
    EXPECT_FALSE(QFileInfo::exists(folder.data + "/Small.data"));
    EXPECT_EQ(defaults.dataForKey("UserDesigns"), large);
    EXPECT_EQ(defaults.dataForKey("Small"), limit);
    // The bound leaves room for the value at the limit and the marker, but not for the megabyte.
    EXPECT_LT(QFileInfo(folder.ini).size(), 2 * NSUserDefaults::kLargeDataBytes);

    // Replaced by a small value: the file goes once the INI stops naming it.
    defaults.setObject(QByteArray("tiny"), "UserDesigns");
    // The new value answers at once, before synchronize(). The old file is checked only after it,
    // when the INI no longer names that file.
    EXPECT_EQ(defaults.dataForKey("UserDesigns"), QByteArray("tiny"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(QFileInfo::exists(file));

    // Removed: the same.
    defaults.setObject(large, "ArchivedDesigns");
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_TRUE(QFileInfo::exists(folder.data + "/ArchivedDesigns.data"));
    defaults.removeObjectForKey("ArchivedDesigns");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(QFileInfo::exists(folder.data + "/ArchivedDesigns.data"));
    EXPECT_TRUE(defaults.dataForKey("ArchivedDesigns").isNull());
}

TEST(NSUserDefaults, AFailedLargeWriteKeepsTheOldValue)
{
    Folder folder;
    NSUserDefaults defaults(folder.ini, folder.data);
    // Small enough to live in the INI, so the blocked data file below does not affect it.
    defaults.setObject(QByteArray("old designs"), "FrameDesigns");
    // A folder where the data file should go: the file cannot be written (not even by root).
    ASSERT_TRUE(QDir().mkpath(folder.data + "/FrameDesigns.data"));
    defaults.setObject(MegabyteOfData(), "FrameDesigns");
    // The failed write must not replace the value, neither in this object nor on disk, which a
    // second object reads below.
    EXPECT_EQ(defaults.dataForKey("FrameDesigns"), QByteArray("old designs"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(NSUserDefaults(folder.ini, folder.data).dataForKey("FrameDesigns"),
              QByteArray("old designs"));
}

TEST(NSUserDefaults, AMarkerCannotPointOutsideTheDataFolder)
{
    Folder folder;
    {
        // Writes the markers directly, as a damaged or hand-edited file might hold them. The block
        // ends before the defaults open the file, because QSettings writes its changes when it is
        // destroyed.
        QSettings raw(folder.ini, QSettings::IniFormat);
        raw.setValue("Escape", "@DataFile(../Tessamo.conf)");
        raw.setValue("Missing", "@DataFile(Missing.data)");
    }
    NSUserDefaults defaults(folder.ini, folder.data);
    // A marker that leads out of the data folder is not followed. It reads as the plain string it
    // is and yields no data.
    EXPECT_EQ(defaults.stringForKey("Escape"), "@DataFile(../Tessamo.conf)");
    EXPECT_TRUE(defaults.dataForKey("Escape").isNull());
    // This marker is well formed but its file does not exist, so the key counts as absent.
    EXPECT_FALSE(defaults.objectForKey("Missing").isValid());
}

// Writes in this process, reads back in a new one.
TEST(NSUserDefaults, ReadBackByAFreshQSettingsInANewProcess)
{
    Folder folder;
    {
        // The object is synchronized and destroyed before the child starts, so the child depends
        // only on what reached the disk.
        NSUserDefaults defaults(folder.ini, folder.data);
        defaults.setInteger(42, "_rebroadcastButton");
        defaults.setInteger(-1, "menuViewCustomizeControls:");
        defaults.setObject(QString("menuFrameSize480x360:"), "FrameDimensionsGroup");
        defaults.setFloat(0.75f, "camera.image.gamma");
        defaults.setBool(true, "menuBookmarksCheckNewDesignsOnStartup:");
        // A list holding a map, with '=' and ';' inside a value, both of which have a meaning in
        // INI syntax.
        defaults.setObject(QVariantList{QVariantMap{{"name", "Dots"}, {"code", "a=1;"}}},
                           "Bookmarks");
        defaults.setObject(MegabyteOfData(), "UserDesigns");
        ASSERT_TRUE(defaults.synchronize());
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, folder.root);
    child.setProcessEnvironment(environment);
    // Puts the child's error output into the same text, so a failure here shows what went wrong
    // there.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again. The filter picks only the child's suite, and the second
    // option is needed because the DISABLED_ prefix would otherwise skip the test.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=NSUserDefaultsChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test also ends with 0. The
    // summary line proves that the child's test ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The new process of the test above; runs only when that test starts it.
TEST(NSUserDefaultsChild, DISABLED_ReadsWhatTheParentWrote)
{
    // Empty when the test is started by hand without the parent, and then it fails here before
    // reading anything.
    const QString root = qEnvironmentVariable(kChildVariable);
    ASSERT_FALSE(root.isEmpty());
    // Giving all three members skips their default initialisers, so no new temporary folder is
    // made and the parent's is used.
    Folder folder{root, root + "/Corvane/Tessamo.conf", root + "/Corvane/Tessamo"};

    // Looks first at the stored text through plain QSettings, where numbers are strings and the
    // large value is only a marker naming its file.
    QSettings raw(folder.ini, QSettings::IniFormat);
    EXPECT_EQ(raw.value("_rebroadcastButton").toString(), "42");
    EXPECT_EQ(raw.value("menuViewCustomizeControls:").toString(), "-1");
    EXPECT_EQ(raw.value("FrameDimensionsGroup").toString(), "menuFrameSize480x360:");
    EXPECT_EQ(raw.value("camera.image.gamma").toString(), "0.75");
    EXPECT_EQ(raw.value("UserDesigns").toString(), "@DataFile(UserDesigns.data)");
    EXPECT_EQ(QFileInfo(folder.data + "/UserDesigns.data").size(), 1 << 20);

    NSUserDefaults defaults(folder.ini, folder.data);
    EXPECT_EQ(defaults.integerForKey("_rebroadcastButton"), 42);
    EXPECT_EQ(defaults.integerForKey("menuViewCustomizeControls:"), -1);
    EXPECT_EQ(defaults.stringForKey("FrameDimensionsGroup"), "menuFrameSize480x360:");
    EXPECT_FLOAT_EQ(defaults.floatForKey("camera.image.gamma"), 0.75f);
    EXPECT_TRUE(defaults.boolForKey("menuBookmarksCheckNewDesignsOnStartup:"));
    const QVariantList bookmarks = defaults.arrayForKey("Bookmarks");
    ASSERT_EQ(bookmarks.size(), 1);
    EXPECT_EQ(bookmarks[0].toMap().value("name").toString(), "Dots");
    // Builds the pattern anew and compares the whole megabyte, which the size check above cannot
    // do.
    EXPECT_EQ(defaults.dataForKey("UserDesigns"), MegabyteOfData());
}
