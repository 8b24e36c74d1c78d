// The real program, started as a user would (offscreen, in a home of its own), grabbing its
// windows twice and quitting through the normal path: the camera picture shows and moves, the
// program ends with 0 and writes its settings at quit.
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#ifdef TESSAMO_APP_PATH

TEST(TessamoSmoke, TheProgramShowsAMovingPictureAndQuitsCleanly)
{
    const QString home = QString::fromStdString(TessamoTest::MakeTempFolder("smoke-home"));
    const QString grabs = home + "/grabs";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TESSAMO_GRAB_WINDOWS", grabs);
    env.insert("TESSAMO_GRAB_TICKS", "10");

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(TESSAMO_APP_PATH, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool finished = program.waitForFinished(240000);
    if (!finished)
        program.kill();
    ASSERT_TRUE(finished) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QImage first(grabs + "/grab1-camera.png");
    const QImage second(grabs + "/grab2-camera.png");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    ASSERT_EQ(first.size(), second.size());
    // The picture is not one colour: the test picture's bars and gradients show.
    QSet<QRgb> colours;
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4)
            colours.insert(first.pixel(x, y));
    EXPECT_GT(colours.size(), 16);
    // And it moves between the two grabs.
    int changed = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            changed += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 100);

    // The quit saved the menu groups.
    QSettings settings(home + "/.config/Corvane/Tessamo.conf", QSettings::IniFormat);
    EXPECT_EQ(settings.value("FrameDimensionsGroup").toString(), "menuFrameSize480x360:");
}

#endif
