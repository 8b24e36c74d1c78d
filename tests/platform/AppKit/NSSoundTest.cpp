// Sounds: found by base name whatever the extension asked for, and a delegate that hears the
// end of every play, also when nothing could be played.
#include "AppKit/NSSound.h"

#include <QCoreApplication>
#include <QThread>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An audio output that records what plays and ends sounds when the test says.
class RecordingOutput : public NSSound::Output {
public:
    bool canPlay = true;
    QStringList played;
    QStringList stopped;
    bool play(NSSound* sound) override
    {
        played << sound->name();
        return canPlay;
    }
    void stop(NSSound* sound) override { stopped << sound->name(); }
};

class SoundDelegate : public QObject {
    Q_OBJECT
public:
    QStringList heard;
    Q_INVOKABLE void sound_didFinishPlaying(NSSound* sound, bool finished)
    {
        heard << sound->name() + (finished ? " YES" : " NO");
    }
};

class OutputScope {
public:
    explicit OutputScope(NSSound::Output* output) { NSSound::setOutputForTesting(output); }
    ~OutputScope() { NSSound::setOutputForTesting(nullptr); }
};

} // namespace

TEST(NSSound, FindsBundleSoundsByBaseName)
{
    for (const char* name :
         {"CameraClick.aiff", "CameraClick", "CameraClick.wav", "CountClick.AIFF"}) {
        NSSound* sound = NSSound::soundNamed(name);
        ASSERT_NE(sound, nullptr) << name;
        EXPECT_TRUE(sound->path().endsWith(".wav")) << name;
        EXPECT_EQ(sound->name(), name);
        EXPECT_EQ(NSSound::soundNamed(name), sound); // made once
    }
    for (const char* missing : {"", "NoSuchSound.aiff", ".aiff", "ButtonSnapshotFire"})
        EXPECT_EQ(NSSound::soundNamed(missing), nullptr) << missing;
}

TEST(NSSound, TheDelegateHearsTheEndOfEveryPlay)
{
    RecordingOutput output;
    OutputScope scope(&output);
    SoundDelegate delegate;
    NSSound* sound = NSSound::soundNamed("CountClick.aiff");
    ASSERT_NE(sound, nullptr);
    sound->setDelegate(&delegate);

    // Played and finished by the output.
    EXPECT_TRUE(sound->play());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(sound->play()); // already playing
    sound->outputDidFinish(true);
    sound->outputDidFinish(true); // a second report of the same end is ignored
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(delegate.heard, QStringList{"CountClick.aiff YES"});

    // Stopped: NO at once; the output's own late report changes nothing.
    EXPECT_TRUE(sound->play());
    EXPECT_TRUE(sound->stop());
    sound->outputDidFinish(true);
    EXPECT_FALSE(sound->stop());
    EXPECT_EQ(output.stopped, QStringList{"CountClick.aiff"});
    EXPECT_EQ(delegate.heard, (QStringList{"CountClick.aiff YES", "CountClick.aiff NO"}));

    // No audio output: NO, and the delegate hears NO from the next event pass.
    delegate.heard.clear();
    output.canPlay = false;
    EXPECT_FALSE(sound->play());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(delegate.heard.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.heard, QStringList{"CountClick.aiff NO"});
    EXPECT_EQ(output.played.size(), 3);
    sound->setDelegate(nullptr);
}

TEST(NSSound, TheDeviceOutputNeverLeavesAPlayWithoutAnEnd)
{
    // Whatever this machine has for audio, the delegate hears the end of the play.
    SoundDelegate delegate;
    NSSound sound(NSSound::pathForSoundResource("CountClick"));
    sound.setDelegate(&delegate);
    const bool started = sound.play();
    for (int i = 0; i < 200 && delegate.heard.isEmpty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (started && delegate.heard.isEmpty())
            QThread::msleep(10);
    }
    EXPECT_EQ(delegate.heard.size(), 1) << started;
}

#include "NSSoundTest.moc"
