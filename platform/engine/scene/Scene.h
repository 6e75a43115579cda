#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class PhysicsWorld;

/// The root of a screen's node tree. A scene ignores its anchor, sits at (0, 0) and is
/// as large as the window. A scene made with physics owns a physics world.
class Scene : public Node {
public:
    /// An empty scene (autoreleased).
    static Scene* create();
    /// An empty scene with a physics world (autoreleased).
    static Scene* createWithPhysics();
    ~Scene() override;

    bool init() override;
    /// Initialises the scene and creates its physics world.
    virtual bool initWithPhysics();
    /// The scene's physics world; null for a scene made without physics.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }

    std::string getDescription() const override;

protected:
    Scene() = default;

    PhysicsWorld* _physicsWorld = nullptr;
};

}  // namespace engine
