#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/ActionRunner.h"

namespace engine {

class Action;
class Node;

/// Runs actions on nodes. The director owns one and advances it every frame before the
/// scheduler's other update functions. Adding or removing actions (also of the target
/// being advanced, and from inside an action's own callback) is safe. A target's
/// actions run in the order they were added; a paused target's actions do not advance.
/// Targets are advanced in the order they first got an action. An action added during
/// `update` first advances in the next `update`. A finished or removed action is gone at
/// once for look-ups; the manager releases it, and the target once it has no actions
/// left, after the current `update` returns. One action object runs at most once at a
/// time (asserted).
class ActionManager : public Ref, public ActionRunner {
public:
    ActionManager();
    ~ActionManager() override;

    /// Starts `action` on `target` (both retained until the action ends or is removed).
    /// `paused` applies only when the target has no actions yet; otherwise the target
    /// keeps its current paused state.
    void addAction(Action* action, Node* target, bool paused) override;
    /// Stops and removes every action of every target.
    void removeAllActions();
    /// Stops and removes every action of `target` (takes effect at once).
    void removeAllActionsFromTarget(Node* target) override;
    /// Stops and removes `action` wherever it runs.
    void removeAction(Action* action) override;
    /// Stops and removes the first running action of `target` with `tag`.
    void removeActionByTag(int tag, Node* target) override;
    /// The first running action of `target` with `tag`, or null.
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;
    bool isTargetPaused(const Node* target) const;
    /// True while `action` runs in this manager.
    bool isActionRunning(const Action* action) const;
    /// Advances every running action by `dt` seconds.
    void update(float dt);

private:
    struct Entry;
    Entry* findEntry(const Node* target) const;
    void stopSlot(Entry* entry, size_t index);
    /// Drops removed actions and empty targets (deferred while updating).
    void collectGarbage();

    std::vector<Entry*> _entries;
    bool _updating = false;
    struct Impl;
    Impl* _impl = nullptr;
};

}  // namespace engine
