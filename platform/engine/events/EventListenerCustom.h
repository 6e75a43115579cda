#pragma once

#include <functional>
#include <string>

#include "engine/events/EventListener.h"

namespace engine {

class EventCustom;

/// Receives the custom events of one name, synchronously inside `dispatchEvent`.
class EventListenerCustom : public EventListener {
public:
    /// A listener of `eventName` calling `callback` (autoreleased); null without a callback.
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    /// Subclasses (for example the physics contact listener) may bind their own handling here.
    bool init(const ListenerID& listenerID, const std::function<void(EventCustom*)>& callback);

    std::function<void(EventCustom*)> _onCustomEvent;
};

}  // namespace engine
