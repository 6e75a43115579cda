#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include "Helpers/SwipeGestureRecognizerDirection.h"

/// A recognised swipe: its direction (one bit) and where it started (world points).
class Swipe : public engine::Ref {
public:
    /// A swipe with no direction at (0, 0); autoreleased.
    static Swipe* create();

    SwipeGestureRecognizerDirection getDirection() const { return _direction; }
    void setDirection(SwipeGestureRecognizerDirection direction) { _direction = direction; }
    const engine::Vec2& getLocation() const { return _location; }
    void setLocation(const engine::Vec2& location) { _location = location; }

protected:
    Swipe() = default;

    SwipeGestureRecognizerDirection _direction = SwipeGestureRecognizerDirectionNone;
    engine::Vec2 _location;
};
