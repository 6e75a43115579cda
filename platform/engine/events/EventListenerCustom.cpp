/*
 * Adapts a callback taking EventCustom to the plain Event callback the base class stores. Cloning
 * goes back through create(), so a copy passes the same callback check and binds its own
 * forwarder.
 */
#include "engine/events/EventListenerCustom.h"

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    if (!callback) {
        log("events: custom listener for '%s' has no callback", eventName.c_str());
        return nullptr;
    }
    auto* listener = new EventListenerCustom();
    if (listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerID, const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    // The lambda captures this, so it must not be copied into another listener. The cast is
    // unchecked: only EventCustom objects may be delivered under this listener's id.
    auto forward = [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerID, forward);
}

bool EventListenerCustom::checkAvailable() { return EventListener::checkAvailable() && _onCustomEvent; }

EventListenerCustom* EventListenerCustom::clone() { return create(getListenerID(), _onCustomEvent); }

}  // namespace engine
