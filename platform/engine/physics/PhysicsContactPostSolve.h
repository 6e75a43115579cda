#pragma once

#include "engine/base/Geometry.h"

struct cpArbiter;

namespace engine {

/// What a post-solve listener may read after the solver handled a colliding pair this step.
class PhysicsContactPostSolve {
public:
    explicit PhysicsContactPostSolve(cpArbiter* arbiter) : _arbiter(arbiter) {}

    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;
    /// Impulse the solver applied to the pair this step (mass × points/s).
    Vec2 getTotalImpulse() const;

private:
    cpArbiter* _arbiter;
};

}  // namespace engine
