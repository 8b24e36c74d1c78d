/*
 * Feeds one writer thread from a bounded queue and hands the outcomes back to the owner's thread.
 * save() queues a job and wakes run(), which writes it with the lock released and then posts
 * deliverResults() to the owner. One mutex guards jobs, results and both flags; mWake signals new
 * work or a stop, mDone a finished write.
 */
#include "app/TSSnapshotSaver.h"

#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"

#include <QMetaObject>

#include <utility>

// mThread is the last member declared, so the mutex, conditions and queues exist before run() uses
// them.
TSSnapshotSaver::TSSnapshotSaver(QObject* owner, ResultHandler onResult, int maxPending)
    : mOwner(owner), mOnResult(std::move(onResult)), mMaxPending(maxPending < 1 ? 1 : maxPending),
      mThread([this] { run(); })
{
}

TSSnapshotSaver::~TSSnapshotSaver()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mThread.join();
}

bool TSSnapshotSaver::save(std::shared_ptr<const NSBitmapImageRep> picture, std::string nameFormat)
{
    if (!picture)
        return false;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The job being written is not counted. With a limit of 2 and two jobs waiting, the call
        // sleeps until a finished write signals mDone.
        mDone.wait(lock, [this] { return static_cast<int>(mJobs.size()) < mMaxPending; });
        mJobs.push_back(Job{std::move(picture), std::move(nameFormat)});
    }
    mWake.notify_one();
    return true;
}

void TSSnapshotSaver::waitUntilIdle()
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this] { return mJobs.empty() && !mBusy; });
    }
    deliverResults();
}

void TSSnapshotSaver::deliverResults()
{
    // Swapping under the lock lets the handler run without it, so it may call save() or pending().
    // A posted call that comes later finds an empty list and does nothing.
    std::deque<bool> results;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        results.swap(mResults);
    }
    for (bool saved : results)
        if (mOnResult)
            mOnResult(saved);
}

int TSSnapshotSaver::pending() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mJobs.size()) + (mBusy ? 1 : 0);
}

void TSSnapshotSaver::run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || !mJobs.empty(); });
        if (mJobs.empty())
            return; // stopping, nothing left to write
        Job job = std::move(mJobs.front());
        mJobs.pop_front();
        // The popped job is no longer in mJobs; this flag keeps waitUntilIdle() and pending()
        // aware of it.
        mBusy = true;
        lock.unlock();
        const bool saved = saveToNextNumberedFileName(job.picture.get(), job.nameFormat.c_str());
        job.picture.reset();
        lock.lock();
        mBusy = false;
        mResults.push_back(saved);
        mDone.notify_all();
        // The owner drains the results on its own thread. The saver dies inside the owner's
        // destructor, before Qt discards the calls still posted to the owner, and no event
        // runs in between.
        if (mOwner != nullptr)
            QMetaObject::invokeMethod(
                mOwner, [this] { deliverResults(); }, Qt::QueuedConnection);
    }
}
