// Writes snapshots to numbered quick-save files on a thread of its own, one after another in the
// order they were handed over, so that the camera tick never waits for an encoder.
//
// The quick-save settings (folder, type, creator) are process-wide: once a saver exists, every
// numbered save goes through it, and the settings are only changed while nothing is queued.
// Pictures are shared, immutable copies of the composition. Results come back on the thread
// that owns the `owner` object (the main thread), through `onResult`, in order; the owner
// must outlive the saver. When more than
// `maxPending` pictures wait, save() waits until the oldest is written: a backlog never grows
// without bound, and no picture is dropped.
#pragma once

#include "AppKit/NSBitmapImageRep.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TSSnapshotSaver {
public:
    using ResultHandler = std::function<void(bool saved)>;

    TSSnapshotSaver(QObject* owner, ResultHandler onResult, int maxPending);
    // Writes what is queued, then stops the thread. Results not yet delivered are dropped.
    ~TSSnapshotSaver();
    TSSnapshotSaver(const TSSnapshotSaver&) = delete;
    TSSnapshotSaver& operator=(const TSSnapshotSaver&) = delete;

    // Queues the picture for the next free name of `nameFormat` (see
    // saveToNextNumberedFileName). A null picture is refused (false).
    bool save(std::shared_ptr<const NSBitmapImageRep> picture, std::string nameFormat);
    // Waits until the queue is empty and no save runs, then delivers the results not yet
    // delivered. Main thread.
    void waitUntilIdle();
    // Delivers the results that have arrived. Main thread.
    void deliverResults();
    int pending() const;

private:
    struct Job {
        std::shared_ptr<const NSBitmapImageRep> picture;
        std::string nameFormat;
    };
    void run();

    QObject* mOwner; // outlives the saver, which it owns
    ResultHandler mOnResult;
    int mMaxPending;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::deque<Job> mJobs;
    std::deque<bool> mResults;
    bool mBusy = false;
    bool mStop = false;
    std::thread mThread;
};
