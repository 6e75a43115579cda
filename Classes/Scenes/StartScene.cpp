#include "Scenes/StartScene.h"

#include "engine/scene/Scene.h"

engine::Scene* StartScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    StartScene* layer = StartScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool StartScene::init() { return engine::Layer::init(); }
