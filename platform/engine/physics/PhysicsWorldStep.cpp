#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/ChipmunkBodyFields.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

/// Where the anchor point of `node` lands in its parent's space. The node-to-parent transform
/// maps the anchor onto the position (plus the anchor when the node ignores it for positioning)
/// whatever the rotation, scale or skew, so no transform needs composing for it.
Vec2 anchorInParent(const Node* node) {
    return node->isIgnoreAnchorPointForPosition() ? node->getPosition() + node->getAnchorPointInPoints()
                                                  : node->getPosition();
}

/// Sum of the rotations (degrees clockwise) of `node` and its ancestors.
float worldRotation(const Node* node) {
    float degrees = 0.f;
    for (const Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
    return degrees;
}

/// True when neither `node` nor any of its ancestors changed its transform after `stamp`.
bool unmovedSince(const Node* node, uint64_t stamp) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (n->getTransformStamp() > stamp) return false;
    }
    return true;
}

/// The newest transform stamp on the chain of a node and its ancestors, remembered for the
/// last few nodes asked about during one sync (nodes are only read, never kept past it).
class ChainStamps {
public:
    uint64_t newestOnChain(const Node* node) {
        if (!node) return 0;
        for (const Entry& entry : _entries) {
            if (entry.node == node) return entry.newest;
        }
        uint64_t newest = 0;
        for (const Node* n = node; n; n = n->getParent()) newest = std::max(newest, n->getTransformStamp());
        _entries[_next] = Entry{node, newest};
        _next = (_next + 1) % kEntries;
        return newest;
    }

private:
    static constexpr size_t kEntries = 4;
    struct Entry {
        const Node* node = nullptr;
        uint64_t newest = 0;
    };
    Entry _entries[kEntries];
    size_t _next = 0;
};

double clampFactor(double factor) { return factor < 0.0 ? 0.0 : (factor > 1.0 ? 1.0 : factor); }

/// Keeps a node alive while game code runs in its setters (bodies removed meanwhile are kept
/// by the world until the write-back ends).
struct KeepAlive {
    explicit KeepAlive(Node* node) : _node(node) { _node->retain(); }
    ~KeepAlive() { _node->release(); }
    Node* _node;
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
    _stepping = true;
    syncBodiesFromNodes();

    // Chipmunk clears forces after every step; ours stay until reset, so they go back on here
    // (a body without a held force or torque already has none).
    for (PhysicsBody* body : dynamicBodies()) {
        if (body->_forceX != 0.0 || body->_forceY != 0.0) cpBodySetForce(body->_cpBody, cpv(body->_forceX, body->_forceY));
        if (body->_torque != 0.0) cpBodySetTorque(body->_cpBody, body->_torque);
    }

    ++_lockDepth;
    cpSpaceStep(_space, delta);
    --_lockDepth;
    flushPending();

    applyDamping(delta);
    writeBackToNodes();
    _stepping = false;
}

void PhysicsWorld::releaseRemovedDuringWriteBack() {
    std::vector<PhysicsBody*> removed;
    removed.swap(_removedDuringWriteBack);
    for (PhysicsBody* body : removed) body->release();
}

const std::vector<PhysicsBody*>& PhysicsWorld::dynamicBodies() {
    if (_membershipChanged) {
        _membershipChanged = false;
        _dynamicBodies.clear();
        for (PhysicsBody* body : _bodies) {
            cpBody* cpb = body->_cpBody;
            if (cpBodyGetSpace(cpb) == _space && cpBodyGetType(cpb) == CP_BODY_TYPE_DYNAMIC) {
                _dynamicBodies.push_back(body);
            }
        }
    }
    return _dynamicBodies;
}

const PhysicsWorld::ParentFrame& PhysicsWorld::parentFrame(Node* parent) {
    ParentFrame& frame = _parentFrame;
    // A node made later at the same address has a newer stamp, so it never passes for this one.
    if (frame.node != parent || !unmovedSince(parent, frame.stamp)) {
        frame.node = parent;
        frame.stamp = Node::transformClock();
        frame.toWorld = parent->getNodeToWorldTransform();
        frame.toNode = frame.toWorld.inverse();
        frame.rotation = worldRotation(parent);
    }
    return frame;
}

void PhysicsWorld::forgetParentFrame() { _parentFrame.node = nullptr; }

void PhysicsWorld::nodeWorldPose(Node* node, Vec2& position, float& rotation) {
    Node* parent = node->getParent();
    if (!parent) {
        position = anchorInParent(node);
        rotation = node->getRotation();
        return;
    }
    if (!_stepping) {
        // Outside a step (a node moved by game code) nothing is cached.
        position = parent->getNodeToWorldTransform().apply(anchorInParent(node));
        rotation = worldRotation(parent) + node->getRotation();
        return;
    }
    const ParentFrame& frame = parentFrame(parent);
    position = frame.toWorld.apply(anchorInParent(node));
    rotation = frame.rotation + node->getRotation();
}

void PhysicsWorld::syncBodyFromNode(PhysicsBody* body, bool force) {
    Node* node = body->_node;
    if (!node || !body->_world) return;
    Vec2 position;
    float rotation;
    body->_poseStamp = Node::transformClock();
    body->_world->nodeWorldPose(node, position, rotation);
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
    // A static body's shapes keep the bounds and vertices they had where it was last indexed.
    if (cpBodyGetType(body->_cpBody) == CP_BODY_TYPE_STATIC && cpBodyGetSpace(body->_cpBody)) {
        body->_reindexWanted = true;
        body->_world->requestSync(body);
    }
}

bool PhysicsWorld::carriedByDynamicBody(const Node* node) const {
    for (const Node* n = node->getParent(); n; n = n->getParent()) {
        const PhysicsBody* body = n->getPhysicsBody();
        if (body && body->_world == this && body->_dynamic) return true;
    }
    return false;
}

