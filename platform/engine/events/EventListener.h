#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class Node;

/// The base of every listener. A listener is registered with the EventDispatcher either
/// at scene-graph priority (bound to a node: served in reverse drawing order, silent
/// while the node is not running) or at a fixed priority (negative: before the scene
/// graph, positive: after it). The dispatcher retains it while it is registered.
class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN,
        TOUCH_ONE_BY_ONE,
        TOUCH_ALL_AT_ONCE,
        KEYBOARD,
        MOUSE,
        ACCELERATION,
        FOCUS,
        GAME_CONTROLLER,
        CUSTOM,
    };
    /// Events are matched to listeners by this id (a custom event's name, or a kind's id).
    using ListenerID = std::string;

    /// Whether the listener has the callbacks it needs to be registered.
    virtual bool checkAvailable() { return static_cast<bool>(_onEvent); }
    /// A fresh, unregistered copy with the same callbacks (autoreleased).
    virtual EventListener* clone() = 0;

    /// A disabled listener receives nothing (independent of pausing).
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    /// Paused with its node (node left the scene or was paused).
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _isRegistered; }
    /// The node of a scene-graph listener, null for a fixed-priority one.
    Node* getAssociatedNode() const { return _node; }
    /// The fixed priority, 0 for a scene-graph listener.
    int getFixedPriority() const { return _fixedPriority; }

protected:
    EventListener() = default;
    /// Sets the kind, id and the callback the dispatcher calls with each event.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;

private:
    friend class EventDispatcher;

    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isEnabled = true;
    bool _paused = false;
    bool _isRegistered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    uint64_t _arrival = 0;
};

}  // namespace engine
