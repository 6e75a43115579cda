/*
 * Reads a pair's solver results straight from the Chipmunk arbiter, narrowing its values to the
 * engine's floats. Nothing is cached, so a getter is only usable while that arbiter is valid.
 */
#include "engine/physics/PhysicsContactPostSolve.h"

#include <chipmunk/chipmunk.h>

namespace engine {

float PhysicsContactPostSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(_arbiter)); }

float PhysicsContactPostSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(_arbiter)); }

Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const {
    const cpVect v = cpArbiterGetSurfaceVelocity(_arbiter);
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

Vec2 PhysicsContactPostSolve::getTotalImpulse() const {
    const cpVect j = cpArbiterTotalImpulse(_arbiter);
    return Vec2(static_cast<float>(j.x), static_cast<float>(j.y));
}

}  // namespace engine
