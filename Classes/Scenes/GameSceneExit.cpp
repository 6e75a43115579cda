// GameScene: leaving the screen.
#include "Scenes/GameScene.h"
#include "SoundManager.h"
#include "engine/events/EventDispatcher.h"

void GameScene::onExit() {
    // 1.
    BaseSceneLayer::onExit();
    // 2.
    unschedule(schedule_selector(GameScene::tick));
    // 3.
    for (const std::string& effect : getLevelEffects())
        SoundManager::getInstance()->unloadEffect(effect.c_str());
    // 4. The touch, contact and keyboard listeners of this layer.
    getEventDispatcher()->removeEventListenersForTarget(this);
}
