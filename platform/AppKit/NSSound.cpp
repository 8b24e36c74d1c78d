/*
 * Finds sound files in the bundle, plays them through a replaceable output and tells a delegate
 * when they end. play and stop go to whichever output CurrentOutput picks, and the output reports
 * an ending through outputDidFinish. mPlaying ties these together: it is set before the output is
 * asked to play and cleared before the delegate is told, so a late or repeated report is dropped.
 */
#include "AppKit/NSSound.h"

#include "AppKit/NSBundleResource.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>
#include <unordered_map>

namespace {

constexpr const char* kSoundTypes[] = {"wav", "aiff", "aif"};

NSSound::Output* sTestOutput = nullptr;

} // namespace

// The audio device: one QSoundEffect per sound, made on its first play.
class NSSoundDeviceOutput : public NSSound::Output {
public:
    bool play(NSSound* sound) override
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            return false;
        if (sound->mEffect == nullptr) {
            sound->mEffect = new QSoundEffect(sound);
            // playingChanged comes for the start as well as the end, so the handler checks which
            // one it was.
            QObject::connect(sound->mEffect, &QSoundEffect::playingChanged, sound, [sound] {
                if (!sound->mEffect->isPlaying())
                    sound->outputDidFinish(true);
            });
            // Loading can fail after play has already answered true; this ends such a sound as
            // unfinished.
            QObject::connect(sound->mEffect, &QSoundEffect::statusChanged, sound, [sound] {
                if (sound->mEffect->status() == QSoundEffect::Error)
                    sound->outputDidFinish(false);
            });
            sound->mEffect->setSource(QUrl::fromLocalFile(sound->path()));
        }
        if (sound->mEffect->status() == QSoundEffect::Error)
            return false;
        // A sound still loading starts once loaded.
        sound->mEffect->play();
        return true;
    }
    void stop(NSSound* sound) override
    {
        if (sound->mEffect != nullptr)
            sound->mEffect->stop();
    }
};

namespace {

NSSound::Output* CurrentOutput()
{
    static NSSoundDeviceOutput sDevice;
    return sTestOutput != nullptr ? sTestOutput : &sDevice;
}

} // namespace

NSSound::NSSound(const QString& path, QObject* parent) : QObject(parent), mPath(path) {}

NSSound::~NSSound() = default;

QString NSSound::pathForSoundResource(const QString& name)
{
    QString base = name;
    for (const char* type : kSoundTypes) {
        const QString suffix = QLatin1Char('.') + QLatin1String(type);
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            // One known suffix is cut off, whatever its case, so "Click.WAV" becomes "Click",
            // while "Click.mp3" stays whole. A bare ".wav" leaves nothing and finds no file.
            base = name.left(name.size() - suffix.size());
            break;
        }
    }
    if (base.isEmpty())
        return QString();
    for (const char* type : kSoundTypes) {
        const QString path = NSBundleResourcePath(base, type);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

NSSound* NSSound::soundNamed(const QString& name)
{
    // The map owns the sounds, so callers must not delete them. The key is the name as given, and
    // a name that finds no file is not remembered, so the next call searches again.
    static std::unordered_map<QString, std::unique_ptr<NSSound>> sNamed;
    if (name.isEmpty())
        return nullptr;
    if (const auto found = sNamed.find(name); found != sNamed.end())
        return found->second.get();
    const QString path = pathForSoundResource(name);
    if (path.isEmpty())
        return nullptr;
    auto sound = std::make_unique<NSSound>(path);
    sound->mName = name;
    NSSound* result = sound.get();
    sNamed.emplace(name, std::move(sound));
    return result;
}

bool NSSound::play()
{
    if (mPlaying)
        return false;
    // Set before the call so that an output which ends the sound from inside play is not ignored
    // by outputDidFinish.
    mPlaying = true;
    if (CurrentOutput()->play(this))
        return true;
    mPlaying = false;
    // The end of a sound that never started is told from the next event pass, as the end of a
    // played one would be, after the caller has gone on.
    QMetaObject::invokeMethod(
        this, [this] { tellDelegate(false); }, Qt::QueuedConnection);
    return false;
}

bool NSSound::stop()
{
    if (!mPlaying)
        return false;
    // Ended here, before the output is told: what the output reports about it is too late.
    mPlaying = false;
    CurrentOutput()->stop(this);
    tellDelegate(false);
    return true;
}

void NSSound::outputDidFinish(bool finished)
{
    // A stopped sound has already told its delegate, so the output's own report of that stop ends
    // here.
    if (!mPlaying)
        return;
    mPlaying = false;
    tellDelegate(finished);
}

void NSSound::tellDelegate(bool finished)
{
    static const SEL kDidFinish("sound:didFinishPlaying:");
    QObject* delegate = mDelegate.data();
    if (delegate != nullptr && respondsToSelector(delegate, kDidFinish))
        NSInvokeSelector(delegate, kDidFinish, {this, QVariant(finished)});
}

void NSSound::setOutputForTesting(Output* output)
{
    // The output is looked up at each play and stop, so swapping it while a sound plays sends that
    // sound's stop to an output that did not start it.
    sTestOutput = output;
}
