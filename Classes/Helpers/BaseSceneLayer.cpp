/*
 * Hooks the end of a screen's entering transition: music starts at once, while the texture cache
 * is purged later in a single scheduled call.
 */
#include "Helpers/BaseSceneLayer.h"

#include "SoundManager.h"
#include "engine/render/TextureCache.h"

using namespace engine;

void BaseSceneLayer::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    scheduleOnce(schedule_selector(BaseSceneLayer::cleanupResources), kCleanupDelay);
    SoundManager::getInstance()->playBackgroundMusic();
}

void BaseSceneLayer::onExit() { Layer::onExit(); }

void BaseSceneLayer::cleanupResources(float) { TextureCache::getInstance()->removeUnusedTextures(); }
