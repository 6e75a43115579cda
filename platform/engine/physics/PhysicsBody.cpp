/*
 * Wraps one Chipmunk body and keeps the engine's own record of its shapes, mass, moment and forces
 * beside it. Mass, velocity and pose are written to Chipmunk directly, while changes to shapes,
 * kind or enabled state inside a space go through requestSync, because Chipmunk may be in the
 * middle of a step. A removed shape that is still in the space waits in a second list with its
 * reference held. Setters drop non-finite input before it reaches the solver, and angles change
 * sign on the way in and out.
 */
#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsNodeBinding.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Nodes turn clockwise in degrees and Chipmunk counter-clockwise in radians, so each use of this
// factor comes with a minus sign.
constexpr double kDegreesPerRadian = 57.29577951308232;

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

PhysicsBody* PhysicsBody::create() {
    auto* body = new PhysicsBody();
    if (body->init()) {
        body->autorelease();
        return body;
    }
    // The destructor accepts a body whose init failed, since it tests _cpBody before each use.
    delete body;
    return nullptr;
}

PhysicsBody::PhysicsBody() { PhysicsNodeBinding::registered(); }

// Both lists are emptied the same way, because a detached shape still carries the reference taken
// in addShape. The shapes are let go before cpBodyFree, so none is left attached to freed memory.
PhysicsBody::~PhysicsBody() {
    if (_cpBody) {
        // The world retains its bodies, so a body dies only outside every space; this is a guard.
        if (cpSpace* space = cpBodyGetSpace(_cpBody)) {
            log("physics: a body was destroyed while still in a world");
            for (PhysicsShape* shape : _shapes) {
                if (shape->_inSpace) cpSpaceRemoveShape(space, shape->getCPShape());
                shape->_inSpace = false;
            }
            for (PhysicsShape* shape : _detachedShapes) {
                if (shape->_inSpace) cpSpaceRemoveShape(space, shape->getCPShape());
                shape->_inSpace = false;
            }
            cpSpaceRemoveBody(space, _cpBody);
        }
    }
    for (PhysicsShape* shape : _shapes) {
        shape->attachTo(nullptr);
        shape->_body = nullptr;
        shape->release();
    }
    for (PhysicsShape* shape : _detachedShapes) {
        shape->attachTo(nullptr);
        shape->_body = nullptr;
        shape->release();
    }
    if (_cpBody) cpBodyFree(_cpBody);
}

// The new cpBody starts on the default mass and moment, while _mass and _moment stay 0 to mean
// that no shape has given any. The user data leads from the cpBody back to this object.
bool PhysicsBody::init() {
    _cpBody = cpBodyNew(MASS_DEFAULT, MOMENT_DEFAULT);
    if (!_cpBody) return false;
    cpBodySetUserData(_cpBody, this);
    return true;
}

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (!shape) return nullptr;
    // Adding a shape twice changes nothing, so its mass is not counted a second time.
    if (shape->_body == this && std::find(_shapes.begin(), _shapes.end(), shape) != _shapes.end()) return shape;
    auto detached = std::find(_detachedShapes.begin(), _detachedShapes.end(), shape);
    // A shape already owned by this body gets past here only from the detached list.
    if (shape->_body && (shape->_body != this || detached == _detachedShapes.end())) {
        log("physics: addShape ignored: the shape belongs to another body");
        return nullptr;
    }
    if (detached != _detachedShapes.end()) {
        // Removed and added back within one step: Chipmunk still holds it on this body.
        _detachedShapes.erase(detached);
    } else {
        shape->retain();
        shape->attachTo(this);
        shape->_body = this;
    }
    _shapes.push_back(shape);
    // Sums start from 0, not from the defaults: a first shape of mass 3 makes the body weigh 3,
    // not 4.
    if (addMassAndMoment) {
        _mass += shape->getMass();
        _moment += shape->getMoment();
        updateMassAndMoment();
    }
    requestSync();
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    auto it = std::find(_shapes.begin(), _shapes.end(), shape);
    if (it == _shapes.end()) return;
    _shapes.erase(it);
    if (reduceMassAndMoment) {
        // setMass may have put the total below the shapes' sum. With setMass(2), removing one of
        // two shapes of mass 3 stops at 0, and getMass then reports the default 1.
        _mass = std::max(0.f, _mass - shape->getMass());
        _moment = std::max(0.f, _moment - shape->getMoment());
        if (_shapes.empty()) {
            // Drop rounding residue, so an emptied body is back on the defaults exactly.
            _mass = 0.f;
            _moment = 0.f;
        }
        updateMassAndMoment();
    }
    if (shape->_inSpace) {
        // Chipmunk lets go of it when the world syncs (after the step when inside one); the
        // reference held so far keeps it alive until then.
        _detachedShapes.push_back(shape);
        requestSync();
    } else {
        shape->attachTo(nullptr);
        shape->_body = nullptr;
        shape->release();
    }
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
    while (!_shapes.empty()) removeShape(_shapes.back(), reduceMassAndMoment);
}

