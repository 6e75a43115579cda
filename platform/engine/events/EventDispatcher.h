#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventNodeGraph;
class EventTouch;
class Node;
class Touch;

/// Delivers events to listeners, on the main thread.
///
/// Order for every event: fixed-priority listeners with a negative priority (lowest
/// first), then scene-graph listeners top-most node first (reverse drawing order: higher
/// global z first, then later in the tree walk first; listeners of one node in the order
/// they were added), then fixed-priority listeners with a positive priority. Scene-graph
/// listeners of a node that is not running, or paused, receive nothing. Visibility is not
/// tested. Adding or removing listeners inside a callback is safe: a removed listener
/// receives nothing more, an added one starts with the next event. While input is
/// disabled (during scene transitions) touch and key events are dropped. What the
/// dispatcher knows of nodes it asks the scene graph through `EventNodeGraph`.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    /// The scene graph's answers about nodes, for every dispatcher (not owned; it must outlive
    /// them). The scene graph registers its own before its first node is made.
    static void setNodeGraph(const EventNodeGraph* graph);
    static const EventNodeGraph* getNodeGraph();

    /// Registers `listener` (retained) at the scene-graph priority of `node`.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers `listener` (retained) at a fixed, non-zero priority.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Registers a custom-event listener at fixed priority 1; returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    /// Unregisters `listener` (released once no dispatch uses it).
    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    /// Unregisters the scene-graph listeners of `target` (and of its descendants when recursive).
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    /// Changes the priority of a fixed-priority listener.
    void setPriority(EventListener* listener, int fixedPriority);

    /// A disabled dispatcher delivers nothing at all.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    /// Touch and key input; the director turns it off while a scene transition runs.
    void setInputEnabled(bool enabled) { _inputEnabled = enabled; }
    bool isInputEnabled() const { return _inputEnabled; }

    /// Delivers `event` synchronously to the listeners of its kind.
    void dispatchEvent(Event* event);
    /// Delivers a custom event named `eventName` carrying `userData` (valid only during the call).
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;
    /// Registered listeners of one id (for tests and diagnostics).
    size_t getListenerCount(const EventListener::ListenerID& listenerID) const;

    /// Called by nodes when the drawing order may have changed (children added, removed or reordered).
    void markSceneGraphDirty() { ++_sceneGraphRevision; }

private:
    struct ListenerList {
        std::vector<EventListener*> listeners;  // arrival order
        std::vector<EventListener*> sorted;     // dispatch order, valid for `sortedRevision`
        uint64_t sortedRevision = 0;
    };

    bool addListener(EventListener* listener);
    void insertListener(EventListener* listener);
    void unregister(EventListener* listener);
    std::vector<EventListener*> orderedListeners(const EventListener::ListenerID& id);
    void sortList(ListenerList& list);
    static bool isEligible(const EventListener* listener);
    void dispatchGeneric(Event* event, const EventListener::ListenerID& id);
    void dispatchTouchEvent(EventTouch* event);
    void forgetTouches(const std::vector<Touch*>& touches);
    void beginDispatch();
    void endDispatch();
    void collectTargets(Node* target, bool recursive, std::unordered_set<Node*>& out) const;

    std::unordered_map<EventListener::ListenerID, ListenerList> _lists;
    std::vector<EventListener*> _toAdd;
    std::vector<EventListener*> _toRelease;
    // Touches a swallowing listener claimed when they began: hidden from all-at-once listeners until they end.
    std::unordered_set<const Touch*> _swallowedTouches;
    int _dispatchDepth = 0;
    bool _isEnabled = true;
    bool _inputEnabled = true;
    uint64_t _sceneGraphRevision = 1;
    uint64_t _nextArrival = 1;
};

}  // namespace engine
