#pragma once

#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

/// Runs actions on nodes. The director owns one and advances it every frame before the
/// scheduler's other update functions. Adding or removing actions (also of the target
/// being advanced, and from inside an action's own callback) is safe. A target's
/// actions run in the order they were added; a paused target's actions do not advance.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    /// Starts `action` on `target` (both retained until the action ends or is removed).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    /// Advances every running action by `dt` seconds.
    void update(float dt);

private:
    struct Entry;
    std::vector<Entry*> _entries;
    bool _updating = false;
    struct Impl;
    Impl* _impl = nullptr;
};

}  // namespace engine
