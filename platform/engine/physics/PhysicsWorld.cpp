#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsNodeBinding.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

/// cpSpaceNew, keeping the banner that Chipmunk's debug builds print on their first space out
/// of the program's output (the library offers no switch for it, so stdout is pointed at
/// /dev/null for that one call).
cpSpace* newSpaceQuietly() {
    static bool firstSpaceMade = false;
    if (firstSpaceMade) return cpSpaceNew();
    firstSpaceMade = true;
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedStdout < 0 || devNull < 0) {
        if (savedStdout >= 0) close(savedStdout);
        if (devNull >= 0) close(devNull);
        return cpSpaceNew();
    }
    dup2(devNull, STDOUT_FILENO);
    cpSpace* space = cpSpaceNew();
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(devNull);
    return space;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene) {
    PhysicsNodeBinding::registered();
    _space = newSpaceQuietly();
    cpSpaceSetUserData(_space, this);
    cpSpaceSetGravity(_space, cpv(0.0, -98.0));
    // Sleeping stays off (Chipmunk's default), so dynamic bodies are never at rest and a moved
    // node never has to wake its body.
    installContactHandlers();
    if (!_scene) _ownDispatcher = new EventDispatcher();
}

PhysicsWorld::~PhysicsWorld() {
    // Separates raised while tearing down would reach a scene that is being destroyed.
    _destroying = true;
    _lockDepth = 0;
    removeAllBodies();
    flushPending();
    releaseRemovedDuringWriteBack();
    forgetParentFrame();
    cpSpaceFree(_space);
    if (_ownDispatcher) _ownDispatcher->release();
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        log("physics: setGravity ignored: not a finite vector");
        return;
    }
    cpSpaceSetGravity(_space, cpv(gravity.x, gravity.y));
}

Vec2 PhysicsWorld::getGravity() const {
    const cpVect g = cpSpaceGetGravity(_space);
    return Vec2(static_cast<float>(g.x), static_cast<float>(g.y));
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->_world == this) return;
    if (body->_world) body->_world->removeBody(body);
    body->retain();
    body->_world = this;
    body->_poseKnown = false;
    _bodies.push_back(body);
    _membershipChanged = true;
    _nestingStale = true;
    _settledClock = 0;
    requestSync(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->_world != this) return;
    _bodies.erase(std::find(_bodies.begin(), _bodies.end(), body));
    _membershipChanged = true;
    _nestingStale = true;
    _settledClock = 0;
    body->_world = nullptr;
    // The sync (now, or queued with its own reference) takes the body out of the space.
    requestSync(body);
    if (_writingBack) {
        // The write-back still walks it: let go once it is done.
        _removedDuringWriteBack.push_back(body);
        return;
    }
    body->release();
}

void PhysicsWorld::removeAllBodies() {
    const std::vector<PhysicsBody*> bodies = _bodies;
    for (PhysicsBody* body : bodies) removeBody(body);
}

EventDispatcher* PhysicsWorld::getEventDispatcher() const {
    return _scene ? _scene->getEventDispatcher() : _ownDispatcher;
}

void PhysicsWorld::requestSync(PhysicsBody* body) {
    if (isLocked() || _flushing) {
        if (!body->_syncQueued) {
            body->_syncQueued = true;
            body->retain();
            _pending.push_back(body);
        }
        return;
    }
    syncBody(body);
    flushPending();
}

void PhysicsWorld::syncBody(PhysicsBody* body) {
    _membershipChanged = true;
    _nestingStale = true;
    _settledClock = 0;
    cpBody* cpb = body->_cpBody;
    const bool wanted = body->_world == this && body->_enabled;
    const bool inSpace = cpBodyGetSpace(cpb) == _space;

    if (!wanted) {
        for (PhysicsShape* shape : body->_shapes) removeShapeFromSpace(shape);
        while (!body->_detachedShapes.empty()) {
            PhysicsShape* shape = body->_detachedShapes.back();
            body->_detachedShapes.pop_back();
            removeShapeFromSpace(shape);
            shape->attachTo(nullptr);
            shape->_body = nullptr;
            shape->release();
        }
        if (inSpace) cpSpaceRemoveBody(_space, cpb);
        // Moved to another world meanwhile: that world adds it now that it is out of this space.
        if (body->_world && body->_world != this) body->_world->requestSync(body);
        return;
    }

    if (cpBodyGetSpace(cpb) && !inSpace) return;  // still leaving another world, which calls back

    // Bodies that follow their nodes are Chipmunk static bodies: their shapes sit in the static
    // index, which a step neither re-bounds nor pairs with itself. Moving one re-indexes it.
    const cpBodyType wantedType = body->_dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC;
    if (cpBodyGetType(cpb) != wantedType) {
        cpBodySetType(cpb, wantedType);
        if (!body->_dynamic) {
            cpBodySetVelocity(cpb, cpvzero);
            cpBodySetAngularVelocity(cpb, 0.0);
        }
        // Chipmunk recomputes mass from its own shape data on a type change; ours is kept apart.
        body->updateMassAndMoment();
        body->_reindexWanted = true;
    }
    if (!inSpace) {
        cpSpaceAddBody(_space, cpb);
        syncBodyFromNode(body, true);
    }
    while (!body->_detachedShapes.empty()) {
        PhysicsShape* shape = body->_detachedShapes.back();
        body->_detachedShapes.pop_back();
        removeShapeFromSpace(shape);
        shape->attachTo(nullptr);
        shape->_body = nullptr;
        shape->release();
    }
    if (body->_reindexWanted) {
        // Shapes added below are bounded where the body is now; those already in need it here.
        body->_reindexWanted = false;
        if (wantedType == CP_BODY_TYPE_STATIC) cpSpaceReindexShapesForBody(_space, cpb);
    }
    for (PhysicsShape* shape : body->_shapes) {
        if (shape->_inSpace) continue;
        cpSpaceAddShape(_space, shape->getCPShape());
        shape->_inSpace = true;
    }
}

void PhysicsWorld::removeShapeFromSpace(PhysicsShape* shape) {
    if (!shape->_inSpace) return;
    shape->_inSpace = false;
    // Chipmunk raises separate here for every pair the shape still touches.
    cpSpaceRemoveShape(_space, shape->getCPShape());
}

void PhysicsWorld::flushPending() {
    if (_flushing || isLocked()) return;
    _flushing = true;
    // Syncing may raise separates whose handlers queue more work: run until nothing is left.
    while (!_pending.empty()) {
        std::vector<PhysicsBody*> batch;
        batch.swap(_pending);
        for (PhysicsBody* body : batch) {
            body->_syncQueued = false;
            syncBody(body);
            body->release();
        }
    }
    _flushing = false;
}

}  // namespace engine
