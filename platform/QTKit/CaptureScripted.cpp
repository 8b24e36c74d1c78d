/*
 * Plays a camera from a script: frames fall due at a fixed interval on the monotonic clock, and a
 * callback fills in their bytes. Open must succeed before StartStreaming does, and WaitFrame fails
 * unless streaming has started. Only the frame length is taken under a lock, so it can change
 * while another thread waits for frames.
 */
#include "QTKit/QTCaptureSource.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

UInt64 NowMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<UInt64>(now.tv_sec) * 1000000u + static_cast<UInt64>(now.tv_nsec) / 1000u;
}

} // namespace

ScriptedCaptureSource::ScriptedCaptureSource(std::string name, Script script,
                                             int intervalMicroseconds, std::size_t frameLength)
    : mName(std::move(name)), mScript(std::move(script)),
      mIntervalMicroseconds(intervalMicroseconds > 0 ? intervalMicroseconds : 0),
      mFrameLength(frameLength)
{
}

void ScriptedCaptureSource::SetFrameLength(std::size_t length)
{
    std::lock_guard<std::mutex> lock(mLengthMutex);
    mFrameLength = length;
}

bool ScriptedCaptureSource::Open(std::string* error)
{
    ++opens;
    if (openFails.load() || unplugged.load()) {
        if (error != nullptr)
            *error = "scripted open failure";
        return false;
    }
    isOpen = true;
    return true;
}

void ScriptedCaptureSource::Close()
{
    ++closes;
    isOpen = false;
}

bool ScriptedCaptureSource::StartStreaming(std::string* error)
{
    if (startFails.load() || !isOpen.load()) {
        if (error != nullptr)
            *error = "scripted streaming failure";
        return false;
    }
    // The first frame is due at once. The frame index is not reset here, so numbering runs on
    // across restarts.
    mNextDueMicroseconds = NowMicroseconds();
    isStreaming = true;
    return true;
}

void ScriptedCaptureSource::StopStreaming()
{
    isStreaming = false;
}

QTCaptureSource::WaitResult ScriptedCaptureSource::WaitFrame(int timeoutMs, const Deliver& deliver)
{
    if (!isStreaming.load() || unplugged.load())
        return WaitResult::kFailed;
    const UInt64 now = NowMicroseconds();
    if (mNextDueMicroseconds > now) {
        const UInt64 wait = mNextDueMicroseconds - now;
        // A negative timeout counts as zero. With 33000 µs to go and a timeout of 20 ms, the call
        // sleeps 20000 µs and returns kTimeout with the due time unchanged, so the next call waits
        // out the rest.
        const UInt64 limit = static_cast<UInt64>(timeoutMs > 0 ? timeoutMs : 0) * 1000u;
        std::this_thread::sleep_for(std::chrono::microseconds(wait < limit ? wait : limit));
        if (wait > limit)
            return WaitResult::kTimeout;
    }
    // Stepping from the due time rather than from now keeps the rate: a caller that comes late
    // gets the overdue frames back to back.
    mNextDueMicroseconds += static_cast<UInt64>(mIntervalMicroseconds);
    {
        std::lock_guard<std::mutex> lock(mLengthMutex);
        mFrame.resize(mFrameLength);
    }
    if (mScript)
        mScript(mNextIndex, mFrame);
    ++mNextIndex;
    QTCaptureFrame frame;
    frame.bytes = mFrame.data();
    frame.length = mFrame.size();
    frame.pixelFormat = pixelFormat;
    frame.width = width;
    frame.height = height;
    frame.rowBytes = rowBytes != 0 ? rowBytes : static_cast<std::size_t>(width) * 2;
    deliver(frame);
    ++framesDelivered;
    return WaitResult::kFrame;
}
