#pragma once

#include <vector>

#include "engine/events/Event.h"

namespace engine {

class Touch;

/// A touch event: one phase for one or more touches.
class EventTouch : public Event {
public:
    /// Most touches one event carries.
    static constexpr int MAX_TOUCHES = 15;
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    /// The touches of this event, in the order the host reported them (not owned).
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

}  // namespace engine
