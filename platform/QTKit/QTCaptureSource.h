// Where capture devices get their frames: a V4L2 camera, or a scripted source in tests.
//
// A source is opened and streamed by one capture session; WaitFrame runs on the session's capture
// thread, everything else on the thread that drives the session.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One frame as a source delivers it. The bytes are valid only during the delivery call.
struct QTCaptureFrame {
    const UInt8* bytes = nullptr;
    std::size_t length = 0;
    OSType pixelFormat = 0; // '2vuy' (Cb Y0 Cr Y1) or 'yuvs' (Y0 Cb Y1 Cr)
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
};

class QTCaptureSource {
public:
    enum class WaitResult { kFrame, kTimeout, kFailed };
    using Deliver = std::function<void(const QTCaptureFrame&)>;

    virtual ~QTCaptureSource() = default;

    virtual std::string Name() const = 0;
    // Acquires the device; false with a reason when it cannot be used.
    [[nodiscard]] virtual bool Open(std::string* error) = 0;
    virtual void Close() = 0;
    // Starts or stops the flow of frames of an open source.
    [[nodiscard]] virtual bool StartStreaming(std::string* error) = 0;
    virtual void StopStreaming() = 0;
    // Waits up to `timeoutMs` for the next frame and hands it to `deliver`.
    virtual WaitResult WaitFrame(int timeoutMs, const Deliver& deliver) = 0;
};

// The first V4L2 video-capture device, looked up now; null when there is none.
std::shared_ptr<QTCaptureSource> QTFindFirstV4L2CaptureSource();

// Replaces the default-device look-up (tests); an empty function restores the V4L2 look-up.
using QTCaptureSourceLookup = std::function<std::shared_ptr<QTCaptureSource>()>;
void QTCaptureDeviceSetSourceLookupForTesting(QTCaptureSourceLookup lookup);

// A source that plays frames made by a script, at a fixed interval, for tests. The script fills
// the frame buffer (already sized to `frameLength`) for frame `index` (0, 1, 2, …); frames are
// declared as `pixelFormat` `width` x `height` with `rowBytes` (0: 2 × width) whatever their
// length.
class ScriptedCaptureSource : public QTCaptureSource {
public:
    using Script = std::function<void(UInt64 index, std::vector<UInt8>& frame)>;

    ScriptedCaptureSource(std::string name, Script script, int intervalMicroseconds,
                          std::size_t frameLength = 640 * 480 * 2);

    // Knobs, set before the source is used.
    std::atomic<bool> openFails{false};
    std::atomic<bool> startFails{false};
    // Unplugged: it does not open, and a stream in progress fails at its next frame.
    std::atomic<bool> unplugged{false};
    // Changes the length of the frames from the next one on.
    void SetFrameLength(std::size_t length);

    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<UInt64> framesDelivered{0};
    std::atomic<bool> isOpen{false};
    std::atomic<bool> isStreaming{false};

    OSType pixelFormat = FOUR_CHAR_CODE("2vuy");
    int width = 640;
    int height = 480;
    std::size_t rowBytes = 0;

    std::string Name() const override { return mName; }
    bool Open(std::string* error) override;
    void Close() override;
    bool StartStreaming(std::string* error) override;
    void StopStreaming() override;
    WaitResult WaitFrame(int timeoutMs, const Deliver& deliver) override;

private:
    std::string mName;
    Script mScript;
    int mIntervalMicroseconds;
    std::mutex mLengthMutex;
    std::size_t mFrameLength;
    std::vector<UInt8> mFrame;
    UInt64 mNextIndex = 0;
    UInt64 mNextDueMicroseconds = 0;
};
