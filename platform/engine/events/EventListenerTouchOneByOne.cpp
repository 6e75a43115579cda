/*
 * Builds a listener that handles single touches and remembers which ones it has claimed. The
 * callbacks are assigned after create(); the claim list is private and open to EventDispatcher as
 * a friend.
 */
#include "engine/events/EventListenerTouchOneByOne.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID = "__touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init() {
    // Touches are delivered by the dispatcher's own touch path, not through _onEvent.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Without onTouchBegan no touch could be claimed, so the other three callbacks alone are not
    // enough.
    if (!onTouchBegan) {
        log("events: a one-by-one touch listener needs onTouchBegan");
        return false;
    }
    return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The swallow setting is copied but _claimedTouches is not: touches in progress stay with the
    // original.
    copy->_needSwallow = _needSwallow;
    copy->setEnabled(isEnabled());
    return copy;
}

// Compares addresses, not touch ids, so the same Touch object has to be used for the whole
// gesture.
bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(_claimedTouches.begin(), _claimedTouches.end(), touch) != _claimedTouches.end();
}

// Removes every entry for the touch; one that was not claimed changes nothing.
void EventListenerTouchOneByOne::forget(const Touch* touch) {
    _claimedTouches.erase(std::remove(_claimedTouches.begin(), _claimedTouches.end(), touch), _claimedTouches.end());
}

}  // namespace engine
