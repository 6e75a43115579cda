#include "engine/physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"

namespace engine {

PhysicsShape::~PhysicsShape() {
    if (_cpShape) {
        // A body always takes its shapes out of the space before releasing them.
        if (_inSpace) log("physics: a shape was destroyed while still in a world");
        cpShapeFree(_cpShape);
    }
}

cpBody* PhysicsShape::placeholderBody() {
    // Chipmunk shapes always hang on a body; this one is never added to a space.
    static cpBody* body = cpBodyNewStatic();
    return body;
}

void PhysicsShape::setRestitution(float restitution) {
    if (!std::isfinite(restitution)) {
        log("physics: setRestitution ignored: not a finite number");
        return;
    }
    _material.restitution = restitution;
    cpShapeSetElasticity(_cpShape, restitution);
}

void PhysicsShape::setFriction(float friction) {
    if (!std::isfinite(friction)) {
        log("physics: setFriction ignored: not a finite number");
        return;
    }
    _material.friction = friction;
    cpShapeSetFriction(_cpShape, friction);
}

void PhysicsShape::setCategoryBitmask(int bitmask) {
    _categoryBitmask = bitmask;
    updateFilter();
}

void PhysicsShape::setCollisionBitmask(int bitmask) {
    _collisionBitmask = bitmask;
    updateFilter();
}

void PhysicsShape::setContactTestBitmask(int bitmask) {
    _contactTestBitmask = bitmask;
    updateFilter();
}

void PhysicsShape::setGroup(int group) {
    _group = group;
    updateFilter();
}

bool PhysicsShape::initShape(Type type, cpShape* shape, const PhysicsMaterial& material, float area,
                             float moment) {
    if (!shape) return false;
    _type = type;
    _cpShape = shape;
    _material = material;
    _area = area;
    _mass = material.density * area;
    _moment = moment;
    cpShapeSetUserData(_cpShape, this);
    cpShapeSetElasticity(_cpShape, material.restitution);
    cpShapeSetFriction(_cpShape, material.friction);
    updateFilter();
    return true;
}

void PhysicsShape::attachTo(PhysicsBody* body) {
    cpShapeSetBody(_cpShape, body ? body->getCPBody() : placeholderBody());
}

void PhysicsShape::updateFilter() {
    if (!_cpShape) return;
    // Chipmunk's own filter only pre-sorts pairs: a pair passes it when it could either collide
    // or be reported under our rule. The exact decision is made in the world's begin callback.
    // A grouped shape may collide with its group whatever the masks, so it lets every pair through.
    cpBitmask category = CP_ALL_CATEGORIES;
    cpBitmask mask = CP_ALL_CATEGORIES;
    if (_group == 0) {
        category = static_cast<cpBitmask>(_categoryBitmask);
        mask = static_cast<cpBitmask>(_collisionBitmask) | static_cast<cpBitmask>(_contactTestBitmask);
    }
    cpShapeSetFilter(_cpShape, cpShapeFilterNew(CP_NO_GROUP, category, mask));
}

}  // namespace engine
