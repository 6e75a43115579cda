#include "Scenes/GamePosition.h"

// The scale stays unset until the shot fills it in; it is given a value here only so that a
// default record never carries an indeterminate float.
GamePosition::GamePosition() : position(engine::Vec2::ZERO), scale(1.f) {}

GamePosition::GamePosition(const GamePosition& other) : position(other.position), scale(other.scale) {}

GamePosition::~GamePosition() = default;
