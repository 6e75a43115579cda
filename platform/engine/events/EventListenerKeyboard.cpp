/*
 * Turns one stored event callback into separate press and release callbacks, which the user
 * assigns after create(). They are looked up when an event arrives, so they can be set or replaced
 * at any time.
 */
#include "engine/events/EventListenerKeyboard.h"

#include "engine/base/Log.h"

namespace engine {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init() {
    // The cast is unchecked, so only keyboard events may be sent under LISTENER_ID. A phase
    // without a callback is dropped silently.
    auto callback = [this](Event* event) {
        auto* key = static_cast<EventKeyboard*>(event);
        if (key->isPressed()) {
            if (onKeyPressed) onKeyPressed(key->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(key->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, callback);
}

bool EventListenerKeyboard::checkAvailable() {
    if (!onKeyPressed && !onKeyReleased) {
        log("events: a keyboard listener needs onKeyPressed or onKeyReleased");
        return false;
    }
    return true;
}

// Only the public callbacks and the enabled flag are copied; init() has already bound the copy's
// forwarder to the copy itself.
EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
