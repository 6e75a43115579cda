#pragma once

#include <cstddef>

namespace engine {

class Action;
class Node;

/// What a node asks of the manager that runs its actions: start one, find, count and stop
/// them, pause and resume them with the node. The actions module sits above the scene graph
/// and its `ActionManager` is the implementation; nodes see it only through this interface.
/// Main thread only.
class ActionRunner {
public:
    virtual ~ActionRunner() = default;

    /// Starts `action` on `target` (both retained until the action ends or is removed).
    /// `paused` applies only when the target has no actions yet.
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    /// Stops and removes every action of `target`.
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    /// Stops and removes `action` wherever it runs.
    virtual void removeAction(Action* action) = 0;
    /// Stops and removes the first running action of `target` with `tag` (none for an
    /// invalid tag).
    virtual void removeActionByTag(int tag, Node* target) = 0;
    /// The first running action of `target` with `tag`, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;
};

}  // namespace engine
