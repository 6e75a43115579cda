#pragma once

#include "engine/scene/ScenePhysics.h"

namespace engine {

/// The physics module's side of the scene graph's `ScenePhysics`: scenes get their worlds
/// here, and nodes' bodies join, leave and follow them.
class PhysicsNodeBinding : public ScenePhysics {
public:
    /// The one binding, registered with the scene graph on the first call (the director makes
    /// the call when it is made; worlds and bodies make it too).
    static const PhysicsNodeBinding& registered();

    PhysicsWorld* createWorld(Scene* scene) const override;
    void destroyWorld(PhysicsWorld* world) const override;
    void nodeDidEnter(Node* node) const override;
    void nodeWillExit(Node* node) const override;
    void bodyChanged(Node* node, PhysicsBody* oldBody, PhysicsBody* newBody) const override;
    void nodeTransformChanged(Node* node) const override;
};

}  // namespace engine
