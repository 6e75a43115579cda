/*
 * Runs posted tasks one after another on a single detached thread with a large stack. Posting
 * queues a task under the lock and wakes the thread, which takes the front task, runs it with the
 * lock released and then counts it as done. Comparing the posted and done counters lets a caller
 * wait for the work queued so far.
 */
#include "engine/ui/PageWorker.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {
namespace ui {

namespace {

class Queue {
public:
    static Queue& instance() {
        // Never destroyed: a task may still run while the process exits.
        static Queue* queue = new Queue();
        return *queue;
    }

    void post(std::function<void()> task) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Checked under the lock, so two first posts cannot make two threads. If the thread cannot
        // be made, the flag stays false and the next post tries again.
        if (!_started) start();
        ++_posted;
        _tasks.push_back(std::move(task));
        _changed.notify_all();
    }

    void drain() {
        std::unique_lock<std::mutex> lock(_mutex);
        // Later posts do not prolong the wait: with 5 posted and 3 done, it ends at 5 done even if
        // a sixth is queued.
        const unsigned long long target = _posted;
        _changed.wait(lock, [&] { return _done >= target || !_started; });
    }

private:
    void start() {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, PageWorker::kStackBytes);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &Queue::main, this) == 0) {
            pthread_detach(thread);
            _started = true;
        } else {
            log("WebView: the page worker cannot start");
        }
        pthread_attr_destroy(&attributes);
    }

    static void* main(void* self) {
        static_cast<Queue*>(self)->run();
        return nullptr;
    }

    void run() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _changed.wait(lock, [&] { return !_tasks.empty(); });
            std::function<void()> task = std::move(_tasks.front());
            _tasks.pop_front();
            // Unlocked while the task runs, so the task itself may post another without a
            // deadlock.
            lock.unlock();
            task();
            task = nullptr;  // what the task held goes here, on the worker
            lock.lock();
            ++_done;
            _changed.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _tasks;
    unsigned long long _posted = 0;
    unsigned long long _done = 0;
    bool _started = false;
};

}  // namespace

void PageWorker::post(std::function<void()> task) {
    if (task) Queue::instance().post(std::move(task));
}

void PageWorker::drain() {
    Queue::instance().drain();
}

}  // namespace ui
}  // namespace engine
