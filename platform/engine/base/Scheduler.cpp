/*
 * Drives callbacks from one call to update per frame: functions queued by other threads, then
 * per-frame functions, then timers. Removal during the walk just sets a flag, and purgeRemoved
 * drops flagged entries after the loops, so indexes stay valid while callbacks run. New per-frame
 * functions wait in a second list meanwhile, because the main one is sorted by priority. The mutex
 * covers the main-thread queue alone; timers, update entries and pause flags belong to the thread
 * that calls update.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Tolerance of time comparisons: float frame times summed over many frames drift by a few ulps.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Target and key identify a live timer. On a match the elapsed time is kept and measured against
// the new interval: with 0.3 s elapsed and no delay pending, a change from 1 s to 0.2 s fires on
// the next tick. A timer flagged as removed does not match, so a callback can unschedule its key
// and schedule it afresh.
void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    for (Timer& t : _timers) {
        if (!t.removed && t.target == target && t.key == key) {
            t.interval = interval;
            return;
        }
    }
    Timer t;
    t.callback = callback;
    t.target = target;
    t.key = key;
    t.interval = interval;
    t.delay = delay;
    t.useDelay = delay > 0.f;
    t.repeat = repeat;
    t.serial = _nextSerial++;
    _timers.push_back(std::move(t));
    // Passing false leaves an earlier pause of the target in force.
    if (paused) _paused[target] = true;
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (Timer& t : _timers) {
        if (!t.removed && t.target == target && t.key == key) t.removed = true;
    }
    if (!_updating) purgeRemoved();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (const Timer& t : _timers) {
        if (!t.removed && t.target == target && t.key == key) return true;
    }
    return false;
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    for (const UpdateEntry& u : _updates) {
        if (!u.removed && u.target == target) return;  // one update function per target
    }
    for (const UpdateEntry& u : _pendingUpdates) {
        if (!u.removed && u.target == target) return;
    }
    UpdateEntry u;
    u.callback = callback;
    u.target = target;
    u.priority = priority;
    u.serial = _nextSerial++;
    if (paused) _paused[target] = true;
    if (_updating) {
        // Inserting into the list being walked would shift it under the loop.
        _pendingUpdates.push_back(std::move(u));
    } else {
        insertUpdate(std::move(u));
    }
}

void Scheduler::insertUpdate(UpdateEntry u) {
    // Keep the list sorted by priority, arrival order among equals.
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), u, [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority < b.priority;
    });
    _updates.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (UpdateEntry& u : _updates) {
        if (u.target == target) u.removed = true;
    }
    for (UpdateEntry& u : _pendingUpdates) {
        if (u.target == target) u.removed = true;
    }
    if (!_updating) purgeRemoved();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer& t : _timers) {
        if (t.target == target) t.removed = true;
    }
    for (UpdateEntry& u : _updates) {
        if (u.target == target) u.removed = true;
    }
    for (UpdateEntry& u : _pendingUpdates) {
        if (u.target == target) u.removed = true;
    }
    // The map is keyed by bare address, so a stale entry would pause a later object allocated at
    // the same place.
    _paused.erase(target);
    if (!_updating) purgeRemoved();
}

void Scheduler::unscheduleAll() {
    for (Timer& t : _timers) t.removed = true;
    for (UpdateEntry& u : _updates) u.removed = true;
    for (UpdateEntry& u : _pendingUpdates) u.removed = true;
    _paused.clear();
    if (!_updating) purgeRemoved();
}

// The pause belongs to the target, not its entries, so it also holds functions scheduled later. A
// paused timer gains no elapsed time.
void Scheduler::pauseTarget(void* target) { _paused[target] = true; }

void Scheduler::resumeTarget(void* target) { _paused.erase(target); }

bool Scheduler::isTargetPaused(void* target) const {
    auto it = _paused.find(target);
    return it != _paused.end() && it->second;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _mainThreadQueue.push_back(std::move(function));
}

void Scheduler::runFunctionsFromMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Swapping lets the functions run without the lock, so they can queue more work without
        // deadlock.
        batch.swap(_mainThreadQueue);
    }
    // Functions queued while these run wait for the next frame.
    for (auto& fn : batch) {
        if (fn) fn();
    }
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _mainThreadQueue.size();
}

void Scheduler::discardMainThreadQueue() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        dropped.swap(_mainThreadQueue);
    }
    // Destroyed outside the lock: a captured object's destructor may queue more work.
}

// Makes at most one call per tick. update passes a copy, so the progress and removal flag set here
// take effect when it writes them back.
void Scheduler::tickTimer(Timer& t, float dt) {
    if (t.elapsed < 0.0) {
        // First tick after scheduling starts the clock.
        t.elapsed = 0.0;
        t.timesExecuted = 0;
    }
    t.elapsed += dt;
    if (t.useDelay) {
        if (t.elapsed + kTimeEpsilon < t.delay) return;
        // Time past the delay counts toward the next interval: a 0.5 s delay reached at 0.52 s
        // leaves 0.02 s. The clamp covers a firing that the tolerance let through slightly early.
        double carry = std::max(t.elapsed - t.delay, 0.0);
        t.useDelay = false;
        t.elapsed = carry;
        Callback cb = t.callback;  // the callback may unschedule this timer
        cb(static_cast<float>(t.delay));
        ++t.timesExecuted;
        // The count includes the call just made: with repeat 2 it reaches 3 on the third call and
        // the timer ends.
        if (t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat) t.removed = true;
        return;
    }
    double interval = std::max(t.interval, 0.0);
    if (t.elapsed + kTimeEpsilon < interval) return;
    // The callback receives the time since its previous call.
    float passed = static_cast<float>(t.elapsed);
    // Keeping the surplus stops the rhythm from drifting: interval 0.1 s with 0.25 s elapsed makes
    // one call and leaves 0.15 s, enough to fire again next tick.
    t.elapsed = (interval > 0.0) ? std::max(t.elapsed - interval, 0.0) : 0.0;
    Callback cb = t.callback;
    cb(passed);
    ++t.timesExecuted;
    if (t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat) t.removed = true;
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    // Runs before _updating is set, so an update function scheduled by a queued function is
    // inserted directly and takes part in this same frame.
    runFunctionsFromMainThreadQueue();

    _updating = true;
    // Index loops: callbacks may append entries, which start next frame.
    size_t updateCount = _updates.size();
    for (size_t i = 0; i < updateCount && i < _updates.size(); ++i) {
        if (_updates[i].removed || isTargetPaused(_updates[i].target)) continue;
        Callback cb = _updates[i].callback;
        cb(dt);
    }
    size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount && i < _timers.size(); ++i) {
        if (_timers[i].removed || isTargetPaused(_timers[i].target)) continue;
        // Copy out: the callback may add timers and reallocate the vector.
        Timer t = _timers[i];
        tickTimer(t, dt);
        // Write back the progress unless the callback removed the timer meanwhile.
        if (i < _timers.size() && _timers[i].serial == t.serial && !_timers[i].removed) {
            // The interval is not copied back, so a change the callback made by scheduling its own
            // key again survives.
            _timers[i].elapsed = t.elapsed;
            _timers[i].useDelay = t.useDelay;
            _timers[i].timesExecuted = t.timesExecuted;
            _timers[i].removed = t.removed;
        }
    }
    _updating = false;
    for (UpdateEntry& u : _pendingUpdates) {
        if (!u.removed) insertUpdate(std::move(u));
    }
    _pendingUpdates.clear();
    purgeRemoved();
}

// Survivors keep their relative order, which priority and arrival order rely on. Erasing shifts
// positions, so callers hold off while update walks the lists.
void Scheduler::purgeRemoved() {
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
                  _timers.end());
    _updates.erase(
        std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& u) { return u.removed; }),
        _updates.end());
}

}  // namespace engine
