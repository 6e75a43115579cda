#pragma once

namespace engine {

class Node;
class PhysicsBody;
class PhysicsWorld;
class Scene;

// The seams between the scene graph and the physics module. The scene graph calls these;
// the physics module implements them, so nodes and scenes need no physics internals.

/// Creates the physics world of a scene made with physics (owned by the scene).
PhysicsWorld* physicsCreateWorld(Scene* scene);
/// Destroys a world made by `physicsCreateWorld`.
void physicsDestroyWorld(PhysicsWorld* world);
/// Steps `world` automatically for one frame of `dt` seconds when its auto-step is on.
void physicsUpdateWorld(PhysicsWorld* world, float dt);
/// A node with a body entered a running scene: add the body to the scene's world.
void physicsNodeDidEnter(Node* node);
/// A node with a body left the running scene: remove the body from its world.
void physicsNodeWillExit(Node* node);
/// The body of `node` changes from `oldBody` to `newBody` (either may be null).
void physicsNodeBodyChanged(Node* node, PhysicsBody* oldBody, PhysicsBody* newBody);
/// The node's position or rotation was set by game code: move its body to match.
void physicsNodeTransformChanged(Node* node);

}  // namespace engine
