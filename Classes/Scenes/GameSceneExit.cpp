// GameScene: leaving the screen.
#include "Scenes/GameScene.h"
#include "SoundManager.h"
#include "engine/events/EventDispatcher.h"

void GameScene::onExit() {
    BaseSceneLayer::onExit();
    // The frame loop stops and the level's effects are unloaded.
    unschedule(schedule_selector(GameScene::tick));
    for (const std::string& effect : getLevelEffects())
        SoundManager::getInstance()->unloadEffect(effect.c_str());
    // The touch, contact and keyboard listeners of this layer.
    getEventDispatcher()->removeEventListenersForTarget(this);
}
