#pragma once

#include "engine/base/Geometry.h"

struct cpArbiter;

namespace engine {

/// What a pre-solve listener may read and change for this step of a colliding pair.
class PhysicsContactPreSolve {
public:
    explicit PhysicsContactPreSolve(cpArbiter* arbiter) : _arbiter(arbiter) {}

    /// The pair's combined restitution and friction for this step.
    float getRestitution() const;
    float getFriction() const;
    /// Surface velocity in world points/s (conveyor effect).
    Vec2 getSurfaceVelocity() const;
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setSurfaceVelocity(const Vec2& velocity);
    /// Ignores the pair until the shapes separate.
    void ignore();

private:
    cpArbiter* _arbiter;
};

}  // namespace engine
