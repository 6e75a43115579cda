#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// Runs timed functions on the main thread and holds the thread-safe queue of functions
/// that other threads hand to it.
///
/// Frame order inside `update(dt)`: first the main-thread queue is drained (FIFO), then
/// per-frame update functions (by priority, lower first; equal priority in arrival order),
/// then custom timers in arrival order. Removing or adding a function from inside any
/// callback is safe: a removed function never runs again, an added one starts next frame.
/// Targets are opaque pointers (normally a Node); a paused target's functions do not run.
/// Times accumulate in double precision and are compared with a tolerance of a microsecond,
/// so a 0.5 s delay at 1/60 s per frame fires on the 30th frame, not the 31st.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float dt)>;
    /// Repeat count meaning "for ever".
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler() override;

    /// Advances every function by `dt` seconds (scaled by the time scale); called once per frame.
    void update(float dt);

    /// Runs `callback` every `interval` seconds (0 = every frame) after `delay`, `repeat` + 1
    /// times in all (REPEAT_FOREVER for ever). Scheduling an existing key again only changes
    /// its interval.
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    /// Runs `callback` every `interval` seconds for ever.
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    /// Removes the timer `key` of `target`; safe from inside that timer's own callback.
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    /// Calls `callback(dt)` every frame for `target`, ordered by `priority`.
    void scheduleUpdate(const Callback& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);
    /// Removes the update function and every timer of `target`.
    void unscheduleAllForTarget(void* target);
    /// Removes everything.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    /// Hands `function` to the main thread; callable from any thread. It runs at the start
    /// of the next `update`, in the order handed over.
    void performFunctionInMainThread(std::function<void()> function);
    /// Runs every function queued so far (normally done by `update`).
    void runFunctionsFromMainThreadQueue();
    /// Number of functions waiting in the main-thread queue.
    size_t pendingMainThreadFunctions() const;
    /// Drops the functions waiting in the main-thread queue without running them (tests, shutdown).
    void discardMainThreadQueue();

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

private:
    struct Timer {
        Callback callback;
        void* target = nullptr;
        std::string key;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = -1.0;
        unsigned int repeat = REPEAT_FOREVER;
        unsigned int timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
        uint64_t serial = 0;
    };
    struct UpdateEntry {
        Callback callback;
        void* target = nullptr;
        int priority = 0;
        bool removed = false;
        uint64_t serial = 0;
    };

    void tickTimer(Timer& timer, float dt);
    void purgeRemoved();
    void insertUpdate(UpdateEntry entry);

    float _timeScale = 1.f;
    uint64_t _nextSerial = 1;
    bool _updating = false;
    std::vector<UpdateEntry> _updates;
    // Update functions scheduled while `update` runs; they join `_updates` after it.
    std::vector<UpdateEntry> _pendingUpdates;
    std::vector<Timer> _timers;
    std::unordered_map<void*, bool> _paused;

    mutable std::mutex _queueMutex;
    std::vector<std::function<void()>> _mainThreadQueue;
};

}  // namespace engine
