/*
 * Keeps the running actions of nodes and advances them once per update(dt). addAction stores an
 * action in a slot under its target's entry and starts it; update steps the slots of unpaused
 * targets in the order they were added and stops those that are done. Every way of stopping goes
 * through stopSlot, which only marks the slot, and collectGarbage later unlinks marked slots and
 * emptied entries, then drops their references. During update that collection waits until the end
 * of the pass, so actions may add or stop others without disturbing the index loops.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// One action held for a target. The slot owns the reference taken in addAction until
// collectGarbage drops it, so a stopped action stays valid while it waits here.
struct Slot {
    Action* action = nullptr;
    bool removed = false;  // stopped; released by the next garbage collection
    bool fresh = false;    // added during the current update: first advances next frame
};

}  // namespace

struct ActionManager::Entry {
    Node* target = nullptr;  // retained while the entry exists
    std::vector<Slot> slots;
    bool paused = false;
};

struct ActionManager::Impl {
    std::unordered_map<const Node*, Entry*> byTarget;
    // Actions whose slot is not marked removed, over all targets. stopSlot takes an action out at
    // once, so the same object can be added again before its old slot is collected.
    std::unordered_set<const Action*> running;
    int collecting = 0;
    bool garbage = false;
};

ActionManager::ActionManager() : _impl(new Impl) {}

ActionManager::~ActionManager() {
    removeAllActions();
    // removeAllActions collected everything unless a stop() re-entered; finish the job.
    _updating = false;
    _impl->collecting = 0;
    collectGarbage();
    delete _impl;
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
    auto it = _impl->byTarget.find(target);
    return it == _impl->byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("actions: addAction ignored: %s is null", action ? "the target" : "the action");
        return;
    }
    if (_impl->running.count(action)) {
        log("actions: the action %p already runs; run a clone() instead", static_cast<void*>(action));
        assert(false && "ActionManager::addAction: this action object already runs; run action->clone() instead");
        return;
    }
    // `paused` counts only when this creates the entry; a target that already has one keeps its
    // current state.
    Entry* entry = findEntry(target);
    if (!entry) {
        entry = new Entry;
        entry->target = target;
        entry->paused = paused;
        target->retain();
        _entries.push_back(entry);
        _impl->byTarget[target] = entry;
    }
    action->retain();
    Slot slot;
    slot.action = action;
    slot.fresh = _updating;
    entry->slots.push_back(slot);
    // Registered before startWithTarget, so a callback made while starting already finds the
    // action running and can stop it.
    _impl->running.insert(action);
    action->startWithTarget(target);
}

// Marks before calling stop(), so a nested request to stop the same slot returns early and stop()
// runs once per slot.
void ActionManager::stopSlot(Entry* entry, size_t index) {
    Slot& slot = entry->slots[index];
    if (slot.removed) return;
    slot.removed = true;
    Action* action = slot.action;
    _impl->running.erase(action);
    _impl->garbage = true;
    // stop() may call back into the manager (user subclasses); nothing here is held by
    // reference across it.
    action->stop();
}

void ActionManager::removeAllActions() {
    for (size_t e = 0; e < _entries.size(); ++e) {
        Entry* entry = _entries[e];
        const size_t count = entry->slots.size();
        for (size_t i = 0; i < count && i < entry->slots.size(); ++i) stopSlot(entry, i);
    }
    collectGarbage();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = findEntry(target);
    if (!entry) return;
    // Counted before the first stop(), so the loop does not chase actions that stop() callbacks
    // keep appending.
    const size_t count = entry->slots.size();
    for (size_t i = 0; i < count && i < entry->slots.size(); ++i) stopSlot(entry, i);
    collectGarbage();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !_impl->running.count(action)) return;
    for (Entry* entry : _entries) {
        for (size_t i = 0; i < entry->slots.size(); ++i) {
            // A restarted action can have an older, removed slot still waiting for collection;
            // skip that one and stop the live one.
            if (entry->slots[i].action == action && !entry->slots[i].removed) {
                stopSlot(entry, i);
                collectGarbage();
                return;
            }
        }
    }
}

// Stops only the first live match in the order added; others with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    Entry* entry = findEntry(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->slots.size(); ++i) {
        if (!entry->slots[i].removed && entry->slots[i].action->getTag() == tag) {
            stopSlot(entry, i);
            collectGarbage();
            return;
        }
    }
}

// The returned pointer is not retained for the caller.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    const Entry* entry = findEntry(target);
    if (!entry) return nullptr;
    for (const Slot& slot : entry->slots) {
        if (!slot.removed && slot.action->getTag() == tag) return slot.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* entry = findEntry(target);
    if (!entry) return 0;
    return static_cast<size_t>(
        std::count_if(entry->slots.begin(), entry->slots.end(), [](const Slot& s) { return !s.removed; }));
}

// Does nothing for a target without an entry, and the pause is not remembered for actions added
// later.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = findEntry(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = findEntry(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Entry* entry = findEntry(target);
    return entry && entry->paused;
}

bool ActionManager::isActionRunning(const Action* action) const { return _impl->running.count(action) != 0; }

void ActionManager::update(float dt) {
    if (_updating) {
        log("actions: ActionManager::update called from inside an action; ignored");
        return;
    }
    _updating = true;
    // Entries are never erased while updating and are visited by index, so callbacks may
    // add targets and actions (appended, skipped until next frame) or remove them (marked).
    for (size_t e = 0; e < _entries.size(); ++e) {
        Entry* entry = _entries[e];
        for (size_t i = 0; i < entry->slots.size(); ++i) {
            // Checked before each slot, so an action that pauses its own target also holds back
            // the target's remaining actions this frame.
            if (entry->paused) break;
            // A copy, because step() may add an action to this target and reallocate the vector.
            const Slot slot = entry->slots[i];
            if (slot.removed || slot.fresh) continue;
            Action* action = slot.action;
            action->retain();
            action->step(dt);
            // Reads the slot again by index, since step() may have stopped this very action after
            // the copy was made.
            if (!entry->slots[i].removed && action->isDone()) stopSlot(entry, i);
            action->release();
        }
    }
    // Cleared only after the whole pass. If slot 0 adds an action as slot 1 in frame 5, the loop
    // reaches slot 1 in that frame, skips it, and first steps it in frame 6.
    for (Entry* entry : _entries) {
        for (Slot& slot : entry->slots) slot.fresh = false;
    }
    // Must come before collectGarbage, which would otherwise just set the flag and return.
    _updating = false;
    collectGarbage();
}

void ActionManager::collectGarbage() {
    if (_updating || _impl->collecting > 0) {
        _impl->garbage = true;
        return;
    }
    if (!_impl->garbage) return;
    _impl->garbage = false;
    // Unlink first, release afterwards: a release may destroy a node whose destructor
    // calls back into this manager.
    ++_impl->collecting;
    std::vector<Ref*> actions;
    std::vector<Ref*> targets;
    for (size_t e = 0; e < _entries.size();) {
        Entry* entry = _entries[e];
        auto& slots = entry->slots;
        for (const Slot& slot : slots) {
            if (slot.removed) actions.push_back(slot.action);
        }
        // remove_if keeps the survivors in order, so the remaining actions go on stepping in the
        // order they were added.
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return s.removed; }), slots.end());
        // The entry's paused state goes with it. Erasing shifts the next entry into index e, so e
        // advances only when the entry stays.
        if (slots.empty()) {
            targets.push_back(entry->target);
            _impl->byTarget.erase(entry->target);
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(e));
            delete entry;
        } else {
            ++e;
        }
    }
    --_impl->collecting;
    // Only the local lists are used from here, so a nested collection may change the entries.
    // Targets go last, so each node is still held while its collected actions are released.
    for (Ref* action : actions) action->release();
    for (Ref* target : targets) target->release();
}

}  // namespace engine
