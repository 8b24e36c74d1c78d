// The timed snapper on a clock the test sets and a sound output that records: the immediate
// shot, the three-second count with its pictures and ticks, the switch turned off mid-count, a
// click that restarts the count, and a machine that cannot play sounds.
#include "ControlTestSupport.h"

#include "CocoaX/NSUICamTimedSnapper.h"

#include <QStringList>

#include <gtest/gtest.h>

using ControlTest::Recorder;

namespace {

// Records the sounds that play; they end when the test says.
class RecordingOutput : public NSSound::Output {
public:
    bool canPlay = true;
    QStringList* trace = nullptr;
    QList<NSSound*> playing;
    bool play(NSSound* sound) override
    {
        *trace << "sound " + sound->name();
        if (canPlay)
            playing << sound;
        return canPlay;
    }
    void stop(NSSound* sound) override { playing.removeAll(sound); }
    // Ends every playing sound, as the audio device would.
    void finishAll()
    {
        const QList<NSSound*> ended = playing;
        playing.clear();
        for (NSSound* sound : ended)
            sound->outputDidFinish(true);
    }
};

// A snapper in a view with its button and switch, wired as its interface file does.
struct SnapperRig {
    NSView view{NSMakeRect(0, 0, 200, 100)};
    NSButton* button = new NSButton(&view);
    NSButton* toggle = new NSButton(&view);
    NSUICamTimedSnapper* snapper = new NSUICamTimedSnapper(&view);
    Recorder target;
    QStringList trace;
    RecordingOutput output;
    double now = 100; // the test's clock, in seconds

    SnapperRig()
    {
        NSSound::setOutputForTesting(&output);
        output.trace = &trace;
        button->setFrame(NSMakeRect(10, 10, 64, 64));
        button->setImagePosition(NSImageOnly);
        button->setBordered(false);
        toggle->setButtonType(NSSwitchButton);
        toggle->setFrame(NSMakeRect(100, 10, 80, 20));
        button->setTarget(snapper);
        button->setAction(SEL("beginCountDown:"));
        toggle->setTarget(snapper);
        toggle->setAction(SEL("timedEnableButtonChanged:"));
        snapper->setSnapshotButton(button);
        snapper->setEnabledSwitch(toggle);
        snapper->setTarget(&target);
        snapper->setAction(SEL("buttonClicked:"));
        snapper->setClockForTesting([this] { return now; });
        target.onCall = [this](QObject* sender) {
            trace << "action " + image() + (sender == snapper ? "" : " (wrong sender)");
        };
        snapper->awakeFromNib();
    }
    // The bundle's sounds live on: none is left playing for the next test.
    ~SnapperRig()
    {
        output.finishAll();
        NSSound::setOutputForTesting(nullptr);
    }

    QString image() const
    {
        const auto& shown = button->buttonCell()->image();
        return shown != nullptr ? shown->name() : QString();
    }
    void click() { button->performClick(nullptr); }
    // The timer's tick at `seconds` after the click at 100 (the short sounds of the second
    // before have ended by then).
    void tickAt(double seconds)
    {
        output.finishAll();
        now = 100 + seconds;
        ASSERT_NE(snapper->countDownTimerObject(), nullptr) << seconds;
        snapper->countDownTimerObject()->fire();
    }
};

} // namespace

TEST(NSUICamTimedSnapper, WithTheSwitchOffAClickFiresAtOnce)
{
    SnapperRig rig;
    EXPECT_EQ(rig.image(), "ButtonSnapshotNormal");
    rig.click();
    EXPECT_EQ(rig.trace, (QStringList{"sound CameraClick.aiff", "action ButtonSnapshotFire"}));
    EXPECT_EQ(rig.snapper->countDownTimerObject(), nullptr);
    // Fire, then back to the idle picture once the shutter sound ends.
    EXPECT_EQ(rig.image(), "ButtonSnapshotNormal");
    rig.output.finishAll();
    EXPECT_EQ(rig.image(), "ButtonSnapshotNormal");
    EXPECT_EQ(rig.target.count("buttonClicked:"), 1);
}

