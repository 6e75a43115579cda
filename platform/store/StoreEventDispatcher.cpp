/*
 * Keeps handlers unique and in registration order, and passes events to them through a callback.
 */
#include "store/StoreEventDispatcher.h"

#include <algorithm>

namespace store {

void StoreEventDispatcher::addEventHandler(StoreEventHandler* handler) {
    if (!handler || hasEventHandler(handler)) return;
    _handlers.push_back(handler);
}

void StoreEventDispatcher::removeEventHandler(StoreEventHandler* handler) {
    _handlers.erase(std::remove(_handlers.begin(), _handlers.end(), handler), _handlers.end());
}

bool StoreEventDispatcher::hasEventHandler(StoreEventHandler* handler) const {
    return std::find(_handlers.begin(), _handlers.end(), handler) != _handlers.end();
}

void StoreEventDispatcher::dispatch(const std::function<void(StoreEventHandler*)>& event) {
    // Walks a copy because a handler may change `_handlers` during the loop and invalidate its
    // iterators. With A and B registered, if A removes B, B is still in the copy but fails the
    // check below and is skipped.
    const std::vector<StoreEventHandler*> snapshot = _handlers;
    for (StoreEventHandler* handler : snapshot) {
        if (hasEventHandler(handler)) event(handler);
    }
}

}  // namespace store
