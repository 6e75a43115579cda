#pragma once

namespace engine {

class Node;
class PhysicsBody;
class PhysicsWorld;
class Scene;

/// What the scene graph asks of the physics module: the world of a scene made with physics,
/// and keeping a node's body in step with the node. The physics module sits above the scene
/// graph and registers its implementation (`install`) before its first world or body exists,
/// so nodes and scenes never include physics. Main thread only.
class ScenePhysics {
public:
    virtual ~ScenePhysics() = default;

    /// Makes the physics world of `scene` (owned by the scene) and destroys it again.
    virtual PhysicsWorld* createWorld(Scene* scene) const = 0;
    virtual void destroyWorld(PhysicsWorld* world) const = 0;
    /// `node`, which has a body, entered a running scene: the body joins the scene's world.
    virtual void nodeDidEnter(Node* node) const = 0;
    /// `node`, which has a body, leaves the running scene: the body leaves its world.
    virtual void nodeWillExit(Node* node) const = 0;
    /// The body of `node` changed from `oldBody` to `newBody` (either may be null): the new one
    /// is retained and follows the node, the old one is let go of and released.
    virtual void bodyChanged(Node* node, PhysicsBody* oldBody, PhysicsBody* newBody) const = 0;
    /// Game code set the position or rotation of `node`, which has a body: the body follows.
    virtual void nodeTransformChanged(Node* node) const = 0;

    /// The registered implementation; null until the physics module registers one.
    static const ScenePhysics* installed();
    static void install(const ScenePhysics* physics);
};

}  // namespace engine