TEST(NSUICamTimedSnapper, CountsTimerOneTwoAndFiresAtThreeSeconds)
{
    SnapperRig rig;
    rig.snapper->setCountdownEnabled(true);
    EXPECT_TRUE(rig.snapper->countdownEnabled());
    rig.click();
    EXPECT_EQ(rig.image(), "ButtonSnapshotTimer");
    NSTimer* timer = rig.snapper->countDownTimerObject();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isScheduled());
    EXPECT_EQ(timer->intervalMilliseconds(), 1000);

    struct Tick {
        double at;
        const char* image;
    };
    // Seconds are whole seconds of the elapsed time, however late the timer fires.
    for (const Tick& t : {Tick{1.0, "ButtonSnapshotOne"}, Tick{2.3, "ButtonSnapshotTwo"}}) {
        rig.tickAt(t.at);
        EXPECT_EQ(rig.image(), t.image) << t.at;
    }
    EXPECT_EQ(rig.target.count("buttonClicked:"), 0);
    rig.tickAt(3.0);
    EXPECT_EQ(rig.trace, (QStringList{"sound CountClick.aiff", "sound CountClick.aiff",
                                      "sound CountClick.aiff", "sound CameraClick.aiff",
                                      "action ButtonSnapshotFire"}));
    EXPECT_EQ(rig.snapper->countDownTimerObject(), nullptr);
    EXPECT_EQ(rig.image(), "ButtonSnapshotFire");
    rig.output.finishAll();
    EXPECT_EQ(rig.image(), "ButtonSnapshotNormal");
    ControlTest::RunEventPass(); // the invalidated timer is gone, and nothing more happens
    EXPECT_EQ(rig.target.count("buttonClicked:"), 1);
}

TEST(NSUICamTimedSnapper, TurningTheSwitchOffMidCountStopsIt)
{
    // By the switch's own action, and set from code (seen at the next tick).
    for (const bool byClick : {true, false}) {
        SnapperRig rig;
        rig.snapper->setCountdownEnabled(true);
        rig.click();
        rig.tickAt(1.0);
        if (byClick) {
            rig.toggle->performClick(nullptr);
            EXPECT_FALSE(rig.snapper->countdownEnabled());
        } else {
            rig.snapper->setCountdownEnabled(false);
            rig.tickAt(2.0);
        }
        EXPECT_EQ(rig.snapper->countDownTimerObject(), nullptr) << byClick;
        EXPECT_EQ(rig.image(), "ButtonSnapshotNormal") << byClick;
        EXPECT_EQ(rig.trace, (QStringList{"sound CountClick.aiff", "sound CountClick.aiff"}))
            << byClick;
        EXPECT_EQ(rig.target.count("buttonClicked:"), 0) << byClick;
    }
}

TEST(NSUICamTimedSnapper, AClickDuringTheCountStartsItAgain)
{
    SnapperRig rig;
    rig.snapper->setCountdownEnabled(true);
    rig.click();
    rig.tickAt(1.0);
    rig.tickAt(2.0);
    NSTimer* first = rig.snapper->countDownTimerObject();
    rig.output.finishAll();
    rig.click(); // at second 2
    EXPECT_NE(rig.snapper->countDownTimerObject(), first);
    EXPECT_EQ(rig.image(), "ButtonSnapshotTimer");
    rig.tickAt(3.0); // one second after the second click
    EXPECT_EQ(rig.image(), "ButtonSnapshotOne");
    rig.tickAt(4.0);
    EXPECT_EQ(rig.target.count("buttonClicked:"), 0);
    rig.tickAt(5.0);
    EXPECT_EQ(rig.target.count("buttonClicked:"), 1);
    EXPECT_EQ(rig.trace.count("sound CountClick.aiff"), 6);
}

TEST(NSUICamTimedSnapper, WithoutAudioTheIdlePictureComesBackAtOnce)
{
    for (const bool countDown : {false, true}) {
        SnapperRig rig;
        rig.output.canPlay = false;
        rig.snapper->setCountdownEnabled(countDown);
        rig.click();
        if (countDown) {
            rig.tickAt(1.0);
            rig.tickAt(2.0);
            rig.tickAt(3.0);
        }
        EXPECT_EQ(rig.target.count("buttonClicked:"), 1) << countDown;
        EXPECT_EQ(rig.trace.last(), "action ButtonSnapshotFire") << countDown;
        EXPECT_EQ(rig.image(), "ButtonSnapshotNormal") << countDown;
        // The late end of the sound that never played changes nothing.
        ControlTest::RunEventPass();
        EXPECT_EQ(rig.image(), "ButtonSnapshotNormal") << countDown;
    }
}

TEST(NSUICamTimedSnapper, ShowsTheCountPictures)
{
    SnapperRig rig;
    rig.button->setBordered(false);
    QImage pictures[5];
    for (int n = 0; n < 5; ++n) {
        rig.snapper->showCountDown(n);
        const std::string name = "snapper-count-" + std::to_string(n);
        pictures[n] = ControlTest::GrabAndSave(*rig.button, name.c_str());
    }
    // Every count has its own picture; any other count is the idle one.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
    rig.snapper->showCountDown(-1);
    EXPECT_EQ(rig.image(), "ButtonSnapshotNormal");
    EXPECT_EQ(rig.snapper->cameraClickSoundFile(), "CameraClick.aiff");
}