void PhysicsBody::setCategoryBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) shape->setCategoryBitmask(bitmask);
}

void PhysicsBody::setCollisionBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) shape->setCollisionBitmask(bitmask);
}

void PhysicsBody::setContactTestBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) shape->setContactTestBitmask(bitmask);
}

void PhysicsBody::setGroup(int group) {
    for (PhysicsShape* shape : _shapes) shape->setGroup(group);
}

int PhysicsBody::getCategoryBitmask() const { return _shapes.empty() ? -1 : _shapes.front()->getCategoryBitmask(); }

int PhysicsBody::getCollisionBitmask() const { return _shapes.empty() ? -1 : _shapes.front()->getCollisionBitmask(); }

int PhysicsBody::getContactTestBitmask() const {
    return _shapes.empty() ? 0 : _shapes.front()->getContactTestBitmask();
}

int PhysicsBody::getGroup() const { return _shapes.empty() ? 0 : _shapes.front()->getGroup(); }

// Forces are cleared at once for a body turned non-dynamic, so old ones do not act again if it
// becomes dynamic later.
void PhysicsBody::setDynamic(bool dynamic) {
    if (_dynamic == dynamic) return;
    _dynamic = dynamic;
    if (!dynamic) {
        _forceX = _forceY = _torque = 0.0;
    }
    if (!cpBodyGetSpace(_cpBody)) {
        cpBodySetType(_cpBody, dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC);
        if (!dynamic) {
            cpBodySetVelocity(_cpBody, cpvzero);
            cpBodySetAngularVelocity(_cpBody, 0.0);
        }
        // This has to follow the type change: updateMassAndMoment skips bodies that Chipmunk does
        // not hold as dynamic, and Chipmunk resets the mass when a body turns dynamic.
        updateMassAndMoment();
    } else {
        // Chipmunk changes a body's type only outside a step: the world does it.
        requestSync();
    }
}

void PhysicsBody::setMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0.f) {
        log("physics: setMass ignored: the mass must be finite and above 0");
        return;
    }
    _mass = mass;
    updateMassAndMoment();
}

float PhysicsBody::getMass() const {
    // Written as a negated test so that a NaN total also falls back to the default.
    if (!(_mass > 0.f)) return MASS_DEFAULT;
    // Shapes that each fit can still add up past a float; Chipmunk asserts on an infinite mass.
    return std::isfinite(_mass) ? _mass : std::numeric_limits<float>::max();
}

void PhysicsBody::setMoment(float moment) {
    if (!std::isfinite(moment) || moment <= 0.f) {
        log("physics: setMoment ignored: the moment must be finite and above 0");
        return;
    }
    _moment = moment;
    updateMassAndMoment();
}

// Switching rotation off leaves _moment untouched, so switching it on again brings the earlier
// value back.
float PhysicsBody::getMoment() const {
    if (!_rotationEnabled) return INFINITY;
    return _moment > 0.f ? _moment : MOMENT_DEFAULT;
}

void PhysicsBody::setRotationEnable(bool enable) {
    _rotationEnabled = enable;
    // An infinite moment only resists change; a spin already present would go on forever unless it
    // is zeroed here.
    if (!enable && cpBodyGetType(_cpBody) == CP_BODY_TYPE_DYNAMIC) cpBodySetAngularVelocity(_cpBody, 0.0);
    updateMassAndMoment();
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!finite(velocity)) {
        log("physics: setVelocity ignored: not a finite vector");
        return;
    }
    // Other bodies follow their node; a velocity would carry them away from it.
    if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC) return;
    cpBodySetVelocity(_cpBody, cpv(velocity.x, velocity.y));
}

Vec2 PhysicsBody::getVelocity() const {
    const cpVect v = cpBodyGetVelocity(_cpBody);
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

void PhysicsBody::setAngularVelocity(float velocity) {
    if (!std::isfinite(velocity)) {
        log("physics: setAngularVelocity ignored: not a finite number");
        return;
    }
    if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC || !_rotationEnabled) return;
    cpBodySetAngularVelocity(_cpBody, velocity);
}

