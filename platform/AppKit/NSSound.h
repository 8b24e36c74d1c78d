// Sounds: short WAV clips played through QSoundEffect.
//
// - soundNamed: finds a sound of the application bundle by its base name: "CameraClick",
//   "CameraClick.aiff" and "CameraClick.wav" all find CameraClick.wav (then .aiff, .aif). The
//   sound is made once and kept for the life of the process; nil when no such file exists.
// - play starts the sound from its beginning and answers YES; NO when it is playing already, or
//   when it cannot play (no audio output, a file the output cannot read). Whatever play answers,
//   the delegate hears sound:didFinishPlaying: once for each play: with YES when a started sound
//   ends, with NO from the next event pass when it could not start or stops early. So nothing
//   that waits for the end of a sound waits for ever.
// - The delegate is held weakly and is sent "sound:didFinishPlaying:" (the sound, a bool) when
//   it answers that selector.
//
// Tests replace the audio output with their own (setOutputForTesting) to see what plays and to
// end sounds when they choose.
//
// Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QSoundEffect;

class NSSound : public QObject {
    Q_OBJECT
public:
    // What plays the sounds. play answers whether the sound started; an output that started one
    // tells it when it ends with NSSound::outputDidFinish.
    class Output {
    public:
        virtual ~Output() = default;
        virtual bool play(NSSound* sound) = 0;
        virtual void stop(NSSound* sound) = 0;
    };

    // initWithContentsOfFile:byReference: a sound over that file (not read until played).
    explicit NSSound(const QString& path, QObject* parent = nullptr);
    ~NSSound() override;

    static NSSound* soundNamed(const QString& name);
    // The bundle path soundNamed would use for `name`; "" when there is none.
    static QString pathForSoundResource(const QString& name);

    // The name soundNamed found the sound under; "" for other sounds.
    Q_INVOKABLE QString name() const { return mName; }
    QString path() const { return mPath; }

    Q_INVOKABLE bool play();
    // Stops a playing sound (its delegate hears NO); NO when it was not playing.
    Q_INVOKABLE bool stop();
    Q_INVOKABLE bool isPlaying() const { return mPlaying; }

    QObject* delegate() const { return mDelegate.data(); }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    // Called by the output when a sound it started has ended (`finished` NO: stopped or failed).
    void outputDidFinish(bool finished);

    // Replaces the output of every sound (nil: back to the audio device). The output is not
    // owned and must outlive its use.
    static void setOutputForTesting(Output* output);

private:
    void tellDelegate(bool finished);

    QString mPath;
    QString mName;
    QPointer<QObject> mDelegate;
    bool mPlaying = false;
    // Made on first play by the audio-device output.
    QSoundEffect* mEffect = nullptr;

    friend class NSSoundDeviceOutput;
};
