/*
 * Builds a listener whose four touch callbacks are public fields, assigned after create(). No
 * generic callback is stored, so whatever delivers touches has to call these fields directly.
 */
#include "engine/events/EventListenerTouchAllAtOnce.h"

#include "engine/base/Log.h"

namespace engine {

const EventListener::ListenerID EventListenerTouchAllAtOnce::LISTENER_ID = "__touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

// Replaces the base check, which would fail here because init() leaves _onEvent empty. One
// callback of the four is enough, so a caller must test each before calling it.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    if (!onTouchesBegan && !onTouchesMoved && !onTouchesEnded && !onTouchesCancelled) {
        log("events: an all-at-once touch listener needs at least one callback");
        return false;
    }
    return true;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
