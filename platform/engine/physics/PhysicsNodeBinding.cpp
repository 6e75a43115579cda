/*
 * Connects node events to physics worlds: a node's body joins its scene's world on entry and
 * leaves on exit. Swapping a body unlinks the old one, then links the new one and, if the node is
 * running, reuses the entry path. Transform changes flow from node to body only while the two are
 * linked and the body has a world.
 */
#include "engine/physics/PhysicsNodeBinding.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

const PhysicsNodeBinding& PhysicsNodeBinding::registered() {
    static const PhysicsNodeBinding binding;
    // The comma expression gives the static an initialiser, so the install runs once, on the first
    // call.
    static const bool installed = (ScenePhysics::install(&binding), true);
    (void)installed;
    return binding;
}

PhysicsWorld* PhysicsNodeBinding::createWorld(Scene* scene) const { return new PhysicsWorld(scene); }

void PhysicsNodeBinding::destroyWorld(PhysicsWorld* world) const { delete world; }

void PhysicsNodeBinding::nodeDidEnter(Node* node) const {
    if (!node) return;
    PhysicsBody* body = node->getPhysicsBody();
    if (!body) return;
    Scene* scene = node->getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (world) world->addBody(body);
}

void PhysicsNodeBinding::nodeWillExit(Node* node) const {
    if (!node) return;
    PhysicsBody* body = node->getPhysicsBody();
    // Goes through the body's own world, so the node's scene is not needed here.
    if (body && body->getWorld()) body->getWorld()->removeBody(body);
}

void PhysicsNodeBinding::bodyChanged(Node* node, PhysicsBody* oldBody, PhysicsBody* newBody) const {
    // Retained before the old body is released, so passing the same body twice cannot free it
    // midway.
    safeRetain(newBody);
    if (oldBody && oldBody->_node == node) {
        // Unlinked first: the separates raised by the removal must not reach a node that may
        // be in its destructor.
        oldBody->_node = nullptr;
        if (oldBody->getWorld()) oldBody->getWorld()->removeBody(oldBody);
    }
    if (newBody && node) {
        if (newBody->_node && newBody->_node != node) {
            log("physics: a body moved to another node; the first node no longer drives it");
            if (newBody->getWorld()) newBody->getWorld()->removeBody(newBody);
        }
        newBody->_node = node;
        // addBody returns early for a body already in that world, so the flag is cleared here too.
        newBody->_poseKnown = false;
        if (node->isRunning()) nodeDidEnter(node);
    }
    safeRelease(oldBody);
}

void PhysicsNodeBinding::nodeTransformChanged(Node* node) const {
    if (!node) return;
    PhysicsBody* body = node->getPhysicsBody();
    // During a write-back the node is following its body, not the other way round.
    if (!body || body->_writingBack || body->_node != node || !body->getWorld()) return;
    PhysicsWorld::syncBodyFromNode(body, false);
}

}  // namespace engine