float PhysicsBody::getAngularVelocity() const { return static_cast<float>(cpBodyGetAngularVelocity(_cpBody)); }

void PhysicsBody::setLinearDamping(float damping) {
    if (!std::isfinite(damping)) {
        log("physics: setLinearDamping ignored: not a finite number");
        return;
    }
    _linearDamping = damping;
}

void PhysicsBody::setAngularDamping(float damping) {
    if (!std::isfinite(damping)) {
        log("physics: setAngularDamping ignored: not a finite number");
        return;
    }
    _angularDamping = damping;
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!finite(impulse) || !finite(offset)) {
        log("physics: applyImpulse ignored: not a finite vector");
        return;
    }
    if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC) return;
    // Only the offset turns with the body; the impulse stays in world axes. At the centre, an
    // impulse of (10, 0) on mass 2 adds 5 to the x velocity.
    const cpVect point = cpBodyLocalToWorld(_cpBody, cpv(offset.x, offset.y));
    cpBodyApplyImpulseAtWorldPoint(_cpBody, cpv(impulse.x, impulse.y), point);
}

// Chipmunk clears a body's force once it has updated the velocity, so lasting forces are summed in
// this object's own fields.
void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
    if (!finite(force) || !finite(offset)) {
        log("physics: applyForce ignored: not a finite vector");
        return;
    }
    if (!_dynamic) return;
    _forceX += force.x;
    _forceY += force.y;
    if (offset.x != 0.f || offset.y != 0.f) {
        // The lever arm is taken at the body's present rotation.
        const cpVect arm = cpvrotate(cpv(offset.x, offset.y), cpBodyGetRotation(_cpBody));
        // With no rotation, offset (2, 0) and force (0, 3) add a torque of 6, counter-clockwise.
        // The value is fixed now and does not follow later turning.
        _torque += cpvcross(arm, cpv(force.x, force.y));
    }
}

void PhysicsBody::resetForces() {
    _forceX = _forceY = _torque = 0.0;
    // Clears what Chipmunk already holds too, so that the next velocity update does not use it.
    cpBodySetForce(_cpBody, cpvzero);
    cpBodySetTorque(_cpBody, 0.0);
}

Vec2 PhysicsBody::getPosition() const {
    const cpVect p = cpBodyGetPosition(_cpBody);
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

float PhysicsBody::getRotation() const {
    return static_cast<float>(-cpBodyGetAngle(_cpBody) * kDegreesPerRadian);
}

bool PhysicsBody::isResting() const { return cpBodyIsSleeping(_cpBody) != cpFalse; }

void PhysicsBody::setEnabled(bool enable) {
    if (_enabled == enable) return;
    _enabled = enable;
    requestSync();
}

void PhysicsBody::removeFromWorld() {
    if (_world) _world->removeBody(this);
}

void PhysicsBody::setRotation(float degrees) {
    if (!std::isfinite(degrees)) {
        log("physics: setRotation ignored: not a finite number");
        return;
    }
    // 90 degrees clockwise becomes about -1.571 radians.
    cpBodySetAngle(_cpBody, -degrees / kDegreesPerRadian);
}

void PhysicsBody::updateMassAndMoment() {
    // Chipmunk asserts when mass is set on a static or kinematic body; the stored totals wait
    // until the body is dynamic.
    if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC) return;
    if (std::isinf(_mass)) log("physics: the body's mass is too large; the largest finite mass is used");
    cpBodySetMass(_cpBody, getMass());
    cpBodySetMoment(_cpBody, _rotationEnabled ? static_cast<cpFloat>(getMoment()) : INFINITY);
}

// Does nothing for a body that is in no world and no space.
void PhysicsBody::requestSync() {
    PhysicsWorld* world = _world;
    if (!world) {
        // Taken out of its world but not yet out of the space: that world finishes the job.
        if (cpSpace* space = cpBodyGetSpace(_cpBody)) world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
    }
    if (world) world->requestSync(this);
}

void PhysicsBody::setPose(const Vec2& position, float degrees) {
    // Both values are checked before either is written, so a bad rotation cannot leave a
    // half-updated pose.
    if (!finite(position) || !std::isfinite(degrees)) {
        log("physics: a node's position or rotation is not finite; its body stays where it was");
        return;
    }
    cpBodySetPosition(_cpBody, cpv(position.x, position.y));
    cpBodySetAngle(_cpBody, -degrees / kDegreesPerRadian);
}

}  // namespace engine
