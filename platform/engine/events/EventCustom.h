#pragma once

#include <string>

#include "engine/events/Event.h"

namespace engine {

/// A named event raised by game or engine code. Its user data is not owned and is valid
/// only while the event is being dispatched.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}
    const std::string& getEventName() const { return _eventName; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _eventName;
    void* _userData = nullptr;
};

}  // namespace engine
