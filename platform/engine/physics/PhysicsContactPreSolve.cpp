/*
 * Lets a listener read and adjust how one touching pair is solved, working directly on the
 * Chipmunk arbiter. Nothing is stored here, so a getter called after a setter reads the arbiter's
 * current value.
 */
#include "engine/physics/PhysicsContactPreSolve.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

namespace engine {

float PhysicsContactPreSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(_arbiter)); }

float PhysicsContactPreSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(_arbiter)); }

Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const {
    const cpVect v = cpArbiterGetSurfaceVelocity(_arbiter);
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// A NaN or infinite value is dropped silently and the arbiter keeps the restitution it had.
void PhysicsContactPreSolve::setRestitution(float restitution) {
    if (std::isfinite(restitution)) cpArbiterSetRestitution(_arbiter, restitution);
}

void PhysicsContactPreSolve::setFriction(float friction) {
    if (std::isfinite(friction)) cpArbiterSetFriction(_arbiter, friction);
}

// Both components must be finite; one bad component leaves the whole previous velocity.
void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    if (std::isfinite(velocity.x) && std::isfinite(velocity.y)) {
        cpArbiterSetSurfaceVelocity(_arbiter, cpv(velocity.x, velocity.y));
    }
}

void PhysicsContactPreSolve::ignore() { cpArbiterIgnore(_arbiter); }

}  // namespace engine