void PhysicsWorld::syncBodiesFromNodes() {
    // No node moved since the last step but those its write-back set, and none of those
    // carries another body: every body is where its node is.
    if (_settledClock != 0 && _settledClock == Node::transformClock()) return;
    if (_nestingStale) {
        _nestingStale = false;
        _nestedUnderDynamic = false;
        for (PhysicsBody* body : _bodies) {
            if (body->_node && carriedByDynamicBody(body->_node)) {
                _nestedUnderDynamic = true;
                break;
            }
        }
    }
    // Bodies mostly share a few parents: the newest stamp on each parent's chain is found
    // once, and a body is unmoved when neither its node nor that chain changed after it was
    // last placed (as walking its whole chain would tell).
    ChainStamps chains;
    for (PhysicsBody* body : _bodies) {
        Node* node = body->_node;
        if (body->_poseKnown && node && node->getTransformStamp() <= body->_poseStamp &&
            chains.newestOnChain(node->getParent()) <= body->_poseStamp) {
            continue;
        }
        if (cpBodyGetSpace(body->_cpBody) != _space) continue;
        const uint64_t before = Node::transformClock();
        syncBodyFromNode(body, false);
        // Handlers run by the sync (separates of removed shapes) may move nodes.
        if (Node::transformClock() != before) chains = ChainStamps();
    }
    _settledClock = Node::transformClock();
}

void PhysicsWorld::applyDamping(float dt) {
    for (PhysicsBody* body : dynamicBodies()) {
        cpBody* cpb = body->_cpBody;
        const double linear = clampFactor(1.0 - static_cast<double>(dt) * body->_linearDamping);
        const double angular = clampFactor(1.0 - static_cast<double>(dt) * body->_angularDamping);
        if (linear != 1.0) chipmunk_fields::setVelocityAwake(cpb, cpvmult(chipmunk_fields::velocity(cpb), linear));
        if (angular != 1.0) {
            chipmunk_fields::setAngularVelocityAwake(cpb, chipmunk_fields::angularVelocity(cpb) * angular);
        }
    }
}

void PhysicsWorld::writeBackToNodes() {
    // Node setters run game code, which may add or remove bodies: walk a copy, and once the
    // bodies changed, only those still in the world (a removed one may be gone).
    _writeBackList = dynamicBodies();
    _writingBack = true;
    // Settled again after the write-back only when, since the sync before the step, nothing
    // moved but the written-back nodes themselves.
    bool settled = _settledClock != 0 && _settledClock == Node::transformClock() && !_nestedUnderDynamic;
    // The parent whose cached frame is known to hold: checked once, and still holding while
    // the setters move nothing but their own node (which is not on its parent's chain).
    const Node* checkedParent = nullptr;
    for (PhysicsBody* body : _writeBackList) {
        if (_membershipChanged && std::find(_bodies.begin(), _bodies.end(), body) == _bodies.end()) continue;
        cpBody* cpb = body->_cpBody;
        Node* node = body->_node;
        if (body->_world != this || !node || chipmunk_fields::space(cpb) != _space || !body->_dynamic) continue;
        const cpVect p = chipmunk_fields::position(cpb);
        const double angle = chipmunk_fields::angle(cpb);
        // An unmoved body leaves its node alone, so no rounding creeps in through the round trip.
        if (body->_poseKnown && p.x == body->_bodyX && p.y == body->_bodyY && angle == body->_bodyAngle) continue;

        KeepAlive keep(node);
        Node* parent = node->getParent();
        const Vec2 world(static_cast<float>(p.x), static_cast<float>(p.y));
        Vec2 inParent = world;
        float parentRotation = 0.f;
        if (parent) {
            const ParentFrame& frame = parent == checkedParent ? _parentFrame : parentFrame(parent);
            checkedParent = parent;
            inParent = frame.toNode.apply(world);
            parentRotation = frame.rotation;
        }
        // Where the anchor lands in the parent differs from the position by a fixed amount
        // (the anchor itself when the node ignores it for positioning).
        const Vec2 anchorOffset = anchorInParent(node) - node->getPosition();
        const float degrees = static_cast<float>(-angle * kDegreesPerRadian) - parentRotation;

        body->_writingBack = true;
        Node::watchTransformsOf(node);
        node->setPosition(inParent - anchorOffset);
        node->setRotation(degrees);
        const bool othersMoved = Node::othersMoved();
        Node::watchTransformsOf(nullptr);
        body->_writingBack = false;
        if (othersMoved) {
            settled = false;
            checkedParent = nullptr;
        }

        if (body->_node != node || chipmunk_fields::space(cpb) != _space) continue;
        body->_poseKnown = true;
        body->_poseStamp = Node::transformClock();
        if (parent && parent == checkedParent && node->getParent() == parent) {
            // The frame the node was placed through still holds: its world pose comes from it,
            // as `nodeWorldPose` would find it.
            body->_nodeWorldPosition = _parentFrame.toWorld.apply(anchorInParent(node));
            body->_nodeWorldRotation = _parentFrame.rotation + node->getRotation();
        } else {
            nodeWorldPose(node, body->_nodeWorldPosition, body->_nodeWorldRotation);
        }
        const cpVect after = chipmunk_fields::position(cpb);
        body->_bodyX = after.x;
        body->_bodyY = after.y;
        body->_bodyAngle = chipmunk_fields::angle(cpb);
    }
    _writeBackList.clear();
    _writingBack = false;
    releaseRemovedDuringWriteBack();
    _settledClock = settled && !_membershipChanged ? Node::transformClock() : 0;
}

}  // namespace engine
