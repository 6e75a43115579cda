/*
 * Creates the root node of a screen, sized to the current window, and optionally gives it a
 * physics world obtained from the installed physics implementation. The scene destroys that world
 * through the same interface.
 */
#include "engine/scene/Scene.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/ScenePhysics.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithPhysics() {
    Scene* scene = new Scene();
    if (scene->initWithPhysics()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::~Scene() {
    if (_physicsWorld) {
        ScenePhysics::installed()->destroyWorld(_physicsWorld);
        _physicsWorld = nullptr;
    }
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ZERO);
    // The window size is read once here; without an installed context it is zero.
    setContentSize(SceneContext::currentWinSize());
    return true;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    const ScenePhysics* physics = ScenePhysics::installed();
    // A missing implementation or a failed creation does not fail the scene, so getPhysicsWorld
    // can return null even after createWithPhysics.
    _physicsWorld = physics ? physics->createWorld(this) : nullptr;
    if (!_physicsWorld) log("scene: no physics world available; the scene runs without one");
    return true;
}

std::string Scene::getDescription() const {
    char buffer[160];
    // snprintf cuts a long name to fit the buffer.
    std::snprintf(buffer, sizeof(buffer), "<Scene | Tag = %d | Name = %s>", _tag, _name.c_str());
    return buffer;
}

}  // namespace engine
