#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

/// The base of every event the EventDispatcher delivers. Events are usually built on the
/// stack by whoever dispatches them and live only during the dispatch.
class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };

    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }

    /// Stops the dispatch: no later listener receives this event (also one on the same node).
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    /// The node of the scene-graph listener being served; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return _currentTarget; }
    /// Set by the dispatcher before each listener runs.
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace engine
