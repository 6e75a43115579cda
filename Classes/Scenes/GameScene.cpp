#include "Scenes/GameScene.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

engine::Scene* GameScene::createScene(const char* world, int level) {
    engine::Scene* scene = engine::Scene::createWithPhysics();
    GameScene* layer = GameScene::create(world, level);
    if (!scene || !layer) return nullptr;
    if (engine::PhysicsWorld* physics = scene->getPhysicsWorld()) {
        physics->setDebugDrawMask(engine::PhysicsWorld::DEBUGDRAW_NONE);
        physics->setGravity(engine::Vec2(0.f, 0.f));
    }
    scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create(const char* world, int level) {
    auto* layer = new GameScene();
    if (!layer->init(world, level)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameScene::init(const char* world, int level) {
    if (!engine::Layer::init()) return false;
    _world = world ? world : "";
    _level = level;
    return true;
}
