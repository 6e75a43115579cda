#include "Scenes/LoginScene.h"

#include "engine/scene/Scene.h"

engine::Scene* LoginScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    LoginScene* layer = LoginScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool LoginScene::init() { return engine::Layer::init(); }
