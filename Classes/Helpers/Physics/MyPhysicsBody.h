#pragma once

#include "engine/physics/PhysicsBody.h"

/// The engine's physics body with its rotation setter made public, so that a play object can
/// turn its own body back (the coin cancels its body's rotation after every physics step).
class MyPhysicsBody : public engine::PhysicsBody {
public:
    /// A dynamic body without shapes (autoreleased); null when initialisation fails.
    static MyPhysicsBody* create();
    ~MyPhysicsBody() override;

    /// Sets the body's rotation (degrees, clockwise) through the engine body's own setter.
    void setRotation(float degrees) override;

protected:
    MyPhysicsBody() = default;
};
