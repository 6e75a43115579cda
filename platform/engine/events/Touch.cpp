/*
 * Keeps current, previous and start positions in two coordinate spaces, always updated together.
 */
#include "engine/events/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location, const Vec2& locationInView) {
    _id = id;
    _location = _previousLocation = _startLocation = location;
    _locationInView = _previousLocationInView = _startLocationInView = locationInView;
}

void Touch::moveTo(const Vec2& location, const Vec2& locationInView) {
    // Saved before being overwritten: going from (10, 20) to (13, 25) gives a delta of (3, 5).
    _previousLocation = _location;
    _previousLocationInView = _locationInView;
    _location = location;
    _locationInView = locationInView;
}

}  // namespace engine
