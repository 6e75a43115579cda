#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

/// Where the body of `node` sits: the node's anchor point in world points.
Vec2 nodeWorldAnchor(const Node* node) { return node->convertToWorldSpace(node->getAnchorPointInPoints()); }

/// Sum of the rotations (degrees clockwise) of `node` and its ancestors.
float worldRotation(const Node* node) {
    float degrees = 0.f;
    for (const Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
    return degrees;
}

double clampFactor(double factor) { return factor < 0.0 ? 0.0 : (factor > 1.0 ? 1.0 : factor); }

/// Keeps a node and its body alive while game code runs in the node's setters.
struct KeepAlive {
    KeepAlive(Node* node, PhysicsBody* body) : _node(node), _body(body) {
        _node->retain();
        _body->retain();
    }
    ~KeepAlive() {
        _body->release();
        _node->release();
    }
    Node* _node;
    PhysicsBody* _body;
};

}  // namespace

void PhysicsWorld::step(float delta) {
    if (isLocked()) {
        log("physics: step ignored: called from inside a contact callback");
        return;
    }
    if (!std::isfinite(delta) || delta <= 0.f) {
        if (delta != 0.f) log("physics: step ignored: the time step must be a finite number above 0");
        return;
    }
    flushPending();
    syncBodiesFromNodes();

    // Chipmunk clears forces after every step; ours stay until reset, so they go back on here.
    for (PhysicsBody* body : _bodies) {
        cpBody* cpb = body->_cpBody;
        if (cpBodyGetSpace(cpb) != _space || cpBodyGetType(cpb) != CP_BODY_TYPE_DYNAMIC) continue;
        cpBodySetForce(cpb, cpv(body->_forceX, body->_forceY));
        cpBodySetTorque(cpb, body->_torque);
    }

    ++_lockDepth;
    cpSpaceStep(_space, delta);
    --_lockDepth;
    flushPending();

    applyDamping(delta);
    writeBackToNodes();
}

void PhysicsWorld::syncBodyFromNode(PhysicsBody* body, bool force) {
    Node* node = body->_node;
    if (!node) return;
    const Vec2 position = nodeWorldAnchor(node);
    const float rotation = worldRotation(node);
    if (!force && body->_poseKnown && position == body->_nodeWorldPosition && rotation == body->_nodeWorldRotation) {
        return;
    }
    body->setPose(position, rotation);
    body->_poseKnown = true;
    body->_nodeWorldPosition = position;
    body->_nodeWorldRotation = rotation;
    const cpVect p = cpBodyGetPosition(body->_cpBody);
    body->_bodyX = p.x;
    body->_bodyY = p.y;
    body->_bodyAngle = cpBodyGetAngle(body->_cpBody);
}

void PhysicsWorld::syncBodiesFromNodes() {
    for (PhysicsBody* body : _bodies) {
        if (cpBodyGetSpace(body->_cpBody) == _space) syncBodyFromNode(body, false);
    }
}

void PhysicsWorld::applyDamping(float dt) {
    for (PhysicsBody* body : _bodies) {
        cpBody* cpb = body->_cpBody;
        if (cpBodyGetSpace(cpb) != _space || cpBodyGetType(cpb) != CP_BODY_TYPE_DYNAMIC) continue;
        if (cpBodyIsSleeping(cpb)) continue;
        const double linear = clampFactor(1.0 - static_cast<double>(dt) * body->_linearDamping);
        const double angular = clampFactor(1.0 - static_cast<double>(dt) * body->_angularDamping);
        if (linear != 1.0) cpBodySetVelocity(cpb, cpvmult(cpBodyGetVelocity(cpb), linear));
        if (angular != 1.0) cpBodySetAngularVelocity(cpb, cpBodyGetAngularVelocity(cpb) * angular);
    }
}

void PhysicsWorld::writeBackToNodes() {
    // Node setters run game code, which may remove bodies: walk a copy.
    const std::vector<PhysicsBody*> bodies = _bodies;
    for (PhysicsBody* body : bodies) {
        if (body->_world != this) continue;
        cpBody* cpb = body->_cpBody;
        Node* node = body->_node;
        if (!node || cpBodyGetSpace(cpb) != _space || cpBodyGetType(cpb) != CP_BODY_TYPE_DYNAMIC) continue;
        const cpVect p = cpBodyGetPosition(cpb);
        const double angle = cpBodyGetAngle(cpb);
        // An unmoved body leaves its node alone, so no rounding creeps in through the round trip.
        if (body->_poseKnown && p.x == body->_bodyX && p.y == body->_bodyY && angle == body->_bodyAngle) continue;

        KeepAlive keep(node, body);
        Node* parent = node->getParent();
        const Vec2 world(static_cast<float>(p.x), static_cast<float>(p.y));
        const Vec2 inParent = parent ? parent->convertToNodeSpace(world) : world;
        // Where the anchor lands in the parent differs from the position by a fixed amount
        // (the anchor itself when the node ignores it for positioning).
        const Vec2 anchorOffset =
            node->getNodeToParentTransform().apply(node->getAnchorPointInPoints()) - node->getPosition();
        const float parentRotation = parent ? worldRotation(parent) : 0.f;
        const float degrees = static_cast<float>(-angle * kDegreesPerRadian) - parentRotation;

        body->_writingBack = true;
        node->setPosition(inParent - anchorOffset);
        node->setRotation(degrees);
        body->_writingBack = false;

        if (body->_node != node || cpBodyGetSpace(cpb) != _space) continue;
        body->_poseKnown = true;
        body->_nodeWorldPosition = nodeWorldAnchor(node);
        body->_nodeWorldRotation = worldRotation(node);
        const cpVect after = cpBodyGetPosition(cpb);
        body->_bodyX = after.x;
        body->_bodyY = after.y;
        body->_bodyAngle = cpBodyGetAngle(cpb);
    }
}

}  // namespace engine
