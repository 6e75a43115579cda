/*
 * Stores the kind, id and callback a subclass supplies; the registration state keeps its defaults.
 */
#include "engine/events/EventListener.h"

namespace engine {

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    _type = type;
    _listenerID = listenerID;
    _onEvent = callback;
    return true;
}

}  // namespace engine
