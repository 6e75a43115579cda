#pragma once

#include "engine/base/Geometry.h"

/// Undo record of the three coins before a shot: their positions in the game layer, in the
/// order of the level's coin list. A plain value, copied into and out of the level's history.
class CoinsPosition {
public:
    /// Every point at (0, 0).
    CoinsPosition();
    CoinsPosition(const CoinsPosition& other);
    CoinsPosition& operator=(const CoinsPosition& other) = default;
    ~CoinsPosition();

    engine::Vec2 coin1;
    engine::Vec2 coin2;
    engine::Vec2 coin3;
};
