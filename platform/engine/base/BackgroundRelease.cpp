/*
 * Passes shared pointers through a mutex-guarded queue to one detached thread, which drops them in
 * order. The first non-null hand-over starts that thread; if it cannot start, callers drop their
 * own references instead. Waiting watches both the queue and the count of objects being dropped.
 */
#include "engine/base/BackgroundRelease.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

namespace {

struct ReleaseQueue {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable idle;
    std::deque<std::shared_ptr<const void>> waiting;
    // Objects taken from `waiting` and not yet let go of.
    int releasing = 0;
    bool started = false;
    bool failed = false;
};

// Never destroyed: the thread may still wait on it while the process ends.
ReleaseQueue& queue() {
    static ReleaseQueue* made = new ReleaseQueue();
    return *made;
}

void releaseLoop(ReleaseQueue* q) {
    std::unique_lock<std::mutex> lock(q->mutex);
    for (;;) {
        q->work.wait(lock, [q] { return !q->waiting.empty(); });
        std::shared_ptr<const void> object = std::move(q->waiting.front());
        q->waiting.pop_front();
        // Counted before unlocking, so a waiter does not take the empty queue for finished work
        // while a destructor still runs.
        ++q->releasing;
        // The destructor runs unlocked: it may be slow, and it may hand over further objects,
        // which would deadlock on a held mutex.
        lock.unlock();
        object.reset();
        lock.lock();
        --q->releasing;
        if (q->waiting.empty() && q->releasing == 0) q->idle.notify_all();
    }
}

}  // namespace

void releaseInBackground(std::shared_ptr<const void> object) {
    if (!object) return;
    ReleaseQueue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Checked under the lock, so simultaneous first calls start only one thread. A failed
        // start is remembered and not retried.
        if (!q.started && !q.failed) {
            try {
                std::thread(releaseLoop, &q).detach();
                q.started = true;
            } catch (const std::system_error& error) {
                q.failed = true;
                log("release: no background thread (%s); objects are let go of at once", error.what());
            }
        }
        if (q.started) {
            q.waiting.push_back(std::move(object));
            q.work.notify_one();
            return;
        }
    }
    object.reset();
}

bool waitForBackgroundReleases(std::chrono::milliseconds timeout) {
    ReleaseQueue& q = queue();
    std::unique_lock<std::mutex> lock(q.mutex);
    // Returns at once when nothing is pending; objects handed over during the wait can prolong it.
    return q.idle.wait_for(lock, timeout, [&q] { return q.waiting.empty() && q.releasing == 0; });
}

}  // namespace engine
