#include "engine/physics/PhysicsNodeHooks.h"

// Placeholder seams until the physics world lands: scenes made with physics get no world.
namespace engine {

PhysicsWorld* physicsCreateWorld(Scene*) { return nullptr; }
void physicsDestroyWorld(PhysicsWorld*) {}
void physicsUpdateWorld(PhysicsWorld*, float) {}
void physicsNodeDidEnter(Node*) {}
void physicsNodeWillExit(Node*) {}
void physicsNodeBodyChanged(Node*, PhysicsBody*, PhysicsBody*) {}
void physicsNodeTransformChanged(Node*) {}

}  // namespace engine
