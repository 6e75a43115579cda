#pragma once

#include "engine/base/Geometry.h"

/// Undo record of the view before a shot: the game layer's position (points, in the scene)
/// and its scale (the zoom). A plain value, copied into and out of the level's history.
class GamePosition {
public:
    /// Position (0, 0); the scale is left for the shot to fill.
    GamePosition();
    GamePosition(const GamePosition& other);
    GamePosition& operator=(const GamePosition& other) = default;
    ~GamePosition();

    engine::Vec2 position;
    float scale;
};
