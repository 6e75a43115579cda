#pragma once

#include <functional>
#include <vector>

namespace store {

class StoreEventHandler;

/// The registered event handlers, called in order of registration.
/// Adding or removing a handler from inside an event is safe: a removed handler is not
/// called again, one added during an event first hears the next event. Main thread only.
class StoreEventDispatcher {
public:
    /// Adds `handler` (not owned; must be removed before it dies). A second add is ignored.
    void addEventHandler(StoreEventHandler* handler);
    /// Removes `handler`; nothing when it is not registered.
    void removeEventHandler(StoreEventHandler* handler);
    bool hasEventHandler(StoreEventHandler* handler) const;
    size_t getEventHandlerCount() const { return _handlers.size(); }

    /// Calls `event` on every handler registered when the dispatch starts and still registered.
    void dispatch(const std::function<void(StoreEventHandler*)>& event);

private:
    std::vector<StoreEventHandler*> _handlers;
};

}  // namespace store
