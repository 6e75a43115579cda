#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

/// One finger on the screen. Locations are in design points with y up (what nodes use);
/// the "in view" location is in design points with y down, as the view reports it.
class Touch : public Ref {
public:
    Touch() = default;

    /// The id the host gave this finger; stable from began to ended.
    int getID() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previousLocation; }
    Vec2 getStartLocation() const { return _startLocation; }
    /// Movement since the previous location.
    Vec2 getDelta() const { return _location - _previousLocation; }
    Vec2 getLocationInView() const { return _locationInView; }
    Vec2 getPreviousLocationInView() const { return _previousLocationInView; }
    Vec2 getStartLocationInView() const { return _startLocationInView; }

    /// Sets the first location (start = previous = current).
    void setTouchInfo(int id, const Vec2& location, const Vec2& locationInView);
    /// Moves the touch: the current location becomes the previous one.
    void moveTo(const Vec2& location, const Vec2& locationInView);

private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previousLocation;
    Vec2 _startLocation;
    Vec2 _locationInView;
    Vec2 _previousLocationInView;
    Vec2 _startLocationInView;
};

}  // namespace engine
