/*
 * Builds a circular collision shape: create allocates the object, then init checks the numbers,
 * derives area, mass and moment in double precision and passes a new Chipmunk circle to initShape.
 * If init fails, create deletes the object and returns null.
 */
#include "engine/physics/PhysicsShapeCircle.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    auto* shape = new PhysicsShapeCircle();
    if (shape->init(radius, material, offset)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeCircle::init(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    if (!std::isfinite(radius) || radius <= 0.f || !std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        log("physics: circle rejected: the radius must be above 0 and every number finite");
        return false;
    }
    if (!std::isfinite(material.density) || !std::isfinite(material.restitution) ||
        !std::isfinite(material.friction)) {
        log("physics: circle rejected: the material holds a number that is not finite");
        return false;
    }
    _radius = radius;
    _offset = offset;
    const cpVect centre = cpv(offset.x, offset.y);
    const cpFloat area = cpAreaForCircle(0.0, radius);
    const cpFloat mass = material.density * area;
    // Tested after narrowing to float, the type handed to initShape: a radius of 1e20 is finite,
    // but its area of about 3.1e40 is beyond the float maximum of about 3.4e38.
    if (!std::isfinite(static_cast<float>(area)) || !std::isfinite(static_cast<float>(mass))) {
        // Chipmunk asserts on a body mass that is not finite.
        log("physics: circle rejected: the radius is too large for its mass");
        return false;
    }
    // Taken about the body's origin, so the offset adds to it: mass 2, radius 2 and centre (3, 0)
    // give 2 * (4 / 2 + 9) = 22.
    const cpFloat moment = cpMomentForCircle(mass, 0.0, radius, centre);
    return initShape(Type::CIRCLE, cpCircleShapeNew(placeholderBody(), radius, centre), material,
                     static_cast<float>(area), static_cast<float>(moment));
}

}  // namespace engine
