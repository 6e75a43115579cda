/*
 * Keeps listeners in lists keyed by listener ID and passes each event to the matching ones in
 * priority order. A dispatch takes a sorted copy of its list, raises `_dispatchDepth`, runs the
 * callbacks and then lets `endDispatch` settle the changes they made. While the depth is above
 * zero, additions wait in `_toAdd` and removals in `_toRelease`, so callbacks may add, remove or
 * dispatch freely. `_sceneGraphRevision` tells when a cached order is stale. Scene nodes are
 * reached only through the registered `EventNodeGraph`. Touches follow their own path, with claims
 * and swallowing.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventNodeGraph.h"
#include "engine/events/EventTouch.h"

namespace engine {

namespace {

// One graph for all dispatchers, not owned, null until `setNodeGraph` is called. Fixed-priority
// listeners work without it; scene-graph listeners are refused while it is null.
const EventNodeGraph* g_nodeGraph = nullptr;

// Walks `node`'s subtree in drawing order (negative z children, the node, the others),
// numbering the nodes found in `wanted`.
void numberInDrawingOrder(const EventNodeGraph& graph, Node* node, const std::unordered_set<Node*>& wanted,
                          std::unordered_map<Node*, size_t>& rank, size_t& counter) {
    const auto& children = graph.getChildren(node);
    size_t i = 0;
    // Stops at the first child whose z is not negative, so it relies on `getChildren` giving
    // children in ascending local z.
    for (; i < children.size() && graph.getLocalZOrder(children[i]) < 0; ++i) {
        numberInDrawingOrder(graph, children[i], wanted, rank, counter);
    }
    // The counter moves on for unwanted nodes too; only the relative order of the ranks matters.
    // With children at z -1, 0 and 2, all wanted and counting from 0, the ranks are: child -1 gets
    // 0, the node 1, child 0 gets 2, child 2 gets 3.
    if (wanted.count(node)) rank[node] = counter;
    ++counter;
    for (; i < children.size(); ++i) {
        numberInDrawingOrder(graph, children[i], wanted, rank, counter);
    }
}

// Holds one reference on each listener for the length of a dispatch.
class RetainAll {
public:
    explicit RetainAll(const std::vector<EventListener*>& listeners) : _listeners(listeners) {
        for (EventListener* l : _listeners) l->retain();
    }
    ~RetainAll() {
        for (EventListener* l : _listeners) l->release();
    }
    RetainAll(const RetainAll&) = delete;
    RetainAll& operator=(const RetainAll&) = delete;

private:
    const std::vector<EventListener*>& _listeners;
};

// Keeps the node of the listener being served alive until its callback returns.
class RetainNode {
public:
    explicit RetainNode(Node* node) : _node(node) {
        // A fixed-priority listener has no node, so the graph is left alone and may be null.
        if (_node) g_nodeGraph->retain(_node);
    }
    ~RetainNode() {
        if (_node) g_nodeGraph->release(_node);
    }
    RetainNode(const RetainNode&) = delete;
    RetainNode& operator=(const RetainNode&) = delete;

private:
    // A copy of the pointer, not a look at the listener: `unregister` sets the listener's `_node`
    // to null when a callback removes it, and the release must still reach the node that was
    // retained.
    Node* _node;
};

}  // namespace

EventDispatcher::EventDispatcher() = default;

void EventDispatcher::setNodeGraph(const EventNodeGraph* graph) { g_nodeGraph = graph; }

const EventNodeGraph* EventDispatcher::getNodeGraph() { return g_nodeGraph; }

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        log("events: a scene-graph listener needs a node");
        return;
    }
    if (!g_nodeGraph) {
        log("events: no scene graph registered; a scene-graph listener cannot be added");
        return;
    }
    if (!listener) {
        log("events: cannot add a null listener");
        return;
    }
    if (listener->_isRegistered) {
        log("events: listener already registered (use clone() for a second registration)");
        return;
    }
    // The node is stored without a reference, so its listeners have to be removed before it is
    // destroyed. It is set before `addListener` runs and taken back if the listener is rejected.
    listener->_node = node;
    listener->_fixedPriority = 0;
    if (!addListener(listener)) listener->_node = nullptr;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        log("events: cannot add a null listener");
        return;
    }
    // 0 is the slot between the two fixed groups: negative priorities run before the scene-graph
    // listeners, positive ones after them.
    if (fixedPriority == 0) {
        log("events: fixed priority 0 is reserved for the scene graph; listener not added");
        return;
    }
    if (listener->_isRegistered) {
        log("events: listener already registered (use clone() for a second registration)");
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    // Priority 1 places it after any scene-graph listeners of the same event; those sharing
    // priority 1 run in the order they were added.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

bool EventDispatcher::addListener(EventListener* listener) {
    if (listener->_isRegistered) {
        log("events: listener already registered (use clone() for a second registration)");
        return false;
    }
    if (!listener->checkAvailable()) {
        log("events: listener '%s' is incomplete; not added", listener->getListenerID().c_str());
        return false;
    }
    // This reference belongs to the registration. `unregister` queues the listener once in
    // `_toRelease`, and `endDispatch` gives the reference back.
    listener->retain();
    listener->_isRegistered = true;
    // A new registration starts unpaused, even when the other listeners of its node are paused at
    // that moment.
    listener->_paused = false;
    listener->_arrival = _nextArrival++;
    // A listener added inside a callback is not called for the event in progress, nor for events
    // dispatched from within it; it joins when the outermost dispatch ends.
    if (_dispatchDepth > 0) {
        _toAdd.push_back(listener);
    } else {
        insertListener(listener);
    }
    return true;
}

void EventDispatcher::insertListener(EventListener* listener) {
    auto& listeners = _lists[listener->getListenerID()].listeners;
    // A listener removed and added again inside one dispatch is still in its list, waiting to
    // be released: it goes to the end once, as a new arrival, never twice.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    listeners.push_back(listener);
    ++_sceneGraphRevision;
}

void EventDispatcher::unregister(EventListener* listener) {
    // A second removal stops here, so a registration is queued for release only once.
    if (!listener || !listener->_isRegistered) return;
    listener->_isRegistered = false;
    // The listener may wait in its list until the outermost dispatch ends, and the node may be
    // gone by then. With `_node` cleared, nothing follows the old pointer in the meantime.
    listener->_node = nullptr;
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        // Claims end with the registration, so a listener that is added again gets no move or end
        // for a touch it claimed before.
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    }
    _toRelease.push_back(listener);
    // The cached order may still contain this listener. The new revision makes the next
    // `orderedListeners` call rebuild it without the listener.
    ++_sceneGraphRevision;
    // Outside a dispatch nothing iterates the lists, so the removal is completed at once.
    if (_dispatchDepth == 0) endDispatch();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    unregister(listener);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Gathered first and removed afterwards: outside a dispatch `unregister` erases from the lists
    // immediately, which would break the iteration over them.
    std::vector<EventListener*> victims;
    for (auto& entry : _lists) {
        for (EventListener* l : entry.second.listeners) {
            if (l->_isRegistered && l->getType() == type) victims.push_back(l);
        }
    }
    for (EventListener* l : _toAdd) {
        if (l->_isRegistered && l->getType() == type) victims.push_back(l);
    }
    for (EventListener* l : victims) unregister(l);
}

void EventDispatcher::collectTargets(Node* target, bool recursive, std::unordered_set<Node*>& out) const {
    if (!target) return;
    out.insert(target);
    if (!recursive) return;
    // Only the recursive form reads the graph, so it needs one registered. The children are those
    // of this moment; nodes attached later are not covered.
    for (Node* child : g_nodeGraph->getChildren(target)) collectTargets(child, true, out);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    std::unordered_set<Node*> targets;
    collectTargets(target, recursive, targets);
    if (targets.empty()) return;
    std::vector<EventListener*> victims;
    for (auto& entry : _lists) {
        for (EventListener* l : entry.second.listeners) {
            if (l->_isRegistered && l->_node && targets.count(l->_node)) victims.push_back(l);
        }
    }
    for (EventListener* l : _toAdd) {
        if (l->_isRegistered && l->_node && targets.count(l->_node)) victims.push_back(l);
    }
    for (EventListener* l : victims) unregister(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> victims;
    // The event name itself is the listener ID of a custom listener, so one lookup finds the whole
    // list.
    auto it = _lists.find(eventName);
    if (it != _lists.end()) {
        for (EventListener* l : it->second.listeners) {
            if (l->_isRegistered) victims.push_back(l);
        }
    }
    for (EventListener* l : _toAdd) {
        if (l->_isRegistered && l->getListenerID() == eventName) victims.push_back(l);
    }
    for (EventListener* l : victims) unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> victims;
    for (auto& entry : _lists) {
        for (EventListener* l : entry.second.listeners) {
            if (l->_isRegistered) victims.push_back(l);
        }
    }
    for (EventListener* l : _toAdd) {
        if (l->_isRegistered) victims.push_back(l);
    }
    for (EventListener* l : victims) unregister(l);
    // A touch that is still down is no longer withheld: all-at-once listeners added from now on
    // can receive its remaining events.
    _swallowedTouches.clear();
}

// Only sets flags: a paused listener keeps its registration, its place in the order and its
// claims. The flag is read just before each callback, so it also takes effect within a running
// dispatch and needs no new sort.
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    std::unordered_set<Node*> targets;
    collectTargets(target, recursive, targets);
    for (auto& entry : _lists) {
        for (EventListener* l : entry.second.listeners) {
            if (l->_node && targets.count(l->_node)) l->_paused = true;
        }
    }
    for (EventListener* l : _toAdd) {
        if (l->_node && targets.count(l->_node)) l->_paused = true;
    }
}

// Pauses are not counted: one resume undoes any number of them. It reaches the subtree as it is
// now, so a node moved elsewhere since the pause keeps its listeners paused.
void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    std::unordered_set<Node*> targets;
    collectTargets(target, recursive, targets);
    for (auto& entry : _lists) {
        for (EventListener* l : entry.second.listeners) {
            if (l->_node && targets.count(l->_node)) l->_paused = false;
        }
    }
    for (EventListener* l : _toAdd) {
        if (l->_node && targets.count(l->_node)) l->_paused = false;
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->_isRegistered) return;
    if (listener->_node) {
        log("events: setPriority applies to fixed-priority listeners only");
        return;
    }
    if (fixedPriority == 0) {
        log("events: fixed priority 0 is reserved for the scene graph");
        return;
    }
    listener->_fixedPriority = fixedPriority;
    // The new priority counts from the next sort; a dispatch already running goes on with the
    // order it copied at its start.
    ++_sceneGraphRevision;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    // Two switches: `_isEnabled` off drops every event, `_inputEnabled` off drops all but custom
    // events, so game messages still arrive while touch and key input is blocked.
    if (!_isEnabled || (!_inputEnabled && event->getType() != Event::Type::CUSTOM)) {
        // A dropped end still closes the touch, so no claim outlives it.
        if (event->getType() == Event::Type::TOUCH) {
            auto* touchEvent = static_cast<EventTouch*>(event);
            if (touchEvent->getEventCode() == EventTouch::EventCode::ENDED ||
                touchEvent->getEventCode() == EventTouch::EventCode::CANCELLED) {
                forgetTouches(touchEvent->getTouches());
            }
        }
        return;
    }
    switch (event->getType()) {
        case Event::Type::TOUCH:
            dispatchTouchEvent(static_cast<EventTouch*>(event));
            break;
        case Event::Type::KEYBOARD:
            dispatchGeneric(event, EventListenerKeyboard::LISTENER_ID);
            break;
        case Event::Type::CUSTOM:
            dispatchGeneric(event, static_cast<EventCustom*>(event)->getEventName());
            break;
        default:
            break;  // no listener kinds for the other event types yet
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on this stack frame and every callback runs before the call returns, so
    // listeners must not keep the pointer to it.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// Says that a listener is registered, not that it would be called: paused and disabled ones count,
// and so do those still waiting in `_toAdd`.
bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    return getListenerCount(listenerID) > 0;
}

size_t EventDispatcher::getListenerCount(const EventListener::ListenerID& listenerID) const {
    size_t count = 0;
    auto it = _lists.find(listenerID);
    if (it != _lists.end()) {
        for (const EventListener* l : it->second.listeners) {
            if (l->_isRegistered) ++count;
        }
    }
    for (const EventListener* l : _toAdd) {
        if (l->_isRegistered && l->getListenerID() == listenerID) ++count;
    }
    return count;
}

// Asked right before each callback rather than once per dispatch, because an earlier callback may
// have removed, disabled or paused a later listener, or stopped its node from running.
bool EventDispatcher::isEligible(const EventListener* listener) {
    if (!listener->_isRegistered || !listener->_isEnabled || listener->_paused) return false;
    return !listener->_node || g_nodeGraph->isRunning(listener->_node);
}

std::vector<EventListener*> EventDispatcher::orderedListeners(const EventListener::ListenerID& id) {
    auto it = _lists.find(id);
    if (it == _lists.end()) return {};
    ListenerList& list = it->second;
    if (list.sortedRevision != _sceneGraphRevision) {
        sortList(list);
        list.sortedRevision = _sceneGraphRevision;
    }
    // Returned by value: a callback may dispatch the same ID again and cause a new sort, which
    // rewrites `list.sorted` while the outer loop is still going.
    return list.sorted;
}

// Builds negative priorities, then scene-graph listeners, then positive ones. Fixed priorities 3,
// -1 and -5 plus one node listener give -5, -1, node, 3.
void EventDispatcher::sortList(ListenerList& list) {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : list.listeners) {
        if (!l->_isRegistered) continue;
        if (l->_node) {
            graph.push_back(l);
        } else if (l->_fixedPriority < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->_fixedPriority < b->_fixedPriority;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    if (!graph.empty()) {
        // Number every listener's node in drawing order, tree by tree.
        std::unordered_set<Node*> wanted;
        std::vector<Node*> roots;
        for (EventListener* l : graph) {
            wanted.insert(l->_node);
            Node* root = l->_node;
            while (Node* parent = g_nodeGraph->getParent(root)) root = parent;
            // Nodes may belong to separate trees. Each root is walked once, in order of first
            // appearance, and the counter runs on, so at equal global z a later tree counts as
            // drawn on top.
            if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
        }
        std::unordered_map<Node*, size_t> rank;
        size_t counter = 0;
        for (Node* root : roots) numberInDrawingOrder(*g_nodeGraph, root, wanted, rank, counter);
        // Top-most first: higher global z, then later in drawing order. Stable, so the
        // listeners of one node keep the order they were added in.
        std::stable_sort(graph.begin(), graph.end(), [&rank](const EventListener* a, const EventListener* b) {
            float za = g_nodeGraph->getGlobalZOrder(a->_node), zb = g_nodeGraph->getGlobalZOrder(b->_node);
            // Global z outweighs drawing order: a node with global z 1 and rank 2 is served before
            // one with global z 0 and rank 9.
            if (za != zb) return za > zb;
            return rank[a->_node] > rank[b->_node];
        });
    }
    list.sorted.clear();
    list.sorted.insert(list.sorted.end(), before.begin(), before.end());
    list.sorted.insert(list.sorted.end(), graph.begin(), graph.end());
    list.sorted.insert(list.sorted.end(), after.begin(), after.end());
}

void EventDispatcher::forgetTouches(const std::vector<Touch*>& touches) {
    auto it = _lists.find(EventListenerTouchOneByOne::LISTENER_ID);
    for (Touch* touch : touches) {
        // Touches are remembered by address. An entry left behind would make a later touch at the
        // same address count as swallowed from its start.
        _swallowedTouches.erase(touch);
        if (it == _lists.end()) continue;
        for (EventListener* l : it->second.listeners) static_cast<EventListenerTouchOneByOne*>(l)->forget(touch);
    }
}

void EventDispatcher::beginDispatch() { ++_dispatchDepth; }

void EventDispatcher::endDispatch() {
    // `unregister` also calls this at depth 0, purely to flush the queues; the test keeps the
    // depth from going below zero.
    if (_dispatchDepth > 0) --_dispatchDepth;
    // Only the outermost dispatch settles changes, since an outer loop may still be using the
    // listeners.
    if (_dispatchDepth > 0) return;
    // Listeners added during the dispatch join their lists now.
    std::vector<EventListener*> added;
    added.swap(_toAdd);
    for (EventListener* l : added) {
        if (l->_isRegistered) {
            insertListener(l);
        }
        // An unregistered one is already in _toRelease and is in no list.
    }
    if (_toRelease.empty()) return;
    for (auto& entry : _lists) {
        auto& v = entry.second.listeners;
        v.erase(std::remove_if(v.begin(), v.end(), [](const EventListener* l) { return !l->_isRegistered; }), v.end());
    }
    ++_sceneGraphRevision;
    std::vector<EventListener*> released;
    // Swapped into a local first: at depth 0 a removal triggered by a release re-enters
    // `endDispatch`, which then works on a fresh queue instead of the vector being iterated.
    released.swap(_toRelease);
    // A release may destroy a node whose destructor removes more listeners: they queue up again.
    for (EventListener* l : released) l->release();
}

void EventDispatcher::dispatchGeneric(Event* event, const EventListener::ListenerID& id) {
    std::vector<EventListener*> listeners = orderedListeners(id);
    if (listeners.empty()) return;
    beginDispatch();
    {
        RetainAll hold(listeners);
        for (EventListener* l : listeners) {
            if (!isEligible(l) || !l->_onEvent) continue;
            event->setCurrentTarget(l->_node);
            RetainNode keep(l->_node);
            l->_onEvent(event);
            if (event->isStopped()) break;
        }
    }
    event->setCurrentTarget(nullptr);
    endDispatch();
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    std::vector<EventListener*> oneByOne = orderedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    std::vector<EventListener*> allAtOnce = orderedListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    // A copy, because the event's own list is replaced by `remaining` for the all-at-once
    // listeners and restored from this one afterwards.
    const std::vector<Touch*> touches = event->getTouches();
    const EventTouch::EventCode code = event->getEventCode();
    const bool finishing = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;

    beginDispatch();
    {
        RetainAll holdOne(oneByOne);
        RetainAll holdAll(allAtOnce);
        bool stopped = false;
        std::vector<Touch*> remaining;

        // One-by-one listeners, touch by touch, in priority order.
        for (Touch* touch : touches) {
            bool swallowed = false;
            for (EventListener* l : oneByOne) {
                if (!isEligible(l)) continue;
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                event->setCurrentTarget(listener->_node);
                RetainNode keep(listener->_node);
                bool claimed = false;
                if (code == EventTouch::EventCode::BEGAN) {
                    claimed = listener->onTouchBegan && listener->onTouchBegan(touch, event);
                    // If `onTouchBegan` removed its own listener, `unregister` has already cleared
                    // the claims, and none may be added after that.
                    if (claimed && listener->_isRegistered) listener->_claimedTouches.push_back(touch);
                } else if (listener->hasClaimed(touch)) {
                    claimed = true;
                    if (code == EventTouch::EventCode::MOVED) {
                        if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                    } else if (code == EventTouch::EventCode::ENDED) {
                        // Forgotten before the callback, so a dispatch started inside it no longer
                        // finds this listener claiming the touch.
                        listener->forget(touch);
                        if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                    } else {
                        listener->forget(touch);
                        if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
                    }
                }
                // Stopping comes before swallowing and reaches further: it ends the event for the
                // touches not yet handled and for all-at-once listeners, while swallowing
                // withholds a single touch.
                if (event->isStopped()) {
                    stopped = true;
                    break;
                }
                // With touches A and B, a swallowing listener that claims only A hides A from the
                // one-by-one listeners after it, and `remaining` becomes {B}.
                if (claimed && listener->_isRegistered && listener->_needSwallow) {
                    swallowed = true;
                    if (code == EventTouch::EventCode::BEGAN) _swallowedTouches.insert(touch);
                    break;
                }
            }
            if (stopped) break;
            // The set covers a swallower that has since been paused or removed: `swallowed` stays
            // false in that case, yet all-at-once listeners must not receive the moves or end of a
            // touch whose start was withheld from them.
            if (!swallowed && !_swallowedTouches.count(touch)) remaining.push_back(touch);
        }

        // All-at-once listeners with the touches nobody swallowed.
        if (!stopped && !remaining.empty()) {
            event->setTouches(remaining);
            for (EventListener* l : allAtOnce) {
                if (!isEligible(l)) continue;
                auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
                event->setCurrentTarget(listener->_node);
                RetainNode keep(listener->_node);
                switch (code) {
                    case EventTouch::EventCode::BEGAN:
                        if (listener->onTouchesBegan) listener->onTouchesBegan(remaining, event);
                        break;
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchesMoved) listener->onTouchesMoved(remaining, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                        if (listener->onTouchesEnded) listener->onTouchesEnded(remaining, event);
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        if (listener->onTouchesCancelled) listener->onTouchesCancelled(remaining, event);
                        break;
                }
                if (event->isStopped()) break;
            }
            event->setTouches(touches);
        }

        // A finished touch is forgotten everywhere, also by claimers that were paused meanwhile.
        if (finishing) forgetTouches(touches);
    }
    // The node was kept alive only during its callback, so the event must not go on pointing to
    // it.
    event->setCurrentTarget(nullptr);
    endDispatch();
}

}  // namespace engine
